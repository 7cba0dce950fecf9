// Conversions of CFltFormatConvert between the bit depths of 16- and 32-bit mono samples, and spreads of 16-bit
// grey into colour and YUV formats. Depths change by logical shifts only: no rounding, no saturation.
#include "driverframework/CFltFormatConvert.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/textHelpers.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "formatConvertHelpers.h"
#include "imageSamples.h"

namespace zv {

using formatconvert::checkStatus;
using formatconvert::dataOf;
using formatconvert::kInvalidShiftCode;
using formatconvert::requireData;
using formatconvert::roiOf;
using formatconvert::stepOf;

namespace {

// Largest count for 16-bit samples: Mono16ToMono16 takes it in both directions, Mono16ToMono8 only
// to the right. Eight is the distance between an 8-bit and a 16-bit depth.
constexpr int32_t kMaxShift16 = 8;
// A 32-bit operand can be shifted by 0 to 31 places; a count of 32 or more is undefined in C++, so
// the limit comes from the language and not from a pixel format.
constexpr int32_t kMaxShift32 = 31;

// Throws from routine unless lineBytes bytes of height rows lie inside the layout's rows. A layout without data is
// left to the primitives, which report their null-pointer status.
void requireRows(const char* routine, const CImageLayout2D& layout, int64_t lineBytes, int32_t height)
{
    // Sizes below one pass as well, so an IPP-based caller gets the size status from the
    // primitive. The return also guarantees that height is positive before it is cast to unsigned
    // below.
    if (dataOf(layout) == nullptr || height < 1 || lineBytes < 1) {
        return;
    }
    // The limit is the line pitch, not the image width, so padding at the end of a line counts as
    // room. A row of 100 16-bit samples needs 200 bytes: a pitch of 192 throws, a pitch of 256
    // passes.
    if (lineBytes > layout.GetLinePitch(0) || static_cast<uint32_t>(height) > layout.GetHeight()) {
        ThrowImageProcessingException(
            routine, sprintf("%lld bytes x %d lines exceed the layout (line pitch %u, height %u)",
                             static_cast<long long>(lineBytes), height, layout.GetLinePitch(0), layout.GetHeight()));
    }
}

// Rows of the 32-bit routines: both layouts hold height rows of width samples.
void requireMono32Rows(const char* routine, const CImageLayout2D& source, const CImageLayout2D& destination,
                       int32_t width, int32_t height, int64_t destinationSampleBytes)
{
    // The 32-bit routines loop over raw pointers, with no primitive to return a status for missing
    // data, so everything has to be checked before the first row is touched.
    requireData(routine, source, destination);
    // Negative sizes must be stopped here, because requireRows returns silently for them. Zero is
    // accepted and means that there is nothing to convert.
    if (width < 0 || height < 0) {
        ThrowImageProcessingException(routine, sprintf("Invalid size %dx%d", width, height));
    }
    requireRows(routine, source, int64_t{width} * 4, height);
    requireRows(routine, destination, int64_t{width} * destinationSampleBytes, height);
}

// The step counts bytes, so it is added to the byte pointer before the cast to words. The product
// is formed in 64 bits: row 50000 with a step of 60000 is 3,000,000,000 bytes in, which an int
// cannot hold.
Ipp16u* wordRowOf(uint8_t* pData, int step, int32_t row)
{
    return reinterpret_cast<Ipp16u*>(pData + int64_t{row} * step);
}

} // namespace

// Shifts the samples in place, left for a positive count and right for a negative one: 1023 with
// shift 2 becomes 4092, and 4092 with shift -2 becomes 1023 again. Bits pushed out of the word are
// lost. The width counts samples and not pixels, so the conversion from BGR101010Packed_V2 passes
// regionSamples(3) to cover all three colours of each pixel.
void CFltFormatConvert::Mono16ToMono16(CImageLayout2D& layout, int32_t width, int32_t height, int32_t shift,
                                       TImageBufferPixelFormat newFormat)
{
    // Equal depths need a new label only. This path returns before the size or the data are looked
    // at.
    if (shift == 0) {
        layout.SetPixelFormat(newFormat);
        return;
    }
    if (shift < -kMaxShift16 || shift > kMaxShift16) {
        ThrowImageProcessingExceptionWithCode(
            "Mono16ToMono16", kInvalidShiftCode,
            sprintf(": Invalid shift value: %d, valid range: %d ... %d", shift, -kMaxShift16, kMaxShift16));
    }
    requireRows("Mono16ToMono16", layout, int64_t{width} * 2, height);
    uint8_t* const pData = dataOf(layout);
    const int step = stepOf(layout);
    const bool isLeft = shift > 0;
    // The primitives take an unsigned count, so the sign selects the primitive and only the
    // magnitude is passed on: -4 becomes a right shift by 4.
    const auto count = static_cast<Ipp32u>(isLeft ? shift : -shift);
    const char* const primitive = isLeft ? "(ippiLShiftC_16u_C1IR)" : "(ippiRShiftC_16u_C1IR)";
    const ParallelChunking plan = ComputeParallelChunking(GetOpenMPProcessorCount(), width, height);
    // An empty image has no part: one call over it lets the primitive report the size.
    const int32_t parts = plan.partCount > 0 ? plan.partCount : 1;
    ParallelLoopFailure failure;
    RunParallelParts(parts, [&](int32_t part) {
        const int32_t firstRow = plan.GetFirstRow(part);
        const IppiSize roi{width, plan.partCount > 0 ? plan.GetRowCount(part) : height};
        // A null pointer must stay null. Adding the row offset of a later part would turn it into
        // an address that the primitive no longer recognises as null.
        Ipp16u* const pRows = pData != nullptr ? wordRowOf(pData, step, firstRow) : nullptr;
        const IppStatus status =
            isLeft ? ippiLShiftC_16u_C1IR(count, pRows, step, roi) : ippiRShiftC_16u_C1IR(count, pRows, step, roi);
        failure.CheckStatus(part, status, "Mono16ToMono16", primitive);
    });
    // Statuses are collected inside the parts and raised here, after the loop, so no part throws
    // by itself. On failure the new format is not set, but other parts may already be shifted, so
    // the samples then have mixed depths.
    failure.RethrowIfFailed();
    layout.SetPixelFormat(newFormat);
}

// Uses the source as its own work area: the right shift is done in place, and the source keeps the
// shifted samples after the call. A caller that needs the original depth again must keep a copy.
// With 12-bit data and shift 4, 4095 becomes 255 in the source and is then narrowed to the byte
// 255. The destination's pixel format is left as it was.
void CFltFormatConvert::Mono16ToMono8(CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                      int32_t height, int32_t shift)
{
    // A negative count, taken as unsigned, is above the range too.
    if (static_cast<uint32_t>(shift) > static_cast<uint32_t>(kMaxShift16)) {
        ThrowImageProcessingExceptionWithCode(
            "Mono16ToMono8", kInvalidShiftCode,
            sprintf("Invalid shift value: %d, valid range: 0 ... %d", shift, kMaxShift16));
    }
    requireRows("Mono16ToMono8", source, int64_t{width} * 2, height);
    requireRows("Mono16ToMono8", destination, width, height);
    uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    const int sourceStep = stepOf(source);
    const int destinationStep = stepOf(destination);
    const ParallelChunking plan = ComputeParallelChunking(GetOpenMPProcessorCount(), width, height);
    const int32_t parts = plan.partCount > 0 ? plan.partCount : 1;
    ParallelLoopFailure failure;
    // Each part is shifted and then narrowed while its rows are still in the cache.
    RunParallelParts(parts, [&](int32_t part) {
        const int32_t firstRow = plan.GetFirstRow(part);
        const IppiSize roi{width, plan.partCount > 0 ? plan.GetRowCount(part) : height};
        Ipp16u* const pRows = pSource != nullptr ? wordRowOf(pSource, sourceStep, firstRow) : nullptr;
        const IppStatus shifted = ippiRShiftC_16u_C1IR(static_cast<Ipp32u>(shift), pRows, sourceStep, roi);
        failure.CheckStatus(part, shifted, "Mono16ToMono8", "(ippiRShiftC_16u_C1IR)");
        // Anything but ippStsNoErr ends the part, IPP's positive warning codes included, so rows
        // that were not shifted properly are never narrowed.
        if (shifted != ippStsNoErr) {
            return;
        }
        // The destination has one byte per sample, so its row offset needs no cast to words. As
        // with the source, null is passed on unchanged for the primitive to report.
        Ipp8u* const pOut = pDestination != nullptr ? pDestination + int64_t{firstRow} * destinationStep : nullptr;
        failure.CheckStatus(part, ippiConvert_16u8u_C1R(pRows, sourceStep, pOut, destinationStep, roi), "Mono16ToMono8",
                            "(ippiConvert_16u8u_C1R)");
    });
    failure.RethrowIfFailed();
}

// Shifts each 32-bit sample right and keeps the low 16 bits of the result. The count has to bring
// the value into range: 0xFFFFF with shift 4 gives 0xFFFF, while 0x12345 with shift 0 gives
// 0x2345, the upper bits being dropped and not clamped. Unlike Mono16ToMono8, it leaves the source
// unchanged.
void CFltFormatConvert::Mono32ToMono16(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                       int32_t height, int32_t shift)
{
    requireMono32Rows("Mono32ToMono16", source, destination, width, height, 2);
    // A count outside the word would be an undefined shift.
    if (shift < 0 || shift > kMaxShift32) {
        ThrowImageProcessingExceptionWithCode(
            "Mono32ToMono16", kInvalidShiftCode,
            sprintf("Invalid shift value: %d, valid range: 0 ... %d", shift, kMaxShift32));
    }
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    const int64_t sourcePitch = source.GetLinePitch(0);
    const int64_t destinationPitch = destination.GetLinePitch(0);
    const auto count = static_cast<uint32_t>(shift);
    // Called on layouts of other filters too, whose rows may start at any byte.
    ForEachParallelIteration(height, int64_t{width} * height >= 32768, [&](int32_t y) {
        const uint8_t* const pIn = pSource + y * sourcePitch;
        uint8_t* const pOut = pDestination + y * destinationPitch;
        for (int32_t x = 0; x < width; ++x) {
            // Samples are reached through byte pointers and an index, because casting a row at an
            // odd address to a uint16_t or uint32_t pointer would be undefined behaviour.
            storeSample<uint16_t>(pOut, x, static_cast<uint16_t>(loadSample<uint32_t>(pIn, x) >> count));
        }
    });
}

// Copies row by row and not in one block, since the two layouts may have different pitches;
// padding after the samples stays untouched. The rows go through memcpy, so source and destination
// must not overlap.
void CFltFormatConvert::Mono32ToMono32(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                       int32_t height)
{
    requireMono32Rows("Mono32ToMono32", source, destination, width, height, 4);
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    const int64_t sourcePitch = source.GetLinePitch(0);
    const int64_t destinationPitch = destination.GetLinePitch(0);
    ForEachParallelIteration(height, int64_t{width} * height >= 32768, [&](int32_t y) {
        // The width is cast to size_t before the multiplication, so that the byte count of a very
        // wide row cannot overflow an int.
        std::memcpy(pDestination + y * destinationPitch, pSource + y * sourcePitch, static_cast<size_t>(width) * 4);
    });
}

// Feeds the same grey plane three times to a planar-to-packed copy, so a sample of 500 becomes the
// pixel 500, 500, 500 of six bytes. The values are not shifted: the result has the bit depth of
// the source.
void CFltFormatConvert::Mono16ToRGB16Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    requireRows("Mono16ToRGB16Packed", source, int64_t{m_regionSize.width} * 2, m_regionSize.height);
    requireRows("Mono16ToRGB16Packed", destination, int64_t{m_regionSize.width} * 6, m_regionSize.height);
    const auto* const pGrey = reinterpret_cast<const Ipp16u*>(dataOf(source));
    const Ipp16u* const planes[3] = {pGrey, pGrey, pGrey};
    checkStatus(ippiCopy_16u_P3C3R(planes, stepOf(source), reinterpret_cast<Ipp16u*>(dataOf(destination)),
                                   stepOf(destination), roiOf(m_regionSize)),
                "Mono16ToRGB16Packed", "ippiCopy_16u_P3C3R");
}

