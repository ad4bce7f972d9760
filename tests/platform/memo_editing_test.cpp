// Editing in the view, driven by keys as a user would: typing, deleting across
// line breaks, Enter, the clipboard, undo, and the read-only refusal.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTestEventList>

#include "memo_test_support.h"
#include "platform/TMemo.h"

class MemoEditingTest : public QObject {
    Q_OBJECT

private slots:
    void keysEditTheText_data();
    void keysEditTheText();
    void typedCharactersKeepTheTextsEncoding_data();
    void typedCharactersKeepTheTextsEncoding();
    void enterFollowsWantReturns_data();
    void enterFollowsWantReturns();
    void pasteMakesLineBreaksCrLf_data();
    void pasteMakesLineBreaksCrLf();
    void cutMovesTheSelectionToTheClipboard();
    void readOnlyRefusesEveryEdit_data();
    void readOnlyRefusesEveryEdit();
    void maxLengthLimitsTyping();
};

namespace {

QTestEventList typed(const QString& text)
{
    QTestEventList events;
    events.addKeyClicks(text);
    return events;
}

QTestEventList undo()
{
    return keys({ Qt::Key_Z }, Qt::ControlModifier);
}

} // namespace

void MemoEditingTest::keysEditTheText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("typing into an empty view") << QByteArray() << typed("abc") << QByteArray("abc");
    QTest::newRow("typing at the end of the text")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End }, Qt::ControlModifier) + typed("x") << QByteArray("ab\r\ncdx");
    QTest::newRow("typing replaces the selection")
        << QByteArray("hello") << keys({ Qt::Key_End }, Qt::ShiftModifier) + typed("x") << QByteArray("x");
    QTest::newRow("Backspace at a row start takes the whole CR LF")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_Down, Qt::Key_Home, Qt::Key_Backspace }) << QByteArray("abcd");
    QTest::newRow("Delete at a row end takes the whole CR LF")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End, Qt::Key_Delete }) << QByteArray("abcd");
    QTest::newRow("Right steps over a CR LF at once")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End, Qt::Key_Right }) + typed("x") << QByteArray("ab\r\nxcd");
    QTest::newRow("Backspace at the text start does nothing")
        << QByteArray("ab") << keys({ Qt::Key_Backspace }) << QByteArray("ab");
    QTest::newRow("Delete at the text end does nothing")
        << QByteArray("ab") << keys({ Qt::Key_End }, Qt::ControlModifier) + keys({ Qt::Key_Delete })
        << QByteArray("ab");
    QTest::newRow("Delete takes a lone CR as one byte")
        << QByteArray("x\ry") << keys({ Qt::Key_Right, Qt::Key_Delete }) << QByteArray("xy");
    QTest::newRow("a deletion that joins CR and LF leaves the caret before the break")
        << QByteArray("a\rX\nb")
        << keys({ Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Backspace }) + typed("z")
        << QByteArray("az\r\nb");
    QTest::newRow("Down and Down again keep the column")
        << QByteArray("abcd\r\nx\r\nabcd") << keys({ Qt::Key_End, Qt::Key_Down, Qt::Key_Down }) + typed("!")
        << QByteArray("abcd\r\nx\r\nabcd!");
    QTest::newRow("Up keeps the column across a tab")
        << QByteArray("\tx\r\nabcdefghij")
        << keys({ Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
               Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up })
            + typed("!")
        << QByteArray("\tx!\r\nabcdefghij");
    QTest::newRow("Page Down moves by the rows on screen")
        << QByteArray("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9") << keys({ Qt::Key_PageDown }) + typed("x")
        << QByteArray("0\r\n1\r\n2\r\n3\r\nx4\r\n5\r\n6\r\n7\r\n8\r\n9");
    QTest::newRow("undo takes back a run of typing at once")
        << QByteArray("ab") << keys({ Qt::Key_End }) + typed("xyz") + undo() << QByteArray("ab");
    QTest::newRow("undo brings back a deleted break")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End, Qt::Key_Delete }) + undo() << QByteArray("ab\r\ncd");
    QTest::newRow("undo steps back one edit at a time")
        << QByteArray("ab") << keys({ Qt::Key_End }) + typed("x") + keys({ Qt::Key_Left, Qt::Key_Backspace }) + undo()
        << QByteArray("abx");
    QTest::newRow("undo restores the caret of the edit")
        << QByteArray("ab") << keys({ Qt::Key_End, Qt::Key_Backspace }) + undo() + typed("!") << QByteArray("ab!");
    QTest::newRow("undo with nothing to undo does nothing") << QByteArray("ab") << undo() << QByteArray("ab");
}

void MemoEditingTest::keysEditTheText()
{
    QFETCH(QByteArray, before);
    QFETCH(QTestEventList, events);
    QFETCH(QByteArray, after);

    TMemo memo;
    memo.resize(200, 4 * memo.cellRect(0, 0).height() + 2 * memo.frameWidth());
    memo.setScrollBars(ssNone);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    setRawText(memo, before);
    events.simulate(&memo);
    QCOMPARE(textOf(memo), after);
}

