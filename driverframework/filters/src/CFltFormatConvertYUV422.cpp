// Conversions of CFltFormatConvert from 8-bit YUV 4:2:2, packed (Y0 U Y1 V or U Y0 V Y1 per pixel pair) and planar
// (a Y plane of width samples, U and V planes of width / 2 samples). The colour arithmetic is the primitives'.
#include "driverframework/CFltFormatConvert.h"

#include <array>
#include <cstdint>
#include <functional>

#include "base/textHelpers.h"
#include "driverframework/BufferInstallationScope.h"
#include "driverframework/imageProcessingErrors.h"
#include "formatConvertHelpers.h"
#include "yuvFormatConvertHelpers.h"

namespace zv {

using formatconvert::boundedRegion;
using formatconvert::checkStatus;
using formatconvert::dataOf;
using formatconvert::forEachRow;
using formatconvert::isHighBitDepthRGB;
using formatconvert::isWideMono;
using formatconvert::kNeutralChroma;
using formatconvert::kRedBlueSwapOrder;
using formatconvert::kUYVOrder;
using formatconvert::kYUV444Order;
using formatconvert::PairPositions;
using formatconvert::pairPositions;
using formatconvert::planeOf;
using formatconvert::requireData;
using formatconvert::roiOf;
using formatconvert::rowOf;
using formatconvert::stepOf;
using formatconvert::yuv422PlanesOf;

namespace {

// Refusals of HandleYUV422PackedConversions.
constexpr int kLineYUV422ToYUV444Planar = 2210;
constexpr int kLineYUV422ToMono32 = 2216;

// The chroma entry that serves pixel x of a planar 4:2:2 row of width pixels: its pair's, for the unpaired last
// pixel of an odd width the pair's before it; -1 when the row has no chroma at all (width 1).
int32_t planarChromaIndex(int32_t x, int32_t width)
{
    // At width 5 there are 2 pairs: pixels 0 to 3 use entries 0, 0, 1, 1, and pixel 4, whose own
    // entry would be 2, falls back to 1. Width 1 has 0 pairs and gives -1, so callers test the
    // sign before indexing.
    const int32_t pairs = width / 2;
    return x / 2 < pairs ? x / 2 : pairs - 1;
}

// The pairs of one row, Y0 U Y1 V (YUYV) or U Y0 V Y1.
template <bool isYUYV, typename Sample>
void interleaveRow(const uint8_t* __restrict pY, const uint8_t* __restrict pU, const uint8_t* __restrict pV,
                   Sample* __restrict pOut, int32_t pairs)
{
    // The byte order is a template argument, so these are compile-time constants and the loop has
    // no branch on it. The __restrict pointers promise that the output overlaps none of the
    // planes.
    constexpr int lumaAt = isYUYV ? 0 : 1;
    constexpr int chromaAt = isYUYV ? 1 : 0;
    // Pair p fills output samples 4p to 4p + 3 from Y samples 2p and 2p + 1 and entry p of U and
    // V. Samples are stored without scaling, also when Sample is 16 bits wide. An unpaired last
    // pixel is left to the caller.
    for (int32_t p = 0; p < pairs; ++p) {
        pOut[4 * p + lumaAt] = pY[2 * p];
        pOut[4 * p + chromaAt] = pU[p];
        pOut[4 * p + 2 + lumaAt] = pY[2 * p + 1];
        pOut[4 * p + 2 + chromaAt] = pV[p];
    }
}

// The inverse of interleaveRow for the same isYUYV, limited to 8-bit samples. It handles whole
// pairs, and the caller stores the Y of an unpaired last pixel.
template <bool isYUYV>
void splitRow(const uint8_t* __restrict s, uint8_t* __restrict pY, uint8_t* __restrict pU, uint8_t* __restrict pV,
              int32_t pairs)
{
    constexpr int y0At = isYUYV ? 0 : 1;
    constexpr int chromaAt = isYUYV ? 1 : 0;
    for (int32_t p = 0; p < pairs; ++p) {
        pY[2 * p] = s[4 * p + y0At];
        pU[p] = s[4 * p + chromaAt];
        pY[2 * p + 1] = s[4 * p + 2 + y0At];
        pV[p] = s[4 * p + 2 + chromaAt];
    }
}

// Runs interleaveRow over the region and completes odd widths. destinationPitch counts bytes even
// when Sample is uint16_t, so the row address is computed on a byte pointer and cast back
// afterwards.
template <typename Sample>
void interleavePlanar(const CImageLayout2D& source, Sample* pDestination, uint64_t destinationPitch,
                      const CFltFormatConvert::RegionSize& region, bool isYUYV)
{
    const uint8_t* const pY = planeOf(source, 0);
    const uint8_t* const pU = planeOf(source, 1);
    const uint8_t* const pV = planeOf(source, 2);
    const uint64_t yPitch = source.GetLinePitch(0);
    const uint64_t uPitch = source.GetLinePitch(1);
    const uint64_t vPitch = source.GetLinePitch(2);
    const int32_t width = region.width;
    const int32_t pairs = width / 2;
    const uint32_t lumaAt = isYUYV ? 0 : 1;
    const uint32_t chromaAt = isYUYV ? 1 : 0;
    forEachRow(region, [=](int32_t y) {
        const uint8_t* const pYRow = rowOf(pY, yPitch, y);
        const uint8_t* const pURow = rowOf(pU, uPitch, y);
        const uint8_t* const pVRow = rowOf(pV, vPitch, y);
        Sample* const pOut =
            reinterpret_cast<Sample*>(rowOf(reinterpret_cast<uint8_t*>(pDestination), destinationPitch, y));
        // The run-time flag is turned into the template argument once per row, outside the pixel
        // loop.
        if (isYUYV) {
            interleaveRow<true>(pYRow, pURow, pVRow, pOut, pairs);
        } else {
            interleaveRow<false>(pYRow, pURow, pVRow, pOut, pairs);
        }
        // The last pixel of an odd width gets its Y and a U, but no V. At width 5 in YUYV order,
        // sample 8 is the Y of pixel 4 and sample 9 is U entry 1. At width 1 there is no entry to
        // borrow, so the neutral value is written.
        if (width % 2 != 0) {
            const int32_t x = width - 1;
            pOut[2 * x + lumaAt] = pYRow[x];
            pOut[2 * x + chromaAt] = pairs > 0 ? pURow[pairs - 1] : kNeutralChroma;
        }
    });
}

} // namespace

// The primitive writes R G B, and the swap then exchanges red and blue in place. The order of the
// two calls matters, as the swap works on the bytes the first one wrote.
void CFltFormatConvert::YUV422PackedToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiYUV422ToRGB_8u_C2C3R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                         roiOf(m_regionSize)),
                "YUV422PackedToRGB888Packed", "ippiYUV422ToRGB_8u_C2C3R");
    checkStatus(
        ippiSwapChannels_8u_C3IR(dataOf(destination), stepOf(destination), roiOf(m_regionSize), kRedBlueSwapOrder),
        "YUV422PackedToRGB888Packed", "ippiSwapChannels_8u_C3IR");
}

