/*
 * Reads two project XML files into an ESI_Data and renders it as the CR LF text of an EtherCAT
 * device description. Load_ESI_Data reads the parameter file first (slave name, revision, node
 * address). It then reads the process data file, whose two direction lists become Inputs and
 * Outputs while an InputBytes counter sums the input bytes. ESI_Text writes the head, the output
 * PDOs, the input PDOs and the tail, in that order, into one Lines buffer. The head uses
 * Inputs_Byte_Total to place the output sync manager, and Write_ESI_Text hands the finished bytes
 * to writeFileAtomically.
 */
#include "esi/UEtherCAT_ESI_File.h"

#include <limits>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "editors/Var_Types.h"
#include "esi/Maker_ESI.h"
#include "shell/AtomicFile.h"
#include "shell/IntText.h"
#include "shell/ProjectXml.h"

namespace qs480 {
namespace {

// Elements read from the parameter file.
constexpr const char* El_Slave_Name = "EtherCAT_Slave_Name";
constexpr const char* El_Revision_Number = "EtherCAT_Slave_Revision_Number";
constexpr const char* El_Node_Address = "EtherCAT_Slave_Node_Address";

// Elements and attributes read from the process data file.
constexpr const char* El_Variables = "EtherCAT_Slave_Variables";
constexpr const char* El_Slave_To_Master = "EtherCAT_Slave_To_Master";
constexpr const char* El_Master_To_Slave = "EtherCAT_Master_To_Slave";
constexpr const char* El_Row = "row";

// The DataType text that both InputBytes and writePdos compare against to treat an entry as part
// of a run of bits.
constexpr std::string_view Bit_Type = "BIT";
// writePdos opens a new PDO at every sixteenth entry, so a direction with 40 entries is written as
// three PDOs of 16, 16 and 8.
constexpr std::size_t Entries_Per_Pdo = 16;
// Start of the input sync manager; the Inputs Sm line in writeHead writes "#x1000" as literal
// text, so the two must agree.
constexpr std::int64_t Input_Sm_Start = 0x1000;

// ---------------------------------------------------------------- reading

// The revision number is an unsigned 32-bit value; a negative 32-bit text stands for
// its two's-complement value. Anything else, or a value that does not fit, gives 0.
std::uint32_t revisionOf(const char* text)
{
    const auto v = parseInt64(std::string_view(text));
    // The lower bound is the 32-bit minimum, not 0, so "-1" passes and the cast gives 0xFFFFFFFF,
    // while "4294967296" is above the upper bound and gives 0.
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::uint32_t>::max())
        return 0;
    return static_cast<std::uint32_t>(*v);
}

// The node address keeps its low 16 bits; a text that is not a number gives 1.
std::uint16_t nodeAddressOf(const char* text)
{
    // Going through uint64 keeps the low bits of negative values too: "-1" gives 0xFFFF, and
    // "65537" (0x10001) gives 1.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(toInt64(std::string_view(text), 1)));
}

// When loadXmlFile returns false, nothing is set and the ESI_Data defaults stay; each of the three
// elements is optional and an absent one keeps its default.
void readParameters(ESI_Data& data, const QString& parGenFile)
{
    pugi::xml_document doc;
    if (!loadXmlFile(doc, parGenFile))
        return;
    const pugi::xml_node root = firstNodeRoot(doc);
    if (const pugi::xml_node e = root.child(El_Slave_Name))
        data.Slave_Name = xmlText(e.text().get());
    if (const pugi::xml_node e = root.child(El_Revision_Number))
        data.Revision_Number = revisionOf(e.text().get());
    if (const pugi::xml_node e = root.child(El_Node_Address))
        data.Node_Address = nodeAddressOf(e.text().get());
}

// A Length whose bit length would not fit a 32-bit number is no usable length and
// reads as 0, like a text that is not a number.
int lengthOf(const char* text)
{
    // (INT_MAX - 8) / 8 is 268435454, so a Length of 268435455 or -268435455 reads as 0.
    constexpr int maxLength = (std::numeric_limits<int>::max() - 8) / 8;
    const int length = toInt32(std::string_view(text), 0);
    return (length > maxLength || length < -maxLength) ? 0 : length;
}

// Counts the bytes the input entries take: every entry other than a bit the bytes
// its bit length declares (a "String" thus its Length + 1), a run of bits one byte
// per eight. Entries left out of the file do not end a run.
class InputBytes {
public:
    void add(const TEtherCAT_Rule& rule)
    {
        // Example: an INT of 16 bits adds 2; nine BITs then add 1 for the first, nothing for the
        // next seven, and 1 more for the ninth, because m_bits is 8 by then.
        if (rule.DataType != QLatin1String(Bit_Type)) {
            // Length / 8 drops a remainder, so an entry of 12 bits counts as 1 byte.
            m_total += rule.Length > 0 ? rule.Length / 8 : 0;  // a negative length takes no room
            m_bits = 0;
        } else if (m_bits == 0 || m_bits == 8) {
            // A bit after a non-bit entry, or after a full byte, opens a new byte.
            m_total += 1;
            m_bits = 1;
        } else {
            ++m_bits;
        }
    }
    std::int64_t total() const { return m_total; }

private:
    std::int64_t m_total = 0;
    int m_bits = 0;  // bits used in the current byte of an open run; 0 when none is open
};

// Rows are kept in document order, so a row's place in the returned vector becomes its entry index
// in writePdos.
std::vector<TEtherCAT_Rule> readList(pugi::xml_node list, InputBytes* inputBytes)
{
    std::vector<TEtherCAT_Rule> rules;
    for (const pugi::xml_node row : list.children(El_Row)) {
        // Rows without an Enable flag that isFlagY accepts are skipped entirely and take no index.
        if (!isFlagY(row.attribute("Enable").value()))
            continue;
        // The Type text and the checked Length go through ESI_Data_Type, which yields the DataType
        // and bit length stored in the rule.
        const int length = lengthOf(row.attribute("Length").value());
        const ESI_Entry_Type type = ESI_Data_Type(xmlText(row.attribute("Type").value()), length);
        rules.push_back({type.dataType, type.bitLength, xmlText(row.attribute("Name").value())});
        // Only the input list is given a counter; the output list passes nullptr and adds to no
        // byte total.
        if (inputBytes)
            inputBytes->add(rules.back());
    }
    return rules;
}

pugi::xml_node section(pugi::xml_node parent, const char* name, const QString& path)
{
    const pugi::xml_node node = parent.child(name);
    // Unlike the parameter file, a process data file that loaded must hold every section asked
    // for.
    if (!node)
        throw ESI_Source_Error(path, name);
    return node;
}

void readProcessData(ESI_Data& data, const QString& etherCATSlaveFile)
{
    pugi::xml_document doc;
    if (!loadXmlFile(doc, etherCATSlaveFile))
        return;
    // The variables element is required before either direction; Inputs is read before Outputs, so
    // a missing Slave_To_Master section throws before Outputs is looked at, and the exception
    // leaves Load_ESI_Data without returning.
    const pugi::xml_node variables = section(firstNodeRoot(doc), El_Variables, etherCATSlaveFile);
    InputBytes inputBytes;
    data.Inputs = readList(section(variables, El_Slave_To_Master, etherCATSlaveFile), &inputBytes);
    data.Outputs = readList(section(variables, El_Master_To_Slave, etherCATSlaveFile), nullptr);
    // When the file does not load, the function returns early and Inputs, Outputs and the total
    // keep their empty defaults.
    data.Inputs_Byte_Total = inputBytes.total();
}

// ---------------------------------------------------------------- writing

std::string hex(std::uint64_t value, int minDigits)
{
    // Digits are produced lowest nibble first and inserted at the front; the do-while gives "0"
    // for 0, and padding never truncates: hex(0x1A, 4) is "001A", hex(0x12345, 4) is "12345".
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(s.size()) < minDigits)
        s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
    return s;
}

