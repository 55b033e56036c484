// Integer texts as every project file, the settings file and the language files
// write them: optional leading blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x" or "0x" (either letter case), and nothing
// after the digits. Anything else is not a number and yields the caller's default.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <QString>
#include <QStringView>

namespace qs480 {

// Signed 32-bit value; hexadecimal digits may give up to 0xFFFFFFFF, read as the
// two's-complement value. std::nullopt when the text is not a number or overflows.
std::optional<std::int32_t> parseInt32(std::string_view text);
std::optional<std::int64_t> parseInt64(std::string_view text);
std::optional<std::int32_t> parseInt32(QStringView text);
std::optional<std::int64_t> parseInt64(QStringView text);

inline std::int32_t toInt32(std::string_view text, std::int32_t def) { return parseInt32(text).value_or(def); }
inline std::int64_t toInt64(std::string_view text, std::int64_t def) { return parseInt64(text).value_or(def); }
inline std::int32_t toInt32(QStringView text, std::int32_t def) { return parseInt32(text).value_or(def); }
inline std::int64_t toInt64(QStringView text, std::int64_t def) { return parseInt64(text).value_or(def); }

} // namespace qs480
