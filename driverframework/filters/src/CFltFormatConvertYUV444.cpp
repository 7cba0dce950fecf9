// Conversions of CFltFormatConvert from packed YUV 4:4:4, 8-bit (3 bytes a pixel) and 10-bit (3 samples of 16 bits),
// in Y U V or U Y V order as the component order (the position of Y, U and V in a pixel) says.
#include "driverframework/CFltFormatConvert.h"

#include <array>
#include <cstdint>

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
using formatconvert::kRedBlueSwapOrder;
using formatconvert::kUYVOrder;
using formatconvert::requireData;
using formatconvert::roiOf;
using formatconvert::rowOf;
using formatconvert::stepOf;

namespace {

// Output positions of red, green and blue when red comes first. Where blue comes first, as
// ibpfRGB888Packed is written here, kRedBlueSwapOrder is passed instead.
constexpr int kRedFirstOrder[3] = {0, 1, 2};
// Pair orders list the positions of Y0, U, Y1 and V, in that sequence, within the four samples of
// two neighbouring pixels.
constexpr int kYUYVOrder[4] = {0, 1, 2, 3};
// Y0 goes to sample 1, U to 0, Y1 to 3 and V to 2, so memory reads U Y0 V Y1.
constexpr int kUYVYOrder[4] = {1, 0, 3, 2};
// Refusals of the 4:4:4 handlers.
constexpr int kLineYUV444ToYUV444Planar = 2760;
constexpr int kLineYUV444ToMono32 = 2766;
constexpr int kLineYUV444_10ToYUV444Planar = 2890;
constexpr int kLineYUV444_10ToMono32 = 2896;

// True when the positions already are those of Y U V; yuv444ToRGB then skips its swap and leaves
// the source bytes as they are.
bool isYUVOrder(const int order[3])
{
    return order[0] == 0 && order[1] == 1 && order[2] == 2;
}

// Copies the Y sample of each pixel at its own width, without scaling: a 16-bit sample that holds
// 10 bits still holds 10 bits afterwards. A change of depth is left to the caller, before or after
// this step.
template <typename Sample>
void toMono(const char* routine, const CImageLayout2D& source, CImageLayout2D& destination,
            const CFltFormatConvert::RegionSize& size, int yPosition)
{
    const auto data = requireData(routine, source, destination);
    const auto region = boundedRegion(size, source, destination);
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const uint8_t* const pSource = data.pSource;
    uint8_t* const pDestination = data.pDestination;
    forEachRow(region, [=](int32_t y) {
        const auto* const s = reinterpret_cast<const Sample*>(rowOf(pSource, sourcePitch, y));
        auto* const d = reinterpret_cast<Sample*>(rowOf(pDestination, destinationPitch, y));
        for (int32_t x = 0; x < region.width; ++x) {
            // With yPosition 1 (U Y V order), pixel 2 is read from sample 3 * 2 + 1 = 7.
            d[x] = s[3 * x + yPosition];
        }
    });
}

// Halves the horizontal chroma resolution: two pixels of three samples become four samples, both Y
// values kept and U and V averaged over the pair. order says where the source holds Y, U and V,
// pairOrder where Y0, U, Y1 and V go. Source and destination share the sample type, so the bit
// depth does not change.
template <typename Sample>
void toYUV422(const char* routine, const CImageLayout2D& source, CImageLayout2D& destination,
              const CFltFormatConvert::RegionSize& size, const int order[3], const int pairOrder[4])
{
    const auto data = requireData(routine, source, destination);
    const auto region = boundedRegion(size, source, destination);
    // The orders arrive as pointers. Copied into arrays, their values are what the by-value
    // capture of the row lambda takes along, not an address in the caller.
    const std::array<int, 3> si{order[0], order[1], order[2]};
    const std::array<int, 4> po{pairOrder[0], pairOrder[1], pairOrder[2], pairOrder[3]};
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    const int32_t pairs = region.width / 2;
    const bool isOdd = region.width % 2 != 0;
    const uint8_t* const pSource = data.pSource;
    uint8_t* const pDestination = data.pDestination;
    forEachRow(region, [=](int32_t y) {
        const auto* const s = reinterpret_cast<const Sample*>(rowOf(pSource, sourcePitch, y));
        auto* const d = reinterpret_cast<Sample*>(rowOf(pDestination, destinationPitch, y));
        for (int32_t p = 0; p < pairs; ++p) {
            // A pair takes six samples in the source and four in the destination, hence the two
            // different strides.
            const Sample* const a = s + 6 * p;
            const Sample* const b = a + 3;
            Sample* const out = d + 4 * p;
            out[po[0]] = a[si[0]];
            // The sum is formed in 32 bits, so two full-scale samples do not wrap, and the shift
            // rounds down: U values of 100 and 103 give 101.
            out[po[1]] = static_cast<Sample>((uint32_t{a[si[1]]} + b[si[1]]) >> 1);
            out[po[2]] = b[si[0]];
            out[po[3]] = static_cast<Sample>((uint32_t{a[si[2]]} + b[si[2]]) >> 1);
        }
        if (isOdd) {
            // The unpaired last pixel gives its Y and U; its V position is not written.
            const Sample* const a = s + 6 * pairs;
            Sample* const out = d + 4 * pairs;
            // With a width of 5, pairs is 2 and this pixel starts at destination sample 8. Both
            // pair orders keep Y0 and U in samples 8 and 9, the last two of a row of 5 * 2
            // samples; V would land on sample 10 or 11, past the end of the row.
            out[po[0]] = a[si[0]];
            out[po[1]] = a[si[1]];
        }
    });
}

} // namespace

