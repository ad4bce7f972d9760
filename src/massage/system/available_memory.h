#pragma once

#include <cstddef>

namespace massage {

/// The memory the system can give now without swapping or killing programs
/// (MemAvailable of /proc/meminfo), in bytes; where that is unknown, the free
/// physical memory.
std::size_t availableMemory();

} // namespace massage
