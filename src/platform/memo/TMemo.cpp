#include "platform/memo/TMemo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "platform/memo/memo_accessible.h"
#include "platform/memo/memo_drawing.h"
#include "platform/memo/memo_line_layout.h"

namespace {

/// A fixed-width font at the window's size, so that a column is a fixed
/// number of pixels and any column of any line is found by arithmetic.
QFont memoFont()
{
    // The same face wherever the program is set up (its setup installs it),
    // so that it looks, and measures, the same on every machine.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({ QStringLiteral("DejaVu Sans Mono"), font.family() });
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(8);
    return font;
}

} // namespace

TMemo::TMemo(QWidget* parent, const memo::CopyLimits& limits)
    : QAbstractScrollArea(parent)
    , typing_(*this, limits)
{
    setFont(memoFont());
    setTabStop(true);
    setScrollBars(ssNone);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    measureFont();
    lines_.setChangeListener([this] { linesChanged(); });
    editor_.setEditListener([this](std::size_t offset, std::size_t erased, std::string_view inserted) {
        return MemoAccessible::prepareEdit(*this, offset, erased, inserted);
    });
    updateScrollBars();
}

void TMemo::setScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

bool TMemo::TabStop() const
{
    return focusPolicy() & Qt::TabFocus;
}

void TMemo::setTabStop(bool on)
{
    setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

std::size_t TMemo::SelStart() const
{
    return editor_.selectionFirst().offset;
}

std::size_t TMemo::SelLength() const
{
    return editor_.selectionLast().offset - editor_.selectionFirst().offset;
}

std::string TMemo::SelText() const
{
    return std::string(editor_.selectedBytes());
}

void TMemo::linesChanged()
{
    // Called on every change, a copy run's millions of appends included: note
    // it and ask for one catch-up once control is back in the event loop.
    ++textVersion_;
    if (!editing_ && !textReplaced_) {
        // Someone else changed the text: the caret and the undo steps no
        // longer fit it. Finding the caret's new line could mean scanning a
        // long line, so the caret goes to the start, as after loading a text,
        // and at once, so that the selection is never outside the text. The
        // start stays inside it through any further change until the view
        // catches up, which it does before the user can move the caret again.
        editor_.reset();
        MemoAccessible::textChanging(*this);
        textReplaced_ = true;
    }
    if (syncPending_)
        return;
    syncPending_ = true;
    QMetaObject::invokeMethod(this, &TMemo::syncWithLines, Qt::QueuedConnection);
}

void TMemo::syncWithLines()
{
    if (!syncPending_)
        return;
    applyLineChanges();
    viewport()->update();
}

void TMemo::applyLineChanges()
{
    if (!syncPending_)
        return;
    syncPending_ = false;
    if (textReplaced_) {
        // The view goes to the start with the caret.
        textReplaced_ = false;
        widestSeen_ = 0;
        topLine_ = 0;
        leftColumn_ = 0;
        MemoAccessible::announceNewText(*this);
        announceCaret();
    }
    updateScrollBars();
}

void TMemo::measureFont()
{
    const QFontMetricsF metrics(font());
    charWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('0')));
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
}

std::size_t TMemo::visibleRows() const
{
    return static_cast<std::size_t>(std::max(1, viewport()->height() / lineHeight_));
}

std::size_t TMemo::visibleColumns() const
{
    return std::max<std::size_t>(1, static_cast<std::size_t>(viewport()->width() / charWidth_));
}

namespace {

/// Sets a scroll bar over count items of which page are shown at once, the
/// first shown being first (kept within range); scale maps items to the bar.
void setScrollBar(QScrollBar* bar, memo::ScrollScale& scale, std::size_t& first, std::size_t count, std::size_t page)
{
    const std::size_t last = count > page ? count - page : 0;
    first = std::min(first, last);
    scale = memo::ScrollScale(last);
    bar->setRange(0, scale.maximum());
    bar->setPageStep(scale.toStep(page));
    bar->setSingleStep(1);
    bar->setValue(scale.toValue(first));
}

} // namespace

void TMemo::updateScrollBars()
{
    settingBars_ = true;
    setScrollBar(verticalScrollBar(), lineScale_, topLine_, lines_.shownLineCount(), visibleRows());
    // One column more than the widest line, for the caret after its last character.
    const std::size_t columns = std::max(lines_.longestLineLength(), widestSeen_) + 1;
    setScrollBar(horizontalScrollBar(), columnScale_, leftColumn_, columns, visibleColumns());
    settingBars_ = false;
}

void TMemo::scrollContentsBy(int, int)
{
    if (settingBars_)
        return;
    // The bars moved by the user: their values stand for lines and columns.
    topLine_ = lineScale_.toPosition(verticalScrollBar()->value());
    leftColumn_ = columnScale_.toPosition(horizontalScrollBar()->value());
    viewport()->update();
}

