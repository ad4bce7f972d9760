#pragma once

#include <cstddef>
#include <cstdint>

namespace massage {

/// Reads exactly length bytes of the open file fd from offset into to,
/// however many calls that takes; false, errno set or 0 at the file's end,
/// where it cannot.
bool readAt(int fd, std::uint64_t offset, char* to, std::size_t length);

} // namespace massage
