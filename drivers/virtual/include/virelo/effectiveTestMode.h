#pragma once

#include <cstdint>
#include <optional>

namespace zv {

// The test modes of the simulated camera: the values of "TestMode" and of the effective test mode.
enum TVirtualTestMode : int32_t
{
    vtmMovingRGBx888PackedImage = 0,
    vtmMovingRGB888PackedImage = 1,
    vtmMovingRGBx888PlanarImage = 2,
    vtmMovingMonoRamp = 3,
    vtmMovingYUV422PackedRamp = 4,
    vtmMovingYUV422PlanarRamp = 5,
    vtmMovingRGB101010PackedImage = 6,
    vtmMovingRGB121212PackedImage = 7,
    vtmMovingRGB141414PackedImage = 8,
    vtmMovingRGB161616PackedImage = 9,
    vtmMovingBayerDataRamp = 10,
    vtmBayerWhiteBalanceTestImage = 11,
    vtmImageDirectory = 12,
    vtmLeakyPixelTestImageMono8Bayer = 13,
    vtmMovingYUV422_UYVYPackedRamp = 14,
    vtmHorizontalMonoRamp = 15,
    vtmVerticalMonoRamp = 16,
    vtmMovingVerticalMonoRamp = 17,
    vtmHorizontalMono12Packed_V2Ramp = 18,
    vtmMovingBGR888PackedImage = 19,
    vtmMovingYUV444PackedRamp = 20,
    vtmMovingYUV444_UYVPackedRamp = 21,
    vtmMovingBGRPacked_V2Ramp = 22,
    vtmEmptyMonoBuffer = 23,
    vtmHorizontalMono12Packed_V1Ramp = 24,
    vtmHorizontalBayer12Packed_V1Ramp = 25,
    vtmHorizontalBayer12Packed_V2Ramp = 26,
    // Reached only through "PixelFormat" YUV411_UYYVYY_Packed: "TestMode" has no name for it.
    vtmYUV411_UYYVYYPackedRamp = 27,
    vtmMovingRGB888PlanarImage = 28,
    vtmHotAndColdPixelTestImageBayer = 29,
    vtmHotAndColdPixelTestImageRGB888Packed = 30
};

// "BayerMosaicParity" value that makes a mono format deliver mono data instead of a Bayer mosaic.
constexpr int32_t kBayerParityUndefined = -1;

// What a request of the simulated camera produces.
struct EffectiveTestMode
{
    int32_t testMode;
    int32_t channelBitDepth;
    // Set exactly for "PixelFormat" Raw.
    bool isRaw;

    bool operator==(const EffectiveTestMode&) const = default;
};

// The effective test mode for the camera's "PixelFormat" value pixelFormat: with Auto (-1) testMode and
// channelBitDepth themselves, otherwise the format's own mode and depth (bayerParity chooses mono or Bayer data for
// the mono formats). Empty for a value that names no format the table knows.
std::optional<EffectiveTestMode> GetEffectiveTestMode(int32_t pixelFormat, int32_t testMode, int32_t channelBitDepth,
                                                      int32_t bayerParity);

} // namespace zv
