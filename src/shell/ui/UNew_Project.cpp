/*
 * Asks for a new configuration name and creates its project folder. FormCreate builds the fixed
 * layout and wiring and Set_Lang fills in the text; every showing started by the program clears
 * the name field and focuses it. Btn_OKClick creates the folder through Create_Project_Folder;
 * Enter in the field leads there as well. On failure the error is shown and the dialog stays open,
 * and on success it closes accepted.
 */
#include "shell/ui/UNew_Project.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "shell/Messages.h"
#include "shell/Projects.h"
#include "shell/UComon.h"
#include "shell/ui/PictureButton.h"
#include "shell/ui/WindowStyle.h"
#include "text/ULanguage.h"

namespace qs480 {

TFNew_Project::TFNew_Project(Messages& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
{
    FormCreate();
}

void TFNew_Project::FormCreate()
{
    setObjectName(QStringLiteral("FNew_Project"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    applyWindowStyle(this);
    // The layout uses fixed coordinates up to 331 by 162, so the size is fixed to match.
    setFixedSize(331, 162);

    const TitleLabels title = makeTitleLabels(this);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    makeSeparator(this, QRect(0, 64, 331, 2));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 72, 299, 16);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    E_New_Proj->setGeometry(16, 89, 299, 22);

    makeSeparator(this, QRect(0, 120, 331, 2));
    // The OK and Cancel buttons are 92 wide with a 6-pixel gap, and Cancel ends 10 pixels from the
    // right edge.
    Btn_OK = makePictureButton(this, "Btn_OK", Picture::OK, QRect(131, 127, 92, 30));
    Btn_Cancel = makePictureButton(this, "Btn_Cancel", Picture::Cancel, QRect(229, 127, 92, 30));

    // Enter in the name field confirms; the buttons are no default buttons, so the
    // dialog does not press one a second time.
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The text is set once here; callers run Set_Lang again to follow a change of language.
    Set_Lang();
}

void TFNew_Project::Set_Lang()
{
    setWindowTitle(Text(100));
    L_SW_Desc->setText(Text(101));
    L_SW_Desc->adjustSize();
    Label1->setText(Text(102));
    E_New_Proj->setToolTip(Text(108));
    Btn_OK->setText(Text(103));
    Btn_OK->setToolTip(Text(109));
    Btn_Cancel->setText(Text(104));
    Btn_Cancel->setToolTip(Text(110));
}

void TFNew_Project::FormShow()
{
    // Clearing happens only on each showing, so after an error the text typed stays in the field
    // until the dialog is shown again.
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showings caused by the window system, such as restoring a minimized window, are spontaneous
    // and leave the typed name alone.
    if (!event->spontaneous())
        FormShow();
}

void TFNew_Project::Btn_OKClick()
{
    // A returned value means the folder was not created, and the value is handed to the error
    // message; an empty optional means success.
    if (const std::optional<int> error = Create_Project_Folder(comon(), E_New_Proj->text())) {
        m_messages.error(*error);
        return;
    }
    accept();
}

} // namespace qs480
