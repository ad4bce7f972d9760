// Each other way the text store and the safe save take when a system call is
// refused or fails: system calls that refuse the call chosen, put in place
// through massage::ScopedSystemCalls, make the way taken for sure on any
// machine, and the test checks the outcome by the exact bytes and by what the
// folder holds afterwards.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "massage/errors.h"
#include "massage/files/early_save.h"
#include "massage/files/safe_save.h"
#include "massage/files/text_file.h"
#include "massage/passes/copy_run.h"
#include "massage/system/system_calls.h"
#include "massage/system/unique_fd.h"
#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using massage::FileWriter;
using massage::UniqueFd;
using testfiles::Outcome;
using testfiles::snapshotOf;
using testfiles::TempFolder;
using testfiles::threw;

using testfiles::kMiB;

/// The calls the test system calls count: each is counted whenever it is asked, refused or made.
enum class Call {
    OpenUnnamed, // open with O_TMPFILE
    OpenNamed, // open with O_CREAT and without O_TMPFILE
    Linkat,
    Rename,
    CopyFileRange,
    Sendfile,
    Vmsplice,
    Write, // any other write, but those to the text store's memfd
    Fsync,
    Fdatasync,
    MemfdCreate,
    MemfdWriteRefused, // a write to the text store's memfd that was refused
    Count
};

const char* const kCallNames[] = { "open(O_TMPFILE)", "open(O_CREAT)", "linkat", "rename", "copy_file_range",
    "sendfile", "vmsplice", "write", "fsync", "fdatasync", "memfd_create", "write to the store's memfd, refused" };
static_assert(std::size(kCallNames) == static_cast<std::size_t>(Call::Count));

/// The errno each call fails with; 0: the call is made for real.
struct Refusals {
    int openUnnamed = 0;
    int linkat = 0;
    int rename = 0;
    int copyFileRange = 0;
    int sendfile = 0;
    int vmsplice = 0;
    int fsync = 0;
    int fdatasync = 0;
    int memfdCreate = 0;
    /// Writes to the text store's newest memfd: write number memfdWriteNumber
    /// (from 1) writes only half its bytes and every one after it fails with memfdWrite.
    int memfdWrite = 0;
    int memfdWriteNumber = 0;
    /// Writes to files made off the test's thread, but those to the store's
    /// memfd: the early writes of a copy run's save.
    int earlyWrite = 0;
};

/// The system's calls, but those that refusals name refused, and every call counted.
/// Thread-safe: the text store's writer thread calls write.
class RefusingCalls : public massage::SystemCalls {
public:
    explicit RefusingCalls(const Refusals& refusals)
        : refusals_(refusals)
    {
    }

    int asked(Call call) const { return asked_[static_cast<std::size_t>(call)].load(); }
    /// Whether a write to the store's memfd was refused on a thread other than the test's own.
    bool refusedOffTheTestThread() const { return refusedOffTheTestThread_.load(); }
    /// Writes to files, but the store's memfd, made off the test's thread: the early writes.
    int earlyWrites() const { return earlyWrites_.load(); }

