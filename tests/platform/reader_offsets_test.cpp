// A screen reader's offsets in a UTF-8 text, found from checkpoints kept
// across the view's edits, against a plain count from the start of the text
// written here: random texts of letters, breaks, lone CRs and LFs, sequences
// of two to four bytes and invalid bytes, edited at random places; and in
// large texts just set, stored or massaged, whose checkpoints a thread counts
// while the reader asks and the view edits. The count's vectors are tested in
// each instruction set this processor runs, and without them.
#include <QtTest>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "massage/kernels/kernels.h"
#include "massage/passes/massage_pass.h"
#include "massage/text/line_list.h"
#include "platform/reading/reader_offsets.h"
#include "platform/reading/reader_vectors.h"

namespace {

/// The length of the valid UTF-8 sequence at i of text, or 0: decoded and
/// held to the limits of a code point here, not by the program's tables.
std::size_t validLength(const std::string& text, std::size_t i)
{
    const auto first = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    if (first < 0x80)
        return 1;
    if (first >= 0xC0 && first < 0xE0) {
        length = 2;
        code = first & 0x1F;
    } else if (first >= 0xE0 && first < 0xF0) {
        length = 3;
        code = first & 0x0F;
    } else if (first >= 0xF0 && first < 0xF8) {
        length = 4;
        code = first & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    const char32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < least[length] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
        return 0;
    return length;
}

/// Where each character of text starts, and the reader's offset there: a
/// break one character, an invalid byte one, a code point past the first
/// plane two units; the end last.
std::vector<std::pair<std::size_t, std::size_t>> characters(const std::string& text)
{
    std::vector<std::pair<std::size_t, std::size_t>> starts;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < text.size();) {
        starts.emplace_back(i, offset);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            i += 2;
            ++offset;
            continue;
        }
        const std::size_t length = validLength(text, i);
        offset += length == 4 ? 2 : 1;
        i += length == 0 ? 1 : length;
    }
    starts.emplace_back(text.size(), offset);
    return starts;
}

// The first pieces are valid UTF-8 with the breaks a loaded text has.
constexpr std::size_t kValidPieces = 7;
const char* const kPieces[] = { "a", "n", " ", "\r\n", "\xc3\xa9", "\xe6\x97\xa5", "\xf0\x9f\x98\x80", "b", "\r", "\n",
    "\x80", "\xe2\x82", "\xf5", "\xc0\x80", "\xed\xa0\x80", "\xe2", "\x82\xac" };

std::string randomBytes(std::mt19937_64& random, std::size_t pieces, std::size_t kinds = std::size(kPieces))
{
    std::string bytes;
    std::uniform_int_distribution<std::size_t> piece(0, kinds - 1);
    for (std::size_t i = 0; i < pieces; ++i)
        bytes += kPieces[piece(random)];
    return bytes;
}

/// What the program's copy makes of a text: every "n" an "X", every "a" gone.
std::string massaged(const std::string& text)
{
    std::string out;
    for (const char byte : text) {
        if (byte != 'a')
            out += byte == 'n' ? 'X' : byte;
    }
    return out;
}

/// The reader's count in the vectors of one level while it lives, the best after.
class ReaderVectorsOf {
public:
    explicit ReaderVectorsOf(massage::KernelLevel level)
        : chosen_(memo::useReaderVectors(level))
    {
    }
    ~ReaderVectorsOf() { memo::useReaderVectors(massage::bestKernelLevel()); }
    ReaderVectorsOf(const ReaderVectorsOf&) = delete;
    ReaderVectorsOf& operator=(const ReaderVectorsOf&) = delete;

    bool chosen() const { return chosen_; }

private:
    bool chosen_;
};

/// Each piece goes after every count of plain letters up to 70 and between
/// letters and a multi-byte text, so that it meets the count's eight byte
/// words and any vector of up to 64 bytes at every place.
const std::pair<const char*, std::string> kPiecesAcrossWords[] = {
    { "a break", "\r\n" },
    { "lone CRs", "\r\r" },
    { "a lone LF", "\n" },
    { "two bytes", "\xc3\xa9" },
    { "three bytes", "\xe6\x97\xa5" },
    { "four bytes, two units", "\xf0\x9f\x98\x80" },
    { "the least after E0", "\xe0\xa0\x80" },
    { "the last before surrogates", "\xed\x9f\xbf" },
    { "the least after F0", "\xf0\x90\x80\x80" },
    { "the last code point", "\xf4\x8f\xbf\xbf" },
    { "overlong, two bytes", "\xc1\xbf" },
    { "overlong, three bytes", "\xe0\x9f\xbf" },
    { "overlong, four bytes", "\xf0\x8f\xbf\xbf" },
    { "a surrogate", "\xed\xa0\x80" },
    { "past U+10FFFF", "\xf4\x90\x80\x80" },
    { "F5 with continuations", "\xf5\x80\x80\x80" },
    { "FF", "\xff" },
    { "a stray continuation", "\x80" },
    { "four bytes cut short", "\xf0\x9f\x98" },
    { "three bytes cut short by a break", "\xe2\x82\r\n" },
    { "a lead before a lead", "\xe6\xf0\x9f\x98\x80" },
    { "a CR between two characters", "\xc3\xa9\r\xf0\x9f\x98\x80" },
};

} // namespace

