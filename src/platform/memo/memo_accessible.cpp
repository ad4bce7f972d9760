#include "platform/memo/memo_accessible.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "platform/memo/TMemo.h"
#include "platform/reading/edit_announcement.h"
#include "platform/reading/shown_text.h"

namespace {

using massage::LineList;
using memo::encodingOf;

// Words and sentences are looked for this far around an offset, not in the
// whole of a line that may be very long.
constexpr std::size_t kWordReach = 4 * 1024;

/// An offset as Qt takes it: past INT_MAX a reader is told INT_MAX.
int toReader(std::size_t offset)
{
    return static_cast<int>(std::min<std::size_t>(offset, INT_MAX));
}

/// An offset a reader gave, a negative one taken as the start.
std::size_t fromReader(int offset)
{
    return static_cast<std::size_t>(std::max(offset, 0));
}

char byteOf(const LineList& lines, std::size_t offset)
{
    std::string none; // a single byte never needs assembling
    return lines.bytes(offset, 1, none)[0];
}

/// The text a reader sees of the bytes [from, to).
QString textOf(const LineList& lines, std::size_t from, std::size_t to)
{
    std::string buffer;
    return memo::readerText(lines.bytes(from, to - from, buffer), encodingOf(lines));
}

/// The bytes of the line that holds byte, with its break: [first, last).
std::pair<std::size_t, std::size_t> lineAround(const LineList& lines, std::size_t byte)
{
    const std::size_t line = lines.lineAt(byte);
    const std::size_t breakLength = line + 1 < lines.shownLineCount() ? 2 : 0;
    return { lines.lineStart(line), lines.lineEnd(line) + breakLength };
}

/// The bytes of the character at byte (< lines.size()), a break one character.
std::size_t characterLength(const LineList& lines, std::size_t byte)
{
    std::string buffer;
    const std::string_view bytes = lines.bytes(byte, std::min<std::size_t>(4, lines.size() - byte), buffer);
    if (bytes.size() > 1 && bytes[0] == '\r' && bytes[1] == '\n')
        return 2;
    return memo::shownCodeAt(bytes, 0, encodingOf(lines)).length;
}

/// Where the word or sentence (type) that holds at begins and ends in text.
std::pair<qsizetype, qsizetype> segmentIn(const QString& text, qsizetype at, QTextBoundaryFinder::BoundaryType type)
{
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(at);
    const qsizetype first = finder.isAtBoundary() ? at : std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    finder.setPosition(at);
    const qsizetype last = finder.toNextBoundary();
    return { first, last < 0 ? text.size() : last };
}

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

/// Where the bytes whose reading an edit at offset may change begin. A CR
/// just before it may make a break with an LF the edit puts next to it, or
/// stop making one. In a UTF-8 text, the bytes of a sequence cut short just
/// before it (up to three bytes of 0x80 and above, from one that is no
/// continuation byte) may become a valid sequence with what the edit puts
/// next to them.
std::size_t editReachBefore(const LineList& lines, std::size_t offset)
{
    std::size_t from = offset;
    if (lines.isUtf8()) {
        for (std::size_t back = 1; back <= 3 && back <= offset; ++back) {
            const char byte = byteOf(lines, offset - back);
            if (static_cast<unsigned char>(byte) < 0x80)
                break;
            if (!isContinuation(byte)) {
                from = offset - back;
                break;
            }
        }
    }
    return from == offset && offset > 0 && byteOf(lines, offset - 1) == '\r' ? offset - 1 : from;
}

/// Where the bytes whose reading an edit that ends at end may change end: an
/// LF just after it, or up to three continuation bytes that may end a
/// sequence the edit begins.
std::size_t editReachAfter(const LineList& lines, std::size_t end)
{
    if (end < lines.size() && byteOf(lines, end) == '\n')
        return end + 1;
    std::size_t to = end;
    while (lines.isUtf8() && to < lines.size() && to < end + 3 && isContinuation(byteOf(lines, to)))
        ++to;
    return to;
}

void post(QAccessibleEvent&& event)
{
    QAccessible::updateAccessibility(&event);
}

} // namespace

