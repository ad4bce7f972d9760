#pragma once

#include <cstddef>
#include <string_view>

#include "platform/memo/memo_characters.h"

// How the characters of one line of a view map to the cells of a fixed-width
// font. A character takes one cell, a wide one two, and a tab reaches the next
// multiple of kTabWidth. That needs a walk from the start of the line, so it
// is done only for lines of up to kLongLine bytes; a longer line is laid out a
// byte to a column (a character takes as many columns as it has bytes, a tab
// one), which keeps the column of any byte of a gigabyte line computable at
// once, while every line of ordinary length is laid out as it reads.

namespace memo {

/// Columns from one tab stop to the next.
inline constexpr std::size_t kTabWidth = 8;
/// Longest line laid out character by character.
inline constexpr std::size_t kLongLine = 64 * 1024;

/// Whether a line of length bytes is laid out a byte to a column.
inline bool isLong(std::size_t length)
{
    return length > kLongLine;
}

/// Cells the character takes when it starts at column of a line laid out character by character.
inline std::size_t cellsOf(const Character& character, std::size_t column)
{
    if (character.code == '\t')
        return kTabWidth - column % kTabWidth;
    return character.wide ? 2 : 1;
}

/// A character of a line and the column its cells start at.
struct Cell {
    std::size_t byte;
    std::size_t column;
};

// The functions below walk a line of at most kLongLine bytes from its start.

/// The column at which the character holding byte (at most line.size()) starts.
std::size_t columnOf(std::string_view line, std::size_t byte, Encoding encoding);

/// The width of the whole line in columns.
inline std::size_t widthOf(std::string_view line, Encoding encoding)
{
    return columnOf(line, line.size(), encoding);
}

/// The character whose cells cover column; past the line's end, {line.size(), width}.
Cell cellAt(std::string_view line, std::size_t column, Encoding encoding);

/// The character boundary nearest to the left edge of column (a caret
/// place): inside a character of several cells, the nearer of its two sides.
std::size_t boundaryAt(std::string_view line, std::size_t column, Encoding encoding);

} // namespace memo
