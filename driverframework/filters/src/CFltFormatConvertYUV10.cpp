// Conversions of CFltFormatConvert from 10-bit YUV 4:2:2 (16-bit samples, Y0 U Y1 V or U Y0 V Y1 per pixel pair).
// Most destinations go through the 8-bit routines after a reduction to 8 bits; 16-bit RGB has its own arithmetic.
#include "driverframework/CFltFormatConvert.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "driverframework/BufferInstallationScope.h"
#include "driverframework/imageProcessingErrors.h"
#include "formatConvertHelpers.h"
#include "yuvFormatConvertHelpers.h"

namespace zv {

using formatconvert::boundedRegion;
using formatconvert::forEachRow;
using formatconvert::isHighBitDepthRGB;
using formatconvert::isWideMono;
using formatconvert::kRedBlueSwapOrder;
using formatconvert::kUYVOrder;
using formatconvert::kYUV444Order;
using formatconvert::PairPositions;
using formatconvert::pairPositions;
using formatconvert::requireData;
using formatconvert::rowOf;

namespace {

// Refusals of HandleYUV422_10PackedConversions.
constexpr int kLineYUV422_10ToYUV444Planar = 2632;
constexpr int kLineYUV422_10ToMono32 = 2638;

// The chroma terms of one U, V pair, each truncated toward zero before Y is added.
struct ChromaTerms
{
    int32_t r;
    int32_t g;
    int32_t b;
};

ChromaTerms chromaTerms(uint16_t u, uint16_t v, int32_t offset)
{
    const double uc = static_cast<double>(int32_t{u} - offset);
    const double vc = static_cast<double>(int32_t{v} - offset);
    return ChromaTerms{static_cast<int32_t>(std::trunc(1.14 * vc)),
                       static_cast<int32_t>(std::trunc(std::fma(0.394, uc, 0.581 * vc))),
                       static_cast<int32_t>(std::trunc(2.032 * uc))};
}

uint16_t clampSample(int32_t value, int32_t maximum)
{
    return static_cast<uint16_t>(value > maximum ? maximum : (value < 1 ? 0 : value));
}

// B, G, R of one pixel.
void writeBGR(uint16_t* pOut, uint16_t y, const ChromaTerms& t, int32_t maximum)
{
    pOut[0] = clampSample(y + t.b, maximum);
    pOut[1] = clampSample(y - t.g, maximum);
    pOut[2] = clampSample(y + t.r, maximum);
}

} // namespace

void CFltFormatConvert::YUV422PackedToRGBPacked(const CImageLayout2D& source, CImageLayout2D& destination, bool isYUYV)
{
    const auto data = requireData("YUV422PackedToRGBPacked", source, destination);
    const auto region = boundedRegion(m_regionSize, source, destination);
    if (region.width < 2) {
        return;
    }
    const int bits = source.GetChannelBitDepth(0);
    if (static_cast<uint16_t>(bits - 1) > 16) {
        throw std::invalid_argument("shift value too large for this data type");
    }
    const int32_t offset = 1 << (bits - 1);
    const int32_t maximum = static_cast<int32_t>((uint32_t{1} << bits) - 1);
    const PairPositions at = pairPositions(isYUYV);
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const int32_t pairs = region.width / 2;
    const bool isOdd = region.width % 2 != 0;
    const uint8_t* const pSource = data.pSource;
    uint8_t* const pDestination = data.pDestination;
    forEachRow(region, [=](int32_t y) {
        const auto* const s = reinterpret_cast<const uint16_t*>(rowOf(pSource, sourcePitch, y));
        auto* const d = reinterpret_cast<uint16_t*>(rowOf(pDestination, destinationPitch, y));
        for (int32_t p = 0; p < pairs; ++p) {
            const uint16_t* const pair = s + 4 * p;
            const ChromaTerms t = chromaTerms(pair[at.u], pair[at.v], offset);
            writeBGR(d + 6 * p, pair[at.y0], t, maximum);
            writeBGR(d + 6 * p + 3, pair[at.y1], t, maximum);
        }
        if (isOdd) {
            // The unpaired last pixel: its own Y and U, the V of the pair before it.
            const uint16_t* const last = s + 4 * pairs;
            const ChromaTerms t = chromaTerms(last[at.u], s[4 * (pairs - 1) + at.v], offset);
            writeBGR(d + 6 * pairs, last[at.y0], t, maximum);
        }
    });
}

void CFltFormatConvert::YUV422PackedToYUV444Packed16(const CImageLayout2D& source, CImageLayout2D& destination,
                                                     bool isYUYV, const int order[3])
{
    formatconvert::expandYUV422ToYUV444<uint16_t>("YUV422PackedToYUV444Packed", source, destination, m_regionSize,
                                                  isYUYV, order);
}

void CFltFormatConvert::HandleYUV422_10PackedConversions(const Conversion& c)
{
    const TImageBufferPixelFormat source = c.source.GetPixelFormat();
    const TImageBufferPixelFormat d = c.destination;
    const bool isYUYVSource = source == ibpfYUV422_10Packed;
    const int bits = c.source.GetChannelBitDepth(0);
    // The source shifted right in place to 8 bits and narrowed into I1 (YUV422Packed), in the source's order.
    const auto reduce = [&](Scope& scope) -> CImageLayout2D& {
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfYUV422Packed, scope);
        Mono16ToMono8(c.source, i1, regionSamples(2), m_regionSize.height, bits - 8);
        return i1;
    };
    if (isWideMono(d)) {
        YUV422PackedToMono(c.source, c.output);
        if (GetChannelBitDepth(d) != bits) {
            Mono16ToMono16(c.output, m_regionSize.width, m_regionSize.height, GetChannelBitDepth(d) - bits, d);
        }
        return;
    }
    if (isHighBitDepthRGB(d)) {
        YUV422PackedToRGBPacked(c.source, c.output, true);
        if (GetChannelBitDepth(d) != bits) {
            Mono16ToMono16(c.output, regionSamples(3), m_regionSize.height, GetChannelBitDepth(d) - bits, d);
        }
        return;
    }
    switch (d) {
    case ibpfMono8: {
        Scope scope;
        YUV422PackedToMono(reduce(scope), c.output);
        return;
    }
    case ibpfRGBx888Packed:
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar: {
        Scope scope1;
        CImageLayout2D& i1 = reduce(scope1);
        Scope scope2;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfRGB888Packed, scope2);
        YUV422PackedToRGB888Packed(i1, i2);
        if (d == ibpfRGBx888Packed) {
            RGB888PackedToRGBx888Packed(i2, c.output);
        } else {
            RGB888PackedToRGBx888Planar(i2, c.output);
        }
        return;
    }
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        Mono16ToMono8(c.source, c.output, regionSamples(2), m_regionSize.height, bits - 8);
        if ((d == ibpfYUV422Packed) != isYUYVSource) {
            flipPairs(c.output);
        }
        return;
    case ibpfRGB888Packed: {
        Scope scope;
        YUV422PackedToRGB888Packed(reduce(scope), c.output);
        return;
    }
    case ibpfBGR888Packed: {
        Scope scope;
        YUV422PackedToBGR888Packed(reduce(scope), c.output);
        return;
    }
    case ibpfYUV444Planar:
        ThrowCannotConvert("HandleYUV422_10PackedConversions", kLineYUV422_10ToYUV444Planar, source, d);
    case ibpfMono32:
        ThrowCannotConvert("HandleYUV422_10PackedConversions", kLineYUV422_10ToMono32, source, d);
    case ibpfYUV422Planar: {
        Scope scope;
        YUV422PackedToYUV422Planar(reduce(scope), c.output);
        return;
    }
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfMono10, scope);
        YUV422PackedToMono(c.source, i1);
        Mono16ToMono16(i1, m_regionSize.width, m_regionSize.height, 12 - bits, ibpfMono12);
        if (d == ibpfMono12Packed_V1) {
            PackToMono12Packed_V1(i1, c.output, m_regionSize.width, m_regionSize.height);
        } else {
            PackToMono12Packed_V2(i1, c.output, m_regionSize.width, m_regionSize.height);
        }
        return;
    }
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        if ((d == ibpfYUV422_10Packed) != isYUYVSource) {
            flipPairs(c.source);
        }
        return;
    case ibpfBGR101010Packed_V2: {
        if (bits != 10) {
            Mono16ToMono16(c.source, regionSamples(2), m_regionSize.height, 10 - bits, ibpfYUV422_10Packed);
        }
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB101010Packed, scope);
        YUV422PackedToRGBPacked(c.source, i1, true);
        PackToBGR101010Packed_V2(i1, c.output, m_regionSize.width, m_regionSize.height, kRedBlueSwapOrder, 3);
        return;
    }
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444Packed: {
        Scope scope;
        YUV422PackedToYUV444Packed(reduce(scope), c.output, isYUYVSource,
                                   d == ibpfYUV444Packed ? kYUV444Order : kUYVOrder);
        return;
    }
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed:
        YUV422PackedToYUV444Packed16(c.source, c.output, isYUYVSource,
                                     d == ibpfYUV444_10Packed ? kYUV444Order : kUYVOrder);
        return;
    case ibpfYUV411_UYYVYY_Packed: {
        Scope scope;
        YUV422PackedToYUV411_UYYVYY_Packed(reduce(scope), c.output, isYUYVSource);
        return;
    }
    default:
        return;
    }
}

} // namespace zv
