// The input blocker of a long run: input to its window is dropped while it
// lives and, once it goes, also the input that queued up meanwhile; nothing
// runs from its destructor, which may be passed while a failure unwinds.
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

#include "platform/long_run/input_blocker.h"

class InputBlockerTest : public QObject {
    Q_OBJECT
private slots:
    void inputQueuedDuringTheRunActsOnNothing()
    {
        QWidget window;
        auto* button = new QPushButton("Do it", &window);
        int clicked = 0;
        connect(button, &QPushButton::clicked, [&clicked] { ++clicked; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        bool ranInDestructor = false;
        bool ended = false;
        try {
            const InputBlocker blocker(&window);
            // A click and other work wait in the queue, as they do while a run keeps the loop busy.
            const QPoint middle = button->rect().center();
            QCoreApplication::postEvent(button,
                new QMouseEvent(QEvent::MouseButtonPress, middle, button->mapToGlobal(middle), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(button,
                new QMouseEvent(QEvent::MouseButtonRelease, middle, button->mapToGlobal(middle), Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier));
            QMetaObject::invokeMethod(
                &window, [&] { ranInDestructor = !ended; }, Qt::QueuedConnection);
            throw std::runtime_error("the run failed");
        } catch (const std::runtime_error&) {
            ended = true;
        }
        QCOMPARE(ranInDestructor, false);

        QCoreApplication::processEvents();
        QCOMPARE(clicked, 0);
        // Back in the event loop, the window takes input again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked, 1);
    }

    void aWindowHandedOverGoesOnlyOnceTheQueuedInputIsDropped()
    {
        // The progress window of a run that ended: the user takes its going
        // as the sign that the window takes input again.
        QWidget window;
        auto* button = new QPushButton("Do it", &window);
        int clicked = 0;
        connect(button, &QPushButton::clicked, [&clicked] { ++clicked; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPointer<QWidget> progress = new QWidget(&window, Qt::Dialog);
        progress->show();

        bool shownWhileInputQueued = false;
        {
            InputBlocker blocker(&window);
            const QPoint middle = button->rect().center();
            QCoreApplication::postEvent(button,
                new QMouseEvent(QEvent::MouseButtonPress, middle, button->mapToGlobal(middle), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(button,
                new QMouseEvent(QEvent::MouseButtonRelease, middle, button->mapToGlobal(middle), Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier));
            QMetaObject::invokeMethod(
                &window, [&] { shownWhileInputQueued = !progress.isNull(); }, Qt::QueuedConnection);
            blocker.closeAfterDropping(progress);
        }
        QVERIFY(!progress.isNull());

        QCoreApplication::processEvents();
        QCOMPARE(clicked, 0);
        QVERIFY(shownWhileInputQueued);
        QVERIFY(progress.isNull());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked, 1);
    }

    void aWindowHandedOverAndClosedMeanwhileIsLeftAlone()
    {
        auto* window = new QWidget;
        auto* progress = new QWidget(window, Qt::Dialog);
        window->show();
        progress->show();
        {
            InputBlocker blocker(window);
            blocker.closeAfterDropping(progress);
        }
        delete window; // the main window closed from its frame, its progress window with it
        QCoreApplication::processEvents();
    }

    void otherWindowsTakeTheirInputDuringTheRun()
    {
        QWidget window;
        QPushButton other("Cancel");
        int clicked = 0;
        connect(&other, &QPushButton::clicked, [&clicked] { ++clicked; });
        window.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const InputBlocker blocker(&window);
        QTest::mouseClick(&other, Qt::LeftButton);
        QCOMPARE(clicked, 1);
    }

    void aWindowGoneBeforeItsBlockerLeavesOtherWindowsTheirInput()
    {
        auto* window = new QWidget;
        QPushButton other("Cancel");
        int clicked = 0;
        connect(&other, &QPushButton::clicked, [&clicked] { ++clicked; });
        window->show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const InputBlocker blocker(window);
        delete window; // a form closed while its run's blocker still filters
        // Through the window system's window, as the input comes from the display.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, Qt::NoModifier, other.rect().center());
        QCOMPARE(clicked, 1);
    }
};

QTEST_MAIN(InputBlockerTest)
#include "input_blocker_test.moc"
