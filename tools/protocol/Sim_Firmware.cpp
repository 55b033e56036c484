/*
 * Builds and recognises the simulator's firmware image. makeSimFirmware writes a 24-byte header
 * (magic, format 1, total size, zero-padded version text), then a body from a fixed-seed
 * xorshift32 generator. describeSimFirmware reads that header back into one line of text.
 */
#include "protocol/Sim_Firmware.h"

#include <algorithm>
#include <cstring>

#include "protocol/Frame.h"

namespace qs480::tools {
namespace {

constexpr char Magic[] = "QS480SIM";
constexpr char Version[] = "1.001";

} // namespace

QByteArray makeSimFirmware(std::size_t size)
{
    // Sizes below 24 are raised to 24, which gives a header with no body.
    size = std::max(size, Sim_Firmware_Header_Size);
    // The 8 magic bytes go in without their terminating zero, then the format and size words fill
    // bytes 8 to 15.
    Bytes header = PayloadWriter()
                       .bytes({reinterpret_cast<const std::uint8_t*>(Magic), 8})
                       .u32(1)
                       .u32(static_cast<std::uint32_t>(size))
                       .take();
    header.resize(Sim_Firmware_Header_Size, 0);
    // Five version characters go in without a terminator; the zeros from the resize end the text.
    std::memcpy(header.data() + 16, Version, sizeof Version - 1);
    QByteArray out(static_cast<qsizetype>(size), '\0');
    std::copy(header.begin(), header.end(), out.begin());
    // xorshift32: the same bytes on every host.
    std::uint32_t x = 0x5A3C0DE1u;
    // Each byte is the top 8 bits of the state after one xorshift step, so the body depends only
    // on its position.
    for (std::size_t i = Sim_Firmware_Header_Size; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[static_cast<qsizetype>(i)] = static_cast<char>(x >> 24);
    }
    return out;
}

std::optional<QString> describeSimFirmware(std::span<const std::uint8_t> b)
{
    // The image must hold at least the header and start with the magic. The size reported comes
    // from the header and is not compared with the span's length.
    if (b.size() < Sim_Firmware_Header_Size || std::memcmp(b.data(), Magic, 8) != 0)
        return std::nullopt;
    PayloadReader in(b.subspan(8));
    const std::uint32_t format = in.u32();
    const std::uint32_t size = in.u32();
    const auto versionBytes = in.bytes(8);
    // The version text ends at the first zero byte or after all 8 bytes.
    const auto end = std::find(versionBytes.begin(), versionBytes.end(), std::uint8_t{0});
    const QString version = QString::fromLatin1(reinterpret_cast<const char*>(versionBytes.data()),
                                                static_cast<qsizetype>(end - versionBytes.begin()));
    // For an image from makeSimFirmware() this gives "QS480SIM format 1, version 1.001, 65536
    // bytes".
    return QStringLiteral("QS480SIM format %1, version %2, %3 bytes").arg(format).arg(version).arg(size);
}

} // namespace qs480::tools
