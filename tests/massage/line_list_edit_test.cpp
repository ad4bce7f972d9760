/*
 * Checks that a LineList still describes its text after inserts, erases and appends, above all
 * where an edit joins or splits a CR LF. A table of single edits is run forwards and then undone.
 * The remaining tests make their edits on a list, two of them on a std::string alongside it, and
 * reference::expectMatches compares the list with the text expected.
 */
#include "massage/text/line_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text_reference.h"

namespace {

using reference::expectMatches;

struct EditCase {
    const char* name;
    std::string before;
    // In bytes of before. The erase comes first and the insert goes in at the same offset, so a
    // row with both is a replacement.
    std::size_t offset;
    std::size_t erase;
    std::string insert;
    std::string after;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineListEdit : public testing::TestWithParam<EditCase> { };

TEST_P(LineListEdit, KeepsCountLinesAndIndexRight)
{
    const EditCase& c = GetParam();
    massage::LineList list;
    list.insert(0, c.before); // as it stands: setText would make the lone CR and LF breaks
    // A row that only inserts or only erases makes just that one call here; the undo test below
    // also makes the calls with zero bytes.
    if (c.erase)
        list.erase(c.offset, c.erase);
    if (!c.insert.empty())
        list.insert(c.offset, c.insert);
    expectMatches(list, c.after);
}

// Only CR LF together is a break in these texts; a CR or LF alone is part of its line. In the last
// row the erase takes 20000 q, the break and 19998 w, which leaves 10000 q and 10002 w on one
// line.
INSTANTIATE_TEST_SUITE_P(Cases, LineListEdit,
    testing::Values(EditCase { "InsertAtStart", "ab\r\ncd", 0, 0, "x", "xab\r\ncd" },
        EditCase { "InsertAtEnd", "ab\r\ncd", 6, 0, "\r\nef", "ab\r\ncd\r\nef" },
        EditCase { "InsertBreakInsideLine", "abcd", 2, 0, "\r\n", "ab\r\ncd" },
        EditCase { "InsertInsideCrLfSplitsNothingIntoABreak", "ab\r\ncd", 3, 0, "x", "ab\rx\ncd" },
        EditCase { "EraseWholeBreakJoinsLines", "ab\r\ncd\r\nef", 2, 2, "", "abcd\r\nef" },
        EditCase { "EraseHalfABreak", "ab\r\ncd", 3, 1, "", "ab\rcd" },
        EditCase { "EraseBetweenCrAndLfMakesABreak", "ab\rx\ncd", 3, 1, "", "ab\r\ncd" },
        EditCase { "EraseAcrossSeveralLines", "a\r\nb\r\nc\r\nd", 1, 6, "", "a\r\nd" },
        EditCase { "EraseEverything", "a\r\nb\r\n", 0, 6, "", "" },
        EditCase { "EraseFinalBreakCountsLastLine", "a\r\nb\r\n", 4, 2, "", "a\r\nb" },
        EditCase { "InsertIntoEmpty", "", 0, 0, "x\r\ny", "x\r\ny" },
        EditCase { "LfAfterAFinalCrMakesABreak", "ab\r", 3, 0, "\nx", "ab\r\nx" },
        EditCase { "CrBeforeAFirstLfMakesABreak", "\nab", 0, 0, "x\r", "x\r\nab" },
        EditCase { "ReplaceInsideABreak", "ab\r\ncd", 3, 1, "\n\r", "ab\r\n\rcd" },
        EditCase { "InsertIntoALongLine", std::string(40000, 'q'), 20000, 0, "\r\n",
            std::string(20000, 'q') + "\r\n" + std::string(20000, 'q') },
        EditCase { "EraseAcrossBlocksAndABreak", std::string(30000, 'q') + "\r\n" + std::string(30000, 'w'), 10000,
            40000, "", std::string(10000, 'q') + std::string(10002, 'w') }),
    [](const testing::TestParamInfo<EditCase>& row) { return std::string(row.param.name); });

TEST_P(LineListEdit, UndoneGivesBackTheTextAndItsIndex)
{
    // An undo is the edit's opposite: the inserted bytes erased, the erased put back.
    const EditCase& c = GetParam();
    massage::LineList list;
    list.insert(0, c.before);
    // Taken from before, as the list no longer has these bytes once they are erased.
    const std::string erased = c.before.substr(c.offset, c.erase);
    list.erase(c.offset, c.erase);
    list.insert(c.offset, c.insert);
    // The inserted bytes must go first, while they still start at offset. Undoing "ab\rx\ncd"
    // without its x puts the x back between CR and LF, so the break that the erase made has to
    // leave the index again.
    list.erase(c.offset, c.insert.size());
    list.insert(c.offset, erased);
    expectMatches(list, c.before);
}

TEST(LineListEdits, AppendingAnLfAfterAFinalCrShortensTheLongestLine)
{
    massage::LineList list;
    list.insert(0, "ab\r");
    // The lone CR counts as a byte of its line. Once the LF follows it, the line is "ab" and the
    // longest length has to fall to 2.
    EXPECT_EQ(list.longestLineLength(), 3u);
    list.append("\nx");
    expectMatches(list, "ab\r\nx\r\n");
}

TEST(LineListEdits, RandomEditsOnALargeTextMatchASimpleModel)
{
    // Large enough for many index checkpoints, so that edits reach the index's
    // bookkeeping of shifted and re-indexed stretches.
    std::mt19937 random(20111227);
    // Six of the ten bytes are CR or LF, so pieces often begin or end with half a break and may
    // complete or split one at their edges.
    const std::string alphabet = "ab\r\n\r\n\r\nxy";
    auto randomBytes = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += alphabet[random() % alphabet.size()];
        return s;
    };
    std::string model;
    for (int line = 0; line < 20000; ++line)
        model += std::string(random() % 40, 'w') + "\r\n";
    massage::LineList list;
    // The model already has CR LF at each line end, so setText changes no byte and the two start
    // out equal.
    list.setText(model);
    for (int step = 0; step < 300; ++step) {
        // The extra one lets an edit fall at the very end, where the length of an erase is cut
        // down to 0.
        const std::size_t offset = random() % (model.size() + 1);
        switch (random() % 3) {
        case 0: {
            const std::string bytes = randomBytes(random() % 3000);
            list.insert(offset, bytes);
            model.insert(offset, bytes);
            break;
        }
        case 1: {
            const std::size_t length = std::min<std::size_t>(random() % 5000, model.size() - offset);
            list.erase(offset, length);
            model.erase(offset, length);
            break;
        }
        default: {
            const std::string line = randomBytes(random() % 50);
            list.append(line);
            model += line + "\r\n";
        }
        }
        if (step % 25 == 0)
            expectMatches(list, model);
    }
    // The last comparison in the loop is at step 275; this one covers the 24 steps after it.
    expectMatches(list, model);
}

TEST(LineListAppend, LinesWithoutLfIndexedAsTheirText)
{
    // A line holding no LF is indexed without a search: lines of every kind
    // but that, long ones among them, lone CRs at their ends, after a last
    // line that ends in CR.
    massage::LineList list;
    list.insert(0, "x\r");
    std::string model = "x\r";
    std::mt19937 random(7);
    const std::string alphabet = "ab\rxy";
    for (int line = 0; line < 3000; ++line) {
        std::string bytes(line % 500 == 0 ? 9000 + random() % 9000 : random() % 60, ' ');
        for (char& c : bytes)
            c = alphabet[random() % alphabet.size()];
        list.append(bytes);
        model += bytes + "\r\n";
    }
    expectMatches(list, model);
}

} // namespace
