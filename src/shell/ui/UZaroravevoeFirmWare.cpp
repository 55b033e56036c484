/*
 * Builds the main window from the Buttons table and sends every button click through Btn_Click.
 * Set_Lang pairs captions and tooltips with buttons by position, so m_buttons must keep the order
 * of Buttons. New, Open, Close and Opz are handled here; other buttons run actions attached with
 * setStepAction, and all of those except Btn_Info are refused while no project is open. A single
 * timer drives the version check: the first check comes 60 s after start, later ones two hours
 * after each answer, and it runs only while both internet and update options are on. Dialogs and
 * web links go through replaceable function objects, by default exec and QDesktopServices.
 */
#include "shell/ui/UZaroravevoeFirmWare.h"

#include <cstdio>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "shell/AtomicFile.h"
#include "shell/Maker.h"
#include "shell/Messages.h"
#include "shell/Projects.h"
#include "shell/UComon.h"
#include "shell/ui/PictureButton.h"
#include "shell/ui/UNew_Project.h"
#include "shell/ui/UOpenConf.h"
#include "shell/ui/WindowStyle.h"
#include "shell/ui/WorkingIndicator.h"
#include "text/ULanguage.h"

namespace qs480 {
namespace {

// Used only until the first answer; Show_Version_Answer then switches the timer to the 7200000 ms
// interval for every later check.
constexpr int First_Update_Check_Ms = 60000;
constexpr int Next_Update_Check_Ms = 7200000;
// The window height (332 + 152 = 484) and the separator line (332 + 51 = 383) are derived from
// this, so they move with the bottom row.
constexpr int Btn_CreateBin_Top = 332;

// One row of the button table: object name, picture, top-left corner and text-table indices for
// caption and tooltip.
struct Button_Place {
    const char* name;
    Picture picture;
    int left, top;
    int caption;  // text index; -1: none
    int hint;     // text index; -1: none
    // True for the 50x50 picture-only buttons at the top right, which get a tooltip but never a
    // caption; false for the 170x36 step buttons.
    bool service;
};

// The buttons in the order of the steps, then the three service buttons.
constexpr Button_Place Buttons[] = {
    {"Btn_New", Picture::New_Configuration, 80, 112, 15, 22, false},
    {"Btn_Open", Picture::Open_Configuration, 258, 112, 16, 23, false},
    {"Btn_Prm_Gen", Picture::Communication, 80, 156, 20, 24, false},
    {"Btn_EtherCAT_Set_Group", Picture::EtherCAT_Group, 80, 200, 79, 80, false},
    {"Btn_EtherCAT_Set_Access", Picture::EtherCAT_Access, 258, 200, 21, 25, false},
    {"Btn_OPC_UA_Server_Access", Picture::OPC_UA_Server, 80, 244, 71, 72, false},
    {"Btn_EtherCAT_ESI_File", Picture::ESI_File, 80, 288, -1, -1, false},
    {"Btn_CreateBin", Picture::Update_Device, 80, Btn_CreateBin_Top, 17, 26, false},
    {"Btn_Info", Picture::Information, 516, 8, -1, 12, true},
    {"Btn_Opz", Picture::Options, 574, 8, -1, 13, true},
    {"Btn_Close", Picture::Close, 632, 8, -1, 14, true},
};

// Caption of the one step whose caption index is -1; it is not in the text table, so it reads the
// same in every language.
const QString ESI_Caption = QStringLiteral("EtherCAT ESI File");

// True only for a step that needs a project: a non-service entry other than Btn_New and Btn_Open.
// For example, "Btn_Prm_Gen" gives true and "Btn_Opz" gives false.
bool isStepWithProject(const QString& name)
{
    for (const Button_Place& b : Buttons) {
        if (name == QLatin1String(b.name))
            return !b.service && name != QLatin1String("Btn_New") && name != QLatin1String("Btn_Open");
    }
    // Reached by a name that matches no entry of the table.
    return false;
}

} // namespace

// The two defaults can be replaced with setModalRunner and setUrlOpener so that no real dialog or
// browser is needed.
TFZaroravevoeFirmWare::TFZaroravevoeFirmWare(Messages& messages, QWidget* parent)
    : QWidget(parent)
    , m_messages(messages)
    , m_runModal([](QDialog& dialog) { return dialog.exec(); })
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    FormCreate();
    // The project dialogs follow the main window, which built the text table.
    m_newProject = new TFNew_Project(m_messages, this);
    m_openConf = new TFOpenConf(this);
}

