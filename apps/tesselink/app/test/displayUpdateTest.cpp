/*
 * Checks four helpers for showing and recording images by comparing their return values with fixed
 * expectations. The display choice runs as a value-parameterised test: a row of two maps, the
 * active set, the setting in use and a display count goes into targetDisplayIndex, and the index
 * that comes back is compared. The others are plain tests of the conversion flag per pixel format,
 * the path of a recorded image and the position of the pixel data status field. No test needs a
 * window or a device.
 */
#include "displayUpdate.h"

#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace displayUpdateTest {
namespace {

struct DisplayRouteCase
{
    const char* name;
    // Both maps lead to a display index: this one from a sequencer set, the next one from a
    // setting.
    std::map<int64_t, long> sequencerSets;
    std::map<int, unsigned long> settings;
    int64_t sequencerSetActive;
    int settingUsed;
    size_t displayCount;
    size_t expected;
};

class DisplayRoute : public ::testing::TestWithParam<DisplayRouteCase>
{
};

TEST_P(DisplayRoute, PicksTheDisplay)
{
    const DisplayRouteCase& c = GetParam();
    EXPECT_EQ(targetDisplayIndex(c.sequencerSets, c.settings, c.sequencerSetActive, c.settingUsed, c.displayCount),
              c.expected);
}

const std::map<int, unsigned long> kRouteSettings = {{0, 0}, {1, 1}, {2, 0}, {3, 3}};

// With an empty sequencer map the setting decides, and a setting that is not mapped, such as 7 or
// -1, gives display 0. In SequencerMapWins set 0 leads to display 1 and setting 1 to display 0, so
// the expected 1 can come from the sequencer map alone. In SequencerSetUnmapped set 4 has no
// entry, and the result is 0 although setting 5 leads to display 1: a filled sequencer map leaves
// no way back to the settings.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayRoute,
                         ::testing::Values(DisplayRouteCase{"FirstSetting", {}, kRouteSettings, 0, 0, 2, 0},
                                           DisplayRouteCase{"SecondSetting", {}, kRouteSettings, 0, 1, 2, 1},
                                           DisplayRouteCase{"ThirdSetting", {}, kRouteSettings, 0, 2, 2, 0},
                                           DisplayRouteCase{"IndexBeyondTheDisplays", {}, kRouteSettings, 0, 3, 2, 1},
                                           DisplayRouteCase{"UnmappedSetting", {}, kRouteSettings, 0, 7, 2, 0},
                                           DisplayRouteCase{"NoSetting", {}, kRouteSettings, 0, -1, 2, 0},
                                           // The setting would give display 1: the sequencer map wins without it.
                                           DisplayRouteCase{"SequencerMapWins", {{0, 1}}, {{1, 0}}, 0, 1, 2, 1},
                                           DisplayRouteCase{"SequencerSetUnmapped", {{0, 1}}, {{5, 1}}, 4, 5, 2, 0},
                                           DisplayRouteCase{
                                               "SequencerIndexBeyondTheDisplays", {{2, 3}}, {}, 2, -1, 2, 1},
                                           // A negative index must not reach the display list as a huge one.
                                           DisplayRouteCase{"NegativeSequencerIndex", {{2, -1}}, {}, 2, -1, 2, 1},
                                           DisplayRouteCase{"NoDisplay", {}, kRouteSettings, 0, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayConversion, NamesTheConvertedFormats)
{
    const std::set<int> kDirect = {ibpfRaw,          ibpfMono8,        ibpfRGBx888Packed,
                                   ibpfRGB888Packed, ibpfYUV444Planar, ibpfMono32};
    for (int format = ibpfRaw; format <= ibpfRGB888Planar; ++format) {
        // 19 lies in the range but names no format. It is not in kDirect, so the loop would expect
        // a conversion for it; the check after the loop expects none.
        if (format == 19)
            continue;
        EXPECT_EQ(isConvertedForDisplay(static_cast<TImageBufferPixelFormat>(format)), kDirect.count(format) == 0)
            << format;
    }
    EXPECT_FALSE(isConvertedForDisplay(static_cast<TImageBufferPixelFormat>(19)));
    EXPECT_FALSE(isConvertedForDisplay(ibpfAuto));
}

TEST(RecordingImagePath, NamesTheFileAfterTheFrameNumber)
{
    // The number is padded to 20 digits, one more than INT64_MAX needs, so names sort by frame
    // number. A folder that already ends with a slash gets no second one.
    EXPECT_EQ(recordingImagePath("/tmp/rec", 1234), "/tmp/rec/IMG00000000000000001234");
    EXPECT_EQ(recordingImagePath("/tmp/rec/", 0), "/tmp/rec/IMG00000000000000000000");
    EXPECT_EQ(recordingImagePath("/tmp/rec", INT64_MAX), "/tmp/rec/IMG09223372036854775807");
}

TEST(PixelDataStatusField, DependsOnTheFieldCount)
{
    // The result is the index of the last field, known for counts of 6 and 3 alone; other counts
    // give -1.
    EXPECT_EQ(pixelDataStatusField(6), 5);
    EXPECT_EQ(pixelDataStatusField(3), 2);
    for (int count : {0, 1, 2, 4, 5, 7})
        EXPECT_EQ(pixelDataStatusField(count), -1) << count;
}

} // namespace
} // namespace displayUpdateTest
