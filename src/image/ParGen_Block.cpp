/*
 * Fills bank 1 from the general parameter file and writes its 2048 bytes. Read_ParGen reads each
 * parameter as the text of a root child element through Params and spreads the values over the
 * block, the EtherCAT header and the OPC UA server. Serialize_ParGen zero-fills the block and
 * writes the fixed values and the fields at their Bank1 offsets. It then sums the bytes before the
 * checksum field and stores that sum. Read_ParGen does not set Bank2_Add or Bank3_Add; they are
 * written as the block holds them.
 */
#include "image/ParGen_Block.h"

#include <algorithm>
#include <numeric>

#include "image/EtherCAT_Image.h"
#include "image/Image_Common.h"
#include "image/LeWriter.h"
#include "image/OPC_UA_Image.h"
#include "shell/ProjectXml.h"

namespace qs480 {
namespace {

// Element names of "ParGen.xml" that the block reads.
constexpr const char* Eth_Conn_Device_Name = "Eth_Conn_Device_Name";
constexpr const char* Eth_Conn_DHCP_Cable = "Eth_Conn_DHCP_Cable";
constexpr const char* Eth_Conn_DHCP_WiFi = "Eth_Conn_DHCP_WiFi";
constexpr const char* Eth_Conn_Enable_DNS = "Eth_Conn_Enable_DNS";
constexpr std::array<const char*, 4> Eth_Conn_Primary_DNS{
    "Eth_Conn_Primary_DNS1", "Eth_Conn_Primary_DNS2", "Eth_Conn_Primary_DNS3", "Eth_Conn_Primary_DNS4"};
constexpr std::array<const char*, 4> Eth_Conn_Secondary_DNS{
    "Eth_Conn_Secondary_DNS1", "Eth_Conn_Secondary_DNS2", "Eth_Conn_Secondary_DNS3", "Eth_Conn_Secondary_DNS4"};
constexpr const char* EtherCAT_Slave_Eeprom_Config = "EtherCAT_Slave_Eeprom_Config";
constexpr const char* EtherCAT_Slave_Revision_Number = "EtherCAT_Slave_Revision_Number";
constexpr const char* EtherCAT_Slave_Name = "EtherCAT_Slave_Name";
constexpr const char* EtherCAT_Slave_Node_Address = "EtherCAT_Slave_Node_Address";
constexpr const char* EtherCAT_Slave_Clear_Data = "EtherCAT_Slave_Clear_Data";
constexpr const char* NTP_Server_URL = "NTP_Server_URL";
constexpr const char* NTP_Poll_Time = "NTP_Poll_Time";
constexpr std::array<const char*, 4> OPC_UA_Server_IP{
    "OPC_UA_Server_IP1", "OPC_UA_Server_IP2", "OPC_UA_Server_IP3", "OPC_UA_Server_IP4"};
constexpr std::array<const char*, 4> OPC_UA_Server_SM{
    "OPC_UA_Server_SM1", "OPC_UA_Server_SM2", "OPC_UA_Server_SM3", "OPC_UA_Server_SM4"};
constexpr std::array<const char*, 4> OPC_UA_Server_GAT{
    "OPC_UA_Server_GAT1", "OPC_UA_Server_GAT2", "OPC_UA_Server_GAT3", "OPC_UA_Server_GAT4"};
constexpr const char* OPC_UA_Server_EN_GAT = "OPC_UA_Server_EN_GAT";
constexpr const char* OPC_UA_Server_Port = "OPC_UA_Server_Port";

// What a project without "EEPROM configuration" in its parameter file gets.
constexpr const char* Default_Eeprom_Config = "800F00CC8813ff00000000800000";
constexpr const char* Default_Slave_Name = "devicename1";

// The parameters of "ParGen.xml": one child element of the root each.
class Params {
public:
    explicit Params(pugi::xml_node root) : m_root(root) {}

