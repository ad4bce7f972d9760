/*
 * Turns moves and edits into changes of one caret and one anchor over a line list that others
 * share. Moves work out a TextPos and end in moveTo, which also forgets the column that vertical
 * moves aim for. Typing and deleting go through edit, which saves the bytes about to be lost, lets
 * replace change the list, and then records a step. undo calls replace directly and so records
 * nothing. The saved offsets fit only the text as this editor left it, so reset must follow a
 * change made elsewhere.
 */
#include "platform/memo_editor.h"

#include <algorithm>
#include <new>

#include "massage/errors.h"
#include "platform/memo_columns.h"

namespace memo {

namespace {

// Enough to take back a long session of edits; the oldest are let go first.
constexpr std::size_t kUndoLimit = 1000;

/// The CR LF pairs that end before `to` and start at or after from.
std::size_t breaksIn(std::string_view text, std::size_t from, std::size_t to)
{
    std::size_t breaks = 0;
    // A pair cut by `to` is not counted: in "a\r\nb", a `to` of 2 gives no break and a `to` of 3
    // gives one.
    for (std::size_t at = from; at + 2 <= to; ++at)
        if (text[at] == '\r' && text[at + 1] == '\n')
            ++breaks;
    return breaks;
}

bool isBlank(unsigned char b)
{
    return b == ' ' || b == '\t';
}

} // namespace

std::string MemoEditor::selectedBytes() const
{
    const std::size_t first = selectionFirst().offset;
    std::string buffer;
    // Copied out, because the view returned by the list may lie in the local buffer.
    return std::string(lines_.bytes(first, selectionLast().offset - first, buffer));
}

std::size_t MemoEditor::caretColumn() const
{
    std::string buffer;
    return columnOf(rowBytes(lines_, caret_.row, buffer), caret_.offset - rowStart(lines_, caret_.row));
}

void MemoEditor::reset()
{
    caret_ = anchor_ = TextPos {};
    wantedColumn_.reset();
    // The steps hold offsets into the earlier text; replayed on another they would replace the
    // wrong bytes.
    undo_.clear();
}

void MemoEditor::moveTo(TextPos pos, bool extend)
{
    caret_ = pos;
    if (!extend)
        anchor_ = pos;
    wantedColumn_.reset();
}

TextPos MemoEditor::stepLeft(TextPos pos) const
{
    if (pos.offset == 0)
        return pos;
    // At a row's start the two bytes before it are the previous row's CR LF. In "ab\r\ncd", row 1
    // starts at 4, and a step left gives offset 2 in row 0. Offset 0 has returned above, so the
    // row cannot go below zero.
    if (pos.offset == rowStart(lines_, pos.row))
        return { pos.row - 1, pos.offset - 2 };
    return { pos.row, pos.offset - 1 };
}

TextPos MemoEditor::stepRight(TextPos pos) const
{
    if (pos.offset != rowEnd(lines_, pos.row))
        return { pos.row, pos.offset + 1 };
    if (pos.row == lastRow(lines_))
        return pos;
    return { pos.row + 1, pos.offset + 2 };
}

void MemoEditor::moveLeft(bool extend)
{
    moveTo(hasSelection() && !extend ? selectionFirst() : stepLeft(caret_), extend);
}

void MemoEditor::moveRight(bool extend)
{
    moveTo(hasSelection() && !extend ? selectionLast() : stepRight(caret_), extend);
}

void MemoEditor::moveRows(std::ptrdiff_t rows, bool extend)
{
    const std::size_t column = wantedColumn_ ? *wantedColumn_ : caretColumn();
    std::size_t row = caret_.row;
    // Clamped before subtracting, as row is unsigned: three rows up from row 1 takes off 1 and
    // ends at row 0.
    if (rows < 0)
        row -= std::min(row, static_cast<std::size_t>(-rows));
    else
        row = std::min(lastRow(lines_), row + static_cast<std::size_t>(rows));
    moveTo(positionAt(row, column), extend);
    // Set after moveTo, which clears it. A caret that starts at column 10 and crosses a shorter
    // row thus returns to column 10 on the next long one.
    wantedColumn_ = column;
}

void MemoEditor::moveToRowStart(bool extend)
{
    moveTo({ caret_.row, rowStart(lines_, caret_.row) }, extend);
}

void MemoEditor::moveToRowEnd(bool extend)
{
    moveTo({ caret_.row, rowEnd(lines_, caret_.row) }, extend);
}

void MemoEditor::moveToTextStart(bool extend)
{
    moveTo({}, extend);
}

void MemoEditor::moveToTextEnd(bool extend)
{
    moveTo({ lastRow(lines_), lines_.size() }, extend);
}

void MemoEditor::selectAll()
{
    // The first call brings caret and anchor to the start; the second moves the caret alone, which
    // leaves it at the end of the text.
    moveToTextStart(false);
    moveToTextEnd(true);
}

void MemoEditor::selectWordAt(std::size_t row, std::size_t column)
{
    row = std::min(row, lastRow(lines_));
    std::string buffer;
    const std::string_view bytes = rowBytes(lines_, row, buffer);
    const std::size_t start = rowStart(lines_, row);
    std::size_t at = cellAt(bytes, column).byte;
    if (at == bytes.size()) {
        // Past the end of the row: the word the row ends with, if any.
        if (at == 0) {
            moveTo({ row, start }, false);
            return;
        }
        --at;
    }
    // Bytes fall into word bytes (1), blanks (2) and the rest (0). A run spreads over neighbours
    // of the same kind, but kind 0 stays a single byte: in "foo, bar", the "a" selects bytes 5 to
    // 8, the comma only 3 to 4.
    const auto kindOf = [](unsigned char b) { return isWordByte(b) ? 1 : isBlank(b) ? 2 : 0; };
    const int kind = kindOf(static_cast<unsigned char>(bytes[at]));
    std::size_t from = at;
    std::size_t to = at + 1;
    if (kind != 0) {
        while (from > 0 && kindOf(static_cast<unsigned char>(bytes[from - 1])) == kind)
            --from;
        while (to < bytes.size() && kindOf(static_cast<unsigned char>(bytes[to])) == kind)
            ++to;
    }
    moveTo({ row, start + from }, false);
    moveTo({ row, start + to }, true);
}

TextPos MemoEditor::positionAt(std::size_t row, std::size_t column) const
{
    row = std::min(row, lastRow(lines_));
    std::string buffer;
    return { row, rowStart(lines_, row) + boundaryAt(rowBytes(lines_, row, buffer), column) };
}

TextPos MemoEditor::replace(TextPos from, std::size_t to, std::string_view bytes)
{
    // Insert first: it is the step that can fail, and then nothing has changed.
    lines_.insert(to, bytes);
    // The new bytes went in behind the old ones, so the old range has kept its offsets. To put "X"
    // for "bc" in "abcd", the insert at 3 makes "abcXd" and erasing 1 to 3 leaves "aXd".
    lines_.erase(from.offset, to - from.offset);
    std::size_t end = from.offset + bytes.size();
    // Rows before the byte ahead of `from` are as they were; count the breaks
    // from there (and one byte past the end, to see a CR LF the edit joined
    // together).
    const std::size_t first = from.offset == 0 ? 0 : from.offset - 1;
    std::string buffer;
    const std::string_view around = lines_.bytes(first, std::min(end + 1, lines_.size()) - first, buffer);
    const std::size_t row = from.row + breaksIn(around, 0, end - first);
    // Deleting the "x" from "a\r" "x\n" at offset 2 joins a CR LF around the edit's end. No break
    // is counted for it, and end goes from 2 to 1, in the same row.
    if (end > first && end - first < around.size() && around[end - first - 1] == '\r' && around[end - first] == '\n')
        --end; // never inside a break: before it, in the same row
    return { row, end };
}

void MemoEditor::record(UndoStep step)
{
    if (step.typing && !undo_.empty()) {
        UndoStep& last = undo_.back();
        // Typing joins the last step only where it goes on exactly from it and neither step
        // removed anything: "a" typed at 5 and "b" at 6 become one step of length 2, which keeps
        // the caret from before the "a". Typing over a selection therefore stands as its own step.
        if (last.typing && step.removed.empty() && last.removed.empty()
            && last.at.offset + last.insertedLength == step.at.offset) {
            last.insertedLength += step.insertedLength;
            return;
        }
    }
    undo_.push_back(std::move(step));
    if (undo_.size() > kUndoLimit)
        undo_.pop_front();
}

void MemoEditor::replaceSelection(std::string_view bytes, bool typing)
{
    edit(selectionFirst(), selectionLast().offset, bytes, typing);
}

void MemoEditor::edit(TextPos first, std::size_t last, std::string_view bytes, bool typing)
{
    // Backspace at the start of the text and Delete at its end arrive here with an empty range;
    // returning keeps an empty step out of the undo list.
    if (bytes.empty() && first.offset == last)
        return;
    std::string removed;
    // The copy is made before the text is touched, so running out of memory here changes nothing
    // and is reported as a text that is too large.
    try {
        std::string buffer;
        removed.assign(lines_.bytes(first.offset, last - first.offset, buffer));
    } catch (const std::bad_alloc&) {
        throw massage::EInvalidOperation(massage::kTextExceedsMemoCapacity);
    }
    // Built before moveTo, which overwrites the caret and anchor that undo must restore.
    UndoStep step { first, std::move(removed), bytes.size(), caret_, anchor_, typing };
    moveTo(replace(first, last, bytes), false);
    record(std::move(step));
}

void MemoEditor::deleteBackward()
{
    // Without a selection the range is whatever a step left covers: two bytes over a break, one
    // elsewhere.
    if (hasSelection())
        replaceSelection({});
    else
        edit(stepLeft(caret_), caret_.offset, {}, false);
}

void MemoEditor::deleteForward()
{
    if (hasSelection())
        replaceSelection({});
    else
        edit(caret_, stepRight(caret_).offset, {}, false);
}

void MemoEditor::undo()
{
    if (undo_.empty())
        return;
    const UndoStep& step = undo_.back();
    // step refers into undo_, so it is popped last; that also keeps the step if replace throws.
    replace(step.at, step.at.offset + step.insertedLength, step.removed);
    caret_ = step.caretBefore;
    anchor_ = step.anchorBefore;
    wantedColumn_.reset();
    undo_.pop_back();
}

} // namespace memo
