/*
 * Checks whether a device answers ICMP echo before an update. Make_Echo_Client resolves the host
 * once and picks one of three Echo_Client kinds: an unprivileged datagram socket, then a raw
 * socket, then the system's ping program. Each kind sends one echo request per call and reports
 * how many payload bytes came back. Send_Ping drives a client in a loop, calls the caller's pump
 * between requests so the window stays responsive, and turns any EchoError into an unreachable
 * outcome.
 */
#include "update/Send_Ping.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qs480 {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

in_addr resolve(const QString& host)
{
    const QByteArray text = host.toUtf8();
    in_addr addr{};
    // A dotted IPv4 text is taken as it stands, with no resolver call.
    if (inet_pton(AF_INET, text.constData(), &addr) == 1)
        return addr;
    // Digits and dots only, yet no valid address (an octet of 300): no resolver
    // would find such a name, so do not wait for one.
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]*$"));
    // The thrown text names the host as typed; Send_Ping catches it and reports the host
    // unreachable.
    if (text.isEmpty() || numeric.match(host).hasMatch())
        throw EchoError("not an IPv4 address: " + text.toStdString());
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_RAW;
    addrinfo* found = nullptr;
    // Only IPv4 results are asked for, and only the first one found is used.
    if (getaddrinfo(text.constData(), nullptr, &hints, &found) != 0 || !found)
        throw EchoError("cannot resolve " + text.toStdString());
    addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return addr;
}

// The internet checksum: big-endian 16-bit words are summed, an odd last byte is padded with a
// zero low byte, carries are folded back in, and the sum is inverted. Example: the bytes 08 00 00
// 00 sum to 0x0800, which gives 0xF7FF.
std::uint16_t checksum(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// Echo over an ICMP socket: datagram (the kernel sets our identifier and filters
// replies) or raw (we see every ICMP packet with its IP header and filter ourselves).
class Socket_Echo_Client : public Echo_Client {
public:
    // The identifier is the low 16 bits of the process id; a raw socket uses it to tell our
    // replies from those of other programs.
    Socket_Echo_Client(int fd, bool raw, in_addr target)
        : m_fd(fd), m_raw(raw), m_target(target), m_id(static_cast<std::uint16_t>(getpid() & 0xFFFF))
    {
    }
    ~Socket_Echo_Client() override { ::close(m_fd); }

    int request(std::span<const std::uint8_t> payload, milliseconds timeout) override
    {
        // Each request takes the next sequence number, wrapping after 65535, so a late reply to an
        // earlier request is not taken for this one.
        const std::uint16_t seq = ++m_sequence;
        // The packet is an 8-byte ICMP header followed by the payload. The checksum bytes 2 and 3
        // stay zero from the vector while the checksum is computed over the whole packet, and the
        // result is then written there big-endian.
        std::vector<std::uint8_t> packet(8 + payload.size());
        packet[0] = ICMP_ECHO;
        packet[4] = static_cast<std::uint8_t>(m_id >> 8);
        packet[5] = static_cast<std::uint8_t>(m_id);
        packet[6] = static_cast<std::uint8_t>(seq >> 8);
        packet[7] = static_cast<std::uint8_t>(seq);
        std::copy(payload.begin(), payload.end(), packet.begin() + 8);
        const std::uint16_t sum = checksum(packet.data(), packet.size());
        packet[2] = static_cast<std::uint8_t>(sum >> 8);
        packet[3] = static_cast<std::uint8_t>(sum);

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr = m_target;
        // A failed send counts as no reply, not as an error.
        if (::sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
            return 0;

        // Every pass measures against this one deadline, so packets that are not our reply do not
        // stretch the wait beyond timeout.
        const auto deadline = Clock::now() + timeout;
        std::uint8_t buffer[1024];
        for (;;) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return 0;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
            // Packets from any other address are skipped.
            if (n <= 0 || from.sin_addr.s_addr != m_target.s_addr)
                continue;
            std::size_t offset = 0;
            if (m_raw) {
                // A raw socket delivers the IP header first; its length is the low nibble counted
                // in 32-bit words, so 0x45 gives 20 bytes.
                offset = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;  // IP header length
                if (static_cast<std::size_t>(n) < offset + 8)
                    continue;
            }
            const std::uint8_t* icmp = buffer + offset;
            const std::size_t size = static_cast<std::size_t>(n) - offset;
            if (size < 8 || icmp[0] != ICMP_ECHOREPLY)
                continue;
            const std::uint16_t id = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
            const std::uint16_t replySeq = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
            // A datagram socket rewrites the identifier to its own; the kernel
            // already filtered the replies that belong to it.
            if ((m_raw && id != m_id) || replySeq != seq)
                continue;
            // The reply's payload length, 24 for the 24-byte request payload.
            return static_cast<int>(size - 8);
        }
    }

private:
    int m_fd;
    bool m_raw;
    in_addr m_target;
    std::uint16_t m_id;
    std::uint16_t m_sequence = 0;
};

// The system's ping program, started with an argument list, one request per run.
class Program_Echo_Client : public Echo_Client {
public:
    explicit Program_Echo_Client(in_addr target)
    {
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &target, text, sizeof text);
        m_address = QString::fromLatin1(text);
    }

    int request(std::span<const std::uint8_t> payload, milliseconds timeout) override
    {
        QProcess ping;
        const double seconds = static_cast<double>(timeout.count()) / 1000.0;
        // Asks for one request (-c 1), numeric output (-n), a reply wait in seconds (-W; 400 ms
        // gives "0.4") and the payload size (-s).
        ping.start(QStringLiteral("ping"), {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"),
                                            QStringLiteral("-W"), QString::number(seconds),
                                            QStringLiteral("-s"), QString::number(payload.size()), m_address});
        // A program that cannot be started is an EchoError, so Send_Ping reports the host
        // unreachable instead of waiting.
        if (!ping.waitForStarted(static_cast<int>(timeout.count())))
            throw EchoError("the system's ping program cannot be started");
        // The run gets 200 ms beyond the timeout; if it is still going then, it is killed and
        // counts as no reply.
        if (!ping.waitForFinished(static_cast<int>(timeout.count()) + 200)) {
            ping.kill();
            ping.waitForFinished();
            return 0;
        }
        // Only the exit code is read: a successful run counts as a reply carrying the whole
        // payload.
        return ping.exitCode() == 0 ? static_cast<int>(payload.size()) : 0;
    }

private:
    QString m_address;
};

} // namespace

