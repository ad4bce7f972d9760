#pragma once

// The 16-byte vector of the SSE2 and SSSE3 kernels, for the loops of
// kernel_loops.h. Internal linkage, as there: each kernel file has its own.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace massage {
namespace {

struct Vector16 {
    static constexpr std::size_t kWidth = 16;
    static std::uint64_t mask(const char* p, char byte)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
    }
    static void copy(const char* from, char* to)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    }
};

} // namespace
} // namespace massage
