#pragma once

#include <cstddef>
#include <string_view>

#include "massage/line_list.h"

// A view shows the pieces of its text as rows, the empty piece after a final
// break included. These helpers find a row's bytes without scanning a long row
// to its end: the end of row r is the start of row r + 1 less its break, and
// the line list finds the start of the row after a long one from its index.

namespace memo {

/// A place between two bytes of the text, never inside a CR LF, with the row
/// it lies in.
struct TextPos {
    std::size_t row = 0;
    std::size_t offset = 0;
};

/// Offset of the first byte of row.
inline std::size_t rowStart(const massage::LineList& lines, std::size_t row)
{
    return lines.lineStart(row);
}

/// Offset just past the last byte of row, before its break.
inline std::size_t rowEnd(const massage::LineList& lines, std::size_t row)
{
    return lines.lineEnd(row);
}

/// The bytes of row, without its break; assembled in buffer where the list
/// holds them in more than one piece.
inline std::string_view rowBytes(const massage::LineList& lines, std::size_t row, std::string& buffer)
{
    const std::size_t start = rowStart(lines, row);
    return lines.bytes(start, rowEnd(lines, row) - start, buffer);
}

/// The last row: the one after the final break, empty or not.
inline std::size_t lastRow(const massage::LineList& lines)
{
    return lines.lineCount() - 1;
}

} // namespace memo
