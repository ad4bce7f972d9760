#pragma once

#include <cstddef>

namespace massage {

/// The memory the system can give now without swapping or killing programs
/// (MemAvailable of /proc/meminfo), in bytes; where that is unknown, the free
/// physical memory. Asked through systemCalls(), for a test to say how much there is.
std::size_t availableMemory();

} // namespace massage
