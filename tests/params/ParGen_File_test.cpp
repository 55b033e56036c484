/*
 * Tests the Par_Gen parameter file from both sides. Build_ParGen and Write_ParGen turn a
 * ParGen_Values into the exact bytes a new project saves, and Read_ParGen turns a document or a
 * path back into values. Controllo_Dati judges the values and answers the first failing check as a
 * text id plus the field it blames. The helpers readText and written wrap the document-level calls
 * so tests can compare plain strings. Each parameterised suite runs one row per case and uses the
 * row's name as the test name. Reading falls back to defaults for anything absent or unreadable,
 * and a write followed by a read must give the same values.
 */
#include <optional>
#include <utility>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "params/ParGen_File.h"
#include "shell/ProjectXml.h"
#include "support/Printers.h"
#include "support/Workspace.h"

namespace qs480 {

// Googletest finds this overload by argument-dependent lookup in qs480. A failed comparison of a
// ParGen_Failure, including one inside std::optional, then prints the text id and the element name
// looked up through parGenElement instead of raw bytes.
void PrintTo(const ParGen_Failure& f, std::ostream* os)
{
    *os << "{text " << f.textId << ", " << parGenElement(f.field).name << "}";
}

namespace {

using testing::readFile;
using testing::writeFile;
using I = ParGenItem;

// What a new project saves once a poll time has been typed.
constexpr const char* New_Project_File =
    "<Par_Gen>"
    "<Eth_Conn_Device_Name/><Eth_Conn_DHCP_Cable>0</Eth_Conn_DHCP_Cable><Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"
    "<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>"
    "<Eth_Conn_Primary_DNS1>8</Eth_Conn_Primary_DNS1><Eth_Conn_Primary_DNS2>8</Eth_Conn_Primary_DNS2>"
    "<Eth_Conn_Primary_DNS3>8</Eth_Conn_Primary_DNS3><Eth_Conn_Primary_DNS4>8</Eth_Conn_Primary_DNS4>"
    "<Eth_Conn_Secondary_DNS1>8</Eth_Conn_Secondary_DNS1><Eth_Conn_Secondary_DNS2>8</Eth_Conn_Secondary_DNS2>"
    "<Eth_Conn_Secondary_DNS3>4</Eth_Conn_Secondary_DNS3><Eth_Conn_Secondary_DNS4>4</Eth_Conn_Secondary_DNS4>"
    "<EtherCAT_Slave_Revision_Number>0</EtherCAT_Slave_Revision_Number>"
    "<EtherCAT_Slave_Name>devicename1</EtherCAT_Slave_Name>"
    "<EtherCAT_Slave_Node_Address>1</EtherCAT_Slave_Node_Address>"
    "<EtherCAT_Slave_Clear_Data>0</EtherCAT_Slave_Clear_Data>"
    "<NTP_Server_URL/><NTP_Poll_Time>60</NTP_Poll_Time>"
    "<OPC_UA_Server_IP1>192</OPC_UA_Server_IP1><OPC_UA_Server_IP2>168</OPC_UA_Server_IP2>"
    "<OPC_UA_Server_IP3>0</OPC_UA_Server_IP3><OPC_UA_Server_IP4>10</OPC_UA_Server_IP4>"
    "<OPC_UA_Server_SM1>255</OPC_UA_Server_SM1><OPC_UA_Server_SM2>255</OPC_UA_Server_SM2>"
    "<OPC_UA_Server_SM3>255</OPC_UA_Server_SM3><OPC_UA_Server_SM4>0</OPC_UA_Server_SM4>"
    "<OPC_UA_Server_GAT1>192</OPC_UA_Server_GAT1><OPC_UA_Server_GAT2>168</OPC_UA_Server_GAT2>"
    "<OPC_UA_Server_GAT3>0</OPC_UA_Server_GAT3><OPC_UA_Server_GAT4>1</OPC_UA_Server_GAT4>"
    "<OPC_UA_Server_EN_GAT>0</OPC_UA_Server_EN_GAT><OPC_UA_Server_Port>4840</OPC_UA_Server_Port>"
    "</Par_Gen><!--SW_VERSION = 1.001-->";

// Parses the text and reads it as a document, so cases need no temporary file. A parse error is
// recorded as a test failure, but Read_ParGen still runs on whatever loaded.
ParGen_Values readText(const char* xml)
{
    pugi::xml_document doc;
    // Declarations and comments are kept as nodes. This lets the DeclarationFirstHasNoRoot case
    // put a declaration node ahead of the root element, and the case expects Read_ParGen then to
    // keep every default.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments;
    EXPECT_TRUE(doc.load_string(xml, options)) << xml;
    return Read_ParGen(doc);
}

// Serialises through xmlBytes, the same path the file writer's output is compared with. Equality
// with a literal therefore covers element order, escaping and the trailing version comment.
QByteArray written(const ParGen_Values& values)
{
    pugi::xml_document doc;
    Build_ParGen(doc, values);
    return xmlBytes(doc);
}

// The default values plus a poll time of 60 must write New_Project_File byte for byte. The default
// poll time is empty, which the window test shows as an empty field.
TEST(ParGenFile, ANewProjectWritesTheDefaultsInOrderWithTheVersionComment)
{
    ParGen_Values values;
    values[I::NTP_Poll_Time] = QStringLiteral("60");
    EXPECT_EQ(written(values), New_Project_File);
}

// A file that does not exist reads as the defaults without an error. The values written next test
// the hard cases: a non-ASCII name holding XML special characters, a padded port that must not be
// normalised, an empty URL, and three flags set through setFlag.
TEST(ParGenFile, AMissingFileGivesTheDefaultsAndWhatIsWrittenReadsBackTheSame)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("ParGen.xml"));
    EXPECT_EQ(Read_ParGen(path), ParGen_Values());

