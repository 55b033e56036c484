/*
 * The device-update window. FormCreate builds a fixed 449-pixel-wide layout of four stacked panels
 * and calls Set_Lang for its texts. Each time the window is shown, FormShow reloads the address,
 * update choice and read-back setting from comon(). An event filter on the four octet fields turns
 * the dot key into a move to the next octet. Btn_UpdateClick pings the typed address and, only on
 * a reply, saves the settings to comon(), writes the updater's parameter file and passes the
 * updater's path to the program runner.
 */
#include "update/ui/UBoot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/AtomicFile.h"
#include "shell/Messages.h"
#include "shell/UComon.h"
#include "shell/ui/WindowStyle.h"
#include "text/ULanguage.h"
#include "update/Update_Parameters.h"

namespace qs480 {
namespace {

// Panel heights from top to bottom; their sum, 230, is the dialog's fixed height.
constexpr int Title_Height = 69;
constexpr int Address_Height = 49;
constexpr int Options_Height = 72;
constexpr int Buttons_Height = 40;

QWidget* panel(QWidget* parent, const char* name, int top, int height)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    // Each panel spans the dialog's full width at `top`, so the panels stack without gaps when
    // each top is the sum of the heights above it.
    p->setGeometry(0, top, 449, height);
    return p;
}

} // namespace

