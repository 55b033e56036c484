/*
 * Provides an application-modal dialog that shows the running program's file name, a busy bar and
 * the elapsed time, and ignores close requests. Start_Program_Waiting creates it on the first tick
 * of the program wait, updates it on each tick, and destroys it when Start_Program returns.
 */
#include "shell/ui/WorkingIndicator.h"

#include <memory>

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include "shell/ui/WindowStyle.h"

namespace qs480 {

WorkingIndicator::WorkingIndicator(const QString& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WorkingIndicator"));
    setWindowModality(Qt::ApplicationModal);
    applyWindowStyle(this);
    setFixedSize(260, 84);
    setWindowTitle(QFileInfo(program).fileName());

    auto* name = new QLabel(QFileInfo(program).fileName() + QStringLiteral(" \u2026"), this);
    name->setObjectName(QStringLiteral("L_Program"));
    name->setGeometry(12, 10, 236, 16);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);  // busy, no known end
    bar->setTextVisible(false);
    bar->setGeometry(12, 32, 236, 16);
    L_Elapsed = new QLabel(this);
    L_Elapsed->setObjectName(QStringLiteral("L_Elapsed"));
    L_Elapsed->setGeometry(12, 56, 236, 16);
    L_Elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Show_Elapsed(0);
}

void WorkingIndicator::Show_Elapsed(qint64 elapsedMs)
{
    // Milliseconds become m:ss with two-digit seconds: 75500 ms gives 75 s, shown as "1:15".
    const qint64 seconds = elapsedMs / 1000;
    L_Elapsed->setText(QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void WorkingIndicator::closeEvent(QCloseEvent* event)
{
    // The user cannot dismiss it while the program runs; it disappears when its owner destroys it.
    event->ignore();
}

Program_End Start_Program_Waiting(QWidget* parent, const QString& NomeSW, const QString& Parameter, bool tipo,
                                  int timeoutMs)
{
    // Declared before the wait so the tick lambda's reference stays valid; it is destroyed on
    // return, which removes the window.
    std::unique_ptr<WorkingIndicator> indicator;
    Program_Wait wait;
    wait.timeoutMs = timeoutMs;
    wait.onTick = [&](qint64 elapsedMs) {
        // Created on the first tick only, so a program that ends before any tick never shows it.
        if (!indicator) {
            indicator = std::make_unique<WorkingIndicator>(NomeSW, parent);
            indicator->show();
        }
        indicator->Show_Elapsed(elapsedMs);
        // Paint the indicator; input meant for other windows is refused by its modality.
        QCoreApplication::processEvents();
    };
    // Returns the program's end exactly as Start_Program reports it.
    return Start_Program(NomeSW, Parameter, tipo, wait);
}

} // namespace qs480
