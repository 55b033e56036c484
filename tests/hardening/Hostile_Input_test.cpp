// Every reader of the program against damaged and hostile files: empty, cut in the
// middle of an element, not UTF-8, with NUL bytes, with an entity expansion bomb,
// random bytes (tests/data/hostile), and, written at test time, 100,000 nested
// elements, 200 MB, 10,000 rows, values of 1 MB and a language file of a million
// lines. Each reader runs in a child process so that a crash or a hang ends the
// child only and its peak memory is measured on its own.
#include <chrono>
#include <string>
#include <vector>

#include <QFileInfo>
#include <gtest/gtest.h>

#include "Hardening_Fixture.h"
#include "editors/UEtherCATSlave.h"
#include "editors/UEtherCATSlave_Group.h"
#include "editors/UOPC_UA_Server_Access.h"
#include "esi/UEtherCAT_ESI_File.h"
#include "image/USaveBincc.h"
#include "params/ParGen_File.h"
#include "shell/AtomicFile.h"
#include "shell/ProjectXml.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

// What a reader made of its file, as the child reports it: "V" values (defaults or
// what could be read), "M" the reader's own message for a file it cannot use, or
// "U" anything else (an exception the reader does not document, a broken promise).
std::string values(const QString& summary) { return "V" + summary.toStdString(); }
std::string message(const QString& text) { return "M" + text.toStdString(); }
std::string unexpected(const QString& text) { return "U" + text.toStdString(); }

QString clipped(const QString& s) { return s.size() > 40 ? s.left(40) + QStringLiteral("...") : s; }

// Wraps a reader: the exceptions it documents become its message, any other one
// is unexpected.
template <class Body>
std::string guarded(Body&& body)
{
    try {
        return body();
    } catch (const XmlError& e) {
        return message(e.message());
    } catch (const ImageError& e) {
        return message(e.message());
    } catch (const ESI_Source_Error& e) {
        return message(e.message());
    } catch (const std::bad_alloc&) {
        return unexpected(QStringLiteral("out of memory"));
    } catch (const std::exception& e) {
        return unexpected(QStringLiteral("exception: ") + QString::fromStdString(e.what()));
    } catch (...) {
        return unexpected(QStringLiteral("unknown exception"));
    }
}

// ---------------------------------------------------------------- the readers

std::string startUp()
{
    return guarded([] {
        Comon& c = comon();
        Start_Up(c, Text_Table(), c.Program_Dir);
        if (Text_Table().size() != Text_Count)
            return unexpected(QStringLiteral("text table of %1 entries").arg(Text_Table().size()));
        // A project reopened from the settings is a folder directly inside PROJECTS.
        if (c.projectOpen() && QFileInfo(c.Project_Dir).absolutePath() != QFileInfo(c.Projects_Dir).absoluteFilePath())
            return unexpected(QStringLiteral("project opened outside PROJECTS: ") + c.Project_Dir);
        return values(QStringLiteral("project '%1' open %2, address '%3', language '%4' (text 0 '%5'), flags %6%7%8%9")
                          .arg(clipped(c.Project_Name))
                          .arg(c.projectOpen())
                          .arg(clipped(c.Device_IP), clipped(c.Current_Language), clipped(Text(0)))
                          .arg(c.enable_internet)
                          .arg(c.enable_update)
                          .arg(c.enable_jump_field_tables)
                          .arg(c.Double_Click_Auto_Size));
    });
}

std::string loadLanguage()
{
    return guarded([] {
        TextTable table;
        QString language = Language_Name;
        Load_Language(table, comon().Language_Dir, language);
        if (table.size() != Text_Count)
            return unexpected(QStringLiteral("text table of %1 entries").arg(table.size()));
        TextTable english;
        english.Build_English_Table();
        int changed = 0;
        for (int i = 0; i < Text_Count; ++i)
            changed += table.at(i) != english.at(i);
        return values(QStringLiteral("language '%1', %2 entries replaced").arg(language).arg(changed));
    });
}

std::string readParGen()
{
    return guarded([] {
        const ParGen_Values v = Read_ParGen(comon().ParGen_File);
        return values(QStringLiteral("slave name '%1', port '%2'")
                          .arg(clipped(v[ParGenItem::EtherCAT_Slave_Name]), clipped(v[ParGenItem::OPC_UA_Server_Port])));
    });
}

std::string openEtherCATEditor()
{
    return guarded([] {
        EtherCATSlave_Tables t;
        const EtherCAT_Load_Result r = t.Load(comon().EtherCAT_Slave_File, comon().EtherCAT_Slave_Group_File);
        for (const auto d : {EtherCAT_Direction::StoM, EtherCAT_Direction::MtoS}) {
            if (t.table(d).lastRow() != Max_Variables || t.List_End(d) > Max_Variables)
                return unexpected(QStringLiteral("tables beyond their %1 rows").arg(Max_Variables));
        }
        return values(QStringLiteral("lists of %1 and %2 rows, %3 and %4 not loaded, %5 and %6 groups")
                          .arg(t.List_End(EtherCAT_Direction::StoM))
                          .arg(t.List_End(EtherCAT_Direction::MtoS))
                          .arg(r.notLoadedStoM)
                          .arg(r.notLoadedMtoS)
                          .arg(t.Group_StoM.size())
                          .arg(t.Group_MtoS.size()));
    });
}

