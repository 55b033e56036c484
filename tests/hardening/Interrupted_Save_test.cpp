// A save killed at a random moment leaves either the complete old file or the
// complete new one. A forked child runs the real saver of each kind of file (the
// settings file, the four project files, the three bank files and the ESI file)
// with a new content of several megabytes, and the parent kills it with SIGKILL
// after a random delay spread over the length of one whole save.
#include <chrono>
#include <random>
#include <thread>

#include <QDir>
#include <gtest/gtest.h>

#include "Hardening_Fixture.h"

namespace qs480 {
namespace {

using namespace qs480::testing;

constexpr std::size_t New_Content_Bytes = 8u * 1024 * 1024;
constexpr int Kills_Per_Kind = 50;

// A child that runs `save` once it has told the parent it is about to start.
struct Saving_Child {
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started;
};

Saving_Child startSaving(const std::function<void()>& save)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const char go = 'g';
        if (::write(fds[1], &go, 1) != 1)
            ::_exit(2);
        try {
            save();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    char go = 0;
    const ssize_t n = ::read(fds[0], &go, 1);
    ::close(fds[0]);
    if (n != 1) {
        ::waitpid(pid, nullptr, 0);
        return {};
    }
    return {pid, std::chrono::steady_clock::now()};
}

// The temporary files a save killed in the middle leaves beside its file.
QStringList leftovers(const QString& file)
{
    const QFileInfo info(file);
    return info.dir().entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

class InterruptedSave : public ::testing::TestWithParam<std::string> {};

TEST_P(InterruptedSave, TheFileIsAlwaysTheCompleteOldOrTheCompleteNewOne)
{
    Sandbox sandbox;
    std::vector<Save_Kind> kinds = saveKinds(New_Content_Bytes);
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [](const Save_Kind& k) { return k.name == GetParam(); });
    ASSERT_NE(kind, kinds.end());

    // The two versions of every file, as the savers write them.
    kind->saveNew();
    std::vector<QByteArray> newBytes, oldBytes;
    for (const QString& f : kind->files)
        newBytes.push_back(fileBytes(f));
    kind->saveOld();
    for (const QString& f : kind->files)
        oldBytes.push_back(fileBytes(f));
    for (std::size_t i = 0; i < oldBytes.size(); ++i)
        ASSERT_NE(oldBytes[i], newBytes[i]);

    // The length of one whole save, from the child's start to its end.
    std::chrono::microseconds saveTime{0};
    for (int i = 0; i < 3; ++i) {
        const Saving_Child child = startSaving(kind->saveNew);
        ASSERT_GT(child.pid, 0);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save that is left alone completes";
        saveTime = std::max(saveTime, std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - child.started));
        kind->saveOld();
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", one save takes " + std::to_string(saveTime.count()) + " us");
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, saveTime.count());
    int killedRunning = 0, leftOld = 0, leftNew = 0, temporaryLeft = 0, mixedSets = 0;
    for (int run = 0; run < Kills_Per_Kind; ++run) {
        const Saving_Child child = startSaving(kind->saveNew);
        ASSERT_GT(child.pid, 0);
        std::this_thread::sleep_until(child.started + std::chrono::microseconds(delay(random)));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        killedRunning += WIFSIGNALED(status);
        ASSERT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0) << "a save that ran to its end failed";

        int newFiles = 0;
        for (qsizetype i = 0; i < kind->files.size(); ++i) {
            const QByteArray now = fileBytes(kind->files[i]);
            const bool isOld = now == oldBytes[static_cast<std::size_t>(i)];
            const bool isNew = now == newBytes[static_cast<std::size_t>(i)];
            ASSERT_TRUE(isOld || isNew) << kind->files[i].toStdString() << " is neither version after kill " << run
                                        << ": " << now.size() << " bytes";
            leftOld += isOld;
            leftNew += isNew;
            newFiles += isNew;
            for (const QString& t : leftovers(kind->files[i])) {
                ++temporaryLeft;
                QFile::remove(QFileInfo(kind->files[i]).dir().filePath(t));
            }
        }
        mixedSets += newFiles > 0 && newFiles < static_cast<int>(kind->files.size());
        if (newFiles > 0)
            kind->saveOld();
    }
    // The kill must have met saves under way, or the test proved nothing.
    EXPECT_GT(killedRunning, 0);
    RecordProperty("killed_while_saving", killedRunning);
    RecordProperty("files_left_old", leftOld);
    RecordProperty("files_left_new", leftNew);
    RecordProperty("temporary_files_left", temporaryLeft);
    RecordProperty("bank_sets_mixed", mixedSets);
    RecordProperty("save_microseconds", static_cast<int>(saveTime.count()));
}

INSTANTIATE_TEST_SUITE_P(EachKind, InterruptedSave,
                         ::testing::Values("Settings", "ParGen", "EtherCAT_Slave", "EtherCAT_Slave_Group",
                                           "OPC_UA_Server", "Banks", "ESI"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace qs480
