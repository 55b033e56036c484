// The Debian package, for real: packed from this build, installed on this machine
// with apt-get, its programs run from the installed location with a temporary home,
// and removed again. Slow (labelled "slow"); skipped unless run as root with apt-get.
#include <unistd.h>

#include <map>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "support/Printers.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

// The folder the package installs the programs into; installed files and the /usr/bin links are
// checked against it.
const QString Program_Folder = QStringLiteral("/usr/lib/qs480");

// exitCode stays -1 when the process crashed or was killed, so a check for 0 fails then.
struct Process_Result {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Waits up to ten minutes by default (600000 ms); a process still running then is killed and
// reaped, finished is false and exitCode is -1, since a killed process has no normal exit. Output
// is read only after the process ended, so everything it wrote is returned.
Process_Result run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs = 600000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Process_Result r;
    r.finished = process.waitForFinished(timeoutMs);
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

QProcessEnvironment aptEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DEBIAN_FRONTEND=noninteractive keeps package configuration from prompting, which would stall
    // the run until the timeout.
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return env;
}

// A user's environment with its home in `home` and no data folder of its own.
QProcessEnvironment userEnvironment(const QString& home)
{
    // Starts from the test's own environment and changes only the home, the data folder and PATH.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // Without XDG_DATA_HOME the per-user folder falls back to HOME/.local/share/qs480, the path
    // the test checks.
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    // A PATH of only /usr/bin and /bin means commands started by the programs resolve to system
    // ones, not to anything else on the test's own PATH.
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    return env;
}

bool packageInstalled()
{
    // dpkg-query prints only the status field; it ends non-zero for a package it does not know,
    // and a removed but not purged package lacks "install ok installed", so both count as not
    // installed.
    const Process_Result r = run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("qs480")},
                      QProcessEnvironment::systemEnvironment());
    return r.exitCode == 0 && r.out.contains("install ok installed");
}

// Every entry below `dir` with its content hash.
std::map<QString, QByteArray> snapshot(const QString& dir)
{
    // Keys are full paths, so only snapshots of the same folder compare; a folder is marked "dir"
    // and a file by the SHA-256 of its content, so any changed file changes its value.
    std::map<QString, QByteArray> entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries[info.filePath()] = info.isDir() ? QByteArray("dir")
                                                : QCryptographicHash::hash(testing::readFile(info.filePath()),
                                                                           QCryptographicHash::Sha256);
    }
    return entries;
}

// Removes the package again however the test ends.
class Installation {
public:
    // Purges on destruction only while an install is outstanding, so a failed ASSERT that ends the
    // test early still removes the package.
    ~Installation()
    {
        if (m_installed)
            remove();
    }
    Process_Result install(const QString& deb)
    {
        // Set before apt-get runs, so an installation that fails halfway is still purged.
        m_installed = true;
        // DPkg::Lock::Timeout=300 makes apt-get wait up to 300 seconds for a package lock held by
        // another apt or dpkg run instead of failing at once.
        return run(QStringLiteral("apt-get"),
                   {QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("-o"),
                    QStringLiteral("DPkg::Lock::Timeout=300"), deb},
                   aptEnvironment());
    }
    Process_Result remove()
    {
        // Cleared first, so the destructor does not remove a second time after an explicit remove.
        m_installed = false;
        // --purge removes the configuration files as well; the test afterwards checks that the
        // program folder, the link and the menu entry are gone.
        return run(QStringLiteral("apt-get"),
                   {QStringLiteral("remove"), QStringLiteral("--purge"), QStringLiteral("-y"), QStringLiteral("-o"),
                    QStringLiteral("DPkg::Lock::Timeout=300"), QStringLiteral("qs480")},
                   aptEnvironment());
    }

private:
    bool m_installed = false;
};

QString packThisBuild(const QString& outDir, QString* problem)
{
    // QS480_BIN_DIR is a compile definition; the CPack configuration is expected one folder above
    // it.
    const QString config = QStringLiteral(QS480_BIN_DIR "/../CPackConfig.cmake");
    if (!QFileInfo::exists(config)) {
        *problem = QStringLiteral("no CPackConfig.cmake in this build: CMakeLists.txt must include cmake/Packaging.cmake");
        return {};
    }
    const Process_Result r = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"), config,
                                                QStringLiteral("-B"), outDir},
                      QProcessEnvironment::systemEnvironment());
    // Exactly one qs480_*.deb must come out: none, or several left in outDir, count as failure
    // just as a non-zero exit does.
    const QStringList debs = QDir(outDir).entryList({QStringLiteral("qs480_*.deb")}, QDir::Files);
    if (r.exitCode != 0 || debs.size() != 1) {
        *problem = QStringLiteral("cpack failed:\n") + QString::fromUtf8(r.out + r.err);
        return {};
    }
    // On success returns the full .deb path and leaves problem untouched; on failure it returns an
    // empty string with problem set, which the test asserts against.
    return outDir + QLatin1Char('/') + debs.first();
}

