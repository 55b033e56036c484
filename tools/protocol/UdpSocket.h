// A UDP socket over IPv4 for the updater and the gateway simulator: bound to one
// local address and port, non-blocking, with a wait for the next datagram. The only
// file that talks to the operating system's sockets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>
#include <QStringView>

namespace qs480::tools {

struct Endpoint {
    std::uint32_t address = 0;  // IPv4, host byte order: 127.0.0.1 is 0x7F000001
    std::uint16_t port = 0;

    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

inline constexpr std::uint32_t Loopback_Address = 0x7F000001;

// A dotted IPv4 address of four decimal numbers 0 to 255, e.g. "192.168.2.10".
std::optional<std::uint32_t> parseIPv4(QStringView text);
QString ipv4Text(std::uint32_t address);
QString endpointText(const Endpoint& e);  // "127.0.0.1:2008"

struct Datagram {
    Endpoint from;
    std::vector<std::uint8_t> bytes;
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens the socket bound to `local` (port 0: any free port). False with the
    // system's message in `error` when that fails.
    bool open(const Endpoint& local, QString* error);
    bool isOpen() const { return m_fd >= 0; }
    std::uint16_t localPort() const { return m_port; }
    int descriptor() const { return m_fd; }

    // Sends one datagram; false when the system refused it (the caller retries as for a loss).
    bool send(const Endpoint& to, std::span<const std::uint8_t> bytes);
    // Waits up to `timeoutMs` (0: not at all) until a datagram can be read.
    bool waitReadable(int timeoutMs);
    // The next datagram if one is waiting; datagrams larger than `maxSize` are dropped.
    std::optional<Datagram> receive(std::size_t maxSize);

private:
    void close();

    int m_fd = -1;
    std::uint16_t m_port = 0;
};

} // namespace qs480::tools
