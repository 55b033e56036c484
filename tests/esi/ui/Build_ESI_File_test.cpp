/*
 * Tests the step that builds an ESI file from the open project's parameter and slave files.
 * Build_ESI_File runs with a scripted callback as its save dialog and a ScriptedMessages recorder,
 * so each test checks the chosen path, the file on disk and every message shown. The expected
 * content goes through the same Load_ESI_Data and ESI_Text calls, so the comparison is byte for
 * byte. Further tests drive the real dialog from Make_SaveESI and Run_SaveESI with a zero-delay
 * timer, and also check With_ESI_Extension and the logo's bitmap.
 */
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "esi/Maker_ESI.h"
#include "esi/UEtherCAT_ESI_File.h"
#include "esi/ui/Build_ESI_File.h"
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

// Holds one enabled slave-to-master Bool "Run" and one master-to-slave UInt16 "Speed"; the first
// test looks for "Speed" as a Name element in the output.
const QByteArray Slave_Xml = "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
                             "<row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"Run\"/>"
                             "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>"
                             "<row Enable=\"Y\" Type=\"UInt16\" Length=\"2\" Name=\"Speed\"/>"
                             "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>";

// An open project with a parameter file and process data, and a save dialog that
// answers with a scripted path and records where it opened.
class BuildEsiFile : public ::testing::Test {
protected:
    // Opens the project first, then writes both project files to the paths comon() holds for it.
    void SetUp() override
    {
        m_ws.openProject(QStringLiteral("Line_3"));
        writeFile(comon().ParGen_File, "<Par_Gen><EtherCAT_Slave_Name>Line 3</EtherCAT_Slave_Name></Par_Gen>");
        writeFile(comon().EtherCAT_Slave_File, Slave_Xml);
    }
    QString inProject(const QString& name) const { return comon().Project_Dir + QLatin1Char('/') + name; }
    void run(const QString& answer)
    {
        // The callback records the folder the dialog was offered and returns the scripted answer;
        // an empty answer acts as a cancel.
        Build_ESI_File(nullptr, messages, [&](QWidget*, const QString& folder) {
            dialogFolder = folder;
            return answer;
        });
    }
    // Renders the expected text with the step's own loader and writer, so the test checks the file
    // and not the format; the contains checks below fix a few pieces of that format.
    static QByteArray expected() { return ESI_Text(Load_ESI_Data(comon().ParGen_File, comon().EtherCAT_Slave_File)); }

    Workspace m_ws;
    ScriptedMessages messages;
    QString dialogFolder;
};

TEST_F(BuildEsiFile, WritesTheFileSilentlyAndAddsTheExtension)
{
    run(inProject(QStringLiteral("gateway")));
    // The dialog must open in the project folder.
    EXPECT_EQ(dialogFolder, comon().Project_Dir);
    EXPECT_TRUE(messages.shown.empty());
    const QByteArray written = readFile(inProject(QStringLiteral("gateway.xml")));
    EXPECT_EQ(written, expected());
    EXPECT_TRUE(written.contains("<Name>Speed</Name>"));
    EXPECT_TRUE(written.contains("RevisionNo=\"#x00\">Line 3</Type>"));
}

TEST_F(BuildEsiFile, KeepsAnExtensionTheEngineerTyped)
{
    run(inProject(QStringLiteral("gateway.esi")));
    EXPECT_TRUE(QFileInfo::exists(inProject(QStringLiteral("gateway.esi"))));
    EXPECT_FALSE(QFileInfo::exists(inProject(QStringLiteral("gateway.esi.xml"))));
}

TEST_F(BuildEsiFile, CancelWritesNothing)
{
    run(QString());
    EXPECT_TRUE(messages.shown.empty());
    // After a cancel only the two files from SetUp match *.xml.
    EXPECT_EQ(QDir(comon().Project_Dir).entryList({QStringLiteral("*.xml")}, QDir::Files),
              QStringList({QStringLiteral("EtherCAT_Slave.xml"), QStringLiteral("ParGen.xml")}));
}

TEST_F(BuildEsiFile, AnExistingFileIsReplacedOnlyAfterYes)
{
    const QString file = inProject(QStringLiteral("gateway.xml"));
    writeFile(file, "old");
    // Both runs must ask exactly one question, whatever the answer.
    const std::vector<ShownMessage> asked{{ShownMessage::Kind::Question, Text(1105)}};

    // A "no" must leave "old"; after clear() a "yes" must replace it with the full ESI text.
    messages.answer({false});
    run(file);
    EXPECT_EQ(messages.shown, asked);
    EXPECT_EQ(readFile(file), "old");

    messages.clear();
    messages.answer({true});
    run(file);
    EXPECT_EQ(messages.shown, asked);
    EXPECT_EQ(readFile(file), expected());
}

TEST_F(BuildEsiFile, AFailedWriteShowsTheSystemMessage)
{
    // The subfolder "missing" is never created, so the write fails.
    const QString file = inProject(QStringLiteral("missing/gateway.xml"));
    run(file);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith(file + QStringLiteral(": "))) << messages.shown[0].text.toStdString();
    // The extra 2 counts ": ", so some reason text must follow the path.
    EXPECT_GT(messages.shown[0].text.size(), file.size() + 2);
}

