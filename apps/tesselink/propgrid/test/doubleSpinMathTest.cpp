// What the double spin control and the grid's spin editor compute without a window: numbers as text and back in
// each mode, display formats, tick snapping, the accelerated arrow step, the slider's scale, and the setup the
// editor reads from properties of a real tree (the simulated camera's setting with fixture properties).
#include "doubleSpinMath.h"
#include "spinEditorSetup.h"

#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace tc = zv::treecalls;

struct SpinParseCase
{
    TMode mode;
    const char* text;
    const char* format;
    double value;
};

TEST(DoubleSpinText, TextToNumberInEveryMode)
{
    const SpinParseCase rows[] = {
        {tmInt32, "0xff", "0x%08x", 255},
        {tmInt64, "0xff", "0x%08x", 255},
        {tmInt64, "ff", "0x%llx", 255},
        {tmInt32, "ff", "%x", 255},
        {tmInt64, "-12", "%lld", -12},
        {tmInt32, "-12", "%d", -12},
        // A letter counts 10 in either base.
        {tmInt64, "1a", "%lld", 20},
        {tmInt64, "12zz", "%lld", 12},
        {tmInt64, "", "%lld", 0},
        {tmInt64, "7", "%lld", 7},
        {tmInt64, "-", "%lld", 0},
        {tmInt64, "9223372036854775807", "%lld", 9223372036854775807.0},
        {tmInt64, "-9223372036854775808", "%lld", -9223372036854775808.0},
        // Beyond the range: nothing, not a wrapped sum.
        {tmInt64, "12345678901234567890", "%lld", 0},
        {tmInt64, "9223372036854775808", "%lld", 0},
        {tmInt32, "12abc", "%d", 12},
        {tmInt32, "abc", "%d", 0},
        {tmFloatingPoint, "2,5", "%lg", 2.5},
        {tmFloatingPoint, "-1.25e3", "%lg", -1250},
        {tmFloatingPoint, "", "%lg", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ToDouble(row.mode, row.text, row.format), row.value)
            << "mode " << row.mode << " \"" << row.text << "\" " << row.format;
}

TEST(DoubleSpinText, IntegerParserFlagsWhatDoesNotFitIn64Bits)
{
    const struct
    {
        const char* text;
        bool isHex;
        int result;
        long long value;
    } rows[] = {
        {"0xffffffffffffffff", false, 0, -1},
        {"7fffffffffffffff", true, 0, LLONG_MAX},
        {"1ffffffffffffffff", true, -1, 0},
        {"0x1ffffffffffffffff", false, -1, 0},
        {"99999999999999999999", false, -1, 0},
        {"-9223372036854775809", false, -1, 0},
        {"-9223372036854775808", false, 0, LLONG_MIN},
        {"00000000000000000000000042", false, 0, 42},
    };
    for (const auto& row : rows) {
        long long value = 99;
        EXPECT_EQ(toInteger<long long>(row.text, value, row.isHex), row.result) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
}

TEST(DoubleSpinText, NumberToTextWithTheModesFormatOrItsDefault)
{
    EXPECT_EQ(ToString(tmFloatingPoint, 1.23456, formatForDigits(2, 2)), "1.2");
    EXPECT_EQ(ToString(tmInt32, 255.9, "0x%08x"), "0x000000ff");
    EXPECT_EQ(ToString(tmInt64, -12.7, "%lld"), "-12");
    EXPECT_EQ(ToString(tmInt64, 255, "0x%lx"), "0xff");
    // Formats from a device that printf may not apply to the value: the mode's default.
    EXPECT_EQ(ToString(tmFloatingPoint, 2.5, "%s"), "2.5");
    EXPECT_EQ(ToString(tmInt32, 7, "%n%d"), "7");
    EXPECT_EQ(ToString(tmInt64, 7, "%d"), "7");
    EXPECT_EQ(ToString(tmInt32, 7, "%lf"), "7");
    EXPECT_EQ(ToString(tmFloatingPoint, 2.5, "%d"), "2.5");
    // Outside the integer's range: its end, not undefined behaviour.
    EXPECT_EQ(ToString(tmInt32, 1e300, "%d"), "2147483647");
    EXPECT_EQ(ToString(tmInt64, -1e300, "%lld"), "-9223372036854775808");
    EXPECT_EQ(ToString(tmInt32, std::nan(""), "%d"), "0");
}

TEST(DoubleSpinText, FormatsOfDigitsAndOfTheCaller)
{
    EXPECT_EQ(formatForDigits(3, 0), "%.3lf");
    EXPECT_EQ(formatForDigits(4, 1), "%.4le");
    EXPECT_EQ(formatForDigits(2, 2), "%.2lg");
    EXPECT_EQ(formatForDigits(-1, 2), "%lg");
    EXPECT_EQ(formatForDigits(2, 3), "");
    EXPECT_EQ(formatAfterSetFormat(tmFloatingPoint, "%.3lf", "%.1lf"), "%.1lf");
    // One that prints nothing keeps the old one; one printf may not apply gives the default before any trial.
    EXPECT_EQ(formatAfterSetFormat(tmFloatingPoint, "%.3lf", ""), "%.3lf");
    EXPECT_EQ(formatAfterSetFormat(tmFloatingPoint, "%.3lf", "%s"), "%lg");
    EXPECT_EQ(formatAfterSetFormat(tmInt32, "%x", "%99999d"), "%d");
    EXPECT_EQ(formatAfterSetFormat(tmInt64, "%lld", "%s%s%s"), "%lld");
}

TEST(DoubleSpinValue, SnappingGoesToTheNearestTickHalvesUp)
{
    EXPECT_EQ(snapToTicks(2.9, 0.5, 1.0), 2.5);
    EXPECT_EQ(snapToTicks(3.0, 0.5, 1.0), 3.5);
    EXPECT_EQ(snapToTicks(-0.6, 0.0, 0.5), -0.5);
    EXPECT_EQ(snapToTicks(2.9, 0.5, 0.0), 2.9);
    EXPECT_EQ(snapToTicks(DBL_MAX, -DBL_MAX, 1.0), DBL_MAX);
}

TEST(DoubleSpinValue, EventIntegerIsTheRoundedValueInTheIntRange)
{
    EXPECT_EQ(eventIntegerOf(9.5), 10);
    EXPECT_EQ(eventIntegerOf(-2.2), -1);
    EXPECT_EQ(eventIntegerOf(1e300), INT_MAX);
    EXPECT_EQ(eventIntegerOf(-1e300), INT_MIN);
    EXPECT_EQ(eventIntegerOf(std::nan("")), 0);
}

TEST(DoubleSpinAcceleration, MultiplierGrowsWithTheClickCounter)
{
    const struct
    {
        int clickCounter;
        double multiplier;
    } rows[] = {{0, 1},  {4, 1},  {5, 2},  {7, 2},   {8, 3},   {11, 4},  {13, 5},  {15, 6},
                {16, 7}, {18, 8}, {19, 9}, {20, 10}, {30, 25}, {40, 59}, {50, 134}};
    for (const auto& row : rows)
        EXPECT_EQ(accelerationMultiplier(row.clickCounter), row.multiplier) << row.clickCounter;
}

TEST(DoubleSpinAcceleration, FastClicksAccelerateSlowOnesNever)
{
    // 0.1 s apart: the first click starts the run, each further one steps by the multiplier of the clicks before.
    ClickAcceleration fast;
    int64_t nowUs = 5'000'000;
    std::vector<double> steps;
    for (int click = 0; click < 32; ++click, nowUs += 100'000)
        steps.push_back(fast.stepAt(nowUs, 0.5));
    EXPECT_EQ(steps[0], 0.5);
    for (int click = 1; click < 32; ++click)
        EXPECT_EQ(steps[click], 0.5 * accelerationMultiplier(click - 1)) << click;
    EXPECT_EQ(steps[5], 0.5);
    EXPECT_EQ(steps[6], 1.0);
    EXPECT_EQ(steps[31], 12.5);
    EXPECT_EQ(fast.clickCounter(), 31);

    // A pause ends the run; exactly 0.25 s still counts as fast.
    EXPECT_EQ(fast.stepAt(nowUs + 400'000, 0.5), 0.5);
    EXPECT_EQ(fast.clickCounter(), 0);
    EXPECT_EQ(fast.stepAt(nowUs + 650'000, 0.5), 0.5);
    EXPECT_EQ(fast.clickCounter(), 1);

    ClickAcceleration slow;
    for (int click = 0; click < 40; ++click) {
        EXPECT_EQ(slow.stepAt(click * 300'000, 2.0), 2.0) << click;
        EXPECT_EQ(slow.clickCounter(), 0);
    }
}

TEST(DoubleSpinSlider, LinearLogarithmicScaledOrNone)
{
    const SliderGeometry linear = sliderGeometryFor(0, 100, 1, true);
    EXPECT_TRUE(linear.exists);
    EXPECT_FALSE(linear.isLogarithmic) << "a first position below 1 cannot be logarithmic";
    EXPECT_EQ(linear.minimum, 0);
    EXPECT_EQ(linear.maximum, 100);
    EXPECT_EQ(sliderPositionOf(linear, 37.6, 0, 1), 37);
    EXPECT_EQ(sliderValueOf(linear, 37, 0, 1), 37);

    const SliderGeometry decades = sliderGeometryFor(1, 10000, 1, true);
    ASSERT_TRUE(decades.exists);
    EXPECT_TRUE(decades.isLogarithmic);
    EXPECT_DOUBLE_EQ(decades.logStep, 4.0 / 9999);
    // Each decade takes a quarter of the positions.
    const double quarter = 9999.0 / 4;
    for (int decade = 0; decade <= 4; ++decade) {
        const int position = sliderPositionOf(decades, std::pow(10.0, decade), 1, 1);
        EXPECT_NEAR(position, 1 + decade * quarter, 1.0) << decade;
        EXPECT_NEAR(std::log10(sliderValueOf(decades, position, 1, 1)), decade, 0.001) << decade;
    }
    EXPECT_FALSE(sliderGeometryFor(1, 10000, 1, false).isLogarithmic);

    // Wider than an int's positions: the scale grows by powers of 10.
    const SliderGeometry wide = sliderGeometryFor(0, 1e10, 1, false);
    ASSERT_TRUE(wide.exists);
    EXPECT_EQ(wide.scale, 10);
    EXPECT_EQ(wide.maximum, 1000000000);
    EXPECT_EQ(sliderGeometryFor(0, 1e12, 1, false).scale, 1000);
    const SliderGeometry int32Range = sliderGeometryFor(INT_MIN, INT_MAX, 1, false);
    EXPECT_EQ(int32Range.scale, 10);
    EXPECT_EQ(int32Range.minimum, -214748364);
    const SliderGeometry int64Range = sliderGeometryFor(-9223372036854775808.0, 9223372036854775807.0, 1, false);
    ASSERT_TRUE(int64Range.exists);
    EXPECT_LE(int64Range.maximum, INT_MAX);
    EXPECT_EQ(sliderPositionOf(int64Range, 9223372036854775807.0, -9223372036854775808.0, 1), int64Range.maximum);

    // None without finite positions apart from each other.
    EXPECT_FALSE(sliderGeometryFor(-DBL_MAX, DBL_MAX, 1, false).exists);
    EXPECT_FALSE(sliderGeometryFor(0, 10, 0, false).exists);
    EXPECT_FALSE(sliderGeometryFor(0, 10, std::nan(""), false).exists);
    EXPECT_FALSE(sliderGeometryFor(0, HUGE_VAL, 1, false).exists);
    EXPECT_FALSE(sliderGeometryFor(0, 0.5, 1, false).exists);
    EXPECT_FALSE(sliderGeometryFor(10, 0, 1, false).exists);
}

TEST(SpinEditorStep, FloatingPointStepFromTheRange)
{
    EXPECT_EQ(floatStepForRange(0, 1), 0.01);
    EXPECT_EQ(floatStepForRange(0, 100), 1);
    EXPECT_EQ(floatStepForRange(0, 5000), 5);
    EXPECT_EQ(floatStepForRange(0, 100000), 100);
    EXPECT_EQ(floatStepForRange(0, 200000), 1);
    EXPECT_EQ(floatStepForRange(-DBL_MAX, DBL_MAX), 1);
}

// The editor's setup from fixture properties of the simulated camera's setting.
class SpinEditorSetupTest : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_hList = fixtureList(camera());
    }
    HOBJ property(const std::string& name, int type, const char* pFormat = nullptr)
    {
        return tc::registerProp(tc::listOf(m_hList), name.c_str(), type, vexlortest::kReadWrite, tc::kAppendIndex,
                                pFormat);
    }

    HOBJ m_hList = 0;
};

TEST_F(SpinEditorSetupTest, LimitsStepAndModeFromTheProperty)
{
    const struct
    {
        const char* name;
        double maximum;
        double step;
    } floatRows[] = {{"Ratio", 1, 0.01}, {"Exposure", 5000, 5}, {"Delay", 200000, 1}};
    for (const auto& row : floatRows) {
        const HOBJ hProp = property(row.name, tc::kTypeDouble);
        tc::writeDouble(hProp, 0, tc::kLimitMinimum);
        tc::writeDouble(hProp, row.maximum, tc::kLimitMaximum);
        const SpinEditorSetup setup = spinEditorSetupFor(static_cast<int>(hProp));
        EXPECT_EQ(setup.mode, tmFloatingPoint) << row.name;
        EXPECT_EQ(setup.minimum, 0) << row.name;
        EXPECT_EQ(setup.maximum, row.maximum) << row.name;
        EXPECT_EQ(setup.step, row.step) << row.name;
        EXPECT_TRUE(setup.hasNumericType);
        EXPECT_FALSE(setup.isLogarithmic);
    }

    const HOBJ hBinning = property("Binning", tc::kTypeInt32, "0x%08x");
    tc::writeInt32(hBinning, 10, tc::kLimitMinimum);
    tc::writeInt32(hBinning, 20, tc::kLimitMaximum);
    tc::writeInt32(hBinning, 2, tc::kLimitStepWidth);
    const SpinEditorSetup binning = spinEditorSetupFor(static_cast<int>(hBinning));
    EXPECT_EQ(binning.mode, tmInt32);
    EXPECT_EQ(binning.minimum, 10);
    EXPECT_EQ(binning.maximum, 20);
    EXPECT_EQ(binning.step, 2);
    EXPECT_EQ(binning.format, "0x%08x");

    const HOBJ hStep = property("FloatStep", tc::kTypeDouble);
    tc::writeDouble(hStep, 0.25, tc::kLimitStepWidth);
    EXPECT_EQ(spinEditorSetupFor(static_cast<int>(hStep)).step, 0.25);

    const HOBJ hGain = property("Gain", tc::kTypeDouble);
    tc::setUIntParam(hGain, pidRepresentation, prtRepresentation, crLogarithmic);
    EXPECT_TRUE(spinEditorSetupFor(static_cast<int>(hGain)).isLogarithmic);
}

TEST_F(SpinEditorSetupTest, MissingLimitsAreTheTypesOwn)
{
    const struct
    {
        const char* name;
        int type;
        TMode mode;
        double minimum;
        double maximum;
    } rows[] = {
        {"Int", tc::kTypeInt32, tmInt32, -2147483648.0, 2147483647.0},
        {"Int64", tc::kTypeInt64, tmInt64, -9223372036854775808.0, 9223372036854775807.0},
        {"Double", tc::kTypeDouble, tmFloatingPoint, -1.7976931348623157e308, 1.7976931348623157e308},
    };
    for (const auto& row : rows) {
        const SpinEditorSetup setup = spinEditorSetupFor(static_cast<int>(property(row.name, row.type)));
        EXPECT_EQ(setup.mode, row.mode) << row.name;
        EXPECT_EQ(setup.minimum, row.minimum) << row.name;
        EXPECT_EQ(setup.maximum, row.maximum) << row.name;
        EXPECT_EQ(setup.step, 1) << row.name;
    }
}

TEST_F(SpinEditorSetupTest, NoComponentOrANonNumericOneGivesTheUnboundedFloatingPointControl)
{
    const HOBJ hName = property("Name", tc::kTypeString);
    const HOBJ hGone = property("Gone", tc::kTypeInt32);
    vexlortest::removeComponent(hGone);
    const struct
    {
        const char* what;
        int hObj;
        bool hasNumericType;
    } rows[] = {{"no handle", -1, true},
                {"removed", static_cast<int>(hGone), true},
                {"text", static_cast<int>(hName), false},
                {"list", static_cast<int>(m_hList), false}};
    for (const auto& row : rows) {
        const SpinEditorSetup setup = spinEditorSetupFor(row.hObj);
        EXPECT_EQ(setup.mode, tmFloatingPoint) << row.what;
        EXPECT_EQ(setup.minimum, -DBL_MAX) << row.what;
        EXPECT_EQ(setup.maximum, DBL_MAX) << row.what;
        EXPECT_EQ(setup.step, 1) << row.what;
        EXPECT_EQ(setup.format, "") << row.what;
        EXPECT_FALSE(setup.isLogarithmic) << row.what;
        EXPECT_EQ(setup.hasNumericType, row.hasNumericType) << row.what;
    }
}

} // namespace
