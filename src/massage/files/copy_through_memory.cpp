/*
 * Copies a file range by way of one buffer, each slice written before the next is read, so memory
 * use stays within kSliceBytes however long the source is.
 */
#include "massage/files/copy_through_memory.h"

#include "massage/errors.h"
#include "massage/sizes.h"
#include "massage/system/read_at.h"

namespace massage {

std::uint64_t CopyThroughMemory::move(const WriteSource& source)
{
    // Allocated by the first move and reused by later ones.
    if (!buffer_)
        buffer_.reset(new char[kSliceBytes]);
    for (WriteSource rest = source; rest.length > 0;) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(rest.length, kSliceBytes));
        if (!readAt(rest.fd, rest.offset, buffer_.get(), length))
            throw EWriteError(); // the source could not give what was asked of it
        writes_.move(WriteSource::memory({ buffer_.get(), length }));
        rest = rest.after(length);
    }
    return source.length;
}

} // namespace massage
