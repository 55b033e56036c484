// The settings file "Zaroravevo.xml" through the whole start-up without windows
// (folders, settings, language, remembered project). The project it reopens must be
// a folder directly inside PROJECTS, whatever name the file remembers; and what the
// start-up read must come back unchanged from the settings file written at close.
#include <QFileInfo>

#include "Fuzz_Support.h"
#include "shell/UComon.h"
#include "text/ULanguage.h"

using namespace qs480;

namespace {

// A carriage return that a file gives as "&#13;" is written back as itself and
// read again as a line feed (XML's end-of-line rule); line ends are compared alike.
QString lineEndsAlike(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString remembered(const Comon& c)
{
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    return lineEndsAlike(QStringLiteral("project \"") + c.Project_Name + QStringLiteral("\", address \"") + c.Device_IP
        + QStringLiteral("\", language \"") + c.Current_Language + QStringLiteral("\", flags ") + flag(c.enable_internet)
        + flag(c.enable_update) + flag(c.enable_jump_field_tables) + flag(c.Double_Click_Auto_Size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    const QString program = fuzz::scratchDir();
    // A program folder with one project and one language besides English.
    QDir(program).mkpath(QStringLiteral("PROJECTS/Demo"));
    QDir(program).mkpath(QStringLiteral("LANGUAGE"));
    fuzz::writeFile(fuzz::scratchPath(QStringLiteral("LANGUAGE/Deutsch.lng")),
                    QByteArray("\xEF\xBB\xBFSTR0 = \xC2\xB6Start\xC2\xB6\n"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString program = fuzz::scratchDir();
    fuzz::writeFile(fuzz::scratchPath(Settings_File_Name), fuzz::bytesOf(data, size));

    Comon c;
    TextTable table;
    Start_Up(c, table, program);

    if (c.projectOpen()) {
        const QFileInfo project(c.Project_Dir);
        if (!project.isDir() || project.canonicalFilePath().isEmpty()
            || QFileInfo(project.canonicalFilePath()).path() != QFileInfo(c.Projects_Dir).canonicalFilePath())
            fuzz::fail(QStringLiteral("the remembered project \"%1\" opens %2, not a folder inside %3")
                           .arg(c.Project_Name, c.Project_Dir, c.Projects_Dir));
    }
    std::array<QString, 4> octets;
    Split_IP_Address(c.Device_IP, octets);

    // Closing writes the settings file; the next start must read the same values.
    Save_Setting(c);
    Comon again;
    again.Program_Dir = program;
    Load_Setting(again);
    if (remembered(again) != remembered(c))
        fuzz::fail(QStringLiteral("the settings file written at close holds %1, the start-up read %2")
                       .arg(remembered(again), remembered(c)));
    return 0;
}
