// The X11 PRIMARY selection: what a view selects is offered as PRIMARY, and
// the middle button pastes PRIMARY where it is pressed; a large selection
// becomes PRIMARY once its bytes are whole, one past the view's largest copy
// is refused, once. Needs an X server:
// skipped on the offscreen platform, run under Xvfb by the end-to-end tests.
#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "memo_test_support.h"
#include "platform/memo/TMemo.h"

class MemoPrimaryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theMiddleButtonPastesWhatWasSelected_data();
    void theMiddleButtonPastesWhatWasSelected();
    void aLargeSelectionBecomesPrimaryWhenWhole();
    void aSmallSelectionMadeWhileALargeOneIsBuiltStaysPrimary();
    void aSelectionPastTheLargestIsRefusedOnce();
};

namespace {

// Past what a view offers at once (a few MiB): built a slice at a time.
constexpr qsizetype kLarge = qsizetype { 24 } << 20;

QByteArray primaryBytes()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    return data ? data->data(QStringLiteral("text/plain")) : QByteArray();
}

} // namespace

void MemoPrimaryTest::initTestCase()
{
    if (!QGuiApplication::clipboard()->supportsSelection())
        QSKIP("no X11 PRIMARY selection on this platform");
}

void MemoPrimaryTest::theMiddleButtonPastesWhatWasSelected_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QPoint>("from"); // column, line
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("targetReadOnly");
    QTest::addColumn<QPoint>("pressed"); // where the middle button is pressed in the target
    QTest::addColumn<QByteArray>("targetAfter");

    QTest::newRow("a drag; the paste goes where the button is pressed")
        << QByteArray("hello world") << "drag" << QPoint(0, 0) << QPoint(5, 0) << "hello" << QByteArray("ab") << false
        << QPoint(1, 0) << QByteArray("ahellob");
    QTest::newRow("a double-click on a word") << QByteArray("one two") << "double" << QPoint(5, 0) << QPoint() << "two"
                                              << QByteArray() << false << QPoint(0, 0) << QByteArray("two");
    QTest::newRow("UTF-8 characters") << QByteArray("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac") << "drag" << QPoint(0, 0)
                                      << QPoint(8, 0) << QStringLiteral("Caf\u00e9 \u65e5\u672c") << QByteArray("x")
                                      << false << QPoint(1, 0) << QByteArray("xCaf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
    QTest::newRow("a keyboard selection; LF on PRIMARY, CR LF in the view")
        << QByteArray("a\r\nb") << "Ctrl+A" << QPoint() << QPoint() << "a\nb" << QByteArray() << false << QPoint(0, 0)
        << QByteArray("a\r\nb");
    QTest::newRow("a read-only view takes no paste")
        << QByteArray("hello") << "drag" << QPoint(0, 0) << QPoint(5, 0) << "hello" << QByteArray("ab") << true
        << QPoint(1, 0) << QByteArray("ab");
}

void MemoPrimaryTest::theMiddleButtonPastesWhatWasSelected()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, gesture);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, primary);
    QFETCH(QByteArray, target);
    QFETCH(bool, targetReadOnly);
    QFETCH(QPoint, pressed);
    QFETCH(QByteArray, targetAfter);

    TMemo selected;
    showSmall(selected);
    setRawText(selected, source);
    QWidget* const surface = selected.viewport();
    if (gesture == "drag") {
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, cellEdge(selected, from));
        QTest::mouseMove(surface, cellEdge(selected, to));
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, cellEdge(selected, to));
    } else if (gesture == "double") {
        QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, cellCentre(selected, from));
    } else {
        QTest::keyClick(&selected, Qt::Key_A, Qt::ControlModifier);
    }
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), primary);

    TMemo pastedInto;
    pastedInto.setReadOnly(targetReadOnly);
    showSmall(pastedInto);
    setRawText(pastedInto, target);
    QTest::mouseClick(pastedInto.viewport(), Qt::MiddleButton, Qt::NoModifier, cellEdge(pastedInto, pressed));
    QCOMPARE(textOf(pastedInto), targetAfter);
    // The selection is left as it was.
    QCOMPARE(textOf(selected), source);
}

void MemoPrimaryTest::aLargeSelectionBecomesPrimaryWhenWhole()
{
    const QByteArray line = "Caf\xc3\xa9 \xe6\x97\xa5 line\r\n";
    const qsizetype times = kLarge / line.size() + 1;
    TMemo memo;
    setRawText(memo, line.repeated(times));
    QGuiApplication::clipboard()->setText(QStringLiteral("old"), QClipboard::Selection);
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(primaryBytes(), QByteArray("old")); // until the selection's bytes are whole
    QTRY_VERIFY_WITH_TIMEOUT(primaryBytes() != "old", 60000);
    QVERIFY(primaryBytes() == QByteArray("Caf\xc3\xa9 \xe6\x97\xa5 line\n").repeated(times));
}

void MemoPrimaryTest::aSmallSelectionMadeWhileALargeOneIsBuiltStaysPrimary()
{
    // Built 16 bytes a turn: Ctrl+A of a few KiB takes many turns of the event loop.
    TMemo memo(nullptr, { .atOnceBytes = 64, .turnBytes = 16 });
    setRawText(memo, QByteArray("one two three\r\n").repeated(200));
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    // Every turn the large copy would take, and more.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 100000 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) { }
    QCOMPARE(primaryBytes(), QByteArray("one"));
}

void MemoPrimaryTest::aSelectionPastTheLargestIsRefusedOnce()
{
    TMemo memo(nullptr, { .largestBytes = 1000 });
    setRawText(memo, QByteArray("0123456789abcd\r\n").repeated(kLarge / 16));
    QSignalSpy refused(&memo, &TMemo::copyRefused);
    QGuiApplication::clipboard()->setText(QStringLiteral("old"), QClipboard::Selection);
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 60000);
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier); // the same selection again
    QTest::qWait(100);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(primaryBytes(), QByteArray("old"));
}

QTEST_MAIN(MemoPrimaryTest)
#include "memo_primary_test.moc"
