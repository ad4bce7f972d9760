#include "massage/text/index_builder.h"

#include <algorithm>

#include "massage/rules/break_scan.h"

namespace massage {

namespace {

// One block every 8 KiB or so: a line found from its block reads at most that
// far, and the index costs about half a percent of the text.
constexpr std::uint64_t kBlockBytes = 8192;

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

void IndexBuilder::closeBlockIfDue(std::uint64_t nextBits)
{
    if (position_ - blockStart_ >= kBlockBytes && (nextBits & 1) == 0)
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
    std::uint64_t bits[kBreakBitsWords];
    while (!bytes.empty()) {
        const std::size_t scanned = findBreakBits(bytes, bits, afterCr_);
        if (scanned % 64 == 0) {
            for (std::size_t w = 0; w < scanned / 64; ++w) {
                closeBlockIfDue(bits[w]);
                for (std::uint64_t b = bits[w]; b; b &= b - 1)
                    addBreak(position_ + static_cast<std::uint64_t>(__builtin_ctzll(b)));
                position_ += 64;
            }
        } else {
            // Less than a word: a block may end before any of its bytes.
            std::uint64_t b = bits[0];
            for (std::size_t i = 0; i < scanned; ++i, b >>= 1) {
                closeBlockIfDue(b);
                if (b & 1)
                    addBreak(position_);
                ++position_;
            }
        }
        bytes.remove_prefix(scanned);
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
