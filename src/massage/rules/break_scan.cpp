#include "massage/rules/break_scan.h"

#include <algorithm>

#include "massage/kernels/kernels.h"

namespace massage {

namespace {

// Finding one break stops at its word: a batch of 16 words, not the 64 an
// index takes at once, wastes less work past it.
constexpr std::size_t kFindBatchBytes = 16 * 64;

/// Calls visit(offset, bits) with the bits of the LFs that end a break, for
/// each word of 64 bytes in turn, the last one cut short, until visit returns true.
template <class Visit> void forEachWord(std::string_view bytes, Visit&& visit)
{
    std::uint64_t bits[kBreakBitsWords];
    bool afterCr = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t scanned = findBreakBits(bytes.substr(at, kFindBatchBytes), bits, afterCr);
        for (std::size_t w = 0; w * 64 < scanned; ++w)
            if (visit(at + w * 64, bits[w]))
                return;
        at += scanned;
    }
}

} // namespace

std::size_t findBreakBits(std::string_view bytes, std::uint64_t (&bits)[kBreakBitsWords], bool& afterCr)
{
    const std::size_t words = std::min(bytes.size() / 64, kBreakBitsWords);
    if (words > 0) {
        std::uint64_t cr[kBreakBitsWords];
        std::uint64_t lf[kBreakBitsWords];
        kernels().breakMasks(bytes.data(), words, cr, lf);
        for (std::size_t w = 0; w < words; ++w) {
            bits[w] = lf[w] & ((cr[w] << 1) | (afterCr ? 1 : 0));
            afterCr = cr[w] >> 63;
        }
        return words * 64;
    }
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && afterCr)
            found |= std::uint64_t { 1 } << i;
        afterCr = bytes[i] == '\r';
    }
    bits[0] = found;
    return bytes.size();
}

std::size_t findBreak(std::string_view bytes, std::size_t k)
{
    std::size_t found = 0;
    forEachWord(bytes, [&](std::size_t at, std::uint64_t bits) {
        const auto here = static_cast<std::size_t>(__builtin_popcountll(bits));
        if (k >= here) {
            k -= here;
            return false;
        }
        for (; k > 0; --k)
            bits &= bits - 1;
        found = at + static_cast<std::size_t>(__builtin_ctzll(bits)) - 1;
        return true;
    });
    return found;
}

std::size_t countBreaks(std::string_view bytes)
{
    std::size_t count = 0;
    forEachWord(bytes, [&](std::size_t, std::uint64_t bits) {
        count += static_cast<std::size_t>(__builtin_popcountll(bits));
        return false;
    });
    return count;
}

} // namespace massage
