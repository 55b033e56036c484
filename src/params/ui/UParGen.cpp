/*
 * The communication-parameter dialog for ParGen.xml. FormCreate builds the title, the panel group
 * and the buttons, then the four panels, whose controls are registered by ParGenItem in m_edits or
 * m_checks and by text ids in m_captions, so Set_Lang can fill every caption and tip in one pass.
 * Each time the program shows the dialog, FormShow reads the file into the fields. OK runs
 * Controllo_Dati on fieldValues, writes the file and closes only after both succeed. An event
 * filter on the octet and digit fields and on the group's viewport moves the focus on a dot, keeps
 * letters out of digit fields and turns the wheel into line scrolling.
 */
#include "params/ui/UParGen.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "params/ui/CollapsiblePanel.h"
#include "shell/AtomicFile.h"
#include "shell/Messages.h"
#include "shell/ProjectXml.h"
#include "shell/UComon.h"
#include "shell/ui/WindowStyle.h"
#include "text/ULanguage.h"

namespace qs480 {

namespace {

constexpr int Title_Height = 69;
constexpr int Buttons_Height = 40;
constexpr int Label_Left = 14;
constexpr int Field_Left = 191;
constexpr int Field_Width = 238;
constexpr int Field_Height = 21;
constexpr int Check_Width = 415;
constexpr int Check_Height = 17;
// Octet fields are 61 pixels apart, 55 wide plus a 6-pixel gap holding the dot.
constexpr std::array<int, 4> Octet_Left{191, 252, 313, 374};
// Each dot sits just right of a field: 191 + 55 = 246, so the first dot is at 247.
constexpr std::array<int, 3> Dot_Left{247, 308, 369};
constexpr int Octet_Width = 55;
constexpr int Panel_Bottom_Margin = 12;

// Applied with setMaxLength, so typing stops at this many characters.
constexpr int Device_Name_Length = 31;
constexpr int Slave_Name_Length = 15;

ParGenItem nextItem(ParGenItem item, int step)
{
    // Relies on the enum's order: Primary_DNS1 stepped by 2 is Primary_DNS3, so each octet row
    // needs four consecutive items.
    return parGenItem(indexOf(item) + static_cast<std::size_t>(step));
}

bool canTakeFocus(const QWidget* w)
{
    // A disabled field, such as a greyed gateway octet, cannot take the focus a dot would move to
    // it.
    return w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

} // namespace

TFParGen::TFParGen(Messages& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
{
    FormCreate();
}

void TFParGen::FormCreate()
{
    setObjectName(QStringLiteral("FParGen"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    applyWindowStyle(this, 11, true);
    // Minimum and maximum width are equal, so only the height can be changed by the user.
    setMinimumWidth(Client_Width);
    setMaximumWidth(Client_Width);
    resize(Client_Width, Client_Height);

    // Installed on the dialog before the panels are built: buildTitlePanel and buildButtonPanel
    // add themselves through layout(), and the order of these calls is the order top to bottom.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTitlePanel();
    CPG = new CategoryPanelGroup(this);
    CPG->setObjectName(QStringLiteral("CPG"));
    // The wheel reaches the viewport, not the scroll area, so that is where the filter goes.
    CPG->viewport()->installEventFilter(this);
    layout->addWidget(CPG, 1);
    buildButtonPanel();

    // Must come before Move_GroupBoxs, which needs the panels and their last controls, and before
    // Set_Lang, which needs m_captions filled.
    Order_TAB_Panels();
    Move_GroupBoxs();
    Set_Lang();
}

void TFParGen::buildTitlePanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("P_Title"));
    panel->setFixedHeight(Title_Height);
    const TitleLabels title = makeTitleLabels(panel);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    L_SW_Desc->setFont(verdana(11, true, true));
    layout()->addWidget(panel);
}

void TFParGen::buildButtonPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("P_Buttons"));
    panel->setFixedHeight(Buttons_Height);
    Btn_OK = new QPushButton(panel);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    // 6 + 28 + 6 fills the 40-pixel button panel.
    Btn_OK->setGeometry(217, 6, 110, 28);
    // With auto-default off, neither button becomes the dialog's default, so Enter in a field does
    // not press OK or Cancel.
    Btn_OK->setAutoDefault(false);
    Btn_Cancel = new QPushButton(panel);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setGeometry(335, 6, 110, 28);
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    // Cancel closes without writing anything.
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each entry holds a control, its text id and its tip id, with -1 for none.
    m_captions.push_back({Btn_OK, 402, 404});
    m_captions.push_back({Btn_Cancel, 403, 405});
    layout()->addWidget(panel);
}

// The four panels, top to bottom, with their captions; their controls follow in
// tab order.
void TFParGen::Order_TAB_Panels()
{
    // Panels are stacked in the order added, and since Qt's default tab order follows creation,
    // the controls built next keep the panels' order for Tab.
    CP_Ethernet_Connection = CPG->addPanel(QStringLiteral("CP_Ethernet_Connection"));
    CP_EtherCAT_Slave = CPG->addPanel(QStringLiteral("CP_EtherCAT_Slave"));
    CP_OPC_UA_Server = CPG->addPanel(QStringLiteral("CP_OPC_UA_Server"));
    CP_NTP = CPG->addPanel(QStringLiteral("CP_NTP"));
    CP_Ethernet_Connection->setCaption(QStringLiteral("1. ") + Text(1544));
    CP_EtherCAT_Slave->setCaption(QStringLiteral("2. ") + Text(406));
    CP_OPC_UA_Server->setCaption(QStringLiteral("3. ") + Text(1368));
    CP_NTP->setCaption(QStringLiteral("4. ") + Text(1315));
    buildEthernetConnection(CP_Ethernet_Connection->body());
    buildEtherCATSlave(CP_EtherCAT_Slave->body());
    buildOPCUAServer(CP_OPC_UA_Server->body());
    buildNTP(CP_NTP->body());
}

QLabel* TFParGen::addLabel(QWidget* body, const char* name, int top, int text)
{
    auto* label = new QLabel(body);
    label->setObjectName(QString::fromLatin1(name));
    label->move(Label_Left, top);
    // A label has text only, never a tip.
    m_captions.push_back({label, text, -1});
    return label;
}

QLineEdit* TFParGen::addEdit(QWidget* body, const char* name, QRect geometry, int hint, ParGenItem item)
{
    auto* edit = new QLineEdit(body);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    m_captions.push_back({edit, -1, hint});
    // Indexed by parameter, so fieldValues and showValues map each field to its parameter without
    // a separate table.
    m_edits[indexOf(item)] = edit;
    return edit;
}

QCheckBox* TFParGen::addCheck(QWidget* body, const char* name, QRect geometry, int text, int hint, ParGenItem item)
{
    auto* check = new QCheckBox(body);
    check->setObjectName(QString::fromLatin1(name));
    check->setGeometry(geometry);
    m_captions.push_back({check, text, hint});
    m_checks[indexOf(item)] = check;
    return check;
}

// Four octet fields `prefix`1 to `prefix`4 with a "." between them; hints and
// parameters follow on from the first ones.
std::array<QLineEdit*, 4> TFParGen::addOctetRow(QWidget* body, const QString& prefix, int top, int firstHint,
                                                 ParGenItem firstItem)
{
    std::array<QLineEdit*, 4> row{};
    for (int i = 0; i < 4; ++i) {
        // "E_OPC_UA_Server_IP" with i = 0 gives "E_OPC_UA_Server_IP1"; the Latin-1 bytes live in
        // name while addEdit copies them.
        const QByteArray name = (prefix + QString::number(i + 1)).toLatin1();
        // Tips and parameters advance with i, so the primary DNS row takes tips 1554 to 1557 and
        // Primary_DNS1 to Primary_DNS4.
        row[i] = addEdit(body, name.constData(), QRect(Octet_Left[i], top, Octet_Width, Field_Height),
                         firstHint + i, nextItem(firstItem, i));
        // Needed for the dot rule in KeyPress.
        row[i]->installEventFilter(this);
    }
    for (int left : Dot_Left) {
        auto* dot = new QLabel(QStringLiteral("."), body);
        // Placed 3 pixels below the fields' top, the same offset the row labels use.
        dot->move(left, top + 3);
    }
    return row;
}

void TFParGen::setDotChain(const std::vector<QLineEdit*>& chain)
{
    // Each field points to the next one and the last to nullptr; if a field were in two chains,
    // the later call would win.
    for (std::size_t i = 0; i < chain.size(); ++i)
        m_dotNext[chain[i]] = i + 1 < chain.size() ? chain[i + 1] : nullptr;
}

void TFParGen::buildEthernetConnection(QWidget* body)
{
    addLabel(body, "L_EthConn_Device_Name", 12, 1545);
    addEdit(body, "E_EthConn_Device_Name", QRect(Field_Left, 9, Field_Width, Field_Height), 1546,
            ParGenItem::Eth_Conn_Device_Name)
        ->setMaxLength(Device_Name_Length);
    CB_EthConn_En_DHCP_Cable = addCheck(body, "CB_EthConn_En_DHCP_Cable", QRect(Label_Left, 40, Check_Width, Check_Height),
                                        1547, 1548, ParGenItem::Eth_Conn_DHCP_Cable);
    CB_EthConn_En_DHCP_WiFi = addCheck(body, "CB_EthConn_En_DHCP_WiFi", QRect(Label_Left, 68, Check_Width, Check_Height),
                                       1549, 1550, ParGenItem::Eth_Conn_DHCP_WiFi);
    addCheck(body, "CB_EthConn_Enable_DNS", QRect(Label_Left, 96, Check_Width, Check_Height), 1551, 1552,
             ParGenItem::Eth_Conn_Enable_DNS);
    addLabel(body, "L_EthConn_Primary_DNS", 124, 1553);
    const auto primary = addOctetRow(body, QStringLiteral("E_EthConn_Pri_DNS_IP"), 121, 1554,
                                     ParGenItem::Eth_Conn_Primary_DNS1);
    addLabel(body, "L_EthConn_Secondary_DNS", 152, 1558);
    E_EthConn_Sec_DNS_IP = addOctetRow(body, QStringLiteral("E_EthConn_Sec_DNS_IP"), 149, 1559,
                                       ParGenItem::Eth_Conn_Secondary_DNS1);
    // Primary DNS 4 leads to secondary DNS 1, so a dot can step across both rows.
    std::vector<QLineEdit*> chain(primary.begin(), primary.end());
    chain.insert(chain.end(), E_EthConn_Sec_DNS_IP.begin(), E_EthConn_Sec_DNS_IP.end());
    setDotChain(chain);

    // Re-layout when either DHCP box changes, by the engineer or by loading.
    connect(CB_EthConn_En_DHCP_Cable, &QCheckBox::toggled, this, &TFParGen::Move_GroupBoxs);
    // toggled fires only on a real change, so loading a value that matches the box's state does
    // not re-layout.
    connect(CB_EthConn_En_DHCP_WiFi, &QCheckBox::toggled, this, &TFParGen::Move_GroupBoxs);
}

void TFParGen::buildEtherCATSlave(QWidget* body)
{
    addLabel(body, "L_EtherCAT_Slave_Revision_Number", 12, 413);
    QLineEdit* revision = addEdit(body, "E_EtherCAT_Slave_Revision_Number",
                                  QRect(Field_Left, 9, Field_Width, Field_Height), 414,
                                  ParGenItem::EtherCAT_Slave_Revision_Number);
    addLabel(body, "L_EtherCAT_Slave_Name", 40, 415);
    addEdit(body, "E_EtherCAT_Slave_Name", QRect(Field_Left, 37, Field_Width, Field_Height), 416,
            ParGenItem::EtherCAT_Slave_Name)
        ->setMaxLength(Slave_Name_Length);
    addLabel(body, "L_EtherCAT_Slave_Node_Address", 68, 987);
    QLineEdit* node = addEdit(body, "E_EtherCAT_Slave_Node_Address", QRect(Field_Left, 65, Field_Width, Field_Height),
                              988, ParGenItem::EtherCAT_Slave_Node_Address);
    CB_EtherCAT_Slave_Clear_Data =
        addCheck(body, "CB_EtherCAT_Slave_Clear_Data", QRect(Label_Left, 92, Check_Width, Check_Height), 1684, 1685,
                 ParGenItem::EtherCAT_Slave_Clear_Data);
    // Both fields get the digits-only rule in KeyPress.
    for (QLineEdit* digits : {revision, node}) {
        m_digitsOnly.insert(digits);
        digits->installEventFilter(this);
    }
}

void TFParGen::buildOPCUAServer(QWidget* body)
{
    addLabel(body, "L_OPC_UA_Server_IP", 12, 1369);
    E_OPC_UA_Server_IP = addOctetRow(body, QStringLiteral("E_OPC_UA_Server_IP"), 9, 1370, ParGenItem::OPC_UA_Server_IP1);
    addLabel(body, "L_OPC_UA_Server_SM", 40, 1374);
    E_OPC_UA_Server_SM = addOctetRow(body, QStringLiteral("E_OPC_UA_Server_SM"), 37, 1375, ParGenItem::OPC_UA_Server_SM1);
    // Only 175 wide, so the gateway octets at 191 fit on the same line.
    CB_OPC_UA_Server_En_GAT = addCheck(body, "CB_OPC_UA_Server_En_GAT", QRect(Label_Left, 68, 175, Check_Height), 1379,
                                       1380, ParGenItem::OPC_UA_Server_EN_GAT);
    E_OPC_UA_Server_GAT =
        addOctetRow(body, QStringLiteral("E_OPC_UA_Server_GAT"), 66, 1381, ParGenItem::OPC_UA_Server_GAT1);
    addLabel(body, "L_OPC_UA_Server_Port", 96, 1391);
    E_OPC_UA_Server_Port = addEdit(body, "E_OPC_UA_Server_Port", QRect(Field_Left, 93, Field_Width, Field_Height), 1392,
                                   ParGenItem::OPC_UA_Server_Port);
    std::vector<QLineEdit*> chain;
    // One chain over three rows: IP4 leads to SM1 and SM4 to GAT1.
    for (const auto* row : {&E_OPC_UA_Server_IP, &E_OPC_UA_Server_SM, &E_OPC_UA_Server_GAT})
        chain.insert(chain.end(), row->begin(), row->end());
    setDotChain(chain);
}

void TFParGen::buildNTP(QWidget* body)
{
    addLabel(body, "L_NTP_Server_URL", 12, 1316);
    addEdit(body, "E_NTP_Server_URL", QRect(Field_Left, 9, Field_Width, Field_Height), 1317,
            ParGenItem::NTP_Server_URL);
    addLabel(body, "L_NTP_Poll_Time", 40, 1318);
    E_NTP_Poll_Time = addEdit(body, "E_NTP_Poll_Time", QRect(Field_Left, 37, Field_Width, Field_Height), 1319,
                              ParGenItem::NTP_Poll_Time);
}

void TFParGen::Set_Lang()
{
    setWindowTitle(Text(400));
    L_SW_Desc->setText(Text(401));
    L_SW_Desc->adjustSize();
    for (const Caption& c : m_captions) {
        if (c.text >= 0) {
            // Labels are sized to their text because they were created without a size; buttons and
            // check boxes keep their geometry.
            if (auto* label = qobject_cast<QLabel*>(c.control)) {
                label->setText(Text(c.text));
                label->adjustSize();
            } else if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
                button->setText(Text(c.text));
            }
        }
        if (c.hint >= 0)
            c.control->setToolTip(Text(c.hint));
    }
}

