#include "shell/Start_Program.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qs480 {
namespace {

// Watches a process that is not the configurator's child for its end. A pidfd (Linux
// 5.3 and later) becomes readable the moment the process ends, so the wait wakes up
// at once; without one the process is looked at every millisecond.
class Process_End_Watch {
public:
    explicit Process_End_Watch(pid_t pid)
        : m_pid(pid)
    {
#ifdef SYS_pidfd_open
        m_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (m_fd < 0 && errno == ESRCH)
            m_gone = true;  // ended (and reaped) before it could be watched
#endif
    }
    ~Process_End_Watch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Process_End_Watch(const Process_End_Watch&) = delete;
    Process_End_Watch& operator=(const Process_End_Watch&) = delete;

    // Waits at most `ms` milliseconds; true when the process has ended.
    bool waitEnd(int ms)
    {
        if (m_gone)
            return true;
        if (m_fd >= 0)
            return waitOnDescriptor(ms);
        return waitByLooking(ms);
    }

private:
    bool waitOnDescriptor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            const int left = std::max<int>(0, ms - static_cast<int>(clock.elapsed()));
            const int n = ::poll(&p, 1, left);
            if (n > 0)
                return m_gone = true;
            if (n == 0 || errno != EINTR)
                return false;
        }
    }

    bool waitByLooking(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (ended())
                return m_gone = true;
            if (clock.elapsed() >= ms)
                return false;
            ::usleep(1000);
        }
    }

    // Gone, or a zombie that its parent has not collected yet.
    bool ended() const
    {
        if (::kill(m_pid, 0) != 0 && errno == ESRCH)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');  // the name may hold blanks and brackets
        return close >= 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
    }

    pid_t m_pid;
    int m_fd = -1;
    bool m_gone = false;
};

qint64 launch(const QString& NomeSW, const QString& Parameter, bool tipo)
{
    QProcess process;
    process.setProgram(NomeSW);
    if (!Parameter.isEmpty())
        process.setArguments(QProcess::splitCommand(Parameter));
    process.setStandardInputFile(QProcess::nullDevice());
    if (tipo) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return 0;
    return pid;
}

} // namespace

Program_End Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo, const Program_Wait& wait)
{
    if (NomeSW.isEmpty())
        return Program_End::Not_Started;
    qint64 pid = 0;
    try {
        pid = launch(NomeSW, Parameter, tipo);
    } catch (const std::exception&) {
        pid = 0;
    }
    if (pid <= 0)
        return Program_End::Not_Started;

    QElapsedTimer clock;
    clock.start();
    Process_End_Watch watch(static_cast<pid_t>(pid));
    const qint64 tick = std::max(1, wait.tickMs);
    qint64 nextTick = tick;
    for (;;) {
        const qint64 until = std::min<qint64>(nextTick, wait.timeoutMs);
        const int step = static_cast<int>(std::max<qint64>(0, until - clock.elapsed()));
        if (watch.waitEnd(step))
            return Program_End::Ended;
        const qint64 elapsed = clock.elapsed();
        if (elapsed >= wait.timeoutMs)
            return Program_End::Timed_Out;
        if (elapsed >= nextTick) {
            if (wait.onTick)
                wait.onTick(elapsed);
            nextTick = clock.elapsed() + tick;
        }
    }
}

} // namespace qs480