// Same conversion without the channel swap, so the order the primitive produces stays in the
// output.
void CFltFormatConvert::YUV422PackedToBGR888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiYUV422ToRGB_8u_C2C3R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                         roiOf(m_regionSize)),
                "YUV422PackedToBGR888Packed", "ippiYUV422ToRGB_8u_C2C3R");
}

// Has two ways by the source's bit depth: deeper samples are copied as 16-bit words, and 8-bit
// ones go through a primitive that splits the image into Y, U and V. Any other depth returns with
// the destination unwritten.
void CFltFormatConvert::YUV422PackedToMono(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const auto data = requireData("YUV422PackedToMono", source, destination);
    const uint8_t* const pSource = data.pSource;
    uint8_t* const pDestination = data.pDestination;
    const int bits = source.GetChannelBitDepth(0);
    if (bits == 10 || bits == 12 || bits == 14 || bits == 16) {
        const auto region = boundedRegion(m_regionSize, source, destination);
        const uint64_t sourcePitch = source.GetLinePitch(0);
        const uint64_t destinationPitch = destination.GetLinePitch(0);
        forEachRow(region, [=](int32_t y) {
            const auto* const pFrom = reinterpret_cast<const uint16_t*>(rowOf(pSource, sourcePitch, y));
            auto* const pTo = reinterpret_cast<uint16_t*>(rowOf(pDestination, destinationPitch, y));
            for (int32_t x = 0; x < region.width; ++x) {
                // Two words belong to a pixel, so pixel 3 is read from word 6. The value is copied
                // unscaled, which leaves it at the source's bit depth.
                pTo[x] = pFrom[2 * x];
            }
        });
        return;
    }
    if (bits != 8) {
        return;
    }
    // U and V go into the neutral chroma buffer as scratch, both over the same bytes.
    uint64_t scratchBytes = 0;
    // The scratch needs height x line pitch bytes. The product is checked for 64-bit overflow,
    // since a wrapped value would ask for a buffer smaller than the primitive writes.
    if (__builtin_mul_overflow(static_cast<uint64_t>(destination.GetHeight()), destination.GetLinePitch(0),
                               &scratchBytes)) {
        ThrowImageProcessingException("YUV422PackedToMono", "Invalid destination size");
    }
    PrepareUVMonoBuffer(scratchBytes, false, destination);
    // The conversion overwrites the buffer with real U and V, so its neutral content is marked
    // invalid first. Done before the call, this also holds if checkStatus reports a failure.
    // Without it, a later user could take the leftovers for neutral chroma.
    InvalidateNeutralChroma();
    // Both chroma planes may share memory because their content is thrown away. The pointers are
    // fetched after PrepareUVMonoBuffer has set the buffer up for the size needed.
    Ipp8u* planes[3] = {pDestination, GetNeutralChromaBuffer(), GetNeutralChromaBuffer()};
    // The chroma planes use the destination's step although they need half the samples per row,
    // which matches the height x line pitch reserved above.
    int steps[3] = {stepOf(destination), stepOf(destination), stepOf(destination)};
    checkStatus(ippiYCbCr422_8u_C2P3R(pSource, stepOf(source), planes, steps, roiOf(m_regionSize)),
                "YUV422PackedToMono", "ippiYCbCr422_8u_C2P3R");
}

