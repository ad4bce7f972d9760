/*
 * Hands the source's bytes to writeAll and returns their whole length, or throws EWriteError.
 */
#include "massage/files/plain_writes.h"

#include "massage/errors.h"
#include "massage/system/write_all.h"

namespace massage {

std::uint64_t PlainWrites::move(const WriteSource& source)
{
    if (!writeAll(fd_, source.bytes))
        throw EWriteError();
    return source.length;
}

} // namespace massage
