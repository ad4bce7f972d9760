// A window placed partly off the screen's work area is moved just enough to
// show its whole frame; one that fits stays exactly where it was put. Each
// case runs this program again as a child on an offscreen screen of the
// case's size and scale (Qt takes both once, at start), where a form of the
// main window's client size is placed by the main window's formula and shown.
#include <QtTest>
#include <cstdio>

#include "offscreen_screen.h"
#include "platform/application/TScreen.h"
#include "test_form.h"

namespace {

const char* const kChildFlag = "--place-and-show";

// In the child: place, show, print the frame's top left corner.
int placeAndShow(int argc, char** argv)
{
    QApplication application(argc, argv);
    FormLayout layout = testLayout();
    layout.clientWidth = 488;
    layout.clientHeight = 328;
    TTestForm form(layout);
    form.setTop(Screen->Height() / 3 - form.ClientHeight() / 2);
    form.setLeft(Screen->Width() / 2 - form.ClientWidth() / 2);
    const QPoint placed = form.pos();
    form.show();
    std::printf("%d %d %d %d\n", placed.x(), placed.y(), form.pos().x(), form.pos().y());
    return 0;
}

} // namespace

class FormPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void keptOnTheScreen_data()
    {
        QTest::addColumn<QSize>("screen"); // in device pixels
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QPoint>("placed");
        QTest::addColumn<QPoint>("shown");
        // 512 - 244, 256 - 164: fits, kept.
        QTest::newRow("1024 x 768") << QSize(1024, 768) << "1" << QPoint(268, 92) << QPoint(268, 92);
        // 640 x 400 to the window: 320 - 244, 133 - 164 = -31 puts the title bar
        // off the top; moved down to 0, across kept.
        QTest::newRow("1280 x 800 at scale 2") << QSize(1280, 800) << "2" << QPoint(76, -31) << QPoint(76, 0);
        // 400 x 300 to the window, smaller than it: its top left corner shown.
        QTest::newRow("800 x 600 at scale 2") << QSize(800, 600) << "2" << QPoint(-44, -64) << QPoint(0, 0);
    }

    void keptOnTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, scale);
        QFETCH(QPoint, placed);
        QFETCH(QPoint, shown);
        QTemporaryDir folder;
        QProcessEnvironment environment = offscreenScreenEnvironment(folder, screen, scale);
        QVERIFY(!environment.isEmpty());
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), { kChildFlag });
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QStringList numbers = QString::fromUtf8(child.readAllStandardOutput()).split(' ');
        QCOMPARE(numbers.size(), 4);
        QCOMPARE(QPoint(numbers[0].toInt(), numbers[1].toInt()), placed);
        // Qt keeps a scaled window's frame on whole device pixels: a position
        // the move leaves alone may come back half a device pixel off.
        const QPoint actual(numbers[2].toInt(), numbers[3].toInt());
        QVERIFY2((actual - shown).manhattanLength() <= (scale == "1" ? 0 : 1),
            qPrintable(QStringLiteral("shown at %1, %2").arg(actual.x()).arg(actual.y())));
        QCOMPARE(actual.y(), shown.y());
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return placeAndShow(argc, argv);
    QApplication application(argc, argv);
    FormPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "form_placement_test.moc"
