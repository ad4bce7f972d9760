#pragma once

#include <string>

#include "massage/progress.h"
#include "massage/text/line_list.h"

namespace massage {

class EarlySave;

/// Replaces list's text with the file's bytes, every one of them, through the
/// load pass: line breaks made CR LF, indexed, checked for UTF-8. Fails with
/// EFOpenError when the file cannot be opened or is a folder, EReadError when
/// reading fails part way, and EInvalidOperation ("Text exceeds memo
/// capacity") when the normalised text would be longer than the list's
/// maxTextSize() or its memory cannot be had; stops with Cancelled where
/// progress asks to. In each of these cases the list keeps its text. The
/// file is closed in every case. Reports the bytes read to progress every
/// few MiB. Hands each slice normalised to early too and begins its save,
/// where there is one.
void loadFromFile(LineList& list, const std::string& path, const Progress& progress = {}, EarlySave* early = nullptr);

/// Writes list's text byte for byte, safely replacing the file (see
/// saveFileSafely); fails with EFCreateError or EWriteError, or stops with
/// Cancelled where progress asks to, the file as it was. A text that is the
/// massaged form of the one whose load early was given to, unedited since,
/// may take early's file instead.
void saveToFile(
    const LineList& list, const std::string& path, const Progress& progress = {}, EarlySave* early = nullptr);

} // namespace massage
