#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <cstddef>
#include <string>
#include <string_view>

#include "massage/line_list.h"
#include "platform/memo_editor.h"
#include "platform/memo_scroll_scale.h"

/// Which scroll bars a view shows; a bar named here is shown always.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

/// A multi-line text view that draws straight from its line list: the text is
/// held once, in Lines(), however large. Only the rows on screen, and of a row
/// only the columns on screen, are ever looked at to draw; bytes show as
/// Latin-1 in a fixed-width font, control bytes as boxed letters. Rows never
/// wrap, whatever WordWrap says: a long line scrolls sideways.
class TMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    /// The text, as the list of its lines. Changing it updates the view, once,
    /// when control returns to the event loop (or at the next paint).
    massage::LineList& Lines() { return lines_; }
    const massage::LineList& Lines() const { return lines_; }

    /// Kept as set; the view never wraps rows.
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
    /// Longest text the user may type in; 0 sets no limit of the view's own.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }

    /// Offset in the text of the start of the selection (or of the caret).
    std::size_t SelStart() const;
    /// Offset in the text of the caret: one end of the selection.
    std::size_t CaretPos() const { return editor_.caret().offset; }
    /// Number of bytes selected.
    std::size_t SelLength() const;
    /// The selected bytes.
    std::string SelText() const;

    /// The row shown at the top.
    std::size_t topRow() const { return topRow_; }
    /// The column shown at the left edge.
    std::size_t leftColumn() const { return leftColumn_; }
    /// Scrolls so that row is at the top and column at the left, as far as the text allows.
    void scrollTo(std::size_t row, std::size_t column);
    /// Where the cell at row and column is drawn in the viewport, as now scrolled.
    QRect cellRect(std::size_t row, std::size_t column) const;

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
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    /// Notes a change of the text; the view catches up once, later.
    void linesChanged();
    /// Catches up with changes of the text and repaints.
    void syncWithLines();
    /// Catches up with changes of the text: caret, scroll ranges.
    void applyLineChanges();
    void measureFont();
    void updateScrollBars();
    void ensureCaretVisible();
    /// Rows that fit wholly in the viewport, at least one.
    std::size_t visibleRows() const;
    /// Columns that fit wholly in the viewport, at least one.
    std::size_t visibleColumns() const;
    /// Row and column under a point of the viewport; the column rounded to the
    /// nearer cell edge for a caret place, or the cell under it.
    std::pair<std::size_t, std::size_t> rowColumnAt(QPointF point, bool nearestEdge) const;
    void restartCaretBlink();

    // Keyboard and clipboard (memo_input.cpp).
    bool isEditingKey(QKeyEvent* event) const;
    bool handleKey(QKeyEvent* event);
    /// Runs an edit of the user's: refused with a beep when read-only or when
    /// the text cannot take it; then brings the caret into view.
    template <typename Change> void edit(Change change);
    void insertBytes(std::string bytes, bool typing);
    void copySelection() const;
    void paste();

    massage::LineList lines_;
    memo::MemoEditor editor_ { lines_ };
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    TScrollStyle scrollBars_ = ssNone;
    bool readOnly_ = false;
    int maxLength_ = 0;

    std::size_t topRow_ = 0;
    std::size_t leftColumn_ = 0;
    memo::ScrollScale rowScale_;
    memo::ScrollScale columnScale_;
    bool settingBars_ = false;
    // The widest row drawn so far in columns: tabs can make a row wider than
    // its bytes, and the line list knows only bytes.
    std::size_t widestSeen_ = 0;

    bool syncPending_ = false;
    bool textReplaced_ = false;
    bool editing_ = false;

    qreal charWidth_ = 1;
    int lineHeight_ = 1;
    int ascent_ = 0;
    QBasicTimer caretBlink_;
    bool caretShown_ = false;
};
