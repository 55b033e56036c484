// What the three bank images share: their device addresses and size limit, the
// error that ends a build, and the conversions every image reader uses (8-bit
// texts, the hexadecimal byte parser, the version text, decimal numbers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QString>
#include <QStringView>
#include <pugixml.hpp>

namespace qs480 {

// Device address of the first byte of each bank.
inline constexpr std::uint32_t Bank1_Device_Add = 0x07000;
inline constexpr std::uint32_t Bank2_Device_Add = 0x90000;
inline constexpr std::uint32_t Bank3_Device_Add = 0xB0000;

// One image buffer per bank; an image may hold at most Max_Image_Length bytes.
inline constexpr std::size_t Image_Buffer_Size = 0x20000;
inline constexpr std::size_t Max_Image_Length = 0x1FFFF;

// A build that cannot go on: a project file that is not well-formed or lacks a
// section element, or a project beyond what the images can hold. what() names the
// file and what is wrong.
class ImageError : public std::runtime_error {
public:
    explicit ImageError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A serializer's image would pass the limit it was handed.
class ImageTooLarge : public std::runtime_error {
public:
    explicit ImageTooLarge(std::size_t needed);
    std::size_t needed() const { return m_needed; }

private:
    std::size_t m_needed;
};

// The 8-bit form of a text for banks 1 and 3: for each UTF-16 code unit of the
// UTF-8 text, in order and at most `maxChars` of them, its low 8 bits.
std::string Text8(std::string_view utf8, std::size_t maxChars = std::string::npos);

// Up to 14 bytes from two-digit hexadecimal pieces of `text`, stored from position 0
// of `target`; a piece that is not hexadecimal is skipped. Returns the bytes stored.
std::size_t Parse_Hex_Bytes(QStringView text, std::array<std::uint8_t, 14>& target);

// The configuration format version written into bank 1.
inline constexpr std::string_view Version_Text = "1.001";

// A decimal number for a Float32 initial value: optional blanks around, an optional
// sign, digits with one decimal separator ("." or `decimalPoint`, the user's own),
// an optional exponent. std::nullopt for anything else and for values out of range.
std::optional<float> Parse_Float32(std::string_view text, QStringView decimalPoint);

// The integer value of an attribute or element text, as toInt32 and toInt64 of
// shell/IntText.h read it, with a quick path for the plain decimal numbers that
// the editors write.
std::int32_t Int32_Value(std::string_view text, std::int32_t def);
std::int64_t Int64_Value(std::string_view text, std::int64_t def);

// Loads a project file for an image reader: false when the file does not exist;
// ImageError naming the file when it cannot be read or is not well-formed.
bool Load_Project_File(pugi::xml_document& doc, const QString& path);

// The document's first node, which must be an element; else ImageError.
pugi::xml_node Require_Root(const pugi::xml_document& doc, const QString& path);

// The child element `name` of `parent`; else ImageError naming the file and both elements.
pugi::xml_node Require_Child(pugi::xml_node parent, const char* name, const QString& path);

namespace detail {
inline bool sameName(const char* a, const char* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
} // namespace detail

// The values of the attributes `names` of `row`, in one pass over its attributes
// that ends when all are found; a missing attribute gives the empty text, and of
// repeated attributes the first counts. Listing `names` in the order the editors
// write them keeps the search short.
template <std::size_t N>
std::array<std::string_view, N> Row_Attributes(pugi::xml_node row, const std::array<const char*, N>& names)
{
    std::array<std::string_view, N> values{};
    std::array<bool, N> found{};
    std::size_t next = 0;  // the name expected after the previous match
    std::size_t missing = N;
    for (pugi::xml_attribute a = row.first_attribute(); a && missing > 0; a = a.next_attribute()) {
        const char* name = a.name();
        std::size_t i = next;
        for (std::size_t k = 0; k < N; ++k, i = i + 1 == N ? 0 : i + 1) {
            if (!detail::sameName(name, names[i]))
                continue;
            if (!found[i]) {
                found[i] = true;
                values[i] = a.value();
                --missing;
            }
            next = i + 1 == N ? 0 : i + 1;
            break;
        }
    }
    return values;
}

// The child elements of `section`, one per row, whatever their name.
template <typename F>
void For_Each_Row(pugi::xml_node section, F&& f)
{
    for (pugi::xml_node row = section.first_child(); row; row = row.next_sibling()) {
        if (row.type() == pugi::node_element)
            f(row);
    }
}

} // namespace qs480
