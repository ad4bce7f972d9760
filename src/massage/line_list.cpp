#include "massage/line_list.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "massage/errors.h"
#include "massage/huge_pages.h"
#include "massage/line_breaks.h"
#include "massage/text_file.h"
#include "massage/utf8_validator.h"

namespace massage {

namespace {

// One checkpoint every 8 KiB of text: finding a piece scans at most that far
// from the nearest one, and the index costs well under 1% of the text.
constexpr std::size_t kCheckpointSpacing = 8192;

} // namespace

std::size_t LineList::defaultMaxTextSize()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::size_t { 1 } << 30;
    return static_cast<std::size_t>(pages) / 8 * 3 * static_cast<std::size_t>(pageSize);
}

LineList::LineList(std::size_t maxTextSize)
    : maxTextSize_(maxTextSize)
{
    replaceText(std::string());
}

std::size_t LineList::count() const
{
    return breaks_ + (lastPieceStart_ < text_.size() ? 1 : 0);
}

std::size_t LineList::pieceEnd(std::size_t start) const
{
    const char* const begin = text_.data();
    const char* p = begin + start;
    const char* const end = begin + text_.size();
    while (p < end) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!lf)
            break;
        if (lf > begin + start && lf[-1] == '\r')
            return static_cast<std::size_t>(lf - 1 - begin);
        p = lf + 1;
    }
    return text_.size();
}

std::size_t LineList::lineStart(std::size_t i) const
{
    if (cursor_.piece == i)
        return cursor_.offset; // reading in order: no search at all
    // The last checkpoint at or before piece i.
    auto cp = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), i,
        [](std::size_t piece, const Checkpoint& c) { return piece < c.piece; });
    --cp;
    Cursor at { cp->piece, cp->offset };
    if (cursor_.piece <= i && cursor_.piece > at.piece)
        at = cursor_;
    while (at.piece < i) {
        at.offset = pieceEnd(at.offset) + 2;
        ++at.piece;
    }
    cursor_ = at;
    return at.offset;
}

std::string_view LineList::line(std::size_t i) const
{
    const std::size_t start = lineStart(i);
    const std::size_t end = pieceEnd(start);
    if (i + 1 < lineCount())
        cursor_ = { i + 1, end + 2 }; // reading in order: the next piece is found at once
    return std::string_view(text_).substr(start, end - start);
}

std::size_t LineList::lineEnd(std::size_t i) const
{
    return i + 1 < lineCount() ? lineStart(i + 1) - 2 : text_.size();
}

std::string_view LineList::bytes(std::size_t offset, std::size_t length, std::string&) const
{
    return std::string_view(text_).substr(offset, length);
}

std::size_t LineList::lineAt(std::size_t offset) const
{
    auto cp = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
        [](std::size_t at, const Checkpoint& c) { return at < c.offset; });
    --cp;
    Cursor at { cp->piece, cp->offset };
    if (cursor_.offset <= offset && cursor_.offset > at.offset)
        at = cursor_;
    for (;;) {
        const std::size_t next = pieceEnd(at.offset) + 2;
        if (next > offset || next > text_.size())
            break;
        at = { at.piece + 1, next };
    }
    cursor_ = at;
    return at.piece;
}

void LineList::loadFromFile(const std::string& path, const Progress& progress)
{
    replaceText(readTextFile(path, maxTextSize_, progress));
}

void LineList::saveToFile(const std::string& path, const Progress& progress) const
{
    writeTextFileSafely(path, text_, progress);
}

void LineList::setText(std::string_view text)
{
    std::string normalised;
    try {
        normalised = normaliseLineBreaks(text);
    } catch (const std::bad_alloc&) {
        throw EInvalidOperation(kTextExceedsMemoCapacity);
    }
    if (normalised.size() > maxTextSize_)
        throw EInvalidOperation(kTextExceedsMemoCapacity);
    replaceText(std::move(normalised));
}

void LineList::clear()
{
    // Let the memory of a large text go rather than keep it as capacity.
    replaceText(std::string());
}

void LineList::reserve(std::size_t bytes)
{
    try {
        text_.reserve(std::min(bytes, maxTextSize_));
        adviseHugePages(text_);
    } catch (const std::bad_alloc&) {
        // Only a hint: appending still works, or fails with its own message.
    }
}

void LineList::ensureRoomFor(std::size_t extraBytes)
{
    if (extraBytes > maxTextSize_ - text_.size())
        throw EInvalidOperation(kTextExceedsMemoCapacity);
    const std::size_t needed = text_.size() + extraBytes;
    if (needed <= text_.capacity())
        return;
    try {
        // Grow by doubling, as append would, but before anything changes, so
        // that a failure leaves the text whole.
        text_.reserve(std::min(std::max(needed, 2 * text_.capacity()), maxTextSize_));
        adviseHugePages(text_);
    } catch (const std::bad_alloc&) {
        throw EInvalidOperation(kTextExceedsMemoCapacity);
    }
}

bool LineList::pointsIntoText(std::string_view bytes) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(text_.data());
    return at >= begin && at <= begin + text_.capacity();
}

