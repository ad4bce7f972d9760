// The kernels of every instruction set, written once over Highway's portable
// vectors. Highway compiles this file once a target (foreach_target.h includes
// it again for each: SSSE3 to AVX-512 with VBMI2 on x86-64, NEON and SVE on
// arm64), each copy in a namespace of its own, and kernels.cpp chooses among
// them at run time.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "massage/kernels/kernels_highway.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "massage/kernels/compiled_targets.h"
#include "massage/kernels/kernels.h"
#include "massage/kernels/mask_bits-inl.h"

#ifndef MASSAGE_KERNELS_COMPACT_TABLE // once, for every target
#define MASSAGE_KERNELS_COMPACT_TABLE
namespace massage {
namespace {

/// For each set of kept bytes among eight, the shuffle that moves them to the
/// front in order, and how many there are.
struct CompactTable {
    alignas(8) std::uint8_t order[256][8];
    std::uint8_t count[256];
};

constexpr CompactTable makeCompactTable()
{
    CompactTable table {};
    for (unsigned kept = 0; kept < 256; ++kept) {
        std::uint8_t n = 0;
        for (std::uint8_t bit = 0; bit < 8; ++bit)
            if (kept >> bit & 1u)
                table.order[kept][n++] = bit;
        table.count[kept] = n;
    }
    return table;
}

constexpr CompactTable kCompact = makeCompactTable();

} // namespace
} // namespace massage
#endif

HWY_BEFORE_NAMESPACE();
namespace massage {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// At most 64 bytes a vector: a word is then one vector or a whole number of
// them, and no kernel runs past the kernels' slack. SVE machines with wider
// registers still use 64 bytes of them.
using Bytes = hn::CappedTag<std::uint8_t, 64>;

const std::uint8_t* bytesOf(const char* p)
{
    return reinterpret_cast<const std::uint8_t*>(p);
}

std::uint8_t* bytesOf(char* p)
{
    return reinterpret_cast<std::uint8_t*>(p);
}

/// The bytes of vector that are not "a".
hn::Mask<Bytes> notA(Bytes d, hn::Vec<Bytes> vector)
{
    return hn::Not(hn::Eq(vector, hn::Set(d, 'a')));
}

/// Copies a vector's width of bytes.
void copyVector(Bytes d, const char* from, char* to)
{
    hn::StoreU(hn::LoadU(d, bytesOf(from)), d, bytesOf(to));
}

/// Writes the bytes of vector that kept marks to out, in order, and returns
/// how many: by the compress instruction where the target has one for bytes,
/// else eight bytes at a time through a shuffle from kCompact (Highway 1.0.3's
/// own compress of bytes on those targets measured at a fifth of the speed or
/// less). May write up to a vector past what it keeps.
std::size_t compressStore(Bytes d, hn::Vec<Bytes> vector, hn::Mask<Bytes> kept, char* out)
{
#if HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_SCALAR
    // Compressed in a register, then stored: Highway's CompressStore, a
    // compress straight to memory, measured at about half the speed on AMD's
    // Zen 4.
    hn::StoreU(hn::Compress(vector, kept), d, bytesOf(out));
    return hn::CountTrue(d, kept);
#else
    const hn::CappedTag<std::uint8_t, 8> eight;
    std::uint8_t bytes[64];
    std::uint8_t keptBits[8];
    hn::StoreU(vector, d, bytes);
    hn::StoreMaskBits(d, kept, keptBits);
    char* to = out;
    for (std::size_t i = 0; i < hn::Lanes(d); i += 8) {
        const std::uint8_t group = keptBits[i / 8];
        const auto order = hn::Load(eight, kCompact.order[group]);
        hn::StoreU(hn::TableLookupBytes(hn::LoadU(eight, bytes + i), order), eight, bytesOf(to));
        to += kCompact.count[group];
    }
    return static_cast<std::size_t>(to - out);
#endif
}

/// Writes the massaged bytes of vector that kept marks and returns the end of
/// what it wrote; a vector keeping all its bytes is one store.
char* massageVector(Bytes d, hn::Vec<Bytes> vector, hn::Mask<Bytes> kept, char* out)
{
    const auto massaged = hn::IfThenElse(hn::Eq(vector, hn::Set(d, 'n')), hn::Set(d, 'X'), vector);
    if (hn::AllTrue(d, kept)) {
        hn::StoreU(massaged, d, bytesOf(out));
        return out + hn::Lanes(d);
    }
    return out + compressStore(d, massaged, kept, out);
}

/// The tail is the last whole vector again, its bytes already done left out;
/// texts shorter than a vector go byte by byte. Nothing outside [in, end) is read.
char* massage(const char* in, const char* end, char* out)
{
    const Bytes d;
    const std::size_t width = hn::Lanes(d);
    const auto size = static_cast<std::size_t>(end - in);
    if (size < width)
        return massageBytes(in, end, out);
    std::size_t at = 0;
    for (; size - at > width; at += width) {
        const auto vector = hn::LoadU(d, bytesOf(in + at));
        out = massageVector(d, vector, notA(d, vector), out);
    }
    const std::size_t last = size - width;
    const auto vector = hn::LoadU(d, bytesOf(in + last));
    return massageVector(d, vector, hn::AndNot(hn::FirstN(d, at - last), notA(d, vector)), out);
}

/// Writes a vector with no CR and at most two LFs, none after a CR, with a
/// CR before each LF, and returns the end of what it wrote: the vector is
/// stored three times, the copy from each LF on one byte further than the
/// one before, and the CRs put in last, with no branch whatever the LFs'
/// places (in a text of lines some tens of bytes long, every vector has one
/// or two, at places no branch predictor could guess). Where an LF is
/// missing, its copy and CR land past the end: it reads up to 64 bytes past
/// the vector, and writes up to 66 bytes past what it returns.
char* normaliseFewLfs(Bytes d, hn::Vec<Bytes> vector, const char* in, std::uint64_t lf, char* out)
{
    const auto first = static_cast<std::size_t>(std::countr_zero(lf)); // 64 where none
    const auto second = static_cast<std::size_t>(std::countr_zero(lf & (lf - 1)));
    hn::StoreU(vector, d, bytesOf(out));
    copyVector(d, in + first, out + first + 1);
    copyVector(d, in + second, out + second + 2);
    out[first] = '\r';
    out[second + 1] = '\r';
    return out + hn::Lanes(d) + static_cast<std::size_t>(std::popcount(lf));
}

/// A vector with no CR and no LF, or whose breaks are all CR LF already, is
/// copied whole; one of 64 bytes with a lone LF or two and no CR gets their
/// CRs with no branch; in others each CR and LF is visited, the bytes between
/// them copied with one unaligned move. Reads up to 64 bytes past end.
char* normalise(const char* in, const char* end, char* out, bool& afterCr)
{
    const Bytes d;
    const std::size_t width = hn::Lanes(d);
    const std::uint64_t all = width == 64 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << width) - 1;
    while (static_cast<std::size_t>(end - in) >= width) {
        const auto vector = hn::LoadU(d, bytesOf(in));
        const std::uint64_t cr = bitsOf(d, hn::Eq(vector, hn::Set(d, '\r')));
        const std::uint64_t lf = bitsOf(d, hn::Eq(vector, hn::Set(d, '\n')));
        const bool endsInCr = (cr >> (width - 1)) & 1;
        if ((cr | lf) == 0 || lf == ((cr << 1) & all)) {
            // Copied whole; a final CR gets its LF now, and the next vector's
            // first LF, if any, is then part of that pair.
            hn::StoreU(vector, d, bytesOf(out));
            out += width;
            if (endsInCr)
                *out++ = '\n';
            afterCr = endsInCr;
            in += width;
            continue;
        }
        // Narrower vectors hold one break or none of such lines, and the loop
        // below, run once, is the faster there.
        if (width == 64 && cr == 0 && !afterCr && std::popcount(lf) <= 2) {
            out = normaliseFewLfs(d, vector, in, lf, out);
            in += width;
            continue;
        }
        const std::uint64_t follows = (cr << 1) | (afterCr ? 1 : 0); // bits of bytes right after a CR
        std::uint64_t events = cr | lf;
        std::size_t from = 0;
        while (events) {
            const auto at = static_cast<std::size_t>(__builtin_ctzll(events));
            events &= events - 1;
            copyVector(d, in + from, out);
            out += at - from;
            from = at + 1;
            if (!((lf >> at) & 1 && (follows >> at) & 1)) {
                out[0] = '\r';
                out[1] = '\n';
                out += 2;
            }
        }
        copyVector(d, in + from, out);
        out += width - from;
        afterCr = endsInCr;
        in += width;
    }
    return normaliseBytes(in, end, out, afterCr);
}

