/*
 * Tests Start_Program, which runs an external program with a parameter text and reports how it
 * ended, using /bin/sh and small scripts in a temporary folder. The fixture writes the scripts and
 * reads the files they leave behind. The tests check that a short run is noticed at its end, that
 * the parameter text becomes arguments without a shell, that launch failures return at once, and
 * that a timed-out program keeps running outside the test's session.
 */
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "shell/Start_Program.h"
#include "support/Printers.h"

namespace qs480 {
namespace {

// A folder with small shell scripts standing for external programs.
class StartProgram : public ::testing::Test {
protected:
    // Writes a #!/bin/sh script with the given body and adds the owner's execute bit so it can be
    // started directly; returns its path.
    QString script(const QString& name, const QByteArray& body)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Waits (a bounded while) until `path` has a complete line.
    static QByteArray readLineWritten(const QString& path)
    {
        // Up to 500 tries 10 ms apart, about five seconds; text counts only once its newline is
        // written, so a half-written number is never read. Returns empty on time-out.
        for (int i = 0; i < 500; ++i) {
            const QByteArray text = read(path);
            if (text.endsWith('\n'))
                return text.trimmed();
            QThread::msleep(10);
        }
        return {};
    }

    QTemporaryDir m_dir;
};

// Zombies whose parent is this test program.
int ownZombies()
{
    int zombies = 0;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // Entries that are not processes, or processes gone meanwhile, have no readable stat file
        // and are skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name sits in parentheses and may contain blanks, so fields are counted after
        // the last ')': the first is the state and the second the parent's pid.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self.toLatin1())
            ++zombies;
    }
    return zombies;
}

TEST_F(StartProgram, AShortProgramIsNoticedWhenItEndsNotAtTheNextTick)
{
    int ticks = 0;
    Program_Wait wait;
    wait.timeoutMs = 120000;
    wait.tickMs = 60000;  // a wait that relied on the ticks would last a minute
    wait.onTick = [&](qint64) { ++ticks; };
    const QString done = path(QStringLiteral("done.txt"));
    for (const bool hidden : {false, true}) {
        QFile::remove(done);
        const QString parameter = QStringLiteral("-c \"sleep 0.005; echo done > '%1'\"").arg(done);
        EXPECT_EQ(Start_Program(QStringLiteral("/bin/sh"), parameter, hidden, wait), Program_End::Ended);
        EXPECT_EQ(read(done), "done\n") << "returned before the program's end";
    }
    // The program ends within milliseconds, far inside the first 60-second tick, so no tick may
    // have fired.
    EXPECT_EQ(ticks, 0);
    // Both runs, visible and hidden, must have been reaped, leaving no zombie child.
    EXPECT_EQ(ownZombies(), 0);
}

TEST_F(StartProgram, TheParameterTextIsSplitIntoArgumentsWithoutAShell)
{
    const QString args = script(QStringLiteral("args.sh"), "out=\"$(dirname \"$0\")/args.txt\"\n"
                                                          "echo \"$#\" > \"$out\"\n"
                                                          "for a in \"$@\"; do echo \"[$a]\" >> \"$out\"; done");
    struct Case {
        QString parameter;
        QByteArray written;
    };
    // An empty text gives no arguments; double quotes group words and are removed, single quotes
    // stay as plain characters, and $, ; and backticks reach the program unchanged, so nothing is
    // expanded.
    for (const Case& c : {Case{QString(), "0\n"},
                          Case{QStringLiteral("one \"two words\" 'three'"), "3\n[one]\n[two words]\n['three']\n"},
                          Case{QStringLiteral("$HOME a;touch_x `id`"), "3\n[$HOME]\n[a;touch_x]\n[`id`]\n"}}) {
        QFile::remove(path(QStringLiteral("args.txt")));
        EXPECT_EQ(Start_Program(args, c.parameter, true), Program_End::Ended);
        EXPECT_EQ(read(path(QStringLiteral("args.txt"))), c.written) << c.parameter.toStdString();
    }
}

TEST_F(StartProgram, ALaunchFailureReturnsAtOnce)
{
    const QString notExecutable = path(QStringLiteral("plain.txt"));
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("echo\n");
    file.close();
    int ticks = 0;
    Program_Wait wait;
    wait.onTick = [&](qint64) { ++ticks; };
    // A missing file, a file without execute permission and an empty path all count as not
    // started.
    for (const QString& program : {path(QStringLiteral("missing_program")), notExecutable, QString()})
        EXPECT_EQ(Start_Program(program, QString(), false, wait), Program_End::Not_Started) << program.toStdString();
    EXPECT_EQ(ticks, 0);
}

TEST_F(StartProgram, AfterTheTimeOutTheProgramKeepsRunningOnItsOwn)
{
    const QString pidFile = path(QStringLiteral("pid.txt"));
    const QString longRunner =
        script(QStringLiteral("long.sh"), "echo $$ > \"$(dirname \"$0\")/pid.txt\"\nexec sleep 30");
    std::vector<qint64> ticks;
    Program_Wait wait;
    wait.timeoutMs = 400;
    wait.tickMs = 50;
    wait.onTick = [&](qint64 elapsed) { ticks.push_back(elapsed); };

    EXPECT_EQ(Start_Program(longRunner, QString(), false, wait), Program_End::Timed_Out);

    const pid_t pid = static_cast<pid_t>(readLineWritten(pidFile).toInt());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0) << "the program was stopped";
    EXPECT_NE(::getsid(pid), ::getsid(0)) << "in the configurator's session: it would end with it";
    ::kill(pid, SIGTERM);

    ASSERT_FALSE(ticks.empty());
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
    // Ticks report elapsed time in rising order, and the last one falls before the 400 ms
    // time-out.
    EXPECT_LT(ticks.back(), 400);
}

} // namespace
} // namespace qs480
