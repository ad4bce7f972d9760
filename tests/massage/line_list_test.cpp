#include "massage/text/line_list.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "massage/errors.h"
#include "massage/files/text_file.h"
#include "test_files.h"

namespace {

using namespace std::string_literals;
using massage::EInvalidOperation;
using massage::LineList;

struct LinesCase {
    const char* name;
    std::string file;
    std::vector<std::string> lines; // what count() and line(i) give
    bool finalEmptyLine; // the text ends in a break: a view shows one line more than count() gives
};

/// Kept once, made on first use, the cases given their row's number:
/// GoogleTest makes and copies each table of cases as its program starts,
/// and ctest starts the program for every case.
const std::vector<LinesCase>& linesCases()
{
    static const std::vector<LinesCase> cases {
        LinesCase { "EmptyFile", "", {}, true },
        LinesCase { "NoBreak", "ab", { "ab" }, false },
        LinesCase { "OneFinalBreak", "ab\r\n", { "ab" }, true },
        LinesCase { "TwoFinalBreaksGiveOneEmptyLine", "ab\r\n\r\n", { "ab", "" }, true },
        LinesCase { "BreakAlone", "\r\n", { "" }, true },
        LinesCase { "LfWithoutFinalBreak", "one\ntwo", { "one", "two" }, false },
        LinesCase { "CrLfEnds", "one\r\ntwo\r\n", { "one", "two" }, true },
        LinesCase { "LfEnds", "one\ntwo\n", { "one", "two" }, true },
        LinesCase { "CrEnds", "one\rtwo\r", { "one", "two" }, true },
        LinesCase { "LfCrGivesAnEmptyLineBetween", "x\n\ry", { "x", "", "y" }, false },
        LinesCase { "CrCrLfGivesAnEmptyLineBetween", "x\r\r\ny", { "x", "", "y" }, false },
        LinesCase { "ZeroByteKeptWithWhatFollows", "ab\0cd\nef"s, { "ab\0cd"s, "ef" }, false },
        LinesCase { "ZeroByteAlone", "\0"s, { "\0"s }, false },
        LinesCase { "LongLineWhole", std::string(5000, 'q') + "\nr", { std::string(5000, 'q'), "r" }, false },
        LinesCase { "LineLongerThanASlice", std::string(3 << 20, 'q') + "\r", { std::string(3 << 20, 'q') }, true },
        // A file is read into a buffer of its size and one byte, at least 64 KiB.
        LinesCase { "FileOfTheSmallestBuffer", std::string((64 << 10) - 2, 'q') + "\r\n",
            { std::string((64 << 10) - 2, 'q') }, true },
        LinesCase { "FileOfTheSmallestBufferAndOneByte", std::string((64 << 10) - 1, 'q') + "\r\n",
            { std::string((64 << 10) - 1, 'q') }, true },
        LinesCase { "FileBetweenTheSmallestBufferAndASlice", "x\r" + std::string(300 << 10, 'q') + "\ny",
            { "x", std::string(300 << 10, 'q'), "y" }, false },
        LinesCase {
            "FileOfASliceLessOne", std::string((1 << 20) - 1, 'q'), { std::string((1 << 20) - 1, 'q') }, false },
    };
    return cases;
}

class LinesOfALoadedFile : public testing::TestWithParam<std::size_t> { };

TEST_P(LinesOfALoadedFile, CountAndLinesFollowTheBreaks)
{
    const LinesCase& c = linesCases()[GetParam()];
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", c.file);
    LineList list;
    loadFromFile(list, folder / "source");

    ASSERT_EQ(list.count(), c.lines.size());
    EXPECT_EQ(list.shownLineCount(), c.lines.size() + (c.finalEmptyLine ? 1 : 0));
    for (std::size_t i = 0; i < c.lines.size(); ++i)
        EXPECT_EQ(list.line(i), c.lines[i]) << "line " << i;
    if (c.finalEmptyLine) {
        EXPECT_EQ(list.line(c.lines.size()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinesOfALoadedFile, testing::Range<std::size_t>(0, linesCases().size()),
    [](const testing::TestParamInfo<std::size_t>& row) { return std::string(linesCases()[row.param].name); });

TEST(LineList, LoadsAFileThatSaysItIsEmpty)
{
    // Files of /proc say they hold nothing, and give their bytes when read.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    LineList list;
    loadFromFile(list, "/proc/self/cmdline");
    EXPECT_EQ(list.text(), expected);
}

TEST(LineList, ReadsManyLinesInOrderAndOutOfOrder)
{
    // Enough lines for many index checkpoints; backwards reading must not
    // depend on the cursor that reading forwards leaves.
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += std::to_string(i) + "\r\n";
    LineList list;
    list.setText(text);
    ASSERT_EQ(list.count(), 50000u);
    for (std::size_t i = 0; i < 50000; ++i)
        ASSERT_EQ(list.line(i), std::to_string(i));
    for (std::size_t i = 50000; i-- > 0;)
        ASSERT_EQ(list.line(i), std::to_string(i));
    EXPECT_EQ(list.line(31337), "31337");
    EXPECT_EQ(list.line(7), "7");
}

TEST(LineList, ClearEmptiesTheText)
{
    LineList list;
    list.setText("one\ntwo");
    list.clear();
    EXPECT_EQ(list.text(), "");
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.shownLineCount(), 1u);
}

TEST(LineList, AppendAddsTheLineAndABreak)
{
    LineList list;
    list.append("one");
    list.append("");
    list.append("t\0o"s);
    EXPECT_EQ(list.text(), "one\r\n\r\nt\0o\r\n"s);
    EXPECT_EQ(list.count(), 3u);
    EXPECT_EQ(list.line(2), "t\0o"s);
}

TEST(LineList, AppendsAndInsertsAPieceOfItsOwnText)
{
    // Growing the text moves it; the bytes being added must not move with it.
    // Buffers this large go back to the system when freed, so reading the old
    // one would crash rather than pass by luck.
    ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
    const std::string line(1 << 20, 'w');
    const std::string withBreak = line + "\r\n";
    LineList list;
    list.append(line);
    list.append(list.line(0));
    EXPECT_TRUE(list.text() == withBreak + withBreak);
    list.insert(0, list.text());
    EXPECT_TRUE(list.text() == withBreak + withBreak + withBreak + withBreak);
    EXPECT_EQ(list.count(), 4u);
}

TEST(LineList, TellsItsListenerOfEachChange)
{
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", "x\ny");
    LineList list;
    std::vector<std::string> seen;
    list.setChangeListener([&] { seen.emplace_back(list.text()); });
    list.setText("a\nb\n");
    list.append("c");
    list.insert(0, "0");
    list.erase(0, 1);
    loadFromFile(list, folder / "source");
    list.clear();
    EXPECT_EQ(seen,
        (std::vector<std::string> {
            "a\r\nb\r\n", "a\r\nb\r\nc\r\n", "0a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n", "x\r\ny", "" }));
}

// Capacity: a list refuses a text longer than its largest size, keeping the
// text it had, and says so with the message of a full view.

/// MemAvailable of /proc/meminfo in bytes, read here apart from the core.
std::size_t memAvailable()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::size_t kib = 0;
    std::string unit;
    while (meminfo >> name >> kib >> unit)
        if (name == "MemAvailable:")
            return kib * 1024;
    return 0;
}

TEST(LineListCapacity, ByDefaultSevenEighthsOfTheMemoryAvailableNow)
{
    const LineList list;
    EXPECT_TRUE(list.followsAvailableMemory());
    const double ratio = static_cast<double>(list.maxTextSize()) / static_cast<double>(memAvailable());
    // Other programs allocate and free between the two readings.
    EXPECT_NEAR(ratio, 0.875, 0.05);
    EXPECT_EQ(LineList(1234).maxTextSize(), 1234u);
}

TEST(LineListCapacity, LoadOfAFileTooLargeKeepsThePreviousText)
{
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", std::string(17, 'x'));
    LineList list(16);
    list.setText("previous\n");
    int changes = 0;
    list.setChangeListener([&] { ++changes; });
    EXPECT_THROW_MESSAGE(loadFromFile(list, folder / "source"), EInvalidOperation, "Text exceeds memo capacity");
    EXPECT_EQ(list.text(), "previous\r\n");
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(changes, 0);
}

TEST(LineListCapacity, LoadCountsTheTextAfterNormalisingItsBreaks)
{
    // Ten bytes on disk, twenty once each LF is CR LF.
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", std::string(10, '\n'));
    LineList list(19);
    list.setText("previous");
    EXPECT_THROW_MESSAGE(loadFromFile(list, folder / "source"), EInvalidOperation, "Text exceeds memo capacity");
    EXPECT_EQ(list.text(), "previous");

    LineList roomy(20);
    loadFromFile(roomy, folder / "source");
    EXPECT_EQ(roomy.count(), 10u);
}

TEST(LineListCapacity, AppendPastTheLimitKeepsThePreviousText)
{
    LineList list(10);
    list.append("abcd");
    list.append("ab"); // exactly full
    EXPECT_THROW_MESSAGE(list.append(""), EInvalidOperation, "Text exceeds memo capacity");
    EXPECT_EQ(list.text(), "abcd\r\nab\r\n");
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.line(1), "ab");
}

TEST(LineListCapacity, SetTextAndInsertPastTheLimitKeepThePreviousText)
{
    LineList list(6);
    list.setText("abc\n");
    EXPECT_THROW_MESSAGE(list.setText("abcdefg"), EInvalidOperation, "Text exceeds memo capacity");
    EXPECT_THROW_MESSAGE(list.setText("abc\n\n"), EInvalidOperation, "Text exceeds memo capacity");
    EXPECT_THROW_MESSAGE(list.insert(1, "xy"), EInvalidOperation, "Text exceeds memo capacity");
    EXPECT_EQ(list.text(), "abc\r\n");
    list.insert(1, "x");
    EXPECT_EQ(list.text(), "axbc\r\n");
}

} // namespace
