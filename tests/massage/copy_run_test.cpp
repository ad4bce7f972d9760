/*
 * Runs the copy on real files and compares the written file and both lists with texts spelled out
 * in a table or worked out by the reference functions. The expected texts drop each a, turn each n
 * into X and end every line in CR LF. One table goes through copyRun; the other drives load,
 * massage and save one by one with a shared EarlySave and notes the progress reports, which tell
 * where the massaged text was made. The remaining tests cover a file copied onto itself, the
 * rights of a new file and repeated runs.
 */
#include "massage/passes/copy_run.h"

#include <sys/stat.h>

#include <cstdint>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "massage/files/early_save.h"
#include "massage/files/text_file.h"
#include "massage/passes/source_load.h"
#include "massage/progress.h"
#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using namespace std::string_literals;
using massage::LineList;
using testfiles::kMiB;

struct RunCase {
    const char* name;
    std::string source;
    std::string destination;
};

std::string repeat(const std::string& part, std::size_t times)
{
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

/// Made once, on first use: the cases take their row by number.
const std::vector<RunCase>& runCases()
{
    // The s suffix keeps the length past a zero byte, where a plain literal would stop at the
    // first. In LfCrAndCrCrLfGiveEmptyLines a CR after an LF is a break of its own, and so is the
    // first of two CRs, which gives n, empty, n, empty, n. LineLongerThanASlice is 1.5 MiB before
    // its break.
    static const std::vector<RunCase> cases {
        RunCase { "NoFinalBreak", "banana\nNan", "bXX\r\nNX\r\n" },
        RunCase { "EmptySource", "", "" },
        RunCase { "BreakAlone", "\r\n", "\r\n" },
        RunCase { "LineOfOnlyAsStaysALine", "b\naaaa\nc\n", "b\r\n\r\nc\r\n" },
        RunCase { "MixedBreaks", "one\r\ntwo\nthree\rfour", "oXe\r\ntwo\r\nthree\r\nfour\r\n" },
        RunCase { "LfCrAndCrCrLfGiveEmptyLines", "n\n\rn\r\r\nn", "X\r\n\r\nX\r\n\r\nX\r\n" },
        RunCase { "TwoFinalBreaks", "an\r\n\r\n", "X\r\n\r\n" },
        RunCase { "ZeroBytesCopiedWithTheRest", "ab\0cn\nef\0\0a\n\0"s, "b\0cX\r\nef\0\0\r\n\0\r\n"s },
        RunCase { "LineLongerThan4096BytesMassagedWhole", repeat("Ann and Nan ", 1000) + "\nend",
            repeat("AXX Xd NX ", 1000) + "\r\neXd\r\n" },
        RunCase { "LineLongerThanASlice", repeat("nab", 1 << 19) + "\r\n", repeat("Xb", 1 << 19) + "\r\n" },
        RunCase { "ManyLines", repeat("an\n", 200000), repeat("X\r\n", 200000) },
    };
    return cases;
}

class CopyRun : public testing::TestWithParam<std::size_t> { };

TEST_P(CopyRun, WritesTheMassagedLinesEachEndingInCrLf)
{
    const RunCase& c = runCases()[GetParam()];
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", c.source);
    // Longer than the results of the short rows, so writing over it without cutting the file to
    // length would leave its tail behind.
    testfiles::writeFile(folder / "destination", "an older and longer destination\r\n");

    LineList source;
    LineList destination;
    destination.setText("typed into the view beforehand");
    std::string lineIn;
    std::string lineOut;
    massage::copyRun(folder / "source", folder / "destination", source, destination, lineIn, lineOut);

    const std::string written = testfiles::readFile(folder / "destination");
    // Compared with == inside EXPECT_TRUE so that a failing row of a megabyte prints its first 200
    // bytes, not both texts.
    EXPECT_TRUE(written == c.destination) << testing::PrintToString(written.substr(0, 200));
    EXPECT_TRUE(destination.text() == c.destination);
    EXPECT_TRUE(source.text() == reference::normalised(c.source));
    // Holds even where the source lacks a final break: a break that ends the text starts no
    // further line, and a line massaged to nothing still counts.
    EXPECT_EQ(destination.count(), source.count());
    EXPECT_EQ(testfiles::readFile(folder / "source"), c.source);
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "destination", "source" }));
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyRun, testing::Range<std::size_t>(0, runCases().size()),
    [](const testing::TestParamInfo<std::size_t>& row) { return std::string(runCases()[row.param].name); });

// The steps of a run as the window takes them. Where the save begun with the
// load massages the whole source, the destination's text is what it made,
// and the massage step tells progress only of its end; where it cannot, the
// pass makes the text, and tells progress as it goes.

struct MadeAsItLoadsCase {
    const char* name;
    std::string source;
    bool destinationIsSource;
    bool madeAsItLoads;
};