void CFltFormatConvert::YUV422PackedToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                                   bool isYUYV, const int order[3])
{
    // The work is done by a template shared through the helper header, here for 8-bit samples.
    // order has the same meaning as in the other 4:4:4 writers: positions of Y, U and V.
    formatconvert::expandYUV422ToYUV444<uint8_t>("YUV422PackedToYUV444Packed", source, destination, m_regionSize,
                                                 isYUYV, order);
}

// Splits pixel pairs into planes. The byte order comes from the source's own format, not from a
// parameter, and a source in any format but the two 8-bit packed ones returns with nothing
// written.
void CFltFormatConvert::YUV422PackedToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const TImageBufferPixelFormat format = source.GetPixelFormat();
    if (format != ibpfYUV422Packed && format != ibpfYUV422_UYVYPacked) {
        return;
    }
    const auto data = requireData("YUV422PackedToYUV422Planar", source, destination);
    const PairPositions at = pairPositions(format == ibpfYUV422Packed);
    const auto region = boundedRegion(m_regionSize, source, destination);
    uint8_t* const pY = planeOf(destination, 0);
    uint8_t* const pU = planeOf(destination, 1);
    uint8_t* const pV = planeOf(destination, 2);
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t yPitch = destination.GetLinePitch(0);
    const uint64_t uPitch = destination.GetLinePitch(1);
    const uint64_t vPitch = destination.GetLinePitch(2);
    const int32_t pairs = region.width / 2;
    const bool isYUYV = format == ibpfYUV422Packed;
    const uint8_t* const pSource = data.pSource;
    const int32_t width = region.width;
    forEachRow(region, [=](int32_t y) {
        const uint8_t* const s = rowOf(pSource, sourcePitch, y);
        uint8_t* const pYRow = rowOf(pY, yPitch, y);
        uint8_t* const pURow = rowOf(pU, uPitch, y);
        uint8_t* const pVRow = rowOf(pV, vPitch, y);
        if (isYUYV) {
            splitRow<true>(s, pYRow, pURow, pVRow, pairs);
        } else {
            splitRow<false>(s, pYRow, pURow, pVRow, pairs);
        }
        // The chroma planes have no entry for an unpaired last pixel.
        if (width % 2 != 0) {
            // At width 5 there are 2 pairs, so this stores Y sample 4 from byte 8 plus the Y
            // position in the pair. The chroma byte beside it is dropped.
            pYRow[2 * pairs] = s[4 * pairs + at.y0];
        }
    });
}