void LineList::append(std::string_view line)
{
    if (pointsIntoText(line)) {
        // Making room may move the text, and line with it: take a copy first.
        append(std::string(line));
        return;
    }
    ensureRoomFor(line.size() + 2);
    // Without an LF the line cannot hold a break, nor make one with a CR that
    // ends the last piece: the only new break is the one added here.
    const bool unbroken = line.empty() || !std::memchr(line.data(), '\n', line.size());
    text_.append(line);
    text_ += "\r\n";
    cursor_ = { 0, 0 };
    if (unbroken) {
        endLastPiece();
    } else {
        // Only the last piece grows and new pieces follow it: index just those.
        indexFrom(lastPieceStart_, breaks_, std::string::npos);
    }
    changed();
}

void LineList::endLastPiece()
{
    // What indexFrom finds from the last piece's start when the text's only
    // break after it is the CR LF at the very end, without searching for it.
    const std::size_t length = text_.size() - 2 - lastPieceStart_;
    checkpoints_.back().longest = std::max(checkpoints_.back().longest, length);
    longest_ = std::max(longest_, length);
    ++breaks_;
    lastPieceStart_ = text_.size();
    if (lastPieceStart_ - checkpoints_.back().offset >= kCheckpointSpacing)
        checkpoints_.push_back({ lastPieceStart_, breaks_, 0 });
}

void LineList::insert(std::size_t offset, std::string_view bytes)
{
    if (pointsIntoText(bytes)) {
        insert(offset, std::string(bytes));
        return;
    }
    offset = std::min(offset, text_.size());
    ensureRoomFor(bytes.size());
    const Edit edit = beginEdit(offset, 0, bytes.size());
    text_.insert(offset, bytes);
    endEdit(edit);
}

void LineList::erase(std::size_t offset, std::size_t length)
{
    offset = std::min(offset, text_.size());
    length = std::min(length, text_.size() - offset);
    const Edit edit = beginEdit(offset, length, 0);
    text_.erase(offset, length);
    endEdit(edit);
}

LineList::Edit LineList::beginEdit(std::size_t offset, std::size_t erased, std::size_t inserted)
{
    // Piece starts up to the edit keep their place and number. Those whose
    // break lies wholly after the erased bytes keep theirs too, shifted; only
    // the stretch between is indexed again.
    Edit edit;
    edit.shift = static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(erased);
    edit.from = checkpointAtOrBefore(offset);
    const auto kept = std::lower_bound(checkpoints_.begin() + static_cast<std::ptrdiff_t>(edit.from) + 1,
        checkpoints_.end(), offset + erased + 2, [](const Checkpoint& c, std::size_t at) { return c.offset < at; });
    edit.kept.assign(kept, checkpoints_.end());
    edit.oldBreaks = breaks_;
    edit.oldLastPieceStart = lastPieceStart_;
    return edit;
}

void LineList::endEdit(const Edit& edit)
{
    checkpoints_.resize(edit.from + 1);
    checkpoints_.back().longest = 0;
    cursor_ = { 0, 0 };
    const Checkpoint from = checkpoints_.back();
    const std::size_t stopAt = edit.kept.empty() ? std::string::npos : shifted(edit.kept.front().offset, edit.shift);
    const std::size_t pieceAtStop = indexFrom(from.offset, from.piece, stopAt);
    if (!edit.kept.empty()) {
        const std::ptrdiff_t pieceShift
            = static_cast<std::ptrdiff_t>(pieceAtStop) - static_cast<std::ptrdiff_t>(edit.kept.front().piece);
        for (Checkpoint c : edit.kept) {
            c.offset = shifted(c.offset, edit.shift);
            c.piece = shifted(c.piece, pieceShift);
            checkpoints_.push_back(c);
        }
        breaks_ = shifted(edit.oldBreaks, pieceShift);
        lastPieceStart_ = shifted(edit.oldLastPieceStart, edit.shift);
    }
    longest_ = 0;
    for (const Checkpoint& c : checkpoints_)
        longest_ = std::max(longest_, c.longest);
    changed();
}

std::size_t LineList::checkpointAtOrBefore(std::size_t offset) const
{
    const auto cp = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
        [](std::size_t at, const Checkpoint& c) { return at < c.offset; });
    return static_cast<std::size_t>(cp - checkpoints_.begin()) - 1;
}

std::size_t LineList::indexFrom(std::size_t pieceStart, std::size_t piece, std::size_t stopAt)
{
    // Walks the breaks from a known piece start; the last checkpoint is the
    // block the walk is in, and a new one starts once it lies far enough back.
    std::size_t start = pieceStart;
    for (;;) {
        if (start == stopAt)
            return piece;
        const std::size_t stop = pieceEnd(start);
        Checkpoint& block = checkpoints_.back();
        block.longest = std::max(block.longest, stop - start);
        longest_ = std::max(longest_, stop - start);
        if (stop == text_.size()) {
            breaks_ = piece;
            lastPieceStart_ = start;
            return piece;
        }
        start = stop + 2;
        ++piece;
        if (start != stopAt && start - checkpoints_.back().offset >= kCheckpointSpacing)
            checkpoints_.push_back({ start, piece, 0 });
    }
}

void LineList::replaceText(std::string&& text)
{
    text_ = std::move(text);
    utf8_ = isValidUtf8(text_);
    checkpoints_.assign(1, Checkpoint { 0, 0, 0 });
    longest_ = 0;
    cursor_ = { 0, 0 };
    indexFrom(0, 0, std::string::npos);
    changed();
}

void LineList::changed()
{
    if (listener_)
        listener_();
}

} // namespace massage
