// Where the workspace is: portable beside the executable, or installed in the
// per-user data folder, seeded from the installed folder; and the configurator's
// core run end to end against an installed folder that must stay untouched.
#include <map>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "image/USaveBincc.h"
#include "shell/Projects.h"
#include "shell/UComon.h"
#include "shell/Workspace_Location.h"
#include "support/Printers.h"
#include "support/Workspace.h"
#include "text/ULanguage.h"
#include "update/Update_Parameters.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::writeFile;

// Every entry below `dir` with its kind, size and content hash: a file written,
// replaced or removed anywhere changes it.
std::map<QString, QByteArray> snapshot(const QString& dir)
{
    // Keys are paths relative to dir, so snapshots taken at different times compare; a link is
    // recorded by its target before isDir is asked, so it is never taken for the folder or file it
    // points to.
    std::map<QString, QByteArray> entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QByteArray state = info.isSymLink() ? "link " + info.symLinkTarget().toUtf8()
                           : info.isDir()   ? QByteArray("dir")
                                            : QCryptographicHash::hash(readFile(info.filePath()), QCryptographicHash::Sha256);
        entries[QDir(dir).relativeFilePath(info.filePath())] = state;
    }
    return entries;
}

// A folder laid out as the package installs the program folder: the shipped
// language files and flags, the firmware and an updater.
class Installed_Folder {
public:
    // m_root is declared before m_dir, so the temporary root exists when m_dir's initializer reads
    // its path; swapping the two declarations would read an unconstructed member.
    Installed_Folder()
        : m_dir(m_root.path() + QStringLiteral("/usr/lib/qs480"))
    {
        // mkpath makes usr/lib/qs480 and each subfolder inside the temporary root in one step.
        QDir().mkpath(m_dir + QStringLiteral("/LANGUAGE"));
        QDir().mkpath(m_dir + QStringLiteral("/MASTER"));
        // Two language tables, of which only Deutsch.lng has an STR18 entry, a flag bitmap, a
        // 4096-byte firmware file and a script that exits 0.
        writeFile(path(QStringLiteral("LANGUAGE/English.lng")), "STR0 = \xC2\xB6" "Begin\xC2\xB6\n");
        writeFile(path(QStringLiteral("LANGUAGE/Deutsch.lng")), "STR0 = \xC2\xB6Start\xC2\xB6\nSTR18 = \xC2\xB6" "Fehler\xC2\xB6\n");
        writeFile(path(QStringLiteral("LANGUAGE/Deutsch.bmp")), QByteArray("BM") + QByteArray(64, '\x11'));
        writeFile(path(QStringLiteral("MASTER/SimQ480.sim")), QByteArray(4096, '\x5A'));
        writeFile(path(QStringLiteral("Ethernet_Update")), "#!/bin/sh\nexit 0\n");
        // Owner read, write and execute plus read and execute for others, so the updater file is
        // executable as an installed program is.
        QFile::setPermissions(path(QStringLiteral("Ethernet_Update")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }
    const QString& dir() const { return m_dir; }
    QString path(const QString& relative) const { return m_dir + QLatin1Char('/') + relative; }
    // The environment of a user whose home is inside the temporary folder, with the
    // temporary /usr counted as an install prefix.
    Location_Environment environment() const
    {
        // The home lies inside the temporary root and only root/usr counts as an install prefix,
        // so m_dir is under a prefix and locateWorkspace reports Installed for it.
        Location_Environment env;
        env.home = m_root.path() + QStringLiteral("/home/engineer");
        env.installPrefixes = {m_root.path() + QStringLiteral("/usr")};
        return env;
    }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QString m_dir;
};

TEST(Workspace_Location, PortableWhenTheFolderIsWritableAndOutsideTheInstallPrefixes)
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + QStringLiteral("/usrlocal/bin"));
    Location_Environment env;
    env.home = tmp.path();
    env.installPrefixes = {tmp.path() + QStringLiteral("/usr")};
    // A name that only begins like a prefix is not under it.
    for (const QString& dir : {tmp.path(), tmp.path() + QStringLiteral("/usrlocal/bin")}) {
        // Both folders are writable and outside tmp/usr, so the workspace is the folder itself:
        // programDir and executableDir both equal it.
        const Workspace_Location where = locateWorkspace(dir, env);
        EXPECT_EQ(where.mode, Workspace_Mode::Portable) << qPrintable(dir);
        EXPECT_EQ(where.programDir, dir);
        EXPECT_EQ(where.executableDir, dir);
    }
}

