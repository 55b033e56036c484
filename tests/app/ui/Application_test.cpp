/*
 * Tests the main window's buttons and the windows they open, built through Application_Windows
 * over a temporary workspace and scripted messages. Before each click, a zero-delay single-shot
 * timer is armed. Once the modal window's own event loop is running, the timer records that
 * window's class name and rejects it, so the click can return. The tests check that every project
 * step refuses without an open project, that each step opens its own window class, and that a
 * language change made in the options window reaches the other windows. They also check that the
 * update-notice timer follows the internet and update flags held in comon().
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "editors/ui/UEtherCATSlave_Group.h"
#include "params/ui/UParGen.h"
#include "shell/ui/USoftOptions.h"
#include "shell/ui/UZaroravevoeFirmWare.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::ScriptedMessages;
using testing::Workspace;

// Finds a button by object name; a failed lookup is reported with the name as a non-fatal
// expectation, so the test keeps running.
QAbstractButton* button(QWidget& w, const char* name)
{
    auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Clicks `name` in the main window; the modal window it opens is closed at once and
// its class name returned.
QString clickAndCloseModal(TFZaroravevoeFirmWare& main, const char* name)
{
    // Stays empty when no modal widget is active as the timer fires, which is how the first test
    // sees that a step opened no window.
    QString opened;
    QTimer closer;  // dies with this call, so it never fires into a later test
    closer.setSingleShot(true);
    // A zero-interval timer fires only when an event loop runs again, which happens inside the
    // modal loop the click starts; rejecting the dialog ends that loop so click() returns.
    closer.callOnTimeout([&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
    // Started before the click because click() does not return while the modal window stays open.
    closer.start(0);
    button(main, name)->click();
    return opened;
}

// Without an open project, each of the six steps must open no window and show exactly one message,
// Text(18).
TEST(ApplicationWindows, EveryStepNeedsAnOpenProject)
{
    Workspace ws;
    ScriptedMessages messages;
    Application_Windows windows(messages);
    for (const char* step : {"Btn_Prm_Gen", "Btn_EtherCAT_Set_Group", "Btn_EtherCAT_Set_Access",
                             "Btn_OPC_UA_Server_Access", "Btn_EtherCAT_ESI_File", "Btn_CreateBin"}) {
        // Cleared per step so each step's messages are checked alone.
        messages.clear();
        EXPECT_EQ(clickAndCloseModal(windows.mainWindow(), step), QString()) << step;
        EXPECT_EQ(messages.texts(), QStringList{Text(18)}) << step;
    }
}

// The project is opened before the windows are built; each click must open the class named in its
// expectation, and no step may show a message.
TEST(ApplicationWindows, StepsOpenTheirWindows)
{
    Workspace ws;
    ws.openProject();
    ScriptedMessages messages;
    Application_Windows windows(messages);
    EXPECT_EQ(clickAndCloseModal(windows.mainWindow(), "Btn_Prm_Gen"), QStringLiteral("qs480::TFParGen"));
    EXPECT_EQ(clickAndCloseModal(windows.mainWindow(), "Btn_EtherCAT_Set_Access"), QStringLiteral("qs480::TFEtherCATSlave"));
    EXPECT_EQ(clickAndCloseModal(windows.mainWindow(), "Btn_OPC_UA_Server_Access"),
              QStringLiteral("qs480::TFOPC_UA_Server_Access"));
    EXPECT_EQ(clickAndCloseModal(windows.mainWindow(), "Btn_EtherCAT_Set_Group"),
              QStringLiteral("qs480::TFEtherCATSlave_Group"));
    EXPECT_EQ(clickAndCloseModal(windows.mainWindow(), "Btn_Info"), QStringLiteral("qs480::TFAbout"));
    EXPECT_EQ(clickAndCloseModal(windows.mainWindow(), "Btn_Opz"), QStringLiteral("qs480::TFSoftOptions"));
    EXPECT_TRUE(messages.shown.empty());
}

// The language file holds four entries; the scripted true answers the question LangClick is
// expected to ask, and each of the four texts must then appear on its own button or window title.
TEST(ApplicationWindows, ALanguageChangeReachesEveryWindow)
{
    Workspace ws;
    testing::writeFile(ws.path(QStringLiteral("LANGUAGE/Deutsch.lng")),
                       "STR20 = Kommunikation\nSTR300 = Optionen\nSTR400 = Parameter\nSTR5300 = Gruppen");
    ScriptedMessages messages;
    Application_Windows windows(messages);
    windows.options().show();
    messages.answer({true});
    windows.options().LangClick(1);
    EXPECT_EQ(button(windows.mainWindow(), "Btn_Prm_Gen")->text(), QStringLiteral("Kommunikation"));
    EXPECT_EQ(windows.options().windowTitle(), QStringLiteral("Optionen"));
    EXPECT_EQ(windows.parGen().windowTitle(), QStringLiteral("Parameter"));
    EXPECT_EQ(windows.groups().windowTitle(), QStringLiteral("Gruppen"));
}

} // namespace
} // namespace qs480

namespace qs480 {
namespace {

// Finds the main window's update timer by its object name Timer_Update.
QTimer* updateTimer(TFZaroravevoeFirmWare& main)
{
    return main.findChild<QTimer*>(QStringLiteral("Timer_Update"));
}

// The act timer works inside the options window's modal loop: unticking CB_En_Con and pressing OK
// saves both flags, and with internet off the update timer stops even though the update flag is
// still 1.
TEST(ApplicationWindows, OptionsOKSavesTheFlagsAndTheTimerFollowsBothInternetOptions)
{
    Workspace ws;
    comon().enable_internet = true;
    comon().enable_update = true;
    ScriptedMessages messages;
    Application_Windows windows(messages);
    QTimer act;
    act.setSingleShot(true);
    act.callOnTimeout([&] {
        // The engineer forbids the connection and confirms; the update box keeps its tick.
        windows.options().findChild<QCheckBox*>(QStringLiteral("CB_En_Con"))->click();
        windows.options().findChild<QAbstractButton*>(QStringLiteral("Btn_OK"))->click();
    });
    act.start(0);
    button(windows.mainWindow(), "Btn_Opz")->click();
    // Both flags are matched as one adjacent string, so their order in the file is checked too.
    const QByteArray settings = testing::readFile(ws.path(QStringLiteral("Zaroravevo.xml")));
    EXPECT_TRUE(settings.contains("<enable_internet>0</enable_internet><enable_update>1</enable_update>"));
    EXPECT_FALSE(updateTimer(windows.mainWindow())->isActive());
}

// First, with the update flag off, the timer is idle. Then, with both flags on, a local server
// answers the version request, the notice shows Text(19), and the interval moves from 60000 to
// 7200000 ms.
TEST(ApplicationWindows, TheNewVersionNoticeFollowsTheService)
{
    Workspace ws;
    comon().enable_internet = true;
    comon().enable_update = false;
    ScriptedMessages messages;
    {
        Application_Windows windows(messages);
        EXPECT_FALSE(updateTimer(windows.mainWindow())->isActive());  // update check off: never runs
    }
    comon().enable_update = true;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Each connection answers its first data with an HTTP/1.0 reply whose Content-Length of 10
    // matches the ten body bytes, then closes.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            s->write("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nVER. 1.010");
            s->disconnectFromHost();
        });
    });
    Application_Windows windows(messages);
    // Points the version request at the local server's port before the tick.
    windows.setVersionUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/v").arg(server.serverPort())));
    QTimer* timer = updateTimer(windows.mainWindow());
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 60000);
    auto* notice = windows.mainWindow().findChild<QLabel*>(QStringLiteral("LL_Update"));
    windows.mainWindow().show();
    // Calls the tick directly instead of waiting out the 60000 ms interval.
    windows.mainWindow().Timer_UpdateTimer();
    // The reply arrives asynchronously, so the notice is polled for up to 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 5000));
    EXPECT_TRUE(notice->text().contains(Text(19)));
    EXPECT_EQ(timer->interval(), 7200000);
}

} // namespace
} // namespace qs480
