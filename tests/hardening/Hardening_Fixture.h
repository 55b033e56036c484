// What the hardening tests share: the hostile corpus of tests/data/hostile and the
// large inputs written at test time, a sandboxed program folder with neighbours
// that must stay untouched, folder snapshots, a reader run in a child process
// with its time and peak memory measured, and small tmpfs mounts.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "editors/UEtherCATSlave.h"
#include "editors/UEtherCATSlave_Group.h"
#include "editors/UOPC_UA_Server_Access.h"
#include "esi/UEtherCAT_ESI_File.h"
#include "image/USaveBincc.h"
#include "params/ParGen_File.h"
#include "shell/UComon.h"
#include "support/Printers.h"
#include "text/ULanguage.h"

namespace qs480::testing {

// ---------------------------------------------------------------- the inputs

// The files a case may bring: the settings file, the four project files and a
// language file, of the language "Hostile".
inline const QString Settings_Name = QStringLiteral("Zaroravevo.xml");
inline const QString Language_Name = QStringLiteral("Hostile");
inline const QString Language_File_Name = QStringLiteral("Hostile.lng");

inline QString corpusDir() { return QStringLiteral(QS480_SOURCE_DIR "/tests/data/hostile"); }

// The committed cases: one folder each.
inline QStringList committedCases()
{
    return QDir(corpusDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// The cases too large to commit, written at test time.
enum class Generated { Nested_100000, Size_200MB, Rows_10000, Attributes_1MB, Lines_1000000 };

struct Generated_Case {
    Generated kind;
    const char* name;
};
inline constexpr Generated_Case Generated_Cases[] = {
    {Generated::Nested_100000, "nested_100000"},
    {Generated::Size_200MB, "size_200MB"},
    {Generated::Rows_10000, "rows_10000"},
    {Generated::Attributes_1MB, "attributes_1MB"},
    {Generated::Lines_1000000, "lines_1000000"},
};

inline constexpr std::size_t Nesting_Depth = 100000;
inline constexpr std::size_t Huge_Size = 200u * 1024 * 1024;
inline constexpr std::size_t Many_Rows = 10000;
inline constexpr std::size_t Big_Value = 1024 * 1024;
inline constexpr std::size_t Many_Lines = 1000000;

namespace detail {

inline const std::string Version_Comment = "<!--SW_VERSION = 1.001-->";
inline const std::string Pilcrow = "\xC2\xB6";

// The shape of one kind of file: filler goes between parts[i] and parts[i + 1].
struct Form {
    std::vector<std::string> parts;
    std::function<std::string(std::size_t)> unit;  // the i-th filler item
    std::string nest;                              // element name for deep nesting; empty: none
    std::function<std::string(const std::string& big, const std::string& digits)> withBigValues;
};

inline std::string ethercatRow(std::size_t i)
{
    return "<row Enable=\"Y\" Type=\"Int16\" Length=\"2\" Name=\"v" + std::to_string(i)
        + "\" InitValue=\"1\" Position=\"0\" BitStart=\"0\" Group=\"\" Mnemonic=\"\"/>";
}

inline Form formOf(const QString& fileName)
{
    const std::string name = fileName.toStdString();
    if (name == "Zaroravevo.xml") {
        const std::string flags = "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
                                  "<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>0"
                                  "</Double_Click_Auto_Size></lastinternet>";
        return {{"<Conf_Settings><lastproj><projectname>Hostile</projectname></lastproj><lastipadd><ipaddress>10.1.2.3"
                 "</ipaddress></lastipadd>",
                 flags + "</Conf_Settings>" + Version_Comment},
                [](std::size_t) { return std::string("<lastlang><language>Italian</language></lastlang>"); },
                "lastlang",
                [flags](const std::string& big, const std::string&) {
                    return "<Conf_Settings big=\"" + big + "\"><lastproj><projectname>" + big
                        + "</projectname></lastproj><lastipadd><ipaddress>" + big
                        + "</ipaddress></lastipadd><lastlang><language>" + big + "</language></lastlang>" + flags
                        + "</Conf_Settings>" + Version_Comment;
                }};
    }
    if (name == "ParGen.xml") {
        return {{"<Par_Gen><EtherCAT_Slave_Name>gw</EtherCAT_Slave_Name>",
                 "<OPC_UA_Server_Port>4840</OPC_UA_Server_Port></Par_Gen>" + Version_Comment},
                [](std::size_t) { return std::string("<NTP_Server_URL>pool.ntp.org</NTP_Server_URL>"); },
                "Eth_Conn_Device_Name",
                [](const std::string& big, const std::string& digits) {
                    return "<Par_Gen big=\"" + big + "\"><Eth_Conn_Device_Name big=\"" + big + "\">" + big
                        + "</Eth_Conn_Device_Name><EtherCAT_Slave_Revision_Number>" + digits
                        + "</EtherCAT_Slave_Revision_Number><EtherCAT_Slave_Name>" + big
                        + "</EtherCAT_Slave_Name><EtherCAT_Slave_Node_Address>" + digits
                        + "</EtherCAT_Slave_Node_Address><NTP_Server_URL>" + big + "</NTP_Server_URL></Par_Gen>"
                        + Version_Comment;
                }};
    }
    if (name == "EtherCAT_Slave.xml") {
        return {{"<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>",
                 "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>",
                 "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>" + Version_Comment},
                ethercatRow,
                "row",
                [](const std::string& big, const std::string& digits) {
                    const auto row = [](const std::string& type, const std::string& length, const std::string& name,
                                        const std::string& init, const std::string& mnemonic) {
                        return "<row Enable=\"Y\" Type=\"" + type + "\" Length=\"" + length + "\" Name=\"" + name
                            + "\" InitValue=\"" + init + "\" Position=\"0\" BitStart=\"0\" Group=\"\" Mnemonic=\""
                            + mnemonic + "\"/>";
                    };
                    return "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
                        + row("Int16", "2", big, "1", big) + row(big, "2", "t", "", "")
                        + row("String", digits, "s", big, "") + row("String", "10", "s", big, "")
                        + row("Array", "4", "a", big, "") + row("Float32", "4", "f", digits, "")
                        + "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>" + row("Int32", digits, big, "", big)
                        + "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>" + Version_Comment;
                }};
    }
    if (name == "EtherCAT_Slave_Group.xml") {
        return {{"<PROFINET_Master_to_Modbus_TCP_Master><Slave_to_Master>", "</Slave_to_Master><Master_to_Slave>",
                 "</Master_to_Slave></PROFINET_Master_to_Modbus_TCP_Master>" + Version_Comment},
                [](std::size_t i) {
                    return "<row Group_Name=\"g" + std::to_string(i) + "\" Num_Variables=\"1\" Mnemonic=\"\"/>";
                },
                "row",
                [](const std::string& big, const std::string& digits) {
                    const auto row = [](const std::string& name, const std::string& num, const std::string& mnemonic) {
                        return "<row Group_Name=\"" + name + "\" Num_Variables=\"" + num + "\" Mnemonic=\"" + mnemonic
                            + "\"/>";
                    };
                    return "<PROFINET_Master_to_Modbus_TCP_Master><Slave_to_Master>" + row(big, "1", big)
                        + row("g", digits, "") + "</Slave_to_Master><Master_to_Slave>" + row(big, "2", "")
                        + "</Master_to_Slave></PROFINET_Master_to_Modbus_TCP_Master>" + Version_Comment;
                }};
    }
    if (name == "OPC_UA_Server.xml") {
        const auto row = [](const std::string& type, const std::string& position, const std::string& length,
                            const std::string& name) {
            return "<row Enable=\"Y\" NodeType=\"Numeric\" Type=\"" + type + "\" Position=\"" + position
                + "\" StartBit=\"0\" Length=\"" + length + "\" Name=\"" + name
                + "\" ReadWrite=\"Read/Write\" Swap=\"N\" SwapWord=\"N\" SwapAll=\"N\" Mnemonic=\"\"/>";
        };
        return {{"<OPC_UA_Server><OPC_UA_Server_Variables>",
                 "</OPC_UA_Server_Variables></OPC_UA_Server>" + Version_Comment},
                [row](std::size_t i) { return row("Float", "0", "4", "t" + std::to_string(i)); },
                "row",
                [row](const std::string& big, const std::string& digits) {
                    return "<OPC_UA_Server><OPC_UA_Server_Variables>" + row("Float", "0", "4", big)
                        + row(big, "1", "4", "t") + row("String", "2", digits, "s") + row("Float", digits, "4", "p")
                        + "</OPC_UA_Server_Variables></OPC_UA_Server>" + Version_Comment;
                }};
    }
    // The language file, UTF-8 by its byte-order mark.
    return {{"\xEF\xBB\xBF", ""},
            [](std::size_t i) {
                return "STR" + std::to_string(i % Text_Count) + " = " + Pilcrow + "Line " + std::to_string(i) + Pilcrow
                    + "\r\n";
            },
            "",
            [](const std::string& big, const std::string& digits) {
                return "\xEF\xBB\xBFSTR0 = " + Pilcrow + big + Pilcrow + "\r\nSTR1 = " + big + "\r\nSTR" + digits
                    + " = x\r\nSTR2 = " + Pilcrow + "Two" + Pilcrow + "\r\n";
            }};
}

// Buffered writing of a large file.
class Out {
public:
    explicit Out(const QString& path) : m_file(std::fopen(QFile::encodeName(path).constData(), "wb")) {}
    ~Out()
    {
        if (m_file)
            std::fclose(m_file);
    }
    bool ok() const { return m_file != nullptr; }
    void put(const std::string& s)
    {
        std::fwrite(s.data(), 1, s.size(), m_file);
        m_written += s.size();
    }
    std::size_t written() const { return m_written; }

private:
    std::FILE* m_file;
    std::size_t m_written = 0;
};

} // namespace detail

// Whether the generated case brings a file of that name.
inline bool generatedHas(Generated kind, const QString& fileName)
{
    const bool language = fileName == Language_File_Name;
    switch (kind) {
    case Generated::Nested_100000:
    case Generated::Rows_10000:
        return !language;
    case Generated::Lines_1000000:
        return language;
    case Generated::Size_200MB:
    case Generated::Attributes_1MB:
        return true;
    }
    return false;
}

// Whether a case, committed or generated, brings a file of that name.
inline bool caseHas(const QString& caseName, const QString& fileName)
{
    for (const Generated_Case& g : Generated_Cases)
        if (caseName == QLatin1String(g.name))
            return generatedHas(g.kind, fileName);
    return QFileInfo::exists(corpusDir() + QLatin1Char('/') + caseName + QLatin1Char('/') + fileName);
}

// Writes the generated case's file `fileName` to `path`; false when it cannot.
inline bool writeGenerated(Generated kind, const QString& fileName, const QString& path)
{
    const detail::Form form = detail::formOf(fileName);
    detail::Out out(path);
    if (!out.ok())
        return false;
    const std::size_t gaps = form.parts.size() - 1;
    switch (kind) {
    case Generated::Nested_100000:
        out.put(form.parts[0]);
        out.put(form.unit(0));
        for (std::size_t i = 0; i < Nesting_Depth; ++i)
            out.put("<" + form.nest + ">");
        for (std::size_t i = 0; i < Nesting_Depth; ++i)
            out.put("</" + form.nest + ">");
        for (std::size_t s = 1; s <= gaps; ++s)
            out.put(form.parts[s]);
        break;
    case Generated::Rows_10000:
        for (std::size_t s = 0; s < gaps; ++s) {
            out.put(form.parts[s]);
            for (std::size_t i = 0; i < Many_Rows; ++i)
                out.put(form.unit(i));
        }
        out.put(form.parts[gaps]);
        break;
    case Generated::Size_200MB: {
        std::size_t tail = 0;
        for (std::size_t s = 1; s <= gaps; ++s)
            tail += form.parts[s].size();
        out.put(form.parts[0]);
        for (std::size_t i = 0; out.written() + tail < Huge_Size; ++i)
            out.put(form.unit(i));
        for (std::size_t s = 1; s <= gaps; ++s)
            out.put(form.parts[s]);
        break;
    }
    case Generated::Attributes_1MB:
        out.put(form.withBigValues(std::string(Big_Value, 'x'), std::string(Big_Value, '9')));
        break;
    case Generated::Lines_1000000:
        out.put(form.parts[0]);
        for (std::size_t i = 0; i < Many_Lines; ++i)
            out.put(form.unit(i));
        out.put(form.parts[gaps]);
        break;
    }
    return true;
}

// ---------------------------------------------------------------- the sandbox

// A program folder "program" inside a temporary folder of its own, with the
// application-wide state pointed at it and the project "Hostile" open. Beside the
// program folder lie a file and a language file that nothing may touch.
class Sandbox {
public:
    Sandbox()
        : m_saved(comon())
    {
        m_root = m_outer.path();
        m_program = m_root + QStringLiteral("/program");
        QDir().mkpath(m_program);
        writeSmall(m_root + QStringLiteral("/neighbour.txt"), "beside the program folder");
        QDir().mkpath(m_root + QStringLiteral("/outside"));
        writeSmall(m_root + QStringLiteral("/outside/Hostile.lng"), "STR0 = outside\r\n");
        comon() = Comon();
        Start_Up(comon(), Text_Table(), m_program);
        openProject();
    }
    ~Sandbox()
    {
        comon() = m_saved;
        Text_Table().Build_English_Table();
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const QString& root() const { return m_root; }
    const QString& program() const { return m_program; }

    // Makes "Hostile" the open project, with its "bin" folder.
    void openProject()
    {
        Comon& c = comon();
        c.Project_Name = QStringLiteral("Hostile");
        c.Project_Dir = pathJoin(c.Projects_Dir, c.Project_Name);
        QDir().mkpath(pathJoin(c.Project_Dir, QStringLiteral("bin")));
        Set_Files(c);
    }

    // Where the program keeps a file of that name: the settings file in the program
    // folder, a language file in LANGUAGE, the rest in the project folder.
    static QString pathOf(const QString& fileName)
    {
        if (fileName == Settings_Name)
            return comon().settingsFile();
        if (fileName.endsWith(QLatin1String(".lng")))
            return pathJoin(comon().Language_Dir, fileName);
        return pathJoin(comon().Project_Dir, fileName);
    }

    static void writeSmall(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

private:
    QTemporaryDir m_outer;
    QString m_root;
    QString m_program;
    Comon m_saved;
};

// The case's file of that name put where the program keeps it. Committed cases are
// copied; generated files are written once per process into a cache folder and
// hard-linked (copied where links are not possible). False when the case has no
// such file.
inline bool placeCaseFile(const QString& caseName, const QString& fileName)
{
    const QString target = Sandbox::pathOf(fileName);
    QFile::remove(target);
    for (const Generated_Case& g : Generated_Cases) {
        if (caseName != QLatin1String(g.name))
            continue;
        if (!generatedHas(g.kind, fileName))
            return false;
        static QTemporaryDir cache;
        const QString cached = cache.path() + QLatin1Char('/') + caseName + QLatin1Char('_') + fileName;
        if (!QFileInfo::exists(cached) && !writeGenerated(g.kind, fileName, cached))
            return false;
        if (::link(QFile::encodeName(cached).constData(), QFile::encodeName(target).constData()) == 0)
            return true;
        return QFile::copy(cached, target);
    }
    const QString source = corpusDir() + QLatin1Char('/') + caseName + QLatin1Char('/') + fileName;
    return QFileInfo::exists(source) && QFile::copy(source, target);
}

// ---------------------------------------------------------------- snapshots

// Every entry under a folder: relative path -> kind, size, inode and modification
// time to the nanosecond, so that a rewrite or a replacement shows.
using Snapshot = std::map<QString, std::string>;

inline Snapshot snapshotOf(const QString& dir)
{
    Snapshot s;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        const bool folder = S_ISDIR(st.st_mode);
        s[QDir(dir).relativeFilePath(path)] = folder
            ? std::string("folder")
            : std::to_string(st.st_size) + " bytes, inode " + std::to_string(st.st_ino) + ", mtime "
                + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return s;
}

// The entries that appeared, disappeared or changed, except those under `allowed`
// (relative paths or prefixes of them).
inline QStringList changesBetween(const Snapshot& before, const Snapshot& after, const QStringList& allowed = {})
{
    QStringList changes;
    const auto isAllowed = [&allowed](const QString& path) {
        for (const QString& a : allowed)
            if (path == a || path.startsWith(a))
                return true;
        return false;
    };
    for (const auto& [path, what] : before) {
        const auto it = after.find(path);
        if (it == after.end() && !isAllowed(path))
            changes << path + QStringLiteral(" disappeared");
        else if (it != after.end() && it->second != what && !isAllowed(path))
            changes << path + QStringLiteral(" changed");
    }
    for (const auto& [path, what] : after)
        if (!before.count(path) && !isAllowed(path))
            changes << path + QStringLiteral(" appeared");
    return changes;
}

// ---------------------------------------------------------------- child runs

// Resident memory of this process now, in KiB.
inline long currentRssKb()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct Child_Run {
    enum class End { Exited, Signalled, TimedOut } end = End::Exited;
    int code = 0;           // exit status, or the signal
    std::string report;     // what the child wrote
    double seconds = 0;     // from fork to reaping
    long peakGrowthKb = 0;  // the child's peak resident memory above the parent's at the fork
};

inline const char* endName(Child_Run::End end)
{
    switch (end) {
    case Child_Run::End::Exited: return "exited";
    case Child_Run::End::Signalled: return "killed by a signal";
    case Child_Run::End::TimedOut: return "still running at the time limit, killed";
    }
    return "?";
}

// Runs `body` in a forked child, which writes its answer to the parent and ends. A
// crash or a hang of the body thus ends only the child, and the child's peak memory
// is its own. The child is killed when it is still running after `limit`.
inline Child_Run runInChild(const std::function<std::string()>& body, std::chrono::seconds limit)
{
    Child_Run run;
    int fds[2];
    if (::pipe(fds) != 0) {
        run.end = Child_Run::End::Signalled;
        run.report = "no pipe";
        return run;
    }
    std::fflush(nullptr);
    const long baseRss = currentRssKb();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string answer = body();
        std::size_t at = 0;
        while (at < answer.size()) {
            const ssize_t n = ::write(fds[1], answer.data() + at, answer.size() - at);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    const auto deadline = start + limit;
    bool timedOut = false;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;  // the child closed its end: it ended
        run.report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The child does not count the parent's pages it never touched, so a small run
    // can peak below the parent's figure: that reads as no growth.
    run.peakGrowthKb = std::max(0L, usage.ru_maxrss - baseRss);
    if (timedOut)
        run.end = Child_Run::End::TimedOut;
    else if (WIFSIGNALED(status)) {
        run.end = Child_Run::End::Signalled;
        run.code = WTERMSIG(status);
    } else {
        run.code = WEXITSTATUS(status);
    }
    return run;
}

// ---------------------------------------------------------------- saves


// One kind of file the program saves, through its real saver: an old content,
// small, and a new one of about `newBytes`, both prepared before any save runs so
// that a save does nothing but build and write its file.
struct Save_Kind {
    std::string name;
    QStringList files;  // what one save writes
    std::function<void()> saveOld;
    std::function<void()> saveNew;
};

inline const QString Esi_File_Name = QStringLiteral("Device_ESI.xml");

// Every kind, for the open project and program folder of comon().
inline std::vector<Save_Kind> saveKinds(std::size_t newBytes)
{
    const Comon c = comon();
    const auto longText = [](std::size_t bytes, char fill) { return QString(static_cast<qsizetype>(bytes), QChar::fromLatin1(fill)); };
    std::vector<Save_Kind> kinds;

    {
        Comon oldState = c, newState = c;
        oldState.Device_IP = QStringLiteral("10.0.0.1");
        newState.Device_IP = longText(newBytes, 'n');
        kinds.push_back({"Settings", {c.settingsFile()}, [oldState] { Save_Setting(oldState); },
                         [newState] { Save_Setting(newState); }});
    }
    {
        ParGen_Values oldValues, newValues;
        oldValues[ParGenItem::NTP_Poll_Time] = newValues[ParGenItem::NTP_Poll_Time] = QStringLiteral("60");
        oldValues[ParGenItem::Eth_Conn_Device_Name] = QStringLiteral("old");
        newValues[ParGenItem::Eth_Conn_Device_Name] = longText(newBytes, 'n');
        const QString path = c.ParGen_File;
        kinds.push_back({"ParGen", {path}, [path, oldValues] { Write_ParGen(path, oldValues); },
                         [path, newValues] { Write_ParGen(path, newValues); }});
    }
    {
        auto oldTables = std::make_shared<EtherCATSlave_Tables>();
        auto newTables = std::make_shared<EtherCATSlave_Tables>();
        const QString name = longText(newBytes / (2 * Max_Variables) + 1, 'n');
        for (const auto d : {EtherCAT_Direction::StoM, EtherCAT_Direction::MtoS}) {
            oldTables->table(d).setText(Col_Type, 1, QStringLiteral("Int16"));
            oldTables->table(d).setText(Col_Length, 1, QStringLiteral("2"));
            oldTables->table(d).setText(Col_Name, 1, QStringLiteral("old"));
            for (int r = 1; r <= Max_Variables; ++r) {
                newTables->table(d).setText(Col_Type, r, QStringLiteral("Int16"));
                newTables->table(d).setText(Col_Length, r, QStringLiteral("2"));
                newTables->table(d).setText(Col_Name, r, name);
            }
        }
        const QString path = c.EtherCAT_Slave_File;
        kinds.push_back({"EtherCAT_Slave", {path}, [path, oldTables] { oldTables->Save(path); },
                         [path, newTables] { newTables->Save(path); }});
    }
    {
        auto oldTables = std::make_shared<EtherCATSlave_Group_Tables>();
        auto newTables = std::make_shared<EtherCATSlave_Group_Tables>();
        const QString name = longText(newBytes / (2 * Max_Groups) + 1, 'n');
        for (const auto d : {Group_Direction::StoM, Group_Direction::MtoS}) {
            oldTables->table(d).setText(Col_Group_Name, 1, QStringLiteral("old"));
            oldTables->table(d).setText(Col_Num_Variables, 1, QStringLiteral("1"));
            for (int r = 1; r <= Max_Groups; ++r) {
                newTables->table(d).setText(Col_Group_Name, r, name);
                newTables->table(d).setText(Col_Num_Variables, r, QStringLiteral("1"));
            }
        }
        const QString path = c.EtherCAT_Slave_Group_File;
        kinds.push_back({"EtherCAT_Slave_Group", {path}, [path, oldTables] { oldTables->Save(path); },
                         [path, newTables] { newTables->Save(path); }});
    }
    {
        auto oldTable = std::make_shared<OPC_UA_Server_Table>();
        auto newTable = std::make_shared<OPC_UA_Server_Table>();
        const QString name = longText(newBytes / Max_OPC_UA_Variables + 1, 'n');
        const auto fill = [](OPC_UA_Server_Table& t, int row, const QString& rowName) {
            t.ASG.setText(opc_ua_col::NodeType, row, QStringLiteral("Numeric"));
            t.ASG.setText(opc_ua_col::Type, row, QStringLiteral("Float"));
            t.ASG.setText(opc_ua_col::Position, row, QString::number(row));
            t.ASG.setText(opc_ua_col::Name, row, rowName);
        };
        fill(*oldTable, 1, QStringLiteral("old"));
        for (int r = 1; r <= Max_OPC_UA_Variables; ++r)
            fill(*newTable, r, name);
        const QString path = c.OPC_UA_Server_File;
        kinds.push_back({"OPC_UA_Server", {path}, [path, oldTable] { oldTable->Save(path); },
                         [path, newTable] { newTable->Save(path); }});
    }
    {
        // The bank writer takes the images as they are: any bytes do.
        Bank_Images oldImages, newImages;
        for (int i = 0; i < 3; ++i) {
            oldImages.bank[static_cast<std::size_t>(i)] = QByteArray(1000 + i, static_cast<char>('a' + i));
            newImages.bank[static_cast<std::size_t>(i)] =
                QByteArray(static_cast<qsizetype>(std::min(newBytes, Max_Image_Length)), static_cast<char>('A' + i));
        }
        const QString dir = c.Project_Dir;
        kinds.push_back({"Banks",
                         {Bank_File(dir, 1), Bank_File(dir, 2), Bank_File(dir, 3)},
                         [dir, oldImages] { Write_Bank_Files(dir, oldImages); },
                         [dir, newImages] { Write_Bank_Files(dir, newImages); }});
    }
    {
        ESI_Data oldData, newData;
        oldData.Inputs.push_back({QStringLiteral("INT"), 16, QStringLiteral("old")});
        // Entries of some 1 KB, at most a thousand: the text takes long to build.
        const QString name = longText(1000, 'n');
        for (std::size_t i = 0; i < std::clamp<std::size_t>(newBytes / 1000, 1, 1000); ++i)
            newData.Inputs.push_back({QStringLiteral("INT"), 16, name});
        const QString path = pathJoin(c.Project_Dir, Esi_File_Name);
        kinds.push_back({"ESI", {path}, [path, oldData] { Write_ESI_Text(oldData, path); },
                         [path, newData] { Write_ESI_Text(newData, path); }});
    }
    return kinds;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------- tmpfs mounts

// Mounts made by a test stay in a mount namespace of this process where it may have
// one, so that a test that dies leaves nothing mounted behind.
inline void usePrivateMountNamespace()
{
    static const bool done = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    (void)done;
}

// A tmpfs mounted on `dir` for the life of the object (unmounted by the destructor
// in every case). ok() is false, with the system's reason, where this process may
// not mount.
class Tmpfs_Mount {
public:
    Tmpfs_Mount(const QString& dir, const std::string& options)
        : m_dir(QFile::encodeName(dir).toStdString())
        , m_options(options)
    {
        usePrivateMountNamespace();
        QDir().mkpath(dir);
        if (::mount("tmpfs", m_dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, m_options.c_str()) == 0)
            m_mounted = true;
        else
            m_error = std::strerror(errno);
    }
    ~Tmpfs_Mount()
    {
        if (m_mounted)
            ::umount2(m_dir.c_str(), MNT_DETACH);
    }
    Tmpfs_Mount(const Tmpfs_Mount&) = delete;
    Tmpfs_Mount& operator=(const Tmpfs_Mount&) = delete;

    bool ok() const { return m_mounted; }
    const std::string& error() const { return m_error; }

    // Makes the mounted file system read-only; false with error() when it cannot.
    bool remountReadOnly()
    {
        if (::mount("tmpfs", m_dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                    m_options.c_str()) == 0)
            return true;
        m_error = std::strerror(errno);
        return false;
    }

private:
    std::string m_dir;
    std::string m_options;
    bool m_mounted = false;
    std::string m_error;
};

// Fills the file system that holds `dir` with a file "filler" until nothing more
// fits; returns the bytes written.
inline std::size_t fillFileSystem(const QString& dir)
{
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 0;
    std::size_t total = 0;
    const std::string block(4096, 'f');
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n <= 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    // Single bytes until the last partly used page is full too.
    while (::write(fd, "f", 1) == 1)
        ++total;
    ::close(fd);
    return total;
}

} // namespace qs480::testing
