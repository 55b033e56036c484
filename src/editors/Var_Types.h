// The two type vocabularies of the process data: the ten EtherCAT process data
// types and the thirteen OPC UA server variable types, with the Length each sets,
// the room each takes in the gateway's internal array, the codes the bank images
// carry and the data types of the ESI file. One table per vocabulary; every user
// looks a name up here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QString>
#include <QStringList>

namespace qs480 {

struct EtherCAT_Type {
    const char* name;         // exact text of the Type attribute and of the drop-down list
    const char* lengthText;   // Length set when the type is chosen
    bool lengthEditable;      // only "Array" and "String"
    std::uint8_t imageCode;   // Data_Type of the bank-2 entry
    std::uint8_t fixedSize;   // 1, 2 or 4; 0 when the size comes from Length
    const char* esiName;      // upper-case name the ESI lookup matches
};

struct OPC_UA_Type {
    const char* name;
    const char* lengthText;
    bool lengthEditable;      // only "String" and "ByteString"
    std::uint8_t imageCode;   // OPC UA built-in type id minus one
};

// In the order the editors offer them.
std::span<const EtherCAT_Type> EtherCAT_Types();
std::span<const OPC_UA_Type> OPC_UA_Types();
QStringList EtherCAT_Type_Names();
QStringList OPC_UA_Type_Names();

// Exact, case-sensitive lookups; nullptr for a name outside the table.
const EtherCAT_Type* Find_EtherCAT_Type(QStringView name);
const EtherCAT_Type* Find_EtherCAT_Type(std::string_view utf8Name);
const OPC_UA_Type* Find_OPC_UA_Type(QStringView name);
const OPC_UA_Type* Find_OPC_UA_Type(std::string_view utf8Name);

// Lookup 1, the Length default: the Length text and whether it stays editable;
// nullopt for a name outside the table (the Length is then left as it is).
struct LengthDefault {
    QString length;
    bool editable;
};
std::optional<LengthDefault> EtherCAT_Length_Default(QStringView typeName);
std::optional<LengthDefault> OPC_UA_Length_Default(QStringView typeName);

// Lookup 2, room in the internal array, in bytes, for a non-Bool type ("Bool" is a
// bit and is placed by the caller): fixed size, else Length (+ 1 for "String");
// a name outside the table takes Length bytes.
int EtherCAT_Room_Bytes(QStringView typeName, int length);

// Lookup 3, image codes: 0 for a name outside the table.
std::uint8_t EtherCAT_Image_Code(std::string_view typeName);
std::uint8_t EtherCAT_Fixed_Size(std::string_view typeName);
std::uint8_t OPC_UA_Image_Code(std::string_view typeName);

// Lookup 4, the ESI entry: the name is trimmed and matched in upper case; a name
// outside the table is one "BIT" of bit length 1.
struct ESI_Entry_Type {
    QString dataType;
    int bitLength;
};
ESI_Entry_Type ESI_Data_Type(QStringView typeName, int length);

} // namespace qs480
