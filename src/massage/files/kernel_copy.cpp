/*
 * Copies a stretch of one open file into another by repeated kernel calls, or returns 0 so that
 * the caller can try another way.
 */
#include "massage/files/kernel_copy.h"

#include <cerrno>

#include "massage/errors.h"
#include "massage/sizes.h"
#include "massage/system/system_calls.h"
#include "massage/system/uninterrupted.h"

namespace massage {

namespace {

/// Whether a copy failed only because the files or the system take no part in it.
bool notSupported(int error)
{
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == EBADF;
}

} // namespace

std::uint64_t KernelCopy::move(const WriteSource& source)
{
    if (refused_ || source.inMemory())
        return 0;
    for (WriteSource rest = source; rest.length > 0;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(rest.length, kReportSpacing));
        const ssize_t n = uninterrupted([&] {
            if (call_ == Call::CopyFileRange) {
                auto from = static_cast<off64_t>(rest.offset);
                return systemCalls().copyFileRange(rest.fd, &from, fd_, want);
            }
            auto from = static_cast<off_t>(rest.offset);
            return systemCalls().sendfile(fd_, rest.fd, &from, want);
        });
        // Stepping aside is possible only before the first byte has moved: later, returning 0
        // would have the caller write the bytes already copied a second time.
        if (n < 0 && rest.length == source.length && notSupported(errno)) {
            refused_ = true;
            return 0;
        }
        // A count of 0 means the source ended early; looping on would never finish.
        if (n <= 0)
            throw EWriteError();
        rest = rest.after(static_cast<std::uint64_t>(n));
    }
    return source.length;
}

} // namespace massage
