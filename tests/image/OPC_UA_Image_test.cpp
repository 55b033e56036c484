/*
 * Builds a project from OPC UA server and parameter XML and checks bank 3. That bank is a 16-byte
 * header, one 16-byte entry for each enabled variable, and a text area that opens with an empty
 * string followed by zero-terminated names. Addresses inside the bank are B plus a byte offset.
 * Parameterized cases map row attributes to entry bytes and malformed server files to ImageError
 * messages, and a final test finds the largest image that still builds.
 */
#include <gtest/gtest.h>

#include "Project_Fixture.h"
#include "image/OPC_UA_Image.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

// Added to a byte offset in bank 3 to give the address stored for it, e.g. B + 49 for text at
// offset 49.
constexpr std::uint32_t B = 0xB0000;

// One enabled row carrying all twelve attributes, with every swap flag off and read/write access
// by default.
Attributes OpcVar(const std::string& type, const std::string& position, const std::string& length,
                  const std::string& name, const std::string& startBit = "0", const std::string& readWrite = "Read/Write")
{
    return {{"Enable", "Y"},          {"NodeType", "Numeric"}, {"Type", type},      {"Position", position},
            {"StartBit", startBit},   {"Length", length},      {"Name", name},      {"ReadWrite", readWrite},
            {"Swap", "N"},            {"SwapWord", "N"},       {"SwapAll", "N"},    {"Mnemonic", ""}};
}

// Returns a copy of row with name set to value: appended if absent, replaced if present, removed
// if value is nullopt. This lets one case change a single attribute of a base row.
Attributes with(Attributes row, const std::string& name, const std::optional<std::string>& value)
{
    const auto it = std::ranges::find_if(row, [&](const auto& a) { return a.first == name; });
    if (!value) {
        if (it != row.end())
            row.erase(it);
    }
    else if (it == row.end())
        row.emplace_back(name, *value);
    else
        it->second = *value;
    return row;
}

TEST(Bank3, WorkedExampleByteForByte)
{
    Project p;
    p.parGen(ParGen_Xml({{"NTP_Server_URL", "192.168.0.10"}, {"NTP_Poll_Time", "1000"}, {"OPC_UA_Server_Port", "4840"}}));
    p.opcUa(OPC_UA_Xml({with(OpcVar("Int16", "10", "2", "T1"), "Swap", "Y"), OpcVar("Boolean", "20", "1", "", "3")}));

    // Header: port 4840, count 2, B+16, B+49 for the NTP text, poll time 1000. Entry 1 is Int16
    // (type 3) at position 10, length 2, options 0x11 (read/write plus swap), name at B+62. Entry
    // 2 is the Boolean row: type 0, position 20, length 1, bit 3, options 0x01. Its name is empty,
    // so it points at the shared empty string at B+48.
    QByteArray want = Bytes({0xE8, 0x12, 0x02, 0x00, 0x10, 0x00, 0x0B, 0x00, 0x31, 0x00, 0x0B, 0x00, 0xE8, 0x03, 0x00, 0x00,
                             0x03, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11, 0x00, 0x3E, 0x00, 0x0B, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00, 0x30, 0x00, 0x0B, 0x00,
                             0x00});
    // The text area starts at 48 with the empty string, so the 13-byte URL (with its zero) fills
    // 49..61 and T1 starts at 62; 62 + 3 = 65.
    want += QByteArray("192.168.0.10\0T1\0", 16);
    ASSERT_EQ(want.size(), 65);
    EXPECT_TRUE(SameBytes(p.build().bank[2], want));
}

TEST(Bank3, WithoutServerOrParameterFileItIs17Bytes)
{
    Project p;
    // With no entries the text area begins at 16, so both header addresses are B+16 and the one
    // zero byte is the empty string. The poll time is the reset value 10.
    EXPECT_EQ(HexOf(p.build().bank[2]), HexOf(Bytes({0xE8, 0x12, 0x00, 0x00, 0x10, 0x00, 0x0B, 0x00, 0x10, 0x00, 0x0B,
                                                     0x00, 0x0A, 0x00, 0x00, 0x00, 0x00})));
}