    ParGen_Values values;
    values[I::Eth_Conn_Device_Name] = QStringLiteral("gw-ü<&>");
    values[I::OPC_UA_Server_Port] = QStringLiteral(" 0048");  // kept as typed
    values[I::NTP_Server_URL] = QString();
    values.setFlag(I::Eth_Conn_Enable_DNS, true);
    values.setFlag(I::OPC_UA_Server_EN_GAT, true);
    values.setFlag(I::EtherCAT_Slave_Clear_Data, true);
    Write_ParGen(path, values);
    EXPECT_EQ(Read_ParGen(path), values);
}

// Setting the WiFi DHCP flag still writes 0, so this element never carries the value held in
// memory.
TEST(ParGenFile, WiFiDhcpIsAlwaysWrittenClear)
{
    ParGen_Values values;
    values.setFlag(I::Eth_Conn_DHCP_WiFi, true);
    EXPECT_TRUE(written(values).contains("<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"));
}

// A flag is written from its text. Only "1" writes 1, so "true" on the cable DHCP flag writes 0.
TEST(ParGenFile, AFlagIsWrittenOneOrZeroWhateverItsText)
{
    ParGen_Values values;
    values[I::Eth_Conn_DHCP_Cable] = QStringLiteral("true");
    values[I::Eth_Conn_Enable_DNS] = QStringLiteral("1");
    const QByteArray xml = written(values);
    EXPECT_TRUE(xml.contains("<Eth_Conn_DHCP_Cable>0</Eth_Conn_DHCP_Cable>"));
    EXPECT_TRUE(xml.contains("<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"));
}

// One read case: the row name, the XML fed to readText, the single item the XML targets, and the
// text that item must read as.
struct ReadCase {
    const char* name;
    const char* xml;
    ParGenItem item;
    const char* expected;
};

class ParGenRead : public ::testing::TestWithParam<ReadCase> {};

// Checks the targeted item first. It then resets only that item to its default and expects the
// whole set to equal the defaults, which proves that no other parameter was changed by the read.
TEST_P(ParGenRead, EachElementIsReadOnItsOwn)
{
    const ReadCase& c = GetParam();
    const ParGen_Values values = readText(c.xml);
    EXPECT_EQ(values[c.item], QString::fromUtf8(c.expected));
    // Every other parameter keeps its default.
    ParGen_Values others = values;
    others[c.item] = ParGen_Values()[c.item];
    EXPECT_EQ(others, ParGen_Values());
}