// Writes one luma and one chroma word per pixel, four bytes in all. The size is that of the whole
// source layout, not m_regionSize as in Mono16ToRGB16Packed.
void CFltFormatConvert::MonoToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination, bool yuyv)
{
    const int bits = source.GetChannelBitDepth(0);
    if (static_cast<uint16_t>(bits - 1) > 16) {
        throw std::invalid_argument("shift value too large for this data type");
    }
    requireData("MonoToYUV422Packed", source, destination);
    // Neutral chroma is half of the value range at the source's depth: 512 for 10 bits, 2048 for
    // 12.
    const auto chroma = static_cast<uint16_t>(1U << (bits - 1));
    // The bound keeps the 32-bit sample index in the loop from overflowing: at the largest width,
    // 536870911, the last index 2 * x + 1 is 1073741821.
    if (source.GetWidth() > static_cast<uint32_t>(INT32_MAX / 4) ||
        source.GetHeight() > static_cast<uint32_t>(INT32_MAX)) {
        ThrowImageProcessingException("MonoToYUV422Packed",
                                      sprintf("Invalid size %ux%u", source.GetWidth(), source.GetHeight()));
    }
    const auto width = static_cast<int32_t>(source.GetWidth());
    const auto height = static_cast<int32_t>(source.GetHeight());
    requireRows("MonoToYUV422Packed", source, int64_t{width} * 2, height);
    requireRows("MonoToYUV422Packed", destination, int64_t{width} * 4, height);
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    const int64_t sourcePitch = source.GetLinePitch(0);
    const int64_t destinationPitch = destination.GetLinePitch(0);
    // Luma goes to the even words for yuyv and to the odd words otherwise; chroma takes the other
    // place. U and V need not be told apart, as both get the same neutral value.
    const int lumaPosition = yuyv ? 0 : 1;
    ForEachParallelIteration(height, int64_t{width} * height >= 32768, [&](int32_t y) {
        const auto* const pIn = reinterpret_cast<const uint16_t*>(pSource + y * sourcePitch);
        auto* const pOut = reinterpret_cast<uint16_t*>(pDestination + y * destinationPitch);
        for (int32_t x = 0; x < width; ++x) {
            pOut[2 * x + lumaPosition] = pIn[x];
            pOut[2 * x + 1 - lumaPosition] = chroma;
        }
    });
}

