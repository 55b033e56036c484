/*
 * Tests the bank image build: the three bank files in the project's bin folder, their sizes with
 * no project files, repeatable rebuilds that carry nothing over, how removing variables shrinks
 * banks, and how malformed input, a failed write or a missing project are reported. Most tests
 * open a project through Workspace and reach it through comon().Project_Dir; the others use the
 * Project fixture's temporary folder. Build_And_Write_Banks throws ImageError or FileError, while
 * Create_Bank_Files reports the same failures as one shown message and returns false.
 */
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

#include "Project_Fixture.h"
#include "image/USaveBincc.h"
#include "shell/AtomicFile.h"
#include "support/ScriptedMessages.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

// Paths are relative to comon().Project_Dir, so these helpers address whichever project the test
// opened.
QString projectFile(const char* name)
{
    return pathJoin(comon().Project_Dir, QString::fromLatin1(name));
}

// Banks are numbered 1 to 3 here, while Bank_Images::bank is indexed from 0.
QByteArray bankFile(int bank)
{
    return readFile(Bank_File(comon().Project_Dir, bank));
}

// A small project that touches every bank.
void writeProject(const std::vector<Attributes>& slaveToMaster, const std::vector<Attributes>& opcUa)
{
    // All four project files are rewritten on each call, so a second call replaces the whole
    // project; the master-to-slave list is always the single Out1 row and the groups are always In
    // with 2 and Out with 1.
    writeFile(projectFile("ParGen.xml"), ParGen_Xml({{"EtherCAT_Slave_Name", "gw"}, {"NTP_Server_URL", "ntp"}}));
    writeFile(projectFile("EtherCAT_Slave.xml"), EtherCAT_Slave_Xml(slaveToMaster, {Variable("Int16", "2", "Out1")}));
    writeFile(projectFile("EtherCAT_Slave_Group.xml"), Group_Xml({{"In", "2"}}, {{"Out", "1"}}));
    writeFile(projectFile("OPC_UA_Server.xml"), OPC_UA_Xml(opcUa));
}

// `rows` enabled rows with names and initial values in each list, groups and variables.
void writeRichLike(const Project& p, int rows)
{
    // Row i is named with i in each list: with rows 3 the slave lists hold in0 to in2 and out0 to
    // out2, the OPC UA list opc0 to opc2.
    std::vector<Attributes> in, out, opc;
    GroupList groups;
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        in.push_back(Variable("String", "12", "in" + n, "v" + n));
        out.push_back(Variable("Int16", "2", "out" + n, n));
        opc.push_back({{"Enable", "Y"}, {"Type", "Byte"}, {"Name", "opc" + n}, {"Swap", "Y"}});
        // At most 16 groups of one variable each, in both directions, however many rows there are;
        // 40 rows still give only g0 to g15.
        if (i < 16)
            groups.emplace_back("g" + n, "1");
    }
    // The NTP URL carries the row count, so ParGen.xml also differs between a 40-row and a 3-row
    // project.
    p.parGen(ParGen_Xml({{"NTP_Server_URL", "ntp" + std::to_string(rows)}}));
    p.slave(EtherCAT_Slave_Xml(in, out));
    p.groups(Group_Xml(groups, groups));
    p.opcUa(OPC_UA_Xml(opc));
}

const std::vector<Attributes> slaveRows = {Variable("UInt16", "2", "In1", "258"), Variable("String", "8", "Text", "hi"),
                                           Variable("Float32", "4", "F", "2.5")};
const Attributes opcRow = {{"Enable", "Y"}, {"Type", "Float"}, {"Position", "0"}, {"Length", "4"}, {"Name", "Temp"}};

TEST(BankFiles, WithoutProjectFilesTheThreeFilesStillComeOut)
{
    Workspace ws;
    ws.openProject();
    // The test writes no project files, yet all three banks come out at fixed sizes.
    const Bank_Images images = Build_And_Write_Banks(comon());
    EXPECT_EQ(bankFile(1).size(), 2048);
    EXPECT_EQ(bankFile(2).size(), 16557);
    EXPECT_EQ(bankFile(3).size(), 17);
    // The returned images must equal the written files byte for byte.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bankFile(i + 1), images.bank[static_cast<std::size_t>(i)]);
}

TEST(BankFiles, BuildingTwiceGivesIdenticalFiles)
{
    Workspace ws;
    ws.openProject();
    writeProject(slaveRows, {opcRow});
    Build_And_Write_Banks(comon());
    // The first build's files are held in memory, so the second build must reproduce them exactly
    // from the same inputs.
    const QByteArray first[3] = {bankFile(1), bankFile(2), bankFile(3)};
    Build_And_Write_Banks(comon());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bankFile(i + 1), first[i]) << "bank " << i + 1;
}

