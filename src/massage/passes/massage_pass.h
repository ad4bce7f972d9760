#pragma once

#include <cstddef>

#include "massage/progress.h"
#include "massage/text/indexed_text.h"
#include "massage/text/line_list.h"

namespace massage {

/// The massage pass: the destination text of source in one pass over its
/// bytes, massaged a slice at a time in a buffer that stays in the cache,
/// indexed and handed to a TextStore before the next slice. Source's lines
/// are separated by CR LF, which the rule never touches, so massaging the
/// whole text, plus a CR LF after a last line that has none, gives exactly
/// the bytes of massaging it line by line. Fails with EInvalidOperation ("Text
/// exceeds memo capacity") when the result would be longer than maxTextSize
/// or its memory cannot be had; reports the source bytes done to progress
/// every few MiB and stops with Cancelled where it asks to.
IndexedText massageText(const LineList& source, std::size_t maxTextSize, const Progress& progress = {});

/// The destination text of source without a copy: a read-only pass over the
/// store that holds source's whole text (source.wholeStore(), which must be
/// there) massages it a slice at a time into a buffer that stays in the
/// cache, indexes the result and keeps a map of where each few KiB of the
/// store begin in it, then lets the bytes go; a large store in two halves
/// side by side, the second on a thread of its own. The text is the massaged form
/// of that store, sharing it, plus a CR LF after a last line that has none.
/// Fails as massageText does; reports and stops as it does.
MassagedText massagedFormOf(const LineList& source, std::size_t maxTextSize, const Progress& progress = {});

} // namespace massage
