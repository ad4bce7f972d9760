// The baseline kernels: SSE2, which every x86-64 processor has.

#include <emmintrin.h>

#include "massage/kernels/kernel_loops.h"
#include "massage/kernels/vector16.h"

namespace massage {

namespace {

/// Massages 16 bytes, leaving out those whose bit is set in dropped. A vector
/// without "a" is a single store; in one with some, every byte is written and
/// out moves past the kept ones only.
char* massageVector(const char* in, unsigned dropped, char* out)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i isN = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('n'));
    const __m128i massaged = _mm_or_si128(_mm_and_si128(isN, _mm_set1_epi8('X')), _mm_andnot_si128(isN, bytes));
    dropped |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('a'))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), massaged);
    if (dropped == 0)
        return out + 16;
    alignas(16) char vector[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(vector), massaged);
    unsigned kept = ~dropped;
    for (const char c : vector) {
        *out = c;
        out += kept & 1u;
        kept >>= 1;
    }
    return out;
}

} // namespace

const Kernels& sse2Kernels()
{
    return kernelTable<Vector16, massageVectors<massageVector>>();
}

} // namespace massage