// Flags are read strictly: only "1" reads as "1", while "true", "01", " 1" and an empty element
// all read as "0". Other texts keep blanks and leading zeros as written (" 007"), and CDATA reads
// as plain text. An element holding a child element is unreadable and keeps its default, as does a
// parameter nested below another element. The root's name is not checked. When a declaration comes
// first no root is found, so the poll time stays at its empty default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParGenRead,
    ::testing::Values(
        ReadCase{"FlagOne", "<Par_Gen><Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable></Par_Gen>", I::Eth_Conn_DHCP_Cable, "1"},
        ReadCase{"FlagTrue", "<Par_Gen><Eth_Conn_DHCP_Cable>true</Eth_Conn_DHCP_Cable></Par_Gen>", I::Eth_Conn_DHCP_Cable, "0"},
        ReadCase{"FlagZeroOne", "<Par_Gen><Eth_Conn_Enable_DNS>01</Eth_Conn_Enable_DNS></Par_Gen>", I::Eth_Conn_Enable_DNS, "0"},
        ReadCase{"FlagBlankOne", "<Par_Gen><OPC_UA_Server_EN_GAT> 1</OPC_UA_Server_EN_GAT></Par_Gen>", I::OPC_UA_Server_EN_GAT, "0"},
        ReadCase{"FlagEmpty", "<Par_Gen><EtherCAT_Slave_Clear_Data/></Par_Gen>", I::EtherCAT_Slave_Clear_Data, "0"},
        ReadCase{"EmptyPort", "<Par_Gen><OPC_UA_Server_Port/></Par_Gen>", I::OPC_UA_Server_Port, ""},
        ReadCase{"MissingElementsTakeTheirDefaults", "<Par_Gen><OPC_UA_Server_IP1>10</OPC_UA_Server_IP1></Par_Gen>", I::OPC_UA_Server_IP1, "10"},
        ReadCase{"NumberAsWritten", "<Par_Gen><EtherCAT_Slave_Node_Address> 007</EtherCAT_Slave_Node_Address></Par_Gen>",
                 I::EtherCAT_Slave_Node_Address, " 007"},
        ReadCase{"CData", "<Par_Gen><NTP_Server_URL><![CDATA[pool.ntp.org]]></NTP_Server_URL></Par_Gen>", I::NTP_Server_URL,
                 "pool.ntp.org"},
        ReadCase{"ElementInsideIsUnreadable",
                 "<Par_Gen><EtherCAT_Slave_Name>a<b/></EtherCAT_Slave_Name></Par_Gen>", I::EtherCAT_Slave_Name,
                 "devicename1"},
        ReadCase{"OnlyTheRootsChildrenCount",
                 "<Par_Gen><x><OPC_UA_Server_Port>1</OPC_UA_Server_Port></x></Par_Gen>", I::OPC_UA_Server_Port, "4840"},
        ReadCase{"OtherRootName", "<Other><NTP_Poll_Time>5</NTP_Poll_Time></Other>", I::NTP_Poll_Time, "5"},
        ReadCase{"DeclarationFirstHasNoRoot",
                 "<?xml version=\"1.0\"?><Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>", I::NTP_Poll_Time, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Copies the built elements into a new root in reverse order and expects the same values back, so
// reading matches elements by name and not by position.
TEST(ParGenFile, TheOrderOfTheElementsDoesNotMatter)
{
    ParGen_Values values;
    values[I::Eth_Conn_Device_Name] = QStringLiteral("gw");
    values[I::NTP_Poll_Time] = QStringLiteral("30");
    values.setFlag(I::Eth_Conn_DHCP_Cable, true);
    pugi::xml_document doc;
    Build_ParGen(doc, values);
    pugi::xml_document reversed;
    pugi::xml_node root = reversed.append_child("Par_Gen");
    // doc.first_child() is the Par_Gen root because the version comment follows it. Walking
    // backwards from last_child therefore appends the parameters in reverse order.
    for (pugi::xml_node child = doc.first_child().last_child(); child; child = child.previous_sibling())
        root.append_copy(child);
    EXPECT_EQ(Read_ParGen(reversed), values);
}

// The old file holds one element the reader does not know, plus a poll time of 60. Reading and
// rewriting it drops the unknown element and fills in the defaults, so the result equals
// New_Project_File exactly.
TEST(ParGenFile, AnElementOnlyTheOldFileHadIsNotCarriedOver)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("ParGen.xml"));
    writeFile(path, "<Par_Gen><EtherCAT_Slave_Eeprom_Config>800F00CC8813ff00000000800000</EtherCAT_Slave_Eeprom_Config>"
                    "<NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
    Write_ParGen(path, Read_ParGen(path));
    EXPECT_EQ(readFile(path), New_Project_File);
}

// The element left unclosed must raise XmlError, and both its path() and its message must name the
// file. If the read returns normally, ADD_FAILURE marks the test as failed.
TEST(ParGenFile, AFileThatIsNotWellFormedIsAnErrorNamingTheFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("ParGen.xml"));
    writeFile(path, "<Par_Gen><NTP_Poll_Time>60</Par_Gen>");
    try {
        Read_ParGen(path);
        ADD_FAILURE() << "no error";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_TRUE(e.message().contains(path));
    }
}