TEST(BankFiles, RemovingAVariableShortensOnlyItsBank)
{
    Workspace ws;
    ws.openProject();
    writeProject(slaveRows, {opcRow, opcRow});
    const Bank_Images before = Build_And_Write_Banks(comon());
    // The second project drops the String variable Text and one of the two OPC UA rows; bank 1
    // must stay the same and the other banks shrink by exactly those items.
    writeProject({slaveRows[0], slaveRows[2]}, {opcRow});
    const Bank_Images after = Build_And_Write_Banks(comon());
    EXPECT_EQ(after.bank[0], before.bank[0]);
    EXPECT_EQ(after.bank[1].size(), before.bank[1].size() - 5 - 8);  // "Text" and its zero, 8 value bytes
    EXPECT_EQ(after.bank[2].size(), before.bank[2].size() - 16 - 5);  // the entry, "Temp" and its zero
}

TEST(BankFiles, NothingOfAnEarlierBuildReachesALaterOne)
{
    // Two separate temporary projects; building the large one between two builds of the small one
    // changes the small one's second result if any state of an earlier build reaches a later one.
    Project big, small;
    writeRichLike(big, 40);
    writeRichLike(small, 3);
    const Bank_Images fresh = small.build();
    big.build();
    EXPECT_EQ(small.build().bank, fresh.bank);
}

TEST(BankFiles, AMalformedFileGivesAMessageAndNoFile)
{
    Workspace ws;
    ws.openProject();
    writeProject(slaveRows, {opcRow});
    // The OPC UA file is cut off after its opening tags, so it cannot be parsed.
    writeFile(projectFile("OPC_UA_Server.xml"), "<OPC_UA_Server><OPC_UA_Server_Variables>");
    ScriptedMessages messages;
    EXPECT_FALSE(Create_Bank_Files(comon(), messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, ShownMessage::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains(projectFile("OPC_UA_Server.xml"))) << messages.shown[0].text.toStdString();
    // The bin folder stays empty, so no bank is written when any project file fails, not even one
    // built from valid files.
    EXPECT_TRUE(QDir(pathJoin(comon().Project_Dir, QStringLiteral("bin"))).isEmpty());
}

TEST(BankFiles, AFailedBuildLeavesThePreviousFilesAlone)
{
    Workspace ws;
    ws.openProject();
    writeProject(slaveRows, {opcRow});
    Build_And_Write_Banks(comon());
    const QByteArray bank1 = bankFile(1);
    // ParGen.xml is changed first, so a rewritten bank 1 would differ from the saved one; the
    // group file with the wrong root element then makes the build fail.
    writeFile(projectFile("ParGen.xml"), ParGen_Xml({{"EtherCAT_Slave_Name", "changed"}}));
    writeFile(projectFile("EtherCAT_Slave_Group.xml"), "<G><Slave_to_Master/></G>");
    EXPECT_THROW(Build_And_Write_Banks(comon()), ImageError);
    EXPECT_EQ(bankFile(1), bank1);
}

TEST(BankFiles, AMissingBinFolderIsCreated)
{
    Workspace ws;
    ws.openProject();
    const QString bin = pathJoin(comon().Project_Dir, QStringLiteral("bin"));
    // With bin removed, Create_Bank_Files has to make it again; success also shows no message.
    ASSERT_TRUE(QDir(bin).removeRecursively());
    ScriptedMessages messages;
    EXPECT_TRUE(Create_Bank_Files(comon(), messages));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(bankFile(3).size(), 17);
}

TEST(BankFiles, AFailedWriteIsReported)
{
    Workspace ws;
    ws.openProject();
    const QString bin = pathJoin(comon().Project_Dir, QStringLiteral("bin"));
    ASSERT_TRUE(QDir(bin).removeRecursively());
    // A plain file named bin stands where the folder goes, so writing a bank fails.
    writeFile(bin, "not a folder");
    // The same failure throws from Build_And_Write_Banks and comes out of Create_Bank_Files as one
    // message whose text names the bin path.
    EXPECT_THROW(Build_And_Write_Banks(comon()), FileError);
    ScriptedMessages messages;
    EXPECT_FALSE(Create_Bank_Files(comon(), messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(bin)) << messages.shown[0].text.toStdString();
}

TEST(BankFiles, NoProjectNoBuild)
{
    Workspace ws;
    // openProject is not called here, so there is no project to build.
    ScriptedMessages messages;
    EXPECT_FALSE(Create_Bank_Files(comon(), messages));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(BankFiles, Float32ValuesReadTheUsersDecimalSeparatorAndThePoint)
{
    Project p;
    p.slave(EtherCAT_Slave_Xml({Variable("Float32", "4", "", "1,5"), Variable("Float32", "4", "", "2.5")}));
    const QLocale saved;
    // Under a German default locale the comma is the decimal separator, so "1,5" must parse as 1.5
    // while "2.5" still parses as 2.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Bank_Images images = Build_Bank_Images(p.files());
    QLocale::setDefault(saved);
    // Bytes from offset 16557 on, the size bank 2 has with no project files, hold the two Float32
    // values, each four bytes little-endian: 1.5 is 0x3FC00000 and 2.5 is 0x40200000 in single
    // precision.
    EXPECT_EQ(HexOf(images.bank[1].mid(16557)), HexOf(Bytes({0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x20, 0x40})));
}

} // namespace
} // namespace qs480