    // Tells a missing element apart from an empty one; text() of a missing element gives the empty
    // text.
    bool has(const char* name) const { return m_root.child(name); }
    std::string_view text(const char* name) const { return m_root.child(name).text().get(); }
    bool flag(const char* name) const { return isFlagOne(text(name)); }
    // `def` is handed through Int32_Value to toInt32.
    std::int32_t integer(const char* name, std::int32_t def) const { return Int32_Value(text(name), def); }

    void octets(const std::array<const char*, 4>& names, std::array<std::uint8_t, 4> defaults,
                std::array<std::uint8_t, 4>& field) const
    {
        // Each octet keeps the low 8 bits of its number: 300 stores 44.
        for (std::size_t i = 0; i < 4; ++i)
            field[i] = static_cast<std::uint8_t>(integer(names[i], defaults[i]));
    }

private:
    pugi::xml_node m_root;
};

template <std::size_t N>
void copyText(std::array<std::uint8_t, N>& field, std::string_view utf8)
{
    // At most N - 1 characters, so the field always ends in a zero byte.
    const std::string s = Text8(utf8, N - 1);
    // Clearing the whole field first removes the trailing bytes of a longer earlier text.
    field.fill(0);
    std::copy(s.begin(), s.end(), field.begin());
}

} // namespace

void Reset_ParGen_Block(TParGen_Block& block)
{
    block = TParGen_Block();
}

void Read_ParGen(const QString& file, TParGen_Block& block, TEtherCAT_Main& ethercat, TOPC_UA_Server2& server)
{
    pugi::xml_document doc;
    if (!Load_Project_File(doc, file))
        return;
    const Params p(Require_Root(doc, file));

    // "1.001" plus its zero byte fits the 8-byte field.
    copyText(block.Version_Text, Version_Text);
    // Without the element, Device_Name keeps its earlier value, which is all zeros after
    // Reset_ParGen_Block.
    if (p.has(Eth_Conn_Device_Name))
        copyText(block.Device_Name, p.text(Eth_Conn_Device_Name));
    // Rebuilt from zero so that only the flags set in this file remain.
    block.DHCP_Flags = 0;
    if (p.flag(Eth_Conn_DHCP_Cable))
        block.DHCP_Flags |= 0x01;
    if (p.flag(Eth_Conn_DHCP_WiFi))
        block.DHCP_Flags |= 0x02;
    // With DNS off, both DNS fields keep their earlier values; the octets passed here are only the
    // defaults handed to the reader.
    if (p.flag(Eth_Conn_Enable_DNS)) {
        p.octets(Eth_Conn_Primary_DNS, {8, 8, 8, 8}, block.Primary_DNS);
        p.octets(Eth_Conn_Secondary_DNS, {8, 8, 4, 4}, block.Secondary_DNS);
    }

    const QString eeprom = p.has(EtherCAT_Slave_Eeprom_Config)
        ? QString::fromUtf8(p.text(EtherCAT_Slave_Eeprom_Config))
        : QString::fromLatin1(Default_Eeprom_Config);
    // The default text has 28 characters, so it gives 14 bytes. The returned count is not used,
    // and slots the parser does not store keep their earlier values.
    Parse_Hex_Bytes(eeprom, ethercat.Eeprom_Config);
    // Read as a 64-bit number so that revisions above 2147483647 keep their value.
    ethercat.Revision_Number = static_cast<std::uint32_t>(Int64_Value(p.text(EtherCAT_Slave_Revision_Number), 0));
    // Slave_Name holds at most 15 characters; a missing element gives the default name.
    copyText(block.Slave_Name, p.has(EtherCAT_Slave_Name) ? p.text(EtherCAT_Slave_Name) : Default_Slave_Name);
    ethercat.Node_Address = static_cast<std::uint16_t>(p.integer(EtherCAT_Slave_Node_Address, 1));
    ethercat.Clear_Data = p.flag(EtherCAT_Slave_Clear_Data) ? 1 : 0;

    server.NTP = Text8(p.text(NTP_Server_URL));
    // 1000 is only the default passed to the reader; TOPC_UA_Server2 itself starts NTP_Time at 10.
    server.NTP_Time = static_cast<std::uint32_t>(p.integer(NTP_Poll_Time, 1000));
    p.octets(OPC_UA_Server_IP, {192, 168, 0, 5}, block.IP_Address);
    p.octets(OPC_UA_Server_SM, {255, 255, 255, 0}, block.Subnet_Mask);
    p.octets(OPC_UA_Server_GAT, {192, 168, 0, 1}, block.Gateway);
    // When the gateway flag is off, the gateway octets read above are overwritten with 255 in all
    // four bytes.
    if (!p.flag(OPC_UA_Server_EN_GAT))
        block.Gateway.fill(255);
    server.Port = static_cast<std::uint16_t>(p.integer(OPC_UA_Server_Port, 4840));
}

std::uint32_t Bank1_Checksum(std::span<const std::uint8_t> image)
{
    // Bank1::Block_Checksum, 0x7FC = 2044, is the count of bytes summed, so the checksum field
    // itself is left out. 2044 bytes of 255 sum to 521220, far below the uint32 limit.
    const auto summed = image.first(std::min(image.size(), Bank1::Block_Checksum));
    return std::accumulate(summed.begin(), summed.end(), std::uint32_t{0});
}

std::size_t Serialize_ParGen(TParGen_Block& block, std::size_t offset, std::span<std::uint8_t> buffer,
                             std::size_t limit)
{
    if (offset + Bank1::Size > limit)
        throw ImageTooLarge(offset + Bank1::Size);
    // The writer ends at the end of this block, so no write can reach any byte after it in
    // `buffer`.
    LeWriter w(buffer.subspan(0, std::min(buffer.size(), offset + Bank1::Size)));
    const auto at = [offset](std::size_t field) { return offset + field; };
    // The zero-fill gives reserved bytes their zeros. If `buffer` ends before the block, this
    // throws before anything is written, so the subspan taken for the checksum stays inside
    // `buffer`.
    w.zero(offset, Bank1::Size);
    w.u32(at(Bank1::Fixed_0), 250000);
    w.u32(at(Bank1::Fixed_4), 250000);
    w.u32(at(Bank1::Fixed_C), 9600);
    w.bytes(at(Bank1::IP_Address), block.IP_Address);
    w.bytes(at(Bank1::Subnet_Mask), block.Subnet_Mask);
    w.bytes(at(Bank1::Gateway), block.Gateway);
    w.u16(at(Bank1::Fixed_34), 10000);
    w.u16(at(Bank1::Fixed_36), 10001);
    w.u16(at(Bank1::Fixed_38), 10001);
    w.bytes(at(Bank1::Slave_Name), block.Slave_Name);
    // Eight bytes of value 8 from 0x1B4.
    for (std::size_t i = 0; i < 8; ++i)
        w.u8(at(Bank1::Eights) + i, 8);
    w.u16(at(Bank1::DHCP_Flags), block.DHCP_Flags);
    w.bytes(at(Bank1::Device_Name), block.Device_Name);
    w.bytes(at(Bank1::Secondary_DNS), block.Secondary_DNS);
    w.bytes(at(Bank1::Primary_DNS), block.Primary_DNS);
    w.u32(at(Bank1::Bank3_Add), block.Bank3_Add);
    w.bytes(at(Bank1::Version_Text), block.Version_Text);
    w.u32(at(Bank1::Bank2_Add), block.Bank2_Add);
    // Computed after every other field is written; the checksum field is zero from the fill and
    // lies outside the sum anyway.
    block.Block_Checksum = Bank1_Checksum(buffer.subspan(offset, Bank1::Size));
    w.u32(at(Bank1::Block_Checksum), block.Block_Checksum);
    return offset + Bank1::Size;
}

} // namespace qs480
