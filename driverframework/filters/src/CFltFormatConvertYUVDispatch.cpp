// The entries of CFltFormatConvert's conversion tables for the packed YUV sources in U Y V order.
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

void CFltFormatConvert::convertFromYUV422_UYVY_10Packed(const Conversion& c)
{
    const TImageBufferPixelFormat d = c.destination;
    // Pairs swapped in place, the format kept, unless the destination is packed YUV (the refused ones neither: the
    // input stays as it was).
    const bool isRefused = d == ibpfYUV444Planar || d == ibpfMono32;
    if ((!IsYUVFormat(d) || IsPlanarFormat(d)) && !isRefused) {
        flipPairs(c.source);
    }
    HandleYUV422_10PackedConversions(c);
}

} // namespace zv
