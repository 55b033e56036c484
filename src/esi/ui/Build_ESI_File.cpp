/*
 * Runs the ESI export of the main window. It first checks that a project is open and gets a path
 * from the dialog function it is given. It then adds ".xml" if needed, asks before replacing an
 * existing file, and loads and writes the file. File, XML and source errors are turned into
 * messages; other exceptions propagate.
 */
#include "esi/ui/Build_ESI_File.h"

#include <memory>

#include <QFileDialog>
#include <QFileInfo>

#include "esi/UEtherCAT_ESI_File.h"
#include "shell/AtomicFile.h"
#include "shell/Messages.h"
#include "shell/ProjectXml.h"
#include "shell/UComon.h"

namespace qs480 {
namespace {

constexpr int Txt_Project_Not_Valid = 18;
constexpr int Txt_File_Exists = 1105;

} // namespace

QFileDialog* Make_SaveESI(QWidget* parent, const QString& folder)
{
    auto* dialog = new QFileDialog(parent, QString(), folder, QStringLiteral("EtherCAT ESI File (*.xml)"));
    dialog->setObjectName(QStringLiteral("SaveESI"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("xml"));
    // Overwrite is confirmed later by Build_ESI_File after With_ESI_Extension, so the question is
    // asked about the final name: "out" is checked as "out.xml".
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    return dialog;
}

QString Run_SaveESI(QWidget* parent, const QString& folder)
{
    // The dialog is deleted when this function returns, even though a parent is set.
    const std::unique_ptr<QFileDialog> dialog(Make_SaveESI(parent, folder));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

QString With_ESI_Extension(const QString& path)
{
    // Examples: "a/out" and "a/out." both become "a/out.xml", "a/out.txt" is unchanged, and an
    // empty path stays empty and means the dialog was cancelled.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path.endsWith(QLatin1Char('.')) ? path + QStringLiteral("xml") : path + QStringLiteral(".xml");
}

void Build_ESI_File(QWidget* parent, Messages& messages, const Save_ESI_Dialog& saveESI)
{
    const Comon& c = comon();
    if (!c.projectOpen()) {
        messages.error(Txt_Project_Not_Valid);
        return;
    }
    const QString path = With_ESI_Extension(saveESI(parent, c.Project_Dir));
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) && !messages.confirm(Txt_File_Exists))
        return;
    try {
        Write_ESI_Text(Load_ESI_Data(c.ParGen_File, c.EtherCAT_Slave_File), path);
    } catch (const FileError& e) {
        messages.error(e.message());
    } catch (const XmlError& e) {
        messages.error(e.message());
    } catch (const ESI_Source_Error& e) {
        messages.error(e.message());
    }
}

} // namespace qs480
