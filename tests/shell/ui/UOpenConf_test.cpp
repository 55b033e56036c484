/*
 * Tests the open-configuration dialog on its own and as driven from the main window. listed() and
 * selected() read ListBox1, the list of configuration folders under PROJECTS. OpenConfTest gives
 * each test a fresh Workspace and an unshown TFOpenConf. OpenFromMainWindow replaces the main
 * window's modal run with a script that clicks OK, so pressing Btn_Open opens whatever the dialog
 * selected.
 */
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/Projects.h"
#include "shell/UComon.h"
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
using testing::ScriptedMessages;
using testing::scriptedModal;
using testing::Workspace;

QStringList listed(QWidget& dialog)
{
    QStringList names;
    const auto* list = control<QListWidget>(dialog, "ListBox1");
    // A missing list gives an empty result instead of a crash; the control lookup reports the
    // failure.
    for (int i = 0; list && i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

QString selected(QWidget& dialog)
{
    const QList<QListWidgetItem*> items = control<QListWidget>(dialog, "ListBox1")->selectedItems();
    // Returns an empty string unless exactly one item is selected, so "no selection" and "several
    // selected" both fail a name comparison.
    return items.size() == 1 ? items[0]->text() : QString();
}

struct OpenConfTest : ::testing::Test {
    void makeProjects(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            QDir().mkdir(ws.path(QStringLiteral("PROJECTS/") + QString::fromLatin1(name)));
    }
    Workspace ws;
    TFOpenConf dialog;
};

TEST_F(OpenConfTest, CaptionsAndHintsComeFromTheTextTable)
{
    EXPECT_EQ(dialog.size(), QSize(377, 351));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Configuration"));
    EXPECT_EQ(labelText(dialog, "L_SW_Desc"), QStringLiteral("Open an Existing Configuration"));
    EXPECT_EQ(labelText(dialog, "Label1"), QStringLiteral("List of Avaliable Configurations"));
    EXPECT_EQ(control(dialog, "ListBox1")->toolTip(), QStringLiteral("Select from this list the configuration to open"));
    EXPECT_EQ(control<QPushButton>(dialog, "Btn_OK")->text(), QStringLiteral("OK"));
    EXPECT_EQ(control<QPushButton>(dialog, "Btn_OK")->toolTip(), QStringLiteral("Open the Selected Configuration"));
    EXPECT_EQ(control<QPushButton>(dialog, "Btn_Cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(control<QPushButton>(dialog, "Btn_Cancel")->toolTip(), QStringLiteral("Cancel open of Configuration"));
}

// PROJECTS holds three folders and a readme.txt file. The remembered project directory is spelled
// LINE_3 while the folder is Line_3.
TEST_F(OpenConfTest, ListsOnlyFoldersAndPreselectsTheActiveProjectWhateverItsCase)
{
    makeProjects({"Beta", "Line_3", "Alpha"});
    testing::writeFile(ws.path(QStringLiteral("PROJECTS/readme.txt")), "x");
    ws.openProject(QStringLiteral("Line_3"));
    comon().Project_Dir = ws.path(QStringLiteral("PROJECTS/LINE_3"));  // as remembered in another letter case

    dialog.show();
    // The dialog must list the same names in the same order as Load_Existing_Configuration; the
    // readme file is left out, which leaves three entries.
    EXPECT_EQ(listed(dialog), Load_Existing_Configuration(ws.path(QStringLiteral("PROJECTS"))));
    EXPECT_EQ(listed(dialog).size(), 3);
    EXPECT_EQ(selected(dialog), QStringLiteral("Line_3"));
    // Matching ignores letter case, but Name_Conf returns "Line_3" as spelled on disk, not
    // "LINE_3".
    EXPECT_EQ(dialog.Name_Conf(), QStringLiteral("Line_3")) << "the folder's own spelling is handed back";
}

TEST_F(OpenConfTest, WithNoProjectOpenTheFirstFolderIsPreselectedAndAClickChoosesAnother)
{
    makeProjects({"One", "Two", "Three"});
    dialog.show();
    const QStringList names = listed(dialog);
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(selected(dialog), names[0]);
    EXPECT_EQ(dialog.Name_Conf(), names[0]);

    auto* list = control<QListWidget>(dialog, "ListBox1");
    // The click goes to the viewport at the centre of the third item's rectangle, which is in
    // viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(dialog.Name_Conf(), names[2]);
    // Name_Conf follows keyboard selection too: Up from the third item selects the second.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(dialog.Name_Conf(), names[1]);
    dialog.hide();

    // The list is rebuilt at every showing.
    QDir().rmdir(ws.path(QStringLiteral("PROJECTS/") + names[0]));
    // The folder for the first name was removed while the dialog was hidden, so showing it again
    // must list two.
    dialog.show();
    EXPECT_EQ(listed(dialog).size(), 2);
}

struct OpenFromMainWindow : ::testing::Test {
    OpenFromMainWindow()
    {
        // The script replaces the blocking modal run; it clicks OK whatever the dialog
        // preselected.
        window.setModalRunner(scriptedModal([](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        }));
        window.show();
    }
    void open() { QTest::mouseClick(control<QPushButton>(window, "Btn_Open"), Qt::LeftButton); }
    Workspace ws;
    ScriptedMessages messages;
    TFZaroravevoeFirmWare window{messages};
};

TEST_F(OpenFromMainWindow, AnEmptyProjectsFolderLeavesNoProjectOpen)
{
    // With no folders the dialog has nothing to select, so OK must leave no project open and
    // restore the "none opened" label texts.
    open();
    EXPECT_FALSE(comon().projectOpen());
    EXPECT_EQ(comon().Project_Name, QString());
    EXPECT_EQ(labelText(window, "L_Name_Conf"), Text(9));
    EXPECT_EQ(labelText(window, "L_Name_Conf_L2"), Text(10));
}

TEST_F(OpenFromMainWindow, AFolderMadeByHandOpensAndOnceGoneIsNotOpenedAgain)
{
    QDir().mkdir(ws.path(QStringLiteral("PROJECTS/By_Hand")));
    open();
    EXPECT_EQ(comon().Project_Dir, ws.path(QStringLiteral("PROJECTS/By_Hand")));
    EXPECT_EQ(labelText(window, "L_Name_Conf_L2"), QStringLiteral("By_Hand"));

    // Confirming an empty list does not bring back the name chosen before.
    QDir().rmdir(ws.path(QStringLiteral("PROJECTS/By_Hand")));
    // The folder chosen by the first open is gone, so the list is empty. Confirming it must close
    // the project rather than reopen By_Hand, and must show no message.
    open();
    EXPECT_FALSE(comon().projectOpen());
    EXPECT_EQ(labelText(window, "L_Name_Conf"), Text(9));
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace qs480