TEST_F(BuildEsiFile, ADamagedProjectFileIsReportedAndNothingWritten)
{
    // Leaves the elements unclosed, so the slave file cannot be parsed; the error must name that
    // file and nothing may be written.
    writeFile(comon().EtherCAT_Slave_File, "<EtherCAT_Slave><EtherCAT_Slave_Variables>");
    run(inProject(QStringLiteral("gateway.xml")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("EtherCAT_Slave.xml")));
    EXPECT_FALSE(QFileInfo::exists(inProject(QStringLiteral("gateway.xml"))));
}

TEST(BuildEsiFileWithoutProject, AnswersProjectNotValid)
{
    Workspace ws;
    ScriptedMessages messages;
    bool asked = false;
    // With no open project the dialog callback must never run.
    Build_ESI_File(nullptr, messages, [&](QWidget*, const QString&) {
        asked = true;
        return QString();
    });
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages.texts(), QStringList{Text(18)});
}

// Once the modal file dialog runs, types `name` into it and presses Enter; a dialog
// that cannot be driven is rejected so that the test fails instead of waiting.
void typeIntoOpenDialog(const QString& name, QString* dialogName = nullptr)
{
    // A zero-delay timer fires only once an event loop runs, which here is the dialog's modal
    // loop, so this must be called before Run_SaveESI.
    QTimer::singleShot(0, [name, dialogName] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        // With no file dialog or no field by that name, the test records a failure.
        if (!edit) {
            ADD_FAILURE() << "no file dialog with a file name field is open";
            // Rejecting the dialog ends its modal loop so Run_SaveESI returns and the test does
            // not hang.
            if (auto* any = qobject_cast<QDialog*>(modal))
                any->reject();
            return;
        }
        if (dialogName)
            *dialogName = dialog->objectName();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

TEST(SaveESI, OffersEsiFilesInTheProjectFolderAndAddsTheSuffix)
{
    Workspace ws;
    const QString folder = ws.openProject(QStringLiteral("Line_3"));
    writeFile(folder + QStringLiteral("/old.xml"), "old");

    const std::unique_ptr<QFileDialog> dialog(Make_SaveESI(nullptr, folder));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("SaveESI"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("EtherCAT ESI File (*.xml)")});
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));  // the step asks itself
    EXPECT_EQ(QFileInfo(dialog->directory().absolutePath()), QFileInfo(folder));

    // Typing a name without extension in the real dialog and pressing Enter.
    QString shownDialog;
    typeIntoOpenDialog(QStringLiteral("gateway"), &shownDialog);
    // Blocks in the modal loop, where the timer types "gateway" and presses Enter.
    const QString chosen = Run_SaveESI(nullptr, folder);
    EXPECT_EQ(shownDialog, QStringLiteral("SaveESI"));
    EXPECT_EQ(QFileInfo(chosen), QFileInfo(folder + QStringLiteral("/gateway.xml")));

    // An existing file is returned without a question from the dialog.
    typeIntoOpenDialog(QStringLiteral("old.xml"));
    EXPECT_EQ(QFileInfo(Run_SaveESI(nullptr, folder)), QFileInfo(folder + QStringLiteral("/old.xml")));
}

TEST(EsiExtension, IsAddedOnlyToNamesWithout)
{
    EXPECT_EQ(With_ESI_Extension(QStringLiteral("/p/gw")), QStringLiteral("/p/gw.xml"));
    // A trailing dot gets only "xml", so "gw." becomes "gw.xml" and not "gw..xml".
    EXPECT_EQ(With_ESI_Extension(QStringLiteral("/p/gw.")), QStringLiteral("/p/gw.xml"));
    // An upper-case ".XML" counts as the extension and is kept.
    EXPECT_EQ(With_ESI_Extension(QStringLiteral("/p/gw.XML")), QStringLiteral("/p/gw.XML"));
    // A dot in a folder name is not an extension of the file.
    EXPECT_EQ(With_ESI_Extension(QStringLiteral("/p.v2/gw")), QStringLiteral("/p.v2/gw.xml"));
    // An empty name, as from a cancel, stays empty.
    EXPECT_EQ(With_ESI_Extension(QString()), QString());
}

TEST(EsiLogo, AnImageReaderShowsItAs16By14Pixels)
{
    // Turns the hex text into raw bytes, which must load as a BMP of 16 by 14 pixels.
    const QByteArray bmp = QByteArray::fromHex(QByteArray(Maker_Logo_Hex.data(), Maker_Logo_Hex.size()));
    QImage logo;
    ASSERT_TRUE(logo.loadFromData(bmp, "BMP"));
    EXPECT_EQ(logo.size(), QSize(16, 14));
    EXPECT_EQ(logo.pixelColor(0, 0), QColor(Qt::white));        // corner
    EXPECT_EQ(logo.pixelColor(7, 7), QColor(0x1F, 0x4E, 0x9A));  // the tile
    EXPECT_EQ(logo.pixelColor(2, 3), QColor(Qt::white));        // the V
}

} // namespace
} // namespace qs480
