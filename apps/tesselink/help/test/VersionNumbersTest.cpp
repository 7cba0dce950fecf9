/*
 * Pins down how a dotted version text becomes four numbers and how two such results compare. One
 * table drives VersionFromString over whole texts, another drives GetNextVersionNumber, which cuts
 * a single part off the front. The ordering tests then build their operands with
 * VersionFromString, so they rest on the parsing being right. What links both halves is the value
 * of an absent part: -1 for the second and third, 0 for the first and fourth, which decides how
 * short versions sort.
 */
#include "VersionNumbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives failure messages the parsed fields; "2.5" appears as "2, 5, -1, 0".
std::string describe(const VersionNumbers& v)
{
    return std::to_string(v.major) + ", " + std::to_string(v.minor) + ", " + std::to_string(v.subMinor) + ", " +
           std::to_string(v.build);
}

struct ParseCase
{
    const char* name;
    const char* text;
    VersionNumbers version;
};
class VersionFromStringCase : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(VersionFromStringCase, ReadsUpToFourParts)
{
    // Decoded explicitly as UTF-8, because one case holds bytes outside ASCII whose meaning would
    // otherwise depend on the locale.
    const VersionNumbers parsed = VersionFromString(wxString::FromUTF8(GetParam().text));
    EXPECT_EQ(parsed, GetParam().version) << describe(parsed);
}

// An empty part counts as 0 while text follows it, but a part with no text left is absent: "2..1"
// gives 0 in the middle, "..." gives four zeros, and "." gives 0 and then -1. Reading stops at the
// first character that does not fit, so "1rc2" is 1, and a fifth part is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionFromStringCase,
    ::testing::Values(
        ParseCase{"FourParts", "2.5.1.310", {2, 5, 1, 310}}, ParseCase{"ThreeParts", "2.5.1", {2, 5, 1, 0}},
        ParseCase{"TwoParts", "2.5", {2, 5, -1, 0}}, ParseCase{"TrailingDot", "2.5.1.", {2, 5, 1, 0}},
        ParseCase{"EmptyMiddlePart", "2..1", {2, 0, 1, 0}},
        // The owner of the parsing rules reads nothing as 0 also in the first part.
        ParseCase{"Empty", "", {0, -1, -1, 0}}, ParseCase{"None", "None", {0, -1, -1, 0}},
        ParseCase{"FiveParts", "1.2.3.4.5", {1, 2, 3, 4}}, ParseCase{"ReleaseCandidate", "2.5.1rc2", {2, 5, 1, 0}},
        ParseCase{"DigitAndLetter", "7a", {7, -1, -1, 0}}, ParseCase{"LeadingBlankAndSign", " -3", {-3, -1, -1, 0}},
        ParseCase{"PlusSign", "+4.+5", {4, 5, -1, 0}},
        // Saturated instead of overflowing.
        ParseCase{"ThirtyDigits", "123456789012345678901234567890.1", {LLONG_MAX, 1, -1, 0}},
        ParseCase{"ThirtyDigitsNegative", "1.-123456789012345678901234567890", {1, LLONG_MIN, -1, 0}},
        ParseCase{"LargestBuild", "1.2.3.9223372036854775807", {1, 2, 3, LLONG_MAX}},
        ParseCase{"OnlyDots", "...", {0, 0, 0, 0}}, ParseCase{"OneDot", ".", {0, -1, -1, 0}},
        ParseCase{"ArabicIndicDigits", "\xd9\xa3.1", {0, 1, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NextCase
{
    const char* name;
    const char* text;
    long number;
    // True only if the whole part is a number that fits: "7a" still delivers 7 and "3 " still 3,
    // but both report false. It does not tell whether more parts follow; "310" is complete with an
    // empty rest.
    bool isComplete;
    const char* rest;
};
class GetNextVersionNumberCase : public ::testing::TestWithParam<NextCase>
{
};

TEST_P(GetNextVersionNumberCase, TakesThePartBeforeTheFirstDot)
{
    // Input and output at once: the call removes the part and its dot from the text.
    wxString rest = GetParam().text;
    // No case expects -99, so a number left unset shows up.
    long number = -99;
    EXPECT_EQ(GetNextVersionNumber(rest, number), GetParam().isComplete);
    EXPECT_EQ(number, GetParam().number);
    EXPECT_EQ(rest, GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetNextVersionNumberCase,
    ::testing::Values(NextCase{"Number", "2.5.1", 2, true, "5.1"}, NextCase{"LastPart", "310", 310, true, ""},
                      NextCase{"DigitAndLetter", "7a.1", 7, false, "1"}, NextCase{"EmptyPart", ".1", 0, false, "1"},
                      NextCase{"Empty", "", 0, false, ""}, NextCase{"LeadingBlank", " -3", -3, true, ""},
                      NextCase{"TrailingBlank", "3 ", 3, false, ""},
                      NextCase{"Overflow", "99999999999999999999", LONG_MAX, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionNumbers, OrdersFieldByField)
{
    EXPECT_EQ(VersionFromString("2.5.1"), VersionFromString("2.5.1.0"));
    EXPECT_LT(VersionFromString("2.5.1"), VersionFromString("2.5.1.1"));
    // The third part is -1 on the left and 0 on the right, so "2.5" is lower than "2.5.0", whereas
    // a missing fourth part makes no difference above.
    EXPECT_LT(VersionFromString("2.5"), VersionFromString("2.5.0"));
    // Compared as numbers: 10 is above 9, though "10" sorts before "9" as text.
    EXPECT_LT(VersionFromString("2.9.9.9"), VersionFromString("2.10"));
    EXPECT_LT(VersionFromString("None"), VersionFromString("0.0.0.0"));
    EXPECT_LT(VersionFromString(""), VersionFromString("1"));
    EXPECT_LT(VersionFromString("-1.5"), VersionFromString("0"));
    EXPECT_GT(VersionFromString("3.8.0"), VersionFromString("2.5.1"));
}

// Random dotted texts: the comparison is a strict weak ordering whose equivalence is equality.
TEST(VersionNumbers, ComparisonIsAnOrderOverRandomTexts)
{
    // The fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(150);
    // Six of the twenty characters are dots, so about 30 percent of the picks separate parts and
    // texts with several parts are common.
    const std::string alphabet = "0123456789......-+ a";
    std::uniform_int_distribution<size_t> length(0, 12);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::vector<VersionNumbers> versions;
    for (int i = 0; i < 150; ++i) {
        std::string text(length(random), ' ');
        for (char& c : text)
            c = alphabet[pick(random)];
        versions.push_back(VersionFromString(text));
    }
    for (const VersionNumbers& a : versions) {
        ASSERT_FALSE(a < a) << describe(a);
        for (const VersionNumbers& b : versions) {
            // Exactly one of less, greater and equal has to hold for each pair, including a
            // version paired with itself.
            const int relations = (a < b ? 1 : 0) + (b < a ? 1 : 0) + (a == b ? 1 : 0);
            ASSERT_EQ(relations, 1) << describe(a) << " / " << describe(b);
            // Transitivity over all 150 * 150 * 150 = 3,375,000 triples; the assertion ends the
            // test at the first violation.
            for (const VersionNumbers& c : versions) {
                if (a < b && b < c) {
                    ASSERT_LT(a, c) << describe(a) << " < " << describe(b) << " < " << describe(c);
                }
            }
        }
    }
}

} // namespace
