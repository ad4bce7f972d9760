// A screen reader reads a view through Qt's accessible text interface: the
// view's text decoded (UTF-8 where the text is UTF-8, else Latin-1 byte for
// byte) with LF line ends, each break (CR LF) one character "\n", a lone CR or
// LF as it is; with the caret, the selection, the character count, the
// places of characters on the screen and the read-only state as the view has
// them. Every change of the text and of the caret is announced to it, with
// the offsets of that same text.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>
#include <functional>
#include <string>
#include <vector>

#include "platform/application/TApplication.h"
#include "platform/memo/TMemo.h"

namespace {

QAccessibleTextInterface* textOf(TMemo& memo)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&memo);
    return accessible != nullptr ? accessible->textInterface() : nullptr;
}

/// One announcement, as a screen reader's bridge gets it.
struct Heard {
    QAccessible::Event type;
    int position; // the change's, or the caret's
    QString removed;
    QString inserted;
};

/// Heard announcements written out, one a line, for a comparison that shows them.
QStringList describe(const std::vector<Heard>& announcements)
{
    QStringList lines;
    for (const Heard& one : announcements) {
        QString line;
        QDebug(&line) << one.type << one.position << one.removed << one.inserted;
        lines << line;
    }
    return lines;
}

std::vector<Heard> heard;
QObject* listenedTo = nullptr;

void listen(QAccessibleEvent* event)
{
    if (event->object() != listenedTo)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        heard.push_back({ event->type(), inserted->changePosition(), {}, inserted->textInserted() });
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        heard.push_back({ event->type(), removed->changePosition(), removed->textRemoved(), {} });
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        heard.push_back({ event->type(), updated->changePosition(), updated->textRemoved(), updated->textInserted() });
        break;
    }
    case QAccessible::TextCaretMoved:
        heard.push_back({ event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), {}, {} });
        break;
    default:
        break;
    }
}

/// The text changes heard, without the caret's moves.
std::vector<Heard> changesHeard()
{
    std::vector<Heard> changes;
    for (const Heard& one : heard)
        if (one.type != QAccessible::TextCaretMoved)
            changes.push_back(one);
    return changes;
}

/// Where the caret was last heard to be; -1 if never.
int caretHeard()
{
    for (auto one = heard.rbegin(); one != heard.rend(); ++one)
        if (one->type == QAccessible::TextCaretMoved)
            return one->position;
    return -1;
}

/// A shown, focused view with bytes as its text: set (line ends made breaks)
/// or, with asIs, put in as they are, lone CRs and LFs kept.
void fill(TMemo& memo, const QByteArray& bytes, bool asIs)
{
    if (asIs)
        memo.Lines().insert(0, bytes.toStdString());
    else
        memo.Lines().setText(bytes.toStdString());
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(TMemo&)>)
Q_DECLARE_METATYPE(std::vector<Heard>)

class AccessibleTextTest : public QObject {
    Q_OBJECT
    bool announcing = false;
private slots:
    // The factory is installed by the application object, as at start-up.
    // Announcements go to listen(), as they would go to the AT-SPI bridge.
    void initTestCase()
    {
        Application->Initialize();
        QAccessible::installUpdateHandler(listen);
        // Announcements are made only while accessibility is active: never on
        // the offscreen platform; on xcb once Qt's bridge has reached the
        // accessibility bus (see run_on_a11y_bus.sh).
        announcing = QTest::qWaitFor(
            [] { return QAccessible::isActive(); }, QGuiApplication::platformName() == "offscreen" ? 0 : 10000);
    }

    void rangesAreTheTextWithLfLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asIs");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("secondLine");
        QTest::newRow("ASCII") << QByteArray("banana\r\nAnn and Nan\r\n") << false << true
                               << QString("banana\nAnn and Nan\n") << QString("banana\n") << QString("Ann and Nan\n");
        QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9\r\n\xc3\x91"
                                             "and\xc3\xba \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\n"
                                             "\xf0\x9f\x98\x80 x\xf0\x9f\x98\x80")
                               << false << true
                               << QString::fromUtf8("Caf\xc3\xa9\n\xc3\x91"
                                                    "and\xc3\xba \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n"
                                                    "\xf0\x9f\x98\x80 x\xf0\x9f\x98\x80")
                               << QString::fromUtf8("Caf\xc3\xa9\n")
                               << QString::fromUtf8("\xc3\x91"
                                                    "and\xc3\xba \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n");
        QTest::newRow("Latin-1") << QByteArray("caf\xe9\r\n\xd1"
                                               "and\xfa\x80\xff\r\n\r\nz")
                                 << false << false
                                 << QString::fromLatin1("caf\xe9\n\xd1"
                                                        "and\xfa\x80\xff\n\nz")
                                 << QString::fromLatin1("caf\xe9\n")
                                 << QString::fromLatin1("\xd1"
                                                        "and\xfa\x80\xff\n");
        // A lone CR, a CR before a break, a lone LF after one.
        QTest::newRow("lone CR and LF") << QByteArray("a\rb\r\r\n\ncd\r\n\xc3\xa9\n") << true << true
                                        << QString::fromUtf8("a\rb\r\n\ncd\n\xc3\xa9\n") << QString("a\rb\r\n")
                                        << QString("\ncd\n");
    }

    void rangesAreTheTextWithLfLineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asIs);
        QFETCH(bool, utf8);
        QFETCH(QString, expected);
        QFETCH(QString, firstLine);
        QFETCH(QString, secondLine);
        TMemo memo;
        fill(memo, bytes, asIs);
        QCOMPARE(memo.Lines().isUtf8(), utf8);
        QAccessibleTextInterface* text = textOf(memo);
        QVERIFY(text != nullptr);

        QCOMPARE(text->characterCount(), int(expected.size()));
        for (int from = 0; from <= expected.size(); ++from) {
            for (int to = from; to <= expected.size(); ++to) {
                // A range may not split a surrogate pair.
                if ((from < expected.size() && expected[from].isLowSurrogate())
                    || (to < expected.size() && expected[to].isLowSurrogate()))
                    continue;
                QCOMPARE(text->text(from, to), expected.mid(from, to - from));
            }
        }

        // Each line, with its line end, from any offset inside it.
        int start = 0;
        int end = 0;
        for (int offset = 0; offset < firstLine.size(); ++offset) {
            QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), firstLine);
            QCOMPARE(start, 0);
            QCOMPARE(end, int(firstLine.size()));
        }
        QCOMPARE(text->textAfterOffset(1, QAccessible::LineBoundary, &start, &end), secondLine);
        QCOMPARE(start, int(firstLine.size()));
        QCOMPARE(end, int(firstLine.size() + secondLine.size()));
        QCOMPARE(text->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end), firstLine);
        QCOMPARE(start, 0);

        // Each character, the line end one of them.
        for (int offset = 0; offset < expected.size(); ++offset) {
            if (expected[offset].isLowSurrogate())
                continue;
            const int length = expected[offset].isHighSurrogate() ? 2 : 1;
            QCOMPARE(text->textAtOffset(offset, QAccessible::CharBoundary, &start, &end), expected.mid(offset, length));
            QCOMPARE(start, offset);
            QCOMPARE(end, offset + length);
        }
    }

    void wordsAcrossLineEnds()
    {
        TMemo memo;
        memo.Lines().setText("one two\r\nthree four");
        QAccessibleTextInterface* text = textOf(memo);
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(9, QAccessible::WordBoundary, &start, &end), QString("three"));
        QCOMPARE(start, 8);
        QCOMPARE(end, 13);
        QCOMPARE(text->textAtOffset(15, QAccessible::WordBoundary, &start, &end), QString("four"));
        QCOMPARE(start, 14);
        QCOMPARE(end, 18);
    }

    void caretSelectionAndReadOnly()
    {
        // In the text a reader sees: "ét\néé\nx😀"; the emoji two UTF-16 units.
        TMemo memo;
        memo.Lines().setText("\xc3\xa9t\r\n\xc3\xa9\xc3\xa9\r\nx\xf0\x9f\x98\x80");
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setFocus();
        QTest::keyClick(&memo, Qt::Key_Down);
        QTest::keyClick(&memo, Qt::Key_Right);
        QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
        QAccessibleTextInterface* text = textOf(memo);
        QVERIFY(text != nullptr);

        QCOMPARE(text->characterCount(), 9);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 4);
        QCOMPARE(end, 7);
        QCOMPARE(text->cursorPosition(), 7);
        QCOMPARE(text->text(start, end), QString::fromUtf8("\xc3\xa9\nx"));
        QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(text->cursorPosition(), 9);
        QCOMPARE(text->selectionCount(), 0);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&memo);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(!accessible->state().readOnly);
        memo.setReadOnly(true);
        QVERIFY(accessible->state().readOnly);
    }

    // Each character lies where the view draws it: a line below the one
    // before, one cell right of its neighbour; a point inside it finds it.
    void charactersOnTheScreen()
    {
        TMemo memo;
        memo.Lines().setText("ab\r\ncde\r\n");
        memo.resize(300, 200);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        QAccessibleTextInterface* text = textOf(memo);
        const QRect a = text->characterRect(0);
        const QRect firstBreak = text->characterRect(2);
        const QRect c = text->characterRect(3);
        const QRect e = text->characterRect(5);
        QVERIFY(!a.isEmpty());
        // A cell is a fraction of pixels wide: a place may round either way.
        const auto near = [](int actual, int expected) { return qAbs(actual - expected) <= 1; };
        const QRect b = text->characterRect(1);
        QCOMPARE(firstBreak.top(), a.top());
        QVERIFY(near(b.left(), a.left() + a.width()));
        QVERIFY(near(firstBreak.left(), b.left() + b.width()));
        QCOMPARE(c.left(), a.left());
        QCOMPARE(c.top(), a.top() + a.height());
        QVERIFY(near(e.left(), firstBreak.left()));
        QCOMPARE(e.top(), c.top());
        QCOMPARE(a.topLeft(), memo.viewport()->mapToGlobal(QPoint(0, 0)));
        QVERIFY(text->characterRect(8).isEmpty()); // past the end
        // The nearest caret place: the left half of a cell is before its character.
        for (const int offset : { 0, 1, 2, 3, 4, 5 }) {
            const QRect cell = text->characterRect(offset);
            QCOMPARE(text->offsetAtPoint(cell.topLeft() + QPoint(1, 1)), offset);
        }
        QCOMPARE(text->offsetAtPoint(memo.viewport()->mapToGlobal(QPoint(-5, 0))), -1);
    }

    void changesAreAnnounced_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asIs");
        QTest::addColumn<std::function<void(TMemo&)>>("act");
        QTest::addColumn<std::vector<Heard>>("changes");
        QTest::addColumn<int>("caret");
        using K = std::function<void(TMemo&)>;
        const auto keys = [](std::vector<std::pair<int, Qt::KeyboardModifiers>> pressed) {
            return K([pressed](TMemo& memo) {
                for (const auto& [key, modifiers] : pressed)
                    QTest::keyClick(&memo, Qt::Key(key), modifiers);
            });
        };
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const QByteArray abcd("ab\r\ncd");
        QTest::newRow("typing at a line's end")
            << abcd << false << keys({ { Qt::Key_Down, none }, { Qt::Key_End, none }, { Qt::Key_X, none } })
            << std::vector<Heard> { { QAccessible::TextInserted, 5, "", "x" } } << 6;
        QTest::newRow("Enter") << abcd << false << keys({ { Qt::Key_End, none }, { Qt::Key_Return, none } })
                               << std::vector<Heard> { { QAccessible::TextInserted, 2, "", "\n" } } << 3;
        QTest::newRow("Backspace over a break")
            << abcd << false << keys({ { Qt::Key_Down, none }, { Qt::Key_Backspace, none } })
            << std::vector<Heard> { { QAccessible::TextRemoved, 2, "\n", "" } } << 2;
        QTest::newRow("deleting a selection of UTF-8")
            << QByteArray("\xc3\xa9\xf0\x9f\x98\x80z\r\nq") << false
            << keys({ { Qt::Key_Right, none }, { Qt::Key_Right, Qt::ShiftModifier }, { Qt::Key_Delete, none } })
            << std::vector<Heard> { { QAccessible::TextRemoved, 1, QString::fromUtf8("\xf0\x9f\x98\x80"), "" } } << 1;
        QTest::newRow("undo and redo") << abcd << false
                                       << keys({ { Qt::Key_End, none }, { Qt::Key_X, none },
                                              { Qt::Key_Z, Qt::ControlModifier },
                                              { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier } })
                                       << std::vector<Heard> { { QAccessible::TextInserted, 2, "", "x" },
                                              { QAccessible::TextRemoved, 2, "x", "" },
                                              { QAccessible::TextInserted, 2, "", "x" } }
                                       << 3;
        QTest::newRow("paste over a selection") << abcd << false << K([](TMemo& memo) {
            QGuiApplication::clipboard()->setText("1\n2");
            QTest::keyClick(&memo, Qt::Key_Right);
            QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        }) << std::vector<Heard> { { QAccessible::TextUpdated, 1, "b", "1\n2" } }
                                                << 4;
        QTest::newRow("cut") << abcd << false
                             << keys({ { Qt::Key_Down, none }, { Qt::Key_End, Qt::ShiftModifier },
                                    { Qt::Key_X, Qt::ControlModifier } })
                             << std::vector<Heard> { { QAccessible::TextRemoved, 3, "cd", "" } } << 3;
        // Taking out the X of "a\rX\nb" makes the lone CR and LF a break.
        QTest::newRow("a break made by an edit")
            << QByteArray("a\rX\nb") << true
            << keys({ { Qt::Key_Right, none }, { Qt::Key_Right, none }, { Qt::Key_Right, none },
                   { Qt::Key_Backspace, none } })
            << std::vector<Heard> { { QAccessible::TextRemoved, 1, "\rX", "" } } << 1;
        // Enter after a lone CR: the new break's CR LF, the lone CR kept.
        QTest::newRow("a break after a lone CR")
            << QByteArray("ab\r") << true << keys({ { Qt::Key_End, Qt::ControlModifier }, { Qt::Key_Return, none } })
            << std::vector<Heard> { { QAccessible::TextInserted, 3, "", "\n" } } << 4;
        QTest::newRow("a new text") << abcd << false << K([](TMemo& memo) {
            memo.Lines().setText("new\r\ntext");
            QCoreApplication::processEvents();
        }) << std::vector<Heard> { { QAccessible::TextUpdated, 0, "", "new\ntext" } }
                                    << 0;
        QTest::newRow("only moves") << abcd << false
                                    << keys({ { Qt::Key_Down, none }, { Qt::Key_Right, Qt::ShiftModifier } })
                                    << std::vector<Heard> {} << 4;
    }

    void changesAreAnnounced()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asIs);
        QFETCH(std::function<void(TMemo&)>, act);
        QFETCH(std::vector<Heard>, changes);
        QFETCH(int, caret);
        TMemo memo;
        fill(memo, bytes, asIs);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setFocus();
        QCoreApplication::processEvents();
        if (!announcing)
            QSKIP("accessibility is not active on this platform (run on the accessibility bus)");
        heard.clear();
        listenedTo = &memo;
        act(memo);
        listenedTo = nullptr;
        QCOMPARE(describe(changesHeard()), describe(changes));
        QCOMPARE(caretHeard(), caret);
        QCOMPARE(textOf(memo)->cursorPosition(), caret);
    }

    // A large new text is announced by its start only.
    void aLargeNewTextIsAnnouncedByItsStart()
    {
        if (!announcing)
            QSKIP("accessibility is not active on this platform (run on the accessibility bus)");
        TMemo memo;
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        std::string bytes;
        QString start;
        for (int i = 0; i < 100000; ++i) {
            bytes += "line\r\n";
            start += "line\n";
        }
        start.truncate(4096);
        heard.clear();
        listenedTo = &memo;
        memo.Lines().setText(bytes);
        QCoreApplication::processEvents();
        listenedTo = nullptr;
        QCOMPARE(describe(changesHeard()), describe({ { QAccessible::TextUpdated, 0, "", start } }));
    }
};

QTEST_MAIN(AccessibleTextTest)
#include "accessible_text_test.moc"
