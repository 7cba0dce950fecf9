// What the AOI wizard decides without a window: its pages, the limits of its spin controls, its error list.
#include "aoiWizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using T = AOIWizardTypes;

// One row of the page table: the facts of a device and the exact page list they must lead to.
struct AOIWizardPagesCase
{
    // Becomes the last part of the test's name, so it must be unique within the suite and consist
    // of letters, digits and underscores.
    const char* name;
    AOIWizardDeviceFacts facts;
    // Compared as a whole vector, so a page that is missing, extra or in another position fails
    // the case.
    std::vector<T::TAOIControlType> pages;
};

// Sets the facts that every case needs; the capability flags keep the defaults of
// AOIWizardDeviceFacts until a caller changes them.
AOIWizardDeviceFacts aoiWizardFacts(bool isLayoutValid, int64_t layout, const std::string& family,
                                    const std::string& product = "Camera")
{
    AOIWizardDeviceFacts facts;
    facts.isInterfaceLayoutValid = isLayoutValid;
    facts.interfaceLayout = layout;
    facts.family = family;
    facts.product = product;
    return facts;
}

// Describes a device in interface layout 2, where the can...AutoContinuous flags decide about the
// automatic pages. With agc alone true, the expected list has the AGC page but neither AEC nor
// AWB.
AOIWizardDeviceFacts aoiWizardGenICamFacts(bool aec, bool agc, bool awb, bool bayer, bool scaler = false)
{
    AOIWizardDeviceFacts facts = aoiWizardFacts(true, 2, "trevant");
    facts.canExposureAutoContinuous = aec;
    facts.canGainAutoContinuous = agc;
    facts.canBalanceWhiteAutoContinuous = awb;
    facts.isBayerSensorWithBayerData = bayer;
    facts.hasScaler = scaler;
    return facts;
}

// Describes a device in interface layout 1 whose pages follow from the has...Control flags, the
// user mode and the product name. These are other fields than the GenICam helper sets, so the two
// helpers are not interchangeable.
AOIWizardDeviceFacts aoiWizardArdexFacts(bool aec, bool agc, bool userMode, const std::string& product)
{
    AOIWizardDeviceFacts facts = aoiWizardFacts(true, 1, "zvArdex", product);
    facts.hasAutoExposeControl = aec;
    facts.hasAutoGainControl = agc;
    facts.isAutoControlAoiModeUserWritable = userMode;
    return facts;
}

class SelectAOIWizardPages : public ::testing::TestWithParam<AOIWizardPagesCase>
{
};

TEST_P(SelectAOIWizardPages, GivesThePagesInIndexOrder)
{
    // The leading :: is needed: inside the test body the plain name means the fixture class, which
    // is called the same as the function under test.
    EXPECT_EQ(::SelectAOIWizardPages(GetParam().facts), GetParam().pages);
}

