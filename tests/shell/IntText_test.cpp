/*
 * Checks that parseInt32 and parseInt64 accept one shared integer notation, read from both byte
 * strings and QString, and that toInt32 and toInt64 return the caller's default for any text they
 * reject.
 */
#include <gtest/gtest.h>

#include "shell/IntText.h"

namespace qs480 {
namespace {

// The 32-bit expectation is held as an optional 64-bit number so that both results compare in the
// same type; nullopt marks text that the parser must reject.
struct Case {
    const char* text;
    std::optional<std::int64_t> int32;  // nullopt: not a 32-bit number
    std::optional<std::int64_t> int64;
};

class IntText : public ::testing::TestWithParam<Case> {};

TEST_P(IntText, ReadsTheSharedIntegerForm)
{
    const Case& c = GetParam();
    const auto v32 = parseInt32(std::string_view(c.text));
    const auto v64 = parseInt64(std::string_view(c.text));
    EXPECT_EQ(v32 ? std::optional<std::int64_t>(*v32) : std::nullopt, c.int32) << c.text;
    EXPECT_EQ(v64, c.int64) << c.text;
    // The QString form agrees with the byte form.
    const auto q32 = parseInt32(QString::fromUtf8(c.text));
    EXPECT_EQ(q32 ? std::optional<std::int64_t>(*q32) : std::nullopt, c.int32) << c.text;
}

// Accepted are leading spaces only, an optional sign, decimal with leading zeros, and hex after $,
// x, X, 0x or 0X. The 32-bit parser reads hex up to 32 bits as a bit pattern, so $FFFFFFFF gives
// -1 there but 4294967295 in 64 bits, while decimal 2147483648 is out of 32-bit range. Tabs,
// trailing or inner blanks and stray characters reject the whole text.
INSTANTIATE_TEST_SUITE_P(Cases, IntText, ::testing::Values(
    Case{"0", 0, 0},
    Case{"4840", 4840, 4840},
    Case{"  12", 12, 12},
    Case{"-1", -1, -1},
    Case{"+7", 7, 7},
    Case{"007", 7, 7},
    Case{"$1F", 31, 31},
    Case{"x1f", 31, 31},
    Case{"X10", 16, 16},
    Case{"0x10", 16, 16},
    Case{"0X10", 16, 16},
    Case{"-$10", -16, -16},
    Case{"$FFFFFFFF", -1, 4294967295LL},
    Case{"2147483647", 2147483647LL, 2147483647LL},
    Case{"-2147483648", -2147483648LL, -2147483648LL},
    Case{"2147483648", std::nullopt, 2147483648LL},
    Case{"4294967295", std::nullopt, 4294967295LL},
    Case{"9223372036854775807", std::nullopt, 9223372036854775807LL},
    Case{"9223372036854775808", std::nullopt, std::nullopt},
    Case{"", std::nullopt, std::nullopt},
    Case{" ", std::nullopt, std::nullopt},
    Case{"-", std::nullopt, std::nullopt},
    Case{"$", std::nullopt, std::nullopt},
    Case{"0x", std::nullopt, std::nullopt},
    Case{"12 ", std::nullopt, std::nullopt},
    Case{"12abc", std::nullopt, std::nullopt},
    Case{"1.5", std::nullopt, std::nullopt},
    Case{"\t5", std::nullopt, std::nullopt},
    Case{"- 5", std::nullopt, std::nullopt},
    Case{"$G", std::nullopt, std::nullopt},
    Case{"true", std::nullopt, std::nullopt}));

TEST(IntTextDefault, AnythingElseGivesTheCallersDefault)
{
    EXPECT_EQ(toInt32(std::string_view("abc"), -1), -1);
    // The superscript two is not a digit, so the text is rejected and 99 comes back.
    EXPECT_EQ(toInt32(QStringLiteral("1²"), 99), 99);
    EXPECT_EQ(toInt64(std::string_view(""), 1000), 1000);
}

} // namespace
} // namespace qs480
