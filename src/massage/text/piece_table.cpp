/*
 * Represents an editable text as an ordered list of pieces, each a run of either the immutable
 * base (a store or a massaged form) or the buffer added_. Edits splice the piece list and append
 * to added_; the base is never written, and erased bytes stay in added_. A parallel list, starts_,
 * gives each piece's offset in the text, so a lookup is a binary search. After a splice,
 * countStarts must run from the first piece affected before the next lookup.
 */
#include "massage/text/piece_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace massage {

PieceTable::PieceTable(TextStore store)
    : PieceTable(std::make_shared<const TextStore>(std::move(store)))
{
}

PieceTable::PieceTable(std::shared_ptr<const TextStore> store)
    : store_(std::move(store))
    , size_(store_ ? store_->size() : 0)
{
    // An empty base gets no piece. No piece is ever empty, which keeps starts_ strictly ascending
    // for the search in pieceAt.
    if (size_ > 0) {
        pieces_.push_back({ true, 0, size_ });
        starts_.push_back(0);
    }
}

PieceTable::PieceTable(MassagedForm massaged)
    : massaged_(std::move(massaged))
    , size_(massaged_.size())
{
    if (size_ > 0) {
        pieces_.push_back({ true, 0, size_ });
        starts_.push_back(0);
    }
}

const TextStore& PieceTable::store() const
{
    static const TextStore none;
    return store_ ? *store_ : none;
}

bool PieceTable::isUnedited() const
{
    // Inserting 3 bytes and erasing them restores the size, but added_ still holds them, so the
    // text counts as edited.
    const std::size_t baseSize = isMassaged() ? massaged_.size() : store().size();
    return size_ == baseSize && added_.empty() && pieces_.size() == (size_ > 0 ? 1 : 0);
}

std::string_view PieceTable::bytesOf(const Piece& piece) const
{
    // Not for pieces of a massaged form: store_ is null there, and store() would give the empty
    // store.
    const std::string_view all = piece.ofBase ? store().bytes() : std::string_view(added_);
    return all.substr(piece.start, piece.length);
}

void PieceTable::copyOut(std::size_t offset, std::size_t length, char* out) const
{
    std::size_t start = 0;
    for (std::size_t i = pieceAt(offset, start); length > 0 && i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        // Only the first piece can have a skip, as later ones start past offset. With pieces of 10
        // and 3 bytes, copying 4 from offset 8 takes 2, then 2 with no skip.
        const std::size_t skip = offset > starts_[i] ? offset - starts_[i] : 0;
        const std::size_t take = std::min(piece.length - skip, length);
        if (isMade(piece))
            massaged_.read(piece.start + skip, take, out);
        else
            std::memcpy(out, bytesOf(piece).data() + skip, take);
        out += take;
        length -= take;
    }
}

std::size_t PieceTable::pieceAt(std::size_t offset, std::size_t& pieceStart) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    // The end of the text belongs to no piece: the index is then pieces_.size() and the start
    // size_, which lets insert treat it as a piece boundary.
    if (after == starts_.begin() || offset >= size_) {
        pieceStart = size_;
        return pieces_.size();
    }
    const auto i = static_cast<std::size_t>(after - starts_.begin()) - 1;
    pieceStart = starts_[i];
    return i;
}

std::string_view PieceTable::bytes(std::size_t offset, std::size_t length, std::string& buffer) const
{
    if (length == 0)
        return {};
    std::size_t start = 0;
    const std::size_t i = pieceAt(offset, start);
    // Needs offset + length <= size(), or i may lie past the last piece.
    if (offset + length <= start + pieces_[i].length && !isMade(pieces_[i]))
        return bytesOf(pieces_[i]).substr(offset - start, length);
    buffer.resize(length);
    copyOut(offset, length, buffer.data());
    return buffer;
}

void PieceTable::countStarts(std::size_t from)
{
    std::size_t start = from > 0 ? starts_[from - 1] + pieces_[from - 1].length : 0;
    for (std::size_t i = from; i < pieces_.size(); ++i) {
        starts_[i] = start;
        start += pieces_[i].length;
    }
}

bool PieceTable::liesInAdded(std::string_view bytes) const
{
    // Compared as integers, since ordering pointers into unrelated memory has no specified result.
    const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto addedAt = reinterpret_cast<std::uintptr_t>(added_.data());
    return at >= addedAt && at < addedAt + added_.capacity();
}