MemoAccessible::MemoAccessible(TMemo* memo)
    : QAccessibleWidget(memo, QAccessible::EditableText)
{
}

void* MemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State MemoAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.readOnly = memo().ReadOnly();
    state.editable = !memo().ReadOnly();
    state.selectableText = true;
    return state;
}

const TMemo& MemoAccessible::memo() const
{
    return *static_cast<const TMemo*>(widget());
}

std::size_t MemoAccessible::offsetOf(std::size_t byte) const
{
    return offsets_.offsetOf(memo().Lines(), memo().textVersion(), byte);
}

std::size_t MemoAccessible::byteAt(std::size_t offset) const
{
    return offsets_.byteAt(memo().Lines(), memo().textVersion(), offset);
}

void MemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || memo().SelLength() == 0)
        return;
    *startOffset = toReader(offsetOf(memo().SelStart()));
    *endOffset = toReader(offsetOf(memo().SelStart() + memo().SelLength()));
}

int MemoAccessible::selectionCount() const
{
    return memo().SelLength() == 0 ? 0 : 1;
}

void MemoAccessible::addSelection(int, int)
{
}

void MemoAccessible::removeSelection(int)
{
}

void MemoAccessible::setSelection(int, int, int)
{
}

int MemoAccessible::cursorPosition() const
{
    return toReader(offsetOf(memo().CaretPos()));
}

void MemoAccessible::setCursorPosition(int)
{
}

QString MemoAccessible::text(int startOffset, int endOffset) const
{
    const std::size_t from = byteAt(fromReader(startOffset));
    const std::size_t to = std::max(from, byteAt(fromReader(endOffset)));
    return textOf(memo().Lines(), from, to);
}

std::pair<std::size_t, std::size_t> MemoAccessible::segmentAround(
    std::size_t byte, QTextBoundaryFinder::BoundaryType type) const
{
    // Looked for in a stretch of text around byte, inside its line, that
    // starts and ends where characters do.
    const LineList& lines = memo().Lines();
    const auto [lineFirst, lineLast] = lineAround(lines, byte);
    const std::size_t first = byteAt(offsetOf(std::max(lineFirst, byte > kWordReach ? byte - kWordReach : 0)));
    const std::size_t last = byteAt(offsetOf(std::min(lineLast, byte + kWordReach)));
    const std::size_t firstOffset = offsetOf(first);
    const auto [segmentFirst, segmentLast]
        = segmentIn(textOf(lines, first, last), static_cast<qsizetype>(offsetOf(byte) - firstOffset), type);
    return { byteAt(firstOffset + static_cast<std::size_t>(segmentFirst)),
        byteAt(firstOffset + static_cast<std::size_t>(segmentLast)) };
}

std::pair<std::size_t, std::size_t> MemoAccessible::unitAround(
    std::size_t byte, QAccessible::TextBoundaryType boundary) const
{
    const LineList& lines = memo().Lines();
    switch (boundary) {
    case QAccessible::CharBoundary:
        return { byte, byte < lines.size() ? byte + characterLength(lines, byte) : byte };
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        return lineAround(lines, byte);
    case QAccessible::WordBoundary:
        return segmentAround(byte, QTextBoundaryFinder::Word);
    case QAccessible::SentenceBoundary:
        return segmentAround(byte, QTextBoundaryFinder::Sentence);
    case QAccessible::NoBoundary:
        break;
    }
    return { 0, lines.size() };
}

QString MemoAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    const auto [first, last] = unitAround(byteAt(fromReader(offset)), boundary);
    *startOffset = toReader(offsetOf(first));
    *endOffset = toReader(offsetOf(last));
    return textOf(memo().Lines(), first, last);
}

QString MemoAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundary, &start, &end);
    if (start <= 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(start - 1, boundary, startOffset, endOffset);
}

QString MemoAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundary, &start, &end);
    if (end >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    return textAtOffset(end, boundary, startOffset, endOffset);
}

int MemoAccessible::characterCount() const
{
    return toReader(offsetOf(memo().Lines().size()));
}

