#include "platform/memo_columns.h"

#include <cstring>

namespace memo {

namespace {

/// The next tab at or after from, before to; to when there is none.
std::size_t nextTab(std::string_view row, std::size_t from, std::size_t to)
{
    if (from >= to)
        return to;
    const void* tab = std::memchr(row.data() + from, '\t', to - from);
    return tab ? static_cast<std::size_t>(static_cast<const char*>(tab) - row.data()) : to;
}

} // namespace

std::size_t columnOf(std::string_view row, std::size_t byte)
{
    if (!expandsTabs(row))
        return byte;
    std::size_t column = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = nextTab(row, at, byte);
        column += tab - at;
        if (tab == byte)
            return column;
        column += kTabWidth - column % kTabWidth;
        at = tab + 1;
    }
}

Cell cellAt(std::string_view row, std::size_t column)
{
    if (!expandsTabs(row))
        return column < row.size() ? Cell { column, column } : Cell { row.size(), row.size() };
    std::size_t at = 0;
    std::size_t atColumn = 0;
    for (;;) {
        // Between tabs every byte is one column, so the run is skipped whole.
        const std::size_t tab = nextTab(row, at, row.size());
        const std::size_t runEnd = atColumn + (tab - at);
        if (column < runEnd)
            return { at + (column - atColumn), column };
        if (tab == row.size())
            return { row.size(), runEnd };
        const std::size_t tabEnd = runEnd + kTabWidth - runEnd % kTabWidth;
        if (column < tabEnd)
            return { tab, runEnd };
        at = tab + 1;
        atColumn = tabEnd;
    }
}

std::size_t boundaryAt(std::string_view row, std::size_t column)
{
    const Cell cell = cellAt(row, column);
    if (cell.byte == row.size() || cell.column == column)
        return cell.byte;
    // Only a tab spans columns: pick the side nearer to the column.
    const std::size_t width = cellWidth(static_cast<unsigned char>(row[cell.byte]), cell.column, true);
    return (column - cell.column) * 2 < width ? cell.byte : cell.byte + 1;
}

bool isWordByte(unsigned char b)
{
    if (b < 0x80)
        return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
    // Latin-1 letters: the accented block without the two signs, and the
    // feminine and masculine ordinals and the micro sign.
    return (b >= 0xc0 && b != 0xd7 && b != 0xf7) || b == 0xaa || b == 0xb5 || b == 0xba;
}

} // namespace memo