TEST(Workspace_Location, InstalledUnderAPrefixOrWhereTheFolderCannotBeWritten)
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + QStringLiteral("/usr/lib/qs480"));
    QDir().mkpath(tmp.path() + QStringLiteral("/elsewhere"));
    // The link's own path lies outside the prefix; only its resolved target is under it.
    QFile::link(tmp.path() + QStringLiteral("/usr/lib/qs480"), tmp.path() + QStringLiteral("/elsewhere/qs480"));
    Location_Environment env;
    env.home = tmp.path() + QStringLiteral("/home");
    env.installPrefixes = {tmp.path() + QStringLiteral("/usr"), QStringLiteral("/opt")};
    const QString perUser = tmp.path() + QStringLiteral("/home/.local/share/qs480");
    // Five cases: the prefix itself, a folder under it, the link, /opt/qs480 under the second
    // prefix whether or not it exists, and a folder that does not exist and so cannot be written.
    for (const QString& dir : {tmp.path() + QStringLiteral("/usr"), tmp.path() + QStringLiteral("/usr/lib/qs480"),
                               tmp.path() + QStringLiteral("/elsewhere/qs480"),  // a link into the prefix
                               QStringLiteral("/opt/qs480"), tmp.path() + QStringLiteral("/missing")}) {
        const Workspace_Location where = locateWorkspace(dir, env);
        EXPECT_EQ(where.mode, Workspace_Mode::Installed) << qPrintable(dir);
        // Whichever case applies, programDir is the per-user folder under env.home, while
        // executableDir keeps the folder passed in.
        EXPECT_EQ(where.programDir, perUser) << qPrintable(dir);
        EXPECT_EQ(where.executableDir, dir);
    }
    // The real prefixes, whoever runs the test.
    EXPECT_EQ(locateWorkspace(QStringLiteral("/usr/bin"), Location_Environment{}).mode, Workspace_Mode::Installed);
}

TEST(Workspace_Location, PerUserFolderFollowsXdgDataHome)
{
    struct Case {
        const char* xdgDataHome;
        const char* expected;
    };
    // Each case has the same home: an absolute XDG_DATA_HOME gets qs480 appended with any trailing
    // slash dropped, while an empty or relative one falls back to home/.local/share.
    for (const Case& c : {Case{"/data/me", "/data/me/qs480"}, Case{"/data/me/", "/data/me/qs480"},
                          Case{"", "/home/me/.local/share/qs480"},
                          Case{"relative/data", "/home/me/.local/share/qs480"}}) {
        Location_Environment env;
        env.home = QStringLiteral("/home/me");
        env.xdgDataHome = QString::fromUtf8(c.xdgDataHome);
        EXPECT_EQ(perUserProgramDir(env), QString::fromUtf8(c.expected)) << c.xdgDataHome;
    }
}

TEST(Workspace_Seeding, FirstStartCopiesTheShippedFilesAndLinksTheUpdater)
{
    Installed_Folder installed;
    const auto before = snapshot(installed.dir());
    const Workspace_Location where = locateWorkspace(installed.dir(), installed.environment());
    ASSERT_EQ(where.mode, Workspace_Mode::Installed);

    const Seeding seeding = seedWorkspace(where);
    EXPECT_TRUE(seeding.failed.isEmpty()) << qPrintable(seeding.failed.join(QLatin1Char('\n')));
    // Five placed entries: the four shipped files copied and the updater link.
    EXPECT_EQ(seeding.placed.size(), 5);
    for (const char* file : {"LANGUAGE/English.lng", "LANGUAGE/Deutsch.lng", "LANGUAGE/Deutsch.bmp", "MASTER/SimQ480.sim"}) {
        const QString name = QString::fromLatin1(file);
        EXPECT_EQ(readFile(where.programDir + QLatin1Char('/') + name), readFile(installed.path(name))) << file;
        // Each copy must be writable by the user running the test.
        EXPECT_TRUE(QFileInfo(where.programDir + QLatin1Char('/') + name).isWritable()) << file;
    }
    const QFileInfo updater(where.programDir + QStringLiteral("/Ethernet_Update"));
    // The updater is linked, not copied, and the link must resolve to the installed program.
    EXPECT_TRUE(updater.isSymLink());
    EXPECT_EQ(updater.canonicalFilePath(), QFileInfo(installed.path(QStringLiteral("Ethernet_Update"))).canonicalFilePath());
    // Seeding only reads the installed folder, so its snapshot stays as it was.
    EXPECT_EQ(snapshot(installed.dir()), before);
}

