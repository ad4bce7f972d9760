#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "massage/text/line_index.h"

namespace massage {

/// Cuts a text fed in parts into the blocks of a LineIndex and sums up each:
/// the passes feed it what they produce, while it is still in the cache; an
/// edit feeds it the few blocks it touched. A break is a CR followed by an LF.
class IndexBuilder {
public:
    /// Makes room for the blocks of a text of about this many bytes, so that
    /// they are not copied as they grow. Fails with std::bad_alloc.
    void reserve(std::uint64_t bytes);
    /// Takes the next bytes of the text.
    void feed(std::string_view bytes);
    /// The blocks of everything fed, the last one closed; the builder starts afresh.
    std::vector<Stretch> finish();

private:
    void addBreak(std::uint64_t lf);
    /// Ends the current block before the next byte, whose break bit is the
    /// lowest of nextBits, where the block is full, unless that would part a
    /// CR from its LF.
    void closeBlockIfDue(std::uint64_t nextBits);
    void closeBlock();

    std::vector<Stretch> blocks_;
    Stretch block_;
    std::uint64_t position_ = 0; // bytes fed so far
    std::uint64_t blockStart_ = 0;
    std::uint64_t lineStart_ = 0;
    bool afterCr_ = false;
};

} // namespace massage