struct EntryCase {
    const char* what;
    Attributes row;
    QByteArray entry;  // the 12 bytes before Add_Name; empty: the row is left out
};
class Bank3Entries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(Bank3Entries, ComeFromTheRowAttributes)
{
    const EntryCase& c = GetParam();
    Project p;
    p.opcUa(OPC_UA_Xml({c.row}));
    const QByteArray bank3 = p.build().bank[2];
    // An empty expected entry means the row was dropped: the count is 0 and the bank is just
    // header plus empty string.
    if (c.entry.isEmpty()) {
        EXPECT_EQ(bank3.size(), 17) << c.what;
        EXPECT_EQ(bank3.mid(2, 2), Bytes({0, 0})) << c.what;
        return;
    }
    EXPECT_EQ(bank3.mid(2, 2), Bytes({1, 0})) << c.what;
    // The first entry sits at 16. Its last four bytes, the name address, are left out of the
    // comparison.
    EXPECT_EQ(HexOf(bank3.mid(16, 12)), HexOf(c.entry)) << c.what;
}

// Type as 32 bits, then position, length, start bit and options, each 16 bits little-endian.
QByteArray entry(int type, int position, int length, int bit, int options)
{
    return Le32(static_cast<std::uint32_t>(type)) + Bytes({position & 0xFF, position >> 8, length & 0xFF, length >> 8,
                                                           bit & 0xFF, bit >> 8, options & 0xFF, options >> 8});
}

const Attributes base = OpcVar("UInt32", "4", "4", "v");

// Options: 0x01 is exact "Read/Write", and Swap, SwapWord and SwapAll add 0x10, 0x20 and 0x40
// whatever their letter case. Position 70000 keeps 70000 - 65536 = 4464, and StartBit 65543 keeps
// 7. A missing or unparsable number gives position 0, length 1 and bit 0.
INSTANTIATE_TEST_SUITE_P(Cases, Bank3Entries, ::testing::Values(
    EntryCase{"plain", base, entry(6, 4, 4, 0, 0x01)},
    EntryCase{"lower-case y does not enable", with(base, "Enable", "y"), {}},
    EntryCase{"no Enable attribute", with(base, "Enable", std::nullopt), {}},
    EntryCase{"Enable N", with(base, "Enable", "N"), {}},
    EntryCase{"read only, no swap attributes",
              with(with(with(with(base, "ReadWrite", "Read Only"), "Swap", std::nullopt), "SwapWord", std::nullopt),
                   "SwapAll", std::nullopt),
              entry(6, 4, 4, 0, 0x00)},
    EntryCase{"Read/Write must match exactly", with(base, "ReadWrite", "read/write"), entry(6, 4, 4, 0, 0x00)},
    EntryCase{"swap flags in either letter case",
              with(with(with(base, "Swap", "y"), "SwapWord", "Y"), "SwapAll", "y"), entry(6, 4, 4, 0, 0x71)},
    EntryCase{"swap word only", with(base, "SwapWord", "Y"), entry(6, 4, 4, 0, 0x21)},
    EntryCase{"string node id gives the same entry", with(base, "NodeType", "String"), entry(6, 4, 4, 0, 0x01)},
    EntryCase{"ByteString is 14", with(with(base, "Type", "ByteString"), "Length", "10"), entry(14, 4, 10, 0, 0x01)},
    EntryCase{"Double is 10", with(base, "Type", "Double"), entry(10, 4, 4, 0, 0x01)},
    EntryCase{"a type outside the table is 0", with(base, "Type", "Bool"), entry(0, 4, 4, 0, 0x01)},
    EntryCase{"no Type is 0", with(base, "Type", std::nullopt), entry(0, 4, 4, 0, 0x01)},
    EntryCase{"numbers keep their low 16 bits",
              with(with(base, "Position", "70000"), "StartBit", "65543"), entry(6, 4464, 4, 7, 0x01)},
    EntryCase{"numbers that do not parse take the defaults",
              with(with(with(base, "Position", "4a"), "StartBit", ""), "Length", "x"), entry(6, 0, 1, 0, 0x01)},
    EntryCase{"missing numbers take the defaults",
              with(with(with(base, "Position", std::nullopt), "StartBit", std::nullopt), "Length", std::nullopt),
              entry(6, 0, 1, 0, 0x01)}));

