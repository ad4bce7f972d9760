#include "massage/text/line_list.h"

#include <algorithm>

#include "massage/errors.h"
#include "massage/rules/break_scan.h"
#include "massage/system/available_memory.h"
#include "massage/text/index_builder.h"
#include "massage/text/load_pass.h"
#include "massage/text_budget.h"

namespace massage {

namespace {

// Edits adding less than this are not worth a look at the system's memory.
constexpr std::size_t kSmallEdit = std::size_t { 1 } << 20;

/// The largest text to take when the system can give available bytes.
///
/// A copy run holds its source once: the destination is the massaged form of
/// the same store, made as it is read, and the save streams it through
/// buffers of a few MiB. What a run holds beside the source is about 1.3% of
/// it: two indexes of 40 bytes for each 8 KiB block (0.5% each), the
/// massaged form's map of 8 bytes for each 4 KiB (0.2%), and the file's page
/// cache, which the system takes back as it needs. An eighth of what is
/// available is kept back for that and for the rest of the desktop, so that
/// a text at the limit never drives the machine into swapping. A second run
/// starts with the first one's store taken out of what is available; the run
/// lets it go first where the new text needs its room (see loadSource).
std::size_t largestTextFor(std::size_t available)
{
    return available - available / 8;
}

} // namespace

LineList::LineList(std::size_t maxTextSize)
    : fixedMaxTextSize_(maxTextSize)
{
}

std::size_t LineList::maxTextSize() const
{
    return fixedMaxTextSize_ ? *fixedMaxTextSize_ : largestTextFor(availableMemory());
}

std::size_t LineList::maxTextSizeWith(std::size_t freed) const
{
    return fixedMaxTextSize_ ? *fixedMaxTextSize_ : largestTextFor(availableMemory() + freed);
}

TextBudget LineList::roomToGrow(std::size_t kept, std::size_t added) const
{
    if (fixedMaxTextSize_) {
        TextBudget room(*fixedMaxTextSize_);
        room.take(kept);
        return room;
    }
    // A text loaded while memory allowed may be edited however memory has
    // changed since; only what is added must still fit.
    return TextBudget(added < kSmallEdit ? added : largestTextFor(availableMemory()));
}

std::string LineList::text() const
{
    std::string whole;
    whole.reserve(size());
    forEachSpan([&](const PieceTable::Span& span) { whole.append(span.bytes); });
    return whole;
}

std::size_t LineList::count() const
{
    const Stretch& whole = index_.whole();
    return whole.breaks + (whole.tail > 0 ? 1 : 0);
}

std::size_t LineList::breakAt(std::size_t k) const
{
    const LineIndex::Block block = index_.blockWithBreak(k);
    std::string buffer;
    const std::string_view bytes = text_.bytes(block.offset, block.size, buffer);
    // No block parts a CR from its LF, so the breaks counted here are the block's own.
    return block.offset + findBreak(bytes, k - block.breaksBefore);
}

std::size_t LineList::lineStart(std::size_t i) const
{
    return i == 0 ? 0 : breakAt(i - 1) + 2;
}

std::size_t LineList::lineEnd(std::size_t i) const
{
    return i + 1 < shownLineCount() ? breakAt(i) : size();
}

std::string LineList::line(std::size_t i) const
{
    const std::size_t start = lineStart(i);
    std::string buffer;
    return std::string(bytes(start, lineEnd(i) - start, buffer));
}

std::size_t LineList::lineAt(std::size_t offset) const
{
    if (offset >= size())
        return shownLineCount() - 1;
    const LineIndex::Block block = index_.blockAt(offset);
    std::string buffer;
    const std::string_view bytes = text_.bytes(block.offset, offset - block.offset, buffer);
    // The breaks wholly before offset: an offset at a CR or an LF belongs to the line the break ends.
    return block.breaksBefore + countBreaks(bytes);
}

void LineList::setText(std::string_view text)
{
    LoadPass pass(maxTextSize(), text.size());
    pass.feed(text);
    setText(pass.finish());
}

void LineList::setText(IndexedText&& text)
{
    // A pass took its bytes from the budget it was given as it made them.
    if (fixedMaxTextSize_)
        TextBudget(*fixedMaxTextSize_).take(text.store.size());
    text_ = withinCapacity([&] { return PieceTable(std::make_shared<const TextStore>(std::move(text.store))); });
    index_ = std::move(text.index);
    utf8_ = text.utf8;
    changed();
}

void LineList::setText(MassagedText&& text)
{
    if (fixedMaxTextSize_)
        TextBudget(*fixedMaxTextSize_).take(text.form.size() + text.finalBreak.size());
    text_ = withinCapacity([&] {
        PieceTable table(std::move(text.form));
        table.insert(table.size(), text.finalBreak);
        return table;
    });
    index_ = std::move(text.index);
    utf8_ = text.utf8;
    changed();
}

std::shared_ptr<const TextStore> LineList::wholeStore() const
{
    return !text_.isMassaged() && text_.isUnedited() ? text_.sharedStore() : nullptr;
}

LineList::BaseLead LineList::baseLead() const
{
    const std::size_t length = text_.baseLead();
    if (length == 0)
        return { nullptr, false, 0 };
    return { text_.isMassaged() ? text_.massagedSource() : text_.sharedStore(), text_.isMassaged(), length };
}

void LineList::clear()
{
    text_ = PieceTable();
    index_ = LineIndex();
    utf8_ = true;
    changed();
}

void LineList::append(std::string_view line)
{
    std::string withBreak;
    withinCapacity([&] { withBreak.reserve(line.size() + 2); });
    withBreak.append(line);
    withBreak += "\r\n";
    insert(size(), withBreak);
}

void LineList::insert(std::size_t offset, std::string_view bytes)
{
    replace(offset, 0, bytes);
}

void LineList::erase(std::size_t offset, std::size_t length)
{
    replace(offset, length, {});
}

void LineList::replace(std::size_t offset, std::size_t length, std::string_view bytes)
{
    offset = std::min(offset, size());
    length = std::min(length, size() - offset);
    if (length == 0 && bytes.empty())
        return;
    if (!bytes.empty())
        roomToGrow(size() - length, bytes.size()).take(bytes.size());
    edit(offset, length, bytes);
}

void LineList::edit(std::size_t offset, std::size_t erased, std::string_view inserted)
{
    // The blocks around the edit are summed again from the bytes they will
    // hold, and everything that can fail is done before the text changes.
    withinCapacity([&] {
        const LineIndex::Range range = index_.blocksAround(offset, erased);
        IndexBuilder builder;
        std::string buffer;
        builder.feed(text_.bytes(range.from, offset - range.from, buffer));
        builder.feed(inserted);
        builder.feed(text_.bytes(offset + erased, range.to - offset - erased, buffer));
        LineIndex::Replacement replacement = index_.prepare(range, builder.finish());
        text_.replace(offset, erased, inserted);
        index_.replace(std::move(replacement));
    });
    changed();
}

void LineList::changed()
{
    if (listener_)
        listener_();
}

} // namespace massage
