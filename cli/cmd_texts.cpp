// qs480-cli texts: the whole text table as a language file, the template a
// translator starts from.
#include <QCoreApplication>
#include <QDir>

#include "cli/Command.h"
#include "shell/UComon.h"
#include "shell/Workspace_Location.h"
#include "text/ULanguage.h"

namespace qs480::cli {
namespace {

// Any word other than a flag with its value, including a flag given last with nothing after it,
// ends with status 2; without --language the built-in English table is printed, otherwise
// Load_Language reads the named language from the LANGUAGE folder of the program directory.
int runTexts(const QStringList& args)
{
    QString programDir;
    QString language;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--program-dir") && i + 1 < args.size()) {
            programDir = args[++i];
        } else if (args[i] == QLatin1String("--language") && i + 1 < args.size()) {
            language = args[++i];
        } else {
            fail(QStringLiteral("texts: unexpected argument \"%1\"").arg(args[i]));
            return 2;
        }
    }
    TextTable table;
    if (language.isEmpty()) {
        table.Build_English_Table();
    } else {
        if (programDir.isEmpty())
            programDir = prepareProgramDir();
        Load_Language(table, pathJoin(QDir::cleanPath(programDir), QStringLiteral("LANGUAGE")), language);
    }
    out(tableAsLanguageFile(table));
    return 0;
}

const Register reg(QStringLiteral("texts"),
                   {QStringLiteral("[--program-dir DIR] [--language NAME]"), runTexts});

} // namespace
} // namespace qs480::cli
