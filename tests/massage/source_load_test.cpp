// Runs repeated on a machine whose memory available is small (see
// small_machine.h). Each run's outcome, the lists' texts and the destination file
// are held against a plain model of what each run must do.

#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "massage/errors.h"
#include "massage/passes/copy_run.h"
#include "massage/system/system_calls.h"
#include "massage/text/line_list.h"
#include "small_machine.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using testfiles::kMiB;
constexpr std::size_t kMemory = 16 * kMiB;

/// Lines of CR LF, size bytes in all, already normalised.
std::string linesOf(std::size_t size, char mark)
{
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i) + " of a banana " + mark + "\r\n";
    text.resize(size - 2);
    return text + "\r\n";
}

struct RunCase {
    const char* source; // the file to copy, of those the test writes
    const char* failure; // the message of a run that fails; "" where it copies
};

TEST(RepeatedRuns, TakeWhatTheFirstTookAndNeverLoseATextToARefusal)
{
    testfiles::TempFolder folder;
    const std::string nearTheLimit = linesOf(10 * kMiB, 'x'); // more than half of what is available
    std::string changed = nearTheLimit;
    changed[changed.size() - 5] ^= 1;
    const std::vector<std::pair<std::string, std::string>> files = {
        { "near", nearTheLimit },
        { "changed", changed },
        { "larger", linesOf(15 * kMiB, 'y') }, // past what is available even without the old text
        { "growing", std::string(7 * kMiB + kMiB / 2, '\n') }, // fits only once the old text went, then grows past it
        { "small", linesOf(kMiB, 'z') },
    };
    for (const auto& [name, bytes] : files)
        testfiles::writeFile(folder / name, bytes);
    const RunCase runs[] = {
        { "near", "" },
        { "near", "" }, // the same bytes again, beside which nothing more fits
        { "near", "" },
        { "changed", "" },
        { "larger", "Text exceeds memo capacity" },
        { "near", "" },
        { "growing", "Text exceeds memo capacity" },
        { "near", "" },
        { "small", "" },
        { "changed", "" },
    };

    // What each file's run must show in the lists, made once: the plain
    // references read a byte at a time, slow under ThreadSanitizer.
    struct Expected {
        std::size_t fileSize;
        std::string shown; // the source list's text
        std::string massaged; // the destination list's, and the file the run writes
    };
    std::map<std::string, Expected> expected;
    for (const auto& [name, bytes] : files) {
        std::string shown = reference::normalised(bytes);
        std::string massaged = reference::massagedLines(shown);
        expected.emplace(name, Expected { bytes.size(), std::move(shown), std::move(massaged) });
    }
    const Expected nothing { 0, "", "" };
    const std::string beforeThisRun = "before this run";

    testfiles::SmallMachine machine(kMemory);
    const massage::ScopedSystemCalls inPlace(machine);
    massage::LineList source;
    massage::LineList destination;
    std::string lineIn;
    std::string lineOut;
    const Expected* shown = &nothing; // the model: what the lists show
    for (const RunCase& run : runs) {
        SCOPED_TRACE(std::string("run of ") + run.source);
        const Expected& file = expected.at(run.source);
        const bool same = file.shown == shown->shown;
        const massage::TextStore* const storeBefore = source.baseStore();
        const std::size_t available = kMemory - shown->shown.size();
        const bool fitsBeside = file.fileSize <= testfiles::largestWith(available);
        const bool fitsInTheRoom = file.fileSize <= testfiles::largestWith(kMemory);
        // The file as the last run left it, unless this one writes it.
        ::unlink((folder / "destination").c_str());
        testfiles::writeFile(folder / "destination", beforeThisRun);
        const std::string* written = &beforeThisRun;

        const testfiles::Outcome outcome = testfiles::outcomeOf([&] {
            massage::copyRun(folder / run.source, folder / "destination", source, destination, lineIn, lineOut);
        });

        EXPECT_EQ(outcome.message, run.failure);
        if (*run.failure == '\0') {
            shown = &file;
            written = &file.massaged;
            if (same && !fitsBeside) {
                EXPECT_EQ(source.baseStore(), storeBefore) << "the text the lists held was not kept";
            }
        } else if (!fitsBeside && fitsInTheRoom) {
            shown = &nothing; // the lists let their text go for the new one, which then failed
        }
        EXPECT_EQ(source.size(), shown->shown.size());
        EXPECT_TRUE(source.text() == shown->shown) << "the source list's text differs";
        EXPECT_TRUE(destination.text() == shown->massaged) << "the destination list's text differs";
        EXPECT_TRUE(testfiles::readFile(folder / "destination") == *written) << "the destination file differs";
        EXPECT_LE(testfiles::heldInMemfds(), testfiles::largestWith(kMemory))
            << "the lists hold more than the memory available";
    }
}

} // namespace
