// The window as built from its stored layout: every component's place and
// size, as stored and at twice the stored text height, and the window's place.
#include <QtTest>

#include "Vorlu1.h"
#include "platform/application/TScreen.h"
#include "platform/form/form_reader.h"

class Vorlf1LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        FormReader::setTextHeightOverride(std::nullopt);
        Screen->setSizeOverride(std::nullopt);
    }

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
        FormReader::setTextHeightOverride(13 * scale);
        TVorlf1 form;
        auto* component = form.findChild<QWidget*>(name);
        QVERIFY(component != nullptr);
        QCOMPARE(component->pos(), stored.topLeft() * scale);
        if (auto* label = qobject_cast<TLabel*>(component)) {
            // Labels size themselves to their caption on one line, in the real font.
            const QFontMetrics metrics(label->font());
            QCOMPARE(label->size(), QSize(metrics.horizontalAdvance(label->text()), 13));
        } else {
            QCOMPARE(component->size(), stored.size() * scale);
        }
        QCOMPARE(component->isVisibleTo(&form), true);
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
        FormReader::setTextHeightOverride(13 * scale);
        TVorlf1 form;
        QCOMPARE(QSize(form.ClientWidth(), form.ClientHeight()), client);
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
        FormReader::setTextHeightOverride(13);
        Screen->setSizeOverride(screen);
        TVorlf1 form;
        QCOMPARE(QPoint(form.Left(), form.Top()), topLeft);
        QCOMPARE(form.pos(), topLeft);
    }

    void fontAndColour()
    {
        TVorlf1 form;
        QCOMPARE(form.Font().pointSize(), 8);
        QCOMPARE(QFontMetrics(form.Font()).height(), 13);
        QCOMPARE(form.Color(), QApplication::palette().color(QPalette::Button));
    }
};

QTEST_MAIN(Vorlf1LayoutTest)
#include "vorlf1_layout_test.moc"