void TFParGen::fitPanel(CollapsiblePanel* panel, const QWidget* lastControl)
{
    const QRect g = lastControl->geometry();
    // The control's bottom inside the body plus the header above it and a margin: the secondary
    // DNS row gives 149 + 21 + 24 + 12 = 206.
    panel->setFullHeight(g.top() + g.height() + CPG->headerHeight() + Panel_Bottom_Margin);
}

void TFParGen::Move_GroupBoxs()
{
    RePosition_Object_Ethernet_Connection();
    RePosition_Object_EtherCAT_Slave();
    RePosition_Object_OPC_UA_Server();
    RePosition_Object_NTP();
}

void TFParGen::RePosition_Object_Ethernet_Connection()
{
    fitPanel(CP_Ethernet_Connection, E_EthConn_Sec_DNS_IP[3]);
    // Run on every re-layout, so the Wi-Fi box never becomes editable.
    CB_EthConn_En_DHCP_WiFi->setEnabled(false);  // this gateway has no Wi-Fi
}

void TFParGen::RePosition_Object_EtherCAT_Slave()
{
    fitPanel(CP_EtherCAT_Slave, CB_EtherCAT_Slave_Clear_Data);
}

// With cable DHCP the server's address comes from the DHCP server: the address,
// mask and gateway are greyed (still checked and saved); the port is not.
void TFParGen::RePosition_Object_OPC_UA_Server()
{
    fitPanel(CP_OPC_UA_Server, E_OPC_UA_Server_Port);
    // Read from the box each time, so toggling cable DHCP greys or enables the rows at once.
    const bool manual = !CB_EthConn_En_DHCP_Cable->isChecked();
    for (const auto* row : {&E_OPC_UA_Server_IP, &E_OPC_UA_Server_SM, &E_OPC_UA_Server_GAT})
        for (QLineEdit* edit : *row)
            edit->setEnabled(manual);
    CB_OPC_UA_Server_En_GAT->setEnabled(manual);
}

