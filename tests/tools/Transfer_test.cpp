// Updates run in this process against a gateway served on a thread, over loopback.
#include <random>
#include <thread>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "protocol/Gateway_Server.h"
#include "protocol/Sim_Firmware.h"
#include "protocol/Update_Runner.h"
#include "support/Printers.h"
#include "support/Workspace.h"

namespace qs480::tools {
namespace {

using qs480::testing::readFile;
using qs480::testing::writeFile;

// Protection code the simulated gateway is built with, and the only code `plan()` offers; the
// wrong-code test swaps it out to get a refusal.
constexpr std::uint32_t Code = 0x5A3;

// A gateway serving on 127.0.0.1 (any free ports) until destroyed or stopped.
class Running_Gateway {
public:
    // `m_device` is built from the folder, the code and the boot flag, and `m_server` then wraps
    // it, which works only because `m_device` is declared before `m_server`. The `{0, 0, 0}` ports
    // ask for any free ports. A failed open is a non-fatal expectation, so no thread starts and
    // the test goes on to fail on its own checks.
    Running_Gateway(const QString& memoryDir, Fault_Options faults = {}, bool boot = false)
        : m_device({memoryDir, Code, boot}), m_server(m_device, faults)
    {
        QString error;
        m_open = m_server.open(Loopback_Address, {0, 0, 0}, &error);
        EXPECT_TRUE(m_open) << error.toStdString();
        if (m_open)
            m_thread = std::thread([this] { m_server.run(m_stop); });
    }
    // Joining here, before any member is destroyed, keeps the server thread from running over a
    // destroyed server or device. It also avoids destroying a joinable `std::thread`, which calls
    // `std::terminate`.
    ~Running_Gateway() { stop(); }

    // The run loop gets `m_stop`; the join waits for it to return. A second call, as when a test
    // stops the gateway and the destructor runs later, finds no joinable thread and only sets the
    // flag again.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    Server_Ports ports() const { return m_server.ports(); }
    // Only once stopped.
    const Gateway_Device& device() const { return m_device; }
    const Fault_Stats& faults() const { return m_server.faultStats(); }

private:
    Gateway_Device m_device;
    Gateway_Server m_server;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    bool m_open = false;
};

// Keeps every log line and, per operation index, only the latest done/total pair. Key 0 is the
// first operation, as the firmware checks in the first test show.
class Quiet_Observer : public Update_Observer {
public:
    void log(const QString& line) override { lines << line; }
    void progress(std::size_t operation, std::uint64_t done, std::uint64_t total) override
    {
        // Checks that no progress report ever claims more than its total.
        EXPECT_LE(done, total);
        last[operation] = {done, total};
    }
    QStringList lines;
    std::map<std::size_t, std::pair<std::uint64_t, std::uint64_t>> last;
};

// Deterministic bytes: `std::mt19937` is fully specified, so a seed gives the same content on
// every run. Each 32-bit draw is truncated to one char.
QByteArray noise(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray b(static_cast<qsizetype>(size), '\0');
    for (char& c : b)
        c = static_cast<char>(random());
    return b;
}

// "Firmware + Configuration" with read-back: firmware, then banks 1, 2 and 3.
class Update : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // 200 * 1024 + 17 = 204817 bytes, so the last 1024-byte block is a partial one of 17
        // bytes.
        writeFile(file(QStringLiteral("SimQ480.sim")), makeSimFirmware(200 * 1024 + 17));
        // 2048 bytes at 0x07000 end exactly at 0x07800, the first byte the region refuses; the
        // overflow test uses 2049 bytes to cross it by one.
        writeFile(file(QStringLiteral("bank1.bin")), noise(2048, 1));
        writeFile(file(QStringLiteral("bank2.bin")), noise(16566, 2));
        writeFile(file(QStringLiteral("bank3.bin")), noise(65, 3));
    }

    QString file(const QString& name) const { return m_tmp.path() + QLatin1Char('/') + name; }
    QString memory() const { return m_tmp.path() + QStringLiteral("/memory"); }