void CFltFormatConvert::YUV444PackedToMono(const CImageLayout2D& source, CImageLayout2D& destination, int yPosition)
{
    toMono<uint8_t>("YUV444PackedToMono", source, destination, m_regionSize, yPosition);
}

// The 16-bit variant keeps the source's bit depth in the output; the 10-bit handler follows it
// with Mono16ToMono16 to reach the depth of the destination.
void CFltFormatConvert::YUV444PackedToMono16(const CImageLayout2D& source, CImageLayout2D& destination, int yPosition)
{
    toMono<uint16_t>("YUV444PackedToMono", source, destination, m_regionSize, yPosition);
}

void CFltFormatConvert::YUV444PackedToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                                   const int order[3], const int pairOrder[4])
{
    toYUV422<uint8_t>("YUV444PackedToYUV422Packed", source, destination, m_regionSize, order, pairOrder);
}

void CFltFormatConvert::YUV444PackedToYUV422Packed16(const CImageLayout2D& source, CImageLayout2D& destination,
                                                     const int order[3], const int pairOrder[4])
{
    toYUV422<uint16_t>("YUV444PackedToYUV422Packed", source, destination, m_regionSize, order, pairOrder);
}

// Converts 8-bit 4:4:4 to three-sample RGB in up to three steps: samples brought into Y U V order,
// colour conversion, red and blue exchanged if blue must come first. The first step writes into
// the source, so after a U Y V input the source's bytes are in Y U V order while its pixel format
// is not changed here. A caller must not read the source by its old order afterwards.
void CFltFormatConvert::yuv444ToRGB(CImageLayout2D& source, CImageLayout2D& destination, const int order[3],
                                    bool isBlueFirst)
{
    // ippiYUVToRGB_8u_C3R expects Y U V and has no order parameter, so the swap has to come before
    // it. For the order {1, 0, 2} the swap takes sample 1 (Y) to the front and sample 0 (U) behind
    // it.
    if (!isYUVOrder(order)) {
        checkStatus(ippiSwapChannels_8u_C3IR(dataOf(source), stepOf(source), roiOf(m_regionSize), order),
                    "HandleYUV444PackedConversions", "ippiSwapChannels_8u_C3IR");
    }
    checkStatus(ippiYUVToRGB_8u_C3R(dataOf(source), stepOf(source), dataOf(destination), stepOf(destination),
                                    roiOf(m_regionSize)),
                "HandleYUV444PackedConversions", "ippiYUVToRGB_8u_C3R");
    // The IPP conversion delivers red first; the exchange runs in place on the destination.
    if (isBlueFirst) {
        checkStatus(
            ippiSwapChannels_8u_C3IR(dataOf(destination), stepOf(destination), roiOf(m_regionSize), kRedBlueSwapOrder),
            "HandleYUV444PackedConversions", "ippiSwapChannels_8u_C3IR");
    }
}