TFZaroravevoeFirmWare::~TFZaroravevoeFirmWare() = default;

// The label has no text yet, so callers call adjustSize after setting it; bold means Verdana 8 pt
// bold, and grey is set through a style sheet.
QLabel* TFZaroravevoeFirmWare::makeLabel(const char* name, int left, int top, bool grey, bool bold)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    if (bold)
        label->setFont(verdana(8, false, true));
    if (grey)
        label->setStyleSheet(QStringLiteral("color: grey;"));
    return label;
}

void TFZaroravevoeFirmWare::FormCreate()
{
    setObjectName(QStringLiteral("FZaroravevoeFirmWare"));
    // CustomizeWindowHint drops the default decorations, so only the title, the system menu and
    // the close button remain.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    applyWindowStyle(this);
    setFixedSize(694, Btn_CreateBin_Top + 152);
    setWindowTitle(Window_Title);
    // Centring uses the fixed size set just above; with no primary screen the window keeps its
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    const TitleLabels title = makeTitleLabels(this);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    L_SW_Desc->setText(SW_Desc);
    L_SW_Desc->adjustSize();

    L_Begin = makeLabel("L_Begin", 16, 84, true, true);
    auto* Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(80, 70, 348, 36);
    Shape2->setStyleSheet(QStringLiteral("QFrame#Shape2 { border: 1px solid silver; }"));
    L_Name_Conf = makeLabel("L_Name_Conf", 87, 75, false, false);
    L_Name_Conf_L2 = makeLabel("L_Name_Conf_L2", 87, 88, false, false);

    // Hidden until a check reports a newer version; clicks go to LL_UpdateLinkClick rather than
    // being opened by Qt, so they pass through the replaceable URL opener.
    LL_Update = makeLabel("LL_Update", 208, 19, false, false);
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LL_Update->setOpenExternalLinks(false);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, &TFZaroravevoeFirmWare::LL_UpdateLinkClick);

    // Step n sits at y = 128 + 44(n − 1), so step 6 is at 348 and step 8 at 436; all eight exist
    // so that text indices 1 to 8 stay aligned.
    for (int n = 1; n <= 8; ++n) {
        const QByteArray name = "L_Step_" + QByteArray::number(n);
        QLabel* step = makeLabel(name.constData(), 16, 128 + 44 * (n - 1), true, true);
        step->setVisible(n <= 6);  // steps 7 and 8 belong to other gateway models
        L_Step.push_back(step);
    }

    for (const Button_Place& b : Buttons) {
        QPushButton* button = b.service
            ? makePictureOnlyButton(this, b.name, b.picture, QRect(b.left, b.top, 50, 50))
            : makePictureButton(this, b.name, b.picture, QRect(b.left, b.top, 170, 36));
        // The button passes itself so that Btn_Click can tell the buttons apart by object name.
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
        m_buttons.push_back(button);
    }

    L_Vexlin = makeLabel("L_Vexlin", 565, 348, true, true);
    L_Vexlin->setText(Maker_Host);
    L_Vexlin->adjustSize();
    L_Vexlin->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so the click is caught in eventFilter.
    L_Vexlin->installEventFilter(this);

    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(10, Btn_CreateBin_Top + 51, 674, 1);
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: grey; }"));

    m_timerUpdate = new QTimer(this);
    m_timerUpdate->setObjectName(QStringLiteral("Timer_Update"));
    // Only sets the interval; Apply_Update_Timer decides from the options whether the timer
    // starts.
    m_timerUpdate->setInterval(First_Update_Check_Ms);
    connect(m_timerUpdate, &QTimer::timeout, this, &TFZaroravevoeFirmWare::Timer_UpdateTimer);
    Apply_Update_Timer();

    // Texts come last, after every label and button they fill exists.
    Set_Lang();
}

