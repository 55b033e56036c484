// The datagrams of the update protocol between the updater and the gateway (see
// docs/update-protocol.md). Every datagram is one frame:
//
//   offset  size  field
//        0     4  magic "Q48U"
//        4     1  protocol version (1)
//        5     1  kind: the request's operation code, | 0x80 in its reply
//        6     2  payload length n
//        8     4  session
//       12     4  sequence number
//       16     n  payload
//     16+n     4  CRC-32 of bytes 0 to 15+n
//
// All numbers little-endian. A datagram whose size, magic, version, length or CRC
// does not hold is not a frame and is discarded unanswered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

namespace qs480::tools {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::array<std::uint8_t, 4> Frame_Magic{'Q', '4', '8', 'U'};
inline constexpr std::uint8_t Protocol_Version = 1;
inline constexpr std::size_t Frame_Header_Size = 16;
inline constexpr std::size_t Frame_Crc_Size = 4;
// Data bytes in one write or read request; the gateway may ask for less.
inline constexpr std::size_t Block_Size = 1024;
inline constexpr std::size_t Max_Payload = Block_Size + 16;
inline constexpr std::size_t Max_Frame = Frame_Header_Size + Max_Payload + Frame_Crc_Size;

enum class Op : std::uint8_t {
    Hello = 0x01,       // who answers here: application or boot loader
    Go_To_Boot = 0x02,  // application port: restart into the boot loader
    Connect = 0x10,     // boot port: open a session with the protection code
    Erase = 0x11,
    Write = 0x12,
    Read = 0x13,
    Sync = 0x14,        // store what was written into non-volatile memory
    Write_Css = 0x15,   // the firmware's code start signature
    Write_Internal_Data = 0x16,
    Go_To_App = 0x17,   // boot port: start the application
};
inline constexpr std::uint8_t Reply_Flag = 0x80;

// First payload byte of every reply.
enum class Status : std::uint8_t {
    Ok = 0,
    Bad_Request = 1,
    Not_Connected = 2,
    Protection_Refused = 3,
    Out_Of_Range = 4,
    Unknown_Memory = 5,
    Unknown_Command = 6,
    Read_Only = 7,
    Firmware_Invalid = 8,
    Store_Failed = 9,
};

// A sentence for the engineer, e.g. "the address range lies outside the gateway's memory".
QString statusText(Status status);
QString opName(Op op);

// The mode a gateway reports in its reply to Hello.
enum class Gateway_Mode : std::uint8_t { Application = 1, Boot_Loader = 2 };

struct Frame {
    std::uint8_t kind = 0;
    std::uint32_t session = 0;
    std::uint32_t seq = 0;
    Bytes payload;

    bool isReply() const { return (kind & Reply_Flag) != 0; }
    Op op() const { return static_cast<Op>(kind & ~Reply_Flag); }
};

// The datagram of `frame`; std::length_error for a payload over Max_Payload.
Bytes encodeFrame(const Frame& frame);
// The frame in `datagram`, or std::nullopt when it is not one (see above).
std::optional<Frame> decodeFrame(std::span<const std::uint8_t> datagram);

// Appends little-endian numbers and bytes to a payload.
class PayloadWriter {
public:
    PayloadWriter& u8(std::uint8_t v);
    PayloadWriter& u16(std::uint16_t v);
    PayloadWriter& u32(std::uint32_t v);
    PayloadWriter& bytes(std::span<const std::uint8_t> v);
    Bytes take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

// Reads a payload front to back. A read past the end yields 0 (or nothing) and
// clears ok(), so a request too short for its operation is recognised once, at the end.
class PayloadReader {
public:
    explicit PayloadReader(std::span<const std::uint8_t> payload) : m_payload(payload) {}
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::span<const std::uint8_t> bytes(std::size_t count);
    std::span<const std::uint8_t> rest();
    std::size_t remaining() const { return m_payload.size() - m_at; }
    bool ok() const { return m_ok; }

private:
    bool take(std::size_t count);

    std::span<const std::uint8_t> m_payload;
    std::size_t m_at = 0;
    bool m_ok = true;
};

} // namespace qs480::tools
