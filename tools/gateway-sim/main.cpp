// qs480-gateway-sim: a QS480 gateway on the local network, for trying and testing
// device updates without the device. It answers on the application port and the two
// boot loader ports of one IPv4 address, keeps its memory in a folder, and when the
// boot loader starts the application it prints the configuration the gateway now
// runs, decoded from the banks it holds.
#include <atomic>
#include <csignal>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "image/Bank_Decoder.h"
#include "protocol/Crc32.h"
#include "protocol/Gateway_Server.h"
#include "protocol/Sim_Firmware.h"
#include "shell/AtomicFile.h"
#include "shell/IntText.h"
#include "update/Update_Parameters.h"

using namespace qs480;
using namespace qs480::tools;

namespace {

// Set only by the signal handler and handed to `server.run` as its stop flag; a lock-free atomic
// store is usable from a handler.
std::atomic<bool> stopRequested{false};

void onSignal(int) { stopRequested = true; }

// Flushing after every line keeps output prompt when stdout is a pipe, where C streams are fully
// buffered.
void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Returns 2 for bad usage, apart from the 1 used for failures at run time.
int usage(const QString& problem)
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "qs480-gateway-sim: %s\n", problem.toLocal8Bit().constData());
    std::fputs("usage: qs480-gateway-sim --memory DIR [--address IPV4] [--app-port N] [--boot-port N]\n"
               "                         [--boot-port-sec N] [--protection CODE] [--boot]\n"
               "                         [--drop PERCENT] [--duplicate PERCENT] [--delay PERCENT]\n"
               "                         [--delay-ms MS] [--corrupt PERCENT] [--seed N]\n"
               "       qs480-gateway-sim --make-firmware FILE [--size BYTES]\n",
               stderr);
    return 2;
}

// Upper-case hex, zero-padded to at least `digits` but never cut: `hex(0x7800, 5)` gives
// "0x07800".
QString hex(std::uint32_t v, int digits)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// The firmware and the three banks, as the gateway's application reads them.
void printConfiguration(const Gateway_Memory& memory)
{
    say(QStringLiteral("The gateway now runs this configuration:"));
    const Css_Record css = memory.css();
    const Memory_Region* firmware = memory.region(QStringLiteral("firmware"));
    // Firmware is reported only when the CSS record says store and the firmware region holds the
    // whole recorded range. The bytes are sliced at the record's start minus the region's start.
    if (css.command == Css_Command_Store && firmware->holds(css.start, css.length)) {
        const auto bytes = std::span(firmware->bytes).subspan(css.start - firmware->start, css.length);
        say(QStringLiteral("firmware at %1: %2, CRC-32 %3")
                .arg(hex(css.start, 5),
                     describeSimFirmware(bytes).value_or(QStringLiteral("%1 bytes").arg(css.length)), hex(crc32(bytes), 8)));
    } else {
        say(QStringLiteral("firmware: none written, no code start signature"));
    }
    for (int bank = 1; bank <= 3; ++bank) {
        const Memory_Region* r = memory.region(QStringLiteral("bank%1").arg(bank));
        // An extent of 0 means nothing was written to the bank, so decoding is skipped.
        if (r->extent == 0) {
            say(QStringLiteral("bank %1: not written").arg(bank));
            continue;
        }
        const Bank_Report report = Decode_Bank(bank, r->written());
        for (const QString& line : report.lines)
            say(line);
        say(report.ok() ? QStringLiteral("bank %1: every check passed").arg(bank)
                        : QStringLiteral("bank %1: %2 check(s) failed").arg(bank).arg(report.failures.size()));
    }
}

