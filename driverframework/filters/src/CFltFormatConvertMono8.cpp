// Conversions of CFltFormatConvert from 8-bit grey (channel 0 of the source): colour repeats the grey value, YUV
// gets the neutral chroma 128, wider containers get the samples shifted left.
#include "driverframework/CFltFormatConvert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/textHelpers.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::checkStatus;
using formatconvert::dataOf;
using formatconvert::kInvalidShiftCode;
using formatconvert::kNeutralChroma;
using formatconvert::kYUV411GroupBytes;
using formatconvert::planeOf;
using formatconvert::roiOf;
using formatconvert::stepOf;

namespace {

// Eight is the most an 8-bit sample can move within a 16-bit word without losing bits: 255 << 8 is
// 65280, while a shift by 9 would push the top bit out.
constexpr uint32_t kMaxWideningShift = 8;
// Bytes of widened samples per stripe: well inside the second-level cache.
constexpr int32_t kCachedStripeBytes = 64 * 1024;
// Below this the stripes run on the calling thread alone.
constexpr int64_t kStripeParallelMinPixels = 256 * 1024;

// Byte of the Y of pixel x mod 4 within its U, Y0, Y1, V, Y2, Y3 group.
constexpr uint32_t kYUV411LumaPosition[4] = {1, 2, 4, 5};

// Leaves null as null, so that the primitive can report it; null plus an offset would look like a
// real address.
uint8_t* offsetOrNull(uint8_t* pData, int offset)
{
    return pData != nullptr ? pData + offset : nullptr;
}

} // namespace

// Widens each byte to a word and then shifts the words left in the destination, so 200 with shift
// 4 becomes 3200. Usable input is processed in stripes, in parallel if the image is large;
// everything else goes through whole-image calls whose purpose is the error report. The
// destination's pixel format is not changed.
void CFltFormatConvert::Mono8ToMono16(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                      int32_t height, int32_t shift)
{
    // Channel 0: the grey image, or the Y plane of planar 4:2:2, which need not come first.
    const uint8_t* const pSource = planeOf(source, 0);
    auto* const pDestination = reinterpret_cast<Ipp16u*>(planeOf(destination, 0));
    const int sourceStep = stepOf(source);
    const int destinationStep = stepOf(destination);
    // A negative shift turns into a very large unsigned number, so one comparison covers both ends
    // of the range.
    const bool isValidShift = static_cast<uint32_t>(shift) <= kMaxWideningShift;
    // Besides sorting out bad input, this condition protects the stripe arithmetic below, which
    // divides by destinationStep and takes height to be at least 1.
    if (!isValidShift || pSource == nullptr || pDestination == nullptr || width < 1 || height < 1 || sourceStep < 1 ||
        destinationStep < 1) {
        // Whole-image calls: the primitives report what is wrong, and an invalid shift comes after the widening.
        const IppiSize roi{width, height};
        checkStatus(ippiConvert_8u16u_C1R(pSource, sourceStep, pDestination, destinationStep, roi), "Mono8ToMono16",
                    "ippiConvert_8u16u_C1R");
        if (!isValidShift) {
            ThrowImageProcessingExceptionWithCode(
                "Mono8ToMono16", kInvalidShiftCode,
                sprintf("Invalid shift value: %d, valid range: 0 ... %u", shift, kMaxWideningShift));
        }
        checkStatus(ippiLShiftC_16u_C1IR(static_cast<Ipp32u>(shift), pDestination, destinationStep, roi),
                    "Mono8ToMono16", "ippiLShiftC_16u_C1IR");
        return;
    }
    // Stripes of rows small enough for the cache, so that the shift reads what the widening has just written.
    const int32_t rowsPerStripe = std::max<int32_t>(1, static_cast<int32_t>(kCachedStripeBytes / destinationStep));
    // Rounds up without adding to height, which could overflow. With 1080 rows and 17 per stripe
    // this is 1079 / 17 + 1 = 64 stripes, the last of them holding 9 rows.
    const int32_t stripes = (height - 1) / rowsPerStripe + 1;
    const bool isParallel = stripes > 1 && int64_t{width} * height >= kStripeParallelMinPixels;
    ParallelLoopFailure failure;
    ForEachParallelIteration(stripes, isParallel, [&](int32_t stripe) {
        // After a failure the stripes not yet started are skipped, so the destination may be left
        // partly converted when the exception is raised after the loop.
        if (failure.HasFailed()) {
            return;
        }
        const int32_t firstRow = stripe * rowsPerStripe;
        const IppiSize roi{width, std::min(rowsPerStripe, height - firstRow)};
        Ipp16u* const pRows =
            reinterpret_cast<Ipp16u*>(reinterpret_cast<uint8_t*>(pDestination) + int64_t{firstRow} * destinationStep);
        const IppStatus converted =
            ippiConvert_8u16u_C1R(pSource + int64_t{firstRow} * sourceStep, sourceStep, pRows, destinationStep, roi);
        failure.CheckStatus(stripe, converted, "Mono8ToMono16", "(ippiConvert_8u16u_C1R)");
        // The shift works on what the widening has stored; after a failed widening it would only
        // move old contents of the destination.
        if (converted == ippStsNoErr) {
            failure.CheckStatus(stripe, ippiLShiftC_16u_C1IR(static_cast<Ipp32u>(shift), pRows, destinationStep, roi),
                                "Mono8ToMono16", "(ippiLShiftC_16u_C1IR)");
        }
    });
    failure.RethrowIfFailed();
}

