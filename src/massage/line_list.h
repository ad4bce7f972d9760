#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "massage/progress.h"

namespace massage {

/// The text of one view, and the one copy of it: views draw straight from
/// text() and line(). Every line break in it is the pair CR LF; a lone CR or LF
/// is an ordinary byte of its line. The text splits at its breaks into pieces:
/// one more piece than breaks, the last possibly empty. count() leaves out an
/// empty last piece, as a line list does, while a view shows it as the row
/// after the final break.
///
/// A sparse index of piece starts (one every few kilobytes) finds piece i
/// without scanning from the start, and a cursor makes reading the pieces in
/// order linear in the text's size.
class LineList {
public:
    using ChangeListener = std::function<void()>;

    /// The largest text a list takes unless told otherwise: three eighths of
    /// the machine's memory, so that a source and its destination both fit and
    /// a text too large is refused with a message instead of exhausting memory.
    static std::size_t defaultMaxTextSize();

    explicit LineList(std::size_t maxTextSize = defaultMaxTextSize());
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;

    std::size_t maxTextSize() const { return maxTextSize_; }
    /// The whole text, copied: for small texts. Views read ranges with bytes().
    std::string text() const { return text_; }
    std::size_t size() const { return text_.size(); }
    /// The length bytes from offset (offset + length <= size()): a view of the
    /// list's own memory where they lie in one piece of it, else assembled in
    /// buffer. Valid until the text or buffer changes. Ask for what is needed,
    /// never a whole long line.
    std::string_view bytes(std::size_t offset, std::size_t length, std::string& buffer) const;
    /// Whether the text was valid UTF-8 when it was last loaded or set (an
    /// empty text is). Edits do not change it: a view types into a text in the
    /// encoding it was decided to have.
    bool isUtf8() const { return utf8_; }

    /// Number of lines: the CR LF pairs, plus one unless the last piece is empty.
    std::size_t count() const;
    /// Number of lines a view shows, at least one: the empty line after a
    /// final break included.
    std::size_t lineCount() const { return breaks_ + 1; }
    /// Piece i, whole and without its break, for i < lineCount().
    std::string_view line(std::size_t i) const;
    /// Offset of the first byte of line i, for i < lineCount().
    std::size_t lineStart(std::size_t i) const;
    /// Offset just past the last byte of line i, before its break.
    std::size_t lineEnd(std::size_t i) const;
    /// The piece that holds the byte at offset (offset <= size()); an offset
    /// inside a break belongs to the piece the break ends.
    std::size_t lineAt(std::size_t offset) const;
    /// Length in bytes of the longest piece.
    std::size_t longestLineLength() const { return longest_; }

    /// Replaces the text with the file's bytes, line breaks made CR LF. On
    /// failure (EFOpenError, EReadError, EInvalidOperation) or when progress
    /// asks to stop (Cancelled) the text is kept.
    void loadFromFile(const std::string& path, const Progress& progress = {});
    /// Writes the text byte for byte, safely replacing the file (see
    /// writeTextFileSafely); fails with EFCreateError or EWriteError, or stops
    /// with Cancelled where progress asks to, the file as it was.
    void saveToFile(const std::string& path, const Progress& progress = {}) const;

    /// Replaces the text with text, line breaks made CR LF. Fails with
    /// EInvalidOperation when that is longer than maxTextSize() or cannot be
    /// allocated, the text kept as it was.
    void setText(std::string_view text);
    /// Empties the text and lets its memory go.
    void clear();
    /// Adds line and CR LF at the end of the text; line may be a piece of this
    /// list. Fails with EInvalidOperation when the text would grow past
    /// maxTextSize() or cannot be allocated, the text kept as it was.
    void append(std::string_view line);
    /// Makes room for a text of this many bytes, so that appending up to it never copies.
    void reserve(std::size_t bytes);
    /// Puts bytes at offset as they are (no normalisation); bytes may be a piece
    /// of this list. Fails as append does.
    void insert(std::size_t offset, std::string_view bytes);
    /// Removes length bytes from offset.
    void erase(std::size_t offset, std::size_t length);

    /// Called after every change of the text. One listener; a new one replaces it.
    void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

private:
    struct Checkpoint {
        std::size_t offset; // where a piece starts
        std::size_t piece; // which piece it is
        std::size_t longest; // longest piece starting here or before the next checkpoint
    };
    struct Cursor {
        std::size_t piece;
        std::size_t offset;
    };

    /// What an edit must remember of the index from before the text changed.
    struct Edit {
        std::size_t from; // checkpoint the new indexing starts at
        std::vector<Checkpoint> kept; // checkpoints after the edit, at their old places
        std::ptrdiff_t shift; // bytes inserted less bytes erased
        std::size_t oldBreaks;
        std::size_t oldLastPieceStart;
    };

    static std::size_t shifted(std::size_t value, std::ptrdiff_t by)
    {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(value) + by);
    }

    void ensureRoomFor(std::size_t extraBytes);
    /// Whether bytes lie in the text's own buffer (a line of this list, say).
    bool pointsIntoText(std::string_view bytes) const;
    void replaceText(std::string&& text);
    Edit beginEdit(std::size_t offset, std::size_t erased, std::size_t inserted);
    void endEdit(const Edit& edit);
    /// Indexes the pieces from the one starting at pieceStart (number piece)
    /// onward, until the piece that starts at stopAt (whose number it returns)
    /// or the end of the text (then it sets breaks_ and lastPieceStart_).
    std::size_t indexFrom(std::size_t pieceStart, std::size_t piece, std::size_t stopAt);
    /// Indexes the end of the last piece at the CR LF just added at the text's
    /// end, for a text with no other break after the last piece's start.
    void endLastPiece();
    std::size_t checkpointAtOrBefore(std::size_t offset) const;
    std::size_t pieceEnd(std::size_t start) const;
    void changed();

    std::size_t maxTextSize_;
    std::string text_;
    std::size_t breaks_ = 0;
    std::size_t lastPieceStart_ = 0;
    std::size_t longest_ = 0;
    bool utf8_ = true;
    std::vector<Checkpoint> checkpoints_;
    mutable Cursor cursor_ { 0, 0 };
    ChangeListener listener_;
};

} // namespace massage