// Fills the interleaved pixel one component at a time: order[0] is the position of Y, order[1] and
// order[2] are those of the chroma samples. With the order 1, 0, 2 a grey value g at 10 bits
// becomes 512, g, 512. The three positions must differ, or one component overwrites another and a
// third is left unset.
void CFltFormatConvert::Mono16ToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                             const int order[3], int32_t width, int32_t height)
{
    // Each entry becomes an offset into the first pixel. A value of 3 would begin in the next
    // pixel and run past the end of the row at the last one.
    for (int k = 0; k < 3; ++k) {
        if (order[k] < 0 || order[k] > 2) {
            ThrowImageProcessingException("Mono16ToYUV444Packed",
                                          sprintf("Invalid component order %d at %d", order[k], k));
        }
    }
    requireRows("Mono16ToYUV444Packed", source, int64_t{width} * 2, height);
    requireRows("Mono16ToYUV444Packed", destination, int64_t{width} * 6, height);
    const int bits = source.GetChannelBitDepth(0);
    // Scales the 8-bit neutral value 128 to the source's depth: 10 bits give 128 << 2 = 512, 16
    // bits give 32768, and 7 bits give 128 >> 1 = 64. Two branches are needed because a negative
    // shift count is undefined.
    const auto chroma = static_cast<Ipp16u>(bits >= 8 ? 128U << (bits - 8) : 128U >> (8 - bits));
    auto* const pDestination = reinterpret_cast<Ipp16u*>(dataOf(destination));
    const auto at = [pDestination](int position) {
        return pDestination != nullptr ? pDestination + position : nullptr;
    };
    const int destinationStep = stepOf(destination);
    const IppiSize roi{width, height};
    // This copy and the two sets below write every third sample only, starting at the pointer they
    // are given, so none of them disturbs what the others wrote.
    checkStatus(ippiCopy_16u_C1C3R(reinterpret_cast<const Ipp16u*>(dataOf(source)), stepOf(source), at(order[0]),
                                   destinationStep, roi),
                "Mono16ToYUV444Packed", "ippiCopy_16u_C1C3R");
    checkStatus(ippiSet_16u_C3CR(chroma, at(order[1]), destinationStep, roi), "Mono16ToYUV444Packed",
                "ippiSet_16u_C3CR");
    checkStatus(ippiSet_16u_C3CR(chroma, at(order[2]), destinationStep, roi), "Mono16ToYUV444Packed",
                "ippiSet_16u_C3CR");
}

} // namespace zv
