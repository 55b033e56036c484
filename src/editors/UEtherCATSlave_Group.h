// The EtherCAT groups: for each direction an ordered list of up to 16 groups
// (name, number of variables, description), edited in two column grids and kept
// in the project file "EtherCAT_Slave_Group.xml". This is the group editor
// without its window: the two tables, loading, validation, saving and the row
// commands.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "tables/Grid.h"

namespace qs480 {

class Messages;

// Element and attribute names of "EtherCAT_Slave_Group.xml".
namespace group_xml {
inline constexpr const char* Root = "PROFINET_Master_to_Modbus_TCP_Master";
inline constexpr const char* Slave_to_Master = "Slave_to_Master";
inline constexpr const char* Master_to_Slave = "Master_to_Slave";
inline constexpr const char* Row = "row";
inline constexpr const char* Group_Name = "Group_Name";
inline constexpr const char* Num_Variables = "Num_Variables";
inline constexpr const char* Mnemonic = "Mnemonic";
} // namespace group_xml

inline constexpr int Max_Groups = 16;            // rows per direction
inline constexpr int Max_Group_Variables = 256;  // per group and per direction

enum class Group_Direction { StoM, MtoS };

// Data columns of both tables.
inline constexpr int Col_Group_Name = 1;
inline constexpr int Col_Num_Variables = 2;
inline constexpr int Col_Mnemonic = 3;

// What loading found beyond the 16 rows a table holds.
struct Group_Load_Result {
    bool fileFound = false;
    int notLoadedStoM = 0;  // row elements past the 16th, not loaded
    int notLoadedMtoS = 0;
    bool complete() const { return notLoadedStoM == 0 && notLoadedMtoS == 0; }
};

// The warning shown when a file held more rows than the tables take.
QString Group_Not_Loaded_Warning(const Group_Load_Result& result);

class EtherCATSlave_Group_Tables {
public:
    EtherCATSlave_Group_Tables();

    Grid ACG_Group_StoM;
    Grid ACG_Group_MtoS;
    bool Do_Copy_StM = false;
    bool Do_Copy_MtS = false;

    Grid& table(Group_Direction d) { return d == Group_Direction::StoM ? ACG_Group_StoM : ACG_Group_MtoS; }
    const Grid& table(Group_Direction d) const
    {
        return d == Group_Direction::StoM ? ACG_Group_StoM : ACG_Group_MtoS;
    }

    // Column headers from the text table.
    void Set_Lang();
    // Row numbers in column 0, every data cell empty.
    void Reset();
    // The last row of the list: the row before the first whose Group Name,
    // without blanks at both ends, is empty (0 for an empty list).
    int List_End(Group_Direction d) const;

    // The loading of each opening: reset both tables, fill them from `path` when
    // it exists (a missing direction element leaves its table empty, a missing
    // attribute its cell; rows past the 16th are counted, not loaded) and clear
    // both copy flags. Throws XmlError for a file that is not well-formed.
    Group_Load_Result Load(const QString& path);

    // The first failing check's message, or nullopt when both lists are valid.
    std::optional<QString> Controllo_dati() const;

    // The file as saved: both lists up to their ends.
    QByteArray File_Bytes() const;
    // Writes File_Bytes() to `path`, replacing it; throws FileError.
    void Save(const QString& path) const;

    // Row commands on the table of `d`, at `row`. Delete asks text 5322 first
    // and returns whether the row was deleted; Paste returns whether it pasted.
    bool Delete_Row(Group_Direction d, int row, Messages& messages);
    void Insert_Row(Group_Direction d, int row);
    void Copy_Row(Group_Direction d, int row);
    bool Paste_Row(Group_Direction d, int row, Messages& messages);
};

} // namespace qs480
