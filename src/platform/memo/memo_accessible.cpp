#include "platform/memo/memo_accessible.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "platform/memo/TMemo.h"

namespace {

using massage::LineList;

// Texts are read this many bytes at a time, never whole.
constexpr std::size_t kReadLength = 64 * 1024;
// Words and sentences are looked for this far around an offset, not in the
// whole of a line that may be very long.
constexpr std::size_t kWordReach = 4 * 1024;
// An announced change reads at most this many bytes of text: enough for
// MemoAccessible::kAnnouncedLength characters of up to four bytes each.
constexpr std::size_t kAnnouncedBytes = 4 * MemoAccessible::kAnnouncedLength;

// UTF-16 units of a UTF-8 byte: none for a continuation byte, two for the
// lead byte of a character beyond the first plane.
std::size_t unitsOf(unsigned char byte)
{
    if ((byte & 0xC0) == 0x80)
        return 0;
    return byte >= 0xF0 ? 2 : 1;
}

char byteOf(const LineList& lines, std::size_t offset)
{
    std::string none; // a single byte never needs assembling
    return lines.bytes(offset, 1, none)[0];
}

/// UTF-16 units of the bytes [from, to), each break counted as its two bytes.
std::size_t unitsIn(const LineList& lines, std::size_t from, std::size_t to)
{
    if (!lines.isUtf8())
        return to - from;
    std::string buffer;
    std::size_t units = 0;
    for (std::size_t at = from; at < to; at += kReadLength) {
        for (const char byte : lines.bytes(at, std::min(kReadLength, to - at), buffer))
            units += unitsOf(static_cast<unsigned char>(byte));
    }
    return units;
}

/// Breaks that end at or before byte: the line that holds it (a place
/// between a CR and its LF belongs to the line the break ends, and counts
/// the CR as the break's one character).
std::size_t breaksBefore(const LineList& lines, std::size_t byte)
{
    return lines.lineAt(byte);
}

/// Characters of the text a reader sees in the bytes [from, to).
std::size_t charactersIn(const LineList& lines, std::size_t from, std::size_t to)
{
    return unitsIn(lines, from, to) - (breaksBefore(lines, to) - breaksBefore(lines, from));
}

/// Character offset of byte, as an int.
int offsetOf(const LineList& lines, std::size_t byte)
{
    return static_cast<int>(std::min<std::size_t>(charactersIn(lines, 0, byte), INT_MAX));
}

/// Byte offset of character offset (clamped to the text's end); never
/// between a CR and its LF.
std::size_t byteAt(const LineList& lines, int offset)
{
    const std::size_t wanted = static_cast<std::size_t>(std::max(offset, 0));
    if (!lines.isUtf8()) {
        // The last line whose start, less the breaks before it, is at or before wanted.
        std::size_t first = 0;
        std::size_t last = lines.shownLineCount() - 1;
        while (first < last) {
            const std::size_t middle = first + (last - first + 1) / 2;
            if (lines.lineStart(middle) - middle <= wanted)
                first = middle;
            else
                last = middle - 1;
        }
        return std::min(wanted + first, lines.size());
    }
    std::string buffer;
    std::size_t units = 0;
    char previous = 0;
    for (std::size_t at = 0; at < lines.size(); at += kReadLength) {
        const std::string_view bytes = lines.bytes(at, std::min(kReadLength, lines.size() - at), buffer);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The LF of a break adds nothing: its CR stands for the break.
            const std::size_t more
                = bytes[i] == '\n' && previous == '\r' ? 0 : unitsOf(static_cast<unsigned char>(bytes[i]));
            previous = bytes[i];
            // An offset inside a surrogate pair stands for the whole character.
            if (more > 0 && units + more > wanted)
                return at + i;
            units += more;
        }
    }
    return lines.size();
}

