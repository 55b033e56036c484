// The one way any part of the program shows a message box. The desktop program
// installs message boxes, the command-line tool prints to standard error and the
// tests install a scripted double that records what was shown and answers questions.
#pragma once

#include <QString>

namespace qs480 {

class Messages {
public:
    virtual ~Messages() = default;
    virtual void error(const QString& text) = 0;    // error box, OK only
    virtual void warning(const QString& text) = 0;  // warning box, OK only
    virtual bool confirm(const QString& text) = 0;  // question, Yes (true) or No

    // The same, with the text taken from the text table at the moment it is shown.
    void error(int textId);
    void warning(int textId);
    bool confirm(int textId);
};

} // namespace qs480
