// A text's bytes are read one way wherever they are shown: on the screen, on
// the clipboard and to a screen reader. In a UTF-8 text each invalid byte (one
// that starts no complete, shortest, non-surrogate sequence up to U+10FFFF,
// reading from the first byte on) is one U+FFFD, and reading goes on at the
// byte after it; a Latin-1 text's bytes are their own code points.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

#include <string>
#include <vector>

#include "memo_test_support.h"
#include "platform/application/TApplication.h"
#include "platform/reading/shown_text.h"

using memo::Encoding;

namespace {

/// UTF-16 units written out one by one, surrogates included.
QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar*>(std::data(list)), static_cast<qsizetype>(list.size()));
}

constexpr char16_t kBad = 0xFFFD;

/// Gives the view exactly these bytes, as they are, in a text of encoding.
void putIn(TMemo& memo, const QByteArray& bytes, Encoding encoding)
{
    // A text set decides its encoding; edits keep it, whatever they put there.
    memo.Lines().setText(encoding == Encoding::Utf8 ? "" : "\xff");
    memo.Lines().erase(0, memo.Lines().size());
    memo.Lines().insert(0, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    QCoreApplication::processEvents();
}

/// A shown view of about 40 columns by 3 rows, without the focus and so without a caret.
void showView(TMemo& memo)
{
    memo.setFocusPolicy(Qt::NoFocus);
    const QRect cell = cellRect(memo, { 0, 0 });
    memo.resize(40 * cell.width() + 2 * memo.frameWidth(), 3 * cell.height() + 2 * memo.frameWidth());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
}

} // namespace

Q_DECLARE_METATYPE(Encoding)

class ShownTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Application->Initialize(); }

    void theTable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("shown"); // on the screen
        QTest::addColumn<QString>("read"); // by a screen reader and on the clipboard
        const Encoding utf8 = Encoding::Utf8;
        QTest::newRow("ASCII") << QByteArray("ab") << utf8 << units({ 'a', 'b' }) << units({ 'a', 'b' });
        QTest::newRow("two, three and four bytes")
            << QByteArray("\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80") << utf8 << units({ 0xE9, 0x65E5, 0xD83D, 0xDE00 })
            << units({ 0xE9, 0x65E5, 0xD83D, 0xDE00 });
        QTest::newRow("the last code point")
            << QByteArray("\xf4\x8f\xbf\xbf") << utf8 << units({ 0xDBFF, 0xDFFF }) << units({ 0xDBFF, 0xDFFF });
        QTest::newRow("a U+FFFD of the text")
            << QByteArray("\xef\xbf\xbd") << utf8 << units({ kBad }) << units({ kBad });
        QTest::newRow("a stray continuation byte")
            << QByteArray("a\x80z") << utf8 << units({ 'a', kBad, 'z' }) << units({ 'a', kBad, 'z' });
        QTest::newRow("a sequence cut short by a letter")
            << QByteArray("\xe2\x82z") << utf8 << units({ kBad, kBad, 'z' }) << units({ kBad, kBad, 'z' });
        QTest::newRow("a sequence cut short by the end")
            << QByteArray("a\xf0\x9f\x98") << utf8 << units({ 'a', kBad, kBad, kBad })
            << units({ 'a', kBad, kBad, kBad });
        QTest::newRow("a lead byte before a whole sequence")
            << QByteArray("\xc3\xc3\xa9") << utf8 << units({ kBad, 0xE9 }) << units({ kBad, 0xE9 });
        QTest::newRow("overlong forms") << QByteArray("\xc0\x80\xe0\x80\xaf") << utf8
                                        << units({ kBad, kBad, kBad, kBad, kBad })
                                        << units({ kBad, kBad, kBad, kBad, kBad });
        QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << utf8 << units({ kBad, kBad, kBad })
                                     << units({ kBad, kBad, kBad });
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << utf8 << units({ kBad, kBad, kBad, kBad })
                                       << units({ kBad, kBad, kBad, kBad });
        QTest::newRow("bytes F5 to FF") << QByteArray("\xf5\xf8\xfe\xff") << utf8 << units({ kBad, kBad, kBad, kBad })
                                        << units({ kBad, kBad, kBad, kBad });
        QTest::newRow("a break is one LF to a reader")
            << QByteArray("a\r\n\xe9\r\n") << utf8 << units({ 'a', '\r', '\n', kBad, '\r', '\n' })
            << units({ 'a', '\n', kBad, '\n' });
        QTest::newRow("a lone CR and LF stay")
            << QByteArray("\r\r\n\n\r") << utf8 << units({ '\r', '\r', '\n', '\n', '\r' })
            << units({ '\r', '\n', '\n', '\r' });
        QTest::newRow("Latin-1") << QByteArray("\x80\xe9\xff\r\n") << Encoding::Latin1
                                 << units({ 0x80, 0xE9, 0xFF, '\r', '\n' }) << units({ 0x80, 0xE9, 0xFF, '\n' });
    }

    void theTable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Encoding, encoding);
        QFETCH(QString, shown);
        QFETCH(QString, read);
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        QCOMPARE(memo::shownText(view, encoding), shown);
        QCOMPARE(memo::readerText(view, encoding), read);
    }

    // The view draws, copies and tells a reader the same characters: what a
    // view of their valid UTF-8 draws, the clipboard's text, the reader's text
    // range by range and character by character.
    void everyReaderOfTheViewAgrees_data() { theTable_data(); }

    void everyReaderOfTheViewAgrees()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Encoding, encoding);
        QFETCH(QString, shown);
        QFETCH(QString, read);
        TMemo memo;
        showView(memo);
        putIn(memo, bytes, encoding);
        QCOMPARE(memo.Lines().isUtf8(), encoding == Encoding::Utf8);

        TMemo reference;
        showView(reference);
        putIn(reference, shown.toUtf8(), Encoding::Utf8);
        QCOMPARE(memo.viewport()->grab().toImage(), reference.viewport()->grab().toImage());

        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&memo)->textInterface();
        QCOMPARE(text->characterCount(), int(read.size()));
        QCOMPARE(text->text(0, int(read.size())), read);
        for (int offset = 0; offset < read.size(); ++offset) {
            if (read[offset].isLowSurrogate())
                continue;
            const int length = read[offset].isHighSurrogate() ? 2 : 1;
            int start = -1;
            int end = -1;
            QCOMPARE(text->textAtOffset(offset, QAccessible::CharBoundary, &start, &end), read.mid(offset, length));
            QCOMPARE(start, offset);
            QCOMPARE(end, offset + length);
        }

        QGuiApplication::clipboard()->clear();
        memo.setFocusPolicy(Qt::StrongFocus);
        memo.setFocus();
        QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), read);
    }
};

QTEST_MAIN(ShownTextTest)
#include "shown_text_test.moc"
