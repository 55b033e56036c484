/*
 * Runs qs480-cli's build and decode commands as child processes against a project made with the
 * Project fixture. build writes bank1.bin to bank3.bin into the project's bin folder and prints
 * each name with its size. The tests compare those files byte for byte with p.build() from the
 * same project. decode reads a bank back, taking its number from --bank or the file name, and
 * prints its fields and any failed checks. Exit 0 is success, 1 a failure, and 2 wrong use.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "../image/Project_Fixture.h"
#include "support/Printers.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The arguments include the command word; both output streams are decoded as UTF-8.
CliRun runCli(const QStringList& args)
{
    QProcess cli;
    cli.start(QStringLiteral(QS480_BIN_DIR "/qs480-cli"), args);
    EXPECT_TRUE(cli.waitForFinished(30000));
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8(cli.readAllStandardError())};
}

// Writes all four project files with small known content: two slave-to-master variables with
// values, one master-to-slave variable, one group each way and one OPC UA entry.
void writeExampleProject(const Project& p)
{
    p.parGen(ParGen_Xml({{"NTP_Server_URL", "192.168.0.10"}, {"EtherCAT_Slave_Name", "gw"}}));
    p.slave(EtherCAT_Slave_Xml({Variable("UInt16", "2", "In1", "258"), Variable("String", "5", "S", "abc")},
                               {Variable("Int32", "4", "Out1")}));
    p.groups(Group_Xml({{"G1", "1"}}, {{"G2", "1"}}));
    p.opcUa(OPC_UA_Xml({{{"Enable", "Y"}, {"Type", "Int16"}, {"Name", "T1"}}}));
}

QString bankPath(const Project& p, int bank)
{
    return p.path(QStringLiteral("bin/bank%1.bin").arg(bank));
}

// Bank 1 always prints as 2048 bytes, while the sizes of banks 2 and 3 are taken from the
// in-process build.
TEST(CliBuild, WritesTheThreeBankFilesAndPrintsTheirLengths)
{
    Project p;
    writeExampleProject(p);
    const CliRun run = runCli({QStringLiteral("build"), p.dir()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Bank_Images images = p.build();
    EXPECT_EQ(run.out, QStringLiteral("bank1.bin 2048 bytes\nbank2.bin %1 bytes\nbank3.bin %2 bytes\n")
                           .arg(images.bank[1].size())
                           .arg(images.bank[2].size()));
    for (int bank = 1; bank <= 3; ++bank)
        EXPECT_TRUE(SameBytes(readFile(bankPath(p, bank)), images.bank[static_cast<std::size_t>(bank - 1)])) << bank;
}

// With the fixture's default project, build recreates the deleted bin folder and writes a bank 2
// of 16557 bytes.
TEST(CliBuild, CreatesTheBinFolder)
{
    Project p;
    ASSERT_TRUE(QDir(p.path(QStringLiteral("bin"))).removeRecursively());
    EXPECT_EQ(runCli({QStringLiteral("build"), p.dir()}).exitCode, 0);
    EXPECT_EQ(QFile(bankPath(p, 2)).size(), 16557);
}

TEST(CliBuild, AFailureIsOneLineAndWritesNoFile)
{
    Project p;
    writeExampleProject(p);
    // A slave file without its EtherCAT_Slave_To_Master list fails the build. The single error
    // line names the file and the element, stdout stays empty and no bank is written.
    p.slave("<EtherCAT_Slave><EtherCAT_Slave_Variables/></EtherCAT_Slave>");
    const CliRun run = runCli({QStringLiteral("build"), p.dir()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("EtherCAT_Slave.xml"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("EtherCAT_Slave_To_Master"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(QDir(p.path(QStringLiteral("bin"))).isEmpty());

    // A project folder that does not exist also gives one error line, while a missing folder
    // argument is misuse, exit 2.
    const CliRun missing = runCli({QStringLiteral("build"), p.path(QStringLiteral("nothing"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(runCli({QStringLiteral("build")}).exitCode, 2);
}

// Each bank must decode with its own number as prefix and no failed check; bank 2 must show the
// name In1, the string abc and the group_Out_Add table.
TEST(CliDecode, ReadsBackEveryBankTheBuildWrites)
{
    Project p;
    writeExampleProject(p);
    ASSERT_EQ(runCli({QStringLiteral("build"), p.dir()}).exitCode, 0);
    for (int bank = 1; bank <= 3; ++bank) {
        const CliRun run = runCli({QStringLiteral("decode"), bankPath(p, bank)});
        EXPECT_EQ(run.exitCode, 0) << bank << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("bank %1: ").arg(bank))) << run.out.left(200).toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("check failed")));
    }
    const QString bank2 = runCli({QStringLiteral("decode"), bankPath(p, 2)}).out;
    EXPECT_TRUE(bank2.contains(QStringLiteral("-> \"In1\""))) << bank2.left(2000).toStdString();
    // The string variable has length 5, so abc is padded with two zero bytes.
    EXPECT_TRUE(bank2.contains(QStringLiteral("-> 61 62 63 00 00 (\"abc\")")));
    EXPECT_TRUE(bank2.contains(QStringLiteral("group_Out_Add[0]         0x")));
}

// --bank is accepted before or after the path. A name without a bank number needs --bank (exit 2),
// bank 4 is out of range (exit 2), and bank 3's bytes read as bank 1 fail a check (exit 1).
TEST(CliDecode, TakesTheBankFromTheOptionOrTheFileName)
{
    Project p;
    ASSERT_EQ(runCli({QStringLiteral("build"), p.dir()}).exitCode, 0);
    const QString copy = p.path(QStringLiteral("image.bin"));
    ASSERT_TRUE(QFile::copy(bankPath(p, 3), copy));
    EXPECT_EQ(runCli({QStringLiteral("decode"), copy, QStringLiteral("--bank"), QStringLiteral("3")}).exitCode, 0);
    EXPECT_EQ(runCli({QStringLiteral("decode"), QStringLiteral("--bank"), QStringLiteral("3"), copy}).exitCode, 0);
    const CliRun unnamed = runCli({QStringLiteral("decode"), copy});
    EXPECT_EQ(unnamed.exitCode, 2);
    EXPECT_TRUE(unnamed.err.contains(QStringLiteral("--bank"))) << unnamed.err.toStdString();
    EXPECT_EQ(runCli({QStringLiteral("decode"), copy, QStringLiteral("--bank"), QStringLiteral("4")}).exitCode, 2);
    // The wrong bank fails its checks.
    EXPECT_EQ(runCli({QStringLiteral("decode"), bankPath(p, 3), QStringLiteral("--bank"), QStringLiteral("1")}).exitCode, 1);
}

TEST(CliDecode, AFailedCheckExitsWithOne)
{
    Project p;
    ASSERT_EQ(runCli({QStringLiteral("build"), p.dir()}).exitCode, 0);
    QByteArray bank1 = readFile(bankPath(p, 1));
    // Changing byte 2000 of bank 1 breaks Block_Checksum: the failure is printed in the output,
    // counted on stderr, and the exit code is 1.
    bank1[2000] = 7;
    writeFile(bankPath(p, 1), bank1);
    const CliRun run = runCli({QStringLiteral("decode"), bankPath(p, 1)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("!! check failed: Block_Checksum"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("1 check(s) failed"))) << run.err.toStdString();

    // A bank file that does not exist gives one stderr line and exit 1.
    const CliRun missing = runCli({QStringLiteral("decode"), p.path(QStringLiteral("bin/none/bank1.bin"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.count(QLatin1Char('\n')), 1);
}

} // namespace
} // namespace qs480
