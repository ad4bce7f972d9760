#include "massage/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "massage/errors.h"
#include "massage/huge_pages.h"
#include "massage/line_breaks.h"
#include "massage/unique_fd.h"

namespace massage {

namespace {

constexpr std::size_t kReadChunk = std::size_t { 1 } << 20;

/// Opens without blocking on a pipe that has no other end yet, then goes back
/// to ordinary blocking reads and writes.
int openUnblocked(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

/// Reserves room for the normalised text. Each byte can become at most two, so
/// twice the file's size always suffices; untouched reserved pages cost no
/// memory, and never growing the string spares a copy of a gigabyte.
void reserveForText(std::string& text, std::size_t fileSize, std::size_t maxTextSize)
{
    const std::size_t worst = fileSize > maxTextSize / 2 ? maxTextSize : 2 * fileSize;
    try {
        text.reserve(worst);
    } catch (const std::bad_alloc&) {
        text.reserve(fileSize); // a strict overcommit policy: grow later if needed
    }
    adviseHugePages(text);
}

} // namespace

std::string readTextFile(const std::string& path, std::size_t maxTextSize, const Progress& progress)
{
    UniqueFd fd(openUnblocked(path, O_RDONLY));
    struct stat status { };
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || S_ISDIR(status.st_mode))
        throw EFOpenError(path);
    const std::size_t fileSize = S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
    if (fileSize > maxTextSize)
        throw EInvalidOperation(kTextExceedsMemoCapacity);

    try {
        std::string text;
        reserveForText(text, fileSize, maxTextSize);
        const std::unique_ptr<char[]> chunk(new char[kReadChunk]);
        LineBreakNormaliser normaliser;
        std::uint64_t done = 0;
        for (;;) {
            report(progress, RunStep::Load, done, fileSize);
            const ssize_t n = ::read(fd.get(), chunk.get(), kReadChunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw EReadError();
            if (n == 0)
                break;
            done += static_cast<std::uint64_t>(n);
            normaliser.feed({ chunk.get(), static_cast<std::size_t>(n) }, text);
            if (text.size() > maxTextSize)
                throw EInvalidOperation(kTextExceedsMemoCapacity);
        }
        normaliser.finish(text);
        if (text.size() > maxTextSize)
            throw EInvalidOperation(kTextExceedsMemoCapacity);
        return text;
    } catch (const std::bad_alloc&) {
        throw EInvalidOperation(kTextExceedsMemoCapacity);
    }
}

} // namespace massage
