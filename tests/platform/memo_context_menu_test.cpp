// The view's context menu: which commands it offers in which state, what
// each does, and that the right mouse button opens it.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

#include "memo_test_support.h"
#include "platform/memo/TMemo.h"

// Brings a TMemo to a state named by words, asks it for a new menu and checks the menu's actions.
// The two table tests share this path: prepare() first, then createStandardContextMenu(), so that
// the menu is made for the state under test; one reads which actions are enabled, the other
// triggers one and looks at text, clipboard and selection. The last test sends the view an event
// instead and reads the menu while it is open. The clipboard is shared by the whole process, so
// prepare() resets it.
class MemoContextMenuTest : public QObject {
    Q_OBJECT

private slots:
    void commandsAreGreyedWhereTheyDoNotApply_data();
    void commandsAreGreyedWhereTheyDoNotApply();
    void commandsEdit_data();
    void commandsEdit();
    void theRightButtonOpensTheMenu();
};

namespace {

/// The menu's commands in order, their texts without the "&".
QStringList commandsOf(const QMenu& menu)
{
    QStringList names;
    // Separators are actions too. text() returns a copy, so taking out the "&" leaves the menu's
    // own labels as they are.
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            names << action->text().remove(QLatin1Char('&'));
    return names;
}

QStringList enabledCommandsOf(const QMenu& menu)
{
    QStringList names;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator() && action->isEnabled())
            names << action->text().remove(QLatin1Char('&'));
    return names;
}

// The action found still belongs to the menu and must not be used after it; null when no text
// matches.
QAction* commandNamed(const QMenu& menu, const QString& name)
{
    for (QAction* action : menu.actions())
        if (action->text().remove(QLatin1Char('&')) == name)
            return action;
    return nullptr;
}

/// Brings a view to a state: "selected" selects "bc" of "abcd", "edited" types
/// "x" at the end, "undone" types and takes it back, "clipboard" puts text on the clipboard.
void prepare(TMemo& memo, const QString& state)
{
    // The state is searched for words, so "selected clipboard" combines two of them. An empty
    // state matches none: "abcd", nothing selected, an empty clipboard.
    setRawText(memo, state.contains("empty") ? "" : "abcd");
    // The clipboard outlives the view: text left by an earlier row would enable Paste in this one.
    QGuiApplication::clipboard()->clear();
    if (state.contains("clipboard"))
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    if (state.contains("edited") || state.contains("undone")) {
        QTest::keyClick(&memo, Qt::Key_End);
        QTest::keyClicks(&memo, "x");
    }
    if (state.contains("undone"))
        QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    // Selecting comes last, as typing would replace the selection. Home puts the caret at 0 and
    // Right at 1; the two Shift+Right extend from there to 3.
    if (state.contains("selected")) {
        QTest::keyClick(&memo, Qt::Key_Home);
        QTest::keyClick(&memo, Qt::Key_Right);
        QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    }
}

} // namespace

void MemoContextMenuTest::commandsAreGreyedWhereTheyDoNotApply_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("readOnly");
    // In menu order, since comparing two lists compares their order too.
    QTest::addColumn<QStringList>("enabled");

    QTest::newRow("an empty view") << "empty" << false << QStringList();
    QTest::newRow("a text, nothing selected") << "" << false << QStringList { "Select All" };
    QTest::newRow("text on the clipboard") << "clipboard" << false << QStringList { "Paste", "Select All" };
    QTest::newRow("a selection") << "selected" << false << QStringList { "Cut", "Copy", "Delete", "Select All" };
    QTest::newRow("after an edit") << "edited" << false << QStringList { "Undo", "Select All" };
    // Undo is greyed again after one step back, so loading the text must not count as a step of
    // its own.
    QTest::newRow("after an undo") << "undone" << false << QStringList { "Redo", "Select All" };
    QTest::newRow("read-only, a selection and text on the clipboard")
        << "selected clipboard" << true << QStringList { "Copy", "Select All" };
}

void MemoContextMenuTest::commandsAreGreyedWhereTheyDoNotApply()
{
    QFETCH(QString, state);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, enabled);

    TMemo memo;
    prepare(memo, state);
    // Only after prepare(), whose typing needs a view that can be edited.
    memo.setReadOnly(readOnly);
    // The caller owns the menu. Declared after the view, it is destroyed before it.
    const std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    // A command that does not apply is greyed, not left out: the list is the same in all the
    // states.
    QCOMPARE(commandsOf(*menu), (QStringList { "Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All" }));
    QCOMPARE(enabledCommandsOf(*menu), enabled);
}

// Clipboard and selection are compared along with the text to show side effects: Copy has to keep
// the selection, and Delete must not fill the clipboard.
void MemoContextMenuTest::commandsEdit_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("selected");

    QTest::newRow("Cut") << "selected"
                         << "Cut" << QByteArray("ad") << "bc" << QByteArray();
    QTest::newRow("Copy") << "selected"
                          << "Copy" << QByteArray("abcd") << "bc" << QByteArray("bc");
    // The paste replaces the selected "bc", so "pasted" stands between the "a" and the "d".
    QTest::newRow("Paste") << "selected clipboard"
                           << "Paste" << QByteArray("apastedd") << "pasted" << QByteArray();
    QTest::newRow("Delete") << "selected"
                            << "Delete" << QByteArray("ad") << "" << QByteArray();
    QTest::newRow("Select All") << ""
                                << "Select All" << QByteArray("abcd") << "" << QByteArray("abcd");
    QTest::newRow("Undo") << "edited"
                          << "Undo" << QByteArray("abcd") << "" << QByteArray();
    QTest::newRow("Redo") << "undone"
                          << "Redo" << QByteArray("abcdx") << "" << QByteArray();
}

void MemoContextMenuTest::commandsEdit()
{
    QFETCH(QString, state);
    QFETCH(QString, command);
    QFETCH(QByteArray, after);
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, selected);

    TMemo memo;
    prepare(memo, state);
    const std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    QAction* action = commandNamed(*menu, command);
    // QVERIFY returns from the test when it fails, so a null action is never triggered.
    QVERIFY(action);
    // A disabled action ignores trigger(), so a command greyed by mistake shows up below as one
    // without effect.
    action->trigger();
    QCOMPARE(textOf(memo), after);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(QByteArray::fromStdString(memo.SelText()), selected);
}

void MemoContextMenuTest::theRightButtonOpensTheMenu()
{
    TMemo memo;
    memo.resize(200, 100);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    setRawText(memo, "abcd");
    QStringList shown;
    // Queued before the event is sent, because an open menu runs an event loop of its own and
    // sendEvent() does not return until it closes. The timer fires inside that loop, reads the
    // menu and closes it. It is started after the wait above, which runs events and would use it
    // up too early.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = enabledCommandsOf(*menu);
            menu->close();
        }
    });
    const QPoint inside = memo.viewport()->rect().center();
    // The event carries the same point twice, in the viewport's coordinates and in the screen's.
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, memo.viewport()->mapToGlobal(inside));
    QApplication::sendEvent(memo.viewport(), &event);
    QCOMPARE(shown, QStringList { "Select All" });
}

QTEST_MAIN(MemoContextMenuTest)
#include "memo_context_menu_test.moc"
