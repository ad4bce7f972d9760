// The massage pass's work made as a store's bytes come, in parts of any size
// (as the save begun with a load makes it while the source is read), and
// the destination's text made from it without a pass over the store: its
// lines, index and map against the plain reference.

#include "massage/text/massaged_part.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "massage/errors.h"
#include "massage/passes/massage_pass.h"
#include "massage/rules/massage_rule.h"
#include "massage/text/line_list.h"
#include "test_files.h"
#include "text_reference.h"

namespace {

using testfiles::kMiB;

/// Line after line from lines, in turn, until the text holds at least size bytes.
std::string linesUpTo(const std::vector<std::string>& lines, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i)
        text += lines[i % lines.size()];
    return text;
}

struct FedPartCase {
    const char* name;
    std::string stored; // the store's bytes: breaks CR LF
    std::vector<std::size_t> parts; // the sizes the bytes come in, in turn
    std::size_t shortBy = 0; // bytes at the store's end never fed
};

/// Made once, on first use: the cases take their row by number.
const std::vector<FedPartCase>& fedPartCases()
{
    static const std::vector<FedPartCase> cases {
        { "SlicesOfAMiB", linesUpTo({ "nab and Nan\r\n", "a\r\n", "\r\n", "bananas in pyjamas\r\n" }, 3 * kMiB),
            { kMiB } },
        // Parts that begin and end anywhere in the map's steps of 4 KiB.
        { "PartsAcrossMapSteps", linesUpTo({ "nab and Nan\r\n", "xyz\r\n" }, 3 * kMiB),
            { 4097, 1, 8191, 100000, 4096, 3 } },
        { "ByteByByte", linesUpTo({ "an\r\n", "bn\r\n", "aaaaaaa\r\n" }, 300 * 1024), { 1 } },
        { "OneLongLineWithoutABreak", std::string(3 * kMiB, 'n') + "ab", { 65536 + 17 } },
        { "EveryByteDropped", linesUpTo({ "aaaaaaaaaaaaaaa\r\n" }, 2 * kMiB), { kMiB - 5 } },
        // A part short of the store is no help: the pass walks the store itself.
        { "ShortByOneByteMakesThePass", linesUpTo({ "nab and Nan\r\n" }, 3 * kMiB), { kMiB }, 1 },
        { "AFewBytesFedMakesThePass", linesUpTo({ "nab and Nan\r\n" }, 3 * kMiB), { kMiB }, 3 * kMiB },
    };
    return cases;
}

/// A part fed the first stored.size() - shortBy bytes of stored, in parts of
/// the sizes given, in turn.
std::unique_ptr<massage::MassagedPart> partFedWith(const FedPartCase& c)
{
    auto part = std::make_unique<massage::MassagedPart>(c.stored.size());
    const std::size_t end = c.stored.size() - c.shortBy;
    std::vector<char> out;
    for (std::size_t at = 0, turn = 0; at < end; ++turn) {
        const std::size_t length = std::min(c.parts[turn % c.parts.size()], end - at);
        out.resize(massage::massageRoom(length));
        part->add(std::string_view(c.stored).substr(at, length), out.data());
        at += length;
    }
    return part;
}

class MassagedPartFed : public testing::TestWithParam<std::size_t> { };

TEST_P(MassagedPartFed, GivesTheDestinationEveryLineOfTheReference)
{
    const FedPartCase& c = fedPartCases()[GetParam()];
    massage::LineList source;
    source.setText(c.stored);
    ASSERT_NE(source.wholeStore(), nullptr);
    const std::unique_ptr<massage::MassagedPart> part = partFedWith(c);
    EXPECT_EQ(part->stored(), c.stored.size() - c.shortBy);

    massage::LineList destination;
    destination.setText(massage::massagedFormOf(source, *part, SIZE_MAX));
    reference::expectMatches(destination, reference::massagedLines(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Cases, MassagedPartFed, testing::Range<std::size_t>(0, fedPartCases().size()),
    [](const testing::TestParamInfo<std::size_t>& row) { return std::string(fedPartCases()[row.param].name); });

struct PartRoomCase {
    const char* name;
    std::ptrdiff_t roomPastText; // the destination's largest size against the massaged text's
    bool fits;
};

void PrintTo(const PartRoomCase& c, std::ostream* os)
{
    *os << c.name;
}

class MassagedPartInRoom : public testing::TestWithParam<PartRoomCase> { };

TEST_P(MassagedPartInRoom, IsRefusedPastTheDestinationsLargestSize)
{
    const PartRoomCase& c = GetParam();
    // Without a final break: the CR LF the destination adds counts too.
    const FedPartCase fed { "", linesUpTo({ "nab and Nan\r\n" }, 3 * kMiB) + "an", { kMiB } };
    massage::LineList source;
    source.setText(fed.stored);
    const std::string expected = reference::massagedLines(fed.stored);
    const std::size_t room = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(expected.size()) + c.roomPastText);
    const std::unique_ptr<massage::MassagedPart> part = partFedWith(fed);
    if (!c.fits) {
        EXPECT_THROW(
            {
                try {
                    massage::massagedFormOf(source, *part, room);
                } catch (const massage::EInvalidOperation& e) {
                    EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
                    throw;
                }
            },
            massage::EInvalidOperation);
        return;
    }
    massage::LineList destination;
    destination.setText(massage::massagedFormOf(source, *part, room));
    EXPECT_TRUE(destination.text() == expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MassagedPartInRoom,
    testing::Values(PartRoomCase { "ExactlyItsSize", 0, true }, PartRoomCase { "AByteShort", -1, false },
        PartRoomCase { "ShortOfTheFinalBreakAlone", -2, false }, PartRoomCase { "ShortOfTheLines", -1000, false }),
    [](const testing::TestParamInfo<PartRoomCase>& row) { return std::string(row.param.name); });

} // namespace
