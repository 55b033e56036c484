// The firmware of the simulated gateway, "SimQ480.sim": a fixed header and a
// deterministic pseudo-random body, so that every build makes the same file and a
// transfer that changes, drops or moves a single byte shows in the comparison.
//
//   offset  size  field
//        0     8  "QS480SIM"
//        8     4  format 1
//       12     4  total size of the file in bytes
//       16     8  firmware version text, zero-filled ("1.001")
//       24     -  body
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include <QByteArray>
#include <QString>

namespace qs480::tools {

inline constexpr std::size_t Sim_Firmware_Default_Size = 64 * 1024;
inline constexpr std::size_t Sim_Firmware_Header_Size = 24;

// A firmware image of `size` bytes (at least the header's 24).
QByteArray makeSimFirmware(std::size_t size = Sim_Firmware_Default_Size);

// "QS480SIM version 1.001, 65536 bytes" for a firmware image, std::nullopt otherwise.
std::optional<QString> describeSimFirmware(std::span<const std::uint8_t> bytes);

} // namespace qs480::tools
