// The updater's side of the update protocol: requests and their replies over one
// UDP socket, with retransmission. A single request (call) is sent again after a
// fixed time-out; a run of requests (pipeline) keeps up to a window of them in
// flight, retransmits each one after an adaptive time-out that doubles with every
// try, or at once when three requests sent after it have been answered (it or its
// reply was lost), and gives up after Max_Tries transmissions of one request.
//
// A reply counts only when it is a well-formed frame from the address asked, of
// this session, with the sequence number and operation of a request in flight;
// everything else (corrupted, duplicated, late) is discarded.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "protocol/Frame.h"
#include "protocol/UdpSocket.h"

namespace qs480::tools {

struct Reply {
    Status status = Status::Ok;
    Bytes data;  // the payload after the status byte
};

struct Attempts {
    int tries = 1;
    int timeoutMs = 250;
};

struct Transfer_Stats {
    std::uint64_t sent = 0;
    std::uint64_t resent = 0;
    std::uint64_t discarded = 0;  // not a frame
    std::uint64_t ignored = 0;    // a frame, but no request waits for it
};

class Transfer_Client {
public:
    static constexpr int Max_Tries = 10;
    static constexpr int Min_Timeout_Ms = 10;
    static constexpr int Max_Timeout_Ms = 1000;
    static constexpr int Initial_Timeout_Ms = 200;

    Transfer_Client();

    // Opens the socket on any local port; false with the reason in `error`.
    bool open(QString* error);

    std::uint32_t session() const { return m_session; }
    // A fresh random session id: the boot loader forgets everything of the old one.
    void newSession();

    // Set by another thread to end the transfer; every wait checks it.
    void setCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    // One request; std::nullopt when no reply came within the attempts (or cancelled).
    std::optional<Reply> call(const Endpoint& to, Op op, const Bytes& payload, Attempts attempts);

    struct Request {
        Op op;
        Bytes payload;
    };
    enum class Stop { Done, No_Reply, Refused, Rejected, Cancelled };
    struct Pipeline_End {
        Stop stop = Stop::Done;
        std::size_t index = 0;          // the request that ended the run
        Status status = Status::Ok;     // for Refused
    };
    // Requests 0 to count - 1, made by `make`, at most `window` in flight. Each reply
    // with status Ok goes to `accept`, in the order the replies arrive; false from it
    // ends the run (Rejected). A reply with another status ends it (Refused).
    Pipeline_End pipeline(const Endpoint& to, std::size_t count, std::size_t window,
                          const std::function<Request(std::size_t)>& make,
                          const std::function<bool(std::size_t, const Reply&)>& accept);

    const Transfer_Stats& stats() const { return m_stats; }

private:
    using Clock = std::chrono::steady_clock;

    std::optional<Frame> replyFrom(const Datagram& d, const Endpoint& to);
    std::chrono::microseconds timeout(int tries) const;
    void sample(std::chrono::microseconds rtt);

    UdpSocket m_socket;
    std::uint32_t m_session = 0;
    std::uint32_t m_seq = 0;
    const std::atomic<bool>* m_cancel = nullptr;
    Transfer_Stats m_stats;
    // Round-trip estimate of the pipeline, in microseconds.
    bool m_haveRtt = false;
    double m_srtt = 0;
    double m_rttvar = 0;
};

} // namespace qs480::tools
