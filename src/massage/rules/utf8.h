#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace massage {

/// What the first byte of a UTF-8 sequence says of it: how many bytes the
/// sequence has (0 for a byte that starts none), the code point's bits it
/// carries, and the bounds of the second byte, which leave out overlong
/// forms, surrogates and code points past U+10FFFF (RFC 3629's table).
struct Utf8Lead {
    std::size_t length;
    char32_t bits;
    std::uint8_t low;
    std::uint8_t high;
};

/// The lead of a sequence that starts with first.
constexpr Utf8Lead utf8Lead(std::uint8_t first)
{
    if (first < 0x80)
        return { 1, first, 0x80, 0xBF };
    if (first >= 0xC2 && first <= 0xDF)
        return { 2, first & 0x1Fu, 0x80, 0xBF };
    if (first >= 0xE0 && first <= 0xEF)
        return { 3, first & 0x0Fu, std::uint8_t(first == 0xE0 ? 0xA0 : 0x80),
            std::uint8_t(first == 0xED ? 0x9F : 0xBF) };
    if (first >= 0xF0 && first <= 0xF4)
        return { 4, first & 0x07u, std::uint8_t(first == 0xF0 ? 0x90 : 0x80),
            std::uint8_t(first == 0xF4 ? 0x8F : 0xBF) };
    return { 0, 0, 0, 0 };
}

/// One code point decoded, or a single byte that starts no valid sequence.
struct CodePoint {
    char32_t code; // the byte's own value where not valid
    std::size_t length;
    bool valid;
};

/// The code point whose sequence starts at byte at (< bytes.size()); a
/// sequence cut off by the end of bytes is not valid.
CodePoint decodeUtf8(std::string_view bytes, std::size_t at);

/// Tells whether a text is valid UTF-8, fed in parts of any size: a
/// character may be split between two parts.
class Utf8Validator {
public:
    /// Checks the next part of the text.
    void feed(std::string_view part);
    /// Whether everything fed so far is valid and ends on a character boundary.
    bool valid() const { return !failed_ && pending_ == 0; }

private:
    bool failed_ = false;
    std::size_t pending_ = 0; // continuation bytes still owed by the current character
    std::uint8_t low_ = 0x80; // bounds of the next continuation byte
    std::uint8_t high_ = 0xBF;
};

} // namespace massage
