// Bank 3, the OPC UA server image: the server's port, NTP server and poll time,
// one 16-byte entry per enabled variable and the texts (8-bit). It is built from
// "OPC_UA_Server.xml"; the port and NTP values come from "ParGen.xml" (ParGen_Block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QString>

namespace qs480 {

struct TOPC_UA_Var2 {
    std::uint32_t VarType = 0;
    std::uint16_t Position = 0;
    std::uint16_t Length = 0;
    std::uint16_t BitStart = 0;
    std::uint16_t Options = 0;
    std::uint32_t Add_Name = 0;
    std::string Name;  // 8-bit characters
};

// Bits of TOPC_UA_Var2::Options.
namespace OPC_UA_Option {
inline constexpr std::uint16_t Writable = 0x01;
inline constexpr std::uint16_t Swap = 0x10;
inline constexpr std::uint16_t Swap_Word = 0x20;
inline constexpr std::uint16_t Swap_All = 0x40;
} // namespace OPC_UA_Option

struct TOPC_UA_Server2 {
    std::uint16_t Port = 4840;
    std::uint16_t Num_Var = 0;
    std::vector<TOPC_UA_Var2> Variables;
    std::uint32_t Add_Num_Var = 0;
    std::string NTP;  // 8-bit characters
    std::uint32_t Add_NTP = 0;
    std::uint32_t NTP_Time = 10;
    std::uint32_t End_Add = 0;  // device address just after the last text
};

// Layout of bank 3.
namespace Bank3 {
inline constexpr std::size_t Header_Size = 16;
inline constexpr std::size_t Entry_Size = 16;
} // namespace Bank3

void Reset_OPC_UA_Image(TOPC_UA_Server2& server);

// Reads "OPC_UA_Server.xml" (it may be missing) and computes every address with
// `bankAdd` as the device address of the image's first byte. Throws ImageError for a
// file that is not well-formed or lacks "OPC_UA_Server" or "OPC_UA_Server_Variables".
void Read_OPC_UA(TOPC_UA_Server2& server, const QString& file, std::uint32_t bankAdd);

// Writes bank 3 from `offset`; returns the offset after its last byte. Throws
// ImageTooLarge when the image would pass `limit` bytes.
std::size_t Serialize_OPC_UA(const TOPC_UA_Server2& server, std::size_t offset, std::span<std::uint8_t> buffer,
                             std::size_t limit);

} // namespace qs480
