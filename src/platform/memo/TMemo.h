#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/memo/TStrings.h"
#include "platform/memo/memo_context_menu.h"
#include "platform/memo/memo_editor.h"
#include "platform/memo/memo_keys.h"
#include "platform/memo/memo_mouse.h"
#include "platform/memo/memo_scroll_scale.h"
#include "platform/memo/memo_typing.h"

class QMenu;

/// Which scroll bars a view shows; a bar named here is shown always.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

/// A multi-line text view that draws straight from its line list: the text is
/// held once, in Lines(), however large. Only the lines on screen, and of a
/// line only the columns on screen, are ever looked at to draw. A text that was
/// valid UTF-8 when loaded or set shows as UTF-8, any other byte for byte as
/// Latin-1, in a fixed-width font (wide characters in two cells), control
/// characters as boxed letters. Lines never wrap, whatever WordWrap says: a
/// long line scrolls sideways. The selection is offered as the X11 PRIMARY
/// selection where the platform has one; the clipboard carries LF line ends.
class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    /// A view whose copies to the clipboard go by limits: a selection whose
    /// clipboard bytes would pass the largest is refused with a beep and
    /// copyRefused(); by default the largest is what the list would take as a text.
    explicit TMemo(QWidget* parent = nullptr, const memo::CopyLimits& limits = {});

    /// The text, as the list of its lines. Changing it updates the view, once,
    /// when control returns to the event loop (or at the next paint).
    TStrings& Lines() { return lines_; }
    const TStrings& Lines() const { return lines_; }

    /// Kept as set; the view never wraps lines.
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool on) { wordWrap_ = on; }
    /// Whether Enter inserts a line break; when off, only Ctrl+Enter does.
    bool WantReturns() const { return wantReturns_; }
    void setWantReturns(bool on) { wantReturns_ = on; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void setScrollBars(TScrollStyle style);
    /// Whether every edit by the user is refused (caret, selection and copy still work).
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    /// Whether Tab reaches the view; when off it takes the focus only when clicked.
    bool TabStop() const;
    void setTabStop(bool on);

    /// Offset in the text of the start of the selection (or of the caret),
    /// always within the current text: a change from outside puts the caret at the start.
    std::size_t SelStart() const;
    /// Offset in the text of the caret: one end of the selection.
    std::size_t CaretPos() const { return editor_.caret().offset; }
    /// Number of bytes selected.
    std::size_t SelLength() const;
    /// The selected bytes; fails with std::bad_alloc when they do not fit in memory.
    std::string SelText() const;
    /// Counts the changes of the text: what was worked out of one version holds until it changes.
    std::uint64_t textVersion() const { return textVersion_; }

    /// The menu of the right mouse button: Undo, Redo, Cut, Copy, Paste,
    /// Delete, Select All, each greyed where it does not apply. The caller owns it.
    QMenu* createStandardContextMenu();

    /// The cells of the character at byte offset (or of the break, or of the
    /// place after the text's end) in the viewport's coordinates, where
    /// the view would draw them now, on screen or off it.
    QRect cellsOf(std::size_t byte) const;
    /// The caret place nearest to point, in the viewport's coordinates, as a click would put it.
    std::size_t caretPlaceAt(QPoint point) const;

signals:
    /// A copy to the clipboard or PRIMARY was refused (and beeped): too
    /// large, out of memory, or the text changed before it was whole.
    void copyRefused();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Its keyboard (memo_keys.h), edits and clipboard (memo_typing.h), mouse
    // (memo_mouse.h) and context menu (memo_context_menu.h) live in classes of
    // their own that work on its state; the drawing is memo_drawing.h.
    friend class memo::MemoTyping;
    friend class memo::MemoKeys;
    friend class memo::MemoMouse;
    friend class memo::MemoContextMenu;

    /// Notes a change of the text; the view catches up once, later.
    void linesChanged();
    /// Catches up with changes of the text and repaints.
    void syncWithLines();
    /// Catches up with changes of the text: caret, scroll ranges.
    void applyLineChanges();
    void measureFont();
    void updateScrollBars();
    void ensureCaretVisible();
    /// Screen rows that fit wholly in the viewport, at least one.
    std::size_t visibleRows() const;
    /// Columns that fit wholly in the viewport, at least one.
    std::size_t visibleColumns() const;
    void restartCaretBlink();
    /// After the user moved caret or selection: shows the caret, scrolls it into view.
    void caretMoved();
    /// Tells a screen reader of caret and selection where they changed, or where the text did.
    void announceCaret();

    TStrings lines_;
    memo::MemoEditor editor_ { lines_ };
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    TScrollStyle scrollBars_ = ssNone;
    bool readOnly_ = false;

    std::size_t topLine_ = 0;
    std::size_t leftColumn_ = 0;
    memo::ScrollScale lineScale_;
    memo::ScrollScale columnScale_;
    bool settingBars_ = false;
    // The widest line drawn so far in columns: tabs can make a line wider than
    // its bytes, and the line list knows only bytes.
    std::size_t widestSeen_ = 0;

    bool syncPending_ = false;
    bool textReplaced_ = false;
    // Set while the view handles the user's input: the text changes then are its own.
    bool editing_ = false;
    // Counts the changes of the text, so that the PRIMARY selection offered
    // can tell whether the bytes it stands for are still there.
    std::uint64_t textVersion_ = 0;
    // Text version, caret, selection start and length last told to a screen reader.
    std::tuple<std::uint64_t, std::size_t, std::size_t, std::size_t> announcedCaret_ {};

    qreal charWidth_ = 1;
    int lineHeight_ = 1;
    int ascent_ = 0;
    QBasicTimer caretBlink_;
    bool caretShown_ = false;

    memo::MemoTyping typing_;
    memo::MemoKeys keys_ { *this, typing_ };
    memo::MemoMouse mouse_ { *this, typing_ };
    memo::MemoContextMenu contextMenu_ { *this, typing_ };
};
