// The load and massage passes with each set of kernels this processor runs,
// against the plain references on random texts: breaks of every kind at the
// edges of the kernels' blocks, of the passes' 1 MiB slices and of the index's
// blocks, zero bytes, bytes above 0x7F, long runs without a break.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "massage/files/text_file.h"
#include "massage/kernels/kernels.h"
#include "massage/passes/copy_run.h"
#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using massage::KernelLevel;
using massage::LineList;

using testfiles::kSlice;

/// Random bytes, breaks and the bytes the rule changes among them; lines
/// of up to lineLength bytes.
std::string randomText(std::mt19937& random, std::size_t size, std::size_t lineLength)
{
    static const std::string kBytes = std::string("xyzanaAN \t\0\xff\xc3\xa9", 15);
    static const std::string kBreaks[] = { "\r\n", "\n", "\r", "\n\r", "\r\r\n" };
    std::string text;
    while (text.size() < size) {
        const std::size_t length = random() % (lineLength + 1);
        for (std::size_t i = 0; i < length; ++i)
            text += kBytes[random() % kBytes.size()];
        text += kBreaks[random() % 5];
    }
    text.resize(size);
    return text;
}

/// Breaks of every kind put at every position around the edges that matter.
void plantAtEdges(std::string& text)
{
    static const std::string kPlanted[] = { "\r", "\n", "\r\n", "\n\r", "\r\r" };
    std::size_t kind = 0;
    for (std::size_t edge = 64; edge < text.size(); edge += edge < 4096 ? 64 : 8192)
        for (std::size_t at = edge - 2; at < edge + 2 && at + 2 < text.size(); at += 2)
            text.replace(at, 2, kPlanted[kind++ % 5].substr(0, 2));
    for (std::size_t slice = kSlice; slice < text.size(); slice += kSlice) {
        text[slice - 1] = '\r'; // the very end of a slice
        text[slice] = '\n';
    }
}

class Passes : public testing::TestWithParam<KernelLevel> {
protected:
    void SetUp() override { ASSERT_TRUE(massage::useKernels(GetParam())); }
    void TearDown() override { massage::useKernels(massage::bestKernelLevel()); }

    /// Loads text as a file and massages it, checking both lists against the references.
    static void check(const std::string& text)
    {
        testfiles::TempFolder folder;
        testfiles::writeFile(folder / "source", text);
        LineList source;
        loadFromFile(source, folder / "source");
        const std::string normalised = reference::normalised(text);
        reference::expectMatches(source, normalised);

        LineList set;
        set.setText(text);
        ASSERT_TRUE(set.text() == normalised);

        LineList destination;
        std::string lineIn;
        std::string lineOut;
        massage::massageLines(source, destination, lineIn, lineOut);
        reference::expectMatches(destination, reference::massagedLines(normalised));
    }
};

TEST_P(Passes, ShortTextsOfEveryLength)
{
    std::mt19937 random(42);
    for (std::size_t size = 0; size < 300; ++size)
        check(randomText(random, size, size % 7 == 0 ? 200 : 10));
}

TEST_P(Passes, TextsOverSeveralSlicesWithBreaksAtEveryEdge)
{
    std::mt19937 random(7);
    std::string text = randomText(random, 2 * kSlice + 4321, 90);
    plantAtEdges(text);
    check(text);
}

TEST_P(Passes, ALongRunWithoutABreak)
{
    std::mt19937 random(9);
    std::string text = randomText(random, kSlice + 999, 5000000);
    text.back() = '\r';
    check(text);
}

TEST_P(Passes, OnlyBreaks)
{
    check(std::string(20000, '\r'));
    check(std::string(20000, '\n'));
    std::string pairs;
    for (int i = 0; i < 20000; ++i)
        pairs += i % 3 ? "\r\n" : "\n\r";
    check(pairs);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Passes, testing::ValuesIn(massage::kernelLevels()),
    [](const testing::TestParamInfo<KernelLevel>& row) { return massage::kernelLevelName(row.param); });

} // namespace