std::string openGroupEditor()
{
    return guarded([] {
        EtherCATSlave_Group_Tables t;
        const Group_Load_Result r = t.Load(comon().EtherCAT_Slave_Group_File);
        for (const auto d : {Group_Direction::StoM, Group_Direction::MtoS}) {
            if (t.table(d).lastRow() != Max_Groups || t.List_End(d) > Max_Groups)
                return unexpected(QStringLiteral("tables beyond their %1 rows").arg(Max_Groups));
        }
        return values(QStringLiteral("lists of %1 and %2 groups, %3 and %4 not loaded")
                          .arg(t.List_End(Group_Direction::StoM))
                          .arg(t.List_End(Group_Direction::MtoS))
                          .arg(r.notLoadedStoM)
                          .arg(r.notLoadedMtoS));
    });
}

std::string openOPCUAEditor()
{
    return guarded([] {
        OPC_UA_Server_Table t;
        const OPC_UA_Load_Result r = t.Load(comon().OPC_UA_Server_File);
        if (t.ASG.lastRow() != Max_OPC_UA_Variables || t.List_End() > Max_OPC_UA_Variables)
            return unexpected(QStringLiteral("table beyond its %1 rows").arg(Max_OPC_UA_Variables));
        return values(QStringLiteral("list of %1 rows, %2 not loaded").arg(t.List_End()).arg(r.notLoaded));
    });
}

std::string buildBanks()
{
    return guarded([] {
        const Bank_Images images = Build_And_Write_Banks(comon());
        for (const QByteArray& bank : images.bank) {
            if (static_cast<std::size_t>(bank.size()) > Max_Image_Length)
                return unexpected(QStringLiteral("a bank of %1 bytes").arg(bank.size()));
        }
        return values(QStringLiteral("banks of %1, %2 and %3 bytes")
                          .arg(images.bank[0].size())
                          .arg(images.bank[1].size())
                          .arg(images.bank[2].size()));
    });
}

const QString Esi_Output = QStringLiteral("Hostile_ESI.xml");

std::string generateESI()
{
    return guarded([] {
        const ESI_Data data = Load_ESI_Data(comon().ParGen_File, comon().EtherCAT_Slave_File);
        const QString output = pathJoin(comon().Project_Dir, Esi_Output);
        Write_ESI_Text(data, output);
        return values(QStringLiteral("slave '%1', %2 inputs, %3 outputs, a file of %4 bytes")
                          .arg(clipped(data.Slave_Name))
                          .arg(data.Inputs.size())
                          .arg(data.Outputs.size())
                          .arg(QFileInfo(output).size()));
    });
}

struct Reader {
    const char* name;
    const char* file;                 // the one hostile file; every other file is absent
    std::string (*read)();
    bool neverFails;                  // start-up and languages always complete with values
    std::vector<const char*> writes;  // what the reader may write, relative to the project
};

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> all = {
        {"StartUp", "Zaroravevo.xml", startUp, true, {}},
        {"LoadLanguage", "Hostile.lng", loadLanguage, true, {}},
        {"ReadParGen", "ParGen.xml", readParGen, false, {}},
        {"EtherCATEditor", "EtherCAT_Slave.xml", openEtherCATEditor, false, {}},
        {"EtherCATEditor", "EtherCAT_Slave_Group.xml", openEtherCATEditor, false, {}},
        {"GroupEditor", "EtherCAT_Slave_Group.xml", openGroupEditor, false, {}},
        {"OPCUAEditor", "OPC_UA_Server.xml", openOPCUAEditor, false, {}},
        {"BankBuild", "ParGen.xml", buildBanks, false, {"bin/"}},
        {"BankBuild", "EtherCAT_Slave.xml", buildBanks, false, {"bin/"}},
        {"BankBuild", "EtherCAT_Slave_Group.xml", buildBanks, false, {"bin/"}},
        {"BankBuild", "OPC_UA_Server.xml", buildBanks, false, {"bin/"}},
        {"ESIGenerator", "ParGen.xml", generateESI, false, {"Hostile_ESI.xml"}},
        {"ESIGenerator", "EtherCAT_Slave.xml", generateESI, false, {"Hostile_ESI.xml"}},
    };
    return all;
}

// ---------------------------------------------------------------- the cases

struct Combination {
    QString caseName;
    std::size_t reader;
};

void PrintTo(const Combination& c, std::ostream* os)
{
    *os << c.caseName.toStdString() << " through " << readers()[c.reader].name << " (" << readers()[c.reader].file
        << ")";
}

// Cases whose files are not well-formed XML at all: an XML reader must say so
// rather than carry on with defaults.
bool notWellFormed(const QString& caseName)
{
    return caseName == QLatin1String("empty") || caseName == QLatin1String("truncated")
        || caseName == QLatin1String("garbage");
}

