// Bank 1, the general parameter block: 2048 bytes with the gateway's network
// settings, names, the configuration format version, the device addresses of
// banks 2 and 3 and a checksum. The same pass over "ParGen.xml" fills the slave's
// values of the EtherCAT header and the OPC UA server's port and NTP values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <QString>

namespace qs480 {

struct TEtherCAT_Main;
struct TOPC_UA_Server2;

// The fields of the block that a project can change; every other byte of the
// block holds a fixed value or is reserved (zero).
struct TParGen_Block {
    std::array<std::uint8_t, 4> IP_Address{192, 168, 2, 205};
    std::array<std::uint8_t, 4> Subnet_Mask{255, 255, 255, 0};
    std::array<std::uint8_t, 4> Gateway{255, 255, 255, 255};
    std::array<std::uint8_t, 16> Slave_Name{};   // at most 15 characters
    std::uint16_t DHCP_Flags = 0;                // bit 0 cable, bit 1 Wi-Fi
    std::array<std::uint8_t, 32> Device_Name{};  // at most 31 characters
    std::array<std::uint8_t, 4> Secondary_DNS{};
    std::array<std::uint8_t, 4> Primary_DNS{};
    std::uint32_t Bank3_Add = 0;
    std::array<std::uint8_t, 8> Version_Text{};
    std::uint32_t Bank2_Add = 0;
    std::uint32_t Block_Checksum = 0;
};

// Layout of bank 1.
namespace Bank1 {
inline constexpr std::size_t Size = 2048;
inline constexpr std::size_t Fixed_0 = 0x000;          // 4 bytes, 250000
inline constexpr std::size_t Fixed_4 = 0x004;          // 4 bytes, 250000
inline constexpr std::size_t Fixed_C = 0x00C;          // 4 bytes, 9600
inline constexpr std::size_t IP_Address = 0x028;
inline constexpr std::size_t Subnet_Mask = 0x02C;
inline constexpr std::size_t Gateway = 0x030;
inline constexpr std::size_t Fixed_34 = 0x034;         // 2 bytes, 10000
inline constexpr std::size_t Fixed_36 = 0x036;         // 2 bytes, 10001
inline constexpr std::size_t Fixed_38 = 0x038;         // 2 bytes, 10001
inline constexpr std::size_t Slave_Name = 0x050;
inline constexpr std::size_t Eights = 0x1B4;           // 8 bytes of value 8
inline constexpr std::size_t DHCP_Flags = 0x4E8;
inline constexpr std::size_t Device_Name = 0x514;
inline constexpr std::size_t Secondary_DNS = 0x53C;
inline constexpr std::size_t Primary_DNS = 0x58C;
inline constexpr std::size_t Bank3_Add = 0x620;
inline constexpr std::size_t Version_Text = 0x66C;
inline constexpr std::size_t Bank2_Add = 0x6F0;
inline constexpr std::size_t Block_Checksum = 0x7FC;
} // namespace Bank1

void Reset_ParGen_Block(TParGen_Block& block);

// Reads "ParGen.xml" (it may be missing) into the block, the slave's values of the
// EtherCAT header and the OPC UA server's port and NTP values. Throws ImageError
// for a file that is not well-formed or does not begin with its root element.
void Read_ParGen(const QString& file, TParGen_Block& block, TEtherCAT_Main& ethercat, TOPC_UA_Server2& server);

// The sum of the bytes at offsets 0 to 2043, each unsigned.
std::uint32_t Bank1_Checksum(std::span<const std::uint8_t> image);

// Writes the 2048 bytes of bank 1 from `offset`, after storing the checksum in the
// block; returns the offset after its last byte. Throws ImageTooLarge past `limit`.
std::size_t Serialize_ParGen(TParGen_Block& block, std::size_t offset, std::span<std::uint8_t> buffer,
                             std::size_t limit);

} // namespace qs480
