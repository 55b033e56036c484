/*
 * Drives GridTableModel and GridView over a Grid from sampleGrid, checking that model roles, flags
 * and edits map onto grid cells and that the view's keys and mouse handling follow the comon()
 * options. The model is built on the fixture's grid, so edits through the model or the view are
 * checked by reading grid directly, and refresh makes row routines run on grid visible. Model rows
 * are grid rows minus one, while model columns match grid columns, numbering column 0 included.
 * The fixture saves Comon and restores it, because tests switch enable_jump_field_tables and
 * Double_Click_Auto_Size.
 */
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/UComon.h"
#include "support/Printers.h"
#include "support/ScriptedMessages.h"
#include "tables/Grid.h"
#include "tables/ui/GridTableModel.h"
#include "tables/ui/GridView.h"

namespace qs480 {
namespace {

// Three rows: an Enable box per cell, a drop-down, a text, a "Y"/"N" column.
Grid sampleGrid()
{
    // Grid(4,5) gives data rows 1-3 and data columns 1-4; the Name cell of row 2 and the Enable
    // box of row 3 are read-only.
    Grid g(4, 5);
    g.column(1).header = QStringLiteral("Enable");
    g.column(1).hint = QStringLiteral("Enable the row");
    g.column(1).width = 50;
    g.addCheckBoxes(1, true);
    g.column(2).header = QStringLiteral("Type");
    g.column(2).kind = EditorKind::DropDown;
    g.column(2).choices = {QStringLiteral("Bool"), QStringLiteral("Int8"), QStringLiteral("Int16")};
    g.column(2).colour = 0xE0FAFE;
    g.column(3).header = QStringLiteral("Name");
    g.column(3).width = 300;
    g.column(4).header = QStringLiteral("Swap");
    g.column(4).kind = EditorKind::CheckBox;
    g.numberRows();
    for (int r = 1; r <= 3; ++r) {
        g.setText(2, r, QStringLiteral("Int8"));
        g.setText(3, r, QStringLiteral("ab"));
        g.setText(4, r, QStringLiteral("N"));
    }
    g.cell(3, 2).readOnly = true;
    g.cell(1, 3).readOnly = true;
    return g;
}

class GridViewTest : public ::testing::Test {
protected:
    GridViewTest()
        : m_saved(comon())
        , model(grid)
        , view(&model)
    {
        view.resize(700, 300);
        view.show();
    }
    ~GridViewTest() override { comon() = m_saved; }

