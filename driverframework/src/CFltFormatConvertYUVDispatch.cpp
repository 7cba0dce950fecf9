// The entries of CFltFormatConvert's conversion tables for the 8-bit YUV 4:2:2 and 4:1:1 sources.
#include "driverframework/CFltFormatConvert.h"

namespace zv {

void CFltFormatConvert::convertFromYUV422_UYVYPacked(const Conversion& c)
{
    const TImageBufferPixelFormat d = c.destination;
    // These destinations read U Y0 V Y1 themselves; all others get the source flipped to Y0 U Y1 V first.
    // The refused ones too: their text names the source's own format, and the input stays as it was.
    const bool keepsOrder = d == ibpfYUV422_UYVY_10Packed || d == ibpfYUV444_UYVPacked ||
                            d == ibpfYUV444_UYV_10Packed || d == ibpfYUV444Packed || d == ibpfYUV444_10Packed ||
                            d == ibpfYUV444Planar || d == ibpfMono32;
    if (!keepsOrder) {
        flipPairs(c.source);
        c.source.SetPixelFormat(ibpfYUV422Packed);
    }
    HandleYUV422PackedConversions(c);
}

} // namespace zv
