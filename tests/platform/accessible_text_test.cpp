// A screen reader reads a view through Qt's accessible text interface: what
// it reads of any range equals the view's bytes decoded (UTF-8 where the text
// is UTF-8, else Latin-1 byte for byte), with the caret, the selection, the
// character count and the read-only state as the view has them.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QtTest>
#include <string>

#include "platform/application/TApplication.h"
#include "platform/memo/TMemo.h"

namespace {

QString decoded(const std::string& bytes, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))
                : QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

QAccessibleTextInterface* textOf(TMemo& memo)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&memo);
    return accessible != nullptr ? accessible->textInterface() : nullptr;
}

} // namespace

class AccessibleTextTest : public QObject {
    Q_OBJECT
private slots:
    // The factory is installed by the application object, as at start-up.
    void initTestCase() { Application->Initialize(); }

    void rangesEqualTheBytesDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("ASCII") << QByteArray("banana\r\nAnn and Nan\r\n") << true;
        QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9\r\n\xc3\x91"
                                             "and\xc3\xba \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\n"
                                             "\xf0\x9f\x98\x80 x\xf0\x9f\x98\x80")
                               << true;
        QTest::newRow("Latin-1") << QByteArray("caf\xe9\r\n\xd1"
                                               "and\xfa\x80\xff")
                                 << false;
    }

    void rangesEqualTheBytesDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        TMemo memo;
        memo.Lines().setText(bytes.toStdString());
        QCOMPARE(memo.Lines().isUtf8(), utf8);
        QAccessibleTextInterface* text = textOf(memo);
        QVERIFY(text != nullptr);

        const QString whole = decoded(bytes.toStdString(), utf8);
        QCOMPARE(text->characterCount(), int(whole.size()));
        for (int from = 0; from <= whole.size(); ++from) {
            for (int to = from; to <= whole.size(); ++to) {
                // A range may not split a surrogate pair.
                if ((from < whole.size() && whole[from].isLowSurrogate())
                    || (to < whole.size() && whole[to].isLowSurrogate()))
                    continue;
                QCOMPARE(text->text(from, to), whole.mid(from, to - from));
            }
        }

        // Each line, with its break, from any offset inside it.
        int start = 0;
        int end = 0;
        const qsizetype firstBreak = whole.indexOf("\r\n");
        QCOMPARE(text->textAtOffset(1, QAccessible::LineBoundary, &start, &end), whole.left(firstBreak + 2));
        QCOMPARE(start, 0);
        QCOMPARE(end, int(firstBreak + 2));
        QCOMPARE(text->textAfterOffset(1, QAccessible::LineBoundary, &start, &end),
            whole.mid(firstBreak + 2, whole.indexOf("\r\n", firstBreak + 2) + 2 - (firstBreak + 2)));
        QCOMPARE(text->textAtOffset(int(whole.size()) - 1, QAccessible::CharBoundary, &start, &end),
            whole.right(whole.back().isLowSurrogate() ? 2 : 1));
    }

    void caretSelectionAndReadOnly()
    {
        const std::string bytes = "\xc3\xa9t\xc3\xa9\r\n\xf0\x9f\x98\x80";
        TMemo memo;
        memo.Lines().setText(bytes);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setFocus();
        QTest::keyClick(&memo, Qt::Key_Right);
        QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(memo.SelLength() > 0);
        QAccessibleTextInterface* text = textOf(memo);
        QVERIFY(text != nullptr);

        const auto characters
            = [&bytes](std::size_t byteCount) { return int(decoded(bytes.substr(0, byteCount), true).size()); };
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, characters(memo.SelStart()));
        QCOMPARE(end, characters(memo.SelStart() + memo.SelLength()));
        QCOMPARE(text->cursorPosition(), characters(memo.CaretPos()));
        QCOMPARE(memo.CaretPos(), memo.SelStart() + memo.SelLength());

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&memo);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(!accessible->state().readOnly);
        memo.setReadOnly(true);
        QVERIFY(accessible->state().readOnly);
    }
};

QTEST_MAIN(AccessibleTextTest)
#include "accessible_text_test.moc"
