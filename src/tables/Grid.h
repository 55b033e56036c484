// The editor tables: a plain grid of text cells and the row routines that the
// list editors share (delete, insert, copy and paste of a row through the
// application-wide Row_Clipboard).
//
// Design, for the developers of the list editors
// -----------------------------------------------
// * Numbering is the tables' own: row 0 is the header row, column 0 the fixed
//   numbering column, data rows 1 to lastRow() and data columns 1 to
//   lastColumn() (hidden columns included). Cells are addressed column first,
//   cell(c, r). The row count never changes after construction.
// * A GridColumn carries the header text, the header hint (shown as tooltip on
//   the header cell), the width in pixels, the colour of its cells, whether it
//   is hidden or read-only, and its editor kind:
//     Text      a line editor;
//     DropDown  a choice-only drop-down list of `choices`;
//     CheckBox  a column-grid check box: the state *is* the cell text "Y"/"N".
// * A GridCell carries its text, an optional check box with its own state
//   (hasCheck / checked, independent of the text: a check-box grid adds these
//   per cell with addCheckBoxes), a read-only flag and an optional colour that
//   overrides the column's. A cell can be edited when neither it nor its
//   column is read-only; read-only also blocks ticking its check box.
// * Two families of row routines, chosen by the editor, not by the grid:
//     Grid_*         check-box grids (per-cell check boxes move with the row,
//                    read-only flags move too; EtherCAT process data, OPC UA);
//     Column_Grid_*  column grids (text only; EtherCAT groups).
//   Both take the current row; a row outside 1..lastRow() is ignored. Paste
//   routines ask and report through Messages (texts 1100, 1101, 1102) and
//   return true when the row was written. Copy-done flags belong to the editor.
// * Typical editor: build `Grid g(rows + 1, columns + 1)`, set its columns,
//   numberRows(); edit cells; hand it to GridTableModel and GridView
//   (tables/ui) to show it. After a routine call model.refresh() so the view
//   repaints (the model never changes shape). The Grid must outlive its model
//   and views: a window that holds its grids as members deletes its views and
//   models in its destructor, before the members go.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

namespace qs480 {

class Messages;

// 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb Fixed_Colour = 0xF0F0F0;  // the header row and numbering column

enum class EditorKind { Text, DropDown, CheckBox };

struct GridColumn {
    QString header;
    QString hint;
    int width = 64;
    EditorKind kind = EditorKind::Text;
    QStringList choices;          // DropDown only
    std::optional<Rgb> colour;    // none: the view's base colour
    bool hidden = false;
    bool readOnly = false;
};

struct GridCell {
    QString text;
    bool hasCheck = false;
    bool checked = false;
    bool readOnly = false;
    std::optional<Rgb> colour;    // none: the column's colour
};

class Grid {
public:
    // `rows` and `columns` count the header row and the numbering column.
    Grid(int rows, int columns);

    int rowCount() const { return m_rows; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int lastRow() const { return m_rows - 1; }
    int lastColumn() const { return columnCount() - 1; }
    bool isDataRow(int row) const { return row >= 1 && row <= lastRow(); }
    bool isDataColumn(int column) const { return column >= 1 && column <= lastColumn(); }

    GridColumn& column(int c) { return m_columns.at(static_cast<std::size_t>(c)); }
    const GridColumn& column(int c) const { return m_columns.at(static_cast<std::size_t>(c)); }

    GridCell& cell(int c, int r) { return m_cells.at(index(c, r)); }
    const GridCell& cell(int c, int r) const { return m_cells.at(index(c, r)); }
    const QString& text(int c, int r) const { return cell(c, r).text; }
    void setText(int c, int r, const QString& text) { cell(c, r).text = text; }

    // The colour a cell shows: its own, else its column's.
    std::optional<Rgb> colour(int c, int r) const;
    // Whether the engineer may change the cell (text, choice or check box).
    bool isEditable(int c, int r) const;
    // A check box shown in the cell: a per-cell box or a check-box column.
    bool showsCheck(int c, int r) const;
    // The state shown by that box: the cell's own state, or its text "Y".
    bool isChecked(int c, int r) const;

    // Column 0 of every data row holds its row number.
    void numberRows();
    // Gives every data cell of column `c` a check box in the state `checked`.
    void addCheckBoxes(int c, bool checked);
    // Empties the text of every data cell; check boxes and flags stay.
    void clearTexts();

    // Grid_Enter_Next_Cell's move: from a data cell, the next visible data column
    // of the row, else the first visible data column of the next row (row 1 after
    // the last). nullopt from the header row or the numbering column.
    std::optional<std::pair<int, int>> nextCellOnEnter(int c, int r) const;
    int lastVisibleColumn() const;

private:
    std::size_t index(int c, int r) const;

    int m_rows;
    std::vector<GridColumn> m_columns;
    std::vector<GridCell> m_cells;
};

// Check-box grids.
void Grid_Delete_Row(int row, Grid& table, bool firstColumnChecked);
void Grid_Insert_Row(int row, Grid& table, bool firstColumnChecked);
void Grid_Copy_Row(const Grid& table, int row);
bool Grid_Paste_Row(Grid& table, int row, bool copyDone, Messages& messages);

// Column grids.
void Column_Grid_Delete_Row(int row, Grid& table);
void Column_Grid_Insert_Row(int row, Grid& table, bool firstColumnY);
void Column_Grid_Copy_Row(const Grid& table, int row);
bool Column_Grid_Paste_Row(Grid& table, int row, bool copyDone, Messages& messages);

// `text` with its first "%d" replaced by `number` (the delete questions).
QString withNumber(const QString& text, int number);

} // namespace qs480
