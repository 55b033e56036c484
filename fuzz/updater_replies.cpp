// The updater's side of the update protocol: a whole update (runUpdate) against a
// simulated gateway on loopback whose answers the input garbles. The first two
// bytes choose the plan: the operations, their flags and the protection codes. Then
// for each request the gateway receives, one byte chooses what it sends back (see
// Gateway_Proxy::answer), and following bytes carry the garbled contents; once the
// input is used up, the gateway's replies go as they are.
//
// Every request gets exactly one reply of its session, sequence number and
// operation, so the updater never waits for a time-out; before that reply may come
// junk, corrupted, foreign, duplicated or stale datagrams, and the reply itself may
// carry another status or other data. Whatever arrives, the update must end, done or
// failed, and its progress must never pass its total.
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "Fuzz_Support.h"
#include "protocol/Gateway_Device.h"
#include "protocol/Update_Runner.h"

using namespace qs480;
using namespace qs480::tools;

namespace {

constexpr std::uint32_t Protection_Code = 0x5A3;

// The bytes of the input not yet used; 0 once it is used up.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    Bytes bytes(std::size_t count)
    {
        count = std::min(count, m_size - m_at);
        Bytes out(m_data + m_at, m_data + m_at + count);
        m_at += count;
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The gateway's three ports, opened once on loopback for the whole fuzzing run, and
// a pipe that wakes the gateway's thread when the update has ended.
struct Ports {
    UdpSocket sockets[3];
    static constexpr Port_Role roles[3] = {Port_Role::Application, Port_Role::Boot, Port_Role::Boot_Sec};
    int wake[2] = {-1, -1};

    void open()
    {
        for (UdpSocket& s : sockets) {
            QString error;
            if (!s.open({Loopback_Address, 0}, &error))
                fuzz::fail(QStringLiteral("cannot open a gateway port: ") + error);
        }
        if (pipe2(wake, O_NONBLOCK) != 0)
            fuzz::fail(QStringLiteral("cannot make the wake-up pipe"));
    }
    void drain()
    {
        for (UdpSocket& s : sockets)
            while (s.receive(Max_Frame)) {
            }
    }
};

Ports& ports()
{
    static Ports instance;
    return instance;
}

// A Gateway_Device serving the three ports on a thread, answering through the script.
class Gateway_Proxy {
public:
    Gateway_Proxy(Script& script, bool startInBootLoader)
        : m_script(script), m_device({memoryDir(), Protection_Code, startInBootLoader})
    {
        m_thread = std::thread([this] { serve(); });
    }
    ~Gateway_Proxy()
    {
        m_stop = true;
        const char one = 1;
        if (write(ports().wake[1], &one, 1) != 1)
            fuzz::fail(QStringLiteral("cannot wake the gateway's thread"));
        m_thread.join();
        char drained;
        while (read(ports().wake[0], &drained, 1) == 1) {
        }
    }

    static QString memoryDir() { return fuzz::scratchPath(QStringLiteral("memory")); }

private:
    void serve()
    {
        pollfd waits[4];
        for (int i = 0; i < 3; ++i)
            waits[i] = {ports().sockets[i].descriptor(), POLLIN, 0};
        waits[3] = {ports().wake[0], POLLIN, 0};
        while (!m_stop) {
            if (::poll(waits, 4, 100) <= 0)
                continue;
            for (int i = 0; i < 3; ++i) {
                while (auto d = ports().sockets[i].receive(Max_Frame))
                    answer(ports().sockets[i], Ports::roles[i], *d);
            }
        }
    }

    void answer(UdpSocket& socket, Port_Role role, const Datagram& d)
    {
        const std::optional<Frame> request = decodeFrame(d.bytes);
        if (!request)
            fuzz::fail(QStringLiteral("the updater sent a datagram that is not a frame"));
        // The gateway's own reply; where it would stay silent, a refusal, so that
        // nothing waits for a time-out.
        const std::optional<Bytes> own = m_device.handle(role, d.bytes);
        Frame reply;
        if (own) {
            reply = *decodeFrame(*own);
        } else {
            reply.kind = static_cast<std::uint8_t>(request->kind | Reply_Flag);
            reply.session = request->session;
            reply.seq = request->seq;
            reply.payload = {static_cast<std::uint8_t>(Status::Bad_Request)};
        }
        const auto send = [&](const Bytes& bytes) { socket.send(d.from, bytes); };
        switch (m_script.byte() % 8) {
        case 0:  // as it is
            break;
        case 1:  // junk first
            send(m_script.bytes(m_script.byte()));
            break;
        case 2: {  // a corrupted copy first
            Bytes bad = encodeFrame(reply);
            bad[m_script.byte() % bad.size()] ^= static_cast<std::uint8_t>(m_script.byte() | 1);
            send(bad);
            break;
        }
        case 3: {  // a well-formed frame for someone else first
            Frame other = reply;
            const std::uint8_t how = m_script.byte();
            if (how & 1)
                other.seq += 1 + m_script.byte();
            if (how & 2)
                other.session ^= 1u << (m_script.byte() % 32);
            if (how & 4)
                other.kind ^= static_cast<std::uint8_t>(m_script.byte() | 1);
            if (how & 8)
                other.kind &= static_cast<std::uint8_t>(~Reply_Flag);
            send(encodeFrame(other));
            break;
        }
        case 4:  // another status
            if (reply.payload.empty())
                reply.payload.push_back(0);
            reply.payload[0] = m_script.byte();
            break;
        case 5: {  // other data after the status
            Bytes data = m_script.bytes(std::min<std::size_t>(std::size_t{m_script.byte()} * 5, Max_Payload - 1));
            reply.payload.resize(1);
            reply.payload.insert(reply.payload.end(), data.begin(), data.end());
            break;
        }
        case 6:  // twice
            send(encodeFrame(reply));
            break;
        case 7:  // the previous reply again first
            if (!m_previous.empty())
                send(m_previous);
            break;
        }
        m_previous = encodeFrame(reply);
        send(m_previous);
    }

    Script& m_script;
    Gateway_Device m_device;
    Bytes m_previous;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class Checking_Observer : public Update_Observer {
public:
    void log(const QString&) override {}
    void progress(std::size_t operation, std::uint64_t done, std::uint64_t total) override
    {
        if (done > total)
            fuzz::fail(QStringLiteral("operation %1 reports %2 of %3 bytes done").arg(operation).arg(done).arg(total));
    }
};

Update_Operation operation(int number, const char* file, std::uint32_t address, std::uint8_t bankType)
{
    Update_Operation op;
    op.number = number;
    op.ipText = QStringLiteral("127.0.0.1");
    op.ip = Loopback_Address;
    op.port = ports().sockets[1].localPort();
    op.portSec = ports().sockets[2].localPort();
    op.fileName = fuzz::scratchPath(QLatin1String(file));
    op.startAddress = address;
    op.bankType = bankType;
    return op;
}

// The plan: the firmware, then (bit 4) a configuration bank, each with flags from
// the first byte; the second byte puts a refused protection code first (bit 0).
Update_Plan plan(std::uint8_t flags, std::uint8_t options)
{
    Update_Plan p;
    p.ipText = QStringLiteral("127.0.0.1");
    p.ip = Loopback_Address;
    p.applicationPort = ports().sockets[0].localPort();
    p.bootPort = ports().sockets[1].localPort();
    p.bootPortSec = ports().sockets[2].localPort();
    p.protectionAddress = Protection_Address;
    if (options & 1)
        p.protections.push_back(Protection_Code + 1);
    p.protections.push_back(Protection_Code);

    Update_Operation firmware = operation(1, "SimQ480.sim", Firmware_Address, Program_Memory);
    firmware.readBack = flags & 1;
    firmware.eraseMemory = flags & 2;
    firmware.writeCss = flags & 4;
    firmware.cssAddress = Css_Address;
    firmware.cssCommand = Css_Command_Store;
    firmware.goToAppAfter = flags & 8;
    p.operations.push_back(firmware);
    if (flags & 16) {
        Update_Operation bank = operation(2, "bank2.bin", 0x90000, Configuration_Memory);
        bank.readBack = flags & 32;
        bank.goToBootBefore = options & 2;
        bank.writeInternalData = flags & 64;
        bank.widAddress = Internal_Data_Address;
        bank.widCommand = Wid_Command_Write;
        bank.widData = {0, 0, 0, 1};
        bank.goToAppAfter = true;
        p.operations.push_back(bank);
    }
    return p;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    QDir(fuzz::scratchDir()).mkpath(QStringLiteral("memory"));
    QByteArray firmware(700, '\0');
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = static_cast<char>(i * 7 + 3);
    fuzz::writeFile(fuzz::scratchPath(QStringLiteral("SimQ480.sim")), firmware);
    fuzz::writeFile(fuzz::scratchPath(QStringLiteral("bank2.bin")), firmware.left(300));
    ports().open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Script script(data, size);
    const std::uint8_t flags = script.byte();
    const std::uint8_t options = script.byte();
    const Update_Plan p = plan(flags, options);

    QDir memory(Gateway_Proxy::memoryDir());
    for (const QString& name : memory.entryList(QDir::Files))
        memory.remove(name);
    ports().drain();

    Update_Timing timing;
    timing.probe = {1, 200};
    timing.connect = {1, 200};
    timing.bootWaitMs = 0;
    Checking_Observer observer;
    {
        Gateway_Proxy gateway(script, (flags & 128) != 0);
        runUpdate(p, observer, nullptr, timing);
    }
    return 0;
}
