// What the view draws, read back from its own rendering: text where its cells
// are, nothing elsewhere, control bytes as visible symbols, tabs at their
// stops, and long lines drawn from the columns scrolled to.
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "memo_test_support.h"
#include "platform/memo/TMemo.h"

class MemoDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void textIsDrawnInItsCellsOnly();
    void controlBytesAreVisibleSymbols_data();
    void controlBytesAreVisibleSymbols();
    void drawsLikeTheSameCellsAtTheStart_data();
    void drawsLikeTheSameCellsAtTheStart();
    void wideCharactersTakeTwoCells();
    void anInvalidByteInAUtf8TextShowsAsTheReplacementCharacter();
    void aChangedTextIsDrawnOnceEventsRun();
};

namespace {

/// A shown view of about 40 columns by 5 rows, without the focus and so without a caret.
void showView(TMemo& memo)
{
    memo.setFocusPolicy(Qt::NoFocus);
    memo.setScrollBars(ssNone);
    const QRect cell = cellRect(memo, { 0, 0 });
    memo.resize(40 * cell.width() + 2 * memo.frameWidth(), 5 * cell.height() + 2 * memo.frameWidth());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
}

QImage drawing(TMemo& memo)
{
    return memo.viewport()->grab().toImage();
}

/// The share of dark pixels in the cell at column, line.
double inkIn(const QImage& image, const TMemo& memo, int column, int line)
{
    const QRect cell = cellRect(memo, { column, line });
    int dark = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return static_cast<double>(dark) / (cell.width() * cell.height());
}

/// Whether a cell holds nothing drawn: at most a sliver of the anti-aliased
/// edge of a wide glyph beside it (a "W" reaches a pixel into the next cell).
bool blank(double ink)
{
    return ink < 0.05;
}

} // namespace

void MemoDrawingTest::textIsDrawnInItsCellsOnly()
{
    TMemo memo;
    showView(memo);
    setRawText(memo, QByteArray(200, 'M') + "\r\nW");
    const QImage image = drawing(memo);
    // The long first line runs on to the right edge rather than wrapping...
    for (int column = 0; column < 38; ++column)
        QVERIFY2(inkIn(image, memo, column, 0) > 0, qPrintable(QString("column %1").arg(column)));
    // ...so the second line holds only its own letter.
    QVERIFY(inkIn(image, memo, 0, 1) > 0);
    for (int column = 1; column < 38; ++column)
        QVERIFY2(blank(inkIn(image, memo, column, 1)), qPrintable(QString("column %1").arg(column)));
    for (int line = 2; line < 5; ++line)
        for (int column = 0; column < 38; ++column)
            QVERIFY(blank(inkIn(image, memo, column, line)));
}

void MemoDrawingTest::controlBytesAreVisibleSymbols_data()
{
    QTest::addColumn<QByteArray>("byte");

    QTest::newRow("zero") << QByteArray(1, '\0');
    QTest::newRow("start of heading") << QByteArray("\x01");
    QTest::newRow("escape") << QByteArray("\x1b");
    QTest::newRow("lone CR") << QByteArray("\r");
    QTest::newRow("lone LF") << QByteArray("\n");
    QTest::newRow("delete") << QByteArray("\x7f");
    QTest::newRow("C1 next line") << QByteArray("\x85");
}

void MemoDrawingTest::controlBytesAreVisibleSymbols()
{
    QFETCH(QByteArray, byte);

    TMemo memo;
    showView(memo);
    setRawText(memo, "a" + byte + "b");
    const QImage image = drawing(memo);
    // A box of ink, far darker than the letters' thin strokes beside it, and
    // the line goes on after it.
    const double box = inkIn(image, memo, 1, 0);
    const double letterBefore = inkIn(image, memo, 0, 0);
    const double letterAfter = inkIn(image, memo, 2, 0);
    QVERIFY(!blank(letterAfter));
    QVERIFY2(box > 1.5 * std::max(letterBefore, letterAfter),
        qPrintable(QString("box %1, letters %2 and %3").arg(box).arg(letterBefore).arg(letterAfter)));
    QVERIFY(blank(inkIn(image, memo, 3, 0)));
}

