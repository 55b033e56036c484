/*
 * Drives the EtherCAT slave variables dialog, which has two 256-row tables: Slave To Master with
 * an Init Value column and Master To Slave without one. Each enabled variable is placed at a byte
 * position and start bit from its Type and Length, and group names come from the group file. The
 * tests cover saving on OK only, refused checks and failed writes, the Type drop-down, the Enable
 * box, the row commands including Move Up and Move Down, and oversized or broken files. Placement
 * runs at opening and after edits, so the stale positions in the file never reach the grid.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "editors/ui/UEtherCATSlave.h"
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

// Defines one Slave To Master group of two variables and none the other way; the first two enabled
// Slave To Master variables get its name in their Group column.
const QByteArray Groups = "<PROFINET_Master_to_Modbus_TCP_Master><Slave_to_Master>"
                          "<row Group_Name=\"In\" Num_Variables=\"2\" Mnemonic=\"\"/>"
                          "</Slave_to_Master><Master_to_Slave/></PROFINET_Master_to_Modbus_TCP_Master>";

// Slave To Master: Bool, String of 20, Int8 (stored positions out of date);
// Master To Slave: one Int16.
const QByteArray Lists =
    "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
    "<row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"Run\" InitValue=\"\" Position=\"9\" BitStart=\"9\" "
    "Group=\"\" Mnemonic=\"\"/>"
    "<row Enable=\"Y\" Type=\"String\" Length=\"20\" Name=\"Text\" InitValue=\"hi\" Position=\"9\" BitStart=\"9\" "
    "Group=\"\" Mnemonic=\"\"/>"
    "<row Enable=\"Y\" Type=\"Int8\" Length=\"1\" Name=\"Count\" InitValue=\"\" Position=\"9\" BitStart=\"9\" "
    "Group=\"\" Mnemonic=\"\"/>"
    "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>"
    "<row Enable=\"Y\" Type=\"Int16\" Length=\"2\" Name=\"Out\" Position=\"0\" BitStart=\"0\" Group=\"\" "
    "Mnemonic=\"\"/>"
    "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave><!--SW_VERSION = 1.001-->";

// Uses the same member order as the group fixture, so the window receives the built stub before
// the project opens.
class EtherCATWindow : public ::testing::Test {
protected:
    EtherCATWindow() { ws.openProject(); }

    QString file() const { return comon().EtherCAT_Slave_File; }
    template <class T> T* child(const char* name) { return window.findChild<T*>(QLatin1String(name)); }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    GridView* table(const char* name) { return child<GridView>(name); }
    const Grid& grid(const char* name) { return table(name)->gridModel()->grid(); }
    // The group file is written too, because Group names come from it when the window opens.
    void openWithFiles()
    {
        testing::writeFile(comon().EtherCAT_Slave_Group_File, Groups);
        testing::writeFile(file(), Lists);
        window.show();
    }
    QString place(int row) // "position/bit" in Slave To Master
    {
        // Reads the grid's stored text rather than the view, so it reports the placement itself.
        const Grid& g = grid("ASG_SlaveMaster");
        return g.text(StoM_Columns.Position, row) + QLatin1Char('/') + g.text(StoM_Columns.StartBit, row);
    }
    QPoint centre(GridView* view, int column, int row)
    {
        // Converts a grid cell to viewport pixels for mouse clicks.
        return view->visualRect(view->gridModel()->cellIndex(column, row)).center();
    }

    Workspace ws;
    ScriptedMessages messages;
    TFEtherCATSlave window{messages};
};

TEST_F(EtherCATWindow, ShowsItsTextsTablesAndButtons)
{
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("EtherCAT Slave Set Access"));
    // The window is fixed at 1200 by 337, and the button loop below checks that every button fits
    // inside it.
    EXPECT_EQ(window.size(), QSize(1200, 337));
    EXPECT_EQ(child<QLabel>("L_SW_Code")->text(), QStringLiteral("QS480"));
    EXPECT_EQ(child<QLabel>("L_SW_Desc")->text(), Text(1001));
    auto* tabs = child<QTabWidget>("PageControl1");
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Slave To Master"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Master To Slave"));
    EXPECT_EQ(tabs->currentIndex(), 0);

    const struct { const char* name; QString caption; QString hint; } buttons[] = {
        {"Btn_OK", Text(1002), Text(1008)},         {"Btn_Cancel", Text(1003), Text(1009)},
        {"Btn_DelRow", Text(1004), Text(1010)},     {"Btn_InsRow", Text(1005), Text(1011)},
        {"Btn_CopyRow", Text(1006), Text(1012)},    {"Btn_PasteRow", Text(1007), Text(1013)},
        {"Btn_MoveUp", QStringLiteral("Move Up"), {}}, {"Btn_MoveDown", QStringLiteral("Move Down"), {}},
    };
    // Each button is compared with the previous right edge rather than its x, so buttons may
    // neither swap nor overlap.
    int lastRight = -1;
    for (const auto& b : buttons) {
        auto* button = child<QPushButton>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.caption) << b.name;
        EXPECT_EQ(button->toolTip(), b.hint) << b.name;
        EXPECT_GT(button->x(), lastRight) << b.name << " left to right, not overlapping";
        EXPECT_LE(button->geometry().right(), 1200) << b.name;
        EXPECT_LE(button->geometry().bottom(), 337) << b.name;
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << b.name;
        lastRight = button->geometry().right();
    }

    // Lists widths, headers and background colours per column for each table; Master To Slave
    // lacks Init Value, so its later columns shift left by one.
    const struct {
        const char* name;
        std::vector<int> widths;
        QStringList headers;
        std::vector<Rgb> colours;
    } tables[] = {
        {"ASG_SlaveMaster", {40, 50, 120, 100, 280, 100, 100, 100, 100, 100},
         {"N", "Enable", "Type", "Length", "Name", "Init Value", "Position", "Start Bit", "Group", "Mnemonic"},
         {Fixed_Colour, 0xFFD8B0, 0xE0FAFE, 0xE0FAFE, 0xE0FAFE, 0xA8FFA8, 0xFCD6F4, 0xFCD6F4, 0xFFFFA8, 0xFFFFFF}},
        {"ASG_MasterSlave", {40, 50, 120, 100, 280, 100, 100, 100, 100},
         {"N", "Enable", "Type", "Length", "Name", "Position", "Start Bit", "Group", "Mnemonic"},
         {Fixed_Colour, 0xFFD8B0, 0xE0FAFE, 0xE0FAFE, 0xE0FAFE, 0xFCD6F4, 0xFCD6F4, 0xFFFFA8, 0xFFFFFF}},
    };
    for (const auto& t : tables) {
        GridView* view = table(t.name);
        ASSERT_NE(view, nullptr) << t.name;
        const GridTableModel* model = view->gridModel();
        EXPECT_EQ(model->rowCount(), 256) << t.name;
        ASSERT_EQ(model->columnCount(), static_cast<int>(t.widths.size())) << t.name;
        for (int c = 0; c < model->columnCount(); ++c) {
            EXPECT_EQ(view->columnWidth(c), t.widths[c]) << t.name << c;
            EXPECT_EQ(model->headerData(c, Qt::Horizontal), t.headers[c]) << t.name << c;
            // Every column except the row number carries a header tooltip.
            EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).isValid(), c > 0) << t.name << c;
            EXPECT_EQ(model->data(model->cellIndex(c, 7), Qt::BackgroundRole).value<QBrush>().color(),
                      QColor::fromRgb(t.colours[c]))
                << t.name << c;
        }
        EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::ToolTipRole),
                  QStringLiteral("Enable/Disable the EtherCAT Slave Variable"));
        EXPECT_EQ(model->data(model->cellIndex(0, 256)), QStringLiteral("256"));
        // An empty row's Enable is checked and drawn as a bare box with no text.
        EXPECT_EQ(model->data(model->cellIndex(1, 256), Qt::CheckStateRole), Qt::Checked) << "a centred box";
        EXPECT_EQ(model->data(model->cellIndex(1, 256)).toString(), QString());
        // Col_Type, Col_Name and the other columns before Init Value are shared constants used for
        // both tables; only Position and the columns after it differ.
        EXPECT_EQ(model->grid().column(Col_Type).kind, EditorKind::DropDown);
        EXPECT_EQ(model->grid().column(Col_Type).choices,
                  (QStringList{"Bool", "Int8", "Int16", "Int32", "UInt8", "UInt16", "UInt32", "Float32", "Array",
                               "String"}));
        // Character 4 of the object name is 'S' in ASG_SlaveMaster and 'M' in ASG_MasterSlave,
        // which picks the direction whose column layout applies.
        const int position = columnsOf(t.name[4] == 'S' ? EtherCAT_Direction::StoM : EtherCAT_Direction::MtoS).Position;
        // The row number, Position, Start Bit and Group are all computed, so none of them may be
        // edited.
        for (int c : {0, position, position + 1, position + 2})
            EXPECT_FALSE(model->flags(model->cellIndex(c, 1)) & Qt::ItemIsEditable) << t.name << c;
        EXPECT_TRUE(model->flags(model->cellIndex(Col_Name, 1)) & Qt::ItemIsEditable) << t.name;
    }
}

TEST_F(EtherCATWindow, OpeningPlacesAndShowsGroupsOkSavesCancelWritesNothing)
{
    openWithFiles();
    EXPECT_TRUE(messages.shown.empty());
    // Run is a Bool at byte 0, bit 0, and the String does not share that byte, so it starts at
    // 1/0. Its Length of 20 takes 21 bytes, so Count lands at 1 + 21 = 22.
    EXPECT_EQ(place(1), QStringLiteral("0/0"));
    EXPECT_EQ(place(2), QStringLiteral("1/0"));
    EXPECT_EQ(place(3), QStringLiteral("22/0")) << "stored positions are replaced at once";
    // Group In covers two variables, Run and Text, so Count gets no group.
    EXPECT_EQ(grid("ASG_SlaveMaster").text(StoM_Columns.Group, 2), QStringLiteral("In"));
    auto* model = table("ASG_SlaveMaster")->gridModel();
    EXPECT_EQ(model->data(model->cellIndex(StoM_Columns.Position, 3)), QStringLiteral("22")) << "the view shows it";

    // Row 3's name is edited and then dropped by Cancel, which leaves the file untouched.
    model->setData(model->cellIndex(Col_Name, 3), QStringLiteral("Changed"));
    click("Btn_Cancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(readFile(file()), Lists);

    window.show();
    EXPECT_EQ(grid("ASG_SlaveMaster").text(Col_Name, 3), QStringLiteral("Count")) << "each opening starts from the file";
    // OK with no edit still writes, because the placement and groups already differ from the file.
    click("Btn_OK");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    // Differs from Lists only in Position, BitStart and Group; the other attributes and the
    // trailer stay as they were read.
    const QByteArray saved =
        "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
        "<row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"Run\" InitValue=\"\" Position=\"0\" BitStart=\"0\" "
        "Group=\"In\" Mnemonic=\"\"/>"
        "<row Enable=\"Y\" Type=\"String\" Length=\"20\" Name=\"Text\" InitValue=\"hi\" Position=\"1\" "
        "BitStart=\"0\" Group=\"In\" Mnemonic=\"\"/>"
        "<row Enable=\"Y\" Type=\"Int8\" Length=\"1\" Name=\"Count\" InitValue=\"\" Position=\"22\" BitStart=\"0\" "
        "Group=\"\" Mnemonic=\"\"/>"
        "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>"
        "<row Enable=\"Y\" Type=\"Int16\" Length=\"2\" Name=\"Out\" Position=\"0\" BitStart=\"0\" Group=\"\" "
        "Mnemonic=\"\"/>"
        "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave><!--SW_VERSION = 1.001-->";
    EXPECT_EQ(readFile(file()), saved);
}

TEST_F(EtherCATWindow, OkOnEmptyListsWritesBothDirectionsWithoutRows)
{
    // No file is written first, and showing the window without one raises no message.
    window.show();
    click("Btn_OK");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(readFile(file()), QByteArray("<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master/>"
                                           "<EtherCAT_Master_To_Slave/></EtherCAT_Slave_Variables></EtherCAT_Slave>"
                                           "<!--SW_VERSION = 1.001-->"));
}

TEST_F(EtherCATWindow, AFailedCheckOrSaveKeepsTheWindowOpen)
{
    openWithFiles();
    auto* model = table("ASG_SlaveMaster")->gridModel();
    // A String of 300 takes 301 bytes, so Count moves to 1 + 301 = 302 even though 300 will be
    // refused at OK.
    model->setData(model->cellIndex(Col_Length, 2), QStringLiteral("300"));
    EXPECT_EQ(place(3), QStringLiteral("302/0")) << "an edit of Length places the table";
    click("Btn_OK");
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Error row 2!! [Slave to Master] Length must be beetween 1 and 255")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(readFile(file()), Lists);

    messages.clear();
    // Restores a valid 20, so the next OK fails only on the write into a folder that was never
    // created.
    model->setData(model->cellIndex(Col_Length, 2), QStringLiteral("20"));
    comon().EtherCAT_Slave_File = ws.path(QStringLiteral("gone/EtherCAT_Slave.xml"));
    click("Btn_OK");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("gone/EtherCAT_Slave.xml")));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(EtherCATWindow, ChoosingATypeSetsTheLengthAndPlaces)
{
    openWithFiles();
    GridView* view = table("ASG_SlaveMaster");
    const QModelIndex type = view->gridModel()->cellIndex(Col_Type, 2);
    view->setCurrentIndex(type);
    view->edit(type);
    // The editor is a QComboBox placed on the cell, and it must not allow free text.
    auto* combo = qobject_cast<QComboBox*>(view->indexWidget(type));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), QStringLiteral("String"));
    QTest::keyClick(combo, Qt::Key_Home);  // "Bool", first of the list
    // Pending events run before the checks, so the combo's choice has reached the grid.
    QCoreApplication::processEvents();
    const Grid& g = grid("ASG_SlaveMaster");
    EXPECT_EQ(g.text(Col_Type, 2), QStringLiteral("Bool"));
    // Choosing Bool forces Length 1 and locks it, as the EtherCAT length defaults require.
    EXPECT_EQ(g.text(Col_Length, 2), QStringLiteral("1"));
    EXPECT_FALSE(view->gridModel()->flags(view->gridModel()->cellIndex(Col_Length, 2)) & Qt::ItemIsEditable);
    // The two Bools now share byte 0 as bits 0 and 1, and Count, which does not share a byte with
    // them, moves up to 1/0.
    EXPECT_EQ(place(2), QStringLiteral("0/1"));
    EXPECT_EQ(place(3), QStringLiteral("1/0"));
}

TEST_F(EtherCATWindow, TheEnableBoxShowsGroupsAndPlaces)
{
    openWithFiles();
    GridView* view = table("ASG_SlaveMaster");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(view, Col_Enable, 1));
    const Grid& g = grid("ASG_SlaveMaster");
    EXPECT_FALSE(g.isChecked(Col_Enable, 1));
    // With Run unchecked it no longer takes room: Text starts at 0/0 and Count at 0 + 21 = 21, and
    // group In moves to the two enabled rows, Text and Count.
    EXPECT_EQ(place(1), QStringLiteral("0/0"));
    EXPECT_EQ(place(2), QStringLiteral("0/0"));
    EXPECT_EQ(place(3), QStringLiteral("21/0"));
    EXPECT_EQ(g.text(StoM_Columns.Group, 1), QString());
    EXPECT_EQ(g.text(StoM_Columns.Group, 3), QStringLiteral("In"));
}

TEST_F(EtherCATWindow, RowCommandsActOnTheActiveTab)
{
    openWithFiles();
    GridView* view = table("ASG_SlaveMaster");
    const Grid& g = grid("ASG_SlaveMaster");
    // Row 2 holds the String with Length 20.
    view->setCurrentCell(Col_Name, 2);
    click("Btn_CopyRow");
    view->setCurrentCell(Col_Name, 5);
    click("Btn_PasteRow");
    EXPECT_EQ(g.text(Col_Type, 5), QStringLiteral("String"));
    EXPECT_EQ(g.text(Col_Length, 5), QStringLiteral("10")) << "the pasted row gets its Type's Length";
    EXPECT_EQ(g.text(Col_Name, 5), QStringLiteral("Text"));
    // The source row keeps its own Length of 20.
    EXPECT_EQ(g.text(Col_Length, 2), QStringLiteral("20"));

    view->setCurrentCell(Col_Name, 1);
    // Queues one Yes for the delete question.
    messages.answer({true});
    click("Btn_DelRow");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Are you sure to delete the Row number 1")});
    EXPECT_EQ(g.text(Col_Name, 1), QStringLiteral("Text"));
    // After the delete, Text is row 1 at 0/0 with 21 bytes, so Count in row 2 sits at 21.
    EXPECT_EQ(place(2), QStringLiteral("21/0"));
    EXPECT_EQ(view->gridModel()->data(view->gridModel()->cellIndex(StoM_Columns.Position, 2)), QStringLiteral("21"));

    view->setCurrentCell(Col_Name, 2);
    click("Btn_MoveUp");
    // Moving Count above Text puts the one-byte Int8 at 0 and Text at 1/0.
    EXPECT_EQ(g.text(Col_Name, 1), QStringLiteral("Count"));
    EXPECT_EQ(view->currentGridRow(), 1) << "the selection follows the row";
    EXPECT_EQ(place(2), QStringLiteral("1/0"));
    view->setCurrentCell(Col_Name, 255);
    // Move Down on row 255 leaves the selection there; the next test checks the rows themselves.
    click("Btn_MoveDown");
    EXPECT_EQ(view->currentGridRow(), 255);
    view->setCurrentCell(Col_Name, 1);
    // Insert opens a blank row 1 whose Enable is already checked, and Count shifts to row 2.
    click("Btn_InsRow");
    EXPECT_EQ(g.text(Col_Name, 2), QStringLiteral("Count"));
    EXPECT_TRUE(g.isChecked(Col_Enable, 1));

    auto* tabs = child<QTabWidget>("PageControl1");
    tabs->setCurrentIndex(1);
    // The only copy was taken on Slave To Master, so Master To Slave refuses the paste and row 1
    // keeps Out.
    click("Btn_PasteRow");
    EXPECT_EQ(messages.texts().last(), Text(1102)) << "a row copied on the other tab";
    EXPECT_EQ(grid("ASG_MasterSlave").text(Col_Name, 1), QStringLiteral("Out"));
    window.reject();

    // Reopening after reject reloads the file and discards the edits, but it keeps the tab index.
    window.show();
    EXPECT_EQ(tabs->currentIndex(), 1) << "the active tab is kept";
}

TEST_F(EtherCATWindow, MoveDownOnRow255DoesNothing)
{
    // An empty file with both direction elements gives blank tables.
    testing::writeFile(file(), "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master/>"
                               "<EtherCAT_Master_To_Slave/></EtherCAT_Slave_Variables></EtherCAT_Slave>");
    window.show();
    child<QTabWidget>("PageControl1")->setCurrentIndex(1);
    GridView* view = table("ASG_MasterSlave");
    auto* model = view->gridModel();
    // Rows 255 and 256 are filled so that any swap would show.
    model->setData(model->cellIndex(Col_Name, 255), QStringLiteral("a"));
    model->setData(model->cellIndex(Col_Name, 256), QStringLiteral("b"));
    view->setCurrentCell(Col_Name, 255);
    click("Btn_MoveDown");
    EXPECT_EQ(grid("ASG_MasterSlave").text(Col_Name, 255), QStringLiteral("a"));
    EXPECT_EQ(grid("ASG_MasterSlave").text(Col_Name, 256), QStringLiteral("b"));
    EXPECT_EQ(view->currentGridRow(), 255);
}

TEST_F(EtherCATWindow, AFileWithTooManyRowsWarnsAndABrokenOneEndsTheOpening)
{
    QByteArray rows;
    for (int i = 1; i <= 257; ++i)
        rows += QStringLiteral("<row Type=\"Int8\" Name=\"V%1\"/>").arg(i).toUtf8();
    testing::writeFile(file(), "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" + rows +
                                   "</EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables></EtherCAT_Slave>");
    window.show();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Warning);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("not loaded")));
    // The first 256 rows load, and the warning reports the rest as not loaded.
    EXPECT_EQ(grid("ASG_SlaveMaster").text(Col_Name, 256), QStringLiteral("V256"));
    window.reject();

    messages.clear();
    testing::writeFile(file(), "<EtherCAT_Slave><EtherCAT_Slave_Variables>");
    window.show();
    // The close after the broken file is checked once pending events have run, and the file is
    // left as it was written.
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(readFile(file()), QByteArray("<EtherCAT_Slave><EtherCAT_Slave_Variables>"));
}

} // namespace
} // namespace qs480
