// CRC-32 as Ethernet and zlib compute it (reflected polynomial 0xEDB88320, initial
// value and final XOR 0xFFFFFFFF): "123456789" gives 0xCBF43926. It guards every
// datagram of the update protocol and signs the firmware written into the gateway.
#pragma once

#include <cstdint>
#include <span>

namespace qs480::tools {

// The CRC of `bytes`; pass the result of an earlier call as `crc` to continue it
// over data that follows.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

} // namespace qs480::tools
