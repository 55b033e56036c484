/*
 * Reads and writes ParGen.xml with pugixml and checks a set of values before it is saved. Each
 * loop here is driven by the ParGen_Elements table, indexed in ParGenItem order. A ParGen_Values
 * starts from the table's defaults, and Read_ParGen overwrites only the elements it finds with
 * readable text. Build_ParGen writes one element per table entry in that order, normalising flags.
 * Controllo_Dati walks the Checks table in order and stops at the first failure, so the order of
 * that table decides which message the user sees.
 */
#include "params/ParGen_File.h"

#include <cstdint>

#include "shell/IntText.h"
#include "shell/ProjectXml.h"

namespace qs480 {

ParGen_Values::ParGen_Values()
{
    for (std::size_t i = 0; i < ParGen_Count; ++i)
        m_values[i] = QString::fromLatin1(ParGen_Elements[i].defaultText);
}

// Judged by isFlagOne on the stored text: setFlag only ever stores "1" or "0", but text put in
// through operator[] may be anything.
bool ParGen_Values::flag(ParGenItem item) const
{
    return isFlagOne((*this)[item].toStdString());
}

void ParGen_Values::setFlag(ParGenItem item, bool set)
{
    (*this)[item] = set ? QStringLiteral("1") : QStringLiteral("0");
}

namespace {

// The element's text, or nothing when it holds anything but text (an element
// inside it, for instance): its value then cannot be read and the default applies.
std::optional<QString> elementText(pugi::xml_node node)
{
    // Text and CDATA pieces are joined and comments skipped, so <X>19<!--c-->2</X> reads as "192";
    // an empty element gives the empty text, not nothing.
    QString text;
    for (pugi::xml_node child : node.children()) {
        switch (child.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            text += QString::fromUtf8(child.value());
            break;
        case pugi::node_comment:
            break;
        default:
            // Any other child, such as a nested element or a processing instruction, makes the
            // whole value unreadable.
            return std::nullopt;
        }
    }
    return text;
}

} // namespace

ParGen_Values Read_ParGen(const pugi::xml_document& doc)
{
    ParGen_Values values;
    // If the document has no root, pugixml returns an empty node, whose children are all empty, so
    // every parameter keeps its default.
    const pugi::xml_node root = firstNodeRoot(doc);
    for (std::size_t i = 0; i < ParGen_Count; ++i) {
        const ParGenElement& e = ParGen_Elements[i];
        // pugixml's child returns the first element of that name; later duplicates are ignored.
        const pugi::xml_node node = root.child(e.name);
        if (!node)
            continue;
        const std::optional<QString> text = elementText(node);
        if (!text)
            continue;
        const ParGenItem item = parGenItem(i);
        // Only the exact text "1" sets a flag: " 1" or "true" clears it. Numbers and texts are
        // kept verbatim, spaces included.
        if (e.form == ParGenForm::Flag)
            values.setFlag(item, *text == QLatin1String("1"));
        else
            values[item] = *text;
    }
    return values;
}

ParGen_Values Read_ParGen(const QString& path)
{
    pugi::xml_document doc;
    if (!loadXmlFile(doc, path))
        return ParGen_Values();
    return Read_ParGen(doc);
}

void Build_ParGen(pugi::xml_document& doc, const ParGen_Values& values)
{
    pugi::xml_node root = startProjectDocument(doc, ParGen_Root);
    for (std::size_t i = 0; i < ParGen_Count; ++i) {
        const ParGenElement& e = ParGen_Elements[i];
        const ParGenItem item = parGenItem(i);
        QString text = values[item];
        // Tested before the Flag branch because this parameter is also a flag; whatever the values
        // hold, the file gets "0".
        if (item == ParGenItem::Eth_Conn_DHCP_WiFi)  // this gateway has no Wi-Fi
            text = QStringLiteral("0");
        else if (e.form == ParGenForm::Flag)
            text = values.flag(item) ? QStringLiteral("1") : QStringLiteral("0");
        // Elements go out in table order, so the file's order matches the ParGenItem order.
        appendTextElement(root, e.name, text);
    }
}

void Write_ParGen(const QString& path, const ParGen_Values& values)
{
    pugi::xml_document doc;
    Build_ParGen(doc, values);
    saveXmlFile(doc, path);
}

namespace {

// When decides whether a check runs at all; Rule decides how the text is judged.
enum class When { Always, DnsEnabled, GatewayEnabled };
enum class Rule { Range, NotBlank, Port };

struct Check {
    ParGenItem field;
    When when;
    Rule rule;
    // min and max are used by Range and Port only; NotBlank ignores them.
    std::int64_t min;
    std::int64_t max;
    // Index into the language text table, returned to the caller on failure rather than shown
    // here.
    int textId;
};

using I = ParGenItem;
constexpr std::int64_t Octet = 255;

// The declared size must be kept in step with the entries by hand: fewer initialisers would still
// compile and leave value-initialised checks at the end. The order decides which failure is
// reported, so with DNS enabled, a bad DNS octet is reported before a bad port.
constexpr std::array<Check, 25> Checks{{
    {I::Eth_Conn_Primary_DNS1, When::DnsEnabled, Rule::Range, 0, Octet, 1563},
    {I::Eth_Conn_Primary_DNS2, When::DnsEnabled, Rule::Range, 0, Octet, 1564},
    {I::Eth_Conn_Primary_DNS3, When::DnsEnabled, Rule::Range, 0, Octet, 1565},
    {I::Eth_Conn_Primary_DNS4, When::DnsEnabled, Rule::Range, 0, Octet, 1566},
    {I::Eth_Conn_Secondary_DNS1, When::DnsEnabled, Rule::Range, 0, Octet, 1567},
    {I::Eth_Conn_Secondary_DNS2, When::DnsEnabled, Rule::Range, 0, Octet, 1568},
    {I::Eth_Conn_Secondary_DNS3, When::DnsEnabled, Rule::Range, 0, Octet, 1569},
    {I::Eth_Conn_Secondary_DNS4, When::DnsEnabled, Rule::Range, 0, Octet, 1570},
    {I::EtherCAT_Slave_Revision_Number, When::Always, Rule::Range, 0, 4294967295LL, 412},
    {I::EtherCAT_Slave_Name, When::Always, Rule::NotBlank, 0, 0, 411},
    {I::EtherCAT_Slave_Node_Address, When::Always, Rule::Range, 1, 192, 989},
    {I::NTP_Poll_Time, When::Always, Rule::Range, 0, 10000000, 1320},
    {I::OPC_UA_Server_IP1, When::Always, Rule::Range, 0, Octet, 1393},
    {I::OPC_UA_Server_IP2, When::Always, Rule::Range, 0, Octet, 1394},
    {I::OPC_UA_Server_IP3, When::Always, Rule::Range, 0, Octet, 1395},
    {I::OPC_UA_Server_IP4, When::Always, Rule::Range, 0, Octet, 1396},
    {I::OPC_UA_Server_SM1, When::Always, Rule::Range, 0, Octet, 1397},
    {I::OPC_UA_Server_SM2, When::Always, Rule::Range, 0, Octet, 1398},
    {I::OPC_UA_Server_SM3, When::Always, Rule::Range, 0, Octet, 1399},
    {I::OPC_UA_Server_SM4, When::Always, Rule::Range, 0, Octet, 1400},
    {I::OPC_UA_Server_GAT1, When::GatewayEnabled, Rule::Range, 0, Octet, 1401},
    {I::OPC_UA_Server_GAT2, When::GatewayEnabled, Rule::Range, 0, Octet, 1402},
    {I::OPC_UA_Server_GAT3, When::GatewayEnabled, Rule::Range, 0, Octet, 1403},
    {I::OPC_UA_Server_GAT4, When::GatewayEnabled, Rule::Range, 0, Octet, 1404},
    {I::OPC_UA_Server_Port, When::Always, Rule::Port, 0, 65535, 1405},
}};

// The updater reaches the gateway's application on this port.
constexpr std::int64_t Updater_Port = 10000;

bool applies(When when, const ParGen_Values& values)
{
    // Always leaves the switch through break and so always applies.
    switch (when) {
    case When::DnsEnabled:
        return values.flag(I::Eth_Conn_Enable_DNS);
    case When::GatewayEnabled:
        return values.flag(I::OPC_UA_Server_EN_GAT);
    case When::Always:
        break;
    }
    return true;
}

// Only the revision number needs the 64-bit conversion; the others are read as
// 32-bit numbers, so a hexadecimal text above 0x7FFFFFFF is negative there.
std::int64_t number(const Check& check, const QString& text)
{
    // Only the revision check's maximum, 4294967295, exceeds INT32_MAX.
    if (check.max > INT32_MAX)
        return toInt64(text, -1);
    return toInt32(text, -1);
}

bool passes(const Check& check, const QString& text)
{
    switch (check.rule) {
    case Rule::NotBlank:
        // Text made only of spaces fails as well.
        return !text.trimmed().isEmpty();
    case Rule::Port: {
        const std::int64_t port = number(check, text);
        // Port 4840 passes, while 10000 fails although it lies inside 0 to 65535, and 65536 fails
        // on the range.
        return port >= check.min && port <= check.max && port != Updater_Port;
    }
    case Rule::Range:
        break;
    }
    // Text that does not convert gives -1, which fails every check whose minimum is 0 or 1.
    const std::int64_t value = number(check, text);
    return value >= check.min && value <= check.max;
}

} // namespace

std::optional<ParGen_Failure> Controllo_Dati(const ParGen_Values& values)
{
    for (const Check& check : Checks) {
        // The field's text is read only when the check applies, so greyed-out DNS octets may hold
        // anything while DNS is off.
        if (applies(check.when, values) && !passes(check, values[check.field]))
            return ParGen_Failure{check.textId, check.field};
    }
    return std::nullopt;
}

} // namespace qs480
