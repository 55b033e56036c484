#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include "shell/ui/UZaroravevoeFirmWare.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::ScriptedMessages;
using testing::Workspace;

QString labelText(QWidget& w, const char* name)
{
    return w.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

TEST(MainWindow, FirstStartShowsNoConfigurationAndClosingWritesTheSettings)
{
    Workspace ws;
    ScriptedMessages messages;
    TFZaroravevoeFirmWare window(messages);
    window.show();
    EXPECT_EQ(window.windowTitle(), Window_Title);
    EXPECT_EQ(window.size(), QSize(694, 484));
    EXPECT_EQ(labelText(window, "L_SW_Code"), QStringLiteral("QS480"));
    EXPECT_EQ(labelText(window, "L_Name_Conf"), Text(9));
    EXPECT_EQ(labelText(window, "L_Name_Conf_L2"), Text(10));
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("Zaroravevo.xml"))));

    window.close();
    const QByteArray settings = readFile(ws.path(QStringLiteral("Zaroravevo.xml")));
    EXPECT_TRUE(settings.startsWith("<Conf_Settings><lastproj><projectname/></lastproj>"
                                    "<lastipadd><ipaddress>192.168.2.205</ipaddress>"));
    EXPECT_TRUE(settings.contains("<language>English</language>"));
}

TEST(MainWindow, AnOpenProjectIsNamedInTheLabels)
{
    Workspace ws;
    ws.openProject(QStringLiteral("Line_3"));
    ScriptedMessages messages;
    TFZaroravevoeFirmWare window(messages);
    EXPECT_EQ(labelText(window, "L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
    EXPECT_EQ(labelText(window, "L_Name_Conf_L2"), QStringLiteral("Line_3"));
}

} // namespace
} // namespace qs480
