/*
 * Tests the new-project dialog: its captions and hints, refusing bad names, creating a project on
 * Enter, and resetting when shown again. The fixture builds a fresh Workspace holding one folder,
 * PROJECTS/Existing, then shows a TFNew_Project that reports through ScriptedMessages. The tests
 * inspect the PROJECTS folder on disk and the shared comon() state to see what a confirmation did.
 */
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/UComon.h"
#include "shell/ui/UNew_Project.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"
#include "UiDriver.h"

namespace qs480 {
namespace {

using testing::control;
using testing::labelText;
using testing::ScriptedMessages;
using testing::Workspace;

struct NewProjectTest : ::testing::Test {
    NewProjectTest()
    {
        // The existing folder gives the duplicate-name case something to collide with.
        QDir().mkdir(ws.path(QStringLiteral("PROJECTS/Existing")));
        dialog.show();
    }
    QLineEdit* name() { return control<QLineEdit>(dialog, "E_New_Proj"); }
    QStringList projects() const
    {
        // AllEntries lists files as well as folders, so a stray file made by the dialog would also
        // show up. Sorting makes the comparison independent of directory order.
        QStringList names = QDir(ws.path(QStringLiteral("PROJECTS"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    // Members are built in declaration order, so the workspace and the message recorder exist
    // before the dialog that uses them. The dialog is also destroyed first.
    Workspace ws;
    ScriptedMessages messages;
    TFNew_Project dialog{messages};
};

TEST_F(NewProjectTest, CaptionsAndHintsComeFromTheTextTable)
{
    EXPECT_EQ(dialog.size(), QSize(331, 162));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create New Configuration"));
    EXPECT_EQ(labelText(dialog, "L_SW_Code"), QStringLiteral("QS480"));
    EXPECT_EQ(labelText(dialog, "L_SW_Desc"), QStringLiteral("Create New Configuration"));
    EXPECT_EQ(labelText(dialog, "Label1"), QStringLiteral("Name of the new Configuration"));
    EXPECT_EQ(name()->toolTip(), QStringLiteral("Insert here the name of new configuration"));
    const auto* ok = control<QPushButton>(dialog, "Btn_OK");
    const auto* cancel = control<QPushButton>(dialog, "Btn_Cancel");
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok->toolTip(), QStringLiteral("Confirm the Name of new Configuration"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(cancel->toolTip(), QStringLiteral("Cancel the New Configuration"));
    EXPECT_FALSE(ok->icon().isNull());
    EXPECT_FALSE(cancel->icon().isNull());
}

// Each refused name is tried by clicking OK and by pressing Enter, giving 4 × 2 = 8 attempts. Each
// attempt must produce exactly one error text.
TEST_F(NewProjectTest, ARefusedNameShowsItsErrorOnceAndKeepsTheDialogOpenWithTheName)
{
    const struct {
        QString typed;
        QString error;
    } cases[] = {
        {QString(), QStringLiteral("Error! Name Project is not valid")},
        {QStringLiteral("Existing"), QStringLiteral("Error! Name project is not valid because directory already exists")},
        {QStringLiteral("a/b"), QStringLiteral("Error! Name project is not valid")},
        {QStringLiteral(".."), QStringLiteral("Error! Name project is not valid")},
    };
    for (const auto& c : cases) {
        for (const bool byEnter : {false, true}) {
            // Clearing before each attempt makes a doubled message, for example from Enter also
            // triggering OK, show up as two entries.
            messages.clear();
            name()->setText(c.typed);
            if (byEnter)
                QTest::keyClick(name(), Qt::Key_Return);
            else
                QTest::mouseClick(control<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
            EXPECT_EQ(messages.shown, (std::vector<testing::ShownMessage>{{testing::ShownMessage::Kind::Error, c.error}}))
                << c.typed.toStdString() << (byEnter ? " by Enter" : " by OK");
            EXPECT_TRUE(dialog.isVisible());
            // The refused text stays in the field so it can be corrected.
            EXPECT_EQ(name()->text(), c.typed);
        }
    }
    // After all eight refusals only the pre-made folder exists and no project is open.
    EXPECT_EQ(projects(), QStringList{QStringLiteral("Existing")});
    EXPECT_FALSE(comon().projectOpen());
}

TEST_F(NewProjectTest, EnterCreatesTheProjectAndClosesWithOk)
{
    QTest::keyClicks(name(), QStringLiteral("Line_3"));
    QTest::keyClick(name(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // If the name were confirmed twice, the second confirmation would find the folder just made
    // and show the already-exists error.
    EXPECT_TRUE(messages.shown.empty()) << "the name was confirmed twice";
    EXPECT_EQ(projects(), (QStringList{QStringLiteral("Existing"), QStringLiteral("Line_3")}));
    // Creating a project also makes its bin subfolder.
    EXPECT_TRUE(QFileInfo(ws.path(QStringLiteral("PROJECTS/Line_3/bin"))).isDir());
    EXPECT_EQ(comon().Project_Name, QStringLiteral("Line_3"));
    EXPECT_EQ(comon().Project_Dir, ws.path(QStringLiteral("PROJECTS/Line_3")));
}

TEST_F(NewProjectTest, EveryShowingStartsEmptyWithTheFocusInTheName)
{
    QTest::keyClicks(name(), QStringLiteral("Half typed"));
    QTest::mouseClick(control<QPushButton>(dialog, "Btn_Cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel must not create a folder for the half-typed name.
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("PROJECTS/Half typed"))));

    dialog.show();
    // Activating the dialog lets the focus check below work without a window manager raising it.
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(name()->text().isEmpty());
    EXPECT_EQ(dialog.focusWidget(), name());
}

} // namespace
} // namespace qs480