void MemoDrawingTest::drawsLikeTheSameCellsAtTheStart_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("reference");

    QByteArray longLine;
    for (int i = 0; longLine.size() < 200000; ++i)
        longLine += QByteArray::number(i) + ' ';

    QTest::newRow("a tab reaches the next stop") << QByteArray("a\tb") << 0 << 0 << QByteArray("a       b");
    QTest::newRow("a tab at a stop takes a full stop")
        << QByteArray("12345678\tb") << 0 << 0 << QByteArray("12345678        b");
    QTest::newRow("Latin-1 bytes are their letters")
        << QByteArray("\xe9\xfc\xdf") << 0 << 0 << QByteArray("\xe9\xfc\xdf");
    QTest::newRow("lines further down") << QByteArray("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8") << 2 << 0
                                        << QByteArray("2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8");
    QTest::newRow("a long line scrolled to its middle") << longLine << 0 << 100000 << longLine.mid(100000, 60);
    QTest::newRow("a long line scrolled past a tab on a shorter line")
        << QByteArray("a\tb\r\n") + longLine << 0 << 5 << QByteArray("   b\r\n") + longLine.mid(5, 60);
    QTest::newRow("in a line too long to expand them, a tab is one column with a symbol")
        << QByteArray(70000, 'x') + "\t" + QByteArray(100, 'y') << 0 << 69998 << "xx\x89" + QByteArray(60, 'y');
    // The references below are not valid UTF-8, and so are shown as Latin-1.
    QTest::newRow("UTF-8 letters are the letters, a cell each") << QByteArray("Caf\xc3\xa9 \xc3\x91"
                                                                              "and\xc3\xba")
                                                                << 0 << 0
                                                                << QByteArray("Caf\xe9 \xd1"
                                                                              "and\xfa");
    QTest::newRow("UTF-8 control characters are the same symbols") << QByteArray("a\x01\xc2\x85"
                                                                                 "b")
                                                                   << 0 << 0
                                                                   << QByteArray("a\x01\x85"
                                                                                 "b");
    QByteArray longUtf8;
    QByteArray longLatin1;
    for (int i = 0; i < 40000; ++i) {
        longUtf8 += "\xc3\xa9";
        longLatin1 += "\xe9 ";
    }
    QTest::newRow("a long UTF-8 line takes a column a byte, drawn from the character under the left edge")
        << longUtf8 << 0 << 30001 << " " + longLatin1.left(60);
}

void MemoDrawingTest::drawsLikeTheSameCellsAtTheStart()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QByteArray, reference);

    TMemo memo;
    showView(memo);
    setRawText(memo, text);
    scrollViewTo(memo, line, column);
    QCOMPARE(memo.verticalScrollBar()->value(), line);
    QCOMPARE(memo.horizontalScrollBar()->value(), column);

    TMemo expected;
    showView(expected);
    setRawText(expected, reference);
    QCOMPARE(drawing(memo), drawing(expected));
}

void MemoDrawingTest::wideCharactersTakeTwoCells()
{
    // "日x", an emoji and "x", a letter with a combining mark and "x".
    TMemo memo;
    showView(memo);
    setRawText(memo, "\xe6\x97\xa5x\r\n\xf0\x9f\x98\x80x\r\ne\xcc\x81x");
    TMemo expected;
    showView(expected);
    setRawText(expected, "  x\r\n  x\r\n x");
    const QImage image = drawing(memo);
    const QImage reference = drawing(expected);
    for (int line = 0; line < 3; ++line) {
        const int after = line < 2 ? 2 : 1;
        QVERIFY(!blank(inkIn(image, memo, 0, line)));
        // The letter after it where a letter after two cells (or one) is, and nothing beyond.
        const QRect rest = cellRect(memo, { after, line }).united(cellRect(memo, { 30, line }));
        QCOMPARE(image.copy(rest), reference.copy(rest));
    }
}

void MemoDrawingTest::anInvalidByteInAUtf8TextShowsAsTheReplacementCharacter()
{
    // Put there by an edit from outside: the text stays UTF-8. The sequence
    // cut short is two invalid bytes, two characters.
    TMemo memo;
    showView(memo);
    setRawText(memo, "\xc3\xa9\r\n");
    memo.Lines().insert(4, "\xe9\xe2\x82z");
    QCoreApplication::processEvents();
    QVERIFY(memo.Lines().isUtf8());
    TMemo expected;
    showView(expected);
    setRawText(expected, "\xc3\xa9\r\n\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz");
    QCOMPARE(drawing(memo), drawing(expected));
}

void MemoDrawingTest::aChangedTextIsDrawnOnceEventsRun()
{
    TMemo memo;
    showView(memo);
    for (int i = 0; i < 1000; ++i)
        memo.Lines().append("line");
    // Nothing told the view; it catches up when control returns to the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(memo.verticalScrollBar()->maximum(), 1001 - 5);
    const QImage image = drawing(memo);
    QVERIFY(inkIn(image, memo, 0, 0) > 0);
    QCOMPARE(inkIn(image, memo, 4, 0), 0.0);

    // A text changed from outside is shown from its start.
    scrollViewTo(memo, 500, 0);
    QCOMPARE(memo.verticalScrollBar()->value(), 500);
    memo.Lines().append("one more");
    QCoreApplication::processEvents();
    QCOMPARE(memo.verticalScrollBar()->value(), 0);

    memo.Lines().clear();
    QCoreApplication::processEvents();
    QCOMPARE(memo.verticalScrollBar()->maximum(), 0);
    QCOMPARE(inkIn(drawing(memo), memo, 0, 0), 0.0);
}

QTEST_MAIN(MemoDrawingTest)
#include "memo_drawing_test.moc"
