/*
 * Builds and runs the OPC UA server variables dialog around one OPC_UA_Server_Table. One
 * GridTableModel works over its ASG grid, and one PlainGridView sits directly on the dialog. The
 * local PlainEnterDelegate and PlainGridView put the shared view's delegate filtering, header
 * double-click handling and key handling back to plain Qt behaviour. Every cell edit goes to
 * ASGComboChange, which lets the table react and redraws that row. Each non-spontaneous show
 * reloads the file, and OK checks the data and writes it back.
 */
#include "editors/ui/UOPC_UA_Server_Access.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "shell/AtomicFile.h"
#include "shell/Messages.h"
#include "shell/ProjectXml.h"
#include "shell/UComon.h"
#include "shell/ui/WindowStyle.h"
#include "tables/ui/GridTableModel.h"
#include "tables/ui/GridView.h"
#include "text/ULanguage.h"

namespace qs480 {

namespace {

// The view spans x 0 to 1200 below the title, with height 337 - 64 - 46 = 227, where 46 is the
// button panel height (30 + 16).
constexpr int Client_Width = 1200;
constexpr int Client_Height = 337;
constexpr int Title_Height = 64;
constexpr int Button_Width = 120;
constexpr int Button_Height = 30;
constexpr int Button_Panel_Height = Button_Height + 16;

// This table keeps Enter for the cell editors and the view as usual, whatever the
// option enable_jump_field_tables says.
class PlainEnterDelegate : public GridDelegate {
public:
    using GridDelegate::GridDelegate;

protected:
    // Skips GridDelegate's own filter and goes straight to QStyledItemDelegate's, so cell editors
    // handle keys as Qt's standard delegate does.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

// The shared table view without the Enter-to-next-cell and header double-click
// options, which this editor does not offer.
class PlainGridView : public GridView {
public:
    explicit PlainGridView(GridTableModel* model)
        : GridView(model)
    {
        // The old delegate is kept aside, replaced, then deleted: a view does not own the
        // delegates set on it, and deleting after the swap means the view never holds a freed one.
        QAbstractItemDelegate* shared = itemDelegate();
        setItemDelegate(new PlainEnterDelegate(this));
        delete shared;
        // Drops every connection from these header signals to this view, whatever slots GridView
        // attached to them.
        disconnect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, nullptr);
        disconnect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    }

protected:
    // Bypasses GridView's key handling and uses QTableView's directly.
    void keyPressEvent(QKeyEvent* event) override { QTableView::keyPressEvent(event); }
};

} // namespace

TFOPC_UA_Server_Access::TFOPC_UA_Server_Access(Messages& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
{
    FormCreate();
}

TFOPC_UA_Server_Access::~TFOPC_UA_Server_Access()
{
    // The view and its model look into m_table, which goes before the dialog's
    // children would: they go first.
    delete ASG;
    // The model goes only after the view that shows it.
    delete m_model;
}

QPushButton* TFOPC_UA_Server_Access::makeButton(const char* name, int place)
{
    return makeEditorButton(this, name, place, QSize(Button_Width, Button_Height), 8);
}

void TFOPC_UA_Server_Access::FormCreate()
{
    setObjectName(QStringLiteral("FOPC_UA_Server_Access"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    applyWindowStyle(this);
    setFixedSize(Client_Width, Client_Height);

    const TitleLabels title = makeTitleLabels(this);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    Btn_OK = makeButton("Btn_OK", 0);
    Btn_Cancel = makeButton("Btn_Cancel", 1);
    Btn_DelRow = makeButton("Btn_DelRow", 2);
    Btn_InsRow = makeButton("Btn_InsRow", 3);
    Btn_CopyRow = makeButton("Btn_CopyRow", 4);
    Btn_PasteRow = makeButton("Btn_PasteRow", 5);
    connect(Btn_OK, &QPushButton::clicked, this, &TFOPC_UA_Server_Access::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFOPC_UA_Server_Access::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFOPC_UA_Server_Access::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFOPC_UA_Server_Access::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFOPC_UA_Server_Access::Btn_PasteRowClick);

    // Init_Table must come before Set_Lang, which calls m_model->refreshHeaders.
    Init_Table();
    Set_Lang();
}

void TFOPC_UA_Server_Access::Init_Table()
{
    m_model = new GridTableModel(m_table.ASG, this);
    // The view is built without a parent and then given the dialog, so it is shown inside it at
    // the fixed geometry below.
    ASG = new PlainGridView(m_model);
    ASG->setParent(this);
    ASG->setObjectName(QStringLiteral("ASG"));
    ASG->setGeometry(0, Title_Height, Client_Width, Client_Height - Title_Height - Button_Panel_Height);
    // Every cellEdited signal reaches ASGComboChange, whichever column was edited.
    connect(m_model, &GridTableModel::cellEdited, this, &TFOPC_UA_Server_Access::ASGComboChange);
}

void TFOPC_UA_Server_Access::Set_Lang()
{
    setWindowTitle(Text(4500));
    L_SW_Desc->setText(Text(4501));
    L_SW_Desc->adjustSize();
    const struct { QPushButton* button; int caption; int hint; } buttons[] = {
        {Btn_OK, 4502, 4508},     {Btn_Cancel, 4503, 4509},  {Btn_DelRow, 4504, 4510},
        {Btn_InsRow, 4505, 4511}, {Btn_CopyRow, 4506, 4512}, {Btn_PasteRow, 4507, 4513},
    };
    for (const auto& b : buttons) {
        b.button->setText(Text(b.caption));
        b.button->setToolTip(Text(b.hint));
    }
    // The table updates its header texts before the model re-reads them.
    m_table.Set_Lang();
    m_model->refreshHeaders();
}

void TFOPC_UA_Server_Access::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;  // the window system re-showing it (after minimising the program)
    // Each exec() reloads the file and recentres the dialog.
    centreOnScreen(this);
    FormShow();
}

void TFOPC_UA_Server_Access::FormShow()
{
    OPC_UA_Load_Result result;
    try {
        result = m_table.Load(comon().OPC_UA_Server_File);
    } catch (const XmlError& e) {
        // Refreshed even on failure so the view matches m_table; the queued reject runs from
        // exec()'s loop after this show event returns.
        m_model->refresh();
        m_messages.error(e.message());
        // The opening ends here: nothing can be edited, and the file stays as it is.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_model->refresh();
    // Column 1, row 1 becomes current after every load.
    ASG->setCurrentCell(1, 1);
    // A warning is given only when at least one entry was counted as not loaded; the dialog still
    // opens.
    if (result.notLoaded > 0)
        m_messages.warning(OPC_UA_Not_Loaded_Warning(result));
}

void TFOPC_UA_Server_Access::Btn_OKClick()
{
    // A failed check keeps the dialog open with the edits in place.
    if (const auto error = m_table.Controllo_dati()) {
        m_messages.error(*error);
        return;
    }
    try {
        // A FileError keeps the dialog open; accept() follows only a successful save.
        m_table.Save(comon().OPC_UA_Server_File);
    } catch (const FileError& e) {
        m_messages.error(e.message());
        return;
    }
    accept();
}

void TFOPC_UA_Server_Access::ASGComboChange(int column, int row)
{
    // The table reacts first, then only the edited row is redrawn, so a change made by
    // ASGComboChange shows at once only if it stays in that row.
    m_table.ASGComboChange(column, row);
    m_model->refreshRows(row, row);
}

void TFOPC_UA_Server_Access::Btn_DelRowClick()
{
    // The model is redrawn only when Delete_Row returns true.
    if (m_table.Delete_Row(ASG->currentGridRow(), m_messages))
        m_model->refresh();
}

void TFOPC_UA_Server_Access::Btn_InsRowClick()
{
    m_table.Insert_Row(ASG->currentGridRow());
    // Insert always redraws the whole model.
    m_model->refresh();
}

void TFOPC_UA_Server_Access::Btn_CopyRowClick()
{
    // No redraw follows a copy.
    m_table.Copy_Row(ASG->currentGridRow());
}

void TFOPC_UA_Server_Access::Btn_PasteRowClick()
{
    // The row is read once, so the paste and the redraw use the same row; only that row is
    // redrawn.
    const int row = ASG->currentGridRow();
    if (m_table.Paste_Row(row, m_messages))
        m_model->refreshRows(row, row);
}

} // namespace qs480
