// Fuzzes the copy run on real files, in a folder on tmpfs (/dev/shm) so that
// creating and flushing them costs no disk: the input is the source file's
// bytes, after one byte whose lowest bit chooses whether the source is also
// the destination and whose next three repeat the bytes: 1 to 64 times, to
// at most 16 KiB, for 0 to 6; for 7, past a 1 MiB slice of the reader and
// the passes and the 256 KiB where a text moves to a memfd, but only where
// a hash of the input (each byte added to 31 times the hash of those before)
// is a multiple of 64, else as for 6. A source of a MiB
// costs as much as hundreds of small ones, and the fuzzer keeps the large
// inputs it finds and mutates them: most of their mutants stay small. The
// destination file must equal what the plain references of fuzz_reference.h,
// written apart from the core, make of the source: normalise the breaks,
// massage each line, end each with CR LF.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_reference.h"
#include "massage/passes/copy_run.h"

namespace {

// The sizes the repeats reach.
constexpr std::size_t kRepeatedBytes = 16 * 1024;
constexpr std::size_t kLargeBytes = (std::size_t { 1 } << 20) + 4096;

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

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        ::abort();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool sameFile = data[0] & 1;
    const std::size_t repeats = (data[0] >> 1) & 7;
    // A hash of the input that a shuffle of its bytes changes, unlike a sum.
    std::uint32_t hash = 0;
    for (std::size_t i = 0; i < size; ++i)
        hash = hash * 31 + data[i];
    const std::size_t length = size - 1;
    std::size_t times = 1;
    if (repeats == 7 && hash % 64 == 0)
        times = length ? kLargeBytes / length + 1 : 1;
    else if (length > 0)
        times = std::max<std::size_t>(
            1, std::min(std::size_t { 1 } << std::min<std::size_t>(repeats, 6), kRepeatedBytes / length));
    std::string source;
    source.reserve(length * times);
    for (std::size_t i = 0; i < times; ++i)
        source.append(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string sourcePath = std::string(folder()) + "/source";
    const std::string destinationPath = sameFile ? sourcePath : std::string(folder()) + "/destination";
    writeFile(sourcePath, source);
    if (!sameFile)
        writeFile(destinationPath, "an older destination, longer than some\r\n");

    massage::copyFile(sourcePath, destinationPath);

    const std::string expected = plain::massagedLines(plain::normalised(source));
    const std::string written = readFile(destinationPath);
    if (written != expected) {
        std::fprintf(stderr, "destination differs from the reference: %zu bytes, expected %zu\n", written.size(),
            expected.size());
        ::abort();
    }
    // Nothing but the source and the destination: no temporary file left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        const std::string name = entry.path().filename().string();
        if (name != "source" && name != "destination")
            ::abort();
    }
    return 0;
}
