/*
 * Tests the grid row routines on two table shapes, and the grid's cell queries. A check-box grid
 * keeps a real box per cell in column 1, while a column grid gives column 1 the CheckBox kind and
 * keeps "Y" or "N" text in it. Rows are compared as text built by rowText, so one string states
 * boxes, texts and read-only flags together. Copy and paste go through comon().Row_Clipboard and
 * Row_Clipboard_Checks, which the fixture saves, empties and restores around each test so no copy
 * leaks between tests.
 */
#include <functional>

#include <gtest/gtest.h>

#include "shell/UComon.h"
#include "support/Printers.h"
#include "support/ScriptedMessages.h"
#include "tables/Grid.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

using testing::ScriptedMessages;
using testing::ShownMessage;

// One data row as text: a check box as [x] or [ ], an empty text as _, and a
// trailing ! on a read-only cell.
QString rowText(const Grid& g, int r)
{
    QStringList cells;
    // Starts at column 1, so the numbering column 0 never appears; a ticked read-only box reads
    // "[x]!" and an empty read-only text reads "_!".
    for (int c = 1; c <= g.lastColumn(); ++c) {
        const GridCell& x = g.cell(c, r);
        QString s = x.hasCheck ? QString::fromLatin1(x.checked ? "[x]" : "[ ]")
                               : (x.text.isEmpty() ? QStringLiteral("_") : x.text);
        if (x.readOnly)
            s += QLatin1Char('!');
        cells << s;
    }
    return cells.join(QLatin1Char(' '));
}

QStringList rowsText(const Grid& g)
{
    QStringList rows;
    for (int r = 1; r <= g.lastRow(); ++r)
        rows << rowText(g, r);
    return rows;
}

// A check-box grid of four rows: Enable box, two texts; B2 is read-only.
Grid checkBoxGrid()
{
    // Five rows and four columns counting row 0 and the numbering column 0, which leaves data rows
    // 1-4 and data columns 1-3, reading "[x] A1 B1", "[ ] A2 B2!", "[x] A3 B3", "[x] A4 B4".
    Grid g(5, 4);
    g.addCheckBoxes(1, true);
    for (int r = 1; r <= 4; ++r) {
        g.setText(2, r, QStringLiteral("A%1").arg(r));
        g.setText(3, r, QStringLiteral("B%1").arg(r));
    }
    g.cell(1, 2).checked = false;
    g.cell(3, 2).readOnly = true;
    g.numberRows();
    return g;
}

// A column grid of four rows: a "Y"/"N" column and two texts.
Grid columnGrid()
{
    // Column 1 gets the CheckBox kind but no boxes, so rowText shows its "Y" or "N" as plain text:
    // "Y A1 B1", "N A2 B2", "Y A3 B3", "Y A4 B4".
    Grid g(5, 4);
    g.column(1).kind = EditorKind::CheckBox;
    for (int r = 1; r <= 4; ++r) {
        g.setText(1, r, QString::fromLatin1(r == 2 ? "N" : "Y"));
        g.setText(2, r, QStringLiteral("A%1").arg(r));
        g.setText(3, r, QStringLiteral("B%1").arg(r));
    }
    g.numberRows();
    return g;
}

class RowRoutines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the clipboard is emptied, so TearDown gives back the state as it was before
        // the test, clipboard included.
        m_saved = comon();
        comon().Row_Clipboard.clear();
        comon().Row_Clipboard_Checks.clear();
    }
    void TearDown() override { comon() = m_saved; }

    ScriptedMessages messages;

private:
    Comon m_saved;
};

struct ShiftCase {
    const char* what;
    std::function<Grid()> make;
    std::function<void(Grid&)> act;
    QStringList after;
};

