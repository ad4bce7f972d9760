// The view's mouse: a click places the caret, a drag or a shift-click
// selects, a double-click selects a word.
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "platform/TMemo.h"

std::pair<std::size_t, std::size_t> TMemo::rowColumnAt(QPointF point, bool nearestEdge) const
{
    const qreal rowsDown = std::floor(point.y() / lineHeight_);
    const qreal columnsRight = nearestEdge ? std::round(point.x() / charWidth_) : std::floor(point.x() / charWidth_);
    // Above or left of the viewport (a drag leaving it): rows and columns before the first shown.
    const auto step = [](std::size_t from, qreal by) {
        if (by >= 0)
            return from + static_cast<std::size_t>(by);
        return from - std::min(from, static_cast<std::size_t>(-by));
    };
    return { step(topRow_, rowsDown), step(leftColumn_, columnsRight) };
}

void TMemo::mousePressEvent(QMouseEvent* event)
{
    syncWithLines();
    if (event->button() != Qt::LeftButton)
        return;
    const auto [row, column] = rowColumnAt(event->position(), true);
    editor_.moveTo(editor_.positionAt(row, column), event->modifiers() & Qt::ShiftModifier);
    restartCaretBlink();
    ensureCaretVisible();
}

void TMemo::mouseMoveEvent(QMouseEvent* event)
{
    syncWithLines();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const auto [row, column] = rowColumnAt(event->position(), true);
    editor_.moveTo(editor_.positionAt(row, column), true);
    ensureCaretVisible();
}

void TMemo::mouseReleaseEvent(QMouseEvent* event)
{
    // The drag, if any, ends here; the selection is already made.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    syncWithLines();
    if (event->button() != Qt::LeftButton)
        return;
    const auto [row, column] = rowColumnAt(event->position(), false);
    editor_.selectWordAt(row, column);
    ensureCaretVisible();
}