TFBoot::TFBoot(Messages& messages, Program_Runner runProgram, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_runProgram(std::move(runProgram))
{
    FormCreate();
}

void TFBoot::FormCreate()
{
    setObjectName(QStringLiteral("FBoot"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    applyWindowStyle(this, 11, true);
    setFixedSize(449, Title_Height + Address_Height + Options_Height + Buttons_Height);
    L_SW_Desc = makeTitleLabels(this).L_SW_Desc;

    P_IP_Address = panel(this, "P_IP_Address", Title_Height, Address_Height);
    L_IP_Address = new QLabel(P_IP_Address);
    L_IP_Address->setObjectName(QStringLiteral("L_IP_Address"));
    L_IP_Address->move(16, 4);
    // The octet fields are 56 pixels apart and 41 wide, which leaves room between them for the dot
    // labels at 83, 139 and 193.
    const int octetX[4] = {35, 91, 147, 203};
    for (int i = 0; i < 4; ++i) {
        E_IP[i] = new QLineEdit(QStringLiteral("0"), P_IP_Address);
        E_IP[i]->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        E_IP[i]->setGeometry(octetX[i], 23, 41, 21);
        // The filter lets eventFilter see a typed dot before the field does.
        E_IP[i]->installEventFilter(this);
    }
    for (int x : {83, 139, 193}) {
        auto* dot = new QLabel(QStringLiteral("."), P_IP_Address);
        dot->move(x, 26);
    }

    P_Options = panel(this, "P_Options", Title_Height + Address_Height, Options_Height);
    L_Update_Option = new QLabel(P_Options);
    L_Update_Option->setObjectName(QStringLiteral("L_Update_Option"));
    L_Update_Option->move(16, 4);
    CB_Update_Options = new QComboBox(P_Options);  // a fixed list: no typing
    CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
    CB_Update_Options->setGeometry(35, 23, 382, 22);
    // Three empty items, so Set_Lang can fill their texts by index. Their order matches
    // Update_Choice, which Btn_UpdateClick relies on when it casts the index.
    CB_Update_Options->addItems({QString(), QString(), QString()});
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    CB_Update_Option_Read_Back->move(16, 50);

    QWidget* buttons = panel(this, "P_Buttons", Title_Height + Address_Height + Options_Height, Buttons_Height);
    Btn_Cancel = new QPushButton(buttons);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(16, 6, 110, 28);
    // With auto-default off, focus alone does not make either button the dialog's default.
    Btn_Cancel->setAutoDefault(false);
    Btn_Update = new QPushButton(buttons);
    Btn_Update->setObjectName(QStringLiteral("Btn_Update"));
    Btn_Update->setGeometry(132, 6, 228, 28);
    Btn_Update->setAutoDefault(false);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);

    setTabOrder(E_IP[0], E_IP[1]);
    setTabOrder(E_IP[1], E_IP[2]);
    setTabOrder(E_IP[2], E_IP[3]);
    setTabOrder(E_IP[3], CB_Update_Options);
    setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
    setTabOrder(CB_Update_Option_Read_Back, Btn_Cancel);
    setTabOrder(Btn_Cancel, Btn_Update);
    // Called here so the window has its texts before the first show.
    Set_Lang();
}

void TFBoot::Set_Lang()
{
    setWindowTitle(Text(1202));
    L_SW_Desc->setText(Text(1203));
    L_SW_Desc->adjustSize();
    L_IP_Address->setText(Text(1206));
    L_IP_Address->adjustSize();
    for (int i = 0; i < 4; ++i)
        E_IP[i]->setToolTip(Text(1221 + i));
    L_Update_Option->setText(Text(1214));
    L_Update_Option->adjustSize();
    for (int i = 0; i < 3; ++i)
        CB_Update_Options->setItemText(i, Text(1215 + i));
    CB_Update_Options->setToolTip(Text(1232));
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Option_Read_Back->setText(Text(1218));
    CB_Update_Option_Read_Back->setToolTip(Text(1233));
    CB_Update_Option_Read_Back->adjustSize();
    Btn_Cancel->setText(Text(1219));
    Btn_Cancel->setToolTip(Text(1234));
    Btn_Update->setText(Text(1220));
    Btn_Update->setToolTip(Text(1235));
}

void TFBoot::showEvent(QShowEvent* event)
{
    // FormShow runs before the base handler, so the fields are filled by the time the window
    // appears.
    FormShow();
    QDialog::showEvent(event);
}

void TFBoot::FormShow()
{
    const Comon& c = comon();
    // Set_Lang resets the choice to the first item, so the stored choice must be applied after it,
    // not before.
    Set_Lang();
    std::array<QString, 4> octets;
    // An empty or unsplittable stored address leaves the fields as they were, which is "0" in each
    // on the first show.
    if (!c.Device_IP.isEmpty() && Split_IP_Address(c.Device_IP, octets)) {
        for (int i = 0; i < 4; ++i)
            E_IP[i]->setText(octets[static_cast<std::size_t>(i)]);
    }
    // A stored choice outside 0 to 2 is clamped, so 5 shows the third item.
    CB_Update_Options->setCurrentIndex(std::clamp(c.Update_Option, 0, 2));
    CB_Update_Option_Read_Back->setChecked(c.Read_Back);
    E_IP[0]->setFocus();
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event)
{
    // The dot rule: a dot never enters an octet; it moves to the next octet, and is
    // only swallowed in the fourth.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
        for (int i = 0; i < 4; ++i) {
            if (watched != E_IP[i])
                continue;
            // A disabled next octet keeps the focus where it is; the dot is swallowed either way.
            if (i < 3 && E_IP[i + 1]->isEnabled())
                E_IP[i + 1]->setFocus();
            return true;
        }
    }
    // Every other key and event is handled as usual.
    return QDialog::eventFilter(watched, event);
}

QString TFBoot::Typed_Address() const
{
    // Example: "192", "168", "" and "10" give "192.168..10", which resolve rejects as a
    // digits-and-dots text, so no request is sent and ping_res stays 0.
    return E_IP[0]->text() + QLatin1Char('.') + E_IP[1]->text() + QLatin1Char('.') + E_IP[2]->text()
        + QLatin1Char('.') + E_IP[3]->text();
}

bool TFBoot::Send_Ping()
{
    const Ping_Outcome outcome =
        qs480::Send_Ping(Typed_Address(), [] { QApplication::processEvents(); }, m_echoFactory);
    ping_res = outcome.ping_res;
    return outcome.reachable;
}

void TFBoot::Btn_UpdateClick()
{
    // The button stays disabled while the check runs, so a click made meanwhile
    // cannot start a second check.
    Btn_Update->setEnabled(false);
    const bool answered = Send_Ping();
    Btn_Update->setEnabled(true);
    if (!answered) {
        // ping_res 2 means the last request went unanswered and gives a warning; otherwise, as
        // when no client could be made, an error is shown.
        if (ping_res == 2)
            m_messages.warning(1236);
        else
            m_messages.error(1237);
        return;
    }
    // Settings are stored only after a reply, so a failed check keeps the previous address and
    // choices.
    Comon& c = comon();
    c.Device_IP = Typed_Address();
    c.Update_Option = CB_Update_Options->currentIndex();
    c.Read_Back = CB_Update_Option_Read_Back->isChecked();

    Update_Request request;
    for (int i = 0; i < 4; ++i)
        request.octets[static_cast<std::size_t>(i)] = E_IP[i]->text();
    // The combo index doubles as the Update_Choice value.
    request.choice = static_cast<Update_Choice>(c.Update_Option);
    request.readBack = c.Read_Back;
    request.masterDir = c.Master_Dir;
    request.projectDir = c.Project_Dir;
    try {
        Write_Update_Parameter_File(c.Program_Dir, request);
    } catch (const FileError& e) {
        // On a write error the message is shown and the updater is not started.
        m_messages.error(e.message());
        return;
    }
    // An empty runner starts nothing, but the parameter file has still been written.
    if (m_runProgram)
        m_runProgram(Updater_Program_Path(c.Program_Dir));
}

} // namespace qs480
