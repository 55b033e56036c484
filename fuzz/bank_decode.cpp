// The bank decoder (qs480-cli decode) on any bytes: the first byte chooses bank 1,
// 2 or 3, the rest is the image. A damaged bank file gives a listing with its
// failed checks, never a fault.
#include <span>

#include "Fuzz_Support.h"
#include "image/Bank_Decoder.h"

using namespace qs480;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int bank = data[0] % 3 + 1;
    const Bank_Report report = Decode_Bank(bank, std::span(data + 1, size - 1));
    report.text();
    return 0;
}
