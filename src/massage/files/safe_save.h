#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "massage/files/file_writer.h"
#include "massage/progress.h"

namespace massage {

/// Replaces the file at path, so that a failure or a cancel leaves it as it was, with the size bytes
/// that fill writes into the FileWriter it is given; reports RunStep::Save progress and stops with
/// Cancelled where progress asks to. Fails with EFCreateError or EWriteError.
void saveFileSafely(const std::string& path, std::uint64_t size, const std::function<void(FileWriter&)>& fill,
    const Progress& progress = {});

} // namespace massage
