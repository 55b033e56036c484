// qs480-cli esi: the EtherCAT ESI file of a project, written from its parameter
// file and its EtherCAT process data lists. An existing OUT_FILE is replaced.
#include <QFileInfo>

#include "cli/Command.h"
#include "esi/UEtherCAT_ESI_File.h"
#include "shell/AtomicFile.h"
#include "shell/ProjectXml.h"
#include "shell/UComon.h"

namespace qs480::cli {
namespace {

int runEsi(const QStringList& args)
{
    if (args.size() != 2) {
        fail(QStringLiteral("esi: expected PROJECT_DIR OUT_FILE"));
        return 2;
    }
    Comon project;
    project.Project_Dir = args[0];
    if (!QFileInfo(project.Project_Dir).isDir()) {
        fail(QStringLiteral("esi: no project folder \"%1\"").arg(project.Project_Dir));
        return 1;
    }
    Set_Files(project);
    try {
        Write_ESI_Text(Load_ESI_Data(project.ParGen_File, project.EtherCAT_Slave_File), args[1]);
    } catch (const FileError& e) {
        fail(e.message());
        return 1;
    } catch (const XmlError& e) {
        fail(e.message());
        return 1;
    } catch (const ESI_Source_Error& e) {
        fail(e.message());
        return 1;
    }
    return 0;
}

const Register reg(QStringLiteral("esi"), {QStringLiteral("PROJECT_DIR OUT_FILE"), runEsi});

} // namespace
} // namespace qs480::cli