/// bytes decoded in the text's encoding, each break (CR LF) made one LF.
QString readerText(std::string_view bytes, bool utf8)
{
    const auto length = static_cast<qsizetype>(bytes.size());
    QString text = utf8 ? QString::fromUtf8(bytes.data(), length) : QString::fromLatin1(bytes.data(), length);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

/// The text a reader sees of the bytes [from, to).
QString textOf(const LineList& lines, std::size_t from, std::size_t to)
{
    std::string buffer;
    return readerText(lines.bytes(from, to - from, buffer), lines.isUtf8());
}

/// The bytes of the line that holds byte, with its break: [first, last).
std::pair<std::size_t, std::size_t> lineAround(const LineList& lines, std::size_t byte)
{
    const std::size_t line = lines.lineAt(byte);
    const std::size_t breakLength = line + 1 < lines.shownLineCount() ? 2 : 0;
    return { lines.lineStart(line), lines.lineEnd(line) + breakLength };
}

/// At most kAnnouncedLength characters of text, never half a surrogate pair.
QString announced(QString text)
{
    if (text.size() <= MemoAccessible::kAnnouncedLength)
        return text;
    qsizetype length = MemoAccessible::kAnnouncedLength;
    if (text[length - 1].isHighSurrogate())
        --length;
    text.truncate(length);
    return text;
}

/// The end of the bytes an announcement reads from `from` towards `to`: at
/// most kAnnouncedBytes, never parting a break or a UTF-8 character.
std::size_t announcedEnd(const LineList& lines, std::size_t from, std::size_t to)
{
    std::size_t end = std::min(to, from + kAnnouncedBytes);
    if (end == to)
        return end;
    while (end > from && (static_cast<unsigned char>(byteOf(lines, end)) & 0xC0) == 0x80 && lines.isUtf8())
        --end;
    if (end > from && byteOf(lines, end - 1) == '\r' && byteOf(lines, end) == '\n')
        ++end;
    return end;
}

/// Whether at lies after the first half of a surrogate pair in text.
bool splitsPair(const QString& text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate();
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

void MemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || memo().SelLength() == 0)
        return;
    const LineList& lines = memo().Lines();
    *startOffset = offsetOf(lines, memo().SelStart());
    *endOffset = *startOffset
        + static_cast<int>(std::min<std::size_t>(
            charactersIn(lines, memo().SelStart(), memo().SelStart() + memo().SelLength()), INT_MAX - *startOffset));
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
    return offsetOf(memo().Lines(), memo().CaretPos());
}

void MemoAccessible::setCursorPosition(int)
{
}

QString MemoAccessible::text(int startOffset, int endOffset) const
{
    const LineList& lines = memo().Lines();
    const std::size_t from = byteAt(lines, startOffset);
    const std::size_t to = std::max(from, byteAt(lines, endOffset));
    return textOf(lines, from, to);
}

QString MemoAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    const LineList& lines = memo().Lines();
    const std::size_t size = lines.size();
    std::size_t from = 0;
    std::size_t to = size;
    const std::size_t byte = byteAt(lines, offset);
    switch (boundary) {
    case QAccessible::CharBoundary:
        from = byte;
        to = byte < size ? byteAt(lines, offsetOf(lines, byte) + int(unitsIn(lines, byte, byte + 1))) : size;
        break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        std::tie(from, to) = lineAround(lines, byte);
        break;
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        // Found in a window around the offset, inside its line.
        const auto [lineFrom, lineTo] = lineAround(lines, byte);
        const std::size_t windowFrom = std::max(lineFrom, byte > kWordReach ? byte - kWordReach : 0);
        const std::size_t windowTo = std::min(lineTo, byte + kWordReach);
        const QString window = textOf(lines, windowFrom, windowTo);
        QTextBoundaryFinder finder(
            boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, window);
        const qsizetype at = static_cast<qsizetype>(charactersIn(lines, windowFrom, byte));
        finder.setPosition(at);
        const qsizetype wordFrom = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
        finder.setPosition(at);
        qsizetype wordTo = finder.toNextBoundary();
        if (wordTo < 0)
            wordTo = window.size();
        const int base = offsetOf(lines, windowFrom);
        *startOffset = base + static_cast<int>(std::max<qsizetype>(wordFrom, 0));
        *endOffset = base + static_cast<int>(wordTo);
        return window.mid(std::max<qsizetype>(wordFrom, 0), wordTo - std::max<qsizetype>(wordFrom, 0));
    }
    case QAccessible::NoBoundary:
        break;
    }
    *startOffset = offsetOf(lines, from);
    *endOffset
        = *startOffset + static_cast<int>(std::min<std::size_t>(charactersIn(lines, from, to), INT_MAX - *startOffset));
    return textOf(lines, from, to);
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
    return offsetOf(memo().Lines(), memo().Lines().size());
}

