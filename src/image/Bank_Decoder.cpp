/*
 * Turns the image of one device memory bank (1, 2 or 3) into a text listing with one line per
 * field, plus a list of failed checks. Decode_Bank makes a Listing with that bank's device base
 * address and text charset and runs the bank's decoder. The decoder reads fields through the
 * Listing's LeReader and adds lines through field, reserved and textField, while check records
 * failures in both the lines and the failure list. Pointer fields hold device addresses; Listing
 * maps them to image offsets and tracks the furthest byte that any text or value reaches, which
 * checkFullyUsed compares with the image size for banks 2 and 3.
 */
#include "image/Bank_Decoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <QFileInfo>
#include <QRegularExpression>

#include "editors/Var_Types.h"
#include "image/EtherCAT_Image.h"
#include "image/Image_Common.h"
#include "image/LeWriter.h"
#include "image/OPC_UA_Image.h"
#include "image/ParGen_Block.h"

namespace qs480 {
namespace {

// Upper-case digits left-padded with zeros and never cut: hex(0x20, 5) is "0x00020".
QString hex(std::uint64_t v, int digits)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Each byte as two upper-case digits separated by spaces, such as "01 AB FF".
QString hexBytes(std::span<const std::uint8_t> bytes)
{
    QStringList parts;
    for (std::uint8_t b : bytes)
        parts << QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

// A text between quotes, control characters and quotes escaped.
QString quoted(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        // A tab is shown as \x09 and DEL as \x7F, while a quote or backslash gets a backslash in
        // front.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else if (c == u'"' || c == u'\\')
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString dotted(std::span<const std::uint8_t> octets)
{
    QStringList parts;
    for (std::uint8_t b : octets)
        parts << QString::number(b);
    return parts.join(QLatin1Char('.'));
}

// Decode_Bank uses Utf8 for bank 2 and Latin8 for banks 1 and 3.
enum class Charset { Latin8, Utf8 };

// Holds the state that one bank's decoder shares: the reader over the image, the device base
// address, the charset, the furthest offset used and the report being built.
class Listing {
public:
    Listing(std::span<const std::uint8_t> image, std::uint32_t base, Charset charset)
        : r(image), m_base(base), m_charset(charset)
    {
    }

    void line(const QString& text) { m_report.lines << text; }
    void field(std::size_t at, const QString& name, const QString& value)
    {
        // Example line: the offset as five hex digits, then the name padded to 24 characters, then
        // the value.
        line(QStringLiteral("%1  %2 %3").arg(hex(at, 5), name.leftJustified(24), value));
    }
    void fail(const QString& what)
    {
        m_report.failures << what;
        line(QStringLiteral("  !! check failed: ") + what);
    }
    void check(bool ok, const QString& what)
    {
        // A failed check goes into the failure list and also into the listing at the place where
        // it happened.
        if (!ok)
            fail(what);
    }

    // Reserved bytes: shown as "all 0", or as their bytes when some are not zero.
    void reserved(std::size_t at, std::size_t count)
    {
        // Example: 24 reserved bytes that are all zero are listed as "all 0"; if one of them is
        // not zero, all 24 are listed as hex bytes.
        const auto b = r.bytes(at, count);
        const bool zero = std::ranges::all_of(b, [](std::uint8_t x) { return x == 0; });
        field(at, QStringLiteral("reserved (%1 bytes)").arg(count), zero ? QStringLiteral("all 0") : hexBytes(b));
    }

    QString decodeText(std::span<const std::uint8_t> bytes) const
    {
        const auto* data = reinterpret_cast<const char*>(bytes.data());
        const auto size = static_cast<qsizetype>(bytes.size());
        return m_charset == Charset::Utf8 ? QString::fromUtf8(data, size) : QString::fromLatin1(data, size);
    }

    // A fixed text field: its characters up to the first zero byte.
    QString fixedText(std::size_t at, std::size_t field) const
    {
        // When the field has no zero byte, end is the field's end and all its bytes are shown.
        const auto b = r.bytes(at, field);
        const auto end = std::ranges::find(b, std::uint8_t{0});
        return quoted(decodeText(b.first(static_cast<std::size_t>(end - b.begin()))));
    }

    // Offset of a device address inside the image, if it is one.
    std::optional<std::size_t> offsetOf(std::uint32_t address) const
    {
        // The address is compared with the base before subtracting, so the unsigned subtraction
        // cannot wrap; an offset at or past the image size is rejected.
        if (address < m_base || address - m_base >= r.size())
            return std::nullopt;
        return address - m_base;
    }

    // The zero-terminated text at a device address; records how far the image is used.
    std::optional<std::string> textAt(std::uint32_t address)
    {
        const auto at = offsetOf(address);
        if (!at)
            return std::nullopt;
        // Searches from the offset to the image end; a text with no zero byte before the end gives
        // nullopt and marks nothing as used.
        const auto rest = r.bytes(*at, r.size() - *at);
        const auto end = std::ranges::find(rest, std::uint8_t{0});
        if (end == rest.end())
            return std::nullopt;
        const std::size_t length = static_cast<std::size_t>(end - rest.begin());
        // Example: the text "AB" at offset 100 marks the image as used up to at least 103, the
        // byte after its zero.
        use(*at + length + 1);
        return std::string(reinterpret_cast<const char*>(rest.data()), length);
    }

    // A pointer field to a text: shown resolved, checked to point at a terminated text.
    std::optional<std::string> textField(std::size_t at, const QString& name)
    {
        // The pointer is listed as "0x........ -> "text"", or with "?" when it does not resolve,
        // in which case the check below fails.
        const std::uint32_t address = r.u32(at);
        const auto text = textAt(address);
        field(at, name,
              hex(address, 8) + QStringLiteral(" -> ") +
                  (text ? quoted(decodeText({reinterpret_cast<const std::uint8_t*>(text->data()), text->size()}))
                        : QStringLiteral("?")));
        check(text.has_value(), QStringLiteral("%1 at %2 does not point at a zero-terminated text inside the image")
                                    .arg(name, hex(at, 5)));
        return text;
    }

    // The bytes of a value at a device address, if all of them lie inside the image.
    std::optional<std::span<const std::uint8_t>> valueAt(std::uint32_t address, std::size_t size)
    {
        if (address < m_base)
            return std::nullopt;
        const std::size_t at = address - m_base;
        // Checking at > size first keeps size - at from wrapping; a zero-length value at the very
        // end of the image passes.
        if (at > r.size() || size > r.size() - at)
            return std::nullopt;
        use(at + size);
        return r.bytes(at, size);
    }

    // Only ever grows, so the order in which texts and values are resolved does not matter.
    void use(std::size_t end) { m_used = std::max(m_used, end); }
    std::size_t used() const { return m_used; }

    // Moves the report out; the Listing is not used after this.
    Bank_Report take() { return std::move(m_report); }

    // Public so the bank decoders read fields directly by offset.
    LeReader r;

private:
    std::uint32_t m_base;
    Charset m_charset;
    std::size_t m_used = 0;
    Bank_Report m_report;
};

// ---- bank 1 ----

void decodeBank1(Listing& l)
{
    // A size other than Bank1::Size is recorded as a failure. A shorter image stops after that,
    // and a longer one is listed only up to Bank1::Size.
    const std::size_t size = l.r.size();
    l.line(QStringLiteral("bank 1: general parameter block, %1 bytes").arg(size));
    l.check(size == Bank1::Size, QStringLiteral("bank 1 is %1 bytes, not %2").arg(size).arg(Bank1::Size));
    if (size < Bank1::Size)
        return;
    auto& r = l.r;
    l.field(Bank1::Fixed_0, QStringLiteral("fixed value"), QString::number(r.u32(Bank1::Fixed_0)));
    l.field(Bank1::Fixed_4, QStringLiteral("fixed value"), QString::number(r.u32(Bank1::Fixed_4)));
    l.reserved(0x008, 4);
    l.field(Bank1::Fixed_C, QStringLiteral("fixed value"), QString::number(r.u32(Bank1::Fixed_C)));
    l.reserved(0x010, 24);
    l.field(Bank1::IP_Address, QStringLiteral("IP_Address"), dotted(r.bytes(Bank1::IP_Address, 4)));
    l.field(Bank1::Subnet_Mask, QStringLiteral("Subnet_Mask"), dotted(r.bytes(Bank1::Subnet_Mask, 4)));
    l.field(Bank1::Gateway, QStringLiteral("Gateway"), dotted(r.bytes(Bank1::Gateway, 4)));
    for (std::size_t at : {Bank1::Fixed_34, Bank1::Fixed_36, Bank1::Fixed_38})
        l.field(at, QStringLiteral("fixed value"), QString::number(r.u16(at)));
    l.reserved(0x03A, 22);
    l.field(Bank1::Slave_Name, QStringLiteral("Slave_Name"), l.fixedText(Bank1::Slave_Name, 16));
    l.reserved(0x060, 340);
    l.field(Bank1::Eights, QStringLiteral("fixed values"), hexBytes(r.bytes(Bank1::Eights, 8)));
    l.reserved(0x1BC, 812);
    const std::uint16_t dhcp = r.u16(Bank1::DHCP_Flags);
    // Bit 0 is cable and bit 1 is Wi-Fi: 0x0003 is listed as "0x0003 (cable on, Wi-Fi on)".
    l.field(Bank1::DHCP_Flags, QStringLiteral("DHCP_Flags"),
            QStringLiteral("%1 (cable %2, Wi-Fi %3)")
                .arg(hex(dhcp, 4), (dhcp & 1) ? QStringLiteral("on") : QStringLiteral("off"),
                     (dhcp & 2) ? QStringLiteral("on") : QStringLiteral("off")));
    l.reserved(0x4EA, 42);
    l.field(Bank1::Device_Name, QStringLiteral("Device_Name"), l.fixedText(Bank1::Device_Name, 32));
    l.reserved(0x534, 8);
    l.field(Bank1::Secondary_DNS, QStringLiteral("Secondary_DNS"), dotted(r.bytes(Bank1::Secondary_DNS, 4)));
    l.reserved(0x540, 76);
    l.field(Bank1::Primary_DNS, QStringLiteral("Primary_DNS"), dotted(r.bytes(Bank1::Primary_DNS, 4)));
    l.reserved(0x590, 144);
    const std::uint32_t bank3 = r.u32(Bank1::Bank3_Add);
    l.field(Bank1::Bank3_Add, QStringLiteral("Bank3_Add"), hex(bank3, 8));
    // The two bank address fields must hold the fixed device addresses of banks 3 and 2.
    l.check(bank3 == Bank3_Device_Add, QStringLiteral("Bank3_Add is %1, not %2").arg(hex(bank3, 8), hex(Bank3_Device_Add, 8)));
    l.reserved(0x624, 72);
    l.field(Bank1::Version_Text, QStringLiteral("Version_Text"), l.fixedText(Bank1::Version_Text, 8));
    l.reserved(0x674, 124);
    const std::uint32_t bank2 = r.u32(Bank1::Bank2_Add);
    l.field(Bank1::Bank2_Add, QStringLiteral("Bank2_Add"), hex(bank2, 8));
    l.check(bank2 == Bank2_Device_Add, QStringLiteral("Bank2_Add is %1, not %2").arg(hex(bank2, 8), hex(Bank2_Device_Add, 8)));
    l.reserved(0x6F4, 264);
    const std::uint32_t stored = r.u32(Bank1::Block_Checksum);
    // The checksum is recomputed by Bank1_Checksum over the first Bank1::Size bytes and compared
    // with the stored word.
    const std::uint32_t sum = Bank1_Checksum(r.bytes(0, Bank1::Size));
    l.field(Bank1::Block_Checksum, QStringLiteral("Block_Checksum"),
            QStringLiteral("%1 (sum of bytes 0 to 2043: %2)").arg(hex(stored, 8), hex(sum, 8)));
    l.check(stored == sum, QStringLiteral("Block_Checksum is %1, the bytes sum to %2").arg(hex(stored, 8), hex(sum, 8)));
}

// ---- bank 2 ----

QString etherCATTypeName(std::uint8_t code)
{
    // Linear search; the first type with a matching imageCode gives the name.
    for (const EtherCAT_Type& t : EtherCAT_Types()) {
        if (t.imageCode == code)
            return QLatin1String(t.name);
    }
    return QStringLiteral("not a known type");
}

// An initial value shown as bytes and, for the number types, as its number.
QString initValueText(std::uint8_t type, std::span<const std::uint8_t> b)
{
    QString value = hexBytes(b);
    // Assembles n bytes little-endian: the bytes 34 12 give 0x1234.
    const auto le = [&](std::size_t n) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= std::uint64_t{b[i]} << (8 * i);
        return v;
    };
    // A number is shown only when the value has exactly the type's width; otherwise only the bytes
    // are listed.
    const auto number = [&](std::size_t n, bool isSigned) {
        if (b.size() != n)
            return QString();
        const std::uint64_t v = le(n);
        if (!isSigned)
            return QString::number(v);
        // XOR and subtract the sign bit to sign-extend: the single byte FF gives (255 ^ 128) -
        // 128, which is -1.
        const std::uint64_t sign = std::uint64_t{1} << (8 * n - 1);
        return QString::number(static_cast<std::int64_t>((v ^ sign) - sign));
    };
    QString shown;
    // Each type code chooses a width and a signedness; codes without a case show only the bytes.
    switch (type) {
    case 1: case 5: shown = number(1, false); break;
    case 2: shown = number(1, true); break;
    case 3: shown = number(2, true); break;
    case 6: shown = number(2, false); break;
    case 4: shown = number(4, true); break;
    case 7: shown = number(4, false); break;
    case 8:
        if (b.size() == 4)
            shown = QString::number(std::bit_cast<float>(static_cast<std::uint32_t>(le(4))), 'g', 9);
        break;
    case 9:
        // The text runs up to the first zero byte, or over all the bytes when there is none.
        shown = quoted(QString::fromLatin1(reinterpret_cast<const char*>(b.data()),
                                           static_cast<qsizetype>(std::ranges::find(b, std::uint8_t{0}) - b.begin())));
        break;
    default: break;
    }
    return shown.isEmpty() ? value : value + QStringLiteral(" (") + shown + QLatin1Char(')');
}

// An unused entry is all zero words except the word at offset 16, group_index, which holds
// 0xFFFFFFFF.
bool isResetEntry(const LeReader& r, std::size_t at)
{
    for (std::size_t i = 0; i < Bank2::Entry_Size; i += 4) {
        if (r.u32(at + i) != (i == 16 ? 0xFFFFFFFFu : 0u))
            return false;
    }
    return true;
}

// The type and length are single bytes, so an initial value is at most 255 bytes; init_value_Add 0
// means no value, and any other address must cover length bytes inside the image.
void decodeEntry(Listing& l, std::size_t at, const QString& title)
{
    auto& r = l.r;
    l.line(title);
    const std::uint8_t type = r.u8(at);
    const std::uint8_t length = r.u8(at + 1);
    l.field(at, QStringLiteral("Data_Type"), QStringLiteral("%1 (%2)").arg(type).arg(etherCATTypeName(type)));
    l.field(at + 1, QStringLiteral("length"), QString::number(length));
    l.field(at + 2, QStringLiteral("access"), QString::number(r.u8(at + 2)));
    l.field(at + 3, QStringLiteral("bit_address"), QString::number(r.u8(at + 3)));
    l.field(at + 4, QStringLiteral("position"), QString::number(r.u32(at + 4)));
    l.field(at + 8, QStringLiteral("subindex"), QString::number(r.u32(at + 8)));
    l.field(at + 12, QStringLiteral("entry_index"), QString::number(r.u32(at + 12)));
    l.field(at + 16, QStringLiteral("group_index"), QString::number(r.i32(at + 16)));
    const std::uint32_t valueAdd = r.u32(at + 20);
    if (valueAdd == 0) {
        l.field(at + 20, QStringLiteral("init_value_Add"), QStringLiteral("0 (no initial value)"));
    } else {
        const auto value = l.valueAt(valueAdd, length);
        l.field(at + 20, QStringLiteral("init_value_Add"),
                hex(valueAdd, 8) + QStringLiteral(" -> ") + (value ? initValueText(type, *value) : QStringLiteral("?")));
        l.check(value.has_value(), QStringLiteral("init_value_Add at %1 does not point at %2 bytes inside the image")
                                       .arg(hex(at + 20, 5))
                                       .arg(length));
    }
    const std::uint32_t nameLength = r.u32(at + 24);
    l.field(at + 24, QStringLiteral("name_length"), QString::number(nameLength));
    const auto name = l.textField(at + 28, QStringLiteral("name_add"));
    // The name_length check runs only when the name pointer resolved to a text.
    if (name)
        l.check(name->size() == nameLength, QStringLiteral("name_length at %1 is %2, the name has %3 bytes")
                                                .arg(hex(at + 24, 5))
                                                .arg(nameLength)
                                                .arg(name->size()));
}

void decodeTable(Listing& l, std::size_t table, std::size_t count, const QString& direction)
{
    std::size_t i = 0;
    // Every slot of the table is walked, not only the first count slots, so stray data after the
    // last entry is also found.
    while (i < EtherCAT_Image_Model::Max_Entries) {
        const std::size_t at = table + Bank2::Entry_Size * i;
        // Unused slots at or after count are merged into one line per run: with count 3 and all
        // later slots unused, a single line covers entries 3 up to the last slot.
        if (i >= count && isResetEntry(l.r, at)) {
            std::size_t last = i;
            while (last + 1 < EtherCAT_Image_Model::Max_Entries && isResetEntry(l.r, at + Bank2::Entry_Size * (last + 1 - i)))
                ++last;
            l.field(at, QStringLiteral("%1 entries %2 to %3").arg(direction).arg(i).arg(last),
                    QStringLiteral("unused: 28 zero bytes and group_index -1"));
            i = last + 1;
            continue;
        }
        decodeEntry(l, at, QStringLiteral("%1 entry %2:").arg(direction).arg(i));
        // An unused-looking slot before count is decoded in full, and a slot at or after count
        // that is not unused is decoded and then fails.
        l.check(i < count, QStringLiteral("%1 entry %2 lies after the last of the %3 entries and is not unused")
                               .arg(direction)
                               .arg(i)
                               .arg(count));
        ++i;
    }
}

void decodeGroupAdds(Listing& l, std::size_t table, std::size_t count, const QString& name)
{
    // The first count slots, capped at Max_Groups, are text pointers; a count above the cap skips
    // the zero check below entirely.
    for (std::size_t i = 0; i < count && i < TEtherCAT_Group::Max_Groups; ++i)
        l.textField(table + 4 * i, QStringLiteral("%1[%2]").arg(name).arg(i));
    // The slots after the last group hold 0.
    std::size_t i = count;
    while (i < TEtherCAT_Group::Max_Groups) {
        const std::size_t at = table + 4 * i;
        const std::uint32_t v = l.r.u32(at);
        // Each nonzero slot after the last group is listed alone and recorded as a failure.
        if (v != 0) {
            const QString fieldName = QStringLiteral("%1[%2]").arg(name).arg(i);
            l.field(at, fieldName, hex(v, 8));
            l.fail(QStringLiteral("%1 lies after the last of the %2 groups and is not 0").arg(fieldName).arg(count));
            ++i;
            continue;
        }
        // A run of zero slots is merged into one line: with count 2 and all later slots zero, the
        // line reads "name[2..last]".
        std::size_t last = i;
        while (last + 1 < TEtherCAT_Group::Max_Groups && l.r.u32(table + 4 * (last + 1)) == 0)
            ++last;
        l.field(at, last == i ? QStringLiteral("%1[%2]").arg(name).arg(i) : QStringLiteral("%1[%2..%3]").arg(name).arg(i).arg(last),
                QStringLiteral("0 (unused)"));
        i = last + 1;
    }
}

void expectAddress(Listing& l, std::size_t at, const QString& name, std::uint32_t want)
{
    const std::uint32_t v = l.r.u32(at);
    l.field(at, name, hex(v, 8));
    l.check(v == want, QStringLiteral("%1 is %2, not %3").arg(name, hex(v, 8), hex(want, 8)));
}

void checkFullyUsed(Listing& l, std::size_t from)
{
    // The image must end exactly at the later of the fixed part's end and the furthest text or
    // value. For example, if the last text ends 2 bytes before the image end, the check fails.
    const std::size_t end = std::max(from, l.used());
    l.check(l.r.size() == end, QStringLiteral("the image has %1 bytes, its last text or value ends at %2")
                                   .arg(l.r.size())
                                   .arg(end));
}

void decodeBank2(Listing& l)
{
    auto& r = l.r;
    const std::size_t size = r.size();
    l.line(QStringLiteral("bank 2: EtherCAT process data image, %1 bytes, device address %2")
               .arg(size)
               .arg(hex(Bank2_Device_Add, 5)));
    // The tables are read at fixed offsets below Text_Area, so a shorter image stops here.
    if (size < Bank2::Text_Area) {
        l.fail(QStringLiteral("bank 2 is %1 bytes, shorter than its fixed part of %2").arg(size).arg(Bank2::Text_Area));
        return;
    }
    l.field(0, QStringLiteral("Eeprom_Config"), hexBytes(r.bytes(0, 14)));
    l.field(14, QStringLiteral("Node_Address"), QString::number(r.u16(14)));
    l.field(16, QStringLiteral("Clear_Data"), QString::number(r.u8(16)));
    l.reserved(17, 3);
    expectAddress(l, 20, QStringLiteral("Group_Add"), Bank2_Device_Add + Bank2::Group_In_Add);
    l.field(24, QStringLiteral("Revision_Number"), QString::number(r.u32(24)));
    const std::uint16_t numIn = r.u16(28);
    const std::uint16_t numOut = r.u16(30);
    l.field(28, QStringLiteral("Num_Slave_To_Master"), QString::number(numIn));
    l.field(30, QStringLiteral("Num_Master_To_Slave"), QString::number(numOut));
    // Both counts are checked, but decodeTable still walks the whole table whatever the count.
    for (std::uint16_t n : {numIn, numOut})
        l.check(n <= EtherCAT_Image_Model::Max_Entries, QStringLiteral("an entry count of %1 passes the 256 entries of a table").arg(n));
    expectAddress(l, 32, QStringLiteral("Slave_To_Master_Add"), Bank2_Device_Add + Bank2::Slave_To_Master_Table);
    expectAddress(l, 36, QStringLiteral("Master_To_Slave_Add"), Bank2_Device_Add + Bank2::Master_To_Slave_Table);

    decodeTable(l, Bank2::Slave_To_Master_Table, numIn, QStringLiteral("Slave To Master"));
    decodeTable(l, Bank2::Master_To_Slave_Table, numOut, QStringLiteral("Master To Slave"));

    // The group counts are read before the pointer tables so that those can be decoded, but they
    // are listed after them.
    const std::uint8_t groupsIn = r.u8(Bank2::Num_In);
    const std::uint8_t groupsOut = r.u8(Bank2::Num_Out);
    decodeGroupAdds(l, Bank2::Group_In_Add, groupsIn, QStringLiteral("group_In_Add"));
    decodeGroupAdds(l, Bank2::Group_Out_Add, groupsOut, QStringLiteral("group_Out_Add"));
    l.field(Bank2::Num_In, QStringLiteral("Num_In"), QString::number(groupsIn));
    l.field(Bank2::Num_Out, QStringLiteral("Num_Out"), QString::number(groupsOut));
    for (std::uint8_t n : {groupsIn, groupsOut})
        l.check(n <= TEtherCAT_Group::Max_Groups, QStringLiteral("a group count of %1 passes the 16 groups of a direction").arg(n));
    l.field(Bank2::Spare, QStringLiteral("Spare"), hexBytes(r.bytes(Bank2::Spare, 2)));
    l.field(Bank2::Empty_String, QStringLiteral("empty string"), hexBytes(r.bytes(Bank2::Empty_String, 1)));
    l.check(r.u8(Bank2::Empty_String) == 0, QStringLiteral("the empty string at %1 is not a zero byte").arg(hex(Bank2::Empty_String, 5)));
    l.field(Bank2::Text_Area, QStringLiteral("text and value area"), QStringLiteral("%1 bytes").arg(size - Bank2::Text_Area));
    // The tables and group pointers have by now extended the used mark through every text and
    // value they reach.
    checkFullyUsed(l, Bank2::Text_Area);
}

// ---- bank 3 ----

QString opcUaTypeName(std::uint32_t code)
{
    // Linear search; the first type with a matching imageCode gives the name.
    for (const OPC_UA_Type& t : OPC_UA_Types()) {
        if (t.imageCode == code)
            return QLatin1String(t.name);
    }
    return QStringLiteral("not a known type");
}

QString optionsText(std::uint16_t options)
{
    QStringList set;
    // The first item is always the read/write state; each swap flag set adds its own name after
    // it.
    set << ((options & OPC_UA_Option::Writable) ? QStringLiteral("Read/Write") : QStringLiteral("Read Only"));
    if (options & OPC_UA_Option::Swap)
        set << QStringLiteral("Swap");
    if (options & OPC_UA_Option::Swap_Word)
        set << QStringLiteral("Swap Word");
    if (options & OPC_UA_Option::Swap_All)
        set << QStringLiteral("Swap All");
    return QStringLiteral("%1 (%2)").arg(hex(options, 4), set.join(QStringLiteral(", ")));
}

void decodeBank3(Listing& l)
{
    auto& r = l.r;
    const std::size_t size = r.size();
    l.line(QStringLiteral("bank 3: OPC UA server image, %1 bytes, device address %2").arg(size).arg(hex(Bank3_Device_Add, 5)));
    // At least the header and one byte for the empty string are needed before any field is read.
    if (size < Bank3::Header_Size + 1) {
        l.fail(QStringLiteral("bank 3 is %1 bytes, shorter than its header and empty string").arg(size));
        return;
    }
    const std::uint16_t n = r.u16(2);
    l.field(0, QStringLiteral("Port"), QString::number(r.u16(0)));
    l.field(2, QStringLiteral("Num_Var"), QString::number(n));
    expectAddress(l, 4, QStringLiteral("Add_Num_Var"), Bank3_Device_Add + Bank3::Header_Size);
    // The empty string follows right after the n variable entries: with n = 2 it sits at
    // Header_Size + 2 * Entry_Size, and the image needs one byte more than that.
    const std::size_t emptyText = Bank3::Header_Size + Bank3::Entry_Size * n;
    if (emptyText + 1 > size) {
        l.fail(QStringLiteral("%1 variables need %2 bytes, the image has %3").arg(n).arg(emptyText + 1).arg(size));
        return;
    }
    // Add_NTP is a text pointer, resolved and checked like each variable's Add_Name.
    l.textField(8, QStringLiteral("Add_NTP"));
    l.field(12, QStringLiteral("NTP_Time"), QString::number(r.u32(12)));
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = Bank3::Header_Size + Bank3::Entry_Size * i;
        l.line(QStringLiteral("variable %1:").arg(i));
        const std::uint32_t type = r.u32(at);
        l.field(at, QStringLiteral("VarType"), QStringLiteral("%1 (%2)").arg(type).arg(opcUaTypeName(type)));
        l.field(at + 4, QStringLiteral("Position"), QString::number(r.u16(at + 4)));
        l.field(at + 6, QStringLiteral("Length"), QString::number(r.u16(at + 6)));
        l.field(at + 8, QStringLiteral("BitStart"), QString::number(r.u16(at + 8)));
        l.field(at + 10, QStringLiteral("Options"), optionsText(r.u16(at + 10)));
        l.textField(at + 12, QStringLiteral("Add_Name"));
    }
    l.field(emptyText, QStringLiteral("empty string"), hexBytes(r.bytes(emptyText, 1)));
    l.check(r.u8(emptyText) == 0, QStringLiteral("the empty string at %1 is not a zero byte").arg(hex(emptyText, 5)));
    l.field(emptyText + 1, QStringLiteral("text area"), QStringLiteral("%1 bytes").arg(size - emptyText - 1));
    // Text is expected to start right after the empty string, so bytes beyond the furthest text
    // fail the check.
    checkFullyUsed(l, emptyText + 1);
}

} // namespace

// Each bank gets its own base address and charset for the Listing.
Bank_Report Decode_Bank(int bank, std::span<const std::uint8_t> image)
{
    switch (bank) {
    case 1: {
        Listing l(image, Bank1_Device_Add, Charset::Latin8);
        decodeBank1(l);
        return l.take();
    }
    case 2: {
        Listing l(image, Bank2_Device_Add, Charset::Utf8);
        decodeBank2(l);
        return l.take();
    }
    case 3: {
        Listing l(image, Bank3_Device_Add, Charset::Latin8);
        decodeBank3(l);
        return l.take();
    }
    // A bank number other than 1 to 3 gives a report with one failure and no listing lines.
    default: {
        Bank_Report report;
        report.failures << QStringLiteral("there is no bank %1").arg(bank);
        return report;
    }
    }
}

std::optional<int> Bank_From_File_Name(const QString& path)
{
    // Only the file name is matched, ignoring case: "/x/BANK2.BIN" gives 2, while "bank4.bin" and
    // "bank1.bin.bak" give nullopt. The expression is built once because it is static.
    static const QRegularExpression name(QStringLiteral("^bank([123])\\.bin$"), QRegularExpression::CaseInsensitiveOption);
    const auto match = name.match(QFileInfo(path).fileName());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

} // namespace qs480
