#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "massage/text/line_list.h"

// The one reading of a text's bytes as characters, for what the screen shows,
// what the clipboard carries and what a screen reader reads. A text that was
// valid UTF-8 when it was loaded or set is read as UTF-8; any other text byte
// for byte as Latin-1.
//
// An edit from outside may put bytes into a UTF-8 text that are no UTF-8.
// Read from the first byte on, a byte that starts a valid sequence (RFC 3629:
// complete, shortest form, no surrogate, at most U+10FFFF) is read with the
// rest of its sequence; any other byte is invalid on its own and is read as
// one U+FFFD, and reading goes on at the byte after it. So a sequence cut
// short (E2 82 before an "x") is two invalid bytes, an overlong form (C0 80)
// two, an encoded surrogate (ED A0 80) three, each byte F5 to FF and each
// stray continuation byte one: a reader's offset moves one unit for each
// invalid byte, as the caret moves one byte.

namespace memo {

/// How the bytes of a text are read as characters.
enum class Encoding { Latin1, Utf8 };

/// The encoding the characters of lines are read in.
inline Encoding encodingOf(const massage::LineList& lines)
{
    return lines.isUtf8() ? Encoding::Utf8 : Encoding::Latin1;
}

/// What stands for an invalid byte of a UTF-8 text.
constexpr char32_t kReplacementCharacter = 0xFFFD;

/// One code point as read from the bytes.
struct ShownCode {
    char32_t code; // kReplacementCharacter for an invalid byte
    std::size_t length; // bytes read: 1 for an invalid byte
};

/// The code point whose bytes start at at (< bytes.size()); a sequence that
/// the end of bytes cuts short is invalid, so bytes must not end inside one.
ShownCode shownCodeAt(std::string_view bytes, std::size_t at, Encoding encoding);

/// The UTF-16 units of code: two beyond the first plane, else one.
inline std::size_t utf16Length(char32_t code)
{
    return code >= 0x10000 ? 2 : 1;
}

/// Whether the eight bytes at data are all ASCII other than CR: most text,
/// which reads the same in every encoding and needs no look at its breaks.
inline bool plainEight(const char* data)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    std::uint64_t word;
    std::memcpy(&word, data, sizeof word);
    const std::uint64_t crs = word ^ (kOnes * '\r'); // a zero byte where a CR was
    return ((word | ((crs - kOnes) & ~crs)) & kHighs) == 0;
}

/// Writes code as UTF-8 to out (room for four bytes); returns its length.
std::size_t encodeUtf8(char32_t code, char* out);

/// The bytes as they are shown, breaks as they are.
QString shownText(std::string_view bytes, Encoding encoding);

/// The bytes as a screen reader reads them: shownText with each break (CR
/// LF) one LF; a lone CR or LF stays.
QString readerText(std::string_view bytes, Encoding encoding);

} // namespace memo
