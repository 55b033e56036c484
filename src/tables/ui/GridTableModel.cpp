/*
 * Shows a Grid through Qt's item views by reference, without copying it. Grid row 0 becomes the
 * horizontal header, so model row i reads grid row i + 1, while columns map one to one. data and
 * flags ask the Grid for text, check state, colour and editability. setData writes into the cell,
 * then emits dataChanged along with cellEdited or checkChanged in grid numbering. Changes made to
 * the grid directly are announced only by refresh, refreshRows or refreshHeaders.
 */
#include "tables/ui/GridTableModel.h"

#include <QBrush>
#include <QColor>

namespace qs480 {

GridTableModel::GridTableModel(Grid& grid, QObject* parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
{
}

int GridTableModel::rowCount(const QModelIndex& parent) const
{
    // The header row is left out: Grid(11, 5) gives 10 model rows.
    return parent.isValid() ? 0 : m_grid.rowCount() - 1;
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.columnCount();
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    // Indexes from another model or outside the table yield no data.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int c = index.column();
    const int r = gridRow(index);
    const bool checkColumn = m_grid.isDataColumn(c) && m_grid.column(c).kind == EditorKind::CheckBox;
    switch (role) {
    case Qt::DisplayRole:
        // A check-box column shows its "Y"/"N" as the box only.
        return checkColumn && !m_grid.cell(c, r).hasCheck ? QVariant() : QVariant(m_grid.text(c, r));
    case Qt::EditRole:
        return m_grid.text(c, r);
    case Qt::CheckStateRole:
        if (!m_grid.showsCheck(c, r))
            return {};
        // A per-cell box reports its own state; a check-box column reports its text "Y".
        return m_grid.isChecked(c, r) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        if (const auto rgb = m_grid.colour(c, r))
            return QBrush(QColor::fromRgb(*rgb));
        return {};
    default:
        return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int c = index.column();
    const int r = gridRow(index);
    // Read-only cells refuse both roles before the role is looked at.
    if (!m_grid.isEditable(c, r))
        return false;
    GridCell& cell = m_grid.cell(c, r);
    // A cell that shows a box takes only a check state, and any other cell only a text. Example:
    // ticking a column-grid check cell stores the text "Y".
    if (role == Qt::CheckStateRole && m_grid.showsCheck(c, r)) {
        const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
        if (cell.hasCheck)
            cell.checked = checked;
        else
            cell.text = QString::fromLatin1(checked ? "Y" : "N");
        // In a column grid the text changes with the box, so the display and edit roles are
        // announced as well.
        emit dataChanged(index, index, {Qt::CheckStateRole, Qt::DisplayRole, Qt::EditRole});
        emit checkChanged(c, r);
        return true;
    }
    if (role == Qt::EditRole && !m_grid.showsCheck(c, r)) {
        cell.text = value.toString();
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        emit cellEdited(c, r);
        return true;
    }
    return false;
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    const int c = index.column();
    const int r = gridRow(index);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_grid.isEditable(c, r))
        f |= m_grid.showsCheck(c, r) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < rowCount())
            return section + 1;
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    const GridColumn& column = m_grid.column(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.header;
    case Qt::ToolTipRole:
        return column.hint.isEmpty() ? QVariant() : QVariant(column.hint);
    default:
        return {};
    }
}

void GridTableModel::refreshRows(int first, int last)
{
    // Clamped to data rows: refreshRows(0, 99) on a grid with lastRow 10 announces rows 1 to 10; a
    // range with no data rows announces nothing.
    first = std::max(first, 1);
    last = std::min(last, m_grid.lastRow());
    if (first > last)
        return;
    // Column 0 is included, so the row numbers repaint too.
    emit dataChanged(cellIndex(0, first), cellIndex(m_grid.lastColumn(), last));
}

void GridTableModel::refresh()
{
    refreshRows(1, m_grid.lastRow());
}

void GridTableModel::refreshHeaders()
{
    emit headerDataChanged(Qt::Horizontal, 0, m_grid.lastColumn());
}

} // namespace qs480
