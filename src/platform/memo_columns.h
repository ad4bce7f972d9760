#pragma once

#include <cstddef>
#include <string_view>

// How the bytes of one row of a view map to the columns of a fixed-width font.
// Every byte takes one column, except a tab, which reaches the next multiple of
// kTabWidth. Expanding tabs needs a walk from the start of the row, so it is
// done only for rows of up to kTabExpandLimit bytes; in a longer row a tab is
// one column, drawn as a visible symbol like any control byte. That keeps the
// column of any byte of a gigabyte row computable at once (column = byte),
// while every row of ordinary length shows its tabs at their stops.

namespace memo {

/// Columns from one tab stop to the next.
inline constexpr std::size_t kTabWidth = 8;
/// Longest row whose tabs are expanded to tab stops.
inline constexpr std::size_t kTabExpandLimit = 64 * 1024;

/// Whether the tabs of this row are expanded to their stops.
inline bool expandsTabs(std::string_view row)
{
    return row.size() <= kTabExpandLimit;
}

/// Columns the byte b takes when it starts at column.
inline std::size_t cellWidth(unsigned char b, std::size_t column, bool tabsExpand)
{
    return b == '\t' && tabsExpand ? kTabWidth - column % kTabWidth : 1;
}

/// The column at which byte index byte (at most row.size()) starts.
std::size_t columnOf(std::string_view row, std::size_t byte);

/// The width of the whole row in columns.
inline std::size_t widthOf(std::string_view row)
{
    return columnOf(row, row.size());
}

/// A byte of a row and the column its cell starts at.
struct Cell {
    std::size_t byte;
    std::size_t column;
};

/// The cell that covers column; past the row's end, {row.size(), width}.
Cell cellAt(std::string_view row, std::size_t column);

/// The byte boundary nearest to the boundary before column (a caret place):
/// inside a tab, the nearer of its two sides.
std::size_t boundaryAt(std::string_view row, std::size_t column);

/// Whether b is drawn as a symbol rather than as its Latin-1 character:
/// control bytes (C0, DEL, C1), and a tab that is not expanded.
inline bool isControl(unsigned char b)
{
    return b < 0x20 || (b >= 0x7f && b < 0xa0);
}

/// The letter shown inside a control byte's symbol: caret notation, so that
/// zero is "@", tab "I", CR "M", LF "J", DEL "?"; C1 bytes use the letters of
/// the C0 byte 0x80 below them.
inline char controlLetter(unsigned char b)
{
    if (b == 0x7f)
        return '?';
    return static_cast<char>((b & 0x1f) + 0x40);
}

/// Whether b belongs to a word for double-click selection: Latin-1 letters
/// and digits, and the underscore.
bool isWordByte(unsigned char b);

} // namespace memo
