/*
 * Keeps a table as one row-major vector of cells plus one description per column, and edits it in
 * place with two families of row routines. Every cell access goes through index(), which throws on
 * an address outside the table, so each routine keeps its loops inside 1..lastRow() and
 * 1..lastColumn(). Copy routines fill the application-wide Row_Clipboard from one data row. Paste
 * routines first pass clipboardFits, ask before overwriting a row in use, then write the row back.
 * Delete and insert shift rows by one and blank the freed row, so the row count stays fixed.
 */
#include "tables/Grid.h"

#include <stdexcept>

#include "shell/Messages.h"
#include "shell/UComon.h"

namespace qs480 {

Grid::Grid(int rows, int columns)
    : m_rows(rows)
{
    // Column 0 is set up below through front(), so at least one column is needed; Grid(1, 1) holds
    // only the corner cell and has no data cells.
    if (rows < 1 || columns < 1)
        throw std::invalid_argument("a grid has at least its header row and numbering column");
    m_columns.resize(static_cast<std::size_t>(columns));
    // The product is taken in size_t, giving one cell for every row and column, headers included.
    m_cells.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    // Column 0 is the numbering column: narrow, in the fixed colour and read-only.
    m_columns.front().width = 40;
    m_columns.front().colour = Fixed_Colour;
    m_columns.front().readOnly = true;
}

std::size_t Grid::index(int c, int r) const
{
    if (c < 0 || c >= columnCount() || r < 0 || r >= m_rows)
        throw std::out_of_range("grid cell outside the table");
    // Row-major layout: with 5 columns, cell (2, 3) sits at 3 * 5 + 2 = 17.
    return static_cast<std::size_t>(r) * m_columns.size() + static_cast<std::size_t>(c);
}

std::optional<Rgb> Grid::colour(int c, int r) const
{
    const GridCell& x = cell(c, r);
    // A cell colour wins; otherwise the column's colour is used, and if that is empty too the view
    // uses its base colour.
    return x.colour ? x.colour : column(c).colour;
}

bool Grid::isEditable(int c, int r) const
{
    // The header row and column 0 are never editable, whatever their flags say.
    return isDataColumn(c) && isDataRow(r) && !column(c).readOnly && !cell(c, r).readOnly;
}

bool Grid::showsCheck(int c, int r) const
{
    // A per-cell box counts in any column of a data row, column 0 included; the check-box column
    // kind counts only in data columns.
    return isDataRow(r) && (cell(c, r).hasCheck || (isDataColumn(c) && column(c).kind == EditorKind::CheckBox));
}

bool Grid::isChecked(int c, int r) const
{
    const GridCell& x = cell(c, r);
    // Without a per-cell box, only the exact text "Y" is checked; "N", an empty text or any other
    // text is unchecked.
    return x.hasCheck ? x.checked : x.text == QLatin1String("Y");
}

void Grid::numberRows()
{
    // Numbers follow grid numbering, so data row 1 shows "1".
    for (int r = 1; r <= lastRow(); ++r)
        setText(0, r, QString::number(r));
}

void Grid::addCheckBoxes(int c, bool checked)
{
    // Only data rows get a box; the header cell of column c is left alone.
    for (int r = 1; r <= lastRow(); ++r) {
        GridCell& x = cell(c, r);
        x.hasCheck = true;
        x.checked = checked;
    }
}

void Grid::clearTexts()
{
    // Column 0 is skipped, so the row numbers survive.
    for (int r = 1; r <= lastRow(); ++r)
        for (int c = 1; c <= lastColumn(); ++c)
            cell(c, r).text.clear();
}

int Grid::lastVisibleColumn() const
{
    // Searches from the right; 0 means every data column is hidden.
    for (int c = lastColumn(); c >= 1; --c)
        if (!column(c).hidden)
            return c;
    return 0;
}

std::optional<std::pair<int, int>> Grid::nextCellOnEnter(int c, int r) const
{
    if (c <= 0 || r <= 0 || !isDataColumn(c) || !isDataRow(r))
        return std::nullopt;
    // A visible column lies to the right, so the loop stops at it at the latest. Example: with
    // column 3 hidden, moving from column 2 lands on column 4.
    if (c < lastVisibleColumn()) {
        int next = c + 1;
        while (column(next).hidden)
            ++next;
        return std::pair{next, r};
    }
    int first = 1;
    while (first <= lastColumn() && column(first).hidden)
        ++first;
    if (first > lastColumn())
        return std::nullopt;
    // Wraps to the first visible column; from the last row it goes to row 1. Example: with lastRow
    // 10, (4, 10) becomes (1, 1).
    return std::pair{first, r < lastRow() ? r + 1 : 1};
}

QString withNumber(const QString& text, int number)
{
    QString out = text;
    // Only the first "%d" is replaced; a text without one comes back unchanged.
    const qsizetype at = out.indexOf(QLatin1String("%d"));
    if (at >= 0)
        out.replace(at, 2, QString::number(number));
    return out;
}

namespace {

// Check-box grids: a cell with a check box passes its state, any other its text;
// the read-only flag travels with the cell.
void moveCell(Grid& table, int c, int fromRow, int toRow)
{
    const GridCell& from = table.cell(c, fromRow);
    GridCell& to = table.cell(c, toRow);
    // The target keeps its own hasCheck, so the box layout stays in place while the state moves.
    if (from.hasCheck)
        to.checked = from.checked;
    else
        to.text = from.text;
    to.readOnly = from.readOnly;
}

void blankCheckRow(Grid& table, int row, bool firstColumnChecked, bool readOnly)
{
    for (int c = 1; c <= table.lastColumn(); ++c) {
        GridCell& x = table.cell(c, row);
        if (x.hasCheck)
            x.checked = c == 1 && firstColumnChecked;
        else
            x.text.clear();
        x.readOnly = readOnly;
    }
}

// Steps 1 and 2 shared by both paste routines.
bool clipboardFits(const Grid& table, bool copyDone, Messages& messages)
{
    // The copy flag is checked first, so a missing copy is reported even when the widths would
    // also differ.
    if (!copyDone) {
        messages.error(1102);
        return false;
    }
    // The clipboard holds one entry per data column, so a row copied from a grid of a different
    // width is refused.
    if (table.lastColumn() != comon().Row_Clipboard.size()) {
        messages.error(1101);
        return false;
    }
    return true;
}

} // namespace

void Grid_Delete_Row(int row, Grid& table, bool firstColumnChecked)
{
    if (!table.isDataRow(row))
        return;
    // Works top-down so that each row is read before it is overwritten. Example: deleting row 3 of
    // 5 moves 4 to 3 and 5 to 4, then blanks row 5.
    for (int r = row; r < table.lastRow(); ++r)
        for (int c = 1; c <= table.lastColumn(); ++c)
            moveCell(table, c, r + 1, r);
    // The freed last row becomes blank and read-only.
    blankCheckRow(table, table.lastRow(), firstColumnChecked, true);
}

void Grid_Insert_Row(int row, Grid& table, bool firstColumnChecked)
{
    if (!table.isDataRow(row))
        return;
    // Works bottom-up so nothing is overwritten before it moves; the old last row's content is
    // dropped.
    for (int r = table.lastRow() - 1; r >= row; --r)
        for (int c = 1; c <= table.lastColumn(); ++c)
            moveCell(table, c, r, r + 1);
    // The inserted row is blank and editable.
    blankCheckRow(table, row, firstColumnChecked, false);
}

void Grid_Copy_Row(const Grid& table, int row)
{
    if (!table.isDataRow(row))
        return;
    Comon& c = comon();
    c.Row_Clipboard.clear();
    // One marker per data column; marker col - 1 tells whether column col held a check box.
    c.Row_Clipboard_Checks.assign(static_cast<std::size_t>(table.lastColumn()), false);
    for (int col = 1; col <= table.lastColumn(); ++col) {
        const GridCell& x = table.cell(col, row);
        if (x.hasCheck) {
            c.Row_Clipboard_Checks[static_cast<std::size_t>(col - 1)] = true;
            // A check state is stored as the text "Y" or "N".
            c.Row_Clipboard << QString::fromLatin1(x.checked ? "Y" : "N");
        } else {
            c.Row_Clipboard << x.text;
        }
    }
}

bool Grid_Paste_Row(Grid& table, int row, bool copyDone, Messages& messages)
{
    if (!table.isDataRow(row) || !clipboardFits(table, copyDone, messages))
        return false;
    bool inUse = false;
    for (int c = 1; c <= table.lastColumn(); ++c) {
        const GridCell& x = table.cell(c, row);
        // Cells with a box never make the row count as in use; only a non-empty text does.
        inUse = inUse || (!x.hasCheck && !x.text.isEmpty());
    }
    // If the engineer declines, nothing is written and false is returned.
    if (inUse && !messages.confirm(1100))
        return false;
    const Comon& clip = comon();
    for (int c = 1; c <= table.lastColumn(); ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        // The markers come from the last check-box-grid copy; a later column-grid
        // copy leaves them behind, possibly shorter: a missing marker means text.
        const bool marker = i < clip.Row_Clipboard_Checks.size() && clip.Row_Clipboard_Checks[i];
        const QString& entry = clip.Row_Clipboard.at(c - 1);
        GridCell& x = table.cell(c, row);
        if (marker)
            x.checked = entry == QLatin1String("Y");
        else
            x.text = entry;
    }
    return true;
}

void Column_Grid_Delete_Row(int row, Grid& table)
{
    if (!table.isDataRow(row))
        return;
    for (int r = row; r < table.lastRow(); ++r)
        for (int c = 1; c <= table.lastColumn(); ++c)
            table.setText(c, r, table.text(c, r + 1));
    for (int c = 1; c <= table.lastColumn(); ++c)
        table.cell(c, table.lastRow()).text.clear();
}

void Column_Grid_Insert_Row(int row, Grid& table, bool firstColumnY)
{
    if (!table.isDataRow(row))
        return;
    for (int r = table.lastRow() - 1; r >= row; --r)
        for (int c = 1; c <= table.lastColumn(); ++c)
            table.setText(c, r + 1, table.text(c, r));
    for (int c = 1; c <= table.lastColumn(); ++c)
        table.cell(c, row).text.clear();
    // In a check-box column 1, this shows the new row ticked.
    if (firstColumnY)
        table.setText(1, row, QStringLiteral("Y"));
}

void Column_Grid_Copy_Row(const Grid& table, int row)
{
    if (!table.isDataRow(row))
        return;
    QStringList& clip = comon().Row_Clipboard;
    clip.clear();
    for (int c = 1; c <= table.lastColumn(); ++c)
        clip << table.text(c, row);
}

bool Column_Grid_Paste_Row(Grid& table, int row, bool copyDone, Messages& messages)
{
    if (!table.isDataRow(row) || !clipboardFits(table, copyDone, messages))
        return false;
    bool inUse = false;
    for (int c = 1; c <= table.lastColumn(); ++c)
        inUse = inUse || (table.column(c).kind != EditorKind::CheckBox && !table.text(c, row).trimmed().isEmpty());
    if (inUse && !messages.confirm(1100))
        return false;
    const QStringList& clip = comon().Row_Clipboard;
    for (int c = 1; c <= table.lastColumn(); ++c)
        table.setText(c, row, clip.at(c - 1));
    return true;
}

} // namespace qs480
