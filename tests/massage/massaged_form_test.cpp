// The destination of a run as the massaged form of its source's store: any
// range of it read against a plain reference, with each set of kernels this
// processor runs; the save, and edits then the save; the store outliving the
// source's view; a failed second load; the largest text at its boundary.

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "massage/errors.h"
#include "massage/files/text_file.h"
#include "massage/kernels/kernels.h"
#include "massage/passes/copy_run.h"
#include "massage/store/text_store_builder.h"
#include "massage/text/line_list.h"
#include "massage/text/massaged_form.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using massage::KernelLevel;
using massage::LineList;

constexpr std::size_t kStep = 4096; // the map's step, and a page
using testfiles::kSlice;

struct Shape {
    const char* name;
    std::string source; // a file's bytes, line ends of any kind
};

/// Lines of random lengths over bytes the rule drops, changes and keeps.
std::string randomLines(std::size_t size, std::size_t lineLength, unsigned seed)
{
    static const std::string kBytes = std::string("xanaAN \0\xff\xc3\xa9", 11);
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) {
        const std::size_t length = random() % (lineLength + 1);
        for (std::size_t i = 0; i < length; ++i)
            text += kBytes[random() % kBytes.size()];
        text += "\r\n";
    }
    text.resize(size);
    return text;
}

/// A break whose CR ends a map step and whose LF starts the next, "a" bytes
/// that empty a whole step, and an "n" on either side of each step's edge.
std::string aroundTheSteps()
{
    std::string text(5 * kStep, 'b');
    text.replace(kStep - 1, 2, "\r\n");
    text.replace(2 * kStep, kStep, std::string(kStep, 'a'));
    text.replace(3 * kStep - 1, 2, "nn");
    text.replace(4 * kStep - 2, 4, "aaaa");
    return text;
}

/// Made once, on first use: the cases take their row by number.
const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> made {
        { "Empty", "" },
        { "NoBreaks", "banana and naan" },
        { "OnlyAs", std::string(3 * kStep + 5, 'a') },
        { "OnlyAsWithBreaks", std::string(kStep, 'a') + "\r\n" + std::string(2 * kStep, 'a') + "\r\n" },
        { "LoneLineEndsNormalised", "an\rna\n\n\rnan\r\n\r" },
        { "AroundTheSteps", aroundTheSteps() },
        { "LastLineWithoutBreak", "one line\r\nand the last, without one" },
        { "LastLineWithBreak", "one line\r\nand the last, with one\r\n" },
        { "ShortLinesPastASlice", randomLines(kSlice + 12345, 40, 1) },
        { "OneLinePastASlice", randomLines(kSlice + 3 * kStep + 7, 2 * kSlice, 2) + "n" },
    };
    return made;
}

/// What the run makes of a file: its lines massaged, each ending in CR LF.
std::string expectedOf(const std::string& source)
{
    return reference::massagedLines(reference::normalised(source));
}

/// The ranges to read of a text of size bytes: from every offset of a short
/// text, or about each map step's edge and a spread between of a long one,
/// of lengths short and long.
std::vector<std::pair<std::size_t, std::size_t>> rangesOf(std::size_t size)
{
    std::vector<std::size_t> offsets;
    if (size <= 200) {
        for (std::size_t at = 0; at <= size; ++at)
            offsets.push_back(at);
    } else {
        for (std::size_t edge = 0; edge < size; edge += edge < 8 * kStep ? kStep / 2 : 97 * kStep / 3)
            for (std::size_t at = edge > 2 ? edge - 2 : 0; at < edge + 2 && at <= size; ++at)
                offsets.push_back(at);
        offsets.push_back(size - 1);
        offsets.push_back(size);
    }
    static const std::size_t kLengths[] = { 0, 1, 2, 3, 63, 64, 65, kStep - 1, kStep, kStep + 1 };
    // Reads longer than the reader's chunk from every eighth offset only:
    // each costs the massage of as many bytes.
    static const std::size_t kLongLengths[] = { 3 * kStep, kSlice + 5 };
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::size_t at = offsets[i];
        for (const std::size_t length : kLengths)
            ranges.emplace_back(at, std::min(length, size - at));
        if (i % 8 == 0 || at + 1 >= size)
            for (const std::size_t length : kLongLengths)
                ranges.emplace_back(at, std::min(length, size - at));
    }
    ranges.emplace_back(0, size);
    return ranges;
}

