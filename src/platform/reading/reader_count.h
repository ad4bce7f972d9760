#pragma once

#include <cstddef>
#include <string_view>

namespace memo {

/// Bytes read past those counted: enough to end a UTF-8 sequence or to see the LF of a CR.
constexpr std::size_t kLookAhead = 4;

/// A place in a text: a byte where a character starts, never between a CR
/// and its LF, and the reader's offset there (readerText's UTF-16 units).
struct ReaderCheckpoint {
    std::size_t byte;
    std::size_t offset;
};

/// What a count went over: bytes, and the reader's units they make.
struct ReaderCount {
    std::size_t bytes;
    std::size_t units;
};

/// Counts the characters of a UTF-8 text that start in bytes before stop (one
/// may reach past stop, as far as bytes goes: give kLookAhead bytes more
/// where there are), a break (CR LF) one unit, an invalid byte one (see
/// shown_text.h), stopping before a character that would take the count
/// past limit.
ReaderCount countReaderUnits(std::string_view bytes, std::size_t stop, std::size_t limit);

} // namespace memo
