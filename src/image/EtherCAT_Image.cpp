/*
 * Builds bank 2 of the image from the two EtherCAT project files and writes it out as
 * little-endian bytes. Read_EtherCAT loads the enabled rows and named groups of both directions
 * into the model, then assigns device addresses in passes. First a value cursor is moved past
 * every entry name and group name, so initial values follow all texts. Then readRows fills both
 * tables, giving each name a text address and each initial value a value address, and group names
 * take text addresses after the entry names. Serialize_EtherCAT walks the tables and groups in
 * that same order, so its offsets follow the addresses Read_EtherCAT computed.
 */
#include "image/EtherCAT_Image.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "editors/Var_Types.h"
#include "image/Image_Common.h"
#include "image/LeWriter.h"
#include "shell/ProjectXml.h"

namespace qs480 {
namespace {

// Element and attribute names of "EtherCAT_Slave.xml".
constexpr const char* Variables_Element = "EtherCAT_Slave_Variables";
constexpr const char* Slave_To_Master_Element = "EtherCAT_Slave_To_Master";
constexpr const char* Master_To_Slave_Element = "EtherCAT_Master_To_Slave";
// In the order the editor writes them (it writes Group and Mnemonic after them;
// they do not enter the image).
enum Row_Attribute { Enable, Type, Length, Name, InitValue, Position, BitStart, Row_Attribute_Count };
// Indexed by Row_Attribute, so the order of these names must match the enum order.
constexpr std::array<const char*, Row_Attribute_Count> Row_Attribute_Names{
    "Enable", "Type", "Length", "Name", "InitValue", "Position", "BitStart"};
using Row = std::array<std::string_view, Row_Attribute_Count>;

// Element and attribute names of "EtherCAT_Slave_Group.xml".
constexpr const char* Group_Slave_To_Master = "Slave_to_Master";
constexpr const char* Group_Master_To_Slave = "Master_to_Slave";
// Order matters: readGroups unpacks these two attributes as name, then count.
constexpr std::array<const char*, 2> Group_Attribute_Names{"Group_Name", "Num_Variables"};

// Image codes that decide how an initial value is read.
enum Code : std::uint8_t {
    Code_Bool = 1, Code_Int8 = 2, Code_Int16 = 3, Code_Int32 = 4, Code_UInt8 = 5,
    Code_UInt16 = 6, Code_UInt32 = 7, Code_Float32 = 8, Code_String = 9, Code_Array = 10,
};

// The groups of one direction: the bound of each group element (the running total
// of Num_Variables, 0 for an element without a name) and the names in order.
struct Groups {
    // Bound of each group element; an element without a name keeps bound 0.
    std::vector<std::int64_t> bounds;
    std::vector<std::string> names;

