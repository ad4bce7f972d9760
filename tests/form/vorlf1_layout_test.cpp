// The window as built from its stored layout: every component's place and
// size, as stored and at twice the stored text height, and the window's place.
// Each case builds the window in a child process on an offscreen screen of
// the case's size and dots an inch (Qt reads both once, at start).
#include <QtTest>
#include <cstdio>

#include "../platform/offscreen_screen.h"
#include "Vorlu1.h"

namespace {

const char* const kChildFlag = "--build-and-measure";

// In the child: builds the window and prints the text height its font renders
// at, its client size and its place, then a line for each component: its
// name, geometry and whether it shows, and for a label the width of its
// caption in its font and the height of a line of it (its font's height, to
// the nearest pixel).
int buildAndMeasure(int argc, char** argv)
{
    QApplication application(argc, argv);
    TVorlf1 form;
    std::printf("%d %d %d %d %d\n", QFontMetrics(form.Font()).height(), form.ClientWidth(), form.ClientHeight(),
        form.Left(), form.Top());
    for (const QObject* component : form.Components()) {
        const auto* widget = qobject_cast<const QWidget*>(component);
        if (widget == nullptr)
            continue;
        const QRect place = widget->geometry();
        const auto* label = qobject_cast<const TLabel*>(widget);
        std::printf("%s %d %d %d %d %d %d %d\n", qPrintable(widget->objectName()), place.x(), place.y(),
            place.width(), place.height(), widget->isVisibleTo(&form) ? 1 : 0,
            label != nullptr ? QFontMetrics(label->font()).horizontalAdvance(label->text()) : -1,
            label != nullptr ? qRound(QFontMetricsF(label->font()).height()) : -1);
    }
    return 0;
}

// What the child printed, for a screen of size at dpi dots an inch.
struct Measured {
    int textHeight = 0;
    QSize client;
    QPoint place;
    QMap<QString, QStringList> components; // by name: x, y, width, height, shown, caption width and height
};

Measured measure(const QTemporaryDir& folder, QSize screen, int dpi)
{
    const QProcessEnvironment environment
        = offscreenScreenEnvironment(folder, OffscreenScreen { .size = screen, .logicalDpi = dpi });
    if (environment.isEmpty())
        return {};
    const QStringList words = childOutput(environment, { kChildFlag });
    Measured measured;
    if (words.size() < 5 || (words.size() - 5) % 8 != 0)
        return measured;
    measured.textHeight = words[0].toInt();
    measured.client = QSize(words[1].toInt(), words[2].toInt());
    measured.place = QPoint(words[3].toInt(), words[4].toInt());
    for (qsizetype i = 5; i < words.size(); i += 8)
        measured.components[words[i]] = words.mid(i + 1, 7);
    return measured;
}

// The dots an inch at which the form's 8-point font is 13 pixels high times scale.
int dpiForScale(int scale)
{
    return scale == 1 ? 96 : 204;
}

} // namespace

class Vorlf1LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void componentPlaces_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("stored"); // a label's size is its caption's, not stored
        struct Row {
            const char* name;
            QRect stored;
        };
        const Row rows[] = {
            { "laSource", QRect(112, 56, 0, 0) },
            { "laDest", QRect(112, 96, 0, 0) },
            { "laInst1", QRect(16, 8, 0, 0) },
            { "laInst2", QRect(16, 24, 0, 0) },
            { "laExplainLock", QRect(112, 136, 0, 0) },
            { "buSpecSource", QRect(16, 48, 75, 25) },
            { "buDest", QRect(16, 88, 75, 25) },
            { "buQuit", QRect(352, 8, 75, 25) },
            { "buDoLoadCopySave", QRect(16, 128, 75, 25) },
            { "meSource", QRect(16, 168, 209, 121) },
            { "meDest", QRect(240, 168, 209, 121) },
        };
        for (int scale : { 1, 2 }) {
            for (const Row& row : rows)
                QTest::addRow("%s x%d", row.name, scale) << scale << QString(row.name) << row.stored;
        }
    }

    void componentPlaces()
    {
        QFETCH(int, scale);
        QFETCH(QString, name);
        QFETCH(QRect, stored);
        const Measured& measured = measuredAt(scale);
        QCOMPARE(measured.textHeight, 13 * scale);
        QVERIFY(measured.components.contains(name));
        const QStringList& numbers = measured.components[name];
        QCOMPARE(QPoint(numbers[0].toInt(), numbers[1].toInt()), stored.topLeft() * scale);
        const QSize size(numbers[2].toInt(), numbers[3].toInt());
        const QSize caption(numbers[5].toInt(), numbers[6].toInt());
        if (caption.width() >= 0) {
            // Labels size themselves to their caption on one line, in the real font.
            QCOMPARE(size, caption);
        } else {
            QCOMPARE(size, stored.size() * scale);
        }
        QCOMPARE(numbers[4], QString("1"));
    }

    void clientArea_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("client");
        QTest::newRow("as stored") << 1 << QSize(488, 328);
        QTest::newRow("twice") << 2 << QSize(976, 656);
    }

    void clientArea()
    {
        QFETCH(int, scale);
        QFETCH(QSize, client);
        QCOMPARE(measuredAt(scale).client, client);
    }

    void placedOnTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QPoint(268, 92);
        // 1023 div 2 - 244 = 267, 767 div 3 - 164 = 91: fractions dropped.
        QTest::newRow("odd sizes") << QSize(1023, 767) << QPoint(267, 91);
        QTest::newRow("smaller than the window") << QSize(400, 300) << QPoint(-44, -64);
    }

    void placedOnTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QPoint, topLeft);
        QTemporaryDir folder;
        const Measured measured = measure(folder, screen, 96);
        QCOMPARE(measured.textHeight, 13);
        QCOMPARE(measured.place, topLeft);
    }

    void fontAndColour()
    {
        TVorlf1 form;
        QCOMPARE(form.Font().pointSize(), 8);
        QCOMPARE(QFontMetrics(form.Font()).height(), 13);
        QCOMPARE(form.Color(), QApplication::palette().color(QPalette::Button));
    }

private:
    // One child a scale serves every case at that scale.
    const Measured& measuredAt(int scale)
    {
        if (!measured_.contains(scale)) {
            QTemporaryDir folder;
            measured_[scale] = measure(folder, QSize(1024, 768), dpiForScale(scale));
        }
        return measured_[scale];
    }

    QMap<int, Measured> measured_;
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return buildAndMeasure(argc, argv);
    QApplication application(argc, argv);
    Vorlf1LayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "vorlf1_layout_test.moc"
