/*
 * Tests the bank decoder against images made by the project builder. Every bank of three projects
 * must decode with no failed check: an empty project, one with something of every kind, and one
 * with 256 long rows each way. For a small project, the decoded text must list fields at their
 * offsets and resolve addresses to their text or value. One change to a built image must make a
 * named check fail and mark the text with "!! check failed". The bank number is also read from
 * file names.
 */
#include <functional>

#include <gtest/gtest.h>

#include "Project_Fixture.h"
#include "image/Bank_Decoder.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

// Passes the array's bytes and size as a span, with no conversion of the data.
Bank_Report decode(int bank, const QByteArray& image)
{
    return Decode_Bank(bank, {reinterpret_cast<const std::uint8_t*>(image.constData()), static_cast<std::size_t>(image.size())});
}

// A project with something of every kind: every EtherCAT type with and without
// initial values, disabled rows, empty and UTF-8 names, groups with a gap, an NTP
// server and OPC UA variables with empty and 8-bit names.
void writeRichProject(const Project& p)
{
    // 4294967295 is the largest 32-bit unsigned value.
    p.parGen(ParGen_Xml({{"Eth_Conn_Device_Name", "gateway-1"}, {"EtherCAT_Slave_Revision_Number", "4294967295"},
                         {"NTP_Server_URL", "pool.ntp.org"}, {"OPC_UA_Server_EN_GAT", "1"}}));
    std::vector<Attributes> in;
    // Each row gives a type, its Length and an initial value. "Mystery" is a type name outside the
    // known ones, and "$FF" is the hexadecimal form.
    const char* types[][3] = {{"Bool", "1", "1"},    {"Int8", "1", "-5"},      {"Int16", "2", "-300"},
                              {"Int32", "4", "-1"},  {"UInt8", "1", "200"},    {"UInt16", "2", "258"},
                              {"UInt32", "4", "$FF"}, {"Float32", "4", "-2.5"}, {"String", "6", "abc"},
                              {"Array", "3", "0A0B0C"}, {"Mystery", "2", "x"}};
    // Each type gets three rows: named with a value, unnamed with no value, and disabled by "N".
    for (const auto& t : types) {
        in.push_back(Variable(t[0], t[1], std::string("in_") + t[0], t[2]));
        in.push_back(Variable(t[0], t[1], "", ""));
        in.push_back(Variable(t[0], t[1], "off", "1", "N"));
    }
    in.push_back(Variable("Bool", "1", "Gr\xC3\xBC\xC3\x9F" "e"));
    p.slave(EtherCAT_Slave_Xml(in, {Variable("UInt32", "4", "out"), Variable("Bool", "1", "")}));
    // The empty-named middle group is the gap between A and C.
    p.groups(Group_Xml({{"A", "3"}, {"", "2"}, {"C", "40"}}, {{"O", "1"}}));
    p.opcUa(OPC_UA_Xml({{{"Enable", "Y"}, {"Type", "Double"}, {"Length", "8"}, {"Name", "\xCE\xA9"}},
                        {{"Enable", "Y"}, {"Type", "Boolean"}, {"StartBit", "3"}},
                        {{"Enable", "Y"}, {"Type", "String"}, {"Length", "20"}, {"Name", "text"}, {"Swap", "y"}}}));
}

TEST(BankDecoder, ReadsBackEveryBankTheBuildWritesWithoutAFailedCheck)
{
    Project empty;
    Project rich;
    writeRichProject(rich);
    Project full;
    // 256 String rows of 40-character names and values go in, and 256 Array rows come out, so both
    // tables are filled to their limit.
    full.slave(EtherCAT_Slave_Xml(std::vector<Attributes>(256, Variable("String", "40", std::string(40, 'n'), std::string(40, 'v'))),
                                  std::vector<Attributes>(256, Variable("Array", "20", std::string(40, 'm')))));
    for (const Project* p : {&empty, &rich, &full}) {
        const Bank_Images images = p->build();
        for (int bank = 1; bank <= 3; ++bank) {
            // Banks are numbered 1 to 3, but images.bank is indexed from 0.
            const Bank_Report report = decode(bank, images.bank[static_cast<std::size_t>(bank - 1)]);
            EXPECT_TRUE(report.ok()) << "bank " << bank << ": " << report.failures.join(QStringLiteral("; ")).toStdString();
        }
    }
}