// Only `--make-firmware FILE` and `--size BYTES` are accepted in this mode; any other argument, or
// a flag lacking its value, ends in usage.
int makeFirmware(const QStringList& args)
{
    QString file;
    std::int32_t size = static_cast<std::int32_t>(Sim_Firmware_Default_Size);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--make-firmware") && i + 1 < args.size())
            file = args[++i];
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            size = toInt32(args[++i], -1);
        else
            return usage(QStringLiteral("unexpected argument \"%1\"").arg(args[i]));
    }
    if (file.isEmpty() || size < static_cast<std::int32_t>(Sim_Firmware_Header_Size))
        return usage(QStringLiteral("--make-firmware needs a file and a size of at least %1 bytes").arg(Sim_Firmware_Header_Size));
    try {
        // Creates the parent folder first, then writes the file through `writeFileAtomically`.
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeFileAtomically(file, makeSimFirmware(static_cast<std::size_t>(size)));
    } catch (const FileError& e) {
        std::fprintf(stderr, "qs480-gateway-sim: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // `mid(1)` drops the program name.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // `--make-firmware` anywhere on the line selects the firmware-writing mode.
    if (args.contains(QStringLiteral("--make-firmware")))
        return makeFirmware(args);

    Gateway_Options options;
    // The default protection code comes from the shared `Protection_Code` text, or 0 if that does
    // not parse.
    options.protectionCode = static_cast<std::uint32_t>(toInt64(Protection_Code, 0));
    Fault_Options faults;
    std::uint32_t address = Loopback_Address;
    Server_Ports ports;
    // Advances `i` past the value. It fails when the value is missing, is not a number, or lies
    // outside `[min, max]`.
    const auto number = [&](qsizetype& i, std::int64_t min, std::int64_t max, std::int64_t& out) {
        if (i + 1 >= args.size())
            return false;
        const std::optional<std::int64_t> v = parseInt64(args[++i]);
        if (!v || *v < min || *v > max)
            return false;
        out = *v;
        return true;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        std::int64_t v = 0;
        bool ok = true;
        // A flag missing its value matches no branch and falls to the final else, which rejects
        // it.
        if (a == QLatin1String("--memory") && i + 1 < args.size()) {
            options.memoryDir = args[++i];
        } else if (a == QLatin1String("--address") && i + 1 < args.size()) {
            const auto parsed = parseIPv4(args[++i]);
            ok = parsed.has_value();
            address = parsed.value_or(0);
        } else if (a == QLatin1String("--boot")) {
            options.startInBootLoader = true;
        } else if (a == QLatin1String("--app-port") && (ok = number(i, 0, 65535, v))) {
            ports.application = static_cast<std::uint16_t>(v);
        } else if (a == QLatin1String("--boot-port") && (ok = number(i, 0, 65535, v))) {
            ports.boot = static_cast<std::uint16_t>(v);
        } else if (a == QLatin1String("--boot-port-sec") && (ok = number(i, 0, 65535, v))) {
            ports.bootSec = static_cast<std::uint16_t>(v);
        } else if (a == QLatin1String("--protection") && (ok = number(i, 0, 0xFFFFFFFFLL, v))) {
            options.protectionCode = static_cast<std::uint32_t>(v);
        } else if (a == QLatin1String("--drop") && (ok = number(i, 0, 100, v))) {
            faults.dropPercent = static_cast<int>(v);
        } else if (a == QLatin1String("--duplicate") && (ok = number(i, 0, 100, v))) {
            faults.duplicatePercent = static_cast<int>(v);
        } else if (a == QLatin1String("--delay") && (ok = number(i, 0, 100, v))) {
            faults.delayPercent = static_cast<int>(v);
        } else if (a == QLatin1String("--delay-ms") && (ok = number(i, 1, 10000, v))) {
            faults.delayMaxMs = static_cast<int>(v);
        } else if (a == QLatin1String("--corrupt") && (ok = number(i, 0, 100, v))) {
            faults.corruptPercent = static_cast<int>(v);
        } else if (a == QLatin1String("--seed") && (ok = number(i, 0, 0xFFFFFFFFLL, v))) {
            faults.seed = static_cast<std::uint32_t>(v);
        } else {
            ok = false;
        }
        if (!ok)
            return usage(QStringLiteral("unexpected or invalid argument \"%1\"").arg(a));
    }
    // Checked after the loop so `--memory` may appear anywhere.
    if (options.memoryDir.isEmpty())
        return usage(QStringLiteral("--memory DIR is required"));

    // Exceptions from building the device or server, or from running, are reported and give exit
    // status 1.
    try {
        Gateway_Device device(options);
        // Both callbacks are set before the server runs, so every report and application start is
        // printed.
        device.onReport = say;
        device.onApplicationStart = printConfiguration;
        Gateway_Server server(device, faults);
        QString error;
        if (!server.open(address, ports, &error)) {
            std::fprintf(stderr, "qs480-gateway-sim: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        // Handlers are installed only after the ports opened; until then SIGINT and SIGTERM end
        // the process by default. The empty mask and zero flags come from value initialisation.
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);

        // Read back from the server, because port 0 means the ports it actually got differ from
        // those requested.
        const Server_Ports p = server.ports();
        say(QStringLiteral("listening on %1: application port %2, boot port %3, secondary boot port %4")
                .arg(ipv4Text(address))
                .arg(p.application)
                .arg(p.boot)
                .arg(p.bootSec));
        say(QStringLiteral("memory in %1, protection code %2, %3")
                .arg(QDir(options.memoryDir).absolutePath(), hex(options.protectionCode, 3),
                     options.startInBootLoader ? QStringLiteral("boot loader running") : QStringLiteral("application running")));
        if (faults.any())
            say(QStringLiteral("faults: drop %1 %, duplicate %2 %, delay %3 % (up to %4 ms), corrupt %5 %, seed %6")
                    .arg(faults.dropPercent)
                    .arg(faults.duplicatePercent)
                    .arg(faults.delayPercent)
                    .arg(faults.delayMaxMs)
                    .arg(faults.corruptPercent)
                    .arg(faults.seed));
        // Blocks until a signal sets the flag.
        server.run(stopRequested);
        // Memory is saved once, after `run` returns.
        device.save();
        const Gateway_Stats& s = device.stats();
        const Fault_Stats& f = server.faultStats();
        say(QStringLiteral("stopped: %1 datagrams received, %2 discarded as not a frame, %3 answered again, %4 ignored, "
                           "%5 executed, %6 bytes written; faults: %7 dropped, %8 duplicated, %9 delayed, %10 corrupted")
                .arg(s.received)
                .arg(s.discarded)
                .arg(s.repeated)
                .arg(s.ignored)
                .arg(s.executed)
                .arg(s.written)
                .arg(f.dropped)
                .arg(f.duplicated)
                .arg(f.delayed)
                .arg(f.corrupted));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qs480-gateway-sim: %s\n", e.what());
        return 1;
    }
}
