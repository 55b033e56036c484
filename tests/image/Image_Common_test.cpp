#include <gtest/gtest.h>

#include "image/Image_Common.h"
#include "support/Printers.h"

namespace qs480 {
namespace {

struct HexCase { const char* text; std::vector<std::uint8_t> bytes; };
class ParseHexBytes : public ::testing::TestWithParam<HexCase> {};

TEST_P(ParseHexBytes, StoresTwoDigitPiecesFromPositionZero)
{
    std::array<std::uint8_t, 14> target{};
    const std::size_t stored = Parse_Hex_Bytes(QString::fromUtf8(GetParam().text), target);
    std::array<std::uint8_t, 14> want{};
    std::copy(GetParam().bytes.begin(), GetParam().bytes.end(), want.begin());
    EXPECT_EQ(stored, GetParam().bytes.size()) << GetParam().text;
    EXPECT_EQ(target, want) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseHexBytes, ::testing::Values(
    HexCase{"800F00CC8813ff00000000800000",
            {0x80, 0x0F, 0x00, 0xCC, 0x88, 0x13, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}},
    HexCase{"ABC", {0xAB, 0x0C}},
    HexCase{"8G0F", {0x0F}},              // the piece 8G is skipped, the rest moves up
    HexCase{"", {}},
    HexCase{"1", {0x01}},
    HexCase{"-1 2", {}},                  // neither "-1" nor " 2" is a hexadecimal piece
    HexCase{"\xC3\xA9" "F0A", {0x0A}},    // "éF" is one piece of two characters
    HexCase{"000102030405060708090A0B0C0D0E0F",  // 16 bytes: only the first 14 are kept
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}}));

TEST(Text8, KeepsTheLowEightBitsOfEachUtf16CodeUnit)
{
    EXPECT_EQ(Text8("devicename1"), "devicename1");
    EXPECT_EQ(Text8("devicename1", 6), "device");
    EXPECT_EQ(Text8("\xC3\xA9t\xC3\xA9", 2), "\xE9t");              // é (U+00E9) stays E9
    EXPECT_EQ(Text8("\xE2\x82\xAC"), "\xAC");                       // € (U+20AC) gives AC
    EXPECT_EQ(Text8("\xF0\x9F\x98\x80"), std::string("\x3D\x00", 2));  // a surrogate pair is two characters
    EXPECT_EQ(Text8(""), "");
}

struct FloatCase { const char* text; const char* decimalPoint; std::optional<float> value; };
class ParseFloat32 : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ParseFloat32, ReadsThePointAndTheUsersSeparator)
{
    const FloatCase& c = GetParam();
    EXPECT_EQ(Parse_Float32(c.text, QString::fromLatin1(c.decimalPoint)), c.value) << c.text << " with " << c.decimalPoint;
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseFloat32, ::testing::Values(
    FloatCase{"1.5", ".", 1.5f},
    FloatCase{"1.5", ",", 1.5f},          // the point is read on every machine
    FloatCase{"1,5", ",", 1.5f},
    FloatCase{"1,5", ".", std::nullopt},
    FloatCase{"-0.25", ".", -0.25f},
    FloatCase{"+2", ".", 2.0f},
    FloatCase{" 3 ", ".", 3.0f},
    FloatCase{".5", ".", 0.5f},
    FloatCase{"1e3", ".", 1000.0f},
    FloatCase{"2.5E-1", ".", 0.25f},
    FloatCase{"1,000.5", ",", std::nullopt},  // two separators
    FloatCase{"", ".", std::nullopt},
    FloatCase{".", ".", std::nullopt},
    FloatCase{"abc", ".", std::nullopt},
    FloatCase{"1.5x", ".", std::nullopt},
    FloatCase{"inf", ".", std::nullopt},
    FloatCase{"nan", ".", std::nullopt},
    FloatCase{"1e", ".", std::nullopt},
    FloatCase{"1e50", ".", std::nullopt}));   // beyond single precision

} // namespace
} // namespace qs480
