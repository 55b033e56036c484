// The communication parameter window: the project's "ParGen.xml" shown in four
// collapsible panels (Ethernet connection, EtherCAT slave, OPC UA server, NTP).
// Every show reloads the file; OK checks the fields, stops at the first failure,
// and otherwise writes the file and closes; Cancel and the close box write nothing.
#pragma once

#include <array>
#include <map>
#include <set>
#include <vector>

#include <QDialog>

#include "params/ParGen_File.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWheelEvent;

namespace qs480 {

class CategoryPanelGroup;
class CollapsiblePanel;
class Messages;

class TFParGen : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 460;
    static constexpr int Client_Height = 700;

    explicit TFParGen(Messages& messages, QWidget* parent = nullptr);

    // Captions and hints from the text table; again after a change of language.
    void Set_Lang();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Caption {
        QWidget* control;
        int text;  // -1: none
        int hint;  // -1: none
    };

    void FormCreate();
    void FormShow();
    void FormResize();
    void Btn_OKClick();
    bool Controllo_Dati();
    void Order_TAB_Panels();
    void Move_GroupBoxs();
    void RePosition_Object_Ethernet_Connection();
    void RePosition_Object_EtherCAT_Slave();
    void RePosition_Object_OPC_UA_Server();
    void RePosition_Object_NTP();
    bool KeyPress(QLineEdit* edit, const QString& typed);
    bool FormMouseWheel(QWheelEvent* event);

    void buildTitlePanel();
    void buildButtonPanel();
    void buildEthernetConnection(QWidget* body);
    void buildEtherCATSlave(QWidget* body);
    void buildOPCUAServer(QWidget* body);
    void buildNTP(QWidget* body);
    QLabel* addLabel(QWidget* body, const char* name, int top, int text);
    QLineEdit* addEdit(QWidget* body, const char* name, QRect geometry, int hint, ParGenItem item);
    QCheckBox* addCheck(QWidget* body, const char* name, QRect geometry, int text, int hint, ParGenItem item);
    std::array<QLineEdit*, 4> addOctetRow(QWidget* body, const QString& prefix, int top, int firstHint,
                                          ParGenItem firstItem);
    void setDotChain(const std::vector<QLineEdit*>& chain);
    void fitPanel(CollapsiblePanel* panel, const QWidget* lastControl);

    ParGen_Values fieldValues() const;
    void showValues(const ParGen_Values& values);

    Messages& m_messages;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    CategoryPanelGroup* CPG = nullptr;
    CollapsiblePanel* CP_Ethernet_Connection = nullptr;
    CollapsiblePanel* CP_EtherCAT_Slave = nullptr;
    CollapsiblePanel* CP_OPC_UA_Server = nullptr;
    CollapsiblePanel* CP_NTP = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    QCheckBox* CB_EthConn_En_DHCP_Cable = nullptr;
    QCheckBox* CB_EthConn_En_DHCP_WiFi = nullptr;
    QCheckBox* CB_OPC_UA_Server_En_GAT = nullptr;
    QCheckBox* CB_EtherCAT_Slave_Clear_Data = nullptr;
    std::array<QLineEdit*, 4> E_EthConn_Sec_DNS_IP{};
    std::array<QLineEdit*, 4> E_OPC_UA_Server_IP{};
    std::array<QLineEdit*, 4> E_OPC_UA_Server_SM{};
    std::array<QLineEdit*, 4> E_OPC_UA_Server_GAT{};
    QLineEdit* E_OPC_UA_Server_Port = nullptr;
    QLineEdit* E_NTP_Poll_Time = nullptr;

    std::array<QLineEdit*, ParGen_Count> m_edits{};     // by parameter; null for flags
    std::array<QCheckBox*, ParGen_Count> m_checks{};    // by parameter; null for texts and numbers
    std::vector<Caption> m_captions;
    std::map<const QLineEdit*, QLineEdit*> m_dotNext;   // dot rule: field -> next (null: none)
    std::set<const QLineEdit*> m_digitsOnly;
};

} // namespace qs480