    // Builds the same four operations the plan-file test expects a parameter file to give. All
    // four are sent to the boot ports with read-back, only the firmware (bank type 1) stores its
    // CSS record, and only the last one starts the application.
    Update_Plan plan(const Server_Ports& ports) const
    {
        Update_Plan p;
        p.ipText = QStringLiteral("127.0.0.1");
        p.ip = Loopback_Address;
        p.applicationPort = ports.application;
        p.bootPort = ports.boot;
        p.bootPortSec = ports.bootSec;
        p.protectionAddress = Protection_Address;
        p.protections = {Code};
        const struct { const char* name; std::uint32_t start; std::uint8_t bank; } files[] = {
            {"SimQ480.sim", 0x8000, 1}, {"bank1.bin", 0x07000, 2}, {"bank2.bin", 0x90000, 2}, {"bank3.bin", 0xB0000, 2}};
        for (const auto& f : files) {
            Update_Operation op;
            // Numbers run 1 to 4 and appear in failure messages such as "Operation 2 of 4".
            op.number = static_cast<int>(p.operations.size() + 1);
            op.ipText = p.ipText;
            op.ip = p.ip;
            op.port = ports.boot;
            op.portSec = ports.bootSec;
            op.fileName = file(QLatin1String(f.name));
            op.startAddress = f.start;
            op.bankType = f.bank;
            op.readBack = true;
            op.writeCss = f.bank == 1;
            op.cssAddress = Css_Address;
            op.cssCommand = Css_Command_Store;
            p.operations.push_back(op);
        }
        p.operations.back().goToAppAfter = true;
        return p;
    }

    // Every region of the gateway's memory folder equals the file written into it.
    void expectMemoryEqualsFiles()
    {
        // Each bank file is compared with the file of the same name in the memory folder; the
        // firmware is compared with `firmware.bin`.
        for (const char* name : {"bank1.bin", "bank2.bin", "bank3.bin"})
            EXPECT_EQ(readFile(memory() + QLatin1Char('/') + QLatin1String(name)), readFile(file(QLatin1String(name)))) << name;
        EXPECT_EQ(readFile(memory() + QStringLiteral("/firmware.bin")), readFile(file(QStringLiteral("SimQ480.sim"))));
    }

    QTemporaryDir m_tmp;
};

TEST_F(Update, WritesEveryFileReadsItBackAndStartsTheApplication)
{
    Running_Gateway gateway(memory());
    Quiet_Observer observer;
    const Update_Outcome outcome = runUpdate(plan(gateway.ports()), observer);
    // Stopping joins the server thread before the device is read, as `device()` requires.
    gateway.stop();
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    expectMemoryEqualsFiles();
    EXPECT_EQ(gateway.device().mode(), Gateway_Mode::Application);
    // Only the firmware operation writes the CSS record, so its length is the firmware size.
    EXPECT_EQ(gateway.device().memory().css().length, 200u * 1024 + 17);
    EXPECT_EQ(observer.last[0].first, observer.last[0].second);  // written and read back: all of it
    // Read-back counts the bytes a second time: 2 × 204817 = 409634.
    EXPECT_EQ(observer.last[0].second, 2u * (200 * 1024 + 17));
    // Each byte written once: a request sent again is answered, not executed again.
    EXPECT_EQ(gateway.device().stats().written, 200u * 1024 + 17 + 2048 + 16566 + 65);
}

TEST_F(Update, EndsIdenticalThroughLossDuplicationReorderingAndCorruption)
{
    // Each label names the fault rates of its case; the last value differs in every case.
    const struct { const char* what; Fault_Options faults; } cases[] = {
        {"10 % lost, 1 % corrupted", {10, 0, 0, 30, 1, 11}},
        {"20 % duplicated, 20 % delayed", {0, 20, 20, 20, 0, 12}},
        {"10 % corrupted", {0, 0, 0, 30, 10, 13}},
    };
    for (const auto& c : cases) {
        // Clearing the memory folder makes each case start empty, so the equality check cannot
        // pass on bytes left by the previous case.
        QDir(memory()).removeRecursively();
        Running_Gateway gateway(memory(), c.faults);
        Quiet_Observer observer;
        const Update_Outcome outcome = runUpdate(plan(gateway.ports()), observer);
        gateway.stop();
        ASSERT_TRUE(outcome.ok) << c.what << ": " << outcome.message.toStdString();
        expectMemoryEqualsFiles();
        // At least one resend or one repeated answer shows the faults really forced recovery.
        EXPECT_GT(outcome.stats.resent + gateway.device().stats().repeated, 0u) << c.what;
        // However many requests were lost, duplicated or resent, each byte is written exactly
        // once.
        EXPECT_EQ(gateway.device().stats().written, 200u * 1024 + 17 + 2048 + 16566 + 65) << c.what;
        if (c.faults.corruptPercent > 0) {  // corrupted requests were discarded, and sent again
            EXPECT_GT(gateway.device().stats().discarded, 0u) << c.what;
        }
    }
}

