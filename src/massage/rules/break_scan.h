#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace massage {

/// Words of 64 bytes that findBreakBits scans at most in one call.
inline constexpr std::size_t kBreakBitsWords = 64;

/// Finds the breaks (a CR followed by an LF) in the first kBreakBitsWords
/// words of 64 bytes of bytes, or in all of it where less than a word is
/// left: bits[w] gets a bit for each LF of word w that ends a break. The CR
/// may be the byte before bytes, which afterCr says; it is set for the next
/// call. Says how many bytes it scanned: whole words, or the short rest.
std::size_t findBreakBits(std::string_view bytes, std::uint64_t (&bits)[kBreakBitsWords], bool& afterCr);

/// Offset in bytes of the CR of break k (counted from 0), which must be there.
std::size_t findBreak(std::string_view bytes, std::size_t k);

/// Number of breaks wholly inside bytes.
std::size_t countBreaks(std::string_view bytes);

} // namespace massage
