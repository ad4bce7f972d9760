// A label sizes itself to its caption and draws "&" as an accelerator mark,
// unless told to show its caption exactly (as the path labels are).
#include <QtTest>

#include "platform/controls/TLabel.h"

namespace {

QImage drawn(const std::string& caption, bool showAccelChar)
{
    TLabel label;
    label.setFont(QFont("DejaVu Sans", 8));
    label.setShowAccelChar(showAccelChar);
    label.setCaption(caption);
    return label.grab().toImage();
}

} // namespace

class LabelTest : public QObject {
    Q_OBJECT
private slots:
    void shownText_data()
    {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<bool>("showAccelChar");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accelerator") << QByteArray("&Source") << true << "Source";
        QTest::newRow("doubled") << QByteArray("Fish && Chips") << true << "Fish & Chips";
        QTest::newRow("path exactly") << QByteArray("/tmp/Fish & Chips/a&b.txt") << false
                                      << "/tmp/Fish & Chips/a&b.txt";
        QTest::newRow("markup as it is") << QByteArray("/tmp/<b>x</b>") << false << "/tmp/<b>x</b>";
        QTest::newRow("local 8-bit") << QByteArray("/tmp/caf\xc3\xa9") << false << "/tmp/caf\u00e9";
    }

    void shownText()
    {
        QFETCH(QByteArray, caption);
        QFETCH(bool, showAccelChar);
        QFETCH(QString, shown);
        TLabel label;
        label.setShowAccelChar(showAccelChar);
        label.setCaption(caption.toStdString());
        QCOMPARE(label.text(), shown);
        QCOMPARE(label.Caption(), caption.toStdString());
        // One line, as wide as the text shown.
        const QFontMetrics metrics(label.font());
        QCOMPARE(label.size(), QSize(metrics.horizontalAdvance(shown), metrics.height()));
    }

    void accelMarkDrawnAsUnderline()
    {
        const QImage plain = drawn("Source", false);
        QCOMPARE(drawn("&Source", true).size(), plain.size());
        QVERIFY(drawn("&Source", true) != plain);
        QCOMPARE(drawn("&&Source", true), drawn("&Source", false));
        QCOMPARE(drawn("Source", true), plain);
    }

    void pathWiderThanTheWindowShortenedInTheMiddle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("short path as it is") << "/tmp/a & b/s.txt" << false;
        QTest::newRow("long path") << "/tmp/" + QString(60, u'd') + "/" + QString(60, u'e') + "/the file.txt" << true;
    }

    void pathWiderThanTheWindowShortenedInTheMiddle()
    {
        QFETCH(QString, path);
        QFETCH(bool, shortened);
        QWidget window;
        window.resize(400, 100);
        auto* label = new TLabel(&window);
        label->setShowAccelChar(false);
        label->move(112, 56);
        label->setCaption(path.toStdString());
        window.show();

        QCOMPARE(label->Caption(), path.toStdString());
        QVERIFY(label->x() + label->width() <= window.width());
        if (!shortened) {
            QCOMPARE(label->text(), path);
            QCOMPARE(label->toolTip(), QString());
            return;
        }
        const QString shown = label->text();
        const qsizetype cut = shown.indexOf(u'\u2026');
        QVERIFY(cut > 0);
        QVERIFY(path.startsWith(shown.left(cut)));
        QVERIFY(path.endsWith(shown.mid(cut + 1)));
        QVERIFY(shown.endsWith("/the file.txt"));
        QCOMPARE(label->toolTip(), path);

        // A wider window shows the whole path again.
        window.resize(2000, 100);
        QCOMPARE(label->text(), path);
        QCOMPARE(label->toolTip(), QString());
    }

    void resizesWithItsFont()
    {
        TLabel label;
        label.setCaption("laSource");
        QFont larger = label.font();
        larger.setPointSize(larger.pointSize() * 2);
        label.setFont(larger);
        QCOMPARE(
            label.size(), QSize(QFontMetrics(larger).horizontalAdvance("laSource"), QFontMetrics(larger).height()));
    }
};

QTEST_MAIN(LabelTest)
#include "label_test.moc"
