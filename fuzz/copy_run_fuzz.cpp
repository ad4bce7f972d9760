// Fuzzes the copy run on real files, in a folder on tmpfs (/dev/shm) so that
// creating and flushing them costs no disk: the input is the source file's
// bytes, after one byte whose lowest bit chooses whether the source is also
// the destination and whose next three repeat the bytes: 1 to 64 times, to
// at most 16 KiB, for 0 to 6; for 7, past a 1 MiB slice of the reader and
// the passes, the 256 KiB where a text moves to a memfd and the 2 MiB from
// which the save begins with the load, but only where
// a hash of the input (each byte added to 31 times the hash of those before)
// is a multiple of 512, else as for 6. A source of 2 MiB costs as much as
// a few hundred small ones: the target's mutator (below) keeps them to about
// one run in 1,500. The destination file must equal what the plain
// references of fuzz_reference.h, written apart from the core, make of the
// source: normalise the breaks, massage each line, end each with CR LF.
//
// Every input uses the same folder and files, and the target's own buffers
// live as long as the process: under the sanitizer, memory that is new to
// the process costs a page fault a page, which was most of a run's time.

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_reference.h"
#include "massage/passes/copy_run.h"

namespace {

// The sizes the repeats reach.
constexpr std::size_t kRepeatedBytes = 16 * 1024;
constexpr std::size_t kLargeBytes = (std::size_t { 2 } << 20) + 4096;
// One input in this many of those that ask for it (repeats 7) is large.
constexpr std::uint32_t kLargeOneIn = 512;
// One mutant in this many of those that would be large is kept.
constexpr unsigned kLargeMutantsKept = 8;

/// A folder of this process's own: in memory where the machine has /dev/shm,
/// as flushing a file to disk there costs nothing and the fuzzer runs many
/// times faster. A child process waits for this one to end, however it ends
/// (a failed input aborts it), and then removes the folder.
const char* folder()
{
    static char name[] = "/dev/shm/vorl-fuzz-XXXXXX";
    static const bool made = [] {
        if (!::mkdtemp(name)) {
            std::memcpy(name, "/tmp/vorl-fuzz-XXXXXX", sizeof "/tmp/vorl-fuzz-XXXXXX");
            if (!::mkdtemp(name))
                ::abort();
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            ::abort();
        if (::fork() == 0) {
            ::close(ends[1]);
            char byte;
            // Returns once no process holds the writing end: when this one has ended.
            while (::read(ends[0], &byte, 1) != 0) { }
            std::error_code ignored;
            std::filesystem::remove_all(name, ignored);
            ::_exit(0);
        }
        ::close(ends[0]); // the writing end stays open until the process ends
        return true;
    }();
    (void)made;
    return name;
}

/// Makes the file at path hold bytes. A file that is there is written over
/// and cut to size, not emptied first, so that tmpfs keeps its pages.
void writeFile(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        ::abort();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            ::abort();
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::close(fd) != 0)
        ::abort();
}

/// The bytes of the file at path, read into room, which only ever grows.
std::string_view readFile(const std::string& path, std::string& room)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status { };
    if (fd < 0 || ::fstat(fd, &status) != 0)
        ::abort();
    const auto size = static_cast<std::size_t>(status.st_size);
    if (room.size() < size + 1)
        room.resize(size + 1); // one byte more, to see the end in the last read
    std::size_t done = 0;
    for (ssize_t n; (n = ::read(fd, room.data() + done, room.size() - done)) != 0;
         done += static_cast<std::size_t>(n)) {
        if (n < 0 || done + static_cast<std::size_t>(n) > size)
            ::abort(); // the file grew under us
    }
    ::close(fd);
    return { room.data(), done };
}

/// Whether the folder holds nothing but the source and the destination: no
/// temporary file left behind.
bool onlySourceAndDestination()
{
    DIR* const dir = ::opendir(folder());
    if (!dir)
        ::abort();
    bool only = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        only = only && (name == "." || name == ".." || name == "source" || name == "destination");
    }
    ::closedir(dir);
    return only;
}

/// The target's buffers, kept from one input to the next.
struct Rooms {
    std::string source;
    std::string normalised;
    std::string expected;
    std::string written;
};

/// What an input asks for: whether the source is also the destination, and
/// how many times its bytes repeat.
struct Shape {
    bool sameFile;
    bool large;
    std::size_t times;
};

Shape shapeOf(const std::uint8_t* data, std::size_t size)
{
    const std::size_t repeats = (data[0] >> 1) & 7;
    // A hash of the input that a shuffle of its bytes changes, unlike a sum.
    std::uint32_t hash = 0;
    for (std::size_t i = 0; i < size; ++i)
        hash = hash * 31 + data[i];
    const std::size_t length = size - 1;
    Shape shape { (data[0] & 1) != 0, repeats == 7 && hash % kLargeOneIn == 0, 1 };
    if (shape.large)
        shape.times = length ? kLargeBytes / length + 1 : 1;
    else if (length > 0)
        shape.times = std::max<std::size_t>(
            1, std::min(std::size_t { 1 } << std::min<std::size_t>(repeats, 6), kRepeatedBytes / length));
    return shape;
}

} // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

/// The fuzzer's own mutations, but of the mutants that would make a large
/// source only one in kLargeMutantsKept is kept; the others are mutated on.
/// Without this, the few large inputs in the corpus, small files that the
/// fuzzer favours for the rare paths they reach and that mutate often into
/// themselves, made one run in 250 a large one and most of the time.
extern "C" std::size_t LLVMFuzzerCustomMutator(
    std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed)
{
    std::size_t mutated = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % kLargeMutantsKept == 0)
        return mutated;
    for (int tries = 0; tries < 16 && mutated > 0 && shapeOf(data, mutated).large; ++tries)
        mutated = LLVMFuzzerMutate(data, mutated, maxSize);
    return mutated;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static Rooms rooms;
    static const std::string sourcePath = std::string(folder()) + "/source";
    static const std::string otherPath = std::string(folder()) + "/destination";
    const Shape shape = shapeOf(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string& source = rooms.source;
    source.clear(); // keeps its capacity
    for (std::size_t i = 0; i < shape.times; ++i)
        source.append(bytes);
    const std::string& destinationPath = shape.sameFile ? sourcePath : otherPath;
    writeFile(sourcePath, source);
    if (!shape.sameFile)
        writeFile(destinationPath, "an older destination, longer than some\r\n");

    massage::copyFile(sourcePath, destinationPath);

    const std::string_view expected = plain::massagedLines(plain::normalised(source, rooms.normalised), rooms.expected);
    const std::string_view written = readFile(destinationPath, rooms.written);
    if (written != expected) {
        std::fprintf(stderr, "destination differs from the reference: %zu bytes, expected %zu\n", written.size(),
            expected.size());
        ::abort();
    }
    if (!onlySourceAndDestination())
        ::abort();
    return 0;
}
