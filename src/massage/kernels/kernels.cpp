#include "massage/kernels/kernels.h"

#include <atomic>
#include <initializer_list>

namespace massage {

namespace {

bool runs(KernelLevel level)
{
    switch (level) {
    case KernelLevel::Sse2:
        return true;
    case KernelLevel::Ssse3:
        return __builtin_cpu_supports("ssse3");
    case KernelLevel::Avx512Vbmi2:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vbmi2");
    }
    return false;
}

const Kernels& kernelsOf(KernelLevel level)
{
    switch (level) {
    case KernelLevel::Avx512Vbmi2:
        return avx512Vbmi2Kernels();
    case KernelLevel::Ssse3:
        return ssse3Kernels();
    case KernelLevel::Sse2:
        break;
    }
    return sse2Kernels();
}

/// The set useKernels chose, if any.
std::atomic<const Kernels*> chosen { nullptr };

} // namespace

KernelLevel bestKernelLevel()
{
    for (const KernelLevel level : { KernelLevel::Avx512Vbmi2, KernelLevel::Ssse3 })
        if (runs(level))
            return level;
    return KernelLevel::Sse2;
}

const Kernels& kernels()
{
    // The best set is looked for once, however many threads ask at first.
    static const Kernels& best = kernelsOf(bestKernelLevel());
    const Kernels* const set = chosen.load(std::memory_order_acquire);
    return set ? *set : best;
}

bool useKernels(KernelLevel level)
{
    if (!runs(level))
        return false;
    chosen.store(&kernelsOf(level), std::memory_order_release);
    return true;
}

char* massageBytes(const char* in, const char* end, char* out)
{
    // Without branches: every byte is written, out only moves past those kept.
    for (; in < end; ++in) {
        const char c = *in;
        *out = c == 'n' ? 'X' : c;
        out += c != 'a';
    }
    return out;
}

char* normaliseBytes(const char* in, const char* end, char* out, bool& afterCr)
{
    for (; in < end; ++in) {
        const char c = *in;
        if (c == '\r' || (c == '\n' && !afterCr)) {
            *out++ = '\r';
            *out++ = '\n';
        } else if (c != '\n') {
            *out++ = c;
        }
        afterCr = c == '\r';
    }
    return out;
}

} // namespace massage
