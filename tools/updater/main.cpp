// Ethernet_Update: writes firmware and configuration banks into a QS480 gateway over
// UDP, as described by the parameter file "Ethernet_Update.xml". The configurator
// writes that file in its program folder (beside this program, or the per-user folder
// of an installed copy: shell/Workspace_Location.h) and starts it with an empty
// command line.
//
//   Ethernet_Update [--headless] [--params FILE]
//
// --headless prints the progress on standard output instead of showing the window;
// --params reads another parameter file. Exit status: 0 when every operation
// succeeded, 1 when the update failed, 2 when the parameter file cannot be used.
#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include "protocol/Update_Plan.h"
#include "protocol/Update_Runner.h"
#include "shell/Workspace_Location.h"
#include "updater/Updater_Window.h"

using namespace qs480::tools;

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Progress lines on standard output: every log line, and each tenth of an operation.
class Headless_Observer : public Update_Observer {
public:
    void log(const QString& line) override { say(line); }
    void progress(std::size_t operation, std::uint64_t done, std::uint64_t total) override
    {
        const int tenth = total == 0 ? 10 : static_cast<int>(done * 10 / total);
        if (operation == m_operation && tenth == m_tenth)
            return;
        m_operation = operation;
        m_tenth = tenth;
        if (tenth > 0)
            say(QStringLiteral("  operation %1: %2 %").arg(operation + 1).arg(tenth * 10));
    }

private:
    std::size_t m_operation = static_cast<std::size_t>(-1);
    int m_tenth = -1;
};

struct Arguments {
    bool headless = false;
    QString params;
    QString problem;
};

Arguments parseArguments(const QStringList& args)
{
    Arguments a;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--headless"))
            a.headless = true;
        else if (args[i] == QLatin1String("--params") && i + 1 < args.size())
            a.params = args[++i];
        else
            a.problem = QStringLiteral("unexpected argument \"%1\"").arg(args[i]);
    }
    return a;
}

int runHeadless(const Plan_Reading& reading, const QString& path)
{
    if (!reading.plan) {
        std::fprintf(stderr, "Ethernet_Update: the parameter file %s cannot be used:\n", path.toLocal8Bit().constData());
        for (const QString& problem : reading.problems)
            std::fprintf(stderr, "  %s\n", problem.toLocal8Bit().constData());
        return 2;
    }
    const Update_Plan& plan = *reading.plan;
    say(plan.title.isEmpty() ? QStringLiteral("Ethernet Update") : plan.title);
    say(QStringLiteral("Gateway %1: application port %2, boot ports %3 and %4, %5 operation(s)")
            .arg(plan.ipText)
            .arg(plan.applicationPort)
            .arg(plan.bootPort)
            .arg(plan.bootPortSec)
            .arg(plan.operations.size()));
    Headless_Observer observer;
    const Update_Outcome outcome = runUpdate(plan, observer);
    const Transfer_Stats& s = outcome.stats;
    say(QStringLiteral("%1 datagrams sent, %2 of them again; %3 replies discarded as corrupted, %4 ignored")
            .arg(s.sent)
            .arg(s.resent)
            .arg(s.discarded)
            .arg(s.ignored));
    if (!outcome.ok) {
        std::fprintf(stderr, "Ethernet_Update: %s\n", outcome.message.toLocal8Bit().constData());
        say(QStringLiteral("Update failed."));
        return 1;
    }
    say(outcome.message);
    return 0;
}

bool wantsHeadless(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--headless")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (wantsHeadless(argc, argv)) {
        QCoreApplication app(argc, argv);
        const Arguments a = parseArguments(QCoreApplication::arguments());
        if (!a.problem.isEmpty()) {
            std::fprintf(stderr, "Ethernet_Update: %s\nusage: Ethernet_Update [--headless] [--params FILE]\n",
                         a.problem.toLocal8Bit().constData());
            return 2;
        }
        const QString path = a.params.isEmpty() ? defaultPlanPath(qs480::currentProgramDir()) : a.params;
        return runHeadless(readUpdatePlan(path), path);
    }
    QApplication app(argc, argv);
    const Arguments a = parseArguments(QCoreApplication::arguments());
    const QString path = a.params.isEmpty() ? defaultPlanPath(qs480::currentProgramDir()) : a.params;
    Plan_Reading reading = readUpdatePlan(path);
    if (!a.problem.isEmpty()) {
        reading.plan.reset();
        reading.problems.prepend(a.problem + QStringLiteral(" (usage: Ethernet_Update [--headless] [--params FILE])"));
    }
    Updater_Window window(reading, path);
    window.show();
    app.exec();
    return window.exitCode();
}