/// The memfds this process holds a text in.
int textMemfds()
{
    int count = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    while (const dirent* entry = ::readdir(fds)) {
        char target[PATH_MAX] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0
            && std::string(target).starts_with("/memfd:vorl-text"))
            ++count;
    }
    ::closedir(fds);
    return count;
}

// Makes the passes use the kernels of one level the processor runs, for as long as it lives.
class WithKernels {
public:
    explicit WithKernels(KernelLevel level) { EXPECT_TRUE(massage::useKernels(level)); }
    ~WithKernels() { massage::useKernels(massage::bestKernelLevel()); }
};

/// A copy run of a file of the given bytes, in a folder of its own, its two
/// lists kept for the test to read.
struct CopyRun {
    testfiles::TempFolder folder;
    LineList source;
    LineList destination;
    std::string lineIn;
    std::string lineOut;

    explicit CopyRun(const std::string& sourceBytes)
    {
        testfiles::writeFile(folder / "source", sourceBytes);
        massage::copyRun(folder / "source", folder / "destination", source, destination, lineIn, lineOut);
    }
};

std::string nameOf(const std::tuple<KernelLevel, std::size_t>& param)
{
    return massage::kernelLevelName(std::get<0>(param)) + "_" + shapes()[std::get<1>(param)].name;
}

class MassagedForm : public testing::TestWithParam<std::tuple<KernelLevel, std::size_t>> { };

