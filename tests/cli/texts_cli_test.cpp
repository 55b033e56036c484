/*
 * Runs qs480-cli texts and checks that it prints all 5400 text-table entries as STRn = lines, each
 * value framed by pilcrow marks. The entries come either from the built-in texts or from a
 * language file chosen with --program-dir and --language.
 */
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include "support/Printers.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

// The exit code is written only when a pointer is passed; only stdout is returned, decoded as
// UTF-8.
QString runCli(const QStringList& args, int* exitCode = nullptr)
{
    QProcess cli;
    cli.start(QStringLiteral(QS480_BIN_DIR "/qs480-cli"), args);
    EXPECT_TRUE(cli.waitForFinished(30000));
    if (exitCode)
        *exitCode = cli.exitCode();
    return QString::fromUtf8(cli.readAllStandardOutput());
}

TEST(CliTexts, PrintsEveryEntryAsALanguageFileLine)
{
    int exitCode = -1;
    const QStringList lines = runCli({QStringLiteral("texts")}, &exitCode).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(lines.size(), 5400);
    EXPECT_EQ(lines[0], QStringLiteral("STR0 = \u00B6Begin\u00B6"));
    EXPECT_EQ(lines[9], QStringLiteral("STR9 = \u00B6None Configuration Opened \u00B6"));
    // Entries without text print a single space between the marks.
    EXPECT_EQ(lines[99], QStringLiteral("STR99 = \u00B6 \u00B6"));
    EXPECT_EQ(lines[5399], QStringLiteral("STR5399 = \u00B6 \u00B6"));
}

TEST(CliTexts, AppliesALanguageFromTheProgramFolder)
{
    testing::Workspace ws;
    // The file starts with a UTF-8 byte order mark, which must not reach STR0's value.
    testing::writeFile(ws.path(QStringLiteral("LANGUAGE/Italiano.lng")), "\xEF\xBB\xBFSTR0 = Inizio\nSTR18 = Errore");
    const QStringList lines = runCli({QStringLiteral("texts"), QStringLiteral("--program-dir"), ws.dir(),
                                      QStringLiteral("--language"), QStringLiteral("Italiano")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5400);
    EXPECT_EQ(lines[0], QStringLiteral("STR0 = \u00B6Inizio\u00B6"));
    EXPECT_EQ(lines[18], QStringLiteral("STR18 = \u00B6Errore\u00B6"));
    // Entries the language file lacks keep their built-in text.
    EXPECT_EQ(lines[15], QStringLiteral("STR15 = \u00B6New Configuration\u00B6"));
}

} // namespace
} // namespace qs480
