// Sub-commands of qs480-cli register themselves here, one file each.
#pragma once

#include <functional>
#include <map>

#include <QString>
#include <QStringList>

namespace qs480::cli {

struct Command {
    QString usage;  // one line: arguments after the command name
    std::function<int(const QStringList& args)> run;  // exit status
};

std::map<QString, Command>& commands();

struct Register {
    Register(const QString& name, Command command) { commands().emplace(name, std::move(command)); }
};

// Prints a one-line message on standard error.
void fail(const QString& message);
// Writes to standard output (UTF-8).
void out(const QString& text);

} // namespace qs480::cli
