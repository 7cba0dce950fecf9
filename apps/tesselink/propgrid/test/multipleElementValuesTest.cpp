#include "multipleElementValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

struct LinearRampCase
{
    const char* name;
    int32_t start;
    int32_t end;
    size_t count;
    std::vector<int32_t> values;
};

class LinearRamp : public ::testing::TestWithParam<LinearRampCase>
{
};

TEST_P(LinearRamp, RunsFromStartToEnd)
{
    EXPECT_EQ(linearRampValues(GetParam().start, GetParam().end, GetParam().count), GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinearRamp,
    ::testing::Values(LinearRampCase{"EvenSteps", 0, 100, 5, {0, 25, 50, 75, 100}},
                      LinearRampCase{"RisingRoundsUpAboveAHalf", 0, 10, 4, {0, 3, 7, 10}},
                      LinearRampCase{"FallingTruncates", 10, 0, 4, {10, 7, 4, 0}},
                      LinearRampCase{"SingleElementGetsStart", 42, 7, 1, {42}}, LinearRampCase{"None", 0, 1, 0, {}},
                      LinearRampCase{"Constant", 5, 5, 3, {5, 5, 5}},
                      // The difference overflowed 32 bits.
                      LinearRampCase{"WholeRange", INT32_MIN, INT32_MAX, 3, {INT32_MIN, -1, INT32_MAX}},
                      LinearRampCase{"WholeRangeFalling", INT32_MAX, INT32_MIN, 3, {INT32_MAX, 0, INT32_MIN}},
                      LinearRampCase{"TwoElementsWholeRange", INT32_MIN, INT32_MAX, 2, {INT32_MIN, INT32_MAX}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinearRampWholeRange, ManyElementsStayInRangeRiseAndEndExactly)
{
    const std::vector<int32_t> values = linearRampValues(INT32_MIN, INT32_MAX, 1001);
    ASSERT_EQ(values.size(), 1001u);
    EXPECT_EQ(values.front(), INT32_MIN);
    EXPECT_EQ(values.back(), INT32_MAX);
    for (size_t i = 1; i < values.size(); ++i)
        ASSERT_GT(values[i], values[i - 1]) << "index " << i;
}

} // namespace
