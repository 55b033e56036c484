/*
 * Simulates the gateway's answers to update-protocol datagrams. handle decodes each datagram,
 * drops non-frames and replies, and routes the frame by port to application or bootLoader. Each
 * side first looks for a reply kept for the same session and sequence number, so a repeat gets the
 * identical answer without running again. The boot loader needs a Connect with the matching
 * protection code before memory operations, which execute hands to the erase, write, read, store,
 * signature and internal-data handlers. Each handler returns an Outcome that becomes the reply.
 * m_mode decides which side answers: Go_To_Boot and goToApplication switch it and clear
 * m_connected.
 */
#include "protocol/Gateway_Device.h"

#include <algorithm>
#include <stdexcept>

#include <QDir>

#include "protocol/Crc32.h"
#include "shell/AtomicFile.h"

namespace qs480::tools {
namespace {

constexpr const char* Identification = "QS480 gateway simulator";
// The application keeps at most this many replies; the oldest is dropped first.
constexpr std::size_t Kept_Application_Replies = 16;

QString hex(std::uint32_t v, int digits = 5)
{
    // Uppercase digits padded to `digits`: 0x1F gives "0x0001F". Longer values are not cut.
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

Bytes replyBytes(const Frame& request, Status status, std::span<const std::uint8_t> data)
{
    Frame r;
    // The reply echoes kind (with the reply flag), session and sequence number so the sender can
    // match it; its payload is the status byte followed by `data`.
    r.kind = static_cast<std::uint8_t>(request.kind | Reply_Flag);
    r.session = request.session;
    r.seq = request.seq;
    r.payload = PayloadWriter().u8(static_cast<std::uint8_t>(status)).bytes(data).take();
    return encodeFrame(r);
}

Bytes helloData(Gateway_Mode mode)
{
    // The mode byte followed by the identification text, without a terminating zero.
    const std::string_view id = Identification;
    return PayloadWriter()
        .u8(static_cast<std::uint8_t>(mode))
        .bytes({reinterpret_cast<const std::uint8_t*>(id.data()), id.size()})
        .take();
}

} // namespace

Gateway_Device::Gateway_Device(Gateway_Options options)
    : m_options(std::move(options)),
      m_mode(m_options.startInBootLoader ? Gateway_Mode::Boot_Loader : Gateway_Mode::Application)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_options.memoryDir))
        throw std::runtime_error(QStringLiteral("cannot create the memory folder %1").arg(m_options.memoryDir).toStdString());
    m_memory.load(m_options.memoryDir);
    // The protection word is the boot loader's own; it is placed at every start.
    Memory_Region* system = m_memory.find(Configuration_Memory, Protection_Address, 4);
    // Encoded little-endian, the same way connect() later encodes the offered code for comparison.
    const Bytes code = PayloadWriter().u32(m_options.protectionCode).take();
    const auto stored = m_memory.read(*system, Protection_Address, 4);
    // Rewritten only when the region's extent is below four bytes or the stored word differs, so
    // an unchanged word is not written again.
    if (system->extent < 4 || !std::equal(code.begin(), code.end(), stored.begin()))
        m_memory.write(*system, Protection_Address, code);
}

void Gateway_Device::report(const QString& line)
{
    if (onReport)
        onReport(line);
}

bool Gateway_Device::save()
{
    try {
        m_memory.save(m_options.memoryDir);
        return true;
    } catch (const FileError& e) {
        report(QStringLiteral("cannot store the memory: ") + e.message());
        return false;
    }
}

std::optional<Bytes> Gateway_Device::handle(Port_Role role, std::span<const std::uint8_t> datagram)
{
    // Counted before decoding, so discarded datagrams are included.
    ++m_stats.received;
    const std::optional<Frame> f = decodeFrame(datagram);
    // Frames carrying the reply flag are dropped too, so a reply that comes back is never
    // executed.
    if (!f || f->isReply()) {
        ++m_stats.discarded;
        return std::nullopt;
    }
    return role == Port_Role::Application ? application(*f) : bootLoader(*f);
}