/// Made once, on first use: the cases take their row by number.
const std::vector<MadeAsItLoadsCase>& madeAsItLoadsCases()
{
    // The repeat counts are whole-number divisions, so sizes round down: SmallSourceMakesThePass
    // has 87381 parts of 12 bytes, 1048572 in all, just under 1 MiB. In CrLfAcrossTheFirstRead,
    // 1048575 n's put the CR in the last byte of the first MiB and its LF in the first byte of the
    // next.
    static const std::vector<MadeAsItLoadsCase> cases {
        // Lone LF ends grow as they load: slices that end anywhere in the map's steps.
        { "LfLines", repeat("nab and Nan\n", 3 * kMiB / 12), false, true },
        { "OneLineWithoutABreak", repeat("banana ", 3 * kMiB / 7), false, true },
        { "CrLfLinesEndingInABreak", repeat("Nan a\r\n", 3 * kMiB / 7), false, true },
        { "LoneCrEnds", repeat("an\r", kMiB), false, true },
        // A CR the first read ends with and its LF the second begins with.
        { "CrLfAcrossTheFirstRead", repeat("n", kMiB - 1) + repeat("\r\nna", kMiB / 2), false, true },
        { "MostBytesDropped", repeat("aaaaaaaan\n", 3 * kMiB / 10), false, true },
        // Nothing is written early where the source is small, or is the destination.
        { "SmallSourceMakesThePass", repeat("nab and Nan\n", kMiB / 12), false, false },
        { "SourceAsDestinationMakesThePass", repeat("nab and Nan\n", 3 * kMiB / 12), true, false },
    };
    return cases;
}

class CopyRunMadeAsItLoads : public testing::TestWithParam<std::size_t> { };

TEST_P(CopyRunMadeAsItLoads, GivesTheDestinationEveryLineOfTheReference)
{
    const MadeAsItLoadsCase& c = madeAsItLoadsCases()[GetParam()];
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", c.source);
    const std::string destinationPath = c.destinationIsSource ? folder / "source" : folder / "destination";

    LineList source;
    LineList destination;
    std::string lineIn;
    std::string lineOut;
    std::vector<std::uint64_t> massageReports;
    const massage::Progress noted = [&](massage::RunStep step, std::uint64_t done, std::uint64_t) {
        if (step == massage::RunStep::Massage)
            massageReports.push_back(done);
        // Returning false here would cancel the run.
        return true;
    };
    {
        // The same EarlySave goes to all three steps, since the save begun during the load is what
        // can give the massage step its text. The inner scope destroys it before the file is read
        // back and the folder listed, so the checks see what remains afterwards.
        massage::EarlySave early(folder / "source", destinationPath);
        massage::loadSource(folder / "source", source, destination, noted, &early);
        massage::massageLines(source, destination, lineIn, lineOut, noted, &early);
        massage::saveToFile(destination, destinationPath, noted, &early);
    }

    const std::string normalised = reference::normalised(c.source);
    const std::string expected = reference::massagedLines(normalised);
    reference::expectMatches(destination, expected);
    EXPECT_TRUE(testfiles::readFile(destinationPath) == expected);
    // Where the load made the text, the single report carries the size of the normalised source,
    // not of the file: LfLines has 262144 lines of 12 bytes, 13 once LF becomes CR LF, so 3407872.
    // The pass itself must report more than once.
    if (c.madeAsItLoads)
        EXPECT_EQ(massageReports, (std::vector<std::uint64_t> { normalised.size() }));
    else
        EXPECT_GT(massageReports.size(), 1u);
    const std::vector<std::string> names = c.destinationIsSource ? std::vector<std::string> { "source" }
                                                                 : std::vector<std::string> { "destination", "source" };
    EXPECT_EQ(folder.names(), names);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyRunMadeAsItLoads, testing::Range<std::size_t>(0, madeAsItLoadsCases().size()),
    [](const testing::TestParamInfo<std::size_t>& row) { return std::string(madeAsItLoadsCases()[row.param].name); });

TEST(CopyRunFiles, SameFileAsSourceAndDestinationIsReplacedByItsMassagedText)
{
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "both", "an\r\n");
    massage::copyFile(folder / "both", folder / "both");
    EXPECT_EQ(testfiles::readFile(folder / "both"), "X\r\n");
    // The first run left no a or n, so a second must change nothing.
    massage::copyFile(folder / "both", folder / "both");
    EXPECT_EQ(testfiles::readFile(folder / "both"), "X\r\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "both" }));
}

TEST(CopyRunFiles, CreatesAMissingDestinationWithTheUsualRights)
{
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", "nab");
    // The umask belongs to the whole process, so it is fixed for the copy and put back straight
    // after. A mode of 0666 less 022 gives the 0644 expected below.
    const mode_t mask = ::umask(022);
    massage::copyFile(folder / "source", folder / "new");
    ::umask(mask);
    EXPECT_EQ(testfiles::readFile(folder / "new"), "Xb\r\n");
    // The mask drops the file type but keeps the set-user-ID, set-group-ID and sticky bits, so
    // those must be clear too.
    EXPECT_EQ(testfiles::modeOf(folder / "new") & 07777, 0644u);
}

TEST(CopyRunFiles, ARepeatedRunReadsTheSourceAgain)
{
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", "one\n");
    LineList source;
    LineList destination;
    std::string lineIn;
    std::string lineOut;
    massage::copyRun(folder / "source", folder / "destination", source, destination, lineIn, lineOut);
    // The lists and working strings still hold the first run's values, and none of them may show
    // in the second result.
    testfiles::writeFile(folder / "source", "two\nan");
    massage::copyRun(folder / "source", folder / "destination", source, destination, lineIn, lineOut);
    EXPECT_EQ(testfiles::readFile(folder / "destination"), "two\r\nX\r\n");
    EXPECT_EQ(destination.text(), "two\r\nX\r\n");
    // The working strings keep the last line's values.
    EXPECT_EQ(lineIn, "an");
    EXPECT_EQ(lineOut, "X");
}

} // namespace