    int open(const char* path, int flags, mode_t mode) override
    {
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            count(Call::OpenUnnamed);
            if (refusals_.openUnnamed != 0)
                return refuse(refusals_.openUnnamed);
        } else if ((flags & O_CREAT) != 0) {
            count(Call::OpenNamed);
        }
        return SystemCalls::open(path, flags, mode);
    }

    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override
    {
        count(Call::Linkat);
        if (refusals_.linkat != 0)
            return refuse(refusals_.linkat);
        return SystemCalls::linkat(fromFolder, from, toFolder, to, flags);
    }

    int rename(const char* from, const char* to) override
    {
        count(Call::Rename);
        if (refusals_.rename != 0)
            return refuse(refusals_.rename);
        return SystemCalls::rename(from, to);
    }

    ssize_t write(int fd, const void* bytes, std::size_t length) override
    {
        if (isStoreMemfd(fd)) {
            const int number = ++memfdWrites_;
            if (refusals_.memfdWrite != 0 && number == refusals_.memfdWriteNumber)
                return SystemCalls::write(fd, bytes, std::max<std::size_t>(length / 2, 1));
            if (refusals_.memfdWrite != 0 && number > refusals_.memfdWriteNumber) {
                count(Call::MemfdWriteRefused);
                if (std::this_thread::get_id() != testThread_)
                    refusedOffTheTestThread_.store(true);
                return refuse(refusals_.memfdWrite);
            }
            return SystemCalls::write(fd, bytes, length);
        }
        count(Call::Write);
        if (isEarly()) {
            ++earlyWrites_;
            if (refusals_.earlyWrite != 0)
                return refuse(refusals_.earlyWrite);
        }
        return SystemCalls::write(fd, bytes, length);
    }

    ssize_t vmsplice(int pipe, const iovec* pieces, std::size_t count, unsigned flags) override
    {
        this->count(Call::Vmsplice);
        if (isEarly()) {
            ++earlyWrites_;
            if (refusals_.earlyWrite != 0)
                return refuse(refusals_.earlyWrite);
        }
        if (refusals_.vmsplice != 0)
            return refuse(refusals_.vmsplice);
        return SystemCalls::vmsplice(pipe, pieces, count, flags);
    }

    ssize_t copyFileRange(int from, off64_t* offset, int to, std::size_t length) override
    {
        count(Call::CopyFileRange);
        if (refusals_.copyFileRange != 0)
            return refuse(refusals_.copyFileRange);
        return SystemCalls::copyFileRange(from, offset, to, length);
    }

    ssize_t sendfile(int to, int from, off_t* offset, std::size_t length) override
    {
        count(Call::Sendfile);
        if (refusals_.sendfile != 0)
            return refuse(refusals_.sendfile);
        return SystemCalls::sendfile(to, from, offset, length);
    }

    int memfdCreate(const char* name, unsigned flags) override
    {
        count(Call::MemfdCreate);
        if (refusals_.memfdCreate != 0)
            return refuse(refusals_.memfdCreate);
        const int fd = SystemCalls::memfdCreate(name, flags);
        struct stat status { };
        if (fd >= 0 && ::fstat(fd, &status) == 0) {
            // Known by its inode too: once the store lets it go, its number may come back for another file.
            memfdInode_.store(status.st_ino);
            memfd_.store(fd);
            memfdWrites_.store(0);
        }
        return fd;
    }

    int fsync(int fd) override
    {
        count(Call::Fsync);
        if (refusals_.fsync != 0)
            return refuse(refusals_.fsync);
        return SystemCalls::fsync(fd);
    }

    int fdatasync(int fd) override
    {
        count(Call::Fdatasync);
        if (refusals_.fdatasync != 0)
            return refuse(refusals_.fdatasync);
        return SystemCalls::fdatasync(fd);
    }

private:
    static int refuse(int error)
    {
        errno = error;
        return -1;
    }

    void count(Call call) { ++asked_[static_cast<std::size_t>(call)]; }
    bool isEarly() const { return std::this_thread::get_id() != testThread_; }

    bool isStoreMemfd(int fd) const
    {
        struct stat status { };
        return fd == memfd_.load() && ::fstat(fd, &status) == 0 && status.st_ino == memfdInode_.load();
    }

    const Refusals refusals_;
    const std::thread::id testThread_ = std::this_thread::get_id();
    std::array<std::atomic<int>, static_cast<std::size_t>(Call::Count)> asked_ {};
    std::atomic<int> memfd_ { -1 };
    std::atomic<ino_t> memfdInode_ { 0 };
    std::atomic<int> memfdWrites_ { 0 };
    std::atomic<bool> refusedOffTheTestThread_ { false };
    std::atomic<int> earlyWrites_ { 0 };
};

using testfiles::kOldDestination;
constexpr mode_t kOldMode = 0640;

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

