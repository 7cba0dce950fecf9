// What the quick setup wizard computes from values: slider laws, preset tables, look-up table and saturation rules.
#include "WizardQuickSetupRules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wizardQuickSetupRulesTest {
namespace {

// The position grows with the square root of exposure over maximum, scaled back to the maximum, so
// short exposures get more of the slider's travel. The inverse squares the fraction; a change to
// one direction must be matched in the other.
TEST(QuickSetupExposureSlider, SquareRootLawAndItsInverse)
{
    // 10000 / 1000000 is 0.01, its root is 0.1, and 0.1 of the maximum is 100000. At the maximum,
    // value and position coincide.
    EXPECT_EQ(quickSetupExposureToSliderValue(10000.0, 1000000.0), 100000);
    EXPECT_EQ(quickSetupExposureToSliderValue(1000000.0, 1000000.0), 1000000);
    // Half travel gives 0.5 squared, a quarter of the maximum. The line after it undoes the first
    // conversion above.
    EXPECT_DOUBLE_EQ(quickSetupExposureFromSliderValue(500000, 1000000), 250000.0);
    EXPECT_DOUBLE_EQ(quickSetupExposureFromSliderValue(100000, 1000000), 10000.0);
    // Without a range nothing is divided by zero.
    EXPECT_EQ(quickSetupExposureToSliderValue(10000.0, 0.0), 0);
    EXPECT_DOUBLE_EQ(quickSetupExposureFromSliderValue(5, 0), 0.0);
}

struct SliderPositionCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only characters that GoogleTest accepts there.
    const char* name;
    double value;
    int position;
};
class QuickSetupSliderPosition : public ::testing::TestWithParam<SliderPositionCase>
{
};

