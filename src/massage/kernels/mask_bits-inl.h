// A vector's tests of its bytes as one number, for the code that Highway
// compiles once an instruction set: the core's kernels and the view's reader
// count. Included by a file that foreach_target.h includes again for each
// target, so it is compiled again for each, into that target's namespace.

#if defined(MASSAGE_KERNELS_MASK_BITS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MASSAGE_KERNELS_MASK_BITS_INL_H_
#undef MASSAGE_KERNELS_MASK_BITS_INL_H_
#else
#define MASSAGE_KERNELS_MASK_BITS_INL_H_
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace massage {
namespace HWY_NAMESPACE {

/// Reads a number of the type of bits from the bytes in stored, the first the lowest.
template <class Number> std::uint64_t numberAt(const std::uint8_t* stored)
{
    Number bits = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&bits, stored, sizeof bits); // one load
#else
    for (std::size_t i = 0; i < sizeof bits; ++i)
        bits |= static_cast<Number>(Number { stored[i] } << (i * 8));
#endif
    return bits;
}

/// The mask's lanes as the low bits of a number, lane 0 the lowest, for a
/// vector of at most 64 bytes. The bits are read back as wide as they were
/// stored: a wider load of a narrower store waits for the store to reach the
/// cache.
template <class Bytes> std::uint64_t bitsOf(Bytes d, hwy::HWY_NAMESPACE::Mask<Bytes> mask)
{
    namespace hn = hwy::HWY_NAMESPACE;
    static_assert(hn::MaxLanes(Bytes()) <= 64, "the lanes' bits must fit one 64-bit number");
    std::uint8_t stored[8] = {};
    hn::StoreMaskBits(d, mask, stored);
    const std::size_t width = hn::Lanes(d);
    if (width > 32)
        return numberAt<std::uint64_t>(stored);
    if (width > 16)
        return numberAt<std::uint32_t>(stored);
    if (width > 8)
        return numberAt<std::uint16_t>(stored);
    return stored[0];
}

} // namespace HWY_NAMESPACE
} // namespace massage
HWY_AFTER_NAMESPACE();

#endif
