// The images a build made, read back by the bank decoder: the compiler must never
// write a bank that the decoder finds unsound.
#pragma once

#include <span>

#include "Fuzz_Support.h"
#include "image/Bank_Decoder.h"
#include "image/USaveBincc.h"

namespace qs480::fuzz {

inline void requireSoundBanks(const Bank_Images& images)
{
    for (int bank = 1; bank <= 3; ++bank) {
        const QByteArray& image = images.bank[static_cast<std::size_t>(bank - 1)];
        const Bank_Report report =
            Decode_Bank(bank, std::span(reinterpret_cast<const std::uint8_t*>(image.constData()),
                                        static_cast<std::size_t>(image.size())));
        if (!report.ok())
            fail(QStringLiteral("bank %1 as built fails its checks: %2\n%3")
                     .arg(bank)
                     .arg(report.failures.join(QStringLiteral("; ")), report.text()));
    }
}

} // namespace qs480::fuzz
