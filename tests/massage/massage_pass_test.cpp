// The massage pass where no thread can be had: made for real in a child
// process that runs as the user nobody with no processes or threads left to
// start, so that the second half runs on the caller's thread after the first.
// It must still tell progress through the whole text and stop where asked to.

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <thread>

#include "massage/errors.h"
#include "massage/passes/massage_pass.h"
#include "massage/progress.h"
#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using testfiles::kMiB;

/// Leaves this process no thread to start. Fails where one can still be had.
void takeAwayThreads()
{
    testfiles::becomeUnprivileged();
    const rlimit none { 0, 0 };
    if (::setrlimit(RLIMIT_NPROC, &none) != 0)
        throw std::runtime_error("cannot limit the processes");
    try {
        std::thread([] {}).join();
    } catch (const std::system_error&) {
        return;
    }
    throw std::runtime_error("a thread could still be had");
}

struct NoThreadCase {
    const char* name;
    double cancelAt; // the share of the text done at which progress asks to stop; past 1: never
    const char* outcome; // what the child says of the pass
};

void PrintTo(const NoThreadCase& c, std::ostream* os)
{
    *os << c.name;
}

const NoThreadCase kNoThreadCases[] = {
    { "ReportsThroughTheSecondHalf", 2, "made every byte, told progress in the second half" },
    { "StopsInTheSecondHalf", 0.75, "stopped in the second half" },
    { "StopsInTheFirstHalf", 0.25, "stopped in the first half" },
};

class MassagePassWithoutAThread : public testing::TestWithParam<NoThreadCase> { };

TEST_P(MassagePassWithoutAThread, TellsProgressAndStopsWhereAsked)
{
    const NoThreadCase& c = GetParam();
    std::string text;
    for (std::size_t i = 0; text.size() < 24 * kMiB; ++i)
        text += "line " + std::to_string(i) + " of a banana\r\n";
    const testfiles::Outcome outcome = testfiles::outcomeInChild([&] {
        takeAwayThreads();
        massage::LineList source;
        source.setText(text);
        const std::size_t total = source.size();
        std::uint64_t told = 0; // the most done told before the end
        std::uint64_t stoppedAt = 0;
        const massage::Progress progress = [&](massage::RunStep, std::uint64_t done, std::uint64_t) {
            if (done < total)
                told = std::max(told, done);
            if (static_cast<double>(done) < c.cancelAt * static_cast<double>(total))
                return true;
            stoppedAt = done;
            return false;
        };
        const char* where = "";
        try {
            massage::LineList destination;
            destination.setText(massage::massagedFormOf(source, total + 2, progress));
            if (destination.text() != reference::massagedLines(text))
                throw massage::Exception("made other bytes");
            where = told > total / 2 ? "made every byte, told progress in the second half"
                                     : "made every byte, told nothing in the second half";
        } catch (const massage::Cancelled&) {
            where = stoppedAt == total  ? "stopped only at the end"
                : stoppedAt > total / 2 ? "stopped in the second half"
                                        : "stopped in the first half";
        }
        throw massage::Exception(where);
    });
    EXPECT_EQ(outcome, testfiles::threw<massage::Exception>(c.outcome));
}

INSTANTIATE_TEST_SUITE_P(Cases, MassagePassWithoutAThread, testing::ValuesIn(kNoThreadCases),
    [](const testing::TestParamInfo<NoThreadCase>& row) { return std::string(row.param.name); });

} // namespace