TEST(Bank3, NamesAreStoredWithTheLowEightBitsOfEachCharacter)
{
    Project p;
    p.opcUa(OPC_UA_Xml({OpcVar("Byte", "0", "1", "\xCE\xA9" "1"), OpcVar("Byte", "1", "1", "\xC3\xA9")}));
    const QByteArray bank3 = p.build().bank[2];
    // Two entries, the empty string at 48, then the two names.
    EXPECT_EQ(U32At(bank3, 16 + 12), B + 49);
    EXPECT_EQ(U32At(bank3, 32 + 12), B + 52);
    // Ω is U+03A9, so only A9 is kept; "Ω1" takes 49..51 and "é" takes 52..53.
    EXPECT_EQ(HexOf(bank3.mid(48)), HexOf(Bytes({0x00, 0xA9, 0x31, 0x00, 0xE9, 0x00})));
}

TEST(Bank3, DisabledVariablesTakeNoPlace)
{
    Project p;
    p.opcUa(OPC_UA_Xml({OpcVar("Byte", "0", "1", "A"), with(OpcVar("Byte", "1", "1", "B"), "Enable", "N"),
                        OpcVar("Byte", "2", "1", "C")}));
    const QByteArray bank3 = p.build().bank[2];
    // The disabled row adds neither an entry nor a name: two entries, the empty string, then
    // "A\0C\0".
    EXPECT_EQ(bank3.size(), 16 + 32 + 1 + 4);
    EXPECT_EQ(bank3.mid(49), QByteArray("A\0C\0", 4));
    // Offset 36 is the low byte of the position in the entry that begins at 32.
    EXPECT_EQ(bank3.at(32 + 4), 2);  // the second entry is C at position 2
}

struct RefusedCase { const char* what; QByteArray xml; const char* mention; };
class Bank3Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Bank3Refused, NamesTheFileAndWhatIsWrong)
{
    Project p;
    p.opcUa(GetParam().xml);
    try {
        p.build();
        FAIL() << GetParam().what << ": no error";
    } catch (const ImageError& e) {
        // The message must contain the full path the project gave the server file.
        EXPECT_TRUE(e.message().contains(p.path(QStringLiteral("OPC_UA_Server.xml")))) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromLatin1(GetParam().mention))) << e.what();
    }
}

// Each case names the text the message must contain: the expected root, the missing section, or
// "well-formed" for XML cut off mid-element.
INSTANTIATE_TEST_SUITE_P(Cases, Bank3Refused, ::testing::Values(
    RefusedCase{"another root", "<OPC_UA_Client><OPC_UA_Server_Variables/></OPC_UA_Client>", "OPC_UA_Server"},
    RefusedCase{"no variables section", "<OPC_UA_Server><Variables/></OPC_UA_Server>", "OPC_UA_Server_Variables"},
    RefusedCase{"not well-formed", "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\">", "well-formed"}));

TEST(Bank3, ADeclarationBeforeTheServerElementIsAccepted)
{
    Project p;
    p.opcUa("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + OPC_UA_Xml({OpcVar("Byte", "0", "1", "")}));
    // The declaration is passed over, and the bank is 16 header + 16 entry + 1 empty string = 33
    // bytes.
    EXPECT_EQ(p.build().bank[2].size(), 33);
}

TEST(Bank3, AnImageOfAtMost131071BytesIsBuilt)
{
    // 16 header bytes, 16 bytes a variable, the empty string: 8190 variables fit, 8191 do not.
    const auto rows = [](int n) { return std::vector<Attributes>(static_cast<std::size_t>(n), OpcVar("Byte", "0", "1", "")); };
    Project p;
    p.opcUa(OPC_UA_Xml(rows(8190)));
    // That is 131057 bytes; with 8191 rows it would be 131073, over 131071, so the build throws.
    EXPECT_EQ(p.build().bank[2].size(), 16 + 16 * 8190 + 1);
    p.opcUa(OPC_UA_Xml(rows(8191)));
    EXPECT_THROW(p.build(), ImageError);
}

} // namespace
} // namespace qs480
