/*
 * Tests the update window TFBoot, reached through Application_Windows. The main case clicks
 * Btn_CreateBin, which builds the three bank files and opens the window modally. A zero-delay
 * timer then checks the first-show defaults, types an address, picks an option and clicks
 * Btn_Update. This runs a shell script placed in the workspace as the updater, which keeps a copy
 * of the parameter file it finds. Other cases cover an octet out of range, a gateway whose echo
 * never answers (injected through setEchoFactory), and the dot key moving focus across the four
 * octet fields.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "shell/ui/UZaroravevoeFirmWare.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"
#include "update/ui/UBoot.h"

namespace qs480 {
namespace {

using testing::ScriptedMessages;
using testing::Workspace;

// Looks up a child of type T by object name, reporting a failed lookup with the name as a
// non-fatal expectation.
template <typename T>
T* child(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A stand-in updater beside the program: records that it ran and the parameter
// file it found beside itself.
void placeStandInUpdater(const Workspace& ws)
{
    // The script changes to its own folder, so it reads Ethernet_Update.xml and writes
    // updater-read.xml and updater-ran inside the workspace.
    const QString path = ws.path(QStringLiteral("Ethernet_Update"));
    testing::writeFile(path, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\ncp Ethernet_Update.xml updater-read.xml\necho ran > updater-ran\n");
    // Without the owner execute bit, the program runner could not start the script.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// The fields are named E_IP1 to E_IP4 while the array is indexed from 0.
void typeAddress(TFBoot& boot, std::array<const char*, 4> octets)
{
    for (int i = 0; i < 4; ++i) {
        auto* edit = child<QLineEdit>(boot, QStringLiteral("E_IP%1").arg(i + 1).toLatin1().constData());
        edit->setText(QString::fromLatin1(octets[static_cast<std::size_t>(i)]));
    }
}

// After the updater runs, bank files 1 to 3 must exist with bank 1 at 2048 bytes, the parameter
// file must carry the typed address and three operations for option 2, and the address must be
// saved for the next start.
TEST(UpdateDevice, BuildsTheBanksOpensTheWindowAndRunsTheUpdater)
{
    Workspace ws;
    ws.openProject(QStringLiteral("Line_1"));
    placeStandInUpdater(ws);
    ScriptedMessages messages;
    {
        Application_Windows windows(messages);
        TFBoot& boot = windows.boot();
        QTimer act;
        act.setSingleShot(true);
        act.callOnTimeout([&] {
            // The timer fires inside the modal loop started by Btn_CreateBin, so the active modal
            // widget must be the update window.
            ASSERT_EQ(QApplication::activeModalWidget(), &boot);
            // First show: the remembered default address, the first choice, read-back set.
            EXPECT_EQ(child<QLineEdit>(boot, "E_IP1")->text(), QStringLiteral("192"));
            EXPECT_EQ(child<QLineEdit>(boot, "E_IP4")->text(), QStringLiteral("205"));
            EXPECT_EQ(child<QComboBox>(boot, "CB_Update_Options")->currentIndex(), 0);
            EXPECT_TRUE(child<QCheckBox>(boot, "CB_Update_Option_Read_Back")->isChecked());
            typeAddress(boot, {"127", "0", "0", "1"});
            child<QComboBox>(boot, "CB_Update_Options")->setCurrentIndex(2);
            child<QAbstractButton>(boot, "Btn_Update")->click();
            // Rejecting the window ends its modal loop, so the click on Btn_CreateBin can return.
            boot.reject();
        });
        act.start(0);
        child<QAbstractButton>(windows.mainWindow(), "Btn_CreateBin")->click();
        windows.mainWindow().close();
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    for (int bank = 1; bank <= 3; ++bank)
        EXPECT_TRUE(QFileInfo::exists(ws.path(QStringLiteral("PROJECTS/Line_1/bin/bank%1.bin").arg(bank))));
    EXPECT_EQ(QFileInfo(ws.path(QStringLiteral("PROJECTS/Line_1/bin/bank1.bin"))).size(), 2048);
    ASSERT_TRUE(QFileInfo::exists(ws.path(QStringLiteral("updater-ran"))));
    const QByteArray read = testing::readFile(ws.path(QStringLiteral("updater-read.xml")));
    EXPECT_TRUE(read.contains("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"));
    EXPECT_EQ(read.count("<Operation>"), 3);  // "Configuration": the three banks

    // The next start shows the address again.
    Start_Up(comon(), Text_Table(), ws.dir());
    EXPECT_EQ(comon().Device_IP, QStringLiteral("127.0.0.1"));
}

// Octet 300 is above 255. The check is refused with the single message Text(1237), ping_res stays
// 0, no parameter file is written, and Device_IP keeps its default.
TEST(UpdateDevice, AnAddressThatCannotBeCheckedWritesNothing)
{
    Workspace ws;
    ws.openProject();
    ScriptedMessages messages;
    Application_Windows windows(messages);
    TFBoot& boot = windows.boot();
    boot.show();
    typeAddress(boot, {"192", "168", "2", "300"});
    child<QAbstractButton>(boot, "Btn_Update")->click();
    EXPECT_EQ(messages.texts(), QStringList{Text(1237)});
    EXPECT_EQ(boot.ping_res, 0);
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("Ethernet_Update.xml"))));
    EXPECT_EQ(comon().Device_IP, QStringLiteral("192.168.2.205"));
}

// A gateway that never answers: every request times out at once.
class Silent_Echo : public Echo_Client {
public:
    int request(std::span<const std::uint8_t>, std::chrono::milliseconds) override { return 0; }
};

// With option 1 chosen and no echo reply, the window warns with Text(1236), sets ping_res to 2 and
// writes nothing.
TEST(UpdateDevice, AGatewayThatDoesNotAnswerIsNotFound)
{
    Workspace ws;
    ws.openProject();
    ScriptedMessages messages;
    Application_Windows windows(messages);
    TFBoot& boot = windows.boot();
    boot.setEchoFactory([](const QString&) { return std::make_unique<Silent_Echo>(); });
    boot.show();
    child<QComboBox>(boot, "CB_Update_Options")->setCurrentIndex(1);
    child<QAbstractButton>(boot, "Btn_Update")->click();
    EXPECT_EQ(messages.shown, (std::vector<testing::ShownMessage>{{testing::ShownMessage::Kind::Warning, Text(1236)}}));
    EXPECT_EQ(boot.ping_res, 2);
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("Ethernet_Update.xml"))));
    EXPECT_EQ(comon().Update_Option, 0);  // a choice without a passed check is not remembered
}

// The window is made active so setFocus and hasFocus take effect. A dot in E_IP1 is not entered
// and moves focus to E_IP2; in E_IP4, the last field, it is not entered and focus stays.
TEST(UpdateDevice, TheDotMovesToTheNextOctet)
{
    Workspace ws;
    ScriptedMessages messages;
    Application_Windows windows(messages);
    TFBoot& boot = windows.boot();
    boot.show();
    QApplication::setActiveWindow(&boot);
    auto* first = child<QLineEdit>(boot, "E_IP1");
    first->setFocus();
    first->clear();
    QTest::keyClicks(first, QStringLiteral("10."));
    EXPECT_EQ(first->text(), QStringLiteral("10"));
    EXPECT_TRUE(child<QLineEdit>(boot, "E_IP2")->hasFocus());
    auto* fourth = child<QLineEdit>(boot, "E_IP4");
    fourth->setFocus();
    fourth->clear();
    QTest::keyClicks(fourth, QStringLiteral("7."));
    EXPECT_EQ(fourth->text(), QStringLiteral("7"));
    EXPECT_TRUE(fourth->hasFocus());
}

} // namespace
} // namespace qs480
