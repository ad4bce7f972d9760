#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

#include "massage/text/line_list.h"

// What a character is in a view's text. A text that was valid UTF-8 when it
// was loaded or set is read as UTF-8; any other text byte for byte as Latin-1.
// In UTF-8 a character is a code point together with the combining marks that
// follow it, so that caret, selection and deletion never split an accented
// letter; a byte that starts no valid sequence (an edit from outside may put
// one there) is a character of its own, read as Latin-1.

namespace memo {

/// How the bytes of a text are read as characters.
enum class Encoding { Latin1, Utf8 };

/// The encoding the characters of lines are read in.
inline Encoding encodingOf(const massage::LineList& lines)
{
    return lines.isUtf8() ? Encoding::Utf8 : Encoding::Latin1;
}

/// One character at a place of a line.
struct Character {
    std::size_t length; // bytes, the combining marks included
    char32_t code; // its first code point
    bool wide; // drawn two cells wide: East Asian wide and fullwidth forms, emoji
};

/// The character that starts at byte at (< bytes.size()); in UTF-8 its
/// combining marks are taken as far as bytes reaches.
Character characterAt(std::string_view bytes, std::size_t at, Encoding encoding);

/// The start of the character that ends at byte at (0 < at <= bytes.size()),
/// looking back no further than the start of bytes.
std::size_t characterStartBefore(std::string_view bytes, std::size_t at, Encoding encoding);

/// The first character start at or after byte at, for a place that may lie
/// inside a character (a window cut out of a long line): skips the rest of a
/// multi-byte sequence and any combining marks, as far as bytes reaches.
std::size_t characterStartFrom(std::string_view bytes, std::size_t at, Encoding encoding);

/// Whether code takes two cells.
bool isWide(char32_t code);

/// Whether code is drawn as a symbol: C0 controls, DEL and C1 controls.
inline bool isControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7f && code < 0xa0);
}

/// The letter shown inside a control character's symbol: caret notation, so
/// that zero is "@", tab "I", CR "M", LF "J", DEL "?"; C1 controls use the
/// letters of the C0 control 0x80 below them.
inline char controlLetter(char32_t code)
{
    if (code == 0x7f)
        return '?';
    return static_cast<char>((code & 0x1f) + 0x40);
}

/// Whether code belongs to a word for word steps and double-click selection:
/// letters, digits and the underscore.
bool isWordCharacter(char32_t code);

/// The bytes as Qt text; in UTF-8, a byte that starts no valid sequence is read as Latin-1.
QString toQtText(std::string_view bytes, Encoding encoding);

/// Qt text as bytes of the encoding; a character that Latin-1 lacks becomes "?".
std::string fromQtText(const QString& text, Encoding encoding);

} // namespace memo
