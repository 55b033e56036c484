/*
 * Tests the main window: the layout, captions from the text table, the six project steps that need
 * an open project, the new and open dialogs, restarting from saved settings, language refresh, the
 * options flow, the update timer with its download link, and Start_Program's wait. MainWindowTest
 * swaps each step's window for a lambda that appends its name to ran, and swaps the desktop URL
 * handler for a list. Dialogs run through a replaceable modal runner and a replaceable options
 * function, so tests script them without blocking. Project state lives in comon(), which the
 * window reads and writes.
 */
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "shell/UComon.h"
#include "shell/ui/UNew_Project.h"
#include "shell/ui/UOpenConf.h"
#include "shell/ui/UZaroravevoeFirmWare.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"
#include "UiDriver.h"

namespace qs480 {
namespace {

using testing::control;
using testing::labelText;
using testing::readFile;
using testing::ScriptedMessages;
using testing::scriptedModal;
using testing::Workspace;

// The six steps, in step order, that refuse to run without an open project; Btn_Info is kept apart
// because it needs none.
const char* const Project_Steps[] = {"Btn_Prm_Gen",           "Btn_EtherCAT_Set_Group", "Btn_EtherCAT_Set_Access",
                                     "Btn_OPC_UA_Server_Access", "Btn_EtherCAT_ESI_File", "Btn_CreateBin"};

// A missing button is skipped here; the lookup reports the failure, and the tests then see a
// missing entry in ran.
void click(QWidget& window, const char* button)
{
    if (QPushButton* b = control<QPushButton>(window, button))
        QTest::mouseClick(b, Qt::LeftButton);
}

// The main window on a fresh workspace, with the steps' windows replaced by counters
// and the desktop's URL handler by a list.
struct MainWindowTest : ::testing::Test {
    MainWindowTest()
    {
        // Capturing the pointer is fine because each points to a string literal that lives for the
        // whole run.
        for (const char* step : Project_Steps)
            window.setStepAction(QString::fromLatin1(step), [this, step] { ran << QString::fromLatin1(step); });
        window.setStepAction(QStringLiteral("Btn_Info"), [this] { ran << QStringLiteral("Btn_Info"); });
        // Records URLs instead of handing them to the desktop, so no browser starts during tests.
        window.setUrlOpener([this](const QUrl& url) { opened << url.toString(); });
        window.show();
    }
    Workspace ws;
    ScriptedMessages messages;
    TFZaroravevoeFirmWare window{messages};
    QStringList ran;
    QStringList opened;
};

TEST_F(MainWindowTest, EveryControlStandsWhereItBelongs)
{
    // The window has a fixed size: minimum and maximum are both 694 by 484, and it has no minimise
    // or maximise button.
    EXPECT_EQ(window.windowTitle(), Window_Title);
    EXPECT_EQ(window.minimumSize(), QSize(694, 484));
    EXPECT_EQ(window.maximumSize(), QSize(694, 484));
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(248, 247, 237));