// Takes the whole conversion and not two layouts, because it needs an intermediate: the primitive
// writes there, and the swap of red and blue reads it and writes the output. The three-channel
// variants swap in place instead.
void CFltFormatConvert::YUV422PlanarToRGBx888Packed(const Conversion& c)
{
    auto [planes, steps] = yuv422PlanesOf(c.source);
    Scope scope;
    CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGBx888Packed, scope);
    checkStatus(ippiYUV422ToRGB_8u_P3AC4R(planes, steps, dataOf(i1), stepOf(i1), roiOf(m_regionSize)),
                "YUV422PlanarToRGBx888Packed", "ippiYUV422ToRGB_8u_P3AC4R");
    checkStatus(ippiSwapChannels_8u_AC4R(dataOf(i1), stepOf(i1), dataOf(c.output), stepOf(c.output),
                                         roiOf(m_regionSize), kRedBlueSwapOrder),
                "YUV422PlanarToRGBx888Packed", "ippiSwapChannels_8u_AC4R");
}

// Planar counterpart of YUV422PackedToRGB888Packed: convert into the destination, then swap red
// and blue there.
void CFltFormatConvert::YUV422PlanarToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    auto [planes, steps] = yuv422PlanesOf(source);
    checkStatus(ippiYUV422ToRGB_8u_P3C3R(planes, steps, dataOf(destination), stepOf(destination), roiOf(m_regionSize)),
                "YUV422PlanarToRGB888Packed", "ippiYUV422ToRGB_8u_P3C3R");
    checkStatus(
        ippiSwapChannels_8u_C3IR(dataOf(destination), stepOf(destination), roiOf(m_regionSize), kRedBlueSwapOrder),
        "YUV422PlanarToRGB888Packed", "ippiSwapChannels_8u_C3IR");
}

// Leaves out the swap, so the output keeps the primitive's channel order.
void CFltFormatConvert::YUV422PlanarToBGR888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    auto [planes, steps] = yuv422PlanesOf(source);
    checkStatus(ippiYUV422ToRGB_8u_P3C3R(planes, steps, dataOf(destination), stepOf(destination), roiOf(m_regionSize)),
                "YUV422PlanarToBGR888Packed", "ippiYUV422ToRGB_8u_P3C3R");
}

void CFltFormatConvert::YUV422PlanarToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    auto [planes, steps] = yuv422PlanesOf(source);
    Ipp8u* rgb[3] = {planeOf(destination, 0), planeOf(destination, 1), planeOf(destination, 2)};
    // The primitive takes a single step for its three output planes, and that of plane 0 is
    // passed. The destination's planes must therefore share one line pitch.
    checkStatus(ippiYUV422ToRGB_8u_P3R(planes, steps, rgb, stepOf(destination, 0), roiOf(m_regionSize)),
                "YUV422PlanarToRGBx888Planar", "ippiYUV422ToRGB_8u_P3R");
}

void CFltFormatConvert::YUV422PlanarToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                                   bool isYUYV)
{
    const auto data = requireData("YUV422PlanarToYUV422Packed", source, destination);
    interleavePlanar(source, data.pDestination, destination.GetLinePitch(0),
                     boundedRegion(m_regionSize, source, destination), isYUYV);
}

// Writes 8-bit source samples into 16-bit words. The values are widened but not scaled: 200 stays
// 200. The pitch passed on is still in bytes.
void CFltFormatConvert::YUV422PlanarToYUV422Packed16(const CImageLayout2D& source, CImageLayout2D& destination,
                                                     bool isYUYV)
{
    const auto data = requireData("YUV422PlanarToYUV422Packed", source, destination);
    interleavePlanar(source, reinterpret_cast<uint16_t*>(data.pDestination), destination.GetLinePitch(0),
                     boundedRegion(m_regionSize, source, destination), isYUYV);
}

