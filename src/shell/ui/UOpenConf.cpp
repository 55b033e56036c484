/*
 * Lists the existing project folders and records which one is chosen. Each showing started by the
 * program reloads the folder names into m_SL and the list box, then preselects the row from
 * Preselected_Conf using the active project folder. Changing the current row copies that name into
 * m_Name_Conf, which the caller reads after the dialog closes. OK and Cancel only accept or
 * reject, so the caller decides what to open.
 */
#include "shell/ui/UOpenConf.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

#include "shell/Projects.h"
#include "shell/UComon.h"
#include "shell/ui/PictureButton.h"
#include "shell/ui/WindowStyle.h"
#include "text/ULanguage.h"

namespace qs480 {

TFOpenConf::TFOpenConf(QWidget* parent)
    : QDialog(parent)
{
    FormCreate();
}

void TFOpenConf::FormCreate()
{
    setObjectName(QStringLiteral("FOpenConf"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    applyWindowStyle(this);
    // The list box and buttons sit at fixed coordinates within 377 by 351.
    setFixedSize(377, 351);

    const TitleLabels title = makeTitleLabels(this);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    makeSeparator(this, QRect(0, 64, 377, 2));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 72, 345, 16);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(16, 89, 345, 212);
    // One row at a time, since a single name is handed back.
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

    makeSeparator(this, QRect(0, 309, 377, 2));
    Btn_OK = makePictureButton(this, "Btn_OK", Picture::OK, QRect(177, 316, 92, 30));
    Btn_Cancel = makePictureButton(this, "Btn_Cancel", Picture::Cancel, QRect(275, 316, 92, 30));

    // The slot is called for every change of current row, including the change to -1 when the list
    // is cleared, which it ignores.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    setWindowTitle(Text(200));
    L_SW_Desc->setText(Text(201));
    L_SW_Desc->adjustSize();
    Label1->setText(Text(202));
    ListBox1->setToolTip(Text(205));
    Btn_OK->setText(Text(203));
    Btn_OK->setToolTip(Text(206));
    Btn_Cancel->setText(Text(204));
    Btn_Cancel->setToolTip(Text(207));
}

void TFOpenConf::Load_Existing_Configuration()
{
    // The list is read fresh from the projects directory every time, so folders added or removed
    // since the last showing appear.
    m_SL = qs480::Load_Existing_Configuration(comon().Projects_Dir);
}

int TFOpenConf::Search_Open_Conf(const QString& name) const
{
    return qs480::Search_Open_Conf(m_SL, name);
}

void TFOpenConf::FormShow()
{
    Load_Existing_Configuration();
    {
        // The blocker silences currentRowChanged while the list is rebuilt, so the clearing and
        // refilling cannot overwrite m_Name_Conf with a transient row.
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
        ListBox1->addItems(m_SL);
    }
    // A negative result means there is nothing to preselect, such as an empty projects directory.
    const int selected = Preselected_Conf(m_SL, Active_Project_Folder(comon()));
    if (selected >= 0) {
        ListBox1->setCurrentRow(selected);
        // The name is set here directly, because this setCurrentRow could leave the row unchanged
        // and then emit no signal.
        m_Name_Conf = m_SL[selected];
    } else {
        // Nothing to choose: confirming opens no project, rather than one remembered
        // from an earlier showing whose folder is gone.
        m_Name_Conf.clear();
    }
    ListBox1->setFocus();
}

void TFOpenConf::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    // The row is checked against m_SL because the list box and m_SL are filled together; -1 or a
    // row beyond the list leaves the previous name in place.
    if (row >= 0 && row < m_SL.size())
        m_Name_Conf = m_SL[row];
}

void TFOpenConf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showings the window system causes, such as restoring a minimized window, keep the current
    // list and selection.
    if (!event->spontaneous())
        FormShow();
}

} // namespace qs480