TEST(Workspace_Seeding, LaterStartsKeepTheUsersFilesAndOnlyRestoreWhatIsMissing)
{
    Installed_Folder installed;
    const Workspace_Location where = locateWorkspace(installed.dir(), installed.environment());
    // After a first seeding, three changes: the user's own Deutsch.lng, a deleted firmware file
    // and an updater link into a folder that does not exist.
    seedWorkspace(where);
    const QString own = where.programDir + QStringLiteral("/LANGUAGE/Deutsch.lng");
    writeFile(own, "STR0 = \xC2\xB6" "Anfang\xC2\xB6\n");
    QFile::remove(where.programDir + QStringLiteral("/MASTER/SimQ480.sim"));
    // A link left by an installation elsewhere is renewed.
    QFile::remove(where.programDir + QStringLiteral("/Ethernet_Update"));
    QFile::link(installed.root() + QStringLiteral("/gone/Ethernet_Update"), where.programDir + QStringLiteral("/Ethernet_Update"));

    const Seeding seeding = seedWorkspace(where);
    EXPECT_TRUE(seeding.failed.isEmpty()) << qPrintable(seeding.failed.join(QLatin1Char('\n')));
    // Only the two missing or stale entries are placed, firmware first, then the link; the edited
    // Deutsch.lng is not in the list and keeps its text.
    EXPECT_EQ(seeding.placed,
              QStringList({where.programDir + QStringLiteral("/MASTER/SimQ480.sim"), where.programDir + QStringLiteral("/Ethernet_Update")}));
    EXPECT_EQ(readFile(own), "STR0 = \xC2\xB6" "Anfang\xC2\xB6\n");
    // The link now points at the installed updater instead of the vanished one.
    EXPECT_EQ(QFileInfo(where.programDir + QStringLiteral("/Ethernet_Update")).symLinkTarget(),
              installed.path(QStringLiteral("Ethernet_Update")));

    // A program of the user's own in place of the link stays.
    QFile::remove(where.programDir + QStringLiteral("/Ethernet_Update"));
    writeFile(where.programDir + QStringLiteral("/Ethernet_Update"), "mine");
    // A regular file named Ethernet_Update counts as the user's own, so seeding places nothing and
    // leaves its content.
    EXPECT_TRUE(seedWorkspace(where).placed.isEmpty());
    EXPECT_EQ(readFile(where.programDir + QStringLiteral("/Ethernet_Update")), "mine");
}

TEST(Workspace_Seeding, PortableModeCreatesNothing)
{
    QTemporaryDir exe;
    // The marker gives the snapshot at least one entry to compare.
    writeFile(exe.path() + QStringLiteral("/marker"), "x");
    Location_Environment env;
    // The home lies inside the executable's folder, so a per-user folder made there would show in
    // the snapshot.
    env.home = exe.path() + QStringLiteral("/home");
    const auto before = snapshot(exe.path());
    const Workspace_Location where = locateWorkspace(exe.path(), env);
    ASSERT_EQ(where.mode, Workspace_Mode::Portable);
    const Seeding seeding = seedWorkspace(where);
    // In portable mode seeding places nothing, reports no failure and leaves the whole folder as
    // it was.
    EXPECT_TRUE(seeding.placed.isEmpty() && seeding.failed.isEmpty());
    EXPECT_EQ(snapshot(exe.path()), before);
}

TEST(Workspace_Seeding, AFolderThatCannotBeCreatedIsReportedNotThrown)
{
    Installed_Folder installed;
    Location_Environment env = installed.environment();
    writeFile(installed.root() + QStringLiteral("/plainfile"), "x");
    env.xdgDataHome = installed.root() + QStringLiteral("/plainfile");  // a file where a folder should be
    // The per-user folder would be plainfile/qs480, below a plain file, so it cannot be created;
    // seedWorkspace returns this as a failed entry instead of throwing, and places nothing.
    const Seeding seeding = seedWorkspace(locateWorkspace(installed.dir(), env));
    EXPECT_TRUE(seeding.placed.isEmpty());
    ASSERT_EQ(seeding.failed.size(), 1);
    // The failure text begins with the path that could not be created and may carry more after it.
    EXPECT_TRUE(seeding.failed[0].startsWith(installed.root() + QStringLiteral("/plainfile/qs480"))) << qPrintable(seeding.failed[0]);
}

