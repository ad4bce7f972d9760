#pragma once

#include <string_view>

namespace massage {

/// Writes all of bytes at fd's offset through the seam, a slice at most a
/// call, however many calls that takes; false, errno set, where a write fails
/// (or writes nothing: errno EIO).
bool writeAll(int fd, std::string_view bytes);

} // namespace massage