/// Some MiB of every byte value in a random order, and a few bytes more, so
/// that the text ends off a page boundary and a made buffer.
const std::string& bytesToSave()
{
    static const std::string bytes = [] {
        std::mt19937 random(54321);
        std::string made(6 * kMiB + 123, '\0');
        for (char& c : made)
            c = static_cast<char>(random() & 0xff);
        return made;
    }();
    return bytes;
}

/// How the save is given its bytes: written from memory, copied from a sealed
/// memfd, or made a buffer at a time as the save of an edited text makes them.
enum class SaveFill { Write, CopyFromMemfd, Made };

/// Saves bytes to path, the way fill says; text is a sealed memfd holding them.
void save(const std::string& path, const std::string& bytes, int text, SaveFill fill)
{
    massage::saveFileSafely(path, bytes.size(), [&](FileWriter& writer) {
        if (fill == SaveFill::Write)
            writer.write(bytes);
        else if (fill == SaveFill::CopyFromMemfd)
            writer.copyFrom(text, 0, bytes.size());
        else
            writer.writeMade(bytes.size(), [&](std::uint64_t offset, std::size_t length, char* out) {
                std::memcpy(out, bytes.data() + offset, length);
            });
    });
}

std::string destinationName(bool destinationExists)
{
    return destinationExists ? "OverAFile" : "ToANewFile";
}

// ---------------------------------------------------------------------------
// A save whose way is refused takes the next one and writes every byte.

struct FallbackCase {
    const char* name;
    SaveFill fill;
    Refusals refusals;
    std::vector<Call> refused; // each asked, and refused
    Call fallback; // asked after them: the way the bytes went
};

void PrintTo(const FallbackCase& c, std::ostream* os)
{
    *os << c.name;
}

const FallbackCase kFallbackCases[] = {
    { "UnnamedFileRefusedMakesAHiddenNamedOne", SaveFill::Write, { .openUnnamed = EOPNOTSUPP }, { Call::OpenUnnamed },
        Call::OpenNamed },
    // No privilege for AT_EMPTY_PATH and no /proc: the unnamed file cannot be linked.
    { "UnnamedFileUnlinkableCopiedToAHiddenNamedOne", SaveFill::Write, { .linkat = ENOENT }, { Call::Linkat },
        Call::OpenNamed },
    { "CopyFileRangeRefusedUsesSendfile", SaveFill::CopyFromMemfd, { .copyFileRange = EXDEV }, { Call::CopyFileRange },
        Call::Sendfile },
    { "BothKernelCopiesRefusedCopiesThroughMemory", SaveFill::CopyFromMemfd, { .copyFileRange = EXDEV, .sendfile = EINVAL },
        { Call::CopyFileRange, Call::Sendfile }, Call::Write },
    { "PageLendingRefusedUsesPlainWrites", SaveFill::Write, { .vmsplice = EINVAL }, { Call::Vmsplice }, Call::Write },
    // The save of an edited text: buffers made on a thread of their own, lent to the file.
    { "MadeBuffersLendTheirPages", SaveFill::Made, {}, {}, Call::Vmsplice },
    { "MadeBuffersLendingRefusedUsesPlainWrites", SaveFill::Made, { .vmsplice = EINVAL }, { Call::Vmsplice }, Call::Write },
};

/// The destination as it was before the save: old bytes, the old mode.
void writeOldDestination(const std::string& destination)
{
    testfiles::writeFile(destination, kOldDestination);
    ASSERT_EQ(::chmod(destination.c_str(), kOldMode), 0);
}

using FallbackParam = std::tuple<FallbackCase, bool>; // the case, whether the destination exists

class SystemCallFallbackOnSave : public testing::TestWithParam<FallbackParam> { };

