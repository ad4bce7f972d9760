#pragma once

#include "massage/store/text_store.h"
#include "massage/text/line_index.h"

namespace massage {

/// A text built by a pass, with its index, ready to become a list's text.
struct IndexedText {
    TextStore store;
    LineIndex index;
    bool utf8 = true; // whether the bytes are valid UTF-8
};

} // namespace massage
