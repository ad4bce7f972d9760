#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "massage/progress.h"

namespace massage {

/// Replaces the file at path with bytes, so that a failure leaves the old file
/// exactly as it was: the bytes go to a new file beside it, are flushed to
/// disk, and that file is renamed over the old one, keeping its permission
/// bits. A symbolic link is followed and the file it names is replaced. A
/// destination that exists but is no regular file (a device, a pipe) is
/// written in place. Fails with EFCreateError when the file cannot be created
/// or replaced (missing folder, a folder of that name, no write access, a
/// read-only file) and EWriteError when writing or flushing fails; no
/// temporary file is left behind. Reports the bytes written to progress, and
/// stops with Cancelled where it asks to, the destination as it was.
void writeTextFileSafely(const std::string& path, std::string_view bytes, const Progress& progress = {});

} // namespace massage
