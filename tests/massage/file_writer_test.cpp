#include "massage/files/file_writer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "massage/errors.h"
#include "massage/system/pages.h"
#include "massage/system/system_calls.h"
#include "massage/system/unique_fd.h"
#include "test_files.h"

namespace {

using massage::FileWriter;
using massage::UniqueFd;
using testfiles::TempFolder;

using testfiles::kMiB;

/// 12 MiB of every byte value in a random order, line breaks and zero bytes among them.
const std::string& text()
{
    static const std::string bytes = [] {
        std::mt19937 random(12345);
        std::string made(12 * kMiB, '\0');
        for (char& c : made)
            c = static_cast<char>(random() & 0xff);
        return made;
    }();
    return bytes;
}

/// One call on the writer: write() of part of the text, or copyFrom() of the same part from a file holding it.
struct Step {
    bool copy;
    std::size_t offset;
    std::size_t length;
};

struct MixCase {
    const char* name;
    std::vector<Step> steps;
};

const MixCase kMixCases[] = {
    { "NothingAtAll", { { false, 5, 0 }, { true, 5, 0 } } },
    { "SmallWrites", { { false, 0, 10 }, { false, 10, 1 }, { false, 300, 4000 } } },
    { "OneLargeWrite", { { false, 0, 12 * kMiB } } },
    { "OneWholeCopy", { { true, 0, 12 * kMiB } } },
    { "MixedAcrossProgressReports",
        { { false, 0, 100 }, { true, 100, 5 * kMiB }, { false, 5 * kMiB + 100, 3 * kMiB }, { true, 7, 1 },
            { false, 3, 70000 }, { true, 12 * kMiB - 1, 1 }, { true, 1, 6 * kMiB + 3 } } },
    // Copies whose offsets line up with the file's pages, and copies off them, in turn.
    { "CopiesLinedUpWithTheFilesPages",
        { { false, 0, 10 }, { true, 10, 3 * kMiB }, { true, 3 * kMiB + 10, 4096 }, { true, 4096, 4096 },
            { true, 4096 + 10, 5 * kMiB + 4095 } } },
};

enum class Source { SealedMemfd, FileOnDisk };
enum class Destination { File, Pipe };

using MixParam = std::tuple<MixCase, Source, Destination>;

class FileWriterMix : public testing::TestWithParam<MixParam> { };

/// Opens the text as the source of copyFrom().
int openSource(Source source, const TempFolder& folder)
{
    if (source == Source::SealedMemfd)
        return testfiles::sealedMemfd(text());
    testfiles::writeFile(folder / "source", text());
    return ::open((folder / "source").c_str(), O_RDONLY | O_CLOEXEC);
}

TEST_P(FileWriterMix, WritesEveryPieceInOrder)
{
    const auto& [c, source, destination] = GetParam();
    TempFolder folder;
    const UniqueFd from(openSource(source, folder));
    ASSERT_TRUE(from.valid());
    std::string expected;
    for (const Step& step : c.steps)
        expected += text().substr(step.offset, step.length);

    const auto writeAll = [&](int fd) {
        FileWriter writer(fd, expected.size(), {});
        for (const Step& step : c.steps) {
            if (step.copy)
                writer.copyFrom(from.get(), step.offset, step.length);
            else
                writer.write(std::string_view(text()).substr(step.offset, step.length));
        }
    };
    std::string written;
    if (destination == Destination::File) {
        UniqueFd to(::open((folder / "destination").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        ASSERT_TRUE(to.valid());
        writeAll(to.get());
        ASSERT_TRUE(to.close());
        written = testfiles::readFile(folder / "destination");
    } else {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        UniqueFd out(ends[0]);
        UniqueFd in(ends[1]);
        std::thread reader([&] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(out.get(), buffer, sizeof buffer)) > 0;)
                written.append(buffer, static_cast<std::size_t>(n));
        });
        writeAll(in.get());
        in.close();
        reader.join();
    }
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "the bytes differ";
}

INSTANTIATE_TEST_SUITE_P(Cases, FileWriterMix,
    testing::Combine(testing::ValuesIn(kMixCases), testing::Values(Source::SealedMemfd, Source::FileOnDisk),
        testing::Values(Destination::File, Destination::Pipe)),
    [](const testing::TestParamInfo<MixParam>& row) {
        return std::string(std::get<0>(row.param).name)
            + (std::get<1>(row.param) == Source::SealedMemfd ? "FromAMemfd" : "FromAFile")
            + (std::get<2>(row.param) == Destination::File ? "ToAFile" : "ToAPipe");
    });

