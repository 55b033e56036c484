/*
 * Runs the gateway simulator's network loop over three UDP sockets, indexed in the order
 * application, boot, boot-sec. Each received datagram goes through pass, which may drop, corrupt,
 * duplicate or delay it before deliver hands it to the Gateway_Device under that socket's role.
 * The device's reply passes through pass again as Out, so faults apply in both directions. Delayed
 * datagrams wait in m_pending until deliverDue releases them. A single mt19937 seeded from the
 * fault options makes every random choice, so one seed repeats the same faults for the same
 * traffic. open must succeed before run.
 */
#include "protocol/Gateway_Server.h"

#include <algorithm>

#include <poll.h>

namespace qs480::tools {
namespace {

// Indexed by socket position, in the same order as the ports array in open.
constexpr Port_Role Roles[3] = {Port_Role::Application, Port_Role::Boot, Port_Role::Boot_Sec};

} // namespace

Gateway_Server::Gateway_Server(Gateway_Device& device, Fault_Options faults)
    : m_device(device), m_faults(faults), m_random(faults.seed)
{
}

// Stops at the first port that fails to bind; sockets opened before it stay open.
bool Gateway_Server::open(std::uint32_t address, Server_Ports wanted, QString* error)
{
    const std::uint16_t ports[3] = {wanted.application, wanted.boot, wanted.bootSec};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!m_sockets[i].open({address, ports[i]}, error))
            return false;
    }
    // Reads back the bound ports, so a wanted port 0 shows the port the system chose.
    m_ports = {m_sockets[0].localPort(), m_sockets[1].localPort(), m_sockets[2].localPort()};
    return true;
}

// A percent of 0 or less returns before drawing, so an unused fault consumes no random numbers.
// Otherwise it draws 0 to 99: percent 30 succeeds on 30 of the 100 values, and 100 or more always
// succeeds.
bool Gateway_Server::chance(int percent)
{
    if (percent <= 0)
        return false;
    return std::uniform_int_distribution<int>(0, 99)(m_random) < percent;
}

void Gateway_Server::run(const std::atomic<bool>& stop)
{
    while (!stop.load()) {
        // 50 ms bounds how long a stop request can go unnoticed.
        int timeout = 50;
        if (!m_pending.empty()) {
            const auto next = std::min_element(m_pending.begin(), m_pending.end(),
                                               [](const Pending& a, const Pending& b) { return a.due < b.due; });
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next->due - Clock::now()).count();
            // Shortened so the earliest pending datagram is not late; one already due gives 0, and
            // poll then returns at once.
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, timeout));
        }
        pollfd fds[3];
        for (std::size_t i = 0; i < 3; ++i)
            fds[i] = {m_sockets[i].descriptor(), POLLIN, 0};
        // On a poll timeout or error, receiving is skipped but due datagrams are still delivered.
        if (::poll(fds, 3, timeout) > 0) {
            for (std::size_t i = 0; i < 3; ++i) {
                if (fds[i].revents & POLLIN)
                    receiveAll(i);
            }
        }
        deliverDue();
    }
}

// Reads until receive returns nothing, so one readiness event drains every queued datagram.
void Gateway_Server::receiveAll(std::size_t socket)
{
    while (auto d = m_sockets[socket].receive(Max_Frame))
        pass(Direction::In, socket, d->from, std::move(d->bytes));
}

// Faults apply in a fixed order: drop, then corrupt, then duplicate. Each copy then decides its
// own delay, so the two copies of a duplicate can arrive at different times, though both carry the
// same corruption.
void Gateway_Server::pass(Direction direction, std::size_t socket, const Endpoint& peer, Bytes bytes)
{
    if (chance(m_faults.dropPercent)) {
        ++m_faultStats.dropped;
        return;
    }
    if (!bytes.empty() && chance(m_faults.corruptPercent)) {
        ++m_faultStats.corrupted;
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(m_random);
        // Flips exactly one bit of one byte.
        bytes[at] ^= static_cast<std::uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(m_random));
    }
    const int copies = chance(m_faults.duplicatePercent) ? 2 : 1;
    if (copies == 2)
        ++m_faultStats.duplicated;
    for (int i = 0; i < copies; ++i) {
        if (chance(m_faults.delayPercent)) {
            ++m_faultStats.delayed;
            // std::max keeps the range valid when delayMaxMs is 0 or negative, giving a 1 ms
            // delay.
            const int ms = std::uniform_int_distribution<int>(1, std::max(1, m_faults.delayMaxMs))(m_random);
            m_pending.push_back({Clock::now() + std::chrono::milliseconds(ms), direction, socket, peer, bytes});
        } else {
            deliver(direction, socket, peer, bytes);
        }
    }
}

// Out datagrams go straight to the socket. In datagrams go to the device, whose reply then faces
// the faults again.
void Gateway_Server::deliver(Direction direction, std::size_t socket, const Endpoint& peer, const Bytes& bytes)
{
    if (direction == Direction::Out) {
        m_sockets[socket].send(peer, bytes);
        return;
    }
    if (std::optional<Bytes> reply = m_device.handle(Roles[socket], bytes))
        pass(Direction::Out, socket, peer, std::move(*reply));
}

// Due entries are moved out before any is delivered, because deliver can append to m_pending
// through pass, which would break this iteration.
void Gateway_Server::deliverDue()
{
    const auto now = Clock::now();
    std::vector<Pending> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // Delivers in due order, so a datagram delayed 5 ms goes out before one delayed 20 ms, even
    // when both fall due in the same pass.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (const Pending& p : due)
        deliver(p.direction, p.socket, p.peer, p.bytes);
}

} // namespace qs480::tools
