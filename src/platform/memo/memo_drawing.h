#pragma once

#include <QColor>
#include <QPainter>

#include <cstddef>
#include <optional>

#include "massage/text/line_list.h"
#include "platform/memo/memo_text_pos.h"

namespace memo {

/// What one paint of a view needs to know: which part of the text is on
/// screen, the cell size, the selection and caret, the colours.
struct PaintFrame {
    std::size_t topLine;
    std::size_t leftColumn;
    std::size_t lines; // lines to draw, the partly visible last one included
    std::size_t columns; // columns to draw, the partly visible last one included
    qreal charWidth;
    int lineHeight;
    int ascent;
    std::size_t selectionFirst; // offsets; equal when nothing is selected
    std::size_t selectionLast;
    std::optional<TextPos> caret; // when the caret is to be drawn
    QColor text;
    QColor base;
    QColor highlight;
    QColor highlightedText;
};

/// Draws the lines of the text on screen; returns the widest of them in
/// columns among those whose tabs made them wider than their bytes (0 if none).
std::size_t paintLines(QPainter& painter, const massage::LineList& lines, const PaintFrame& frame);

} // namespace memo
