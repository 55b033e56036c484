/*
 * Shared helpers for the bank image readers: they convert attribute and element texts to integers,
 * 8-bit texts, hexadecimal bytes and floats, and they load project files and demand their root and
 * section elements. ImageError carries the file name and the problem. Int32_Value and Int64_Value
 * first try a short digits-only parse and hand any other text to the shell's integer readers.
 * Text8 copies bytes directly when the text is pure ASCII. Load_Project_File runs first;
 * Require_Root and Require_Child then walk the loaded document.
 */
#include "image/Image_Common.h"

#include <algorithm>
#include <charconv>

#include <QFile>
#include <QFileInfo>

#include "shell/IntText.h"
#include "shell/ProjectXml.h"

namespace qs480 {

// `needed` is the byte count the image would reach, offset included, as the serializers pass it;
// what() repeats it.
ImageTooLarge::ImageTooLarge(std::size_t needed)
    : std::runtime_error("image of " + std::to_string(needed) + " bytes passes the limit")
    , m_needed(needed)
{
}

namespace {

bool isAscii(std::string_view s)
{
    // ORing every byte leaves bit 7 set exactly when some byte is 0x80 or above; an empty text
    // counts as ASCII.
    unsigned char bits = 0;
    for (char c : s)
        bits |= static_cast<unsigned char>(c);
    return bits < 0x80;
}

// Up to `maxDigits` decimal digits and nothing else: the value; otherwise nullopt.
std::optional<std::int64_t> plainDecimal(std::string_view text, std::size_t maxDigits)
{
    // The digit cap rules out overflow without further checks: 9 digits reach at most 999,999,999,
    // below the int32 maximum, and 18 digits stay below the int64 maximum.
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::int32_t Int32_Value(std::string_view text, std::int32_t def)
{
    // Any other text goes to toInt32 with `def`, for example one with a sign, a blank, or ten
    // digits such as 2147483647.
    if (const auto v = plainDecimal(text, 9))
        return static_cast<std::int32_t>(*v);
    return toInt32(text, def);
}

std::int64_t Int64_Value(std::string_view text, std::int64_t def)
{
    if (const auto v = plainDecimal(text, 18))
        return *v;
    return toInt64(text, def);
}

std::string Text8(std::string_view utf8, std::size_t maxChars)
{
    // In ASCII each byte is one UTF-16 code unit, so a byte prefix gives the same result without
    // building a QString.
    if (isAscii(utf8))
        return std::string(utf8.substr(0, std::min(maxChars, utf8.size())));
    const QString wide = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const std::size_t n = std::min(maxChars, static_cast<std::size_t>(wide.size()));
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(wide[static_cast<qsizetype>(i)].unicode() & 0xFF);
    return out;
}

std::size_t Parse_Hex_Bytes(QStringView text, std::array<std::uint8_t, 14>& target)
{
    std::size_t stored = 0;
    QStringView rest = text;
    do {
        // Cuts the text into two-character pieces from the left, and the last piece may be a
        // single character: "ABC" gives "AB" and then "C". The do-while runs once even for an
        // empty text, with an empty piece.
        const QStringView piece = rest.size() > 2 ? rest.first(2) : rest;
        rest = rest.size() > 2 ? rest.sliced(2) : QStringView();
        QString hex = QStringLiteral("$");
        hex += piece;
        const auto value = parseInt32(QStringView(hex));
        // A piece that fails parseInt32 or lies outside 0..255 is skipped without using a slot.
        // Once 14 bytes are stored, later pieces are still parsed but dropped.
        if (value && *value >= 0 && *value <= 255 && stored < target.size())
            target[stored++] = static_cast<std::uint8_t>(*value);
    } while (!rest.isEmpty());
    return stored;
}

std::optional<float> Parse_Float32(std::string_view text, QStringView decimalPoint)
{
    // Only spaces are trimmed; a tab fails the shape check below.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // The user's separator and the point are both read as the decimal separator.
    const std::string sep = decimalPoint.toString().toStdString();
    const bool otherSeparator = !sep.empty() && sep != ".";
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // With decimalPoint "," the text " -2,5e3 " becomes "-2.5e3" and parses to -2500. "2.5" is
        // still accepted because a point is copied as it is.
        if (otherSeparator && text.substr(i).starts_with(sep)) {
            s += '.';
            i += sep.size();
        } else {
            s += text[i++];
        }
    }
    // Shape check: [sign] digits [. digits] [e [sign] digits], at least one digit.
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Requires at least one digit before or after the point. This also guarantees s is non-empty
    // for the s[0] test below, since "." or "-" alone stops here.
    if (mantissa == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);  // from_chars takes no "+"
    float value = 0;
    const auto [end, ec] = std::from_chars(first, s.data() + s.size(), value, std::chars_format::general);
    // from_chars reports result_out_of_range for a value beyond float, and that gives nullopt.
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

bool Load_Project_File(pugi::xml_document& doc, const QString& path)
{
    // Cleared first so that a missing file leaves an empty document, not one from an earlier load.
    doc.reset();
    if (!QFileInfo::exists(path))
        return false;
    // pugixml reads the file into a buffer the document owns and parses it in place.
    // The options are those of every other reader of the project files: declarations
    // and comments stay nodes, so "the first node" is what the file begins with.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments;
    // QFile::encodeName gives the path in the local 8-bit file name encoding that load_file takes.
    const pugi::xml_parse_result result = doc.load_file(QFile::encodeName(path).constData(), options);
    if (!result)
        throw ImageError(XmlError(path, QString::fromUtf8(result.description()), result.offset).message());
    return true;
}

pugi::xml_node Require_Root(const pugi::xml_document& doc, const QString& path)
{
    const pugi::xml_node root = firstNodeRoot(doc);
    if (!root)
        throw ImageError(QStringLiteral("%1: the file does not begin with its root element").arg(path));
    return root;
}

pugi::xml_node Require_Child(pugi::xml_node parent, const char* name, const QString& path)
{
    const pugi::xml_node child = parent.child(name);
    if (!child)
        throw ImageError(QStringLiteral("%1: element \"%2\" is missing in \"%3\"")
                             .arg(path, QLatin1String(name), QString::fromUtf8(parent.name())));
    return child;
}

} // namespace qs480
