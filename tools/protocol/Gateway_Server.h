// The gateway simulator's network side: three UDP sockets (application port and the
// two boot ports) on one IPv4 address, feeding a Gateway_Device, with optional fault
// injection that drops, duplicates, delays or corrupts a share of the datagrams in
// both directions, for testing the updater's robustness.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include <QString>

#include "protocol/Gateway_Device.h"
#include "protocol/UdpSocket.h"

namespace qs480::tools {

struct Fault_Options {
    int dropPercent = 0;
    int duplicatePercent = 0;
    int delayPercent = 0;
    int delayMaxMs = 30;  // a delayed datagram waits 1 to this many milliseconds
    int corruptPercent = 0;
    std::uint32_t seed = 1;

    bool any() const { return dropPercent || duplicatePercent || delayPercent || corruptPercent; }
};

struct Fault_Stats {
    std::uint64_t dropped = 0;
    std::uint64_t duplicated = 0;
    std::uint64_t delayed = 0;
    std::uint64_t corrupted = 0;
};

struct Server_Ports {
    std::uint16_t application = 10000;
    std::uint16_t boot = 2008;
    std::uint16_t bootSec = 2007;
};

class Gateway_Server {
public:
    Gateway_Server(Gateway_Device& device, Fault_Options faults);

    // Binds the three ports on `address` (a port 0 takes any free port). False with
    // the reason in `error`.
    bool open(std::uint32_t address, Server_Ports wanted, QString* error);
    Server_Ports ports() const { return m_ports; }

    // Serves until `stop` becomes true (checked at least every 50 ms).
    void run(const std::atomic<bool>& stop);

    const Fault_Stats& faultStats() const { return m_faultStats; }

private:
    using Clock = std::chrono::steady_clock;
    enum class Direction { In, Out };
    struct Pending {
        Clock::time_point due;
        Direction direction;
        std::size_t socket;
        Endpoint peer;
        Bytes bytes;
    };

    void receiveAll(std::size_t socket);
    // Applies the faults to one datagram, then delivers it now, later, or not at all.
    void pass(Direction direction, std::size_t socket, const Endpoint& peer, Bytes bytes);
    void deliver(Direction direction, std::size_t socket, const Endpoint& peer, const Bytes& bytes);
    void deliverDue();
    bool chance(int percent);

    Gateway_Device& m_device;
    Fault_Options m_faults;
    Fault_Stats m_faultStats;
    std::mt19937 m_random;
    UdpSocket m_sockets[3];
    Server_Ports m_ports;
    std::vector<Pending> m_pending;
};

} // namespace qs480::tools
