#include "massage/rules/break_scan.h"

#include <algorithm>
#include <cstdint>

#include "massage/kernels/kernels.h"

namespace massage {

namespace {

constexpr std::size_t kBatchWords = 16;

/// Calls visit with the mask of the LFs that end a break, for each word of 64
/// bytes in turn, the last one cut short, until visit returns true.
template <class Visit> void forEachBreakMask(std::string_view bytes, Visit&& visit)
{
    const Kernels& kernel = kernels();
    std::uint64_t cr[kBatchWords];
    std::uint64_t lf[kBatchWords];
    std::uint64_t afterCr = 0;
    std::size_t at = 0;
    while (bytes.size() - at >= 64) {
        const std::size_t words = std::min((bytes.size() - at) / 64, kBatchWords);
        kernel.breakMasks(bytes.data() + at, words, cr, lf);
        for (std::size_t w = 0; w < words; ++w, at += 64) {
            if (visit(at, lf[w] & ((cr[w] << 1) | afterCr)))
                return;
            afterCr = cr[w] >> 63;
        }
    }
    std::uint64_t paired = 0;
    for (std::size_t i = at; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i > at ? bytes[i - 1] == '\r' : afterCr))
            paired |= std::uint64_t { 1 } << (i - at);
    }
    visit(at, paired);
}

} // namespace

std::size_t findBreak(std::string_view bytes, std::size_t k)
{
    std::size_t found = 0;
    forEachBreakMask(bytes, [&](std::size_t at, std::uint64_t paired) {
        const auto here = static_cast<std::size_t>(__builtin_popcountll(paired));
        if (k >= here) {
            k -= here;
            return false;
        }
        for (; k > 0; --k)
            paired &= paired - 1;
        found = at + static_cast<std::size_t>(__builtin_ctzll(paired)) - 1;
        return true;
    });
    return found;
}

std::size_t countBreaks(std::string_view bytes)
{
    std::size_t count = 0;
    forEachBreakMask(bytes, [&](std::size_t, std::uint64_t paired) {
        count += static_cast<std::size_t>(__builtin_popcountll(paired));
        return false;
    });
    return count;
}

} // namespace massage
