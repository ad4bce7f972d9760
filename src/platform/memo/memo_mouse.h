#pragma once

#include <QPointF>

#include <cstddef>
#include <utility>

class QMouseEvent;
class TMemo;

namespace memo {

class MemoTyping;

/// The view's mouse: a click places the caret, a drag or a shift-click
/// selects, a double-click selects a word, the middle button pastes the X11
/// PRIMARY selection.
class MemoMouse {
public:
    MemoMouse(TMemo& memo, MemoTyping& typing)
        : memo_(memo)
        , typing_(typing)
    {
    }

    /// A button pressed: the left one places the caret (Shift selects), the middle one pastes PRIMARY.
    void press(QMouseEvent* event);
    /// A drag with the left button extends the selection, scrolling to follow.
    void move(QMouseEvent* event);
    /// The end of a drag: what it selected goes to PRIMARY.
    void release(QMouseEvent* event);
    /// Selects the word, the run of blanks or the single other character clicked.
    void doubleClick(QMouseEvent* event);

private:
    /// Line and column under a point of the viewport; the column rounded to the
    /// nearer cell edge for a caret place, or the cell under it.
    std::pair<std::size_t, std::size_t> lineColumnAt(QPointF point, bool nearestEdge) const;

    TMemo& memo_;
    MemoTyping& typing_;
};

} // namespace memo
