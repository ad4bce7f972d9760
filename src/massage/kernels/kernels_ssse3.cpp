// Kernels for processors with SSSE3: its byte shuffle compacts the kept bytes
// of a vector through a table, where SSE2 needs a byte loop.

#include <tmmintrin.h>

#include "massage/kernels/kernel_loops.h"
#include "massage/kernels/vector16.h"

namespace massage {

namespace {

/// For each set of kept bytes among eight, the shuffle that moves them to the front in order.
struct CompactTable {
    alignas(16) std::uint8_t order[256][8];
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
        for (std::uint8_t rest = n; rest < 8; ++rest)
            table.order[kept][rest] = 0x80;
    }
    return table;
}

constexpr CompactTable kCompact = makeCompactTable();

/// Massages 16 bytes, leaving out those whose bit is set in dropped, with
/// each half of the vector compacted by one shuffle.
char* massageVector(const char* in, unsigned dropped, char* out)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i isN = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('n'));
    const __m128i massaged = _mm_or_si128(_mm_and_si128(isN, _mm_set1_epi8('X')), _mm_andnot_si128(isN, bytes));
    dropped |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('a'))));
    if (dropped == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), massaged);
        return out + 16;
    }
    const unsigned kept = ~dropped & 0xFFFFu;
    const unsigned low = kept & 0xFFu;
    const unsigned high = kept >> 8;
    const __m128i lowOrder = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact.order[low]));
    const __m128i highOrder
        = _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact.order[high])), _mm_set1_epi8(8));
    // Bytes of 0x80 pick nothing; adding 8 leaves their top bit set.
    const __m128i compacted = _mm_shuffle_epi8(massaged, _mm_unpacklo_epi64(lowOrder, highOrder));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), compacted);
    out += kCompact.count[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(compacted, compacted));
    return out + kCompact.count[high];
}

} // namespace

const Kernels& ssse3Kernels()
{
    return kernelTable<Vector16, massageVectors<massageVector>>();
}

} // namespace massage
