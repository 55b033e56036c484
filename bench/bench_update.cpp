// A "Firmware + Configuration" update with Read Back (the update window's default)
// of a 1 MiB firmware file and three banks, on loopback against the gateway
// simulator running on a thread: without loss and with 10 % of the datagrams lost in
// each direction. The baseline copies the same bytes once through one UDP socket
// pair, without any protocol. Throughput counts the bytes of the files, once.
#include <atomic>
#include <random>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "protocol/Gateway_Server.h"
#include "protocol/Sim_Firmware.h"
#include "protocol/Update_Runner.h"

namespace {

using namespace qs480::tools;

// With these sizes the files total 1,048,576 + 2,048 + 16,566 + 65 = 1,067,255 bytes, the figure
// totalBytes returns.
constexpr std::size_t Firmware_Size = 1024 * 1024;
constexpr std::size_t Bank_Sizes[3] = {2048, 16566, 65};
constexpr std::uint32_t Bank_Addresses[3] = {0x07000, 0x90000, 0xB0000};
constexpr std::uint32_t Code = 0x5A3;

std::int64_t totalBytes() { return static_cast<std::int64_t>(Firmware_Size + Bank_Sizes[0] + Bank_Sizes[1] + Bank_Sizes[2]); }

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

class Files {
public:
    // Writes the simulator firmware and three banks of pseudo-random bytes. The fixed seed gives
    // the banks the same contents in every run.
    Files()
    {
        writeBytes(path(QStringLiteral("SimQ480.sim")), makeSimFirmware(Firmware_Size));
        std::mt19937 random(480);
        for (int i = 0; i < 3; ++i) {
            QByteArray b(static_cast<qsizetype>(Bank_Sizes[i]), '\0');
            for (char& c : b)
                c = static_cast<char>(random());
            writeBytes(path(QStringLiteral("bank%1.bin").arg(i + 1)), b);
        }
    }
    QString path(const QString& name) const { return m_tmp.path() + QLatin1Char('/') + name; }

    // Builds one operation per file, numbered from 1: the firmware first, then banks 1 to 3 at
    // their addresses. Every operation reads back what it wrote. Only the program-memory operation
    // sends the CSS store command, and only the last one asks the device to go to the application
    // afterwards.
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
        const auto add = [&](const QString& file, std::uint32_t start, std::uint8_t bank) {
            Update_Operation op;
            op.number = static_cast<int>(p.operations.size() + 1);
            op.ip = p.ip;
            op.port = ports.boot;
            op.portSec = ports.bootSec;
            op.fileName = path(file);
            op.startAddress = start;
            op.bankType = bank;
            op.readBack = true;
            op.writeCss = bank == Program_Memory;
            op.cssAddress = Css_Address;
            op.cssCommand = Css_Command_Store;
            p.operations.push_back(op);
        };
        add(QStringLiteral("SimQ480.sim"), Firmware_Address, Program_Memory);
        for (int i = 0; i < 3; ++i)
            add(QStringLiteral("bank%1.bin").arg(i + 1), Bank_Addresses[i], Configuration_Memory);
        p.operations.back().goToAppAfter = true;
        return p;
    }

private:
    QTemporaryDir m_tmp;
};

// Drops log lines and progress reports, so reporting adds nothing to the timed updates.
class Silent : public Update_Observer {
public:
    void log(const QString&) override {}
    void progress(std::size_t, std::uint64_t, std::uint64_t) override {}
};

// Each call builds fresh files, a fresh device and a fresh server. The server is opened with zero
// ports, and the plan then uses the ports the server reports.
void update(benchmark::State& state, int lossPercent)
{
    Files files;
    Fault_Options faults;
    faults.dropPercent = lossPercent;
    Gateway_Device device({files.path(QStringLiteral("memory")), Code, false});
    Gateway_Server server(device, faults);
    QString error;
    if (!server.open(Loopback_Address, {0, 0, 0}, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    std::atomic<bool> stop{false};
    // The server answers on its own thread; stop is set before join so that run can return.
    std::thread serving([&] { server.run(stop); });
    const Update_Plan plan = files.plan(server.ports());
    Silent silent;
    std::uint64_t resent = 0;
    for (auto _ : state) {
        const Update_Outcome outcome = runUpdate(plan, silent);
        // A failed update ends the benchmark with its message instead of timing further runs.
        if (!outcome.ok) {
            state.SkipWithError(outcome.message.toStdString().c_str());
            break;
        }
        resent += outcome.stats.resent;
    }
    stop = true;
    serving.join();
    // Counts the file bytes once per update, however many datagrams were resent, so lossy and
    // lossless runs compare on one scale. kAvgIterations turns the resend total into a per-update
    // average.
    state.SetBytesProcessed(totalBytes() * state.iterations());
    state.counters["resent_per_update"] =
        benchmark::Counter(static_cast<double>(resent), benchmark::Counter::kAvgIterations);
}

void BM_Update_Firmware_And_Configuration(benchmark::State& state) { update(state, 0); }
void BM_Update_Firmware_And_Configuration_Loss10(benchmark::State& state) { update(state, 10); }

// The same bytes once from one socket to another, in 1024-byte datagrams, a window
// of 32 at a time so that none overflows the receiver.
void BM_Udp_Socket_Pair_Copy(benchmark::State& state)
{
    UdpSocket a;
    UdpSocket b;
    QString error;
    if (!a.open({Loopback_Address, 0}, &error) || !b.open({Loopback_Address, 0}, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const Endpoint to{Loopback_Address, b.localPort()};
    const std::vector<std::uint8_t> block(Block_Size, 0x5A);
    // Rounds up: with a Block_Size of 1024, 1,067,255 bytes take 1,043 datagrams, the last one
    // still a full block.
    const std::int64_t datagrams = (totalBytes() + static_cast<std::int64_t>(Block_Size) - 1) / static_cast<std::int64_t>(Block_Size);
    for (auto _ : state) {
        std::int64_t sent = 0;
        std::int64_t received = 0;
        // Keeps at most 32 datagrams ahead of what has arrived. When the receiver stays quiet past
        // the wait's timeout, the outer loop goes back to sending.
        while (received < datagrams) {
            for (int i = 0; i < 32 && sent < datagrams; ++i, ++sent)
                a.send(to, block);
            while (received < sent && b.waitReadable(1000)) {
                // Drains every queued datagram, so one wake-up can count several.
                while (auto d = b.receive(Max_Frame)) {
                    benchmark::DoNotOptimize(d->bytes.data());
                    ++received;
                }
            }
        }
    }
    state.SetBytesProcessed(totalBytes() * state.iterations());
}

// Real time is measured because part of the update's work runs on the server thread, which the
// calling thread's CPU time would leave out. The fixed counts keep the long update runs to five
// each.
BENCHMARK(BM_Udp_Socket_Pair_Copy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_Update_Firmware_And_Configuration)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Update_Firmware_And_Configuration_Loss10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
