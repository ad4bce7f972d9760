#include "platform/memo/memo_line_layout.h"

#include <algorithm>

namespace memo {

namespace {

// How far a long line is read around a place to find the character there: a
// code point and a good run of combining marks.
constexpr std::size_t kLookAround = 64;

} // namespace

LineLayout::LineLayout(const massage::LineList& lines, std::size_t line)
    : lines_(lines)
    , start_(lines.lineStart(line))
    , length_(lines.lineEnd(line) - start_)
    , encoding_(encodingOf(lines))
{
    if (!isLong())
        whole_ = lines.bytes(start_, length_, wholeBuffer_);
}

std::string_view LineLayout::bytes(std::size_t from, std::size_t to) const
{
    if (!isLong())
        return whole_.substr(from, to - from);
    return lines_.bytes(start_ + from, to - from, excerpt_);
}

std::size_t LineLayout::columnOf(std::size_t byte) const
{
    return isLong() ? byte : memo::columnOf(whole_, byte, encoding_);
}

Cell LineLayout::cellAt(std::size_t column) const
{
    if (!isLong())
        return memo::cellAt(whole_, column, encoding_);
    if (column >= length_)
        return { length_, length_ };
    // Find the character from a little before the place, resynchronising at
    // the first character start there.
    const std::size_t from = column > kLookAround ? column - kLookAround : 0;
    const std::string_view around = bytes(from, std::min(length_, column + kLookAround));
    std::size_t at = from == 0 ? 0 : characterStartFrom(around, 0, encoding_);
    if (at >= around.size())
        return { column, column }; // nothing but combining marks around: a byte is a place
    for (;;) {
        const std::size_t length = characterAt(around, at, encoding_).length;
        if (from + at + length > column || at + length >= around.size())
            return { from + at, from + at };
        at += length;
    }
}

std::size_t LineLayout::boundaryAt(std::size_t column) const
{
    if (!isLong())
        return memo::boundaryAt(whole_, column, encoding_);
    const Cell cell = cellAt(column);
    if (cell.byte == length_ || cell.column == column)
        return cell.byte;
    const std::size_t next = nextBoundary(cell.byte);
    return (column - cell.column) * 2 < next - cell.byte ? cell.byte : next;
}

std::size_t LineLayout::nextBoundary(std::size_t byte) const
{
    const std::string_view ahead = bytes(byte, isLong() ? std::min(length_, byte + kLookAround) : length_);
    return byte + characterAt(ahead, 0, encoding_).length;
}

std::size_t LineLayout::previousBoundary(std::size_t byte) const
{
    const std::size_t from = isLong() && byte > kLookAround ? byte - kLookAround : 0;
    return from + characterStartBefore(bytes(from, byte), byte - from, encoding_);
}

std::size_t LineLayout::width() const
{
    return isLong() ? length_ : widthOf(whole_, encoding_);
}

} // namespace memo
