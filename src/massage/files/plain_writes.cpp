#include "massage/files/plain_writes.h"

#include <cerrno>

#include "massage/errors.h"
#include "massage/sizes.h"
#include "massage/system/system_calls.h"

namespace massage {

std::uint64_t PlainWrites::move(const WriteSource& source)
{
    std::string_view bytes = source.bytes;
    while (!bytes.empty()) {
        const ssize_t n = systemCalls().write(fd_, bytes.data(), std::min(bytes.size(), kSliceBytes));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EWriteError();
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return source.length;
}

} // namespace massage
