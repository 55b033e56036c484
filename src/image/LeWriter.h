// Bounded little-endian writing into a bank image. Every multi-byte number is
// stored least significant byte first, byte by byte, whatever the host; a write
// that would pass the end of the image throws std::out_of_range and writes nothing.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qs480 {

// Throws the std::out_of_range of an access of `count` bytes at `at` in `size` bytes.
[[noreturn]] void throwOutOfRange(std::size_t at, std::size_t count, std::size_t size);

class LeWriter {
public:
    explicit LeWriter(std::span<std::uint8_t> image) : m_image(image) {}

    std::size_t size() const { return m_image.size(); }

    void u8(std::size_t at, std::uint8_t v) { room(at, 1)[0] = v; }
    void u16(std::size_t at, std::uint16_t v)
    {
        std::uint8_t* r = room(at, 2);
        r[0] = static_cast<std::uint8_t>(v);
        r[1] = static_cast<std::uint8_t>(v >> 8);
    }
    void u32(std::size_t at, std::uint32_t v)
    {
        std::uint8_t* r = room(at, 4);
        r[0] = static_cast<std::uint8_t>(v);
        r[1] = static_cast<std::uint8_t>(v >> 8);
        r[2] = static_cast<std::uint8_t>(v >> 16);
        r[3] = static_cast<std::uint8_t>(v >> 24);
    }
    void f32(std::size_t at, float v) { u32(at, std::bit_cast<std::uint32_t>(v)); }
    void bytes(std::size_t at, std::span<const std::uint8_t> v) { std::ranges::copy(v, room(at, v.size())); }
    void zero(std::size_t at, std::size_t count) { std::fill_n(room(at, count), count, std::uint8_t{0}); }
    // `s` followed by zeros up to `field` bytes; a longer `s` is cut to `field` bytes.
    void text(std::size_t at, std::string_view s, std::size_t field)
    {
        std::uint8_t* r = room(at, field);
        const std::size_t n = std::min(s.size(), field);
        std::copy_n(s.begin(), n, r);
        std::fill(r + n, r + field, std::uint8_t{0});
    }

private:
    // The `count` bytes at `at`; std::out_of_range when they pass the end.
    std::uint8_t* room(std::size_t at, std::size_t count)
    {
        if (at > m_image.size() || count > m_image.size() - at) [[unlikely]]
            throwOutOfRange(at, count, m_image.size());
        return m_image.data() + at;
    }

    std::span<std::uint8_t> m_image;
};

// The matching reader for the bank decoder: throws std::out_of_range past the end.
class LeReader {
public:
    explicit LeReader(std::span<const std::uint8_t> image) : m_image(image) {}

    std::size_t size() const { return m_image.size(); }
    std::uint8_t u8(std::size_t at) const;
    std::uint16_t u16(std::size_t at) const;
    std::uint32_t u32(std::size_t at) const;
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    float f32(std::size_t at) const { return std::bit_cast<float>(u32(at)); }
    std::span<const std::uint8_t> bytes(std::size_t at, std::size_t count) const;

private:
    std::span<const std::uint8_t> m_image;
};

} // namespace qs480
