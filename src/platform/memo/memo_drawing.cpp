#include "platform/memo/memo_drawing.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memo/memo_line_layout.h"
#include "platform/reading/shown_text.h"

namespace memo {

namespace {

// Bytes read past the right edge of a long line, for the character that
// crosses it and its combining marks.
constexpr std::size_t kPastTheEdge = 64;

/// A control character on screen: drawn after the text, as its letter on a box.
struct ControlMark {
    std::size_t column;
    char letter;
    bool selected;
};

/// Draws one line: the characters on screen only, in runs of cells of equal
/// selection state; a wide character on its own, so that it fills its two
/// cells whatever the font that has its glyph.
class LinePainter {
public:
    LinePainter(QPainter& painter, const PaintFrame& frame, int y)
        : painter_(painter)
        , frame_(frame)
        , y_(y)
    {
    }

    /// Draws the line; returns the column after its last character drawn, or
    /// the end column when it reaches past the right edge.
    std::size_t paint(const LineLayout& layout, std::size_t endColumn)
    {
        const Encoding encoding = layout.encoding();
        const Cell first = layout.cellAt(frame_.leftColumn);
        const std::size_t to
            = layout.isLong() ? std::min(layout.length(), first.byte + frame_.columns + kPastTheEdge) : layout.length();
        const std::string_view bytes = layout.bytes(first.byte, to);
        std::size_t column = first.column;
        std::size_t at = 0;
        while (at < bytes.size() && column < endColumn) {
            const Character character = characterAt(bytes, at, encoding);
            // In a long line a character takes a column for each of its bytes.
            const std::size_t cells = layout.isLong() ? character.length : cellsOf(character, column);
            const std::size_t offset = layout.start() + first.byte + at;
            paintCharacter(bytes.substr(at, character.length), character, column, cells,
                offset >= frame_.selectionFirst && offset < frame_.selectionLast, layout.isLong(), encoding);
            column += cells;
            at += character.length;
        }
        flush();
        paintMarks();
        return first.byte + at == layout.length() ? column : endColumn;
    }

    /// Fills the cell of a selected line break at column.
    void paintSelectedBreak(std::size_t column) { painter_.fillRect(cellRect(column, 1), frame_.highlight); }

private:
    void paintCharacter(std::string_view bytes, const Character& character, std::size_t column, std::size_t cells,
        bool selected, bool isLongLine, Encoding encoding)
    {
        if (character.wide) {
            flush();
            if (selected)
                painter_.fillRect(cellRect(column, cells), frame_.highlight);
            painter_.setPen(selected ? frame_.highlightedText : frame_.text);
            painter_.drawText(QPointF(cellRect(column, 1).left(), y_ + frame_.ascent), shownText(bytes, encoding));
            return;
        }
        if (run_.isEmpty() || selected != runSelected_) {
            flush();
            runSelected_ = selected;
            runColumn_ = column;
        }
        if (character.code == '\t' && !isLongLine) {
            run_.append(QString(static_cast<qsizetype>(cells), QLatin1Char(' ')));
        } else if (isControl(character.code)) {
            // A tab of a long line too: it takes one column there.
            run_.append(QString(static_cast<qsizetype>(cells), QLatin1Char(' ')));
            marks_.push_back({ column, controlLetter(character.code), selected });
        } else if (character.code == 0xad) {
            run_.append(QLatin1Char('-')); // a soft hyphen would be drawn as nothing
            if (cells > 1)
                run_.append(QString(static_cast<qsizetype>(cells - 1), QLatin1Char(' ')));
        } else {
            // A character of one byte is its code, a Latin-1 letter or an
            // invalid byte's U+FFFD; only a longer one needs decoding.
            if (character.length == 1)
                run_.append(QChar(static_cast<char16_t>(character.code)));
            else
                run_.append(shownText(bytes, encoding));
            if (cells > 1)
                run_.append(QString(static_cast<qsizetype>(cells - 1), QLatin1Char(' ')));
        }
        runCells_ += cells;
    }

    QRectF cellRect(std::size_t column, std::size_t width) const
    {
        const qreal left = static_cast<qreal>(column) - static_cast<qreal>(frame_.leftColumn);
        return QRectF(left * frame_.charWidth, y_, static_cast<qreal>(width) * frame_.charWidth, frame_.lineHeight);
    }

    void flush()
    {
        if (run_.isEmpty())
            return;
        const QRectF rect = cellRect(runColumn_, runCells_);
        if (runSelected_)
            painter_.fillRect(rect, frame_.highlight);
        painter_.setPen(runSelected_ ? frame_.highlightedText : frame_.text);
        painter_.drawText(QPointF(rect.left(), y_ + frame_.ascent), run_);
        run_.clear();
        runCells_ = 0;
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
    const PaintFrame& frame_;
    const int y_;
    QString run_;
    std::size_t runCells_ = 0;
    bool runSelected_ = false;
    std::size_t runColumn_ = 0;
    std::vector<ControlMark> marks_;
};

} // namespace

std::size_t paintLines(QPainter& painter, const massage::LineList& lines, const PaintFrame& frame)
{
    std::size_t widest = 0;
    const std::size_t last = lastLine(lines);
    const std::size_t endColumn = frame.leftColumn + frame.columns;
    for (std::size_t i = 0; i < frame.lines && frame.topLine + i <= last; ++i) {
        const std::size_t line = frame.topLine + i;
        const LineLayout layout(lines, line);
        const int y = static_cast<int>(i) * frame.lineHeight;
        LinePainter linePainter(painter, frame, y);
        const std::size_t column = linePainter.paint(layout, endColumn);
        const std::size_t end = layout.start() + layout.length();
        if (line != last && column >= frame.leftColumn && column < endColumn && end >= frame.selectionFirst
            && end < frame.selectionLast)
            linePainter.paintSelectedBreak(column);
        if (!layout.isLong() && layout.length() > 0
            && std::memchr(layout.bytes(0, layout.length()).data(), '\t', layout.length()))
            widest = std::max(widest, layout.width());
        if (frame.caret && frame.caret->line == line) {
            const std::size_t caretColumn = layout.columnOf(frame.caret->offset - layout.start());
            if (caretColumn >= frame.leftColumn && caretColumn <= endColumn) {
                const qreal x = static_cast<qreal>(caretColumn - frame.leftColumn) * frame.charWidth;
                painter.fillRect(QRectF(x, y, 1, frame.lineHeight), frame.text);
            }
        }
    }
    return widest;
}

} // namespace memo
