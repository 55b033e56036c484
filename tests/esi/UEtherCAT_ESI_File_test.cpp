/*
 * Builds small projects in temporary workspaces, turns them into EtherCAT slave description text
 * with Load_ESI_Data, ESI_Text and Write_ESI_Text, and checks that text. Project writes the
 * Par_Gen file and the process data lists only when asked, so missing files show the defaults. The
 * checks parse the output with pugixml and reduce it to short strings: pdoSummary gives the
 * entries and padding of each PDO, and outputsSmStart gives where the output sync manager begins.
 * Further tests cover parameter conversions, escaping, read and write failures, the embedded logo
 * bitmap and, where xmllint and the schema exist, schema validation.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "esi/Maker_ESI.h"
#include "esi/UEtherCAT_ESI_File.h"
#include "shell/AtomicFile.h"
#include "shell/ProjectXml.h"
#include "support/Workspace.h"

namespace qs480 {
namespace {

using testing::readFile;
using testing::Workspace;
using testing::writeFile;

// One row of a process data list as the list editor writes it; a null `enable`
// leaves the attribute out.
struct Row {
    const char* type;
    const char* length;
    // The defaults give an enabled row named v, which is enough where only type and length matter.
    const char* name = "v";
    // Only Y enables a row. N, a missing attribute (null here) and y are all left out of the PDOs,
    // as the enable case below checks.
    const char* enable = "Y";
};

std::string rowsXml(const std::vector<Row>& rows)
{
    std::string xml;
    for (const Row& r : rows) {
        // Each row goes through its own pugixml document, so names such as x & y are written out
        // as XML by the writer, not pasted as raw text.
        pugi::xml_document doc;
        pugi::xml_node row = doc.append_child("row");
        if (r.enable)
            row.append_attribute("Enable") = r.enable;
        row.append_attribute("Type") = r.type;
        row.append_attribute("Length") = r.length;
        row.append_attribute("Name") = r.name;
        xml += xmlBytes(doc).toStdString();
    }
    return xml;
}

QByteArray slaveFile(const std::vector<Row>& inputs, const std::vector<Row>& outputs)
{
    // Inputs go in EtherCAT_Slave_To_Master and outputs in EtherCAT_Master_To_Slave. Both sections
    // are written even when a list is empty, since a file without them is an error.
    return QByteArray::fromStdString("<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
                                     + rowsXml(inputs) + "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>"
                                     + rowsXml(outputs)
                                     + "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>"
                                       "<!--SW_VERSION = 1.001-->");
}

QByteArray parGenFile(const char* name, const char* revision, const char* node)
{
    // Values are pasted in as given, without escaping, so callers pass entities themselves, as the
    // texts test does.
    return QByteArray("<Par_Gen><EtherCAT_Slave_Revision_Number>") + revision + "</EtherCAT_Slave_Revision_Number>"
         + "<EtherCAT_Slave_Name>" + name + "</EtherCAT_Slave_Name><EtherCAT_Slave_Node_Address>" + node
         + "</EtherCAT_Slave_Node_Address></Par_Gen><!--SW_VERSION = 1.001-->";
}

// A project in a temporary workspace; files are written only when given.
class Project {
public:
    // Every Project opens its own workspace. The file paths come from comon() at each call, so
    // load() uses whatever paths it holds when it runs.
    Project() { m_ws.openProject(); }
    Project& parGen(const QByteArray& xml) { writeFile(comon().ParGen_File, xml); return *this; }
    Project& slave(const QByteArray& xml) { writeFile(comon().EtherCAT_Slave_File, xml); return *this; }
    Project& lists(const std::vector<Row>& inputs, const std::vector<Row>& outputs = {})
    {
        return slave(slaveFile(inputs, outputs));
    }
    ESI_Data load() const { return Load_ESI_Data(comon().ParGen_File, comon().EtherCAT_Slave_File); }
    QByteArray text() const { return ESI_Text(load()); }
    QString path(const QString& name) const { return pathJoin(comon().Project_Dir, name); }

private:
    Workspace m_ws;
};

std::vector<std::string> linesOf(const QByteArray& text)
{
    std::vector<std::string> lines;
    qsizetype from = 0;
    // Splits on CR LF only; a bare LF stays inside a line, so a wrong line ending shows up as a
    // differing line.
    for (qsizetype at; (at = text.indexOf("\r\n", from)) >= 0; from = at + 2)
        lines.push_back(text.mid(from, at - from).toStdString());
    // A tail with no CR LF is kept and marked, so a missing final line ending fails the
    // comparison.
    if (from != text.size())
        lines.push_back("<unterminated>" + text.mid(from).toStdString());
    return lines;
}

pugi::xml_node device(const pugi::xml_document& doc)
{
    // Missing elements give an empty pugixml node whose children are empty too, so a summary of
    // such a text is an empty string.
    return doc.child("EtherCATInfo").child("Descriptions").child("Devices").child("Device");
}

// One direction's PDOs in short: "[1A00 Inputs_000] 6000 BIT 1, pad 6, 6002 INT 16 [1A01 ...] ...".
std::string pdoSummary(const QByteArray& text, const char* pdoElement)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(text.constData(), static_cast<std::size_t>(text.size())));
    std::string s;
    for (const pugi::xml_node pdo : device(doc).children(pdoElement)) {
        // Indices are written as #x followed by hex digits; adding 2 skips that prefix, turning
        // #x1A00 into 1A00.
        s += std::string(s.empty() ? "" : " ") + "[" + (pdo.child_value("Index") + 2) + " " + pdo.child_value("Name") + "]";
        const char* sep = " ";
        for (const pugi::xml_node e : pdo.children("Entry")) {
            s += sep;
            sep = ", ";
            // Index #x0 marks a padding entry, which is summarised by its bit length alone.
            if (std::string(e.child_value("Index")) == "#x0")
                s += std::string("pad ") + e.child_value("BitLen");
            else
                s += std::string(e.child_value("Index") + 2) + " " + e.child_value("DataType") + " " + e.child_value("BitLen");
        }
    }
    return s;
}

std::string outputsSmStart(const QByteArray& text)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(text.constData(), static_cast<std::size_t>(text.size())));
    // The outputs sync manager is the Sm whose ControlByte is #x64; its StartAddress comes back
    // with the #x prefix.
    return device(doc).find_child_by_attribute("Sm", "ControlByte", "#x64").attribute("StartAddress").value();
}

std::vector<Row> repeat(std::size_t count, Row row) { return std::vector<Row>(count, row); }

std::vector<Row> concat(std::initializer_list<std::vector<Row>> parts)
{
    std::vector<Row> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Bool takes one bit and UInt8 one byte in the PDOs.
const Row Bool{"Bool", "1", "b"};
const Row UInt8{"UInt8", "1", "u"};

// ------------------------------------------------------------------- the template

TEST(EsiTemplate, TinyProjectMatchesTheReferenceFileLineByLine)
{
    Project p;
    p.parGen(parGenFile("devicename1", "0", "1"))
        .lists({{"Bool", "1", "In_Bool_1"}, {"Bool", "1", "In_Bool_2"}, {"Int16", "2", "In_Int16"}},
               {{"UInt8", "1", "Out_UInt8"}, {"String", "10", "Out_String"}});
    // The reference file is read from the source tree, and the test skips rather than fails when
    // it is absent.
    const QString reference = QStringLiteral(QS480_SOURCE_DIR "/../shared/esi/sample-tiny-project.xml");
    if (!QFileInfo::exists(reference))
        GTEST_SKIP() << "reference file not found: " << reference.toStdString();

    // The reference file carries a placeholder logo; the rest of its maker
    // constants are the ones the program writes.
    QByteArray want = readFile(reference);
    // 16 is the length of <ImageData16x14>, so logoAt is the first character of the logo hex.
    const qsizetype logoAt = want.indexOf("<ImageData16x14>") + 16;
    const QByteArray referenceLogo = want.mid(logoAt, want.indexOf("</ImageData16x14>") - logoAt);
    // The reference logo is swapped for the program's, which makes the two texts comparable.
    want.replace(referenceLogo, QByteArray(Maker_Logo_Hex.data(), Maker_Logo_Hex.size()));

    const QByteArray got = p.text();
    // Comparing lines first gives a readable diff; the byte comparison below then also checks the
    // line endings.
    EXPECT_EQ(linesOf(got), linesOf(want));
    EXPECT_EQ(got, want);  // CR LF after every line, the last one too
}

TEST(EsiTemplate, WithoutProjectFilesTheDefaultsAndNoPdosAreWritten)
{
    Project p;
    // With no Par_Gen and no slave file, the default name, revision 0 and node 1 are written, with
    // an output sync manager at #x1000 and no PDOs.
    const QByteArray text = p.text();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\"?>\r\n<EtherCATInfo "));  // no byte-order mark
    EXPECT_TRUE(text.contains("\r\n        <Type ProductCode=\"#x00000001\" RevisionNo=\"#x00\">EtherCAT Slave</Type>\r\n"
                              "        <Name LcId=\"1033\">EtherCAT Slave</Name>\r\n"));
    EXPECT_TRUE(text.contains("<ConfigData>800F00CC8813ff00010000800000</ConfigData>"));
    EXPECT_EQ(outputsSmStart(text), "#x1000");
    EXPECT_FALSE(text.contains("Pdo"));
    EXPECT_TRUE(text.endsWith("</Descriptions>\r\n</EtherCATInfo>\r\n"));
}

// ------------------------------------------------------------ process data entries

struct ListCase {
    const char* what;
    std::vector<Row> inputs;
    std::string pdos;
    // The input bytes Load_ESI_Data should count, compared with Inputs_Byte_Total.
    std::int64_t total;
    // The expected output sync manager start in hex, without #x. The cases fit 0x1000 plus three
    // times the input bytes, rounded up to a multiple of four: 3 bytes give 9, rounded to 12, so
    // #x100C, and 0 bytes give #x1000.
    std::string outputStart;
};

class EsiInputs : public ::testing::TestWithParam<ListCase> {};

TEST_P(EsiInputs, EntriesPaddingAndTheOutputSyncManager)
{
    const ListCase& c = GetParam();
    Project p;
    p.lists(c.inputs);
    const ESI_Data data = p.load();
    const QByteArray text = ESI_Text(data);
    EXPECT_EQ(pdoSummary(text, "TxPdo"), c.pdos);
    EXPECT_EQ(data.Inputs_Byte_Total, c.total);
    EXPECT_EQ(outputsSmStart(text), "#x" + c.outputStart);
}

// Bit runs get padding to a whole byte before a byte-sized entry or at the end: nine bits take pad
// 7 and 2 bytes. A PDO closes after 16 entries, and a bit run continues into the next PDO, with
// its padding there. A string of n takes n + 1 bytes, written as (n + 1) * 8 bits, and an array of
// n takes n bytes. Disabled rows neither count nor break a bit run. Types are trimmed and matched
// in any case, and unknown ones become single bits. An empty length gives 0, and -5 is written as
// it stands without adding bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, EsiInputs,
    ::testing::Values(
        ListCase{"bits then a word", {Bool, Bool, {"Int16", "2"}},
                 "[1A00 Inputs_000] 6000 BIT 1, 6001 BIT 1, pad 6, 6002 INT 16", 3, "100C"},
        ListCase{"eight bits fill a byte", repeat(8, Bool),
                 "[1A00 Inputs_000] 6000 BIT 1, 6001 BIT 1, 6002 BIT 1, 6003 BIT 1, 6004 BIT 1, 6005 BIT 1, "
                 "6006 BIT 1, 6007 BIT 1", 1, "1004"},
        ListCase{"nine bits at the end", repeat(9, Bool),
                 "[1A00 Inputs_000] 6000 BIT 1, 6001 BIT 1, 6002 BIT 1, 6003 BIT 1, 6004 BIT 1, 6005 BIT 1, "
                 "6006 BIT 1, 6007 BIT 1, 6008 BIT 1, pad 7", 2, "1008"},
        ListCase{"nine bits then a byte", concat({repeat(9, Bool), {{"Int8", "1"}}}),
                 "[1A00 Inputs_000] 6000 BIT 1, 6001 BIT 1, 6002 BIT 1, 6003 BIT 1, 6004 BIT 1, 6005 BIT 1, "
                 "6006 BIT 1, 6007 BIT 1, 6008 BIT 1, pad 7, 6009 SINT 8", 3, "100C"},
        ListCase{"a bit run crosses into the next PDO", concat({repeat(14, UInt8), repeat(4, Bool)}),
                 "[1A00 Inputs_000] 6000 USINT 8, 6001 USINT 8, 6002 USINT 8, 6003 USINT 8, 6004 USINT 8, "
                 "6005 USINT 8, 6006 USINT 8, 6007 USINT 8, 6008 USINT 8, 6009 USINT 8, 600A USINT 8, "
                 "600B USINT 8, 600C USINT 8, 600D USINT 8, 600E BIT 1, 600F BIT 1 "
                 "[1A01 Inputs_001] 6010 BIT 1, 6011 BIT 1, pad 4", 15, "1030"},
        ListCase{"a string takes its length and its terminator", {{"String", "10"}},
                 "[1A00 Inputs_000] 6000 STRING(10) 88", 11, "1024"},
        ListCase{"an array takes its length", {{"Array", "4"}}, "[1A00 Inputs_000] 6000 ARRAY [0..3] OF BYTE 32", 4,
                 "100C"},
        ListCase{"rows not enabled are left out and keep the bit run open",
                 {Bool, {"Int32", "4", "off", "N"}, Bool, {"Int32", "4", "none", nullptr}, {"Int32", "4", "y", "y"}, Bool,
                  {"Float32", "4"}},
                 "[1A00 Inputs_000] 6000 BIT 1, 6001 BIT 1, 6002 BIT 1, pad 5, 6003 REAL 32", 5, "1010"},
        ListCase{"types in any letter case; unknown types are bits",
                 {{" uint32 ", "4"}, {"Word", "2"}, {"uint16", "2"}},
                 "[1A00 Inputs_000] 6000 UDINT 32, 6001 BIT 1, pad 7, 6002 UINT 16", 7, "1018"},
        ListCase{"a missing or negative length takes no room", {{"Array", ""}, {"String", "-5"}},
                 "[1A00 Inputs_000] 6000 ARRAY [0..-1] OF BYTE 0, 6001 STRING(-5) -32", 0, "1000"},
        ListCase{"no inputs", {}, "", 0, "1000"}),
    [](const auto& info) {
        // Turns each case's description into a test name by replacing every character other than a
        // letter or digit with an underscore, the only other character gtest names allow.
        std::string name;
        for (const char ch : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(EsiOutputs, SeventeenOutputsMakeTwoPdosAndLeaveTheSyncManagerAlone)
{
    Project p;
    // With no inputs, the output sync manager stays at #x1000. The 17th output opens Outputs_001
    // at #x1601, and its entry 7010 continues the numbering.
    p.lists({}, repeat(17, UInt8));
    const QByteArray text = p.text();
    const std::string summary = pdoSummary(text, "RxPdo");
    EXPECT_EQ(summary.substr(0, summary.find(',')), "[1600 Outputs_000] 7000 USINT 8");
    EXPECT_NE(summary.find(", 700F USINT 8 [1601 Outputs_001] 7010 USINT 8"), std::string::npos) << summary;
    EXPECT_TRUE(summary.ends_with("7010 USINT 8"));
    EXPECT_EQ(outputsSmStart(text), "#x1000");
    EXPECT_EQ(pdoSummary(text, "TxPdo"), "");
}

TEST(EsiOutputs, ExactlySixteenEntriesCloseTheirPdoOnce)
{
    Project p;
    // 16 bits fill two bytes in one TxPdo and 16 bytes fill one RxPdo, so neither list opens a
    // second PDO.
    p.lists(repeat(16, Bool), repeat(16, UInt8));
    const std::vector<std::string> lines = linesOf(p.text());
    const auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    EXPECT_EQ(count("        </RxPdo>"), 1);
    EXPECT_EQ(count("        </TxPdo>"), 1);
    EXPECT_EQ(count("          <Name>Outputs_001</Name>"), 0);
    // Two full bytes of bits need no padding.
    EXPECT_EQ(count("\t\t\t\t\t<Entry>"), 0);
}

TEST(EsiOutputs, PdoNamesCountInThreeDigits)
{
    Project p;
    // 176 outputs fill 11 PDOs of 16 entries each. The last PDO is #x160A, named Outputs_010, and
    // its last entry is 0x7000 + 175 = #x70AF.
    p.lists({}, repeat(16 * 11, UInt8));
    const QByteArray text = p.text();
    EXPECT_TRUE(text.contains("<Index>#x160A</Index>\r\n          <Name>Outputs_010</Name>\r\n"));
    EXPECT_TRUE(text.contains("<Index>#x70AF</Index>"));
}

// -------------------------------------------------------------- parameter values

struct ParamCase {
    const char* revision;
    const char* node;
    // The expected RevisionNo digits after #x, at least two of them.
    const char* revisionHex;
    // The expected station alias bytes inside ConfigData, low byte first: node 300 is 0x012C,
    // written 2C01.
    const char* alias;
};

class EsiParameters : public ::testing::TestWithParam<ParamCase> {};

TEST_P(EsiParameters, RevisionAndStationAlias)
{
    const ParamCase& c = GetParam();
    Project p;
    p.parGen(parGenFile("gw", c.revision, c.node));
    const QByteArray text = p.text();
    EXPECT_TRUE(text.contains(QByteArray("RevisionNo=\"#x") + c.revisionHex + "\">gw</Type>")) << c.revision;
    EXPECT_TRUE(text.contains(QByteArray("<ConfigData>800F00CC8813ff00") + c.alias + "00800000</ConfigData>")) << c.node;
}

// Revisions: decimal values up to 4294967295 are written in hex, -1 becomes FFFFFFFF, 4294967296
// and 1.5 become 00, and $1F is read as hex. Nodes: 0x10 reads as 16, 65535 fits, 65536 gives
// 0000, and abc or an empty text give the default node 1.
INSTANTIATE_TEST_SUITE_P(Values, EsiParameters,
                         ::testing::Values(ParamCase{"258", "1", "102", "0100"},
                                           ParamCase{"5", "192", "05", "C000"},
                                           ParamCase{"0", "2", "00", "0200"},
                                           ParamCase{"255", "256", "FF", "0001"},
                                           ParamCase{"3000000000", "300", "B2D05E00", "2C01"},
                                           ParamCase{"4294967295", "65535", "FFFFFFFF", "FFFF"},
                                           ParamCase{"-1", "65536", "FFFFFFFF", "0000"},
                                           ParamCase{"4294967296", "abc", "00", "0100"},
                                           ParamCase{"1.5", "", "00", "0100"},
                                           ParamCase{"$1F", "0x10", "1F", "1000"}));

TEST(EsiParameters, MissingElementsKeepTheirDefaults)
{
    Project p;
    // Only the node address is given, so the name and revision keep their defaults.
    p.parGen("<Par_Gen><EtherCAT_Slave_Node_Address>7</EtherCAT_Slave_Node_Address></Par_Gen>");
    const ESI_Data data = p.load();
    EXPECT_EQ(data.Slave_Name, QStringLiteral("EtherCAT Slave"));
    EXPECT_EQ(data.Revision_Number, 0u);
    EXPECT_EQ(data.Node_Address, 7);
}

// -------------------------------------------------------------------- project texts

TEST(EsiTexts, ReservedCharactersBecomeEntitiesAndOthersUtf8)
{
    Project p;
    // The device name is passed already escaped, since parGenFile pastes it raw. bad\x01 and char
    // are separate literals so that the c is not read as another hex digit of the escape.
    p.parGen(parGenFile("A&amp;B &lt;Ger\xC3\xA4t&gt;", "1", "1"))
        .lists({{"Bool", "1", "x & y"}, {"Int8", "1", "a<b"}, {"Int8", "1", "c>d \xE2\x82\xAC"},
                {"Int8", "1", "bad\x01" "char"}});
    const QByteArray text = p.text();
    // Entities stay entities and UTF-8 bytes pass through unchanged, both in the Type text and in
    // the Name with LcId 1031.
    EXPECT_TRUE(text.contains(">A&amp;B &lt;Ger\xC3\xA4t&gt;</Type>\r\n"));
    EXPECT_TRUE(text.contains("<Name LcId=\"1031\">A&amp;B &lt;Ger\xC3\xA4t&gt;</Name>\r\n"));
    EXPECT_TRUE(text.contains("<Name>x &amp; y</Name>\r\n"));
    EXPECT_TRUE(text.contains("<Name>a&lt;b</Name>\r\n"));
    EXPECT_TRUE(text.contains("<Name>c&gt;d \xE2\x82\xAC</Name>\r\n"));
    EXPECT_TRUE(text.contains("<Name>bad?char</Name>\r\n"));  // not representable in XML 1.0

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.constData(), static_cast<std::size_t>(text.size())));
    // Parsed back, the entities turn into the plain characters.
    EXPECT_STREQ(device(doc).child("Type").child_value(), "A&B <Ger\xC3\xA4t>");
}

// ------------------------------------------------------------------ failures

TEST(EsiFailures, AProcessDataFileWithoutItsSectionsIsReportedNotTakenAsEmpty)
{
    // A missing Variables section, a missing Master_To_Slave list and an empty root each throw
    // ESI_Source_Error instead of yielding no PDOs.
    for (const QByteArray& xml :
         {QByteArray("<EtherCAT_Slave></EtherCAT_Slave>"),
          QByteArray("<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master/>"
                     "</EtherCAT_Slave_Variables></EtherCAT_Slave>"),
          QByteArray("<?xml version=\"1.0\"?><EtherCAT_Slave/>")}) {
        Project p;
        p.slave(xml);
        EXPECT_THROW(p.load(), ESI_Source_Error) << xml.toStdString();
    }
}

TEST(EsiFailures, AFileThatIsNotWellFormedThrows)
{
    Project p;
    // An unclosed element in either file makes load() throw XmlError.
    p.parGen("<Par_Gen><EtherCAT_Slave_Name>x</Par_Gen>");
    EXPECT_THROW(p.load(), XmlError);
    Project q;
    q.slave("<EtherCAT_Slave><EtherCAT_Slave_Variables>");
    EXPECT_THROW(q.load(), XmlError);
}

TEST(EsiFailures, AFailedWriteCarriesTheSystemMessage)
{
    Project p;
    const QString missing = p.path(QStringLiteral("no/such/folder/device.xml"));
    try {
        // The folder does not exist, so writing fails with a FileError that names the path and
        // carries the system's text, and no file is left behind.
        Write_ESI_Text(p.load(), missing);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), missing);
        EXPECT_FALSE(e.systemMessage().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// ------------------------------------------------------------- the logo

TEST(EsiLogo, IsA16By14BitmapOf345Bytes)
{
    // The logo hex decodes to a BMP file, and the lambdas below read its numbers little-endian.
    const QByteArray bmp = QByteArray::fromHex(QByteArray(Maker_Logo_Hex.data(), Maker_Logo_Hex.size()));
    ASSERT_EQ(bmp.size(), 345);
    const auto u16 = [&](int at) { return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bmp[at]) | static_cast<std::uint8_t>(bmp[at + 1]) << 8); };
    const auto u32 = [&](int at) { return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16; };
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(u32(2), 345u);      // file size
    EXPECT_EQ(u32(14), 40u);      // information header size
    EXPECT_EQ(u32(18), 16u);      // width
    EXPECT_EQ(u32(22), 14u);      // height, bottom-up
    EXPECT_EQ(u16(26), 1);        // planes
    EXPECT_EQ(u16(28), 8);        // bits per pixel
    EXPECT_EQ(u32(30), 0u);       // not compressed
    // The palette size comes from the information header; the pixel data offset sits at byte 10 of
    // the file header.
    const std::uint32_t colours = u32(46);
    const std::uint32_t pixels = u32(10);
    EXPECT_GE(colours, 1u);
    // The palette holds 4-byte colours after the 54 header bytes.
    EXPECT_LE(54 + 4 * colours, pixels);  // the palette ends before the pixels
    // 16 pixels of 8 bits make 16 bytes a row, already a multiple of 4, so 14 rows take 224 bytes
    // and the pixels start at 121. With the palette check above, this allows at most 16 colours.
    EXPECT_EQ(pixels + 16 * 14, 345u);    // 16 bytes a row, no row padding
    // Every pixel must index an existing palette entry.
    for (qsizetype i = pixels; i < bmp.size(); ++i)
        ASSERT_LT(static_cast<std::uint8_t>(bmp[i]), colours) << "pixel " << i - pixels;
    // The hex text must be all upper case.
    EXPECT_EQ(QString::fromLatin1(Maker_Logo_Hex.data(), Maker_Logo_Hex.size()),
              QString::fromLatin1(Maker_Logo_Hex.data(), Maker_Logo_Hex.size()).toUpper());
}

// ------------------------------------------------------- a realistic project

std::vector<Row> realisticInputs()
{
    // Alarm is disabled, which leaves 19 inputs. Temperature_\xC2\xB0 and C are separate literals
    // so that C is not taken into the hex escape.
    return {{"Bool", "1", "Pump_Running"}, {"Bool", "1", "Valve_Open"}, {"Bool", "1", "Alarm", "N"},
            {"Bool", "1", "Door_Closed"},  {"Int16", "2", "Tank_Level"}, {"UInt16", "2", "Flow_Rate"},
            {"Int32", "4", "Counter"},     {"UInt32", "4", "Run_Hours"}, {"Float32", "4", "Temperature_\xC2\xB0" "C"},
            {"Int8", "1", "Offset"},       {"UInt8", "1", "Mode"},       {"String", "20", "Batch & Lot <id>"},
            {"Array", "8", "Recipe"},      {"Bool", "1", "Ready"},       {"Bool", "1", "Busy"},
            {"Bool", "1", "Done"},         {"Bool", "1", "Error"},       {"UInt16", "2", "Error_Code"},
            {"Float32", "4", "Pressure"},  {"Bool", "1", "Heartbeat"}};
}

std::vector<Row> realisticOutputs()
{
    // 10 commands, a set point, a speed, 6 positions and a 32-character operator string make 19
    // entries, so a second RxPdo is needed.
    return concat({repeat(10, {"Bool", "1", "Command"}), {{"UInt16", "2", "Set_Point"}, {"Float32", "4", "Speed"}},
                   repeat(6, {"Int32", "4", "Position"}), {{"String", "32", "Operator"}}});
}

TEST(EsiRealisticProject, IsWellFormedAndValidAgainstTheSchema)
{
    Project p;
    p.parGen(parGenFile("QS480 Line 3", "65538", "17")).lists(realisticInputs(), realisticOutputs());
    const QString file = p.path(QStringLiteral("QS480_Line_3.xml"));
    // Writes to a real file so that xmllint can read it.
    Write_ESI_Text(p.load(), file);

    const QByteArray text = readFile(file);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.constData(), static_cast<std::size_t>(text.size())));
    // 19 inputs with their padding, and 19 outputs, each need two PDOs of at most 16 entries.
    EXPECT_EQ(std::distance(device(doc).children("TxPdo").begin(), device(doc).children("TxPdo").end()), 2);
    EXPECT_EQ(std::distance(device(doc).children("RxPdo").begin(), device(doc).children("RxPdo").end()), 2);
    // 3 bits, 2+2+4+4+4+1+1+21+8, 4 bits, 2+4, 1 bit: 56 bytes, three buffers of them
    EXPECT_EQ(outputsSmStart(text), "#x10A8");

    const QString schema = QStringLiteral(QS480_SOURCE_DIR "/../shared/esi/xsd/EtherCATInfo.xsd");
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // Schema validation needs the external tool and the schema; without them the test skips after
    // the checks above.
    if (xmllint.isEmpty() || !QFileInfo::exists(schema))
        GTEST_SKIP() << "xmllint or the EtherCATInfo schema is not available";
    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file});
    // Waits up to 60 seconds for xmllint, and shows its error output if validation fails.
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

} // namespace
} // namespace qs480