void CFltFormatConvert::Mono8ToMono16(const CImageLayout2D& source, CImageLayout2D& destination, int32_t shift)
{
    Mono8ToMono16(source, destination, m_regionSize.width, m_regionSize.height, shift);
}

// The fourth byte gets the grey value too, not a constant: a sample of 90 becomes 90, 90, 90, 90.
void CFltFormatConvert::Mono8ToRGBx888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const Ipp8u* const pGrey = dataOf(source);
    const Ipp8u* const planes[4] = {pGrey, pGrey, pGrey, pGrey};
    checkStatus(
        ippiCopy_8u_P4C4R(planes, stepOf(source), dataOf(destination), stepOf(destination), roiOf(m_regionSize)),
        "Mono8ToRGBx888Packed", "ippiCopy_8u_P4C4R");
}

// The three colour bytes are equal, so the result is the same whether the destination is read as R
// G B or as B G R.
void CFltFormatConvert::Mono8ToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const Ipp8u* const pGrey = dataOf(source);
    const Ipp8u* const planes[3] = {pGrey, pGrey, pGrey};
    checkStatus(
        ippiCopy_8u_P3C3R(planes, stepOf(source), dataOf(destination), stepOf(destination), roiOf(m_regionSize)),
        "Mono8ToRGB888Packed", "ippiCopy_8u_P3C3R");
}

// Copies the grey image into every plane the destination has, so a fourth plane is filled with
// grey like the colours. One destination step is used for all planes, which therefore must share
// the same pitch.
void CFltFormatConvert::Mono8ToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    for (int channel = 0; channel < destination.GetChannelEntryCount(); ++channel) {
        checkStatus(ippiCopy_8u_C1R(dataOf(source), stepOf(source), planeOf(destination, channel), stepOf(destination),
                                    roiOf(m_regionSize)),
                    "Mono8ToRGBx888Planar", "ippiCopy_8u_C1R");
    }
}

// Merges the grey image with two constant chroma planes. Both chroma pointers refer to one buffer,
// which is enough because the primitive only reads it and U and V are equal.
void CFltFormatConvert::Mono8ToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    uint64_t chromaBytes = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(destination.GetHeight()), destination.GetLinePitch(0),
                               &chromaBytes)) {
        ThrowImageProcessingException("Mono8ToYUV422Packed", "Invalid destination size");
    }
    // The byte count is height times pitch of the destination because the chroma planes are read
    // with the destination's step below. The buffer is prepared before its pointer is fetched for
    // the plane list.
    PrepareUVMonoBuffer(chromaBytes, true, destination);
    const Ipp8u* const planes[3] = {dataOf(source), GetNeutralChromaBuffer(), GetNeutralChromaBuffer()};
    int steps[3] = {stepOf(source), stepOf(destination), stepOf(destination)};
    checkStatus(ippiYCbCr422_8u_P3C2R(planes, steps, dataOf(destination), stepOf(destination), roiOf(m_regionSize)),
                "Mono8ToYUV422Packed", "ippiYCbCr422_8u_P3C2R");
}

