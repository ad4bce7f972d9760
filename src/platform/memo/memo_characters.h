#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

#include "massage/text/line_list.h"
#include "platform/reading/shown_text.h"

// What a character is in a view's text, its bytes read as shown_text.h
// says. In UTF-8 a character is a code point together with the combining
// marks that follow it, so that caret, selection and deletion never split an
// accented letter; an invalid byte is a character of its own, U+FFFD.

namespace memo {

/// One character at a place of a line.
struct Character {
    std::size_t length; // bytes, the combining marks included
    char32_t code; // its first code point, kReplacementCharacter for an invalid byte
    bool wide; // drawn two cells wide: East Asian wide and fullwidth forms, emoji
};

/// The character that starts at byte at (< bytes.size()); in UTF-8 its
/// combining marks are taken as far as bytes reaches.
Character characterAt(std::string_view bytes, std::size_t at, Encoding encoding);

/// The start of the character that ends at byte at (0 < at <= bytes.size()),
/// looking back no further than the start of bytes.
std::size_t characterStartBefore(std::string_view bytes, std::size_t at, Encoding encoding);

/// The first character start at or after byte at, for a place that may lie
/// inside a character (an excerpt of a long line): skips the rest of a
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

/// Qt text as bytes of the encoding; a character that Latin-1 lacks becomes "?".
std::string fromQtText(const QString& text, Encoding encoding);

} // namespace memo
