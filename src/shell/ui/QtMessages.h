// Message boxes of the desktop program.
#pragma once

#include <QPointer>
#include <QWidget>

#include "shell/Messages.h"

namespace qs480 {

class QtMessages : public Messages {
public:
    // The parent may be null; parentWidget() then falls back to the modal or active window.
    explicit QtMessages(QWidget* parent = nullptr) : m_parent(parent) {}
    void error(const QString& text) override;
    void warning(const QString& text) override;
    bool confirm(const QString& text) override;
    using Messages::confirm;
    using Messages::error;
    using Messages::warning;

private:
    QWidget* parentWidget() const;
    // Held as a QPointer, so it reads as null once the widget is destroyed.
    QPointer<QWidget> m_parent;
};

} // namespace qs480
