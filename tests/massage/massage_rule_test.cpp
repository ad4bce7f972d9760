#include "massage/rules/massage_rule.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

struct RuleCase {
    std::string in;
    std::string out;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.in);
}

class MassageRule : public testing::TestWithParam<RuleCase> { };

/// What massageLine makes of line in a fresh working string.
std::string massaged(std::string_view line)
{
    std::string out;
    massage::massageLine(line, out);
    return out;
}

TEST_P(MassageRule, RewritesByteForByte)
{
    EXPECT_EQ(massaged(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, MassageRule,
    testing::Values(RuleCase { "", "" }, RuleCase { "banana", "bXX" }, RuleCase { "Ann and Nan", "AXX Xd NX" },
        RuleCase { "aaa", "" }, RuleCase { "ANNA", "ANNA" }, RuleCase { "nXn", "XXX" },
        // Tabs, zero bytes, CR and bytes above 0x7F pass unchanged; only 0x61 and 0x6E are touched,
        // also where they follow a lead byte of a double-byte character.
        RuleCase { std::string("\tn\0a\r\xe1\xee\x81n", 9), std::string("\tX\0\r\xe1\xee\x81X", 8) },
        RuleCase { "\x82\x61\x82\x6e", "\x82\x82X" }));

TEST(MassageRuleWorkingString, EmptiesTheLineBeingBuiltFirst)
{
    std::string out = "left over from the line before";
    massage::massageLine("an", out);
    EXPECT_EQ(out, "X");
}

// The rule as plainly as it can be written, to hold the vector-wise one against.
std::string massagedByteByByte(std::string_view in)
{
    std::string out;
    for (const char c : in) {
        if (c != 'a')
            out += c == 'n' ? 'X' : c;
    }
    return out;
}

TEST(MassageRuleVectors, EveryLengthAndPositionAsTheByteByByteRule)
{
    // Lines are massaged in vectors of bytes: every length to past two vectors,
    // each position holding an 'a', an 'n' or another byte among others, 'a's or 'n's.
    for (const char background : { 'b', 'a', 'n' }) {
        for (std::size_t length = 0; length <= 40; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                for (const char byte : { 'a', 'n', 'b' }) {
                    std::string line(length, background);
                    line[at] = byte;
                    EXPECT_EQ(massaged(line), massagedByteByByte(line)) << testing::PrintToString(line);
                }
            }
        }
    }
}

TEST(MassageRuleVectors, MixedLinesAsTheByteByByteRuleInOneWorkingString)
{
    // Any mixture, in a working string that held a longer or shorter line before.
    const std::string alphabet("aaannnbX\r\n\0\xe1", 12);
    std::mt19937 random(20240501);
    std::string out = "left over";
    for (int i = 0; i < 5000; ++i) {
        std::string line(random() % 100, ' ');
        for (char& c : line)
            c = alphabet[random() % alphabet.size()];
        massage::massageLine(line, out);
        EXPECT_EQ(out, massagedByteByByte(line)) << testing::PrintToString(line);
    }
}

} // namespace
