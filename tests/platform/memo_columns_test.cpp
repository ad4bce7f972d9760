// The arithmetic under the view: bytes of a line to columns and back, in
// Latin-1 and in UTF-8, and lines and columns beyond an int to scroll bar
// values and back.
#include <QTest>

#include <algorithm>
#include <string>
#include <type_traits>

#include "platform/memo/memo_columns.h"
#include "platform/memo/memo_line_layout.h"
#include "platform/memo/memo_scroll_scale.h"

// A short line's layout reads from a buffer of its own: a copy would read the original's, gone or changed.
static_assert(!std::is_copy_constructible_v<memo::LineLayout> && !std::is_copy_assignable_v<memo::LineLayout>);

// Table-driven checks: QTest calls a slot ending in _data to fill the rows, then runs the slot of
// the same name once for each row. Short lines go through the free functions columnOf, cellAt and
// boundaryAt, which are told the row's encoding. Lines for which isLong() holds go through a
// LineLayout over a LineList, where a column is a byte and neither tabs nor wide characters are
// expanded. The scroll scale is checked apart from these, on numbers alone. No row depends on
// another.
class MemoColumnsTest : public QObject {
    Q_OBJECT

private slots:
    void columnsOfBytes_data();
    void columnsOfBytes();
    void cellsAtColumns_data();
    void cellsAtColumns();
    void scrollScaleCoversTheRange_data();
    void scrollScaleCoversTheRange();
};

namespace {

// Passes the size along, so that a zero byte would not cut the line short. Nothing is copied: the
// result points into the array and holds only while that array lives unchanged.
std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The tab is byte 70000 and the "z" byte 70001. As 70000 is a multiple of 8, an expanded tab would
// put the "z" at column 70008; the rows that use this line expect 70001, which tells the two
// layouts apart.
const QByteArray longLineWithTab = QByteArray(70000, 'x') + "\tz";

} // namespace

// Tab stops are 8 columns apart and a tab fills the cells up to the next one. In "abc\tx" the tab
// covers columns 3 to 7, so the "x", byte 4, is at column 8. A tab that starts at a stop takes all
// 8.
void MemoColumnsTest::columnsOfBytes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("column"); // where the cells of the byte's character start

    QTest::newRow("plain bytes") << QByteArray("abc") << false << 2 << 2;
    QTest::newRow("after a tab at the start") << QByteArray("\tx") << false << 1 << 8;
    QTest::newRow("after a tab from column 3") << QByteArray("abc\tx") << false << 4 << 8;
    QTest::newRow("after a tab at a stop") << QByteArray("12345678\tx") << false << 9 << 16;
    QTest::newRow("after two tabs") << QByteArray("a\t\tb") << false << 3 << 16;
    // Byte 3 is one past the last byte: the length of a line is a valid place too, and its column
    // is the line's width, 8 for the "a" and the tab plus 1 for the "b".
    QTest::newRow("the end of the line") << QByteArray("a\tb") << false << 3 << 9;
    QTest::newRow("in a line too long to expand tabs") << longLineWithTab << false << 70001 << 70001;
    QTest::newRow("Latin-1: each byte of a UTF-8 sequence a cell") << QByteArray("Caf\xc3\xa9!") << false << 5 << 5;
    QTest::newRow("UTF-8: a two-byte letter is one cell") << QByteArray("Caf\xc3\xa9!") << true << 5 << 4;
    QTest::newRow("UTF-8: a CJK character takes two cells") << QByteArray("\xe6\x97\xa5x") << true << 3 << 2;
    QTest::newRow("UTF-8: an emoji takes two cells") << QByteArray("\xf0\x9f\x98\x80x") << true << 4 << 2;
    QTest::newRow("UTF-8: a combining mark joins its letter") << QByteArray("e\xcc\x81x") << true << 3 << 1;
    QTest::newRow("UTF-8: the mark's own byte is in its letter's cell") << QByteArray("e\xcc\x81x") << true << 1 << 0;
    QTest::newRow("UTF-8: a tab after a wide character") << QByteArray("\xe6\x97\xa5\tx") << true << 4 << 8;
    // The literal is in two parts because a hex escape takes in all the hex digits after it: the
    // "b" would become part of the escape.
    QTest::newRow("UTF-8: a byte that starts no sequence is a cell") << QByteArray("a\xe9"
                                                                                   "b")
                                                                     << true << 2 << 2;
    // The character's three bytes take columns 70000 to 70002, not the two cells it has in a short
    // line, so the "z" is at 70003.
    QTest::newRow("UTF-8: in a long line a character takes its bytes")
        << QByteArray(70000, 'x') + "\xe6\x97\xa5z" << true << 70003 << 70003;
}

