// Real faults while saving, each made in a child process where it would end
// the process or outlive the test: a file-size limit smaller than the output,
// a full file system, a pipe whose reader goes away, a kill in the middle of
// the save.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "massage/errors.h"
#include "massage/files/safe_save.h"
#include "massage/system/unique_fd.h"
#include "test_files.h"

namespace {

using massage::EWriteError;
using massage::FileWriter;
using massage::UniqueFd;
using testfiles::snapshotOf;
using testfiles::TempFolder;
using testfiles::threw;

using testfiles::kOldDestination;

/// How the save is given its bytes.
enum class Fill { Write, CopyFromMemfd };

std::string fillName(Fill fill)
{
    return fill == Fill::Write ? "Written" : "CopiedFromAMemfd";
}

/// Saves bytes, which text (a sealed memfd) holds too, the way fill says.
void save(
    const std::string& path, const std::string& bytes, int text, Fill fill, const massage::Progress& progress = {})
{
    massage::saveFileSafely(
        path, bytes.size(),
        [&](FileWriter& writer) {
            if (fill == Fill::Write)
                writer.write(bytes);
            else
                writer.copyFrom(text, 0, bytes.size());
        },
        progress);
}

/// Puts signal back to its default action, which ends the process.
void defaultAction(int signal)
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    if (::sigaction(signal, &action, nullptr) != 0)
        throw std::runtime_error("sigaction");
}

using FillParam = std::tuple<Fill, bool>; // how the bytes come, whether the destination exists

std::string fillAndDestinationName(const testing::TestParamInfo<FillParam>& row)
{
    return fillName(std::get<0>(row.param)) + (std::get<1>(row.param) ? "OverAFile" : "ToANewFile");
}

class SafeSaveOverTheFileSizeLimit : public testing::TestWithParam<FillParam> { };

