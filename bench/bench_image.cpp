// The image compiler on a maximal project (256 enabled rows per EtherCAT direction
// with 40-character names and initial values, 16 groups per direction, 250 OPC UA
// variables), against parsing the same four files with pugixml and nothing else.
// The build should cost at most twice the bare parse; the ratio is printed last.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "image/USaveBincc.h"

namespace {

using qs480::Project_Files;

// Returns one XML attribute with its leading space, e.g. attr("Type", "Int32") gives
// Type="Int32".
std::string attr(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

// Pads the prefix, the number and an underscore with 'x' to exactly 40 characters, or cuts a
// longer text down to 40. For example, name40("in_", 7) is "in_7_" followed by 35 x.
std::string name40(const char* prefix, int i)
{
    std::string s = prefix + std::to_string(i) + "_";
    s.resize(40, 'x');
    return s;
}

// One EtherCAT row; the Slave To Master rows carry an initial value of their type.
std::string etherCATRow(int i, bool slaveToMaster)
{
    // Each entry holds a type, a length and an initial value. Row i uses entry i % 8, so each type
    // appears 32 times in 256 rows.
    static const char* const types[][3] = {
        {"String", "40", ""}, {"Array", "20", ""}, {"UInt16", "2", "4660"}, {"Float32", "4", "3.14159"},
        {"Int32", "4", "-123456"}, {"Bool", "1", "1"}, {"UInt8", "1", "200"}, {"Int16", "2", "-2"},
    };
    const auto& t = types[i % 8];
    std::string init = t[2];
    // String and Array rows get 40-character initial values in place of the empty ones in the
    // table.
    if (i % 8 == 0)
        init = std::string(40, 'v');
    else if (i % 8 == 1)
        init = std::string(40, 'A');
    std::string row = "<row" + attr("Enable", "Y") + attr("Type", t[0]) + attr("Length", t[1]) +
                      attr("Name", name40(slaveToMaster ? "in_" : "out_", i));
    if (slaveToMaster)
        row += attr("InitValue", init);
    // Positions advance by 4 per row whatever the type's length, so row 3 sits at 12.
    return row + attr("Position", std::to_string(i * 4)) + attr("BitStart", "0") + attr("Group", "G") +
           attr("Mnemonic", "description of the variable") + "/>";
}

void writeFile(const QString& path, const std::string& text)
{
    QFile f(path);
    // Truncate replaces any earlier content of the file, and a file that cannot be opened aborts
    // the run.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(text.data(), static_cast<qint64>(text.size()));
}

void writeMaximalProject(const QString& dir)
{
    // ParGen gets three text elements set to "name" and seven numeric elements set to 12. Every
    // file ends with the same version comment after its root element.
    std::string parGen = "<Par_Gen>";
    for (const char* e : {"Eth_Conn_Device_Name", "EtherCAT_Slave_Name", "NTP_Server_URL"})
        parGen += std::string("<") + e + ">name</" + e + ">";
    for (const char* e : {"OPC_UA_Server_IP1", "OPC_UA_Server_IP2", "OPC_UA_Server_IP3", "OPC_UA_Server_IP4",
                          "OPC_UA_Server_Port", "NTP_Poll_Time", "EtherCAT_Slave_Node_Address"})
        parGen += std::string("<") + e + ">12</" + e + ">";
    writeFile(dir + "/ParGen.xml", parGen + "</Par_Gen><!--SW_VERSION = 1.001-->");

    std::string slave = "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>";
    for (int i = 0; i < 256; ++i)
        slave += etherCATRow(i, true);
    slave += "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>";
    for (int i = 0; i < 256; ++i)
        slave += etherCATRow(i, false);
    writeFile(dir + "/EtherCAT_Slave.xml",
              slave + "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave><!--SW_VERSION = 1.001-->");

    // Both directions get the same sixteen groups of 16 variables, each with a 40-character group
    // name.
    std::string groups = "<PROFINET_Master_to_Modbus_TCP_Master>";
    for (const char* direction : {"Slave_to_Master", "Master_to_Slave"}) {
        groups += std::string("<") + direction + ">";
        for (int g = 0; g < 16; ++g)
            groups += "<row" + attr("Group_Name", name40("group_", g)) + attr("Num_Variables", "16") +
                      attr("Mnemonic", "") + "/>";
        groups += std::string("</") + direction + ">";
    }
    writeFile(dir + "/EtherCAT_Slave_Group.xml", groups + "</PROFINET_Master_to_Modbus_TCP_Master><!--SW_VERSION = 1.001-->");

    std::string opcUa = "<OPC_UA_Server><OPC_UA_Server_Variables>";
    // 250 enabled Int32 numeric read/write nodes of length 4, at positions 0, 4, 8 and so on.
    for (int i = 0; i < 250; ++i)
        opcUa += "<row" + attr("Enable", "Y") + attr("NodeType", "Numeric") + attr("Type", "Int32") +
                 attr("Position", std::to_string(i * 4)) + attr("StartBit", "0") + attr("Length", "4") +
                 attr("Name", name40("opc_", i)) + attr("ReadWrite", "Read/Write") + attr("Swap", "N") +
                 attr("SwapWord", "N") + attr("SwapAll", "Y") + attr("Mnemonic", "description") + "/>";
    writeFile(dir + "/OPC_UA_Server.xml", opcUa + "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->");
}

// The function-local static initializer writes the folder on first use only. Both benchmarks and
// all repetitions therefore read the same files, and the folder is removed at program exit.
const QTemporaryDir& project()
{
    static QTemporaryDir dir;
    static const bool written = (writeMaximalProject(dir.path()), true);
    (void)written;
    return dir;
}

void BM_Build_Bank_Images(benchmark::State& state)
{
    // The file list is built once, outside the loop, so that only the compile is timed.
    const Project_Files files = Project_Files::In_Folder(project().path());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const qs480::Bank_Images images = qs480::Build_Bank_Images(files, QStringLiteral("."));
        // The size of the three banks from the last iteration is reported as the image_bytes
        // counter.
        bytes = static_cast<std::size_t>(images.bank[0].size() + images.bank[1].size() + images.bank[2].size());
        benchmark::DoNotOptimize(images);
    }
    state.counters["image_bytes"] = static_cast<double>(bytes);
}

void BM_Parse_Project_Files(benchmark::State& state)
{
    const Project_Files files = Project_Files::In_Folder(project().path());
    // The same four files the build reads, each parsed into a fresh document. Declarations and
    // comments are kept, so the trailing version comment is parsed too.
    const QString paths[] = {files.ParGen_File, files.OPC_UA_Server_File, files.EtherCAT_Slave_Group_File,
                             files.EtherCAT_Slave_File};
    for (auto _ : state) {
        for (const QString& path : paths) {
            pugi::xml_document doc;
            const auto result = doc.load_file(path.toLocal8Bit().constData(),
                                              pugi::parse_default | pugi::parse_declaration | pugi::parse_comments);
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(doc);
        }
    }
}

// Repeated and interleaved, so that a busy machine disturbs both alike; the ratio
// takes the fastest repetition of each.
BENCHMARK(BM_Build_Bank_Images)->Unit(benchmark::kMicrosecond)->Repetitions(9);
BENCHMARK(BM_Parse_Project_Files)->Unit(benchmark::kMicrosecond)->Repetitions(9);

// Prints the usual table and remembers the fastest time of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Skips the aggregate rows that repetitions produce, such as the mean and median, and skips
    // failed runs. The first repetition of a benchmark inserts its times; later ones keep the
    // minimum of real and CPU time separately, so the two minima may come from different
    // repetitions.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const auto [it, added] = times.try_emplace(run.run_name.function_name,
                                                       Times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()});
            if (!added) {
                it->second.real = std::min(it->second.real, run.GetAdjustedRealTime());
                it->second.cpu = std::min(it->second.cpu, run.GetAdjustedCPUTime());
            }
        }
    }
    struct Times { double real; double cpu; };
    std::map<std::string, Times> times;
};

} // namespace

int main(int argc, char** argv)
{
    // Copies argv so the interleaving flag can go right after the program name, ahead of any flags
    // the user gives. Initialize then works on this copy and on count.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto build = reporter.times.find("BM_Build_Bank_Images");
    const auto parse = reporter.times.find("BM_Parse_Project_Files");
    // The ratio line appears only when both benchmarks recorded a successful run, and the CPU
    // check keeps the division defined.
    if (build != reporter.times.end() && parse != reporter.times.end() && parse->second.cpu > 0) {
        const auto& [b, p] = std::pair(build->second, parse->second);
        std::printf("fastest of each: build %.1f us, bare parse %.1f us (CPU time): build / parse = %.2f "
                    "(target <= 2); real time %.1f us / %.1f us = %.2f\n",
                    b.cpu, p.cpu, b.cpu / p.cpu, b.real, p.real, b.real / p.real);
    }
    benchmark::Shutdown();
    return 0;
}
