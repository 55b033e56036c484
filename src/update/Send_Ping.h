// The reachability check that runs before a device update: ICMP echo requests to
// the typed address, counted as the update window needs them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>

#include <QString>

namespace qs480 {

// The check could not be carried out: the address does not resolve, or no way to
// send an echo request is allowed on this system.
class EchoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One echo request at a time to one IPv4 host.
class Echo_Client {
public:
    virtual ~Echo_Client() = default;
    // Sends one request with `payload` and waits at most `timeout` for our reply.
    // Returns the number of payload bytes the reply carried, 0 when none came.
    virtual int request(std::span<const std::uint8_t> payload, std::chrono::milliseconds timeout) = 0;
};

// The system's echo client for `host` (a dotted address is used directly, any
// other text goes through the platform resolver): an ICMP datagram socket where
// unprivileged echo is allowed, else a raw ICMP socket, else the system's ping
// program. Throws EchoError.
std::unique_ptr<Echo_Client> Make_Echo_Client(const QString& host);

inline constexpr std::chrono::milliseconds Ping_Receive_Timeout{400};
inline constexpr std::chrono::milliseconds Ping_Total_Limit{5000};
inline constexpr const char Ping_Payload[] = "abcdefghijklmnopqrstuvwa";  // 24 bytes sent

enum class Ping_Result { None = 0, Answered = 1, Not_Answered = 2 };

struct Ping_Outcome {
    bool reachable = false;       // true exactly when the last request was answered
    int ping_res = 0;             // 0 no request completed, 1 answered, 2 not answered
    int requests = 0;
};

// The check: requests of 400 ms until two replies are counted or more than 5000 ms
// have passed; between requests `pump` is called in 10 ms steps so the window stays
// responsive. `makeClient` is the echo client factory (the system's by default).
Ping_Outcome Send_Ping(const QString& host, const std::function<void()>& pump = {},
                       const std::function<std::unique_ptr<Echo_Client>(const QString&)>& makeClient = Make_Echo_Client);

} // namespace qs480
