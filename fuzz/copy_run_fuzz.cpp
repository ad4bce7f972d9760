// Fuzzes the copy run on real files: the input is the source file's bytes
// (after one byte choosing whether the source is also the destination), and
// the destination file must equal what a plain reference, written here apart
// from the core, makes of them: normalise the breaks, split into lines,
// massage each, join them with CR LF.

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

#include "massage/copy_run.h"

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

/// A folder of this process's own, removed when it ends: in memory where the
/// machine has /dev/shm, as flushing a file to disk there costs nothing and
/// the fuzzer runs many times faster. Kept in a plain array: a string could
/// be gone before the removal runs.
const char* folder()
{
    static char name[] = "/dev/shm/vorl-fuzz-XXXXXX";
    static const bool made = [] {
        if (!::mkdtemp(name)) {
            std::memcpy(name, "/tmp/vorl-fuzz-XXXXXX", sizeof "/tmp/vorl-fuzz-XXXXXX");
            if (!::mkdtemp(name))
                ::abort();
        }
        std::atexit([] { std::filesystem::remove_all(name); });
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
    const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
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