void MemoColumnsTest::columnsOfBytes()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, utf8);
    QFETCH(int, byte);
    QFETCH(int, column);

    const memo::Encoding encoding = utf8 ? memo::Encoding::Utf8 : memo::Encoding::Latin1;
    if (memo::isLong(view(line).size())) {
        // A long line is laid out by arithmetic, through the line list.
        massage::LineList lines;
        lines.setText(view(line));
        QCOMPARE(memo::LineLayout(lines, 0).columnOf(static_cast<std::size_t>(byte)), static_cast<std::size_t>(column));
        // The way back works for the UTF-8 row as well, because the bytes asked for, 70001 and
        // 70003, both start a character.
        QCOMPARE(
            memo::LineLayout(lines, 0).cellAt(static_cast<std::size_t>(column)).byte, static_cast<std::size_t>(byte));
        return;
    }
    // This direction also takes a byte inside a character: byte 1 of an "e" with a combining mark
    // gives column 0. The cell at column 0 is byte 0, not 1, so the way back cannot be asked of
    // every byte in UTF-8.
    QCOMPARE(memo::columnOf(view(line), static_cast<std::size_t>(byte), encoding), static_cast<std::size_t>(column));
    // And back, in Latin-1 where every byte starts a character: each byte's
    // cell starts at the column of that byte.
    if (!utf8)
        for (std::size_t i = 0; i < view(line).size(); ++i)
            QCOMPARE(memo::cellAt(view(line), memo::columnOf(view(line), i, encoding), encoding).byte, i);
}

// A column inside a wide cell gives that cell's first byte and first column, while the caret goes
// to the nearer edge. The tab in "abc\tx" runs from column 3 to 8: column 5 is 2 from the left
// edge and 3 from the right, so the caret is at byte 3; column 6 is nearer the right edge, so it
// is at byte 4.
void MemoColumnsTest::cellsAtColumns_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("cellByte");
    QTest::addColumn<int>("cellStart");
    QTest::addColumn<int>("caretPlace"); // the character boundary nearest the column's left edge

    QTest::newRow("a plain byte") << QByteArray("abc") << false << 1 << 1 << 1 << 1;
    // Beyond the text the cell is the end of the line, at the line's own width, not at the column
    // asked for.
    QTest::newRow("past the end") << QByteArray("abc") << false << 5 << 3 << 3 << 3;
    QTest::newRow("the nearer half of a tab") << QByteArray("abc\tx") << false << 5 << 3 << 3 << 3;
    QTest::newRow("the farther half of a tab") << QByteArray("abc\tx") << false << 6 << 3 << 3 << 4;
    QTest::newRow("the byte after a tab") << QByteArray("abc\tx") << false << 8 << 4 << 8 << 4;
    // Column 12 is 4 away from both edges, 8 and 16. A tie goes to the later boundary, byte 9, as
    // it does below in the second cell of a wide character.
    QTest::newRow("the middle of a full-stop tab") << QByteArray("12345678\tx") << false << 12 << 8 << 8 << 9;
    QTest::newRow("the second of two tabs") << QByteArray("a\t\tb") << false << 9 << 2 << 8 << 2;
    QTest::newRow("a tab in a line too long to expand tabs")
        << longLineWithTab << false << 70001 << 70001 << 70001 << 70001;
    QTest::newRow("UTF-8: the first cell of a wide character") << QByteArray("a\xe6\x97\xa5"
                                                                             "b")
                                                               << true << 1 << 1 << 1 << 1;
    QTest::newRow("UTF-8: the second cell of a wide character") << QByteArray("a\xe6\x97\xa5"
                                                                              "b")
                                                                << true << 2 << 1 << 1 << 4;
    QTest::newRow("UTF-8: the cell after a wide character") << QByteArray("a\xe6\x97\xa5"
                                                                          "b")
                                                            << true << 3 << 4 << 3 << 4;
    QTest::newRow("UTF-8: the cell after a letter with a mark") << QByteArray("e\xcc\x81x") << true << 1 << 3 << 1 << 3;
    QTest::newRow("UTF-8: past the end") << QByteArray("\xc3\xa9\xc3\xa9") << true << 7 << 4 << 2 << 4;
}

