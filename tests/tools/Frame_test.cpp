/*
 * Checks the CRC-32 and the datagram frame codec: the standard check value and continuing a CRC
 * across pieces, the exact little-endian layout, rejection of every single bit flip, of wrong
 * lengths and of oversized payloads, and a payload reader whose failure sticks once it runs short.
 */
#include <gtest/gtest.h>

#include "protocol/Crc32.h"
#include "protocol/Frame.h"

namespace qs480::tools {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

TEST(Crc32, MatchesTheEthernetCheckValueAndContinues)
{
    // 0xCBF43926 is the well-known CRC-32 check value for "123456789".
    EXPECT_EQ(crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32({}), 0u);
    // The earlier CRC passed as the second argument continues it, so "1234" then "56789" gives the
    // same value as the whole string.
    EXPECT_EQ(crc32(bytesOf("56789"), crc32(bytesOf("1234"))), 0xCBF43926u);
}

TEST(Frame, LaysOutHeaderPayloadAndCrcLittleEndian)
{
    Frame f;
    f.kind = static_cast<std::uint8_t>(Op::Write) | Reply_Flag;
    f.session = 0x11223344;
    f.seq = 0x01020304;
    f.payload = {0xAA, 0xBB};
    const Bytes d = encodeFrame(f);
    // 16 header bytes, where 2 0 is the payload length and the session and sequence appear lowest
    // byte first, then the payload, then the CRC of both appended lowest byte first: 22 bytes in
    // all.
    Bytes want{'Q', '4', '8', 'U', 1, 0x92, 2, 0, 0x44, 0x33, 0x22, 0x11, 0x04, 0x03, 0x02, 0x01, 0xAA, 0xBB};
    const std::uint32_t crc = crc32(want);
    for (int i = 0; i < 4; ++i)
        want.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    EXPECT_EQ(d, want);

    const auto back = decodeFrame(d);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isReply());
    EXPECT_EQ(back->op(), Op::Write);
    EXPECT_EQ(back->session, f.session);
    EXPECT_EQ(back->seq, f.seq);
    EXPECT_EQ(back->payload, f.payload);
}

TEST(Frame, EverySingleBitFlipIsDetected)
{
    Frame f;
    f.kind = static_cast<std::uint8_t>(Op::Write);
    f.session = 7;
    f.seq = 42;
    for (int i = 0; i < 64; ++i)
        f.payload.push_back(static_cast<std::uint8_t>(i * 37));
    const Bytes good = encodeFrame(f);
    for (std::size_t byte = 0; byte < good.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes bad = good;
            bad[byte] ^= static_cast<std::uint8_t>(1u << bit);
            EXPECT_FALSE(decodeFrame(bad)) << "byte " << byte << " bit " << bit;
        }
    }
}

TEST(Frame, RejectsWrongSizesAndOversizedPayloads)
{
    Frame f;
    f.kind = static_cast<std::uint8_t>(Op::Hello);
    f.payload = {1, 2, 3};
    const Bytes good = encodeFrame(f);
    EXPECT_FALSE(decodeFrame(std::span(good).first(good.size() - 1)));  // truncated
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(decodeFrame(longer));                                   // trailing byte
    EXPECT_FALSE(decodeFrame(std::span(good).first(Frame_Header_Size)));  // header only

    // A payload of Max_Payload bytes fills exactly Max_Frame; one byte more throws.
    f.payload.assign(Max_Payload, 0);
    EXPECT_EQ(encodeFrame(f).size(), Max_Frame);
    f.payload.push_back(0);
    EXPECT_THROW(encodeFrame(f), std::length_error);
}

TEST(PayloadReader, AShortPayloadClearsOkAndReadsZero)
{
    const Bytes p = PayloadWriter().u8(1).u16(0x0302).take();
    PayloadReader in(p);
    EXPECT_EQ(in.u8(), 1);
    EXPECT_EQ(in.u16(), 0x0302);
    EXPECT_TRUE(in.ok());
    // Past the end u32 yields 0, and ok stays false from then on.
    EXPECT_EQ(in.u32(), 0u);
    EXPECT_FALSE(in.ok());
}

} // namespace
} // namespace qs480::tools
