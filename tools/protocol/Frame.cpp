/*
 * Builds and parses the update protocol's datagrams and the payloads inside them. encodeFrame lays
 * out the 16-byte header, copies the payload and appends a CRC-32 over everything before it.
 * decodeFrame checks size, magic, version, length field and CRC, in that order, and copies the
 * fields out only when all hold. PayloadWriter appends little-endian fields to a growing buffer.
 * PayloadReader walks a borrowed payload and turns any overrun into a failure flag that stays
 * cleared, so callers check it once after all reads.
 */
#include "protocol/Frame.h"

#include <algorithm>
#include <stdexcept>

#include "protocol/Crc32.h"

namespace qs480::tools {
namespace {

// Low byte first, as the header requires: 0x1234 is stored as 0x34, 0x12.
void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The bytes are promoted to int for the shift and OR, then narrowed back to 16 bits.
std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t get32(const std::uint8_t* p)
{
    // Each byte is widened to 32 bits before shifting, so the shift by 24 stays unsigned: bytes 78
    // 56 34 12 give 0x12345678.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

} // namespace

QString statusText(Status status)
{
    switch (status) {
    case Status::Ok: return QStringLiteral("done");
    case Status::Bad_Request: return QStringLiteral("the gateway did not understand the request");
    case Status::Not_Connected: return QStringLiteral("the boot loader has no session with this updater");
    case Status::Protection_Refused: return QStringLiteral("the boot loader refused the protection code");
    case Status::Out_Of_Range: return QStringLiteral("the address range lies outside the gateway's memory");
    case Status::Unknown_Memory: return QStringLiteral("the gateway has no such memory or bank type");
    case Status::Unknown_Command: return QStringLiteral("the gateway does not know the command code");
    case Status::Read_Only: return QStringLiteral("the address range is read-only");
    case Status::Firmware_Invalid: return QStringLiteral("the firmware in the gateway does not match its code start signature");
    case Status::Store_Failed: return QStringLiteral("the gateway could not store its memory");
    }
    // The status comes from a wire byte cast to the enum, so a value outside it lands here; 12
    // gives "unknown status 12".
    return QStringLiteral("the gateway answered with the unknown status %1").arg(static_cast<int>(status));
}

QString opName(Op op)
{
    switch (op) {
    case Op::Hello: return QStringLiteral("hello");
    case Op::Go_To_Boot: return QStringLiteral("go to boot loader");
    case Op::Connect: return QStringLiteral("connect");
    case Op::Erase: return QStringLiteral("erase");
    case Op::Write: return QStringLiteral("write");
    case Op::Read: return QStringLiteral("read");
    case Op::Sync: return QStringLiteral("store");
    case Op::Write_Css: return QStringLiteral("write code start signature");
    case Op::Write_Internal_Data: return QStringLiteral("write internal data");
    case Op::Go_To_App: return QStringLiteral("go to application");
    }
    // Shown as two lowercase hex digits, so 0x2a gives "operation 0x2a".
    return QStringLiteral("operation 0x%1").arg(static_cast<int>(op), 2, 16, QLatin1Char('0'));
}

Bytes encodeFrame(const Frame& frame)
{
    // Keeps the length within its 16-bit field and the datagram within Max_Frame, the limit
    // decodeFrame accepts.
    if (frame.payload.size() > Max_Payload)
        throw std::length_error("update protocol: payload too large for one datagram");
    // A 10-byte payload gives 16 + 10 + 4 = 30 bytes.
    Bytes out(Frame_Header_Size + frame.payload.size() + Frame_Crc_Size);
    std::copy(Frame_Magic.begin(), Frame_Magic.end(), out.begin());
    out[4] = Protocol_Version;
    out[5] = frame.kind;
    put16(&out[6], static_cast<std::uint16_t>(frame.payload.size()));
    put32(&out[8], frame.session);
    put32(&out[12], frame.seq);
    std::copy(frame.payload.begin(), frame.payload.end(), out.begin() + Frame_Header_Size);
    const std::size_t body = Frame_Header_Size + frame.payload.size();
    // The CRC covers header and payload (bytes 0 to body-1) and sits right after them; with a
    // 10-byte payload it fills offsets 26 to 29.
    put32(&out[body], crc32(std::span(out).first(body)));
    return out;
}

std::optional<Frame> decodeFrame(std::span<const std::uint8_t> d)
{
    // The smallest frame is 20 bytes (empty payload), so the header reads below stay in range
    // before the length field is trusted.
    if (d.size() < Frame_Header_Size + Frame_Crc_Size || d.size() > Max_Frame)
        return std::nullopt;
    if (!std::equal(Frame_Magic.begin(), Frame_Magic.end(), d.begin()) || d[4] != Protocol_Version)
        return std::nullopt;
    const std::size_t length = get16(&d[6]);
    // The length must account for the datagram exactly, so trailing bytes are rejected as firmly
    // as truncation; length 10 needs exactly 30 bytes.
    if (Frame_Header_Size + length + Frame_Crc_Size != d.size())
        return std::nullopt;
    const std::size_t body = Frame_Header_Size + length;
    // Checked after the length test, so `body` and the four CRC bytes are known to lie inside the
    // datagram.
    if (crc32(d.first(body)) != get32(&d[body]))
        return std::nullopt;
    Frame f;
    f.kind = d[5];
    f.session = get32(&d[8]);
    f.seq = get32(&d[12]);
    // The payload is copied, so the Frame does not depend on the datagram's buffer.
    f.payload.assign(d.begin() + Frame_Header_Size, d.begin() + static_cast<std::ptrdiff_t>(body));
    return f;
}

PayloadWriter& PayloadWriter::u8(std::uint8_t v)
{
    m_bytes.push_back(v);
    return *this;
}

PayloadWriter& PayloadWriter::u16(std::uint16_t v)
{
    std::uint8_t b[2];
    put16(b, v);
    m_bytes.insert(m_bytes.end(), b, b + 2);
    return *this;
}

PayloadWriter& PayloadWriter::u32(std::uint32_t v)
{
    std::uint8_t b[4];
    put32(b, v);
    m_bytes.insert(m_bytes.end(), b, b + 4);
    return *this;
}

PayloadWriter& PayloadWriter::bytes(std::span<const std::uint8_t> v)
{
    m_bytes.insert(m_bytes.end(), v.begin(), v.end());
    return *this;
}

// Only checks; the caller advances m_at. Once m_ok is false every later read fails even when bytes
// remain, so no field is taken from a wrong offset after a short one.
bool PayloadReader::take(std::size_t count)
{
    if (!m_ok || count > remaining()) {
        m_ok = false;
        return false;
    }
    return true;
}

std::uint8_t PayloadReader::u8()
{
    if (!take(1))
        return 0;
    return m_payload[m_at++];
}

std::uint16_t PayloadReader::u16()
{
    if (!take(2))
        return 0;
    const std::uint16_t v = get16(&m_payload[m_at]);
    m_at += 2;
    return v;
}

std::uint32_t PayloadReader::u32()
{
    if (!take(4))
        return 0;
    const std::uint32_t v = get32(&m_payload[m_at]);
    m_at += 4;
    return v;
}

std::span<const std::uint8_t> PayloadReader::bytes(std::size_t count)
{
    if (!take(count))
        return {};
    // The span points into the payload the reader was built on and is valid only while that
    // payload lives.
    const auto v = m_payload.subspan(m_at, count);
    m_at += count;
    return v;
}

std::span<const std::uint8_t> PayloadReader::rest()
{
    // With nothing left this succeeds with an empty span, unless an earlier read already failed.
    return bytes(remaining());
}

} // namespace qs480::tools