// Two index arrays steer it: planeOrder names the source planes that hold Y, U and V, and order
// the byte positions of Y, U and V in an output pixel. Swapping two entries of planeOrder is
// enough to read a source with exchanged chroma planes.
void CFltFormatConvert::YUV422PlanarToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                                   const int planeOrder[3], const int order[3])
{
    // Copied by value for the row lambda, which would otherwise hold just the pointer. planeOrder
    // needs no copy, as it is used up before the lambda is built.
    const std::array<int, 3> slot{order[0], order[1], order[2]};
    const auto data = requireData("YUV422PlanarToYUV444Packed", source, destination);
    const auto region = boundedRegion(m_regionSize, source, destination);
    const uint8_t* const pY = planeOf(source, planeOrder[0]);
    const uint8_t* const pU = planeOf(source, planeOrder[1]);
    const uint8_t* const pV = planeOf(source, planeOrder[2]);
    const uint64_t yPitch = source.GetLinePitch(planeOrder[0]);
    const uint64_t uPitch = source.GetLinePitch(planeOrder[1]);
    const uint64_t vPitch = source.GetLinePitch(planeOrder[2]);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    forEachRow(region, [=](int32_t y) {
        const uint8_t* const pYRow = rowOf(pY, yPitch, y);
        const uint8_t* const pURow = rowOf(pU, uPitch, y);
        const uint8_t* const pVRow = rowOf(pV, vPitch, y);
        uint8_t* const pOut = rowOf(data.pDestination, destinationPitch, y);
        for (int32_t x = 0; x < region.width; ++x) {
            // At width 3 there is one chroma entry, and pixel 2 reuses entry 0 of pixels 0 and 1.
            // At width 1 the index is -1 and both chroma bytes become neutral.
            const int32_t k = planarChromaIndex(x, region.width);
            pOut[3 * x + slot[0]] = pYRow[x];
            pOut[3 * x + slot[1]] = k >= 0 ? pURow[k] : kNeutralChroma;
            pOut[3 * x + slot[2]] = k >= 0 ? pVRow[k] : kNeutralChroma;
        }
    });
}

// Goes through 8-bit mono and 12-bit mono in 16-bit words to the packed form. The callback
// supplies the first step, so the 4:1:1 and 4:2:2 handlers share the rest. It must fill the layout
// it is given and leave intermediates 0 and 1 alone, since both are used here.
void CFltFormatConvert::toMono12Packed(const Conversion& c, const std::function<void(CImageLayout2D&)>& writeMono8)
{
    // Stays open to the end of the method, because i1 is still read after i2 has been installed
    // under a scope of its own.
    Scope scope1;
    CImageLayout2D& i1 = installIntermediate(c, 0, ibpfMono8, scope1);
    writeMono8(i1);
    Scope scope2;
    CImageLayout2D& i2 = installIntermediate(c, 1, ibpfMono12, scope2);
    // The 4 is the step from 8 to 12 bits; the conversions to 10 bits pass 2 in the same place.
    Mono8ToMono16(i1, i2, m_regionSize.width, m_regionSize.height, 4);
    // Anything other than V1 is packed as V2, so callers pass this method just those two
    // destinations.
    if (c.destination == ibpfMono12Packed_V1) {
        PackToMono12Packed_V1(i2, c.output, m_regionSize.width, m_regionSize.height);
    } else {
        PackToMono12Packed_V2(i2, c.output, m_regionSize.width, m_regionSize.height);
    }
}

// Exchanges luma and chroma positions in the given layout itself; there is no separate output. For
// depths other than 8 the flip is called at any width.
void CFltFormatConvert::flipPairs(CImageLayout2D& layout)
{
    // An 8-bit row of one pixel holds no pair; the flip would refuse its empty region.
    if (m_regionSize.width >= 2 || layout.GetChannelBitDepth(0) != 8) {
        YUV422PackedFormatFlip(layout, false);
    }
}

