// Running out of memory in the middle of a load, a set or an edit: every
// allocation the step makes is failed in turn, through the program's own
// allocator, and each time the list must keep its old text and an index
// that describes it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "massage/errors.h"
#include "massage/files/text_file.h"
#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

/// The allocation that is to fail, counted from when it was set; -1 for none.
long failingAllocation = -1;

} // namespace

void* operator new(std::size_t size)
{
    if (failingAllocation >= 0 && failingAllocation-- == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The compiler takes memory from operator new for its own and warns of free();
// here they are the same allocator.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop

namespace {

using massage::EInvalidOperation;
using massage::LineList;

struct StepCase {
    const char* name;
    void (*step)(LineList& list, const std::string& sourcePath, const std::string& text);
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

/// A text of several index blocks, past the size kept in ordinary memory.
std::string newText()
{
    std::string text;
    for (int i = 0; text.size() < (std::size_t { 300 } << 10); ++i)
        text += "new line " + std::to_string(i) + "\n";
    return text;
}

class OutOfMemory : public testing::TestWithParam<StepCase> { };

TEST_P(OutOfMemory, KeepsTheOldTextAndItsIndex)
{
    testfiles::TempFolder folder;
    const std::string text = newText();
    const std::string sourcePath = folder / "source";
    testfiles::writeFile(sourcePath, text);
    std::string old;
    for (int i = 0; i < 5000; ++i)
        old += "old " + std::to_string(i) + "\r\n";
    for (long failing = 0;; ++failing) {
        LineList list;
        list.setText(old);
        int changes = 0;
        list.setChangeListener([&] { ++changes; });
        bool refused = false;
        failingAllocation = failing;
        try {
            GetParam().step(list, sourcePath, text);
        } catch (const EInvalidOperation&) {
            refused = true;
        }
        const bool failed = failingAllocation < 0;
        failingAllocation = -1;
        if (!failed) {
            EXPECT_FALSE(refused) << "no allocation failed, yet the step was refused";
            break; // every allocation of the step has been failed once
        }
        if (refused) {
            EXPECT_EQ(changes, 0) << "allocation " << failing;
            reference::expectMatches(list, old);
        }
        ASSERT_FALSE(HasFailure()) << "allocation " << failing;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, OutOfMemory,
    testing::Values(
        StepCase { "Load",
            [](LineList& list, const std::string& sourcePath, const std::string&) { loadFromFile(list, sourcePath); } },
        StepCase { "SetText", [](LineList& list, const std::string&, const std::string& text) { list.setText(text); } },
        StepCase {
            "Insert", [](LineList& list, const std::string&, const std::string& text) { list.insert(30000, text); } },
        StepCase { "Erase", [](LineList& list, const std::string&, const std::string&) { list.erase(100, 20000); } },
        // An edit that takes bytes out and puts others in changes both or neither.
        StepCase { "Replace",
            [](LineList& list, const std::string&, const std::string& text) { list.replace(100, 20000, text); } },
        StepCase { "ReplaceWithBytesOfItsOwn",
            [](LineList& list, const std::string&, const std::string&) {
                std::string buffer;
                list.replace(10, 5, list.bytes(list.size() - 11, 11, buffer));
            } }),
    [](const testing::TestParamInfo<StepCase>& row) { return std::string(row.param.name); });

// Running out of memory in a save fails it as a write that fails does, never
// with the allocator's own message, and leaves the destination as it was.
TEST(OutOfMemoryInTheSave, FailsWithAWriteErrorAndLeavesTheDestinationAsItWas)
{
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", "a few new lines\nof a text\nin memory\n");
    const std::string destination = folder / "destination";
    const std::string oldDestination = "the old destination\r\n";
    testfiles::writeFile(destination, oldDestination);
    const std::string before = testfiles::snapshotOf(folder);
    LineList list;
    loadFromFile(list, folder / "source");
    for (long failing = 0;; ++failing) {
        bool refused = false;
        bool badAlloc = false;
        failingAllocation = failing;
        try {
            saveToFile(list, destination);
        } catch (const massage::EWriteError&) {
            refused = true;
        } catch (const std::bad_alloc&) {
            badAlloc = true;
        }
        const bool failed = failingAllocation < 0;
        failingAllocation = -1;
        EXPECT_FALSE(badAlloc) << "allocation " << failing << ": std::bad_alloc reached the caller";
        if (!failed) {
            EXPECT_FALSE(refused) << "no allocation failed, yet the save was refused";
            break; // every allocation of the save has been failed once
        }
        if (refused || badAlloc)
            EXPECT_TRUE(testfiles::snapshotOf(folder) == before) << "allocation " << failing << ": the folder changed";
        else
            testfiles::writeFile(destination, oldDestination); // saved all the same: as it was for the next round
        ASSERT_FALSE(HasFailure()) << "allocation " << failing;
    }
}

} // namespace
