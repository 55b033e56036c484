// Bank 2, the EtherCAT process data image: the header with the slave's EEPROM
// configuration, node address and revision, one table of 256 entries per direction,
// the group table, and the text and value area with the names (UTF-8) and initial
// values. It is built from "EtherCAT_Slave.xml" and "EtherCAT_Slave_Group.xml"; the
// header values of the slave come from "ParGen.xml" (ParGen_Block).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <QString>

namespace qs480 {

// The header, 40 bytes in the image.
struct TEtherCAT_Main {
    std::array<std::uint8_t, 14> Eeprom_Config{};
    std::uint16_t Node_Address = 0;
    std::uint8_t Clear_Data = 0;
    std::uint32_t Group_Add = 0;
    std::uint32_t Revision_Number = 0;
    std::uint16_t Num_Slave_To_Master = 0;
    std::uint16_t Num_Master_To_Slave = 0;
    std::uint32_t Slave_To_Master_Add = 0;
    std::uint32_t Master_To_Slave_Add = 0;
};

// One process data entry, 32 bytes in the image; init_value and name stay in memory
// and go to the text and value area.
struct TEtherCAT_pd {
    std::uint8_t Data_Type = 0;
    std::uint8_t length = 0;
    std::uint8_t access = 0;
    std::uint8_t bit_address = 0;
    std::uint32_t position = 0;
    std::uint32_t subindex = 0;
    std::uint32_t entry_index = 0;
    std::int32_t group_index = -1;
    std::uint32_t init_value_Add = 0;
    std::array<std::uint8_t, 256> init_value{};
    std::string name;  // UTF-8
    std::uint32_t name_length = 0;
    std::uint32_t name_add = 0;
};

// In groups gather Slave To Master entries, Out groups Master To Slave entries.
struct TEtherCAT_Group {
    static constexpr std::size_t Max_Groups = 16;
    std::array<std::uint32_t, Max_Groups> group_In_Add{};
    std::array<std::uint32_t, Max_Groups> group_Out_Add{};
    std::array<std::string, Max_Groups> group_In_Str;  // UTF-8
    std::array<std::string, Max_Groups> group_Out_Str;
    std::uint8_t Num_In = 0;
    std::uint8_t Num_Out = 0;
    std::array<std::uint8_t, 2> Spare{};
};

struct EtherCAT_Image_Model {
    static constexpr std::size_t Max_Entries = 256;
    TEtherCAT_Main Main;
    std::array<TEtherCAT_pd, Max_Entries> Slave_To_Master;
    std::array<TEtherCAT_pd, Max_Entries> Master_To_Slave;
    TEtherCAT_Group Group;
    std::uint32_t End_Add = 0;  // device address just after the last initial value
    // Entries of each table written since the last reset; the rest hold reset values.
    std::array<std::size_t, 2> Filled{};
};

// Layout of bank 2, offsets from the start of the image.
namespace Bank2 {
inline constexpr std::size_t Header_Size = 40;
inline constexpr std::size_t Entry_Size = 32;
inline constexpr std::size_t Slave_To_Master_Table = 40;
inline constexpr std::size_t Master_To_Slave_Table = 8232;
inline constexpr std::size_t Group_In_Add = 16424;
inline constexpr std::size_t Group_Out_Add = 16488;
inline constexpr std::size_t Num_In = 16552;
inline constexpr std::size_t Num_Out = 16553;
inline constexpr std::size_t Spare = 16554;
inline constexpr std::size_t Empty_String = 16556;
inline constexpr std::size_t Text_Area = 16557;
} // namespace Bank2

// Every entry, header field and group back to its reset value.
void Reset_EtherCAT_Image(EtherCAT_Image_Model& model);

// Reads the two project files (each may be missing) and computes every address
// with `bankAdd` as the device address of the image's first byte. Throws ImageError
// for a file that is not well-formed, lacks a section element, or holds more than
// 256 enabled rows or 16 named groups in a direction.
// `decimalPoint` is the user's decimal separator for Float32 initial values.
void Read_EtherCAT(EtherCAT_Image_Model& model, const QString& slaveFile, const QString& groupFile,
                   std::uint32_t bankAdd, QStringView decimalPoint);

// Writes bank 2 from `offset`; returns the offset after its last byte. Throws
// ImageTooLarge when the image would pass `limit` bytes.
std::size_t Serialize_EtherCAT(const EtherCAT_Image_Model& model, std::size_t offset, std::span<std::uint8_t> buffer,
                               std::size_t limit);

} // namespace qs480
