/*
 * Edits the program's options across three tabs: language, connection and software settings. Each
 * showing copies the shared settings from comon() into the controls and working fields; only
 * Btn_OKClick writes them back, so Cancel leaves the saved settings unchanged. The language tab
 * shows the language list in pages of six clickable slots, and clicking one loads that text table
 * at once after a confirmation. The connection tab can run a Version_Check against the version
 * service and reports a newer release as a download link.
 */
#include "shell/ui/USoftOptions.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include "shell/Languages.h"
#include "shell/Maker.h"
#include "shell/Messages.h"
#include "shell/UComon.h"
#include "shell/Version_Check.h"
#include "shell/ui/WindowStyle.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

// Calls `action` when the watched label is clicked.
class Click_Filter : public QObject {
public:
    Click_Filter(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A left-button release runs the action and is consumed, so the label does nothing further
        // with it; every other event goes on to the normal handling.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

QString versionServiceAddress()
{
    return makerAddress(QStringLiteral("/home/download/GetversionSW.asp?nomesw=") + SW_Code);
}

} // namespace

TFSoftOptions::TFSoftOptions(Messages& messages, std::function<void()> changeLanguage, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_changeLanguage(std::move(changeLanguage))
    , m_versionCheck(new Version_Check(this))
    , m_versionUrl(versionServiceAddress())
{
    FormCreate();
}

void TFSoftOptions::FormCreate()
{
    setObjectName(QStringLiteral("FSoftOptions"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    applyWindowStyle(this);
    setFixedSize(509, 373);
    L_SW_Desc = makeTitleLabels(this).L_SW_Desc;

    PC_Options = new QTabWidget(this);
    PC_Options->setObjectName(QStringLiteral("PC_Options"));
    PC_Options->setGeometry(8, 69, 493, 250);
    // The tab pages start without a parent; addTab reparents them to the tab widget.
    TS_Language = new QWidget;
    TS_Language->setObjectName(QStringLiteral("TS_Language"));
    TS_Con_Options = new QWidget;
    TS_Con_Options->setObjectName(QStringLiteral("TS_Con_Options"));
    TS_Soft_Settings = new QWidget;
    TS_Soft_Settings->setObjectName(QStringLiteral("TS_Soft_Settings"));
    PC_Options->addTab(TS_Language, QString());
    PC_Options->addTab(TS_Con_Options, QString());
    PC_Options->addTab(TS_Soft_Settings, QString());

    const auto named = [](QWidget* w, const QString& name) {
        w->setObjectName(name);
        return w;
    };

    // Language tab: two columns of three slots, each a 48 x 48 flag with its name.
    L_Sel_Lang = static_cast<QLabel*>(named(new QLabel(TS_Language), QStringLiteral("L_Sel_Lang")));
    L_Sel_Lang->setGeometry(12, 8, 460, 18);
    for (int k = 0; k < 6; ++k) {
        // Slots 0 to 2 form the left column and 3 to 5 the right, 54 pixels apart: slot 4 sits at
        // x 244, y 86, with its name at x 300, y 101.
        const int x = k < 3 ? 12 : 244;
        const int y = 32 + (k % 3) * 54;
        I_L[k] = static_cast<QLabel*>(named(new QLabel(TS_Language), QStringLiteral("I_L%1").arg(k + 1)));
        I_L[k]->setGeometry(x, y, 48, 48);
        I_L[k]->setScaledContents(true);
        I_L[k]->setCursor(Qt::PointingHandCursor);
        L_L[k] = static_cast<QLabel*>(named(new QLabel(TS_Language), QStringLiteral("L_L%1").arg(k + 1)));
        L_L[k]->setGeometry(x + 56, y + 15, 170, 18);
        L_L[k]->setCursor(Qt::PointingHandCursor);
        // Both the flag and the name of a slot report the same 1-based slot, captured by value so
        // each lambda keeps its own k.
        for (QLabel* target : {I_L[k], L_L[k]})
            target->installEventFilter(new Click_Filter(target, [this, k] { LangClick(k + 1); }));
    }
    L_Page_Lang = static_cast<QLabel*>(named(new QLabel(TS_Language), QStringLiteral("L_Page_Lang")));
    L_Page_Lang->setGeometry(12, 198, 200, 18);
    Btn_Prev = static_cast<QPushButton*>(named(new QPushButton(TS_Language), QStringLiteral("Btn_Prev")));
    Btn_Prev->setGeometry(264, 192, 100, 26);
    Btn_Next = static_cast<QPushButton*>(named(new QPushButton(TS_Language), QStringLiteral("Btn_Next")));
    Btn_Next->setGeometry(372, 192, 100, 26);
    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });

    // Connection tab.
    CB_En_Con = static_cast<QCheckBox*>(named(new QCheckBox(TS_Con_Options), QStringLiteral("CB_En_Con")));
    CB_En_Con->setGeometry(12, 16, 460, 20);
    CB_Update = static_cast<QCheckBox*>(named(new QCheckBox(TS_Con_Options), QStringLiteral("CB_Update")));
    CB_Update->setGeometry(12, 44, 460, 20);
    Btn_Check_Update =
        static_cast<QPushButton*>(named(new QPushButton(TS_Con_Options), QStringLiteral("Btn_Check_Update")));
    Btn_Check_Update->setGeometry(12, 80, 200, 28);
    LL_Check_Update = static_cast<QLabel*>(named(new QLabel(TS_Con_Options), QStringLiteral("LL_Check_Update")));
    LL_Check_Update->setGeometry(12, 120, 460, 20);
    // Links are not opened by the label itself; the linkActivated handler opens them through the
    // desktop services.
    LL_Check_Update->setOpenExternalLinks(false);
    connect(LL_Check_Update, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    // The reply replaces the label text with either a download link or a note that the version is
    // current; the caption is HTML-escaped, because the label renders it as rich text.
    connect(m_versionCheck, &Version_Check::finished, this, [this](bool newer) {
        if (newer)
            LL_Check_Update->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                         .arg(makerAddress(Maker_Download_Path), Text(314).toHtmlEscaped()));
        else
            LL_Check_Update->setText(Text(315).toHtmlEscaped());
        LL_Check_Update->show();
        // The button is enabled again only if the update option is still on and checked, as it may
        // have been changed while the check ran.
        Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
    });

    // Settings tab.
    CB_Soft_Set_Jump_Table =
        static_cast<QCheckBox*>(named(new QCheckBox(TS_Soft_Settings), QStringLiteral("CB_Soft_Set_Jump_Table")));
    CB_Soft_Set_Jump_Table->setGeometry(12, 16, 460, 20);
    CB_DoubleClick_Auto_Size =
        static_cast<QCheckBox*>(named(new QCheckBox(TS_Soft_Settings), QStringLiteral("CB_DoubleClick_Auto_Size")));
    CB_DoubleClick_Auto_Size->setGeometry(12, 44, 460, 20);
    for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
        connect(box, &QCheckBox::clicked, this, &TFSoftOptions::Update_CheckBox);

    Btn_OK = static_cast<QPushButton*>(named(new QPushButton(this), QStringLiteral("Btn_OK")));
    Btn_OK->setGeometry(275, 333, 110, 28);
    Btn_Cancel = static_cast<QPushButton*>(named(new QPushButton(this), QStringLiteral("Btn_Cancel")));
    Btn_Cancel->setGeometry(391, 333, 110, 28);
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // This tab choice holds only until the first showing, because FormShow switches to the
    // language tab every time.
    PC_Options->setCurrentWidget(TS_Con_Options);
    Set_Lang();
}

void TFSoftOptions::Set_Lang()
{
    setWindowTitle(Text(300));
    L_SW_Desc->setText(Text(301));
    L_SW_Desc->adjustSize();
    PC_Options->setTabText(0, Text(302));
    PC_Options->setTabText(1, Text(303));
    PC_Options->setTabText(2, Text(319));
    // Until a language page is built the page label reads page 1 of 1; Update_Lang_Page replaces
    // it with the real counts.
    L_Page_Lang->setText(Text(305) + QStringLiteral("1") + Text(306) + QStringLiteral("1"));
    Btn_Prev->setText(Text(307));
    Btn_Next->setText(Text(308));
    CB_En_Con->setText(Text(309));
    CB_Update->setText(Text(310));
    Btn_Check_Update->setText(Text(311));
    CB_Soft_Set_Jump_Table->setText(Text(320));
    CB_DoubleClick_Auto_Size->setText(Text(321));
    Btn_OK->setText(Text(312));
    Btn_Cancel->setText(Text(313));
    Show_Selected_Language();
}

void TFSoftOptions::showEvent(QShowEvent* event)
{
    // FormShow runs before the base class shows the window, on every showing including spontaneous
    // ones, so the controls are already filled when first drawn.
    FormShow();
    QDialog::showEvent(event);
}

void TFSoftOptions::FormShow()
{
    const Comon& c = comon();
    // The language shown starts as the saved one and follows clicks on the language slots until OK
    // stores it.
    m_languageInUse = c.Current_Language;
    Create_Lang_List();
    // The previous check result is hidden, so each showing starts with no result.
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    CB_En_Con->setChecked(c.enable_internet);
    CB_Update->setChecked(c.enable_update);
    CB_Soft_Set_Jump_Table->setChecked(c.enable_jump_field_tables);
    CB_DoubleClick_Auto_Size->setChecked(c.Double_Click_Auto_Size);
    // The checkboxes are filled before Update_CheckBox, so the enabled states match the loaded
    // values.
    Update_CheckBox();
    Show_Selected_Language();
}

void TFSoftOptions::Create_Lang_List()
{
    m_languages = qs480::Create_Lang_List(comon().Language_Dir);
    // The language list is reloaded from the language directory on each call, always starting on
    // page 1.
    m_page = 1;
    Update_Lang_Page(m_page);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page)
{
    const Lang_Page page = qs480::Update_Lang_Page(m_languages, Num_Page);
    Show_Selected_Language();
    L_Page_Lang->setText(Text(305) + QString::number(Num_Page) + Text(306) + QString::number(page.pages));
    Btn_Prev->setVisible(page.showPrevious);
    Btn_Next->setVisible(page.showNext);
    for (int k = 0; k < 6; ++k) {
        const bool shown = k < page.shown;
        L_L[k]->setVisible(shown);
        // Each flag is hidden first and shown again only if its picture loads, so a slot with a
        // missing or unreadable flag shows just its name.
        I_L[k]->setVisible(false);
        if (!shown)
            continue;
        L_L[k]->setText(page.names[k]);
        const QString flag = Lang_Flag_Path(comon().Language_Dir, page.names[k]);
        // An empty path from Lang_Flag_Path gives a null pixmap without trying to load a file.
        const QPixmap picture = flag.isEmpty() ? QPixmap() : QPixmap(flag);
        I_L[k]->setPixmap(picture);
        I_L[k]->setVisible(!picture.isNull());
    }
}

void TFSoftOptions::Btn_NextClick(bool next)
{
    // The page count rounds up: if Languages_Per_Page is 6, 13 languages give (13 + 5) / 6 = 3
    // pages.
    const int pages = (static_cast<int>(m_languages.size()) + Languages_Per_Page - 1) / Languages_Per_Page;
    // The page stays within 1 and the page count; a click at either end redraws the same page.
    if (next && pages >= m_page + 1)
        ++m_page;
    else if (!next && m_page - 1 > 0)
        --m_page;
    Update_Lang_Page(m_page);
}

void TFSoftOptions::LangClick(int slot)
{
    // The slot is 1-based and counts within the current page: if Languages_Per_Page is 6, slot 3
    // on page 2 gives index (2 - 1) * 6 + 2 = 8.
    const int index = (m_page - 1) * Languages_Per_Page + (slot - 1);
    // A slot beyond the end of the list, or an empty list, does nothing.
    if (index < 0 || index >= m_languages.size())
        return;
    // The last four characters of the list entry are dropped to get the language name.
    const QString name = m_languages[index].chopped(4);
    // Declining the confirmation leaves the language and the text table unchanged.
    if (!m_messages.confirm(Text(316) + m_languageInUse + Text(317) + name + Text(318)))
        return;
    m_languageInUse = name;
    // The table follows the picked language at once; the saved language changes only with OK.
    QString language = name;
    Load_Language(Text_Table(), comon().Language_Dir, language);
    // With a callback, the caller refreshes the text of its windows; without one, only this dialog
    // refreshes its own text.
    if (m_changeLanguage)
        m_changeLanguage();
    else
        Set_Lang();
    Show_Selected_Language();
}

void TFSoftOptions::Update_CheckBox()
{
    // The update option can be used only while the connection is allowed.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    // The check button also stays disabled while a check is running, so a second request cannot
    // start before the first finishes.
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked() && !m_versionCheck->running());
}

void TFSoftOptions::Btn_Check_UpdateClick()
{
    // The service is asked only while the engineer allows the connection here.
    if (!CB_En_Con->isChecked())
        return;
    // The button stays disabled until the finished handler runs.
    Btn_Check_Update->setEnabled(false);
    m_versionCheck->start(m_versionUrl);
}

void TFSoftOptions::Btn_OKClick()
{
    Comon& c = comon();
    // Writing the settings only here means Cancel or closing the window discards them, although a
    // language picked in this dialog is already loaded into the text table.
    c.Current_Language = m_languageInUse;
    c.enable_internet = CB_En_Con->isChecked();
    c.enable_update = CB_Update->isChecked();
    c.enable_jump_field_tables = CB_Soft_Set_Jump_Table->isChecked();
    c.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    accept();
}

void TFSoftOptions::Show_Selected_Language()
{
    L_Sel_Lang->setText(Text(304) + m_languageInUse);
}

} // namespace qs480