TEST_F(RowRoutines, DeleteAndInsertShiftRowsAndKeepTheRowCount)
{
    // The boolean of the check-box routines sets the box of the blanked or inserted row, and for
    // Column_Grid_Insert_Row it decides whether column 1 gets "Y". Read-only flags move with their
    // rows: after an insert at row 1, B2! shows up in row 3.
    const ShiftCase cases[] = {
        {"check-box grid: delete row 2 moves rows up, the blank last row is read-only, box per flag",
         checkBoxGrid, [](Grid& g) { Grid_Delete_Row(2, g, true); },
         {"[x] A1 B1", "[x] A3 B3", "[x] A4 B4", "[x]! _! _!"}},
        {"check-box grid: the flag false leaves the last box unticked",
         checkBoxGrid, [](Grid& g) { Grid_Delete_Row(1, g, false); },
         {"[ ] A2 B2!", "[x] A3 B3", "[x] A4 B4", "[ ]! _! _!"}},
        {"check-box grid: deleting the last row only blanks it",
         checkBoxGrid, [](Grid& g) { Grid_Delete_Row(4, g, true); },
         {"[x] A1 B1", "[ ] A2 B2!", "[x] A3 B3", "[x]! _! _!"}},
        {"check-box grid: inserting at row 1 of a full table drops the last row",
         checkBoxGrid, [](Grid& g) { Grid_Insert_Row(1, g, true); },
         {"[x] _ _", "[x] A1 B1", "[ ] A2 B2!", "[x] A3 B3"}},
        {"check-box grid: insert makes the new row editable, unticked for flag false",
         checkBoxGrid, [](Grid& g) { Grid_Delete_Row(4, g, true); Grid_Insert_Row(4, g, false); },
         {"[x] A1 B1", "[ ] A2 B2!", "[x] A3 B3", "[ ] _ _"}},
        {"check-box grid: inserting at the last row blanks it",
         checkBoxGrid, [](Grid& g) { Grid_Insert_Row(4, g, true); },
         {"[x] A1 B1", "[ ] A2 B2!", "[x] A3 B3", "[x] _ _"}},
        {"column grid: delete row 2 moves texts up and empties the last row",
         columnGrid, [](Grid& g) { Column_Grid_Delete_Row(2, g); },
         {"Y A1 B1", "Y A3 B3", "Y A4 B4", "_ _ _"}},
        {"column grid: deleting the last row only empties it",
         columnGrid, [](Grid& g) { Column_Grid_Delete_Row(4, g); },
         {"Y A1 B1", "N A2 B2", "Y A3 B3", "_ _ _"}},
        {"column grid: insert at row 1 drops the last row, flag false leaves column 1 empty",
         columnGrid, [](Grid& g) { Column_Grid_Insert_Row(1, g, false); },
         {"_ _ _", "Y A1 B1", "N A2 B2", "Y A3 B3"}},
        {"column grid: insert with flag true writes Y in column 1",
         columnGrid, [](Grid& g) { Column_Grid_Insert_Row(3, g, true); },
         {"Y A1 B1", "N A2 B2", "Y _ _", "Y A3 B3"}},
        {"rows outside the data rows are ignored",
         columnGrid, [](Grid& g) { Column_Grid_Delete_Row(0, g); Column_Grid_Insert_Row(5, g, true);
                                   Grid_Delete_Row(-1, g, true); Grid_Insert_Row(9, g, true); },
         {"Y A1 B1", "N A2 B2", "Y A3 B3", "Y A4 B4"}},
    };
    for (const auto& c : cases) {
        Grid g = c.make();
        c.act(g);
        EXPECT_EQ(rowsText(g), c.after) << c.what;
        // Neither family grows or shrinks the grid: an insert into a full table drops row 4, and a
        // delete adds a blank row 4, so rowCount stays 5.
        EXPECT_EQ(g.rowCount(), 5) << c.what;
        EXPECT_EQ(g.text(0, 4), QStringLiteral("4")) << c.what << ": the numbering column is not touched";
    }
}

TEST_F(RowRoutines, CheckBoxCopyFillsTextsAndMarkers)
{
    const Grid g = checkBoxGrid();
    Grid_Copy_Row(g, 2);
    // The box of row 2 is unticked, so column 1 is copied as "N", and the markers flag only that
    // entry as coming from a box.
    EXPECT_EQ(comon().Row_Clipboard, QStringList({"N", "A2", "B2"}));
    EXPECT_EQ(comon().Row_Clipboard_Checks, std::vector<bool>({true, false, false}));
}

TEST_F(RowRoutines, ColumnCopyFillsTextsAndLeavesTheMarkers)
{
    // A marker left from an earlier copy, so the test can see that a column-grid copy keeps it
    // instead of resetting it.
    comon().Row_Clipboard_Checks = {true};
    Column_Grid_Copy_Row(columnGrid(), 2);
    EXPECT_EQ(comon().Row_Clipboard, QStringList({"N", "A2", "B2"}));
    EXPECT_EQ(comon().Row_Clipboard_Checks, std::vector<bool>({true}));
}

