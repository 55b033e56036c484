// The table control of the list editors: a QTableView over a GridTableModel
// with the behaviour the editors share.
//
//  * header row texts from the grid's columns, header hints as tooltips;
//  * column widths and hidden columns from the grid (applyColumns);
//  * cell colours, per-cell read-only, check boxes drawn centred;
//  * choice-only drop-down editors for DropDown columns (GridDelegate);
//  * a click in column 0 selects the whole row;
//  * Enter moves to the next cell (Grid_Enter_Next_Cell) and a double-click on
//    a header cell sizes its column (Grid_Header_Auto_Size), each governed by
//    its option in comon().
#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

namespace qs480 {

class GridTableModel;

class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(GridTableModel* model, QWidget* parent = nullptr);

    GridTableModel* gridModel() const { return m_model; }

    // Widths and hidden columns from the grid's columns.
    void applyColumns();
    // The current cell in grid numbering; row 1 and column 1 when there is none.
    int currentGridRow() const;
    int currentGridColumn() const;
    void setCurrentCell(int column, int row);
    // Selects grid row `row` whole and makes its numbering cell current.
    void selectGridRow(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ClickCell(const QModelIndex& index);

    GridTableModel* m_model;
};

// Enter (Return or the keypad's Enter) on `table`: when the option
// enable_jump_field_tables is on, moves to the next cell and returns true (the
// key is consumed, also when there was nothing to move); otherwise returns
// false and the key goes to the table as usual.
bool Grid_Enter_Next_Cell(QTableView& table, int key);

// A double-click on header row 0 sizes that column to its widest content
// (header text included) when the option Double_Click_Auto_Size is on; a
// double-click on a data row never does.
void Grid_Header_Auto_Size(QTableView& table, int row, int column);

// Drop-down columns get a choice-only list of the column's choices, committed
// as soon as one is picked; cells with only a check box show it centred. While
// a cell is being edited, Enter commits it and then follows Grid_Enter_Next_Cell.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(QTableView* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QTableView* m_view;
};

} // namespace qs480
