#pragma once

#include <cstddef>

#include "massage/progress.h"
#include "massage/text/indexed_text.h"
#include "massage/text/line_list.h"
#include "massage/text/massaged_part.h"

namespace massage {

/// The massage pass: the destination text of source without a copy of it. A
/// read-only pass over the store that holds source's whole text massages it
/// a slice at a time into a buffer that stays in the cache, indexes the
/// result and keeps a map of where each few KiB of the store begin in it,
/// then lets the bytes go; a large store in two halves side by side, the
/// second on a thread of its own. The text is the massaged form of that
/// store, sharing it, plus a CR LF after a last line that has none. Source's
/// lines are separated by CR LF, which the rule never touches, so this is
/// exactly the bytes of massaging it line by line. A source edited since its
/// load is first copied into a store of its own, which the form then holds.
/// Fails with EInvalidOperation ("Text exceeds memo capacity") when the
/// result would be longer than maxTextSize or its memory cannot be had, and
/// with EReadError where the store cannot be read; reports the source bytes
/// done to progress every few MiB and stops with Cancelled where it asks to.
MassagedText massagedFormOf(const LineList& source, std::size_t maxTextSize, const Progress& progress = {});

/// The same text from made, what was made of source's store as it loaded,
/// with no pass over the store: where made holds the whole store that source
/// still holds unedited, its map and index are taken (made is left empty);
/// else the pass is made as above. Fails and reports as above.
MassagedText massagedFormOf(
    const LineList& source, MassagedPart& made, std::size_t maxTextSize, const Progress& progress = {});

} // namespace massage
