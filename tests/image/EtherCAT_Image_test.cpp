/*
 * Checks bank 2, which the project builder makes from the EtherCAT slave and group files, both
 * byte for byte and field by field. The image has a header and two tables of 256 entries of 32
 * bytes, one from offset 40 and one from 8232. Next come 16 In and 16 Out group-name slots from
 * 16424, the two group counts at 16552 and 16553, and a shared empty string at 16556. Names, then
 * group names, then initial values follow in the text area from 16557. Stored addresses are
 * absolute: B plus the offset.
 */
#include <QLocale>
#include <gtest/gtest.h>

#include "Project_Fixture.h"
#include "image/EtherCAT_Image.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

// B is the address of bank 2's first byte.
constexpr std::uint32_t B = 0x90000;
constexpr qsizetype Entry0 = 40;            // first Slave To Master entry
constexpr qsizetype MtS0 = 8232;            // first Master To Slave entry
constexpr qsizetype Text_Area = 16557;
// Every empty name points at this zero byte, which sits just before the text area.
constexpr std::uint32_t Empty_String = B + 16556;

// All bytes are zero except group_index at bytes 16 to 19, which is -1.
QByteArray unusedEntry()
{
    return QByteArray(16, '\0') + Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + QByteArray(12, '\0');
}

// Field of entry `i` of the table at `table`.
std::uint32_t entryU32(const QByteArray& bank2, qsizetype table, int i, int field)
{
    // Entry i starts 32 * i bytes into its table. Field is a byte offset within the entry: 8 is
    // the sub-index, 16 the group index, 20 the value address, 24 the name length and 28 the name
    // address.
    return U32At(bank2, table + 32 * i + field);
}

TEST(Bank2, WorkedExampleByteForByte)
{
    Project p;
    p.parGen(ParGen_Xml({{"EtherCAT_Slave_Node_Address", "1"}}));
    p.slave(EtherCAT_Slave_Xml({Variable("UInt16", "2", "In1", "258")}));
    p.groups(Group_Xml({{"G1", "1"}}));

    QByteArray want;
    want += Bytes({0x80, 0x0F, 0x00, 0xCC, 0x88, 0x13, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00});
    want += Bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x40, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00});
    // Counts are 1 In and 0 Out, followed by the table addresses B+40 and B+8232. The first group
    // slot address, B+16424, sits at header offset 20 on the line above.
    want += Bytes({0x01, 0x00, 0x00, 0x00, 0x28, 0x00, 0x09, 0x00, 0x28, 0x20, 0x09, 0x00});
    // Entry 0: type 6, length 2, access 1, bit start 0, then position, sub-index and group index,
    // all zero.
    want += Bytes({0x06, 0x02, 0x01, 0x00}) + QByteArray(16, '\0');
    want += Bytes({0xB4, 0x40, 0x09, 0x00, 0x03, 0x00, 0x00, 0x00, 0xAD, 0x40, 0x09, 0x00});
    // The remaining 511 entries of the two 256-entry tables are unused.
    for (int i = 1; i < 512; ++i)
        want += unusedEntry();
    // Of the 32 group slots, only the first, pointing at "G1", is set.
    want += Bytes({0xB1, 0x40, 0x09, 0x00}) + QByteArray(31 * 4, '\0');
    // In count 1 and Out count 0, two zero bytes, then the empty string at 16556.
    want += Bytes({0x01, 0x00, 0x00, 0x00, 0x00});
    // The text area holds "In1", "G1", then 258 as 02 01.
    want += Bytes({0x49, 0x6E, 0x31, 0x00, 0x47, 0x31, 0x00, 0x02, 0x01});
    // 16557 fixed bytes plus 9 bytes of text.
    ASSERT_EQ(want.size(), 16566);

    EXPECT_TRUE(SameBytes(p.build().bank[1], want));
}

TEST(Bank2, WithoutListsOrGroupsItIsTheFixedPartOnly)
{
    Project p;
    const QByteArray bank2 = p.build().bank[1];
    ASSERT_EQ(bank2.size(), 16557);
    EXPECT_EQ(HexOf(bank2.mid(20, 4)), HexOf(Le32(B + 16424)));
    // The counts are zero, yet both table addresses are still written.
    EXPECT_EQ(HexOf(bank2.mid(28, 12)), HexOf(Bytes({0, 0, 0, 0}) + Le32(B + 40) + Le32(B + 8232)));
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(bank2.mid(Entry0 + 32 * i, 32), unusedEntry()) << "entry " << i;
    // Group slots, group counts and the empty string are all zero.
    EXPECT_EQ(bank2.mid(16424, 133), QByteArray(133, '\0'));
}

