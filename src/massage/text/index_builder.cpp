#include "massage/text/index_builder.h"

#include <algorithm>

#include "massage/kernels/kernels.h"

namespace massage {

namespace {

// One block every 8 KiB or so: a line found from its block reads at most that
// far, and the index costs about half a percent of the text.
constexpr std::uint64_t kBlockBytes = 8192;
// Words of 64 bytes whose masks are taken at once.
constexpr std::size_t kBatchWords = 64;

} // namespace

void IndexBuilder::reserve(std::uint64_t bytes)
{
    blocks_.reserve(static_cast<std::size_t>(bytes / kBlockBytes + 1));
}

void IndexBuilder::addBreak(std::uint64_t lf)
{
    const std::uint64_t lineEnd = lf - 1; // at the CR
    if (block_.breaks == 0)
        block_.head = lineEnd - blockStart_;
    else
        block_.inner = std::max(block_.inner, lineEnd - lineStart_);
    ++block_.breaks;
    lineStart_ = lf + 1;
}

void IndexBuilder::closeBlockBefore(char next)
{
    if (position_ - blockStart_ >= kBlockBytes && !(afterCr_ && next == '\n'))
        closeBlock();
}

void IndexBuilder::closeBlock()
{
    block_.size = position_ - blockStart_;
    if (block_.breaks == 0)
        block_.head = block_.size;
    block_.tail = block_.breaks ? position_ - lineStart_ : block_.size;
    blocks_.push_back(block_);
    block_ = Stretch {};
    blockStart_ = position_;
}

void IndexBuilder::feed(std::string_view bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    const Kernels& kernel = kernels();
    std::uint64_t cr[kBatchWords];
    std::uint64_t lf[kBatchWords];
    while (end - p >= 64) {
        const std::size_t words = std::min(static_cast<std::size_t>(end - p) / 64, kBatchWords);
        kernel.breakMasks(p, words, cr, lf);
        for (std::size_t w = 0; w < words; ++w) {
            for (std::uint64_t paired = lf[w] & ((cr[w] << 1) | (afterCr_ ? 1 : 0)); paired; paired &= paired - 1)
                addBreak(position_ + static_cast<std::uint64_t>(__builtin_ctzll(paired)));
            afterCr_ = cr[w] >> 63;
            position_ += 64;
            p += 64;
            if (p < end)
                closeBlockBefore(*p);
        }
    }
    for (; p < end; ++p) {
        if (*p == '\n' && afterCr_)
            addBreak(position_);
        afterCr_ = *p == '\r';
        ++position_;
        if (p + 1 < end)
            closeBlockBefore(p[1]);
    }
}

std::vector<Stretch> IndexBuilder::finish()
{
    if (position_ > blockStart_)
        closeBlock();
    std::vector<Stretch> blocks = std::move(blocks_);
    *this = IndexBuilder();
    return blocks;
}

} // namespace massage
