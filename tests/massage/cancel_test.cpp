// Cancelling each long pass at several points: the list or file it works on is
// left as its failure would leave it, and nothing new is left in the folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "massage/files/text_file.h"
#include "massage/passes/copy_run.h"
#include "massage/progress.h"
#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using massage::Cancelled;
using massage::LineList;
using massage::RunStep;

/// Where in its step a run is stopped: at its first report (nothing done), at
/// one part way, or at the one that says all is done.
enum class Where { Start, PartWay, End };

struct CancelCase {
    const char* name;
    RunStep step;
    Where where;
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

/// Asks to stop at the first report of the chosen step that lies where chosen,
/// and notes how far that report said the step was.
struct StopAt {
    RunStep step;
    Where where;
    bool stopped = false;
    std::uint64_t done = 0;
    std::uint64_t expected = 0;
    massage::Progress progress()
    {
        return [this](RunStep at, std::uint64_t doneNow, std::uint64_t expectedNow) {
            const bool here = where == Where::Start ? doneNow == 0
                : where == Where::End               ? doneNow == expectedNow
                                                    : doneNow > 0 && doneNow < expectedNow;
            if (stopped || at != step || !here)
                return true;
            stopped = true;
            done = doneNow;
            expected = expectedNow;
            return false;
        };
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
    StopAt stop { c.step, c.where };
    const massage::Progress progress = stop.progress();

    EXPECT_THROW(
        {
            loadFromFile(sourceList, folder / "source", progress);
            massage::massageLines(sourceList, destinationList, lineIn, lineOut, progress);
            saveToFile(destinationList, folder / "destination", progress);
        },
        Cancelled);

    ASSERT_TRUE(stop.stopped) << "no report of the step lay there";
    EXPECT_GT(stop.expected, 0u);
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
    testing::Values(CancelCase { "LoadAtItsStart", RunStep::Load, Where::Start },
        CancelCase { "LoadPartWay", RunStep::Load, Where::PartWay },
        CancelCase { "LoadAtItsEnd", RunStep::Load, Where::End },
        CancelCase { "MassageAtItsStart", RunStep::Massage, Where::Start },
        CancelCase { "MassagePartWay", RunStep::Massage, Where::PartWay },
        CancelCase { "MassageAtItsEnd", RunStep::Massage, Where::End },
        CancelCase { "SaveAtItsStart", RunStep::Save, Where::Start },
        CancelCase { "SavePartWay", RunStep::Save, Where::PartWay },
        CancelCase { "SaveAtItsEnd", RunStep::Save, Where::End }),
    [](const testing::TestParamInfo<CancelCase>& row) { return std::string(row.param.name); });

} // namespace
