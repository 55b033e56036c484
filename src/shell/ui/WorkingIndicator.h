// Running an external program from a window: the configurator waits for the program
// and takes no input meanwhile; a small modal indicator with the elapsed time shows
// that it is waiting, not frozen.
#pragma once

#include <QDialog>

#include "shell/Start_Program.h"

class QLabel;

namespace qs480 {

// The indicator: the program's name, a busy bar and the elapsed time. It has no
// control and cannot be closed by the user; the wait closes it.
class WorkingIndicator : public QDialog {
    Q_OBJECT
public:
    WorkingIndicator(const QString& program, QWidget* parent);
    void Show_Elapsed(qint64 elapsedMs);

public slots:
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* L_Elapsed = nullptr;
};

// Start_Program with the indicator: it appears after the first tick (a short program
// never shows it) and is gone when this returns. While it is up it is application
// modal, so clicks and keys reach no other window.
Program_End Start_Program_Waiting(QWidget* parent, const QString& NomeSW, const QString& Parameter, bool tipo,
                                  int timeoutMs = Start_Program_Timeout_Ms);

} // namespace qs480
