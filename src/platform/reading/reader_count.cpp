#include "platform/reading/reader_count.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/reading/reader_vectors.h"
#include "platform/reading/shown_text.h"

namespace memo {

namespace {

// A word is eight bytes read as one 64-bit number, the first byte lowest,
// and each test of its bytes answers in the high bit of each.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
// The bytes of the widest vector countReaderVectors reads.
constexpr std::size_t kLongestVector = 64;

std::uint64_t wordAt(const char* data)
{
    std::uint64_t word;
    std::memcpy(&word, data, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

/// The bytes of word that are zero.
std::uint64_t zeroBytes(std::uint64_t word)
{
    return ~(((word & kLows) + kLows) | word | kLows);
}

std::uint64_t bytesEqual(std::uint64_t word, std::uint8_t value)
{
    return zeroBytes(word ^ (kOnes * value));
}

std::uint64_t bytesAtLeast(std::uint64_t word, std::uint8_t value)
{
    const std::uint64_t bound = kOnes * value;
    // Each byte's low seven bits compared where no borrow crosses into the next byte.
    const std::uint64_t lowsAtLeast = (word | kHighs) - (bound & kLows);
    return ((word & ~bound) | (~(word ^ bound) & lowsAtLeast)) & kHighs;
}

/// The characters that start in the eight bytes at data (a character
/// start) and end in them, a CR at their end left out: their bytes and
/// units, or none where a byte among them is invalid or a sequence's second
/// byte is out of its bounds; those are read a character at a time. A
/// sequence cut by the eight bytes' end is left for the next look, which
/// starts with it.
ReaderCount countWord(const char* data)
{
    const std::uint64_t word = wordAt(data);
    const std::uint64_t leads = word & (word << 1) & kHighs; // 11xxxxxx
    const std::uint64_t leadsOfThree = leads & (word << 2); // 111xxxxx
    const std::uint64_t leadsOfFour = leadsOfThree & (word << 3); // 1111xxxx
    const std::uint64_t continuations = word & ~(word << 1) & kHighs; // 10xxxxxx
    const std::uint64_t owed = (leads << 8) | (leadsOfThree << 16) | (leadsOfFour << 24);
    const std::uint64_t neverValid = bytesEqual(word & ~kOnes, 0xC0) | bytesAtLeast(word, 0xF5);
    const std::uint64_t fromA0 = bytesAtLeast(word, 0xA0);
    const std::uint64_t from90 = bytesAtLeast(word, 0x90);
    // The bytes after E0, ED, F0 and F4 keep out overlong forms, surrogates and code points past U+10FFFF.
    const std::uint64_t outOfBounds = ((bytesEqual(word, 0xE0) << 8) & ~fromA0)
        | ((bytesEqual(word, 0xED) << 8) & fromA0) | ((bytesEqual(word, 0xF0) << 8) & ~from90)
        | ((bytesEqual(word, 0xF4) << 8) & from90);
    if (continuations != owed || ((neverValid | outOfBounds) & kHighs) != 0)
        return { 0, 0 };
    const std::uint64_t cut
        = (leads & (kHighs << 56)) | (leadsOfThree & (kHighs << 48)) | (leadsOfFour & (kHighs << 40));
    std::size_t length = cut == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(cut)) / 8;
    const std::uint64_t crs = bytesEqual(word, '\r');
    // A CR at the end may be the first half of a break.
    if ((crs >> (8 * (length - 1)) & 0x80) != 0)
        --length;
    const std::uint64_t counted = length == 8 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << (8 * length)) - 1;
    const std::uint64_t secondHalves = bytesEqual(word, '\n') & (crs << 8);
    // Each byte adds 0 to 2 units, summed into the top byte by the multiplication.
    const std::uint64_t perByte
        = ((~continuations & kHighs & counted) >> 7) + ((leadsOfFour & counted) >> 7) - ((secondHalves & counted) >> 7);
    const std::size_t units = (perByte * kOnes) >> 56;
    return { length, units };
}

} // namespace

ReaderCount countReaderUnits(std::string_view bytes, std::size_t stop, std::size_t limit)
{
    std::size_t at = 0;
    std::size_t units = 0;
    std::size_t vectorsFrom = 0; // past the vector they could not count
    while (at < stop) {
        if (at >= vectorsFrom) {
            const ReaderCount run = countReaderVectors(bytes.substr(at), stop - at, limit - units);
            at += run.bytes;
            units += run.units;
            vectorsFrom = at + kLongestVector;
            if (at == stop)
                break;
        }
        if (stop - at >= 8 && limit - units >= 8) {
            if (plainEight(bytes.data() + at)) {
                at += 8;
                units += 8;
                continue;
            }
            const ReaderCount word = countWord(bytes.data() + at);
            if (word.bytes > 0) {
                at += word.bytes;
                units += word.units;
                continue;
            }
        }
        std::size_t length = 2;
        std::size_t more = 1;
        if (bytes[at] != '\r' || at + 1 == bytes.size() || bytes[at + 1] != '\n') {
            const ShownCode shown = shownCodeAt(bytes, at, Encoding::Utf8);
            length = shown.length;
            more = utf16Length(shown.code);
        }
        if (more > limit - units)
            break;
        at += length;
        units += more;
    }
    return { at, units };
}

} // namespace memo
