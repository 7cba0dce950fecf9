/*
 * Pins down how the string helpers convert numbers, split text and trim it, mostly with tables of
 * cases that gtest turns into separately named tests. Each number case goes through the signed,
 * the unsigned and the 32-bit conversion, so one row states how the three agree and where they
 * differ. Output variables start with values that a helper has to overwrite, which tells a written
 * result from an untouched one.
 */
#include "gentlcommon/genICamStringHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NumberCase
{
    const char* name;
    const char* text;
    bool hexadecimal;
    // Shared by both 64-bit forms: 0 also when no digit was found, -1 when the digits exceed 64
    // bits.
    int result;
    int64_t int64;
    uint64_t uint64;
    uint32_t uint32;
};

class StringToNumber : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(StringToNumber, ConvertsTheLeadingDigits)
{
    const NumberCase& c = GetParam();
    // 77 is the result of no case, so a conversion that leaves its output alone fails even where 0
    // is expected.
    int64_t int64 = 77;
    uint64_t uint64 = 77;
    uint32_t uint32 = 77;
    EXPECT_EQ(zv::StringToInt64(c.text, &int64, c.hexadecimal), c.result);
    EXPECT_EQ(int64, c.int64);
    EXPECT_EQ(zv::StringToUInt64(c.text, &uint64, c.hexadecimal), c.result);
    EXPECT_EQ(uint64, c.uint64);
    // The 32-bit form holds 8 hexadecimal digits.
    EXPECT_EQ(zv::StringToUInt32(c.text, &uint32, c.hexadecimal) != 0, c.result != 0 || c.uint64 > 0xFFFFFFFFu);
    // On overflow the last digits win: "123456789" in hexadecimal leaves 0x23456789 here, the
    // leading 1 being shifted out, while the 64-bit forms still hold the whole number and return
    // 0.
    EXPECT_EQ(uint32, c.uint32);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringToNumber,
    ::testing::Values(NumberCase{"Decimal", "1234", false, 0, 1234, 1234, 1234},
                      NumberCase{"TrailingLetters", "2b", false, 0, 2, 2, 2},
                      NumberCase{"HexFlag", "1a4c", true, 0, 0x1A4C, 0x1A4C, 0x1A4C},
                      NumberCase{"HexPrefix", "0X1f", false, 0, 0x1F, 0x1F, 0x1F},
                      NumberCase{"PrefixAlone", "0x", false, 0, 0, 0, 0}, NumberCase{"Empty", "", true, 0, 0, 0, 0},
                      NumberCase{"NoDigits", "zz", false, 0, 0, 0, 0},
                      NumberCase{"NineHexDigits", "123456789", true, 0, 0x123456789, 0x123456789, 0x23456789},
                      NumberCase{"SeventeenHexDigits", "12345678901234567", true, -1, 0x2345678901234567,
                                 0x2345678901234567, 0x01234567}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringToNumber, OnlyTheSignedFormTakesAMinus)
{
    int64_t int64 = 0;
    // The sign comes before the prefix, and the prefix selects base 16 although the flag is false.
    EXPECT_EQ(zv::StringToInt64("-0x10", &int64, false), 0);
    EXPECT_EQ(int64, -16);
    EXPECT_EQ(zv::StringToInt64("-12", &int64, false), 0);
    EXPECT_EQ(int64, -12);
    uint64_t uint64 = 5;
    // The unsigned form stops at the minus and finds no digits, which counts as success with value
    // 0, replacing the 5.
    EXPECT_EQ(zv::StringToUInt64("-12", &uint64, false), 0);
    EXPECT_EQ(uint64, 0u);
    EXPECT_EQ(zv::StringToUInt64("1", nullptr, false), -1);
}

struct SplitCase
{
    const char* name;
    std::string text;
    std::string separator;
    std::vector<std::string> pieces;
};

class SplitString : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitString, KeepsEmptyPieces)
{
    // The old element must be gone afterwards: the pieces replace the vector's content and aren't
    // appended to it.
    std::vector<std::string> pieces{"stale"};
    EXPECT_EQ(zv::SplitString(GetParam().text, GetParam().separator, pieces), GetParam().pieces.size());
    EXPECT_EQ(pieces, GetParam().pieces);
}

// n separators give n + 1 pieces: ".a..b." has four dots and yields five pieces, three of them
// empty. Empty text therefore still gives one empty piece, and an empty separator leaves the text
// whole.
INSTANTIATE_TEST_SUITE_P(Cases, SplitString,
                         ::testing::Values(SplitCase{"Simple", "a.b", ".", {"a", "b"}},
                                           SplitCase{"EmptyPieces", ".a..b.", ".", {"", "a", "", "b", ""}},
                                           SplitCase{"NoSeparator", "abc", ".", {"abc"}},
                                           SplitCase{"EmptyText", "", ".", {""}},
                                           SplitCase{"WholeSeparator", "a::b:c", "::", {"a", "b:c"}},
                                           SplitCase{"EmptySeparator", "a.b", "", {"a.b"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrimString, RemovesTheSetFromBothEnds)
{
    std::string text = "  a b  ";
    zv::TrimString(text, " ");
    EXPECT_EQ(text, "a b");
    // Text made up entirely of the set has no character to stop at and must end up empty.
    text = "    ";
    zv::TrimString(text, " ");
    EXPECT_EQ(text, "");
    text = "xa";
    zv::TrimString(text, " ");
    EXPECT_EQ(text, "xa");
}

} // namespace
