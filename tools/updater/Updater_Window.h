// The updater's window: one progress bar per operation and a log. The update runs on
// a worker thread; its progress and log lines come back to the window thread. After
// a successful update the window closes by itself, so the configurator that waits for
// the updater goes on; after a failure it stays open with the reason until closed.
#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include <QThread>
#include <QWidget>

#include "protocol/Update_Plan.h"
#include "protocol/Update_Runner.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qs480::tools {

class Updater_Window : public QWidget {
public:
    Updater_Window(const Plan_Reading& reading, const QString& planPath);
    ~Updater_Window() override;

    // The program's exit status once the window is closed: 0 only after a complete update.
    int exitCode() const { return m_exitCode; }

    static constexpr int Close_Delay_Ms = 3000;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void start();
    void appendLog(const QString& line);
    void setProgress(std::size_t operation, int permille);
    void finished(const Update_Outcome& outcome);
    void Btn_CloseClick();

    std::optional<Update_Plan> m_plan;
    std::vector<QProgressBar*> m_bars;
    QLabel* m_state = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_button = nullptr;
    QThread* m_worker = nullptr;
    std::atomic<bool> m_cancel{false};
    bool m_started = false;
    bool m_running = false;
    int m_exitCode = 2;
};

} // namespace qs480::tools
