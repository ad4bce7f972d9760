// Editing in the view, driven by keys as a user would: typing, deleting across
// line breaks, Enter, the clipboard, undo, and the read-only refusal.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTestEventList>

#include <stdexcept>

#include "memo_test_support.h"
#include "platform/memo/TMemo.h"

// Each test builds a fresh TMemo, hands it raw bytes with setRawText, sends it key events and
// compares the bytes that textOf reads back, so breaks and encodings are checked byte for byte. Qt
// Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows for
// its namesake. The clipboard belongs to the whole application and not to a view, so every test
// that pastes fills it beforehand.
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
    void aFailingKeyHandlerLeavesTheViewFollowingOutsideChanges();
};

namespace {

// The list only records a press and a release per character; nothing reaches a view until simulate
// replays it, so a data row can hold it before a view exists.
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

QTestEventList redo()
{
    return keys({ Qt::Key_Y }, Qt::ControlModifier);
}

/// Clipboard data whose text cannot be read: a paste meets an exception that
/// is none of the program's own.
class UnreadableData : public QMimeData {
public:
    // Announces text, so that a paste goes on to ask for the data instead of finding nothing it
    // can insert.
    QStringList formats() const override { return { QStringLiteral("text/plain") }; }
    bool hasFormat(const QString&) const override { return true; }

protected:
    // QMimeData's readers, such as text() and data(), end up here, so the exception rises in the
    // middle of the paste and not when the clipboard is filled.
    QVariant retrieveData(const QString&, QMetaType) const override { throw std::runtime_error("clipboard gone"); }
};

} // namespace