QString desktopEntryValue(const QByteArray& entry, const QByteArray& key)
{
    // Returns the trimmed value of the first line that starts with key followed by '=': for
    // "Exec=qs480 " and key "Exec" the result is "qs480". The appended '=' keeps "Exec" from
    // matching a line such as "Execute=". Empty when no line matches.
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    }
    return {};
}

// The installed desktop program, started as the menu entry starts it, until its
// start-up has made the per-user workspace. It is then stopped: closing it needs a
// window system.
void startDesktopProgram(const QString& command, const QString& home)
{
    QProcess program;
    QProcessEnvironment env = userEnvironment(home);
    // The offscreen platform lets the program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    // The command is looked up only in /usr/bin, since the menu entry's Exec value names it
    // without a path.
    program.start(QStandardPaths::findExecutable(command, {QStringLiteral("/usr/bin")}), {});
    ASSERT_TRUE(program.waitForStarted(30000)) << qPrintable(program.errorString());
    const QString projects = home + QStringLiteral("/.local/share/qs480/PROJECTS");
    QDeadlineTimer deadline(60000);
    // Polls every 50 ms until the PROJECTS folder appears, the program ends, or 60 seconds pass,
    // whichever comes first.
    while (!QFileInfo(projects).isDir() && program.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(50);
    // The state is taken before the kill, so it tells whether the program was still running when
    // polling stopped.
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(running) << "the configurator ended at start: " << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(projects).isDir());
}

