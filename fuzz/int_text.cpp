// The integer text conversion that every reader uses. Beyond not failing on any
// text, its forms must agree: the std::string_view and QStringView forms on the same
// characters, the 32-bit and 64-bit forms where both hold a value, the image
// reader's quick path for plain decimals with the full conversion, and a value read
// back from its own decimal text.
#include <string>

#include "Fuzz_Support.h"
#include "image/Image_Common.h"
#include "shell/IntText.h"

using namespace qs480;

namespace {

QString shown(std::string_view text)
{
    return QString::fromUtf8(QByteArray(text.data(), static_cast<qsizetype>(text.size())).toPercentEncoding());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> v32 = parseInt32(text);
    const std::optional<std::int64_t> v64 = parseInt64(text);

    const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(size));
    if (parseInt32(QStringView(wide)) != v32 || parseInt64(QStringView(wide)) != v64)
        fuzz::fail(QStringLiteral("the QStringView form reads \"%1\" otherwise").arg(shown(text)));

    // A 32-bit value is the low half of the 64-bit one (hexadecimal digits read as the
    // two's complement of their width), and a decimal value in the 32-bit range is both.
    if (v32 && (!v64 || static_cast<std::int32_t>(static_cast<std::uint64_t>(*v64)) != *v32))
        fuzz::fail(QStringLiteral("the 32-bit and 64-bit forms disagree on \"%1\"").arg(shown(text)));
    const bool decimal = text.find_first_of("$xX") == std::string_view::npos;
    if (decimal && v64 && *v64 >= INT32_MIN && *v64 <= INT32_MAX && v32 != static_cast<std::int32_t>(*v64))
        fuzz::fail(QStringLiteral("\"%1\" fits 32 bits but does not read as a 32-bit value").arg(shown(text)));

    if (v64 && parseInt64(std::to_string(*v64)) != v64)
        fuzz::fail(QStringLiteral("the decimal text of the value of \"%1\" reads otherwise").arg(shown(text)));

    constexpr std::int32_t def32 = -12345;
    constexpr std::int64_t def64 = -1234567890123;
    if (Int32_Value(text, def32) != toInt32(text, def32) || Int64_Value(text, def64) != toInt64(text, def64))
        fuzz::fail(QStringLiteral("the image reader's quick path reads \"%1\" otherwise").arg(shown(text)));
    return 0;
}
