// Fuzzes the copy run on real files: the input is the source file's bytes,
// after one byte whose lowest bit chooses whether the source is also the
// destination and whose next three repeat the bytes 1 to 128 times, so that
// a short input makes a source past the passes' slices and many index
// blocks. The destination file must equal what a plain reference, written
// here apart from the core, makes of the source: normalise the breaks, split
// into lines, massage each, join them with CR LF.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "massage/passes/copy_run.h"

namespace {

std::string referenceCopy(const std::string& source)
{
    // Every CR LF, lone CR and lone LF is one break.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    // The text after the last break is a line only if it is not empty.
    if (lines.back().empty())
        lines.pop_back();
    std::string destination;
    for (const std::string& line : lines) {
        for (const char c : line) {
            if (c == 'n')
                destination += 'X';
            else if (c != 'a')
                destination += c;
        }
        destination += "\r\n";
    }
    return destination;
}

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
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool sameFile = data[0] & 1;
    const std::size_t times = std::size_t { 1 } << ((data[0] >> 1) & 7);
    std::string source;
    source.reserve((size - 1) * times);
    for (std::size_t i = 0; i < times; ++i)
        source.append(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string sourcePath = std::string(folder()) + "/source";
    const std::string destinationPath = sameFile ? sourcePath : std::string(folder()) + "/destination";
    writeFile(sourcePath, source);
    if (!sameFile)
        writeFile(destinationPath, "an older destination, longer than some\r\n");

    massage::copyFile(sourcePath, destinationPath);

    const std::string expected = referenceCopy(source);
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
