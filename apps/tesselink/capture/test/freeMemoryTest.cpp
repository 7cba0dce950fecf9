/*
 * Checks the reading of available memory in two ways: a table of hand-written memory texts goes
 * through parseMemAvailableBytes with one exact result expected for each, and availableMemoryBytes
 * is asked once on the machine running the test.
 */
#include "freeMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MemInfoCase
{
    const char* name;
    const char* text;
    // Expected result in bytes: the kilobytes of the text times 1024, so 2 kB gives 2048, or -1
    // when the text yields no usable value.
    long long bytes;
};

class ParseMemAvailable : public ::testing::TestWithParam<MemInfoCase>
{
};

TEST_P(ParseMemAvailable, ReadsTheAvailableKilobytes)
{
    EXPECT_EQ(parseMemAvailableBytes(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseMemAvailable,
    ::testing::Values(
        MemInfoCase{"AmongTheOtherLines",
                    "MemTotal:       24677860 kB\nMemFree:          338272 kB\nMemAvailable:   15436560 kB\n"
                    "Buffers:           87808 kB\n",
                    15436560LL * 1024},
        // Kernels before 3.14 have no MemAvailable: the caller falls back.
        MemInfoCase{"Missing", "MemTotal:       24677860 kB\nMemFree:          338272 kB\n", -1},
        MemInfoCase{"NotANumber", "MemAvailable:   lots kB\n", -1},
        MemInfoCase{"OtherUnit", "MemAvailable:   15436560 MB\n", -1},
        MemInfoCase{"Negative", "MemAvailable:   -5 kB\n", -1},
        MemInfoCase{"BeyondTheRange", "MemAvailable:   99999999999999999999 kB\n", -1},
        MemInfoCase{"TooLargeForBytes", "MemAvailable:   9223372036854775807 kB\n", -1},
        MemInfoCase{"OnlyAtTheStartOfALine", "XMemAvailable:   100 kB\nMemAvailable:   2 kB\n", 2048}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AvailableMemory, IsKnownOnThisSystem)
{
    // The amount differs by machine and moment, so a positive value is all that can be expected.
    EXPECT_GT(availableMemoryBytes(), 0);
}

} // namespace
