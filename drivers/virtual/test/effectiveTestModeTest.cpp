/*
 * Checks in one table how a pixel format and a Bayer parity turn into the test mode, the bit depth
 * and the raw flag. Each row becomes one call of GetEffectiveTestMode with a fixed camera test
 * mode and depth, and the result is compared as a whole. An empty optional is the answer for a
 * format that has no mode, which keeps it apart from mode 0, a valid result.
 */
#include "virelo/effectiveTestMode.h"

#include "driverframework/pixelFormats.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zv::test {
namespace {

// The camera's "TestMode" and "ChannelBitDepth" are 7 and 14 in every row; only Auto passes them on.
struct EffectiveModeCase
{
    const char* name;
    // A plain integer, so that rows can also hold codes without a named format, such as 19, 31 and
    // -2.
    int32_t pixelFormat;
    // Given in each row, also where the format takes no notice of it, such as the RGB and YUV
    // rows.
    int32_t bayerParity;
    std::optional<EffectiveTestMode> expected;
};

class GetEffectiveTestModeTable : public ::testing::TestWithParam<EffectiveModeCase>
{
};

TEST_P(GetEffectiveTestModeTable, FollowsPixelFormat)
{
    const EffectiveModeCase& testCase = GetParam();
    // No other row expects 7 and 14 together, so the Auto row passes only if both arguments are
    // handed through. Comparing optionals also fails when just one side is empty.
    EXPECT_EQ(GetEffectiveTestMode(testCase.pixelFormat, 7, 14, testCase.bayerParity), testCase.expected);
}

// A defined parity, so rows with a colour format or Raw use it to show that it does not turn their
// result into a Bayer mode.
constexpr int32_t kGreenRed = 0;
constexpr int32_t kUndefined = kBayerParityUndefined;

// For most mono formats the parity picks between two modes: Mono8 gives 10 with parity 0 and 3
// when it is undefined, Mono12Packed_V1 gives 25 or 24, and Mono12Packed_V2 gives 26 or 18.
// Parities 2 and 3 count as Bayer just like 0. Raw and Mono32 stay at mode 3 even with a defined
// parity, and Raw is the only row that expects the raw flag.
INSTANTIATE_TEST_SUITE_P(
    Formats, GetEffectiveTestModeTable,
    ::testing::Values(
        EffectiveModeCase{"AutoPassesTestModeAndDepth", ibpfAuto, kGreenRed, EffectiveTestMode{7, 14, false}},
        EffectiveModeCase{"RawIsMonoRampWithRawFlag", ibpfRaw, kGreenRed, EffectiveTestMode{3, 8, true}},
        EffectiveModeCase{"Mono8GreenRedIsBayer", ibpfMono8, kGreenRed, EffectiveTestMode{10, 8, false}},
        EffectiveModeCase{"Mono8UndefinedIsMono", ibpfMono8, kUndefined, EffectiveTestMode{3, 8, false}},
        EffectiveModeCase{"Mono10Bayer", ibpfMono10, 2, EffectiveTestMode{10, 10, false}},
        EffectiveModeCase{"Mono12Mono", ibpfMono12, kUndefined, EffectiveTestMode{3, 12, false}},
        EffectiveModeCase{"Mono14Bayer", ibpfMono14, 3, EffectiveTestMode{10, 14, false}},
        EffectiveModeCase{"Mono16Mono", ibpfMono16, kUndefined, EffectiveTestMode{3, 16, false}},
        EffectiveModeCase{"RGBx888Packed", ibpfRGBx888Packed, kGreenRed, EffectiveTestMode{0, 8, false}},
        EffectiveModeCase{"RGB888Packed", ibpfRGB888Packed, kGreenRed, EffectiveTestMode{1, 8, false}},
        EffectiveModeCase{"RGBx888Planar", ibpfRGBx888Planar, kGreenRed, EffectiveTestMode{2, 8, false}},
        EffectiveModeCase{"YUV422Packed", ibpfYUV422Packed, kGreenRed, EffectiveTestMode{4, 8, false}},
        EffectiveModeCase{"YUV422_10Packed", ibpfYUV422_10Packed, kGreenRed, EffectiveTestMode{4, 10, false}},
        EffectiveModeCase{"YUV422Planar", ibpfYUV422Planar, kGreenRed, EffectiveTestMode{5, 8, false}},
        EffectiveModeCase{"RGB101010Packed", ibpfRGB101010Packed, kGreenRed, EffectiveTestMode{6, 10, false}},
        EffectiveModeCase{"RGB121212Packed", ibpfRGB121212Packed, kGreenRed, EffectiveTestMode{7, 12, false}},
        EffectiveModeCase{"RGB141414Packed", ibpfRGB141414Packed, kGreenRed, EffectiveTestMode{8, 14, false}},
        EffectiveModeCase{"RGB161616Packed", ibpfRGB161616Packed, kGreenRed, EffectiveTestMode{9, 16, false}},
        EffectiveModeCase{"YUV422_UYVYPacked", ibpfYUV422_UYVYPacked, kGreenRed, EffectiveTestMode{14, 8, false}},
        EffectiveModeCase{"YUV422_UYVY_10Packed", ibpfYUV422_UYVY_10Packed, kGreenRed,
                          EffectiveTestMode{14, 10, false}},
        EffectiveModeCase{"Mono12Packed_V2Mono", ibpfMono12Packed_V2, kUndefined, EffectiveTestMode{18, 12, false}},
        EffectiveModeCase{"Mono12Packed_V2Bayer", ibpfMono12Packed_V2, kGreenRed, EffectiveTestMode{26, 12, false}},
        EffectiveModeCase{"BGR888Packed", ibpfBGR888Packed, kGreenRed, EffectiveTestMode{19, 8, false}},
        EffectiveModeCase{"BGR101010Packed_V2", ibpfBGR101010Packed_V2, kGreenRed, EffectiveTestMode{22, 10, false}},
        EffectiveModeCase{"YUV444_UYVPacked", ibpfYUV444_UYVPacked, kGreenRed, EffectiveTestMode{21, 8, false}},
        EffectiveModeCase{"YUV444_UYV_10Packed", ibpfYUV444_UYV_10Packed, kGreenRed, EffectiveTestMode{21, 10, false}},
        EffectiveModeCase{"YUV444Packed", ibpfYUV444Packed, kGreenRed, EffectiveTestMode{20, 8, false}},
        EffectiveModeCase{"YUV444_10Packed", ibpfYUV444_10Packed, kGreenRed, EffectiveTestMode{20, 10, false}},
        EffectiveModeCase{"Mono12Packed_V1Mono", ibpfMono12Packed_V1, kUndefined, EffectiveTestMode{24, 12, false}},
        EffectiveModeCase{"Mono12Packed_V1Bayer", ibpfMono12Packed_V1, kGreenRed, EffectiveTestMode{25, 12, false}},
        EffectiveModeCase{"YUV411_UYYVYY_Packed", ibpfYUV411_UYYVYY_Packed, kGreenRed, EffectiveTestMode{27, 8, false}},
        EffectiveModeCase{"RGB888Planar", ibpfRGB888Planar, kGreenRed, EffectiveTestMode{28, 8, false}},
        EffectiveModeCase{"Mono32NotOfferedButKnown", ibpfMono32, kGreenRed, EffectiveTestMode{3, 32, false}},
        EffectiveModeCase{"YUV444PlanarUnknown", ibpfYUV444Planar, kGreenRed, std::nullopt},
        EffectiveModeCase{"UnassignedCode19Unknown", 19, kGreenRed, std::nullopt},
        EffectiveModeCase{"BeyondLastFormatUnknown", 31, kGreenRed, std::nullopt},
        EffectiveModeCase{"BelowAutoUnknown", -2, kGreenRed, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