// Controllo_Dati, case by case. Every case starts from the values of a new
// project with a poll time typed, which pass.
struct CheckCase {
    const char* name;
    // Overrides applied in order on top of the base values; a later pair for the same item
    // replaces an earlier one. A failure of nullopt means the values must pass.
    std::vector<std::pair<ParGenItem, const char*>> set;
    std::optional<ParGen_Failure> failure;
};

class ControlloDati : public ::testing::TestWithParam<CheckCase> {};

// Starts from the defaults with a poll time of 60, the one value a new project lacks, so every
// case changes only what it lists.
TEST_P(ControlloDati, AnswersTheFirstFailingCheck)
{
    ParGen_Values values;
    values[I::NTP_Poll_Time] = QStringLiteral("60");
    for (const auto& [item, text] : GetParam().set)
        values[item] = QString::fromUtf8(text);
    EXPECT_EQ(Controllo_Dati(values), GetParam().failure);
}

// Builds the expected result of one failing case.
std::optional<ParGen_Failure> fails(int textId, ParGenItem field) { return ParGen_Failure{textId, field}; }
// Expected result of a case whose values pass every check.
constexpr std::nullopt_t passes = std::nullopt;

// Ranges the cases pin down: node address 1 to 192, poll time 0 to 10000000, port 0 to 65535 with
// 10000 refused, revision up to 4294967295 and refused when empty. The slave name must hold more
// than blanks; " abcdefghijklm " (15 characters) passes. Octets accept leading blanks and "$FF"
// but fail with a trailing blank or -1. The DNS enable flag counts only as "1". The last two rows
// fix the order of the checks: node address before gateway and port, and DNS before revision.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlloDati,
    ::testing::Values(
        CheckCase{"NewProjectWithPollTime", {}, passes},
        CheckCase{"NewProjectWithoutPollTime", {{I::NTP_Poll_Time, ""}}, fails(1320, I::NTP_Poll_Time)},
        // DNS octets only count with DNS enabled.
        CheckCase{"DnsOffAnythingGoes", {{I::Eth_Conn_Primary_DNS1, "300"}, {I::Eth_Conn_Secondary_DNS4, "x"}}, passes},
        CheckCase{"DnsOnEdges", {{I::Eth_Conn_Enable_DNS, "1"}, {I::Eth_Conn_Primary_DNS1, "0"}, {I::Eth_Conn_Secondary_DNS4, "255"}}, passes},
        CheckCase{"DnsOnPrimary3", {{I::Eth_Conn_Enable_DNS, "1"}, {I::Eth_Conn_Primary_DNS3, "256"}}, fails(1565, I::Eth_Conn_Primary_DNS3)},
        CheckCase{"DnsOnSecondary1Empty", {{I::Eth_Conn_Enable_DNS, "1"}, {I::Eth_Conn_Secondary_DNS1, ""}}, fails(1567, I::Eth_Conn_Secondary_DNS1)},
        CheckCase{"DnsOnSecondary4Letter", {{I::Eth_Conn_Enable_DNS, "1"}, {I::Eth_Conn_Secondary_DNS4, "a"}}, fails(1570, I::Eth_Conn_Secondary_DNS4)},
        CheckCase{"DnsFlagTrueIsNotSet", {{I::Eth_Conn_Enable_DNS, "true"}, {I::Eth_Conn_Primary_DNS1, "-1"}}, passes},
        // The revision number is a 32-bit unsigned value, read as a 64-bit number.
        CheckCase{"RevisionMax", {{I::EtherCAT_Slave_Revision_Number, "4294967295"}}, passes},
        CheckCase{"RevisionOverMax", {{I::EtherCAT_Slave_Revision_Number, "4294967296"}}, fails(412, I::EtherCAT_Slave_Revision_Number)},
        CheckCase{"RevisionEmpty", {{I::EtherCAT_Slave_Revision_Number, ""}}, fails(412, I::EtherCAT_Slave_Revision_Number)},
        CheckCase{"RevisionHuge", {{I::EtherCAT_Slave_Revision_Number, "99999999999999999999"}}, fails(412, I::EtherCAT_Slave_Revision_Number)},
        CheckCase{"SlaveNameBlanks", {{I::EtherCAT_Slave_Name, "   "}}, fails(411, I::EtherCAT_Slave_Name)},
        CheckCase{"SlaveNameEmpty", {{I::EtherCAT_Slave_Name, ""}}, fails(411, I::EtherCAT_Slave_Name)},
        CheckCase{"SlaveName15", {{I::EtherCAT_Slave_Name, " abcdefghijklm "}}, passes},
        CheckCase{"NodeZero", {{I::EtherCAT_Slave_Node_Address, "0"}}, fails(989, I::EtherCAT_Slave_Node_Address)},
        CheckCase{"Node193", {{I::EtherCAT_Slave_Node_Address, "193"}}, fails(989, I::EtherCAT_Slave_Node_Address)},
        CheckCase{"NodeEmpty", {{I::EtherCAT_Slave_Node_Address, ""}}, fails(989, I::EtherCAT_Slave_Node_Address)},
        CheckCase{"NodeEdges", {{I::EtherCAT_Slave_Node_Address, "192"}}, passes},
        CheckCase{"PollZero", {{I::NTP_Poll_Time, "0"}}, passes},
        CheckCase{"PollMax", {{I::NTP_Poll_Time, "10000000"}}, passes},
        CheckCase{"PollOverMax", {{I::NTP_Poll_Time, "10000001"}}, fails(1320, I::NTP_Poll_Time)},
        CheckCase{"IpOctet2", {{I::OPC_UA_Server_IP2, "256"}}, fails(1394, I::OPC_UA_Server_IP2)},
        CheckCase{"IpOctetBlanksAndHex", {{I::OPC_UA_Server_IP1, "  12"}, {I::OPC_UA_Server_IP3, "$FF"}}, passes},
        CheckCase{"IpOctetTrailingText", {{I::OPC_UA_Server_IP4, "10 "}}, fails(1396, I::OPC_UA_Server_IP4)},
        CheckCase{"MaskOctet4", {{I::OPC_UA_Server_SM4, "-1"}}, fails(1400, I::OPC_UA_Server_SM4)},
        // Gateway octets only count with the gateway enabled.
        CheckCase{"GatewayOffAnythingGoes", {{I::OPC_UA_Server_GAT1, "999"}, {I::OPC_UA_Server_GAT4, ""}}, passes},
        CheckCase{"GatewayOnOctet4", {{I::OPC_UA_Server_EN_GAT, "1"}, {I::OPC_UA_Server_GAT4, "256"}}, fails(1404, I::OPC_UA_Server_GAT4)},
        CheckCase{"GatewayOnOctet1", {{I::OPC_UA_Server_EN_GAT, "1"}, {I::OPC_UA_Server_GAT1, "x"}}, fails(1401, I::OPC_UA_Server_GAT1)},
        CheckCase{"PortUpdater", {{I::OPC_UA_Server_Port, "10000"}}, fails(1405, I::OPC_UA_Server_Port)},
        CheckCase{"PortOverMax", {{I::OPC_UA_Server_Port, "65536"}}, fails(1405, I::OPC_UA_Server_Port)},
        CheckCase{"PortEmpty", {{I::OPC_UA_Server_Port, ""}}, fails(1405, I::OPC_UA_Server_Port)},
        CheckCase{"PortZero", {{I::OPC_UA_Server_Port, "0"}}, passes},
        CheckCase{"PortMax", {{I::OPC_UA_Server_Port, "65535"}}, passes},
        // Host name and NTP server are free text.
        CheckCase{"FreeTexts", {{I::Eth_Conn_Device_Name, ""}, {I::NTP_Server_URL, "???"}}, passes},
        // Several failures: the earliest check in the order wins.
        CheckCase{"EarliestWins", {{I::OPC_UA_Server_Port, "10000"}, {I::EtherCAT_Slave_Node_Address, "0"},
                                   {I::OPC_UA_Server_EN_GAT, "1"}, {I::OPC_UA_Server_GAT2, "300"}},
                  fails(989, I::EtherCAT_Slave_Node_Address)},
        CheckCase{"DnsBeforeRevision", {{I::Eth_Conn_Enable_DNS, "1"}, {I::Eth_Conn_Secondary_DNS2, "999"},
                                        {I::EtherCAT_Slave_Revision_Number, "x"}},
                  fails(1568, I::Eth_Conn_Secondary_DNS2)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qs480
