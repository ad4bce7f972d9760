#include "platform/memo/memo_columns.h"

#include <cstring>
#include <optional>

namespace memo {

namespace {

/// A part of a line: a run of characters of one byte and one cell each,
/// or one other character.
struct Segment {
    Cell start;
    std::size_t bytes;
    std::size_t cells;
    bool run;
};

/// The end of the run of one-byte, one-cell characters from at: up to the
/// next tab, and in UTF-8 up to the next byte of a multi-byte sequence, less
/// the ASCII character before it, which a combining mark may join.
std::size_t runEnd(std::string_view line, std::size_t at, Encoding encoding)
{
    if (encoding == Encoding::Latin1) {
        const void* tab = std::memchr(line.data() + at, '\t', line.size() - at);
        return tab ? static_cast<std::size_t>(static_cast<const char*>(tab) - line.data()) : line.size();
    }
    std::size_t end = at;
    while (end < line.size() && static_cast<unsigned char>(line[end]) < 0x80 && line[end] != '\t')
        ++end;
    if (end < line.size() && end > at && line[end] != '\t')
        --end;
    return end;
}

/// Walks line from its start a segment at a time until find(segment) gives a
/// cell; at the end, {line.size(), width}.
template <typename Find> Cell walk(std::string_view line, Encoding encoding, Find find)
{
    Cell cell { 0, 0 };
    while (cell.byte < line.size()) {
        Segment segment { cell, 0, 0, true };
        const std::size_t end = runEnd(line, cell.byte, encoding);
        if (end > cell.byte) {
            segment.bytes = segment.cells = end - cell.byte;
        } else {
            const Character character = characterAt(line, cell.byte, encoding);
            segment = { cell, character.length, cellsOf(character, cell.column), false };
        }
        if (const std::optional<Cell> found = find(segment))
            return *found;
        cell = { cell.byte + segment.bytes, cell.column + segment.cells };
    }
    return cell;
}

} // namespace

std::size_t columnOf(std::string_view line, std::size_t byte, Encoding encoding)
{
    return walk(line, encoding, [&](const Segment& segment) -> std::optional<Cell> {
        if (segment.start.byte + segment.bytes <= byte)
            return std::nullopt;
        const std::size_t into = segment.run ? byte - segment.start.byte : 0;
        return Cell { segment.start.byte + into, segment.start.column + into };
    }).column;
}

Cell cellAt(std::string_view line, std::size_t column, Encoding encoding)
{
    return walk(line, encoding, [&](const Segment& segment) -> std::optional<Cell> {
        if (segment.start.column + segment.cells <= column)
            return std::nullopt;
        const std::size_t into = segment.run ? column - segment.start.column : 0;
        return Cell { segment.start.byte + into, segment.start.column + into };
    });
}

std::size_t boundaryAt(std::string_view line, std::size_t column, Encoding encoding)
{
    const Cell cell = cellAt(line, column, encoding);
    if (cell.byte == line.size() || cell.column == column)
        return cell.byte;
    const Character character = characterAt(line, cell.byte, encoding);
    return (column - cell.column) * 2 < cellsOf(character, cell.column) ? cell.byte : cell.byte + character.length;
}

} // namespace memo