std::string decimal(std::int64_t value) { return std::to_string(value); }

// Picks 1 to 4 bytes by the code point's range; for example U+00E9 becomes C3 A9. elementText only
// passes characters isXmlChar accepts, so surrogates and values above 0x10FFFF do not reach it.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether XML 1.0 allows the character in a document at all.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// A project text as element content: "&", "<" and ">" as entities, characters
// outside ASCII in UTF-8, and characters XML cannot carry at all as "?", so that
// the file stays well-formed whatever a name holds.
std::string elementText(const QString& text)
{
    std::string out;
    // toUcs4 joins surrogate pairs into one code point before the checks; quotes are not escaped
    // because the text only goes into element content.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'&': out += "&amp;"; break;
        case U'<': out += "&lt;"; break;
        case U'>': out += "&gt;"; break;
        default:
            if (isXmlChar(c))
                appendUtf8(out, c);
            else
                out += '?';
        }
    }
    return out;
}

// Builds the whole document in one std::string: each call appends one line ended by CR LF, line
// indents with spaces, and tabbed indents with tabs (only writePadding uses it).
class Lines {
public:
    void line(int indent, std::string_view text) { put(std::string(static_cast<std::size_t>(indent), ' '), text); }
    void tabbed(int tabs, std::string_view text) { put(std::string(static_cast<std::size_t>(tabs), '\t'), text); }
    void empty() { put({}, {}); }
    // Copies the bytes unchanged, so the UTF-8 produced by elementText reaches the file as it is.
    QByteArray bytes() const { return QByteArray(m_text.data(), static_cast<qsizetype>(m_text.size())); }

private:
    void put(const std::string& indent, std::string_view text)
    {
        m_text += indent;
        m_text += text;
        m_text += "\r\n";
    }
    std::string m_text;
};

