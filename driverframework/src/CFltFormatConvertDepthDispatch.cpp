// The conversion table of CFltFormatConvert for the source BGR101010Packed_V2: three 10-bit fields per 32-bit word,
// unpacked into the B G R sample order of the 2-byte RGB formats.
#include "driverframework/CFltFormatConvert.h"

namespace zv {

namespace {

// The sample positions of the red, green and blue fields in a B G R pixel.
constexpr int kBGROrder[3] = {2, 1, 0};
// Pairs without a routine yet.
// TODO: refused until the 2-byte RGB handler and the 8-bit RGB to grey routine are wired.
constexpr int kLineNoConversion = 0;

bool isHighBitDepthRGBDestination(TImageBufferPixelFormat format)
{
    return format >= ibpfRGB101010Packed && format <= ibpfRGB161616Packed;
}

} // namespace

void CFltFormatConvert::convertFromBGR101010Packed_V2(const Conversion& c)
{
    const TImageBufferPixelFormat d = c.destination;
    if (isHighBitDepthRGBDestination(d)) {
        UnpackBGR101010Packed_V2(c.source, c.output, m_regionSize.width, m_regionSize.height, kBGROrder);
        Mono16ToMono16(c.output, regionSamples(3), m_regionSize.height, GetChannelBitDepth(d) - 10, d);
        return;
    }
    ThrowCannotConvert("DoExecute", kLineNoConversion, ibpfBGR101010Packed_V2, d);
}

} // namespace zv
