/*
 * Chooses the test picture and bit depth that match a requested pixel format. It is a single
 * switch without state, so equal arguments give equal results. The Bayer parity matters only for
 * some of the mono formats, where it decides between a grey and a Bayer pattern.
 */
#include "virelo/effectiveTestMode.h"

#include "driverframework/pixelFormats.h"

namespace zv {

// The arguments testMode and channelBitDepth count only for ibpfAuto; a fixed format overrides
// both. A format without a case gives nullopt, which the caller must test before using the result.
std::optional<EffectiveTestMode> GetEffectiveTestMode(int32_t pixelFormat, int32_t testMode, int32_t channelBitDepth,
                                                      int32_t bayerParity)
{
    const bool isMono = bayerParity == kBayerParityUndefined;
    const auto mode = [](int32_t effectiveMode, int32_t bitDepth) {
        return EffectiveTestMode{effectiveMode, bitDepth, false};
    };
    // Used for the unpacked mono formats from 8 to 16 bits: ibpfMono10 with a defined parity gives
    // the Bayer ramp at 10 bits, with an undefined parity the mono ramp at 10 bits.
    const int32_t monoOrBayer = isMono ? vtmMovingMonoRamp : vtmMovingBayerDataRamp;
    switch (pixelFormat) {
    case ibpfAuto:
        return mode(testMode, channelBitDepth);
    case ibpfRaw:
        // The one result whose last member is true; it is a mono ramp of 8 bits even when a Bayer
        // parity is defined.
        return EffectiveTestMode{vtmMovingMonoRamp, 8, true};
    case ibpfMono8:
        return mode(monoOrBayer, 8);
    case ibpfMono10:
        return mode(monoOrBayer, 10);
    case ibpfMono12:
        return mode(monoOrBayer, 12);
    case ibpfMono14:
        return mode(monoOrBayer, 14);
    case ibpfMono16:
        return mode(monoOrBayer, 16);
    case ibpfRGBx888Packed:
        return mode(vtmMovingRGBx888PackedImage, 8);
    case ibpfRGB888Packed:
        return mode(vtmMovingRGB888PackedImage, 8);
    case ibpfRGBx888Planar:
        return mode(vtmMovingRGBx888PlanarImage, 8);
    case ibpfYUV422Packed:
        return mode(vtmMovingYUV422PackedRamp, 8);
    case ibpfYUV422_10Packed:
        // Shares its mode with the 8-bit case above, so the bit depth alone tells the two apart.
        // The UYVY and YUV444 pairs below work the same way.
        return mode(vtmMovingYUV422PackedRamp, 10);
    case ibpfYUV422Planar:
        return mode(vtmMovingYUV422PlanarRamp, 8);
    case ibpfRGB101010Packed:
        return mode(vtmMovingRGB101010PackedImage, 10);
    case ibpfRGB121212Packed:
        return mode(vtmMovingRGB121212PackedImage, 12);
    case ibpfRGB141414Packed:
        return mode(vtmMovingRGB141414PackedImage, 14);
    case ibpfRGB161616Packed:
        return mode(vtmMovingRGB161616PackedImage, 16);
    case ibpfYUV422_UYVYPacked:
        return mode(vtmMovingYUV422_UYVYPackedRamp, 8);
    case ibpfYUV422_UYVY_10Packed:
        return mode(vtmMovingYUV422_UYVYPackedRamp, 10);
    case ibpfMono12Packed_V2:
        // The packed 12-bit formats have horizontal ramps of their own, so monoOrBayer does not
        // fit here, but the parity still picks the variant.
        return mode(isMono ? vtmHorizontalMono12Packed_V2Ramp : vtmHorizontalBayer12Packed_V2Ramp, 12);
    case ibpfBGR888Packed:
        return mode(vtmMovingBGR888PackedImage, 8);
    case ibpfBGR101010Packed_V2:
        return mode(vtmMovingBGRPacked_V2Ramp, 10);
    case ibpfYUV444_UYVPacked:
        return mode(vtmMovingYUV444_UYVPackedRamp, 8);
    case ibpfYUV444_UYV_10Packed:
        return mode(vtmMovingYUV444_UYVPackedRamp, 10);
    case ibpfYUV444Packed:
        return mode(vtmMovingYUV444PackedRamp, 8);
    case ibpfYUV444_10Packed:
        return mode(vtmMovingYUV444PackedRamp, 10);
    case ibpfMono12Packed_V1:
        return mode(isMono ? vtmHorizontalMono12Packed_V1Ramp : vtmHorizontalBayer12Packed_V1Ramp, 12);
    case ibpfYUV411_UYYVYY_Packed:
        return mode(vtmYUV411_UYYVYYPackedRamp, 8);
    case ibpfRGB888Planar:
        return mode(vtmMovingRGB888PlanarImage, 8);
    case ibpfMono32:
        // Takes the mono ramp directly, so a defined Bayer parity has no effect at 32 bits.
        return mode(vtmMovingMonoRamp, 32);
    default:
        return std::nullopt;
    }
}

} // namespace zv
