// qs480-cli build: compiles a project folder into its three bank files.
#include <QDir>
#include <QFileInfo>

#include "cli/Command.h"
#include "image/USaveBincc.h"

namespace qs480::cli {
namespace {

// Exit status 2 means wrong usage. 1 means a missing folder or a failed build or write. 0 means
// the three bank files were written and their sizes were printed.
int runBuild(const QStringList& args)
{
    if (args.size() != 1) {
        fail(QStringLiteral("build: expected one argument, the project folder"));
        return 2;
    }
    const QString projectDir = QDir::cleanPath(args[0]);
    if (!QFileInfo(projectDir).isDir()) {
        fail(QStringLiteral("build: %1: no such folder").arg(projectDir));
        return 1;
    }
    // Any std::exception from compiling or writing is reported as one line, and nothing goes to
    // standard output.
    try {
        const Bank_Images images = Build_Bank_Images(Project_Files::In_Folder(projectDir));
        Write_Bank_Files(projectDir, images);
        QString text;
        for (int i = 0; i < 3; ++i)
            text += QStringLiteral("bank%1.bin %2 bytes\n").arg(i + 1).arg(images.bank[static_cast<std::size_t>(i)].size());
        out(text);
        return 0;
    } catch (const std::exception& e) {
        fail(QStringLiteral("build: ") + QString::fromStdString(e.what()));
        return 1;
    }
}

// Registers "build" in the shared command table when static objects are initialized.
const Register reg(QStringLiteral("build"), {QStringLiteral("PROJECT_DIR"), runBuild});

} // namespace
} // namespace qs480::cli