void TFParGen::RePosition_Object_NTP()
{
    fitPanel(CP_NTP, E_NTP_Poll_Time);
}

ParGen_Values TFParGen::fieldValues() const
{
    // Starts from the defaults; disabled fields are read like any other.
    ParGen_Values values;
    for (std::size_t i = 0; i < ParGen_Count; ++i) {
        if (m_edits[i])
            values[parGenItem(i)] = m_edits[i]->text();
        else if (m_checks[i])
            values.setFlag(parGenItem(i), m_checks[i]->isChecked());
    }
    return values;
}

void TFParGen::showValues(const ParGen_Values& values)
{
    for (std::size_t i = 0; i < ParGen_Count; ++i) {
        if (m_edits[i])
            m_edits[i]->setText(values[parGenItem(i)]);
        else if (m_checks[i])
            m_checks[i]->setChecked(values.flag(parGenItem(i)));
    }
}

// Loads the fields from the file. A file that cannot be parsed is reported and
// the fields take the defaults.
void TFParGen::FormShow()
{
    ParGen_Values values;
    try {
        // Only XmlError is handled; values stays at the defaults because the assignment never
        // happened.
        values = Read_ParGen(comon().ParGen_File);
    } catch (const XmlError& e) {
        m_messages.error(e.message());
    }
    showValues(values);
    // Matches Build_ParGen, which writes this flag as "0" whatever it holds.
    CB_EthConn_En_DHCP_WiFi->setChecked(false);
    // Called directly because toggled does not fire when a box keeps its state.
    Move_GroupBoxs();
}