TEST_F(RowRoutines, CheckBoxPasteSetsBoxesAndTextsButNotReadOnlyFlags)
{
    Grid g = checkBoxGrid();
    Grid_Copy_Row(g, 2);          // [ ] A2 B2!
    Grid_Delete_Row(4, g, true);  // row 4: [x]! _! _!, only a ticked box: free
    // The read-only B2 of the copied row is not carried over, and row 4 keeps its own read-only
    // flags, giving "[ ]! A2! B2!"; the paste still writes into those cells.
    ASSERT_TRUE(Grid_Paste_Row(g, 4, true, messages));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(rowText(g, 4), QStringLiteral("[ ]! A2! B2!"));

    messages.answer({true});  // the same copy again, over row 1 which is in use
    // Row 1 holds text, so the paste asks first; the queued Yes lets it through, and row 1 keeps
    // its editable cells.
    ASSERT_TRUE(Grid_Paste_Row(g, 1, true, messages));
    EXPECT_EQ(rowText(g, 1), QStringLiteral("[ ] A2 B2"));
}

// textIds are the Text ids of the expected questions; answers refill the ScriptedMessages queue,
// which says No once it runs dry.
struct PasteCase {
    const char* what;
    bool columnFamily;
    std::function<void(Grid&)> prepare;
    std::vector<bool> answers;
    std::vector<int> textIds;  // messages shown, in order
    bool pasted;
};

TEST_F(RowRoutines, PasteRefusesOrAsksAsTheRowRequires)
{
    // The two shapes judge a used row differently: the check-box grid counts a text of blanks as
    // content, while the column grid ignores blank-only cells and its check-box column when it
    // decides whether to ask.
    const PasteCase cases[] = {
        {"check-box grid: a row of ticked boxes only is free", false,
         [](Grid& g) { g.setText(2, 3, {}); g.setText(3, 3, {}); }, {}, {}, true},
        {"check-box grid: a row with text asks 1100, Yes pastes", false, nullptr, {true}, {1100}, true},
        {"check-box grid: No leaves the row", false, nullptr, {false}, {1100}, false},
        {"check-box grid: a cell of blanks is content", false,
         [](Grid& g) { g.setText(2, 3, QStringLiteral("  ")); g.setText(3, 3, {}); }, {false}, {1100}, false},
        {"column grid: a cell of blanks does not put the row in use", true,
         [](Grid& g) { g.setText(2, 3, QStringLiteral("   ")); g.setText(3, 3, {}); }, {}, {}, true},
        {"column grid: the check-box column does not put the row in use", true,
         [](Grid& g) { g.setText(1, 3, QStringLiteral("Y")); g.setText(2, 3, {}); g.setText(3, 3, {}); },
         {}, {}, true},
        {"column grid: a row with text asks 1100, Yes pastes", true, nullptr, {true}, {1100}, true},
        {"column grid: No leaves the row", true, nullptr, {false}, {1100}, false},
    };
    for (const auto& c : cases) {
        messages.clear();
        Grid g = c.columnFamily ? columnGrid() : checkBoxGrid();
        if (c.columnFamily)
            Column_Grid_Copy_Row(g, 2);
        else
            Grid_Copy_Row(g, 2);
        if (c.prepare)
            c.prepare(g);
        const QStringList before = rowsText(g);
        messages.answers.assign(c.answers.begin(), c.answers.end());
        const bool pasted = c.columnFamily ? Column_Grid_Paste_Row(g, 3, true, messages)
                                           : Grid_Paste_Row(g, 3, true, messages);
        EXPECT_EQ(pasted, c.pasted) << c.what;
        std::vector<ShownMessage> want;
        for (int id : c.textIds)
            want.push_back({ShownMessage::Kind::Question, Text(id)});
        EXPECT_EQ(messages.shown, want) << c.what;
        QStringList expected = before;
        // Index 2 of the list is grid row 3, the paste target; the read-only flag on B2 in the
        // source row does not arrive with the copy.
        if (c.pasted)
            expected[2] = c.columnFamily ? QStringLiteral("N A2 B2")
                                         : QStringLiteral("[ ] A2 B2");  // B3 was editable and stays so
        EXPECT_EQ(rowsText(g), expected) << c.what;
    }
}

