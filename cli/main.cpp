// qs480-cli: the configurator's core on the command line.
#include <cstdio>

#include <QCoreApplication>

#include "cli/Command.h"

namespace qs480::cli {

// A function-local static is built on its first call, so it exists before any file-scope object
// that uses it during static initialisation.
std::map<QString, Command>& commands()
{
    static std::map<QString, Command> all;
    return all;
}

void fail(const QString& message)
{
    std::fprintf(stderr, "qs480-cli: %s\n", message.toLocal8Bit().constData());
}

void out(const QString& text)
{
    // Written as raw UTF-8 bytes through fwrite, so no format string is read; the length counts
    // bytes, not characters.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

} // namespace qs480::cli

namespace {

void usage()
{
    QString text = QStringLiteral("usage: qs480-cli COMMAND [ARGS]\n");
    // std::map iterates in key order, so the commands are listed alphabetically.
    for (const auto& [name, command] : qs480::cli::commands())
        text += QStringLiteral("  ") + name + QLatin1Char(' ') + command.usage + QLatin1Char('\n');
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name; takeFirst then removes the command name, and the command gets
    // only its own arguments.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    const QString name = args.takeFirst();
    const auto it = qs480::cli::commands().find(name);
    if (it == qs480::cli::commands().end()) {
        qs480::cli::fail(QStringLiteral("unknown command \"%1\"").arg(name));
        usage();
        return 2;
    }
    // The command's return value becomes the exit status; here and in the commands, 2 marks wrong
    // usage.
    return it->second.run(args);
}