TEST(Bank2, DisabledRowsTakeNoEntryTextOrValue)
{
    Project p;
    p.slave(EtherCAT_Slave_Xml({Variable("UInt8", "1", "A", "1"), Variable("UInt8", "1", "B", "2", "N"),
                                Variable("UInt8", "1", "C", "3", "y"), Variable("UInt8", "1", "D", "4")},
                               {Variable("Int16", "2", "Out", "", "Y")}));
    const QByteArray bank2 = p.build().bank[1];
    // Only A and D are counted: B with "N" and C with lowercase "y" take no entry. The Out row
    // with "Y" is counted.
    EXPECT_EQ(HexOf(bank2.mid(28, 4)), HexOf(Bytes({2, 0, 1, 0})));
    // Sub-indexes count only enabled rows, so D follows A's 0.
    EXPECT_EQ(entryU32(bank2, Entry0, 1, 8), 1u);  // D has sub-index 1
    EXPECT_EQ(bank2.mid(Entry0 + 32 * 2, 32), unusedEntry());
    EXPECT_EQ(HexOf(bank2.mid(MtS0, 4)), HexOf(Bytes({3, 2, 0, 0})));  // Int16, length 2, access 0
    EXPECT_EQ(entryU32(bank2, MtS0, 0, 8), 0u);                           // sub-indexes count per direction
    // The names A, D and Out come first, then the values 1 and 4. Out's empty initial value writes
    // no byte.
    EXPECT_EQ(bank2.mid(Text_Area), QByteArray("A\0D\0Out\0\x01\x04", 10));
    // Out's name starts after "A", "D" and their zero bytes.
    EXPECT_EQ(entryU32(bank2, MtS0, 0, 28), B + Text_Area + 4);
}

TEST(Bank2, NamesAreUtf8AndEmptyNamesPointAtTheEmptyString)
{
    Project p;
    p.slave(EtherCAT_Slave_Xml({Variable("Bool", "1", "Gr\xC3\xBC\xC3\x9F" "e"), Variable("Bool", "1", ""),
                                Variable("Bool", "1", "X")}));
    const QByteArray bank2 = p.build().bank[1];
    // The name length counts UTF-8 bytes without the zero byte: ü and ß take two bytes each,
    // giving 7.
    EXPECT_EQ(entryU32(bank2, Entry0, 0, 24), 7u);
    EXPECT_EQ(entryU32(bank2, Entry0, 0, 28), B + Text_Area);
    EXPECT_EQ(entryU32(bank2, Entry0, 1, 24), 0u);
    EXPECT_EQ(entryU32(bank2, Entry0, 1, 28), Empty_String);
    // The empty name adds no byte, so X follows the 7-byte name and its zero at offset 8.
    EXPECT_EQ(entryU32(bank2, Entry0, 2, 28), B + Text_Area + 8);
    EXPECT_EQ(bank2.at(16556), '\0');
    EXPECT_EQ(bank2.mid(Text_Area), QByteArray("Gr\xC3\xBC\xC3\x9F" "e\0X\0", 10));
}

struct GroupCase {
    const char* what;
    GroupList groups;
    std::vector<std::int32_t> indexes;  // group_index of four enabled rows
    std::vector<std::string> names;     // the In group names, in slot order
};
class GroupIndexes : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupIndexes, FollowConsecutiveRunsOfEnabledEntries)
{
    const GroupCase& c = GetParam();
    Project p;
    // The disabled row x is skipped, so group sizes count only the four enabled rows a, b, c and
    // d.
    p.slave(EtherCAT_Slave_Xml({Variable("Bool", "1", "a"), Variable("Bool", "1", "x", "", "N"), Variable("Bool", "1", "b"),
                                Variable("Bool", "1", "c"), Variable("Bool", "1", "d")}));
    if (!c.groups.empty())
        p.groups(Group_Xml(c.groups, {{"OutGroup", "1"}}));
    const QByteArray bank2 = p.build().bank[1];
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(static_cast<std::int32_t>(entryU32(bank2, Entry0, j, 16)), c.indexes[static_cast<std::size_t>(j)])
            << c.what << ", entry " << j;
    // The In count is the number of group slots that hold a name.
    ASSERT_EQ(bank2.at(16552), static_cast<char>(c.names.size())) << c.what;
    // The group names start after "a", "b", "c", "d" and their zero bytes.
    std::uint32_t at = B + Text_Area + 8;  // after the four names "a", "b", "c", "d"
    for (std::size_t g = 0; g < c.names.size(); ++g) {
        EXPECT_EQ(U32At(bank2, 16424 + 4 * static_cast<qsizetype>(g)), at) << c.what << ", group " << g;
        EXPECT_EQ(bank2.mid(at - B, static_cast<qsizetype>(c.names[g].size() + 1)),
                  QByteArray(c.names[g].c_str(), static_cast<qsizetype>(c.names[g].size() + 1)));
        at += static_cast<std::uint32_t>(c.names[g].size() + 1);
    }
    // The slot after the last named group stays zero.
    EXPECT_EQ(U32At(bank2, 16424 + 4 * static_cast<qsizetype>(c.names.size())), 0u) << c.what;
    if (!c.groups.empty()) {
        EXPECT_EQ(bank2.at(16553), 1) << c.what;
        // 16488 is the first Out slot, 64 bytes after the 16 In slots.
        EXPECT_EQ(U32At(bank2, 16488), at) << c.what;  // the Out names follow the In names
    }
}

