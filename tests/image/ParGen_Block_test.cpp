/*
 * Checks what the parameter file puts into the banks. Bank 1 is a 2048-byte block whose last four
 * bytes hold the sum of its first 2044 bytes. Banks 2 and 3 take EtherCAT and OPC UA/NTP values.
 * The tests compare the image built with no file byte for byte, the defaults a root-only file
 * gives, and where each element lands, and every parameterized case rechecks the bank 1 checksum.
 * Further tests cover the checksum function, the serializer, a refused root and independence from
 * element order.
 */
#include <numeric>

#include <gtest/gtest.h>

#include "Project_Fixture.h"
#include "image/Image_Common.h"
#include "image/LeWriter.h"
#include "image/ParGen_Block.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

// Adds bytes as unsigned values; the largest sum, 2044 * 255 = 521220, fits easily in 32 bits.
std::uint32_t sumOfFirst2044(const QByteArray& bank1)
{
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < 2044; ++i)
        sum += static_cast<std::uint8_t>(bank1[i]);
    return sum;
}

TEST(Bank1, WithoutParameterFileEveryByteIsTheResetValue)
{
    Project p;
    const QByteArray bank1 = p.build().bank[0];

    // The reset image is all zeros except the fields put below.
    QByteArray want(2048, '\0');
    const auto put = [&](int at, const QByteArray& bytes) { want.replace(at, bytes.size(), bytes); };
    put(0x000, Le32(250000));
    put(0x004, Le32(250000));
    put(0x00C, Le32(9600));
    put(0x028, Bytes({192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255}));
    put(0x034, Bytes({0x10, 0x27, 0x11, 0x27, 0x11, 0x27}));  // 10000, 10001, 10001
    put(0x1B4, QByteArray(8, 8));
    put(0x620, Le32(0xB0000));
    put(0x6F0, Le32(0x90000));
    // Computed last, because the sum covers every other field put into want.
    put(0x7FC, Le32(sumOfFirst2044(want)));
    EXPECT_TRUE(SameBytes(bank1, want));
}

TEST(Bank1, ARootOnlyParameterFileGivesTheReadersDefaults)
{
    Project p;
    p.parGen(ParGen_Xml({}));
    const QByteArray bank1 = p.build().bank[0];
    ASSERT_EQ(bank1.size(), 2048);
    EXPECT_EQ(HexOf(bank1.mid(40, 12)), HexOf(Bytes({192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255})));
    EXPECT_EQ(bank1.mid(80, 16), QByteArray("devicename1\0\0\0\0\0", 16));
    // Both DNS fields stay zero because the DNS flag is absent.
    EXPECT_EQ(bank1.mid(1340, 4), QByteArray(4, '\0'));
    EXPECT_EQ(bank1.mid(1420, 4), QByteArray(4, '\0'));
    EXPECT_EQ(bank1.mid(1644, 8), QByteArray("1.001\0\0\0", 8));
    EXPECT_EQ(U32At(bank1, 2044), sumOfFirst2044(bank1));
}

// One parameter file and the bytes it must give at one offset of one bank.
struct FieldCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> elements;
    int bank;
    int offset;
    QByteArray bytes;
};

class ParameterFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ParameterFields, LandInTheirBankAtTheirOffset)
{
    const FieldCase& c = GetParam();
    Project p;
    p.parGen(ParGen_Xml(c.elements));
    const Bank_Images images = p.build();
    // Cases count banks from 1, so subtract one for the index.
    const QByteArray& bank = images.bank[static_cast<std::size_t>(c.bank - 1)];
    EXPECT_EQ(HexOf(bank.mid(c.offset, c.bytes.size())), HexOf(c.bytes)) << c.what;
    // Rechecked for every case, even when the field under test is in another bank.
    EXPECT_EQ(U32At(images.bank[0], 2044), sumOfFirst2044(images.bank[0])) << c.what;
}

// What the gateway field holds when the gateway flag is not exactly "1".
const QByteArray ff4 = Bytes({255, 255, 255, 255});

