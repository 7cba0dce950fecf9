// The conversion table of CFltFormatConvert for the source BGR101010Packed_V2: three 10-bit fields per 32-bit word,
// unpacked into the B G R sample order of the 2-byte RGB formats.
#include "driverframework/CFltFormatConvert.h"

#include "driverframework/BufferInstallationScope.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::isHighBitDepthRGB;
using formatconvert::kRedBlueSwapOrder;

namespace {

// The sample positions of the red, green and blue fields in a B G R pixel.

} // namespace

void CFltFormatConvert::convertFromBGR101010Packed_V2(const Conversion& c)
{
    const TImageBufferPixelFormat d = c.destination;
    if (isHighBitDepthRGB(d)) {
        UnpackBGR101010Packed_V2(c.source, c.output, m_regionSize.width, m_regionSize.height, kRedBlueSwapOrder);
        Mono16ToMono16(c.output, regionSamples(3), m_regionSize.height, GetChannelBitDepth(d) - 10, d);
        return;
    }
    switch (d) {
    case ibpfMono8: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        UnpackBGR101010Packed_V2_ToRGB888(c.source, i1, m_regionSize.width, m_regionSize.height, kRedBlueSwapOrder);
        RGBPackedToMonoNoAlpha(i1, c.output, c.pDriver, kRedBlueSwapOrder);
        return;
    }
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2: {
        Scope scope;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfRGB101010Packed, scope);
        UnpackBGR101010Packed_V2(c.source, i2, m_regionSize.width, m_regionSize.height, kRedBlueSwapOrder);
        // The source's buffer, no longer needed as words, takes the 12-bit grey image; the frame releases it.
        c.source.Allocate(ibpfMono12, c.source.GetWidth(), c.source.GetHeight());
        RGBPackedToMonoNoAlpha(i2, c.source, c.pDriver, kRedBlueSwapOrder);
        Mono16ToMono16(c.source, m_regionSize.width, m_regionSize.height, 2, ibpfMono12);
        if (d == ibpfMono12Packed_V1) {
            PackToMono12Packed_V1(c.source, c.output, m_regionSize.width, m_regionSize.height);
        } else {
            PackToMono12Packed_V2(c.source, c.output, m_regionSize.width, m_regionSize.height);
        }
        return;
    }
    default: {
        Scope scope;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfRGB101010Packed, scope);
        UnpackBGR101010Packed_V2(c.source, i2, m_regionSize.width, m_regionSize.height, kRedBlueSwapOrder);
        handle2ByteRGB(c, i2);
        return;
    }
    }
}

} // namespace zv
