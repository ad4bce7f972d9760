// The arithmetic under the view: bytes of a row to columns and back, and
// rows and columns beyond an int to scroll bar values and back.
#include <QTest>

#include <algorithm>
#include <string>

#include "platform/memo_columns.h"
#include "platform/memo_scroll_scale.h"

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

std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

const QByteArray longRowWithTab = QByteArray(70000, 'x') + "\tz";

} // namespace

void MemoColumnsTest::columnsOfBytes_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("column"); // where the byte's cell starts

    QTest::newRow("plain bytes") << QByteArray("abc") << 2 << 2;
    QTest::newRow("after a tab at the start") << QByteArray("\tx") << 1 << 8;
    QTest::newRow("after a tab from column 3") << QByteArray("abc\tx") << 4 << 8;
    QTest::newRow("after a tab at a stop") << QByteArray("12345678\tx") << 9 << 16;
    QTest::newRow("after two tabs") << QByteArray("a\t\tb") << 3 << 16;
    QTest::newRow("the end of the row") << QByteArray("a\tb") << 3 << 9;
    QTest::newRow("in a row too long to expand tabs") << longRowWithTab << 70001 << 70001;
}

void MemoColumnsTest::columnsOfBytes()
{
    QFETCH(QByteArray, row);
    QFETCH(int, byte);
    QFETCH(int, column);

    QCOMPARE(memo::columnOf(view(row), static_cast<std::size_t>(byte)), static_cast<std::size_t>(column));
    // And back: every byte's cell starts at the column of that byte.
    for (std::size_t i = 0; i < std::min<std::size_t>(view(row).size(), 100); ++i)
        QCOMPARE(memo::cellAt(view(row), memo::columnOf(view(row), i)).byte, i);
}

void MemoColumnsTest::cellsAtColumns_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("cellByte");
    QTest::addColumn<int>("cellStart");
    QTest::addColumn<int>("caretPlace"); // the byte boundary nearest the column's left edge

    QTest::newRow("a plain byte") << QByteArray("abc") << 1 << 1 << 1 << 1;
    QTest::newRow("past the end") << QByteArray("abc") << 5 << 3 << 3 << 3;
    QTest::newRow("the nearer half of a tab") << QByteArray("abc\tx") << 5 << 3 << 3 << 3;
    QTest::newRow("the farther half of a tab") << QByteArray("abc\tx") << 6 << 3 << 3 << 4;
    QTest::newRow("the byte after a tab") << QByteArray("abc\tx") << 8 << 4 << 8 << 4;
    QTest::newRow("the middle of a full-stop tab") << QByteArray("12345678\tx") << 12 << 8 << 8 << 9;
    QTest::newRow("the second of two tabs") << QByteArray("a\t\tb") << 9 << 2 << 8 << 2;
    QTest::newRow("a tab in a row too long to expand tabs") << longRowWithTab << 70001 << 70001 << 70001 << 70001;
}

void MemoColumnsTest::cellsAtColumns()
{
    QFETCH(QByteArray, row);
    QFETCH(int, column);
    QFETCH(int, cellByte);
    QFETCH(int, cellStart);
    QFETCH(int, caretPlace);

    const memo::Cell cell = memo::cellAt(view(row), static_cast<std::size_t>(column));
    QCOMPARE(cell.byte, static_cast<std::size_t>(cellByte));
    QCOMPARE(cell.column, static_cast<std::size_t>(cellStart));
    QCOMPARE(memo::boundaryAt(view(row), static_cast<std::size_t>(column)), static_cast<std::size_t>(caretPlace));
}

void MemoColumnsTest::scrollScaleCoversTheRange_data()
{
    QTest::addColumn<qulonglong>("lastPosition");
    QTest::addColumn<qulonglong>("unit");

    QTest::newRow("nothing to scroll") << 0ULL << 1ULL;
    QTest::newRow("a thousand rows") << 1000ULL << 1ULL;
    QTest::newRow("a 1 GiB row") << (1ULL << 30) << 2ULL;
    QTest::newRow("twelve billion rows") << 12000000000ULL << 12ULL;
}

void MemoColumnsTest::scrollScaleCoversTheRange()
{
    QFETCH(qulonglong, lastPosition);
    QFETCH(qulonglong, unit);

    const memo::ScrollScale scale(lastPosition);
    QCOMPARE(scale.unit(), unit);
    QVERIFY(static_cast<std::size_t>(scale.maximum()) <= memo::ScrollScale::kLargestValue);
    QCOMPARE(scale.toValue(lastPosition), scale.maximum());
    QCOMPARE(scale.toPosition(scale.maximum()), lastPosition);
    QCOMPARE(scale.toPosition(0), 0ULL);
    QCOMPARE(scale.toValue(lastPosition / 2), static_cast<int>(lastPosition / 2 / unit));
    QCOMPARE(scale.toPosition(scale.toValue(lastPosition / 2)), lastPosition / 2 / unit * unit);
}

QTEST_MAIN(MemoColumnsTest)
#include "memo_columns_test.moc"
