// Helpers of the shell's window tests: finding controls and showing a dialog
// "modally" under a test's control.
#pragma once

#include <functional>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace qs480::testing {

template <typename T = QWidget>
T* control(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline QString labelText(QWidget& window, const char* name)
{
    const QLabel* label = control<QLabel>(window, name);
    return label ? label->text() : QString();
}

// A modal runner for the main window: shows the dialog, lets `act` drive it like a
// user, and gives back its result; a dialog still open afterwards is cancelled.
inline std::function<int(QDialog&)> scriptedModal(std::function<void(QDialog&)> act, int* shown = nullptr)
{
    return [act = std::move(act), shown](QDialog& dialog) {
        if (shown)
            ++*shown;
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        act(dialog);
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    };
}

} // namespace qs480::testing
