/*
 * Drives the EtherCAT slave group dialog through its widgets, using a scripted message stub and a
 * project workspace. It covers texts and layout, loading the group file into two 16-row tables,
 * saving on OK but not on Cancel, refused checks and failed writes, oversized or broken files, and
 * the row commands. Grid coordinates are (column, row) with rows counted from 1, so cellIndex(0,
 * 1) is model row 0. Tests that show the window twice check what each opening resets and what it
 * keeps.
 */
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "editors/ui/UEtherCATSlave_Group.h"
#include "shell/UComon.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"
#include "tables/ui/GridTableModel.h"
#include "tables/ui/GridView.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::ScriptedMessages;
using testing::ShownMessage;
using testing::Workspace;

// Serves as a byte-for-byte baseline: Cancel and refused checks must leave the file equal to it,
// and OK may change only the edited attribute while keeping the version trailer. In_B sits at
// column 1, row 2.
const QByteArray Two_Groups =
    "<PROFINET_Master_to_Modbus_TCP_Master><Slave_to_Master>"
    "<row Group_Name=\"In_A\" Num_Variables=\"4\" Mnemonic=\"first\"/>"
    "<row Group_Name=\"In_B\" Num_Variables=\"2\" Mnemonic=\"\"/>"
    "</Slave_to_Master><Master_to_Slave>"
    "<row Group_Name=\"Out_A\" Num_Variables=\"8\" Mnemonic=\"\"/>"
    "</Master_to_Slave></PROFINET_Master_to_Modbus_TCP_Master><!--SW_VERSION = 1.001-->";

// Members are built in declaration order, so the window is handed an already built message stub.
// The project opens afterwards in the constructor body, and tests write their files before show,
// which is when the window reads them.
class GroupWindow : public ::testing::Test {
protected:
    GroupWindow() { ws.openProject(); }

    // The path is read from comon() on every call, so a test that repoints it also changes where
    // readFile looks.
    QString file() const { return comon().EtherCAT_Slave_Group_File; }
    template <class T> T* child(const char* name) { return window.findChild<T*>(QLatin1String(name)); }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    GridView* table(const char* name) { return child<GridView>(name); }
    // Returns a reference into the live model, so it reflects edits made after the call.
    const Grid& grid(const char* name) { return table(name)->gridModel()->grid(); }

    Workspace ws;
    ScriptedMessages messages;
    TFEtherCATSlave_Group window{messages};
};

