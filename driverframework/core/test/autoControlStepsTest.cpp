/*
 * Checks the arithmetic of one auto control step on plain values, without a driver or property
 * tree. A brightness factor is first spent on exposure, which leaves the unspent rest in the
 * factor, and the gain step turns a factor into decibels. A further step trades gain for exposure,
 * and IsControlledImage decides which images are controlled at all. The steps change the
 * AutoControlValues passed in, so the tests also check that unrelated fields stay untouched.
 */
#include "driverframework/autoControlSteps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// In order: gain minimum and maximum in dB, exposure minimum and maximum in µs.
constexpr zv::AutoControlLimits kLimits{0.0, 24.0, 10, 5000};

struct ExposureCase
{
    const char* name;
    double factor;
    int32_t exposure;
    zv::AutoControlLimits limits;
    int32_t expectedExposure;
    double expectedFactor;
};

class ExposureStep : public ::testing::TestWithParam<ExposureCase>
{
};

// The remaining factor is the requested one divided by the exposure change achieved. Example:
// 12800 at 1000 µs asks for 12800000, gets 5000, which is a change of 5, and leaves 2560.
TEST_P(ExposureStep, TakesWhatTheLimitsAllow)
{
    const ExposureCase& param = GetParam();
    AutoControlValues values{param.factor, 7.0, param.exposure};
    ApplyExposureStep(values, param.limits);
    EXPECT_EQ(values.exposure_us, param.expectedExposure);
    EXPECT_DOUBLE_EQ(values.factor, param.expectedFactor);
    EXPECT_EQ(values.gain_dB, 7.0);
}

// With crossed limits only one bound is applied. For lower 900 and upper 800, 1000 becomes 800 and
// 500 becomes 900; applying both bounds in turn would give the same result for both inputs.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExposureStep,
    ::testing::Values(
        ExposureCase{"Doubles", 2.0, 1000, kLimits, 2000, 1.0},
        ExposureCase{"Truncates", 1.0015, 1000, kLimits, 1001, 1.0015 / 1.001},
        ExposureCase{"BlackImageReachesTheUpperLimit", 12800.0, 1000, kLimits, 5000, 2560.0},
        // 12800 × 200 ms is beyond int32: without the clamp in double it fell to the minimum.
        ExposureCase{
            "ProductBeyondInt32GivesTheUpperLimit", 12800.0, 200000, {0.0, 24.0, 10, 1000000}, 1000000, 2560.0},
        ExposureCase{"BelowTheLowerLimit", 0.001, 1000, kLimits, 10, 0.1},
        ExposureCase{"CrossedLimitsAboveTheUpper", 1.0, 1000, {0.0, 24.0, 900, 800}, 800, 1.25},
        ExposureCase{"CrossedLimitsBelowTheUpper", 0.5, 1000, {0.0, 24.0, 900, 800}, 900, 0.5 / 0.9}),
    [](const auto& info) { return std::string(info.param.name); });

// Converting NaN or a double outside the int32 range to an integer is undefined in C++, so the
// limits must be applied while the value is still a double.
TEST(ExposureClamp, NotANumberGivesTheLowerLimit)
{
    EXPECT_EQ(ClampExposure(std::nan(""), kLimits), 10);
    EXPECT_EQ(ClampExposure(1e300, kLimits), 5000);
    EXPECT_EQ(ClampExposure(-1e300, kLimits), 10);
}

struct GainCase
{
    const char* name;
    double factor;
    double gain;
    zv::AutoControlLimits limits;
    double expectedGain;
};

class GainStep : public ::testing::TestWithParam<GainCase>
{
};

TEST_P(GainStep, AddsTheFactorInDecibels)
{
    const GainCase& param = GetParam();
    AutoControlValues values{param.factor, param.gain, 1234};
    ApplyGainStep(values, param.limits);
    EXPECT_NEAR(values.gain_dB, param.expectedGain, 1e-9);
    // Unlike the exposure step, the gain step leaves the factor as it was, even when the limit cut
    // the gain.
    EXPECT_EQ(values.factor, param.factor);
    EXPECT_EQ(values.exposure_us, 1234);
}