void TFParGen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system; only a show by the program reloads, so
    // restoring a minimised window keeps the engineer's edits.
    if (event->spontaneous())
        return;  // the window system re-showing it (after minimising the program)
    centreOnScreen(this);
    FormShow();
}

bool TFParGen::Controllo_Dati()
{
    // Qualified because the member function has the same name as the free check.
    const std::optional<ParGen_Failure> failure = qs480::Controllo_Dati(fieldValues());
    if (!failure)
        return true;
    m_messages.error(failure->textId);
    return false;
}

void TFParGen::Btn_OKClick()
{
    // On a failed check nothing is written and the dialog stays open.
    if (!Controllo_Dati())
        return;
    try {
        Write_ParGen(comon().ParGen_File, fieldValues());
    } catch (const FileError& e) {
        m_messages.error(e.message());
        return;
    }
    // Reached only after the file was written; a FileError leaves the dialog open with the fields
    // as typed.
    accept();
}

// The dot rule: a dot never enters an octet field; it moves the focus along its
// chain when the next field can take it. Answers true when the key was used.
bool TFParGen::KeyPress(QLineEdit* edit, const QString& typed)
{
    if (typed == QLatin1String(".")) {
        const auto next = m_dotNext.find(edit);
        if (next != m_dotNext.end()) {
            if (QLineEdit* target = next->second; target && canTakeFocus(target)) {
                target->setFocus(Qt::OtherFocusReason);
                CPG->ensureWidgetVisible(target);
            }
            // A dot in a chained field is always consumed, even when the next field is greyed or
            // the field is the last one.
            return true;
        }
    }
    // Digits-only fields take no other printable character from the keyboard.
    if (m_digitsOnly.contains(edit) && typed.size() == 1 && typed.at(0).isPrint()) {
        const QChar c = typed.at(0);
        // Returning true drops the key: "a" is refused and "7" gets through.
        return c < QLatin1Char('0') || c > QLatin1Char('9');
    }
    return false;
}

