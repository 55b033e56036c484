#include "shell/ui/UZaroravevoeFirmWare.h"

#include <cstdio>

#include <QCloseEvent>
#include <QLabel>

#include "shell/AtomicFile.h"
#include "shell/Messages.h"
#include "shell/UComon.h"
#include "shell/ui/WindowStyle.h"
#include "text/ULanguage.h"

namespace qs480 {

TFZaroravevoeFirmWare::TFZaroravevoeFirmWare(Messages& messages, QWidget* parent)
    : QWidget(parent)
    , m_messages(messages)
{
    FormCreate();
}

void TFZaroravevoeFirmWare::FormCreate()
{
    setObjectName(QStringLiteral("FZaroravevoeFirmWare"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    applyWindowStyle(this);
    setFixedSize(694, 484);
    setWindowTitle(Window_Title);

    const TitleLabels title = makeTitleLabels(this);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    L_SW_Desc->setText(SW_Desc);
    L_SW_Desc->adjustSize();

    L_Name_Conf = new QLabel(this);
    L_Name_Conf->setObjectName(QStringLiteral("L_Name_Conf"));
    L_Name_Conf->move(87, 75);
    L_Name_Conf_L2 = new QLabel(this);
    L_Name_Conf_L2->setObjectName(QStringLiteral("L_Name_Conf_L2"));
    L_Name_Conf_L2->move(87, 88);

    Set_Lang();
}

void TFZaroravevoeFirmWare::Set_Lang()
{
    Show_Active_Configuration();
}

void TFZaroravevoeFirmWare::Show_Active_Configuration()
{
    const Comon& c = comon();
    if (c.projectOpen()) {
        L_Name_Conf->setText(Text(11));
        L_Name_Conf_L2->setText(c.Project_Name);
    } else {
        L_Name_Conf->setText(Text(9));
        L_Name_Conf_L2->setText(Text(10));
    }
    L_Name_Conf->adjustSize();
    L_Name_Conf_L2->adjustSize();
}

void TFZaroravevoeFirmWare::FormClose()
{
    try {
        Save_Setting(comon());
    } catch (const FileError& e) {
        // The program closes all the same; say why the settings were not kept.
        std::fprintf(stderr, "qs480: settings not saved: %s\n", e.what());
    }
}

void TFZaroravevoeFirmWare::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

} // namespace qs480
