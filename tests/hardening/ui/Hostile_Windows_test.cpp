// The editor windows opened on a project whose file is damaged or hostile: each
// shows its message or its values, never asks anything, and Cancel leaves every
// file as it was. The 200 MB case is left to the readers' own test, which measures
// the same loaders in a child process.
#include <functional>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "editors/ui/UEtherCATSlave.h"
#include "editors/ui/UEtherCATSlave_Group.h"
#include "editors/ui/UOPC_UA_Server_Access.h"
#include "hardening/Hardening_Fixture.h"
#include "params/ui/UParGen.h"
#include "support/ScriptedMessages.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

// closesOnLoadError decides the check made after one error. List editors must end up hidden. The
// parameter window stays open and shows its defaults.
struct Window_Kind {
    const char* name;
    const char* file;          // the hostile file it reads
    bool closesOnLoadError;    // the list editors end the opening; the parameter window shows its defaults
    std::function<std::unique_ptr<QDialog>(Messages&)> make;
};

// The static table is built on the first call, so it exists when combinations runs at suite
// instantiation. Two entries use the EtherCATSlave window: one reads its own file, the other the
// group file. Combination stores indexes into this vector.
const std::vector<Window_Kind>& windows()
{
    static const std::vector<Window_Kind> all = {
        {"ParGen", "ParGen.xml", false, [](Messages& m) { return std::make_unique<TFParGen>(m); }},
        {"EtherCATSlave", "EtherCAT_Slave.xml", true, [](Messages& m) { return std::make_unique<TFEtherCATSlave>(m); }},
        {"EtherCATSlave", "EtherCAT_Slave_Group.xml", true,
         [](Messages& m) { return std::make_unique<TFEtherCATSlave>(m); }},
        {"EtherCATSlave_Group", "EtherCAT_Slave_Group.xml", true,
         [](Messages& m) { return std::make_unique<TFEtherCATSlave_Group>(m); }},
        {"OPC_UA_Server_Access", "OPC_UA_Server.xml", true,
         [](Messages& m) { return std::make_unique<TFOPC_UA_Server_Access>(m); }},
    };
    return all;
}

struct Combination {
    QString caseName;
    std::size_t window;
};

void PrintTo(const Combination& c, std::ostream* os)
{
    *os << c.caseName.toStdString() << " in " << windows()[c.window].name << " (" << windows()[c.window].file << ")";
}

// The committed corpus cases come first, then three generated large ones. A case and window pair
// is kept only when caseHas reports that the case has a version of the file that window reads.
std::vector<Combination> combinations()
{
    QStringList cases = committedCases();
    cases << QStringLiteral("nested_100000") << QStringLiteral("rows_10000") << QStringLiteral("attributes_1MB");
    std::vector<Combination> all;
    for (const QString& c : cases)
        for (std::size_t w = 0; w < windows().size(); ++w)
            if (caseHas(c, QString::fromLatin1(windows()[w].file)))
                all.push_back({c, w});
    return all;
}

// Only these three cases must produce exactly one error. The other cases may open with no error at
// all.
bool notWellFormed(const QString& caseName)
{
    return caseName == QLatin1String("empty") || caseName == QLatin1String("truncated")
        || caseName == QLatin1String("garbage");
}

class HostileWindow : public ::testing::TestWithParam<Combination> {};

TEST_P(HostileWindow, OpensWithItsMessageOrItsValuesAndCancelLeavesTheFiles)
{
    const Window_Kind& kind = windows()[GetParam().window];
    Sandbox sandbox;
    const QString file = QString::fromLatin1(kind.file);
    ASSERT_TRUE(placeCaseFile(GetParam().caseName, file));
    const QString path = Sandbox::pathOf(file);
    // The snapshot is taken after the case file is placed, so only changes made by the window
    // count.
    const Snapshot before = snapshotOf(sandbox.root());

    ScriptedMessages messages;
    const std::unique_ptr<QDialog> window = kind.make(messages);
    window->show();
    QApplication::processEvents();  // a list editor ends a failed opening through the event loop

    int errors = 0;
    // Every message is checked. None may be a question, and every error must contain the full path
    // of the file.
    for (const ShownMessage& m : messages.shown) {
        EXPECT_NE(m.kind, ShownMessage::Kind::Question) << "nothing to answer: " << m.text.toStdString();
        if (m.kind == ShownMessage::Kind::Error) {
            ++errors;
            EXPECT_TRUE(m.text.contains(path)) << "the message names the file: " << m.text.left(300).toStdString();
        }
    }
    EXPECT_LE(errors, 1);
    if (notWellFormed(GetParam().caseName)) {
        EXPECT_EQ(errors, 1) << "a file that is not XML is reported";
    }
    // With no error, both kinds of window must be visible. With one error, only a list editor is
    // expected to be hidden.
    if (errors == 1 && kind.closesOnLoadError) {
        EXPECT_FALSE(window->isVisible()) << "the opening ends";
    } else {
        EXPECT_TRUE(window->isVisible());
    }
    if (errors == 1 && !kind.closesOnLoadError) {
        // TFParGen falls back to its defaults, and the default device name is "devicename1".
        const auto* name = window->findChild<QLineEdit*>(QStringLiteral("E_EtherCAT_Slave_Name"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("devicename1")) << "the defaults are shown";
    }

    // Cancel goes through reject. Events are processed again so that any deferred close runs
    // before the second snapshot, which must show no change.
    window->reject();
    QApplication::processEvents();
    EXPECT_EQ(changesBetween(before, snapshotOf(sandbox.root())), QStringList());
}

// Example: attributes_1MB in EtherCATSlave reading EtherCAT_Slave_Group.xml is named
// attributes_1MB_EtherCATSlave_EtherCAT_Slave_Group. Dropping the extension and turning every
// other character into '_' keeps the names legal for gtest. Keeping the file part keeps the two
// EtherCATSlave entries apart.
std::string nameOf(const ::testing::TestParamInfo<Combination>& info)
{
    const Window_Kind& w = windows()[info.param.window];
    std::string file = w.file;
    file = file.substr(0, file.find('.'));
    std::string name = info.param.caseName.toStdString() + "_" + w.name + "_" + file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileWindow, ::testing::ValuesIn(combinations()), nameOf);

} // namespace
} // namespace qs480