void MemoColumnsTest::cellsAtColumns()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, utf8);
    QFETCH(int, column);
    QFETCH(int, cellByte);
    QFETCH(int, cellStart);
    QFETCH(int, caretPlace);

    const memo::Encoding encoding = utf8 ? memo::Encoding::Utf8 : memo::Encoding::Latin1;
    const auto place = static_cast<std::size_t>(column);
    massage::LineList lines;
    lines.setText(view(line));
    const memo::LineLayout layout(lines, 0);
    // A short line goes to the free function so that the row's encoding decides; the layout is not
    // given it.
    const memo::Cell cell = layout.isLong() ? layout.cellAt(place) : memo::cellAt(view(line), place, encoding);
    QCOMPARE(cell.byte, static_cast<std::size_t>(cellByte));
    QCOMPARE(cell.column, static_cast<std::size_t>(cellStart));
    QCOMPARE(layout.isLong() ? layout.boundaryAt(place) : memo::boundaryAt(view(line), place, encoding),
        static_cast<std::size_t>(caretPlace));
}

// The unit is the number of positions one scroll bar step stands for. Twelve billion lines at 12 a
// step make 1,000,000,000 steps, which an int can hold.
void MemoColumnsTest::scrollScaleCoversTheRange_data()
{
    QTest::addColumn<qulonglong>("lastPosition");
    QTest::addColumn<qulonglong>("unit");

    QTest::newRow("nothing to scroll") << 0ULL << 1ULL;
    QTest::newRow("a thousand lines") << 1000ULL << 1ULL;
    QTest::newRow("a 1 GiB row") << (1ULL << 30) << 2ULL;
    QTest::newRow("twelve billion lines") << 12000000000ULL << 12ULL;
}

void MemoColumnsTest::scrollScaleCoversTheRange()
{
    QFETCH(qulonglong, lastPosition);
    QFETCH(qulonglong, unit);

    const memo::ScrollScale scale(lastPosition);
    QCOMPARE(scale.unit(), unit);
    // The cast makes a negative maximum a huge number, so that it fails here as well.
    QVERIFY(static_cast<std::size_t>(scale.maximum()) <= memo::ScrollScale::kLargestValue);
    QCOMPARE(scale.toValue(lastPosition), scale.maximum());
    // The end has to come back exactly, or the last position could not be reached with the bar at
    // its maximum.
    QCOMPARE(scale.toPosition(scale.maximum()), lastPosition);
    QCOMPARE(scale.toPosition(0), 0ULL);
    QCOMPARE(scale.toValue(lastPosition / 2), static_cast<int>(lastPosition / 2 / unit));
    // Going through a value rounds down to a multiple of the unit. Here half the range divides
    // evenly: 6,000,000,000 / 12 is 500,000,000, and times 12 it is 6,000,000,000 again.
    QCOMPARE(scale.toPosition(scale.toValue(lastPosition / 2)), lastPosition / 2 / unit * unit);
}

QTEST_MAIN(MemoColumnsTest)
#include "memo_columns_test.moc"
