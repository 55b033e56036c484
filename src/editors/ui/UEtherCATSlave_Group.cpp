/*
 * Builds and runs the EtherCAT group dialog around one EtherCATSlave_Group_Tables object. Its two
 * grids each feed one GridTableModel and GridView, placed on the two tabs. Row commands read the
 * direction from the current tab through activeDirection, activeView and activeModel. Each then
 * calls the matching m_tables operation and redraws that model only as far as the result asks.
 * Every non-spontaneous show reloads the group file, and OK checks the data and writes the same
 * file back. No cell edit signal is connected here.
 */
#include "editors/ui/UEtherCATSlave_Group.h"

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

// Tab control: x 8, width 800 - 16 = 784, height 470 - 64 - 30 - 20 = 356.
constexpr int Client_Width = 800;
constexpr int Client_Height = 470;
constexpr int Button_Width = 120;
constexpr int Button_Height = 30;

// The page has no parent until addTab reparents it, so deleting PageControl1 also deletes the page
// and its view.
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

TFEtherCATSlave_Group::TFEtherCATSlave_Group(Messages& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
{
    FormCreate();
}

TFEtherCATSlave_Group::~TFEtherCATSlave_Group()
{
    // The tables and their models look into m_tables, which goes before the
    // dialog's children would: they go first.
    delete PageControl1;
    // The models go only after the views that show them.
    delete m_modelStoM;
    delete m_modelMtoS;
}

QPushButton* TFEtherCATSlave_Group::makeButton(const char* name, int place)
{
    return makeEditorButton(this, name, place, QSize(Button_Width, Button_Height), 10);
}

void TFEtherCATSlave_Group::FormCreate()
{
    setObjectName(QStringLiteral("FEtherCATSlave_Group"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    applyWindowStyle(this);
    setFixedSize(Client_Width, Client_Height);

    const TitleLabels title = makeTitleLabels(this);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    // Both models read their grids directly inside m_tables, which must outlive them.
    m_modelStoM = new GridTableModel(m_tables.ACG_Group_StoM, this);
    m_modelMtoS = new GridTableModel(m_tables.ACG_Group_MtoS, this);
    ACG_Group_StoM = new GridView(m_modelStoM);
    ACG_Group_StoM->setObjectName(QStringLiteral("ACG_Group_StoM"));
    ACG_Group_MtoS = new GridView(m_modelMtoS);
    ACG_Group_MtoS->setObjectName(QStringLiteral("ACG_Group_MtoS"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 64, Client_Width - 16, Client_Height - 64 - Button_Height - 20);
    TS_SlaveToMaster = makePage("TS_SlaveToMaster", ACG_Group_StoM);
    TS_MasterToSlave = makePage("TS_MasterToSlave", ACG_Group_MtoS);
    PageControl1->addTab(TS_SlaveToMaster, QString());
    PageControl1->addTab(TS_MasterToSlave, QString());
    // Row commands act on the slave-to-master table until another tab is chosen.
    PageControl1->setCurrentWidget(TS_SlaveToMaster);

    Btn_OK = makeButton("Btn_OK", 0);
    Btn_Cancel = makeButton("Btn_Cancel", 1);
    Btn_DelRow = makeButton("Btn_DelRow", 2);
    Btn_InsRow = makeButton("Btn_InsRow", 3);
    Btn_CopyRow = makeButton("Btn_CopyRow", 4);
    Btn_PasteRow = makeButton("Btn_PasteRow", 5);
    connect(Btn_OK, &QPushButton::clicked, this, &TFEtherCATSlave_Group::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFEtherCATSlave_Group::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFEtherCATSlave_Group::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFEtherCATSlave_Group::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFEtherCATSlave_Group::Btn_PasteRowClick);

    // Set_Lang goes last because it uses the labels, buttons, tab control and models made above.
    Set_Lang();
}

void TFEtherCATSlave_Group::Set_Lang()
{
    setWindowTitle(Text(5300));
    L_SW_Desc->setText(Text(5301));
    L_SW_Desc->adjustSize();
    const struct { QPushButton* button; int caption; int hint; } buttons[] = {
        {Btn_OK, 5302, 5308},     {Btn_Cancel, 5303, 5309},  {Btn_DelRow, 5304, 5310},
        {Btn_InsRow, 5305, 5311}, {Btn_CopyRow, 5306, 5312}, {Btn_PasteRow, 5307, 5313},
    };
    for (const auto& b : buttons) {
        b.button->setText(Text(b.caption));
        b.button->setToolTip(Text(b.hint));
    }
    PageControl1->setTabText(0, Text(5314));
    PageControl1->setTabText(1, Text(5315));
    // The tables update their header texts before the models re-read them.
    m_tables.Set_Lang();
    m_modelStoM->refreshHeaders();
    m_modelMtoS->refreshHeaders();
}

void TFEtherCATSlave_Group::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;  // the window system re-showing it (after minimising the program)
    // Each exec() reloads the file, so the table always opens with the file's contents.
    centreOnScreen(this);
    FormShow();
}

void TFEtherCATSlave_Group::FormShow()
{
    Group_Load_Result result;
    try {
        result = m_tables.Load(comon().EtherCAT_Slave_Group_File);
    } catch (const XmlError& e) {
        // Refreshed even on failure so the views match m_tables; the queued reject runs from
        // exec()'s loop once this show event returns.
        m_modelStoM->refresh();
        m_modelMtoS->refresh();
        m_messages.error(e.message());
        // The opening ends here: nothing can be edited, and the file stays as it is.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_modelStoM->refresh();
    m_modelMtoS->refresh();
    // Column 1, row 1 becomes current in both views after every load.
    ACG_Group_StoM->setCurrentCell(1, 1);
    ACG_Group_MtoS->setCurrentCell(1, 1);
    // A partial load still opens the dialog with what was read, after a warning.
    if (!result.complete())
        m_messages.warning(Group_Not_Loaded_Warning(result));
}

void TFEtherCATSlave_Group::Btn_OKClick()
{
    // A failed check leaves the dialog open with the edits in place.
    if (const auto error = m_tables.Controllo_dati()) {
        m_messages.error(*error);
        return;
    }
    try {
        // The file written is the one loaded at opening; a FileError keeps the dialog open, and
        // accept() follows only a successful save.
        m_tables.Save(comon().EtherCAT_Slave_Group_File);
    } catch (const FileError& e) {
        m_messages.error(e.message());
        return;
    }
    accept();
}

Group_Direction TFEtherCATSlave_Group::activeDirection() const
{
    // Any page other than the master-to-slave one counts as slave-to-master.
    return PageControl1->currentWidget() == TS_MasterToSlave ? Group_Direction::MtoS : Group_Direction::StoM;
}

// activeView and activeModel re-read the current tab on every call, so within one click all three
// name the same table.
GridView* TFEtherCATSlave_Group::activeView() const
{
    return activeDirection() == Group_Direction::StoM ? ACG_Group_StoM : ACG_Group_MtoS;
}

GridTableModel* TFEtherCATSlave_Group::activeModel() const
{
    return activeDirection() == Group_Direction::StoM ? m_modelStoM : m_modelMtoS;
}

void TFEtherCATSlave_Group::Btn_DelRowClick()
{
    // The model is redrawn only when Delete_Row returns true.
    if (m_tables.Delete_Row(activeDirection(), activeView()->currentGridRow(), m_messages))
        activeModel()->refresh();
}

void TFEtherCATSlave_Group::Btn_InsRowClick()
{
    m_tables.Insert_Row(activeDirection(), activeView()->currentGridRow());
    // Insert always redraws the whole model.
    activeModel()->refresh();
}

void TFEtherCATSlave_Group::Btn_CopyRowClick()
{
    // No redraw follows a copy.
    m_tables.Copy_Row(activeDirection(), activeView()->currentGridRow());
}

void TFEtherCATSlave_Group::Btn_PasteRowClick()
{
    // The row is read once, so the paste and the redraw use the same row; only that row is
    // redrawn, and only when Paste_Row returns true.
    const int row = activeView()->currentGridRow();
    if (m_tables.Paste_Row(activeDirection(), row, m_messages))
        activeModel()->refreshRows(row, row);
}

} // namespace qs480