TEST(Package_Install, InstallsRunsAndRemovesTheDebianPackage)
{
    // Missing root or any missing tool skips the test rather than failing it.
    if (geteuid() != 0)
        GTEST_SKIP() << "installing a package needs root";
    for (const char* tool : {"apt-get", "dpkg-query", "dpkg-deb", "cpack"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not available";
    }
    // An installed qs480 package would be replaced and then purged by this test, so the test skips
    // instead.
    if (packageInstalled())
        GTEST_SKIP() << "a qs480 package is already installed on this machine; it is left alone";

    // Holds the package output and both temporary homes; it is removed when the test ends.
    QTemporaryDir tmp;
    QString problem;
    const QString deb = packThisBuild(tmp.path() + QStringLiteral("/out"), &problem);
    ASSERT_FALSE(deb.isEmpty()) << problem.toStdString();
    // dpkg-deb --field prints the named control fields, Package first and one per line, so the
    // output must begin with the package line.
    const Process_Result fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Package"), QStringLiteral("Depends")},
                           QProcessEnvironment::systemEnvironment());
    EXPECT_TRUE(fields.out.startsWith("Package: qs480\n")) << fields.out.toStdString();
    // Each dependency is checked only as a substring of the printed fields.
    for (const char* dependency : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libpugixml1v5"})
        EXPECT_TRUE(fields.out.contains(dependency)) << dependency << " missing in " << fields.out.toStdString();

    Installation installation;
    // ASSERT stops the test on a failed install; Installation's destructor then purges what was
    // put in place.
    const Process_Result installed = installation.install(deb);
    ASSERT_EQ(installed.exitCode, 0) << installed.out.toStdString() << installed.err.toStdString();

    // The program folder as the programs expect it, the commands and the menu entry.
    for (const char* file : {"qs480", "qs480-cli", "Ethernet_Update", "qs480-gateway-sim", "LANGUAGE/English.lng",
                             "LANGUAGE/Deutsch.lng", "LANGUAGE/Italiano.lng", "LANGUAGE/DefaultFlag.bmp",
                             "LANGUAGE/English.bmp", "MASTER/SimQ480.sim"})
        EXPECT_TRUE(QFileInfo(Program_Folder + QLatin1Char('/') + QString::fromLatin1(file)).isFile()) << file;
    // canonicalFilePath resolves the /usr/bin entries, so each must lead to the program of the
    // same name in the program folder.
    for (const char* command : {"qs480", "qs480-cli", "qs480-gateway-sim"})
        EXPECT_EQ(QFileInfo(QStringLiteral("/usr/bin/") + QString::fromLatin1(command)).canonicalFilePath(),
                  Program_Folder + QLatin1Char('/') + QString::fromLatin1(command));
    const QByteArray entry = testing::readFile(QStringLiteral("/usr/share/applications/qs480.desktop"));
    // desktopEntryValue gives an empty string for a missing key; the Icon value is used in both
    // icon paths below.
    const QString exec = desktopEntryValue(entry, "Exec");
    const QString icon = desktopEntryValue(entry, "Icon");
    EXPECT_EQ(exec, QStringLiteral("qs480"));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/usr/share/icons/hicolor/scalable/apps/%1.svg").arg(icon)).isFile());
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(QFileInfo(QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon)).isFile()) << size;
    // Taken before any installed program runs, so the comparison at the end catches anything the
    // programs write into the installed folder.
    const auto shipped = snapshot(Program_Folder);

    // The command-line tool from the installed location.
    const QString home = tmp.path() + QStringLiteral("/home");
    const QString perUser = home + QStringLiteral("/.local/share/qs480");
    // Runs the installed command with a home that does not exist yet.
    const Process_Result texts = run(QStringLiteral("/usr/bin/qs480-cli"), {QStringLiteral("texts")}, userEnvironment(home));
    EXPECT_EQ(texts.exitCode, 0) << texts.err.toStdString();
    EXPECT_EQ(texts.out.count('\n'), 5400);
    // Printing the default English table must leave the home without a per-user folder.
    EXPECT_FALSE(QFileInfo::exists(perUser)) << "the English table needs no workspace";

    // A language from the workspace: the per-user folder is made and seeded.
    const Process_Result deutsch = run(QStringLiteral("/usr/bin/qs480-cli"), {QStringLiteral("texts"), QStringLiteral("--language"), QStringLiteral("Deutsch")},
                            userEnvironment(home));
    // Asking for Deutsch reads from the workspace, so this run creates and seeds the per-user
    // folder in the temporary home.
    EXPECT_EQ(deutsch.exitCode, 0) << deutsch.err.toStdString();
    EXPECT_TRUE(deutsch.out.contains("STR18 = \xC2\xB6" "Fehler! Projekt ung\xC3\xBCltig\xC2\xB6\n"));
    // The seeded firmware must equal the shipped file byte for byte.
    EXPECT_EQ(testing::readFile(perUser + QStringLiteral("/MASTER/SimQ480.sim")),
              testing::readFile(Program_Folder + QStringLiteral("/MASTER/SimQ480.sim")));
    // The per-user Ethernet_Update must resolve to the installed program rather than being a
    // separate copy.
    EXPECT_EQ(QFileInfo(perUser + QStringLiteral("/Ethernet_Update")).canonicalFilePath(),
              Program_Folder + QStringLiteral("/Ethernet_Update"));

    // The updater, started from the installed folder, looks for its parameter file in
    // the per-user folder.
    const Process_Result updater = run(Program_Folder + QStringLiteral("/Ethernet_Update"), {QStringLiteral("--headless")}, userEnvironment(home));
    // No Ethernet_Update.xml was written in this home; the updater is expected to end with code 2
    // and name the per-user path in its error output.
    EXPECT_EQ(updater.exitCode, 2);
    EXPECT_TRUE(updater.err.contains((perUser + QStringLiteral("/Ethernet_Update.xml")).toUtf8())) << updater.err.toStdString();

    // The desktop program from the menu entry's command, with a home of its own.
    const QString guiHome = tmp.path() + QStringLiteral("/gui-home");
    // A second home, so this start finds no per-user folder and has to make one itself.
    startDesktopProgram(exec, guiHome);
    EXPECT_TRUE(QFileInfo(guiHome + QStringLiteral("/.local/share/qs480/LANGUAGE/English.lng")).isFile());

    // Compared with the snapshot taken right after installation, so any file written, changed or
    // removed in the program folder by the runs above shows.
    EXPECT_EQ(snapshot(Program_Folder), shipped) << "something was written into the installed folder";

    const Process_Result removed = installation.remove();
    EXPECT_EQ(removed.exitCode, 0) << removed.out.toStdString() << removed.err.toStdString();
    // After the purge the program folder, the /usr/bin link and the menu entry must all be gone.
    EXPECT_FALSE(QFileInfo::exists(Program_Folder));
    EXPECT_FALSE(QFileInfo(QStringLiteral("/usr/bin/qs480")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/usr/share/applications/qs480.desktop")));
}

} // namespace
} // namespace qs480
