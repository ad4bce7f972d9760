#pragma once

#include <string>

#include "massage/progress.h"
#include "massage/text/line_list.h"

namespace massage {

class EarlySave;

/// Loads a run's source into source, whose text destination may show the
/// massaged form of. The store the two lists hold is not counted as memory
/// available, so a text that cannot fit beside it but could in its room is
/// first compared with source's text, its line ends normalised as it is read
/// (a slice at a time, no memory of the text's size): the same bytes, and
/// the lists keep the text they show; else both let their text go first, and
/// the load fails or succeeds as it would for empty lists. Any other text is
/// loaded as loadFromFile loads it, the lists as they were where it
/// fails. Where the text is loaded, its bytes go to early too, if given.
/// Fails as loadFromFile does (EFOpenError, EReadError,
/// EInvalidOperation); stops with Cancelled where progress asks to.
void loadSource(const std::string& path, LineList& source, LineList& destination, const Progress& progress = {},
    EarlySave* early = nullptr);

} // namespace massage