TEST_P(MassagedForm, EveryRangeReadsAsThePlainReference)
{
    const WithKernels kernels(std::get<0>(GetParam()));
    const Shape& shape = shapes()[std::get<1>(GetParam())];
    const CopyRun run(shape.source);
    const LineList& destination = run.destination;

    const std::string expected = expectedOf(shape.source);
    EXPECT_TRUE(testfiles::readFile(run.folder / "destination") == expected);
    ASSERT_EQ(destination.size(), expected.size());
    std::string buffer;
    for (const auto& [at, length] : rangesOf(expected.size())) {
        const std::string_view read = destination.bytes(at, length, buffer);
        ASSERT_TRUE(read == std::string_view(expected).substr(at, length)) << length << " bytes from " << at;
    }
    std::string spans;
    destination.forEachSpan([&](const massage::PieceTable::Span& span) {
        EXPECT_FALSE(span.bytes.empty());
        spans.append(span.bytes);
    });
    EXPECT_TRUE(spans == expected);
    reference::expectMatches(destination, expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MassagedForm,
    testing::Combine(testing::ValuesIn(massage::kernelLevels()), testing::Range<std::size_t>(0, shapes().size())),
    [](const testing::TestParamInfo<MassagedForm::ParamType>& row) { return nameOf(row.param); });

TEST(MassagedFormMemory, TheRunHoldsItsTextInOneMemfd)
{
    const int before = textMemfds();
    const CopyRun run(randomLines(kSlice, 40, 3));
    EXPECT_EQ(textMemfds() - before, 1);
}

/// Texts long enough for the pass to massage in two parts side by side, cut
/// at the map step in their middle: a break whose CR ends that step, and "a"
/// bytes that leave the second or the first part empty.
struct PartsCase {
    const char* name;
    std::string source;
};

constexpr std::size_t kTwoParts = 2 * kSlice + 2 * kStep;
constexpr std::size_t kMiddle = kTwoParts / 2; // a map step's edge

std::string withBreaksAround(std::string text, std::size_t at)
{
    for (const std::size_t offset : { std::size_t { 10 }, at - 1, at + 1000, text.size() - 5 })
        text.replace(offset, 2, "\r\n");
    return text;
}

/// Made once, on first use: the cases take their row by number.
const std::vector<PartsCase>& partsCases()
{
    static const std::vector<PartsCase> cases {
        PartsCase { "BreakAcrossTheMiddle", withBreaksAround(std::string(kTwoParts, 'n'), kMiddle) },
        PartsCase { "OnlyAsAfterTheMiddle",
            withBreaksAround(std::string(kMiddle, 'b') + std::string(kTwoParts - kMiddle, 'a'), kMiddle) },
        PartsCase { "OnlyAsBeforeTheMiddle",
            withBreaksAround(std::string(kMiddle, 'a') + std::string(kTwoParts - kMiddle, 'b'), kMiddle) },
    };
    return cases;
}

class MassagedFormParts : public testing::TestWithParam<std::size_t> { };

TEST_P(MassagedFormParts, ReadAndSaveAsThePlainReference)
{
    const PartsCase& c = partsCases()[GetParam()];
    const CopyRun run(c.source);
    const std::string expected = expectedOf(c.source);
    EXPECT_TRUE(testfiles::readFile(run.folder / "destination") == expected);
    reference::expectMatches(run.destination, expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, MassagedFormParts, testing::Range<std::size_t>(0, partsCases().size()),
    [](const testing::TestParamInfo<std::size_t>& row) { return std::string(partsCases()[row.param].name); });

struct Edit {
    std::size_t offset; // counted from the end where fromEnd
    bool fromEnd;
    std::size_t erased;
    std::string inserted;
};

struct EditCase {
    const char* name;
    std::string source;
    std::vector<Edit> edits;
};

/// Made once, on first use: the cases take their row by number.
const std::vector<EditCase>& editCases()
{
    static const std::vector<EditCase> cases {
        EditCase { "TypedAtTheStart", "banana\r\n", { { 0, false, 0, "typed " } } },
        EditCase { "FinalBreakReplaced", "banana", { { 2, true, 2, "END" } } },
        EditCase { "ErasedAcrossAStep", randomLines(5 * kStep, 40, 4),
            { { kStep - 10, false, 30, "" }, { 2 * kStep, false, 1, "nana\r\n" } } },
        EditCase { "AmongSlicesAndPages", randomLines(3 * kSlice + 77, 60, 5),
            { { 1, false, 0, "x" }, { kSlice - 3, false, 7, std::string(5000, 'q') },
                { 2 * kSlice + 1, false, kStep, "" }, { 1, true, 0, "\r\n" } } },
        EditCase { "AllErasedThenTyped", randomLines(3 * kStep, 40, 6),
            { { 0, false, SIZE_MAX, "" }, { 0, true, 0, "typed\r\n" } } },
    };
    return cases;
}

class MassagedFormEdits : public testing::TestWithParam<std::size_t> { };

// With the processor's best kernels: the reads and the save of every set
// are compared with the reference above, and the edits go into the piece
// table whatever set made the text beneath them.
TEST_P(MassagedFormEdits, SaveAsThePlainReference)
{
    const EditCase& c = editCases()[GetParam()];
    CopyRun run(c.source);
    std::string expected = expectedOf(c.source);
    for (const Edit& edit : c.edits) {
        const std::size_t at = edit.fromEnd ? expected.size() - edit.offset : edit.offset;
        run.destination.replace(at, edit.erased, edit.inserted);
        expected.replace(at, edit.erased, edit.inserted);
    }
    saveToFile(run.destination, run.folder / "edited");
    const std::string saved = testfiles::readFile(run.folder / "edited");
    ASSERT_EQ(saved.size(), expected.size());
    ASSERT_TRUE(saved == expected);
    reference::expectMatches(run.destination, expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, MassagedFormEdits, testing::Range<std::size_t>(0, editCases().size()),
    [](const testing::TestParamInfo<std::size_t>& row) { return std::string(editCases()[row.param].name); });

TEST(MassagedFormLifetime, OutlivesTheSourceViewsText)
{
    const std::string first = randomLines(kSlice + 999, 50, 7);
    CopyRun run(first);
    testfiles::writeFile(run.folder / "other", "another text\n");
    const std::string expected = expectedOf(first);

    run.source.clear();
    reference::expectMatches(run.destination, expected);
    loadFromFile(run.source, run.folder / "other");
    run.source.setText("set over it");
    saveToFile(run.destination, run.folder / "saved");
    EXPECT_TRUE(testfiles::readFile(run.folder / "saved") == expected);
    reference::expectMatches(run.destination, expected);
}

/// A run over the first source, then a second run whose load fails: both views keep the first run's texts.
struct FailedLoadCase {
    const char* name;
    std::size_t maxTextSize;
    std::string secondSource; // empty: no file at all
    std::string message; // empty: that of a file that cannot be opened
};

void PrintTo(const FailedLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SecondRun : public testing::TestWithParam<FailedLoadCase> { };

TEST_P(SecondRun, WhoseLoadFailsKeepsBothViews)
{
    const FailedLoadCase& c = GetParam();
    testfiles::TempFolder folder;
    const std::string first = randomLines(kSlice / 2, 30, 8) + "\r\nlast without break";
    testfiles::writeFile(folder / "first", first);
    if (!c.secondSource.empty())
        testfiles::writeFile(folder / "second", c.secondSource);
    LineList source(c.maxTextSize);
    LineList destination(c.maxTextSize);
    std::string lineIn;
    std::string lineOut;
    massage::copyRun(folder / "first", folder / "destination", source, destination, lineIn, lineOut);
    const std::string written = testfiles::readFile(folder / "destination");

    const auto outcome = testfiles::outcomeOf(
        [&] { massage::copyRun(folder / "second", folder / "destination", source, destination, lineIn, lineOut); });
    EXPECT_EQ(outcome.message, c.message.empty() ? "Cannot open file " + (folder / "second") : c.message);
    reference::expectMatches(source, reference::normalised(first));
    reference::expectMatches(destination, expectedOf(first));
    EXPECT_EQ(lineIn, "last without break");
    EXPECT_TRUE(testfiles::readFile(folder / "destination") == written);
}

INSTANTIATE_TEST_SUITE_P(Loads, SecondRun,
    testing::Values(FailedLoadCase { "NoSuchFile", std::size_t { 1 } << 30, "", "" },
        FailedLoadCase { "TooLarge", kSlice, std::string(kSlice + 1, 'x'), "Text exceeds memo capacity" }),
    [](const testing::TestParamInfo<FailedLoadCase>& row) { return std::string(row.param.name); });

struct CapacityCase {
    const char* name;
    std::string source;
    bool sourceFits;
    bool destinationFits;
};

void PrintTo(const CapacityCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr std::size_t kLargest = 64;

class Capacity : public testing::TestWithParam<CapacityCase> { };

TEST_P(Capacity, AtTheLargestTextSize)
{
    const CapacityCase& c = GetParam();
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", c.source);
    LineList source(kLargest);
    LineList destination(kLargest);
    source.setText("before\r\n");
    destination.setText("typed before\r\n");
    std::string lineIn;
    std::string lineOut;
    const auto outcome = testfiles::outcomeOf(
        [&] { massage::copyRun(folder / "source", folder / "destination", source, destination, lineIn, lineOut); });
    EXPECT_EQ(outcome.message, c.sourceFits && c.destinationFits ? "" : "Text exceeds memo capacity");
    reference::expectMatches(source, c.sourceFits ? reference::normalised(c.source) : "before\r\n");
    if (!c.sourceFits)
        reference::expectMatches(destination, "typed before\r\n");
    else if (!c.destinationFits)
        reference::expectMatches(destination, "");
    else
        reference::expectMatches(destination, expectedOf(c.source));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Capacity,
    testing::Values(CapacityCase { "SourceAtTheLargest", std::string(kLargest - 2, 'x') + "\r\n", true, true },
        CapacityCase { "SourceOneByteOver", std::string(kLargest - 1, 'x') + "\r\n", false, false },
        CapacityCase { "LoneLineEndsPastTheLargest", std::string(kLargest - 1, 'x') + "\n", false, false },
        CapacityCase { "FinalBreakPastTheLargest", std::string(kLargest, 'x'), true, false },
        CapacityCase { "FinalBreakWithinAfterDroppedBytes", std::string(kLargest - 2, 'x') + "aa", true, true }),
    [](const testing::TestParamInfo<CapacityCase>& row) { return std::string(row.param.name); });

/// A form longer than what its store makes: the store yields no bytes past
/// its end, which a read must report rather than wait for.
TEST(MassagedFormRead, PastWhatItsStoreMakesFailsWithAReadError)
{
    for (const std::string& stored : { std::string("xyz"), std::string(3 * kStep, 'a'), std::string(kSlice, 'x') }) {
        massage::TextStoreBuilder builder;
        builder.append(stored);
        auto store = std::make_shared<const massage::TextStore>(builder.finish());
        std::vector<std::uint64_t> starts(stored.size() / kStep + 1, 0);
        const std::size_t made = reference::massagedLines(stored).size() - 2; // without the final CR LF
        // The texts hold no break, so a step's bytes massage alone as within the text.
        for (std::size_t step = 1; step < starts.size(); ++step)
            starts[step]
                = starts[step - 1] + reference::massagedLines(stored.substr((step - 1) * kStep, kStep)).size() - 2;
        const massage::MassagedForm form(store, starts, made + 10);
        std::string out(made + 10, '\0');
        EXPECT_THROW_MESSAGE(form.read(0, out.size(), out.data()), massage::EReadError, "Stream read error")
            << stored.size() << " bytes stored";
        EXPECT_THROW(form.read(made, 10, out.data()), massage::EReadError) << stored.size() << " bytes stored";
    }
}

} // namespace
