#pragma once

#include <cstddef>
#include <cstdint>

namespace massage {

/// A slice: what a pass, a read or a write handles at once. 1 MiB, and its
/// normalised form, stay in the cache from one step of a pass to the next;
/// one system call for a whole gigabyte was measured slower than calls of a
/// megabyte, and Linux moves at most about 2 GiB in one.
inline constexpr std::size_t kSliceBytes = std::size_t { 1 } << 20;

/// How many bytes a long pass, load or save handles between two progress reports.
inline constexpr std::uint64_t kReportSpacing = std::uint64_t { 4 } << 20;

/// How far the kernels may read past the end of their input, and write past
/// the end of their result: two whole vectors of the widest instruction set
/// (the normaliser may store a whole vector from just past its result's end).
inline constexpr std::size_t kKernelSlack = 128;

} // namespace massage