// The caret starts at offset 0, and only the text is compared at the end. Rows about caret
// movement therefore type a marker such as "x", "!" or "#", whose place in the result shows where
// the caret stood.
void MemoEditingTest::keysEditTheText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("typing into an empty view") << QByteArray() << typed("abc") << QByteArray("abc");
    // Ctrl+End is needed here: End alone would stop after "ab", at the end of the first line.
    QTest::newRow("typing at the end of the text")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End }, Qt::ControlModifier) + typed("x") << QByteArray("ab\r\ncdx");
    QTest::newRow("typing replaces the selection")
        << QByteArray("hello") << keys({ Qt::Key_End }, Qt::ShiftModifier) + typed("x") << QByteArray("x");
    // Down and Home put the caret at offset 4, before "c"; one Backspace then removes both bytes
    // of the break, 2 and 3.
    QTest::newRow("Backspace at a line start takes the whole CR LF")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_Down, Qt::Key_Home, Qt::Key_Backspace }) << QByteArray("abcd");
    QTest::newRow("Delete at a line end takes the whole CR LF")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End, Qt::Key_Delete }) << QByteArray("abcd");
    // End leaves the caret at offset 2 and one Right takes it to 4, never to 3, between CR and LF.
    QTest::newRow("Right steps over a CR LF at once")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End, Qt::Key_Right }) + typed("x") << QByteArray("ab\r\nxcd");
    QTest::newRow("Backspace at the text start does nothing")
        << QByteArray("ab") << keys({ Qt::Key_Backspace }) << QByteArray("ab");
    QTest::newRow("Delete at the text end does nothing")
        << QByteArray("ab") << keys({ Qt::Key_End }, Qt::ControlModifier) + keys({ Qt::Key_Delete })
        << QByteArray("ab");
    QTest::newRow("Delete takes a lone CR as one byte")
        << QByteArray("x\ry") << keys({ Qt::Key_Right, Qt::Key_Delete }) << QByteArray("xy");
    // The lone CR and the lone LF start as two breaks. Three Rights reach offset 3, before the LF,
    // and Backspace removes the "X". The caret would now stand at 2, inside the newly formed CR
    // LF, so it moves to 1 and "z" lands before the break.
    QTest::newRow("a deletion that joins CR and LF leaves the caret before the break")
        << QByteArray("a\rX\nb")
        << keys({ Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Backspace }) + typed("z")
        << QByteArray("az\r\nb");
    // The middle line has only one column, yet the second Down returns to column 4: passing
    // through a short line must not shorten the remembered column.
    QTest::newRow("Down and Down again keep the column")
        << QByteArray("abcd\r\nx\r\nabcd") << keys({ Qt::Key_End, Qt::Key_Down, Qt::Key_Down }) + typed("!")
        << QByteArray("abcd\r\nx\r\nabcd!");
    QTest::newRow("Up keeps the column across a tab")
        << QByteArray("\tx\r\nabcdefghij")
        << keys({ Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
               Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up })
            + typed("!")
        << QByteArray("\tx!\r\nabcdefghij");
    QTest::newRow("Page Down moves by the lines on screen")
        << QByteArray("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9") << keys({ Qt::Key_PageDown }) + typed("x")
        << QByteArray("0\r\n1\r\n2\r\n3\r\nx4\r\n5\r\n6\r\n7\r\n8\r\n9");
    QTest::newRow("undo takes back a run of typing at once")
        << QByteArray("ab") << keys({ Qt::Key_End }) + typed("xyz") + undo() << QByteArray("ab");
    QTest::newRow("undo brings back a deleted break")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End, Qt::Key_Delete }) + undo() << QByteArray("ab\r\ncd");
    // The text goes from "ab" to "abx" and, with the "b" deleted, to "ax". One undo restores only
    // the "b", so typing and a deletion after it are separate steps.
    QTest::newRow("undo steps back one edit at a time")
        << QByteArray("ab") << keys({ Qt::Key_End }) + typed("x") + keys({ Qt::Key_Left, Qt::Key_Backspace }) + undo()
        << QByteArray("abx");
    // Backspace leaves the caret at 1; undo must put it back at 2 along with the "b", or the
    // marker would give "a!b".
    QTest::newRow("undo restores the caret of the edit")
        << QByteArray("ab") << keys({ Qt::Key_End, Qt::Key_Backspace }) + undo() + typed("!") << QByteArray("ab!");
    QTest::newRow("undo with nothing to undo does nothing") << QByteArray("ab") << undo() << QByteArray("ab");

    QTest::newRow("Ctrl+Y redoes what undo took back")
        << QByteArray("ab") << keys({ Qt::Key_End }) + typed("xyz") + undo() + redo() << QByteArray("abxyz");
    QTest::newRow("Ctrl+Shift+Z redoes too")
        << QByteArray("ab")
        << keys({ Qt::Key_End }) + typed("xyz") + undo() + keys({ Qt::Key_Z }, Qt::ControlModifier | Qt::ShiftModifier)
        << QByteArray("abxyz");
    // Undo puts the caret at 2 and redo must move it past the restored "x" to 3; left at 2, it
    // would give "ab!x".
    QTest::newRow("redo puts the caret after the edit")
        << QByteArray("ab") << keys({ Qt::Key_End }) + typed("x") + undo() + redo() + typed("!") << QByteArray("abx!");
    QTest::newRow("redo brings back a deletion")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End, Qt::Key_Delete }) + undo() + redo() << QByteArray("abcd");
    // After the two edits the text is "ab"; the undos and redos then give "abx", "ab", "abx", "ab"
    // and finally "abx".
    QTest::newRow("undo, redo and undo again")
        << QByteArray("ab")
        << keys({ Qt::Key_End }) + typed("x") + keys({ Qt::Key_Backspace }) + undo() + undo() + redo() + redo() + undo()
        << QByteArray("abx");
    // Typing "y" drops the undone "x" from what can be redone, so the redo that follows changes
    // nothing.
    QTest::newRow("a new edit ends what can be redone")
        << QByteArray("ab") << keys({ Qt::Key_End }) + typed("x") + undo() + typed("y") + redo() << QByteArray("aby");
    QTest::newRow("redo with nothing to redo does nothing") << QByteArray("ab") << redo() << QByteArray("ab");

    const auto control = Qt::ControlModifier;
    // The first step stops at offset 4, before "two"; the second passes the word and both spaces
    // to 9.
    QTest::newRow("Ctrl+Right steps to the next word")
        << QByteArray("one two  three") << keys({ Qt::Key_Right, Qt::Key_Right }, control) + typed("#")
        << QByteArray("one two  #three");
    QTest::newRow("Ctrl+Left steps back to a word's start")
        << QByteArray("one two  three")
        << keys({ Qt::Key_End }) + keys({ Qt::Key_Left, Qt::Key_Left }, control) + typed("#")
        << QByteArray("one #two  three");
    // The first step stops at 1, where letters turn into signs, and the second at 3, where "->"
    // ends, though no space parts them.
    QTest::newRow("Ctrl+Right takes a run of signs as a word")
        << QByteArray("a->b c") << keys({ Qt::Key_Right, Qt::Key_Right }, control) + typed("#")
        << QByteArray("a->#b c");
    QTest::newRow("Ctrl+Right at a line end steps over the break")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_End }) + keys({ Qt::Key_Right }, control) + typed("#")
        << QByteArray("ab\r\n#cd");
    QTest::newRow("Ctrl+Left at a line start steps back over the break")
        << QByteArray("ab\r\ncd") << keys({ Qt::Key_Down }) + keys({ Qt::Key_Left }, control) + typed("#")
        << QByteArray("ab#\r\ncd");
    QTest::newRow("Ctrl+Backspace deletes back to the word's start")
        << QByteArray("one two") << keys({ Qt::Key_End }) + keys({ Qt::Key_Backspace }, control) << QByteArray("one ");
    // The space after the word goes with it, unlike Ctrl+Backspace above, which leaves the space
    // before the word.
    QTest::newRow("Ctrl+Delete deletes on to the next word")
        << QByteArray("one two") << keys({ Qt::Key_Delete }, control) << QByteArray("two");
    // The literals are split because a hex escape takes in every hex digit after it: the "a" of
    // "and" would otherwise become part of \x91.
    QTest::newRow("UTF-8 letters belong to words") << QByteArray("\xc3\x91"
                                                                 "and\xc3\xba se\xc3\xb1or")
                                                   << keys({ Qt::Key_Right }, control) + typed("#")
                                                   << QByteArray("\xc3\x91"
                                                                 "and\xc3\xba #se\xc3\xb1or");
    // The first Ctrl+Backspace takes "x"; the second takes the space and both CJK characters
    // together.
    QTest::newRow("CJK characters belong to words")
        << QByteArray("\xe6\x97\xa5\xe6\x9c\xac x")
        << keys({ Qt::Key_End }) + keys({ Qt::Key_Backspace }, control) + keys({ Qt::Key_Backspace }, control)
        << QByteArray();

    // Over whole characters in a UTF-8 text, over bytes in a Latin-1 one.
    QTest::newRow("Backspace takes a two-byte letter whole")
        << QByteArray("Caf\xc3\xa9") << keys({ Qt::Key_End, Qt::Key_Backspace }) << QByteArray("Caf");
    QTest::newRow("Backspace takes an emoji whole")
        << QByteArray("a\xf0\x9f\x98\x80") << keys({ Qt::Key_End, Qt::Key_Backspace }) << QByteArray("a");
    // The "e" and its combining accent are two code points in three bytes, but one Backspace
    // removes them all.
    QTest::newRow("Backspace takes a letter with its combining mark")
        << QByteArray("ae\xcc\x81") << keys({ Qt::Key_End, Qt::Key_Backspace }) << QByteArray("a");
    QTest::newRow("Delete takes a CJK character whole")
        << QByteArray("\xe6\x97\xa5x") << keys({ Qt::Key_Delete }) << QByteArray("x");
    QTest::newRow("Right steps over a multi-byte character")
        << QByteArray("\xc3\xa9\xe6\x97\xa5x") << keys({ Qt::Key_Right, Qt::Key_Right }) + typed("!")
        << QByteArray("\xc3\xa9\xe6\x97\xa5!x");
    QTest::newRow("Left steps back over an emoji")
        << QByteArray("a\xf0\x9f\x98\x80") << keys({ Qt::Key_End, Qt::Key_Left }) + typed("!")
        << QByteArray("a!\xf0\x9f\x98\x80");
    // Each CJK character fills two columns, so two Rights reach column 4 and Down lands after
    // "abcd", not after "ab".
    QTest::newRow("Down keeps the column across wide characters")
        << QByteArray("\xe6\x97\xa5\xe6\x9c\xac\r\nabcdef")
        << keys({ Qt::Key_Right, Qt::Key_Right, Qt::Key_Down }) + typed("!")
        << QByteArray("\xe6\x97\xa5\xe6\x9c\xac\r\nabcd!ef");
    // The first byte, E9, is not followed by a continuation byte, so the text is not valid UTF-8
    // and is read as Latin-1. The final C3 A9 is then two characters, and Backspace takes only the
    // last.
    QTest::newRow("Backspace in a Latin-1 text takes one byte")
        << QByteArray("\xe9\xc3\xa9") << keys({ Qt::Key_End, Qt::Key_Backspace }) << QByteArray("\xe9\xc3");
    // The letter starts 70000 bytes into its line, and its two bytes must still be found as one
    // character that far from the line's start.
    QTest::newRow("Backspace at the end of a long UTF-8 line takes a letter whole")
        << QByteArray(70000, 'x') + "\xc3\xa9" << keys({ Qt::Key_End, Qt::Key_Backspace }) << QByteArray(70000, 'x');
    QTest::newRow("Left in a long UTF-8 line steps over a letter whole")
        << QByteArray(70000, 'x') + "\xc3\xa9" << keys({ Qt::Key_End, Qt::Key_Left }) + typed("!")
        << QByteArray(70000, 'x') + "!\xc3\xa9";
}