    // Returns the first element whose bound exceeds the entry index. With groups "A" (3) and "B"
    // (2), bounds are [3, 5]: entries 0–2 give 0, entries 3–4 give 1, and entry 5 gives -1. Bound
    // 0 never exceeds an index, so an element without a name is never chosen.
    std::int32_t indexOf(std::int64_t entry) const
    {
        for (std::size_t g = 0; g < bounds.size(); ++g) {
            if (bounds[g] > entry)
                return static_cast<std::int32_t>(g);
        }
        return -1;
    }
};

struct Direction {
    const char* element;          // section element in "EtherCAT_Slave.xml"
    const char* groupElement;     // section element in "EtherCAT_Slave_Group.xml"
    std::vector<Row> rows;        // the enabled rows, in file order
    // Points into the model; readRows writes the entries there directly.
    std::array<TEtherCAT_pd, EtherCAT_Image_Model::Max_Entries>* table;
    // Copied into every entry of the direction: 1 for Slave To Master, 0 for Master To Slave (see
    // Read_EtherCAT).
    std::uint8_t access;
    Groups groups;
};

// Decides whether an Array value can be read byte by byte or must first be decoded from UTF-8.
bool isAscii(std::string_view s)
{
    return std::ranges::all_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// -1 marks a character that is not a hex digit; storeHexPairs then leaves that byte unchanged.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The cast through unsigned char keeps bytes of 0x80 and above from turning negative, so char and
// QChar text compare alike.
char16_t unit(char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); }
char16_t unit(QChar c) { return c.unicode(); }

// Byte k of an "Array" value: characters 2k and 2k+1 as two hexadecimal digits.
template <typename Chars>
void storeHexPairs(const Chars& chars, std::size_t count, TEtherCAT_pd& e)
{
    // Stops at `length` bytes or at the first incomplete pair. For length 4 and "A1B", byte 0
    // becomes 0xA1, and the loop stops at k=1 because character 3 is missing; the remaining bytes
    // keep what they held.
    for (std::size_t k = 0; k < e.length; ++k) {
        if (2 * k + 1 >= count)
            break;
        const int hi = hexDigit(unit(chars[static_cast<qsizetype>(2 * k)]));
        const int lo = hexDigit(unit(chars[static_cast<qsizetype>(2 * k + 1)]));
        if (hi >= 0 && lo >= 0)
            e.init_value[k] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
}

// Low byte first. For v=0x1234 and 2 bytes, this stores 34 12.
void storeLe(TEtherCAT_pd& e, std::uint64_t v, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        e.init_value[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Converts the text into init_value and returns the bytes it takes in the value area.
std::size_t convertInitValue(std::string_view text, TEtherCAT_pd& e, QStringView decimalPoint)
{
    // The cast to unsigned keeps the two's-complement bits, so -2 as Int16 stores FE FF. Text that
    // is not a number gives 0.
    const auto integer = [&] { return static_cast<std::uint64_t>(Int64_Value(text, 0)); };
    switch (e.Data_Type) {
    case Code_Bool:
        // Only the lowest bit counts: "3" stores 1.
        storeLe(e, integer() & 1, 1);
        return 1;
    case Code_Int8:
    case Code_UInt8:
        storeLe(e, integer(), 1);
        return 1;
    case Code_Int16:
    case Code_UInt16:
        storeLe(e, integer(), 2);
        return 2;
    case Code_Int32:
    case Code_UInt32:
        storeLe(e, integer(), 4);
        return 4;
    case Code_Float32:
        // A value that cannot be parsed stores the bits of 0.0f.
        storeLe(e, std::bit_cast<std::uint32_t>(Parse_Float32(text, decimalPoint).value_or(0.0f)), 4);
        return 4;
    case Code_String: {
        const std::string s = Text8(text, e.length);
        std::copy(s.begin(), s.end(), e.init_value.begin());
        // A String value takes the full `length` bytes in the value area, whatever the length of
        // the text.
        return e.length;
    }
    case Code_Array:
        if (isAscii(text)) {
            storeHexPairs(text, text.size(), e);
        } else {
            // Non-ASCII text is decoded, so each character takes one digit position instead of one
            // per UTF-8 byte.
            const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            storeHexPairs(wide, static_cast<std::size_t>(wide.size()), e);
        }
        return e.length;
    default:
        // A type outside the table keeps `length` zero bytes as its initial value.
        return e.length;
    }
}

// The extra byte is the terminating zero written after each text.
std::size_t textSize(const std::string& s)
{
    return s.size() + 1;
}

QString limitMessage(const QString& file, const char* section, int limit, const char* what)
{
    return QStringLiteral("%1: more than %2 %3 in \"%4\"; the image holds at most %2")
        .arg(file)
        .arg(limit)
        .arg(QLatin1String(what), QLatin1String(section));
}

// Step 2: the group bounds and names of one direction; the value cursor passes the names.
void readGroups(pugi::xml_node section, const QString& file, Groups& groups, std::uint32_t& valueCursor)
{
    std::int64_t total = 0;
    For_Each_Row(section, [&](pugi::xml_node row) {
        const auto [name, num] = Row_Attributes(row, Group_Attribute_Names);
        std::int64_t bound = 0;
        if (!name.empty()) {
            // Checked before adding a name, so the 17th named group throws.
            if (groups.names.size() == TEtherCAT_Group::Max_Groups)
                throw ImageError(limitMessage(file, section.name(), TEtherCAT_Group::Max_Groups, "named groups"));
            groups.names.emplace_back(name);
            // Group names sit in the text area ahead of the values, so each one pushes the value
            // area on by its size plus the zero.
            valueCursor += static_cast<std::uint32_t>(name.size() + 1);
            // A count that cannot be parsed adds 0; unnamed elements add nothing.
            total += Int32_Value(num, 0);
            bound = total;
        }
        groups.bounds.push_back(bound);
    });
}

// The enabled rows of one direction, at most 256.
void readEnabledRows(Direction& d, pugi::xml_node section, const QString& file)
{
    d.rows.reserve(EtherCAT_Image_Model::Max_Entries);
    For_Each_Row(section, [&](pugi::xml_node node) {
        const Row row = Row_Attributes(node, Row_Attribute_Names);
        // Rows without the Enable flag are skipped and do not count toward the limit.
        if (!isFlagY(row[Enable]))
            return;
        // Throws on the 257th enabled row.
        if (d.rows.size() == EtherCAT_Image_Model::Max_Entries)
            throw ImageError(limitMessage(file, d.element, EtherCAT_Image_Model::Max_Entries, "enabled rows"));
        d.rows.push_back(row);
    });
}

// Step 1 for one direction: the value area begins after the names.
void planNames(const Direction& d, std::uint32_t& valueCursor)
{
    // Names "A" and "Speed" move the cursor by 2 + 6 = 8. Unnamed rows take no text, since they
    // point at the shared empty string.
    for (const Row& row : d.rows) {
        if (!row[Name].empty())
            valueCursor += static_cast<std::uint32_t>(row[Name].size() + 1);
    }
}

// Step 3 for one direction.
std::uint16_t readRows(Direction& d, std::size_t& filled, std::uint32_t emptyString, std::uint32_t& textCursor,
                       std::uint32_t& valueCursor, QStringView decimalPoint)
{
    // The subindex is the position among enabled rows, not the row's place in the file.
    std::uint32_t j = 0;
    for (const Row& row : d.rows) {
        TEtherCAT_pd& e = (*d.table)[j];
        // Set on each pass, so it ends as the number of rows written; Reset_EtherCAT_Image relies
        // on it.
        filled = j + 1;
        e.access = d.access;
        e.Data_Type = EtherCAT_Image_Code(row[Type]);
        const std::uint8_t fixed = EtherCAT_Fixed_Size(row[Type]);
        // Types with a fixed size ignore Length. Others take Length, which defaults to 1 and is
        // cut to 8 bits.
        e.length = fixed != 0 ? fixed : static_cast<std::uint8_t>(Int32_Value(row[Length], 1));
        e.position = static_cast<std::uint32_t>(Int32_Value(row[Position], 0));
        e.bit_address = static_cast<std::uint8_t>(Int32_Value(row[BitStart], 0));
        e.subindex = j;
        e.entry_index = 0;
        e.group_index = d.groups.indexOf(j);
        // Address 0 means "no initial value"; Serialize_EtherCAT then skips the entry in the value
        // area.
        if (row[InitValue].empty()) {
            e.init_value_Add = 0;
        } else {
            e.init_value_Add = valueCursor;
            // Advances by the size convertInitValue reports for this type.
            valueCursor += static_cast<std::uint32_t>(convertInitValue(row[InitValue], e, decimalPoint));
        }
        e.name = row[Name];
        e.name_length = static_cast<std::uint32_t>(e.name.size());
        if (e.name.empty()) {
            // Every unnamed entry shares the single zero byte at Empty_String.
            e.name_add = emptyString;
        } else {
            e.name_add = textCursor;
            textCursor += static_cast<std::uint32_t>(textSize(e.name));
        }
        ++j;
    }
    // At most 256 rows, which fits in 16 bits.
    return static_cast<std::uint16_t>(j);
}

// Step 4 for one direction's group names.
std::uint8_t placeGroupNames(const Groups& groups, std::array<std::string, TEtherCAT_Group::Max_Groups>& names,
                             std::array<std::uint32_t, TEtherCAT_Group::Max_Groups>& adds, std::uint32_t& textCursor)
{
    // Group names follow all entry names in the text area, In groups before Out groups.
    for (std::size_t i = 0; i < groups.names.size(); ++i) {
        names[i] = groups.names[i];
        adds[i] = textCursor;
        textCursor += static_cast<std::uint32_t>(textSize(names[i]));
    }
    return static_cast<std::uint8_t>(groups.names.size());
}

// The 32-byte entry layout. A group_index of -1 is written as 0xFFFFFFFF.
void writeEntry(LeWriter& w, std::size_t at, const TEtherCAT_pd& e)
{
    w.u8(at + 0, e.Data_Type);
    w.u8(at + 1, e.length);
    w.u8(at + 2, e.access);
    w.u8(at + 3, e.bit_address);
    w.u32(at + 4, e.position);
    w.u32(at + 8, e.subindex);
    w.u32(at + 12, e.entry_index);
    w.u32(at + 16, static_cast<std::uint32_t>(e.group_index));
    w.u32(at + 20, e.init_value_Add);
    w.u32(at + 24, e.name_length);
    w.u32(at + 28, e.name_add);
}

} // namespace

void Reset_EtherCAT_Image(EtherCAT_Image_Model& model)
{
    model.Main = TEtherCAT_Main();
    const std::array tables{&model.Slave_To_Master, &model.Master_To_Slave};
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // Only the first Filled[t] entries were written since the last reset, so only those are
        // restored.
        const TEtherCAT_pd reset;
        std::fill_n(tables[t]->begin(), model.Filled[t], reset);
        model.Filled[t] = 0;
    }
    model.Group = TEtherCAT_Group();
    model.End_Add = 0;
}

void Read_EtherCAT(EtherCAT_Image_Model& model, const QString& slaveFile, const QString& groupFile,
                   std::uint32_t bankAdd, QStringView decimalPoint)
{
    // Device addresses are bankAdd plus the fixed bank 2 offsets.
    model.Main.Slave_To_Master_Add = bankAdd + Bank2::Slave_To_Master_Table;
    model.Main.Master_To_Slave_Add = bankAdd + Bank2::Master_To_Slave_Table;
    model.Main.Group_Add = bankAdd + Bank2::Group_In_Add;
    const std::uint32_t emptyString = bankAdd + Bank2::Empty_String;
    const std::uint32_t textArea = bankAdd + Bank2::Text_Area;

    // Direction 0 is Slave To Master (In groups, access 1); direction 1 is Master To Slave (Out
    // groups, access 0).
    Direction dirs[2] = {
        {Slave_To_Master_Element, Group_Slave_To_Master, {}, &model.Slave_To_Master, 1, {}},
        {Master_To_Slave_Element, Group_Master_To_Slave, {}, &model.Master_To_Slave, 0, {}},
    };

    pugi::xml_document groupDoc;
    pugi::xml_node groupSections[2];
    // When the group file is not loaded, the group sections stay null, so no groups are read and
    // every group_index is -1.
    if (Load_Project_File(groupDoc, groupFile)) {
        const pugi::xml_node root = Require_Root(groupDoc, groupFile);
        for (int i = 0; i < 2; ++i)
            groupSections[i] = Require_Child(root, dirs[i].groupElement, groupFile);
    }
    pugi::xml_document slaveDoc;
    if (Load_Project_File(slaveDoc, slaveFile)) {
        const pugi::xml_node variables = Require_Child(Require_Root(slaveDoc, slaveFile), Variables_Element, slaveFile);
        pugi::xml_node sections[2];
        for (int i = 0; i < 2; ++i)
            sections[i] = Require_Child(variables, dirs[i].element, slaveFile);
        // Both sections are required before any rows are read, so a missing section throws before
        // the tables change.
        for (int i = 0; i < 2; ++i)
            readEnabledRows(dirs[i], sections[i], slaveFile);
    }

    // Steps 1 and 2: the value area begins after every name and group name.
    std::uint32_t valueCursor = textArea;
    // Both directions' entry names are counted before any group name, matching the text order
    // written later.
    for (const Direction& d : dirs)
        planNames(d, valueCursor);
    for (int i = 0; i < 2; ++i) {
        if (groupSections[i])
            readGroups(groupSections[i], groupFile, dirs[i].groups, valueCursor);
    }

    // Step 3: the entries, their names and initial values.
    std::uint32_t textCursor = textArea;
    model.Main.Num_Slave_To_Master = readRows(dirs[0], model.Filled[0], emptyString, textCursor, valueCursor, decimalPoint);
    model.Main.Num_Master_To_Slave = readRows(dirs[1], model.Filled[1], emptyString, textCursor, valueCursor, decimalPoint);

    // Step 4: the group names follow the entry names.
    TEtherCAT_Group& g = model.Group;
    g.Num_In = placeGroupNames(dirs[0].groups, g.group_In_Str, g.group_In_Add, textCursor);
    g.Num_Out = placeGroupNames(dirs[1].groups, g.group_Out_Str, g.group_Out_Add, textCursor);
    // The value cursor now stands just after the last initial value.
    model.End_Add = valueCursor;
}

std::size_t Serialize_EtherCAT(const EtherCAT_Image_Model& model, std::size_t offset, std::span<std::uint8_t> buffer,
                               std::size_t limit)
{
    const auto tables = {&model.Slave_To_Master, &model.Master_To_Slave};
    const TEtherCAT_Group& g = model.Group;
    // The fixed part up to Text_Area, plus each text with its zero and each initial value. Entries
    // that were never filled add nothing.
    std::size_t needed = Bank2::Text_Area;
    for (const auto* table : tables) {
        for (const TEtherCAT_pd& e : *table) {
            needed += e.name.empty() ? 0 : textSize(e.name);
            needed += e.init_value_Add != 0 ? e.length : 0;
        }
    }
    for (std::size_t i = 0; i < g.Num_In; ++i)
        needed += textSize(g.group_In_Str[i]);
    for (std::size_t i = 0; i < g.Num_Out; ++i)
        needed += textSize(g.group_Out_Str[i]);
    // Throws before anything is written, so the buffer is left unchanged.
    if (offset + needed > limit)
        throw ImageTooLarge(offset + needed);

    LeWriter w(buffer);
    const TEtherCAT_Main& m = model.Main;
    w.bytes(offset + 0, m.Eeprom_Config);
    w.u16(offset + 14, m.Node_Address);
    w.u8(offset + 16, m.Clear_Data);
    // Bytes 17–19 are padding between Clear_Data and Group_Add.
    w.zero(offset + 17, 3);
    w.u32(offset + 20, m.Group_Add);
    w.u32(offset + 24, m.Revision_Number);
    w.u16(offset + 28, m.Num_Slave_To_Master);
    w.u16(offset + 30, m.Num_Master_To_Slave);
    w.u32(offset + 32, m.Slave_To_Master_Add);
    w.u32(offset + 36, m.Master_To_Slave_Add);

    // The two tables are contiguous: 40 + 256 × 32 = 8232 is the Master To Slave table, and 8232 +
    // 8192 = 16424 is the group address area, so one running offset covers both tables.
    std::size_t at = offset + Bank2::Slave_To_Master_Table;
    for (const auto* table : tables) {
        for (const TEtherCAT_pd& e : *table) {
            writeEntry(w, at, e);
            at += Bank2::Entry_Size;
        }
    }
    // All 16 slots are written; unused slots hold their reset value of zero.
    for (std::size_t i = 0; i < TEtherCAT_Group::Max_Groups; ++i) {
        w.u32(offset + Bank2::Group_In_Add + 4 * i, g.group_In_Add[i]);
        w.u32(offset + Bank2::Group_Out_Add + 4 * i, g.group_Out_Add[i]);
    }
    w.u8(offset + Bank2::Num_In, g.Num_In);
    w.u8(offset + Bank2::Num_Out, g.Num_Out);
    w.bytes(offset + Bank2::Spare, g.Spare);
    // The shared empty string that unnamed entries point to.
    w.u8(offset + Bank2::Empty_String, 0);

    // Texts are written in the order Read_EtherCAT assigned them: table 0 names, table 1 names, In
    // groups, then Out groups.
    at = offset + Bank2::Text_Area;
    const auto text = [&](const std::string& s) {
        w.text(at, s, textSize(s));
        at += textSize(s);
    };
    for (const auto* table : tables) {
        for (const TEtherCAT_pd& e : *table) {
            if (!e.name.empty())
                text(e.name);
        }
    }
    for (std::size_t i = 0; i < g.Num_In; ++i)
        text(g.group_In_Str[i]);
    for (std::size_t i = 0; i < g.Num_Out; ++i)
        text(g.group_Out_Str[i]);
    // Values are written in table order, the order readRows assigned their addresses.
    for (const auto* table : tables) {
        for (const TEtherCAT_pd& e : *table) {
            if (e.init_value_Add == 0)
                continue;
            w.bytes(at, std::span(e.init_value).first(e.length));
            at += e.length;
        }
    }
    // Offset just after the last initial value.
    return at;
}

} // namespace qs480
