// "EtherCAT_Slave.xml" and "EtherCAT_Slave_Group.xml" (the input cut in two at
// fuzz::File_Separator; an empty part is a missing file) as the two editors load,
// check and save them, and through the full bank build. An editor's file saved and
// opened again must save the same bytes, and the banks built must pass the
// decoder's checks.
#include "Bank_Check.h"
#include "editors/UEtherCATSlave.h"
#include "editors/UEtherCATSlave_Group.h"
#include "shell/ProjectXml.h"

using namespace qs480;

namespace {

void slaveEditor(const Project_Files& files)
{
    EtherCATSlave_Tables tables;
    try {
        tables.Load(files.EtherCAT_Slave_File, files.EtherCAT_Slave_Group_File);
    } catch (const XmlError&) {
        return;
    }
    tables.Controllo_dati();
    const QByteArray saved = tables.File_Bytes();
    const QString again = fuzz::scratchPath(QStringLiteral("saved/EtherCAT_Slave.xml"));
    fuzz::writeFile(again, saved);
    EtherCATSlave_Tables reopened;
    reopened.Load(again, files.EtherCAT_Slave_Group_File);
    if (reopened.File_Bytes() != saved)
        fuzz::fail(QStringLiteral("the process data lists change when saved and opened again:\n%1\n%2")
                       .arg(QString::fromUtf8(saved), QString::fromUtf8(reopened.File_Bytes())));
}

void groupEditor(const Project_Files& files)
{
    EtherCATSlave_Group_Tables tables;
    try {
        tables.Load(files.EtherCAT_Slave_Group_File);
    } catch (const XmlError&) {
        return;
    }
    tables.Controllo_dati();
    const QByteArray saved = tables.File_Bytes();
    const QString again = fuzz::scratchPath(QStringLiteral("saved/EtherCAT_Slave_Group.xml"));
    fuzz::writeFile(again, saved);
    EtherCATSlave_Group_Tables reopened;
    reopened.Load(again);
    if (reopened.File_Bytes() != saved)
        fuzz::fail(QStringLiteral("the groups change when saved and opened again:\n%1\n%2")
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
    const std::vector<QByteArray> parts = fuzz::splitInput(data, size, 2);
    fuzz::writeOrRemoveFile(files.EtherCAT_Slave_File, parts[0]);
    fuzz::writeOrRemoveFile(files.EtherCAT_Slave_Group_File, parts[1]);

    slaveEditor(files);
    groupEditor(files);
    try {
        fuzz::requireSoundBanks(Build_Bank_Images(files, QStringLiteral(".")));
    } catch (const ImageError&) {
        // The build ends with its message.
    }
    return 0;
}
