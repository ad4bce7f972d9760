#include "massage/files/pipe_lending.h"

#include <fcntl.h>

#include <cerrno>

#include "massage/errors.h"
#include "massage/sizes.h"
#include "massage/system/system_calls.h"
#include "massage/system/uninterrupted.h"

namespace massage {

namespace {

// Below this, one write(2) costs less than lending the pages through a pipe.
constexpr std::size_t kLendAtLeast = std::size_t { 64 } << 10;

} // namespace

bool PipeLending::openPipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    pipeOut_.reset(ends[0]);
    pipeIn_.reset(ends[1]);
    systemCalls().fcntl(pipeIn_.get(), F_SETPIPE_SZ, static_cast<int>(kSliceBytes)); // a larger pipe where allowed
    const int size = systemCalls().fcntl(pipeIn_.get(), F_GETPIPE_SZ, 0);
    if (size <= 0)
        return false;
    pipeSize_ = static_cast<std::size_t>(size);
    return true;
}

std::uint64_t PipeLending::move(const WriteSource& source)
{
    if (refused_ || !source.inMemory() || source.length < kLendAtLeast)
        return 0;
    if (!pipeIn_.valid() && !openPipe()) {
        refused_ = true;
        return 0;
    }
    std::string_view bytes = source.bytes;
    while (!bytes.empty()) {
        bool none = bytes.size() == source.bytes.size();
        // The pipe is empty here and takes all it is lent, so lending never waits.
        iovec lent { const_cast<char*>(bytes.data()), std::min(bytes.size(), pipeSize_) };
        const ssize_t n = uninterrupted([&] { return systemCalls().vmsplice(pipeIn_.get(), &lent, 1, 0); });
        if (n <= 0 && none) {
            refused_ = true;
            return 0;
        }
        if (n <= 0)
            throw EWriteError();
        // The pipe only borrows the pages: empty it before lending more.
        for (auto pending = static_cast<std::size_t>(n); pending > 0;) {
            const ssize_t moved
                = uninterrupted([&] { return ::splice(pipeOut_.get(), nullptr, fd_, nullptr, pending, 0); });
            if (moved < 0 && none && errno == EINVAL) {
                // A file that splice cannot write to; the pipe goes with what it holds.
                refused_ = true;
                pipeIn_.close();
                pipeOut_.close();
                return 0;
            }
            if (moved <= 0)
                throw EWriteError();
            none = false;
            pending -= static_cast<std::size_t>(moved);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return source.length;
}

} // namespace massage
