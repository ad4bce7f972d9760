// What Copy and Cut put on the clipboard: UTF-8 with LF line ends, whole, for
// a selection of a few bytes and for one of tens of MiB, and nothing at all,
// with a refusal, for a selection past the view's largest copy.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <string_view>

#include "memo_test_support.h"
#include "platform/memo/TMemo.h"

class MemoSelectionDataTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void theClipboardCarriesUtf8WithLfBreaks_data();
    void theClipboardCarriesUtf8WithLfBreaks();
    void aSelectionPastTheLargestCopyIsRefused_data();
    void aSelectionPastTheLargestCopyIsRefused();
    void aLargeCutDeletesOnceCopied();
    void anEditDuringALargeCopyRefusesIt();
};

namespace {

const QByteArray kOld = "what the clipboard had";

// Past what a view copies at once (a few MiB), so that the copy is built a
// slice at a time, its slices parting breaks and UTF-8 sequences somewhere.
constexpr qsizetype kLarge = qsizetype { 24 } << 20;

/// Gives the view these bytes as they are, read as UTF-8 or as Latin-1 as asked.
void setTextIn(TMemo& memo, const QByteArray& bytes, bool utf8)
{
    memo.Lines().setText(utf8 ? "" : "\xff");
    memo.Lines().erase(0, memo.Lines().size());
    memo.Lines().insert(0, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    QCoreApplication::processEvents();
}

/// bytes repeated to at least length bytes.
QByteArray repeated(const QByteArray& bytes, qsizetype times)
{
    return times <= 1 ? bytes : bytes.repeated(times);
}

QByteArray clipboardBytes()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QStringLiteral("text/plain")) : QByteArray();
}

void selectAll(TMemo& memo)
{
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
}

} // namespace

void MemoSelectionDataTest::init()
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(kOld));
}

void MemoSelectionDataTest::theClipboardCarriesUtf8WithLfBreaks_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArray>("copied"); // of text, written out by hand

    struct Row {
        const char* name;
        QByteArray text;
        bool utf8;
        QByteArray copied;
    };
    // Each text ends so that its repetition makes no new break.
    const Row rows[] = {
        { "breaks become LF", "ab\r\ncd\r\n", true, "ab\ncd\n" },
        { "a lone CR and a lone LF stay", "a\rb\nc", true, "a\rb\nc" },
        { "CR CR LF keeps the first CR", "x\r\r\ny", true, "x\r\ny" },
        { "UTF-8 stays as it is", "Caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80\r\n", true,
            "Caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80\n" },
        { "a Latin-1 text becomes UTF-8", "caf\xe9\r\n\xff!", false, "caf\xc3\xa9\n\xc3\xbf!" },
        { "in UTF-8 an invalid byte is U+FFFD", "a\xe9z\xc3", true, "a\xef\xbf\xbdz\xef\xbf\xbd" },
        { "a sequence cut short is U+FFFD byte by byte", "\xe6\x97!", true, "\xef\xbf\xbd\xef\xbf\xbd!" },
    };
    for (const Row& row : rows) {
        QTest::addRow("%s", row.name) << row.text << row.utf8 << row.copied;
        const qsizetype times = kLarge / row.text.size() + 1;
        QTest::addRow("%s, %lld MiB", row.name, static_cast<long long>(kLarge >> 20))
            << repeated(row.text, times) << row.utf8 << repeated(row.copied, times);
    }
}

void MemoSelectionDataTest::theClipboardCarriesUtf8WithLfBreaks()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, utf8);
    QFETCH(QByteArray, copied);

    TMemo memo;
    setTextIn(memo, text, utf8);
    QSignalSpy refused(&memo, &TMemo::copyRefused);
    selectAll(memo);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    if (text.size() > kLarge) {
        // Built between the window's events: the clipboard keeps what it had until then.
        QCOMPARE(clipboardBytes(), kOld);
    }
    QTRY_VERIFY_WITH_TIMEOUT(clipboardBytes() != kOld, 60000);
    const QByteArray got = clipboardBytes();
    QCOMPARE(got.size(), copied.size());
    QVERIFY(got == copied);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(copied));
    QCOMPARE(refused.count(), 0);
    QCOMPARE(textOf(memo), text); // a copy changes nothing
}

