// Cancelling each long pass at several points: the list or file it works on is
// left as its failure would leave it, and nothing new is left in the folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "massage/passes/copy_run.h"
#include "massage/text/line_list.h"
#include "massage/progress.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using massage::Cancelled;
using massage::LineList;
using massage::RunStep;

struct CancelCase {
    const char* name;
    RunStep step;
    int call; // the report of that step that asks to stop, from 0
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

/// Asks to stop at the chosen report of the chosen step; counts what it was told.
struct StopAt {
    RunStep step;
    int call;
    int seen = 0;
    massage::Progress progress()
    {
        return [this](RunStep at, std::uint64_t, std::uint64_t) { return at != step || seen++ != call; };
    }
};

class CancelledRun : public testing::TestWithParam<CancelCase> { };

TEST_P(CancelledRun, LeavesTheListsAndTheDestinationAsTheirFailureWould)
{
    const CancelCase& c = GetParam();
    testfiles::TempFolder folder;
    std::string source;
    for (int i = 0; source.size() < (std::size_t { 10 } << 20); ++i)
        source += "line " + std::to_string(i) + " of a banana source\n";
    testfiles::writeFile(folder / "source", source);
    testfiles::writeFile(folder / "destination", "the old destination\r\n");
    const std::vector<std::string> names = folder.names();

    LineList sourceList;
    LineList destinationList;
    sourceList.setText("old source\n");
    destinationList.setText("old destination\n");
    std::string lineIn = "old in";
    std::string lineOut = "old out";
    StopAt stop { c.step, c.call };
    const massage::Progress progress = stop.progress();

    EXPECT_THROW(
        {
            sourceList.loadFromFile(folder / "source", progress);
            massage::massageLines(sourceList, destinationList, lineIn, lineOut, progress);
            destinationList.saveToFile(folder / "destination", progress);
        },
        Cancelled);

    EXPECT_EQ(stop.seen, c.call + 1);
    EXPECT_EQ(testfiles::readFile(folder / "destination"), "the old destination\r\n");
    EXPECT_EQ(folder.names(), names);
    switch (c.step) {
    case RunStep::Load:
        reference::expectMatches(sourceList, "old source\r\n");
        reference::expectMatches(destinationList, "old destination\r\n");
        EXPECT_EQ(lineIn, "old in");
        break;
    case RunStep::Massage:
        // Emptied first, and never given a half-built text.
        reference::expectMatches(destinationList, "");
        EXPECT_TRUE(sourceList.text() == reference::normalised(source));
        break;
    case RunStep::Save:
        EXPECT_TRUE(destinationList.text() == reference::massagedLines(reference::normalised(source)));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelledRun,
    testing::Values(CancelCase { "LoadAtItsStart", RunStep::Load, 0 }, CancelCase { "LoadPartWay", RunStep::Load, 1 },
        CancelCase { "LoadAtItsEnd", RunStep::Load, 3 }, CancelCase { "MassageAtItsStart", RunStep::Massage, 0 },
        CancelCase { "MassagePartWay", RunStep::Massage, 2 }, CancelCase { "MassageAtItsEnd", RunStep::Massage, 3 },
        CancelCase { "SaveAtItsStart", RunStep::Save, 0 }, CancelCase { "SaveAtItsEnd", RunStep::Save, 1 }),
    [](const testing::TestParamInfo<CancelCase>& row) { return std::string(row.param.name); });

} // namespace