    QPoint cellCentre(int column, int row) { return view.visualRect(model.cellIndex(column, row)).center(); }
    std::pair<int, int> current() { return {view.currentGridColumn(), view.currentGridRow()}; }
    void doubleClickHeader(int column)
    {
        QHeaderView* header = view.horizontalHeader();
        // Aims at the middle of the section, away from its borders, so the double-click lands on
        // the header cell itself.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    // Members start in declaration order, so this copy is taken first, grid is built before model
    // binds to it, and model is built before view.
    Comon m_saved;
    Grid grid = sampleGrid();
    GridTableModel model;
    GridView view;
};

TEST_F(GridViewTest, ModelKeepsItsInvariantsThroughEditsAndRowRoutines)
{
    // Fatal mode stops at the first broken model rule while the edits and row routines below run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    testing::ScriptedMessages messages;
    EXPECT_TRUE(model.setData(model.cellIndex(3, 1), QStringLiteral("x")));
    EXPECT_TRUE(model.setData(model.cellIndex(1, 1), Qt::Unchecked, Qt::CheckStateRole));
    Grid_Copy_Row(grid, 1);
    // Row 1 becomes a blank row with only a ticked box, so the paste asks nothing and copies the
    // edited row back; deleting row 2 then drops the shifted original, leaving "x" in row 1.
    Grid_Insert_Row(1, grid, true);
    Grid_Paste_Row(grid, 1, true, messages);
    Grid_Delete_Row(2, grid, true);
    model.refresh();
    model.refreshHeaders();
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("x"));
}

TEST_F(GridViewTest, RolesFollowTheCells)
{
    const QModelIndex enable = model.cellIndex(1, 1);
    const QModelIndex type = model.cellIndex(2, 1);
    const QModelIndex swap = model.cellIndex(4, 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal), QStringLiteral("Type"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole), QStringLiteral("Enable the row"));
    EXPECT_FALSE(model.headerData(3, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.data(model.cellIndex(0, 2)), QStringLiteral("2"));
    EXPECT_EQ(model.data(type, Qt::BackgroundRole).value<QBrush>().color(), QColor(0xE0, 0xFA, 0xFE));
    EXPECT_EQ(model.data(enable, Qt::CheckStateRole), Qt::Checked);
    EXPECT_EQ(model.data(swap, Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_FALSE(model.data(swap).isValid()) << "a check-box column shows the box, not Y or N";

    // The numbering column can be selected but neither edited nor checked; a read-only text loses
    // ItemIsEditable, and a read-only box loses ItemIsUserCheckable.
    EXPECT_EQ(model.flags(model.cellIndex(0, 1)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(type) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(enable) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(enable) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.cellIndex(3, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.cellIndex(1, 3)) & Qt::ItemIsUserCheckable);

    QSignalSpy edited(&model, &GridTableModel::cellEdited);
    QSignalSpy checked(&model, &GridTableModel::checkChanged);
    // Checking the "Y"/"N" column writes "Y" into the grid. The refused calls below emit nothing,
    // so checkChanged counts only this one, and cellEdited only the Type edit, reported as column
    // 2, row 1.
    EXPECT_TRUE(model.setData(swap, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(grid.text(4, 1), QStringLiteral("Y"));
    EXPECT_FALSE(model.setData(model.cellIndex(3, 2), QStringLiteral("locked")));
    EXPECT_FALSE(model.setData(model.cellIndex(1, 3), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.cellIndex(0, 1), QStringLiteral("9")));
    EXPECT_TRUE(model.setData(type, QStringLiteral("Bool")));
    EXPECT_EQ(checked.size(), 1);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.front(), QVariantList({2, 1}));
    EXPECT_EQ(grid.text(3, 2), QStringLiteral("ab"));
    EXPECT_TRUE(grid.cell(1, 3).checked);
}

TEST_F(GridViewTest, EnterMovesToTheNextCellOnlyWithTheOption)
{
    comon().enable_jump_field_tables = false;
    // Starts on the last cell of the last row, so the wrap to (1, 1) shows once the option is on.
    view.setCurrentCell(4, 3);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(current(), std::pair(4, 3));

    comon().enable_jump_field_tables = true;
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(current(), std::pair(1, 1)) << "the last cell of the last row goes to row 1, column 1";
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(current(), std::pair(2, 1));
    view.setCurrentCell(4, 1);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(current(), std::pair(1, 2));
}

TEST_F(GridViewTest, EnterWhileEditingCommitsAndThenMovesWithTheOption)
{
    for (const bool jump : {false, true}) {
        comon().enable_jump_field_tables = jump;
        view.setCurrentCell(3, 1);
        view.edit(model.cellIndex(3, 1));
        auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(model.cellIndex(3, 1)));
        ASSERT_NE(editor, nullptr);
        // A different text on each pass, so the grid check cannot pass on a value left by the
        // first pass.
        editor->setText(jump ? QStringLiteral("on") : QStringLiteral("off"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets the events queued by the commit run before the grid, the current cell and the
        // editor are checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.text(3, 1), editor->text()) << jump;
        EXPECT_EQ(current(), jump ? std::pair(4, 1) : std::pair(3, 1));
        EXPECT_EQ(view.indexWidget(model.cellIndex(3, 1)), nullptr) << "the editor is closed";
    }
}

TEST_F(GridViewTest, HeaderDoubleClickSizesTheColumnOnlyWithTheOption)
{
    comon().Double_Click_Auto_Size = false;
    doubleClickHeader(3);
    EXPECT_EQ(view.columnWidth(3), 300);
    // Nor the double-click on the border between two header cells.
    QHeaderView* header = view.horizontalHeader();
    // The last pixel of the section is its border with the next section, where a double-click
    // would otherwise resize the column through the table view's own header handling.
    const int border = header->sectionViewportPosition(3) + header->sectionSize(3) - 1;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(border, header->height() / 2));
    EXPECT_EQ(view.columnWidth(3), 300);

    comon().Double_Click_Auto_Size = true;
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cellCentre(3, 1));
    EXPECT_EQ(view.columnWidth(3), 300) << "a data row never sizes a column";
    doubleClickHeader(3);
    EXPECT_LT(view.columnWidth(3), 300);
    // A second view shown at the same size, so resizeColumnToContents gives the width the header
    // double-click should have picked.
    GridView probe(&model);  // the same content sized by the view's own rule
    probe.resize(view.size());
    probe.show();
    probe.resizeColumnToContents(3);
    EXPECT_EQ(view.columnWidth(3), probe.columnWidth(3));
}

TEST_F(GridViewTest, ClickInTheNumberingColumnSelectsTheWholeRow)
{
    // Model row 1 is grid row 2: a click on its number selects the whole row and makes it current.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(0, 2));
    EXPECT_TRUE(view.selectionModel()->isRowSelected(1, {}));
    EXPECT_EQ(view.currentGridRow(), 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(3, 3));
    EXPECT_FALSE(view.selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
}

TEST_F(GridViewTest, DropDownOffersOnlyItsChoicesAndCommitsThePick)
{
    const QModelIndex type = model.cellIndex(2, 2);
    view.setCurrentIndex(type);
    view.edit(type);
    auto* combo = qobject_cast<QComboBox*>(view.indexWidget(type));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Int8"));
    // Down moves the pick from Int8 to Int16, and the pick is written to the grid at once, which
    // closes the editor.
    QTest::keyClick(combo, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.text(2, 2), QStringLiteral("Int16"));
    EXPECT_EQ(view.indexWidget(type), nullptr) << "the editor is closed";
}

TEST_F(GridViewTest, ClickOnACentredBoxTogglesItUnlessReadOnly)
{
    // The box sits at the cell's centre. The Enable box of row 1 goes from ticked to unticked and
    // the Swap column from "N" to "Y", while the read-only box of row 3 stays ticked.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    EXPECT_FALSE(grid.cell(1, 1).checked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(4, 1));
    EXPECT_EQ(grid.text(4, 1), QStringLiteral("Y"));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(1, 3));
    EXPECT_TRUE(grid.cell(1, 3).checked);
}

} // namespace
} // namespace qs480