// Picks the route from 8-bit packed 4:4:4 to c.destination. Direct routes write c.output; others
// go through an intermediate layout I1 that stays installed while its Scope lives. Several routes
// change c.source in place, so a route must not assume the input is intact once such a step has
// run.
void CFltFormatConvert::HandleYUV444PackedConversions(const Conversion& c, const int order[3])
{
    const TImageBufferPixelFormat source = c.source.GetPixelFormat();
    const TImageBufferPixelFormat d = c.destination;
    // Exchanges Y and U within the source's own memory. The same permutation serves both
    // directions, since exchanging two samples twice restores them.
    const auto swapToOtherOrder = [&] {
        checkStatus(ippiSwapChannels_8u_C3IR(dataOf(c.source), stepOf(c.source), roiOf(m_regionSize), kUYVOrder),
                    "HandleYUV444PackedConversions", "ippiSwapChannels_8u_C3IR");
    };
    if (isWideMono(d)) {
        widenThrough(c, ibpfMono8, 1, [&](CImageLayout2D& i1) { YUV444PackedToMono(c.source, i1, order[0]); });
        return;
    }
    // The colour conversion runs in 8 bits, blue first, and the widening comes after it, so the
    // wider samples carry no more than 8 bits of precision.
    if (isHighBitDepthRGB(d)) {
        widenThrough(c, ibpfRGB888Packed, 3, [&](CImageLayout2D& i1) { yuv444ToRGB(c.source, i1, order, true); });
        return;
    }
    switch (d) {
    case ibpfMono8:
        YUV444PackedToMono(c.source, c.output, order[0]);
        return;
    case ibpfRGBx888Packed:
        // The order is passed on here, so no swap of the source precedes this call. Three samples
        // are read and four written for each pixel, and the cast selects the 8-bit overload of
        // YUVToRGBPixel.
        ColorSpaceConversionPacked<uint8_t>(c.source, c.output, order, kRedBlueSwapOrder, 3, 4,
                                            static_cast<PixelFunction<uint8_t>>(&CFltFormatConvert::YUVToRGBPixel));
        return;
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        YUV444PackedToYUV422Packed(c.source, c.output, order, d == ibpfYUV422Packed ? kYUYVOrder : kUYVYOrder);
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        yuv444ToRGB(c.source, i1, order, true);
        RGB888PackedToRGBx888Planar(i1, c.output);
        return;
    }
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
        // ibpfRGB888Packed is the blue-first layout here and ibpfBGR888Packed the red-first one,
        // the reverse of what the names suggest.
        yuv444ToRGB(c.source, c.output, order, d == ibpfRGB888Packed);
        return;
    case ibpfYUV444Planar:
        // No return follows: the case relies on ThrowCannotConvert leaving by an exception,
        // otherwise control would run on into the next case.
        ThrowCannotConvert("HandleYUV444PackedConversions", kLineYUV444ToYUV444Planar, source, d);
    case ibpfMono32:
        ThrowCannotConvert("HandleYUV444PackedConversions", kLineYUV444ToMono32, source, d);
    case ibpfYUV422Planar: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfYUV422Packed, scope);
        YUV444PackedToYUV422Packed(c.source, i1, order, kYUYVOrder);
        YUV422PackedToYUV422Planar(i1, c.output);
        return;
    }
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        toMono12Packed(c, [&](CImageLayout2D& mono8) { YUV444PackedToMono(c.source, mono8, order[0]); });
        return;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed: {
        // I1 carries the format ibpfYUV422Packed for both destinations, even when its samples are
        // in U Y V Y order; the pair order alone decides what is in it.
        widenThrough(c, ibpfYUV422Packed, 2, [&](CImageLayout2D& i1) {
            YUV444PackedToYUV422Packed(c.source, i1, order, d == ibpfYUV422_10Packed ? kYUYVOrder : kUYVYOrder);
        });
        return;
    }
    case ibpfBGR101010Packed_V2: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        // I1 is filled red first although its format is ibpfRGB888Packed. kRedFirstOrder in the
        // next call tells the packer so; the two must change together.
        yuv444ToRGB(c.source, i1, order, false);
        PackToBGR101010Packed_V2_FromRGB888(i1, c.output, m_regionSize.width, m_regionSize.height, kRedFirstOrder, 3);
        return;
    }
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444Packed:
        // In place: the source's format is the other one of the pair.
        swapToOtherOrder();
        return;
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed:
        // Swaps when source and destination differ in order. From ibpfYUV444Packed to
        // ibpfYUV444_10Packed both sides are true and nothing is swapped; to
        // ibpfYUV444_UYV_10Packed they differ and the swap runs. It has to come before the
        // widening, as it works on 8-bit samples.
        if ((source == ibpfYUV444Packed) != (d == ibpfYUV444_10Packed)) {
            swapToOtherOrder();
        }
        widen(c, c.source, 3);
        return;
    case ibpfYUV411_UYYVYY_Packed:
        YUV444PackedToYUV411_UYYVYY_Packed(c.source, c.output, source == ibpfYUV444Packed);
        return;
    default:
        // A destination without a case ends here with no output written and no error raised.
        return;
    }
}