void TMemo::ensureCaretVisible()
{
    const memo::TextPos caret = editor_.caret();
    const std::size_t rows = visibleRows();
    if (caret.line < topLine_)
        topLine_ = caret.line;
    else if (caret.line >= topLine_ + rows)
        topLine_ = caret.line + 1 - rows;
    const std::size_t column = editor_.caretColumn();
    const std::size_t columns = visibleColumns();
    widestSeen_ = std::max(widestSeen_, column);
    if (column < leftColumn_)
        leftColumn_ = column;
    else if (column >= leftColumn_ + columns)
        leftColumn_ = column + 1 - columns;
    updateScrollBars();
    viewport()->update();
}

void TMemo::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measureFont();
        updateScrollBars();
        viewport()->update();
    }
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TMemo::paintEvent(QPaintEvent*)
{
    applyLineChanges();
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(viewport()->rect(), colours.color(QPalette::Base));
    painter.setFont(font());
    const memo::PaintFrame frame {
        topLine_,
        leftColumn_,
        visibleRows() + 1,
        visibleColumns() + 1,
        charWidth_,
        lineHeight_,
        ascent_,
        editor_.selectionFirst().offset,
        editor_.selectionLast().offset,
        hasFocus() && caretShown_ ? std::optional(editor_.caret()) : std::nullopt,
        colours.color(QPalette::Text),
        colours.color(QPalette::Base),
        colours.color(QPalette::Highlight),
        colours.color(QPalette::HighlightedText),
    };
    const std::size_t widest = memo::paintLines(painter, lines_, frame);
    if (widest > widestSeen_) {
        widestSeen_ = widest;
        updateScrollBars(); // only widens the range: nothing on screen moves
    }
}

void TMemo::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
}

void TMemo::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    caretBlink_.stop();
    viewport()->update();
}

void TMemo::caretMoved()
{
    restartCaretBlink();
    ensureCaretVisible();
    announceCaret();
}

void TMemo::announceCaret()
{
    const auto now = std::tuple(textVersion_, editor_.caret().offset, SelStart(), SelLength());
    if (now == announcedCaret_)
        return;
    announcedCaret_ = now;
    MemoAccessible::announceCaret(*this);
}

QRect TMemo::cellsOf(std::size_t byte) const
{
    const std::size_t line = lines_.lineAt(byte);
    const memo::LineLayout layout(lines_, line);
    const std::size_t at = std::min(byte - layout.start(), layout.length());
    const std::size_t column = layout.columnOf(at);
    const std::size_t width = at < layout.length() ? layout.columnOf(layout.nextBoundary(at)) - column : 1;
    // Far off screen the place is clamped to what an int holds.
    const auto pixels
        = [](qreal value) { return static_cast<int>(std::clamp<qreal>(value, INT_MIN / 2, INT_MAX / 2)); };
    const qreal left = (static_cast<qreal>(column) - static_cast<qreal>(leftColumn_)) * charWidth_;
    const qreal top = (static_cast<qreal>(line) - static_cast<qreal>(topLine_)) * lineHeight_;
    return QRect(pixels(left), pixels(top), pixels(static_cast<qreal>(width) * charWidth_), lineHeight_);
}

std::size_t TMemo::caretPlaceAt(QPoint point) const
{
    const auto lines = static_cast<std::size_t>(std::max(0, point.y() / lineHeight_));
    const auto columns = static_cast<std::size_t>(std::max<qreal>(0, std::round(point.x() / charWidth_)));
    return editor_.positionAt(topLine_ + lines, leftColumn_ + columns).offset;
}

void TMemo::restartCaretBlink()
{
    caretShown_ = true;
    const int flashTime = QApplication::cursorFlashTime();
    if (flashTime > 0)
        caretBlink_.start(flashTime / 2, this);
    else
        caretBlink_.stop();
    viewport()->update();
}

void TMemo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != caretBlink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
    viewport()->update();
}

bool TMemo::event(QEvent* event)
{
    // Keys the view uses itself are not taken by the window's shortcuts
    // while the view has the focus.
    if (event->type() == QEvent::ShortcutOverride && keys_.isEditingKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    keys_.keyPress(event);
}

void TMemo::mousePressEvent(QMouseEvent* event)
{
    mouse_.press(event);
}

void TMemo::mouseMoveEvent(QMouseEvent* event)
{
    mouse_.move(event);
}

void TMemo::mouseReleaseEvent(QMouseEvent* event)
{
    mouse_.release(event);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    mouse_.doubleClick(event);
}

QMenu* TMemo::createStandardContextMenu()
{
    return contextMenu_.create();
}

void TMemo::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->exec(event->globalPos());
}