// The Ardex rows show that the automatic pages stand or fall together: without a writable user
// mode, or without auto exposure, AEC, AGC and AWB all disappear, even though auto gain is
// present. The three pages AOI, FFC calibration and FFC appear in every row.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectAOIWizardPages,
    ::testing::Values(
        AOIWizardPagesCase{
            "Virelo", aoiWizardFacts(false, 0, "virelo"), {T::aoictAOI, T::aoictFFCCalibration, T::aoictFFC}},
        AOIWizardPagesCase{"VireloWithAScaler",
                           [] {
                               // The lambda is called on the spot, because the helper has no
                               // parameter for the scaler flag and the row needs a finished value.
                               AOIWizardDeviceFacts facts = aoiWizardFacts(true, 1, "virelo");
                               facts.hasScaler = true;
                               return facts;
                           }(),
                           {T::aoictAOI, T::aoictFFCCalibration, T::aoictFFC, T::aoictScaler}},
        AOIWizardPagesCase{"GenICamWithEverything",
                           aoiWizardGenICamFacts(true, true, true, true),
                           {T::aoictAOI, T::aoictAEC, T::aoictAGC, T::aoictAWBCamera, T::aoictAWB,
                            T::aoictFFCCalibration, T::aoictFFC}},
        AOIWizardPagesCase{"GenICamGainOnly",
                           aoiWizardGenICamFacts(false, true, false, false),
                           {T::aoictAOI, T::aoictAGC, T::aoictFFCCalibration, T::aoictFFC}},
        AOIWizardPagesCase{"ArdexColour",
                           aoiWizardArdexFacts(true, true, true, "zvArdex-1013C"),
                           {T::aoictAOI, T::aoictAEC, T::aoictAGC, T::aoictAWB, T::aoictFFCCalibration, T::aoictFFC}},
        AOIWizardPagesCase{"ArdexWithoutUserAreaMode",
                           aoiWizardArdexFacts(true, true, false, "zvArdex-1013G"),
                           {T::aoictAOI, T::aoictFFCCalibration, T::aoictFFC}},
        AOIWizardPagesCase{"ArdexWithoutAutoExposure",
                           aoiWizardArdexFacts(false, true, true, "zvArdex-1013C"),
                           {T::aoictAOI, T::aoictFFCCalibration, T::aoictFFC}},
        // A family of neither kind in the device-specific layout takes the GenICam branch.
        AOIWizardPagesCase{"OtherFamilyDeviceSpecific",
                           [] {
                               AOIWizardDeviceFacts facts = aoiWizardFacts(true, 1, "Borwel");
                               facts.canExposureAutoContinuous = true;
                               return facts;
                           }(),
                           {T::aoictAOI, T::aoictAEC, T::aoictFFCCalibration, T::aoictFFC}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AOIWizardPageTitle, NamesEveryKind)
{
    // The position in this list is the numeric value of the page kind, so a new or moved
    // enumerator needs the same change here and in the loop's bound.
    const std::vector<wxString> titles = {
        "AOI",       "AEC AOI", "AGC AOI", "AWB AOI", "AWB AOI Host", "FFC AOI", "Flat Field Filter Calibration AOI",
        "Scaler AOI"};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(AOIWizardPageTitle(static_cast<T::TAOIControlType>(type)), titles[type]) << type;
    // The first value past the known kinds gives an empty title.
    EXPECT_EQ(AOIWizardPageTitle(static_cast<T::TAOIControlType>(8)), "");
}

TEST(HostAOIAreaRanges, WithoutStepsIncrementsAreOneAndTheLargestOffsetOneBelowTheSize)
{
    // With the first argument false the step counts as absent and 1 is used instead.
    const int64_t step = AOIWizardAreaStep(false, 0);
    ASSERT_EQ(step, 1);
    EXPECT_EQ(AOIWizardAreaStep(true, 0), 1) << "a step of 0 would stall the spin control";
    EXPECT_EQ(AOIWizardAreaStep(true, 4), 4);
    // The area is x 5, y 6, width 100, height 80 in a 640 x 480 image. The largest x is 640 - 1 =
    // 639, which leaves room for the minimum width of 1.
    const AOIWizardAreaRanges ranges = HostAOIAreaRanges({5, 6, 100, 80}, {step, step, step, step}, 640, 480);
    EXPECT_EQ(ranges.x.minimum, 0);
    EXPECT_EQ(ranges.x.maximum, 639);
    EXPECT_EQ(ranges.x.initial, 5);
    EXPECT_EQ(ranges.x.increment, 1);
    EXPECT_EQ(ranges.y.maximum, 479);
    EXPECT_EQ(ranges.width.minimum, 1);
    EXPECT_EQ(ranges.width.maximum, 640);
    EXPECT_EQ(ranges.width.initial, 100);
    EXPECT_EQ(ranges.height.minimum, 1);
    EXPECT_EQ(ranges.height.maximum, 480);
    EXPECT_EQ(ranges.height.initial, 80);
}

// Gives an automatic area in which just the width and its upper limit vary, the two values that
// decide between the area's own limits and those of the image format.
AOIWizardAutoAreaFacts aoiWizardAutoFacts(int64_t width, int64_t widthLimit)
{
    AOIWizardAutoAreaFacts facts;
    facts.value = {8, 4, width, 32};
    facts.maximum = {56, 40, widthLimit, 48};
    facts.step = {2, 2, 4, 4};
    // The largest size, 64 x 48, differs from the current image size, 60 x 40, so the tests can
    // tell which of the two a range was taken from.
    facts.widthMax = 64;
    facts.heightMax = 48;
    facts.imageWidth = 60;
    facts.imageHeight = 40;
    facts.imageWidthStep = 2;
    facts.imageHeightStep = 2;
    return facts;
}

TEST(AutoAOIAreaRanges, KeepsTheAreasOwnLimitsWhileTheyAreUsable)
{
    // A width limit of 64 equals widthMax and is still usable; the next test goes one beyond it.
    // The smallest width expected below is the area's step, 4.
    const AOIWizardAreaRanges ranges = AutoAOIAreaRanges(aoiWizardAutoFacts(16, 64));
    EXPECT_EQ(ranges.x.maximum, 56);
    EXPECT_EQ(ranges.x.increment, 2);
    EXPECT_EQ(ranges.width.minimum, 4);
    EXPECT_EQ(ranges.width.maximum, 64);
    EXPECT_EQ(ranges.width.initial, 16);
    EXPECT_EQ(ranges.height.maximum, 48);
}

TEST(AutoAOIAreaRanges, ZeroWidthOrALimitBeyondTheImageFallsBackToTheImageFormat)
{
    // Each set of facts breaks one condition: the first has a width of 0, the second a width limit
    // of 65 against a widthMax of 64. Both must give the same ranges.
    for (const AOIWizardAutoAreaFacts& facts : {aoiWizardAutoFacts(0, 64), aoiWizardAutoFacts(16, 65)}) {
        const AOIWizardAreaRanges ranges = AutoAOIAreaRanges(facts);
        // The largest offset is the largest size less one image step: 64 - 2 = 62, and 48 - 2 = 46
        // for y.
        EXPECT_EQ(ranges.x.maximum, 62);
        EXPECT_EQ(ranges.x.initial, 8) << "the offsets keep their values";
        EXPECT_EQ(ranges.x.increment, 2);
        EXPECT_EQ(ranges.y.maximum, 46);
        EXPECT_EQ(ranges.width.minimum, 2);
        EXPECT_EQ(ranges.width.maximum, 64);
        // The initial size is the current image size, not the largest one.
        EXPECT_EQ(ranges.width.initial, 60);
        EXPECT_EQ(ranges.height.maximum, 48);
        EXPECT_EQ(ranges.height.initial, 40);
    }
}

TEST(AOIWizardContains, NeedsBothCornersInside)
{
    const AOIWizardRect sensor{0, 0, 640, 480};
    EXPECT_TRUE(AOIWizardContains(sensor, {0, 0, 640, 480}));
    // The right edge is 10 + 630 = 640, which just fits; with x at 11 it is 641 and the rectangle
    // is outside.
    EXPECT_TRUE(AOIWizardContains(sensor, {10, 10, 630, 470}));
    EXPECT_FALSE(AOIWizardContains(sensor, {11, 10, 630, 470}));
    EXPECT_FALSE(AOIWizardContains(sensor, {0, 1, 640, 480}));
    EXPECT_FALSE(AOIWizardContains(sensor, {-1, 0, 10, 10}));
}

TEST(AOIWizardSpinControlId, GivesTheSameIdsOnEveryPage)
{
    for (int64_t page = 0; page < 8; ++page) {
        // The result is the given id plus 6013, whatever the page: 6007 + 6013 = 12020.
        EXPECT_EQ(AOIWizardSpinControlId(page, 6007), 12020) << page;
        EXPECT_EQ(AOIWizardSpinControlId(page, 6010), 12023) << page;
        EXPECT_EQ(AOIWizardSpinControlId(page, 6012), 12025) << page;
    }
}

TEST(AOIWizardAlignToStep, RoundsTowardZeroAndLeavesValuesWithoutAStep)
{
    // 13 is 3 * 4 + 1, so the remainder 1 is dropped.
    EXPECT_EQ(AOIWizardAlignToStep(13, 4), 12);
    EXPECT_EQ(AOIWizardAlignToStep(12, 4), 12);
    // A step of -1 or 0 means there is nothing to align to; 0 in particular must not reach a
    // division.
    EXPECT_EQ(AOIWizardAlignToStep(13, -1), 13);
    EXPECT_EQ(AOIWizardAlignToStep(13, 0), 13);
}

TEST(AOIWizardErrorList, KeepsEachEntryOnceWithTheNewestLast)
{
    AOIWizardErrorList errors;
    EXPECT_FALSE(errors.HasCriticalError());
    // The first number is the page index, the second the kind of entry; kind 0 is critical, kind 1
    // is not.
    errors.Add({0, 0});
    errors.Add({2, 0});
    // Adding a listed entry again moves it to the end: the order goes from page 0, page 2 to page
    // 2, page 0, and the size stays 2.
    errors.Add({0, 0});
    ASSERT_EQ(errors.Entries().size(), 2u);
    EXPECT_EQ(errors.Entries().back().pageIndex, 0);
    EXPECT_TRUE(errors.HasCriticalError());
    errors.Remove({0, 0});
    EXPECT_TRUE(errors.HasCriticalError()) << "page 2 is still listed";
    // Removing an entry that is not listed changes nothing.
    errors.Remove({5, 0});
    errors.Remove({2, 0});
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_FALSE(errors.HasCriticalError());
    // Another kind of entry is no critical error.
    errors.Add({1, 1});
    EXPECT_FALSE(errors.HasCriticalError());
}

} // namespace