// "size not a number": G1 covers no row, so a and b fall in G2 with index 1. In the last case, the
// empty-named group keeps index 1 but covers no row, and b and c go to G3.
INSTANTIATE_TEST_SUITE_P(Cases, GroupIndexes, ::testing::Values(
    GroupCase{"no group file", {}, {-1, -1, -1, -1}, {}},
    GroupCase{"sizes 2 and 1", {{"G1", "2"}, {"G2", "1"}}, {0, 0, 1, -1}, {"G1", "G2"}},
    GroupCase{"sizes 3 and 2", {{"G1", "3"}, {"G2", "2"}}, {0, 0, 0, 1}, {"G1", "G2"}},
    GroupCase{"size not a number", {{"G1", "two"}, {"G2", "2"}}, {1, 1, -1, -1}, {"G1", "G2"}},
    GroupCase{"an empty name keeps its index but takes no name slot",
              {{"G1", "1"}, {"", "5"}, {"G3", "2"}}, {0, 2, 2, -1}, {"G1", "G3"}}));

// The initial value of one enabled row with no name: it is the whole value area.
struct InitCase {
    const char* type;
    const char* length;
    const char* init;
    QByteArray bytes;
    // Decimal point given to the build. "1.5" reads as 1.5 with either point, and "1,5" only when
    // the point is ",".
    const char* decimalPoint = ".";
};
class InitialValues : public ::testing::TestWithParam<InitCase> {};

TEST_P(InitialValues, AreConvertedByType)
{
    const InitCase& c = GetParam();
    Project p;
    p.slave(EtherCAT_Slave_Xml({Variable(c.type, c.length, "", c.init)}));
    const QByteArray bank2 = p.build(QString::fromLatin1(c.decimalPoint)).bank[1];
    EXPECT_EQ(HexOf(bank2.mid(Text_Area)), HexOf(c.bytes)) << c.type << " " << c.init;
    EXPECT_EQ(entryU32(bank2, Entry0, 0, 20), B + Text_Area) << c.type << " " << c.init;
    // With no name, the value is the first text in the area, and the length byte equals its byte
    // count.
    EXPECT_EQ(static_cast<std::uint8_t>(bank2.at(Entry0 + 1)), c.bytes.size()) << "length of " << c.type;
}

