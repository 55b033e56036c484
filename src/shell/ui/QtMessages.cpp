/*
 * Shows error, warning and yes/no message boxes, each titled with the application's display name,
 * over the most suitable window at that moment.
 */
#include "shell/ui/QtMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace qs480 {

QWidget* QtMessages::parentWidget() const
{
    // An open modal dialog comes first, so the box appears over it rather than behind it; next
    // comes the given parent while it still exists, otherwise the active window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

void QtMessages::error(const QString& text)
{
    QMessageBox::critical(parentWidget(), QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

void QtMessages::warning(const QString& text)
{
    QMessageBox::warning(parentWidget(), QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

bool QtMessages::confirm(const QString& text)
{
    // No is the default button, so pressing Enter or closing the box counts as a refusal.
    return QMessageBox::question(parentWidget(), QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace qs480
