// A Grid shown through Qt's item views. The header row of the grid is the
// horizontal header; model row i is grid row i + 1; model column c is grid
// column c, the numbering column included. The model only translates: texts,
// check boxes, colours and read-only flags to roles and back. It never changes
// shape; after a row routine or any change made to the grid directly, call
// refresh() (or refreshRows) so the views repaint.
#pragma once

#include <QAbstractTableModel>

#include "tables/Grid.h"

namespace qs480 {

class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(Grid& grid, QObject* parent = nullptr);

    Grid& grid() { return m_grid; }
    const Grid& grid() const { return m_grid; }

    // Grid numbering <-> model indexes.
    QModelIndex cellIndex(int column, int row) const { return index(row - 1, column); }
    static int gridRow(const QModelIndex& index) { return index.row() + 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Announces changed cells of grid rows `first` to `last` (data rows).
    void refreshRows(int first, int last);
    void refresh();
    // Announces changed header texts and hints.
    void refreshHeaders();

signals:
    // The engineer changed a cell through a view (grid numbering): a text or a
    // choice, or the state of a check box.
    void cellEdited(int column, int row);
    void checkChanged(int column, int row);

private:
    Grid& m_grid;
};

} // namespace qs480