TEST_P(SystemCallFallbackOnSave, TakesTheNextWayAndWritesEveryByte)
{
    const auto& [c, destinationExists] = GetParam();
    TempFolder folder;
    const std::string destination = folder / "destination";
    if (destinationExists)
        writeOldDestination(destination);
    const UniqueFd text(testfiles::sealedMemfd(bytesToSave()));

    RefusingCalls calls(c.refusals);
    {
        const massage::ScopedSystemCalls inPlace(calls);
        save(destination, bytesToSave(), text.get(), c.fill);
    }

    for (const Call refused : c.refused)
        EXPECT_GT(calls.asked(refused), 0) << kCallNames[static_cast<int>(refused)] << " was never asked";
    EXPECT_GT(calls.asked(c.fallback), 0) << kCallNames[static_cast<int>(c.fallback)] << " was never made";
    const std::string written = testfiles::readFile(destination);
    ASSERT_EQ(written.size(), bytesToSave().size());
    EXPECT_TRUE(written == bytesToSave()) << "the bytes differ";
    EXPECT_EQ(folder.names(), std::vector<std::string> { "destination" });
    EXPECT_EQ(testfiles::modeOf(destination) & 07777, destinationExists ? kOldMode : 0666 & ~currentUmask());
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemCallFallbackOnSave,
    testing::Combine(testing::ValuesIn(kFallbackCases), testing::Bool()),
    [](const testing::TestParamInfo<FallbackParam>& row) {
        return std::string(std::get<0>(row.param).name) + destinationName(std::get<1>(row.param));
    });

// ---------------------------------------------------------------------------
// A save whose last steps fail reports it and leaves the folder as it was.

struct FailedSaveCase {
    const char* name;
    Refusals refusals;
    Call failing; // asked, and failed
    bool createError; // EFCreateError for the path, else EWriteError
    bool largeText = false; // long enough to be flushed beside the writes
};

void PrintTo(const FailedSaveCase& c, std::ostream* os)
{
    *os << c.name;
}

const FailedSaveCase kFailedSaveCases[] = {
    { "RenameOfTheHiddenNamedFileFails", { .openUnnamed = EOPNOTSUPP, .rename = EIO }, Call::Rename, true },
    { "FsyncOfTheUnnamedFileFails", { .fsync = EIO }, Call::Fsync, false },
    { "FsyncOfTheHiddenNamedFileFails", { .openUnnamed = EOPNOTSUPP, .fsync = EIO }, Call::Fsync, false },
    // The fsync would not see the failed write again: the flush that found it must fail the save.
    { "FlushBesideTheWritesFails", { .fdatasync = EIO }, Call::Fdatasync, false, true },
};

/// Some tens of MiB, which the save flushes beside its writes.
const std::string& largeBytesToSave()
{
    static const std::string bytes = bytesToSave() + std::string(40 * kMiB, 'x');
    return bytes;
}

using FailedSaveParam = std::tuple<FailedSaveCase, bool>; // the case, whether the destination exists

class SystemCallFailureOnSave : public testing::TestWithParam<FailedSaveParam> { };