class ReaderOffsetsTest : public QObject {
    Q_OBJECT
private slots:
    void offsetsFollowEdits_data()
    {
        QTest::addColumn<std::uint64_t>("seed");
        QTest::addColumn<std::size_t>("spacing");
        // Checkpoints close together, so that edits land on and around them.
        for (std::uint64_t seed = 1; seed <= 8; ++seed)
            QTest::addRow("seed %llu", static_cast<unsigned long long>(seed)) << seed << std::size_t { 8 * seed };
    }

    void offsetsFollowEdits()
    {
        QFETCH(std::uint64_t, seed);
        QFETCH(std::size_t, spacing);
        std::mt19937_64 random(seed);
        massage::LineList lines;
        std::string model = randomBytes(random, 2000);
        lines.insert(0, model);
        QVERIFY(lines.isUtf8());
        memo::ReaderOffsets offsets(spacing);
        std::uint64_t version = 1;
        for (int step = 0; step < 400; ++step) {
            std::uniform_int_distribution<std::size_t> place(0, model.size());
            const std::size_t offset = place(random);
            const std::size_t erased = std::min(model.size() - offset, std::size_t { random() % 12 });
            // Now and then a large paste, past what the checkpoints behind it move by.
            const std::string inserted = randomBytes(random, random() % 20 == 0 ? 200 : random() % 6);
            lines.replace(offset, erased, inserted);
            model.replace(offset, erased, inserted);
            switch (random() % 8) {
            case 0: // a change the checkpoints are not told of
                ++version;
                break;
            case 1: // told of, but after another they missed
                offsets.edited(lines, version + 7, version + 8, offset, erased, inserted.size());
                version += 8;
                break;
            default:
                offsets.edited(lines, version, version + 1, offset, erased, inserted.size());
                ++version;
            }

            const auto starts = characters(model);
            for (int ask = 0; ask < 8; ++ask) {
                // At the edit, at the end, and anywhere.
                std::uniform_int_distribution<std::size_t> which(0, starts.size() - 1);
                const auto near = std::lower_bound(starts.begin(), starts.end(), std::pair(offset, std::size_t { 0 }));
                const auto [byte, expected] = ask == 0 ? *near : ask == 1 ? starts.back() : starts[which(random)];
                QCOMPARE(offsets.offsetOf(lines, version, byte), expected);
                QCOMPARE(offsets.byteAt(lines, version, expected), byte);
            }
            // An offset inside a surrogate pair stands for its character; one past the end for the end.
            const auto pair = std::adjacent_find(starts.begin(), starts.end(),
                [](const auto& one, const auto& next) { return next.second - one.second == 2; });
            if (pair != starts.end())
                QCOMPARE(offsets.byteAt(lines, version, pair->second + 1), pair->first);
            QCOMPARE(offsets.byteAt(lines, version, starts.back().second + 5), model.size());
        }
    }

    void offsetsAcrossWords_data()
    {
        // A level's number: Qt's metatypes stream no enum of 64 bits.
        QTest::addColumn<qint64>("level");
        QTest::addColumn<std::string>("piece");
        for (const massage::KernelLevel level : massage::kernelLevels())
            for (const auto& [what, piece] : kPiecesAcrossWords)
                QTest::addRow("%s, %s", massage::kernelLevelName(level).c_str(), what)
                    << static_cast<qint64>(level) << piece;
    }

    void offsetsAcrossWords()
    {
        QFETCH(qint64, level);
        QFETCH(std::string, piece);
        const ReaderVectorsOf vectors(static_cast<massage::KernelLevel>(level));
        QVERIFY(vectors.chosen());
        const std::string around = "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\r\n";
        for (std::size_t letters = 0; letters <= 70; ++letters) {
            for (const std::string& after : { std::string(40, 'b'), around + around + around, std::string() }) {
                const std::string text = std::string(letters, 'b') + piece + after + piece;
                massage::LineList lines;
                lines.insert(0, text);
                QVERIFY(lines.isUtf8());
                // One checkpoint: each question counts from the text's start.
                memo::ReaderOffsets offsets(1 << 20);
                for (const auto& [byte, expected] : characters(text)) {
                    QCOMPARE(offsets.offsetOf(lines, 1, byte), expected);
                    QCOMPARE(offsets.byteAt(lines, 1, expected), byte);
                }
            }
        }
    }