void MemoEditingTest::keysEditTheText()
{
    QFETCH(QByteArray, before);
    QFETCH(QTestEventList, events);
    QFETCH(QByteArray, after);

    TMemo memo;
    // Room for exactly four lines of text, with the frame counted at top and bottom; the Page Down
    // row depends on it.
    memo.resize(200, 4 * cellRect(memo, { 0, 0 }).height() + 2 * memo.frameWidth());
    // Without scroll bars, none can take height from the four lines.
    memo.setScrollBars(ssNone);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    setRawText(memo, before);
    events.simulate(&memo);
    QCOMPARE(textOf(memo), after);
}

// Every row gets the same five characters; only the text already there decides which bytes they
// become.
void MemoEditingTest::typedCharactersKeepTheTextsEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Typed at the end: "\u00e9", "\u00ff", "\u20ac", "\U0001F600", "\u00f1".
    QTest::newRow("an empty text takes UTF-8")
        << QByteArray() << QByteArray("\xc3\xa9\xc3\xbf\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xb1");
    QTest::newRow("a UTF-8 text takes UTF-8")
        << QByteArray("\xc3\x91") << QByteArray("\xc3\x91\xc3\xa9\xc3\xbf\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xb1");
    // The byte D1 alone is not valid UTF-8, which makes the text Latin-1. The euro sign and the
    // emoji have no Latin-1 byte and become one "?" each, although the emoji is two UTF-16 units.
    QTest::newRow("a Latin-1 text takes Latin-1, \"?\" for what it lacks")
        << QByteArray("\xd1") << QByteArray("\xd1\xe9\xff??\xf1");
}

