/*
 * Picks the workspace folder and fills it. locateWorkspace only decides, from whether the
 * executable's folder is writable and outside the install prefixes. seedWorkspace then acts in
 * installed mode only: it creates the per-user folder, copies the missing shipped files and links
 * the updater, gathering each outcome in Seeding. currentProgramDir and prepareProgramDir apply
 * the same decision to the running executable, and only the second one seeds.
 */
#include "shell/Workspace_Location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shell/AtomicFile.h"
#include "shell/UComon.h"

namespace qs480 {
namespace {

// The shipped folders whose files the per-user folder receives.
const QStringList Shipped_Folders{QStringLiteral("LANGUAGE"), QStringLiteral("MASTER")};

bool startsWithFolder(const QString& path, const QString& prefix)
{
    const QString p = QDir::cleanPath(prefix);
    // Whole path components are matched: "/usr" matches "/usr" and "/usr/lib" but not "/usrx";
    // cleanPath keeps the slash only for "/", hence the endsWith test.
    return path == p || path.startsWith(p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/'));
}

bool isWritableFolder(const QString& dir)
{
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

void copyMissing(const QString& fromDir, const QString& toDir, Seeding& result)
{
    // Only top-level files are taken, so sub-folders are not copied; name order keeps the placed
    // list stable.
    const QFileInfoList files = QDir(fromDir).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    // An empty or missing source folder does not create the target folder.
    if (files.isEmpty())
        return;
    if (!QDir().mkpath(toDir)) {
        result.failed << toDir + QStringLiteral(": the folder cannot be created");
        return;
    }
    for (const QFileInfo& file : files) {
        const QString target = pathJoin(toDir, file.fileName());
        // exists() follows links, so a dangling link reports false; the isSymLink test still
        // counts it as present and leaves it alone.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        QFile source(file.absoluteFilePath());
        if (!source.open(QIODevice::ReadOnly)) {
            result.failed << file.absoluteFilePath() + QStringLiteral(": ") + source.errorString();
            continue;
        }
        try {
            writeFileAtomically(target, source.readAll());
            result.placed << target;
        } catch (const FileError& e) {
            result.failed << e.message();
        }
    }
}

void linkUpdater(const QString& executableDir, const QString& programDir, Seeding& result)
{
    const QString installed = pathJoin(executableDir, Updater_Program_Name);
    if (!QFileInfo(installed).isExecutable())
        return;
    const QString link = pathJoin(programDir, Updater_Program_Name);
    const QFileInfo existing(link);
    if (existing.isSymLink()) {
        // The link already points at this installed updater, so nothing is done.
        if (existing.symLinkTarget() == QFileInfo(installed).absoluteFilePath())
            return;
        // A link pointing elsewhere is removed and made again; if the removal fails, QFile::link
        // fails too and the failure is recorded below.
        QFile::remove(link);
    } else if (existing.exists()) {
        return;  // a program the user placed there
    }
    if (QFile::link(installed, link))
        result.placed << link;
    else
        result.failed << link + QStringLiteral(": the link to the updater cannot be made");
}

} // namespace

Location_Environment Location_Environment::current()
{
    Location_Environment env;
    // $HOME is preferred; QDir::homePath is used only when it is unset or empty.
    env.home = qEnvironmentVariable("HOME");
    if (env.home.isEmpty())
        env.home = QDir::homePath();
    env.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    return env;
}

bool isUnderPrefix(const QString& dir, const QStringList& prefixes)
{
    // Both the cleaned path and the resolved path are tested, so a link under $HOME that points
    // into /opt counts as installed; canonical is empty for a folder that does not exist.
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    for (const QString& prefix : prefixes) {
        if (startsWithFolder(clean, prefix) || (!canonical.isEmpty() && startsWithFolder(canonical, prefix)))
            return true;
    }
    return false;
}

QString perUserProgramDir(const Location_Environment& env)
{
    const QString dataHome = !env.xdgDataHome.isEmpty() && QDir::isAbsolutePath(env.xdgDataHome)
                                 ? env.xdgDataHome
                                 : env.home + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QLatin1Char('/') + Per_User_Folder_Name);
}

Workspace_Location locateWorkspace(const QString& executableDir, const Location_Environment& env)
{
    Workspace_Location where;
    where.executableDir = executableDir;
    // A writable folder under /usr or /opt still gives installed mode, and so does a
    // portable-looking folder that is read-only.
    if (isWritableFolder(executableDir) && !isUnderPrefix(executableDir, env.installPrefixes)) {
        where.mode = Workspace_Mode::Portable;
        where.programDir = executableDir;
    } else {
        where.mode = Workspace_Mode::Installed;
        where.programDir = perUserProgramDir(env);
    }
    return where;
}

Seeding seedWorkspace(const Workspace_Location& where)
{
    Seeding result;
    if (where.mode != Workspace_Mode::Installed)
        return result;
    // mkpath also returns true when the folder already exists, so seeding runs again on each start
    // and adds only what is missing.
    if (!QDir().mkpath(where.programDir)) {
        result.failed << where.programDir + QStringLiteral(": the folder cannot be created");
        return result;
    }
    for (const QString& folder : Shipped_Folders)
        copyMissing(pathJoin(where.executableDir, folder), pathJoin(where.programDir, folder), result);
    linkUpdater(where.executableDir, where.programDir, result);
    return result;
}

QString currentProgramDir()
{
    return locateWorkspace(QCoreApplication::applicationDirPath(), Location_Environment::current()).programDir;
}

QString prepareProgramDir()
{
    const Workspace_Location where =
        locateWorkspace(QCoreApplication::applicationDirPath(), Location_Environment::current());
    seedWorkspace(where);
    return where.programDir;
}

} // namespace qs480
