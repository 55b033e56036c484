// Runs an external program and waits for its end, for at most a time-out. The
// program is started on its own (in its own session, not as a child the configurator
// must reap): it is never killed, neither after the time-out nor when the
// configurator ends.
#pragma once

#include <functional>

#include <QString>

namespace qs480 {

inline constexpr int Start_Program_Timeout_Ms = 150000;

enum class Program_End {
    Not_Started,  // the program could not be started (missing, not executable...)
    Ended,        // the program ended within the time-out
    Timed_Out,    // the time-out passed; the program keeps running unobserved
};

struct Program_Wait {
    int timeoutMs = Start_Program_Timeout_Ms;
    // Called about every `tickMs` while the program runs, with the time since the
    // launch, so that a window can show that the configurator is waiting.
    int tickMs = 100;
    std::function<void(qint64 elapsedMs)> onTick;
};

// Runs the program at `NomeSW` with the command-line text `Parameter` split into
// arguments at blanks, double quotes grouping words (three double quotes stand for
// one literal quote), as on a Windows command line; no shell is involved, so
// nothing in the text is expanded or run. An empty `Parameter` gives no argument. The program's standard input
// is the null device. `tipo` true asks for a hidden program: a Linux program has no
// window the configurator could hide, so only its standard output and error go to
// the null device; with `tipo` false they are the configurator's own.
// Returns as soon as the program ends (it is noticed at once, not at the next tick),
// when the time-out passes, or at once when the launch fails. The exit code is not
// examined.
Program_End Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo, const Program_Wait& wait = {});

} // namespace qs480