void TFZaroravevoeFirmWare::Set_Lang()
{
    // L_Begin takes index 0 and L_Step[i] takes index i + 1.
    L_Begin->setText(Text(0));
    for (std::size_t i = 0; i < L_Step.size(); ++i)
        L_Step[i]->setText(Text(static_cast<int>(i) + 1));
    for (std::size_t i = 0; i < std::size(Buttons); ++i) {
        const Button_Place& b = Buttons[i];
        QPushButton* button = m_buttons[i];
        if (!b.service)
            button->setText(b.caption >= 0 ? Text(b.caption) : ESI_Caption);
        // A hint of -1 clears the tooltip instead of keeping an old one.
        button->setToolTip(b.hint >= 0 ? Text(b.hint) : QString());
    }
    for (QLabel* label : L_Step)
        label->adjustSize();
    L_Begin->adjustSize();
    // The link is rebuilt only while shown, which is why Show_Version_Answer shows it before
    // calling Set_Lang. The address and caption are HTML-escaped because the label renders rich
    // text.
    if (LL_Update->isVisibleTo(this)) {
        LL_Update->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(makerAddress(Maker_Download_Path).toHtmlEscaped(), Text(19).toHtmlEscaped()));
        LL_Update->adjustSize();
    }
    // The configuration texts also depend on the language, so they are redone on every change.
    Show_Active_Configuration();
}

// With a project open it shows a heading and the project name; otherwise it shows two placeholder
// texts on the same labels.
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

// The main window goes first, then the new-project and open dialogs, then the listeners in the
// order they were added.
void TFZaroravevoeFirmWare::Change_Language()
{
    Set_Lang();
    m_newProject->Set_Lang();
    m_openConf->Set_Lang();
    for (const auto& setLang : m_languageListeners)
        setLang();
}

// New, Open, Close and Opz are decided in Btn_Click before any lookup, so actions for them are
// refused; registering the same name again replaces the earlier action.
bool TFZaroravevoeFirmWare::setStepAction(const QString& buttonObjectName, std::function<void()> action)
{
    if (buttonObjectName != QLatin1String("Btn_Info") && !isStepWithProject(buttonObjectName))
        return false;
    m_actions[buttonObjectName] = std::move(action);
    return true;
}

void TFZaroravevoeFirmWare::setOptionsDialog(std::function<bool()> showOptions)
{
    m_showOptions = std::move(showOptions);
}

void TFZaroravevoeFirmWare::setVersionCheck(std::function<void(Version_Answer)> check)
{
    m_versionCheck = std::move(check);
}

void TFZaroravevoeFirmWare::addLanguageListener(std::function<void()> setLang)
{
    m_languageListeners.push_back(std::move(setLang));
}

void TFZaroravevoeFirmWare::setModalRunner(Modal_Runner runner)
{
    m_runModal = std::move(runner);
}

void TFZaroravevoeFirmWare::setUrlOpener(Url_Opener opener)
{
    m_openUrl = std::move(opener);
}

void TFZaroravevoeFirmWare::setStartProgramTimeout(int ms)
{
    m_startProgramTimeout = ms;
}