void MemoSelectionDataTest::aSelectionPastTheLargestCopyIsRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<qsizetype>("largest");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("taken");

    const QByteArray large = QByteArray("0123456789abcd\r\n").repeated(kLarge / 16);
    const qsizetype largeCopy = kLarge / 16 * 15;
    for (const Qt::Key key : { Qt::Key_C, Qt::Key_X }) {
        const char* name = key == Qt::Key_C ? "Copy" : "Cut";
        QTest::addRow("%s: one byte more than the largest", name)
            << QByteArray("abcd\r\nefgh") << true << qsizetype { 8 } << key << false;
        QTest::addRow("%s: the largest, once breaks are LF", name)
            << QByteArray("abcd\r\nefgh") << true << qsizetype { 9 } << key << true;
        QTest::addRow("%s: Latin-1 that grows past the largest in UTF-8", name)
            << QByteArray("\xe9\xe9\xe9\xe9") << false << qsizetype { 7 } << key << false;
        QTest::addRow("%s: Latin-1 that just fits in UTF-8", name)
            << QByteArray("\xe9\xe9\xe9\xe9") << false << qsizetype { 8 } << key << true;
        QTest::addRow("%s: a large selection one byte past", name) << large << true << largeCopy - 1 << key << false;
        QTest::addRow("%s: a large selection that just fits", name) << large << true << largeCopy << key << true;
        QTest::addRow("%s: a selection past twice the largest", name)
            << large << true << qsizetype { 1000 } << key << false;
    }
}

void MemoSelectionDataTest::aSelectionPastTheLargestCopyIsRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, utf8);
    QFETCH(qsizetype, largest);
    QFETCH(Qt::Key, key);
    QFETCH(bool, taken);

    TMemo memo(nullptr, { .largestBytes = static_cast<std::size_t>(largest) });
    setTextIn(memo, text, utf8);
    QSignalSpy refused(&memo, &TMemo::copyRefused);
    selectAll(memo);
    QTest::keyClick(&memo, key, Qt::ControlModifier);
    if (taken) {
        QTRY_VERIFY_WITH_TIMEOUT(clipboardBytes() != kOld, 60000);
        QCOMPARE(clipboardBytes().size(), largest);
        QCOMPARE(refused.count(), 0);
        if (key == Qt::Key_X)
            QTRY_COMPARE(memo.Lines().size(), std::size_t { 0 });
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 60000);
    QTest::qWait(50); // nothing comes after the refusal
    QCOMPARE(refused.count(), 1);
    QCOMPARE(clipboardBytes(), kOld);
    QCOMPARE(textOf(memo), text); // a refused Cut deletes nothing
}

void MemoSelectionDataTest::aLargeCutDeletesOnceCopied()
{
    const QByteArray head = "head\r\n";
    const QByteArray body = QByteArray("line of text\r\n").repeated(kLarge / 14);
    const QByteArray tail = "tail";
    TMemo memo;
    setTextIn(memo, head + body + tail, true);
    QTest::keyClicks(&memo, "!"); // an edit before the cut, to be taken back after it
    // Select the body alone: from the second line to the start of the last.
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_Home);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(memo.SelLength(), static_cast<std::size_t>(body.size()));
    QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(textOf(memo), "!" + head + body + tail); // deleted only once copied
    QTRY_COMPARE_WITH_TIMEOUT(textOf(memo), "!" + head + tail, 60000);
    QVERIFY(clipboardBytes() == QByteArray("line of text\n").repeated(kLarge / 14));
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(memo), "!" + head + body + tail);
    QCOMPARE(memo.SelLength(), static_cast<std::size_t>(body.size())); // the cut's selection back
    // The cut was the view's own edit: the edits before it are still there to take back.
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(memo), head + body + tail);
}

void MemoSelectionDataTest::anEditDuringALargeCopyRefusesIt()
{
    const QByteArray text = QByteArray("abc\r\n").repeated(kLarge / 5);
    for (const Qt::Key key : { Qt::Key_C, Qt::Key_X }) {
        TMemo memo;
        setTextIn(memo, text, true);
        QSignalSpy refused(&memo, &TMemo::copyRefused);
        selectAll(memo);
        QTest::keyClick(&memo, key, Qt::ControlModifier);
        QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&memo, "!");
        QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 60000);
        QCOMPARE(clipboardBytes(), kOld);
        QCOMPARE(textOf(memo), text + "!"); // the Cut deleted nothing
    }
}

QTEST_MAIN(MemoSelectionDataTest)
#include "memo_selection_data_test.moc"