QRect MemoAccessible::characterRect(int offset) const
{
    const LineList& lines = memo().Lines();
    if (offset < 0 || offset >= characterCount())
        return {};
    const QRect cells = memo().cellsOf(byteAt(lines, offset));
    return QRect(memo().viewport()->mapToGlobal(cells.topLeft()), cells.size());
}

int MemoAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inViewport = memo().viewport()->mapFromGlobal(point);
    if (!memo().viewport()->rect().contains(inViewport))
        return -1;
    return offsetOf(memo().Lines(), memo().caretPlaceAt(inViewport));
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

std::function<void()> MemoAccessible::prepareEdit(
    TMemo& memo, std::size_t offset, std::size_t erased, std::string_view inserted)
{
    if (!QAccessible::isActive())
        return {};
    const LineList& lines = memo.Lines();
    // A CR just before the edit, or an LF just after it, may make or part a
    // break with what the edit puts next to it: the reader's text of those
    // bytes changes too, so they are read with the edit.
    const std::size_t from = offset > 0 && byteOf(lines, offset - 1) == '\r' ? offset - 1 : offset;
    const std::size_t end = offset + erased;
    const std::size_t to = end < lines.size() && byteOf(lines, end) == '\n' ? end + 1 : end;

    std::string buffer;
    const bool whole = to - from <= kAnnouncedBytes && inserted.size() <= kAnnouncedBytes;
    const QString before = textOf(lines, from, announcedEnd(lines, from, to));
    std::string after(lines.bytes(from, offset - from, buffer));
    after.append(inserted.substr(0, whole ? inserted.size() : kAnnouncedBytes));
    if (whole)
        after.append(lines.bytes(end, to - end, buffer));
    QString removed = before;
    QString added = readerText(after, lines.isUtf8());
    // Only what differs is announced: the bytes read around the edit, and
    // what the edit leaves as it was, are not.
    qsizetype same = 0;
    while (same < removed.size() && same < added.size() && removed[same] == added[same])
        ++same;
    if (splitsPair(removed, same) || splitsPair(added, same))
        --same;
    removed.remove(0, same);
    added.remove(0, same);
    if (whole) {
        qsizetype tail = 0;
        while (tail < removed.size() && tail < added.size()
            && removed[removed.size() - 1 - tail] == added[added.size() - 1 - tail])
            ++tail;
        if (splitsPair(removed, removed.size() - tail) || splitsPair(added, added.size() - tail))
            --tail;
        removed.chop(tail);
        added.chop(tail);
    }
    if (removed.isEmpty() && added.isEmpty())
        return {};
    const int position = offsetOf(lines, from) + static_cast<int>(same);
    return [&memo, position, removed = announced(removed), added = announced(added)] {
        if (removed.isEmpty())
            post(QAccessibleTextInsertEvent(&memo, position, added));
        else if (added.isEmpty())
            post(QAccessibleTextRemoveEvent(&memo, position, removed));
        else
            post(QAccessibleTextUpdateEvent(&memo, position, removed, added));
    };
}

void MemoAccessible::announceNewText(TMemo& memo)
{
    if (!QAccessible::isActive())
        return;
    const LineList& lines = memo.Lines();
    // What the text was is gone, and how long it was is not known without
    // having read it all: the update tells only what the text is now.
    post(QAccessibleTextUpdateEvent(
        &memo, 0, QString(), announced(textOf(lines, 0, announcedEnd(lines, 0, lines.size())))));
}

void MemoAccessible::announceCaret(TMemo& memo)
{
    if (!QAccessible::isActive())
        return;
    const LineList& lines = memo.Lines();
    const int caret = offsetOf(lines, memo.CaretPos());
    if (memo.SelLength() > 0) {
        const int first = offsetOf(lines, memo.SelStart());
        const int last = first
            + static_cast<int>(std::min<std::size_t>(
                charactersIn(lines, memo.SelStart(), memo.SelStart() + memo.SelLength()), INT_MAX - first));
        QAccessibleTextSelectionEvent selection(&memo, first, last);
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