TEST_P(SafeSaveOverTheFileSizeLimit, ReportsAWriteErrorAndLeavesTheFolderAsItWas)
{
    const auto& [fill, destinationExists] = GetParam();
    TempFolder folder;
    if (destinationExists)
        testfiles::writeFile(folder / "destination", kOldDestination);
    const std::string before = snapshotOf(folder);
    const std::string bytes(1 << 20, 'x');
    const UniqueFd text(testfiles::sealedMemfd(bytes));

    const testfiles::Outcome outcome = testfiles::outcomeInChild([&] {
        defaultAction(SIGXFSZ);
        const rlimit limit { 64 << 10, 64 << 10 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            throw std::runtime_error("setrlimit");
        save(folder / "destination", bytes, text.get(), fill);
    });
    EXPECT_EQ(outcome, threw<EWriteError>("Stream write error"));
    EXPECT_EQ(snapshotOf(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeSaveOverTheFileSizeLimit,
    testing::Combine(testing::Values(Fill::Write, Fill::CopyFromMemfd), testing::Bool()), fillAndDestinationName);

const std::string kCannotMount = "this process may not mount a file system";

/// Mounts a file system of 4 MiB over folder, in a mount namespace of the
/// calling process's own, so that it goes when the process ends; false where
/// the process may not.
bool mountSmallFileSystemOver(const std::string& folder)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") == 0;
}

class SafeSaveOnAFullFileSystem : public testing::TestWithParam<FillParam> { };

TEST_P(SafeSaveOnAFullFileSystem, ReportsAWriteErrorAndLeavesTheFolderAsItWas)
{
    const auto& [fill, destinationExists] = GetParam();
    TempFolder folder;
    const std::string bytes(8 << 20, 'x'); // whole pages: a copy goes straight to the disk
    const UniqueFd text(testfiles::sealedMemfd(bytes));

    // The folder lives in the child's own mount namespace: the child checks it.
    const testfiles::Outcome outcome = testfiles::outcomeInChild([&] {
        if (!mountSmallFileSystemOver(folder.path()))
            throw std::runtime_error(kCannotMount);
        if (destinationExists)
            testfiles::writeFile(folder / "destination", kOldDestination);
        const std::string before = snapshotOf(folder);
        const testfiles::Outcome saved
            = testfiles::outcomeOf([&] { save(folder / "destination", bytes, text.get(), fill); });
        if (snapshotOf(folder) != before)
            throw std::runtime_error("the save changed the folder");
        if (saved != threw<EWriteError>("Stream write error"))
            throw std::runtime_error("the save ended as " + saved.type + ": " + saved.message);
    });
    if (outcome.message == kCannotMount)
        GTEST_SKIP() << kCannotMount;
    EXPECT_EQ(outcome, testfiles::returned());
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeSaveOnAFullFileSystem,
    testing::Combine(testing::Values(Fill::Write, Fill::CopyFromMemfd), testing::Bool()), fillAndDestinationName);

class SafeSaveToAPipeWhoseReaderGoes : public testing::TestWithParam<Fill> { };

TEST_P(SafeSaveToAPipeWhoseReaderGoes, ReportsAWriteErrorAndTheProcessCarriesOn)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    // The reading end is open before the save opens the pipe, which it does without waiting for one.
    const int reader = ::open((folder / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::string before = snapshotOf(folder);
    const std::string bytes(8 << 20, 'x');
    const UniqueFd text(testfiles::sealedMemfd(bytes));

    std::size_t received = 0;
    std::thread readsALittle([&] {
        // Until the save opens the pipe a read would see its end: wait for the first bytes.
        pollfd ready { reader, POLLIN, 0 };
        ::poll(&ready, 1, 30000); // a save that never writes fails the test below, not hangs it
        ::fcntl(reader, F_SETFL, 0);
        char buffer[4096];
        for (ssize_t n; received < (64 << 10) && (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            received += static_cast<std::size_t>(n);
        ::close(reader);
    });
    const testfiles::Outcome outcome = testfiles::outcomeInChild([&] {
        ::close(reader); // the child's copy: only the parent's thread reads
        defaultAction(SIGPIPE);
        save(folder / "pipe", bytes, text.get(), GetParam());
    });
    readsALittle.join();
    EXPECT_EQ(outcome, threw<EWriteError>("Stream write error"));
    EXPECT_GE(received, std::size_t { 64 } << 10);
    EXPECT_TRUE(S_ISFIFO(testfiles::modeOf(folder / "pipe")));
    EXPECT_EQ(snapshotOf(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeSaveToAPipeWhoseReaderGoes, testing::Values(Fill::Write, Fill::CopyFromMemfd),
    [](const testing::TestParamInfo<Fill>& row) { return fillName(row.param); });

/// The size of the file in folder that the process pid holds open, or -1 where it holds none.
long long sizeOfFileHeldIn(pid_t pid, const std::string& folder)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(entry.path().c_str(), target, sizeof target);
        struct stat status { };
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind(folder + "/", 0) == 0
            && ::stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
            return static_cast<long long>(status.st_size);
    }
    return -1;
}

class SafeSaveKilled : public testing::TestWithParam<FillParam> { };

TEST_P(SafeSaveKilled, InTheMiddleLeavesTheFolderAsItWas)
{
    const auto& [fill, destinationExists] = GetParam();
    TempFolder folder;
    if (destinationExists)
        testfiles::writeFile(folder / "destination", kOldDestination);
    const std::string before = snapshotOf(folder);
    const std::vector<std::string> namesBefore = folder.names();
    const std::string bytes(16 << 20, 'x');
    const UniqueFd text(testfiles::sealedMemfd(bytes));
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    UniqueFd fromChild(ends[0]);
    UniqueFd toParent(ends[1]);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            save(folder / "destination", bytes, text.get(), fill,
                [&](massage::RunStep, std::uint64_t done, std::uint64_t expected) {
                    if (done > 0 && done < expected) {
                        // Part of the text is written: tell the parent, and wait for its kill.
                        [[maybe_unused]] const ssize_t told = ::write(toParent.get(), "m", 1);
                        for (;;)
                            ::pause();
                    }
                    return true;
                });
        } catch (...) {
        }
        ::_exit(1);
    }
    toParent.close();
    char mark = 0;
    const bool inTheMiddle = ::read(fromChild.get(), &mark, 1) == 1;
    const long long heldSize = inTheMiddle ? sizeOfFileHeldIn(pid, folder.path()) : -1;
    const std::vector<std::string> namesWhileSaving = folder.names();
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);

    ASSERT_TRUE(inTheMiddle) << "the child never reached the middle of its save";
    EXPECT_GT(heldSize, 0) << "the new file holds part of the text";
    EXPECT_LT(heldSize, static_cast<long long>(bytes.size()));
    EXPECT_EQ(namesWhileSaving, namesBefore) << "the new file has no name while it is written";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(snapshotOf(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeSaveKilled,
    testing::Combine(testing::Values(Fill::Write, Fill::CopyFromMemfd), testing::Bool()), fillAndDestinationName);

} // namespace
