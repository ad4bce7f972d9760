#pragma once

#include <cstddef>
#include <string>

#include "massage/progress.h"
#include "massage/text/indexed_text.h"

namespace massage {

class EarlySave;

/// Reads the whole file at path, every byte of it, through the load pass: its
/// line breaks made CR LF, indexed, checked for UTF-8. Fails with EFOpenError
/// when the file cannot be opened or is a folder, EReadError when reading fails
/// part way, and EInvalidOperation ("Text exceeds memo capacity") when the
/// normalised text would be longer than maxTextSize or its memory cannot be
/// had. The file is closed in every case. Reports the bytes read to progress
/// every few MiB, and stops with Cancelled where it asks to. Hands each slice
/// normalised to early too, where there is one.
IndexedText readTextFile(
    const std::string& path, std::size_t maxTextSize, const Progress& progress = {}, EarlySave* early = nullptr);

} // namespace massage
