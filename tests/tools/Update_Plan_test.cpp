/*
 * Exercises the reading of the update parameter file. A temporary folder holds the firmware and a
 * project's three banks. The text `Compile_XML_Parameter_New_Boot` produces, either as is or
 * edited by string replacement, is written to `Ethernet_Update.xml` and read back through
 * `readUpdatePlan` at `defaultPlanPath` of that folder. The tests check every plan field for each
 * choice, and the exact problem reported for bad values, missing or empty files and broken XML.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "protocol/Update_Plan.h"
#include "support/Printers.h"
#include "support/Workspace.h"
#include "update/Update_Parameters.h"

namespace qs480::tools {
namespace {

using qs480::testing::writeFile;

// A program folder with the firmware and a project with its three bank files.
class UpdatePlanFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        QDir(dir()).mkpath(QStringLiteral("MASTER"));
        QDir(dir()).mkpath(QStringLiteral("PROJECTS/Line 1/bin"));
        writeFile(path(QStringLiteral("MASTER/SimQ480.sim")), QByteArray(5000, 'F'));
        for (int i = 1; i <= 3; ++i)
            writeFile(path(QStringLiteral("PROJECTS/Line 1/bin/bank%1.bin").arg(i)), QByteArray(100 * i, 'B'));
    }

    QString dir() const { return m_tmp.path(); }
    QString path(const QString& relative) const { return dir() + QLatin1Char('/') + relative; }

    Update_Request request(Update_Choice choice, bool readBack = true) const
    {
        Update_Request r;
        r.octets = {QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("2"), QStringLiteral("010")};
        r.choice = choice;
        r.readBack = readBack;
        r.masterDir = path(QStringLiteral("MASTER"));
        r.projectDir = path(QStringLiteral("PROJECTS/Line 1"));
        return r;
    }

    // Each call overwrites the same file, so one fixture serves every case in a loop.
    Plan_Reading read(const QByteArray& xml) const
    {
        writeFile(path(QStringLiteral("Ethernet_Update.xml")), xml);
        return readUpdatePlan(defaultPlanPath(dir()));
    }

    QTemporaryDir m_tmp;
};

TEST_F(UpdatePlanFile, ReadsWhatTheConfiguratorWritesForEveryChoice)
{
    struct Want { const char* file; std::uint32_t start; std::uint8_t bank; bool css; };
    const Want firmware{"MASTER/SimQ480.sim", 0x8000, 1, true};
    const Want bank1{"PROJECTS/Line 1/bin/bank1.bin", 0x07000, 2, false};
    const Want bank2{"PROJECTS/Line 1/bin/bank2.bin", 0x90000, 2, false};
    const Want bank3{"PROJECTS/Line 1/bin/bank3.bin", 0xB0000, 2, false};
    const struct { Update_Choice choice; std::vector<Want> ops; } cases[] = {
        {Update_Choice::Firmware_And_Configuration, {firmware, bank1, bank2, bank3}},
        {Update_Choice::Firmware, {firmware}},
        {Update_Choice::Configuration, {bank1, bank2, bank3}},
    };
    for (const auto& c : cases) {
        for (bool readBack : {true, false}) {
            // Three choices times two read-back values give six plans, each written and read back.
            const Plan_Reading r = read(Compile_XML_Parameter_New_Boot(request(c.choice, readBack)));
            ASSERT_TRUE(r.plan) << r.problems.join(QLatin1Char('\n')).toStdString();
            const Update_Plan& p = *r.plan;
            EXPECT_EQ(p.title, QStringLiteral("VexlinCo - QS480 Ethernet Update"));
            // 0xC0 = 192, 0xA8 = 168, 0x02 = 2, 0x0A = 10: the last octet is read as decimal, not
            // octal.
            EXPECT_EQ(p.ip, 0xC0A8020Au);  // "192.168.2.010" as typed
            EXPECT_EQ(p.ipText, QStringLiteral("192.168.2.010"));
            EXPECT_EQ(p.applicationPort, 10000);
            EXPECT_EQ(p.bootPort, 2008);
            EXPECT_EQ(p.bootPortSec, 2007);
            EXPECT_EQ(p.protectionAddress, 0x07800u);
            EXPECT_EQ(p.protections, std::vector<std::uint32_t>{0x5A3});
            ASSERT_EQ(p.operations.size(), c.ops.size());
            for (std::size_t i = 0; i < c.ops.size(); ++i) {
                const Update_Operation& op = p.operations[i];
                EXPECT_EQ(op.number, static_cast<int>(i + 1));
                // `cleanPath` makes the comparison ignore redundant separators or dot segments in
                // the path the plan holds.
                EXPECT_EQ(QDir::cleanPath(op.fileName), path(QLatin1String(c.ops[i].file)));
                EXPECT_EQ(op.startAddress, c.ops[i].start);
                EXPECT_EQ(op.bankType, c.ops[i].bank);
                EXPECT_EQ(op.memoryType, 0);
                EXPECT_EQ(op.writeCss, c.ops[i].css);
                // Only operations that write the CSS record carry its address; all others must
                // read 0.
                EXPECT_EQ(op.cssAddress, c.ops[i].css ? 0x07A00u : 0u);
                EXPECT_EQ(op.readBack, readBack);
                // Only the last operation of each choice starts the application.
                EXPECT_EQ(op.goToAppAfter, i + 1 == c.ops.size());
                EXPECT_FALSE(op.eraseMemory || op.goToBootBefore || op.goToAppBefore || op.writeInternalData);
                EXPECT_EQ(op.ip, p.ip);  // Ope_IP_Address is empty
                EXPECT_EQ(op.port, 2008);
                EXPECT_EQ(op.portSec, 2007);
            }
        }
    }
}

TEST_F(UpdatePlanFile, InternalDataAndOverridesAreRead)
{
    QByteArray xml = Compile_XML_Parameter_New_Boot(request(Update_Choice::Firmware));
    // The trailing "<" in each pattern pins the exact value, so only the intended element changes.
    xml.replace("<Ope_Write_Internal_Data>0<", "<Ope_Write_Internal_Data>1<");
    xml.replace("<Ope_IP_Address/>", "<Ope_IP_Address>10.0.0.7</Ope_IP_Address>");
    xml.replace("<Ope_Port>2008<", "<Ope_Port><");
    const Plan_Reading r = read(xml);
    ASSERT_TRUE(r.plan) << r.problems.join(QLatin1Char('\n')).toStdString();
    const Update_Operation& op = r.plan->operations.at(0);
    EXPECT_TRUE(op.writeInternalData);
    // The internal-data address, command and bytes come from the file, the bytes matching the
    // "0x00, 0x00, 0x00, 0x01" the generator writes.
    EXPECT_EQ(op.widAddress, 0x07810u);
    EXPECT_EQ(op.widCommand, 0x02);
    EXPECT_EQ(op.widData, (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(op.ip, 0x0A000007u);
    EXPECT_EQ(op.port, 2008);  // empty: the file's Boot_Port
}

TEST_F(UpdatePlanFile, ReportsEveryProblemClearly)
{
    const QByteArray good = Compile_XML_Parameter_New_Boot(request(Update_Choice::Firmware_And_Configuration));
    // `QByteArray::replace` changes every occurrence. Each pattern is chosen to occur once, so the
    // problem names one operation: the 0x90000 start is operation 3 (bank2), bank type 1 is
    // operation 1 (firmware). For the missing file only the prefix is checked, because the rest of
    // that message holds a path.
    const struct { const char* from; const char* to; const char* problem; } cases[] = {
        {"<Version>1000<", "<Version>999<", "the format version \"999\" is not 1000"},
        {"<IP_Address_Dev>192.168.2.010<", "<IP_Address_Dev>192.168.300.1<", "IP_Address_Dev \"192.168.300.1\" is not an IPv4 address"},
        {"<Application_Port>10000<", "<Application_Port>0<", "Application_Port \"0\" is not a UDP port (1 to 65535)"},
        {"<Boot_Port>2008<", "<Boot_Port>x<", "Boot_Port \"x\" is not a UDP port"},
        {"<Address_Protection>0x07800<", "<Address_Protection>-1<", "Address_Protection \"-1\" is not a device address"},
        {"<Protections><Protection>0x5A3</Protection></Protections>", "<Protections/>", "Protections holds no Protection code"},
        {"<Ope_Start_Address>0x90000<", "<Ope_Start_Address>0x9000G<", "Operation 3: Ope_Start_Address \"0x9000G\" is not a device address"},
        {"<Ope_Bank_Type>1<", "<Ope_Bank_Type>256<", "Operation 1: Ope_Bank_Type \"256\" is not a number from 0 to 255"},
        {"bank3.bin", "bank9.bin", "Operation 4: the file \""},
    };
    for (const auto& c : cases) {
        QByteArray xml = good;
        // Stops the case if the generator no longer writes this text, so a replacement that
        // changes nothing cannot pass unnoticed.
        ASSERT_TRUE(xml.contains(c.from)) << c.from;
        xml.replace(c.from, c.to);
        const Plan_Reading r = read(xml);
        EXPECT_FALSE(r.plan) << c.to;
        EXPECT_TRUE(r.problems.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.problem)))
            << c.to << "\n" << r.problems.join(QLatin1Char('\n')).toStdString();
    }

    // An empty file and a missing operation list.
    writeFile(path(QStringLiteral("PROJECTS/Line 1/bin/bank2.bin")), QByteArray());
    Plan_Reading r = read(good);
    EXPECT_TRUE(r.problems.join(QLatin1Char('\n')).contains(QStringLiteral("Operation 3: the file")));
    EXPECT_TRUE(r.problems.join(QLatin1Char('\n')).contains(QStringLiteral("is empty")));
    r = read("<Ethernet_Update><Version>1000</Version></Ethernet_Update>");
    // `contains` on the list needs this exact problem as one whole entry.
    EXPECT_TRUE(r.problems.contains(QStringLiteral("Operations holds no Operation")));
}

TEST_F(UpdatePlanFile, AMissingOrBrokenFileIsOneProblem)
{
    // A missing file, a root left unclosed and a wrong root each give exactly one problem, with no
    // follow-up reports about absent elements.
    Plan_Reading r = readUpdatePlan(path(QStringLiteral("nowhere.xml")));
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems[0].contains(QStringLiteral("does not exist")));
    r = read("<Ethernet_Update><Version>1000</Version>");
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems[0].startsWith(QStringLiteral("The parameter file cannot be read")));
    r = read("<Other/>");
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_TRUE(r.problems[0].contains(QStringLiteral("no root element Ethernet_Update")));
}

} // namespace
} // namespace qs480::tools
