/*
 * Decides from the pixel format, and for a buffer also from its layout, whether and how samples
 * can be read. The channel count doubles as the list of supported formats, since 0 makes
 * isAnalysableBuffer refuse the buffer.
 */
#include "imageSamples.h"

#include "displayConversion.h"

int analysedChannelCount(int pixelFormat)
{
    switch (pixelFormat) {
    case ibpfMono8:
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        return 1;
    case ibpfRGBx888Packed:
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfYUV422Planar:
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV411_UYYVYY_Packed:
        return 3;
    default:
        return 0;
    }
}

// ibpfYUV411_UYYVYY_Packed also falls to 0: its groups hold four pixels in six bytes, which is no
// whole number per pixel. A caller must therefore not use the result as a step without knowing the
// format.
int analysisBytesPerPixel(int pixelFormat)
{
    switch (pixelFormat) {
    case ibpfMono8:
        return 1;
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        return 2;
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
        return 3;
    case ibpfRGBx888Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        return 4;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
        return 6;
    default:
        return 0;
    }
}

bool isAnalysableBuffer(const ImageBuffer& buffer)
{
    const int channels = analysedChannelCount(buffer.pixelFormat);
    // planeRow indexes pChannels without a check of its own, so there must be a record for each
    // analysed channel.
    return channels > 0 && buffer.iChannelCount >= channels && hasDisplayableLayout(buffer);
}