// The order of the tests matters: the four built-in buttons work without a project, and only after
// them is the open-project rule applied.
void TFZaroravevoeFirmWare::Btn_Click(QAbstractButton* button)
{
    const QString name = button->objectName();
    if (name == QLatin1String("Btn_New"))
        return Create_New_Project();
    if (name == QLatin1String("Btn_Open"))
        return Open_Project();
    if (name == QLatin1String("Btn_Close")) {
        close();
        return;
    }
    if (name == QLatin1String("Btn_Opz")) {
        // Nothing is saved when no options dialog is attached or when it was cancelled.
        if (m_showOptions && m_showOptions()) {
            try {
                // A failed save is reported, but the timer still follows the new options.
                Save_Setting(comon());
            } catch (const FileError& e) {
                m_messages.error(e.message());
            }
            Apply_Update_Timer();
        }
        return;
    }
    if (name != QLatin1String("Btn_Info") && !comon().projectOpen()) {
        m_messages.error(18);
        return;
    }
    const auto action = m_actions.find(name);
    // A button with no action, or with an empty one, does nothing.
    if (action != m_actions.end() && action->second)
        action->second();
}

void TFZaroravevoeFirmWare::Create_New_Project()
{
    // The shown configuration is refreshed only when the dialog is accepted.
    if (m_runModal(*m_newProject) == QDialog::Accepted)
        Show_Active_Configuration();
}

void TFZaroravevoeFirmWare::Open_Project()
{
    // On acceptance, the name chosen in the open dialog becomes the active project.
    if (m_runModal(*m_openConf) != QDialog::Accepted)
        return;
    Set_Active_Project(comon(), m_openConf->Name_Conf());
    Show_Active_Configuration();
}

// An active timer is left alone, so turning options on again does not reset a countdown already
// under way.
void TFZaroravevoeFirmWare::Apply_Update_Timer()
{
    const Comon& c = comon();
    if (c.enable_internet && c.enable_update) {
        if (!m_timerUpdate->isActive())
            m_timerUpdate->start();  // keeps the interval it has (60 s only until the first check)
    } else {
        m_timerUpdate->stop();
    }
}

void TFZaroravevoeFirmWare::Timer_UpdateTimer()
{
    // Stopped while the answer is awaited, so a slow asynchronous check is not overlapped by
    // another; Show_Version_Answer restarts it.
    m_timerUpdate->stop();
    // With no check attached, the window behaves as if no newer version exists and hides the link.
    if (m_versionCheck)
        m_versionCheck([this](bool newer) { Show_Version_Answer(newer); });
    else
        Show_Version_Answer(false);
}

void TFZaroravevoeFirmWare::Show_Version_Answer(bool newer)
{
    if (newer) {
        LL_Update->show();
        Set_Lang();  // sets the link's text
    } else {
        LL_Update->hide();
    }
    // Every later check waits two hours, whether the answer was yes or no.
    m_timerUpdate->setInterval(Next_Update_Check_Ms);
    Apply_Update_Timer();  // the options may have changed while the answer was awaited
}

void TFZaroravevoeFirmWare::LL_UpdateLinkClick(const QString& link)
{
    m_openUrl(QUrl(link));
}

void TFZaroravevoeFirmWare::L_VexlinClick()
{
    m_openUrl(QUrl(makerAddress(Maker_Home_Path)));
}

Program_End TFZaroravevoeFirmWare::Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo)
{
    // No version check may run in the middle of the wait.
    const bool timerWasActive = m_timerUpdate->isActive();
    m_timerUpdate->stop();
    // While this call waits, the timer is stopped, so no version answer can reach the window.
    const Program_End end = Start_Program_Waiting(this, NomeSW, Parameter, tipo, m_startProgramTimeout);
    // Restarted only if it was running before; start() begins a full new interval.
    if (timerWasActive)
        m_timerUpdate->start();
    return end;
}

// A left-button release on L_Vexlin opens the home address and is consumed; every other event
// takes the default path.
bool TFZaroravevoeFirmWare::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == L_Vexlin && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        L_VexlinClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The error is printed to stderr instead of a message box because the window is closing.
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
    // The close is accepted even when saving failed.
    event->accept();
}

} // namespace qs480
