// Fuzzes the passes over buffers, in memory, with every set of kernels this
// processor runs, against the plain references of fuzz_reference.h. The
// input: a byte that chooses the kernel set (its value modulo the number of
// sets, best first); a byte whose low four bits say how many points split the
// text (two bytes each), and whose bit 4 gives the load a largest size (two
// bytes more); then the text.
//
// Fed in the parts the split makes, each in a buffer of its own exact size so
// that the sanitizer sees any read past it: the line break normaliser, the
// massage rule, the UTF-8 validator and decoder, the break finders, the index
// builder and its index, the load pass and the list it makes, and the massage
// pass over that list.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_reference.h"
#include "massage/errors.h"
#include "massage/kernels/kernels.h"
#include "massage/passes/massage_pass.h"
#include "massage/rules/break_scan.h"
#include "massage/rules/line_breaks.h"
#include "massage/rules/massage_rule.h"
#include "massage/rules/utf8.h"
#include "massage/text/index_builder.h"
#include "massage/text/line_index.h"
#include "massage/text/line_list.h"
#include "massage/text/load_pass.h"

namespace {

using massage::KernelLevel;
using plain::differs;

constexpr std::size_t kLargest = std::size_t { 1 } << 30;

/// A copy of bytes in memory of exactly its size, so that reading past it is a fault.
class ExactCopy {
public:
    explicit ExactCopy(std::string_view bytes)
        : data_(new char[bytes.size()])
        , size_(bytes.size())
    {
        if (size_ > 0)
            std::memcpy(data_.get(), bytes.data(), size_);
    }
    std::string_view view() const { return { data_.get(), size_ }; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_;
};

bool sameSummary(const massage::Stretch& s, const plain::Summary& p)
{
    return s.size == p.size && s.breaks == p.breaks && s.head == p.head && s.tail == p.tail && s.inner == p.inner;
}

void checkNormaliser(const std::vector<std::string_view>& parts, const std::string& expected)
{
    massage::LineBreakNormaliser normaliser;
    std::string got;
    for (const std::string_view part : parts) {
        std::unique_ptr<char[]> out(new char[massage::LineBreakNormaliser::room(part.size())]);
        got.append(out.get(), normaliser.normalise(part, out.get()));
    }
    if (got != expected)
        differs("normalised text", got.size());
}

void checkMassage(const std::vector<std::string_view>& parts)
{
    std::string line;
    for (const std::string_view part : parts) {
        const std::string expected = plain::massaged(part);
        std::unique_ptr<char[]> out(new char[massage::massageRoom(part.size())]);
        const std::size_t length = massage::massageInto(part, out.get());
        if (std::string_view(out.get(), length) != expected)
            differs("massaged part", length);
        massage::massageLine(part, line);
        if (line != expected)
            differs("massaged line", line.size());
    }
}

void checkUtf8(const std::vector<std::string_view>& parts, const std::string& text)
{
    massage::Utf8Validator validator;
    for (const std::string_view part : parts)
        validator.feed(part);
    if (validator.valid() != plain::isUtf8(text))
        differs("UTF-8 decision", text.size());
    // Every position of a short text; of a long one, the first and last few
    // hundred and those around the split points.
    const auto decodeAt = [&](std::size_t at) {
        const massage::CodePoint got = massage::decodeUtf8(text, at);
        const plain::Decoded expected = plain::decode(text, at);
        if (got.valid != expected.valid || got.length != expected.length || got.code != expected.code)
            differs("decoded character", at);
    };
    std::size_t at = 0;
    for (; at < text.size() && at < 512; ++at)
        decodeAt(at);
    for (at = std::max(at, text.size() > 512 ? text.size() - 512 : 0); at < text.size(); ++at)
        decodeAt(at);
    std::size_t partStart = 0;
    for (const std::string_view part : parts) {
        for (std::size_t i = partStart >= 4 ? partStart - 4 : 0; i < partStart + 4 && i < text.size(); ++i)
            decodeAt(i);
        partStart += part.size();
    }
}

void checkBreakScan(const std::vector<std::string_view>& parts, const std::string& text)
{
    std::vector<std::size_t> starts;
    plain::lineStarts(text, starts);
    const std::size_t breaks = starts.size() - 1;
    if (massage::countBreaks(text) != breaks)
        differs("countBreaks", massage::countBreaks(text));
    for (const std::size_t k : { std::size_t { 0 }, breaks / 2, breaks - 1, breaks / 3 }) {
        if (k < breaks && massage::findBreak(text, k) != starts[k + 1] - 2)
            differs("findBreak", k);
    }
    // The bits, part by part: each must be the LF of a break.
    bool afterCr = false;
    std::size_t position = 0;
    std::size_t found = 0;
    std::uint64_t bits[massage::kBreakBitsWords];
    for (const std::string_view part : parts) {
        std::string_view rest = part;
        while (!rest.empty()) {
            const std::size_t scanned = massage::findBreakBits(rest, bits, afterCr);
            if (scanned == 0 || scanned > rest.size())
                differs("findBreakBits' bytes scanned", scanned);
            for (std::size_t w = 0; w * 64 < scanned; ++w) {
                for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
                    const std::size_t lf = position + w * 64 + static_cast<std::size_t>(__builtin_ctzll(word));
                    ++found;
                    if (found > breaks || starts[found] != lf + 1)
                        differs("findBreakBits", lf);
                }
            }
            position += scanned;
            rest.remove_prefix(scanned);
        }
    }
    if (found != breaks)
        differs("findBreakBits' count", found);
}

void checkIndex(const massage::LineIndex& index, const std::vector<massage::Stretch>& blocks, const std::string& text)
{
    // The blocks cover the text in order, never part a CR from its LF, and each sums up its bytes.
    std::size_t offset = 0;
    std::vector<std::size_t> blockStarts;
    std::vector<std::size_t> breaksBefore;
    std::size_t breaks = 0;
    for (const massage::Stretch& block : blocks) {
        if (block.size == 0 || block.size > text.size() - offset)
            differs("block size", offset);
        if (offset > 0 && text[offset - 1] == '\r' && text[offset] == '\n')
            differs("block parts a break", offset);
        if (!sameSummary(block, plain::summaryOf(std::string_view(text).substr(offset, block.size))))
            differs("block summary", offset);
        blockStarts.push_back(offset);
        breaksBefore.push_back(breaks);
        offset += block.size;
        breaks += block.breaks;
    }
    if (offset != text.size())
        differs("blocks' bytes", offset);
    if (!sameSummary(index.whole(), plain::summaryOf(text)))
        differs("index summary", text.size());
    if (index.whole().longestLine() != [&] {
            std::vector<std::size_t> starts;
            plain::lineStarts(text, starts);
            std::size_t longest = 0;
            for (std::size_t i = 0; i < starts.size(); ++i)
                longest = std::max(longest, plain::lineEnd(starts, i, text.size()) - starts[i]);
            return longest;
        }())
        differs("longest line", index.whole().longestLine());
    const auto expectBlock = [&](const massage::LineIndex::Block& got, std::size_t n, const char* what) {
        if (got.offset != blockStarts[n] || got.size != blocks[n].size || got.breaksBefore != breaksBefore[n])
            differs(what, n);
    };
    for (std::size_t n = 0; n < blocks.size(); n += 1 + n / 4) {
        expectBlock(index.blockAt(blockStarts[n]), n, "blockAt its start");
        expectBlock(index.blockAt(blockStarts[n] + blocks[n].size - 1), n, "blockAt its end");
        if (blocks[n].breaks > 0) {
            expectBlock(index.blockWithBreak(breaksBefore[n]), n, "blockWithBreak, first");
            expectBlock(index.blockWithBreak(breaksBefore[n] + blocks[n].breaks - 1), n, "blockWithBreak, last");
        }
    }
}

void checkList(const massage::LineList& list, const std::string& text)
{
    if (list.text() != text)
        differs("list text", list.size());
    std::vector<std::size_t> starts;
    plain::lineStarts(text, starts);
    const std::size_t n = starts.size();
    if (list.shownLineCount() != n)
        differs("shownLineCount", list.shownLineCount());
    if (list.count() != (starts.back() == text.size() ? n - 1 : n))
        differs("count", list.count());
    // Every line of a short text; of a longer one, a spread.
    for (std::size_t i = 0; i < n; i += n <= 256 ? 1 : 1 + i / 8 + (i * 7919) % 5) {
        const std::size_t end = plain::lineEnd(starts, i, text.size());
        if (list.lineStart(i) != starts[i])
            differs("lineStart", i);
        if (list.lineEnd(i) != end)
            differs("lineEnd", i);
        if (list.lineAt(starts[i]) != i || list.lineAt(end) != i || (i + 1 < n && list.lineAt(end + 1) != i))
            differs("lineAt", i);
        if (i < 64 && list.line(i) != text.substr(starts[i], end - starts[i]))
            differs("line", i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const std::vector<KernelLevel> kLevels = massage::kernelLevels();
    massage::useKernels(kLevels[data[0] % kLevels.size()]);
    const std::size_t splits = data[1] & 15;
    const bool bounded = data[1] & 16;
    std::size_t at = 2;
    const auto number = [&] {
        std::size_t value = 0;
        for (int i = 0; i < 2 && at < size; ++i)
            value = value << 8 | data[at++];
        return value;
    };
    std::vector<std::size_t> points;
    for (std::size_t i = 0; i < splits; ++i)
        points.push_back(number());
    const std::size_t bound = bounded ? number() : 0;
    const std::size_t length = size - std::min(at, size);
    // Texts stay in memory, below the store's memfd (copy_run and line_list
    // reach that): one large text costs as much as hundreds of small ones,
    // and the fuzzer keeps the large ones it finds.
    const std::size_t times = 1;
    std::string text;
    text.reserve(length * times);
    for (std::size_t i = 0; i < times && at < size; ++i)
        text.append(reinterpret_cast<const char*>(data + at), size - at);
    // Split points anywhere; scaled up where the text was repeated, so that
    // they reach all of it.
    for (std::size_t& point : points)
        point = text.empty() ? 0 : point * times % (text.size() + 1);
    std::sort(points.begin(), points.end());
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (const std::size_t point : points) {
        parts.push_back(std::string_view(text).substr(from, point - from));
        from = point;
    }
    parts.push_back(std::string_view(text).substr(from));
    // Each part in memory of its own exact size, shared by every check below.
    std::vector<ExactCopy> copies;
    for (const std::string_view part : parts)
        copies.emplace_back(part);
    parts.clear();
    for (const ExactCopy& copy : copies)
        parts.push_back(copy.view());

    const std::string normalised = plain::normalised(text);
    checkNormaliser(parts, normalised);
    if (massage::normaliseLineBreaks(text) != normalised)
        differs("normaliseLineBreaks", 0);
    checkMassage(parts);
    checkUtf8(parts, text);
    checkBreakScan(parts, text);

    // The same split over the normalised text, for the index builder.
    std::vector<std::string_view> normalisedParts;
    from = 0;
    for (const std::size_t point : points) {
        const std::size_t scaled = text.empty() ? 0 : point * normalised.size() / text.size();
        normalisedParts.push_back(std::string_view(normalised).substr(from, scaled - from));
        from = scaled;
    }
    normalisedParts.push_back(std::string_view(normalised).substr(from));
    std::vector<ExactCopy> normalisedCopies;
    for (const std::string_view part : normalisedParts)
        normalisedCopies.emplace_back(part);
    normalisedParts.clear();
    for (const ExactCopy& copy : normalisedCopies)
        normalisedParts.push_back(copy.view());
    checkBreakScan(normalisedParts, normalised);
    massage::IndexBuilder builder;
    if (bounded)
        builder.reserve(bound);
    for (const std::string_view part : normalisedParts)
        builder.feed(part);
    const std::vector<massage::Stretch> blocks = builder.finish();
    checkIndex(massage::LineIndex(blocks), blocks, normalised);

    // The load pass, fed the parts, with a largest size where one was given.
    const std::size_t maxTextSize = bounded ? bound * times : kLargest;
    massage::LoadPass pass(maxTextSize, bounded ? 0 : text.size());
    try {
        for (const std::string_view part : parts)
            pass.feed(part);
        if (normalised.size() > maxTextSize)
            differs("load past its largest size", normalised.size());
    } catch (const massage::ETextExceedsCapacity&) {
        if (normalised.size() <= maxTextSize)
            differs("load refused within its largest size", normalised.size());
        return 0;
    }
    if (pass.size() != normalised.size())
        differs("load pass size", pass.size());
    massage::IndexedText loaded = pass.finish();
    if (loaded.store.bytes() != normalised)
        differs("loaded text", loaded.store.size());
    if (loaded.utf8 != plain::isUtf8(normalised))
        differs("loaded UTF-8 decision", 0);
    if (!sameSummary(loaded.index.whole(), plain::summaryOf(normalised)))
        differs("loaded index", 0);
    massage::LineList list(kLargest);
    list.setText(std::move(loaded));
    checkList(list, normalised);

    // The massage pass over the list, with a largest size where one was given.
    const std::string expected = plain::massagedLines(normalised);
    massage::MassagedText massaged;
    try {
        massaged = massage::massagedFormOf(list, maxTextSize);
        if (expected.size() > maxTextSize)
            differs("massage past its largest size", expected.size());
    } catch (const massage::EInvalidOperation&) {
        if (expected.size() <= maxTextSize)
            differs("massage refused within its largest size", expected.size());
        return 0;
    }
    if (massaged.utf8 != list.isUtf8())
        differs("massaged UTF-8 decision", 0);
    if (!sameSummary(massaged.index.whole(), plain::summaryOf(expected)))
        differs("massaged index", 0);
    massage::LineList destination(kLargest);
    destination.setText(std::move(massaged));
    if (destination.text() != expected)
        differs("massaged text", destination.size());
    return 0;
}
