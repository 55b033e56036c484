/*
 * Parses integer text by hand: blanks, a sign, an optional hexadecimal marker and digits run to
 * the end into a 64-bit magnitude capped per base. A template then narrows that magnitude to the
 * signed type, applying the sign as two's complement. The Qt overloads first copy the text to
 * plain ASCII.
 */
#include "shell/IntText.h"

#include <limits>
#include <string>

namespace qs480 {
namespace {

// Either letter case is accepted; -1 marks a character that is no hexadecimal digit, which makes
// parse reject the text.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses into a 64-bit magnitude limited to `maxMagnitude`; the caller narrows.
// Returns the value with its sign, and whether the digits were hexadecimal.
struct Parsed { bool negative; bool hex; std::uint64_t magnitude; };

std::optional<Parsed> parse(std::string_view s, std::uint64_t maxDecimal, std::uint64_t maxHex)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Blank-only text, a lone sign or a bare "0x" has no digits and is not a number.
    if (i == s.size())
        return std::nullopt;
    const std::uint64_t limit = hex ? maxHex : maxDecimal;
    const unsigned base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const int d = hex ? hexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (d < 0)
            return std::nullopt;
        // The check comes before multiplying so value never passes limit. With limit 2147483648
        // and value 214748364, digit 9 gives (2147483648-9)/10 = 214748363 and is rejected, while
        // digit 8 gives 214748364 and is accepted.
        if (value > (limit - static_cast<unsigned>(d)) / base)
            return std::nullopt;
        value = value * base + static_cast<unsigned>(d);
    }
    return Parsed{negative, hex, value};
}

template <typename T>
std::optional<T> narrow(std::string_view text)
{
    using U = std::make_unsigned_t<T>;
    const std::uint64_t maxPositive = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    // Decimal: up to max for a positive value, max + 1 for a negative one.
    const auto p = parse(text, maxPositive + 1, std::numeric_limits<U>::max());
    if (!p)
        return std::nullopt;
    // A positive decimal may not use the extra one that negatives get; hex skips this check, so
    // "$FFFFFFFF" becomes int32 -1.
    if (!p->hex && !p->negative && p->magnitude > maxPositive)
        return std::nullopt;
    const U bits = static_cast<U>(p->magnitude);
    // Negating in the unsigned type avoids signed overflow: "-2147483648" gives bits 0x80000000,
    // and 0 minus that is 0x80000000 again, which is INT32_MIN.
    const U signedBits = p->negative ? static_cast<U>(U{0} - bits) : bits;
    return static_cast<T>(signedBits);
}

std::optional<std::string> asciiOf(QStringView text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        // Any character beyond ASCII makes the whole text not a number.
        if (c.unicode() > 0x7F)
            return std::nullopt;
        out.push_back(static_cast<char>(c.unicode()));
    }
    return out;
}

} // namespace

std::optional<std::int32_t> parseInt32(std::string_view text) { return narrow<std::int32_t>(text); }
std::optional<std::int64_t> parseInt64(std::string_view text) { return narrow<std::int64_t>(text); }

std::optional<std::int32_t> parseInt32(QStringView text)
{
    const auto ascii = asciiOf(text);
    return ascii ? parseInt32(std::string_view(*ascii)) : std::nullopt;
}

std::optional<std::int64_t> parseInt64(QStringView text)
{
    const auto ascii = asciiOf(text);
    return ascii ? parseInt64(std::string_view(*ascii)) : std::nullopt;
}

} // namespace qs480
