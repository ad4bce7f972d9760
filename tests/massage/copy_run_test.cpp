#include "massage/passes/copy_run.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using namespace std::string_literals;
using massage::LineList;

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
    testfiles::writeFile(folder / "destination", "an older and longer destination\r\n");

    LineList source;
    LineList destination;
    destination.setText("typed into the view beforehand");
    std::string lineIn;
    std::string lineOut;
    massage::copyRun(folder / "source", folder / "destination", source, destination, lineIn, lineOut);

    const std::string written = testfiles::readFile(folder / "destination");
    EXPECT_TRUE(written == c.destination) << testing::PrintToString(written.substr(0, 200));
    EXPECT_TRUE(destination.text() == c.destination);
    EXPECT_TRUE(source.text() == reference::normalised(c.source));
    EXPECT_EQ(destination.count(), source.count());
    EXPECT_EQ(testfiles::readFile(folder / "source"), c.source);
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "destination", "source" }));
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyRun, testing::Range<std::size_t>(0, runCases().size()),
    [](const testing::TestParamInfo<std::size_t>& row) { return std::string(runCases()[row.param].name); });

TEST(CopyRunFiles, SameFileAsSourceAndDestinationIsReplacedByItsMassagedText)
{
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "both", "an\r\n");
    massage::copyFile(folder / "both", folder / "both");
    EXPECT_EQ(testfiles::readFile(folder / "both"), "X\r\n");
    massage::copyFile(folder / "both", folder / "both");
    EXPECT_EQ(testfiles::readFile(folder / "both"), "X\r\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "both" }));
}

TEST(CopyRunFiles, CreatesAMissingDestinationWithTheUsualRights)
{
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", "nab");
    const mode_t mask = ::umask(022);
    massage::copyFile(folder / "source", folder / "new");
    ::umask(mask);
    EXPECT_EQ(testfiles::readFile(folder / "new"), "Xb\r\n");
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
    testfiles::writeFile(folder / "source", "two\nan");
    massage::copyRun(folder / "source", folder / "destination", source, destination, lineIn, lineOut);
    EXPECT_EQ(testfiles::readFile(folder / "destination"), "two\r\nX\r\n");
    EXPECT_EQ(destination.text(), "two\r\nX\r\n");
    // The working strings keep the last line's values.
    EXPECT_EQ(lineIn, "an");
    EXPECT_EQ(lineOut, "X");
}

} // namespace
