// Kernels for processors with AVX-512 and VBMI2: 64 bytes a step, and the
// kept bytes of a vector compacted by one compress instruction.

#include <immintrin.h>

#include "massage/kernels/kernel_loops.h"

namespace massage {

namespace {

struct Vector64 {
    static constexpr std::size_t kWidth = 64;
    static std::uint64_t mask(const char* p, char byte)
    {
        return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(byte));
    }
    static void copy(const char* from, char* to) { _mm512_storeu_si512(to, _mm512_loadu_si512(from)); }
};

/// Massages the bytes of vector whose bit is set in present.
char* massageVector(__m512i vector, __mmask64 present, char* out)
{
    const __mmask64 isN = _mm512_cmpeq_epi8_mask(vector, _mm512_set1_epi8('n'));
    const __mmask64 kept = present & ~_mm512_cmpeq_epi8_mask(vector, _mm512_set1_epi8('a'));
    const __m512i massaged = _mm512_mask_mov_epi8(vector, isN, _mm512_set1_epi8('X'));
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(kept, massaged));
    return out + __builtin_popcountll(kept);
}

char* massage(const char* in, const char* end, char* out)
{
    for (; end - in >= 64; in += 64)
        out = massageVector(_mm512_loadu_si512(in), ~__mmask64 { 0 }, out);
    if (in == end)
        return out;
    // A masked load reads nothing past end, not even within its page.
    const __mmask64 present = (__mmask64 { 1 } << (end - in)) - 1;
    return massageVector(_mm512_maskz_loadu_epi8(present, in), present, out);
}

} // namespace

const Kernels& avx512Vbmi2Kernels()
{
    return kernelTable<Vector64, massage>();
}

} // namespace massage
