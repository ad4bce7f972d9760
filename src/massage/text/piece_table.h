#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "massage/store/text_store.h"

namespace massage {

/// The edit layer: a text as a sequence of pieces, each a run of bytes either
/// of an immutable TextStore or of the bytes added by edits since. An edit
/// splits and adds pieces but never moves the text, so it costs the same
/// anywhere in a gigabyte.
class PieceTable {
public:
    /// A run of the text's bytes that lie together, and where in the store they lie if they do.
    struct Span {
        std::string_view bytes;
        bool inStore;
        std::size_t storeOffset;
    };

    PieceTable() = default;
    /// The text of store, unedited.
    explicit PieceTable(TextStore store);

    std::size_t size() const { return size_; }
    const TextStore& store() const { return store_; }
    /// The length bytes from offset: a view of the text where they lie in one
    /// piece, else assembled in buffer.
    std::string_view bytes(std::size_t offset, std::size_t length, std::string& buffer) const;
    /// Calls visit with the spans of length bytes from offset, in order.
    template <class Visit> void forEachSpan(std::size_t offset, std::size_t length, Visit&& visit) const;

    /// Puts bytes at offset (offset <= size()); bytes may lie in this text.
    /// Fails with std::bad_alloc, the text as it was.
    void insert(std::size_t offset, std::string_view bytes);
    /// Removes length bytes from offset (both within the text). Fails with
    /// std::bad_alloc, the text as it was.
    void erase(std::size_t offset, std::size_t length);
    /// Removes erased bytes from offset and puts bytes there, both or
    /// neither; bytes may lie in this text. Fails with std::bad_alloc, the
    /// text as it was.
    void replace(std::size_t offset, std::size_t erased, std::string_view bytes);

private:
    struct Piece {
        bool inStore;
        std::size_t start; // in the store or in added_
        std::size_t length;
    };

    /// The piece holding offset, with the text offset where it starts; pieces_.size() at the end.
    std::size_t pieceAt(std::size_t offset, std::size_t& pieceStart) const;
    std::string_view bytesOf(const Piece& piece) const;
    bool liesInAdded(std::string_view bytes) const;
    void countStarts(std::size_t from);

    TextStore store_;
    std::string added_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> starts_; // the text offset of each piece
    std::size_t size_ = 0;
};

template <class Visit> void PieceTable::forEachSpan(std::size_t offset, std::size_t length, Visit&& visit) const
{
    std::size_t start = 0;
    for (std::size_t i = pieceAt(offset, start); length > 0 && i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        const std::size_t skip = offset > starts_[i] ? offset - starts_[i] : 0;
        const std::size_t take = std::min(piece.length - skip, length);
        visit(Span { bytesOf(piece).substr(skip, take), piece.inStore, piece.start + skip });
        length -= take;
    }
}

} // namespace massage