// The gain grows by 20 * log10(factor): 0.5 gives about -6.02 dB, so 2.0 becomes -4.02, and 100
// gives +40 dB, so 10 becomes 50 and is cut to 24. The logarithm of 0 is minus infinity, yet that
// case must give 0.0 and not the lower limit of -10.
INSTANTIATE_TEST_SUITE_P(
    Cases, GainStep,
    ::testing::Values(GainCase{"Unchanged", 1.0, 3.0, kLimits, 3.0},
                      GainCase{"HalfClampedToZero", 0.5, 2.0, kLimits, 0.0},
                      GainCase{"HalfWithoutClamp", 0.5, 2.0, {-10.0, 24.0, 10, 5000}, 2.0 + 20.0 * std::log10(0.5)},
                      GainCase{"AboveTheUpperLimit", 100.0, 10.0, kLimits, 24.0},
                      GainCase{"FactorZeroGivesZeroDecibels", 0.0, 10.0, {-10.0, 24.0, 10, 5000}, 0.0},
                      GainCase{"CrossedLimitsAboveTheUpper", 1.0, 10.0, {8.0, 6.0, 10, 5000}, 6.0},
                      GainCase{"CrossedLimitsBelowTheUpper", 1.0, 5.0, {8.0, 6.0, 10, 5000}, 8.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShiftGainToExposure, TradesSixDecibelsForTheExposure)
{
    // 6 dB is a factor of 10^(6/20), about 1.9953, so 1000 µs becomes 1995 after truncation while
    // the gain drops from 9 to 3.
    AutoControlValues values{1.0, 9.0, 1000};
    ShiftGainToExposureStep(values, kLimits);
    EXPECT_EQ(values.exposure_us, 1995);
    EXPECT_NEAR(values.gain_dB, 3.0, 1e-9);
    EXPECT_EQ(values.factor, 1.0);
}

TEST(ShiftGainToExposure, ExposureBeyondInt32GivesTheUpperLimit)
{
    // About 1.9953 times 2000000000 is 3.99e9, beyond INT32_MAX.
    AutoControlValues values{1.0, 9.0, 2000000000};
    ShiftGainToExposureStep(values, {0.0, 24.0, 10, INT32_MAX});
    EXPECT_EQ(values.exposure_us, INT32_MAX);
}

struct StepDelayCase
{
    const char* name;
    int32_t delay;
    int32_t extraDelay;
    std::vector<uint32_t> controlled;
};

class ControlledImages : public ::testing::TestWithParam<StepDelayCase>
{
};

// The period is the sum of both delays, and an image is controlled if its number is a multiple of
// it: 1 + 4 gives 0, 5 and 10. A period of zero or less selects every image.
TEST_P(ControlledImages, AreEveryPeriodthImage)
{
    const StepDelayCase& param = GetParam();
    std::vector<uint32_t> controlled;
    for (uint32_t image = 0; image <= 10; ++image) {
        if (IsControlledImage(image, param.delay, param.extraDelay)) {
            controlled.push_back(image);
        }
    }
    EXPECT_EQ(controlled, param.controlled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlledImages,
    ::testing::Values(StepDelayCase{"NoDelayFourRequests", 0, 4, {0, 4, 8}},
                      StepDelayCase{"OneDelayFourRequests", 1, 4, {0, 5, 10}},
                      // Divided by zero before.
                      StepDelayCase{"ZeroPeriodControlsEveryImage", 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      StepDelayCase{"NegativePeriodControlsEveryImage", 0, -3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sum of the two delays does not fit int32.
TEST(ControlledImages, LargeDelaysDoNotOverflow)
{
    // Twice INT32_MAX is 4294967294, which still fits uint32: that image is the first multiple
    // after 0, and the one before it is none.
    EXPECT_TRUE(IsControlledImage(4294967294u, INT32_MAX, INT32_MAX));
    EXPECT_FALSE(IsControlledImage(4294967293u, INT32_MAX, INT32_MAX));
    EXPECT_FALSE(IsControlledImage(UINT32_MAX, 1, 1));
}

} // namespace
} // namespace zv::test