void MemoEditingTest::typedCharactersKeepTheTextsEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Typed at the end: "\u00e9", "\u00ff", "\u20ac", "\U0001F600", "\u00f1".
    QTest::newRow("an empty text takes UTF-8")
        << QByteArray() << QByteArray("\xc3\xa9\xc3\xbf\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xb1");
    QTest::newRow("a UTF-8 text takes UTF-8")
        << QByteArray("\xc3\x91") << QByteArray("\xc3\x91\xc3\xa9\xc3\xbf\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xb1");
    QTest::newRow("a Latin-1 text takes Latin-1, \"?\" for what it lacks")
        << QByteArray("\xd1") << QByteArray("\xd1\xe9\xff??\xf1");
}

void MemoEditingTest::typedCharactersKeepTheTextsEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    TMemo memo;
    setRawText(memo, before);
    QTest::keyClick(&memo, Qt::Key_End);
    // As a keyboard layout sends them: a key with its text.
    for (const QString& text : { QStringLiteral("\u00e9"), QStringLiteral("\u00ff"), QStringLiteral("\u20ac"),
             QStringLiteral("\U0001F600"), QStringLiteral("\u00f1") })
        QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, text, Qt::NoModifier);
    QCOMPARE(textOf(memo), after);
}

void MemoEditingTest::enterFollowsWantReturns_data()
{
    QTest::addColumn<bool>("wantReturns");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("Enter breaks the line") << true << Qt::KeyboardModifiers() << QByteArray("a\r\nb");
    QTest::newRow("without WantReturns Enter inserts nothing") << false << Qt::KeyboardModifiers() << QByteArray("ab");
    QTest::newRow("without WantReturns Ctrl+Enter still breaks the line")
        << false << Qt::KeyboardModifiers(Qt::ControlModifier) << QByteArray("a\r\nb");
}

void MemoEditingTest::enterFollowsWantReturns()
{
    QFETCH(bool, wantReturns);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QByteArray, after);

    TMemo memo;
    memo.setWantReturns(wantReturns);
    setRawText(memo, "ab");
    QTest::keyClick(&memo, Qt::Key_Right);
    QTest::keyClick(&memo, Qt::Key_Return, modifiers);
    QCOMPARE(textOf(memo), after);
}

void MemoEditingTest::pasteMakesLineBreaksCrLf_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("LF, CR and CR LF into UTF-8") << QByteArray("<>") << QStringLiteral("one\ntwo\rthree\r\n\u00e9")
                                                 << QByteArray("<one\r\ntwo\r\nthree\r\n\xc3\xa9>");
    QTest::newRow("CJK and an emoji into UTF-8")
        << QByteArray("<>") << QStringLiteral("\u65e5\U0001F600\n") << QByteArray("<\xe6\x97\xa5\xf0\x9f\x98\x80\r\n>");
    QTest::newRow("into Latin-1") << QByteArray("<\xff>") << QStringLiteral("\u00e9\n\u65e5\U0001F600")
                                  << QByteArray("<\xe9\r\n??\xff>");
}

void MemoEditingTest::pasteMakesLineBreaksCrLf()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, pasted);
    QFETCH(QByteArray, after);

    TMemo memo;
    setRawText(memo, before);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(&memo, Qt::Key_Right);
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(textOf(memo), after);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(memo), before);
}

void MemoEditingTest::cutMovesTheSelectionToTheClipboard()
{
    TMemo memo;
    setRawText(memo, "ab\r\ncd");
    QTest::keyClick(&memo, Qt::Key_Right);
    QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(textOf(memo), QByteArray("ad"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("b\nc"));
}

void MemoEditingTest::readOnlyRefusesEveryEdit_data()
{
    QTest::addColumn<QTestEventList>("events");

    QTest::newRow("typing") << typed("xyz");
    QTest::newRow("Backspace") << keys({ Qt::Key_End, Qt::Key_Backspace });
    QTest::newRow("Delete") << keys({ Qt::Key_Delete });
    QTest::newRow("Enter") << keys({ Qt::Key_Return });
    QTest::newRow("Ctrl+Enter") << keys({ Qt::Key_Return }, Qt::ControlModifier);
    QTest::newRow("Ctrl+X") << keys({ Qt::Key_A, Qt::Key_X }, Qt::ControlModifier);
    QTest::newRow("Ctrl+V") << keys({ Qt::Key_V }, Qt::ControlModifier);
    QTest::newRow("Ctrl+V over a selection") << keys({ Qt::Key_A, Qt::Key_V }, Qt::ControlModifier);
    QTest::newRow("Ctrl+Z") << keys({ Qt::Key_Z }, Qt::ControlModifier);
}

void MemoEditingTest::readOnlyRefusesEveryEdit()
{
    QFETCH(QTestEventList, events);

    TMemo memo;
    memo.setReadOnly(true);
    setRawText(memo, "ab\r\ncd");
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    events.simulate(&memo);
    QCOMPARE(textOf(memo), QByteArray("ab\r\ncd"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));
}

void MemoEditingTest::maxLengthLimitsTyping()
{
    TMemo memo;
    memo.setMaxLength(5);
    setRawText(memo, "ab");
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClicks(&memo, "cdefg");
    QCOMPARE(textOf(memo), QByteArray("abcde"));
    // A break is two bytes: it goes in whole or not at all.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QTest::keyClick(&memo, Qt::Key_Return);
    QCOMPARE(textOf(memo), QByteArray("abcd"));
}

QTEST_MAIN(MemoEditingTest)
#include "memo_editing_test.moc"