INSTANTIATE_TEST_SUITE_P(Bank1, ParameterFields, ::testing::Values(
    FieldCase{"gateway on, no gateway elements", {{"OPC_UA_Server_EN_GAT", "1"}}, 1, 48, Bytes({192, 168, 0, 1})},
    FieldCase{"gateway on", {{"OPC_UA_Server_EN_GAT", "1"}, {"OPC_UA_Server_GAT1", "10"}, {"OPC_UA_Server_GAT4", "254"}},
              1, 48, Bytes({10, 168, 0, 254})},
    FieldCase{"gateway off whatever the elements say",
              {{"OPC_UA_Server_EN_GAT", "0"}, {"OPC_UA_Server_GAT1", "10"}}, 1, 48, ff4},
    FieldCase{"gateway flag must be exactly 1", {{"OPC_UA_Server_EN_GAT", "Y"}}, 1, 48, ff4},
    FieldCase{"DNS on, no DNS elements: primary", {{"Eth_Conn_Enable_DNS", "1"}}, 1, 1420, Bytes({8, 8, 8, 8})},
    FieldCase{"DNS on, no DNS elements: secondary", {{"Eth_Conn_Enable_DNS", "1"}}, 1, 1340, Bytes({8, 8, 4, 4})},
    FieldCase{"DNS on", {{"Eth_Conn_Enable_DNS", "1"}, {"Eth_Conn_Primary_DNS1", "1"}, {"Eth_Conn_Primary_DNS4", "4"}},
              1, 1420, Bytes({1, 8, 8, 4})},
    FieldCase{"DNS off whatever the elements say",
              {{"Eth_Conn_Enable_DNS", "0"}, {"Eth_Conn_Primary_DNS1", "1"}, {"Eth_Conn_Secondary_DNS1", "1"}},
              1, 1340, QByteArray(84, '\0')},
    FieldCase{"octet 300 keeps its low byte", {{"OPC_UA_Server_IP1", "300"}}, 1, 40, Bytes({44, 168, 0, 5})},
    FieldCase{"octet -1, hexadecimal, blanks",
              {{"OPC_UA_Server_IP1", "-1"}, {"OPC_UA_Server_IP2", "$C0"}, {"OPC_UA_Server_IP3", " 12"},
               {"OPC_UA_Server_IP4", "12 "}},
              1, 40, Bytes({255, 0xC0, 12, 5})},
    FieldCase{"empty octet takes the default", {{"OPC_UA_Server_SM4", ""}}, 1, 44, Bytes({255, 255, 255, 0})},
    FieldCase{"40-character device name", {{"Eth_Conn_Device_Name", std::string(40, 'd')}},
              1, 1300, QByteArray(31, 'd') + QByteArray(1, '\0')},
    FieldCase{"device name in 8-bit characters", {{"Eth_Conn_Device_Name", "Ger\xC3\xA4t"}},
              1, 1300, QByteArray("Ger\xE4t\0", 6)},
    FieldCase{"20-character slave name", {{"EtherCAT_Slave_Name", "ABCDEFGHIJKLMNOPQRST"}},
              1, 80, QByteArray("ABCDEFGHIJKLMNO\0", 16)},
    FieldCase{"empty slave name", {{"EtherCAT_Slave_Name", ""}}, 1, 80, QByteArray(16, '\0')},
    FieldCase{"both DHCP flags", {{"Eth_Conn_DHCP_Cable", "1"}, {"Eth_Conn_DHCP_WiFi", "1"}}, 1, 1256, Bytes({3, 0})},
    FieldCase{"DHCP flags exactly 1", {{"Eth_Conn_DHCP_Cable", "true"}, {"Eth_Conn_DHCP_WiFi", " 1"}},
              1, 1256, Bytes({0, 0})}));

