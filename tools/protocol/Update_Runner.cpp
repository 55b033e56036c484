/*
 * Carries out an Update_Plan against a gateway through Transfer_Client. Each operation, in file
 * order, reads its file, enters the gateway's boot loader or reuses the open session, may erase,
 * writes every block, syncs, may read back and compare, writes the code start signature and
 * internal data when asked, and may start the application. Runner keeps the boot loader session
 * (endpoint, block size, window) across operations, so consecutive operations on the same gateway
 * skip reconnecting. Every failure goes through fail(), which keeps only the first message; run
 * stops at the first failed operation and reports it with the client's statistics, while log lines
 * and progress go to the Update_Observer.
 */
#include "protocol/Update_Runner.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "protocol/Crc32.h"

namespace qs480::tools {
namespace {

// Uppercase, zero-padded to at least `digits` digits and never cut: hex(0x1F00) gives "0x01F00",
// hex(0x123456) gives "0x123456".
QString hex(std::uint32_t v, int digits = 5)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Bank types 1 and 2 get names in the log; any other value is shown as its number.
QString memoryName(std::uint8_t bankType)
{
    switch (bankType) {
    case 1: return QStringLiteral("program memory");
    case 2: return QStringLiteral("configuration memory");
    default: return QStringLiteral("bank type %1").arg(bankType);
    }
}

class Runner {
public:
    // Plan, observer and timing are held by reference and must outlive the Runner; runUpdate uses
    // it within one call. The cancel flag goes to the client, which checks it during calls.
    Runner(const Update_Plan& plan, Update_Observer& observer, const std::atomic<bool>* cancel, const Update_Timing& timing)
        : m_plan(plan), m_observer(observer), m_timing(timing)
    {
        m_client.setCancel(cancel);
    }

    Update_Outcome run();

private:
    bool operation(const Update_Operation& op, std::size_t index);
    bool enterBootLoader(const Update_Operation& op);
    bool goToApplication(const Update_Operation& op);
    // One request of the boot loader session, with the adaptive time-outs.
    Transfer_Client::Pipeline_End request(Op op, const Bytes& payload);
    bool command(Op op, const Bytes& payload);
    bool transfer(const Update_Operation& op, std::size_t index, const Bytes& file, bool reading);
    // The first message wins, so callers unwinding with their own fail() cannot overwrite the
    // cause; once cancelled, the cancellation note replaces any message.
    bool fail(const QString& message)
    {
        if (m_failure.isEmpty())
            m_failure = m_client.cancelled() ? QStringLiteral("the update was cancelled") : message;
        return false;
    }

    const Update_Plan& m_plan;
    Update_Observer& m_observer;
    const Update_Timing& m_timing;
    Transfer_Client m_client;
    QString m_failure;

