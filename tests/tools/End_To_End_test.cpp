// A device update as the configurator runs it: a project compiled by qs480-cli, the
// parameter file of the update window, the updater program against the gateway
// simulator on 127.0.0.1 (free ports, so runs side by side do not meet).
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "support/Printers.h"
#include "support/Workspace.h"
#include "update/Update_Parameters.h"

namespace qs480 {
namespace {

using qs480::testing::readFile;
using qs480::testing::writeFile;

// QS480_BIN_DIR is fixed at build time; every program and the MASTER folder are taken from there.
QString bin(const QString& name) { return QStringLiteral(QS480_BIN_DIR) + QLatin1Char('/') + name; }

// Ports stay as the decimal text the simulator printed, so they drop straight into the parameter
// XML and the expected error message.
struct Ports {
    QString application, boot, bootSec;
};

// Each test gets its own temporary folder for the project, the simulator's memory folder and its
// output files; SetUp builds the project first, so the bank files exist before any test runs the
// updater.
class DeviceUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // This is the firmware image the updater sends as its first operation, so it must exist
        // before anything else is tried.
        ASSERT_TRUE(QFile::exists(bin(QStringLiteral("MASTER/SimQ480.sim"))));
        writeProject();
        QProcess cli;
        cli.start(bin(QStringLiteral("qs480-cli")), {QStringLiteral("build"), project()});
        ASSERT_TRUE(cli.waitForFinished(30000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    }

    // When a test already stopped the simulator, the state check skips termination and only the
    // output is read again.
    void TearDown() override { stopSimulator(); }

    QString path(const QString& relative) const { return m_tmp.path() + QLatin1Char('/') + relative; }
    QString project() const { return path(QStringLiteral("PROJECTS/Line 1")); }
    QString memory() const { return path(QStringLiteral("gateway")); }

    // The worked examples of the image layouts: one variable with an initial value
    // in a group, one OPC UA variable, an NTP server.
    void writeProject()
    {
        // The bin folder is where expectMemoryEqualsFiles later reads bank1.bin to bank3.bin.
        QDir().mkpath(project() + QStringLiteral("/bin"));
        writeFile(project() + QStringLiteral("/ParGen.xml"),
                  "<Par_Gen><Eth_Conn_Device_Name>line-1-gw</Eth_Conn_Device_Name>"
                  "<EtherCAT_Slave_Name>Line1Slave</EtherCAT_Slave_Name>"
                  "<NTP_Server_URL>192.168.0.10</NTP_Server_URL><NTP_Poll_Time>1000</NTP_Poll_Time>"
                  "<OPC_UA_Server_IP1>192</OPC_UA_Server_IP1><OPC_UA_Server_IP2>168</OPC_UA_Server_IP2>"
                  "<OPC_UA_Server_IP3>0</OPC_UA_Server_IP3><OPC_UA_Server_IP4>77</OPC_UA_Server_IP4>"
                  "<OPC_UA_Server_Port>4841</OPC_UA_Server_Port></Par_Gen><!--SW_VERSION = 1.001-->");
        writeFile(project() + QStringLiteral("/EtherCAT_Slave.xml"),
                  "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
                  "<row Enable=\"Y\" Type=\"UInt16\" Length=\"2\" Name=\"In1\" InitValue=\"258\" Position=\"0\" BitStart=\"0\"/>"
                  "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>"
                  "<row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"Out1\" Position=\"0\" BitStart=\"0\"/>"
                  "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave><!--SW_VERSION = 1.001-->");
        // The root element keeps its name as written; group G1 with one variable is expected back
        // as group_In_Add[0].
        writeFile(project() + QStringLiteral("/EtherCAT_Slave_Group.xml"),
                  "<PROFINET_Master_to_Modbus_TCP_Master><Slave_to_Master><row Group_Name=\"G1\" Num_Variables=\"1\" Mnemonic=\"\"/>"
                  "</Slave_to_Master><Master_to_Slave/></PROFINET_Master_to_Modbus_TCP_Master><!--SW_VERSION = 1.001-->");
        writeFile(project() + QStringLiteral("/OPC_UA_Server.xml"),
                  "<OPC_UA_Server><OPC_UA_Server_Variables>"
                  "<row Enable=\"Y\" Type=\"Int16\" Position=\"10\" StartBit=\"0\" Length=\"2\" ReadWrite=\"Read/Write\" Name=\"T1\" Swap=\"Y\"/>"
                  "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->");
    }

    // Starts the simulator on free ports and waits for the line that names them.
    Ports startSimulator(const QStringList& faults = {})
    {
        // Output goes to files rather than pipes, so startSimulator can poll it while the process
        // runs and stopSimulator can still read it after the process has ended.
        m_sim.setStandardOutputFile(path(QStringLiteral("simulator.out")));
        m_sim.setStandardErrorFile(path(QStringLiteral("simulator.err")));
        // Port 0 for all three ports lets the simulator choose free ones and print them; fault
        // options are appended last.
        m_sim.start(bin(QStringLiteral("qs480-gateway-sim")),
                    QStringList{QStringLiteral("--memory"), memory(), QStringLiteral("--app-port"), QStringLiteral("0"),
                                QStringLiteral("--boot-port"), QStringLiteral("0"), QStringLiteral("--boot-port-sec"),
                                QStringLiteral("0")} + faults);
        EXPECT_TRUE(m_sim.waitForStarted(10000));
        const QRegularExpression ready(QStringLiteral("application port (\\d+), boot port (\\d+), secondary boot port (\\d+)"));
        // 500 polls of 20 ms give the simulator about 10 s to print its ready line; the whole
        // output file is read again on each poll.
        for (int i = 0; i < 500; ++i) {
            const auto m = ready.match(QString::fromUtf8(readFile(path(QStringLiteral("simulator.out")))));
            if (m.hasMatch())
                return {m.captured(1), m.captured(2), m.captured(3)};
            QThread::msleep(20);
        }
        // On timeout the failure is recorded with the error output and empty ports are returned,
        // so the test carries on and fails at its later checks.
        ADD_FAILURE() << "the simulator did not start: " << readFile(path(QStringLiteral("simulator.err"))).toStdString();
        return {};
    }

    // Stops the simulator; returns everything it printed.
    QString stopSimulator()
    {
        if (m_sim.state() != QProcess::NotRunning) {
            // The process is first asked to end; it is killed only if it is still running after 10
            // s, with a further 5 s wait.
            m_sim.terminate();
            if (!m_sim.waitForFinished(10000)) {
                m_sim.kill();
                m_sim.waitForFinished(5000);
            }
        }
        const QString out = path(QStringLiteral("simulator.out"));
        return QFile::exists(out) ? QString::fromUtf8(readFile(out)) : QString();
    }

    // What the update window writes for "Firmware + Configuration" with Read Back, with
    // the simulator's ports in place of the gateway's fixed ones.
    QByteArray parameterFile(const Ports& ports) const
    {
        Update_Request r;
        r.octets = {QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
        r.choice = Update_Choice::Firmware_And_Configuration;
        r.readBack = true;
        r.masterDir = bin(QStringLiteral("MASTER"));
        r.projectDir = project();
        // The compiled XML holds the gateway's fixed ports 10000, 2008 and 2007 for the
        // application, boot and secondary boot port; matching them with the surrounding angle
        // brackets replaces only whole element values, so a longer number that merely contains one
        // of them stays unchanged.
        QByteArray xml = Compile_XML_Parameter_New_Boot(r);
        xml.replace(">10000<", ">" + ports.application.toUtf8() + "<");
        xml.replace(">2008<", ">" + ports.boot.toUtf8() + "<");
        xml.replace(">2007<", ">" + ports.bootSec.toUtf8() + "<");
        return xml;
    }

    void expectMemoryEqualsFiles()
    {
        // firmware.bin must equal the built SimQ480.sim byte for byte, and each bank file must
        // equal the one the build wrote.
        EXPECT_EQ(readFile(memory() + QStringLiteral("/firmware.bin")), readFile(bin(QStringLiteral("MASTER/SimQ480.sim"))));
        for (int i = 1; i <= 3; ++i) {
            const QString name = QStringLiteral("bank%1.bin").arg(i);
            const QByteArray written = readFile(project() + QStringLiteral("/bin/") + name);
            // Requiring a non-empty built file keeps two empty reads from passing as equal.
            EXPECT_FALSE(written.isEmpty());
            EXPECT_EQ(readFile(memory() + QLatin1Char('/') + name), written) << name.toStdString();
        }
    }

    // m_tmp is declared before m_sim, so m_sim is destroyed first and its process is gone before
    // the folder is removed.
    QTemporaryDir m_tmp;
    QProcess m_sim;
};

TEST_F(DeviceUpdate, TheUpdaterStartedLikeTheConfiguratorDoesUpdatesTheSimulatedGateway)
{
    const Ports ports = startSimulator();
    // The updater beside its parameter file, started with an empty command line from
    // another folder, its window on the offscreen platform.
    QDir().mkpath(path(QStringLiteral("program")));
    // The updater sits beside a parameter file named after it and starts with no arguments from
    // another working directory, so it must find Ethernet_Update.xml next to its own executable.
    const QString updater = path(QStringLiteral("program/Ethernet_Update"));
    ASSERT_TRUE(QFile::copy(bin(QStringLiteral("Ethernet_Update")), updater));
    writeFile(path(QStringLiteral("program/Ethernet_Update.xml")), parameterFile(ports));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(m_tmp.path());
    run.start(updater, {});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    // The simulator is stopped before its memory is compared; its printed output is kept for the
    // configuration checks below.
    const QString printed = stopSimulator();
    expectMemoryEqualsFiles();
    // The configuration the gateway now runs, decoded from its banks.
    const QString runs = printed.mid(printed.indexOf(QStringLiteral("The gateway now runs this configuration:")));
    // Each entry is a regular expression: dots are escaped and \s+ allows any column spacing; the
    // values trace back to writeProject, and every bank must report that all its checks passed.
    for (const char* expected : {"firmware at 0x08000: QS480SIM format 1, version 1.001, 65536 bytes",
                                 "IP_Address\\s+192\\.168\\.0\\.77", "Device_Name\\s+\"line-1-gw\"",
                                 "name_add .*\"In1\"", "name_add .*\"Out1\"", "group_In_Add\\[0\\] .*\"G1\"",
                                 "Port\\s+4841", "Add_NTP .*\"192\\.168\\.0\\.10\"", "Add_Name .*\"T1\"",
                                 "bank 1: every check passed", "bank 2: every check passed", "bank 3: every check passed"})
        EXPECT_TRUE(runs.contains(QRegularExpression(QString::fromUtf8(expected)))) << expected << "\n" << runs.toStdString();
}

TEST_F(DeviceUpdate, EndsIdenticalWithTenPercentLostAndOnePercentCorrupted)
{
    const Ports ports = startSimulator({QStringLiteral("--drop"), QStringLiteral("10"), QStringLiteral("--corrupt"),
                                        QStringLiteral("1"), QStringLiteral("--seed"), QStringLiteral("480")});
    writeFile(path(QStringLiteral("Ethernet_Update.xml")), parameterFile(ports));
    QProcess run;
    run.start(bin(QStringLiteral("Ethernet_Update")),
              {QStringLiteral("--headless"), QStringLiteral("--params"), path(QStringLiteral("Ethernet_Update.xml"))});
    // This limit is twice that of the fault-free run, leaving room for the retries that lost and
    // corrupted datagrams need.
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString() << run.readAllStandardError().toStdString();
    // Four operations: the firmware first, as the next test's error message shows, then the three
    // bank files, with bank2.bin as operation 3.
    EXPECT_TRUE(out.contains(QStringLiteral("Update completed: 4 operation(s).")));
    EXPECT_TRUE(out.contains(QStringLiteral("  operation 4: 100 %")));
    const QString printed = stopSimulator();
    expectMemoryEqualsFiles();
    // The count must start with a digit from 1 to 9, so a run in which no datagram was dropped
    // fails instead of passing.
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("faults: [1-9]\\d* dropped")))) << printed.toStdString();
}

