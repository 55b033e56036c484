/*
 * Builds and runs the EtherCAT process data dialog around one EtherCATSlave_Tables object. Each
 * direction has one GridTableModel and GridView pair on its own tab of PageControl1. Row commands
 * take the direction from the current tab, while cell edits carry theirs from the connection. Each
 * handler calls the matching m_tables operation and refreshes that direction's model when the
 * table changed. Every non-spontaneous show reloads both files, and OK validates the data before
 * writing the slave file. The views and models read m_tables directly, so they are deleted before
 * it.
 */
#include "editors/ui/UEtherCATSlave.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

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

// Fixed client size; the tab control is derived from it: x 8, width 1200 - 16 = 1184, height 337 -
// 64 - 30 - 16 = 227.
constexpr int Client_Width = 1200;
constexpr int Client_Height = 337;
constexpr int Button_Width = 120;
constexpr int Button_Height = 30;
constexpr int Tables_Top = 64;

// Wraps a view in a parentless page whose zero-margin layout makes the view fill the tab; addTab
// later reparents the page into PageControl1, so deleting PageControl1 takes page and view with
// it.
QWidget* makePage(const char* name, QWidget* view)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return page;
}

} // namespace

TFEtherCATSlave::TFEtherCATSlave(Messages& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
{
    FormCreate();
}

TFEtherCATSlave::~TFEtherCATSlave()
{
    // The tables and their models look into m_tables, which goes before the
    // dialog's children would: they go first.
    delete PageControl1;
    // The models go only after the views that show them, so no view is left looking at a deleted
    // model.
    delete m_modelStoM;
    delete m_modelMtoS;
}

QPushButton* TFEtherCATSlave::makeButton(const char* name, int place)
{
    return makeEditorButton(this, name, place, QSize(Button_Width, Button_Height), 8);
}

void TFEtherCATSlave::FormCreate()
{
    setObjectName(QStringLiteral("FEtherCATSlave"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    applyWindowStyle(this);
    setFixedSize(Client_Width, Client_Height);

    // Only the two labels are kept here; L_SW_Desc gets its text in Set_Lang.
    const TitleLabels title = makeTitleLabels(this);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    // Each model reads its grid straight out of m_tables, which is why m_tables has to outlive
    // both models.
    m_modelStoM = new GridTableModel(m_tables.ASG_SlaveMaster, this);
    m_modelMtoS = new GridTableModel(m_tables.ASG_MasterSlave, this);
    ASG_SlaveMaster = new GridView(m_modelStoM);
    ASG_SlaveMaster->setObjectName(QStringLiteral("ASG_SlaveMaster"));
    ASG_MasterSlave = new GridView(m_modelMtoS);
    ASG_MasterSlave->setObjectName(QStringLiteral("ASG_MasterSlave"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, Tables_Top, Client_Width - 16, Client_Height - Tables_Top - Button_Height - 16);
    TS_SlaveToMaster = makePage("TS_SlaveToMaster", ASG_SlaveMaster);
    TS_MasterToSlave = makePage("TS_MasterToSlave", ASG_MasterSlave);
    PageControl1->addTab(TS_SlaveToMaster, QString());
    PageControl1->addTab(TS_MasterToSlave, QString());
    // The slave-to-master tab is shown first; activeDirection reads the current tab, so row
    // commands act on this table until the user switches.
    PageControl1->setCurrentWidget(TS_SlaveToMaster);

    Btn_OK = makeButton("Btn_OK", 0);
    Btn_Cancel = makeButton("Btn_Cancel", 1);
    Btn_DelRow = makeButton("Btn_DelRow", 2);
    Btn_InsRow = makeButton("Btn_InsRow", 3);
    Btn_CopyRow = makeButton("Btn_CopyRow", 4);
    Btn_PasteRow = makeButton("Btn_PasteRow", 5);
    Btn_MoveUp = makeButton("Btn_MoveUp", 6);
    Btn_MoveDown = makeButton("Btn_MoveDown", 7);
    connect(Btn_OK, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_PasteRowClick);
    // Both move buttons share one handler, and the flag chooses the direction of the move.
    connect(Btn_MoveUp, &QPushButton::clicked, this, [this] { Btn_MoveClick(true); });
    connect(Btn_MoveDown, &QPushButton::clicked, this, [this] { Btn_MoveClick(false); });

    // One pair of connections per direction: each lambda captures d, so a single handler knows
    // which table an edit came from.
    for (const auto d : {EtherCAT_Direction::StoM, EtherCAT_Direction::MtoS}) {
        connect(model(d), &GridTableModel::cellEdited, this,
                [this, d](int column, int row) { cellEdited(d, column, row); });
        connect(model(d), &GridTableModel::checkChanged, this,
                [this, d](int column, int row) { checkChanged(d, column, row); });
    }

    // Set_Lang goes last because it dereferences the labels, buttons, tab control and models made
    // above.
    Set_Lang();
}

void TFEtherCATSlave::Set_Lang()
{
    setWindowTitle(Text(1000));
    L_SW_Desc->setText(Text(1001));
    L_SW_Desc->adjustSize();
    const struct { QPushButton* button; int caption; int hint; } buttons[] = {
        {Btn_OK, 1002, 1008},     {Btn_Cancel, 1003, 1009},  {Btn_DelRow, 1004, 1010},
        {Btn_InsRow, 1005, 1011}, {Btn_CopyRow, 1006, 1012}, {Btn_PasteRow, 1007, 1013},
    };
    for (const auto& b : buttons) {
        b.button->setText(Text(b.caption));
        b.button->setToolTip(Text(b.hint));
    }
    // These two captions are fixed English text and do not follow the text table.
    Btn_MoveUp->setText(QStringLiteral("Move Up"));
    Btn_MoveDown->setText(QStringLiteral("Move Down"));
    PageControl1->setTabText(0, Text(1034));
    PageControl1->setTabText(1, Text(1035));
    // The tables update their header texts first; refreshHeaders then makes each model show the
    // new ones.
    m_tables.Set_Lang();
    m_modelStoM->refreshHeaders();
    m_modelMtoS->refreshHeaders();
}

void TFEtherCATSlave::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;  // the window system re-showing it (after minimising the program)
    // Every exec() brings a non-spontaneous show, so the dialog is recentred and both files are
    // read again at each opening.
    centreOnScreen(this);
    FormShow();
}

void TFEtherCATSlave::FormShow()
{
    // Load reads the group file along with the slave file; an XmlError ends the opening, while a
    // partial load only warns.
    EtherCAT_Load_Result result;
    try {
        result = m_tables.Load(comon().EtherCAT_Slave_File, comon().EtherCAT_Slave_Group_File);
    } catch (const XmlError& e) {
        // Refreshed even on failure so the views match whatever m_tables holds; the reject below
        // is queued, so it runs from exec()'s event loop after this show event returns.
        m_modelStoM->refresh();
        m_modelMtoS->refresh();
        m_messages.error(e.message());
        // The opening ends here: nothing can be edited, and the files stay as they are.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_modelStoM->refresh();
    m_modelMtoS->refresh();
    // Column 1, row 1 becomes the current cell in both views after every load.
    ASG_SlaveMaster->setCurrentCell(1, 1);
    ASG_MasterSlave->setCurrentCell(1, 1);
    // When complete() is false, the dialog still opens with what did load, after a warning built
    // from the result.
    if (!result.complete())
        m_messages.warning(EtherCAT_Not_Loaded_Warning(result));
}

void TFEtherCATSlave::Btn_OKClick()
{
    // Controllo_dati returns an error text when the data fails its checks; the dialog then stays
    // open with the edits so they can be corrected.
    if (const auto error = m_tables.Controllo_dati()) {
        m_messages.error(*error);
        return;
    }
    try {
        // Only the slave file is written; the group file is read at each opening but never saved
        // here. A FileError also keeps the dialog open, so accept() is reached only after a
        // successful save.
        m_tables.Save(comon().EtherCAT_Slave_File);
    } catch (const FileError& e) {
        m_messages.error(e.message());
        return;
    }
    accept();
}

EtherCAT_Direction TFEtherCATSlave::activeDirection() const
{
    // Any page other than the master-to-slave one counts as slave-to-master.
    return PageControl1->currentWidget() == TS_MasterToSlave ? EtherCAT_Direction::MtoS : EtherCAT_Direction::StoM;
}

GridView* TFEtherCATSlave::view(EtherCAT_Direction d) const
{
    return d == EtherCAT_Direction::StoM ? ASG_SlaveMaster : ASG_MasterSlave;
}

GridTableModel* TFEtherCATSlave::model(EtherCAT_Direction d) const
{
    return d == EtherCAT_Direction::StoM ? m_modelStoM : m_modelMtoS;
}

void TFEtherCATSlave::Btn_DelRowClick()
{
    const EtherCAT_Direction d = activeDirection();
    // The whole model is refreshed whatever Delete_Row does.
    m_tables.Delete_Row(d, view(d)->currentGridRow(), m_messages);
    model(d)->refresh();
}

void TFEtherCATSlave::Btn_InsRowClick()
{
    const EtherCAT_Direction d = activeDirection();
    m_tables.Insert_Row(d, view(d)->currentGridRow());
    model(d)->refresh();
}

void TFEtherCATSlave::Btn_CopyRowClick()
{
    const EtherCAT_Direction d = activeDirection();
    // No refresh follows a copy.
    m_tables.Copy_Row(d, view(d)->currentGridRow());
}

void TFEtherCATSlave::Btn_PasteRowClick()
{
    const EtherCAT_Direction d = activeDirection();
    // The model is redrawn only when Paste_Row returns true.
    if (m_tables.Paste_Row(d, view(d)->currentGridRow(), m_messages))
        model(d)->refresh();
}

void TFEtherCATSlave::Btn_MoveClick(bool up)
{
    const EtherCAT_Direction d = activeDirection();
    GridView* v = view(d);
    const int row = v->currentGridRow();
    // MoveRow_ASG returns the row where the moved row ends. If it returns 2 for row 3, the current
    // cell follows to row 2 in the same column. When it returns the same row, the cursor stays
    // put.
    const int to = m_tables.MoveRow_ASG(d, row, up);
    model(d)->refresh();
    if (to != row)
        v->setCurrentCell(v->currentGridColumn(), to);
}

void TFEtherCATSlave::cellEdited(EtherCAT_Direction d, int column, int row)
{
    // Reached for every edit in either table; the model is redrawn only when Cell_Edited returns
    // true.
    if (m_tables.Cell_Edited(d, column, row))
        model(d)->refresh();
}

void TFEtherCATSlave::checkChanged(EtherCAT_Direction d, int column, int row)
{
    // The same for check cells: a refresh only when Check_Changed returns true.
    if (m_tables.Check_Changed(d, column, row))
        model(d)->refresh();
}

} // namespace qs480