std::vector<Combination> combinations()
{
    QStringList cases = committedCases();
    for (const Generated_Case& g : Generated_Cases)
        cases << QString::fromLatin1(g.name);
    std::vector<Combination> all;
    for (const QString& c : cases) {
        for (std::size_t r = 0; r < readers().size(); ++r) {
            if (caseHas(c, QString::fromLatin1(readers()[r].file)))
                all.push_back({c, r});
        }
    }
    return all;
}

// Bounds. A reader may take time and memory in proportion to its file, with room
// to spare for a debug build on a slow machine shared with other work. The 200 MB
// file is read whole, copied by the parser and turned into a tree of some millions
// of nodes (about 1 GB at the worst, 15 s in a debug build): it is held to 1.5 GB
// and 60 s. Everything else is small and is held to 256 MB and 10 s. A child still
// running at twice its time bound counts as hung.
struct Bounds {
    std::chrono::seconds time;
    long memoryKb;
};
Bounds boundsFor(const QString& caseName)
{
    if (caseName == QLatin1String("size_200MB"))
        return {std::chrono::seconds(60), 1536L * 1024};
    return {std::chrono::seconds(10), 256L * 1024};
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

class HostileInput : public ::testing::TestWithParam<Combination> {};

TEST_P(HostileInput, TheReaderGivesItsMessageOrValuesWithinBoundsAndTouchesNothingElse)
{
    const Combination& combination = GetParam();
    const Reader& reader = readers()[combination.reader];
    if (Sanitized && combination.caseName == QLatin1String("size_200MB"))
        GTEST_SKIP() << "the 200 MB file measures time and memory, which the sanitizers multiply; the plain build runs it";
    const QString file = QString::fromLatin1(reader.file);
    Sandbox sandbox;
    ASSERT_TRUE(placeCaseFile(combination.caseName, file));
    const QString hostilePath = Sandbox::pathOf(file);
    const Snapshot before = snapshotOf(sandbox.root());

    const Bounds bounds = boundsFor(combination.caseName);
    const Child_Run run = runInChild(reader.read, bounds.time * 2);

    ASSERT_EQ(run.end, Child_Run::End::Exited) << endName(run.end) << " (signal " << run.code << ") after "
                                               << run.seconds << " s";
    ASSERT_FALSE(run.report.empty()) << "the child ended without an answer";
    const char kind = run.report[0];
    const QString text = QString::fromStdString(run.report.substr(1));
    SCOPED_TRACE(run.report.substr(0, 600));
    EXPECT_NE(kind, 'U') << "not a documented outcome";
    if (kind == 'M') {
        EXPECT_FALSE(reader.neverFails) << "this reader must always complete";
        EXPECT_TRUE(text.contains(hostilePath)) << "the message names the file";
    }
    if (notWellFormed(combination.caseName) && !reader.neverFails) {
        EXPECT_EQ(kind, 'M') << "a file that is not XML is reported, not taken for defaults";
    }

    EXPECT_LT(run.seconds, bounds.time.count()) << "seconds";
    EXPECT_LT(run.peakGrowthKb, bounds.memoryKb) << "KiB of peak memory above the parent's";

    QStringList allowed;
    const QString project = QStringLiteral("program/PROJECTS/Hostile/");
    for (const char* w : reader.writes)
        allowed << project + QString::fromLatin1(w);
    EXPECT_EQ(changesBetween(before, snapshotOf(sandbox.root()), allowed), QStringList());
    if (kind == 'M') {
        EXPECT_TRUE(QDir(pathJoin(comon().Project_Dir, QStringLiteral("bin"))).isEmpty())
            << "a failed build writes no bank file";
    }

    RecordProperty("outcome", run.report.substr(0, 300));
    RecordProperty("seconds", std::to_string(run.seconds));
    RecordProperty("peak_growth_kib", std::to_string(run.peakGrowthKb));
}

// A language named by the settings file is read only from LANGUAGE: a name such as
// "../../outside/Hostile" that leads out of it gives English.
TEST(HostileSettings, ALanguageNamedOutsideItsFolderIsNotRead)
{
    Sandbox sandbox;
    ASSERT_TRUE(placeCaseFile(QStringLiteral("traversal"), Settings_Name));
    Start_Up(comon(), Text_Table(), sandbox.program());
    EXPECT_EQ(Text(0), QStringLiteral("Begin"));
    EXPECT_EQ(comon().Current_Language, QStringLiteral("English"));
    EXPECT_FALSE(comon().projectOpen());
}

std::string nameOf(const ::testing::TestParamInfo<Combination>& info)
{
    const Reader& r = readers()[info.param.reader];
    std::string file = r.file;
    file = file.substr(0, file.find('.'));
    std::string name = info.param.caseName.toStdString() + "_" + r.name + "_" + file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileInput, ::testing::ValuesIn(combinations()), nameOf);

} // namespace
} // namespace qs480
