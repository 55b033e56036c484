// Reads a bank image back: every field with its offset, name and value, the texts
// and initial values resolved through their device addresses, and the checks that
// can be made on the bytes alone (bank 1 length and checksum; every address of
// banks 2 and 3 pointing inside the image at a zero-terminated text or a value of
// the right size). This is how an engineer sees what goes into the device.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QString>
#include <QStringList>

namespace qs480 {

struct Bank_Report {
    QStringList lines;     // the listing, one field a line
    QStringList failures;  // the checks that failed, also marked in the listing
    bool ok() const { return failures.isEmpty(); }
    QString text() const { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }
};

// `bank` is 1, 2 or 3.
Bank_Report Decode_Bank(int bank, std::span<const std::uint8_t> image);

// 1, 2 or 3 for a file named "bank1.bin", "bank2.bin" or "bank3.bin".
std::optional<int> Bank_From_File_Name(const QString& path);

} // namespace qs480
