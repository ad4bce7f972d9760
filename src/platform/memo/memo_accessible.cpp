#include "platform/memo/memo_accessible.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>
#include <string>

#include "platform/memo/TMemo.h"

namespace {

// Texts are read this many bytes at a time, never whole.
constexpr std::size_t kReadLength = 64 * 1024;
// Words and sentences are looked for this far around an offset, not in the
// whole of a line that may be very long.
constexpr std::size_t kWordReach = 4 * 1024;

// UTF-16 units of a UTF-8 byte: none for a continuation byte, two for the
// lead byte of a character beyond the first plane.
std::size_t unitsOf(unsigned char byte)
{
    if ((byte & 0xC0) == 0x80)
        return 0;
    return byte >= 0xF0 ? 2 : 1;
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

std::size_t MemoAccessible::charactersIn(std::size_t from, std::size_t to) const
{
    if (!memo().Lines().isUtf8())
        return to - from;
    const massage::LineList& lines = memo().Lines();
    std::string buffer;
    std::size_t units = 0;
    for (std::size_t at = from; at < to; at += kReadLength) {
        for (const char byte : lines.bytes(at, std::min(kReadLength, to - at), buffer))
            units += unitsOf(static_cast<unsigned char>(byte));
    }
    return units;
}

std::size_t MemoAccessible::byteAt(int offset) const
{
    const massage::LineList& lines = memo().Lines();
    const std::size_t wanted = static_cast<std::size_t>(std::max(offset, 0));
    if (!memo().Lines().isUtf8())
        return std::min(wanted, lines.size());
    std::string buffer;
    std::size_t units = 0;
    for (std::size_t at = 0; at < lines.size(); at += kReadLength) {
        const std::string_view bytes = lines.bytes(at, std::min(kReadLength, lines.size() - at), buffer);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::size_t more = unitsOf(static_cast<unsigned char>(bytes[i]));
            // An offset inside a surrogate pair stands for the whole character.
            if (more > 0 && units + more > wanted)
                return at + i;
            units += more;
        }
    }
    return lines.size();
}

int MemoAccessible::offsetOf(std::size_t byte) const
{
    return static_cast<int>(std::min<std::size_t>(charactersIn(0, byte), INT_MAX));
}

QString MemoAccessible::decoded(std::size_t from, std::size_t to) const
{
    std::string buffer;
    const std::string_view bytes = memo().Lines().bytes(from, to - from, buffer);
    const auto length = static_cast<qsizetype>(bytes.size());
    return memo().Lines().isUtf8() ? QString::fromUtf8(bytes.data(), length)
                                   : QString::fromLatin1(bytes.data(), length);
}

std::pair<std::size_t, std::size_t> MemoAccessible::lineAround(std::size_t byte) const
{
    const massage::LineList& lines = memo().Lines();
    const std::size_t line = lines.lineAt(byte);
    const std::size_t breakLength = line + 1 < lines.shownLineCount() ? 2 : 0;
    return { lines.lineStart(line), lines.lineEnd(line) + breakLength };
}

void MemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || memo().SelLength() == 0)
        return;
    *startOffset = offsetOf(memo().SelStart());
    *endOffset = *startOffset
        + static_cast<int>(std::min<std::size_t>(
            charactersIn(memo().SelStart(), memo().SelStart() + memo().SelLength()), INT_MAX - *startOffset));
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
    return offsetOf(memo().CaretPos());
}

void MemoAccessible::setCursorPosition(int)
{
}

QString MemoAccessible::text(int startOffset, int endOffset) const
{
    const std::size_t from = byteAt(startOffset);
    const std::size_t to = std::max(from, byteAt(endOffset));
    return decoded(from, to);
}

QString MemoAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    const std::size_t size = memo().Lines().size();
    std::size_t from = 0;
    std::size_t to = size;
    const std::size_t byte = byteAt(offset);
    switch (boundary) {
    case QAccessible::CharBoundary:
        from = byte;
        to = byte < size ? byteAt(offsetOf(byte) + int(charactersIn(byte, byte + 1))) : size;
        break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        std::tie(from, to) = lineAround(byte);
        break;
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        // Found in a window around the offset, inside its line.
        const auto [lineFrom, lineTo] = lineAround(byte);
        const std::size_t windowFrom = std::max(lineFrom, byte > kWordReach ? byte - kWordReach : 0);
        const std::size_t windowTo = std::min(lineTo, byte + kWordReach);
        const QString window = decoded(windowFrom, windowTo);
        QTextBoundaryFinder finder(
            boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, window);
        const qsizetype at = static_cast<qsizetype>(charactersIn(windowFrom, byte));
        finder.setPosition(at);
        const qsizetype wordFrom = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
        finder.setPosition(at);
        qsizetype wordTo = finder.toNextBoundary();
        if (wordTo < 0)
            wordTo = window.size();
        const int base = offsetOf(windowFrom);
        *startOffset = base + static_cast<int>(std::max<qsizetype>(wordFrom, 0));
        *endOffset = base + static_cast<int>(wordTo);
        return window.mid(std::max<qsizetype>(wordFrom, 0), wordTo - std::max<qsizetype>(wordFrom, 0));
    }
    case QAccessible::NoBoundary:
        break;
    }
    *startOffset = offsetOf(from);
    *endOffset = *startOffset + static_cast<int>(std::min<std::size_t>(charactersIn(from, to), INT_MAX - *startOffset));
    return decoded(from, to);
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
    return offsetOf(memo().Lines().size());
}

QRect MemoAccessible::characterRect(int) const
{
    return {};
}

int MemoAccessible::offsetAtPoint(const QPoint&) const
{
    return -1;
}

void MemoAccessible::scrollToSubstring(int, int)
{
}

QString MemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset + 1;
    return {};
}

QAccessibleInterface* memoAccessibleFactory(const QString&, QObject* object)
{
    if (auto* memo = qobject_cast<TMemo*>(object))
        return new MemoAccessible(memo);
    return nullptr;
}