TEST(BankDecoder, ListsFieldsWithOffsetsAndResolvesAddresses)
{
    Project p;
    p.parGen(ParGen_Xml({{"NTP_Server_URL", "192.168.0.10"}, {"EtherCAT_Slave_Node_Address", "1"}}));
    p.slave(EtherCAT_Slave_Xml({Variable("UInt16", "2", "In1", "258")}));
    p.groups(Group_Xml({{"G1", "1"}}));
    p.opcUa(OPC_UA_Xml({{{"Enable", "Y"}, {"Type", "Int16"}, {"Position", "10"}, {"Length", "2"}, {"Name", "T1"},
                         {"ReadWrite", "Read/Write"}, {"Swap", "Y"}}}));
    const Bank_Images images = p.build();

    const QString bank1 = decode(1, images.bank[0]).text();
    // Each decoded line holds a five-digit hexadecimal offset, two spaces, the field name padded
    // to 25 columns, then the value.
    EXPECT_TRUE(bank1.contains(QStringLiteral("0x00050  Slave_Name               \"devicename1\"\n"))) << bank1.toStdString();
    EXPECT_TRUE(bank1.contains(QStringLiteral("0x0066C  Version_Text             \"1.001\"\n")));
    EXPECT_TRUE(bank1.contains(QStringLiteral("0x00028  IP_Address               192.168.0.5\n")));

    const QString bank2 = decode(2, images.bank[1]).text();
    // Addresses are absolute, with bank 2 starting at 0x90000. 0x940AD is offset 16557, the start
    // of the text area, which holds "In1". "G1" follows at 16561 after "In1" and its zero byte.
    // The value 258 follows at 16564 as 02 01.
    for (const char* line : {"0x0002A  access                   1\n",
                             "0x0003C  init_value_Add           0x000940B4 -> 02 01 (258)\n",
                             "0x00044  name_add                 0x000940AD -> \"In1\"\n",
                             "0x04028  group_In_Add[0]          0x000940B1 -> \"G1\"\n"})
        EXPECT_TRUE(bank2.contains(QString::fromLatin1(line))) << line << bank2.left(3000).toStdString();

    const QString bank3 = decode(3, images.bank[2]).text();
    // Bank 3 addresses are based at 0xB0000, so the NTP text is at offset 0x21 and "T1" at offset
    // 0x2E.
    EXPECT_TRUE(bank3.contains(QStringLiteral("0x00008  Add_NTP                  0x000B0021 -> \"192.168.0.10\"\n")))
        << bank3.toStdString();
    EXPECT_TRUE(bank3.contains(QStringLiteral("0x0001A  Options                  0x0011 (Read/Write, Swap)\n")));
    EXPECT_TRUE(bank3.contains(QStringLiteral("0x0001C  Add_Name                 0x000B002E -> \"T1\"\n")));
}

// A built image with one change, and what the decoder must then report.
struct DamageCase {
    // what names the case in failure output. failure is text that must appear among the report's
    // failures.
    const char* what;
    int bank;
    std::function<void(QByteArray&)> damage;
    const char* failure;
};
class DamagedBanks : public ::testing::TestWithParam<DamageCase> {};

// Le32 gives the value as four little-endian bytes, which replace the bytes at that offset.
void putU32(QByteArray& image, qsizetype at, std::uint32_t v)
{
    image.replace(at, 4, Le32(v));
}

TEST_P(DamagedBanks, FailACheck)
{
    const DamageCase& c = GetParam();
    Project p;
    p.parGen(ParGen_Xml({{"NTP_Server_URL", "ntp"}}));
    p.slave(EtherCAT_Slave_Xml({Variable("UInt16", "2", "In1", "258"), Variable("Bool", "1", "B2")}));
    p.groups(Group_Xml({{"G1", "1"}}));
    p.opcUa(OPC_UA_Xml({{{"Enable", "Y"}, {"Type", "Int16"}, {"Name", "T1"}}}));
    // The undamaged image must decode cleanly first, so any failure afterwards comes from the
    // damage alone.
    QByteArray image = p.build().bank[static_cast<std::size_t>(c.bank - 1)];
    ASSERT_TRUE(decode(c.bank, image).ok()) << c.what;
    c.damage(image);
    const Bank_Report report = decode(c.bank, image);
    EXPECT_FALSE(report.ok()) << c.what;
    EXPECT_TRUE(report.failures.join(QLatin1Char('\n')).contains(QString::fromLatin1(c.failure)))
        << c.what << ": " << report.failures.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(report.text().contains(QStringLiteral("!! check failed"))) << c.what;
}

