#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A plain model of a view, written apart from it, for the view's model test:
// its text as one byte string, caret and anchor as offsets, its own undo and
// redo stacks, and the clipboard. Every question is answered by walking the
// whole string, which is all a text of a few KiB needs.

namespace memo_model {

/// What an invalid byte of a UTF-8 text is read as.
inline constexpr char32_t kInvalid = 0xfffd;

/// What a place of the text holds: a character, or a break (CR LF).
struct Character {
    std::size_t length; // bytes: 1 for an invalid byte
    char32_t code; // the break's is '\n', an invalid byte's kInvalid
};

class ViewModel {
public:
    /// A text loaded: line ends made CR LF, read as UTF-8 when all of it is
    /// valid UTF-8 and as Latin-1 otherwise; caret at the start, nothing to undo.
    void load(std::string_view bytes);

    /// Bytes put at offset by someone other than the user, as they are:
    /// the text keeps its encoding, the caret goes to the start, nothing to undo.
    void insertFromOutside(std::size_t offset, std::string_view bytes);

    const std::string& text() const { return text_; }
    /// How many times the text has changed, loads included: a copy of a
    /// selection stands for the text of one change.
    std::uint64_t version() const { return version_; }
    bool isUtf8() const { return utf8_; }
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t selectionFirst() const { return std::min(caret_, anchor_); }
    std::size_t selectionLast() const { return std::max(caret_, anchor_); }
    bool hasSelection() const { return caret_ != anchor_; }
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    /// A read-only view refuses every edit of the user's; the caret and the selection still move.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    /// Breaks, plus one unless the last line is empty.
    std::size_t lineCount() const;

    /// The character or break at offset (< size).
    Character characterAt(std::size_t offset) const;
    /// The start of the character or break that ends at offset (> 0).
    std::size_t characterBefore(std::size_t offset) const;
    /// The first start of a character or break at or after offset: offset
    /// itself but where an edit has joined the bytes around it into one character.
    std::size_t characterStartFrom(std::size_t offset) const;
    std::size_t lineStart(std::size_t offset) const;
    std::size_t lineEnd(std::size_t offset) const;
    /// Which line offset is in, counted from 0.
    std::size_t lineOf(std::size_t offset) const;
    /// The offset of the start of line (< lineOf(size) + 1).
    std::size_t startOfLine(std::size_t line) const;
    /// The cell column a place of its line starts at: a tab reaches the next
    /// multiple of 8, a wide character takes two cells.
    std::size_t columnOf(std::size_t offset) const;

    /// What the clipboard gets of bytes from first to last: UTF-8, breaks LF.
    std::string clipboardBytes(std::size_t first, std::size_t last) const;
    /// What a screen reader reads of bytes from first to last: breaks "\n".
    QString readerText(std::size_t first, std::size_t last) const;
    /// Qt text as the text's bytes: what Latin-1 lacks becomes "?", line ends CR LF.
    std::string bytesOf(const QString& text) const;

    /// The places the keys go to.
    std::size_t stepLeft(std::size_t offset) const;
    std::size_t stepRight(std::size_t offset) const;
    std::size_t wordLeft(std::size_t offset) const;
    std::size_t wordRight(std::size_t offset) const;

    void moveTo(std::size_t offset, bool extend);
    /// Up or Down by lines (less where the text ends first): to the place of
    /// that line nearest the column the first of the line moves in a row
    /// started from.
    void moveLines(std::ptrdiff_t lines, bool extend);
    /// The word (or run of blanks, or one other character) around offset, as a double-click selects.
    void selectWordAt(std::size_t offset);
    /// The line of offset without its break, caret at its end.
    void selectLine(std::size_t offset);
    void selectAll();

    /// Puts bytes in place of first to last, remembered for undo; typing joins
    /// typing that goes on from the last step. Refused where read-only, as
    /// are deleteSelectionOr, undo and redo.
    void replace(std::size_t first, std::size_t last, std::string_view bytes, bool typing);
    void replaceSelection(std::string_view bytes, bool typing)
    {
        replace(selectionFirst(), selectionLast(), bytes, typing);
    }
    /// Deletes the selection, or else first to last.
    void deleteSelectionOr(std::size_t first, std::size_t last);
    void undo();
    void redo();

private:
    struct Step {
        std::size_t at;
        std::string put;
        std::size_t takeLength;
        std::optional<std::pair<std::size_t, std::size_t>> selection; // caret, anchor
        bool typing;
    };
    /// Makes step, its reverse remembered on reverse; returns the place after what it put.
    void apply(const Step& step, std::deque<Step>& reverse, bool restoreSelection);
    std::size_t afterInsert(std::size_t end) const;
    /// The character start of line nearest column, the later of two as near; its end past the last.
    std::size_t placeAt(std::size_t line, std::size_t column) const;

    std::string text_;
    bool utf8_ = true;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::optional<std::size_t> lineMoveColumn_; // while the caret moves by lines
    bool readOnly_ = false;
    std::uint64_t version_ = 0;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
};

/// The length of the valid UTF-8 sequence at at (< size) - whole, shortest
/// form, no surrogate, at most U+10FFFF - or 0 when its first byte starts none.
std::size_t validSequenceAt(std::string_view bytes, std::size_t at);
/// Whether bytes are valid UTF-8.
bool isValidUtf8(std::string_view bytes);
/// Line ends (CR LF, lone CR, lone LF) made CR LF.
std::string normalised(std::string_view bytes);
/// code as UTF-8.
std::string utf8Of(char32_t code);

} // namespace memo_model
