#include "platform/reading/reader_offsets.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "platform/reading/shown_text.h"

namespace memo {

namespace {

using massage::LineList;

// An edit changes how the bytes this near it are read: a sequence or a
// break may now start or end across its edges. Checkpoints this near it go.
constexpr std::size_t kEditReach = 8;
// Behind an edit, the checkpoints move by what a count of the bytes between
// them and the last one ahead of it finds; past this many spacings (a large
// paste) they go instead, to be made again when a reader gets there.
constexpr std::size_t kLongestRecount = 4;
// A text shorter than this many spacings is counted as the reader asks:
// a thread would cost more than the count.
constexpr std::size_t kCountedAhead = 16;

/// Counts the characters of lines from byte from, a character start, until
/// byte to (or the text's end) is reached or a character would take the
/// count past limit; reads at most spacing bytes at a time.
ReaderCount countFrom(const LineList& lines, std::size_t from, std::size_t to, std::size_t limit, std::size_t spacing)
{
    to = std::min(to, lines.size());
    std::string buffer;
    ReaderCount counted { 0, 0 };
    while (from + counted.bytes < to && counted.units < limit) {
        const std::size_t at = from + counted.bytes;
        const std::size_t length = std::min(spacing, to - at);
        const std::string_view bytes = lines.bytes(at, std::min(length + kLookAhead, lines.size() - at), buffer);
        const ReaderCount part = countReaderUnits(bytes, length, limit - counted.units);
        if (part.bytes == 0)
            break;
        counted.bytes += part.bytes;
        counted.units += part.units;
    }
    return counted;
}

/// In a Latin-1 text every byte is one unit and every break, two bytes, one.
std::size_t latin1OffsetOf(const LineList& lines, std::size_t byte)
{
    return byte - lines.lineAt(byte);
}

std::size_t latin1ByteAt(const LineList& lines, std::size_t offset)
{
    // The last line whose start, less the breaks before it, is at or before offset.
    std::size_t first = 0;
    std::size_t last = lines.shownLineCount() - 1;
    while (first < last) {
        const std::size_t middle = first + (last - first + 1) / 2;
        if (lines.lineStart(middle) - middle <= offset)
            first = middle;
        else
            last = middle - 1;
    }
    return offset >= lines.size() ? lines.size() : std::min(offset + first, lines.size());
}

} // namespace

std::size_t ReaderOffsets::unitsBetween(const LineList& lines, std::size_t from, std::size_t to) const
{
    return countFrom(lines, from, to, std::numeric_limits<std::size_t>::max(), spacing_).units;
}

void ReaderOffsets::follow(std::uint64_t version)
{
    if (version_ == version)
        return;
    count_.reset();
    version_ = version;
    checkpoints_.assign(1, { 0, 0 });
}

void ReaderOffsets::textSet(const LineList& lines, std::uint64_t version)
{
    follow(version);
    if (lines.isUtf8() && !count_ && lines.baseLead().length > kCountedAhead * spacing_)
        count_ = std::make_unique<BaseCount>(lines, spacing_);
}

void ReaderOffsets::textChanging()
{
    count_.reset();
    version_.reset();
}

template <class Done> void ReaderOffsets::extend(const LineList& lines, Done&& done)
{
    while (checkpoints_.back().byte < lines.size() && !done(checkpoints_.back())) {
        const Checkpoint last = checkpoints_.back();
        const ReaderCount counted
            = countFrom(lines, last.byte, last.byte + spacing_, std::numeric_limits<std::size_t>::max(), spacing_);
        checkpoints_.push_back({ last.byte + counted.bytes, last.offset + counted.units });
    }
}

const ReaderOffsets::Checkpoint& ReaderOffsets::checkpointBefore(std::size_t byte) const
{
    const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), byte,
        [](std::size_t value, const Checkpoint& checkpoint) { return value < checkpoint.byte; });
    return *std::prev(after);
}

std::size_t ReaderOffsets::offsetOf(const LineList& lines, std::uint64_t version, std::size_t byte)
{
    if (!lines.isUtf8())
        return latin1OffsetOf(lines, byte);
    follow(version);
    if (count_)
        count_->takeUntilByte(checkpoints_, byte);
    extend(lines, [byte](const Checkpoint& last) { return last.byte >= byte; });
    const Checkpoint& from = checkpointBefore(byte);
    return from.offset + unitsBetween(lines, from.byte, byte);
}

std::size_t ReaderOffsets::byteAt(const LineList& lines, std::uint64_t version, std::size_t offset)
{
    if (!lines.isUtf8())
        return latin1ByteAt(lines, offset);
    follow(version);
    if (count_)
        count_->takeUntilOffset(checkpoints_, offset);
    extend(lines, [offset](const Checkpoint& last) { return last.offset > offset; });
    const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
        [](std::size_t value, const Checkpoint& checkpoint) { return value < checkpoint.offset; });
    const Checkpoint& from = *std::prev(after);
    return from.byte + countFrom(lines, from.byte, lines.size(), offset - from.offset, spacing_).bytes;
}

void ReaderOffsets::edited(const LineList& lines, std::uint64_t before, std::uint64_t after, std::size_t offset,
    std::size_t erased, std::size_t inserted)
{
    if (version_ != before || !lines.isUtf8()) {
        follow(after);
        return;
    }
    if (count_) {
        // What is counted past the edit is of the text before it: it moves as the rest does.
        count_->takeMade(checkpoints_);
        count_.reset();
    }
    version_ = after;
    const auto ahead = std::upper_bound(checkpoints_.begin() + 1, checkpoints_.end(), offset,
        [](std::size_t value, const Checkpoint& checkpoint) { return value < checkpoint.byte + kEditReach; });
    const auto behind = std::lower_bound(ahead, checkpoints_.end(), offset + erased + kEditReach,
        [](const Checkpoint& checkpoint, std::size_t value) { return checkpoint.byte < value; });
    const Checkpoint last = *std::prev(ahead);
    if (behind == checkpoints_.end() || behind->byte - erased + inserted - last.byte > kLongestRecount * spacing_) {
        checkpoints_.erase(ahead, checkpoints_.end());
        return;
    }
    // Bytes behind the edit are read as they were: its first checkpoint
    // still starts a character and a count reaches it.
    const std::size_t moved = behind->byte - erased + inserted;
    const std::size_t movedOffset = last.offset + unitsBetween(lines, last.byte, moved);
    const std::size_t shiftFrom = behind->offset;
    const std::size_t shiftFromByte = behind->byte;
    for (auto checkpoint = behind; checkpoint != checkpoints_.end(); ++checkpoint) {
        checkpoint->byte = checkpoint->byte - shiftFromByte + moved;
        checkpoint->offset = checkpoint->offset - shiftFrom + movedOffset;
    }
    checkpoints_.erase(ahead, behind);
}

} // namespace memo
