// "ParGen.xml" as the parameter window reads and checks it and as the image
// compiler reads it into bank 1; the banks built must pass the decoder's checks.
#include "Bank_Check.h"
#include "params/ParGen_File.h"
#include "shell/ProjectXml.h"

using namespace qs480;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    fuzz::scratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Project_Files files = Project_Files::In_Folder(fuzz::scratchDir());
    fuzz::writeFile(files.ParGen_File, fuzz::bytesOf(data, size));

    try {
        const ParGen_Values values = Read_ParGen(files.ParGen_File);
        Controllo_Dati(values);
    } catch (const XmlError&) {
        // Not well-formed: the window reports it.
    }
    try {
        fuzz::requireSoundBanks(Build_Bank_Images(files, QStringLiteral(".")));
    } catch (const ImageError&) {
        // The build ends with its message.
    }
    return 0;
}