TEST_F(GroupWindow, ShowsItsTextsTablesAndButtons)
{
    window.show();
    EXPECT_EQ(window.windowTitle(), Text(5300));
    EXPECT_EQ(window.width(), 800);
    EXPECT_EQ(child<QLabel>("L_SW_Code")->text(), QStringLiteral("QS480"));
    EXPECT_EQ(child<QLabel>("L_SW_Desc")->text(), QStringLiteral("EtherCAT Slave Set Group"));
    auto* tabs = child<QTabWidget>("PageControl1");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Slave To Master"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Master To Slave"));
    EXPECT_EQ(tabs->currentIndex(), 0);

    const char* names[] = {"Btn_OK", "Btn_Cancel", "Btn_DelRow", "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};
    int lastX = -1;
    for (int i = 0; i < 6; ++i) {
        auto* b = child<QPushButton>(names[i]);
        ASSERT_NE(b, nullptr) << names[i];
        // Captions and hints use consecutive text ids: Btn_Cancel, at i = 1, gets Text(5303) and
        // the hint Text(5309).
        EXPECT_EQ(b->text(), Text(5302 + i)) << names[i];
        EXPECT_EQ(b->toolTip(), Text(5308 + i)) << names[i];
        EXPECT_GT(b->x(), lastX) << "left to right";
        // No button is the default, so Return inside a table is left to the table, which the last
        // test relies on.
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << names[i];
        lastX = b->x();
    }

    for (const char* name : {"ACG_Group_StoM", "ACG_Group_MtoS"}) {
        GridView* view = table(name);
        ASSERT_NE(view, nullptr) << name;
        const auto* model = view->gridModel();
        EXPECT_EQ(model->rowCount(), 16);
        EXPECT_EQ(model->columnCount(), 4);
        // Column 0 numbers the rows, column 1 holds the group name, column 2 Num Variables and
        // column 3 Mnemonic.
        const int widths[] = {40, 300, 100, 300};
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(view->columnWidth(c), widths[c]) << name << c;
        EXPECT_EQ(model->headerData(2, Qt::Horizontal), QStringLiteral("Num Variables"));
        EXPECT_FALSE(model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
        EXPECT_EQ(model->data(model->cellIndex(1, 3), Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(0xE0, 0xFA, 0xFE));
        EXPECT_EQ(model->data(model->cellIndex(2, 3), Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(0xA8, 0xFF, 0xA8));
        // Column 0 shows the row's own number, so grid row 16 reads "16".
        EXPECT_EQ(model->data(model->cellIndex(0, 16)), QStringLiteral("16"));
    }
    GridView* view = table("ACG_Group_StoM");
    EXPECT_LE(view->rowViewportPosition(15) + view->rowHeight(15), view->viewport()->height())
        << "all sixteen rows show without scrolling";
}

TEST_F(GroupWindow, OkSavesWhatWasLoadedAndEditedCancelWritesNothing)
{
    testing::writeFile(file(), Two_Groups);
    window.show();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(grid("ACG_Group_StoM").text(1, 2), QStringLiteral("In_B"));
    EXPECT_EQ(grid("ACG_Group_MtoS").text(2, 1), QStringLiteral("8"));
    auto* model = table("ACG_Group_StoM")->gridModel();
    // Column 3, row 2 is the Mnemonic of In_B, which is empty in the file; Cancel must drop this
    // edit.
    model->setData(model->cellIndex(3, 2), QStringLiteral("second"));
    click("Btn_Cancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(readFile(file()), Two_Groups);

    window.show();
    EXPECT_EQ(grid("ACG_Group_StoM").text(3, 2), QString()) << "each opening starts from the file";
    model->setData(model->cellIndex(3, 2), QStringLiteral("second"));
    click("Btn_OK");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    QByteArray saved = Two_Groups;
    // The expected bytes change only that attribute, so attribute order, the other rows and the
    // trailer must all survive the round trip.
    saved.replace("Num_Variables=\"2\" Mnemonic=\"\"", "Num_Variables=\"2\" Mnemonic=\"second\"");
    EXPECT_EQ(readFile(file()), saved);
}

TEST_F(GroupWindow, AFailedCheckOrSaveKeepsTheWindowOpen)
{
    testing::writeFile(file(), Two_Groups);
    window.show();
    auto* model = table("ACG_Group_StoM")->gridModel();
    // Sets Num Variables of row 2 to 0, below the accepted range of 1 to 256, and the message
    // reports it as row 2.
    model->setData(model->cellIndex(2, 2), QStringLiteral("0"));
    click("Btn_OK");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Error row 2!! [Slave to Master] Num Variables must be beetween 1 and 256")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(readFile(file()), Two_Groups);

    messages.clear();
    model->setData(model->cellIndex(2, 2), QStringLiteral("3"));
    // The subfolder is never created, so the write fails; a single error names the path and the
    // window stays open.
    comon().EtherCAT_Slave_Group_File = ws.path(QStringLiteral("gone/EtherCAT_Slave_Group.xml"));
    click("Btn_OK");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("gone/EtherCAT_Slave_Group.xml")));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(GroupWindow, AFileWithMoreThanSixteenRowsWarnsAndABrokenOneEndsTheOpening)
{
    QByteArray rows;
    // Writes seventeen rows, one more than the table holds, to trigger the partial-load warning;
    // G1 to G16 fill the grid.
    for (int i = 1; i <= 17; ++i)
        rows += QStringLiteral("<row Group_Name=\"G%1\" Num_Variables=\"1\" Mnemonic=\"\"/>").arg(i).toUtf8();
    testing::writeFile(file(), "<X><Slave_to_Master>" + rows + "</Slave_to_Master></X>");
    window.show();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Warning);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("not loaded")));
    EXPECT_EQ(grid("ACG_Group_StoM").text(1, 16), QStringLiteral("G16"));
    window.reject();

    messages.clear();
    testing::writeFile(file(), "<X><Slave_to_Master>");
    window.show();
    // The window's close after a broken file is checked only after pending events have run.
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(readFile(file()), QByteArray("<X><Slave_to_Master>"));
}

