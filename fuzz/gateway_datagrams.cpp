// The gateway's side of the update protocol: a run of datagrams (the input cut at
// Datagram_Separator) handed to a fresh simulated gateway. The first byte of each
// piece chooses the port it arrives on (bits 0-1) and whether it goes as it stands
// (bit 7); otherwise the rest is made a frame by setting its magic, version, length
// and CRC, so that the gateway gets past the frame check and executes it. The first
// piece's first byte also starts the gateway in its boot loader (bit 6).
//
// Every datagram must be either discarded or answered by a well-formed reply of its
// session and sequence number (a repeated number gets the reply kept from its first
// request), and a datagram that is a frame must encode back to the same bytes.
#include "Fuzz_Support.h"
#include "protocol/Crc32.h"
#include "protocol/Gateway_Device.h"

using namespace qs480;
using namespace qs480::tools;

namespace {

constexpr std::string_view Datagram_Separator = "--DGRAM--";
constexpr std::uint32_t Protection_Code = 0x5A3;

Bytes asFrame(const QByteArray& piece)
{
    Bytes d(piece.begin(), piece.end());
    if (d.size() < Frame_Header_Size)
        d.resize(Frame_Header_Size, 0);
    if (d.size() > Frame_Header_Size + Max_Payload)
        d.resize(Frame_Header_Size + Max_Payload);
    const std::size_t length = d.size() - Frame_Header_Size;
    std::copy(Frame_Magic.begin(), Frame_Magic.end(), d.begin());
    d[4] = Protocol_Version;
    d[6] = static_cast<std::uint8_t>(length);
    d[7] = static_cast<std::uint8_t>(length >> 8);
    const std::uint32_t crc = crc32(d);
    for (int i = 0; i < 4; ++i)
        d.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return d;
}

QString memoryDir() { return fuzz::scratchPath(QStringLiteral("memory")); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    QDir(fuzz::scratchDir()).mkpath(QStringLiteral("memory"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // A fresh gateway with erased memory.
    QDir memory(memoryDir());
    for (const QString& name : memory.entryList(QDir::Files))
        memory.remove(name);
    Gateway_Device device({memoryDir(), Protection_Code, (data[0] & 0x40) != 0});

    const std::vector<QByteArray> pieces = fuzz::splitInput(data, size, 4096, Datagram_Separator);
    for (const QByteArray& piece : pieces) {
        if (piece.isEmpty())
            continue;
        const auto control = static_cast<std::uint8_t>(piece[0]);
        const Port_Role role = std::array{Port_Role::Application, Port_Role::Boot, Port_Role::Boot_Sec,
                                          Port_Role::Boot}[control & 3];
        const Bytes datagram = (control & 0x80) ? Bytes(piece.begin() + 1, piece.end()) : asFrame(piece.mid(1));

        const std::optional<Frame> request = decodeFrame(datagram);
        if (request && encodeFrame(*request) != datagram)
            fuzz::fail(QStringLiteral("a frame does not encode back to its own bytes"));

        const std::optional<Bytes> reply = device.handle(role, datagram);
        if (!reply)
            continue;
        const std::optional<Frame> answer = decodeFrame(*reply);
        if (!request || !answer || !answer->isReply() || answer->session != request->session || answer->seq != request->seq
            || answer->payload.empty())
            fuzz::fail(QStringLiteral("the gateway answered with something that is no reply to the request"));
    }
    return 0;
}