    // Step buttons sit in columns at x 80 and 258, on rows 44 pixels apart from y 112: 112, 156,
    // 200, 244, 288, 332.
    const struct {
        const char* name;
        QRect geometry;
    } buttons[] = {
        {"Btn_Info", {516, 8, 50, 50}},        {"Btn_Opz", {574, 8, 50, 50}},
        {"Btn_Close", {632, 8, 50, 50}},       {"Btn_New", {80, 112, 170, 36}},
        {"Btn_Open", {258, 112, 170, 36}},     {"Btn_Prm_Gen", {80, 156, 170, 36}},
        {"Btn_EtherCAT_Set_Group", {80, 200, 170, 36}}, {"Btn_EtherCAT_Set_Access", {258, 200, 170, 36}},
        {"Btn_OPC_UA_Server_Access", {80, 244, 170, 36}}, {"Btn_EtherCAT_ESI_File", {80, 288, 170, 36}},
        {"Btn_CreateBin", {80, 332, 170, 36}},
    };
    for (const auto& b : buttons) {
        const QPushButton* button = control<QPushButton>(window, b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), b.geometry) << b.name;
        EXPECT_TRUE(button->isVisible()) << b.name;
        EXPECT_FALSE(button->icon().isNull()) << b.name;
    }
    const struct {
        const char* name;
        QPoint position;
        bool visible;
    } others[] = {
        {"L_SW_Code", {16, 8}, true},    {"L_SW_Desc", {16, 42}, true},     {"L_Begin", {16, 84}, true},
        {"Shape2", {80, 70}, true},      {"L_Name_Conf", {87, 75}, true},   {"L_Name_Conf_L2", {87, 88}, true},
        {"LL_Update", {208, 19}, false}, {"L_Step_1", {16, 128}, true},     {"L_Step_6", {16, 348}, true},
        {"L_Step_7", {16, 392}, false},  {"L_Step_8", {16, 436}, false},    {"L_Vexlin", {565, 348}, true},
        {"Shape1", {10, 383}, true},
    };
    for (const auto& o : others) {
        const QWidget* w = control(window, o.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pos(), o.position) << o.name;
        EXPECT_EQ(w->isVisible(), o.visible) << o.name;
    }
    EXPECT_EQ(control(window, "Shape2")->size(), QSize(348, 36));
    EXPECT_EQ(control(window, "Shape1")->size(), QSize(674, 1));
    EXPECT_EQ(labelText(window, "L_SW_Desc"), SW_Desc);
    EXPECT_EQ(labelText(window, "L_Vexlin"), QStringLiteral("www.vexlinco.com"));
    EXPECT_EQ(labelText(window, "L_Step_6"), QStringLiteral("Step 6"));
}

