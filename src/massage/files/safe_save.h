#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "massage/files/file_writer.h"
#include "massage/progress.h"

namespace massage {

class EarlySave;

/// Replaces the file at path, so that a failure or a cancel leaves it as it was, with the size bytes
/// that fill writes into the FileWriter it is given; reports RunStep::Save progress and stops with
/// Cancelled where progress asks to. Fails with EFCreateError or EWriteError. Where early holds a file written
/// while the text loaded that has exactly size bytes for this target, that file takes the place of the one fill
/// would write.
void saveFileSafely(const std::string& path, std::uint64_t size, const std::function<void(FileWriter&)>& fill,
    const Progress& progress = {}, EarlySave* early = nullptr);

} // namespace massage
