#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "massage/text/line_list.h"
#include "platform/reading/base_count.h"
#include "platform/reading/reader_count.h"

namespace memo {

/// Where the offsets of a screen reader meet the bytes of a text. A reader
/// counts UTF-16 units of the text it reads (readerText: each break one
/// "\n"). In a Latin-1 text an offset follows from the line index (a byte,
/// less the breaks before it). In a UTF-8 text it is counted from the nearest
/// checkpoint at or before it: a byte and the offset there, one about every
/// spacing bytes, made when first passed and kept for one version of the
/// text. An edit the view makes keeps the checkpoints ahead of it and moves
/// those behind it; any other change lets them all go. So a reader that asks
/// about the same part of a large text again, or about a place just typed
/// at, costs a count of at most that many bytes. The checkpoints of a large
/// new text are counted on a thread of their own from when it is set
/// (BaseCount): the first question about its far end waits for what is left
/// of that count, if anything, rather than reading the text up to there.
class ReaderOffsets {
public:
    /// Bytes between two checkpoints in the view.
    static constexpr std::size_t kSpacing = 64 * 1024;

    /// Offsets with a checkpoint about every spacing bytes (> 0).
    explicit ReaderOffsets(std::size_t spacing = kSpacing)
        : spacing_(spacing)
    {
    }

    /// The reader's offset of byte (<= lines.size(), where a character
    /// starts; a place between a CR and its LF counts the CR as the break)
    /// in lines as they are at version. Fails with std::bad_alloc where a
    /// buffer for the bytes read cannot be had.
    std::size_t offsetOf(const massage::LineList& lines, std::uint64_t version, std::size_t byte);
    /// The byte where the character at offset starts, an offset inside a
    /// surrogate pair standing for its character; never between a CR and its
    /// LF; lines.size() at or past the end. Fails as offsetOf does.
    std::size_t byteAt(const massage::LineList& lines, std::uint64_t version, std::size_t offset);
    /// Starts counting the checkpoints of lines, new at version, on a thread
    /// of its own, where it is a large UTF-8 text; the count stops at the
    /// text's next version. Fails with std::bad_alloc.
    void textSet(const massage::LineList& lines, std::uint64_t version);
    /// Stops the count of a text that is changing; what it made is let go.
    void textChanging();
    /// Tells of an edit: lines, at version before, became lines at version
    /// after by erasing erased bytes at offset and putting inserted bytes
    /// there. Fails as offsetOf does.
    void edited(const massage::LineList& lines, std::uint64_t before, std::uint64_t after, std::size_t offset,
        std::size_t erased, std::size_t inserted);

private:
    using Checkpoint = ReaderCheckpoint;

    /// The reader's units of lines from byte from, a character start, to byte to (a character start).
    std::size_t unitsBetween(const massage::LineList& lines, std::size_t from, std::size_t to) const;
    /// Lets the checkpoints go unless they are of version.
    void follow(std::uint64_t version);
    /// Adds checkpoints past the last until the last one is at the text's end or done(last).
    template <class Done> void extend(const massage::LineList& lines, Done&& done);
    /// The last checkpoint whose byte is at or before byte.
    const Checkpoint& checkpointBefore(std::size_t byte) const;

    std::size_t spacing_;
    std::optional<std::uint64_t> version_;
    std::vector<Checkpoint> checkpoints_ { { 0, 0 } };
    std::unique_ptr<BaseCount> count_; // of version_, while counting
};

} // namespace memo