// Bank 2 holds 14 bytes from the hex EEPROM text, the 16-bit node address at 14 (1 for a root-only
// file), clear data at 16 and the revision at 24. The revision is read unsigned, so values above
// 2147483647 keep their bits, and "1.0" gives 0. Bank 3 holds the port at 0 (70000 keeps 0x1170,
// empty gives 4840) and the poll time at 12. With no variables the text area starts at 16 with the
// empty string, so the URL is at B+17 = 0xB0011.
INSTANTIATE_TEST_SUITE_P(OtherBanks, ParameterFields, ::testing::Values(
    FieldCase{"default EEPROM text", {}, 2, 0,
              Bytes({0x80, 0x0F, 0x00, 0xCC, 0x88, 0x13, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00})},
    FieldCase{"empty EEPROM text stores no byte", {{"EtherCAT_Slave_Eeprom_Config", ""}}, 2, 0, QByteArray(14, '\0')},
    FieldCase{"short EEPROM text", {{"EtherCAT_Slave_Eeprom_Config", "ABC"}}, 2, 0,
              Bytes({0xAB, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    FieldCase{"node address 70000 keeps its low 16 bits", {{"EtherCAT_Slave_Node_Address", "70000"}}, 2, 14,
              Bytes({0x70, 0x11})},
    FieldCase{"clear data", {{"EtherCAT_Slave_Clear_Data", "1"}}, 2, 16, Bytes({1, 0, 0, 0})},
    FieldCase{"clear data exactly 1", {{"EtherCAT_Slave_Clear_Data", "Y"}}, 2, 16, Bytes({0})},
    FieldCase{"revision 4294967295", {{"EtherCAT_Slave_Revision_Number", "4294967295"}}, 2, 24, ff4},
    FieldCase{"revision above 2147483647", {{"EtherCAT_Slave_Revision_Number", "2147483648"}}, 2, 24, Le32(0x80000000)},
    FieldCase{"revision 5", {{"EtherCAT_Slave_Revision_Number", "5"}}, 2, 24, Le32(5)},
    FieldCase{"revision not a number", {{"EtherCAT_Slave_Revision_Number", "1.0"}}, 2, 24, Le32(0)},
    FieldCase{"port", {{"OPC_UA_Server_Port", "4841"}}, 3, 0, Bytes({0xE9, 0x12})},
    FieldCase{"port 70000 keeps its low 16 bits", {{"OPC_UA_Server_Port", "70000"}}, 3, 0, Bytes({0x70, 0x11})},
    FieldCase{"empty port takes 4840", {{"OPC_UA_Server_Port", ""}}, 3, 0, Bytes({0xE8, 0x12})},
    FieldCase{"poll time default", {}, 3, 12, Le32(1000)},
    FieldCase{"poll time", {{"NTP_Poll_Time", "10000000"}}, 3, 12, Le32(10000000)},
    FieldCase{"NTP text after the empty string", {{"NTP_Server_URL", "pool.ntp.org"}}, 3, 8,
              Le32(0xB0011) + Le32(1000) + QByteArray("\0pool.ntp.org\0", 14)}));

TEST(Bank1, NoParameterFileLeavesTheOtherBanksAtTheirResetValues)
{
    Project p;
    const Bank_Images images = p.build();
    // Reset values differ from a root-only file: node address 0 here instead of 1, and poll time
    // 10 instead of 1000.
    EXPECT_EQ(images.bank[1].left(16), QByteArray(16, '\0'));  // EEPROM bytes and node address 0
    EXPECT_EQ(U32At(images.bank[2], 12), 10u);                  // poll time 10
}

TEST(Bank1Checksum, SumsTheFirst2044BytesWithoutOverflow)
{
    std::array<std::uint8_t, 2048> block{};
    // 274 * 255 = 69870.
    std::fill_n(block.begin(), 274, 255);  // 69870
    block[300] = 130;                      // 70000 = 0x11170
    // Byte 2047 lies inside the checksum field, so it does not change the sum.
    block.back() = 99;                     // the checksum field itself is not summed
    EXPECT_EQ(Bank1_Checksum(block), 70000u);
    block.fill(255);
    // 2044 * 255 = 521220; the last four bytes are left out.
    EXPECT_EQ(Bank1_Checksum(block), 521220u);

    TParGen_Block b;
    std::array<std::uint8_t, 2048> image{};
    // Afterwards the block's checksum field must equal the sum of the written image, and the image
    // must hold it at 2044.
    EXPECT_EQ(Serialize_ParGen(b, 0, image, Max_Image_Length), 2048u);
    EXPECT_EQ(b.Block_Checksum, Bank1_Checksum(image));
    EXPECT_EQ(LeReader(image).u32(2044), b.Block_Checksum);
}

TEST(Bank1, AParameterFileThatDoesNotBeginWithItsRootIsRefused)
{
    Project p;
    // This root is refused, and the error must give the parameter file's path and mention the root
    // element.
    p.parGen("<?xml version=\"1.0\"?><Par_Gen><OPC_UA_Server_IP1>10</OPC_UA_Server_IP1></Par_Gen>");
    try {
        p.build();
        FAIL() << "no error";
    } catch (const ImageError& e) {
        EXPECT_TRUE(e.message().contains(p.path(QStringLiteral("ParGen.xml")))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("root element"))) << e.what();
    }
}

TEST(Bank1, ReorderedElementsReadTheSame)
{
    Project a, b;
    a.parGen(ParGen_Xml({{"EtherCAT_Slave_Name", "S1"}, {"OPC_UA_Server_IP4", "9"}, {"Eth_Conn_Device_Name", "D"}}));
    b.parGen(ParGen_Xml({{"Eth_Conn_Device_Name", "D"}, {"OPC_UA_Server_IP4", "9"}, {"EtherCAT_Slave_Name", "S1"}}));
    // Elements are looked up by name, so their order changes none of the three banks.
    EXPECT_EQ(a.build().bank, b.build().bank);
}

} // namespace
} // namespace qs480
