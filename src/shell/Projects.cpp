/*
 * Creates, lists and selects project folders under Projects_Dir, keeping Project_Name, Project_Dir
 * and the per-project file paths in the shared Comon consistent. Each name passes
 * Is_Safe_Project_Name before it is joined to Projects_Dir. Every change of the active project
 * ends with Set_Files, so the file paths follow Project_Dir.
 */
#include "shell/Projects.h"

#include <QDir>
#include <QFileInfo>

#include "shell/UComon.h"

namespace qs480 {

std::optional<int> Create_Project_Folder(Comon& c, const QString& name)
{
    if (name.isEmpty())
        return Text_Project_Name_Empty;
    // A separator, "." or ".." would reach outside PROJECTS or into PROJECTS itself.
    if (!Is_Safe_Project_Name(name))
        return Text_Project_Name_Refused;
    const QString dir = pathJoin(c.Projects_Dir, name);
    // Checking first lets an existing folder report 106, where a failed mkdir alone would give
    // 105.
    if (QFileInfo(dir).isDir())
        return Text_Project_Exists;
    if (!QDir().mkdir(dir))
        return Text_Project_Name_Refused;
    QDir().mkpath(pathJoin(dir, QStringLiteral("bin")));  // a failure here is not reported

    // Comon is only touched after mkdir succeeded, so every error return leaves it as it was.
    c.Project_Name = name;
    c.Project_Dir = dir;
    Set_Files(c);
    return std::nullopt;
}

QStringList Load_Existing_Configuration(const QString& projectsDir)
{
    QStringList SL;
    if (projectsDir.isEmpty())
        return SL;
    const QDir dir(projectsDir);
    // Hidden folders are listed too; only names Is_Safe_Project_Name refuses are dropped.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : names) {
        if (Is_Safe_Project_Name(name))
            SL << name;
    }
    return SL;
}

int Search_Open_Conf(const QStringList& SL, const QString& name)
{
    const QString wanted = name.toUpper();
    for (qsizetype i = 0; i < SL.size(); ++i) {
        if (SL[i].toUpper() == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

QString Active_Project_Folder(const Comon& c)
{
    if (c.Project_Dir.isEmpty() || c.Projects_Dir.isEmpty())
        return {};
    // pathJoin with an empty name gives Projects_Dir plus one separator, so "/w/PROJECTS" and
    // "/w/PROJECTS/Line1" yield "Line1".
    const QString prefix = pathJoin(c.Projects_Dir, QString());
    return c.Project_Dir.startsWith(prefix) ? c.Project_Dir.mid(prefix.size()) : QString();
}

int Preselected_Conf(const QStringList& SL, const QString& activeFolder)
{
    const int found = Search_Open_Conf(SL, activeFolder);
    if (found >= 0)
        return found;
    // For SL = {"A","B"} and "b", the search gives 1; for "C" it falls back to 0.
    return SL.isEmpty() ? -1 : 0;
}

void Set_Active_Project(Comon& c, const QString& name)
{
    c.Project_Name = name;
    c.Project_Dir = Is_Safe_Project_Name(name) ? pathJoin(c.Projects_Dir, name) : QString();
    Set_Files(c);
}

} // namespace qs480
