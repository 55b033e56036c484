/*
 * Keeps the two EtherCAT process data grids, "Slave To Master" and "Master To Slave", whose
 * columns 1 to 4 match and whose later columns come from each direction's EtherCAT_Columns.
 * Loading resets both grids, reads the groups, fills rows from the XML, then derives the Group
 * column (Show_Group) and the Position and Start Bit columns (Calc_Position_Bit). Each row command
 * and cell edit reruns the derivations it affects, so the computed columns follow Type, Length and
 * Enable. Saving writes rows 1 to List_End. The copy flags are set by Copy_Row, read by Paste_Row
 * and cleared by Load.
 */
#include "editors/UEtherCATSlave.h"

#include <cstdint>

#include <pugixml.hpp>

#include "editors/UEtherCATSlave_Group.h"
#include "editors/Var_Types.h"
#include "shell/AtomicFile.h"
#include "shell/IntText.h"
#include "shell/Messages.h"
#include "shell/ProjectXml.h"
#include "text/ULanguage.h"

namespace qs480 {

namespace {

// Background colours by column role, as initTable applies them.
constexpr Rgb Enable_Colour = 0xFFD8B0;
constexpr Rgb Entry_Colour = 0xE0FAFE;     // Type, Length, Name
constexpr Rgb InitValue_Colour = 0xA8FFA8;
constexpr Rgb Computed_Colour = 0xFCD6F4;  // Position, Start Bit
constexpr Rgb Group_Colour = 0xFFFFA8;
constexpr Rgb Mnemonic_Colour = 0xFFFFFF;

// lengthInRange accepts an enabled Array or String Length from 1 to this value.
constexpr int Max_Length = 255;  // Length of an enabled "Array" or "String"

const QLatin1String Bool_Name("Bool");
const QLatin1String Array_Name("Array");
const QLatin1String String_Name("String");

// Only the cell level changes later: Reset and VarSetLength set cell locks, not these column
// settings.
void initTable(Grid& g, const EtherCAT_Columns& cols, const QStringList& types)
{
    const auto set = [&g](int c, int width, Rgb colour) {
        g.column(c).width = width;
        g.column(c).colour = colour;
    };
    set(Col_Enable, 50, Enable_Colour);
    set(Col_Type, 120, Entry_Colour);
    set(Col_Length, 100, Entry_Colour);
    set(Col_Name, 280, Entry_Colour);
    // "Master To Slave" has InitValue -1, so without this test column -1 would be addressed.
    if (cols.InitValue > 0)
        set(cols.InitValue, 100, InitValue_Colour);
    set(cols.Position, 100, Computed_Colour);
    set(cols.StartBit, 100, Computed_Colour);
    set(cols.Group, 100, Group_Colour);
    set(cols.Mnemonic, 100, Mnemonic_Colour);
    g.column(Col_Type).kind = EditorKind::DropDown;
    g.column(Col_Type).choices = types;
    // Locked because Calc_Position_Bit and Show_Group rewrite these columns after each change.
    for (int c : {cols.Position, cols.StartBit, cols.Group})
        g.column(c).readOnly = true;
    g.addCheckBoxes(Col_Enable, true);
    g.numberRows();
}

// Header and hint text numbers of one table, column by column from 0; a hint of
// 0 is none.
struct ColumnTexts {
    int header;
    int hint;
};

void setTexts(Grid& g, std::initializer_list<ColumnTexts> texts)
{
    // Entries are applied from column 0, the numbering column, so each list needs one pair per
    // column, in order.
    int c = 0;
    for (const ColumnTexts& t : texts) {
        g.column(c).header = Text(t.header);
        g.column(c).hint = t.hint ? Text(t.hint) : QString();
        ++c;
    }
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// Fills `g` from the children of `list`; returns how many rows did not fit.
int loadList(pugi::xml_node list, Grid& g, const EtherCAT_Columns& cols)
{
    namespace x = ethercat_xml;
    // Data rows start at 1.
    int row = 1;
    int notLoaded = 0;
    for (pugi::xml_node n = list.first_child(); n; n = n.next_sibling()) {
        // Comments and text nodes are skipped so they take no row.
        if (n.type() != pugi::node_element)
            continue;
        // Once the grid is full, later elements are only counted: 258 row elements in a 256-row
        // grid return 2.
        if (row > g.lastRow()) {
            ++notLoaded;
            continue;
        }
        const auto text = [&n](const char* name) { return xmlText(n.attribute(name).value()); };
        const pugi::xml_attribute enable = n.attribute(x::Enable);
        // Only the exact value "N" unchecks. A missing attribute or any other value, "n" included,
        // leaves the box checked.
        g.cell(Col_Enable, row).checked = !enable || std::string_view(enable.value()) != "N";
        g.setText(Col_Type, row, text(x::Type));
        // Only the lock comes from the Type default here. The Length text on the next line is the
        // file's, not the default. An unknown Type keeps the unlocked state from Reset.
        if (const auto def = EtherCAT_Length_Default(g.text(Col_Type, row)))
            g.cell(Col_Length, row).readOnly = !def->editable;
        g.setText(Col_Length, row, text(x::Length));
        g.setText(Col_Name, row, text(x::Name));
        if (cols.InitValue > 0)
            g.setText(cols.InitValue, row, text(x::InitValue));
        // Position and Start Bit are read as stored, but Load recomputes both afterwards. The
        // Group attribute is never read, because Show_Group rebuilds that column from the group
        // file.
        g.setText(cols.Position, row, text(x::Position));
        g.setText(cols.StartBit, row, text(x::BitStart));
        g.setText(cols.Mnemonic, row, text(x::Mnemonic));
        ++row;
    }
    return notLoaded;
}

// Keeps the file order, which decides which rows each group covers. A Num_Variables that toInt32
// cannot read becomes 0, and Show_Group skips that group.
std::vector<TGroup> loadGroups(pugi::xml_node list)
{
    std::vector<TGroup> groups;
    for (pugi::xml_node n = list.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        groups.push_back({xmlText(n.attribute(group_xml::Group_Name).value()),
                          toInt32(std::string_view(n.attribute(group_xml::Num_Variables).value()), 0)});
    }
    return groups;
}

// Every row from 1 to `end` gets every attribute, even empty ones. InitValue is written only where
// the direction has that column.
void saveList(pugi::xml_node parent, const char* name, const Grid& g, const EtherCAT_Columns& cols, int end)
{
    namespace x = ethercat_xml;
    pugi::xml_node list = parent.append_child(name);
    for (int r = 1; r <= end; ++r) {
        const bool enabled = g.isChecked(Col_Enable, r);
        pugi::xml_node row = list.append_child(x::Row);
        const auto add = [&row](const char* attribute, const QString& value) {
            row.append_attribute(attribute).set_value(utf8(value).constData());
        };
        add(x::Enable, QLatin1String(enabled ? "Y" : "N"));
        add(x::Type, g.text(Col_Type, r));
        add(x::Length, g.text(Col_Length, r));
        add(x::Name, g.text(Col_Name, r));
        if (cols.InitValue > 0)
            add(x::InitValue, g.text(cols.InitValue, r));
        // A disabled variable takes no room: its place is always "0", "0".
        add(x::Position, enabled ? g.text(cols.Position, r) : QStringLiteral("0"));
        add(x::BitStart, enabled ? g.text(cols.StartBit, r) : QStringLiteral("0"));
        add(x::Group, g.text(cols.Group, r));
        add(x::Mnemonic, g.text(cols.Mnemonic, r));
    }
}

// The Length of an enabled "Array" or "String" as validation reads it.
bool lengthInRange(const Grid& g, int r)
{
    // Unreadable text becomes -1 and fails: "0" fails, "255" passes, "256" fails.
    const int length = toInt32(g.text(Col_Length, r), -1);
    return length >= 1 && length <= Max_Length;
}

// The message is text 1051, then the row number, then the text of the failed check.
QString rowError(int row, int text) { return Text(1051) + QString::number(row) + Text(text); }

} // namespace

// One line per direction with a count above 0. The result is empty when the load was complete.
QString EtherCAT_Not_Loaded_Warning(const EtherCAT_Load_Result& result)
{
    QStringList lines;
    const auto line = [&lines](const char* direction, int count) {
        if (count > 0)
            lines << QStringLiteral("%1: the file holds %2 more variables than the %3 of the table; they were not loaded.")
                         .arg(QLatin1String(direction))
                         .arg(count)
                         .arg(Max_Variables);
    };
    line("[Slave to Master]", result.notLoadedStoM);
    line("[Master to Slave]", result.notLoadedMtoS);
    return lines.join(QLatin1Char('\n'));
}

bool CheckArraySting(const QString& text)
{
    // Checks each UTF-16 unit. An empty text never enters the loop and passes. Even length is
    // checked separately by Controllo_dati.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
        if (!hex)
            return false;
    }
    return true;
}

// Both grids are sized from Max_Variables + 1 and their direction's column count, so the data rows
// run from 1 to 256.
EtherCATSlave_Tables::EtherCATSlave_Tables()
    : ASG_SlaveMaster(Max_Variables + 1, StoM_Columns.count)
    , ASG_MasterSlave(Max_Variables + 1, MtoS_Columns.count)
    , VarType(EtherCAT_Type_Names())
{
    initTable(ASG_SlaveMaster, StoM_Columns, VarType);
    initTable(ASG_MasterSlave, MtoS_Columns, VarType);
    Set_Lang();
}

void EtherCATSlave_Tables::Set_Lang()
{
    // Ten pairs for "Slave To Master" and nine for "Master To Slave", one per column including the
    // numbering column.
    setTexts(ASG_SlaveMaster, {{1014, 0}, {1015, 1024}, {1016, 1025}, {1017, 1026}, {1019, 1028},
                               {1020, 1029}, {1021, 1030}, {1022, 1031}, {1059, 1061}, {1023, 1032}});
    setTexts(ASG_MasterSlave, {{1036, 0}, {1037, 1044}, {1038, 1045}, {1039, 1046}, {1040, 1047},
                               {1041, 1048}, {1042, 1049}, {1060, 1062}, {1043, 1050}});
}

// Clears only the cell-level locks. The column-level locks set by initTable are separate fields
// and stay.
void EtherCATSlave_Tables::Reset()
{
    for (Grid* g : {&ASG_SlaveMaster, &ASG_MasterSlave}) {
        g->numberRows();
        g->clearTexts();
        for (int r = 1; r <= g->lastRow(); ++r) {
            for (int c = 1; c <= g->lastColumn(); ++c)
                g->cell(c, r).readOnly = false;
            g->cell(Col_Enable, r).checked = true;
        }
    }
}

// Counts the unbroken run of non-blank Types from row 1. With a blank Type in row 5 the end is 4,
// so rows 6 and later are not saved, placed or validated.
int EtherCATSlave_Tables::List_End(EtherCAT_Direction d) const
{
    const Grid& g = table(d);
    int r = 0;
    while (r < g.lastRow() && !g.text(Col_Type, r + 1).trimmed().isEmpty())
        ++r;
    return r;
}

void EtherCATSlave_Tables::VarSetLength(EtherCAT_Direction d, int row)
{
    Grid& g = table(d);
    if (!g.isDataRow(row))
        return;
    // Unlike loading, this overwrites the Length text with the Type's default.
    if (const auto def = EtherCAT_Length_Default(g.text(Col_Type, row))) {
        g.setText(Col_Length, row, def->length);
        g.cell(Col_Length, row).readOnly = !def->editable;
    }
}

// Example with the rows Bool, Bool, then a type of n bytes: the Bools go to 0/0 and 0/1. The other
// type closes the run, so it goes to 1/0 and the next variable to byte 1+n. With nine Bools, the
// ninth goes to 1/0.
void EtherCATSlave_Tables::Calc_Position_Bit(EtherCAT_Direction d)
{
    Grid& g = table(d);
    const EtherCAT_Columns& cols = columnsOf(d);
    // Wide: a hand-edited Length may be any 32-bit number on each of 256 rows.
    std::int64_t nextByte = 0;
    int bitCount = 0;
    bool boolRun = false;
    const auto place = [&](int r, std::int64_t position, int bit) {
        g.setText(cols.Position, r, QString::number(position));
        g.setText(cols.StartBit, r, QString::number(bit));
    };
    for (int r = 1; r <= g.lastRow(); ++r) {
        const QString& type = g.text(Col_Type, r);
        if (type.trimmed().isEmpty())
            break;
        // A disabled row between two Bools leaves them on bits 0 and 1 of the same byte.
        if (!g.isChecked(Col_Enable, r)) {
            place(r, 0, 0);  // takes no room and leaves a Bool run open
            continue;
        }
        if (type == Bool_Name) {
            if (!boolRun) {
                boolRun = true;
                bitCount = 0;
            }
            place(r, nextByte, bitCount);
            // The run stays open after a full byte, so the next Bool starts at bit 0 of the new
            // byte.
            if (++bitCount == 8) {
                bitCount = 0;
                ++nextByte;
            }
            continue;
        }
        if (boolRun) {
            boolRun = false;
            // A partly used byte is skipped. A full one was already passed at the eighth bit.
            if (bitCount > 0)
                ++nextByte;
            bitCount = 0;
        }
        place(r, nextByte, 0);
        const EtherCAT_Type* t = Find_EtherCAT_Type(type);
        // An unknown Type, or a size of 0, takes its size from Length. Unreadable Length text
        // counts as 0.
        if (t && t->fixedSize != 0)
            nextByte += t->fixedSize;
        else  // Length bytes, one more for a "String"
            nextByte += std::int64_t{toInt32(g.text(Col_Length, r), 0)} + EtherCAT_Room_Bytes(type, 0);
    }
}

// Groups claim enabled rows in order. With groups A(2) and B(1) over the rows enabled, disabled,
// enabled, enabled, the column reads A, empty, A, B.
void EtherCATSlave_Tables::Show_Group(EtherCAT_Direction d)
{
    Grid& g = table(d);
    const int groupColumn = columnsOf(d).Group;
    int row = 1;
    for (const TGroup& group : groups(d)) {
        // A group with fewer than 1 variable claims no rows.
        if (group.Num_Var < 1)
            continue;
        // Consecutive enabled rows, disabled rows between them left empty; the
        // walk stops at the last row however many variables remain.
        int counter = 0;
        while (row <= g.lastRow() && counter < group.Num_Var) {
            if (g.isChecked(Col_Enable, row)) {
                ++counter;
                g.setText(groupColumn, row, group.Name);
            } else {
                g.cell(groupColumn, row).text.clear();
            }
            ++row;
        }
    }
    // Clears rows past the last group so names from an earlier call disappear.
    for (; row <= g.lastRow(); ++row)
        g.cell(groupColumn, row).text.clear();
}

// Checks "Slave To Master" first, then "Master To Slave", and returns the first failure. Disabled
// rows are not checked.
std::optional<QString> EtherCATSlave_Tables::Controllo_dati() const
{
    const Grid& stom = ASG_SlaveMaster;
    const int initColumn = StoM_Columns.InitValue;
    for (int r = 1; r <= List_End(EtherCAT_Direction::StoM); ++r) {
        if (!stom.isChecked(Col_Enable, r))
            continue;
        const QString& type = stom.text(Col_Type, r);
        const QString& init = stom.text(initColumn, r);
        if (type == Array_Name) {
            if (!lengthInRange(stom, r))
                return rowError(r, 1052);
            if (init.isEmpty())
                continue;
            // An Array init value is hex pairs: "0A1B" is 2 bytes, so Length 1 gives 1054. Length
            // is checked before the hex test, so "ABC" reports 1053.
            if (init.size() % 2 != 0)
                return rowError(r, 1053);
            if (init.size() / 2 > toInt32(stom.text(Col_Length, r), -1))
                return rowError(r, 1054);
            if (!CheckArraySting(init))
                return rowError(r, 1055);
        } else if (type == String_Name) {
            if (!lengthInRange(stom, r))
                return rowError(r, 1056);
            // A String init value is measured in UTF-16 units against Length.
            if (!init.isEmpty() && init.size() > toInt32(stom.text(Col_Length, r), -1))
                return rowError(r, 1057);
        }
    }
    const Grid& mtos = ASG_MasterSlave;
    // This direction has no Init Value, so only the Length range is checked.
    for (int r = 1; r <= List_End(EtherCAT_Direction::MtoS); ++r) {
        const QString& type = mtos.text(Col_Type, r);
        if (mtos.isChecked(Col_Enable, r) && (type == Array_Name || type == String_Name) && !lengthInRange(mtos, r))
            return rowError(r, 1058);
    }
    return std::nullopt;
}

void EtherCATSlave_Tables::Load_Groups(const QString& groupPath)
{
    // Cleared first, so a missing file, or a missing section, leaves that direction with no
    // groups.
    Group_StoM.clear();
    Group_MtoS.clear();
    pugi::xml_document doc;
    if (!loadXmlFile(doc, groupPath))
        return;
    const pugi::xml_node root = firstNodeRoot(doc);
    Group_StoM = loadGroups(root.child(group_xml::Slave_to_Master));
    Group_MtoS = loadGroups(root.child(group_xml::Master_to_Slave));
}

EtherCAT_Load_Result EtherCATSlave_Tables::Load(const QString& slavePath, const QString& groupPath)
{
    // The groups must be loaded before Show_Group runs below. The copy flags are cleared so a row
    // copied before this load cannot be pasted.
    Reset();
    Do_Copy_StM = false;
    Do_Copy_MtS = false;
    Load_Groups(groupPath);

    EtherCAT_Load_Result result;
    pugi::xml_document doc;
    result.fileFound = loadXmlFile(doc, slavePath);
    // With no slave file the grids stay as Reset left them, and groups are still shown over the
    // empty, all-enabled rows.
    if (result.fileFound) {
        const pugi::xml_node variables = firstNodeRoot(doc).child(ethercat_xml::Variables);
        result.notLoadedStoM =
            loadList(variables.child(ethercat_xml::Slave_To_Master), ASG_SlaveMaster, StoM_Columns);
        result.notLoadedMtoS =
            loadList(variables.child(ethercat_xml::Master_To_Slave), ASG_MasterSlave, MtoS_Columns);
    }
    for (const auto d : {EtherCAT_Direction::StoM, EtherCAT_Direction::MtoS})
        Show_Group(d);
    for (const auto d : {EtherCAT_Direction::StoM, EtherCAT_Direction::MtoS})
        Calc_Position_Bit(d);
    return result;
}

QByteArray EtherCATSlave_Tables::File_Bytes() const
{
    pugi::xml_document doc;
    pugi::xml_node root = startProjectDocument(doc, ethercat_xml::Root);
    const pugi::xml_node variables = root.append_child(ethercat_xml::Variables);
    saveList(variables, ethercat_xml::Slave_To_Master, ASG_SlaveMaster, StoM_Columns,
             List_End(EtherCAT_Direction::StoM));
    saveList(variables, ethercat_xml::Master_To_Slave, ASG_MasterSlave, MtoS_Columns,
             List_End(EtherCAT_Direction::MtoS));
    // Each direction is saved only up to its List_End.
    return xmlBytes(doc);
}

void EtherCATSlave_Tables::Save(const QString& path) const
{
    writeFileAtomically(path, File_Bytes());
}

bool EtherCATSlave_Tables::Delete_Row(EtherCAT_Direction d, int row, Messages& messages)
{
    if (!table(d).isDataRow(row))
        return false;
    // The group display and placing below run whether the answer was yes or no.
    const bool yes = messages.confirm(withNumber(Text(1033), row));
    if (yes)
        Grid_Delete_Row(row, table(d), true);
    Show_Group(d);
    Calc_Position_Bit(d);
    return yes;
}

void EtherCATSlave_Tables::Insert_Row(EtherCAT_Direction d, int row)
{
    // Only the group display is refreshed here, not the placing.
    Grid_Insert_Row(row, table(d), true);
    Show_Group(d);
}

void EtherCATSlave_Tables::Copy_Row(EtherCAT_Direction d, int row)
{
    if (!table(d).isDataRow(row))
        return;
    Grid_Copy_Row(table(d), row);
    // Exactly one flag is set, so a copy from one direction cannot be pasted into the other.
    Do_Copy_StM = d == EtherCAT_Direction::StoM;
    Do_Copy_MtS = d == EtherCAT_Direction::MtoS;
}

bool EtherCATSlave_Tables::Paste_Row(EtherCAT_Direction d, int row, Messages& messages)
{
    const bool copyDone = d == EtherCAT_Direction::StoM ? Do_Copy_StM : Do_Copy_MtS;
    if (!Grid_Paste_Row(table(d), row, copyDone, messages))
        return false;  // refused or answered No: the row stays as it was
    // For a known Type, the pasted Length text is replaced by the Type's default, along with its
    // lock.
    VarSetLength(d, row);
    Show_Group(d);
    Calc_Position_Bit(d);
    return true;
}

// Swaps the Enable box, and the text and lock of each column from Type to the last, with the next
// row. Column 0 keeps its numbers. A refused move returns `row` unchanged.
int EtherCATSlave_Tables::MoveRow_ASG(EtherCAT_Direction d, int row, bool up)
{
    Grid& g = table(d);
    if (!g.isDataRow(row))
        return row;
    // Move Up from row 2 on; Move Down up to row 254 (rows 255 and 256 stay).
    const bool moves = up ? row >= 2 : row <= g.lastRow() - 2;
    const int other = up ? row - 1 : row + 1;
    if (moves) {
        std::swap(g.cell(Col_Enable, row).checked, g.cell(Col_Enable, other).checked);
        for (int c = Col_Type; c <= g.lastColumn(); ++c) {
            std::swap(g.cell(c, row).text, g.cell(c, other).text);
            std::swap(g.cell(c, row).readOnly, g.cell(c, other).readOnly);
        }
    }
    Show_Group(d);
    Calc_Position_Bit(d);
    return moves ? other : row;
}

bool EtherCATSlave_Tables::Cell_Edited(EtherCAT_Direction d, int column, int row)
{
    // Edits to Name, Init Value or Mnemonic return false without recomputing. An Enable change
    // places here, but groups are redrawn only by Check_Changed.
    if (column == Col_Type)
        VarSetLength(d, row);
    if (column != Col_Enable && column != Col_Type && column != Col_Length)
        return false;
    Calc_Position_Bit(d);
    return true;
}

bool EtherCATSlave_Tables::Check_Changed(EtherCAT_Direction d, int column, int row)
{
    // Acts only on the Enable column of a data row. A grid Enable change is expected to call both
    // this and Cell_Edited.
    if (column != Col_Enable || !table(d).isDataRow(row))
        return false;
    Show_Group(d);
    Calc_Position_Bit(d);
    return true;
}

} // namespace qs480