// Inside the panel group the wheel scrolls the group by the system's number of
// lines per notch; elsewhere it keeps its usual meaning.
bool TFParGen::FormMouseWheel(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A notch forward is +120, which scrolls the group up.
    if (delta == 0)
        return false;  // a sideways wheel or the end of a touchpad gesture
    // Mapped from global coordinates so a wheel at the viewport's edge is tested against the
    // viewport itself.
    const QPoint inGroup = CPG->viewport()->mapFromGlobal(event->globalPosition().toPoint());
    if (!CPG->viewport()->rect().contains(inGroup))
        return false;
    const int lines = QApplication::wheelScrollLines();
    // With the usual setting of 3 lines, one notch up gives scrollLines(-3); a setting of 0
    // scrolls nothing but still consumes the event.
    if (lines >= 1)
        CPG->scrollLines(delta > 0 ? -lines : lines);
    // Returning true from the filter also stops the event before the scroll area's own wheel
    // handling.
    event->accept();  // handled here: the group itself must not scroll again
    return true;
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only line edits with this filter arrive here: the octet and digit fields; a key press on
        // any other watched object goes to the base class.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            return KeyPress(edit, static_cast<QKeyEvent*>(event)->text());
    } else if (event->type() == QEvent::Wheel && watched == CPG->viewport()) {
        return FormMouseWheel(static_cast<QWheelEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void TFParGen::FormResize()
{
    // Resizes only when the width differs, so the resize it triggers does not start another.
    if (width() != Client_Width)
        resize(Client_Width, height());
}

void TFParGen::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Runs after the base handler, so it sees the width the dialog actually has.
    FormResize();
}

} // namespace qs480