    // The boot loader session, while the gateway is in its boot loader.
    bool m_inBoot = false;
    Endpoint m_boot;
    // Block size and window keep these values until a Connect reply replaces them in
    // enterBootLoader.
    std::size_t m_block = Block_Size;
    std::size_t m_window = 1;
    // Counts across both the write and the read-back pass, so with read-back it reaches twice the
    // file size.
    std::uint64_t m_done = 0;  // bytes of the current operation written and read back
};

Update_Outcome Runner::run()
{
    Update_Outcome outcome;
    QString error;
    // Without an open client no operation is attempted.
    if (!m_client.open(&error)) {
        outcome.message = error;
        return outcome;
    }
    const std::size_t count = m_plan.operations.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Update_Operation& op = m_plan.operations[i];
        // The first failing operation ends the run; later operations are not tried.
        if (!operation(op, i)) {
            outcome.failedOperation = op.number;
            outcome.message = QStringLiteral("Operation %1 of %2 (%3 at %4) failed: %5")
                                  .arg(op.number)
                                  .arg(count)
                                  .arg(QFileInfo(op.fileName).fileName(), hex(op.startAddress), m_failure);
            outcome.stats = m_client.stats();
            return outcome;
        }
    }
    if (m_inBoot)
        m_observer.log(QStringLiteral("The gateway stays in its boot loader: no operation asks to start its application."));
    outcome.ok = true;
    outcome.stats = m_client.stats();
    outcome.message = QStringLiteral("Update completed: %1 operation(s).").arg(count);
    return outcome;
}

// The file is read again here, so a file removed or emptied after the plan was checked still fails
// with a message.
bool Runner::operation(const Update_Operation& op, std::size_t index)
{
    QFile f(op.fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(op.fileName, f.errorString()));
    const QByteArray content = f.readAll();
    const Bytes file(content.begin(), content.end());
    if (file.empty())
        return fail(QStringLiteral("the file %1 is empty").arg(op.fileName));
    m_observer.log(QStringLiteral("Operation %1 of %2: %3, %4 bytes, to %5 in %6")
                       .arg(op.number)
                       .arg(m_plan.operations.size())
                       .arg(op.fileName)
                       .arg(file.size())
                       .arg(hex(op.startAddress), memoryName(op.bankType)));

    // Starting the application first only acts while a boot loader session is open; otherwise it
    // is skipped.
    if (op.goToAppBefore && m_inBoot && !goToApplication(op))
        return false;
    // The session is reused when it has the same address and sits on either boot port: a session
    // on 2009 serves an operation with port 2008 and secondary port 2009. Ope_GoToBoot_Before
    // always forces a new connection.
    const bool sameGateway = m_inBoot && m_boot.address == op.ip && (m_boot.port == op.port || m_boot.port == op.portSec);
    if (!sameGateway || op.goToBootBefore) {
        if (op.goToBootBefore)
            m_client.newSession();
        if (!enterBootLoader(op))
            return false;
    }
    // Progress restarts for each operation; the total doubles when the operation reads back.
    m_done = 0;
    m_observer.progress(index, 0, file.size() * (op.readBack ? 2 : 1));
    if (op.eraseMemory) {
        m_observer.log(QStringLiteral("  erasing"));
        // Erase payload: memory type, bank type, a zero 16-bit field, then the start address.
        if (!command(Op::Erase, PayloadWriter().u8(op.memoryType).u8(op.bankType).u16(0).u32(op.startAddress).take()))
            return false;
    }
    // The sync comes after all blocks are written and before any read-back.
    if (!transfer(op, index, file, false) || !command(Op::Sync, {}))
        return false;
    m_observer.log(QStringLiteral("  written"));
    if (op.readBack) {
        if (!transfer(op, index, file, true))
            return false;
        m_observer.log(QStringLiteral("  read back: identical"));
    }
    if (op.writeCss) {
        // The signature carries the CRC-32 of the whole file, together with its start address and
        // size.
        const std::uint32_t crc = crc32(file);
        if (!command(Op::Write_Css, PayloadWriter()
                                        .u8(op.cssCommand)
                                        .u8(0)
                                        .u16(0)
                                        .u32(op.cssAddress)
                                        .u32(op.startAddress)
                                        .u32(static_cast<std::uint32_t>(file.size()))
                                        .u32(crc)
                                        .take()))
            return false;
        m_observer.log(QStringLiteral("  code start signature written at %1 (CRC-32 %2)").arg(hex(op.cssAddress), hex(crc, 8)));
    }
    if (op.writeInternalData) {
        // The data length fits the 16-bit field, because the plan reader caps the list at
        // Block_Size.
        if (!command(Op::Write_Internal_Data, PayloadWriter()
                                                  .u8(op.widCommand)
                                                  .u8(0)
                                                  .u16(static_cast<std::uint16_t>(op.widData.size()))
                                                  .u32(op.widAddress)
                                                  .bytes(op.widData)
                                                  .take()))
            return false;
        m_observer.log(QStringLiteral("  internal data written at %1").arg(hex(op.widAddress)));
    }
    if (op.goToAppAfter && !goToApplication(op))
        return false;
    return true;
}

// Clears the session first, so a failed attempt leaves no stale one. The answer to Go_To_Boot only
// chooses a log line; in every case it goes on to Connect on the boot ports, trying each
// protection code in order until the deadline.
bool Runner::enterBootLoader(const Update_Operation& op)
{
    m_inBoot = false;
    const Endpoint app{op.ip, m_plan.applicationPort};
    m_observer.log(QStringLiteral("  asking the application at %1 to start the boot loader").arg(endpointText(app)));
    const std::optional<Reply> r = m_client.call(app, Op::Go_To_Boot, {}, m_timing.probe);
    if (m_client.cancelled())
        return fail({});
    if (r && r->status == Status::Ok)
        m_observer.log(QStringLiteral("  the application restarts into the boot loader"));
    else if (r)
        m_observer.log(QStringLiteral("  the application answered: ") + statusText(r->status));
    else
        m_observer.log(QStringLiteral("  no answer on the application port; trying the boot loader directly"));

    // The secondary port is tried only when set and different from the primary one.
    std::vector<std::uint16_t> ports{op.port};
    if (op.portSec != 0 && op.portSec != op.port)
        ports.push_back(op.portSec);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timing.bootWaitMs);
    // The loop runs at least once, even when bootWaitMs is 0.
    do {
        for (std::uint16_t port : ports) {
            const Endpoint boot{op.ip, port};
            bool refused = false;
            for (std::uint32_t code : m_plan.protections) {
                const auto c = m_client.call(boot, Op::Connect, PayloadWriter().u32(m_plan.protectionAddress).u32(code).take(),
                                             m_timing.connect);
                if (m_client.cancelled())
                    return fail({});
                // No reply means nothing answers on this port yet; the remaining codes are skipped
                // and the next port is tried.
                if (!c)
                    break;
                // A refused code moves on to the next code; once any code was refused on a port,
                // the attempt fails at once instead of waiting for the deadline.
                if (c->status == Status::Protection_Refused) {
                    refused = true;
                    continue;
                }
                if (c->status != Status::Ok)
                    return fail(QStringLiteral("the boot loader on port %1 refused the session: %2").arg(port).arg(statusText(c->status)));
                // The reply offers a block size and a window as two 16-bit values; a missing or
                // zero value falls back to the default and a larger one is capped: an offered
                // window of 16 with timing.window 4 gives 4.
                PayloadReader offer(c->data);
                const std::uint16_t block = offer.u16();
                const std::uint16_t window = offer.u16();
                m_block = offer.ok() && block > 0 ? std::min<std::size_t>(block, Block_Size) : Block_Size;
                m_window = offer.ok() && window > 0 ? std::min<std::size_t>(window, m_timing.window) : m_timing.window;
                m_boot = boot;
                m_inBoot = true;
                m_observer.log(QStringLiteral("  boot loader connected on port %1 (blocks of %2 bytes, %3 in flight)")
                                   .arg(port)
                                   .arg(m_block)
                                   .arg(m_window));
                return true;
            }
            if (refused) {
                QStringList codes;
                for (std::uint32_t code : m_plan.protections)
                    codes << hex(code, 3);
                return fail(QStringLiteral("the boot loader refused the protection code %1 at %2")
                                .arg(codes.join(QStringLiteral(", ")), hex(m_plan.protectionAddress)));
            }
        }
    } while (std::chrono::steady_clock::now() < deadline);
    // The wait is shown in seconds with fractions: 2500 ms gives 2.5.
    return fail(QStringLiteral("the gateway at %1 does not answer: no reply on its application port %2 nor on its boot "
                               "loader ports %3 within %4 s")
                    .arg(ipv4Text(op.ip))
                    .arg(m_plan.applicationPort)
                    .arg(ports.size() > 1 ? QStringLiteral("%1 and %2").arg(ports[0]).arg(ports[1]) : QString::number(ports[0]))
                    .arg(m_timing.bootWaitMs / 1000.0));
}