// One engineer's session with an installed program: first start, a new project, its
// banks, the updater's parameter file, close; then the next start.
TEST(Installed_Workspace, ASessionWritesOnlyIntoThePerUserFolderAndTheNextStartReopensTheProject)
{
    testing::Workspace saved;  // restores the application-wide state afterwards
    Installed_Folder installed;
    const auto before = snapshot(installed.dir());
    Comon& c = comon();

    const Workspace_Location where = locateWorkspace(installed.dir(), installed.environment());
    ASSERT_EQ(where.mode, Workspace_Mode::Installed);
    seedWorkspace(where);
    // Replaces the application-wide state with a fresh Comon, so nothing from earlier tests
    // reaches Start_Up.
    c = Comon();
    // Start_Up is given the per-user folder as the program folder; the installed folder is never
    // passed in.
    Start_Up(c, Text_Table(), where.programDir);
    EXPECT_EQ(c.Program_Dir, where.programDir);
    // Create_Project_Folder returns no value on success; the new project is then the one
    // Build_And_Write_Banks builds, as the bank check below confirms.
    ASSERT_EQ(Create_Project_Folder(c, QStringLiteral("Plant_A")), std::nullopt);
    const Bank_Images images = Build_And_Write_Banks(c);
    Update_Request request;
    request.octets = {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
    request.masterDir = c.Master_Dir;
    request.projectDir = c.Project_Dir;
    // Written into c.Program_Dir, which is the per-user folder.
    Write_Update_Parameter_File(c.Program_Dir, request);
    // The saved language is checked after the next start.
    c.Current_Language = QStringLiteral("Deutsch");
    Save_Setting(c);

    const QString project = where.programDir + QStringLiteral("/PROJECTS/Plant_A");
    for (int bank = 1; bank <= 3; ++bank)
        EXPECT_EQ(readFile(project + QStringLiteral("/bin/bank%1.bin").arg(bank)), images.bank[static_cast<std::size_t>(bank - 1)]);
    // Zaroravevo.xml must exist in the per-user folder once the session is saved.
    EXPECT_TRUE(QFileInfo::exists(where.programDir + QStringLiteral("/Zaroravevo.xml")));
    // The updater, started from the installed folder, finds the parameter file by the
    // same rule, and the configurator starts it through the per-user folder.
    const QString plan = locateWorkspace(installed.dir(), installed.environment()).programDir +
                         QStringLiteral("/Ethernet_Update.xml");
    // The parameter file names the seeded firmware under c.Master_Dir as its Ope_FileName.
    EXPECT_TRUE(readFile(plan).contains("<Ope_FileName>" + (c.Master_Dir + QStringLiteral("/SimQ480.sim")).toUtf8()));
    // Updater_Program_Path on the per-user folder gives the link, which resolves to the installed
    // updater.
    EXPECT_EQ(QFileInfo(Updater_Program_Path(c.Program_Dir)).canonicalFilePath(),
              QFileInfo(installed.path(QStringLiteral("Ethernet_Update"))).canonicalFilePath());
    EXPECT_EQ(snapshot(installed.dir()), before);

    // The next start.
    c = Comon();
    // Seeding again finds every file already in place; Start_Up then reads what the first session
    // saved.
    seedWorkspace(locateWorkspace(installed.dir(), installed.environment()));
    Start_Up(c, Text_Table(), where.programDir);
    // The saved settings reopen Plant_A with its ParGen file and bring back Deutsch, so Text(18)
    // comes from the STR18 entry of the seeded Deutsch.lng.
    EXPECT_EQ(c.Project_Dir, project);
    EXPECT_EQ(c.ParGen_File, project + QStringLiteral("/ParGen.xml"));
    EXPECT_EQ(c.Current_Language, QStringLiteral("Deutsch"));
    EXPECT_EQ(Text(18), QStringLiteral("Fehler"));
    // After both starts the installed folder is still unchanged.
    EXPECT_EQ(snapshot(installed.dir()), before);
}

} // namespace
} // namespace qs480
