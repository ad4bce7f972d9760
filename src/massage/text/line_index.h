#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace massage {

/// What the index knows of a stretch of text: its size, its line breaks (CR
/// LF pairs) and the lengths of the lines in it, those cut off at its ends
/// only in part.
struct Stretch {
    std::uint64_t size = 0;
    std::uint64_t breaks = 0;
    std::uint64_t head = 0; // bytes before the first break; all of them where there is none
    std::uint64_t tail = 0; // bytes after the last break; all of them where there is none
    std::uint64_t inner = 0; // the longest line between two breaks

    /// This stretch followed by next.
    Stretch then(const Stretch& next) const;
    /// The longest line in the stretch, as far as it lies inside.
    std::uint64_t longestLine() const;
};

/// A sparse index of a text's line breaks: the text cut into blocks of a few
/// KiB, never between the CR and the LF of a break, with a Stretch for each,
/// gathered in groups with a Stretch of their own. Finding a line or an offset
/// walks the groups, then one group's blocks, then reads one block; an edit
/// replaces the few blocks it touched and sums one group again. Knows nothing
/// of the bytes themselves: the list reads those.
class LineIndex {
public:
    /// A block: where it starts, its size, and the breaks before it.
    struct Block {
        std::size_t offset;
        std::size_t size;
        std::size_t breaksBefore;
    };
    /// A run of whole blocks: the first's number and how many, and the bytes they cover.
    struct Range {
        std::size_t first;
        std::size_t count;
        std::size_t from;
        std::size_t to;
    };

    LineIndex() = default;
    /// The index of a text cut into blocks, in order. Fails with std::bad_alloc.
    explicit LineIndex(const std::vector<Stretch>& blocks);

    /// The whole text.
    const Stretch& whole() const { return whole_; }
    /// The block that holds break k (k < whole().breaks).
    Block blockWithBreak(std::size_t k) const;
    /// The block that holds the byte at offset (offset < whole().size).
    Block blockAt(std::size_t offset) const;
    /// The blocks to read again when the erased bytes from offset change:
    /// those holding the byte before offset and the byte after the erased
    /// ones, and all between, so that a break made or broken at either edge
    /// lies inside them.
    Range blocksAround(std::size_t offset, std::size_t erased) const;
    /// What puts new blocks in the place of a range's, made ready.
    class Replacement;
    /// Makes ready to put blocks in the place of range's, where nothing can
    /// fail any more. Fails with std::bad_alloc, the index as it was.
    Replacement prepare(const Range& range, const std::vector<Stretch>& blocks);
    /// Puts the prepared blocks in place.
    void replace(Replacement&& replacement) noexcept;

private:
    struct Group {
        std::vector<Stretch> blocks;
        Stretch total;
    };
    struct Place {
        std::size_t group;
        std::size_t block; // within the group
        std::size_t number; // within the text
    };

    Place placeOfBlock(std::size_t number) const;
    Place placeOfOffset(std::size_t offset, std::size_t& blockOffset) const;
    static std::vector<Group> groupsOf(const std::vector<Stretch>& blocks);
    void sumGroups();

    std::vector<Group> groups_;
    Stretch whole_;
};

class LineIndex::Replacement {
private:
    friend class LineIndex;
    std::size_t firstGroup = 0;
    std::size_t endGroup = 0;
    std::vector<Group> groups;
};

} // namespace massage
