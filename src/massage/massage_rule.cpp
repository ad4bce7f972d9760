#include "massage/massage_rule.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace massage {

namespace {

/// The rule a byte at a time, without branches: every byte is written, but
/// out only moves past those that are kept. Returns the end of what it wrote.
char* massageBytes(const char* in, const char* end, char* out)
{
    for (; in < end; ++in) {
        const char c = *in;
        *out = c == 'n' ? 'X' : c;
        out += c != 'a';
    }
    return out;
}

#if defined(__SSE2__)

constexpr std::size_t kBlock = 16;

/// Massages one block of 16 bytes to out, leaving out the bytes whose bit is
/// set in dropped; returns the end of what it kept. The 'n's become 'X' with
/// one compare and a blend for the whole block. A block without 'a' is then a
/// single store; in one with some, every byte is written and out moves past
/// the kept ones only, as in the byte loop but without its compares.
char* massageBlock(const char* in, unsigned dropped, char* out)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i isN = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('n'));
    const __m128i massaged = _mm_or_si128(_mm_and_si128(isN, _mm_set1_epi8('X')), _mm_andnot_si128(isN, bytes));
    dropped |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('a'))));
    if (dropped == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), massaged);
        return out + kBlock;
    }
    alignas(16) char block[kBlock];
    _mm_store_si128(reinterpret_cast<__m128i*>(block), massaged);
    unsigned kept = ~dropped;
    for (const char c : block) {
        *out = c;
        out += kept & 1u;
        kept >>= 1;
    }
    return out;
}

/// Sixteen bytes at a time with SSE2, which every x86-64 has: the byte loop
/// costs about 2.5 cycles a byte, its every step waiting for the last one's out.
char* massageRange(const char* in, const char* end, char* out)
{
    const auto size = static_cast<std::size_t>(end - in);
    if (size < kBlock)
        return massageBytes(in, end, out);
    const char* const lastBlock = end - kBlock;
    for (; in < lastBlock; in += kBlock)
        out = massageBlock(in, 0, out);
    // The last 16 bytes again, as one block whose bytes already done count as dropped.
    const auto done = static_cast<unsigned>(in - lastBlock);
    return massageBlock(lastBlock, (1u << done) - 1, out);
}

#else

char* massageRange(const char* in, const char* end, char* out)
{
    return massageBytes(in, end, out);
}

#endif

} // namespace

void massageLine(std::string_view lineIn, std::string& lineOut)
{
    // The result is never longer than the input, and no write ever runs ahead
    // of the byte being read: size it once, write through a pointer, then cut it.
    lineOut.resize(lineIn.size());
    char* const out = lineOut.data();
    char* const outEnd = massageRange(lineIn.data(), lineIn.data() + lineIn.size(), out);
    lineOut.resize(static_cast<std::size_t>(outEnd - out));
}

std::string massageLine(std::string_view lineIn)
{
    std::string lineOut;
    massageLine(lineIn, lineOut);
    return lineOut;
}

} // namespace massage