/// The CR and LF masks of whole words of 64 bytes, a vector at a time.
void breakMasks(const char* p, std::size_t words, std::uint64_t* cr, std::uint64_t* lf)
{
    const Bytes d;
    const std::size_t width = hn::Lanes(d);
    for (std::size_t w = 0; w < words; ++w, p += 64) {
        std::uint64_t crBits = 0;
        std::uint64_t lfBits = 0;
        for (std::size_t b = 0; b < 64; b += width) {
            const auto vector = hn::LoadU(d, bytesOf(p + b));
            crBits |= bitsOf(d, hn::Eq(vector, hn::Set(d, '\r'))) << b;
            lfBits |= bitsOf(d, hn::Eq(vector, hn::Set(d, '\n'))) << b;
        }
        cr[w] = crBits;
        lf[w] = lfBits;
    }
}

} // namespace

const Kernels& highwayKernels()
{
    static const Kernels table { massage, normalise, breakMasks };
    return table;
}

} // namespace HWY_NAMESPACE
} // namespace massage
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace massage {

std::vector<CompiledKernels> compiledKernels()
{
    const CompiledKernels candidates[] = { MASSAGE_COMPILED_TARGETS(highwayKernels) };
    std::vector<CompiledKernels> compiled;
    for (const CompiledKernels& candidate : candidates)
        if (candidate.kernels)
            compiled.push_back(candidate);
    return compiled;
}

} // namespace massage
#endif
