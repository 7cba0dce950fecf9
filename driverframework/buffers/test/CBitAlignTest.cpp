/*
 * Checks how zv::CBitAlign packs values of 1 to 32 bits into 32-bit words and unpacks them again.
 * Values are laid down from the lowest bit up without gaps, so one value may run over into the
 * next word. Both calls append to their output vector, and a width outside the range throws with
 * the output left as it was. Fixed examples pin the layout; the parameterized round trip covers
 * more widths and counts.
 */
#include "driverframework/CBitAlign.h"

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Words = std::vector<uint32_t>;

// 0xABC takes bits 0 to 11 and 0x123 bits 12 to 23. Of 0x456 the low byte 0x56 fills the rest of
// the first word, and the remaining 0x4 starts the second.
TEST(CBitAlign, PacksTwelveBitValuesAcrossWordBoundaries)
{
    Words words;
    zv::CBitAlign().Pack({0xABC, 0x123, 0x456}, 12, words);
    EXPECT_EQ(words, (Words{0x56123ABC, 0x4}));

    Words values;
    zv::CBitAlign().Unpack(words, values, 12, 3);
    EXPECT_EQ(values, (Words{0xABC, 0x123, 0x456}));
}

TEST(CBitAlign, PackingNothingGivesOneZeroWord)
{
    Words words;
    zv::CBitAlign().Pack({}, 12, words);
    EXPECT_EQ(words, (Words{0}));
}

TEST(CBitAlign, StreamEndingOnAWordBoundaryGetsAZeroWordBehind)
{
    Words words;
    zv::CBitAlign().Pack(Words(8, 0xFFF), 12, words);
    EXPECT_EQ(words, (Words{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0}));
}

// The eighth value ends at bit 95, the last bit of the third word. Unpack yields it only if a
// fourth word follows, so the zero word that Pack adds must not be trimmed.
TEST(CBitAlign, ValueEndingAtTheLastWordNeedsAWordBehind)
{
    const Words values{1, 2, 3, 4, 5, 6, 7, 8};
    Words words;
    zv::CBitAlign().Pack(values, 12, words);
    ASSERT_EQ(words.size(), 4u);

    Words unpacked;
    zv::CBitAlign().Unpack(Words(words.begin(), words.begin() + 3), unpacked, 12, 8);
    EXPECT_EQ(unpacked, Words(values.begin(), values.begin() + 7));

    unpacked.clear();
    zv::CBitAlign().Unpack(words, unpacked, 12, 8);
    EXPECT_EQ(unpacked, values);
}

// The third value would need bits 24 to 35, but there are only 32, so it is dropped instead of
// being returned in part.
TEST(CBitAlign, UnpackStopsWhenTheWordsRunOut)
{
    Words values;
    zv::CBitAlign().Unpack({0x56123ABC}, values, 12, 100);
    EXPECT_EQ(values, (Words{0xABC, 0x123}));
    values.clear();
    zv::CBitAlign().Unpack({}, values, 12, 3);
    EXPECT_TRUE(values.empty());
}

TEST(CBitAlign, AppendsToWhatTheVectorsHold)
{
    Words words{7};
    zv::CBitAlign().Pack({0xABC}, 12, words);
    EXPECT_EQ(words, (Words{7, 0xABC}));

    Words values{9};
    zv::CBitAlign().Unpack({0x56123ABC, 0x4}, values, 12, 2);
    EXPECT_EQ(values, (Words{9, 0xABC, 0x123}));
}

// A value wider than the width would spill into its neighbour.
TEST(CBitAlign, BitsAboveTheWidthDoNotTouchTheNeighbours)
{
    Words words;
    zv::CBitAlign().Pack({0xFABC, 0x123}, 12, words);
    Words values;
    zv::CBitAlign().Unpack(words, values, 12, 2);
    EXPECT_EQ(values, (Words{0xABC, 0x123}));
}

TEST(CBitAlign, RejectsWidthsOutsideOneTo32)
{
    Words out;
    for (const uint32_t bits : {0u, 33u}) {
        EXPECT_THROW(zv::CBitAlign().Pack({1}, bits, out), std::invalid_argument) << bits;
        EXPECT_THROW(zv::CBitAlign().Unpack({1, 0}, out, bits, 1), std::invalid_argument) << bits;
    }
    EXPECT_TRUE(out.empty());
}

class CBitAlignRoundTrip : public ::testing::TestWithParam<uint32_t>
{
};

TEST_P(CBitAlignRoundTrip, UnpackGivesThePackedValuesBack)
{
    const uint32_t bits = GetParam();
    // Seeding with the width makes a failing case repeatable.
    std::mt19937 random(bits);
    // Needs 64 bits: for width 32 the limit is 2^32, which does not fit into uint32_t.
    const uint64_t limit = uint64_t{1} << bits;
    for (const size_t count : {0u, 1u, 2u, 3u, 31u, 32u, 33u, 64u, 97u}) {
        Words values(count);
        for (auto& value : values)
            value = static_cast<uint32_t>(random() % limit);
        Words words;
        zv::CBitAlign().Pack(values, bits, words);
        // For 33 values of 17 bits this is 561 / 32 + 1 = 18 words; for no values it is one word.
        EXPECT_EQ(words.size(), count * bits / 32 + 1) << count;
        Words unpacked;
        zv::CBitAlign().Unpack(words, unpacked, bits, static_cast<uint32_t>(count));
        EXPECT_EQ(unpacked, values) << count;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, CBitAlignRoundTrip,
                         ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u,
                                           24u, 31u, 32u),
                         [](const auto& info) { return "Bits" + std::to_string(info.param); });

} // namespace