// Routes for 16-bit samples that hold the source's bit depth. Destinations of 8 bits are reached
// through reduce or Mono16ToMono8, which shift first; wider ones are converted at the source's
// depth and adjusted afterwards, so the extra bits survive the colour conversion.
void CFltFormatConvert::HandleYUV444_10PackedConversions(const Conversion& c, const int order[3])
{
    const TImageBufferPixelFormat source = c.source.GetPixelFormat();
    const TImageBufferPixelFormat d = c.destination;
    // The shifts below derive from this value. At 10 bits, bits - 8 is 2, which takes 1023 to 255.
    const int bits = c.source.GetChannelBitDepth(0);
    const auto pixel8 = static_cast<PixelFunction<uint8_t>>(&CFltFormatConvert::YUVToRGBPixel);
    const auto pixel16 = static_cast<PixelFunction<uint16_t>>(&CFltFormatConvert::YUVToRGBPixel);
    // The source shifted right in place to 8 bits and narrowed into I1 (YUV444Packed), sample positions kept.
    const auto reduce = [&](Scope& scope) -> CImageLayout2D& {
        // The Scope belongs to the caller, because the returned reference is good while I1 stays
        // installed: declare the Scope ahead of the call and keep it until the last use of the
        // result. As the shift changes c.source, a route may call this once; a second call would
        // shift the samples again.
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfYUV444Packed, scope);
        Mono16ToMono8(c.source, i1, regionSamples(3), m_regionSize.height, bits - 8);
        return i1;
    };
    if (isWideMono(d)) {
        YUV444PackedToMono16(c.source, c.output, order[0]);
        // The output is adjusted in place by the difference of the depths: 12 - 10 = 2 bits for a
        // 12-bit destination, 0 for a 10-bit one.
        Mono16ToMono16(c.output, m_regionSize.width, m_regionSize.height, GetChannelBitDepth(d) - bits, d);
        return;
    }
    if (isHighBitDepthRGB(d)) {
        ColorSpaceConversionPacked<uint16_t>(c.source, c.output, order, kRedBlueSwapOrder, 3, 3, pixel16);
        Mono16ToMono16(c.output, regionSamples(3), m_regionSize.height, GetChannelBitDepth(d) - bits, d);
        return;
    }
    switch (d) {
    case ibpfMono8: {
        Scope scope;
        YUV444PackedToMono(reduce(scope), c.output, order[0]);
        return;
    }
    case ibpfRGBx888Packed: {
        Scope scope;
        ColorSpaceConversionPacked<uint8_t>(reduce(scope), c.output, order, kRedBlueSwapOrder, 3, 4, pixel8);
        return;
    }
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked: {
        Scope scope;
        YUV444PackedToYUV422Packed(reduce(scope), c.output, order, d == ibpfYUV422Packed ? kYUYVOrder : kUYVYOrder);
        return;
    }
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar: {
        Scope scope1;
        CImageLayout2D& i1 = reduce(scope1);
        // A second Scope for intermediate 1: I1 is still being read while I2 is filled, so both
        // have to be installed at once.
        Scope scope2;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfRGB888Packed, scope2);
        ColorSpaceConversionPacked<uint8_t>(i1, i2, order, kRedBlueSwapOrder, 3, 3, pixel8);
        RGB888PackedToRGBx888Planar(i2, c.output);
        return;
    }
    case ibpfRGB888Packed:
    case ibpfBGR888Packed: {
        Scope scope;
        // The destination's component order is chosen in the conversion itself, so no exchange of
        // red and blue follows as in the 8-bit handler.
        ColorSpaceConversionPacked<uint8_t>(reduce(scope), c.output, order,
                                            d == ibpfRGB888Packed ? kRedBlueSwapOrder : kRedFirstOrder, 3, 3, pixel8);
        return;
    }
    case ibpfYUV444Planar:
        ThrowCannotConvert("HandleYUV444_10PackedConversions", kLineYUV444_10ToYUV444Planar, source, d);
    case ibpfMono32:
        ThrowCannotConvert("HandleYUV444_10PackedConversions", kLineYUV444_10ToMono32, source, d);
    case ibpfYUV422Planar: {
        Scope scope1;
        CImageLayout2D& i1 = reduce(scope1);
        Scope scope2;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfYUV422Packed, scope2);
        YUV444PackedToYUV422Packed(i1, i2, order, kYUYVOrder);
        YUV422PackedToYUV422Planar(i2, c.output);
        return;
    }
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfMono10, scope);
        YUV444PackedToMono16(c.source, i1, order[0]);
        // The intermediate starts as Mono10 and is raised to 12 bits before packing, since both
        // packers below take 12-bit samples.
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
        // Source and destination have the same depth, so no intermediate and no shift are needed.
        YUV444PackedToYUV422Packed16(c.source, c.output, order, d == ibpfYUV422_10Packed ? kYUYVOrder : kUYVYOrder);
        return;
    case ibpfBGR101010Packed_V2: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB101010Packed, scope);
        ColorSpaceConversionPacked<uint16_t>(c.source, i1, order, kRedBlueSwapOrder, 3, 3, pixel16);
        // I1 is blue first here, unlike in the 8-bit handler, and the packer is therefore given
        // kRedBlueSwapOrder.
        PackToBGR101010Packed_V2(i1, c.output, m_regionSize.width, m_regionSize.height, kRedBlueSwapOrder, 3);
        return;
    }
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444Packed:
        // The 8-bit destination in the other order of the source's: the samples exchanged into I1 first.
        if ((source == ibpfYUV444_10Packed) == (d == ibpfYUV444_UYVPacked)) {
            Scope scope;
            CImageLayout2D& i1 = installIntermediate(c, 0, source, scope);
            swap16(c.source, i1);
            // The in-place shift falls on I1 in this branch, so c.source keeps its samples; in the
            // other branch c.source itself is shifted.
            Mono16ToMono8(i1, c.output, regionSamples(3), m_regionSize.height, bits - 8);
        } else {
            Mono16ToMono8(c.source, c.output, regionSamples(3), m_regionSize.height, bits - 8);
        }
        return;
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed:
        swap16(c.source, c.output);
        return;
    case ibpfYUV411_UYYVYY_Packed: {
        Scope scope;
        YUV444PackedToYUV411_UYYVYY_Packed(reduce(scope), c.output, source == ibpfYUV444_10Packed);
        return;
    }
    default:
        return;
    }
}

// Copies the region with Y and U exchanged, leaving the source as it was. It converts Y U V to U Y
// V and back alike, so callers need not tell it the direction.
void CFltFormatConvert::swap16(const CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiSwapChannels_16u_C3R(reinterpret_cast<const Ipp16u*>(dataOf(source)), stepOf(source),
                                         reinterpret_cast<Ipp16u*>(dataOf(destination)), stepOf(destination),
                                         roiOf(m_regionSize), kUYVOrder),
                "HandleYUV444_10PackedConversions", "ippiSwapChannels_16u_C3R");
}

} // namespace zv