    void eachLevelCountsVectorsOfItsWidth_data()
    {
        QTest::addColumn<qint64>("level");
        QTest::addColumn<int>("width");
        // The bytes of each instruction set's vector, at most 64 (none: no vectors).
        const std::map<std::string, int> kWidths { { "AVX3_DL", 64 }, { "AVX3", 64 }, { "AVX2", 32 }, { "SSE4", 16 },
            { "SSSE3", 16 }, { "Plain", 0 } };
        for (const massage::KernelLevel level : massage::kernelLevels()) {
            const std::string name = massage::kernelLevelName(level);
            const auto width = kWidths.find(name);
            QTest::addRow("%s", name.c_str())
                << static_cast<qint64>(level) << (width == kWidths.end() ? -1 : width->second);
        }
    }

    void eachLevelCountsVectorsOfItsWidth()
    {
        QFETCH(qint64, level);
        QFETCH(int, width);
        if (width < 0)
            QSKIP("no width known for this instruction set");
        const ReaderVectorsOf vectors(static_cast<massage::KernelLevel>(level));
        QVERIFY(vectors.chosen());
        // 120 letters: whole vectors of them, as many as fit.
        const std::string letters(120, 'b');
        const std::size_t counted = width == 0 ? 0 : 120 / width * width;
        const memo::ReaderCount count = memo::countReaderVectors(letters, letters.size(), 1000);
        QCOMPARE(count.bytes, counted);
        QCOMPARE(count.units, counted);
    }

    void offsetsOfACountedText_data()
    {
        QTest::addColumn<std::uint64_t>("seed");
        QTest::addColumn<std::size_t>("pieces");
        QTest::addColumn<std::size_t>("spacing");
        QTest::addColumn<bool>("destination");
        // Small spacings, and a text of several of the count's reads of 1 MiB.
        for (std::uint64_t seed = 1; seed <= 6; ++seed)
            QTest::addRow("seed %llu", static_cast<unsigned long long>(seed))
                << seed << std::size_t { 3000 } << std::size_t { 16 * seed } << (seed % 2 == 0);
        QTest::addRow("stored, 3 MiB") << std::uint64_t { 7 } << std::size_t { 1'200'000 } << std::size_t { 4096 }
                                       << false;
        QTest::addRow("massaged, 3 MiB") << std::uint64_t { 8 } << std::size_t { 1'200'000 } << std::size_t { 4096 }
                                         << true;
    }

    void offsetsOfACountedText()
    {
        QFETCH(std::uint64_t, seed);
        QFETCH(std::size_t, pieces);
        QFETCH(std::size_t, spacing);
        QFETCH(bool, destination);
        std::mt19937_64 random(seed);
        std::string model = randomBytes(random, pieces, kValidPieces);
        massage::LineList source;
        source.setText(model);
        massage::LineList lines;
        if (destination) {
            lines.setText(massage::massagedFormOf(source, source.maxTextSize()));
            model = massaged(model);
            if (model.size() < 2 || model.compare(model.size() - 2, 2, "\r\n") != 0)
                model += "\r\n";
        } else {
            lines.setText(model);
        }
        QCOMPARE(lines.text(), model);
        memo::ReaderOffsets offsets(spacing);
        std::uint64_t version = 1;
        offsets.textSet(lines, version);
        for (int step = 0; step < 12; ++step) {
            const auto starts = characters(model);
            for (int ask = 0; ask < 6; ++ask) {
                std::uniform_int_distribution<std::size_t> which(0, starts.size() - 1);
                const auto [byte, expected] = ask == 0 ? starts.back() : starts[which(random)];
                QCOMPARE(offsets.offsetOf(lines, version, byte), expected);
                QCOMPARE(offsets.byteAt(lines, version, expected), byte);
            }
            // An edit, at once after the text is set for some: while the thread counts.
            std::uniform_int_distribution<std::size_t> place(0, model.size());
            const std::size_t offset = step % 3 == 0 ? model.size() : place(random);
            const std::size_t erased = std::min(model.size() - offset, std::size_t { random() % 12 });
            const std::string inserted = randomBytes(random, random() % 6);
            lines.replace(offset, erased, inserted);
            model.replace(offset, erased, inserted);
            offsets.edited(lines, version, version + 1, offset, erased, inserted.size());
            ++version;
        }
    }

    void aChangeFromOutsideLetsTheOldTextGo()
    {
        // A text a view lets go must leave memory then: a new load may need its room.
        std::mt19937_64 random(11);
        const std::string first = randomBytes(random, 400'000, kValidPieces);
        const std::string second = randomBytes(random, 400'000, kValidPieces);
        massage::LineList lines;
        lines.setText(first);
        const std::weak_ptr<const massage::TextStore> old = lines.baseLead().store;
        memo::ReaderOffsets offsets(1024);
        offsets.textSet(lines, 1);
        offsets.textChanging();
        lines.setText(second);
        QVERIFY(old.expired());
        QCOMPARE(offsets.offsetOf(lines, 2, second.size()), characters(second).back().second);
    }
};

QTEST_MAIN(ReaderOffsetsTest)
#include "reader_offsets_test.moc"