TEST_F(DeviceUpdate, WithTheSimulatorStoppedTheUpdaterFailsWithinItsRetryLimit)
{
    // Starting and then stopping the simulator gives three ports on which nothing answers any
    // more.
    const Ports ports = startSimulator();
    stopSimulator();
    writeFile(path(QStringLiteral("Ethernet_Update.xml")), parameterFile(ports));
    QProcess run;
    run.start(bin(QStringLiteral("Ethernet_Update")),
              {QStringLiteral("--headless"), QStringLiteral("--params"), path(QStringLiteral("Ethernet_Update.xml"))});
    ASSERT_TRUE(run.waitForFinished(60000));  // the configurator would wait 150 s
    // Exit status 1 means a failed operation, unlike 2 for an unusable parameter file in the next
    // test.
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardError()).trimmed(),
              QStringLiteral("Ethernet_Update: Operation 1 of 4 (SimQ480.sim at 0x08000) failed: the gateway at 127.0.0.1 does "
                             "not answer: no reply on its application port %1 nor on its boot loader ports %2 and %3 within 3 s")
                  .arg(ports.application, ports.boot, ports.bootSec));
    EXPECT_FALSE(QFile::exists(memory() + QStringLiteral("/bank1.bin")));
}

TEST_F(DeviceUpdate, AnUnusableParameterFileIsReportedWithExitStatusTwo)
{
    QByteArray xml = parameterFile({QStringLiteral("10000"), QStringLiteral("2008"), QStringLiteral("2007")});
    // Two problems are set up at once and the error output must name both, so the updater reports
    // every problem in the file, not only the first.
    xml.replace("<Version>1000<", "<Version>2000<");
    writeFile(path(QStringLiteral("Ethernet_Update.xml")), xml);
    QFile::remove(project() + QStringLiteral("/bin/bank2.bin"));
    QProcess run;
    run.start(bin(QStringLiteral("Ethernet_Update")),
              {QStringLiteral("--headless"), QStringLiteral("--params"), path(QStringLiteral("Ethernet_Update.xml"))});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 2);
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("the format version \"2000\" is not 1000"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Operation 3: the file \"%1/bin/bank2.bin\" does not exist").arg(project())))
        << err.toStdString();
}

} // namespace
} // namespace qs480
