#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "massage/text/line_list.h"
#include "platform/memo/memo_columns.h"

namespace memo {

/// One line of a view's text laid out in columns, reading from the line list
/// only what it needs: a line of up to kLongLine bytes whole, of a longer
/// line only the bytes around the place asked about (its column is its byte).
/// Places are byte offsets from the start of the line.
class LineLayout {
public:
    /// Lays out line (< lines.shownLineCount()) in the text's encoding; reads a short line whole.
    LineLayout(const massage::LineList& lines, std::size_t line);
    // A short line's bytes may lie in the layout's own buffer: a copy would point into the original's.
    LineLayout(const LineLayout&) = delete;
    LineLayout& operator=(const LineLayout&) = delete;

    std::size_t start() const { return start_; }
    std::size_t length() const { return length_; }
    Encoding encoding() const { return encoding_; }
    bool isLong() const { return memo::isLong(length_); }

    /// The column of the character holding byte (at most length()).
    std::size_t columnOf(std::size_t byte) const;
    /// The character whose cells cover column; past the end, {length(), width}.
    Cell cellAt(std::size_t column) const;
    /// The character boundary nearest to the left edge of column: a caret place.
    std::size_t boundaryAt(std::size_t column) const;
    /// The start of the character that holds byte (< length()).
    std::size_t characterStart(std::size_t byte) const { return cellAt(columnOf(byte)).byte; }
    /// The boundary after the character that starts at byte (< length()).
    std::size_t nextBoundary(std::size_t byte) const;
    /// The boundary before the character boundary byte (> 0).
    std::size_t previousBoundary(std::size_t byte) const;
    /// Columns the line takes: of a long line its length.
    std::size_t width() const;
    /// The bytes from `from` to `to` (at most length()); valid until the next
    /// call, or until the text changes.
    std::string_view bytes(std::size_t from, std::size_t to) const;

private:
    const massage::LineList& lines_;
    std::size_t start_;
    std::size_t length_;
    Encoding encoding_;
    std::string wholeBuffer_;
    std::string_view whole_; // a short line, whole
    mutable std::string excerpt_; // a long line's bytes around a place
};

} // namespace memo
