// Single pixels with known results of the colour conversions, including the limiting edges.
#include "falcrum/falcrum.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<Ipp8u>;

// Packed 4:2:2 is laid out Y0 U Y1 V, so the pair of blue pixels below expects 2, 138, 2, 125 with
// V last, while the planar forms put both lumas first.
enum class EConversion
{
    Gray,
    GrayAc4,
    RgbToYuv,
    RgbToYuv422Packed,
    RgbToYuv422Planar, // output Y0 Y1 U V
    RgbPlanesToYuv422, // input R0 R1 G0 G1 B0 B1, output Y0 Y1 U V
    Yuv422PackedToRgb,
    YuvToRgb
};

struct NumericCase
{
    const char* name;
    EConversion conversion;
    Bytes in;
    Bytes expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NumericCase; a failure then shows the case's name instead of the raw bytes of the object.
void PrintTo(const NumericCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs one conversion on in as a single row and returns the bytes written, cut to the length the
// pixel count implies. A status other than ippStsNoErr gives an empty vector, which equals none of
// the expected lists, so a rejected call fails the comparison without a separate check.
Bytes convert(EConversion conversion, const Bytes& in)
{
    const int step = 64;
    // The buffers bound the cases: in may hold at most 128 bytes and d0 at most 64 bytes of
    // output, so a conversion from three bytes to three takes up to 21 pixels.
    Ipp8u src[step * 2] = {};
    std::copy(in.begin(), in.end(), src);
    std::array<Ipp8u, step> d0{};
    std::array<Ipp8u, step> d1{};
    std::array<Ipp8u, step> d2{};
    Ipp8u* planes[3] = {d0.data(), d1.data(), d2.data()};
    int steps[3] = {step, step, step};
    const int pixels = static_cast<int>(in.size()) / 3;
    IppStatus st = ippStsNoErr;
    switch (conversion) {
    case EConversion::Gray:
        st = ippiRGBToGray_8u_C3C1R(src, step, d0.data(), step, {pixels, 1});
        return st ? Bytes{} : Bytes(d0.begin(), d0.begin() + pixels);
    case EConversion::GrayAc4:
        st = ippiRGBToGray_8u_AC4C1R(src, step, d0.data(), step, {static_cast<int>(in.size()) / 4, 1});
        return st ? Bytes{} : Bytes(d0.begin(), d0.begin() + static_cast<int>(in.size()) / 4);
    case EConversion::RgbToYuv:
        st = ippiRGBToYUV_8u_C3R(src, step, d0.data(), step, {pixels, 1});
        return st ? Bytes{} : Bytes(d0.begin(), d0.begin() + 3 * pixels);
    case EConversion::RgbToYuv422Packed:
        st = ippiRGBToYUV422_8u_C3C2R(src, step, d0.data(), step, {pixels, 1});
        return st ? Bytes{} : Bytes(d0.begin(), d0.begin() + 2 * pixels);
    case EConversion::RgbToYuv422Planar:
        // The width is fixed at 2, one chroma pair: the luma plane gets two bytes, the U and V
        // planes one each.
        st = ippiRGBToYUV422_8u_C3P3R(src, step, planes, steps, {2, 1});
        return st ? Bytes{} : Bytes{d0[0], d0[1], d1[0], d2[0]};
    case EConversion::RgbPlanesToYuv422: {
        // The planes lie back to back in the input, two bytes each: {0, 0, 0, 0, 25, 25} is R 0 0,
        // G 0 0, B 25 25, the same pixels as 0, 0, 25 twice in packed form.
        const Ipp8u* srcPlanes[3] = {src, src + 2, src + 4};
        st = ippiRGBToYUV422_8u_P3R(srcPlanes, step, planes, steps, {2, 1});
        return st ? Bytes{} : Bytes{d0[0], d0[1], d1[0], d2[0]};
    }
    case EConversion::Yuv422PackedToRgb:
        // Two bytes a pixel here, so four input bytes make two pixels and six bytes of output.
        st = ippiYUV422ToRGB_8u_C2C3R(src, step, d0.data(), step, {static_cast<int>(in.size()) / 2, 1});
        return st ? Bytes{} : Bytes(d0.begin(), d0.begin() + 3 * (static_cast<int>(in.size()) / 2));
    case EConversion::YuvToRgb:
        st = ippiYUVToRGB_8u_C3R(src, step, d0.data(), step, {pixels, 1});
        return st ? Bytes{} : Bytes(d0.begin(), d0.begin() + 3 * pixels);
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return {};
}

class ColourConversion : public ::testing::TestWithParam<NumericCase>
{
};

TEST_P(ColourConversion, GivesKnownResult)
{
    EXPECT_EQ(convert(GetParam().conversion, GetParam().in), GetParam().expected);
}

// Values worked out by hand from the double formulas.
INSTANTIATE_TEST_SUITE_P(
    Pixels, ColourConversion,
    ::testing::Values(
        // 0.299 + 0.587 + 0.114 in double falls just below 1: mid grey truncates to 127, white stays 255.
        NumericCase{"GrayTruncatesMidGreyTo127", EConversion::Gray, {128, 128, 128}, {127}},
        NumericCase{"GrayKeepsWhite", EConversion::Gray, {255, 255, 255}, {255}},
        NumericCase{
            "GrayWeighsChannelsInMemoryOrder", EConversion::Gray, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {76, 149, 29}},
        NumericCase{"GrayAc4IgnoresFourthByte", EConversion::GrayAc4, {128, 128, 128, 255, 0, 0, 0, 255}, {127, 0}},
        NumericCase{"RgbToYuvGrey", EConversion::RgbToYuv, {200, 200, 200}, {200, 128, 128}},
        // Cyan: V = 128 + trunc(-178.755 * 0.877) = -28 must be limited to 0, not wrap to 228.
        NumericCase{"RgbToYuvClampsNegativeVOfCyanToZero", EConversion::RgbToYuv, {0, 255, 255}, {178, 165, 0}},
        // Yellow: U = 128 + trunc(-225.93 * 0.492) = 17; red limits V at the top: 128 + 156 -> 255.
        NumericCase{
            "RgbToYuvYellowAndRed", EConversion::RgbToYuv, {255, 255, 0, 255, 0, 0}, {225, 17, 153, 76, 91, 255}},
        // Blue pixel pair: packed uses 0.247 and the untruncated Y (2.85): 128 + 0.247 * 44.3 = 138.9.
        NumericCase{
            "Yuv422PackedUsesFactor247", EConversion::RgbToYuv422Packed, {0, 0, 25, 0, 0, 25}, {2, 138, 2, 125}},
        // The planar forms use 0.246 and the truncated Y (2): 128 + 0.246 * 46 = 139.3.
        NumericCase{
            "Yuv422PlanarUsesFactor246", EConversion::RgbToYuv422Planar, {0, 0, 25, 0, 0, 25}, {2, 2, 139, 126}},
        NumericCase{
            "Yuv422FromPlanesUsesFactor246", EConversion::RgbPlanesToYuv422, {0, 0, 0, 0, 25, 25}, {2, 2, 139, 126}},
        NumericCase{
            "Yuv422PackedClampsChroma", EConversion::RgbToYuv422Packed, {0, 255, 255, 0, 255, 255}, {178, 165, 178, 0}},
        NumericCase{
            "Yuv422ToRgbNeutral", EConversion::Yuv422PackedToRgb, {128, 128, 200, 128}, {128, 128, 128, 200, 200, 200}},
        // Y 255 with U = V = 255: R and B limit at 255, G = 255 - 0.394 * 127 - 0.581 * 127 = 131.2.
        NumericCase{"Yuv422ToRgbLimitsHigh",
                    EConversion::Yuv422PackedToRgb,
                    {255, 255, 255, 255},
                    {255, 131, 255, 255, 131, 255}},
        // Y 0 with U = V = 0: R and B limit at 0, G = 0.394 * 128 + 0.581 * 128 = 124.8.
        NumericCase{"Yuv422ToRgbLimitsLow", EConversion::Yuv422PackedToRgb, {0, 0, 0, 0}, {0, 124, 0, 0, 124, 0}},
        NumericCase{"YuvToRgbPerPixel", EConversion::YuvToRgb, {100, 150, 90}, {56, 113, 144}}),
    [](const auto& info) { return std::string(info.param.name); });

// 4:2:2 stores chroma per pair, so the third pixel of a width of 3 has no complete pair: 77 and 99
// are its luma and one chroma byte, with no second. The call must still succeed and convert the
// first two pixels.
TEST(YUV422ToRGB, LeavesLastPixelOfOddWidthUnwritten)
{
    const Ipp8u src[6] = {128, 128, 128, 128, 77, 99};
    Ipp8u dst[9];
    // The fill differs from the 128 that the neutral pair yields, so a write to the last three
    // bytes would show.
    std::fill(std::begin(dst), std::end(dst), 0xEE);
    ASSERT_EQ(ippiYUV422ToRGB_8u_C2C3R(src, 6, dst, 9, {3, 1}), ippStsNoErr);
    EXPECT_EQ(Bytes(dst, dst + 6), Bytes(6, 128));
    EXPECT_EQ(Bytes(dst + 6, dst + 9), Bytes(3, 0xEE));
}

// Each call has one null argument, so that the status can be traced to that argument.
TEST(YUV422ToRGB, RejectsNullPlaneArrays)
{
    Ipp8u buffer[16] = {};
    int steps[3] = {4, 4, 4};
    Ipp8u* planes[3] = {buffer, buffer + 4, buffer + 8};
    // A separate array, because Ipp8u** does not convert to const Ipp8u** in C++.
    const Ipp8u* constPlanes[3] = {buffer, buffer + 4, buffer + 8};
    EXPECT_EQ(ippiYUV422ToRGB_8u_P3C3R(nullptr, steps, buffer, 4, {2, 1}), ippStsNullPtrErr);
    EXPECT_EQ(ippiYUV422ToRGB_8u_P3C3R(constPlanes, nullptr, buffer, 4, {2, 1}), ippStsNullPtrErr);
    EXPECT_EQ(ippiYUV422ToRGB_8u_P3R(constPlanes, steps, nullptr, 4, {2, 1}), ippStsNullPtrErr);
    EXPECT_EQ(ippiRGBToYUV422_8u_C3P3R(buffer, 8, planes, nullptr, {2, 1}), ippStsNullPtrErr);
    EXPECT_EQ(ippiYCbCr422_8u_C2P3R(buffer, 8, nullptr, steps, {2, 1}), ippStsNullPtrErr);
    EXPECT_EQ(ippiYCbCr422_8u_P3C2R(nullptr, steps, buffer, 8, {2, 1}), ippStsNullPtrErr);
    // The copies take one step for all planes, so here the plane array is the only array that can
    // be null.
    EXPECT_EQ(ippiCopy_8u_C3P3R(buffer, 8, nullptr, 4, {2, 1}), ippStsNullPtrErr);
    EXPECT_EQ(ippiCopy_8u_P4C4R(nullptr, 4, buffer, 8, {2, 1}), ippStsNullPtrErr);
}

} // namespace
