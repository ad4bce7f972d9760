/*
 * Draws the visible part of a text in cells of equal width. paintRows goes down the rows in the
 * frame, gives each one's bytes to a fresh RowPainter, and draws the caret on top. A RowPainter
 * gathers characters into a run until the selection state changes, then paints the run's
 * background and text together; control bytes are set aside and drawn last. Selection bounds are
 * byte offsets into the whole text, while drawing goes by columns, so both are tracked side by
 * side.
 */
#include "platform/memo_painter.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memo_columns.h"

namespace memo {

namespace {

/// A control byte on screen: drawn after the text, as its letter on a box.
struct ControlMark {
    std::size_t column;
    char letter;
    bool selected;
};

/// Draws one row: the visible columns only, in runs of equal selection state.
class RowPainter {
public:
    RowPainter(QPainter& painter, const PaintFrame& frame, int y)
        : painter_(painter)
        , frame_(frame)
        , y_(y)
    {
    }

    void paint(std::string_view bytes, std::size_t start, bool hasBreak)
    {
        const bool tabsExpand = expandsTabs(bytes);
        const std::size_t firstColumn = frame_.leftColumn;
        const std::size_t endColumn = firstColumn + frame_.columns;
        // The cell that covers the first visible column may begin to its left, so column can start
        // out smaller than firstColumn.
        const Cell first = cellAt(bytes, firstColumn);
        std::size_t column = first.column;
        std::size_t at = first.byte;
        for (; at < bytes.size() && column < endColumn; ++at) {
            const auto b = static_cast<unsigned char>(bytes[at]);
            const std::size_t offset = start + at;
            const bool selected = offset >= frame_.selectionFirst && offset < frame_.selectionLast;
            const std::size_t width = cellWidth(b, column, tabsExpand);
            if (run_.isEmpty() || selected != runSelected_) {
                // Flushed before runSelected_ changes, since flush picks its colours by it.
                flush();
                runSelected_ = selected;
                runColumn_ = std::max(column, firstColumn);
            }
            // A tab becomes spaces for its visible part only. One that covers columns 0 to 7, in a
            // view starting at column 3, adds 8 - 3 = 5 spaces.
            if (b == '\t' && tabsExpand) {
                run_.append(QString(static_cast<qsizetype>(std::min(column + width, endColumn) - runColumnOf(column)),
                    QLatin1Char(' ')));
            } else if (isControl(b) || b == '\t') {
                // The space holds the cell's place in the run, so that the characters after it
                // stay in their columns.
                run_.append(QLatin1Char(' '));
                marks_.push_back({ column, controlLetter(b), selected });
            } else if (b == 0xad) {
                run_.append(QLatin1Char('-')); // a soft hyphen would be drawn as nothing
            } else {
                run_.append(QChar(b)); // Latin-1 is the first 256 code points
            }
            column += width;
        }
        flush();
        const std::size_t end = start + bytes.size();
        // The break counts as selected when its first byte is. For a row "abc" at offset 10, the
        // break is at 13: a selection from 10 to 15 fills the cell after the "c", one from 10 to
        // 13 does not.
        if (hasBreak && at == bytes.size() && column >= firstColumn && column < endColumn
            && end >= frame_.selectionFirst && end < frame_.selectionLast)
            painter_.fillRect(cellRect(column, 1), frame_.highlight); // the selected break
        // Last, or the highlight that flush fills in would cover the boxes.
        paintMarks();
    }

private:
    /// The column a cell starting at column is drawn from (a tab may start left of the view).
    std::size_t runColumnOf(std::size_t column) const { return std::max(column, frame_.leftColumn); }

    QRectF cellRect(std::size_t column, std::size_t width) const
    {
        return QRectF(static_cast<qreal>(column - frame_.leftColumn) * frame_.charWidth, y_,
            static_cast<qreal>(width) * frame_.charWidth, frame_.lineHeight);
    }

    void flush()
    {
        if (run_.isEmpty())
            return;
        // The run's width is its length, so whatever is appended to run_ must be one character per
        // column.
        const QRectF rect = cellRect(runColumn_, static_cast<std::size_t>(run_.size()));
        if (runSelected_)
            painter_.fillRect(rect, frame_.highlight);
        painter_.setPen(runSelected_ ? frame_.highlightedText : frame_.text);
        painter_.drawText(QPointF(rect.left(), y_ + frame_.ascent), run_);
        run_.clear();
    }

    void paintMarks()
    {
        for (const ControlMark& mark : marks_) {
            // Inverse video: a box in the text colour, the letter in the background's.
            const QRectF rect = cellRect(mark.column, 1).adjusted(0, 1, 0, -1);
            painter_.fillRect(rect, mark.selected ? frame_.highlightedText : frame_.text);
            painter_.setPen(mark.selected ? frame_.highlight : frame_.base);
            painter_.drawText(QPointF(rect.left(), y_ + frame_.ascent), QString(QLatin1Char(mark.letter)));
        }
        marks_.clear();
    }

    QPainter& painter_;
    // Held by reference: a RowPainter is a temporary that lives for one row within paintRows.
    const PaintFrame& frame_;
    const int y_;
    QString run_;
    bool runSelected_ = false;
    std::size_t runColumn_ = 0;
    std::vector<ControlMark> marks_;
};

} // namespace

std::size_t paintRows(QPainter& painter, const massage::LineList& lines, const PaintFrame& frame)
{
    std::size_t widest = 0;
    const std::size_t last = lastRow(lines);
    std::string buffer;
    // Stops at the last row even where the frame has room for more.
    for (std::size_t i = 0; i < frame.rows && frame.topRow + i <= last; ++i) {
        const std::size_t row = frame.topRow + i;
        const std::size_t start = rowStart(lines, row);
        const std::string_view bytes = rowBytes(lines, row, buffer);
        const int y = static_cast<int>(i) * frame.lineHeight;
        // The last row has no break after it, so none can be shown as selected there.
        RowPainter(painter, frame, y).paint(bytes, start, row != last);
        // Only rows on display that hold an expanding tab are measured, which spares the others
        // the work. The result is thus 0 when there is no such row, whatever the length of the
        // text shown.
        if (expandsTabs(bytes) && std::memchr(bytes.data(), '\t', bytes.size()))
            widest = std::max(widest, widthOf(bytes));
        if (frame.caret && frame.caret->row == row) {
            const std::size_t column = columnOf(bytes, frame.caret->offset - start);
            // The right bound is included so that a caret just after the last column still shows:
            // with 80 columns from column 0, a caret at column 80 is drawn at the edge.
            if (column >= frame.leftColumn && column <= frame.leftColumn + frame.columns) {
                const qreal x = static_cast<qreal>(column - frame.leftColumn) * frame.charWidth;
                painter.fillRect(QRectF(x, y, 1, frame.lineHeight), frame.text);
            }
        }
    }
    return widest;
}

} // namespace memo