TEST_P(QuickSetupSliderPosition, HundredthsTowardZero)
{
    // Positions are hundredths with the rest cut off, not rounded: 12.345 becomes 1234.5 and then
    // 1234. The negative case tells truncation from floor, since -1.5 must become -1 and not -2.
    EXPECT_EQ(quickSetupSliderPosition(GetParam().value), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickSetupSliderPosition,
                         ::testing::Values(SliderPositionCase{"Gain", 12.345, 1234},
                                           SliderPositionCase{"SmallNegative", -0.015, -1},
                                           SliderPositionCase{"WhiteBalance", 150.0, 15000},
                                           SliderPositionCase{"Zero", 0.0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second argument is the highest index the slider has. An index equal to it maps to level 2
// whatever its size, so a two-step slider (0 and 1) still reaches the top level.
TEST(QuickSetupOptimizationLevel, TheMaximumIsTheHighestSpeed)
{
    EXPECT_EQ(quickSetupOptimizationLevel(0, 2), 0);
    EXPECT_EQ(quickSetupOptimizationLevel(1, 2), 1);
    EXPECT_EQ(quickSetupOptimizationLevel(2, 2), 2);
    // Same index as two lines above, but here 1 is the maximum, so the result is 2 instead of 1.
    EXPECT_EQ(quickSetupOptimizationLevel(1, 1), 2);
    EXPECT_STREQ(quickSetupLevelWord(0), "quality");
    // Levels 1 and 2 share one word, so the word alone can't be turned back into a level.
    EXPECT_STREQ(quickSetupLevelWord(1), "speed");
    EXPECT_STREQ(quickSetupLevelWord(2), "speed");
}

// For grey the level selects the format code; for colour the level is ignored and the code is 0 at
// levels 0 to 2.
TEST(QuickSetupDestinationPixelFormat, GreyByLevelColourAlwaysZero)
{
    EXPECT_EQ(quickSetupDestinationPixelFormat(false, 0), 7);
    EXPECT_EQ(quickSetupDestinationPixelFormat(false, 1), 6);
    EXPECT_EQ(quickSetupDestinationPixelFormat(false, 2), 2);
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(quickSetupDestinationPixelFormat(true, level), 0) << level;
}

struct LUTCandidateCase
{
    const char* name;
    const char* pixelFormat;
    // Expected candidate names in the order they must be returned; empty when the format name
    // holds no known depth.
    std::vector<std::string> mappings;
};
class QuickSetupLUTCandidates : public ::testing::TestWithParam<LUTCandidateCase>
{
};

// Candidates come from the depths found in the format's name. Comparing whole vectors checks order
// and count as well as content: "RGB888Packed" must give "8To8" once despite its three eights, and
// "Mono8Packed12" must give the 8-bit entry before the 12-bit one.
TEST_P(QuickSetupLUTCandidates, DepthsTheNameHoldsInOrder)
{
    std::vector<std::string> names;
    for (const QuickSetupLUTCandidate& candidate : quickSetupLUTCandidates(GetParam().pixelFormat))
        names.emplace_back(candidate.name);
    EXPECT_EQ(names, GetParam().mappings);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickSetupLUTCandidates,
                         ::testing::Values(LUTCandidateCase{"Mono12", "Mono12", {"12To12"}},
                                           LUTCandidateCase{"RGB888Packed", "RGB888Packed", {"8To8"}},
                                           LUTCandidateCase{"YUV422Packed", "YUV422Packed", {}},
                                           LUTCandidateCase{"Mono16", "Mono16", {"16To16"}},
                                           LUTCandidateCase{"TwoDepths", "Mono8Packed12", {"8To8", "12To12"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuickSetupSaturation, ReadBackAndHistoryText)
{
    // The element follows 0.299 + 0.701 * s, where s is saturation / 100. Reading back solves for
    // s: (1.0 - 0.299) / 0.701 * 100 is 100.
    EXPECT_DOUBLE_EQ(quickSetupSaturationFromTwistElement(1.0), 100.0);
    // An absolute tolerance is used because EXPECT_DOUBLE_EQ scales with the operands and would
    // leave almost no room for rounding around zero.
    EXPECT_NEAR(quickSetupSaturationFromTwistElement(0.299), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(quickSetupSaturationFromTwistElement(0.299 + 0.701 * 1.5), 150.0);
    // The text carries the factor, not the percentage, so 100 is written as 1 with no trailing
    // zeros. The second case keeps six digits, and the closing newline is part of the result.
    EXPECT_EQ(quickSetupSaturationText(100.0), "Method setSaturation() called with parameter 1\n");
    EXPECT_EQ(quickSetupSaturationText(33.33333333), "Method setSaturation() called with parameter 0.333333\n");
}

} // namespace
} // namespace wizardQuickSetupRulesTest

namespace wizardQuickSetupRulesControlsTest {
namespace {

// One row of the table: inputs plus a predicate over the resulting states. The predicate is a
// plain function pointer, so its lambda must not capture anything.
struct ControlStatesCase
{
    const char* name;
    QuickSetupControlInputs in;
    // Checks on the states.
    bool (*pCheck)(const QuickSetupControlStates&);
};
class QuickSetupControlStatesTable : public ::testing::TestWithParam<ControlStatesCase>
{
};

TEST_P(QuickSetupControlStatesTable, EnablesAndValues)
{
    // The predicate folds its conditions into one bool, so a failure identifies the case but not
    // the state that differed.
    EXPECT_TRUE(GetParam().pCheck(quickSetupControlStates(GetParam().in)));
}

// Baseline for the cases below: a colour device with a colour preset, automatic white balance,
// colour correction and gamma switched on. Each case alters only the inputs it is about, so
// changing a value here shifts the expectations of all of them.
QuickSetupControlInputs quickSetupColourDevice()
{
    QuickSetupControlInputs in;
    in.color = true;
    in.isColorDevice = true;
    in.hasGain = in.hasAGC = in.hasAEC = in.hasAWB = in.hasBlackLevel = in.hasDriverColorTwist = true;
    in.autoWhiteBalance = true;
    in.colorCorrection = true;
    in.gamma = true;
    return in;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuickSetupControlStatesTable,
    ::testing::Values(ControlStatesCase{"GreyPresetDisablesColourControls",
                                        [] {
                                            QuickSetupControlInputs in = quickSetupColourDevice();
                                            // Only the preset turns grey; the device stays a
                                            // colour one and the white balance and correction
                                            // requests stay on. The states must drop those
                                            // requests, while gamma, which isn't tied to colour,
                                            // keeps its value.
                                            in.color = false;
                                            return in;
                                        }(),
                                        [](const QuickSetupControlStates& s) {
                                            return !s.whiteBalanceEnabled && !s.whiteBalanceAutoEnabled &&
                                                   !s.whiteBalanceAutoValue && !s.ccmEnabled && !s.ccmValue &&
                                                   !s.saturationEnabled && s.gammaValue;
                                        }},
                      ControlStatesCase{"ColourPresetWithAutoWhiteBalance", quickSetupColourDevice(),
                                        [](const QuickSetupControlStates& s) {
                                            // Automatic mode locks the manual white balance
                                            // control but leaves its own switch enabled, so it can
                                            // be turned off again.
                                            return !s.whiteBalanceEnabled && s.whiteBalanceAutoEnabled &&
                                                   s.whiteBalanceAutoValue && s.ccmEnabled && s.ccmValue &&
                                                   s.saturationEnabled && s.presetColorHostEnabled &&
                                                   !s.presetColorCameraEnabled;
                                        }},
                      ControlStatesCase{"NoGainReleasesAndDisablesGain",
                                        [] {
                                            QuickSetupControlInputs in = quickSetupColourDevice();
                                            in.hasGain = false;
                                            // Automatic gain is requested and hasAGC is still true
                                            // from the baseline, so the missing gain alone must
                                            // both clear the value and disable the switch.
                                            in.autoGain = true;
                                            return in;
                                        }(),
                                        [](const QuickSetupControlStates& s) {
                                            return !s.gainAutoValue && !s.gainAutoEnabled && !s.gainEnabled;
                                        }},
                      ControlStatesCase{"AutoExposureDisablesThePair",
                                        [] {
                                            QuickSetupControlInputs in = quickSetupColourDevice();
                                            in.autoExposure = true;
                                            return in;
                                        }(),
                                        [](const QuickSetupControlStates& s) {
                                            return !s.exposureEnabled && s.exposureAutoEnabled && s.exposureAutoValue;
                                        }},
                      ControlStatesCase{"FrameRateMaximumDisablesThePair",
                                        [] {
                                            QuickSetupControlInputs in = quickSetupColourDevice();
                                            // The maximum mode needs the device to offer it as
                                            // well as the request for it, hence three flags. It
                                            // locks the manual frame rate, yet the label stays
                                            // enabled.
                                            in.hasFrameRateEnable = in.hasMaximumFrameRate = in.frameRateMaximum = true;
                                            return in;
                                        }(),
                                        [](const QuickSetupControlStates& s) {
                                            return !s.frameRateEnabled && s.frameRateMaximumEnabled &&
                                                   s.frameRateMaximumValue && s.frameRateLabelEnabled;
                                        }},
                      ControlStatesCase{"CameraPresetNeedsNativeColourCorrection",
                                        [] {
                                            QuickSetupControlInputs in = quickSetupColourDevice();
                                            in.hasNativeColorCorrection = true;
                                            // With the driver's twist gone and native correction
                                            // present, the two preset choices swap compared with
                                            // the colour preset case. The correction control is
                                            // disabled too, although colorCorrection is still
                                            // requested.
                                            in.hasDriverColorTwist = false;
                                            return in;
                                        }(),
                                        [](const QuickSetupControlStates& s) {
                                            return s.presetColorCameraEnabled && !s.presetColorHostEnabled &&
                                                   !s.ccmEnabled;
                                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuickSetupDeviceSpecificRules, FixedAnswers)
{
    // The two names differ only in their last letter, so that letter decides. An empty name counts
    // as not colour.
    EXPECT_TRUE(quickSetupIsColorProduct("CamC"));
    EXPECT_FALSE(quickSetupIsColorProduct("CamG"));
    EXPECT_FALSE(quickSetupIsColorProduct(""));
    // Each flag tells whether the number after it counts. The device's maximum of 10000000 is cut
    // to 200000, while its minimum of 10 is kept.
    const QuickSetupRange tenSeconds = quickSetupDeviceSpecificExposureRange(true, 10.0, true, 10000000.0);
    EXPECT_DOUBLE_EQ(tenSeconds.min, 10.0);
    EXPECT_DOUBLE_EQ(tenSeconds.max, 200000.0);
    // With neither limit known, the range falls back to 1 to 200000.
    const QuickSetupRange open = quickSetupDeviceSpecificExposureRange(false, 0.0, false, 0.0);
    EXPECT_DOUBLE_EQ(open.min, 1.0);
    EXPECT_DOUBLE_EQ(open.max, 200000.0);
    // A device maximum below the cap wins, so the upper end is the smaller of the two.
    EXPECT_DOUBLE_EQ(quickSetupDeviceSpecificExposureRange(true, 5.0, true, 150000.0).max, 150000.0);
    const std::vector<std::string> both = {"Mono8", "Mono10"};
    // Level 0 picks Mono10 even though Mono8 is listed first, so the level decides and not the
    // list order.
    EXPECT_EQ(quickSetupDeviceSpecificPixelFormat(both, 0), "Mono10");
    EXPECT_EQ(quickSetupDeviceSpecificPixelFormat(both, 1), "Mono8");
    EXPECT_EQ(quickSetupDeviceSpecificPixelFormat(both, 2), "Mono8");
    // Neither mono format is on offer, so the answer is "Auto" rather than an entry from the list.
    EXPECT_EQ(quickSetupDeviceSpecificPixelFormat({"RGB888Packed"}, 0), "Auto");
    // The list is unsorted on purpose of the check: levels 0 and 1 need the smallest clock, 27,
    // which isn't first, and level 2 needs the largest, 66.
    EXPECT_EQ(quickSetupPixelClock({40, 27, 66}, 0), 27);
    EXPECT_EQ(quickSetupPixelClock({40, 27, 66}, 1), 27);
    EXPECT_EQ(quickSetupPixelClock({40, 27, 66}, 2), 66);
    EXPECT_DOUBLE_EQ(quickSetupSpeedExposureLimit(100.0), 9500.0);
}

} // namespace
} // namespace wizardQuickSetupRulesControlsTest