TEST_F(MainWindowTest, CaptionsAndHintsComeFromTheTextTable)
{
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } expected[] = {
        {"Btn_New", "New Configuration", "Create a new configuration for the device"},
        {"Btn_Open", "Open Configuration", "Open an exists configuration"},
        {"Btn_Prm_Gen", "Set Communication", "Set the main parameters of Protocols"},
        {"Btn_EtherCAT_Set_Group", "EtherCAT Set Group", "Set The EtherCAT Group"},
        {"Btn_EtherCAT_Set_Access", "EtherCAT Set Access", "Set the EtherCAT Slave Rules"},
        {"Btn_OPC_UA_Server_Access", "OPC UA Server Access", "Set the List of OPC UA Variables"},
        {"Btn_EtherCAT_ESI_File", "EtherCAT ESI File", ""},
        {"Btn_CreateBin", "Update Device UDP", "Update the actual Firmware and/or Configuration in the device"},
        {"Btn_Info", "", "Information"},
        {"Btn_Opz", "", "Options"},
        {"Btn_Close", "", "Close Configurator"},
    };
    for (const auto& e : expected) {
        const QPushButton* button = control<QPushButton>(window, e.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(e.caption)) << e.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(e.hint)) << e.name;
    }
    EXPECT_EQ(labelText(window, "L_Begin"), QStringLiteral("Begin"));
    EXPECT_EQ(labelText(window, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
    EXPECT_EQ(labelText(window, "L_Name_Conf_L2"), QStringLiteral("Use Step1 to open or create new configuration"));
}

TEST_F(MainWindowTest, WithoutAProjectEveryStepAnswersText18AndOpensNothing)
{
    for (const char* step : Project_Steps) {
        messages.clear();
        click(window, step);
        // Each step must produce exactly one error and must not run its action.
        EXPECT_EQ(messages.shown, (std::vector<testing::ShownMessage>{
                                      {testing::ShownMessage::Kind::Error, QStringLiteral("Error! Project not Valid")}}))
            << step;
    }
    // None of the six step lambdas ran.
    EXPECT_TRUE(ran.isEmpty());

    messages.clear();
    // Information needs no project.
    click(window, "Btn_Info");  // information needs no project
    EXPECT_EQ(ran, QStringList{QStringLiteral("Btn_Info")});
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindowTest, WithAProjectEveryStepRunsItsOwnAction)
{
    ws.openProject(QStringLiteral("Line_3"));
    QStringList expected;
    for (const char* step : Project_Steps) {
        click(window, step);
        expected << QString::fromLatin1(step);
    }
    EXPECT_EQ(ran, expected);
    EXPECT_TRUE(messages.shown.empty());
    // Only the step buttons and Btn_Info can be replaced. New, Close and unknown names are refused
    // with false.
    EXPECT_FALSE(window.setStepAction(QStringLiteral("Btn_New"), [] {}));
    EXPECT_FALSE(window.setStepAction(QStringLiteral("Btn_Close"), [] {}));
    EXPECT_FALSE(window.setStepAction(QStringLiteral("Btn_Unknown"), [] {}));
}

TEST_F(MainWindowTest, NewAndOpenShowTheirDialogsAndAnOkOpenTheProject)
{
    int shown = 0;
    // The scripted runner counts each dialog it drives in shown. This first script types a name
    // and presses Enter, the path that both creates and accepts.
    window.setModalRunner(scriptedModal(
        [](QDialog& dialog) {
            // Only the new-project dialog has E_New_Proj, so the same script does nothing to any
            // other dialog.
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("E_New_Proj"))) {
                QTest::keyClicks(name, QStringLiteral("Line_3"));
                QTest::keyClick(name, Qt::Key_Return);
            }
        },
        &shown));
    click(window, "Btn_New");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(QFileInfo(ws.path(QStringLiteral("PROJECTS/Line_3/bin"))).isDir());
    EXPECT_EQ(labelText(window, "L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(labelText(window, "L_Name_Conf_L2"), QStringLiteral("Line_3"));

    QDir().mkdir(ws.path(QStringLiteral("PROJECTS/Other")));
    window.setModalRunner(scriptedModal(
        [](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ListBox1"));
            // Exactly one exact match is required, so a duplicate or missing entry stops the
            // script before it clicks.
            const QList<QListWidgetItem*> other = list->findItems(QStringLiteral("Other"), Qt::MatchExactly);
            ASSERT_EQ(other.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(other[0]).center());
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        },
        &shown));
    click(window, "Btn_Open");
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(comon().Project_Dir, ws.path(QStringLiteral("PROJECTS/Other")));
    // Opening a project also points ParGen_File at ParGen.xml inside its folder.
    EXPECT_EQ(comon().ParGen_File, ws.path(QStringLiteral("PROJECTS/Other/ParGen.xml")));
    EXPECT_EQ(labelText(window, "L_Name_Conf_L2"), QStringLiteral("Other"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindowTest, CancelledDialogsChangeNothing)
{
    ws.openProject(QStringLiteral("Line_3"));
    QDir().mkdir(ws.path(QStringLiteral("PROJECTS/Other")));
    // A full copy of the shared state, taken before both dialogs are cancelled.
    const Comon before = comon();
    // One script serves both dialogs: it types only where a name field exists, then cancels.
    window.setModalRunner(scriptedModal([](QDialog& dialog) {
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("E_New_Proj")))
            QTest::keyClicks(name, QStringLiteral("Typed"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
    }));
    click(window, "Btn_New");
    click(window, "Btn_Open");
    EXPECT_EQ(comon().Project_Dir, before.Project_Dir);
    EXPECT_EQ(comon().Project_Name, before.Project_Name);
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("PROJECTS/Typed"))));
}

TEST_F(MainWindowTest, TheRealModalDialogIsDrivenWhileItRuns)
{
    // With no scripted runner the real modal loop runs. The zero-delay timer fires inside that
    // nested loop, when the new-project dialog is the active modal widget.
    QTimer::singleShot(0, &window, [this] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_EQ(dialog, &window.FNew_Project());
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("E_New_Proj")), QStringLiteral("Line_9"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    });
    click(window, "Btn_New");
    EXPECT_FALSE(window.FNew_Project().isVisible());
    EXPECT_EQ(comon().Project_Name, QStringLiteral("Line_9"));
}

