#pragma once

#include <string>

#include "massage/system/unique_fd.h"

namespace massage {

/// Opens path with flags (close-on-exec added) without waiting for a pipe's
/// other end, then goes back to ordinary blocking reads and writes. Not valid,
/// nothing left open, where either step fails.
UniqueFd openFile(const std::string& path, int flags);

} // namespace massage