void CFltFormatConvert::Mono8ToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination)
{
    checkStatus(ippiCopy_8u_C1R(dataOf(source), stepOf(source), planeOf(destination, 0), stepOf(destination, 0),
                                roiOf(m_regionSize)),
                "Mono8ToYUV422Planar", "ippiCopy_8u_C1R");
    // Two pixels share one chroma sample and the division rounds down: a width of 641 sets 320
    // samples per chroma row. Each plane is addressed with its own step.
    const IppiSize chroma{m_regionSize.width / 2, m_regionSize.height};
    // A single column has no chroma sample.
    if (chroma.width == 0) {
        return;
    }
    for (int channel = 1; channel <= 2; ++channel) {
        checkStatus(ippiSet_8u_C1R(kNeutralChroma, planeOf(destination, channel), stepOf(destination, channel), chroma),
                    "Mono8ToYUV422Planar", "ippiSet_8u_C1R");
    }
}

// Writes Y at byte order[0] of each three-byte pixel and 128 at the other two. The order must hold
// 0, 1 and 2 once each, since the entries are used directly as byte offsets.
void CFltFormatConvert::Mono8ToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                            const int order[3], int32_t width, int32_t height)
{
    const IppiSize roi{width, height};
    uint8_t* const pDestination = dataOf(destination);
    checkStatus(ippiCopy_8u_C1C3R(dataOf(source), stepOf(source), offsetOrNull(pDestination, order[0]),
                                  stepOf(destination), roi),
                "Mono8ToYUV444Packed", "ippiCopy_8u_C1C3R");
    for (int k = 1; k <= 2; ++k) {
        checkStatus(ippiSet_8u_C3CR(kNeutralChroma, offsetOrNull(pDestination, order[k]), stepOf(destination), roi),
                    "Mono8ToYUV444Packed", "ippiSet_8u_C3CR");
    }
}

// Sets the whole destination to neutral chroma and then writes only the luma bytes, four in each
// six-byte group. Pixels the source does not cover keep 128 as their luma as well.
void CFltFormatConvert::Mono8ToYUV411_UYYVYY_Packed(const CImageLayout2D& source, CImageLayout2D& destination)
{
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    if (pSource == nullptr || pDestination == nullptr) {
        ThrowImageProcessingException("Mono8ToYUV411_UYYVYY_Packed", "Either source or destination pointer is null");
    }
    // Has to come before the loop, since it covers the luma bytes too and would erase them
    // afterwards.
    std::memset(pDestination, kNeutralChroma, destination.GetImageSize());
    // Only inside the destination's rows: a grey byte of an incomplete last group may have no place there.
    const int64_t rows = std::min(source.GetHeight(), destination.GetHeight());
    const uint32_t width = std::min(source.GetWidth(), destination.GetWidth());
    // A row takes one and a half bytes per pixel, rounded down, and never more than the pitch. A
    // width of 5 gives 7 bytes: the fifth pixel belongs at byte 6 + 1 = 7, just outside, and is
    // dropped. A width of 6 gives 9 bytes, and its last two pixels fit at bytes 7 and 8.
    const uint64_t rowBytes =
        std::min<uint64_t>(destination.GetLinePitch(0), (3 * uint64_t{destination.GetWidth()}) / 2);
    const uint64_t sourcePitch = source.GetLinePitch(0);
    const uint64_t destinationPitch = destination.GetLinePitch(0);
    ForEachParallelIteration(rows, int64_t{width} * rows >= 32768, [&](int64_t y) {
        const uint8_t* const pFrom = pSource + static_cast<uint64_t>(y) * sourcePitch;
        uint8_t* const pTo = pDestination + static_cast<uint64_t>(y) * destinationPitch;
        for (uint32_t x = 0; x < width; ++x) {
            // The group index selects the six bytes and the table the place within them: pixel 6
            // is the third of group 1, so it goes to byte 6 + 4 = 10.
            const uint64_t position = uint64_t{x / 4} * kYUV411GroupBytes + kYUV411LumaPosition[x % 4];
            // Positions grow with x, so once one lies outside the row all later ones do too.
            if (position >= rowBytes) {
                break;
            }
            pTo[position] = pFrom[x];
        }
    });
}

} // namespace zv
