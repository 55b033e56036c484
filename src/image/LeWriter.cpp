/*
 * Holds the out-of-line half of bounded little-endian access. Each LeReader number read goes
 * through bytes(), which checks the range before the value is assembled. throwOutOfRange builds
 * the error that both LeWriter and LeReader raise.
 */
#include "image/LeWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qs480 {

void throwOutOfRange(std::size_t at, std::size_t count, std::size_t size)
{
    throw std::out_of_range("image access of " + std::to_string(count) + " bytes at offset " + std::to_string(at) +
                            " passes the end of the image (" + std::to_string(size) + " bytes)");
}

std::uint8_t LeReader::u8(std::size_t at) const
{
    return bytes(at, 1)[0];
}

std::uint16_t LeReader::u16(std::size_t at) const
{
    const auto b = bytes(at, 2);
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t LeReader::u32(std::size_t at) const
{
    const auto b = bytes(at, 4);
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}

std::span<const std::uint8_t> LeReader::bytes(std::size_t at, std::size_t count) const
{
    // Comparing count with size - at, once at <= size, cannot overflow the way at + count could.
    if (at > m_image.size() || count > m_image.size() - at)
        throwOutOfRange(at, count, m_image.size());
    return m_image.subspan(at, count);
}

} // namespace qs480
