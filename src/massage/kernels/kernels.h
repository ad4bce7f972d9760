#pragma once

#include <cstddef>
#include <cstdint>

#include "massage/sizes.h"

namespace massage {

/// The instruction sets the passes' kernels come in: SSE2, which every x86-64
/// has; SSSE3, whose byte shuffle compacts a vector; AVX-512 with VBMI2, whose
/// compress instruction does it in one step on 64 bytes.
enum class KernelLevel { Sse2, Ssse3, Avx512Vbmi2 };

/// The inner loops of the load and massage passes, in the instruction set chosen.
struct Kernels {
    /// Writes the massaged form of [in, end) to out ("n" made "X", "a"
    /// dropped) and returns the end of what it wrote. Reads nothing outside
    /// [in, end); may write up to kKernelSlack bytes past the result.
    char* (*massage)(const char* in, const char* end, char* out);
    /// Writes [in, end) to out with every lone CR and lone LF made CR LF; an
    /// LF right after a CR is part of its pair. afterCr says whether the byte
    /// before in was a CR, and is set for the next call. May read up to
    /// kKernelSlack bytes past end and write as far past the result.
    char* (*normalise)(const char* in, const char* end, char* out, bool& afterCr);
    /// For each of the words of 64 bytes from p: the bits of its CRs and of its LFs.
    void (*breakMasks)(const char* p, std::size_t words, std::uint64_t* cr, std::uint64_t* lf);
};

/// The kernels the passes use: the best this processor runs, unless useKernels chose others.
const Kernels& kernels();
/// The best level this processor runs.
KernelLevel bestKernelLevel();
/// Makes the passes use the kernels of level, to compare them or test each;
/// false, and nothing changed, where this processor lacks the instructions.
bool useKernels(KernelLevel level);

// The kernels of each level, for kernels.cpp to choose from.
const Kernels& sse2Kernels();
const Kernels& ssse3Kernels();
const Kernels& avx512Vbmi2Kernels();

/// The plain byte-at-a-time forms, which the kernels use for their last few bytes.
char* massageBytes(const char* in, const char* end, char* out);
char* normaliseBytes(const char* in, const char* end, char* out, bool& afterCr);

} // namespace massage
