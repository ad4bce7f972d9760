#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "massage/sizes.h"
#include "massage/store/text_store.h"
#include "massage/text/massaged_form.h"

namespace massage {

/// The edit layer: a text as a sequence of pieces, each a run of bytes either
/// of its base or of the bytes added by edits since. The base is an
/// immutable TextStore, shared with whatever else shows it, or the massaged
/// form of one, whose bytes are made as they are read. An edit splits and
/// adds pieces but never moves the text, so it costs the same anywhere in a
/// gigabyte.
class PieceTable {
public:
    /// A run of the text's bytes that lie together, and where in the store
    /// they lie if they do. Bytes of a massaged form lie in no store: they
    /// come in spans of at most a slice, made into a buffer the span is valid
    /// with until the next one.
    struct Span {
        std::string_view bytes;
        bool inStore;
        std::size_t storeOffset;
    };

    PieceTable() = default;
    /// The text of store, unedited.
    explicit PieceTable(TextStore store);
    /// The text of a store shared with others, unedited. Fails with std::bad_alloc.
    explicit PieceTable(std::shared_ptr<const TextStore> store);
    /// The text of a massaged form, unedited. Fails with std::bad_alloc.
    explicit PieceTable(MassagedForm massaged);

    std::size_t size() const { return size_; }
    /// The store the spans that lie in a store lie in: the base where it is
    /// a store, else an empty one.
    const TextStore& store() const;
    /// The base where it is a store, else null.
    const std::shared_ptr<const TextStore>& sharedStore() const { return store_; }
    /// The store the base is, or is the massaged form of; null for an empty base.
    const TextStore* baseStore() const { return isMassaged() ? massaged_.source().get() : store_.get(); }
    /// The store the base is the massaged form of, else null.
    const std::shared_ptr<const TextStore>& massagedSource() const { return massaged_.source(); }
    /// Whether the base is a massaged form.
    bool isMassaged() const { return massaged_.source() != nullptr; }
    /// Whether the text is its base, as it was made, with no edit since.
    bool isUnedited() const;
    /// How many of the text's first bytes are the first bytes of its base.
    std::size_t baseLead() const
    {
        return !pieces_.empty() && pieces_[0].ofBase && pieces_[0].start == 0 ? pieces_[0].length : 0;
    }
    /// The length bytes from offset: a view of the text where they lie in one
    /// piece, else assembled in buffer.
    std::string_view bytes(std::size_t offset, std::size_t length, std::string& buffer) const;
    /// Writes the length bytes from offset to out (offset + length <= size()),
    /// making those of a massaged form there.
    void copyOut(std::size_t offset, std::size_t length, char* out) const;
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
        bool ofBase; // else of added_
        std::size_t start; // in the base or in added_
        std::size_t length;
    };

    /// The piece holding offset, with the text offset where it starts; pieces_.size() at the end.
    std::size_t pieceAt(std::size_t offset, std::size_t& pieceStart) const;
    /// The bytes of a piece that lies in memory: in a stored base or in added_.
    std::string_view bytesOf(const Piece& piece) const;
    bool isMade(const Piece& piece) const { return piece.ofBase && isMassaged(); }
    bool liesInAdded(std::string_view bytes) const;
    void countStarts(std::size_t from);

    std::shared_ptr<const TextStore> store_;
    MassagedForm massaged_;
    std::string added_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> starts_; // the text offset of each piece
    std::size_t size_ = 0;
};

template <class Visit> void PieceTable::forEachSpan(std::size_t offset, std::size_t length, Visit&& visit) const
{
    std::unique_ptr<char[]> made; // for bytes of the massaged form, made a slice at a time
    std::size_t start = 0;
    for (std::size_t i = pieceAt(offset, start); length > 0 && i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        const std::size_t skip = offset > starts_[i] ? offset - starts_[i] : 0;
        const std::size_t take = std::min(piece.length - skip, length);
        length -= take;
        if (!isMade(piece)) {
            visit(Span { bytesOf(piece).substr(skip, take), piece.ofBase, piece.start + skip });
            continue;
        }
        if (!made)
            made.reset(new char[std::min(take + length, kSliceBytes)]);
        for (std::size_t done = 0; done < take;) {
            const std::size_t n = std::min(take - done, kSliceBytes);
            massaged_.read(piece.start + skip + done, n, made.get());
            visit(Span { std::string_view(made.get(), n), false, 0 });
            done += n;
        }
    }
}

} // namespace massage