// Settings survive a restart. The first window creates Line_3 and is closed, which writes
// Zaroravevo.xml. Start_Up then reloads comon() from the workspace for a second window. After the
// folder is deleted, a third start must open nothing and must refuse the steps.
TEST(MainWindowRestart, TheProjectReopensAndADeletedFolderLeavesNoneOpen)
{
    Workspace ws;
    ScriptedMessages messages;
    {
        TFZaroravevoeFirmWare window(messages);
        window.setModalRunner(scriptedModal([](QDialog& dialog) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("E_New_Proj")), QStringLiteral("Line_3"));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        }));
        window.show();
        click(window, "Btn_New");
        click(window, "Btn_Close");
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_TRUE(readFile(ws.path(QStringLiteral("Zaroravevo.xml"))).contains("<projectname>Line_3</projectname>"));

    Start_Up(comon(), Text_Table(), ws.dir());
    {
        TFZaroravevoeFirmWare window(messages);
        EXPECT_EQ(labelText(window, "L_Name_Conf_L2"), QStringLiteral("Line_3"));
        EXPECT_EQ(comon().ParGen_File, ws.path(QStringLiteral("PROJECTS/Line_3/ParGen.xml")));
    }

    QDir(ws.path(QStringLiteral("PROJECTS/Line_3"))).removeRecursively();
    Start_Up(comon(), Text_Table(), ws.dir());
    TFZaroravevoeFirmWare window(messages);
    bool ran = false;
    window.setStepAction(QStringLiteral("Btn_Prm_Gen"), [&] { ran = true; });
    // The "none opened" labels come from text entries 9 and 10.
    EXPECT_EQ(labelText(window, "L_Name_Conf"), Text(9));
    EXPECT_EQ(labelText(window, "L_Name_Conf_L2"), Text(10));
    Text_Table().set(9, QStringLiteral("Nessuna configurazione "));
    // Change_Language rereads the table, so the overridden entry 9 appears in the label at once.
    window.Change_Language();
    EXPECT_EQ(labelText(window, "L_Name_Conf"), QStringLiteral("Nessuna configurazione "));
    messages.clear();
    click(window, "Btn_Prm_Gen");
    // The step refuses with text 18 and its replaced action does not run.
    EXPECT_EQ(messages.texts(), QStringList{Text(18)});
    EXPECT_FALSE(ran);
}

TEST_F(MainWindowTest, ChangeLanguageRefreshesTheWindowsInOrder)
{
    QStringList order;
    window.addLanguageListener([&] { order << QStringLiteral("first"); });
    window.addLanguageListener([&] { order << QStringLiteral("second"); });
    // Entries 15, 100, 202 and 14 feed the New caption, the new-project dialog title, the open
    // dialog's Label1 and the Close hint.
    Text_Table().set(15, QStringLiteral("Nuova Configurazione"));
    Text_Table().set(100, QStringLiteral("Crea Nuova Configurazione"));
    Text_Table().set(202, QStringLiteral("Configurazioni"));
    Text_Table().set(14, QStringLiteral("Chiudi"));

    window.Change_Language();

    // Listeners run in the order they were added.
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(control<QPushButton>(window, "Btn_New")->text(), QStringLiteral("Nuova Configurazione"));
    EXPECT_EQ(control<QPushButton>(window, "Btn_Close")->toolTip(), QStringLiteral("Chiudi"));
    EXPECT_EQ(window.FNew_Project().windowTitle(), QStringLiteral("Crea Nuova Configurazione"));
    EXPECT_EQ(labelText(window.FOpenConf(), "Label1"), QStringLiteral("Configurazioni"));
}

TEST_F(MainWindowTest, OptionsConfirmedSaveTheSettingsAndSetTheUpdateTimer)
{
    EXPECT_FALSE(window.Timer_Update().isActive());
    // The options function stands in for the dialog and returns whether it was confirmed. Here it
    // changes options but reports cancel, so no settings file appears and the timer stays off.
    window.setOptionsDialog([] {
        comon().enable_internet = true;
        comon().enable_update = true;
        return false;  // cancelled: nothing is saved
    });
    click(window, "Btn_Opz");
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("Zaroravevo.xml"))));
    EXPECT_FALSE(window.Timer_Update().isActive());

    window.setOptionsDialog([] { return true; });
    click(window, "Btn_Opz");
    // A confirmed dialog saves the settings and, with both internet options on, starts the timer
    // at 60000 ms, one minute.
    EXPECT_TRUE(readFile(ws.path(QStringLiteral("Zaroravevo.xml"))).contains("<enable_update>1</enable_update>"));
    EXPECT_TRUE(window.Timer_Update().isActive());
    EXPECT_EQ(window.Timer_Update().interval(), 60000);

    window.setOptionsDialog([] {
        comon().enable_update = false;
        return true;
    });
    // Turning update off and confirming stops the timer.
    click(window, "Btn_Opz");
    EXPECT_FALSE(window.Timer_Update().isActive());
    EXPECT_TRUE(messages.shown.empty());
}

