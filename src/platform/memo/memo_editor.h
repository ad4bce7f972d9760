#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "massage/text/line_list.h"
#include "platform/memo/memo_text_pos.h"

namespace memo {

/// The caret, the selection and the edits of a view, over its line list: what
/// keys and mouse do to the text, apart from drawing. Places are byte offsets
/// at character boundaries with their lines, so that moving never searches
/// the text for a line, and an edit never splits a character.
class MemoEditor {
public:
    /// Told of an edit about to be made (erased bytes at offset to become
    /// inserted), with the text still as it was; returns what to call once the
    /// edit is made, or nothing. Not called back for an edit that fails.
    using EditListener
        = std::function<std::function<void()>(std::size_t offset, std::size_t erased, std::string_view inserted)>;

    explicit MemoEditor(massage::LineList& lines)
        : lines_(lines)
    {
    }

    /// Tells listener of every edit this editor makes. One listener; a new one replaces it.
    void setEditListener(EditListener listener) { editListener_ = std::move(listener); }

    TextPos caret() const { return caret_; }
    bool hasSelection() const { return caret_.offset != anchor_.offset; }
    /// The earlier of caret and anchor.
    TextPos selectionFirst() const { return caret_.offset < anchor_.offset ? caret_ : anchor_; }
    /// The later of caret and anchor.
    TextPos selectionLast() const { return caret_.offset < anchor_.offset ? anchor_ : caret_; }
    /// The selected bytes, copied; fails with std::bad_alloc when they do not fit in memory.
    std::string selectedBytes() const;
    /// The column the caret stands at.
    std::size_t caretColumn() const;

    /// Puts the caret at the start, with no selection and nothing to undo or
    /// redo: for when the text was changed by someone other than this editor.
    void reset();

    /// Moves the caret to pos; with extend the anchor stays, selecting between.
    void moveTo(TextPos pos, bool extend);
    /// One character left; a CR LF is one step; collapses a selection to its start.
    void moveLeft(bool extend);
    /// One character right; a CR LF is one step; collapses a selection to its end.
    void moveRight(bool extend);
    /// To the start of the word before the caret, over blanks first; a line break is one step.
    void moveWordLeft(bool extend);
    /// To the start of the next word, over the rest of this one and blanks; a line break is one step.
    void moveWordRight(bool extend);
    /// lines lines down (up when negative), keeping the column of the first such move.
    void moveLines(std::ptrdiff_t lines, bool extend);
    void moveToLineStart(bool extend);
    void moveToLineEnd(bool extend);
    void moveToTextStart(bool extend);
    void moveToTextEnd(bool extend);
    void selectAll();
    /// Selects the word, the run of blanks or the single other character
    /// whose cells cover column of line.
    void selectWordAt(std::size_t line, std::size_t column);
    /// Selects line (clamped to the last) from its start to its end, its break left out.
    void selectLine(std::size_t line);

    /// The caret place nearest to the left edge of column in line (line clamped to the last).
    TextPos positionAt(std::size_t line, std::size_t column) const;

    /// Replaces the selection with bytes, whose breaks must be CR LF already
    /// and which must hold whole characters, and puts the caret after them.
    /// typing joins it to the previous typing for undo. Fails with
    /// EInvalidOperation when the text cannot take them; then nothing has changed.
    void replaceSelection(std::string_view bytes, bool typing = false);
    /// Deletes the selection, or the character (or CR LF) before the caret.
    void deleteBackward();
    /// Deletes the selection, or the character (or CR LF) after the caret.
    void deleteForward();
    /// Deletes the selection, or back to where moveWordLeft would go.
    void deleteWordBackward();
    /// Deletes the selection, or on to where moveWordRight would go.
    void deleteWordForward();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    /// Takes back the last edit, selection and caret as they were before it.
    /// Fails as replaceSelection does, nothing changed.
    void undo();
    /// Makes the last edit taken back again, the caret after it. Fails as
    /// replaceSelection does, nothing changed.
    void redo();

private:
    /// An edit to make to go back (or forth) one step: take out takeLength
    /// bytes at `at` and put `put` there. Costs what the edit did, however
    /// large the text.
    struct Step {
        TextPos at;
        std::string put;
        std::size_t takeLength = 0;
        // The caret and anchor it restores; without, the caret goes after `put`.
        std::optional<std::pair<TextPos, TextPos>> selection;
        bool typing = false;
    };

    /// Puts bytes in place of the text from `from` to `to`; returns the place after them.
    TextPos replace(TextPos from, std::size_t to, std::string_view bytes);
    /// replace, remembered for undo with the caret and anchor as they are now.
    void edit(TextPos first, std::size_t last, std::string_view bytes, bool typing);
    /// Makes step, remembering its reverse in `reverse`.
    void apply(const Step& step, std::deque<Step>& reverse, bool restoreSelection);
    /// Whether step is typing that goes on from the last step, to be taken back with it.
    bool joinsLast(const Step& step) const;
    /// Deletes the selection, or else the text from first to last.
    void deleteSelectionOr(TextPos first, TextPos last);
    /// The bytes from offset, copied for a step; fails with EInvalidOperation when memory runs out.
    std::string copyOf(std::size_t offset, std::size_t length) const;
    TextPos stepLeft(TextPos pos) const;
    TextPos stepRight(TextPos pos) const;
    TextPos wordLeft(TextPos pos) const;
    TextPos wordRight(TextPos pos) const;

    massage::LineList& lines_;
    TextPos caret_;
    TextPos anchor_;
    std::optional<std::size_t> wantedColumn_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    EditListener editListener_;
};

} // namespace memo
