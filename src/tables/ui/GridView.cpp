/*
 * Shows a GridTableModel in a single-selection table and edits its cells through GridDelegate.
 * When the comon() flag enable_jump_field_tables is on, Enter moves to the next cell; the view
 * handles this for itself, and the delegate's event filter does it inside an open editor. Header
 * double-clicks resize a column only when Double_Click_Auto_Size is on. A click on the numbering
 * column selects the whole row. The delegate gives drop-down columns a fixed-choice combo box that
 * commits as soon as a choice is made, and it draws and toggles a centred check box in cells that
 * show no text.
 */
#include "tables/ui/GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shell/UComon.h"
#include "tables/ui/GridTableModel.h"

namespace qs480 {

namespace {

// Accepts both the main Return key and the keypad Enter key.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

const GridTableModel* gridModelOf(const QModelIndex& index)
{
    // Yields null for any other model, so the helpers below simply answer false for non-Grid
    // models.
    return qobject_cast<const GridTableModel*>(index.model());
}

bool isDropDown(const QModelIndex& index)
{
    const GridTableModel* model = gridModelOf(index);
    return model && model->grid().isDataColumn(index.column())
        && model->grid().column(index.column()).kind == EditorKind::DropDown;
}

// A cell that shows a check box and no text: its box is drawn in the middle.
bool isCentredCheck(const QModelIndex& index)
{
    // True for check-box columns, whose text the model hides, and for per-cell boxes with an empty
    // text.
    return index.data(Qt::CheckStateRole).isValid() && index.data(Qt::DisplayRole).toString().isEmpty();
}

// Falls back to the application style when the option carries no widget.
QStyle* styleOf(const QWidget* widget) { return widget ? widget->style() : QApplication::style(); }

QRect centredCheckRect(const QStyleOptionViewItem& option)
{
    QStyle* style = styleOf(option.widget);
    const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                    style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    // The style's indicator size, centred in the cell and respecting layout direction; paint and
    // editorEvent share it, so clicks hit where the box is drawn.
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, box, option.rect);
}

} // namespace

// ---- GridView ----------------------------------------------------------------

GridView::GridView(GridTableModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
{
    setModel(model);
    // The delegate is parented to the view and goes with it.
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key press starts an edit; Enter is taken first by keyPressEvent when jump mode is on.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // Row numbers come from column 0, so the vertical header stays hidden.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(12);
    verticalHeader()->setDefaultSectionSize(18);

    QHeaderView* header = horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    // Header double-clicks size a column only through the option; drop the view's
    // own sizing on a double-click between two header cells (connected by name
    // or by member pointer, depending on the Qt version).
    disconnect(header, &QHeaderView::sectionHandleDoubleClicked, this, &QTableView::resizeColumnToContents);
    // Both forms are disconnected; whichever form matches no existing connection does nothing.
    disconnect(header, SIGNAL(sectionHandleDoubleClicked(int)), this, SLOT(resizeColumnToContents(int)));
    // Row 0 stands for the header row, which is the only row Grid_Header_Auto_Size acts on.
    const auto headerDoubleClick = [this](int column) { Grid_Header_Auto_Size(*this, 0, column); };
    connect(header, &QHeaderView::sectionDoubleClicked, this, headerDoubleClick);
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, headerDoubleClick);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A cell double-click passes a data row of 1 or more, so it never resizes a column.
        Grid_Header_Auto_Size(*this, GridTableModel::gridRow(index), index.column());
    });
    connect(this, &QAbstractItemView::clicked, this, &GridView::ClickCell);

    applyColumns();
    // Only when a data cell exists: grid cell (1, 1) is model index (0, 1).
    if (m_model->grid().lastRow() >= 1 && m_model->grid().lastColumn() >= 1)
        setCurrentCell(1, 1);
}

void GridView::applyColumns()
{
    const Grid& grid = m_model->grid();
    for (int c = 0; c < grid.columnCount(); ++c) {
        setColumnWidth(c, grid.column(c).width);
        // Widths and hidden flags are read from the grid here; later changes to them reach the
        // view only when this runs again.
        setColumnHidden(c, grid.column(c).hidden);
    }
}

