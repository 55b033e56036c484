/*
 * Wraps a non-blocking IPv4 UDP socket in POSIX calls, and converts IPv4 addresses and endpoints
 * to and from text. Endpoint addresses and ports are kept in host byte order and converted at the
 * system calls by toSockaddr and receive. UdpSocket owns its descriptor: a move hands it over and
 * leaves the source at -1, and close or the destructor release it. open must succeed before send,
 * waitReadable or receive, and receive is called repeatedly until it returns nothing.
 */
#include "protocol/UdpSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStringList>

#include "shell/IntText.h"

namespace qs480::tools {
namespace {

sockaddr_in toSockaddr(const Endpoint& e)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

std::optional<std::uint32_t> parseIPv4(QStringView text)
{
    const QStringList parts = text.toString().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::uint32_t address = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        const std::int32_t v = toInt32(part, -1);
        if (v < 0 || v > 255)
            return std::nullopt;
        // The first part ends up in the top byte, after three more shifts.
        address = (address << 8) | static_cast<std::uint32_t>(v);
    }
    return address;
}

// The inverse of parseIPv4: the top byte is printed first.
QString ipv4Text(std::uint32_t a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

QString endpointText(const Endpoint& e) { return ipv4Text(e.address) + QLatin1Char(':') + QString::number(e.port); }

UdpSocket::~UdpSocket() { close(); }

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : m_fd(other.m_fd), m_port(other.m_port) { other.m_fd = -1; }

// The self-check keeps the socket from closing its own descriptor.
UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_port = other.m_port;
        other.m_fd = -1;
    }
    return *this;
}

// Setting -1 makes a second close, or the destructor after close, do nothing.
void UdpSocket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Any descriptor already open is closed first. SOCK_NONBLOCK makes recvfrom return at once when
// the queue is empty, which ends receive's loop.
bool UdpSocket::open(const Endpoint& local, QString* error)
{
    close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot open a UDP socket: ") + systemError();
        return false;
    }
    // Room for a full window of datagrams in both directions.
    const int buffer = 512 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    // Port 0 lets the system choose a port; getsockname then reports it in m_port.
    const sockaddr_in a = toSockaddr(local);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        if (error)
            *error = QStringLiteral("cannot listen on UDP %1: %2").arg(endpointText(local), systemError());
        ::close(fd);
        return false;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    m_fd = fd;
    m_port = ntohs(bound.sin_port);
    return true;
}

// Retried only when a signal interrupts the call. True only if the whole datagram went out.
bool UdpSocket::send(const Endpoint& to, std::span<const std::uint8_t> bytes)
{
    const sockaddr_in a = toSockaddr(to);
    for (;;) {
        const ssize_t n = ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (n >= 0)
            return static_cast<std::size_t>(n) == bytes.size();
        if (errno != EINTR)
            return false;
    }
}

// A timeout of 0 only checks; true only when data is ready to read.
bool UdpSocket::waitReadable(int timeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    const int n = ::poll(&p, 1, timeoutMs);
    return n > 0 && (p.revents & POLLIN);
}

std::optional<Datagram> UdpSocket::receive(std::size_t maxSize)
{
    // 65536 bytes holds the largest possible UDP datagram, so recvfrom never truncates.
    std::uint8_t buffer[65536];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // An error report of an earlier send (the peer's port is closed) is
            // consumed like a lost datagram; anything else means nothing to read.
            if (errno == ECONNREFUSED)
                continue;
            // With the non-blocking socket, an empty queue ends here.
            return std::nullopt;
        }
        // A datagram larger than maxSize is dropped silently, and the loop reads the next one.
        if (static_cast<std::size_t>(n) > maxSize)
            continue;
        Datagram d;
        // The sender's address and port are converted back to host byte order, matching Endpoint.
        d.from = {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
        d.bytes.assign(buffer, buffer + n);
        return d;
    }
}

} // namespace qs480::tools