// Integers keep their low bytes: 70000 is 0x11170, stored as 70 11, and -129 as UInt8 is 0x7F.
// Bool keeps the low bit, so 3 gives 1 and 2 gives 0. Strings are cut or zero-padded to Length,
// with "Gerät" stored as Latin-1 in 5 bytes. Arrays read hex pairs: a lone digit or a bad pair
// gives zero, while later good pairs still fill their own bytes.
INSTANTIATE_TEST_SUITE_P(Types, InitialValues, ::testing::Values(
    InitCase{"UInt16", "2", "258", Bytes({0x02, 0x01})},
    InitCase{"Int8", "1", "-1", Bytes({0xFF})},
    InitCase{"Bool", "1", "3", Bytes({0x01})},
    InitCase{"Bool", "1", "2", Bytes({0x00})},
    InitCase{"Float32", "4", "1.5", Bytes({0x00, 0x00, 0xC0, 0x3F})},
    InitCase{"Float32", "4", "1,5", Bytes({0x00, 0x00, 0xC0, 0x3F}), ","},
    InitCase{"Float32", "4", "1.5", Bytes({0x00, 0x00, 0xC0, 0x3F}), ","},
    InitCase{"Float32", "4", "1,5", Bytes({0x00, 0x00, 0x00, 0x00}), "."},
    InitCase{"String", "4", "AB", Bytes({0x41, 0x42, 0x00, 0x00})},
    InitCase{"String", "2", "ABCD", Bytes({0x41, 0x42})},
    InitCase{"String", "5", "Ger\xC3\xA4t", Bytes({0x47, 0x65, 0x72, 0xE4, 0x74})},
    InitCase{"Array", "3", "0A1", Bytes({0x0A, 0x00, 0x00})},
    InitCase{"Array", "2", "0a1b", Bytes({0x0A, 0x1B})},
    InitCase{"Array", "3", "0G1B", Bytes({0x00, 0x1B, 0x00})},
    InitCase{"Array", "2", "\xC3\xA9" "0A1", Bytes({0x00, 0xA1})},  // é0 is no pair; A1 is the second
    InitCase{"Int16", "2", "70000", Bytes({0x70, 0x11})},
    InitCase{"Int16", "2", "abc", Bytes({0x00, 0x00})},
    InitCase{"Int32", "4", "$FFFFFFFF", Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
    InitCase{"UInt32", "4", "4294967295", Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
    InitCase{"UInt8", "1", "-129", Bytes({0x7F})},
    InitCase{"Int32", "7", "1", Bytes({0x01, 0x00, 0x00, 0x00})},        // a fixed size wins over Length
    InitCase{"bool", "3", "1", Bytes({0x00, 0x00, 0x00})},               // outside the table: Length zero bytes
    InitCase{"Widget", "", "xyz", Bytes({0x00})}));                       // Length missing: 1

TEST(Bank2, EntryFieldsComeFromTheRowAttributes)
{
    Project p;
    Attributes row = Variable("Bool", "1", "b");
    row[5].second = "70000";  // Position, a 32-bit field
    row[6].second = "259";    // BitStart keeps its low 8 bits
    p.slave(EtherCAT_Slave_Xml({row, Variable("String", "300", "s"), Variable("Array", "", "a")}));
    const QByteArray bank2 = p.build().bank[1];
    // Bool is type 1, with length 1, access 1 and bit start 259 & 0xFF = 3. Likewise, a Length of
    // 300 is 0x12C, whose low byte 0x2C is 44.
    EXPECT_EQ(HexOf(bank2.mid(Entry0, 8)), HexOf(Bytes({1, 1, 1, 3}) + Le32(70000)));
    EXPECT_EQ(HexOf(bank2.mid(Entry0 + 32, 4)), HexOf(Bytes({9, 44, 1, 0})));  // a Length of 300 stores 44
    EXPECT_EQ(HexOf(bank2.mid(Entry0 + 64, 4)), HexOf(Bytes({10, 1, 1, 0})));  // a missing Length is 1
}

TEST(Bank2, AnEmptyInitialValueShiftsNoLaterValue)
{
    Project p;
    p.slave(EtherCAT_Slave_Xml({Variable("UInt8", "1", "", "1"), Variable("UInt8", "1", "", ""),
                                Variable("UInt16", "2", "", "3")},
                               {Variable("UInt8", "1", "", "9")}));
    const QByteArray bank2 = p.build().bank[1];
    EXPECT_EQ(entryU32(bank2, Entry0, 0, 20), B + Text_Area);
    // An empty value stores address 0 and writes no byte, so the UInt16 value follows the first
    // value at +1.
    EXPECT_EQ(entryU32(bank2, Entry0, 1, 20), 0u);
    EXPECT_EQ(entryU32(bank2, Entry0, 2, 20), B + Text_Area + 1);
    // The Master To Slave value follows the 1 + 2 bytes of the In values.
    EXPECT_EQ(entryU32(bank2, MtS0, 0, 20), B + Text_Area + 3);  // Master To Slave values follow
    EXPECT_EQ(HexOf(bank2.mid(Text_Area)), HexOf(Bytes({1, 3, 0, 9})));
}

// The n enabled rows are named v0, v1 and so on. The disabled rows that follow are all named
// "off".
std::vector<Attributes> enabledRows(int n, int disabled = 0)
{
    std::vector<Attributes> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(Variable("UInt8", "1", "v" + std::to_string(i)));
    for (int i = 0; i < disabled; ++i)
        rows.push_back(Variable("UInt8", "1", "off", "", "N"));
    return rows;
}

GroupList namedGroups(int n)
{
    GroupList groups;
    for (int i = 0; i < n; ++i)
        groups.emplace_back("G" + std::to_string(i), "1");
    return groups;
}

TEST(Bank2Limits, TablesAreFullAt256EnabledRowsAnd16NamedGroups)
{
    Project p;
    p.slave(EtherCAT_Slave_Xml(enabledRows(256, 10), enabledRows(256)));
    GroupList in = namedGroups(16);
    // An empty-named group inserted among the 16 does not count toward the named-group limit.
    in.insert(in.begin() + 3, {"", "1"});
    p.groups(Group_Xml(in, namedGroups(16)));
    const QByteArray bank2 = p.build().bank[1];
    // Both counts are little-endian 16-bit values: 256 is 00 01.
    EXPECT_EQ(HexOf(bank2.mid(28, 4)), HexOf(Bytes({0, 1, 0, 1})));
    EXPECT_EQ(HexOf(bank2.mid(16552, 2)), HexOf(Bytes({16, 16})));
}

struct RefusedCase {
    const char* what;
    std::optional<QByteArray> slave;   // nullopt: no such file
    std::optional<QByteArray> groups;
    const char* file;
    const char* mention;
};
class Bank2Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Bank2Refused, NamesTheFileAndWhatIsWrong)
{
    const RefusedCase& c = GetParam();
    Project p;
    if (c.slave)
        p.slave(*c.slave);
    if (c.groups)
        p.groups(*c.groups);
    try {
        // Building must throw ImageError. The message must name the file's path in the project and
        // contain the expected mention.
        p.build();
        FAIL() << c.what << ": no error";
    } catch (const ImageError& e) {
        EXPECT_TRUE(e.message().contains(p.path(QString::fromLatin1(c.file)))) << c.what << ": " << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.mention))) << c.what << ": " << e.what();
    }
}

