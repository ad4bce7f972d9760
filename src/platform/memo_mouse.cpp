// The view's mouse: a click places the caret, a drag or a shift-click
// selects, a double-click selects a word, the middle button pastes the X11
// PRIMARY selection, the right button opens the context menu.
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "platform/TMemo.h"
#include "platform/scoped_flag.h"

std::pair<std::size_t, std::size_t> TMemo::lineColumnAt(QPointF point, bool nearestEdge) const
{
    const qreal linesDown = std::floor(point.y() / lineHeight_);
    const qreal columnsRight = nearestEdge ? std::round(point.x() / charWidth_) : std::floor(point.x() / charWidth_);
    // Above or left of the viewport (a drag leaving it): lines and columns before the first shown.
    const auto step = [](std::size_t from, qreal by) {
        if (by >= 0)
            return from + static_cast<std::size_t>(by);
        return from - std::min(from, static_cast<std::size_t>(-by));
    };
    return { step(topLine_, linesDown), step(leftColumn_, columnsRight) };
}

void TMemo::mousePressEvent(QMouseEvent* event)
{
    syncWithLines();
    const auto [line, column] = lineColumnAt(event->position(), true);
    if (event->button() == Qt::LeftButton) {
        editor_.moveTo(editor_.positionAt(line, column), event->modifiers() & Qt::ShiftModifier);
        caretMoved();
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // As on every X11 desktop: the PRIMARY selection goes in where the
        // middle button was pressed. A read-only view takes none.
        if (readOnly_)
            return;
        const ScopedFlag editing(editing_);
        editor_.moveTo(editor_.positionAt(line, column), false);
        paste(QClipboard::Selection);
        caretMoved();
    }
}

void TMemo::mouseMoveEvent(QMouseEvent* event)
{
    syncWithLines();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const auto [line, column] = lineColumnAt(event->position(), true);
    editor_.moveTo(editor_.positionAt(line, column), true);
    ensureCaretVisible();
}

void TMemo::mouseReleaseEvent(QMouseEvent* event)
{
    // The drag, if any, ends here: what it selected goes to PRIMARY.
    event->setAccepted(event->button() == Qt::LeftButton);
    if (event->button() == Qt::LeftButton)
        offerSelection();
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    syncWithLines();
    if (event->button() != Qt::LeftButton)
        return;
    const auto [line, column] = lineColumnAt(event->position(), false);
    editor_.selectWordAt(line, column);
    ensureCaretVisible();
    offerSelection();
}
