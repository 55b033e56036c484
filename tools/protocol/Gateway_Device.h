// The gateway's side of the update protocol, without sockets: the application that
// answers on the application port and the boot loader that answers on the two boot
// ports, over a Gateway_Memory kept in a folder. The simulator feeds it every
// datagram it receives and sends back the reply it returns.
//
// Robustness: a datagram that is not a well-formed frame (wrong CRC included) is
// discarded without a reply and changes nothing. The boot loader executes each
// sequence number of its session once: a repeated request is answered with the reply
// kept from its first execution, and a request more than Replay_Window numbers
// behind the newest is ignored, so a duplicated or late datagram never writes again.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include <QString>
#include <QStringList>

#include "protocol/Frame.h"
#include "protocol/Gateway_Memory.h"

namespace qs480::tools {

enum class Port_Role { Application, Boot, Boot_Sec };

inline constexpr std::uint32_t Replay_Window = 256;
// What the boot loader offers in its reply to Connect.
inline constexpr std::uint16_t Gateway_Max_Block = Block_Size;
inline constexpr std::uint16_t Gateway_Max_Window = 64;

struct Gateway_Options {
    QString memoryDir;
    std::uint32_t protectionCode = 0;
    bool startInBootLoader = false;
};

struct Gateway_Stats {
    std::uint64_t received = 0;
    std::uint64_t discarded = 0;   // not a frame: corrupted, truncated, foreign
    std::uint64_t repeated = 0;    // answered from the kept reply
    std::uint64_t ignored = 0;     // late, or for the other mode
    std::uint64_t executed = 0;
    std::uint64_t written = 0;     // bytes written by Write requests
};

class Gateway_Device {
public:
    // Loads the memory from `options.memoryDir` (created when missing) and places the
    // protection code; std::runtime_error when the folder cannot be used.
    explicit Gateway_Device(Gateway_Options options);

    // The reply to send back to the datagram's sender, if any.
    std::optional<Bytes> handle(Port_Role role, std::span<const std::uint8_t> datagram);

    Gateway_Mode mode() const { return m_mode; }
    const Gateway_Memory& memory() const { return m_memory; }
    const Gateway_Stats& stats() const { return m_stats; }

    // Stores the changed regions; false (and a report) when that fails.
    bool save();

    // Lines for the console: mode changes, erases, stores, signatures.
    std::function<void(const QString&)> onReport;
    // Called when the application starts after the boot loader handed over.
    std::function<void(const Gateway_Memory&)> onApplicationStart;

private:
    struct Outcome {
        Status status = Status::Ok;
        Bytes data;  // after the status byte
    };

    std::optional<Bytes> application(const Frame& f);
    std::optional<Bytes> bootLoader(const Frame& f);
    Bytes connect(const Frame& f);
    Outcome execute(const Frame& f);
    Outcome erase(PayloadReader& in);
    Outcome write(PayloadReader& in);
    Outcome read(PayloadReader& in);
    Outcome writeCss(PayloadReader& in);
    Outcome writeInternalData(PayloadReader& in);
    Outcome goToApplication();
    // The region for a request, or the status that refuses it.
    Memory_Region* regionFor(std::uint8_t memoryType, std::uint8_t bankType, std::uint32_t address,
                             std::size_t length, Status& refusal);
    Memory_Region* systemRegionFor(std::uint32_t address, std::size_t length, Status& refusal);
    bool firmwareMatchesSignature(const Css_Record& css, QString* why) const;
    void report(const QString& line);

    Gateway_Options m_options;
    Gateway_Memory m_memory;
    Gateway_Mode m_mode;
    Gateway_Stats m_stats;

    // The boot loader's session: its id, and the replies kept by sequence number.
    bool m_connected = false;
    std::uint32_t m_session = 0;
    std::uint32_t m_newest = 0;
    std::map<std::uint32_t, Bytes> m_replies;
    // The application's last replies, by session and sequence number.
    std::deque<std::pair<std::uint64_t, Bytes>> m_appReplies;
};

} // namespace qs480::tools
