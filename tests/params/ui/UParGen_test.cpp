/*
 * Tests the TFParGen dialog against a real project workspace. Each show loads the Par_Gen file
 * into widgets found by object name. OK runs the checks and either reports the first failure
 * through ScriptedMessages and stays open, or writes the file and accepts. Cancel and the close
 * box write nothing. The ParGenWindow fixture types by selecting all, deleting and sending key
 * clicks, so input limits and key filters act as they would for a user. Further tests cover panel
 * layout, greying under cable DHCP, dot navigation, the fixed width, wheel scrolling and language
 * refresh.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "params/ParGen_File.h"
#include "params/ui/CollapsiblePanel.h"
#include "params/ui/UParGen.h"
#include "shell/ProjectXml.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::ScriptedMessages;
using testing::ShownMessage;
using testing::Workspace;
using testing::writeFile;

class ParGenWindow : public ::testing::Test {
protected:
    // The members, the window included, are built before this body runs. The project is open by
    // the time a test first calls show, which is when the file is read.
    ParGenWindow() { ws.openProject(); }

    QLineEdit* edit(const char* name) { return find<QLineEdit>(name); }
    QCheckBox* check(const char* name) { return find<QCheckBox>(name); }
    // A missing widget records a failure that names it, but null is still returned, so the test
    // goes on and may crash at the next use.
    template <class W>
    W* find(const char* name)
    {
        W* w = window.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Replaces a field's text the way the engineer does: select all, type.
    void type(const char* name, const QString& text)
    {
        QLineEdit* e = edit(name);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    void clickOK() { QTest::mouseClick(find<QPushButton>("Btn_OK"), Qt::LeftButton); }
    // Raw bytes of the project's Par_Gen file, for byte-exact comparison with what the writer
    // builds.
    QByteArray parGen() const { return readFile(comon().ParGen_File); }
    bool parGenExists() const { return QFileInfo::exists(comon().ParGen_File); }
    // Builds the list ScriptedMessages is expected to hold: one Error per text id, in the order
    // given.
    std::vector<ShownMessage> errors(std::initializer_list<int> ids) const
    {
        std::vector<ShownMessage> all;
        for (int id : ids)
            all.push_back({ShownMessage::Kind::Error, Text(id)});
        return all;
    }

    Workspace ws;
    ScriptedMessages messages;
    // The window shows every message through the scripted sink, so tests read messages.shown
    // instead of closing real dialogs.
    TFParGen window{messages};
};

// A new project shows the defaults, with an empty poll time and the WiFi DHCP box disabled. The
// first OK fails with 1320, writes no file and stays open. After 60 is typed, OK writes the same
// bytes as Build_ParGen makes from those values, hides the window and accepts, with no second
// message.
TEST_F(ParGenWindow, ANewProjectShowsTheDefaultsAndTheFirstSaveNeedsAPollTime)
{
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Set Communication"));
    EXPECT_EQ(window.size(), QSize(460, 700));
    EXPECT_EQ(find<QLabel>("L_SW_Code")->text(), QStringLiteral("QS480"));
    EXPECT_EQ(find<QLabel>("L_SW_Desc")->text(), QStringLiteral("Set Communication Setting"));

    const std::vector<std::pair<const char*, const char*>> fields{
        {"E_EthConn_Device_Name", ""},
        {"E_EthConn_Pri_DNS_IP1", "8"}, {"E_EthConn_Pri_DNS_IP2", "8"}, {"E_EthConn_Pri_DNS_IP3", "8"}, {"E_EthConn_Pri_DNS_IP4", "8"},
        {"E_EthConn_Sec_DNS_IP1", "8"}, {"E_EthConn_Sec_DNS_IP2", "8"}, {"E_EthConn_Sec_DNS_IP3", "4"}, {"E_EthConn_Sec_DNS_IP4", "4"},
        {"E_EtherCAT_Slave_Revision_Number", "0"}, {"E_EtherCAT_Slave_Name", "devicename1"},
        {"E_EtherCAT_Slave_Node_Address", "1"},
        {"E_NTP_Server_URL", ""}, {"E_NTP_Poll_Time", ""},
        {"E_OPC_UA_Server_IP1", "192"}, {"E_OPC_UA_Server_IP2", "168"}, {"E_OPC_UA_Server_IP3", "0"}, {"E_OPC_UA_Server_IP4", "10"},
        {"E_OPC_UA_Server_SM1", "255"}, {"E_OPC_UA_Server_SM2", "255"}, {"E_OPC_UA_Server_SM3", "255"}, {"E_OPC_UA_Server_SM4", "0"},
        {"E_OPC_UA_Server_GAT1", "192"}, {"E_OPC_UA_Server_GAT2", "168"}, {"E_OPC_UA_Server_GAT3", "0"}, {"E_OPC_UA_Server_GAT4", "1"},
        {"E_OPC_UA_Server_Port", "4840"}};
    for (const auto& [name, text] : fields)
        EXPECT_EQ(edit(name)->text(), QString::fromLatin1(text)) << name;
    for (const char* name : {"CB_EthConn_En_DHCP_Cable", "CB_EthConn_En_DHCP_WiFi", "CB_EthConn_Enable_DNS",
                             "CB_EtherCAT_Slave_Clear_Data", "CB_OPC_UA_Server_En_GAT"})
        EXPECT_FALSE(check(name)->isChecked()) << name;
    EXPECT_FALSE(check("CB_EthConn_En_DHCP_WiFi")->isEnabled());

    clickOK();
    EXPECT_EQ(messages.shown, errors({1320}));
    EXPECT_FALSE(parGenExists());
    EXPECT_TRUE(window.isVisible());

    type("E_NTP_Poll_Time", QStringLiteral("60"));
    clickOK();
    ParGen_Values expected;
    expected[ParGenItem::NTP_Poll_Time] = QStringLiteral("60");
    pugi::xml_document doc;
    Build_ParGen(doc, expected);
    EXPECT_EQ(parGen(), xmlBytes(doc));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(ParGenWindow, PanelsStackInOrderWithTheirCaptionsAndHeights)
{
    window.show();
    const auto* group = find<CategoryPanelGroup>("CPG");
    QStringList names, captions;
    QList<int> heights, tops;
    for (const CollapsiblePanel* panel : group->panels()) {
        names << panel->objectName();
        captions << panel->caption();
        heights << panel->height();
        tops << panel->y();
        EXPECT_EQ(panel->header()->height(), 24);
    }
    EXPECT_EQ(names, (QStringList{"CP_Ethernet_Connection", "CP_EtherCAT_Slave", "CP_OPC_UA_Server", "CP_NTP"}));
    EXPECT_EQ(captions, (QStringList{"1. Ethernet Connection", "2. EtherCAT Slave", "3. OPC UA Server",
                                     "4. NTP (Network Time Protocol)"}));
    // The panel heights add up to 595 (206 + 145 + 150 + 94), and each top is the sum of the
    // heights above it: 0, 206, 351, 501.
    EXPECT_EQ(heights, (QList<int>{206, 145, 150, 94}));
    EXPECT_EQ(tops, (QList<int>{0, 206, 351, 501}));
    EXPECT_EQ(group->height(), 591);
    EXPECT_GT(group->verticalScrollBar()->maximum(), 0);  // 595 pixels of panels in 591
    EXPECT_EQ(edit("E_OPC_UA_Server_Port")->toolTip(), Text(1392));
    EXPECT_EQ(check("CB_EthConn_Enable_DNS")->text(), QStringLiteral("Enable DNS"));
}

// Messages accumulate: the first OK reports the node address (989). Once that is fixed, the next
// OK reports the port (1405), and only a valid port saves.
TEST_F(ParGenWindow, TheFirstFailingCheckIsReportedThenTheNext)
{
    window.show();
    type("E_NTP_Poll_Time", QStringLiteral("60"));
    type("E_EtherCAT_Slave_Node_Address", QStringLiteral("0"));
    type("E_OPC_UA_Server_Port", QStringLiteral("10000"));
    clickOK();
    EXPECT_EQ(messages.shown, errors({989}));
    EXPECT_FALSE(parGenExists());
    EXPECT_TRUE(window.isVisible());

    type("E_EtherCAT_Slave_Node_Address", QStringLiteral("192"));
    clickOK();
    EXPECT_EQ(messages.shown, errors({989, 1405}));
    EXPECT_FALSE(parGenExists());

    type("E_OPC_UA_Server_Port", QStringLiteral("65535"));
    clickOK();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_FALSE(window.isVisible());
    const ParGen_Values saved = Read_ParGen(comon().ParGen_File);
    EXPECT_EQ(saved[ParGenItem::EtherCAT_Slave_Node_Address], QStringLiteral("192"));
    EXPECT_EQ(saved[ParGenItem::OPC_UA_Server_Port], QStringLiteral("65535"));
}

// Checking cable DHCP disables the 12 OPC UA address, mask and gateway fields plus the gateway
// box, 13 widgets in all, and leaves the port enabled.
TEST_F(ParGenWindow, CableDhcpGreysTheServerAddressAndGatewayBoxButNotThePort)
{
    window.show();
    const std::vector<QWidget*> greyed{
        edit("E_OPC_UA_Server_IP1"), edit("E_OPC_UA_Server_IP2"), edit("E_OPC_UA_Server_IP3"), edit("E_OPC_UA_Server_IP4"),
        edit("E_OPC_UA_Server_SM1"), edit("E_OPC_UA_Server_SM2"), edit("E_OPC_UA_Server_SM3"), edit("E_OPC_UA_Server_SM4"),
        edit("E_OPC_UA_Server_GAT1"), edit("E_OPC_UA_Server_GAT2"), edit("E_OPC_UA_Server_GAT3"), edit("E_OPC_UA_Server_GAT4"),
        check("CB_OPC_UA_Server_En_GAT")};
    // Counts how many of the 13 widgets are currently enabled.
    auto enabledCount = [&] { return std::count_if(greyed.begin(), greyed.end(), [](QWidget* w) { return w->isEnabled(); }); };
    QCheckBox* dhcp = check("CB_EthConn_En_DHCP_Cable");

    QTest::mouseClick(dhcp, Qt::LeftButton);
    ASSERT_TRUE(dhcp->isChecked());
    EXPECT_EQ(enabledCount(), 0);
    EXPECT_TRUE(edit("E_OPC_UA_Server_Port")->isEnabled());

    // Greyed fields are still checked and saved.
    type("E_NTP_Poll_Time", QStringLiteral("60"));
    // Set with setText because the field is disabled. The value 300 must still fail, with 1398.
    edit("E_OPC_UA_Server_SM2")->setText(QStringLiteral("300"));
    clickOK();
    EXPECT_EQ(messages.shown, errors({1398}));
    edit("E_OPC_UA_Server_SM2")->setText(QStringLiteral("254"));
    clickOK();
    const ParGen_Values saved = Read_ParGen(comon().ParGen_File);
    EXPECT_TRUE(saved.flag(ParGenItem::Eth_Conn_DHCP_Cable));
    EXPECT_EQ(saved[ParGenItem::OPC_UA_Server_SM2], QStringLiteral("254"));

    // The next show loads the box set and greys again; clearing it enables all.
    window.show();
    EXPECT_TRUE(dhcp->isChecked());
    EXPECT_EQ(enabledCount(), 0);
    QTest::mouseClick(dhcp, Qt::LeftButton);
    // Clearing the box enables all 13 widgets again.
    EXPECT_EQ(enabledCount(), 13);
}

// A dot in the last octet field of a chain moves focus to the first field of the next chain. In
// GAT4 and the last secondary DNS field focus stays put. Either way the dot is not inserted. The
// port field belongs to no chain and takes the dot as text.
TEST_F(ParGenWindow, ADotMovesAlongItsChainOrIsSwallowed)
{
    window.show();
    struct Case {
        const char* from;
        const char* focusAfter;
    };
    for (const Case& c : {Case{"E_OPC_UA_Server_IP4", "E_OPC_UA_Server_SM1"},
                          Case{"E_OPC_UA_Server_SM4", "E_OPC_UA_Server_GAT1"},
                          Case{"E_OPC_UA_Server_GAT4", "E_OPC_UA_Server_GAT4"},
                          Case{"E_EthConn_Pri_DNS_IP4", "E_EthConn_Sec_DNS_IP1"},
                          Case{"E_EthConn_Sec_DNS_IP4", "E_EthConn_Sec_DNS_IP4"}}) {
        QLineEdit* from = edit(c.from);
        const QString before = from->text();
        from->setFocus();
        QTest::keyClick(from, '.');
        EXPECT_EQ(window.focusWidget(), edit(c.focusAfter)) << c.from;
        EXPECT_EQ(from->text(), before) << c.from;
    }

    QLineEdit* port = edit("E_OPC_UA_Server_Port");
    port->setFocus();
    QTest::keyClick(port, '.');
    EXPECT_EQ(port->text(), QStringLiteral("4840."));
    EXPECT_EQ(window.focusWidget(), port);
}

// The node address keeps digits only, so "a1.-b2 " becomes "12". The revision drops the "x" from
// "0x4294967295". The slave name stops at 15 characters and the device name at 31.
TEST_F(ParGenWindow, DigitsOnlyFieldsAndLengthLimitsHoldWhatIsTyped)
{
    window.show();
    type("E_EtherCAT_Slave_Node_Address", QStringLiteral("a1.-b2 "));
    EXPECT_EQ(edit("E_EtherCAT_Slave_Node_Address")->text(), QStringLiteral("12"));
    type("E_EtherCAT_Slave_Revision_Number", QStringLiteral("0x4294967295"));
    EXPECT_EQ(edit("E_EtherCAT_Slave_Revision_Number")->text(), QStringLiteral("04294967295"));
    type("E_EtherCAT_Slave_Name", QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(edit("E_EtherCAT_Slave_Name")->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
    type("E_EthConn_Device_Name", QString(40, QLatin1Char('h')));
    EXPECT_EQ(edit("E_EthConn_Device_Name")->text(), QString(31, QLatin1Char('h')));
    // The octet fields take any character but the dot; the checks judge them.
    type("E_OPC_UA_Server_IP1", QStringLiteral("$c0"));
    EXPECT_EQ(edit("E_OPC_UA_Server_IP1")->text(), QStringLiteral("$c0"));
}

// The file is written with an empty port and then edited on disk to set WiFi DHCP to 1. Show loads
// it, and the WiFi box still shows clear. Cancel rejects, and the close box leaves the file
// unchanged; the next show reloads "line3", dropping the typed edit. A port must be typed before
// OK can pass, and the save writes WiFi DHCP as 0.
TEST_F(ParGenWindow, EveryShowReloadsTheFileAndCancelOrCloseWriteNothing)
{
    ParGen_Values values;
    values[ParGenItem::EtherCAT_Slave_Name] = QStringLiteral("line3");
    values[ParGenItem::NTP_Poll_Time] = QStringLiteral("77");
    values[ParGenItem::OPC_UA_Server_Port] = QString();
    Write_ParGen(comon().ParGen_File, values);
    writeFile(comon().ParGen_File, parGen().replace("<Eth_Conn_DHCP_WiFi>0<", "<Eth_Conn_DHCP_WiFi>1<"));
    const QByteArray onDisk = parGen();

    window.show();
    EXPECT_EQ(edit("E_EtherCAT_Slave_Name")->text(), QStringLiteral("line3"));
    EXPECT_EQ(edit("E_OPC_UA_Server_Port")->text(), QString());
    EXPECT_FALSE(check("CB_EthConn_En_DHCP_WiFi")->isChecked());

    type("E_EtherCAT_Slave_Name", QStringLiteral("other"));
    QTest::mouseClick(find<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);

    window.show();
    EXPECT_EQ(edit("E_EtherCAT_Slave_Name")->text(), QStringLiteral("line3"));
    type("E_EtherCAT_Slave_Name", QStringLiteral("other"));
    window.close();  // the frame's close box
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(parGen(), onDisk);

    window.show();
    EXPECT_EQ(edit("E_EtherCAT_Slave_Name")->text(), QStringLiteral("line3"));
    type("E_OPC_UA_Server_Port", QStringLiteral("4840"));
    clickOK();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(parGen().contains("<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"));
}

// A good file is shown once first. The malformed file must then produce a single Error naming the
// path with the parser's text, keep the window visible, show the default empty poll time and leave
// the file as it was.
TEST_F(ParGenWindow, AFileThatIsNotWellFormedIsReportedAndTheDefaultsShown)
{
    ParGen_Values values;
    values[ParGenItem::NTP_Poll_Time] = QStringLiteral("77");
    Write_ParGen(comon().ParGen_File, values);
    window.show();
    window.hide();

    writeFile(comon().ParGen_File, "<Par_Gen><NTP_Poll_Time>77</Par_Gen>");
    window.show();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains(comon().ParGen_File));
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("mismatch")));  // the parser's words
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(edit("E_NTP_Poll_Time")->text(), QString());
    EXPECT_EQ(parGen(), "<Par_Gen><NTP_Poll_Time>77</Par_Gen>");
}

// Removing the project directory makes the write fail. The message is the path, ": " and the
// system's text, and the dialog stays open with the typed value.
TEST_F(ParGenWindow, AFailedSaveIsReportedAndTheWindowStaysOpen)
{
    window.show();
    type("E_NTP_Poll_Time", QStringLiteral("60"));
    ASSERT_TRUE(QDir(comon().Project_Dir).removeRecursively());
    clickOK();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith(comon().ParGen_File + QStringLiteral(": ")));
    EXPECT_GT(messages.shown[0].text.size(), comon().ParGen_File.size() + 2);  // the system's message
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(edit("E_NTP_Poll_Time")->text(), QStringLiteral("60"));
}

// Both a wider and a narrower request leave the width at 460, while the height follows the
// request.
TEST_F(ParGenWindow, TheWidthStaysAt460)
{
    window.show();
    window.resize(700, 500);
    EXPECT_EQ(window.width(), 460);
    EXPECT_EQ(window.height(), 500);
    window.resize(300, 650);
    EXPECT_EQ(window.size(), QSize(460, 650));
}

// Sets the application-wide wheelScrollLines for one scope and restores the saved value on
// destruction, so no other test sees the change.
class WheelScrollLines {
public:
    explicit WheelScrollLines(int lines) : m_saved(QApplication::wheelScrollLines()) { QApplication::setWheelScrollLines(lines); }
    ~WheelScrollLines() { QApplication::setWheelScrollLines(m_saved); }

private:
    int m_saved;
};

// Sends a vertical wheel event at the widget's centre. A delta of 120 is one notch in Qt, and a
// negative delta scrolls down.
void turnWheel(QWidget* over, int delta)
{
    const QPointF pos(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent wheel(pos, over->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
}

// With 2 system lines, each wheel event moves the bar 2 single steps whatever its delta; a title
// area outside the group does not move it, and 1 line moves 1 step. The assertion leaves room for
// six steps, so no move is clamped.
TEST_F(ParGenWindow, TheWheelScrollsTheGroupBySystemLinesOnlyOverTheGroup)
{
    window.show();
    window.resize(460, 400);  // the group is now far smaller than its panels
    QScrollBar* bar = find<CategoryPanelGroup>("CPG")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 6 * bar->singleStep());
    // What the group's viewport receives: the wheel over the group itself or passed
    // on by a field inside it, which takes no wheel.
    QWidget* insideGroup = find<CategoryPanelGroup>("CPG")->viewport();

    {
        const WheelScrollLines lines(2);
        turnWheel(insideGroup, -120);
        EXPECT_EQ(bar->value(), 2 * bar->singleStep());
        turnWheel(insideGroup, -480);  // one command per turn, whatever its size
        EXPECT_EQ(bar->value(), 4 * bar->singleStep());
        turnWheel(insideGroup, 120);
        EXPECT_EQ(bar->value(), 2 * bar->singleStep());
        turnWheel(find<QWidget>("P_Title"), -120);
        EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    }
    {
        const WheelScrollLines one(1);
        turnWheel(insideGroup, -120);
        EXPECT_EQ(bar->value(), 3 * bar->singleStep());
    }
}

// Replaces two text-table entries and calls Set_Lang. The device-name label and the field's
// tooltip must take the new texts without the window being rebuilt.
TEST_F(ParGenWindow, ALanguageChangeReachesCaptionsAndHints)
{
    Text_Table().set(1545, QStringLiteral("Nome Dispositivo"));
    Text_Table().set(1546, QStringLiteral("Inserire il nome"));
    window.Set_Lang();
    EXPECT_EQ(find<QLabel>("L_EthConn_Device_Name")->text(), QStringLiteral("Nome Dispositivo"));
    EXPECT_EQ(edit("E_EthConn_Device_Name")->toolTip(), QStringLiteral("Inserire il nome"));
}

} // namespace
} // namespace qs480
