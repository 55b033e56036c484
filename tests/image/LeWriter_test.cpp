/*
 * Checks that LeWriter stores integers, texts and floats little-endian at a byte offset, changing
 * only the bytes of that field, and that LeReader reads the same values back. A write that would
 * run past the end of the array throws std::out_of_range and leaves every byte as it was. Each
 * array starts filled with 0x55, so any stray write shows up as a changed byte.
 */
#include <array>
#include <stdexcept>

#include <gtest/gtest.h>

#include "image/LeWriter.h"

namespace qs480 {
namespace {

// 0x55 marks the bytes a write must leave alone.
std::array<std::uint8_t, 8> untouched()
{
    std::array<std::uint8_t, 8> a;
    a.fill(0x55);
    return a;
}

struct U32Case { std::uint32_t value; std::array<std::uint8_t, 4> bytes; };
class LeWriterU32 : public ::testing::TestWithParam<U32Case> {};

TEST_P(LeWriterU32, WritesLowByteFirstAndTouchesNothingElse)
{
    const auto& [value, bytes] = GetParam();
    auto image = untouched();
    auto want = untouched();
    // The value is written at offset 2, so bytes 0-1 and 6-7 must still hold 0x55 afterwards.
    std::copy(bytes.begin(), bytes.end(), want.begin() + 2);
    LeWriter(image).u32(2, value);
    EXPECT_EQ(image, want);
    EXPECT_EQ(LeReader(image).u32(2), value);
}

INSTANTIATE_TEST_SUITE_P(Values, LeWriterU32, ::testing::Values(
    U32Case{0x0101FF00, {0x00, 0xFF, 0x01, 0x01}},
    U32Case{0x00090000, {0x00, 0x00, 0x09, 0x00}},
    U32Case{0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}}));

TEST(LeWriter, NarrowFieldsTextsAndFloats)
{
    auto image = untouched();
    LeWriter w(image);
    w.u16(0, 0x12E8);
    w.u8(2, 0x7F);
    w.text(3, "AB", 4);  // zero-filled to the field
    EXPECT_EQ(image, (std::array<std::uint8_t, 8>{0xE8, 0x12, 0x7F, 0x41, 0x42, 0x00, 0x00, 0x55}));
    // This overwrites the zero fill at 4..7; 1.5f is 0x3FC00000 in IEEE single precision, so the
    // bytes are 00 00 C0 3F.
    w.f32(4, 1.5f);
    EXPECT_EQ(image, (std::array<std::uint8_t, 8>{0xE8, 0x12, 0x7F, 0x41, 0x00, 0x00, 0xC0, 0x3F}));
    // Only A, B and C fit the 3-byte field, so byte 3 keeps the 'A' from the earlier write.
    w.text(0, "ABCDEFGHIJ", 3);  // cut to the field
    EXPECT_EQ(image[2], 'C');
    EXPECT_EQ(image[3], 0x41);
}

TEST(LeWriter, AWritePastTheEndThrowsAndWritesNothing)
{
    auto image = untouched();
    LeWriter w(image);
    EXPECT_THROW(w.u32(5, 0), std::out_of_range);
    EXPECT_THROW(w.u16(7, 0), std::out_of_range);
    EXPECT_THROW(w.u8(8, 0), std::out_of_range);
    // Adding the length 2 to this offset wraps around to 1, and the write must still be refused.
    EXPECT_THROW(w.zero(static_cast<std::size_t>(-1), 2), std::out_of_range);
    // The text is one byte, but the 5-byte field would end at 9, past the 8-byte array, so it is
    // the field that is checked.
    EXPECT_THROW(w.text(4, "x", 5), std::out_of_range);
    EXPECT_EQ(image, untouched());
    // 4 + 4 ends exactly at 8, the last end that is allowed.
    EXPECT_NO_THROW(w.u32(4, 0));
    EXPECT_THROW(LeReader(image).u32(6), std::out_of_range);
}

} // namespace
} // namespace qs480
