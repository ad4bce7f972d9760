// What a screen reader is told of an edit, worked out from the bytes around
// it alone: the text it read there before and reads there after, less what
// they share at either end, at the place of the first difference.
#include <QtTest>

#include <optional>
#include <string>

#include "platform/reading/edit_announcement.h"

using memo::Encoding;

namespace {

QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar*>(std::data(list)), static_cast<qsizetype>(list.size()));
}

std::string_view viewOf(const QByteArray& bytes)
{
    return { bytes.constData(), static_cast<std::size_t>(bytes.size()) };
}

} // namespace

class EditAnnouncementTest : public QObject {
    Q_OBJECT
private slots:
    void announcements_data()
    {
        QTest::addColumn<QByteArray>("around"); // the bytes around the edit, all of them
        QTest::addColumn<int>("editAt");
        QTest::addColumn<int>("erased");
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("heard");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("added");
        QTest::newRow("a letter typed") << QByteArray() << 0 << 0 << QByteArray("x") << true << true << 0 << ""
                                        << "x";
        QTest::newRow("Enter") << QByteArray() << 0 << 0 << QByteArray("\r\n") << true << true << 0 << ""
                               << "\n";
        QTest::newRow("Backspace over a break")
            << QByteArray("\r\n") << 0 << 2 << QByteArray() << true << true << 0 << "\n"
            << "";
        QTest::newRow("a letter replaced by a break")
            << QByteArray("b") << 0 << 1 << QByteArray("\r\n") << true << true << 0 << "b"
            << "\n";
        QTest::newRow("a break after a lone CR")
            << QByteArray("\r") << 1 << 0 << QByteArray("\r\n") << true << true << 1 << ""
            << "\n";
        // Taking out the X of "\rX\n" makes the lone CR and LF a break.
        QTest::newRow("a break made") << QByteArray("\rX\n") << 1 << 1 << QByteArray() << true << true << 0 << "\rX"
                                      << "";
        QTest::newRow("a break parted") << QByteArray("\r\n") << 1 << 0 << QByteArray("X") << true << true << 0 << ""
                                        << "\rX";
        QTest::newRow("the same bytes again")
            << QByteArray("ab") << 0 << 2 << QByteArray("ab") << true << false << 0 << ""
            << "";
        QTest::newRow("only what differs")
            << QByteArray("abcd") << 0 << 4 << QByteArray("abXd") << true << true << 2 << "c"
            << "X";
        QTest::newRow("UTF-8 letters") << QByteArray("\xc3\xa9") << 0 << 2 << QByteArray("\xc3\xa8") << true << true
                                       << 0 << units({ 0xE9 }) << units({ 0xE8 });
        QTest::newRow("never half a surrogate pair")
            << QByteArray("\xf0\x9f\x98\x80") << 0 << 4 << QByteArray("\xf0\x9f\x98\x81") << true << true << 0
            << units({ 0xD83D, 0xDE00 }) << units({ 0xD83D, 0xDE01 });
        // The E2 before the edit reads as U+FFFD alone, as a euro sign with
        // the bytes typed after it.
        QTest::newRow("a sequence made whole") << QByteArray("\xe2") << 1 << 0 << QByteArray("\x82\xac") << true << true
                                               << 0 << units({ 0xFFFD }) << units({ 0x20AC });
        QTest::newRow("a sequence made by taking out what parted it")
            << QByteArray("\xe2x\x82\xac") << 1 << 1 << QByteArray() << true << true << 0
            << units({ 0xFFFD, 'x', 0xFFFD, 0xFFFD }) << units({ 0x20AC });
        QTest::newRow("Latin-1 bytes are letters") << QByteArray("\xe9") << 0 << 1 << QByteArray("\xe8") << false
                                                   << true << 0 << units({ 0xE9 }) << units({ 0xE8 });
    }

    void announcements()
    {
        QFETCH(QByteArray, around);
        QFETCH(int, editAt);
        QFETCH(int, erased);
        QFETCH(QByteArray, inserted);
        QFETCH(bool, utf8);
        QFETCH(bool, heard);
        QFETCH(int, position);
        QFETCH(QString, removed);
        QFETCH(QString, added);
        const std::optional<memo::EditAnnouncement> announcement
            = memo::announcementOf({ viewOf(around), static_cast<std::size_t>(around.size()),
                                       static_cast<std::size_t>(editAt), static_cast<std::size_t>(erased) },
                viewOf(inserted), utf8 ? Encoding::Utf8 : Encoding::Latin1);
        QCOMPARE(announcement.has_value(), heard);
        if (!heard)
            return;
        QCOMPARE(announcement->position, static_cast<std::size_t>(position));
        QCOMPARE(announcement->removed, removed);
        QCOMPARE(announcement->inserted, added);
    }

    // A large edit is told by the start of what it removes and inserts, 4096
    // characters at most, cut where a character or a break ends; what it
    // leaves at its end is not looked for.
    void aLargeEditIsToldByItsStart_data()
    {
        QTest::addColumn<QByteArray>("around");
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("added");
        QTest::newRow("a large cut") << QByteArray(20000, 'r') << QByteArray() << QString(4096, 'r') << "";
        QTest::newRow("a large paste") << QByteArray("r") << QByteArray(20000, 'i') << "r" << QString(4096, 'i');
        // 5461 euro signs (three bytes each) fill 16383 bytes; the 5462nd
        // reaches past the bytes read and is left out: 4096 characters remain.
        QByteArray euros;
        for (int i = 0; i < 6000; ++i)
            euros += "\xe2\x82\xac";
        QTest::newRow("cut where a character ends") << QByteArray("r") << euros << "r" << QString(4096, QChar(0x20AC));
        QByteArray emoji;
        for (int i = 0; i < 5000; ++i)
            emoji += "\xf0\x9f\x98\x80";
        QString pairs;
        for (int i = 0; i < 2048; ++i)
            pairs += units({ 0xD83D, 0xDE00 });
        QTest::newRow("never half a surrogate pair") << QByteArray("r") << "x" + emoji << "r"
                                                     << "x" + pairs.left(4094);
    }

    void aLargeEditIsToldByItsStart()
    {
        QFETCH(QByteArray, around);
        QFETCH(QByteArray, inserted);
        QFETCH(QString, removed);
        QFETCH(QString, added);
        // The bytes read of a long stretch around an edit are its start.
        const std::size_t read
            = std::min<std::size_t>(around.size(), memo::kAnnouncedBytes + memo::kAnnouncedLookAhead);
        const std::optional<memo::EditAnnouncement> announcement
            = memo::announcementOf({ viewOf(around).substr(0, read), static_cast<std::size_t>(around.size()), 0,
                                       static_cast<std::size_t>(around.size()) },
                viewOf(inserted), Encoding::Utf8);
        QVERIFY(announcement.has_value());
        QCOMPARE(announcement->position, std::size_t { 0 });
        QCOMPARE(announcement->removed, removed);
        QCOMPARE(announcement->inserted, added);
    }
};

QTEST_MAIN(EditAnnouncementTest)
#include "edit_announcement_test.moc"
