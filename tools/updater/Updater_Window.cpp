/*
 * Shows one update plan as a window and runs it on a worker thread. On the first show, the worker
 * calls runUpdate with a copy of the plan. The Window_Observer queues log lines and progress back
 * to the window thread, and the worker then queues finished with the outcome. m_cancel is shared
 * with the worker and is set by the button, by closeEvent and by the destructor; the last two then
 * wait for the worker. The exit code stays 2 when there is no plan, becomes 0 after success, and
 * becomes 1 after a failure or a close during the run.
 */
#include "updater/Updater_Window.h"

#include <functional>

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qs480::tools {
namespace {

// Progress and log lines from the worker thread, delivered on the window's thread.
class Window_Observer : public Update_Observer {
public:
    Window_Observer(QObject* window, std::function<void(QString)> log, std::function<void(std::size_t, int)> progress)
        : m_window(window), m_log(std::move(log)), m_progress(std::move(progress))
    {
    }

    void log(const QString& line) override
    {
        // The function and the line are captured by value, so the call can run later on m_window's
        // thread, after this call has returned.
        QMetaObject::invokeMethod(m_window, [f = m_log, line] { f(line); }, Qt::QueuedConnection);
    }

    void progress(std::size_t operation, std::uint64_t done, std::uint64_t total) override
    {
        // For example, 512 of 2048 bytes gives 250; a total of 0 counts as complete, 1000. When
        // the operation and permille are both unchanged, nothing is queued, so many small
        // transfers cost one event per visible step.
        const int permille = total == 0 ? 1000 : static_cast<int>(done * 1000 / total);
        if (operation == m_lastOperation && permille == m_lastPermille)
            return;  // nothing the bar could show
        m_lastOperation = operation;
        m_lastPermille = permille;
        QMetaObject::invokeMethod(m_window, [f = m_progress, operation, permille] { f(operation, permille); },
                                  Qt::QueuedConnection);
    }

private:
    QObject* m_window;
    std::function<void(QString)> m_log;
    std::function<void(std::size_t, int)> m_progress;
    // These starting values match no real operation, so the first progress call always posts.
    std::size_t m_lastOperation = static_cast<std::size_t>(-1);
    int m_lastPermille = -1;
};

// For example, 0x1F00 becomes "0x01F00"; values with more than five digits are kept whole, not
// cut.
QString hex(std::uint32_t v)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(5, QLatin1Char('0'));
}

} // namespace

Updater_Window::Updater_Window(const Plan_Reading& reading, const QString& planPath) : m_plan(reading.plan)
{
    setObjectName(QStringLiteral("TFEthernet_Update"));
    setWindowTitle(m_plan && !m_plan->title.isEmpty() ? m_plan->title : QStringLiteral("Ethernet Update"));
    auto* layout = new QVBoxLayout(this);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("L_State"));
    layout->addWidget(m_state);

    auto* grid = new QGridLayout;
    if (m_plan) {
        for (const Update_Operation& op : m_plan->operations) {
            grid->addWidget(new QLabel(QStringLiteral("%1. %2 to %3")
                                           .arg(op.number)
                                           .arg(QFileInfo(op.fileName).fileName(), hex(op.startAddress)),
                                       this),
                            op.number - 1, 0);
            auto* bar = new QProgressBar(this);
            bar->setObjectName(QStringLiteral("PB_Operation%1").arg(op.number));
            // The range is permille, so the "%p" format still shows a whole percent.
            bar->setRange(0, 1000);
            bar->setValue(0);
            bar->setTextVisible(true);
            bar->setFormat(QStringLiteral("%p %"));
            grid->addWidget(bar, op.number - 1, 1);
            m_bars.push_back(bar);
        }
    }
    layout->addLayout(grid);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("M_Log"));
    m_log->setReadOnly(true);
    m_log->setMinimumSize(560, 220);
    layout->addWidget(m_log, 1);

    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("Btn_Close"));
    layout->addWidget(m_button, 0, Qt::AlignRight);
    connect(m_button, &QPushButton::clicked, this, &Updater_Window::Btn_CloseClick);

    if (m_plan) {
        m_state->setText(QStringLiteral("Updating the gateway at %1").arg(m_plan->ipText));
        m_button->setText(QStringLiteral("Cancel"));
    } else {
        // Without a plan no worker ever starts; the reading's problems fill the log instead.
        m_state->setText(QStringLiteral("The parameter file %1 cannot be used:").arg(planPath));
        for (const QString& problem : reading.problems)
            appendLog(problem);
        m_button->setText(QStringLiteral("Close"));
    }
}

Updater_Window::~Updater_Window()
{
    // Set before waiting, so a running worker stops at its next wait rather than finishing the
    // whole update.
    m_cancel = true;
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

void Updater_Window::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started && m_plan) {
        m_started = true;
        // A zero delay starts the worker from the event loop after the window has been shown.
        // m_started keeps a later re-show from starting a second run.
        QTimer::singleShot(0, this, &Updater_Window::start);
    }
}

void Updater_Window::start()
{
    m_running = true;
    const Update_Plan plan = *m_plan;
    m_worker = QThread::create([this, plan] {
        Window_Observer observer(
            this, [this](const QString& line) { appendLog(line); },
            [this](std::size_t op, int permille) { setProgress(op, permille); });
        // The worker holds this window and &m_cancel, so closeEvent and the destructor must wait
        // for it before the window goes away.
        const Update_Outcome outcome = runUpdate(plan, observer, &m_cancel);
        // Queued as the worker's last act, so the wait in finished returns once the thread ends.
        QMetaObject::invokeMethod(this, [this, outcome] { finished(outcome); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

void Updater_Window::appendLog(const QString& line) { m_log->appendPlainText(line); }

void Updater_Window::setProgress(std::size_t operation, int permille)
{
    if (operation < m_bars.size())
        m_bars[operation]->setValue(permille);
}

void Updater_Window::finished(const Update_Outcome& outcome)
{
    m_running = false;
    m_worker->wait();
    appendLog(outcome.message);
    m_button->setText(QStringLiteral("Close"));
    m_button->setEnabled(true);
    if (outcome.ok) {
        m_exitCode = 0;
        m_state->setText(QStringLiteral("The gateway at %1 is updated.").arg(m_plan->ipText));
        appendLog(QStringLiteral("This window closes in %1 seconds.").arg(Close_Delay_Ms / 1000));
        // This close goes through closeEvent, which does nothing extra because m_running is
        // already false.
        QTimer::singleShot(Close_Delay_Ms, this, &QWidget::close);
    } else {
        m_exitCode = 1;
        m_state->setText(QStringLiteral("The update of the gateway at %1 failed.").arg(m_plan->ipText));
    }
}

void Updater_Window::Btn_CloseClick()
{
    if (m_running) {
        // Disabled until finished turns it into Close.
        m_cancel = true;  // the worker ends at its next wait and reports the cancellation
        m_button->setEnabled(false);
        return;
    }
    close();
}

void Updater_Window::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        m_cancel = true;
        // Blocks until the worker sees the cancel flag; the exit code is 1 because the update did
        // not complete.
        m_worker->wait();
        m_running = false;
        m_exitCode = 1;
    }
    event->accept();
}

} // namespace qs480::tools
