/*
 * Keeps the simulated gateway's memory as five fixed regions, each a byte vector filled with 0xFF
 * and tagged with a bank type, a start address and a writable flag. Callers first locate a region
 * with find (by bank type and address range) or region (by name), then read, write or erase it
 * through this class. Write and erase keep each region's extent and dirty flag up to date. load
 * fills regions from "<name>.bin" files and clears the dirty flags, and save writes back only
 * dirty regions, each as its written prefix.
 */
#include "protocol/Gateway_Memory.h"

#include <algorithm>
#include <stdexcept>

#include <QDir>
#include <QFile>

#include "image/Image_Common.h"
#include "shell/AtomicFile.h"

namespace qs480::tools {
namespace {

// A new region reads 0xFF throughout, with extent 0 and not dirty, so saving it unchanged writes
// nothing.
Memory_Region makeRegion(const char* name, std::uint8_t bankType, std::uint32_t start, std::uint32_t size, bool writable)
{
    Memory_Region r;
    r.name = QLatin1String(name);
    r.bankType = bankType;
    r.start = start;
    r.bytes.assign(size, 0xFF);
    r.writable = writable;
    return r;
}

// Little-endian: bytes 01 02 03 04 at `at` give 0x04030201. The caller keeps at + 3 inside the
// span.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

} // namespace

Bytes encodeCss(const Css_Record& r)
{
    // The fields take 1 + 1 + 2 + 4 + 4 + 4 = 16 bytes, which is Css_Record_Size, so start, length
    // and crc sit at offsets 4, 8 and 12, where decodeCss reads them.
    return PayloadWriter().u8(r.command).u8(0).u16(0).u32(r.start).u32(r.length).u32(r.crc).take();
}

Css_Record decodeCss(std::span<const std::uint8_t> b)
{
    // A span shorter than 16 bytes gives a record with every field zero instead of reading past
    // its end.
    if (b.size() < Css_Record_Size)
        return {};
    // Bytes 1 to 3 are padding and are not checked.
    return {b[0], le32(b, 4), le32(b, 8), le32(b, 12)};
}

Gateway_Memory::Gateway_Memory()
{
    // 0x200000 bytes is 2 MiB; each region's vector is sized once here and never resized by this
    // class.
    m_regions.push_back(makeRegion("firmware", Program_Memory, Firmware_Address, 0x200000, true));
    m_regions.push_back(makeRegion("bank1", Configuration_Memory, Bank1_Device_Add, 0x800, true));
    // The flag is only stored on the region; write and erase below do not consult it.
    m_regions.push_back(makeRegion("system", Configuration_Memory, Protection_Address, 0x800, false));
    m_regions.push_back(makeRegion("bank2", Configuration_Memory, Bank2_Device_Add, Image_Buffer_Size, true));
    m_regions.push_back(makeRegion("bank3", Configuration_Memory, Bank3_Device_Add, Image_Buffer_Size, true));
}

// Linear search returning the first match. holds needs the whole range inside the region: for a
// 0x800-byte region, address start + 0x7F0 with length 0x20 fails, since only 0x10 bytes remain.
Memory_Region* Gateway_Memory::find(std::uint8_t bankType, std::uint32_t address, std::size_t length)
{
    for (Memory_Region& r : m_regions) {
        if (r.bankType == bankType && r.holds(address, length))
            return &r;
    }
    return nullptr;
}

// Exact, case-sensitive name match; nullptr when no region has that name.
const Memory_Region* Gateway_Memory::region(const QString& name) const
{
    for (const Memory_Region& r : m_regions) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

// The range must lie inside r, as find ensures. Extent only grows: writing 4 bytes at start + 0x10
// and then 2 at start leaves extent 0x14.
void Gateway_Memory::write(Memory_Region& r, std::uint32_t address, std::span<const std::uint8_t> data)
{
    const std::size_t at = address - r.start;
    std::copy(data.begin(), data.end(), r.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    r.extent = std::max(r.extent, at + data.size());
    r.dirty = true;
}

// Extent 0 makes the next save write an empty file for this region.
void Gateway_Memory::erase(Memory_Region& r)
{
    std::fill(r.bytes.begin(), r.bytes.end(), std::uint8_t{0xFF});
    r.extent = 0;
    r.dirty = true;
}

// A view into the region's own vector, so a later write to r shows through it.
std::span<const std::uint8_t> Gateway_Memory::read(const Memory_Region& r, std::uint32_t address, std::size_t length) const
{
    return std::span(r.bytes).subspan(address - r.start, length);
}

// Decodes the 16 bytes at Css_Address in the region named "system".
Css_Record Gateway_Memory::css() const
{
    const Memory_Region* system = region(QStringLiteral("system"));
    return decodeCss(read(*system, Css_Address, Css_Record_Size));
}

// A missing file leaves its region untouched. A shorter file overwrites only its own length, and
// bytes past it keep their earlier contents. Dirty is cleared because the region now matches the
// disk.
void Gateway_Memory::load(const QString& dir)
{
    for (Memory_Region& r : m_regions) {
        QFile f(QDir(dir).filePath(r.name + QStringLiteral(".bin")));
        if (!f.exists())
            continue;
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()).toStdString());
        const QByteArray bytes = f.readAll();
        if (static_cast<std::size_t>(bytes.size()) > r.bytes.size())
            throw std::runtime_error(QStringLiteral("%1 holds %2 bytes, more than the %3 of its region")
                                         .arg(f.fileName())
                                         .arg(bytes.size())
                                         .arg(r.bytes.size())
                                         .toStdString());
        std::copy(bytes.begin(), bytes.end(), r.bytes.begin());
        r.extent = static_cast<std::size_t>(bytes.size());
        r.dirty = false;
    }
}

// Each file holds only written(), the bytes up to extent. A region's dirty flag is cleared only
// after writeFileAtomically returns, so if it throws, that region and the ones after it stay
// dirty.
void Gateway_Memory::save(const QString& dir)
{
    for (Memory_Region& r : m_regions) {
        if (!r.dirty)
            continue;
        const auto w = r.written();
        writeFileAtomically(QDir(dir).filePath(r.name + QStringLiteral(".bin")),
                            QByteArray(reinterpret_cast<const char*>(w.data()), static_cast<qsizetype>(w.size())));
        r.dirty = false;
    }
}

} // namespace qs480::tools
