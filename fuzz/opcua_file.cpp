// "OPC_UA_Server.xml" as its editor loads, checks and saves it, and through the
// full bank build. The file saved and opened again must save the same bytes, and
// the banks built must pass the decoder's checks.
#include "Bank_Check.h"
#include "editors/UOPC_UA_Server_Access.h"
#include "shell/ProjectXml.h"

using namespace qs480;

namespace {

void editor(const Project_Files& files)
{
    OPC_UA_Server_Table table;
    try {
        table.Load(files.OPC_UA_Server_File);
    } catch (const XmlError&) {
        return;
    }
    table.Controllo_dati();
    const QByteArray saved = table.File_Bytes();
    const QString again = fuzz::scratchPath(QStringLiteral("saved/OPC_UA_Server.xml"));
    fuzz::writeFile(again, saved);
    OPC_UA_Server_Table reopened;
    reopened.Load(again);
    if (reopened.File_Bytes() != saved)
        fuzz::fail(QStringLiteral("the server variables change when saved and opened again:\n%1\n%2")
                       .arg(QString::fromUtf8(saved), QString::fromUtf8(reopened.File_Bytes())));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    QDir(fuzz::scratchDir()).mkpath(QStringLiteral("saved"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Project_Files files = Project_Files::In_Folder(fuzz::scratchDir());
    fuzz::writeFile(files.OPC_UA_Server_File, fuzz::bytesOf(data, size));

    editor(files);
    try {
        fuzz::requireSoundBanks(Build_Bank_Images(files, QStringLiteral(".")));
    } catch (const ImageError&) {
        // The build ends with its message.
    }
    return 0;
}
