// The OPC UA server variables: up to 250 variables that the gateway's OPC UA
// server publishes, each with its node kind, type, place in the internal array,
// access and byte-order options, edited in one check-box grid and kept in the
// project file "OPC_UA_Server.xml". This is the editor without its window: the
// table, the Length default of a type, loading, validation, saving and the row
// commands.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "tables/Grid.h"

namespace qs480 {

class Messages;

// Element and attribute names of "OPC_UA_Server.xml", attributes in the order a
// row is written.
namespace opc_ua_xml {
inline constexpr const char* Root = "OPC_UA_Server";
inline constexpr const char* Variables = "OPC_UA_Server_Variables";
inline constexpr const char* Row = "row";
inline constexpr const char* Enable = "Enable";
inline constexpr const char* NodeType = "NodeType";
inline constexpr const char* Type = "Type";
inline constexpr const char* Position = "Position";
inline constexpr const char* StartBit = "StartBit";
inline constexpr const char* Length = "Length";
inline constexpr const char* Name = "Name";
inline constexpr const char* ReadWrite = "ReadWrite";
inline constexpr const char* Swap = "Swap";
inline constexpr const char* SwapWord = "SwapWord";
inline constexpr const char* SwapAll = "SwapAll";
inline constexpr const char* Mnemonic = "Mnemonic";
} // namespace opc_ua_xml

inline constexpr int Max_OPC_UA_Variables = 250;  // data rows of the table
inline constexpr int OPC_UA_Position_Limit = 2000;  // positions 0 to 1999

// Data columns of `ASG`; 0 is the numbering column.
namespace opc_ua_col {
inline constexpr int Enable = 1;      // check box
inline constexpr int NodeType = 2;    // drop-down
inline constexpr int Type = 3;        // drop-down
inline constexpr int Position = 4;
inline constexpr int StartBit = 5;    // drop-down
inline constexpr int Length = 6;      // locked for fixed-size types
inline constexpr int Name = 7;
inline constexpr int ReadWrite = 8;   // drop-down
inline constexpr int Swap = 9;        // check box
inline constexpr int SwapWord = 10;   // check box
inline constexpr int SwapAll = 11;    // check box
inline constexpr int Mnemonic = 12;
inline constexpr int Count = 13;      // the numbering column included
} // namespace opc_ua_col

// What loading found.
struct OPC_UA_Load_Result {
    bool fileFound = false;
    int notLoaded = 0;  // row elements past the 250th
};

// The warning shown when a file held more variables than the table takes.
QString OPC_UA_Not_Loaded_Warning(const OPC_UA_Load_Result& result);

class OPC_UA_Server_Table {
public:
    OPC_UA_Server_Table();

    Grid ASG;
    bool Do_Copy = false;

    // The choices of the drop-down columns Node Type, Type, Start Bit and R/W.
    const QStringList NodeType;
    const QStringList VarType;
    const QStringList StartBitType;
    const QStringList RWType;

    // Column headers from the text table.
    void Set_Lang();
    // Row numbers in column 0, every Enable box checked, every other box cleared
    // and every other cell empty and editable.
    void Reset();
    // The last row of the list: the row before the first whose Node Type, without
    // blanks at both ends, is empty (0 for an empty list).
    int List_End() const;

    // The Length default of `typeName` on `row`: the type's Length text and lock
    // (a name outside the vocabulary leaves both), then "Read/Write" into an
    // empty R/W cell.
    void VarSetLength(int row, QStringView typeName);
    // A choice made in a drop-down cell: a Type applies its Length default.
    void ASGComboChange(int column, int row);

    // The loading of each opening: reset the table, fill it from `path` when it
    // exists (a root without OPC_UA_Server_Variables gives an empty table; rows
    // past the 250th are counted, not loaded) and clear Do_Copy. Throws XmlError
    // for a file that is not well-formed.
    OPC_UA_Load_Result Load(const QString& path);

    // The first failing check's message, or nullopt when every enabled row with a
    // Type has a Position from 0 to 1999.
    std::optional<QString> Controllo_dati() const;

    // The file as saved: the rows up to the end of the list.
    QByteArray File_Bytes() const;
    // Writes File_Bytes() to `path`, replacing it; throws FileError.
    void Save(const QString& path) const;

    // Row commands at `row`. Delete asks text 4528 first and returns whether the
    // row was deleted; Paste returns whether it pasted.
    bool Delete_Row(int row, Messages& messages);
    void Insert_Row(int row);
    void Copy_Row(int row);
    bool Paste_Row(int row, Messages& messages);
};

} // namespace qs480