QRect MemoAccessible::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount())
        return {};
    const QRect cells = memo().cellsOf(byteAt(fromReader(offset)));
    return QRect(memo().viewport()->mapToGlobal(cells.topLeft()), cells.size());
}

int MemoAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inViewport = memo().viewport()->mapFromGlobal(point);
    if (!memo().viewport()->rect().contains(inViewport))
        return -1;
    return toReader(offsetOf(memo().caretPlaceAt(inViewport)));
}

void MemoAccessible::scrollToSubstring(int, int)
{
}

QString MemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset == INT_MAX ? offset : offset + 1;
    return {};
}

MemoAccessible* MemoAccessible::of(TMemo& memo)
{
    if (!QAccessible::isActive())
        return nullptr;
    return dynamic_cast<MemoAccessible*>(QAccessible::queryAccessibleInterface(&memo));
}

std::function<void()> MemoAccessible::prepareEdit(
    TMemo& memo, std::size_t offset, std::size_t erased, std::string_view inserted)
{
    MemoAccessible* accessible = of(memo);
    if (accessible == nullptr)
        return {};
    const LineList& lines = memo.Lines();
    const std::size_t from = editReachBefore(lines, offset);
    const std::size_t to = editReachAfter(lines, offset + erased);
    std::string buffer;
    const memo::TextAroundEdit around {
        lines.bytes(from, std::min(to - from, memo::kAnnouncedBytes + memo::kAnnouncedLookAhead), buffer), to - from,
        offset - from, erased
    };
    std::optional<memo::EditAnnouncement> announcement = memo::announcementOf(around, inserted, encodingOf(lines));
    if (announcement)
        announcement->position += accessible->offsetOf(from);
    return [&memo, before = memo.textVersion(), offset, erased, insertedLength = inserted.size(),
               announcement = std::move(announcement)] {
        MemoAccessible* made = of(memo);
        if (made == nullptr)
            return;
        made->offsets_.edited(memo.Lines(), before, memo.textVersion(), offset, erased, insertedLength);
        if (!announcement)
            return;
        const int position = toReader(announcement->position);
        if (announcement->removed.isEmpty())
            post(QAccessibleTextInsertEvent(&memo, position, announcement->inserted));
        else if (announcement->inserted.isEmpty())
            post(QAccessibleTextRemoveEvent(&memo, position, announcement->removed));
        else
            post(QAccessibleTextUpdateEvent(&memo, position, announcement->removed, announcement->inserted));
    };
}

void MemoAccessible::announceNewText(TMemo& memo)
{
    MemoAccessible* accessible = of(memo);
    if (accessible == nullptr)
        return;
    const LineList& lines = memo.Lines();
    accessible->offsets_.textSet(lines, memo.textVersion());
    std::string buffer;
    const std::string_view start
        = lines.bytes(0, std::min(lines.size(), memo::kAnnouncedBytes + memo::kAnnouncedLookAhead), buffer);
    // What the text was is gone, and how long it was is not known without
    // having read it all: the update tells only what the text is now.
    post(QAccessibleTextUpdateEvent(&memo, 0, QString(), memo::announcedStart(start, lines.size(), encodingOf(lines))));
}

void MemoAccessible::textChanging(TMemo& memo)
{
    if (MemoAccessible* accessible = of(memo))
        accessible->offsets_.textChanging();
}

void MemoAccessible::announceCaret(TMemo& memo)
{
    MemoAccessible* accessible = of(memo);
    if (accessible == nullptr)
        return;
    const int caret = toReader(accessible->offsetOf(memo.CaretPos()));
    if (memo.SelLength() > 0) {
        QAccessibleTextSelectionEvent selection(&memo, toReader(accessible->offsetOf(memo.SelStart())),
            toReader(accessible->offsetOf(memo.SelStart() + memo.SelLength())));
        selection.setCursorPosition(caret);
        post(std::move(selection));
    }
    QAccessibleTextCursorEvent moved(&memo, caret);
    post(std::move(moved));
}

QAccessibleInterface* memoAccessibleFactory(const QString&, QObject* object)
{
    if (auto* memo = qobject_cast<TMemo*>(object))
        return new MemoAccessible(memo);
    return nullptr;
}
