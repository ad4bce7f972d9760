/*
 * Makes copy runs fail in several ways, then checks the exception, its message and what is left
 * behind. The table tests snapshot the folder once it is set up, run the copy and compare a second
 * snapshot with the first, while other tests look at the two lists a failed run leaves. Faults
 * that need a changed process, a file-size limit or dropped rights, are raised in a child, so the
 * parent keeps its own limits and rights for the checks that follow.
 */
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "massage/errors.h"
#include "massage/files/text_file.h"
#include "massage/passes/copy_run.h"
#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using massage::EFCreateError;
using massage::EFOpenError;
using massage::EWriteError;
using testfiles::Outcome;
using testfiles::snapshotOf;
using testfiles::TempFolder;
using testfiles::threw;

using testfiles::kOldDestination;

// The two paths are relative to the test's folder and serve twice, for the call and for the
// message expected from it. setUp may be null where a row needs nothing more than the usual two
// files.
struct FailureCase {
    const char* name;
    std::function<void(const TempFolder&)> setUp;
    std::string source; // names in the folder
    std::string destination;
    bool failsToOpen; // else it fails to create the destination
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyRunFailure : public testing::TestWithParam<FailureCase> { };

TEST_P(CopyRunFailure, ReportsThePathAndLeavesEveryFileAsItWas)
{
    const FailureCase& c = GetParam();
    TempFolder folder;
    testfiles::writeFile(folder / "source", "nan\n");
    testfiles::writeFile(folder / "destination", kOldDestination);
    if (c.setUp)
        c.setUp(folder);
    // Taken after setUp, so the folders and links a row adds count as part of the state to be
    // kept.
    const std::string before = snapshotOf(folder);

    if (c.failsToOpen) {
        EXPECT_THROW_MESSAGE(massage::copyFile(folder / c.source, folder / c.destination), EFOpenError,
            "Cannot open file " + folder / c.source);
    } else {
        EXPECT_THROW_MESSAGE(massage::copyFile(folder / c.source, folder / c.destination), EFCreateError,
            "Cannot create file " + folder / c.destination);
    }
    EXPECT_EQ(snapshotOf(folder), before);
}

void makeFolder(const TempFolder& f)
{
    std::filesystem::create_directory(f / "folder");
}

// The path source/x goes through a regular file as if it were a folder, so it cannot exist. Linux
// lets open(2) succeed on a folder for reading, so FolderAsSource holds the copy to reporting
// EFOpenError even so. The last row links loop to itself, which the system gives up resolving.
INSTANTIATE_TEST_SUITE_P(Cases, CopyRunFailure,
    testing::Values(FailureCase { "MissingSource", nullptr, "missing", "destination", true },
        FailureCase { "FolderAsSource", makeFolder, "folder", "destination", true },
        FailureCase { "SourceBelowAFile", nullptr, "source/x", "destination", true },
        FailureCase { "FolderAsDestination", makeFolder, "source", "folder", false },
        FailureCase { "DestinationInAMissingFolder", nullptr, "source", "missing/destination", false },
        FailureCase { "LinkToAFolderAsDestination",
            [](const TempFolder& f) {
                makeFolder(f);
                std::filesystem::create_symlink("folder", f / "link");
            },
            "source", "link", false },
        FailureCase { "LoopOfLinksAsDestination",
            [](const TempFolder& f) { std::filesystem::create_symlink("loop", f / "loop"); }, "source", "loop",
            false }),
    [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

// A plain TEST does not use the fixture class of the same name. The two can share it because the
// parameterised tests are registered under the prefix Cases/.
TEST(CopyRunFailure, AFailedLoadChangesNeitherList)
{
    TempFolder folder;
    massage::LineList source;
    massage::LineList destination;
    source.setText("old source");
    destination.setText("old destination");
    std::string lineIn;
    std::string lineOut;
    EXPECT_THROW(massage::copyRun(folder / "missing", folder / "destination", source, destination, lineIn, lineOut),
        EFOpenError);
    EXPECT_EQ(source.text(), "old source");
    EXPECT_EQ(destination.text(), "old destination");
    EXPECT_EQ(folder.names(), std::vector<std::string> {});
}

TEST(CopyRunFailure, AFailedSaveLeavesBothListsWithTheNewTexts)
{
    TempFolder folder;
    testfiles::writeFile(folder / "source", "ban\nan");
    massage::LineList source;
    massage::LineList destination;
    std::string lineIn;
    std::string lineOut;
    // The folder none does not exist, so loading and massaging succeed and the save is the first
    // step to fail.
    EXPECT_THROW(massage::copyRun(folder / "source", folder / "none/destination", source, destination, lineIn, lineOut),
        EFCreateError);
    // The source keeps its last line without a break, while the massaged text gains one. An a is
    // dropped and an n becomes X, so ban gives bX and an gives X.
    EXPECT_EQ(source.text(), "ban\r\nan");
    EXPECT_EQ(destination.text(), "bX\r\nX\r\n");
}

// Writing fails for real: a file-size limit in a child process makes the
// write stop part way, as a full disk would.

struct WriteFailureCase {
    const char* name;
    bool destinationExists;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyRunWriteFailure : public testing::TestWithParam<WriteFailureCase> { };

TEST_P(CopyRunWriteFailure, LeavesTheDestinationUntouchedAndNoTemporaryFile)
{
    TempFolder folder;
    // 65536 times n becomes 65536 times X plus CR LF, 65538 bytes against a limit of 4096. A line
    // of a's would shrink to nothing and stay below it.
    testfiles::writeFile(folder / "source", std::string(64 << 10, 'n') + "\n");
    if (GetParam().destinationExists)
        testfiles::writeFile(folder / "destination", kOldDestination);
    const std::string before = snapshotOf(folder);

    const Outcome outcome = testfiles::outcomeInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN); // fail the write with EFBIG instead of ending the process
        // The hard limit is lowered too, and a process without privilege cannot raise it again, so
        // this has to happen in the child. The source, itself over the limit, is already written.
        const rlimit limit { 4096, 4096 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            throw std::runtime_error("setrlimit");
        massage::copyFile(folder / "source", folder / "destination");
    });
    EXPECT_EQ(outcome, threw<EWriteError>("Stream write error"));
    EXPECT_EQ(snapshotOf(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyRunWriteFailure,
    testing::Values(WriteFailureCase { "OverAnExistingFile", true }, WriteFailureCase { "ToANewFile", false }),
    [](const testing::TestParamInfo<WriteFailureCase>& row) { return std::string(row.param.name); });

// Large texts live in memfds, which a file-size limit bounds too. Under a
// limit smaller than the texts the run must neither die of SIGXFSZ nor lose a
// byte: the texts move to ordinary memory whole, on whichever side of the
// slice being written the limit falls, and only the save fails.
TEST(CopyRunUnderAFileSizeLimit, KeepsBothTextsWholeAndFailsOnlyTheSave)
{
    TempFolder folder;
    std::string source;
    // Every seventh line, from the first, ends in a lone CR and the others in LF, so normalising
    // adds a byte to each line. The source is at least 3 MiB and its massaged text stays well
    // above 1 MiB, so both exceed the limit set below.
    for (int i = 0; source.size() < (3 << 20); ++i)
        source += "banana " + std::to_string(i) + (i % 7 == 0 ? " nine\r" : " nine\n");
    testfiles::writeFile(folder / "source", source);
    const std::string before = snapshotOf(folder);

    std::string loaded;
    std::string massaged;
    const Outcome outcome = testfiles::outcomeInChild([&] {
        const rlimit limit { 1 << 20, 1 << 20 }; // SIGXFSZ keeps its default action: ending the process
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            throw std::runtime_error("setrlimit");
        massage::LineList sourceList;
        massage::LineList destinationList;
        std::string lineIn;
        std::string lineOut;
        loadFromFile(sourceList, folder / "source");
        massage::massageLines(sourceList, destinationList, lineIn, lineOut);
        // The lists live in the child's memory, so they are compared here, between the massage and
        // the save. A difference is thrown, which gives an outcome other than the EWriteError
        // expected.
        if (sourceList.text() != reference::normalised(source))
            throw std::runtime_error("the source's text differs");
        if (destinationList.text() != reference::massagedLines(reference::normalised(source)))
            throw std::runtime_error("the destination's text differs");
        saveToFile(destinationList, folder / "destination");
    });
    EXPECT_EQ(outcome, threw<EWriteError>("Stream write error"));
    EXPECT_EQ(snapshotOf(folder), before);
}

// Linux fails every write to /dev/full with ENOSPC, so the device opens and the write is what
// fails.
TEST(CopyRunWriteFailure, AFullDeviceWrittenInPlaceStaysADevice)
{
    TempFolder folder;
    testfiles::writeFile(folder / "source", "nan\n");
    EXPECT_THROW_MESSAGE(massage::copyFile(folder / "source", "/dev/full"), EWriteError, "Stream write error");
    EXPECT_TRUE(S_ISCHR(testfiles::modeOf("/dev/full")));
    // A device is never replaced, so no temporary file was made beside it.
    for (const auto& entry : std::filesystem::directory_iterator("/dev"))
        EXPECT_NE(entry.path().filename().string().rfind(".full", 0), 0u) << entry.path();
}

// Faults of access rights. Root may write anything, so the run is made as
// the user nobody in a child process.

struct RightsCase {
    const char* name;
    std::function<void(const TempFolder&)> setUp;
    std::string source;
    std::string destination;
    bool failsToOpen;
};

void PrintTo(const RightsCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyRunWithoutRights : public testing::TestWithParam<RightsCase> { };

TEST_P(CopyRunWithoutRights, FailsAndLeavesEveryFileAsItWas)
{
    if (::geteuid() == 0 && !::getpwnam("nobody"))
        GTEST_SKIP() << "running as root with no user nobody to drop to";
    const RightsCase& c = GetParam();
    // The folder is opened to everyone and the destination made writable, so that the fault setUp
    // adds is what stops the run. Unlike a mode given at creation, one set by chmod is not cut
    // down by the umask.
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    testfiles::writeFile(folder / "source", "nan\n");
    testfiles::writeFile(folder / "destination", kOldDestination);
    ::chmod((folder / "destination").c_str(), 0666);
    // Runs after the chmod calls above, or the 0444 of ReadOnlyDestinationFile would be
    // overwritten with 0666.
    c.setUp(folder);
    const std::string before = snapshotOf(folder);

    const Outcome outcome = testfiles::outcomeInChild([&] {
        testfiles::becomeUnprivileged();
        massage::copyFile(folder / c.source, folder / c.destination);
    });
    EXPECT_EQ(outcome,
        c.failsToOpen ? threw<EFOpenError>("Cannot open file " + folder / c.source)
                      : threw<EFCreateError>("Cannot create file " + folder / c.destination));
    EXPECT_EQ(snapshotOf(folder), before);
}

// Renaming over a file needs rights on its folder, not on the file, so ReadOnlyDestinationFile
// holds the copy to respecting the file's own mode. FolderWithoutWriteAccess is the reverse: the
// file is writable but nothing can be created beside it, and the copy must still fail.
INSTANTIATE_TEST_SUITE_P(Cases, CopyRunWithoutRights,
    testing::Values(
        RightsCase { "ReadOnlyDestinationFile", [](const TempFolder& f) { ::chmod((f / "destination").c_str(), 0444); },
            "source", "destination", false },
        RightsCase { "FolderWithoutWriteAccess",
            [](const TempFolder& f) {
                std::filesystem::create_directory(f / "locked");
                testfiles::writeFile(f / "locked/destination", kOldDestination);
                ::chmod((f / "locked/destination").c_str(), 0666);
                ::chmod((f / "locked").c_str(), 0555);
            },
            "source", "locked/destination", false },
        RightsCase { "UnreadableSource", [](const TempFolder& f) { ::chmod((f / "source").c_str(), 0); }, "source",
            "destination", true }),
    [](const testing::TestParamInfo<RightsCase>& row) { return std::string(row.param.name); });

} // namespace
