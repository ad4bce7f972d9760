#pragma once

#include <cstdint>
#include <string_view>

namespace massage {

/// Tells whether a text is valid UTF-8 (no overlong forms, no surrogates,
/// nothing past U+10FFFF), fed in pieces of any size: a character may be split
/// between two pieces.
class Utf8Validator {
public:
    /// Checks the next piece of text.
    void feed(std::string_view piece);
    /// Whether everything fed so far is valid and ends on a character boundary.
    bool valid() const { return !failed_ && pending_ == 0; }

private:
    bool failed_ = false;
    int pending_ = 0; // continuation bytes still owed by the current character
    std::uint8_t low_ = 0x80; // bounds of the next continuation byte
    std::uint8_t high_ = 0xBF;
};

/// Whether text is valid UTF-8 as a whole.
bool isValidUtf8(std::string_view text);

} // namespace massage
