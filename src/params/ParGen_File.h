// "ParGen.xml", the project's communication parameters: one flat document, the
// root `Par_Gen` with one text element per parameter, written in the order of
// ParGen_Elements and read element by element, each with its own default.
// Controllo_Dati holds the checks a set of values must pass before it is written.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include <QString>
#include <pugixml.hpp>

namespace qs480 {

inline constexpr const char* ParGen_Root = "Par_Gen";

// The 32 parameters, in the order they are written.
enum class ParGenItem : int {
    Eth_Conn_Device_Name,
    Eth_Conn_DHCP_Cable,
    Eth_Conn_DHCP_WiFi,
    Eth_Conn_Enable_DNS,
    Eth_Conn_Primary_DNS1,
    Eth_Conn_Primary_DNS2,
    Eth_Conn_Primary_DNS3,
    Eth_Conn_Primary_DNS4,
    Eth_Conn_Secondary_DNS1,
    Eth_Conn_Secondary_DNS2,
    Eth_Conn_Secondary_DNS3,
    Eth_Conn_Secondary_DNS4,
    EtherCAT_Slave_Revision_Number,
    EtherCAT_Slave_Name,
    EtherCAT_Slave_Node_Address,
    EtherCAT_Slave_Clear_Data,
    NTP_Server_URL,
    NTP_Poll_Time,
    OPC_UA_Server_IP1,
    OPC_UA_Server_IP2,
    OPC_UA_Server_IP3,
    OPC_UA_Server_IP4,
    OPC_UA_Server_SM1,
    OPC_UA_Server_SM2,
    OPC_UA_Server_SM3,
    OPC_UA_Server_SM4,
    OPC_UA_Server_GAT1,
    OPC_UA_Server_GAT2,
    OPC_UA_Server_GAT3,
    OPC_UA_Server_GAT4,
    OPC_UA_Server_EN_GAT,
    OPC_UA_Server_Port,
};
inline constexpr std::size_t ParGen_Count = 32;

constexpr std::size_t indexOf(ParGenItem item) { return static_cast<std::size_t>(item); }
constexpr ParGenItem parGenItem(std::size_t index) { return static_cast<ParGenItem>(index); }

// Flag: "1" set, anything else clear. Number: integer text, kept as typed. Text: as typed.
enum class ParGenForm { Text, Flag, Number };

struct ParGenElement {
    const char* name;
    ParGenForm form;
    const char* defaultText;  // what a missing element (or file) gives
};

inline constexpr std::array<ParGenElement, ParGen_Count> ParGen_Elements{{
    {"Eth_Conn_Device_Name", ParGenForm::Text, ""},
    {"Eth_Conn_DHCP_Cable", ParGenForm::Flag, "0"},
    {"Eth_Conn_DHCP_WiFi", ParGenForm::Flag, "0"},
    {"Eth_Conn_Enable_DNS", ParGenForm::Flag, "0"},
    {"Eth_Conn_Primary_DNS1", ParGenForm::Number, "8"},
    {"Eth_Conn_Primary_DNS2", ParGenForm::Number, "8"},
    {"Eth_Conn_Primary_DNS3", ParGenForm::Number, "8"},
    {"Eth_Conn_Primary_DNS4", ParGenForm::Number, "8"},
    {"Eth_Conn_Secondary_DNS1", ParGenForm::Number, "8"},
    {"Eth_Conn_Secondary_DNS2", ParGenForm::Number, "8"},
    {"Eth_Conn_Secondary_DNS3", ParGenForm::Number, "4"},
    {"Eth_Conn_Secondary_DNS4", ParGenForm::Number, "4"},
    {"EtherCAT_Slave_Revision_Number", ParGenForm::Number, "0"},
    {"EtherCAT_Slave_Name", ParGenForm::Text, "devicename1"},
    {"EtherCAT_Slave_Node_Address", ParGenForm::Number, "1"},
    {"EtherCAT_Slave_Clear_Data", ParGenForm::Flag, "0"},
    {"NTP_Server_URL", ParGenForm::Text, ""},
    {"NTP_Poll_Time", ParGenForm::Number, ""},
    {"OPC_UA_Server_IP1", ParGenForm::Number, "192"},
    {"OPC_UA_Server_IP2", ParGenForm::Number, "168"},
    {"OPC_UA_Server_IP3", ParGenForm::Number, "0"},
    {"OPC_UA_Server_IP4", ParGenForm::Number, "10"},
    {"OPC_UA_Server_SM1", ParGenForm::Number, "255"},
    {"OPC_UA_Server_SM2", ParGenForm::Number, "255"},
    {"OPC_UA_Server_SM3", ParGenForm::Number, "255"},
    {"OPC_UA_Server_SM4", ParGenForm::Number, "0"},
    {"OPC_UA_Server_GAT1", ParGenForm::Number, "192"},
    {"OPC_UA_Server_GAT2", ParGenForm::Number, "168"},
    {"OPC_UA_Server_GAT3", ParGenForm::Number, "0"},
    {"OPC_UA_Server_GAT4", ParGenForm::Number, "1"},
    {"OPC_UA_Server_EN_GAT", ParGenForm::Flag, "0"},
    {"OPC_UA_Server_Port", ParGenForm::Number, "4840"},
}};

// Written by other tools only: the EtherCAT slave's EEPROM configuration. The
// parameter window neither shows nor keeps it.
inline constexpr const char* EtherCAT_Slave_Eeprom_Config = "EtherCAT_Slave_Eeprom_Config";

constexpr const ParGenElement& parGenElement(ParGenItem item) { return ParGen_Elements[indexOf(item)]; }

// The 32 values as texts; flags hold "1" or "0".
class ParGen_Values {
public:
    ParGen_Values();  // the defaults

    const QString& operator[](ParGenItem item) const { return m_values[indexOf(item)]; }
    QString& operator[](ParGenItem item) { return m_values[indexOf(item)]; }
    bool flag(ParGenItem item) const;
    void setFlag(ParGenItem item, bool set);

    bool operator==(const ParGen_Values&) const = default;

private:
    std::array<QString, ParGen_Count> m_values;
};

// The values held by a loaded document: the document's first node is the root and
// each element is looked up by name among its children on its own. A missing
// element, or one that holds more than text, gives its default; an empty element
// gives the empty text (for a flag: clear).
ParGen_Values Read_ParGen(const pugi::xml_document& doc);

// Reads `path`: the defaults when the file does not exist. Throws XmlError when it
// exists but is not well-formed.
ParGen_Values Read_ParGen(const QString& path);

// Clears `doc` and builds the whole file from `values`. Flags are written "1"/"0",
// `Eth_Conn_DHCP_WiFi` always "0"; numbers and texts as they stand.
void Build_ParGen(pugi::xml_document& doc, const ParGen_Values& values);

// Replaces `path` with the file built from `values`. Throws FileError; the old file
// is then untouched.
void Write_ParGen(const QString& path, const ParGen_Values& values);

// The first check the values fail: the text-table index of its message and the
// field it concerns.
struct ParGen_Failure {
    int textId;
    ParGenItem field;
    bool operator==(const ParGen_Failure&) const = default;
};

// Runs the 25 checks in their order and answers the first failure, or nothing when
// every check passes. Numbers that do not convert count as -1. The DNS octets are
// checked only when `Eth_Conn_Enable_DNS` is set, the gateway octets only when
// `OPC_UA_Server_EN_GAT` is set; host name and NTP server are not checked.
std::optional<ParGen_Failure> Controllo_Dati(const ParGen_Values& values);

} // namespace qs480