std::optional<Bytes> Gateway_Device::application(const Frame& f)
{
    // Session in the high 32 bits, sequence number in the low: session 0x10, seq 3 gives
    // 0x0000001000000003.
    const std::uint64_t key = std::uint64_t{f.session} << 32 | f.seq;
    // Searched before the mode check, so a repeated Go_To_Boot still gets its reply after the
    // application has stopped.
    for (const auto& [k, kept] : m_appReplies) {
        if (k == key) {
            ++m_stats.repeated;
            return kept;
        }
    }
    if (m_mode != Gateway_Mode::Application) {
        ++m_stats.ignored;  // the application does not run
        return std::nullopt;
    }
    // Unknown operations count as executed as well, and their Bad_Request reply is kept like any
    // other.
    ++m_stats.executed;
    Bytes out;
    switch (f.op()) {
    case Op::Hello:
        out = replyBytes(f, Status::Ok, helloData(Gateway_Mode::Application));
        break;
    case Op::Go_To_Boot:
        out = replyBytes(f, Status::Ok, {});
        m_mode = Gateway_Mode::Boot_Loader;
        // A later boot-loader session must Connect again.
        m_connected = false;
        report(QStringLiteral("application: restarting into the boot loader"));
        break;
    default:
        out = replyBytes(f, Status::Bad_Request, {});
        break;
    }
    m_appReplies.emplace_back(key, out);
    // After the emplace there may be 17 entries; dropping the front brings the count back to 16.
    if (m_appReplies.size() > Kept_Application_Replies)
        m_appReplies.pop_front();
    return out;
}

std::optional<Bytes> Gateway_Device::bootLoader(const Frame& f)
{
    // A repeated request of the current (or just ended) session: the kept reply.
    if (m_session != 0 && f.session == m_session) {
        const auto kept = m_replies.find(f.seq);
        if (kept != m_replies.end()) {
            ++m_stats.repeated;
            return kept->second;
        }
    }
    if (m_mode != Gateway_Mode::Boot_Loader) {
        ++m_stats.ignored;  // the boot loader does not run
        return std::nullopt;
    }
    // Hello and Go_To_Boot need no session and their replies are not kept; Connect manages the
    // session itself.
    switch (f.op()) {
    case Op::Hello:
        ++m_stats.executed;
        return replyBytes(f, Status::Ok, helloData(Gateway_Mode::Boot_Loader));
    case Op::Go_To_Boot:
        ++m_stats.executed;
        return replyBytes(f, Status::Ok, {});
    case Op::Connect:
        return connect(f);
    default:
        break;
    }
    // Every other operation needs an open session under this same session id.
    if (!m_connected || f.session != m_session) {
        ++m_stats.executed;
        return replyBytes(f, Status::Not_Connected, {});
    }
    // With m_newest 300, sequence numbers 44 and below are ignored. The first test keeps the
    // unsigned subtraction from wrapping. Numbers above m_newest are executed.
    if (m_newest >= Replay_Window && f.seq <= m_newest - Replay_Window) {
        ++m_stats.ignored;  // long answered: a late copy
        return std::nullopt;
    }
    ++m_stats.executed;
    const Outcome outcome = execute(f);
    Bytes out = replyBytes(f, outcome.status, outcome.data);
    m_replies[f.seq] = out;
    m_newest = std::max(m_newest, f.seq);
    // Prunes at the same bound the check above ignores, so a pruned sequence number is never
    // executed again: with m_newest 300, keys up to 44 go.
    while (!m_replies.empty() && m_newest >= Replay_Window && m_replies.begin()->first <= m_newest - Replay_Window)
        m_replies.erase(m_replies.begin());
    return out;
}

Bytes Gateway_Device::connect(const Frame& f)
{
    // Counted even when the payload turns out malformed.
    ++m_stats.executed;
    PayloadReader in(f.payload);
    const std::uint32_t address = in.u32();
    const std::uint32_t code = in.u32();
    // A malformed Connect changes no session state and its reply is not kept.
    if (!in.ok())
        return replyBytes(f, Status::Bad_Request, {});
    // Two 16-bit values: the largest block and the window the boot loader accepts.
    const Bytes offer = PayloadWriter().u16(Gateway_Max_Block).u16(Gateway_Max_Window).take();
    // A Connect under a new sequence number in the open session gets the offer again and keeps the
    // stored replies.
    if (m_connected && f.session == m_session)
        return replyBytes(f, Status::Ok, offer);  // the open session asks again

    // A new session: whatever the previous one kept is forgotten.
    m_session = f.session;
    m_replies.clear();
    // The replay window counts from the Connect's own sequence number.
    m_newest = f.seq;
    // A refused Connect still ends the previous session: its replies are gone and nothing is
    // connected.
    m_connected = false;
    Status status = Status::Protection_Refused;
    // The code is compared at whatever configuration address the client names; an address no
    // region holds gives Protection_Refused, not Out_Of_Range.
    if (const Memory_Region* r = m_memory.find(Configuration_Memory, address, 4)) {
        const Bytes want = PayloadWriter().u32(code).take();
        const auto stored = m_memory.read(*r, address, 4);
        if (std::equal(want.begin(), want.end(), stored.begin()))
            status = Status::Ok;
    }
    Bytes out;
    if (status == Status::Ok) {
        m_connected = true;
        report(QStringLiteral("boot loader: session %1 opened").arg(hex(f.session, 8)));
        out = replyBytes(f, Status::Ok, offer);
    } else {
        report(QStringLiteral("boot loader: protection code %1 at %2 refused").arg(hex(code, 3), hex(address)));
        out = replyBytes(f, status, {});
    }
    // Kept whether accepted or refused, so a repeated Connect gets the same answer.
    m_replies[f.seq] = out;
    return out;
}

