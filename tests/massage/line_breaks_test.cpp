/*
 * Checks that a CR LF pair, a lone CR and a lone LF each come out as one CR LF, with other bytes
 * kept. One table of texts takes three routes: a whole text in one call, the same text fed to a
 * normaliser in two parts, and a load from a file into a LineList. A second table lays its bytes
 * across the first slice boundary of a load.
 */
#include "massage/rules/line_breaks.h"

#include <gtest/gtest.h>

#include <string>

#include "massage/files/text_file.h"
#include "massage/text/line_list.h"
#include "test_files.h"

namespace {

using namespace std::string_literals;

struct BreakCase {
    const char* name;
    std::string in;
    std::string out;
};

void PrintTo(const BreakCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineBreaks : public testing::TestWithParam<BreakCase> { };

TEST_P(LineBreaks, NormaliseAWholeText)
{
    EXPECT_EQ(massage::normaliseLineBreaks(GetParam().in), GetParam().out);
}

TEST_P(LineBreaks, NormaliseWhateverWayTheTextIsCutIntoParts)
{
    // A file arrives in slices: a break split between two of them must come out the same.
    const BreakCase& c = GetParam();
    // Cut 0 leaves the first part empty and cut size() the second, so an empty text still gets one
    // round. Each round needs a new normaliser, as it carries a CR at the end of one part over to
    // the next.
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
        massage::LineBreakNormaliser normaliser;
        // Room for the whole text, since the second part is written right behind the first. A text
        // can double: three CRs become six bytes.
        std::string out(massage::LineBreakNormaliser::room(c.in.size()), '\0');
        const std::size_t first = normaliser.normalise(std::string_view(c.in).substr(0, cut), out.data());
        const std::size_t second = normaliser.normalise(std::string_view(c.in).substr(cut), out.data() + first);
        out.resize(first + second);
        EXPECT_EQ(out, c.out) << "cut at " << cut;
    }
}

TEST_P(LineBreaks, NormaliseOnLoadFromAFile)
{
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", GetParam().in);
    massage::LineList list;
    loadFromFile(list, folder / "source");
    EXPECT_EQ(list.text(), GetParam().out);
}

// The s suffix keeps the zero bytes: without it "ab\0cd\nef\0" would end after "ab". Only a CR
// right before an LF pairs with it, so "\n\r" is two breaks, and in "\r\r\n" the first CR stands
// alone.
INSTANTIATE_TEST_SUITE_P(Cases, LineBreaks,
    testing::Values(BreakCase { "Empty", "", "" }, BreakCase { "NoBreak", "one", "one" },
        BreakCase { "CrLfStays", "one\r\ntwo\r\n", "one\r\ntwo\r\n" },
        BreakCase { "LoneLf", "one\ntwo\n", "one\r\ntwo\r\n" }, BreakCase { "LoneCr", "one\rtwo\r", "one\r\ntwo\r\n" },
        BreakCase { "LfCrIsTwoBreaks", "x\n\ry", "x\r\n\r\ny" },
        BreakCase { "CrCrLfIsTwoBreaks", "x\r\r\ny", "x\r\n\r\ny" },
        BreakCase { "CrLfLfIsTwoBreaks", "x\r\n\ny", "x\r\n\r\ny" }, BreakCase { "OnlyCrs", "\r\r\r", "\r\n\r\n\r\n" },
        BreakCase { "OnlyLfs", "\n\n\n", "\r\n\r\n\r\n" },
        BreakCase { "AllKindsMixed", "a\r\nb\nc\rd\n\re", "a\r\nb\r\nc\r\nd\r\n\r\ne" },
        BreakCase { "BreakFirst", "\nx", "\r\nx" }, BreakCase { "CrLast", "x\r", "x\r\n" },
        BreakCase { "ZeroBytesKept", "ab\0cd\nef\0"s, "ab\0cd\r\nef\0"s },
        BreakCase { "ZeroBytesBesideBreaks", "\0\r\0\n\0\r\n\0"s, "\0\r\n\0\r\n\0\r\n\0"s },
        BreakCase { "HighBytesAndTabsUnchanged", "\xe4\t\x8d\x8a\xff\n", "\xe4\t\x8d\x8a\xff\r\n" }),
    [](const testing::TestParamInfo<BreakCase>& row) { return std::string(row.param.name); });

// Files are read in slices of 1 MiB: these put the bytes of a break on either
// side of the first boundary.
struct BoundaryCase {
    const char* name;
    std::string atBoundary; // its first byte is the last of the first slice
    std::string normalised;
};

void PrintTo(const BoundaryCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadSliceBoundary : public testing::TestWithParam<BoundaryCase> { };

TEST_P(ReadSliceBoundary, BreakAcrossTheBoundaryNormalisesAsAnywhereElse)
{
    constexpr std::size_t kSlice = std::size_t { 1 } << 20;
    // One byte short of a slice, so the case's first byte lies at offset 1048575 and its second
    // opens the next slice.
    const std::string before(kSlice - 1, 'n');
    testfiles::TempFolder folder;
    testfiles::writeFile(folder / "source", before + GetParam().atBoundary + "z");
    massage::LineList list;
    loadFromFile(list, folder / "source");
    EXPECT_TRUE(list.text() == before + GetParam().normalised + "z"); // no megabyte dump on failure
    // The tail starts at offset 1048572, three bytes before the case's own.
    EXPECT_EQ(list.text().substr(kSlice - 4), "nnn" + GetParam().normalised + "z");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadSliceBoundary,
    testing::Values(BoundaryCase { "CrLf", "\r\n", "\r\n" }, BoundaryCase { "LoneCr", "\rx", "\r\nx" },
        BoundaryCase { "CrCr", "\r\r", "\r\n\r\n" }, BoundaryCase { "CrCrLf", "\r\r\n", "\r\n\r\n" },
        BoundaryCase { "LfCr", "\n\r", "\r\n\r\n" }, BoundaryCase { "ZeroByte", "\0\n"s, "\0\r\n"s }),
    [](const testing::TestParamInfo<BoundaryCase>& row) { return std::string(row.param.name); });

} // namespace