TEST_F(Update, FindsTheBootLoaderWhenTheApplicationOrThePrimaryPortIsSilent)
{
    Running_Gateway gateway(memory(), {}, true);  // already in its boot loader
    // Every operation points at the application port, which is silent in boot mode. The runner has
    // to find the boot loader by itself, and the log shows it on the secondary boot port.
    Update_Plan p = plan(gateway.ports());
    for (Update_Operation& op : p.operations)
        op.port = gateway.ports().application;  // nobody answers there in boot mode
    Quiet_Observer observer;
    const Update_Outcome outcome = runUpdate(p, observer, nullptr, {{2, 50}, {1, 50}, 1000, 32});
    gateway.stop();
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    expectMemoryEqualsFiles();
    EXPECT_TRUE(observer.lines.contains(QStringLiteral("  boot loader connected on port %1 (blocks of 1024 bytes, 32 in flight)")
                                            .arg(gateway.ports().bootSec)));
}

TEST_F(Update, FailsClearlyAndWritesNothingWithAWrongProtectionCode)
{
    Running_Gateway gateway(memory());
    Update_Plan p = plan(gateway.ports());
    // Both codes are wrong; the expected message lists them in the order given.
    p.protections = {0x123, 0x456};
    Quiet_Observer observer;
    const Update_Outcome outcome = runUpdate(p, observer);
    gateway.stop();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failedOperation, 1);
    EXPECT_EQ(outcome.message, QStringLiteral("Operation 1 of 4 (SimQ480.sim at 0x08000) failed: the boot loader refused "
                                              "the protection code 0x123, 0x456 at 0x07800"));
    // The refusal comes in operation 1, before any byte is written.
    EXPECT_EQ(gateway.device().stats().written, 0u);
}

TEST_F(Update, FailsClearlyWhenAFileDoesNotFitItsRegion)
{
    // 0x07000 + 2049 reaches 0x07800, so operation 2 fails after the firmware succeeded; the
    // destructor stops the gateway.
    writeFile(file(QStringLiteral("bank1.bin")), noise(2049, 4));  // one byte into the boot loader's data
    Running_Gateway gateway(memory());
    Quiet_Observer observer;
    const Update_Outcome outcome = runUpdate(plan(gateway.ports()), observer);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failedOperation, 2);
    EXPECT_EQ(outcome.message, QStringLiteral("Operation 2 of 4 (bank1.bin at 0x07000) failed: the gateway refused writing "
                                              "at 0x07800: the address range is read-only"));
}

TEST_F(Update, FailsClearlyWhenNoGatewayAnswers)
{
    Server_Ports silent;
    {
        // Ports taken from a gateway that is then destroyed, so nothing listens on them.
        Running_Gateway gone(memory());  // free ports, then closed again
        silent = gone.ports();
    }
    Quiet_Observer observer;
    // The 300 in these options is what the message reports as "within 0.3 s".
    const Update_Outcome outcome = runUpdate(plan(silent), observer, nullptr, {{2, 50}, {1, 50}, 300, 32});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message,
              QStringLiteral("Operation 1 of 4 (SimQ480.sim at 0x08000) failed: the gateway at 127.0.0.1 does not answer: no "
                             "reply on its application port %1 nor on its boot loader ports %2 and %3 within 0.3 s")
                  .arg(silent.application)
                  .arg(silent.boot)
                  .arg(silent.bootSec));
}

TEST_F(Update, StopsWhenCancelled)
{
    Server_Ports silent;
    {
        Running_Gateway gone(memory());
        silent = gone.ports();
    }
    // Cancellation is set before the call, so the run ends with the cancelled message, not a
    // no-answer message, even against silent ports.
    std::atomic<bool> cancel{true};
    Quiet_Observer observer;
    const Update_Outcome outcome = runUpdate(plan(silent), observer, &cancel);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.endsWith(QStringLiteral("failed: the update was cancelled"))) << outcome.message.toStdString();
}

} // namespace
} // namespace qs480::tools
