/*
 * Runs the built qs480-cli program's esi command as a child process and checks its exit code,
 * standard error and output file. The fixture opens project Line_3 and writes minimal ParGen and
 * EtherCAT slave files at the paths comon() holds after opening. Exit 0 writes the file, 1 reports
 * a file or project error on stderr with nothing written, and 2 rejects wrong arguments.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "esi/UEtherCAT_ESI_File.h"
#include "support/Printers.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::writeFile;

struct EsiRun {
    int exitCode;
    QString err;
};

// Prepends the command word esi; the 30-second wait is checked as a non-fatal expectation, and
// stderr is decoded with the local 8-bit codec.
EsiRun runEsi(const QStringList& args)
{
    QProcess cli;
    cli.start(QStringLiteral(QS480_BIN_DIR "/qs480-cli"), QStringList{QStringLiteral("esi")} + args);
    EXPECT_TRUE(cli.waitForFinished(30000));
    return {cli.exitCode(), QString::fromLocal8Bit(cli.readAllStandardError())};
}

class CliEsi : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two project file paths are read from comon() only after the project is opened.
        dir = ws.openProject(QStringLiteral("Line_3"));
        writeFile(comon().ParGen_File, "<Par_Gen><EtherCAT_Slave_Name>Line 3</EtherCAT_Slave_Name>"
                                       "<EtherCAT_Slave_Node_Address>5</EtherCAT_Slave_Node_Address></Par_Gen>");
        writeFile(comon().EtherCAT_Slave_File,
                  "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
                  "<row Enable=\"Y\" Type=\"String\" Length=\"10\" Name=\"Batch\"/></EtherCAT_Slave_To_Master>"
                  "<EtherCAT_Master_To_Slave/></EtherCAT_Slave_Variables></EtherCAT_Slave>");
    }
    testing::Workspace ws;
    QString dir;
};

TEST_F(CliEsi, WritesTheSameFileAsTheWindow)
{
    const QString out = ws.path(QStringLiteral("gateway.xml"));
    // The old content shows the file is overwritten.
    writeFile(out, "old");  // replaced without a question
    const EsiRun run = runEsi({dir, out});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The output must equal what Load_ESI_Data and ESI_Text produce in-process from the same two
    // files.
    EXPECT_EQ(readFile(out), ESI_Text(Load_ESI_Data(comon().ParGen_File, comon().EtherCAT_Slave_File)));
    EXPECT_TRUE(readFile(out).contains("StartAddress=\"#x1024\""));
}

TEST_F(CliEsi, AFileThatCannotBeWrittenExitsWithTheMessage)
{
    // The parent folder does not exist, so the write fails; the error line starts with the program
    // name and the path.
    const QString out = ws.path(QStringLiteral("missing/gateway.xml"));
    const EsiRun run = runEsi({dir, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("qs480-cli: ") + out + QStringLiteral(": "))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A truncated ParGen.xml and a project folder that does not exist both exit with 1, name the file
// or folder at fault, and write nothing.
TEST_F(CliEsi, ADamagedProjectOrAMissingFolderExitsWithAMessage)
{
    writeFile(comon().ParGen_File, "<Par_Gen>");
    EsiRun run = runEsi({dir, ws.path(QStringLiteral("a.xml"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("ParGen.xml"))) << run.err.toStdString();

    run = runEsi({ws.path(QStringLiteral("PROJECTS/Nowhere")), ws.path(QStringLiteral("b.xml"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Nowhere"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("a.xml"))));
    EXPECT_FALSE(QFileInfo::exists(ws.path(QStringLiteral("b.xml"))));
}

// Both no arguments and three arguments exit with 2.
TEST(CliEsiUsage, WrongArgumentsExitWithStatus2)
{
    EXPECT_EQ(runEsi({}).exitCode, 2);
    EXPECT_EQ(runEsi({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}).exitCode, 2);
}

} // namespace
} // namespace qs480