// The events carry Qt::Key_unknown, so the view has only their text to go by. The characters
// arrive one at a time, so each insertion must also leave the encoding as it was for the next.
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

// Right puts the caret between "a" and "b", so a break shows as "a\r\nb" and a refused Enter
// leaves "ab".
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

    // Each kind of break becomes a single CR LF; the CR LF already in the pasted text must not
    // turn into two.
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
    // One undo must restore the text exactly, so the paste counts as a single edit even where
    // breaks were converted.
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(memo), before);
}

void MemoEditingTest::cutMovesTheSelectionToTheClipboard()
{
    TMemo memo;
    setRawText(memo, "ab\r\ncd");
    QTest::keyClick(&memo, Qt::Key_Right);
    // Shift+Down keeps column 1 and extends the selection from offset 1 to 5, over "b", the CR LF
    // and "c", leaving "a" and "d" to join.
    QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(textOf(memo), QByteArray("ad"));
    // The clipboard gets a plain LF for the break, the reverse of the conversion done by a paste.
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
    // The modifier applies to both keys: Ctrl+A selects everything first, so that the cut has
    // something it could take.
    QTest::newRow("Ctrl+X") << keys({ Qt::Key_A, Qt::Key_X }, Qt::ControlModifier);
    QTest::newRow("Ctrl+V") << keys({ Qt::Key_V }, Qt::ControlModifier);
    QTest::newRow("Ctrl+V over a selection") << keys({ Qt::Key_A, Qt::Key_V }, Qt::ControlModifier);
    QTest::newRow("Ctrl+Z") << keys({ Qt::Key_Z }, Qt::ControlModifier);
}

void MemoEditingTest::readOnlyRefusesEveryEdit()
{
    QFETCH(QTestEventList, events);

    TMemo memo;
    // Read-only is set before the text is: it refuses the user's keys, while the program can still
    // fill the view.
    memo.setReadOnly(true);
    setRawText(memo, "ab\r\ncd");
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    events.simulate(&memo);
    QCOMPARE(textOf(memo), QByteArray("ab\r\ncd"));
    // Shows that Ctrl+X is refused whole: it neither deletes nor replaces what the clipboard held.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));
}

void MemoEditingTest::aFailingKeyHandlerLeavesTheViewFollowingOutsideChanges()
{
    TMemo memo;
    setRawText(memo, "abcdef");
    // Moves the caret to 6, so that its later return to 0 can be told from never having moved.
    QTest::keyClick(&memo, Qt::Key_End);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(new UnreadableData);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    // The event is handed straight to the view, so the exception reaches this check without
    // passing through Qt's event delivery, which does not support exceptions. The cast is needed
    // because event() is public in QObject but protected in QWidget.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, static_cast<QObject&>(memo).event(&paste));
    // Drops the throwing data, so that nothing later can run into it.
    QGuiApplication::clipboard()->clear();
    // A change from outside is still seen as one: the caret goes to the start.
    memo.Lines().setText("xy");
    QCOMPARE(memo.SelStart(), std::size_t { 0 });
    // Typing confirms that the caret really is at the start, beyond what SelStart reports.
    QTest::keyClicks(&memo, "!");
    QCOMPARE(textOf(memo), QByteArray("!xy"));
}

// Supplies main() with an application object, which widgets need. The .moc include after it brings
// in the meta-object code for a Q_OBJECT class declared in a source file.
QTEST_MAIN(MemoEditingTest)
#include "memo_editing_test.moc"
