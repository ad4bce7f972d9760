#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "massage/progress.h"
#include "massage/text/indexed_text.h"
#include "massage/text/line_index.h"
#include "massage/text/piece_table.h"
#include "massage/text_budget.h"

namespace massage {

/// The text of one view, and the one copy of it: views draw straight from it
/// through bytes(). Every line break in it is the pair CR LF; a lone CR or LF
/// is an ordinary byte of its line. The text splits at its breaks into lines:
/// one more than breaks, the last possibly empty. count() leaves out an empty
/// last line, as a line list does, while a view shows it as the line after the
/// final break.
///
/// The bytes lie in a PieceTable over an immutable TextStore, shared with any
/// other list that shows it, or over the massaged form of one; an edit never
/// moves the text; a sparse LineIndex finds a line or an offset by reading one
/// block of a few KiB.
class LineList {
public:
    using ChangeListener = std::function<void()>;

    /// A list whose largest text follows the memory available: a load or set
    /// takes at most what the system can give when it starts, less a margin
    /// (see maxTextSize()).
    LineList() = default;
    /// A list that takes texts of at most maxTextSize bytes.
    explicit LineList(std::size_t maxTextSize);
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;

    /// The largest text a load or set takes now.
    std::size_t maxTextSize() const;
    /// The largest text a load or set would take were freed bytes more memory available.
    std::size_t maxTextSizeWith(std::size_t freed) const;
    /// Whether maxTextSize() follows the memory available rather than a size given.
    bool followsAvailableMemory() const { return !fixedMaxTextSize_; }

    /// The whole text, copied: for small texts. Views read ranges with bytes().
    std::string text() const;
    std::size_t size() const { return text_.size(); }
    /// The length bytes from offset (offset + length <= size()): a view of the
    /// list's own memory where they lie together in it, else assembled (and
    /// those of a massaged form made) in buffer. Valid until the text or
    /// buffer changes. Ask for what is needed, never a whole long line.
    std::string_view bytes(std::size_t offset, std::size_t length, std::string& buffer) const
    {
        return text_.bytes(offset, length, buffer);
    }
    /// Calls visit with the runs of bytes that make up the text, in order
    /// (see PieceTable::Span: those of a massaged form a slice at a time).
    /// Fails with std::bad_alloc where no slice's buffer can be had.
    template <class Visit> void forEachSpan(Visit&& visit) const { text_.forEachSpan(0, size(), visit); }
    /// The memfd that holds the bytes of the spans that lie in the store, or -1 (see TextStore::fd).
    int storeFd() const { return text_.store().fd(); }
    /// Whether the text is the massaged form of a store, with any edits since:
    /// its bytes are made as they are read, so that a whole read of it is
    /// best made with copyOut into buffers of the reader's own, not a span
    /// (and a slice's buffer) at a time.
    bool isMassaged() const { return text_.isMassaged(); }
    /// Writes the length bytes from offset (offset + length <= size()) to
    /// out, making those of a massaged form there. Fails with EReadError
    /// where the store cannot be read.
    void copyOut(std::size_t offset, std::size_t length, char* out) const { text_.copyOut(offset, length, out); }
    /// The store whose bytes are the whole text, as loaded or set and not
    /// edited since, for another list to show its massaged form; else null.
    std::shared_ptr<const TextStore> wholeStore() const;
    /// The store the text's base is, or is the massaged form of (shared with
    /// any other list that shows it); null for an empty base.
    const TextStore* baseStore() const { return text_.baseStore(); }
    /// The first bytes of the text that are still those of its base, as the
    /// load or set made them, for reading on another thread while the text
    /// changes: the store they lie in, or are the massaged form of the
    /// first bytes of, shared; and how many.
    struct BaseLead {
        std::shared_ptr<const TextStore> store; // null where no byte is the base's
        bool massaged;
        std::size_t length;
    };
    BaseLead baseLead() const;
    /// Whether the text was valid UTF-8 when it was last loaded or set (an
    /// empty text is). Edits do not change it: a view types into a text in the
    /// encoding it was decided to have.
    bool isUtf8() const { return utf8_; }

    /// Number of lines, as a line list counts them (Count): the CR LF pairs,
    /// plus one unless the last line is empty.
    std::size_t count() const;
    /// Number of lines a view shows, at least one: count(), and the empty line
    /// after a final break too.
    std::size_t shownLineCount() const { return index_.whole().breaks + 1; }
    /// Line i, whole and without its break, copied, for i < shownLineCount().
    std::string line(std::size_t i) const;
    /// Offset of the first byte of line i, for i < shownLineCount().
    std::size_t lineStart(std::size_t i) const;
    /// Offset just past the last byte of line i, before its break.
    std::size_t lineEnd(std::size_t i) const;
    /// The line that holds the byte at offset (offset <= size()); an offset
    /// inside a break belongs to the line the break ends.
    std::size_t lineAt(std::size_t offset) const;
    /// Length in bytes of the longest line.
    std::size_t longestLineLength() const { return index_.whole().longestLine(); }

    /// Replaces the text with text, line breaks made CR LF. Fails with
    /// EInvalidOperation when that is longer than maxTextSize() or its memory
    /// cannot be had, the text kept as it was.
    void setText(std::string_view text);
    /// Replaces the text with one a pass built. Fails with EInvalidOperation
    /// when it is longer than maxTextSize(), the text kept as it was.
    void setText(IndexedText&& text);
    /// Replaces the text with the massaged form of a stored text a pass
    /// described, without a copy of its bytes. Fails as setText(IndexedText&&) does.
    void setText(MassagedText&& text);
    /// Empties the text and lets its memory go.
    void clear();
    /// Adds line and CR LF at the end of the text; line may lie in this list.
    /// Fails as insert does.
    void append(std::string_view line);
    /// Puts bytes at offset as they are (no normalisation); bytes may lie in
    /// this list. Fails with EInvalidOperation when the text would
    /// grow past maxTextSize() or the memory cannot be had, the text kept as it was.
    void insert(std::size_t offset, std::string_view bytes);
    /// Removes length bytes from offset. Fails with EInvalidOperation where
    /// the memory for the edit cannot be had, the text kept as it was.
    void erase(std::size_t offset, std::size_t length);
    /// Replaces length bytes from offset with bytes (no normalisation), as one
    /// edit: both or neither. Fails as insert does, the text kept as it was.
    void replace(std::size_t offset, std::size_t length, std::string_view bytes);

    /// Called after every change of the text. One listener; a new one replaces it.
    void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

private:
    /// Offset of the CR of break k (k < shownLineCount() - 1).
    std::size_t breakAt(std::size_t k) const;
    /// What a text that keeps kept of its bytes may take of added new ones.
    TextBudget roomToGrow(std::size_t kept, std::size_t added) const;
    /// Replaces erased bytes at offset by inserted, keeping the index right.
    void edit(std::size_t offset, std::size_t erased, std::string_view inserted);
    void changed();

    std::optional<std::size_t> fixedMaxTextSize_;
    PieceTable text_;
    LineIndex index_;
    bool utf8_ = true;
    ChangeListener listener_;
};

} // namespace massage