TEST(MainWindowTimer, RunsOnlyWithBothInternetOptions)
{
    Workspace ws;
    ScriptedMessages messages;
    // Only the third case has both options on, so only it gives an active timer. The interval is
    // 60000 ms in every case.
    for (const auto& [internet, update, active] : {std::tuple{true, false, false}, std::tuple{false, true, false},
                                                   std::tuple{true, true, true}}) {
        comon().enable_internet = internet;
        comon().enable_update = update;
        TFZaroravevoeFirmWare window(messages);
        EXPECT_EQ(window.Timer_Update().isActive(), active) << internet << update;
        EXPECT_EQ(window.Timer_Update().interval(), 60000);
        // The download link starts hidden whatever the options are.
        EXPECT_FALSE(window.findChild<QLabel*>(QStringLiteral("LL_Update"))->isVisibleTo(&window));
    }
}

TEST_F(MainWindowTest, ANewerVersionShowsTheLinkToTheDownloadPage)
{
    comon().enable_internet = comon().enable_update = true;
    bool newer = true;
    window.setVersionCheck([&](const TFZaroravevoeFirmWare::Version_Answer& answer) { answer(newer); });
    window.Timer_UpdateTimer();

    auto* link = control<QLabel>(window, "LL_Update");
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->text(), QStringLiteral("<a href=\"http://www.vexlinco.com/Home/download/download.asp#QD480\">"
                                           "New Version Available. Click Here for more Details</a>"));
    // After a newer version is found, the timer keeps running but its interval becomes 7200000 ms,
    // 120 times the one-minute check.
    EXPECT_EQ(window.Timer_Update().interval(), 7200000);
    EXPECT_TRUE(window.Timer_Update().isActive());
    // Activating the link hands its URL to the opener; clicking L_Vexlin then opens the home page,
    // in that order.
    emit link->linkActivated(QStringLiteral("http://www.vexlinco.com/Home/download/download.asp#QD480"));

    auto* vexlin = control<QLabel>(window, "L_Vexlin");
    QTest::mouseClick(vexlin, Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("http://www.vexlinco.com/Home/download/download.asp#QD480"),
                                   QStringLiteral("http://www.vexlinco.com/HOME/default.asp?frompg=QS480")}));

    newer = false;
    window.Timer_UpdateTimer();
    // A later answer of not newer hides the link again.
    EXPECT_FALSE(link->isVisible());
}

TEST_F(MainWindowTest, StartProgramShowsTheIndicatorOnlyWhileItWaits)
{
    comon().enable_internet = comon().enable_update = true;
    window.setOptionsDialog([] { return true; });
    // Confirming options with both internet settings on starts the update timer, so the test can
    // see it paused during the wait.
    click(window, "Btn_Opz");  // the update timer runs
    ASSERT_TRUE(window.Timer_Update().isActive());

    QString modalDuringWait;
    bool timerDuringWait = true;
    // Fires 300 ms into the 0.8 s sleep, while Start_Program is waiting, and records what is modal
    // and whether the timer runs.
    QTimer::singleShot(300, &window, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modalDuringWait = modal->objectName();
        timerDuringWait = window.Timer_Update().isActive();
    });
    // A program that ends in time gives Ended. The modal WorkingIndicator is shown only during the
    // wait and the timer is restarted afterwards.
    EXPECT_EQ(window.Start_Program(QStringLiteral("/bin/sleep"), QStringLiteral("0.8"), false), Program_End::Ended);
    EXPECT_EQ(modalDuringWait, QStringLiteral("WorkingIndicator"));
    EXPECT_FALSE(timerDuringWait) << "no version check may run during the wait";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window.Timer_Update().isActive());

    // With a 300 ms limit a one-second sleep gives Timed_Out.
    window.setStartProgramTimeout(300);
    EXPECT_EQ(window.Start_Program(QStringLiteral("/bin/sleep"), QStringLiteral("1"), true), Program_End::Timed_Out);
    // A path that does not exist in the workspace gives Not_Started without any message.
    EXPECT_EQ(window.Start_Program(ws.path(QStringLiteral("Ethernet_Update.exe")), QString(), false),
              Program_End::Not_Started);
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace qs480