// 257 rows or 17 named groups each exceed a limit by one. The remaining cases lack a required
// section, place a comment before the root element, or are not well-formed XML.
INSTANTIATE_TEST_SUITE_P(Cases, Bank2Refused, ::testing::Values(
    RefusedCase{"257 enabled rows", EtherCAT_Slave_Xml(enabledRows(257)), {}, "EtherCAT_Slave.xml", "256"},
    RefusedCase{"257 enabled rows going out", EtherCAT_Slave_Xml({}, enabledRows(257)), {}, "EtherCAT_Slave.xml",
                "EtherCAT_Master_To_Slave"},
    RefusedCase{"17 named groups", {}, Group_Xml({}, namedGroups(17)), "EtherCAT_Slave_Group.xml", "16"},
    RefusedCase{"no variables section", "<EtherCAT_Slave><Other/></EtherCAT_Slave>", {}, "EtherCAT_Slave.xml",
                "EtherCAT_Slave_Variables"},
    RefusedCase{"no Master To Slave list",
                "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master/></EtherCAT_Slave_Variables>"
                "</EtherCAT_Slave>",
                {}, "EtherCAT_Slave.xml", "EtherCAT_Master_To_Slave"},
    RefusedCase{"a comment before the root", "<!--x-->" + EtherCAT_Slave_Xml({}), {}, "EtherCAT_Slave.xml", "root"},
    RefusedCase{"not well-formed", "<EtherCAT_Slave><EtherCAT_Slave_Variables>", {}, "EtherCAT_Slave.xml",
                "well-formed"},
    RefusedCase{"empty file", "", {}, "EtherCAT_Slave.xml", "well-formed"},
    RefusedCase{"no Master_to_Slave groups", {}, "<G><Slave_to_Master/></G>", "EtherCAT_Slave_Group.xml",
                "Master_to_Slave"},
    RefusedCase{"group file not well-formed", {}, "<G><Slave_to_Master></G>", "EtherCAT_Slave_Group.xml",
                "well-formed"}));

TEST(Bank2Limits, AnImageOfAtMost131071BytesIsBuilt)
{
    // 16557 fixed bytes, then one name and its zero byte.
    Project p;
    // A name of 131071 - 16557 - 1 = 114513 characters plus its zero byte fills the image exactly.
    // One more character makes 131072 bytes, which must be refused with both sizes and the file's
    // path in the message.
    p.slave(EtherCAT_Slave_Xml({Variable("Bool", "1", std::string(131071 - 16557 - 1, 'n'))}));
    EXPECT_EQ(p.build().bank[1].size(), 131071);
    p.slave(EtherCAT_Slave_Xml({Variable("Bool", "1", std::string(131071 - 16557, 'n'))}));
    try {
        p.build();
        FAIL() << "no error";
    } catch (const ImageError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("131072 bytes"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("131071"))) << e.what();
        EXPECT_TRUE(e.message().contains(p.path(QStringLiteral("EtherCAT_Slave.xml")))) << e.what();
    }
}

} // namespace
} // namespace qs480