std::unique_ptr<Echo_Client> Make_Echo_Client(const QString& host)
{
    // Resolving first means a bad host throws before any socket is opened.
    const in_addr target = resolve(host);
    // The datagram socket is tried first because it needs no privileges where the system allows
    // unprivileged echo; the raw socket generally needs them, and the ping program is the last
    // resort.
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd >= 0)
        return std::make_unique<Socket_Echo_Client>(fd, false, target);
    fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd >= 0)
        return std::make_unique<Socket_Echo_Client>(fd, true, target);
    return std::make_unique<Program_Echo_Client>(target);
}

Ping_Outcome Send_Ping(const QString& host, const std::function<void()>& pump,
                       const std::function<std::unique_ptr<Echo_Client>(const QString&)>& makeClient)
{
    Ping_Outcome outcome;
    QElapsedTimer start;
    start.start();
    try {
        const std::unique_ptr<Echo_Client> client = makeClient(host);
        // The first 24 bytes of Ping_Payload, without its terminating zero.
        const auto payload = std::span(reinterpret_cast<const std::uint8_t*>(Ping_Payload), 24);
        int replies = 0;
        for (;;) {
            QElapsedTimer request;
            request.start();
            const int received = client->request(payload, Ping_Receive_Timeout);
            ++outcome.requests;
            // ping_res records only the latest request: 1 when it was answered, 2 when it was not.
            outcome.ping_res = received > 0 ? 1 : 2;
            // At least one 10 ms step, processing the window's messages.
            do {
                std::this_thread::sleep_for(milliseconds(10));
                if (pump)
                    pump();
            } while (outcome.ping_res == 0 && request.elapsed() <= Ping_Receive_Timeout.count());
            if (outcome.ping_res == 1)
                ++replies;
            // Replies need not be consecutive: answered, missed, answered stops after three
            // requests. With no replies, socket requests of about 410 ms each go on until more
            // than 5000 ms have passed.
            if (replies >= 2 || start.elapsed() > Ping_Total_Limit.count())
                break;
        }
    } catch (const EchoError&) {
        // A client that cannot be made leaves ping_res at 0, and the window reports that case
        // differently from an unanswered request.
        outcome.reachable = false;
        return outcome;
    }
    // Reachability follows the last request only. One reply followed by timeouts until the limit
    // therefore ends unreachable, even though a reply came.
    outcome.reachable = outcome.ping_res == 1;
    return outcome;
}

} // namespace qs480
