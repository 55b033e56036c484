/*
 * The updater's request and reply client over one UDP socket. Every request is a Frame stamped
 * with the current session and the next value of m_seq, which call and pipeline both advance.
 * replyFrom filters incoming datagrams and counts the rejects in m_stats, and toReply splits the
 * status byte from the data. call repeats one request with a fixed time-out. pipeline keeps
 * several requests in flight and retransmits each one on an adaptive time-out from timeout, fed by
 * sample, or after three later requests are answered. Every wait lasts at most 50 ms, so a cancel
 * flag set by another thread is seen.
 */
#include "protocol/Transfer_Client.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "protocol/Gateway_Device.h"

namespace qs480::tools {
namespace {

// Rounds up to whole milliseconds so a wait does not end just before the deadline: 1,200 µs left
// gives 2 ms. A deadline already passed gives 0.
int millisecondsUntil(std::chrono::steady_clock::time_point t, int cap)
{
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(t - std::chrono::steady_clock::now()).count();
    if (left <= 0)
        return 0;
    return static_cast<int>(std::min<long long>((left + 999) / 1000, cap));
}

// An empty payload has no status byte and counts as Bad_Request. Otherwise the first byte is the
// status and the rest is the data.
Reply toReply(const Frame& f)
{
    Reply r;
    if (f.payload.empty()) {
        r.status = Status::Bad_Request;
        return r;
    }
    r.status = static_cast<Status>(f.payload[0]);
    r.data.assign(f.payload.begin() + 1, f.payload.end());
    return r;
}

} // namespace

// A session is chosen at construction, so the first request never carries session 0.
Transfer_Client::Transfer_Client() { newSession(); }

bool Transfer_Client::open(QString* error) { return m_socket.open({0, 0}, error); }

// The loop rejects 0 and the current id, so the new session always differs from the old one. m_seq
// restarts, so the first request of a session has sequence 1.
void Transfer_Client::newSession()
{
    std::random_device device;
    std::uint32_t s = 0;
    while (s == 0 || s == m_session)
        s = device();
    m_session = s;
    m_seq = 0;
}

// Undecodable bytes count as discarded. A frame from another endpoint, a request frame, or a frame
// of another session counts as ignored.
std::optional<Frame> Transfer_Client::replyFrom(const Datagram& d, const Endpoint& to)
{
    std::optional<Frame> f = decodeFrame(d.bytes);
    if (!f) {
        ++m_stats.discarded;
        return std::nullopt;
    }
    if (!(d.from == to) || !f->isReply() || f->session != m_session) {
        ++m_stats.ignored;
        return std::nullopt;
    }
    return f;
}

std::optional<Reply> Transfer_Client::call(const Endpoint& to, Op op, const Bytes& payload, Attempts attempts)
{
    Frame request;
    request.kind = static_cast<std::uint8_t>(op);
    request.session = m_session;
    request.seq = ++m_seq;
    request.payload = payload;
    // Encoded once: every try resends the same bytes with the same sequence number, so a late
    // reply to an earlier try is still accepted.
    const Bytes bytes = encodeFrame(request);
    for (int attempt = 0; attempt < attempts.tries; ++attempt) {
        if (cancelled())
            return std::nullopt;
        m_socket.send(to, bytes);
        ++m_stats.sent;
        if (attempt > 0)
            ++m_stats.resent;
        const auto deadline = Clock::now() + std::chrono::milliseconds(attempts.timeoutMs);
        while (Clock::now() < deadline && !cancelled()) {
            // Waits at most 50 ms at a time, then checks the deadline and the cancel flag again.
            if (!m_socket.waitReadable(millisecondsUntil(deadline, 50)))
                continue;
            while (auto d = m_socket.receive(Max_Frame)) {
                const std::optional<Frame> f = replyFrom(*d, to);
                if (!f)
                    continue;
                // Anything else is a stale reply to an earlier request and is counted as ignored.
                if (f->seq == request.seq && f->op() == op)
                    return toReply(*f);
                ++m_stats.ignored;
            }
        }
    }
    // Also reached at once when tries is 0 or less, without sending anything.
    return std::nullopt;
}

// Without a round-trip sample the base is 200 ms, so tries 1, 2 and 3 wait 200, 400 and 800 ms,
// and try 4 waits 1,000 instead of 1,600 because of the cap. With srtt 2,000 µs and rttvar 500 µs,
// the base of 4,000 µs is raised to the 10 ms minimum.
std::chrono::microseconds Transfer_Client::timeout(int tries) const
{
    double base = Initial_Timeout_Ms * 1000.0;
    if (m_haveRtt)
        base = std::clamp(m_srtt + 4 * m_rttvar, Min_Timeout_Ms * 1000.0, Max_Timeout_Ms * 1000.0);
    const double backedOff = std::min(base * std::pow(2.0, tries - 1), Max_Timeout_Ms * 1000.0);
    return std::chrono::microseconds(static_cast<long long>(backedOff));
}

void Transfer_Client::sample(std::chrono::microseconds rtt)
{
    // The smoothed round trip and its variation, as TCP keeps them (RFC 6298).
    const double r = static_cast<double>(rtt.count());
    // The first sample sets srtt to r and rttvar to r / 2.
    if (!m_haveRtt) {
        m_srtt = r;
        m_rttvar = r / 2;
        m_haveRtt = true;
        return;
    }
    m_rttvar = 0.75 * m_rttvar + 0.25 * std::abs(m_srtt - r);
    m_srtt = 0.875 * m_srtt + 0.125 * r;
}

// inFlight is keyed by sequence number, which only grows, so begin() is always the oldest request
// still unanswered.
Transfer_Client::Pipeline_End Transfer_Client::pipeline(const Endpoint& to, std::size_t count, std::size_t window,
                                                        const std::function<Request(std::size_t)>& make,
                                                        const std::function<bool(std::size_t, const Reply&)>& accept)
{
    struct Slot {
        std::size_t index = 0;
        Op op = Op::Hello;
        Bytes bytes;
        Clock::time_point sentAt;
        int tries = 0;
        std::uint64_t order = 0;  // when it was last sent, counting every transmission
        int overtaken = 0;        // replies to requests sent after it, since then
        bool resent = false;
    };
    std::map<std::uint32_t, Slot> inFlight;  // by sequence number
    std::uint64_t order = 0;
    std::size_t next = 0;
    std::size_t done = 0;
    // A window of 0 is treated as 1.
    window = std::max<std::size_t>(window, 1);

    // Each transmission gets a new order and resets overtaken, so the loss detection below counts
    // only from the latest send. A slot sent again is marked resent.
    const auto transmit = [&](Slot& s) {
        m_socket.send(to, s.bytes);
        ++m_stats.sent;
        if (s.tries > 0) {
            ++m_stats.resent;
            s.resent = true;
        }
        ++s.tries;
        s.sentAt = Clock::now();
        s.order = ++order;
        s.overtaken = 0;
    };

    while (done < count) {
        if (cancelled())
            return {Stop::Cancelled, next, Status::Ok};
        // Fill the window, keeping every sequence number in flight well inside the
        // range the boot loader still answers.
        while (inFlight.size() < window && next < count &&
               (inFlight.empty() || m_seq + 1 - inFlight.begin()->first < Replay_Window / 2)) {
            // make is called exactly once for each index, in increasing order.
            Request r = make(next);
            Frame f;
            f.kind = static_cast<std::uint8_t>(r.op);
            f.session = m_session;
            f.seq = ++m_seq;
            f.payload = std::move(r.payload);
            Slot& s = inFlight[f.seq];
            s.index = next++;
            s.op = r.op;
            s.bytes = encodeFrame(f);
            transmit(s);
        }

        // The next wait ends at the earliest time-out in flight, at most 50 ms ahead; with nothing
        // in flight the maximum time point gives the 50 ms cap.
        Clock::time_point earliest = Clock::time_point::max();
        for (const auto& [seq, s] : inFlight)
            earliest = std::min(earliest, s.sentAt + timeout(s.tries));
        if (m_socket.waitReadable(millisecondsUntil(earliest, 50))) {
            while (auto d = m_socket.receive(Max_Frame)) {
                const std::optional<Frame> f = replyFrom(*d, to);
                if (!f)
                    continue;
                const auto it = inFlight.find(f->seq);
                if (it == inFlight.end() || it->second.op != f->op()) {
                    ++m_stats.ignored;  // a duplicate, or the reply to a request already answered
                    continue;
                }
                const Slot& s = it->second;
                // A reply to a resent request could answer any of its transmissions, so only
                // replies to a single transmission feed the estimate.
                if (!s.resent)
                    sample(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - s.sentAt));
                const Reply reply = toReply(*f);
                // Any status other than Ok ends the run at once, and the requests still in flight
                // are left unanswered.
                if (reply.status != Status::Ok)
                    return {Stop::Refused, s.index, reply.status};
                if (!accept(s.index, reply))
                    return {Stop::Rejected, s.index, Status::Ok};
                // The order is copied before erase, because s refers to the slot being removed.
                const std::uint64_t answered = s.order;
                inFlight.erase(it);
                ++done;
                // Three later requests answered first: this one or its reply was lost.
                for (auto& [seq, other] : inFlight) {
                    // Only slots last sent before the answered one count. If A has order 1 and B,
                    // C and D (orders 2 to 4) are answered, A reaches 3 and is resent at once. The
                    // test is == 3, so it fires once per transmission.
                    if (other.order < answered && ++other.overtaken == 3) {
                        if (other.tries >= Max_Tries)
                            return {Stop::No_Reply, other.index, Status::Ok};
                        transmit(other);
                    }
                }
            }
        }
        // Time-outs are checked after the replies, so a request answered in this pass is not
        // resent.
        const auto now = Clock::now();
        for (auto& [seq, s] : inFlight) {
            if (now < s.sentAt + timeout(s.tries))
                continue;
            // After Max_Tries (10) transmissions of one request, the whole run ends with No_Reply.
            if (s.tries >= Max_Tries)
                return {Stop::No_Reply, s.index, Status::Ok};
            transmit(s);
        }
    }
    // Done, with index 0.
    return {};
}

} // namespace qs480::tools