// Picks the route for the destination format. The source is already 4:2:2, so colour routes need
// one intermediate fewer than the 4:1:1 handler, and intermediate 0 holds the 8-bit result.
void CFltFormatConvert::HandleYUV422PackedConversions(const Conversion& c)
{
    const TImageBufferPixelFormat source = c.source.GetPixelFormat();
    const TImageBufferPixelFormat d = c.destination;
    const bool isYUYV = source == ibpfYUV422Packed;
    if (isWideMono(d)) {
        widenThrough(c, ibpfMono8, 1, [&](CImageLayout2D& i1) { YUV422PackedToMono(c.source, i1); });
        return;
    }
    if (isHighBitDepthRGB(d)) {
        // The number tells how many samples a pixel has in the intermediate: 3 for colour here, 1
        // for the mono route above.
        widenThrough(c, ibpfRGB888Packed, 3, [&](CImageLayout2D& i1) { YUV422PackedToRGB888Packed(c.source, i1); });
        return;
    }
    switch (d) {
    case ibpfMono8:
        YUV422PackedToMono(c.source, c.output);
        return;
    case ibpfRGBx888Packed: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        YUV422PackedToRGB888Packed(c.source, i1);
        RGB888PackedToRGBx888Packed(i1, c.output);
        return;
    }
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        // Equal formats need no work. For different ones the pairs are flipped in c.source itself,
        // and c.output is not touched by this case.
        if (source != d) {
            flipPairs(c.source);
        }
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        YUV422PackedToRGB888Packed(c.source, i1);
        RGB888PackedToRGBx888Planar(i1, c.output);
        return;
    }
    case ibpfRGB888Packed:
        YUV422PackedToRGB888Packed(c.source, c.output);
        return;
    case ibpfBGR888Packed:
        YUV422PackedToBGR888Packed(c.source, c.output);
        return;
    case ibpfYUV444Planar:
        // Like the next case, it ends by the throw and has no return. The two refusals pass
        // different numbers, which tells them apart.
        ThrowCannotConvert("HandleYUV422PackedConversions", kLineYUV422ToYUV444Planar, source, d);
    case ibpfMono32:
        ThrowCannotConvert("HandleYUV422PackedConversions", kLineYUV422ToMono32, source, d);
    case ibpfYUV422Planar:
        YUV422PackedToYUV422Planar(c.source, c.output);
        return;
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        toMono12Packed(c, [&](CImageLayout2D& mono8) { YUV422PackedToMono(c.source, mono8); });
        return;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        // Luma and chroma are widened alike, as one run of two samples per pixel, so the source's
        // order carries over into the output.
        Mono8ToMono16(c.source, c.output, regionSamples(2), m_regionSize.height, 2);
        // The flip is needed when the two orders differ. From U Y V Y to ibpfYUV422_10Packed the
        // test is true != false, so the output is flipped; from YUYV it is true != true and the
        // output stays. Flipping the output leaves the source as it was.
        if ((d == ibpfYUV422_10Packed) != isYUYV) {
            flipPairs(c.output);
        }
        return;
    case ibpfBGR101010Packed_V2: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        YUV422PackedToRGB888Packed(c.source, i1);
        PackToBGR101010Packed_V2_FromRGB888(i1, c.output, m_regionSize.width, m_regionSize.height, kRedBlueSwapOrder,
                                            3);
        return;
    }
    case ibpfYUV444_UYVPacked:
        YUV422PackedToYUV444Packed(c.source, c.output, isYUYV, kUYVOrder);
        return;
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfYUV444_UYVPacked, scope);
        // The destination's component order is applied here, while the samples are 8 bits wide.
        // The widening that follows keeps positions, so the intermediate's U Y V format does not
        // decide the result.
        YUV422PackedToYUV444Packed(c.source, i1, isYUYV, d == ibpfYUV444_10Packed ? kYUV444Order : kUYVOrder);
        // Three samples per pixel are widened as one flat row, with 2 for the step from 8 to 10
        // bits.
        Mono8ToMono16(i1, c.output, regionSamples(3), m_regionSize.height, 2);
        return;
    }
    case ibpfYUV444Packed:
        YUV422PackedToYUV444Packed(c.source, c.output, isYUYV, kYUV444Order);
        return;
    case ibpfYUV411_UYYVYY_Packed:
        YUV422PackedToYUV411_UYYVYY_Packed(c.source, c.output, isYUYV);
        return;
    default:
        // Destinations without a case are left unwritten, and no exception is raised.
        return;
    }
}

} // namespace zv
