// OK in an editor window whose project folder refuses the save (a tmpfs made
// read-only or filled to the last byte): the window shows one error with the file
// and the reason, stays open, and the old file stays as it was. Skipped with the
// reason where this process may not mount.
#include <cstring>
#include <functional>
#include <memory>

#include <QApplication>
#include <QPushButton>
#include <QTest>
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

// Ties an editor window to the save kind whose first file is read before and after OK. make builds
// the dialog on the given Messages, so the test can see every message it shows.
struct Window_Kind {
    const char* name;
    const char* saveKind;  // the kind of file its OK writes
    std::function<std::unique_ptr<QDialog>(Messages&)> make;
};

// combinations pairs each of these four windows with both refusals, which gives eight cases.
const Window_Kind Windows[] = {
    {"ParGen", "ParGen", [](Messages& m) { return std::make_unique<TFParGen>(m); }},
    {"EtherCATSlave", "EtherCAT_Slave", [](Messages& m) { return std::make_unique<TFEtherCATSlave>(m); }},
    {"EtherCATSlave_Group", "EtherCAT_Slave_Group",
     [](Messages& m) { return std::make_unique<TFEtherCATSlave_Group>(m); }},
    {"OPC_UA_Server_Access", "OPC_UA_Server", [](Messages& m) { return std::make_unique<TFOPC_UA_Server_Access>(m); }},
};

enum class Refusal { ReadOnly, Full };

struct Combination {
    std::size_t window;
    Refusal refusal;
};

// gtest calls PrintTo to describe a failing Combination by the window's name and the refusal.
void PrintTo(const Combination& c, std::ostream* os)
{
    *os << Windows[c.window].name << (c.refusal == Refusal::ReadOnly ? " on a read-only folder" : " on a full disk");
}

class RefusedWindowSave : public ::testing::TestWithParam<Combination> {};

TEST_P(RefusedWindowSave, OKShowsTheReasonAndTheWindowStaysOpenWithTheOldFileIntact)
{
    const Window_Kind& w = Windows[GetParam().window];
    const Refusal refusal = GetParam().refusal;

    Sandbox sandbox;
    // The 64 KiB size keeps fillFileSystem quick. A failed mount skips the case before the program
    // starts.
    Tmpfs_Mount mount(sandbox.program(), "size=64k");
    if (!mount.ok())
        GTEST_SKIP() << "this process may not mount a tmpfs: " << mount.error();
    Start_Up(comon(), Text_Table(), sandbox.program());
    sandbox.openProject();

    // Small 1024-byte contents. saveOld writes the old file while the folder is still writable,
    // and its bytes are kept for the comparison after OK.
    std::vector<Save_Kind> kinds = saveKinds(1024);
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [&w](const Save_Kind& k) { return k.name == w.saveKind; });
    ASSERT_NE(kind, kinds.end());
    kind->saveOld();
    const QString path = kind->files.front();
    const QByteArray old = fileBytes(path);

    ScriptedMessages messages;
    const std::unique_ptr<QDialog> window = w.make(messages);
    window->show();
    // Opening must show nothing, so the single message expected after OK can come only from the
    // save.
    ASSERT_TRUE(messages.shown.empty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    // The refusal comes only after the window has loaded, so only its save meets the read-only or
    // full folder.
    if (refusal == Refusal::ReadOnly)
        ASSERT_TRUE(mount.remountReadOnly()) << mount.error();
    else
        fillFileSystem(sandbox.program());

    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    const ShownMessage& shown = messages.shown.front();
    EXPECT_EQ(shown.kind, ShownMessage::Kind::Error);
    EXPECT_TRUE(shown.text.contains(path)) << shown.text.toStdString();
    // strerror gives the system text for EROFS or ENOSPC. A message passes if it contains that
    // text in any case, or the words "not writable".
    const QString reason = QString::fromLocal8Bit(std::strerror(refusal == Refusal::ReadOnly ? EROFS : ENOSPC));
    EXPECT_TRUE(shown.text.contains(reason, Qt::CaseInsensitive) || shown.text.contains(QLatin1String("not writable")))
        << shown.text.toStdString();
    // The refused save must neither close the dialog nor change a byte of the old file.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(fileBytes(path), old);
    window->reject();
}

std::vector<Combination> combinations()
{
    std::vector<Combination> all;
    // Windows form the outer loop and refusals the inner one, so each window appears once
    // read-only and once full.
    for (std::size_t w = 0; w < std::size(Windows); ++w)
        for (const Refusal r : {Refusal::ReadOnly, Refusal::Full})
            all.push_back({w, r});
    return all;
}

// Names such as ParGen_ReadOnly or EtherCATSlave_Full use only letters, digits and underscores,
// which gtest requires.
INSTANTIATE_TEST_SUITE_P(Windows, RefusedWindowSave, ::testing::ValuesIn(combinations()), [](const auto& info) {
    return std::string(Windows[info.param.window].name)
        + (info.param.refusal == Refusal::ReadOnly ? "_ReadOnly" : "_Full");
});

} // namespace
} // namespace qs480
