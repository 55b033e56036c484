// The memory of a simulated gateway, region by region, as its boot loader sees it:
//
//   bank type 1 (program memory)        firmware  0x008000  2 MiB
//   bank type 2 (configuration memory)  bank1     0x007000  2 KiB   general parameter block
//                                       system    0x007800  2 KiB   boot loader data (below)
//                                       bank2     0x090000  128 KiB EtherCAT process data image
//                                       bank3     0x0B0000  128 KiB OPC UA server image
//
// The system region holds the protection word at 0x07800 (read-only), the internal
// data written by the updater from 0x07810 and the code start signature of the
// firmware at 0x07A00. Unwritten bytes read 0xFF, as erased flash does.
//
// Each region is kept in a folder as "<name>.bin", holding the region's bytes from
// its start up to the end of the highest byte written since the last erase; so
// after an update each file equals the file that was written into its region.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "protocol/Frame.h"

namespace qs480::tools {

inline constexpr std::uint8_t Program_Memory = 1;
inline constexpr std::uint8_t Configuration_Memory = 2;

inline constexpr std::uint32_t Firmware_Address = 0x8000;
inline constexpr std::uint32_t Protection_Address = 0x07800;
inline constexpr std::uint32_t Internal_Data_Address = 0x07810;
inline constexpr std::uint32_t Css_Address = 0x07A00;
inline constexpr std::uint8_t Css_Command_Store = 0x02;  // the one command of Write_Css
inline constexpr std::uint8_t Wid_Command_Write = 0x02;  // the one command of Write_Internal_Data
inline constexpr std::size_t Css_Record_Size = 16;

// The code start signature: which firmware the boot loader may start.
struct Css_Record {
    std::uint8_t command = 0;  // Css_Command_Store when a signature is stored
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::uint32_t crc = 0;
};
Bytes encodeCss(const Css_Record& r);  // command, 3 zero bytes, start, length, crc
Css_Record decodeCss(std::span<const std::uint8_t> bytes);

struct Memory_Region {
    QString name;
    std::uint8_t bankType = 0;
    std::uint32_t start = 0;
    std::vector<std::uint8_t> bytes;  // the whole region
    std::size_t extent = 0;           // bytes from the start up to the highest written
    bool writable = true;             // by Write and Erase; the system region is not
    bool dirty = false;

    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
    bool holds(std::uint32_t address, std::size_t length) const
    {
        return address >= start && address - start <= size() && length <= size() - (address - start);
    }
    std::span<const std::uint8_t> written() const { return std::span(bytes).first(extent); }
};

class Gateway_Memory {
public:
    Gateway_Memory();

    // The region of `bankType` that holds all of [address, address + length), if any.
    Memory_Region* find(std::uint8_t bankType, std::uint32_t address, std::size_t length);
    const Memory_Region* region(const QString& name) const;
    const std::vector<Memory_Region>& regions() const { return m_regions; }

    void write(Memory_Region& r, std::uint32_t address, std::span<const std::uint8_t> data);
    void erase(Memory_Region& r);
    std::span<const std::uint8_t> read(const Memory_Region& r, std::uint32_t address, std::size_t length) const;

    // The stored code start signature.
    Css_Record css() const;

    // Loads every "<name>.bin" found in `dir`; std::runtime_error naming a file that
    // cannot be read or is larger than its region.
    void load(const QString& dir);
    // Stores the regions changed since the last save; throws FileError.
    void save(const QString& dir);

private:
    std::vector<Memory_Region> m_regions;
};

} // namespace qs480::tools