TEST_P(SystemCallFailureOnSave, ReportsItAndLeavesTheFolderAsItWas)
{
    const auto& [c, destinationExists] = GetParam();
    TempFolder folder;
    const std::string destination = folder / "destination";
    if (destinationExists)
        writeOldDestination(destination);
    const std::string before = snapshotOf(folder);
    const std::string& bytes = c.largeText ? largeBytesToSave() : bytesToSave();
    const UniqueFd text(testfiles::sealedMemfd(bytes));

    RefusingCalls calls(c.refusals);
    Outcome outcome;
    {
        const massage::ScopedSystemCalls inPlace(calls);
        outcome = testfiles::outcomeOf([&] { save(destination, bytes, text.get(), SaveFill::CopyFromMemfd); });
    }

    EXPECT_GT(calls.asked(c.failing), 0) << kCallNames[static_cast<int>(c.failing)] << " was never asked";
    EXPECT_EQ(outcome,
        c.createError ? threw<massage::EFCreateError>("Cannot create file " + destination)
                      : threw<massage::EWriteError>("Stream write error"));
    EXPECT_EQ(snapshotOf(folder), before);
    if (destinationExists) {
        EXPECT_EQ(testfiles::readFile(destination), kOldDestination);
        EXPECT_EQ(testfiles::modeOf(destination) & 07777, kOldMode);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemCallFailureOnSave,
    testing::Combine(testing::ValuesIn(kFailedSaveCases), testing::Bool()),
    [](const testing::TestParamInfo<FailedSaveParam>& row) {
        return std::string(std::get<0>(row.param).name) + destinationName(std::get<1>(row.param));
    });

// ---------------------------------------------------------------------------
// A large text's bytes go into a memfd, on a writer thread of their own: where
// no memfd can be had, or a write past a file-size limit fails, the text goes
// into ordinary memory instead; any other failed write fails the load.

/// Some MiB of lines, well past the size from which a text goes into a memfd,
/// with line breaks of every kind and bytes that the copy run massages.
const std::string& textToLoad()
{
    static const std::string text = [] {
        const char* const breaks[] = { "\n", "\r\n", "\r" };
        std::string made;
        for (std::size_t i = 0; made.size() < 4 * kMiB; ++i)
            made += "line " + std::to_string(i) + " and a banana" + breaks[i % 3];
        return made + "no final break";
    }();
    return text;
}

struct LoadCase {
    const char* name;
    Refusals refusals;
    Call asked; // asked: the store's memfd made, or a write to it refused
    bool loads; // else the load fails, the list as it was
    bool inMemfd; // the loaded text lies in a memfd
    bool refusedOnTheWriterThread;
    const char* failure = ""; // the message of a load that fails
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

const LoadCase kLoadCases[] = {
    // The text is large enough to go into a memfd, where nothing is refused.
    { "NothingRefusedGoesIntoAMemfd", {}, Call::MemfdCreate, true, true, false },
    { "TooManyFilesKeepsTheTextInMemory", { .memfdCreate = EMFILE }, Call::MemfdCreate, true, false, false },
    { "NoMemfdsKeepsTheTextInMemory", { .memfdCreate = ENOSYS }, Call::MemfdCreate, true, false, false },
    // The first write, on the loading thread, moves what the text held until then into the memfd.
    { "FileSizeLimitOnTheFirstWriteKeepsTheTextInMemory", { .memfdWrite = EFBIG, .memfdWriteNumber = 1 },
        Call::MemfdWriteRefused, true, false, false },
    { "FileSizeLimitOnTheWriterThreadKeepsTheTextInMemory", { .memfdWrite = EFBIG, .memfdWriteNumber = 2 },
        Call::MemfdWriteRefused, true, false, true },
    { "NoSpaceOnTheFirstWriteFails", { .memfdWrite = ENOSPC, .memfdWriteNumber = 1 }, Call::MemfdWriteRefused, false,
        false, false, "Stream write error" },
    { "NoSpaceOnTheWriterThreadFails", { .memfdWrite = ENOSPC, .memfdWriteNumber = 2 }, Call::MemfdWriteRefused, false,
        false, true, "Stream write error" },
    { "IoErrorOnTheWriterThreadFails", { .memfdWrite = EIO, .memfdWriteNumber = 2 }, Call::MemfdWriteRefused, false,
        false, true, "Stream write error" },
};

class SystemCallFallbackOnLoad : public testing::TestWithParam<LoadCase> { };

TEST_P(SystemCallFallbackOnLoad, KeepsEveryByteOrFailsWithTheListAsItWas)
{
    const LoadCase& c = GetParam();
    TempFolder folder;
    testfiles::writeFile(folder / "source", textToLoad());
    const std::string normalised = reference::normalised(textToLoad());
    const std::string oldText = "the old text\r\nof two lines";
    massage::LineList list;
    list.setText(oldText);

    RefusingCalls calls(c.refusals);
    {
        const massage::ScopedSystemCalls inPlace(calls);
        if (c.loads) {
            ASSERT_NO_THROW(loadFromFile(list, folder / "source"));
            ASSERT_NO_THROW(massage::copyFile(folder / "source", folder / "destination"));
        } else {
            // The text's bytes could not be written into the memory that keeps
            // them: a write error, not a text too large.
            EXPECT_THROW_MESSAGE(loadFromFile(list, folder / "source"), massage::Exception, c.failure);
            EXPECT_THROW_MESSAGE(
                massage::copyFile(folder / "source", folder / "destination"), massage::Exception, c.failure);
        }
    }

    EXPECT_GT(calls.asked(c.asked), 0) << kCallNames[static_cast<int>(c.asked)] << " was never asked";
    EXPECT_EQ(calls.refusedOffTheTestThread(), c.refusedOnTheWriterThread);
    if (c.loads) {
        EXPECT_EQ(list.storeFd() >= 0, c.inMemfd);
        reference::expectMatches(list, normalised);
        EXPECT_EQ(folder.names(), (std::vector<std::string> { "destination", "source" }));
        EXPECT_TRUE(testfiles::readFile(folder / "destination") == reference::massagedLines(normalised))
            << "the copy run's bytes differ";
    } else {
        reference::expectMatches(list, oldText);
        EXPECT_EQ(folder.names(), std::vector<std::string> { "source" });
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemCallFallbackOnLoad, testing::ValuesIn(kLoadCases),
    [](const testing::TestParamInfo<LoadCase>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// A copy run's save begins with its load: the massaged bytes go to the
// destination's unnamed file while the source is read, on a thread of their
// own, and the save only puts that file in place. Where the early writes
// cannot be made, the save writes the file as it would have.

struct EarlySaveCase {
    const char* name;
    Refusals refusals;
    std::vector<Call> asked; // each asked at least once
    bool early; // the file the save put in place was written early
    bool smallSource = false; // a MiB, which the save writes afterwards
};

void PrintTo(const EarlySaveCase& c, std::ostream* os)
{
    *os << c.name;
}

const EarlySaveCase kEarlySaveCases[] = {
    { "EarlyWritesLendPages", {}, { Call::Vmsplice }, true },
    { "LendingRefusedWritesPlainly", { .vmsplice = EINVAL }, { Call::Vmsplice, Call::Write }, true },
    // Never through a hidden named file: the save makes that one, as it would have.
    { "NoUnnamedFileWritesNothingEarly", { .openUnnamed = EOPNOTSUPP }, { Call::OpenNamed }, false },
    // A failed early write is not reported: the save writes the file anew.
    { "NoRoomForTheEarlyWritesSavesAnew", { .earlyWrite = ENOSPC }, { Call::Vmsplice }, false },
    { "FileSizeLimitOnTheEarlyWritesSavesAnew", { .earlyWrite = EFBIG }, { Call::Vmsplice }, false },
    { "IoErrorOnTheEarlyWritesSavesAnew", { .vmsplice = EINVAL, .earlyWrite = EIO }, { Call::Write }, false },
    { "FailedFlushOfTheEarlyWritesSavesAnew", { .fdatasync = EIO }, { Call::Fdatasync }, false },
    // A small run costs no unnamed file and no thread before its save.
    { "SmallSourceWritesNothingEarly", {}, { Call::Vmsplice }, false, true },
};

using EarlySaveParam = std::tuple<EarlySaveCase, bool>; // the case, whether the destination exists

class EarlySaveOnCopyRun : public testing::TestWithParam<EarlySaveParam> { };

TEST_P(EarlySaveOnCopyRun, PutsEveryByteInPlaceOnlyAtTheSave)
{
    const auto& [c, destinationExists] = GetParam();
    TempFolder folder;
    const std::string text = c.smallSource ? textToLoad().substr(0, kMiB) : textToLoad();
    testfiles::writeFile(folder / "source", text);
    const std::string destination = folder / "destination";
    if (destinationExists)
        writeOldDestination(destination);

    RefusingCalls calls(c.refusals);
    {
        const massage::ScopedSystemCalls inPlace(calls);
        massage::copyFile(folder / "source", destination);
    }

    for (const Call asked : c.asked)
        EXPECT_GT(calls.asked(asked), 0) << kCallNames[static_cast<int>(asked)] << " was never asked";
    // An early file, asked for but where the source is small, is the only
    // one made; else the save asks for its own.
    const bool unnamed = c.refusals.openUnnamed == 0;
    EXPECT_EQ(calls.asked(Call::OpenUnnamed), (c.smallSource ? 0 : 1) + (c.early ? 0 : 1));
    EXPECT_EQ(calls.asked(Call::OpenNamed), unnamed ? 0 : 1);
    // Early writes were made where they were used, failed, or flushed in vain.
    if (c.refusals.earlyWrite != 0 || c.refusals.fdatasync != 0 || c.early)
        EXPECT_GT(calls.earlyWrites(), 0);
    else
        EXPECT_EQ(calls.earlyWrites(), 0);
    EXPECT_TRUE(testfiles::readFile(destination) == reference::massagedLines(reference::normalised(text)))
        << "the bytes differ";
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "destination", "source" }));
    EXPECT_EQ(testfiles::modeOf(destination) & 07777, destinationExists ? kOldMode : 0666 & ~currentUmask());
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlySaveOnCopyRun,
    testing::Combine(testing::ValuesIn(kEarlySaveCases), testing::Bool()),
    [](const testing::TestParamInfo<EarlySaveParam>& row) {
        return std::string(std::get<0>(row.param).name) + destinationName(std::get<1>(row.param));
    });

// A load that stops after the early writes began leaves the folder as it was.

/// A dozen MiB of lines with lone LF ends, which the load makes two bytes
/// each: the text grows by a tenth.
const std::string& longTextToLoad()
{
    static const std::string text = [] {
        std::string made;
        while (made.size() < 12 * kMiB)
            made += "line nine\n";
        return made;
    }();
    return text;
}

enum class LoadEnd { Cancelled, TooLarge };

struct StoppedLoadCase {
    const char* name;
    LoadEnd end;
    bool destinationExists;
};

void PrintTo(const StoppedLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class EarlySaveOnAStoppedLoad : public testing::TestWithParam<StoppedLoadCase> { };

TEST_P(EarlySaveOnAStoppedLoad, LeavesTheFolderAsItWas)
{
    const StoppedLoadCase& c = GetParam();
    TempFolder folder;
    testfiles::writeFile(folder / "source", longTextToLoad());
    const std::string destination = folder / "destination";
    if (c.destinationExists)
        writeOldDestination(destination);
    const std::string before = snapshotOf(folder);
    // Too small for the normalised text, which the load finds past its middle.
    massage::LineList source(longTextToLoad().size() + 3 * kMiB / 4);
    const massage::Progress cancelPastTheMiddle
        = [](massage::RunStep, std::uint64_t done, std::uint64_t) { return done < 8 * kMiB; };

    RefusingCalls calls({});
    Outcome outcome;
    bool cancelled = false;
    {
        const massage::ScopedSystemCalls inPlace(calls);
        outcome = testfiles::outcomeOf([&] {
            massage::EarlySave early(folder / "source", destination);
            try {
                loadFromFile(
                    source, folder / "source", c.end == LoadEnd::Cancelled ? cancelPastTheMiddle : nullptr, &early);
            } catch (const massage::Cancelled&) {
                cancelled = true;
            }
        });
    }

    EXPECT_GT(calls.earlyWrites(), 0);
    EXPECT_EQ(cancelled, c.end == LoadEnd::Cancelled);
    EXPECT_EQ(outcome,
        c.end == LoadEnd::Cancelled ? testfiles::returned()
                                    : threw<massage::ETextExceedsCapacity>("Text exceeds memo capacity"));
    EXPECT_EQ(snapshotOf(folder), before);
    EXPECT_EQ(folder.names(),
        c.destinationExists ? (std::vector<std::string> { "destination", "source" })
                            : std::vector<std::string> { "source" });
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlySaveOnAStoppedLoad,
    testing::Values(StoppedLoadCase { "CancelledOverAFile", LoadEnd::Cancelled, true },
        StoppedLoadCase { "CancelledToANewFile", LoadEnd::Cancelled, false },
        StoppedLoadCase { "TooLargeOverAFile", LoadEnd::TooLarge, true },
        StoppedLoadCase { "TooLargeToANewFile", LoadEnd::TooLarge, false }),
    [](const testing::TestParamInfo<StoppedLoadCase>& row) { return std::string(row.param.name); });

} // namespace
