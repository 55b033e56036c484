// Start-up time: from process start to the main window shown, against a minimal Qt
// Widgets program measured in the same run. The benchmark starts itself as a child
// in one of two modes and times the child from launch to exit; the child leaves as
// soon as its window has been shown on the offscreen platform.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "app/Application.h"
#include "shell/UComon.h"
#include "shell/ui/QtMessages.h"
#include "shell/ui/UZaroravevoeFirmWare.h"
#include "text/ULanguage.h"

namespace {

// Leaves the event loop once the first frame of `window` has been handled.
int showThenQuit(QApplication& app, QWidget& window)
{
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

int runChild(const QString& mode, const QString& programDir, int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (mode == QLatin1String("minimal")) {
        QWidget window;
        window.resize(694, 484);
        return showThenQuit(app, window);
    }
    qs480::Start_Up(qs480::comon(), qs480::Text_Table(), programDir);
    qs480::QtMessages messages;
    qs480::Application_Windows windows(messages);
    return showThenQuit(app, windows.mainWindow());
}

double medianMs(const QString& self, const QString& mode, const QString& programDir, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QElapsedTimer t;
        t.start();
        child.start(self, {QStringLiteral("--child"), mode, programDir});
        child.waitForFinished(30000);
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir programDir;  // a first start: the workspace folders are created
    const QString self = QCoreApplication::applicationFilePath();
    constexpr int Runs = 15;
    // Alternate so that both see the same machine load.
    double minimal = 0, configurator = 0;
    for (int round = 0; round < 3; ++round) {
        minimal += medianMs(self, QStringLiteral("minimal"), programDir.path(), Runs / 3);
        configurator += medianMs(self, QStringLiteral("configurator"), programDir.path(), Runs / 3);
    }
    minimal /= 3;
    configurator /= 3;
    std::printf("Start-up to main window shown: configurator %.1f ms, minimal Qt Widgets program %.1f ms (%.2f x)\n",
                configurator, minimal, configurator / minimal);
    return 0;
}