TEST(FileWriter, CopyingPastTheEndOfTheSourceFails)
{
    struct Copy {
        std::size_t offset;
        std::size_t length;
    };
    // A byte past the end; whole pages past the end.
    for (const Copy copy : { Copy { text().size() - 10, 11 }, Copy { 0, text().size() + 3 * 4096 } }) {
        for (const Source source : { Source::SealedMemfd, Source::FileOnDisk }) {
            TempFolder folder;
            const UniqueFd from(openSource(source, folder));
            UniqueFd to(::open((folder / "destination").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            ASSERT_TRUE(to.valid());
            FileWriter writer(to.get(), 0, {});
            EXPECT_THROW_MESSAGE(
                writer.copyFrom(from.get(), copy.offset, copy.length), massage::EWriteError, "Stream write error");
        }
    }
}

/// The system's calls, but fdatasync fails with error where that is not 0;
/// each fdatasync asked for off the writing thread is counted.
class FlushCalls : public massage::SystemCalls {
public:
    explicit FlushCalls(int error)
        : error_(error)
    {
    }

    int flushesBesideTheWrites() const { return beside_.load(); }

    int fdatasync(int fd) override
    {
        if (std::this_thread::get_id() != writingThread_)
            ++beside_;
        if (error_ != 0) {
            errno = error_;
            return -1;
        }
        return SystemCalls::fdatasync(fd);
    }

private:
    const int error_;
    const std::thread::id writingThread_ = std::this_thread::get_id();
    std::atomic<int> beside_ { 0 };
};

/// How many pages of the first bytes of the file at path are in the page cache.
std::size_t pagesCached(const std::string& path, std::size_t bytes)
{
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    void* const mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd.get(), 0);
    if (mapped == MAP_FAILED)
        throw std::system_error(errno, std::system_category(), "mmap");
    std::vector<unsigned char> cached(massage::pagesAround(bytes) / massage::pageSize());
    const int result = ::mincore(mapped, bytes, cached.data());
    ::munmap(mapped, bytes);
    if (result != 0)
        throw std::system_error(errno, std::system_category(), "mincore");
    return static_cast<std::size_t>(std::count_if(cached.begin(), cached.end(), [](unsigned char c) { return c & 1; }));
}

/// Whether the pages of a file in the folder can leave the page cache: not
/// where the folder is itself in memory (tmpfs, ramfs).
bool pagesCanLeaveCache(const TempFolder& folder)
{
    const std::string probe = folder / "probe";
    testfiles::writeFile(probe, std::string(kMiB, 'p'));
    const UniqueFd fd(::open(probe.c_str(), O_RDONLY | O_CLOEXEC));
    const bool left = ::fdatasync(fd.get()) == 0 && ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED) == 0
        && pagesCached(probe, kMiB) == 0;
    ::unlink(probe.c_str());
    return left;
}

TEST(FileWriter, FlushesBesideTheWritesAndReportsAFlushThatFailed)
{
    struct Case {
        const char* name;
        int error;
    };
    for (const Case c : { Case { "the flushes work", 0 }, Case { "a flush fails", EIO } }) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        UniqueFd to(::open((folder / "destination").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        ASSERT_TRUE(to.valid());
        FlushCalls calls(c.error);
        const massage::ScopedSystemCalls inPlace(calls);
        FileWriter writer(to.get(), 0, {});
        // Past the first flush's spacing of some tens of MiB.
        const std::string block(kMiB, 'x');
        for (int i = 0; i < 80; ++i)
            writer.write(block);
        if (c.error == 0)
            EXPECT_NO_THROW(writer.finish());
        else
            EXPECT_THROW_MESSAGE(writer.finish(), massage::EWriteError, "Stream write error");
        EXPECT_GT(calls.flushesBesideTheWrites(), 0);
        if (c.error != 0)
            continue;
        // What was flushed left the page cache, and reads back from the disk.
        if (pagesCanLeaveCache(folder)) {
            EXPECT_EQ(pagesCached(folder / "destination", kMiB), 0u);
        }
        EXPECT_EQ(testfiles::readFile(folder / "destination"), std::string(80 * kMiB, 'x'));
    }
}

} // namespace
