// The reader's count of valid UTF-8, written once over Highway's portable
// vectors, which compiles it for each instruction set (foreach_target.h
// includes this file again for each); the best the processor runs is chosen
// when first called, unless useReaderVectors chose another.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/reading/reader_vectors.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "massage/kernels/compiled_targets.h"
#include "massage/kernels/mask_bits-inl.h"
#include "platform/reading/reader_vectors.h"

HWY_BEFORE_NAMESPACE();
namespace memo {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// At most 64 bytes a vector, so that the bytes' tests fit a 64-bit number.
using Bytes = hn::CappedTag<std::uint8_t, 64>;

using massage::HWY_NAMESPACE::bitsOf;

/// The characters that start in the vector of bytes at data (a character
/// start) and end in it, a CR at its end left out: their bytes and units;
/// none where a byte is invalid or a sequence's second byte out of its
/// bounds (overlong forms, surrogates, past U+10FFFF). A sequence the
/// vector's end cuts is left for the next, which starts with it.
ReaderCount countVector(Bytes d, const char* data)
{
    const std::size_t width = hn::Lanes(d);
    const std::uint64_t all = width == 64 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << width) - 1;
    const auto vector = hn::LoadU(d, reinterpret_cast<const std::uint8_t*>(data));
    // Unsigned bytes have no "at least" on every target, but all have "above".
    const auto atLeast = [&](std::uint8_t value) {
        return bitsOf(d, hn::Gt(vector, hn::Set(d, static_cast<std::uint8_t>(value - 1))));
    };
    const auto equal = [&](std::uint8_t value) { return bitsOf(d, hn::Eq(vector, hn::Set(d, value))); };
    const std::uint64_t crs = equal('\r');
    const std::uint64_t high = atLeast(0x80);
    if (high == 0 && crs == 0)
        return { width, width };
    const std::uint64_t leads = atLeast(0xC0);
    const std::uint64_t leadsOfThree = atLeast(0xE0);
    const std::uint64_t leadsOfFour = atLeast(0xF0);
    const std::uint64_t continuations = high & ~leads;
    const std::uint64_t owed = ((leads << 1) | (leadsOfThree << 2) | (leadsOfFour << 3)) & all;
    const std::uint64_t neverValid
        = bitsOf(d, hn::Eq(hn::And(vector, hn::Set(d, 0xFE)), hn::Set(d, 0xC0))) | atLeast(0xF5);
    const std::uint64_t fromA0 = atLeast(0xA0);
    const std::uint64_t from90 = atLeast(0x90);
    const std::uint64_t outOfBounds = ((equal(0xE0) << 1) & ~fromA0) | ((equal(0xED) << 1) & fromA0)
        | ((equal(0xF0) << 1) & ~from90) | ((equal(0xF4) << 1) & from90);
    if (continuations != owed || ((neverValid | outOfBounds) & all) != 0)
        return { 0, 0 };
    const std::uint64_t last = std::uint64_t { 1 } << (width - 1);
    const std::uint64_t cut
        = (leads & last) | (leadsOfThree & (last | last >> 1)) | (leadsOfFour & (last | last >> 1 | last >> 2));
    std::size_t length = cut == 0 ? width : hwy::Num0BitsBelowLS1Bit_Nonzero64(cut);
    // A CR at the end may be the first half of a break.
    if ((crs >> (length - 1) & 1) != 0)
        --length;
    const std::uint64_t counted = length == 64 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << length) - 1;
    const std::uint64_t secondHalves = equal('\n') & (crs << 1);
    return { length,
        hwy::PopCount(~continuations & all & counted) + hwy::PopCount(leadsOfFour & counted)
            - hwy::PopCount(secondHalves & counted) };
}

} // namespace

ReaderCount countVectors(std::string_view bytes, std::size_t stop, std::size_t limit)
{
    const Bytes d;
    const std::size_t width = hn::Lanes(d);
    ReaderCount counted { 0, 0 };
    // The one-lane fallbacks have no vector worth the look.
    if (width < 16)
        return counted;
    while (stop - counted.bytes >= width && limit - counted.units >= width) {
        const ReaderCount vector = countVector(d, bytes.data() + counted.bytes);
        if (vector.bytes == 0)
            break;
        counted.bytes += vector.bytes;
        counted.units += vector.units;
    }
    return counted;
}

} // namespace HWY_NAMESPACE
} // namespace memo
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace memo {

namespace {

using CountVectors = ReaderCount (*)(std::string_view bytes, std::size_t stop, std::size_t limit);

/// The plain level's: no vector counted, so the caller reads every byte.
ReaderCount countNoVectors(std::string_view, std::size_t, std::size_t)
{
    return { 0, 0 };
}

/// The count useReaderVectors chose, if any.
std::atomic<CountVectors> chosen { nullptr };

/// The count Highway compiled for level, or nullptr where it did not.
CountVectors compiledFor(massage::KernelLevel level)
{
    if (level == massage::KernelLevel::Plain)
        return countNoVectors;
    const std::pair<std::int64_t, CountVectors> compiled[] = { MASSAGE_COMPILED_TARGETS(countVectors) };
    for (const auto& [target, count] : compiled)
        if (static_cast<massage::KernelLevel>(target) == level)
            return count;
    return nullptr;
}

} // namespace

HWY_EXPORT(countVectors);

ReaderCount countReaderVectors(std::string_view bytes, std::size_t stop, std::size_t limit)
{
    const CountVectors count = chosen.load(std::memory_order_acquire);
    return count ? count(bytes, stop, limit) : HWY_DYNAMIC_DISPATCH(countVectors)(bytes, stop, limit);
}

bool useReaderVectors(massage::KernelLevel level)
{
    // The levels the core found this processor runs.
    const std::vector<massage::KernelLevel> runnable = massage::kernelLevels();
    const CountVectors count = compiledFor(level);
    if (count == nullptr || std::find(runnable.begin(), runnable.end(), level) == runnable.end())
        return false;
    chosen.store(count, std::memory_order_release);
    return true;
}

} // namespace memo
#endif