Gateway_Device::Outcome Gateway_Device::execute(const Frame& f)
{
    PayloadReader in(f.payload);
    switch (f.op()) {
    case Op::Erase: return erase(in);
    case Op::Write: return write(in);
    case Op::Read: return read(in);
    case Op::Sync: return {save() ? Status::Ok : Status::Store_Failed, {}};
    case Op::Write_Css: return writeCss(in);
    case Op::Write_Internal_Data: return writeInternalData(in);
    case Op::Go_To_App: return goToApplication();
    default: return {Status::Bad_Request, {}};
    }
}

Memory_Region* Gateway_Device::regionFor(std::uint8_t memoryType, std::uint8_t bankType, std::uint32_t address,
                                         std::size_t length, Status& refusal)
{
    // The memory type must be 0, and the bank type must belong to at least one region.
    const bool knownBank = std::ranges::any_of(m_memory.regions(), [&](const Memory_Region& r) { return r.bankType == bankType; });
    if (memoryType != 0 || !knownBank) {
        refusal = Status::Unknown_Memory;
        return nullptr;
    }
    // A known bank with no region holding the range is refused with Out_Of_Range.
    Memory_Region* r = m_memory.find(bankType, address, length);
    if (!r)
        refusal = Status::Out_Of_Range;
    return r;
}

Memory_Region* Gateway_Device::systemRegionFor(std::uint32_t address, std::size_t length, Status& refusal)
{
    Memory_Region* r = m_memory.find(Configuration_Memory, address, length);
    // Of the configuration regions, only the one named "system" may be written by these requests.
    if (!r || r->name != QLatin1String("system")) {
        refusal = Status::Out_Of_Range;
        return nullptr;
    }
    // Any range starting below the end of the protection word is refused: with the word at A,
    // address A+2 is refused and A+4 allowed.
    if (address < Protection_Address + 4) {
        refusal = Status::Read_Only;  // the protection word
        return nullptr;
    }
    return r;
}

Gateway_Device::Outcome Gateway_Device::erase(PayloadReader& in)
{
    const std::uint8_t memoryType = in.u8();
    const std::uint8_t bankType = in.u8();
    // The length field is skipped. The region holding `address` is found with length 1 and then
    // erased as a whole.
    in.u16();
    const std::uint32_t address = in.u32();
    if (!in.ok())
        return {Status::Bad_Request, {}};
    Status refusal = Status::Ok;
    Memory_Region* r = regionFor(memoryType, bankType, address, 1, refusal);
    if (!r)
        return {refusal, {}};
    if (!r->writable)
        return {Status::Read_Only, {}};
    m_memory.erase(*r);
    report(QStringLiteral("boot loader: erased %1 (%2, %3 bytes)").arg(r->name, hex(r->start)).arg(r->size()));
    return {};
}

Gateway_Device::Outcome Gateway_Device::write(PayloadReader& in)
{
    const std::uint8_t memoryType = in.u8();
    const std::uint8_t bankType = in.u8();
    const std::uint16_t length = in.u16();
    const std::uint32_t address = in.u32();
    const auto data = in.rest();
    // The length must equal the data that follows and stay within the offered block: length 16
    // with 15 data bytes is Bad_Request.
    if (!in.ok() || length == 0 || length > Gateway_Max_Block || data.size() != length)
        return {Status::Bad_Request, {}};
    Status refusal = Status::Ok;
    Memory_Region* r = regionFor(memoryType, bankType, address, length, refusal);
    if (!r)
        return {refusal, {}};
    if (!r->writable)
        return {Status::Read_Only, {}};
    m_memory.write(*r, address, data);
    m_stats.written += length;
    return {};
}

Gateway_Device::Outcome Gateway_Device::read(PayloadReader& in)
{
    const std::uint8_t memoryType = in.u8();
    const std::uint8_t bankType = in.u8();
    const std::uint16_t length = in.u16();
    const std::uint32_t address = in.u32();
    if (!in.ok() || length == 0 || length > Gateway_Max_Block)
        return {Status::Bad_Request, {}};
    Status refusal = Status::Ok;
    const Memory_Region* r = regionFor(memoryType, bankType, address, length, refusal);
    // No writable check here, so read-only regions can be read.
    if (!r)
        return {refusal, {}};
    const auto bytes = m_memory.read(*r, address, length);
    return {Status::Ok, Bytes(bytes.begin(), bytes.end())};
}

