// How the view takes the keyboard focus: by Tab only when it is a tab stop,
// always by a click, and Tab never types into it.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "memo_test_support.h"
#include "platform/memo/TMemo.h"

class MemoFocusTest : public QObject {
    Q_OBJECT

private slots:
    void tabFollowsTabStop_data();
    void tabFollowsTabStop();
    void aClickFocusesAViewThatIsNoTabStop();
};

namespace {

/// A window with a button, a view and another button, in that tab order.
struct Window {
    QWidget window;
    QPushButton* first = new QPushButton("first", &window);
    TMemo* memo = new TMemo(&window);
    QPushButton* second = new QPushButton("second", &window);

    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(memo);
        layout->addWidget(second);
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

void MemoFocusTest::tabFollowsTabStop_data()
{
    QTest::addColumn<bool>("tabStop");
    QTest::addColumn<QString>("focusAfterTab");

    QTest::newRow("a tab stop takes the focus") << true << "memo";
    QTest::newRow("no tab stop is skipped") << false << "second";
}

void MemoFocusTest::tabFollowsTabStop()
{
    QFETCH(bool, tabStop);
    QFETCH(QString, focusAfterTab);

    Window w;
    w.memo->setTabStop(tabStop);
    QCOMPARE(w.memo->TabStop(), tabStop);
    QVERIFY(w.show());
    w.first->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* expected = focusAfterTab == "memo" ? static_cast<QWidget*>(w.memo) : w.second;
    QCOMPARE(QApplication::focusWidget(), expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.first));
}

void MemoFocusTest::aClickFocusesAViewThatIsNoTabStop()
{
    Window w;
    w.memo->setTabStop(false);
    w.memo->setWantReturns(false);
    QVERIFY(w.show());
    setRawText(*w.memo, "text");
    w.first->setFocus();
    QTest::mouseClick(w.memo->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(*w.memo, QPoint(1, 0)));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.memo));
    // From the view, Tab moves on rather than typing a tab.
    QTest::keyClick(w.memo, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.second));
    QCOMPARE(textOf(*w.memo), QByteArray("text"));
}

QTEST_MAIN(MemoFocusTest)
#include "memo_focus_test.moc"
