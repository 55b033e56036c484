/*
 * Holds the EtherCAT and OPC UA type vocabularies as constant tables and answers lookups by type
 * name. The lookups return the drop-down name lists, Length defaults and locks, image codes, fixed
 * byte sizes and ESI data types. Most lookups go through findIn, a linear, exact and
 * case-sensitive search. An unknown name gives null from findIn, which the public functions turn
 * into 0, nullopt or a fallback. Esi_Fixed is paired with EtherCAT_Table by index, so the two must
 * keep the same order.
 */
#include "editors/Var_Types.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qs480 {
namespace {

// Table order is the drop-down order. A fixed size of 0 marks Array and String, whose Length stays
// editable.
constexpr std::array<EtherCAT_Type, 10> EtherCAT_Table{{
    {"Bool", "1", false, 1, 1, "BOOL"},
    {"Int8", "1", false, 2, 1, "INT8"},
    {"Int16", "2", false, 3, 2, "INT16"},
    {"Int32", "4", false, 4, 4, "INT32"},
    {"UInt8", "1", false, 5, 1, "UINT8"},
    {"UInt16", "2", false, 6, 2, "UINT16"},
    {"UInt32", "4", false, 7, 4, "UINT32"},
    {"Float32", "4", false, 8, 4, "FLOAT32"},
    {"Array", "10", true, 10, 0, "ARRAY"},
    {"String", "10", true, 9, 0, "STRING"},
}};

// Only String and ByteString have an editable Length.
constexpr std::array<OPC_UA_Type, 13> OPC_UA_Table{{
    {"Boolean", "1", false, 0},
    {"Signed Byte", "1", false, 1},
    {"Byte", "1", false, 2},
    {"Int16", "2", false, 3},
    {"UInt16", "2", false, 4},
    {"Int32", "4", false, 5},
    {"UInt32", "4", false, 6},
    {"Int64", "8", false, 7},
    {"UInt64", "8", false, 8},
    {"Float", "4", false, 9},
    {"Double", "8", false, 10},
    {"String", "10", true, 11},
    {"ByteString", "10", true, 14},
}};

// ESI data type and bit length of the fixed-size types, in table order.
struct EsiFixed { const char* dataType; int bits; };
// Entry i pairs with EtherCAT_Table[i]; Array and String, at indices 8 and 9, fall outside and are
// built in ESI_Data_Type.
constexpr std::array<EsiFixed, 8> Esi_Fixed{{
    {"BIT", 1}, {"SINT", 8}, {"INT", 16}, {"DINT", 32},
    {"USINT", 8}, {"UINT", 16}, {"UDINT", 32}, {"REAL", 32},
}};

// Returns a pointer into the static table, valid for the whole program, or nullptr. The two
// overloads differ only in the string type compared.
template <typename Table>
auto findIn(const Table& table, QStringView name) -> decltype(&table[0])
{
    for (const auto& t : table) {
        if (name == QLatin1String(t.name))
            return &t;
    }
    return nullptr;
}

template <typename Table>
auto findIn(const Table& table, std::string_view name) -> decltype(&table[0])
{
    for (const auto& t : table) {
        if (name == t.name)
            return &t;
    }
    return nullptr;
}

} // namespace

// The spans view the static arrays directly.
std::span<const EtherCAT_Type> EtherCAT_Types() { return EtherCAT_Table; }
std::span<const OPC_UA_Type> OPC_UA_Types() { return OPC_UA_Table; }

QStringList EtherCAT_Type_Names()
{
    QStringList names;
    for (const auto& t : EtherCAT_Table)
        names << QLatin1String(t.name);
    return names;
}

QStringList OPC_UA_Type_Names()
{
    QStringList names;
    for (const auto& t : OPC_UA_Table)
        names << QLatin1String(t.name);
    return names;
}

const EtherCAT_Type* Find_EtherCAT_Type(QStringView name) { return findIn(EtherCAT_Table, name); }
const EtherCAT_Type* Find_EtherCAT_Type(std::string_view name) { return findIn(EtherCAT_Table, name); }
const OPC_UA_Type* Find_OPC_UA_Type(QStringView name) { return findIn(OPC_UA_Table, name); }
const OPC_UA_Type* Find_OPC_UA_Type(std::string_view name) { return findIn(OPC_UA_Table, name); }

std::optional<LengthDefault> EtherCAT_Length_Default(QStringView typeName)
{
    const EtherCAT_Type* t = Find_EtherCAT_Type(typeName);
    if (!t)
        return std::nullopt;
    return LengthDefault{QLatin1String(t->lengthText), t->lengthEditable};
}

std::optional<LengthDefault> OPC_UA_Length_Default(QStringView typeName)
{
    const OPC_UA_Type* t = Find_OPC_UA_Type(typeName);
    if (!t)
        return std::nullopt;
    return LengthDefault{QLatin1String(t->lengthText), t->lengthEditable};
}

// Fixed types return their size and ignore length. String adds a byte, so length 10 gives 11.
// Array and unknown names return length unchanged.
int EtherCAT_Room_Bytes(QStringView typeName, int length)
{
    const EtherCAT_Type* t = Find_EtherCAT_Type(typeName);
    if (t && t->fixedSize != 0)
        return t->fixedSize;
    return t && t->imageCode == 9 ? length + 1 : length;  // a String takes one more byte
}

std::uint8_t EtherCAT_Image_Code(std::string_view typeName)
{
    const EtherCAT_Type* t = Find_EtherCAT_Type(typeName);
    // Unknown names give 0.
    return t ? t->imageCode : 0;
}

std::uint8_t EtherCAT_Fixed_Size(std::string_view typeName)
{
    const EtherCAT_Type* t = Find_EtherCAT_Type(typeName);
    return t ? t->fixedSize : 0;
}

std::uint8_t OPC_UA_Image_Code(std::string_view typeName)
{
    const OPC_UA_Type* t = Find_OPC_UA_Type(typeName);
    return t ? t->imageCode : 0;
}

ESI_Entry_Type ESI_Data_Type(QStringView typeName, int length)
{
    // Matching uses the trimmed, upper-cased name against esiName, so " int16 " finds INT16.
    const QString key = typeName.trimmed().toString().toUpper();
    for (std::size_t i = 0; i < EtherCAT_Table.size(); ++i) {
        if (key != QLatin1String(EtherCAT_Table[i].esiName))
            continue;
        if (i < Esi_Fixed.size())
            return {QLatin1String(Esi_Fixed[i].dataType), Esi_Fixed[i].bits};
        // Computed wide: a hand-edited Length may be any 32-bit number.
        const auto bits = [](std::int64_t b) {
            return static_cast<int>(std::clamp<std::int64_t>(b, std::numeric_limits<int>::min(),
                                                               std::numeric_limits<int>::max()));
        };
        if (key == QLatin1String("ARRAY"))
            return {QStringLiteral("ARRAY [0..%1] OF BYTE").arg(std::int64_t{length} - 1), bits(8 * std::int64_t{length})};
        return {QStringLiteral("STRING(%1)").arg(length), bits(8 * std::int64_t{length} + 8)};
    }
    // A name not found falls back to a single BIT.
    return {QStringLiteral("BIT"), 1};
}

} // namespace qs480