int GridView::currentGridRow() const
{
    const QModelIndex index = currentIndex();
    // With no current cell, both getters answer grid cell (1, 1).
    return index.isValid() ? GridTableModel::gridRow(index) : 1;
}

int GridView::currentGridColumn() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() : 1;
}

void GridView::setCurrentCell(int column, int row)
{
    setCurrentIndex(m_model->cellIndex(column, row));
}

void GridView::selectGridRow(int row)
{
    const QModelIndex first = m_model->cellIndex(0, row);
    const QModelIndex last = m_model->cellIndex(m_model->grid().lastColumn(), row);
    // A row outside the data rows gives an invalid index, and nothing happens.
    if (!first.isValid())
        return;
    // NoUpdate moves the current cell without touching the selection; then the selection is
    // replaced by the whole row, column 0 included.
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

void GridView::ClickCell(const QModelIndex& index)
{
    if (index.isValid() && index.column() == 0)
        selectGridRow(GridTableModel::gridRow(index));
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    // When jump mode is on, Enter is consumed even if the current cell does not move.
    if (Grid_Enter_Next_Cell(*this, event->key())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool Grid_Enter_Next_Cell(QTableView& table, int key)
{
    // Returning false lets QTableView handle Enter itself when jump mode is off.
    if (!comon().enable_jump_field_tables || !isEnter(key))
        return false;
    const auto* model = qobject_cast<const GridTableModel*>(table.model());
    const QModelIndex current = table.currentIndex();
    if (model && current.isValid()) {
        // If there is no next cell (the header row, column 0, or every data column hidden), the
        // current cell stays put but the key still counts as handled.
        if (const auto next = model->grid().nextCellOnEnter(current.column(), GridTableModel::gridRow(current)))
            table.setCurrentIndex(model->cellIndex(next->first, next->second));
    }
    return true;
}

void Grid_Header_Auto_Size(QTableView& table, int row, int column)
{
    // The column is also bounds-checked against the model before the resize.
    if (!comon().Double_Click_Auto_Size || row != 0 || !table.model() || column < 0
        || column >= table.model()->columnCount())
        return;
    table.resizeColumnToContents(column);
}

// ---- GridDelegate --------------------------------------------------------------

GridDelegate::GridDelegate(QTableView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    if (!isDropDown(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    // Not editable, so only listed entries can be chosen.
    combo->setEditable(false);
    combo->addItems(gridModelOf(index)->grid().column(index.column()).choices);
    // A choice takes effect at once, as the list closes.
    auto* self = const_cast<GridDelegate*>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] {
        // activated fires on any pick, even the current entry; commitData runs before closeEditor
        // so the value is written before the editor goes.
        emit self->commitData(combo);
        emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
    });
    return combo;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A text that is not among the choices gives -1 and no selection, and setModelData then
        // writes nothing.
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentIndex() >= 0)  // only a listed name can be chosen
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!isCentredCheck(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const Qt::CheckState state = opt.checkState;
    // The cell background is drawn without its own indicator; the box is drawn centred afterwards.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle* style = styleOf(opt.widget);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QStyleOptionViewItem box = opt;
    box.rect = centredCheckRect(opt);
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_HasFocus);
    // Focus and any old state bits are cleared; the state shown comes from the model.
    box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (!isCentredCheck(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button press whose release falls on the box counts; a release anywhere else
        // in the cell is ignored.
        if (mouse->button() != Qt::LeftButton || !centredCheckRect(option).contains(mouse->position().toPoint()))
            return false;
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;  // the release that follows toggles; nothing to edit here
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Space and Select toggle the box from the keyboard.
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    // Writes the opposite of the current state; setData refuses read-only cells and then returns
    // false.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress && comon().enable_jump_field_tables
        && isEnter(static_cast<QKeyEvent*>(event)->key())) {
        // Commits before closing, so the edited value reaches the model before the editor is
        // removed, and the move happens last.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // m_view is the view given at construction, so the move applies to the table that owns
        // this editor.
        Grid_Enter_Next_Cell(*m_view, static_cast<QKeyEvent*>(event)->key());
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace qs480
