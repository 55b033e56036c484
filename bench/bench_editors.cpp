// Opening the EtherCAT process data editor, from show() until the window has
// loaded its files, placed both tables and painted: once on an empty project and
// once on a full one (256 variables in each direction, 16 groups of 16 in each),
// in the same run. The editor is created once, as in the program, and opened and
// closed again for every iteration. Runs on Qt's offscreen platform.
#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "editors/ui/UEtherCATSlave.h"
#include "shell/Messages.h"
#include "shell/UComon.h"
#include "text/ULanguage.h"

namespace {

using namespace qs480;

// Declines every confirmation and prints errors and warnings to standard error, so a message
// raised during a timed opening shows up in the output and no dialog is shown.
class SilentMessages : public Messages {
public:
    void error(const QString& text) override { report("error", text); }
    void warning(const QString& text) override { report("warning", text); }
    bool confirm(const QString&) override { return false; }
    using Messages::confirm;
    using Messages::error;
    using Messages::warning;

private:
    static void report(const char* kind, const QString& text)
    {
        std::fprintf(stderr, "unexpected %s: %s\n", kind, qPrintable(text));
    }
};

// Aborts the whole run if the file cannot be opened or is written short, because a half-written
// project would time a different load.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

// A list of 256 variables: every type of the vocabulary in turn, Bools in runs.
QByteArray fullList(bool slaveToMaster)
{
    // There are three Bools in every twelve entries, so Bool variables come in runs of three.
    // Array and String rows get length 16 and the rest get 4. Every seventeenth row is disabled (i
    // = 16, 33, 50, ...).
    static const char* const types[] = {"Bool", "Bool", "Bool", "Int8", "Int16", "Int32", "UInt8",
                                        "UInt16", "UInt32", "Float32", "Array", "String"};
    QByteArray rows;
    for (int i = 0; i < Max_Variables; ++i) {
        const QByteArray type = types[i % std::size(types)];
        const QByteArray length = type == "Array" || type == "String" ? "16" : "4";
        // Only Slave To Master rows carry an InitValue, and it is left empty. Names and mnemonics
        // count from 1, so row i = 0 is Variable_1.
        rows += "<row Enable=\"" + QByteArray(i % 17 == 16 ? "N" : "Y") + "\" Type=\"" + type + "\" Length=\"" +
                length + "\" Name=\"Variable_" + QByteArray::number(i + 1) + "\"" +
                (slaveToMaster ? " InitValue=\"\"" : "") + " Position=\"0\" BitStart=\"0\" Group=\"\" Mnemonic=\"" +
                "Process value number " + QByteArray::number(i + 1) + "\"/>";
    }
    return rows;
}

QByteArray fullGroups()
{
    QByteArray rows;
    for (int i = 0; i < 16; ++i)
        rows += "<row Group_Name=\"Group_" + QByteArray::number(i + 1) + "\" Num_Variables=\"16\" Mnemonic=\"\"/>";
    return rows;
}

class Project {
public:
    // Points the shared settings at two files in a fresh temporary folder. For the empty project
    // the files are never written, so the editor finds none. The folder and its files go away with
    // the Project.
    explicit Project(bool full)
    {
        Comon& c = comon();
        c.EtherCAT_Slave_File = m_dir.path() + QStringLiteral("/EtherCAT_Slave.xml");
        c.EtherCAT_Slave_Group_File = m_dir.path() + QStringLiteral("/EtherCAT_Slave_Group.xml");
        if (!full)
            return;
        writeBytes(c.EtherCAT_Slave_File,
                   "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" + fullList(true) +
                       "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>" + fullList(false) +
                       "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>"
                       "<!--SW_VERSION = 1.001-->");
        // The group file uses the same sixteen rows for both directions.
        writeBytes(c.EtherCAT_Slave_Group_File,
                   "<PROFINET_Master_to_Modbus_TCP_Master><Slave_to_Master>" + fullGroups() +
                       "</Slave_to_Master><Master_to_Slave>" + fullGroups() +
                       "</Master_to_Slave></PROFINET_Master_to_Modbus_TCP_Master><!--SW_VERSION = 1.001-->");
    }

private:
    QTemporaryDir m_dir;
};

// Collects the timings outside the benchmark library so main can print a ratio afterwards.
// milliseconds() gives the mean per opening, and returns 0 while nothing has been opened, which
// avoids dividing by zero.
struct Totals {
    double seconds = 0;
    std::int64_t openings = 0;
    double milliseconds() const { return openings ? 1000.0 * seconds / static_cast<double>(openings) : 0.0; }
};
Totals emptyTotals;
Totals fullTotals;

// Only the span from show() to the end of the first processEvents is timed manually; closing the
// window falls outside it. The totals are reset on entry because the library may call this
// function more than once while it settles on an iteration count, so the printed figures come from
// the last call.
void showToReady(benchmark::State& state, bool full, Totals& totals)
{
    Project project(full);
    SilentMessages messages;
    TFEtherCATSlave window(messages);
    totals = {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.show();
        QApplication::processEvents();  // layout and the first paint
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count());
        totals.seconds += spent.count();
        ++totals.openings;
        window.reject();
        QApplication::processEvents();
    }
    // After the loop, checks that both tables end where the project was built to end: 256 per
    // direction for the full project, 0 for the empty one.
    const int last = full ? 256 : 0;
    if (window.tables().List_End(EtherCAT_Direction::StoM) != last
        || window.tables().List_End(EtherCAT_Direction::MtoS) != last)
        state.SkipWithError("the project did not load as built");
}

void BM_Show_EtherCAT_Editor_Empty_Project(benchmark::State& state) { showToReady(state, false, emptyTotals); }
void BM_Show_EtherCAT_Editor_Full_Project(benchmark::State& state) { showToReady(state, true, fullTotals); }

BENCHMARK(BM_Show_EtherCAT_Editor_Empty_Project)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Show_EtherCAT_Editor_Full_Project)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform has to be chosen before QApplication is constructed, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir programDir;
    Start_Up(comon(), Text_Table(), programDir.path());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The ratio is printed only when both benchmarks ran, and not when a filter selected just one
    // of them.
    if (emptyTotals.openings > 0 && fullTotals.openings > 0)
        std::printf("EtherCAT editor show-to-ready: empty project %.2f ms, full project %.2f ms (%.1f x)\n",
                    emptyTotals.milliseconds(), fullTotals.milliseconds(),
                    fullTotals.milliseconds() / emptyTotals.milliseconds());
    return 0;
}