// The same element is written three times: in Vendor, in the Group and at the end of the Device.
std::string logoLine() { return "<ImageData16x14>" + std::string(Maker_Logo_Hex) + "</ImageData16x14>"; }

// Opens EtherCATInfo, Descriptions, Devices and Device and leaves them open for the PDOs and
// writeTail, which closes them. The maker constants are inserted as they are; only the slave name
// goes through elementText.
void writeHead(Lines& out, const ESI_Data& data)
{
    const std::string vendor(Maker_Vendor_Name);
    const std::string group(Maker_Group_Name);
    const std::string name = elementText(data.Slave_Name);
    out.line(0, R"(<?xml version="1.0"?>)");
    out.line(0, R"(<EtherCATInfo xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
                R"(xsi:noNamespaceSchemaLocation="EtherCATInfo.xsd" Version="1.6">)");
    out.line(2, "<Vendor>");
    out.line(4, "<Id>#x" + std::string(Maker_Vendor_Id) + "</Id>");
    out.line(4, "<Name>" + vendor + "</Name>");
    out.line(4, logoLine());
    out.line(2, "</Vendor>");
    out.line(2, "<Descriptions>");
    out.line(4, "<Groups>");
    out.line(6, R"(<Group SortOrder="0">)");
    out.line(8, "<Type>" + group + "</Type>");
    out.line(8, R"(<Name LcId="1031">)" + group + "</Name>");
    out.line(8, R"(<Name LcId="1033">)" + group + "</Name>");
    out.line(8, logoLine());
    out.line(6, "</Group>");
    out.line(4, "</Groups>");
    out.line(4, "<Devices>");
    out.line(6, R"(<Device Physics="YY">)");
    // Example: revision 5 is written as "#x05", and 0xFFFFFFFF as "#xFFFFFFFF".
    out.line(8, R"(<Type ProductCode="#x)" + std::string(Maker_Product_Code) + R"(" RevisionNo="#x)"
                    + hex(data.Revision_Number, 2) + R"(">)" + name + "</Type>");
    out.line(8, R"(<Name LcId="1033">)" + name + "</Name>");
    out.line(8, R"(<Name LcId="1031">)" + name + "</Name>");
    out.line(8, "<Info>");
    out.line(10, "<StateMachine>");
    out.line(12, "<Timeout>");
    out.line(14, "<PreopTimeout>2000</PreopTimeout>");
    out.line(14, "<SafeopOpTimeout>9000</SafeopOpTimeout>");
    out.line(14, "<BackToInitTimeout>5000</BackToInitTimeout>");
    out.line(14, "<BackToSafeopTimeout>200</BackToSafeopTimeout>");
    out.line(12, "</Timeout>");
    out.line(10, "</StateMachine>");
    out.line(10, "<Mailbox>");
    out.line(12, "<Timeout>");
    out.line(14, "<RequestTimeout>100</RequestTimeout>");
    out.line(14, "<ResponseTimeout>2000</ResponseTimeout>");
    out.line(12, "</Timeout>");
    out.line(10, "</Mailbox>");
    out.line(10, "<IdentificationReg134>true</IdentificationReg134>");
    out.line(8, "</Info>");
    out.line(8, "<GroupType>" + group + "</GroupType>");
    out.line(8, "<Fmmu>Outputs</Fmmu>");
    out.line(8, "<Fmmu>Inputs</Fmmu>");
    out.line(8, R"(<Sm MinSize="0" MaxSize="0" DefaultSize="0" StartAddress="#x1FFF" ControlByte="#x26" Enable="0">MBoxOut</Sm>)");
    out.line(8, R"(<Sm MinSize="0" MaxSize="0" DefaultSize="0" StartAddress="#x1FFF" ControlByte="#x22" Enable="0">MBoxIn</Sm>)");
    // With 10 input bytes, Output_Start_Address gives 0x1020, written as "#x1020".
    out.line(8, R"(<Sm StartAddress="#x)" + hex(static_cast<std::uint64_t>(Output_Start_Address(data.Inputs_Byte_Total)), 4)
                    + R"(" ControlByte="#x64" DefaultSize="1" Enable="1">Outputs</Sm>)");
    out.line(8, R"(<Sm StartAddress="#x1000" ControlByte="#x20" DefaultSize="1" Enable="1">Inputs</Sm>)");
}

// How one direction's PDOs are written.
struct PdoForm {
    std::string_view openLine;
    std::string_view closeLine;
    // The PDO numbered k gets firstPdoIndex + k; the entry numbered n gets firstEntryIndex + n,
    // counted across all PDOs of the direction.
    unsigned firstPdoIndex;
    std::string_view namePrefix;
    unsigned firstEntryIndex;
};
// Outputs are written as RxPdo on Sm 2, and inputs as TxPdo on Sm 3.
constexpr PdoForm Rx_Pdo{R"(<RxPdo Mandatory="true" Fixed="true" Sm="2">)", "</RxPdo>", 0x1600, "Outputs_", 0x7000};
constexpr PdoForm Tx_Pdo{R"(<TxPdo Mandatory="true" Fixed="true" Sm="3">)", "</TxPdo>", 0x1A00, "Inputs_", 0x6000};

// Pads to three digits: 7 gives "007", so the first output PDO is "Outputs_000"; 1234 stays
// "1234".
std::string pdoNumber(std::size_t k)
{
    std::string s = std::to_string(k);
    return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
}

// A filler entry with index 0 that takes up the unused bits of a byte; it is not counted among the
// sixteen entries of a PDO.
void writePadding(Lines& out, int bits)
{
    out.tabbed(5, "<Entry>");
    out.tabbed(6, "<Index>#x0</Index>");
    out.tabbed(6, "<SubIndex>0</SubIndex>");
    out.tabbed(6, "<BitLen>" + decimal(bits) + "</BitLen>");
    out.tabbed(5, "</Entry>");
    out.empty();
}

bool isBit(const TEtherCAT_Rule& rule) { return rule.DataType == QLatin1String(Bit_Type); }

void writePdos(Lines& out, const std::vector<TEtherCAT_Rule>& entries, const PdoForm& form)
{
    // This counter is not reset at a PDO boundary, so a bit run that crosses from one PDO into the
    // next is still padded as one run.
    int freeBits = 8;  // bits left in the current byte of a bit run
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const TEtherCAT_Rule& entry = entries[n];
        // An empty list opens no PDO and, with the check after the loop, writes nothing.
        if (n % Entries_Per_Pdo == 0) {
            const std::size_t k = n / Entries_Per_Pdo;
            out.line(8, form.openLine);
            // Example: entry n = 16 opens PDO k = 1, which is 0x1601 for outputs and 0x1A01 for
            // inputs.
            out.line(10, "<Index>#x" + hex(form.firstPdoIndex + k, 4) + "</Index>");
            out.line(10, "<Name>" + std::string(form.namePrefix) + pdoNumber(k) + "</Name>");
            out.empty();
        }
        out.line(10, "<Entry>");
        // Example: output entry n = 20 gets index 0x7014.
        out.line(12, "<Index>#x" + hex(form.firstEntryIndex + n, 4) + "</Index>");
        out.line(12, "<SubIndex>0</SubIndex>");
        out.line(12, "<BitLen>" + decimal(entry.Length) + "</BitLen>");
        out.line(12, "<Name>" + elementText(entry.Name) + "</Name>");
        out.line(12, "<DataType>" + elementText(entry.DataType) + "</DataType>");
        out.line(10, "</Entry>");
        out.empty();

        if (!isBit(entry)) {
            freeBits = 8;
        } else if (--freeBits == 0) {
            freeBits = 8;
        } else if (n + 1 == entries.size() || !isBit(entries[n + 1])) {
            writePadding(out, freeBits);
            freeBits = 8;
        }
        if (n % Entries_Per_Pdo == Entries_Per_Pdo - 1)
            out.line(8, form.closeLine);
    }
    // After the sixteenth entry the loop has already closed the PDO, so only a partly filled last
    // PDO is closed here.
    if (entries.size() % Entries_Per_Pdo != 0)
        out.line(8, form.closeLine);
}

// Writes the rest of the Device element and then closes the elements that writeHead left open,
// down to EtherCATInfo.
void writeTail(Lines& out, const ESI_Data& data)
{
    out.line(8, R"(<Mailbox DataLinkLayer="true">)");
    out.line(10, "<EoE />");
    out.line(10, R"(<CoE SdoInfo="true" SegmentedSdo="true" CompleteAccess="true" />)");
    out.line(10, "<FoE />");
    out.line(8, "</Mailbox>");
    out.line(8, "<Dc>");
    const auto opMode = [&out](std::string_view name, std::string_view desc, std::string_view assign) {
        out.line(10, "<OpMode>");
        out.line(12, "<Name>" + std::string(name) + "</Name>");
        out.line(12, "<Desc>" + std::string(desc) + "</Desc>");
        out.line(12, "<AssignActivate>#x" + std::string(assign) + "</AssignActivate>");
        out.line(12, R"(<CycleTimeSync0 Factor="1">0</CycleTimeSync0>)");
        out.line(12, "<ShiftTimeSync0>0</ShiftTimeSync0>");
        out.line(12, R"(<CycleTimeSync1 Factor="1">0</CycleTimeSync1>)");
        out.line(10, "</OpMode>");
    };
    opMode("Synchron", "SM-Synchron", "0");
    opMode("DC", "DC-Synchron", "300");
    out.line(8, "</Dc>");
    out.line(8, "<Eeprom>");
    out.line(10, "<ByteSize>2048</ByteSize>");
    // The first seven words of the EEPROM configuration area, low byte first; the
    // fifth is the configured station alias, the node address.
    const std::string alias = hex(data.Node_Address & 0xFFu, 2) + hex(data.Node_Address >> 8, 2);
    // Example: Node_Address 0x0102 gives the alias "0201", and the default 1 gives "0100".
    out.line(10, "<ConfigData>800F00CC8813ff00" + alias + "00800000</ConfigData>");
    out.line(8, "</Eeprom>");
    out.line(8, logoLine());
    out.line(6, "</Device>");
    out.line(4, "</Devices>");
    out.line(2, "</Descriptions>");
    out.line(0, "</EtherCATInfo>");
}

} // namespace

// The text reads as "<path>: the element <name> is missing"; message() turns what() back into a
// QString.
ESI_Source_Error::ESI_Source_Error(const QString& path, const char* missingElement)
    : std::runtime_error(QStringLiteral("%1: the element %2 is missing").arg(path, QLatin1String(missingElement)).toStdString())
{
}

// Parameters are read before process data; an exception from either read leaves this function, so
// no partly filled ESI_Data is returned.
ESI_Data Load_ESI_Data(const QString& parGenFile, const QString& etherCATSlaveFile)
{
    ESI_Data data;
    readParameters(data, parGenFile);
    readProcessData(data, etherCATSlaveFile);
    return data;
}

std::int64_t Output_Start_Address(std::int64_t inputsByteTotal)
{
    const std::int64_t total = inputsByteTotal > 0 ? inputsByteTotal : 0;
    // (3 * total + 3) / 4 * 4 rounds three times the total up to a multiple of 4. For example, 10
    // bytes give 33 / 4 * 4 = 32, so the result is 0x1020; 1 byte gives 0x1004, and 0 or a
    // negative total gives 0x1000.
    return Input_Sm_Start + (3 * total + 3) / 4 * 4;
}

QByteArray ESI_Text(const ESI_Data& data)
{
    Lines out;
    writeHead(out, data);
    // The order is fixed by the template: the head leaves Device open, the output PDOs come before
    // the input PDOs, and the tail closes everything.
    writePdos(out, data.Outputs, Rx_Pdo);
    writePdos(out, data.Inputs, Tx_Pdo);
    writeTail(out, data);
    return out.bytes();
}

void Write_ESI_Text(const ESI_Data& data, const QString& path)
{
    writeFileAtomically(path, ESI_Text(data));
}

} // namespace qs480
