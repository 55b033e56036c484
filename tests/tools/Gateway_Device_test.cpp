/*
 * Drives a Gateway_Device directly with encoded request frames, with no sockets in between, and
 * checks its replies and memory: which ports answer in each mode, the protection-code session,
 * memory bounds, discarding of corrupted datagrams, repeated requests, the firmware signature
 * check and storage in files. The fixture creates the device on first use, gives each request a
 * rising sequence number, and splits each reply into a status and the data bytes kept in
 * m_lastData.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "protocol/Crc32.h"
#include "protocol/Gateway_Device.h"
#include "support/Printers.h"
#include "support/Workspace.h"

namespace qs480::tools {
namespace {

// The protection code the device is created with; Connect must present exactly this value, as the
// refused 0x5A4 shows.
constexpr std::uint32_t Code = 0x5A3;

// Requests of one updater session, handed straight to the device.
class GatewayDevice : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }

    QString memoryDir() const { return m_tmp.path() + QStringLiteral("/memory"); }

    Gateway_Device& device(bool boot = true)
    {
        // The device is created once, on the first call, and later calls ignore boot, so a test
        // wanting application mode must call device(false) before anything else.
        if (!m_device)
            m_device = std::make_unique<Gateway_Device>(Gateway_Options{memoryDir(), Code, boot});
        return *m_device;
    }

    Bytes request(Op op, const Bytes& payload, std::uint32_t seq, std::uint32_t session = 0x1234)
    {
        Frame f;
        f.kind = static_cast<std::uint8_t>(op);
        f.session = session;
        f.seq = seq;
        f.payload = payload;
        return encodeFrame(f);
    }

    // The reply's status, or std::nullopt when the device stays silent.
    std::optional<Status> send(Op op, const Bytes& payload = {}, Port_Role role = Port_Role::Boot, std::uint32_t session = 0x1234)
    {
        return statusOf(device().handle(role, request(op, payload, ++m_seq, session)));
    }

    std::optional<Status> statusOf(const std::optional<Bytes>& reply)
    {
        if (!reply)
            return std::nullopt;
        const auto f = decodeFrame(*reply);
        EXPECT_TRUE(f && f->isReply() && !f->payload.empty());
        // The first payload byte is the status; the rest stays in m_lastData for the test to
        // inspect.
        m_lastData.assign(f->payload.begin() + 1, f->payload.end());
        return static_cast<Status>(f->payload.at(0));
    }

    static Bytes connectPayload(std::uint32_t code) { return PayloadWriter().u32(Protection_Address).u32(code).take(); }
    // Layout: memory type, bank, 16-bit length, 32-bit address, then the data; the length comes
    // from data, so a mismatching length must be built by hand, as in the Bad_Request case.
    static Bytes writePayload(std::uint8_t bank, std::uint32_t address, const Bytes& data, std::uint8_t memoryType = 0)
    {
        return PayloadWriter().u8(memoryType).u8(bank).u16(static_cast<std::uint16_t>(data.size())).u32(address).bytes(data).take();
    }
    static Bytes readPayload(std::uint8_t bank, std::uint32_t address, std::uint16_t length)
    {
        return PayloadWriter().u8(0).u8(bank).u16(length).u32(address).take();
    }
    static Bytes erasePayload(std::uint8_t bank, std::uint32_t address) { return PayloadWriter().u8(0).u8(bank).u16(0).u32(address).take(); }

    // Returns at most the first n bytes written to the region named bank1, fewer if less was
    // written; the writes here with bank byte 2 at 0x07000 show up in it.
    Bytes bank1Bytes(std::size_t n)
    {
        const auto w = device().memory().region(QStringLiteral("bank1"))->written();
        return Bytes(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(std::min(n, w.size())));
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<Gateway_Device> m_device;
    std::uint32_t m_seq = 0;
    Bytes m_lastData;
};

TEST_F(GatewayDevice, AnswersOnlyOnThePortsOfItsMode)
{
    // Created without the boot loader, the device answers only on its application port until
    // Go_To_Boot, then only on the boot ports; Hello reports the mode in its first data byte.
    device(false);
    EXPECT_EQ(send(Op::Connect, connectPayload(Code)), std::nullopt);  // no boot loader running
    EXPECT_EQ(send(Op::Hello, {}, Port_Role::Application), Status::Ok);
    EXPECT_EQ(m_lastData.at(0), static_cast<std::uint8_t>(Gateway_Mode::Application));
    EXPECT_EQ(send(Op::Go_To_Boot, {}, Port_Role::Application), Status::Ok);
    EXPECT_EQ(device().mode(), Gateway_Mode::Boot_Loader);
    EXPECT_EQ(send(Op::Hello, {}, Port_Role::Application), std::nullopt);  // the application stopped
    EXPECT_EQ(send(Op::Hello, {}, Port_Role::Boot_Sec), Status::Ok);
    EXPECT_EQ(m_lastData.at(0), static_cast<std::uint8_t>(Gateway_Mode::Boot_Loader));
}

TEST_F(GatewayDevice, WritesOnlyInASessionOpenedWithTheProtectionCode)
{
    const Bytes data{1, 2, 3, 4};
    // Writes are rejected before any Connect and again after a refused one, and nothing reaches
    // the memory.
    EXPECT_EQ(send(Op::Write, writePayload(2, 0x07000, data)), Status::Not_Connected);
    EXPECT_EQ(send(Op::Connect, connectPayload(0x5A4)), Status::Protection_Refused);
    EXPECT_EQ(send(Op::Write, writePayload(2, 0x07000, data)), Status::Not_Connected);
    EXPECT_EQ(bank1Bytes(4), Bytes{});

    EXPECT_EQ(send(Op::Connect, connectPayload(Code)), Status::Ok);
    EXPECT_EQ(m_lastData, (Bytes{0x00, 0x04, 64, 0}));  // 1024-byte blocks, 64 in flight
    EXPECT_EQ(send(Op::Write, writePayload(2, 0x07000, data)), Status::Ok);
    EXPECT_EQ(send(Op::Read, readPayload(2, 0x07000, 6)), Status::Ok);
    EXPECT_EQ(m_lastData, (Bytes{1, 2, 3, 4, 0xFF, 0xFF}));  // unwritten bytes read as erased flash

    // A request of another session writes nothing.
    EXPECT_EQ(send(Op::Write, writePayload(2, 0x07000, {9}), Port_Role::Boot, 0x9999), Status::Not_Connected);
    EXPECT_EQ(bank1Bytes(4), data);
}

TEST_F(GatewayDevice, RefusesWhatLiesOutsideItsWritableMemory)
{
    ASSERT_EQ(send(Op::Connect, connectPayload(Code)), Status::Ok);
    const struct { Bytes payload; Op op; Status want; } cases[] = {
        {writePayload(2, 0x077FF, {1, 2}), Op::Write, Status::Out_Of_Range},   // crosses the end of bank 1
        {writePayload(2, 0x08000, {1}), Op::Write, Status::Out_Of_Range},      // program memory address, configuration bank type
        {writePayload(2, Protection_Address, {0}), Op::Write, Status::Read_Only},
        {writePayload(3, 0x07000, {1}), Op::Write, Status::Unknown_Memory},
        {writePayload(2, 0x07000, {1}, 1), Op::Write, Status::Unknown_Memory},
        {PayloadWriter().u8(0).u8(2).u16(3).u32(0x07000).u8(1).take(), Op::Write, Status::Bad_Request},  // 1 byte for 3
        {erasePayload(2, Css_Address), Op::Erase, Status::Read_Only},
        {readPayload(1, 0x208000, 1), Op::Read, Status::Out_Of_Range},
        {PayloadWriter().u8(0x03).u8(0).u16(0).u32(Css_Address).u32(Firmware_Address).u32(1).u32(0).take(), Op::Write_Css,
         Status::Unknown_Command},
        {PayloadWriter().u8(0x02).u8(0).u16(1).u32(Protection_Address).u8(0).take(), Op::Write_Internal_Data, Status::Read_Only},
    };
    for (const auto& c : cases)
        EXPECT_EQ(send(c.op, c.payload), c.want) << opName(c.op).toStdString();
    // None of the refused requests wrote anything into bank1.
    EXPECT_EQ(bank1Bytes(16), Bytes{});
}

TEST_F(GatewayDevice, ACorruptedDatagramIsDiscardedUnansweredAndWritesNothing)
{
    ASSERT_EQ(send(Op::Connect, connectPayload(Code)), Status::Ok);
    Bytes bad = request(Op::Write, writePayload(2, 0x07000, {0xAB}), ++m_seq);
    bad[22] ^= 0x10;  // inside the data
    // The damaged frame fails its CRC check, so the device neither answers nor acts on it; only
    // the discarded count rises.
    EXPECT_FALSE(device().handle(Port_Role::Boot, bad));
    EXPECT_EQ(device().stats().discarded, 1u);
    EXPECT_EQ(bank1Bytes(1), Bytes{});
}

TEST_F(GatewayDevice, ARepeatedOrLateRequestNeverWritesAgain)
{
    ASSERT_EQ(send(Op::Connect, connectPayload(Code)), Status::Ok);
    const Bytes write = request(Op::Write, writePayload(2, 0x07000, {0xAB}), ++m_seq);
    const auto first = device().handle(Port_Role::Boot, write);
    ASSERT_TRUE(first);
    ASSERT_EQ(send(Op::Erase, erasePayload(2, 0x07000)), Status::Ok);

    // The duplicate of the write arrives after the erase: same reply, no write.
    EXPECT_EQ(device().handle(Port_Role::Boot, write), first);
    EXPECT_EQ(bank1Bytes(1), Bytes{});
    EXPECT_EQ(device().stats().repeated, 1u);

    // Far behind the newest request, a copy is ignored altogether.
    m_seq += Replay_Window;
    ASSERT_EQ(send(Op::Read, readPayload(2, 0x07000, 1)), Status::Ok);
    EXPECT_FALSE(device().handle(Port_Role::Boot, write));
    EXPECT_EQ(bank1Bytes(1), Bytes{});

    // A new session forgets the old one's requests.
    ASSERT_EQ(send(Op::Connect, connectPayload(Code), Port_Role::Boot, 0x5555), Status::Ok);
    EXPECT_EQ(statusOf(device().handle(Port_Role::Boot, write)), Status::Not_Connected);
    EXPECT_EQ(bank1Bytes(1), Bytes{});
}

TEST_F(GatewayDevice, StartsTheApplicationOnlyWithFirmwareMatchingItsSignature)
{
    ASSERT_EQ(send(Op::Connect, connectPayload(Code)), Status::Ok);
    const Bytes firmware{10, 20, 30, 40, 50};
    ASSERT_EQ(send(Op::Write, writePayload(1, Firmware_Address, firmware)), Status::Ok);
    const auto css = [&](std::uint32_t crc) {
        return PayloadWriter().u8(Css_Command_Store).u8(0).u16(0).u32(Css_Address).u32(Firmware_Address).u32(5).u32(crc).take();
    };
    // A CRC that does not match the written firmware is refused, and nothing is stored.
    EXPECT_EQ(send(Op::Write_Css, css(0x12345678)), Status::Firmware_Invalid);
    EXPECT_NE(device().memory().css().command, Css_Command_Store);  // nothing stored
    ASSERT_EQ(send(Op::Write_Css, css(crc32(firmware))), Status::Ok);
    EXPECT_EQ(device().memory().css().crc, crc32(firmware));

    // The firmware changes after its signature: the boot loader keeps running.
    ASSERT_EQ(send(Op::Write, writePayload(1, Firmware_Address + 2, {0})), Status::Ok);
    EXPECT_EQ(send(Op::Go_To_App), Status::Firmware_Invalid);
    EXPECT_EQ(device().mode(), Gateway_Mode::Boot_Loader);

    ASSERT_EQ(send(Op::Write, writePayload(1, Firmware_Address + 2, {30})), Status::Ok);
    bool started = false;
    // The callback is set before Go_To_App so the start can be observed; it receives the device's
    // memory.
    device().onApplicationStart = [&](const Gateway_Memory&) { started = true; };
    EXPECT_EQ(send(Op::Go_To_App), Status::Ok);
    EXPECT_TRUE(started);
    EXPECT_EQ(device().mode(), Gateway_Mode::Application);
}

TEST_F(GatewayDevice, KeepsItsMemoryInItsFolder)
{
    ASSERT_EQ(send(Op::Connect, connectPayload(Code)), Status::Ok);
    // The two writes leave 0x90003 unwritten, and the file fills it with 0xFF: 01 02 03 FF 05,
    // five bytes.
    ASSERT_EQ(send(Op::Write, writePayload(2, 0x90000, {1, 2, 3})), Status::Ok);
    ASSERT_EQ(send(Op::Write, writePayload(2, 0x90004, {5})), Status::Ok);
    ASSERT_EQ(send(Op::Write_Internal_Data, PayloadWriter().u8(Wid_Command_Write).u8(0).u16(2).u32(Internal_Data_Address).u8(7).u8(8).take()),
              Status::Ok);
    ASSERT_EQ(send(Op::Sync), Status::Ok);
    // Each region's file holds its bytes up to the highest one written.
    EXPECT_EQ(qs480::testing::readFile(memoryDir() + QStringLiteral("/bank2.bin")), QByteArray("\x01\x02\x03\xFF\x05", 5));
    // bank3 was never written, so it gets no file.
    EXPECT_FALSE(QFile::exists(memoryDir() + QStringLiteral("/bank3.bin")));

    // A second device opened on the same folder reads the stored memory back.
    Gateway_Device again({memoryDir(), Code, true});
    const auto system = again.memory().region(QStringLiteral("system"))->written();
    // The two internal data bytes sit at offset 0x10, so the system region ends at 0x12, with the
    // protection word at offset 0.
    EXPECT_EQ(system.size(), 0x12u);
    EXPECT_EQ(system[0], 0xA3);  // the protection word, 0x5A3 little-endian
    EXPECT_EQ(system[0x10], 7);
    EXPECT_EQ(again.memory().region(QStringLiteral("bank2"))->extent, 5u);
}

} // namespace
} // namespace qs480::tools
