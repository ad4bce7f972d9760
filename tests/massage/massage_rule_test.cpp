#include "massage/massage_rule.h"

#include <gtest/gtest.h>

#include <string>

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

TEST_P(MassageRule, RewritesByteForByte)
{
    EXPECT_EQ(massage::massageLine(GetParam().in), GetParam().out);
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

} // namespace