TEST_F(RowRoutines, PasteWithoutCopyOrFromAnotherTableShapeIsRefused)
{
    Grid checks = checkBoxGrid();
    Grid columns = columnGrid();
    Grid wider(3, 5);  // four data columns, as in another editor
    wider.setText(1, 1, QStringLiteral("X"));
    const QStringList checksBefore = rowsText(checks);
    const QStringList columnsBefore = rowsText(columns);

    // Right after a copy, the flag false makes both families refuse with error 1102, and the
    // clipboard from the four-column grid is refused by both with 1101; neither grid changes.
    Grid_Copy_Row(checks, 1);
    EXPECT_FALSE(Grid_Paste_Row(checks, 3, false, messages));
    EXPECT_FALSE(Column_Grid_Paste_Row(columns, 3, false, messages));
    Column_Grid_Copy_Row(wider, 1);
    EXPECT_FALSE(Grid_Paste_Row(checks, 3, true, messages));
    EXPECT_FALSE(Column_Grid_Paste_Row(columns, 3, true, messages));

    const std::vector<ShownMessage> want = {
        {ShownMessage::Kind::Error, Text(1102)}, {ShownMessage::Kind::Error, Text(1102)},
        {ShownMessage::Kind::Error, Text(1101)}, {ShownMessage::Kind::Error, Text(1101)}};
    EXPECT_EQ(messages.shown, want);
    EXPECT_EQ(rowsText(checks), checksBefore);
    EXPECT_EQ(rowsText(columns), columnsBefore);
}

TEST_F(RowRoutines, CheckBoxPasteReadsNoMarkerPastTheLastCheckBoxCopy)
{
    // The markers left by an older, narrower check-box copy cover column 1 only;
    // the columns past them take their entries as texts.
    comon().Row_Clipboard_Checks = {true};
    // Row 1 of the column grid puts "Y", "A1" and "B1" on the clipboard, while the one-entry
    // marker list stays from the earlier copy.
    Column_Grid_Copy_Row(columnGrid(), 1);  // Y A1 B1
    Grid g(3, 4);
    ASSERT_TRUE(Grid_Paste_Row(g, 2, true, messages));
    // Grid(3,4) has no boxes, so rowText shows column 1 as "_"; the marker makes the paste tick
    // that cell's checked flag for the "Y" entry instead of writing it as text.
    EXPECT_EQ(rowText(g, 2), QStringLiteral("_ A1 B1"));
    EXPECT_TRUE(g.cell(1, 2).checked);
}

TEST(GridCells, EnterMovesAlongTheRowThenToTheNextRowAndWraps)
{
    Grid g(4, 5);  // rows 1-3, columns 1-4, column 3 hidden
    g.column(3).hidden = true;
    using Cell = std::pair<int, int>;
    // Cells are given as (column, row). A move past the last visible column goes to column 1 of
    // the next row, and a cell in column 0 or row 0 has no next cell.
    const struct { Cell from; std::optional<Cell> to; } cases[] = {
        {{1, 1}, Cell{2, 1}},
        {{2, 1}, Cell{4, 1}},  // over the hidden column
        {{4, 1}, Cell{1, 2}},
        {{4, 3}, Cell{1, 1}},  // last cell of the last row
        {{0, 2}, std::nullopt},
        {{2, 0}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.nextCellOnEnter(c.from.first, c.from.second), c.to) << c.from.first << "," << c.from.second;
}

TEST(GridCells, ColoursChecksAndLocks)
{
    Grid g(3, 3);
    g.column(1).kind = EditorKind::CheckBox;
    g.column(2).colour = 0xE0FAFE;
    g.cell(2, 2).colour = 0x123456;
    g.setText(1, 1, QStringLiteral("Y"));
    g.cell(2, 1).readOnly = true;
    // Column 0 reads Fixed_Colour, a cell's own colour wins over its column's, and a check-box
    // column with no colour set gives no colour.
    EXPECT_EQ(g.colour(0, 1), Fixed_Colour);
    EXPECT_EQ(g.colour(2, 1), 0xE0FAFEu);
    EXPECT_EQ(g.colour(2, 2), 0x123456u);
    EXPECT_EQ(g.colour(1, 1), std::nullopt);
    // A CheckBox-kind column shows a box in data rows but not in row 0, and "Y" reads as checked
    // while the empty text of row 2 does not.
    EXPECT_TRUE(g.showsCheck(1, 1));
    EXPECT_TRUE(g.isChecked(1, 1));
    EXPECT_FALSE(g.isChecked(1, 2));
    EXPECT_FALSE(g.showsCheck(1, 0));
    // Editing is refused in column 0, in row 0 and in a read-only cell.
    EXPECT_FALSE(g.isEditable(0, 1));
    EXPECT_FALSE(g.isEditable(2, 1));
    EXPECT_TRUE(g.isEditable(2, 2));
    EXPECT_FALSE(g.isEditable(2, 0));
    // Only the first %d is replaced by the number.
    EXPECT_EQ(withNumber(QStringLiteral("Row %d of %d"), 7), QStringLiteral("Row 7 of %d"));
}

} // namespace
} // namespace qs480