// No reply to Go_To_App does not fail at once, as the reply may be lost while the application
// starts; the Hello on the application port decides. The session is dropped once the request was
// not refused.
bool Runner::goToApplication(const Update_Operation& op)
{
    m_observer.log(QStringLiteral("  starting the application"));
    const Transfer_Client::Pipeline_End r = request(Op::Go_To_App, {});
    if (r.stop == Transfer_Client::Stop::Cancelled)
        return fail({});
    if (r.stop == Transfer_Client::Stop::Refused)
        return fail(QStringLiteral("the boot loader did not start the application: ") + statusText(r.status));
    m_inBoot = false;
    // The application answers on its port once it runs; this also covers a lost reply.
    const Endpoint app{op.ip, m_plan.applicationPort};
    // Success needs an Ok reply whose first data byte is the Application mode.
    const std::optional<Reply> hello = m_client.call(app, Op::Hello, {}, m_timing.probe);
    if (hello && hello->status == Status::Ok && !hello->data.empty() &&
        hello->data[0] == static_cast<std::uint8_t>(Gateway_Mode::Application)) {
        m_observer.log(QStringLiteral("  the gateway runs its application"));
        return true;
    }
    if (m_client.cancelled())
        return fail({});
    // The message tells whether the request itself went unanswered or only the application stayed
    // silent.
    if (r.stop == Transfer_Client::Stop::No_Reply)
        return fail(QStringLiteral("the gateway did not answer the request to start its application"));
    return fail(QStringLiteral("the gateway did not answer on its application port %1 after starting its application")
                    .arg(m_plan.applicationPort));
}