bool Gateway_Device::firmwareMatchesSignature(const Css_Record& css, QString* why) const
{
    const Memory_Region* program = nullptr;
    // The loop does not stop, so when several program regions hold the range the last one is used.
    for (const Memory_Region& r : m_memory.regions()) {
        if (r.bankType == Program_Memory && r.holds(css.start, css.length))
            program = &r;
    }
    // `why` must not be null. An empty range is refused as well.
    if (!program || css.length == 0) {
        *why = QStringLiteral("the signature names %1 bytes at %2, outside the program memory").arg(css.length).arg(hex(css.start));
        return false;
    }
    // The CRC runs over exactly css.length bytes from css.start.
    const std::uint32_t crc = crc32(m_memory.read(*program, css.start, css.length));
    if (crc != css.crc) {
        *why = QStringLiteral("the firmware's CRC-32 is %1, its signature says %2").arg(hex(crc, 8), hex(css.crc, 8));
        return false;
    }
    return true;
}

Gateway_Device::Outcome Gateway_Device::writeCss(PayloadReader& in)
{
    Css_Record css;
    css.command = in.u8();
    // The second byte and the 16-bit field are skipped.
    in.u8();
    in.u16();
    const std::uint32_t address = in.u32();
    css.start = in.u32();
    css.length = in.u32();
    css.crc = in.u32();
    if (!in.ok())
        return {Status::Bad_Request, {}};
    if (css.command != Css_Command_Store)
        return {Status::Unknown_Command, {}};
    Status refusal = Status::Ok;
    // The Css_Record_Size-byte record must lie in the system region, past the protection word.
    Memory_Region* system = systemRegionFor(address, Css_Record_Size, refusal);
    if (!system)
        return {refusal, {}};
    QString why;
    // The signature is stored only when the firmware already in program memory matches it, so the
    // firmware must be written before Write_Css.
    if (!firmwareMatchesSignature(css, &why)) {
        report(QStringLiteral("boot loader: code start signature refused: ") + why);
        return {Status::Firmware_Invalid, {}};
    }
    // The record is encoded from the parsed fields, not copied from the payload.
    m_memory.write(*system, address, encodeCss(css));
    report(QStringLiteral("boot loader: code start signature stored at %1: firmware at %2, %3 bytes, CRC-32 %4")
               .arg(hex(address), hex(css.start))
               .arg(css.length)
               .arg(hex(css.crc, 8)));
    return {};
}

Gateway_Device::Outcome Gateway_Device::writeInternalData(PayloadReader& in)
{
    const std::uint8_t command = in.u8();
    in.u8();
    const std::uint16_t count = in.u16();
    const std::uint32_t address = in.u32();
    const auto data = in.rest();
    // The count must equal the bytes that follow.
    if (!in.ok() || count == 0 || data.size() != count)
        return {Status::Bad_Request, {}};
    if (command != Wid_Command_Write)
        return {Status::Unknown_Command, {}};
    Status refusal = Status::Ok;
    Memory_Region* system = systemRegionFor(address, count, refusal);
    if (!system)
        return {refusal, {}};
    m_memory.write(*system, address, data);
    QStringList shown;
    // Shown as uppercase hex pairs, e.g. "0A FF".
    for (std::uint8_t b : data)
        shown << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    report(QStringLiteral("boot loader: internal data written at %1: %2").arg(hex(address), shown.join(QLatin1Char(' '))));
    return {};
}

Gateway_Device::Outcome Gateway_Device::goToApplication()
{
    const Css_Record css = m_memory.css();
    QString why;
    // Without a stored signature the firmware is not checked and the application is started
    // anyway.
    if (css.command == Css_Command_Store && !firmwareMatchesSignature(css, &why)) {
        report(QStringLiteral("boot loader: the application is not started: ") + why);
        return {Status::Firmware_Invalid, {}};
    }
    // The memory is saved before the switch; when that fails the boot loader keeps running.
    if (!save())
        return {Status::Store_Failed, {}};
    m_mode = Gateway_Mode::Application;
    // m_session and the kept replies stay, so a repeated Go_To_App is still answered from them.
    m_connected = false;
    report(QStringLiteral("boot loader: starting the application"));
    // The callback sees the memory as just saved.
    if (onApplicationStart)
        onApplicationStart(m_memory);
    return {};
}

} // namespace qs480::tools
