#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "massage/line_list.h"
#include "platform/memo_text_pos.h"

namespace memo {

/// The caret, the selection and the edits of a view, over its line list: what
/// keys and mouse do to the text, apart from drawing. Places are byte offsets
/// with their rows, so that moving never searches the text for a row.
class MemoEditor {
public:
    explicit MemoEditor(massage::LineList& lines)
        : lines_(lines)
    {
    }

    TextPos caret() const { return caret_; }
    TextPos anchor() const { return anchor_; }
    bool hasSelection() const { return caret_.offset != anchor_.offset; }
    /// The earlier of caret and anchor.
    TextPos selectionFirst() const { return caret_.offset < anchor_.offset ? caret_ : anchor_; }
    /// The later of caret and anchor.
    TextPos selectionLast() const { return caret_.offset < anchor_.offset ? anchor_ : caret_; }
    /// The selected bytes, a view into the text valid until it changes.
    std::string selectedBytes() const;
    /// The column the caret stands at.
    std::size_t caretColumn() const;

    /// Puts the caret at the start, with no selection and nothing to undo: for
    /// when the text was changed by someone other than this editor.
    void reset();

    /// Moves the caret to pos; with extend the anchor stays, selecting between.
    void moveTo(TextPos pos, bool extend);
    /// One byte left; a CR LF is one step; collapses a selection to its start.
    void moveLeft(bool extend);
    /// One byte right; a CR LF is one step; collapses a selection to its end.
    void moveRight(bool extend);
    /// rows rows down (up when negative), keeping the column of the first such move.
    void moveRows(std::ptrdiff_t rows, bool extend);
    void moveToRowStart(bool extend);
    void moveToRowEnd(bool extend);
    void moveToTextStart(bool extend);
    void moveToTextEnd(bool extend);
    void selectAll();
    /// Selects the word, the run of blanks or the single other byte whose cell
    /// is at column of row.
    void selectWordAt(std::size_t row, std::size_t column);

    /// The caret place nearest to the left edge of column in row (row clamped to the last).
    TextPos positionAt(std::size_t row, std::size_t column) const;

    /// Replaces the selection with bytes, whose breaks must be CR LF already,
    /// and puts the caret after them. typing joins it to the previous typing
    /// for undo. Fails with EInvalidOperation when the text cannot take them;
    /// then nothing has changed.
    void replaceSelection(std::string_view bytes, bool typing = false);
    /// Deletes the selection, or the byte (or CR LF) before the caret.
    void deleteBackward();
    /// Deletes the selection, or the byte (or CR LF) after the caret.
    void deleteForward();
    bool canUndo() const { return !undo_.empty(); }
    /// Takes back the last edit, selection and caret as they were before it.
    /// Fails as replaceSelection does.
    void undo();

private:
    struct UndoStep {
        TextPos at;
        std::string removed;
        std::size_t insertedLength;
        TextPos caretBefore;
        TextPos anchorBefore;
        bool typing;
    };

    /// Puts bytes in place of the text from `from` to `to`; returns the place after them.
    TextPos replace(TextPos from, std::size_t to, std::string_view bytes);
    /// replace, remembered for undo with the caret and anchor as they are now.
    void edit(TextPos first, std::size_t last, std::string_view bytes, bool typing);
    void record(UndoStep step);
    TextPos stepLeft(TextPos pos) const;
    TextPos stepRight(TextPos pos) const;

    massage::LineList& lines_;
    TextPos caret_;
    TextPos anchor_;
    std::optional<std::size_t> wantedColumn_;
    std::deque<UndoStep> undo_;
};

} // namespace memo