void PieceTable::insert(std::size_t offset, std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (liesInAdded(bytes)) {
        // Growing added_ may move it, and bytes with it.
        const std::string copy(bytes);
        insert(offset, copy);
        return;
    }
    std::size_t start = 0;
    const std::size_t i = pieceAt(offset, start);
    // Typing goes on where the last insert ended: the piece just grows.
    if (offset == start && i > 0 && !pieces_[i - 1].ofBase
        && pieces_[i - 1].start + pieces_[i - 1].length == added_.size()) {
        // Appending comes before the counts change, so a failed allocation leaves the table as it
        // was.
        added_.append(bytes);
        pieces_[i - 1].length += bytes.size();
        size_ += bytes.size();
        countStarts(i);
        return;
    }
    // Room first, so that nothing below can fail half done.
    pieces_.reserve(pieces_.size() + 2);
    starts_.reserve(pieces_.size() + 2);
    // Made before the append, while added_.size() is still where the new bytes will begin.
    const Piece added { false, added_.size(), bytes.size() };
    added_.append(bytes);
    const auto position = static_cast<std::ptrdiff_t>(i);
    if (i == pieces_.size() || offset == start) {
        pieces_.insert(pieces_.begin() + position, added);
        starts_.insert(starts_.begin() + position, 0);
    } else {
        // Inserting 3 bytes at offset 4 of a 10-byte piece gives lengths 4, 3 and 6. The zeros put
        // in starts_ only hold places until countStarts fills them.
        const Piece whole = pieces_[i];
        const std::size_t before = offset - start;
        pieces_[i].length = before;
        const Piece rest { whole.ofBase, whole.start + before, whole.length - before };
        const Piece both[] = { added, rest };
        pieces_.insert(pieces_.begin() + position + 1, std::begin(both), std::end(both));
        starts_.insert(starts_.begin() + position + 1, 2, 0);
    }
    size_ += bytes.size();
    countStarts(i);
}

void PieceTable::erase(std::size_t offset, std::size_t length)
{
    if (length == 0)
        return;
    pieces_.reserve(pieces_.size() + 1);
    starts_.reserve(pieces_.size() + 1);
    std::size_t start = 0;
    std::size_t first = pieceAt(offset, start);
    if (offset > start) {
        // Cut the first piece at offset: what follows becomes a piece of its own.
        const Piece whole = pieces_[first];
        const std::size_t before = offset - start;
        pieces_[first].length = before;
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first) + 1,
            Piece { whole.ofBase, whole.start + before, whole.length - before });
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(first) + 1, offset);
        ++first;
    }
    // Whole pieces go; the last one loses its head.
    std::size_t last = first;
    std::size_t left = length;
    // Erasing 4 bytes at offset 8 from pieces of 10, 3 and 6 first cuts them to 8, 2, 3, 6. The 2
    // goes whole, the 3 loses its first 2 bytes, and 8, 1, 6 remain. The range must lie within the
    // text, or this runs past the last piece.
    while (left > 0 && pieces_[last].length <= left)
        left -= pieces_[last++].length;
    if (left > 0) {
        pieces_[last].start += left;
        pieces_[last].length -= left;
    }
    pieces_.erase(
        pieces_.begin() + static_cast<std::ptrdiff_t>(first), pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    starts_.erase(
        starts_.begin() + static_cast<std::ptrdiff_t>(first), starts_.begin() + static_cast<std::ptrdiff_t>(last));
    size_ -= length;
    countStarts(first);
}

void PieceTable::replace(std::size_t offset, std::size_t erased, std::string_view bytes)
{
    // Every allocation the two steps could make is made first: an erase adds
    // at most one piece and an insert two, and the bytes need their room.
    std::string copy;
    // Copied before added_.reserve below, which may move the buffer that bytes points into.
    if (liesInAdded(bytes)) {
        copy.assign(bytes);
        bytes = copy;
    }
    // From n pieces, erase leaves at most n + 1, and insert then reserves 2 more: n + 3 covers
    // both, so neither reallocates.
    pieces_.reserve(pieces_.size() + 3);
    starts_.reserve(pieces_.size() + 3);
    added_.reserve(added_.size() + bytes.size());
    erase(offset, erased);
    insert(offset, bytes);
}

} // namespace massage