TEST_F(GroupWindow, DeleteRowAsksWithTheRowNumberAndActsOnYesOnly)
{
    testing::writeFile(file(), Two_Groups);
    window.show();
    GridView* view = table("ACG_Group_StoM");
    // Clicking column 1, row 1 selects model row 0, and Delete then asks about row number 1.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->gridModel()->cellIndex(0, 1)).center());
    EXPECT_TRUE(view->selectionModel()->isRowSelected(0, {}));

    // Replies are queued in order: the first question gets No, which must leave the rows as they
    // were.
    messages.answer({false});
    click("Btn_DelRow");
    EXPECT_EQ(grid("ACG_Group_StoM").text(1, 1), QStringLiteral("In_A"));
    messages.answer({true});
    click("Btn_DelRow");
    EXPECT_EQ(grid("ACG_Group_StoM").text(1, 1), QStringLiteral("In_B"));
    EXPECT_EQ(view->gridModel()->data(view->gridModel()->cellIndex(1, 1)), QStringLiteral("In_B"));
    EXPECT_EQ(messages.texts(), QStringList(2, QStringLiteral("Are you sure to delete the Row number 1")));
    EXPECT_EQ(grid("ACG_Group_MtoS").text(1, 1), QStringLiteral("Out_A")) << "only the active tab's table";
}

TEST_F(GroupWindow, RowCommandsFollowTheActiveTabWhichIsKeptBetweenOpenings)
{
    testing::writeFile(file(), Two_Groups);
    window.show();
    click("Btn_CopyRow");  // Slave To Master, row 1
    auto* tabs = child<QTabWidget>("PageControl1");
    tabs->setCurrentIndex(1);
    table("ACG_Group_MtoS")->setCurrentCell(1, 3);
    // The only copy so far was made on Slave To Master, so pasting on this tab shows Text(1102)
    // and changes nothing.
    click("Btn_PasteRow");
    EXPECT_EQ(messages.texts(), QStringList{Text(1102)});
    click("Btn_CopyRow");
    click("Btn_PasteRow");
    EXPECT_EQ(grid("ACG_Group_MtoS").text(1, 3), QString()) << "an empty row copied onto an empty row";
    table("ACG_Group_MtoS")->setCurrentCell(1, 1);
    click("Btn_CopyRow");
    table("ACG_Group_MtoS")->setCurrentCell(1, 2);
    // Insert puts a blank row at row 2, and Paste fills it with the copy of Out_A taken from row
    // 1.
    click("Btn_InsRow");
    click("Btn_PasteRow");
    EXPECT_EQ(grid("ACG_Group_MtoS").text(1, 2), QStringLiteral("Out_A"));
    EXPECT_EQ(grid("ACG_Group_StoM").text(1, 3), QString());
    window.reject();

    window.show();
    // The tab chosen before closing is still current, while the paste into row 2 is gone because
    // the file was reloaded.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(grid("ACG_Group_MtoS").text(1, 2), QString());
    click("Btn_PasteRow");  // the copy flags are cleared at each opening
    EXPECT_EQ(messages.texts().last(), Text(1102));
}

TEST_F(GroupWindow, EnterJumpsThroughTheTableWithTheOption)
{
    comon().enable_jump_field_tables = true;
    window.show();
    GridView* view = table("ACG_Group_StoM");
    // Return from column 3 of row 16, the last cell, wraps to column 1 of row 1 and skips the
    // number column.
    view->setCurrentCell(3, 16);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->currentGridRow(), 1);
    EXPECT_EQ(view->currentGridColumn(), 1);
    EXPECT_TRUE(window.isVisible()) << "Enter presses no button";

    // With the option off, Return does not move to another column and still closes nothing.
    comon().enable_jump_field_tables = false;
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->currentGridColumn(), 1);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
} // namespace qs480
