#pragma once

#include <cstddef>

#include "massage/text/line_list.h"

namespace memo {

/// A place between two characters of the text, never inside a CR LF, with
/// the line it lies in (a view shows the empty line after a final break too).
struct TextPos {
    std::size_t line = 0;
    std::size_t offset = 0;
};

/// The last line a view shows: the one after the final break, empty or not.
inline std::size_t lastLine(const massage::LineList& lines)
{
    return lines.shownLineCount() - 1;
}

} // namespace memo
