// The EtherCAT process data lists: "Slave To Master" (what the EtherCAT master
// reads from the gateway) and "Master To Slave" (what it writes), up to 256
// variables each, edited in two check-box grids and kept in the project file
// "EtherCAT_Slave.xml". This is the process data editor without its window: the
// two tables, the group tables read from "EtherCAT_Slave_Group.xml", placing
// (byte position and start bit of every variable), group display, validation,
// loading, saving and the row commands.
//
// Each routine changes the grids directly and emits nothing; the window announces
// the change to its views once per routine.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "tables/Grid.h"

namespace qs480 {

class Messages;

// Element and attribute names of "EtherCAT_Slave.xml".
namespace ethercat_xml {
inline constexpr const char* Root = "EtherCAT_Slave";
inline constexpr const char* Variables = "EtherCAT_Slave_Variables";
inline constexpr const char* Slave_To_Master = "EtherCAT_Slave_To_Master";
inline constexpr const char* Master_To_Slave = "EtherCAT_Master_To_Slave";
inline constexpr const char* Row = "row";
inline constexpr const char* Enable = "Enable";
inline constexpr const char* Type = "Type";
inline constexpr const char* Length = "Length";
inline constexpr const char* Name = "Name";
inline constexpr const char* InitValue = "InitValue";
inline constexpr const char* Position = "Position";
inline constexpr const char* BitStart = "BitStart";
inline constexpr const char* Group = "Group";
inline constexpr const char* Mnemonic = "Mnemonic";
} // namespace ethercat_xml

inline constexpr int Max_Variables = 256;  // rows per direction

enum class EtherCAT_Direction { StoM, MtoS };

// One group of a direction, as read from the group file.
struct TGroup {
    QString Name;
    int Num_Var = 0;
    bool operator==(const TGroup&) const = default;
};

// Data columns the two tables share.
inline constexpr int Col_Enable = 1;
inline constexpr int Col_Type = 2;
inline constexpr int Col_Length = 3;
inline constexpr int Col_Name = 4;

// The columns that differ: "Slave To Master" has Init Value in column 5 and the
// rest one further to the right; "Master To Slave" has no Init Value (-1).
struct EtherCAT_Columns {
    int InitValue;
    int Position;
    int StartBit;
    int Group;
    int Mnemonic;
    int count;  // numbering column included
};
inline constexpr EtherCAT_Columns StoM_Columns{5, 6, 7, 8, 9, 10};
inline constexpr EtherCAT_Columns MtoS_Columns{-1, 5, 6, 7, 8, 9};
constexpr const EtherCAT_Columns& columnsOf(EtherCAT_Direction d)
{
    return d == EtherCAT_Direction::StoM ? StoM_Columns : MtoS_Columns;
}

// What loading found that the tables could not take.
struct EtherCAT_Load_Result {
    bool fileFound = false;
    int notLoadedStoM = 0;  // row elements past the 256th, not loaded
    int notLoadedMtoS = 0;
    bool complete() const { return notLoadedStoM == 0 && notLoadedMtoS == 0; }
};

// The warning shown when a file held more rows than the tables take.
QString EtherCAT_Not_Loaded_Warning(const EtherCAT_Load_Result& result);

// True when every character of `text` is 0 to 9 or A to F, in either letter case
// (an empty text passes).
bool CheckArraySting(const QString& text);

class EtherCATSlave_Tables {
public:
    EtherCATSlave_Tables();

    Grid ASG_SlaveMaster;
    Grid ASG_MasterSlave;
    std::vector<TGroup> Group_StoM;
    std::vector<TGroup> Group_MtoS;
    QStringList VarType;  // the names the Type column offers, in list order
    bool Do_Copy_StM = false;
    bool Do_Copy_MtS = false;

    Grid& table(EtherCAT_Direction d) { return d == EtherCAT_Direction::StoM ? ASG_SlaveMaster : ASG_MasterSlave; }
    const Grid& table(EtherCAT_Direction d) const
    {
        return d == EtherCAT_Direction::StoM ? ASG_SlaveMaster : ASG_MasterSlave;
    }
    std::vector<TGroup>& groups(EtherCAT_Direction d) { return d == EtherCAT_Direction::StoM ? Group_StoM : Group_MtoS; }

    // Column headers and hints from the text table.
    void Set_Lang();
    // Row numbers in column 0, every Enable box checked, every other data cell
    // empty and editable.
    void Reset();
    // The last row of the list: the row before the first whose Type, without
    // blanks at both ends, is empty (0 for an empty list).
    int List_End(EtherCAT_Direction d) const;

    // The Length default of the row's Type: the Length text and its lock. A Type
    // outside the vocabulary leaves both as they are.
    void VarSetLength(EtherCAT_Direction d, int row);
    // Writes the Position and Start Bit of every row of the list.
    void Calc_Position_Bit(EtherCAT_Direction d);
    // Writes the Group column: the groups of the direction over the enabled rows.
    void Show_Group(EtherCAT_Direction d);

    // The first failing check's message, or nullopt when both lists are valid.
    std::optional<QString> Controllo_dati() const;

    // The loading of each opening: reset both tables; read the groups from
    // `groupPath` and the lists from `slavePath` where they exist (a missing
    // section leaves its list empty, a missing attribute its cell; rows past the
    // 256th are counted, not loaded); show the groups and place both tables; clear
    // both copy flags. Throws XmlError for a file that is not well-formed.
    EtherCAT_Load_Result Load(const QString& slavePath, const QString& groupPath);
    // The groups of both directions from the group file; none when it is missing.
    void Load_Groups(const QString& groupPath);

    // The file as saved: both lists up to their ends.
    QByteArray File_Bytes() const;
    // Writes File_Bytes() to `path`, replacing it; throws FileError.
    void Save(const QString& path) const;

    // Row commands on the table of `d` at `row`, each followed by the group
    // display and placing that go with it. Delete asks text 1033 first and
    // returns whether the row was deleted; Paste returns whether it pasted; Move
    // returns the row the selection moves to.
    bool Delete_Row(EtherCAT_Direction d, int row, Messages& messages);
    void Insert_Row(EtherCAT_Direction d, int row);
    void Copy_Row(EtherCAT_Direction d, int row);
    bool Paste_Row(EtherCAT_Direction d, int row, Messages& messages);
    int MoveRow_ASG(EtherCAT_Direction d, int row, bool up);

    // What follows a change the engineer made in a cell through the table:
    // a choice of Type applies its Length default and places; an edit of Length
    // places; a change of the Enable box shows the groups and places. Returns
    // whether anything besides the edited cell changed.
    bool Cell_Edited(EtherCAT_Direction d, int column, int row);
    bool Check_Changed(EtherCAT_Direction d, int column, int row);
};

} // namespace qs480