// Offsets used by the cases: bank 1 is 2048 bytes, with Bank2_Add at 1776. In bank 2, entries
// start at 40; within an entry, +20 is the value address, +24 the name length and +28 the name
// address. Group slots start at 16424, and the empty string is at 16556. For "unterminated last
// text", chopping two bytes removes the value 02 01. The zero after "G1" then becomes 'x', and the
// cleared value address leaves group_In_Add[0] pointing at text with no end.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedBanks, ::testing::Values(
    DamageCase{"changed byte", 1, [](QByteArray& b) { b[100] = 1; }, "Block_Checksum"},
    DamageCase{"short bank 1", 1, [](QByteArray& b) { b.chop(1); }, "2047 bytes"},
    DamageCase{"long bank 1", 1, [](QByteArray& b) { b.append('\0'); }, "2049 bytes"},
    DamageCase{"bank 2 address", 1, [](QByteArray& b) { putU32(b, 1776, 0x80000); }, "Bank2_Add"},
    DamageCase{"name past the end", 2, [](QByteArray& b) { putU32(b, 40 + 28, 0x90000 + 20000); }, "name_add"},
    DamageCase{"name before the bank", 2, [](QByteArray& b) { putU32(b, 40 + 28, 0x100); }, "name_add"},
    DamageCase{"name length", 2, [](QByteArray& b) { putU32(b, 40 + 24, 4); }, "name_length"},
    DamageCase{"value past the end", 2, [&](QByteArray& b) { putU32(b, 40 + 20, 0x90000 + b.size() - 1); }, "init_value_Add"},
    DamageCase{"unterminated last text", 2,
               [](QByteArray& b) { b.chop(2); b.back() = 'x'; putU32(b, 40 + 20, 0); }, "group_In_Add[0]"},
    DamageCase{"group slot after the last group", 2, [](QByteArray& b) { putU32(b, 16424 + 4, 0x90000 + 16556); },
               "group_In_Add[1] lies after"},
    DamageCase{"trailing byte", 2, [](QByteArray& b) { b.append('\0'); }, "ends at"},
    DamageCase{"entry after the count", 2, [](QByteArray& b) { b[28] = 1; }, "entry 1 lies after"},
    DamageCase{"table address", 2, [](QByteArray& b) { putU32(b, 32, 0x90000); }, "Slave_To_Master_Add"},
    DamageCase{"short bank 2", 2, [](QByteArray& b) { b.truncate(100); }, "shorter"},
    DamageCase{"empty string", 2, [](QByteArray& b) { b[16556] = 'x'; }, "empty string"},
    DamageCase{"OPC UA name outside", 3, [](QByteArray& b) { putU32(b, 16 + 12, 0xB0000 + 500); }, "Add_Name"},
    DamageCase{"NTP text outside", 3, [](QByteArray& b) { putU32(b, 8, 0); }, "Add_NTP"},
    DamageCase{"too many variables", 3, [](QByteArray& b) { b[2] = 9; }, "9 variables"},
    DamageCase{"short bank 3", 3, [](QByteArray& b) { b.truncate(10); }, "shorter"}));

// Matches only bank1.bin to bank3.bin, in any letter case and after any folder. A prefix, a suffix
// or bank 4 gives nullopt.
TEST(BankDecoder, TellsTheBankFromTheFileName)
{
    EXPECT_EQ(Bank_From_File_Name(QStringLiteral("/p/bin/bank1.bin")), 1);
    EXPECT_EQ(Bank_From_File_Name(QStringLiteral("bank2.bin")), 2);
    EXPECT_EQ(Bank_From_File_Name(QStringLiteral("x/BANK3.BIN")), 3);
    EXPECT_EQ(Bank_From_File_Name(QStringLiteral("bank4.bin")), std::nullopt);
    EXPECT_EQ(Bank_From_File_Name(QStringLiteral("mybank1.bin")), std::nullopt);
    EXPECT_EQ(Bank_From_File_Name(QStringLiteral("bank1.bin.old")), std::nullopt);
}

} // namespace
} // namespace qs480
