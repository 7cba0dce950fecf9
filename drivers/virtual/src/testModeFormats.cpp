/*
 * Maps a test mode and a bit depth to the pixel format of the image, and tells which modes draw
 * the built-in picture. GetTestModeFormat decides by the mode first; the depth matters in the four
 * packed YUV cases that ask IsHighTestBitDepth, and in the default case, which hands over to
 * GetMonoFormatForBitDepth. Nothing here keeps state, so the functions can be called in any order.
 */
#include "testModeFormats.h"

#include "virelo/effectiveTestMode.h"

namespace zv {

bool IsHighTestBitDepth(int32_t bitDepth)
{
    // 32 is not in this list although GetMonoFormatForBitDepth knows it: at depth 32 a mono mode
    // gets ibpfMono32, while vtmMovingYUV422PackedRamp gets ibpfYUV422Packed.
    return bitDepth == 10 || bitDepth == 12 || bitDepth == 14 || bitDepth == 16;
}

TImageBufferPixelFormat GetMonoFormatForBitDepth(int32_t bitDepth)
{
    switch (bitDepth) {
    case 10:
        return ibpfMono10;
    case 12:
        return ibpfMono12;
    case 14:
        return ibpfMono14;
    case 16:
        return ibpfMono16;
    case 32:
        return ibpfMono32;
    default:
        return ibpfMono8;
    }
}

bool IsMovingPictureMode(int32_t testMode)
{
    // vtmHotAndColdPixelTestImageRGB888Packed is not listed although it shares ibpfRGB888Packed
    // with a mode that is, so the format alone does not tell a picture mode.
    switch (testMode) {
    case vtmMovingRGBx888PackedImage:
    case vtmMovingRGB888PackedImage:
    case vtmMovingRGBx888PlanarImage:
    case vtmMovingRGB101010PackedImage:
    case vtmMovingRGB121212PackedImage:
    case vtmMovingRGB141414PackedImage:
    case vtmMovingRGB161616PackedImage:
    case vtmMovingBGR888PackedImage:
    case vtmMovingBGRPacked_V2Ramp:
    case vtmMovingRGB888PlanarImage:
        return true;
    default:
        return false;
    }
}

TImageBufferPixelFormat GetTestModeFormat(int32_t testMode, int32_t bitDepth)
{
    const bool isHigh = IsHighTestBitDepth(bitDepth);
    switch (testMode) {
    case vtmMovingRGBx888PackedImage:
        return ibpfRGBx888Packed;
    case vtmMovingRGB888PackedImage:
    case vtmHotAndColdPixelTestImageRGB888Packed:
        return ibpfRGB888Packed;
    case vtmMovingRGBx888PlanarImage:
        return ibpfRGBx888Planar;
    case vtmMovingYUV422PackedRamp:
        return isHigh ? ibpfYUV422_10Packed : ibpfYUV422Packed;
    case vtmMovingYUV422PlanarRamp:
        // The depth is ignored: DrawYUV422PlanarRampBand draws this layout in 8-bit samples.
        return ibpfYUV422Planar;
    case vtmMovingRGB101010PackedImage:
        return ibpfRGB101010Packed;
    case vtmMovingRGB121212PackedImage:
        return ibpfRGB121212Packed;
    case vtmMovingRGB141414PackedImage:
        return ibpfRGB141414Packed;
    case vtmMovingRGB161616PackedImage:
        return ibpfRGB161616Packed;
    case vtmLeakyPixelTestImageMono8Bayer:
        return ibpfMono8;
    case vtmMovingYUV422_UYVYPackedRamp:
        return isHigh ? ibpfYUV422_UYVY_10Packed : ibpfYUV422_UYVYPacked;
    case vtmHorizontalMono12Packed_V2Ramp:
    case vtmHorizontalBayer12Packed_V2Ramp:
        return ibpfMono12Packed_V2;
    case vtmMovingBGR888PackedImage:
        return ibpfBGR888Packed;
    case vtmMovingYUV444PackedRamp:
        return isHigh ? ibpfYUV444_10Packed : ibpfYUV444Packed;
    case vtmMovingYUV444_UYVPackedRamp:
        return isHigh ? ibpfYUV444_UYV_10Packed : ibpfYUV444_UYVPacked;
    case vtmMovingBGRPacked_V2Ramp:
        return ibpfBGR101010Packed_V2;
    case vtmHorizontalMono12Packed_V1Ramp:
    case vtmHorizontalBayer12Packed_V1Ramp:
        return ibpfMono12Packed_V1;
    case vtmYUV411_UYYVYYPackedRamp:
        return ibpfYUV411_UYYVYY_Packed;
    case vtmMovingRGB888PlanarImage:
        return ibpfRGB888Planar;
    // Unknown modes end here as well and do not fail: depth 12 gives ibpfMono12, depth 9 gives
    // ibpfMono8.
    default:
        return GetMonoFormatForBitDepth(bitDepth);
    }
}

} // namespace zv
