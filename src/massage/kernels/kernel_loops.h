#pragma once

// The loops the kernels of every instruction set share, written once over a
// Vector type that gives the width and the instructions. Included only by the
// kernels_*.cpp files, each compiled for its own instruction set: everything
// here has internal linkage, so no copy built for one set can stand in for
// another's at link time.

#include <cstddef>
#include <cstdint>

#include "massage/kernels/kernels.h"

namespace massage {
namespace {

/// The massage 16 bytes at a time with massageVector(in, dropped, out), which
/// massages one vector, treating the bytes whose bits are set in dropped as
/// dropped. The tail is the last 16 bytes again, its bytes already done
/// marked as dropped; texts shorter than a vector go byte by byte.
template <char* (*massageVector)(const char*, unsigned, char*)>
char* massageVectors(const char* in, const char* end, char* out)
{
    if (end - in < 16)
        return massageBytes(in, end, out);
    const char* const lastVector = end - 16;
    for (; in < lastVector; in += 16)
        out = massageVector(in, 0, out);
    const auto done = static_cast<unsigned>(in - lastVector);
    return massageVector(lastVector, (1u << done) - 1, out);
}

/// The normalisation a vector at a time. A vector with no CR and no LF, or
/// whose breaks are all CR LF already, is copied whole; in others each CR and
/// LF is visited, the bytes between them copied with one unaligned move.
template <class Vector> char* normaliseVectors(const char* in, const char* end, char* out, bool& afterCr)
{
    constexpr std::size_t kWidth = Vector::kWidth;
    constexpr std::uint64_t kAll = kWidth == 64 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << kWidth) - 1;
    while (static_cast<std::size_t>(end - in) >= kWidth) {
        const std::uint64_t cr = Vector::mask(in, '\r');
        const std::uint64_t lf = Vector::mask(in, '\n');
        const bool endsInCr = (cr >> (kWidth - 1)) & 1;
        if ((cr | lf) == 0 || lf == ((cr << 1) & kAll)) {
            // Copied whole; a final CR gets its LF now, and the next vector's
            // first LF, if any, is then part of that pair.
            Vector::copy(in, out);
            out += kWidth;
            if (endsInCr)
                *out++ = '\n';
            afterCr = endsInCr;
            in += kWidth;
            continue;
        }
        const std::uint64_t follows = (cr << 1) | (afterCr ? 1 : 0); // bits of bytes right after a CR
        std::uint64_t events = cr | lf;
        std::size_t from = 0;
        while (events) {
            const auto at = static_cast<std::size_t>(__builtin_ctzll(events));
            events &= events - 1;
            Vector::copy(in + from, out);
            out += at - from;
            from = at + 1;
            if (!((lf >> at) & 1 && (follows >> at) & 1)) {
                out[0] = '\r';
                out[1] = '\n';
                out += 2;
            }
        }
        Vector::copy(in + from, out);
        out += kWidth - from;
        afterCr = endsInCr;
        in += kWidth;
    }
    return normaliseBytes(in, end, out, afterCr);
}

/// The CR and LF masks of whole words of 64 bytes, a vector at a time.
template <class Vector> void breakMasksOfWords(const char* p, std::size_t words, std::uint64_t* cr, std::uint64_t* lf)
{
    for (std::size_t w = 0; w < words; ++w, p += 64) {
        std::uint64_t crBits = 0;
        std::uint64_t lfBits = 0;
        for (std::size_t b = 0; b < 64; b += Vector::kWidth) {
            crBits |= Vector::mask(p + b, '\r') << b;
            lfBits |= Vector::mask(p + b, '\n') << b;
        }
        cr[w] = crBits;
        lf[w] = lfBits;
    }
}

/// The kernels of a set: its own massage, and the loops above over its Vector.
template <class Vector, char* (*massage)(const char*, const char*, char*)> const Kernels& kernelTable()
{
    static const Kernels table { massage, normaliseVectors<Vector>, breakMasksOfWords<Vector> };
    return table;
}

} // namespace
} // namespace massage
