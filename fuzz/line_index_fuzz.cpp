// Fuzzes the sparse line index by itself, in memory, with no text at all:
// blocks are made up from a few line lengths, so that thousands of them (and
// so many groups of blocks) cost next to nothing. The input: how many blocks
// (two bytes, up to 1600: past three groups of 512), up to four kinds of block (a byte with the number
// of breaks, 0 to 3, then a byte a line: its length), which the blocks take
// in turn; then operations: find the block of an offset or of a break, or
// replace the blocks around an edit by new ones of the kinds given. After
// each, what the index answers must be what a plain list of the blocks says.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "massage/text/line_index.h"

namespace {

using massage::LineIndex;
using massage::Stretch;

[[noreturn]] void differs(const char* what, std::size_t at)
{
    std::fprintf(stderr, "the index differs from the plain list of blocks: %s at %zu\n", what, at);
    std::abort();
}

/// A block made of lines of the given lengths, with a break between two.
Stretch blockOf(const std::vector<std::uint64_t>& lines)
{
    Stretch block;
    block.breaks = lines.size() - 1;
    for (const std::uint64_t length : lines)
        block.size += length;
    block.size += 2 * block.breaks;
    block.head = block.breaks == 0 ? block.size : lines.front();
    block.tail = block.breaks == 0 ? block.size : lines.back();
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        block.inner = std::max(block.inner, lines[i]);
    return block;
}

/// Up to four kinds of block from the input; never an empty block.
std::vector<Stretch> kindsOf(Input& input)
{
    std::vector<Stretch> kinds;
    const std::size_t count = 1 + input.number(1) % 4;
    for (std::size_t k = 0; k < count; ++k) {
        std::vector<std::uint64_t> lines(1 + input.number(1) % 4);
        for (std::uint64_t& length : lines)
            length = input.number(1) * 37 % 9000; // up to a block or so
        if (lines.size() == 1 && lines[0] == 0)
            lines[0] = 1;
        kinds.push_back(blockOf(lines));
    }
    return kinds;
}

/// The whole text's summary, walked line by line through the blocks.
Stretch wholeOf(const std::vector<Stretch>& blocks)
{
    Stretch whole;
    std::uint64_t line = 0; // the length of the line not yet ended
    for (const Stretch& block : blocks) {
        whole.size += block.size;
        if (block.breaks == 0) {
            line += block.size;
            continue;
        }
        const std::uint64_t ended = line + block.head;
        if (whole.breaks == 0)
            whole.head = ended;
        else
            whole.inner = std::max(whole.inner, ended);
        if (block.breaks >= 2)
            whole.inner = std::max(whole.inner, block.inner);
        whole.breaks += block.breaks;
        line = block.tail;
    }
    if (whole.breaks == 0)
        whole.head = whole.size;
    whole.tail = whole.breaks == 0 ? whole.size : line;
    return whole;
}

bool same(const Stretch& a, const Stretch& b)
{
    return a.size == b.size && a.breaks == b.breaks && a.head == b.head && a.tail == b.tail && a.inner == b.inner;
}

/// The plain list's answers: where each block starts and the breaks before it.
struct Places {
    std::vector<std::size_t> starts;
    std::vector<std::size_t> breaksBefore;
    explicit Places(const std::vector<Stretch>& blocks)
    {
        starts.reserve(blocks.size() + 1);
        breaksBefore.reserve(blocks.size() + 1);
        std::size_t offset = 0;
        std::size_t breaks = 0;
        for (const Stretch& block : blocks) {
            starts.push_back(offset);
            breaksBefore.push_back(breaks);
            offset += block.size;
            breaks += block.breaks;
        }
        starts.push_back(offset);
        breaksBefore.push_back(breaks);
    }
    std::size_t blockAt(std::size_t offset) const
    {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    }
    std::size_t blockWithBreak(std::size_t k) const
    {
        return static_cast<std::size_t>(
                   std::upper_bound(breaksBefore.begin(), breaksBefore.end(), k) - breaksBefore.begin())
            - 1;
    }
};

void expectBlock(const LineIndex::Block& got, const std::vector<Stretch>& blocks, const Places& places, std::size_t n,
    const char* what)
{
    if (got.offset != places.starts[n] || got.size != blocks[n].size || got.breaksBefore != places.breaksBefore[n])
        differs(what, n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const std::size_t count = input.number(2) % 1601;
    const std::vector<Stretch> kinds = kindsOf(input);
    std::vector<Stretch> blocks;
    blocks.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        blocks.push_back(kinds[i % kinds.size()]);
    LineIndex index(blocks);
    for (int step = 0; step < 32; ++step) {
        if (!same(index.whole(), wholeOf(blocks)))
            differs("whole", step);
        const Places places(blocks);
        const Stretch& whole = index.whole();
        if (input.empty())
            break;
        const std::size_t choice = input.number(1);
        const std::size_t at = input.number(3);
        switch (choice % 3) {
        case 0: // the block of an offset: the first byte, the last and one between
            if (whole.size > 0) {
                for (const std::size_t offset : { std::size_t { 0 }, whole.size - 1, at % whole.size }) {
                    const std::size_t n = places.blockAt(offset);
                    expectBlock(index.blockAt(offset), blocks, places, n, "blockAt");
                }
            }
            break;
        case 1: // the block of a break
            if (whole.breaks > 0) {
                for (const std::size_t k : { std::size_t { 0 }, whole.breaks - 1, at % whole.breaks }) {
                    const std::size_t n = places.blockWithBreak(k);
                    expectBlock(index.blockWithBreak(k), blocks, places, n, "blockWithBreak");
                }
            }
            break;
        default: { // an edit: new blocks in the place of those around it
            const std::size_t offset = whole.size ? at % (whole.size + 1) : 0;
            const std::size_t erased = std::min(input.number(2), whole.size - offset);
            const LineIndex::Range range = index.blocksAround(offset, erased);
            // The range: whole blocks, holding the byte before the edit and the one after it.
            if (range.first + range.count > blocks.size() || range.from != places.starts[range.first]
                || range.to != places.starts[range.first + range.count])
                differs("blocksAround: not whole blocks", offset);
            if (range.from > offset || range.to < offset + erased)
                differs("blocksAround: short of the edit", offset);
            if (offset > 0 && places.blockAt(offset - 1) < range.first)
                differs("blocksAround: without the byte before", offset);
            if (offset + erased < whole.size && places.blockAt(offset + erased) >= range.first + range.count)
                differs("blocksAround: without the byte after", offset);
            const std::vector<Stretch> newKinds = kindsOf(input);
            std::vector<Stretch> replacement;
            const std::size_t newCount = input.number(1) % 8;
            for (std::size_t i = 0; i < newCount; ++i)
                replacement.push_back(newKinds[i % newKinds.size()]);
            index.replace(index.prepare(range, replacement));
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(range.first),
                blocks.begin() + static_cast<std::ptrdiff_t>(range.first + range.count));
            blocks.insert(
                blocks.begin() + static_cast<std::ptrdiff_t>(range.first), replacement.begin(), replacement.end());
        }
        }
    }
    return 0;
}