// A pipeline of one request with window 1 whose accept takes any reply, so retries and status
// refusals are handled by the pipeline.
Transfer_Client::Pipeline_End Runner::request(Op op, const Bytes& payload)
{
    return m_client.pipeline(
        m_boot, 1, 1, [&](std::size_t) { return Transfer_Client::Request{op, payload}; },
        [](std::size_t, const Reply&) { return true; });
}

// The default case covers cancellation; Rejected cannot arise here because the accept in request
// always returns true.
bool Runner::command(Op op, const Bytes& payload)
{
    const Transfer_Client::Pipeline_End r = request(op, payload);
    switch (r.stop) {
    case Transfer_Client::Stop::Done:
        return true;
    case Transfer_Client::Stop::Refused:
        return fail(QStringLiteral("%1 refused: %2").arg(opName(op), statusText(r.status)));
    case Transfer_Client::Stop::No_Reply:
        return fail(QStringLiteral("the gateway stopped answering (%1: no reply after %2 tries)").arg(opName(op)).arg(Transfer_Client::Max_Tries));
    default:
        return fail({});
    }
}

bool Runner::transfer(const Update_Operation& op, std::size_t index, const Bytes& file, bool reading)
{
    // Rounds up: 2500 bytes in blocks of 1024 give 3 blocks, the last one of 2500 - 2048 = 452
    // bytes.
    const std::size_t count = (file.size() + m_block - 1) / m_block;
    const std::uint64_t total = file.size() * (op.readBack ? 2 : 1);
    const auto address = [&](std::size_t i) { return op.startAddress + static_cast<std::uint32_t>(i * m_block); };
    const auto length = [&](std::size_t i) { return std::min(m_block, file.size() - i * m_block); };
    std::uint32_t differsAt = 0;

    // A write request carries its slice of the file; a read request carries only the header and
    // its reply is compared in accept.
    const auto make = [&](std::size_t i) {
        PayloadWriter w;
        w.u8(op.memoryType).u8(op.bankType).u16(static_cast<std::uint16_t>(length(i))).u32(address(i));
        if (!reading)
            w.bytes(std::span(file).subspan(i * m_block, length(i)));
        return Transfer_Client::Request{reading ? Op::Read : Op::Write, w.take()};
    };
    // On read-back, a wrong length reports the block start and a differing byte reports its own
    // address; returning false ends the pipeline with Rejected. Progress counts only accepted
    // blocks.
    const auto accept = [&](std::size_t i, const Reply& r) {
        if (reading) {
            const auto want = std::span(file).subspan(i * m_block, length(i));
            if (r.data.size() != want.size()) {
                differsAt = address(i);
                return false;
            }
            const auto [a, b] = std::mismatch(want.begin(), want.end(), r.data.begin());
            if (a != want.end()) {
                differsAt = address(i) + static_cast<std::uint32_t>(a - want.begin());
                return false;
            }
        }
        m_done += length(i);
        m_observer.progress(index, m_done, total);
        return true;
    };
    // Up to m_window requests are in flight at once, with blocks of the size the boot loader
    // offered.
    const auto end = m_client.pipeline(m_boot, count, m_window, make, accept);
    const QString doing = reading ? QStringLiteral("reading back") : QStringLiteral("writing");
    switch (end.stop) {
    case Transfer_Client::Stop::Done:
        return true;
    case Transfer_Client::Stop::No_Reply:
        return fail(QStringLiteral("the gateway stopped answering while %1 at %2 (no reply after %3 tries)")
                        .arg(doing, hex(address(end.index)))
                        .arg(Transfer_Client::Max_Tries));
    case Transfer_Client::Stop::Refused:
        return fail(QStringLiteral("the gateway refused %1 at %2: %3").arg(doing, hex(address(end.index)), statusText(end.status)));
    case Transfer_Client::Stop::Rejected:
        return fail(QStringLiteral("the memory read back differs from the file at %1").arg(hex(differsAt)));
    case Transfer_Client::Stop::Cancelled:
        return fail({});
    }
    return false;
}

} // namespace

// The Runner lives only for this call, so the references it holds need only outlive runUpdate.
Update_Outcome runUpdate(const Update_Plan& plan, Update_Observer& observer, const std::atomic<bool>* cancel,
                         const Update_Timing& timing)
{
    return Runner(plan, observer, cancel, timing).run();
}

} // namespace qs480::tools
