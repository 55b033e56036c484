/*
 * Builds bank 3 in two steps. Read_OPC_UA appends each enabled variable row, then assigns the
 * device addresses of the entry table, the NTP text and every name. Serialize_OPC_UA writes the
 * header, entries and texts in that same order. Both steps walk server.NTP and the names
 * identically, so these must not change between the steps. Rows are appended, so the server starts
 * from Reset_OPC_UA_Image, and server.NTP must already hold its text when Read_OPC_UA runs.
 */
#include "image/OPC_UA_Image.h"

#include "editors/Var_Types.h"
#include "image/Image_Common.h"
#include "image/LeWriter.h"
#include "shell/ProjectXml.h"

namespace qs480 {
namespace {

// Element and attribute names of "OPC_UA_Server.xml".
constexpr const char* Root_Element = "OPC_UA_Server";
constexpr const char* Variables_Element = "OPC_UA_Server_Variables";
// In the order the editor writes them (NodeType does not enter the image; the
// editor writes Mnemonic last).
enum Var_Attribute {
    // The enumerators index both Var_Attribute_Names and the array Row_Attributes returns, so the
    // two lists must keep the same order.
    Enable, NodeType, Type, Position, StartBit, Length, Name, ReadWrite, Swap, SwapWord, SwapAll, Var_Attribute_Count
};
constexpr std::array<const char*, Var_Attribute_Count> Var_Attribute_Names{
    "Enable", "NodeType", "Type", "Position", "StartBit", "Length", "Name", "ReadWrite", "Swap", "SwapWord", "SwapAll"};
using Var = std::array<std::string_view, Var_Attribute_Count>;

// The swap flags are compared after conversion to upper case.
bool isUpperY(std::string_view text)
{
    return text == "Y" || text == "y";
}

std::uint16_t low16(std::int32_t v)
{
    // Keeps the low 16 bits: 70000 becomes 4464.
    return static_cast<std::uint16_t>(v);
}

TOPC_UA_Var2 readVariable(const Var& a)
{
    TOPC_UA_Var2 v;
    v.VarType = OPC_UA_Image_Code(a[Type]);
    v.Position = low16(Int32_Value(a[Position], 0));
    v.BitStart = low16(Int32_Value(a[StartBit], 0));
    // Length falls back to 1, while Position and StartBit fall back to 0.
    v.Length = low16(Int32_Value(a[Length], 1));
    // Only the exact text "Read/Write" sets Writable.
    if (a[ReadWrite] == "Read/Write")
        v.Options |= OPC_UA_Option::Writable;
    v.Name = Text8(a[Name]);
    if (isUpperY(a[Swap]))
        v.Options |= OPC_UA_Option::Swap;
    if (isUpperY(a[SwapWord]))
        v.Options |= OPC_UA_Option::Swap_Word;
    if (isUpperY(a[SwapAll]))
        v.Options |= OPC_UA_Option::Swap_All;
    return v;
}

void readVariables(TOPC_UA_Server2& server, const QString& file)
{
    pugi::xml_document doc;
    // A missing file adds no variables; Read_OPC_UA still lays out the header and the texts.
    if (!Load_Project_File(doc, file))
        return;
    // doc.child finds the named element anywhere among the top-level nodes, unlike Require_Root,
    // which takes the first node.
    const pugi::xml_node root = doc.child(Root_Element);
    if (!root)
        throw ImageError(QStringLiteral("%1: the top-level element \"%2\" is missing").arg(file, QLatin1String(Root_Element)));
    const pugi::xml_node variables = Require_Child(root, Variables_Element, file);
    server.Variables.reserve(256);
    For_Each_Row(variables, [&](pugi::xml_node row) {
        const Var a = Row_Attributes(row, Var_Attribute_Names);
        // Disabled rows get no entry, so the entry count and Num_Var count enabled rows only.
        if (isFlagY(a[Enable]))
            server.Variables.push_back(readVariable(a));
    });
    server.Num_Var = static_cast<std::uint16_t>(server.Variables.size());
}

} // namespace

void Reset_OPC_UA_Image(TOPC_UA_Server2& server)
{
    server = TOPC_UA_Server2();
}

void Read_OPC_UA(TOPC_UA_Server2& server, const QString& file, std::uint32_t bankAdd)
{
    readVariables(server, file);

    // Texts follow the entries: first the empty string at T, then the NTP text and
    // the names, each with its zero byte; an empty text points at T.
    const std::uint32_t n = static_cast<std::uint32_t>(server.Variables.size());
    server.Add_Num_Var = bankAdd + Bank3::Header_Size;
    // T, the shared zero byte right after the last entry. For example, bankAdd 0xB0000 with two
    // variables puts the entries at 0xB0010, T at 0xB0030 and the first text at 0xB0031.
    const std::uint32_t emptyText = bankAdd + Bank3::Header_Size + Bank3::Entry_Size * n;
    std::uint32_t cursor = emptyText + 1;
    const auto place = [&](const std::string& text) {
        if (text.empty())
            return emptyText;
        const std::uint32_t at = cursor;
        // Each placed text takes its length plus its zero byte: NTP "pool" at 0xB0031 moves the
        // cursor to 0xB0036.
        cursor += static_cast<std::uint32_t>(text.size()) + 1;
        return at;
    };
    server.Add_NTP = place(server.NTP);
    for (TOPC_UA_Var2& v : server.Variables)
        v.Add_Name = place(v.Name);
    server.End_Add = cursor;
}

std::size_t Serialize_OPC_UA(const TOPC_UA_Server2& server, std::size_t offset, std::span<std::uint8_t> buffer,
                             std::size_t limit)
{
    // Counts the header, the entries, the byte of T and each non-empty text with its zero byte, as
    // Read_OPC_UA placed them. Two variables, NTP "pool" and the names "T1" and "" need 16 + 32 +
    // 1 + 5 + 3 = 57 bytes.
    std::size_t needed = Bank3::Header_Size + Bank3::Entry_Size * server.Variables.size() + 1;
    if (!server.NTP.empty())
        needed += server.NTP.size() + 1;
    for (const TOPC_UA_Var2& v : server.Variables)
        needed += v.Name.empty() ? 0 : v.Name.size() + 1;
    // Checked before any write, so an image over the limit leaves the buffer untouched; LeWriter
    // still enforces the buffer's own end.
    if (offset + needed > limit)
        throw ImageTooLarge(offset + needed);

    LeWriter w(buffer);
    std::size_t at = offset;
    w.u16(at + 0, server.Port);
    w.u16(at + 2, server.Num_Var);
    w.u32(at + 4, server.Add_Num_Var);
    w.u32(at + 8, server.Add_NTP);
    w.u32(at + 12, server.NTP_Time);
    at += Bank3::Header_Size;
    for (const TOPC_UA_Var2& v : server.Variables) {
        w.u32(at + 0, v.VarType);
        w.u16(at + 4, v.Position);
        w.u16(at + 6, v.Length);
        w.u16(at + 8, v.BitStart);
        w.u16(at + 10, v.Options);
        w.u32(at + 12, v.Add_Name);
        at += Bank3::Entry_Size;
    }
    // T, the zero byte that every empty text's address points at.
    w.u8(at++, 0);
    const auto text = [&](const std::string& s) {
        if (s.empty())
            return;
        // A field of size + 1 writes the text and exactly one zero byte after it.
        w.text(at, s, s.size() + 1);
        at += s.size() + 1;
    };
    text(server.NTP);
    for (const TOPC_UA_Var2& v : server.Variables)
        text(v.Name);
    return at;
}

} // namespace qs480
