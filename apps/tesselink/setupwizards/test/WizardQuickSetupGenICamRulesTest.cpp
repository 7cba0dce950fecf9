// What the quick setup wizard computes for GenICam devices: gain split, formats, clocks, ranges, link rates and the
// saturation matrix.
#include "WizardQuickSetupGenICamRules.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wizardQuickSetupGenICamRulesTest {
namespace {

// Feeds plain numbers, strings and lists to free functions and compares what they return, so no
// device, driver or window is opened. Where a function has many cases, a struct holds the inputs
// beside the expected results, and a TEST_P body computes the result for its row. The remaining
// tests pass literals directly. A missing answer comes in two forms, an empty string for a pixel
// format and an empty optional elsewhere, and both are checked. The tests share constant data but
// no mutable state, so they can run in any order.
struct SplitCase
{
    const char* name;
    double value;
    // True when the value needs no clamping. Both bounds count as inside, as the rows for 0.0 and
    // 24.0 show.
    bool inside;
    double analog;
    double digital;
};
class QuickSetupGenICamSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(QuickSetupGenICamSplit, AnalogClampedDigitalTheRest)
{
    const SplitCase& c = GetParam();
    // The analog range is fixed at 0 to 24 for all rows. The digital part is the value minus the
    // clamped analog part, so the two add up to the request: 30 gives 24 + 6, and -4 gives 0 + -4.
    const QuickSetupUnifiedSplit split = quickSetupSplitUnified(c.value, 0.0, 24.0);
    EXPECT_EQ(split.inside, c.inside);
    EXPECT_DOUBLE_EQ(split.analog, c.analog);
    EXPECT_DOUBLE_EQ(split.digital, c.digital);
}

// The last argument turns the row's name into the test's suffix. GoogleTest accepts only unique
// names of letters, digits and underscores there, so a new row's name must not contain spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(Cases, QuickSetupGenICamSplit,
                         ::testing::Values(SplitCase{"Above", 30.0, false, 24.0, 6.0},
                                           SplitCase{"UpperBound", 24.0, true, 24.0, 0.0},
                                           SplitCase{"LowerBound", 0.0, true, 0.0, 0.0},
                                           SplitCase{"Inside", 12.5, true, 12.5, 0.0},
                                           SplitCase{"Below", -4.0, false, 0.0, -4.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuickSetupGenICamAnalogMinimum, ZeroSixOrTheDevicesOwn)
{
    // The results agree with clamping the device's minimum to -6 to 0: -10 is raised to -6, 2 is
    // lowered to 0, and -3 lies between and passes unchanged.
    EXPECT_DOUBLE_EQ(quickSetupAnalogMinimum(-10.0), -6.0);
    EXPECT_DOUBLE_EQ(quickSetupAnalogMinimum(2.0), 0.0);
    EXPECT_DOUBLE_EQ(quickSetupAnalogMinimum(0.0), 0.0);
    EXPECT_DOUBLE_EQ(quickSetupAnalogMinimum(-3.0), -3.0);
    EXPECT_DOUBLE_EQ(quickSetupAnalogMinimum(-6.0), -6.0);
}

struct FormatCase
{
    const char* name;
    // The formats a device offers, in its own order. The order matters when no filter is given,
    // because the first usable Bayer entry then decides the pattern.
    std::vector<std::string> dictionary;
    bool gray;
    bool onCamera;
    // Has three meanings: a name such as "BayerRG" fixes the pattern, "None" rules out a colour
    // format, and nullopt leaves the pattern to the dictionary.
    std::optional<std::string> filter;
    // 0 asks for best quality, 1 for the balanced middle and 2 for speed.
    int level;
    std::string chosen;
};
class QuickSetupGenICamFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(QuickSetupGenICamFormat, FirstOfferedCandidateOfTheLevel)
{
    const FormatCase& c = GetParam();
    // Gray is tried first and may come back empty. The colour search then takes over: a list of
    // BayerRG10 and BayerRG8 holds no Mono entry, so a gray request at level 1 ends with
    // BayerRG10.
    std::string chosen = c.gray ? quickSetupGenICamGrayFormat(c.dictionary, c.level) : std::string();
    if (!c.gray || chosen.empty())
        chosen = quickSetupGenICamColorFormat(c.dictionary, c.onCamera, c.filter, c.level);
    EXPECT_EQ(chosen, c.chosen);
}

// Has no 10 bit entry, so level 1 must step down to BayerRG8 and not up to BayerRG12p.
const std::vector<std::string> kBayer12And8 = {"Mono8", "BayerRG12p", "BayerRG8"};
// In the pattern row BayerGB10 is the first Bayer entry, so GB is searched and BayerRG10 is passed
// over. "Bayer" alone carries no pattern letters and must be skipped without ending the search.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickSetupGenICamFormat,
    ::testing::Values(
        FormatCase{"BalancedSkipsTwelveBit", kBayer12And8, false, false, std::string("BayerRG"), 1, "BayerRG8"},
        FormatCase{"BestTakesTwelveBitPacked", kBayer12And8, false, false, std::string("BayerRG"), 0, "BayerRG12p"},
        FormatCase{"SpeedTakesEightBit", kBayer12And8, false, false, std::string("BayerRG"), 2, "BayerRG8"},
        FormatCase{"PatternOfFirstBayerEntry",
                   {"Mono8", "BayerGB10", "BayerRG10", "BayerRG8", "BayerGB8"},
                   false,
                   false,
                   std::nullopt,
                   1,
                   "BayerGB10"},
        FormatCase{"ShortEntriesAreSkipped", {"Bayer", "BayerBG8"}, false, false, std::nullopt, 2, "BayerBG8"},
        FormatCase{"FilterNoneFindsNothing", kBayer12And8, false, false, std::string("None"), 0, ""},
        FormatCase{
            "GrayWithoutMonoFallsToColour", {"BayerRG10", "BayerRG8"}, true, false, std::nullopt, 1, "BayerRG10"},
        FormatCase{"GrayBestQuality", {"Mono8", "Mono10", "Mono12"}, true, false, std::nullopt, 0, "Mono12"},
        FormatCase{"GrayBalanced", {"Mono8", "Mono10", "Mono12"}, true, false, std::nullopt, 1, "Mono10"},
        FormatCase{"CameraColourBest", {"BayerRG8", "RGB8", "RGB10"}, false, true, std::nullopt, 0, "RGB10"},
        FormatCase{"CameraColourSpeed", {"BayerRG8", "RGB8", "RGB10"}, false, true, std::nullopt, 2, "RGB8"},
        FormatCase{"CameraColourNone", {"BayerRG8"}, false, true, std::nullopt, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuickSetupGenICamCapabilities, ColourFormatAndTwelveBit)
{
    EXPECT_TRUE(quickSetupHasColorFormat({"Mono8", "BayerRG8"}, std::nullopt));
    EXPECT_FALSE(quickSetupHasColorFormat({"Mono8"}, std::string("None")));
    // A named filter is enough for colour, even when the dictionary lists just a Mono format.
    // Without a filter the dictionary decides.
    EXPECT_TRUE(quickSetupHasColorFormat({"Mono12p"}, std::string("BayerRG")));
    EXPECT_FALSE(quickSetupHasColorFormat({"Mono8"}, std::nullopt));
    EXPECT_TRUE(quickSetupSupports12Bit("IMX250", {"Mono8", "Mono12"}));
    // The same formats as in the line before, so the sensor name alone turns the answer to false.
    EXPECT_FALSE(quickSetupSupports12Bit("MT9V034", {"Mono8", "Mono12"}));
    EXPECT_FALSE(quickSetupSupports12Bit("IMX250", {"Mono8", "Mono10"}));
    EXPECT_FALSE(quickSetupSupports12Bit("IMX250", {}));
}

TEST(QuickSetupGenICamPixelClock, SecondLowestForMT9LowestElseHighestForSpeed)
{
    // Unsorted, so that a pick by position would fail. By value the order is 27, 40, 66: the
    // second lowest is 40 and the lowest is 27.
    const std::vector<int64_t> clocks = {40, 27, 66};
    EXPECT_EQ(quickSetupGenICamPixelClock(clocks, 1, "MT9V034"), 40);
    EXPECT_EQ(quickSetupGenICamPixelClock(clocks, 0, "MT9V034"), 40);
    EXPECT_EQ(quickSetupGenICamPixelClock(clocks, 1, "IMX250"), 27);
    EXPECT_EQ(quickSetupGenICamPixelClock(clocks, 2, "MT9V034"), 66);
    EXPECT_EQ(quickSetupGenICamPixelClock(clocks, 2, "IMX250"), 66);
}

TEST(QuickSetupGenICamRanges, ExposureAndFrameRate)
{
    // The first member of each pair tells whether the device has the limit. A present maximum of
    // 1000000 is capped at 200000, while 150000 is below the cap and stays. Missing limits give 1
    // to 200000, so the 0.0 beside false is not taken as a limit.
    const QuickSetupSpan capped = quickSetupGenICamExposureRange({true, 10.0}, {true, 1000000.0});
    EXPECT_DOUBLE_EQ(capped.min, 10.0);
    EXPECT_DOUBLE_EQ(capped.max, 200000.0);
    const QuickSetupSpan open = quickSetupGenICamExposureRange({false, 0.0}, {false, 0.0});
    EXPECT_DOUBLE_EQ(open.min, 1.0);
    EXPECT_DOUBLE_EQ(open.max, 200000.0);
    EXPECT_DOUBLE_EQ(quickSetupGenICamExposureRange({true, 10.0}, {true, 150000.0}).max, 150000.0);

    // A minimum the device reports is raised to at least 5, so 1 becomes 5 and 8 stays. With no
    // minimum reported the result is 2, not 5.
    EXPECT_DOUBLE_EQ(quickSetupGenICamFrameRateRange({true, 1.0}, {true, 120.0}).min, 5.0);
    EXPECT_DOUBLE_EQ(quickSetupGenICamFrameRateRange({true, 8.0}, {true, 120.0}).min, 8.0);
    EXPECT_DOUBLE_EQ(quickSetupGenICamFrameRateRange({false, 0.0}, {true, 120.0}).min, 2.0);
    EXPECT_DOUBLE_EQ(quickSetupGenICamFrameRateRange({false, 0.0}, {false, 0.0}).max, 500.0);
    EXPECT_DOUBLE_EQ(quickSetupGenICamFrameRateRange({false, 0.0}, {true, 120.0}).max, 120.0);

    EXPECT_DOUBLE_EQ(quickSetupFrameRateWithin(0.5, 1.0, 120.0), 1.0);
    EXPECT_DOUBLE_EQ(quickSetupFrameRateWithin(500.0, 1.0, 120.0), 120.0);
    EXPECT_DOUBLE_EQ(quickSetupFrameRateWithin(30.0, 1.0, 120.0), 30.0);
}

TEST(QuickSetupGenICamFirmware, ResultingFrameRateFromTheNextVersionOn)
{
    EXPECT_FALSE(quickSetupUsesResultingFrameRate(17177631));
    EXPECT_TRUE(quickSetupUsesResultingFrameRate(17177632));
}

struct LinkCase
{
    const char* name;
    // When false, the link has no type to go by and the rule falls back to the link speed with
    // factor 1.
    bool hasType;
    std::string type;
    // Decides the source for GigE: the stream channel bandwidth with it, the link speed without
    // it. The factor is 0.8 in both rows.
    bool hasControl;
    QuickSetupBandwidthSource source;
    double factor;
};
class QuickSetupGenICamLink : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(QuickSetupGenICamLink, SourceAndFactorByTransportType)
{
    const LinkCase& c = GetParam();
    const QuickSetupBandwidthRule rule = quickSetupBandwidthRule(c.hasType, c.type, c.hasControl);
    EXPECT_EQ(rule.source, c.source);
    EXPECT_DOUBLE_EQ(rule.factor, c.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuickSetupGenICamLink,
    ::testing::Values(
        LinkCase{"NoType", false, "", false, QuickSetupBandwidthSource::linkSpeed, 1.0},
        LinkCase{"USB3", true, "USB3Vision", true, QuickSetupBandwidthSource::linkSpeed, 0.5},
        LinkCase{"GigE", true, "GigEVision", true, QuickSetupBandwidthSource::streamChannelBandwidth, 0.8},
        LinkCase{"GigEWithoutControl", true, "GigEVision", false, QuickSetupBandwidthSource::linkSpeed, 0.8},
        LinkCase{"PCI", true, "PCI", false, QuickSetupBandwidthSource::linkSpeed, 1.0},
        LinkCase{"Other", true, "CoaXPress", false, QuickSetupBandwidthSource::none, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuickSetupGenICamLinkFrameRate, BandwidthOverPayload)
{
    // Factor times bandwidth over payload: 0.5 * 400e6 / 4e6 is 50. A bandwidth of 0 still gives a
    // value, 0.0, whereas a payload of 0 gives none.
    EXPECT_DOUBLE_EQ(*quickSetupLinkFrameRate(0.5, 400e6, 4e6), 50.0);
    EXPECT_DOUBLE_EQ(*quickSetupLinkFrameRate(0.8, 125000.0 * 1000.0, 4e6), 25.0);
    EXPECT_DOUBLE_EQ(*quickSetupLinkFrameRate(1.0, 0.0, 4e6), 0.0);
    // A payload the device reports as 0 divides nothing.
    EXPECT_FALSE(quickSetupLinkFrameRate(1.0, 400e6, 0.0).has_value());
}

TEST(QuickSetupGenICamSaturation, NeutralKeepsTheFactorsZeroGivesLumaRows)
{
    // The fourth column holds 7, 8 and 9, which must not reach the result.
    const std::vector<std::vector<double>> device = {
        {1.5, -0.3, -0.2, 7.0}, {-0.1, 1.4, -0.3, 8.0}, {0.0, -0.5, 1.5, 9.0}};
    const std::optional<QuickSetupMatrix3> neutral = quickSetupSaturatedMatrix(device, 1.0);
    ASSERT_TRUE(neutral.has_value());
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            EXPECT_NEAR((*neutral)[i][j], device[i][j], 1e-12) << i << j;
    // With the identity as device matrix the product is the saturation matrix itself. At 0 its
    // three rows are the same weights, which sum to 1, so red, green and blue come out equal.
    const std::vector<std::vector<double>> identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const std::optional<QuickSetupMatrix3> grey = quickSetupSaturatedMatrix(identity, 0.0);
    ASSERT_TRUE(grey.has_value());
    for (const auto& row : *grey) {
        EXPECT_NEAR(row[0], 0.299, 1e-12);
        EXPECT_NEAR(row[1], 0.587, 1e-12);
        EXPECT_NEAR(row[2], 0.114, 1e-12);
    }
}

TEST(QuickSetupGenICamSaturation, TheProductIsThreeByThreeWhateverTheRowLength)
{
    // Rows of five values: the product still takes three columns and three terms.
    const std::vector<std::vector<double>> wide = {{1, 0, 0, 5, 5}, {0, 1, 0, 5, 5}, {0, 0, 1, 5, 5}};
    // The left 3 by 3 block is the identity, so the result must equal the plain saturation matrix.
    // Any of the fives taking part would shift it.
    const std::optional<QuickSetupMatrix3> result = quickSetupSaturatedMatrix(wide, 0.5);
    ASSERT_TRUE(result.has_value());
    const QuickSetupMatrix3 expected = quickSetupSaturationMatrix(0.5);
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            EXPECT_NEAR((*result)[i][j], expected[i][j], 1e-12);
    // A short row, a missing row and an empty matrix each give no result instead of a partly
    // filled one.
    EXPECT_FALSE(quickSetupSaturatedMatrix({{1, 0, 0}, {0, 1}, {0, 0, 1}}, 1.0).has_value());
    EXPECT_FALSE(quickSetupSaturatedMatrix({{1, 0, 0}, {0, 1, 0}}, 1.0).has_value());
    EXPECT_FALSE(quickSetupSaturatedMatrix({}, 1.0).has_value());
    EXPECT_EQ(quickSetupColorTransformationCell(2, 1), "Gain21");
}

TEST(QuickSetupGenICamPolarization, ReinterpreterModesAndParities)
{
    EXPECT_EQ(quickSetupPolarizationReinterpreterMode("Mono8"), 0x10001);
    EXPECT_EQ(quickSetupPolarizationReinterpreterMode("Mono10p"), 0x60006);
    EXPECT_EQ(quickSetupPolarizationReinterpreterMode("Mono12p"), 0x70007);
    EXPECT_EQ(quickSetupPolarizationReinterpreterMode("Mono14"), 0x80008);
    EXPECT_EQ(quickSetupPolarizationReinterpreterMode("Mono16"), 0x20002);
    // The name must match exactly: "Mono8p" begins with "Mono8" and still has no mode.
    EXPECT_EQ(quickSetupPolarizationReinterpreterMode("Mono8p"), std::nullopt);
    EXPECT_EQ(quickSetupBayerParity("BayerRG"), 1);
    EXPECT_EQ(quickSetupBayerParity("BayerGB"), 3);
    EXPECT_EQ(quickSetupBayerParity("BayerGR"), 0);
    EXPECT_EQ(quickSetupBayerParity("BayerBG"), 2);
    // Absence needs the empty optional, because 0 is already the parity of BayerGR.
    EXPECT_EQ(quickSetupBayerParity("None"), std::nullopt);
}

} // namespace
} // namespace wizardQuickSetupGenICamRulesTest
