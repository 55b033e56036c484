// Saves that the file system refuses: the program folder on a small tmpfs that is
// then made read-only, or filled to the last byte. Every saver reports the reason
// with the file's path, leaves the old file as it was and no temporary file behind.
// The tests run as root, where permissions stop no write, hence the mounts; where
// this process may not mount they are skipped with the reason.
#include <cstring>

#include <gtest/gtest.h>

#include "Hardening_Fixture.h"
#include "shell/AtomicFile.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

enum class Refusal { ReadOnly, Full };

struct Refused_Case {
    Refusal refusal;
    std::size_t newBytes;  // about the size of the new content
    const char* name;
};

void PrintTo(const Refused_Case& c, std::ostream* os) { *os << c.name; }

// A sandbox whose program folder is a fresh 64 KiB tmpfs with the project
// "Hostile" open.
class RefusedSave : public ::testing::TestWithParam<Refused_Case> {
protected:
    void SetUp() override
    {
        m_mount = std::make_unique<Tmpfs_Mount>(m_sandbox.program(), "size=64k");
        if (!m_mount->ok())
            GTEST_SKIP() << "this process may not mount a tmpfs: " << m_mount->error();
        Start_Up(comon(), Text_Table(), m_sandbox.program());
        m_sandbox.openProject();
    }
    void TearDown() override { m_mount.reset(); }

    // Makes the folder refuse writes; false when it cannot.
    bool refuse()
    {
        if (GetParam().refusal == Refusal::ReadOnly)
            return m_mount->remountReadOnly();
        fillFileSystem(m_sandbox.program());
        return true;
    }

    Sandbox m_sandbox;
    std::unique_ptr<Tmpfs_Mount> m_mount;
};

// The reason a refused save gives: the system's own text. For a file that exists
// on a read-only file system QSaveFile words it as "Existing file ... is not
// writable" before it tries, which names the reason as well.
::testing::AssertionResult givesTheReason(const FileError& e, Refusal refusal)
{
    const QString system = QString::fromLocal8Bit(std::strerror(refusal == Refusal::ReadOnly ? EROFS : ENOSPC));
    const QString& m = e.systemMessage();
    if (m.contains(system, Qt::CaseInsensitive)
        || (refusal == Refusal::ReadOnly && m.contains(QLatin1String("is not writable"))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no reason in: " << e.what();
}

TEST_P(RefusedSave, EverySaverReportsTheReasonAndTheOldFileStays)
{
    const Refused_Case& c = GetParam();
    std::vector<Save_Kind> kinds = saveKinds(c.newBytes);
    std::map<QString, QByteArray> old;
    for (Save_Kind& kind : kinds) {
        ASSERT_NO_THROW(kind.saveOld()) << kind.name;
        for (const QString& f : kind.files)
            old[f] = fileBytes(f);
    }
    ASSERT_TRUE(refuse()) << m_mount->error();
    const Snapshot before = snapshotOf(m_sandbox.root());

    for (Save_Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        try {
            kind.saveNew();
            ADD_FAILURE() << "the save reported success";
        } catch (const FileError& e) {
            EXPECT_TRUE(kind.files.contains(e.path())) << e.what();
            EXPECT_TRUE(givesTheReason(e, c.refusal));
            EXPECT_TRUE(e.message().contains(e.path()) && e.message().contains(e.systemMessage())) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a file error: " << e.what();
        }
        for (const QString& f : kind.files)
            EXPECT_EQ(fileBytes(f), old[f]) << f.toStdString();
    }
    EXPECT_EQ(changesBetween(before, snapshotOf(m_sandbox.root())), QStringList());
}

// The bank writer creates a missing "bin" folder; on a read-only file system its
// message gives the system's reason.
class RefusedBinFolder : public RefusedSave {};

TEST_P(RefusedBinFolder, ABinFolderThatCannotBeCreatedIsReportedWithTheReason)
{
    QDir(comon().Project_Dir).rmdir(QStringLiteral("bin"));
    ASSERT_TRUE(refuse()) << m_mount->error();
    Bank_Images images;
    images.bank.fill(QByteArray(100, 'b'));
    try {
        Write_Bank_Files(comon().Project_Dir, images);
        ADD_FAILURE() << "the save reported success";
    } catch (const FileError& e) {
        EXPECT_TRUE(givesTheReason(e, GetParam().refusal));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, RefusedSave,
                         ::testing::Values(Refused_Case{Refusal::ReadOnly, 1024, "ReadOnly_Small"},
                                           Refused_Case{Refusal::ReadOnly, 64 * 1024, "ReadOnly_Large"},
                                           Refused_Case{Refusal::Full, 1024, "Full_Small"},
                                           Refused_Case{Refusal::Full, 64 * 1024, "Full_Large"}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Folders, RefusedBinFolder, ::testing::Values(Refused_Case{Refusal::ReadOnly, 0, "ReadOnly"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qs480
