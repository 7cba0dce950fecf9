// Readers and writers of CFltFormatConvert for the formats that pack samples tighter than whole bytes:
// BGR101010Packed_V2 (three 10-bit fields in a 32-bit word) and the 12-bit packed mono stream.
#include "driverframework/CFltFormatConvert.h"

#include <cstdint>
#include <cstring>

#include "base/textHelpers.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::dataOf;
using formatconvert::requireData;

namespace {

constexpr uint32_t kTenBits = 1023;
// Rows of fewer pixels run on the calling thread alone.
constexpr int64_t kUnpackParallelMinPixels = 32768;

// Entry k is the place, within a three-sample pixel, of the field that starts at bit 10 * k of the
// word. Only the range is checked; callers have to pass three different places.
void requireOrder(const char* routine, const int order[3])
{
    for (int k = 0; k < 3; ++k) {
        if (order[k] < 0 || order[k] > 2) {
            ThrowImageProcessingException(routine, sprintf("Invalid channel order %d at %d", order[k], k));
        }
    }
}

// Throws from routine unless height rows of lineBytes bytes lie inside the layout.
void requireValidRows(const char* routine, const CImageLayout2D& layout, int64_t lineBytes, int32_t height)
{
    // Negative sizes throw here, as the loops in this file have no primitive that would report
    // them. Zero passes and means no work.
    if (height < 0 || lineBytes < 0) {
        ThrowImageProcessingException(
            routine, sprintf("Invalid size: %lld bytes x %d lines", static_cast<long long>(lineBytes), height));
    }
    if (height > 0 && lineBytes > 0 &&
        (lineBytes > layout.GetLinePitch(0) || static_cast<uint32_t>(height) > layout.GetHeight())) {
        ThrowImageProcessingException(
            routine, sprintf("%lld bytes x %d lines exceed the layout (line pitch %u, height %u)",
                             static_cast<long long>(lineBytes), height, layout.GetLinePitch(0), layout.GetHeight()));
    }
}

// Splits each word into the fields at bits 0, 10 and 20; bits 30 and 31 are ignored. Shift drops
// low bits of each field, and mask cuts off the neighbouring field. A word holding 1023, 512 and 4
// gives, with the order 2, 1, 0, the samples 4, 512, 1023 for Shift 0 and mask 1023, or 1, 128,
// 255 for Shift 2 and mask 255.
template <int O0, int O1, int O2, typename Sample, int Shift>
void unpackRow(const uint32_t* pIn, Sample* pOut, int32_t width, uint32_t mask)
{
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t w = pIn[x];
        pOut[3 * x + O0] = static_cast<Sample>((w >> Shift) & mask);
        pOut[3 * x + O1] = static_cast<Sample>((w >> (10 + Shift)) & mask);
        pOut[3 * x + O2] = static_cast<Sample>((w >> (20 + Shift)) & mask);
    }
}

// The mask must match Shift: ten bits less the ones shifted away, so 1023 goes with 0 and 255 with
// 2.
template <typename Sample, int Shift>
void unpackRows(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width, int32_t height,
                const int order[3], uint32_t mask)
{
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    const int64_t sourcePitch = source.GetLinePitch(0);
    const int64_t destinationPitch = destination.GetLinePitch(0);
    const bool isParallel = int64_t{width} * height >= kUnpackParallelMinPixels;
    const int o0 = order[0];
    const int o1 = order[1];
    const int o2 = order[2];
    ForEachParallelIteration(height, isParallel, [&](int32_t y) {
        const auto* const pIn = reinterpret_cast<const uint32_t*>(pSource + y * sourcePitch);
        auto* const pOut = reinterpret_cast<Sample*>(pDestination + y * destinationPitch);
        // The two usual orders run with the positions as compile-time constants, any other order
        // with the general loop below. All branches must compute the same result, so a change to
        // the arithmetic belongs in unpackRow and in that loop.
        if (o0 == 2 && o1 == 1 && o2 == 0) {
            unpackRow<2, 1, 0, Sample, Shift>(pIn, pOut, width, mask);
        } else if (o0 == 0 && o1 == 1 && o2 == 2) {
            unpackRow<0, 1, 2, Sample, Shift>(pIn, pOut, width, mask);
        } else {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t w = pIn[x];
                pOut[3 * x + o0] = static_cast<Sample>((w >> Shift) & mask);
                pOut[3 * x + o1] = static_cast<Sample>((w >> (10 + Shift)) & mask);
                pOut[3 * x + o2] = static_cast<Sample>((w >> (20 + Shift)) & mask);
            }
        }
    });
}

// The inverse of unpackRow with Shift 0: the samples 4, 512, 1023 in the order 2, 1, 0 give 1023 |
// 512 << 10 | 4 << 20 = 4719615. A positive Stride fixes the distance between pixels at compile
// time; 0 takes it from the argument.
template <int O0, int O1, int O2, int Stride>
void packRow(const uint16_t* pIn, uint32_t* pOut, int32_t width, int32_t stride)
{
    const int32_t step = Stride > 0 ? Stride : stride;
    for (int32_t x = 0; x < width; ++x) {
        const uint16_t* const s = pIn + int64_t{x} * step;
        // The first two samples are merged as they are, so they must not exceed 1023 or they reach
        // into the next field. The mask on the third keeps bits 30 and 31 of the word zero.
        pOut[x] = uint32_t{s[O0]} | uint32_t{s[O1]} << 10 | (uint32_t{s[O2]} & kTenBits) << 20;
    }
}

// Rows written by one thread: two when the stream width is odd, since the last pixel of an even row then shares
// a byte with the first pixel of the next row.
// Pixels per block of packMono12Rows, an even count, and their bytes.
constexpr int32_t kBlockPixels = 32;
// Two pixels take three bytes, so 32 pixels take 48. The count has to be even for a block to begin
// and end on a pair boundary.
constexpr int32_t kBlockBytes = kBlockPixels / 2 * 3;

// Writes the rows as one continuous stream without padding: pixel x of row y has the index y *
// source width + x, and each pair of indices owns three bytes. The set argument stores one sample
// at a given index of the stream.
template <typename Setter>
void packMono12Rows(const CImageLayout2D& source, uint8_t* pStream, int32_t width, int32_t height, Setter set)
{
    const uint8_t* const pSource = dataOf(source);
    const int64_t sourcePitch = source.GetLinePitch(0);
    // Taken from the source layout, not from the width argument. If fewer pixels are packed per
    // row, the places of the others are left unwritten and the next row still starts where it
    // should.
    const int64_t streamWidth = source.GetWidth();
    // With a stream width of 5, pixel 4 of row 0 and the first pixel of row 1, index 5, lie in the
    // same three bytes, and two threads writing them could lose one value. Two rows make 10
    // pixels, so the next unit starts on a fresh pair at byte 15.
    const int32_t rowsPerUnit = (streamWidth & 1) != 0 ? 2 : 1;
    const int32_t units = (height + rowsPerUnit - 1) / rowsPerUnit;
    const bool isParallel = units > 1 && int64_t{width} * height >= kUnpackParallelMinPixels;
    ForEachParallelIteration(units, isParallel, [&](int32_t unit) {
        const int32_t lastRow = unit * rowsPerUnit + rowsPerUnit < height ? unit * rowsPerUnit + rowsPerUnit : height;
        for (int32_t y = unit * rowsPerUnit; y < lastRow; ++y) {
            const auto* const pIn = reinterpret_cast<const uint16_t*>(pSource + y * sourcePitch);
            const int64_t first = y * streamWidth;
            int32_t x = 0;
            // A row starting at an odd index first completes the pair begun by the row before.
            // With width 5, row 1 starts at index 5; after this pixel the next index is 6, the
            // start of a pair at byte 9.
            if ((first & 1) != 0 && width > 0) {
                set(pStream, first, pIn[0]);
                x = 1;
            }
            // Whole pairs are packed into a local block first: the compiler then sees that the setters' byte
            // stores touch neither the source nor each other's pairs, and the block goes out in one copy.
            for (; x + kBlockPixels <= width; x += kBlockPixels) {
                uint8_t block[kBlockBytes] = {};
#pragma GCC unroll 32
                // The local index k can replace the stream index because first + x is even here,
                // so each pixel keeps its role as first or second of a pair.
                for (int32_t k = 0; k < kBlockPixels; ++k) {
                    set(block, k, pIn[x + k]);
                }
                // An even index i starts at byte i / 2 * 3, for example index 64 at byte 96.
                // Nothing is lost in the division, as the index is even.
                std::memcpy(pStream + (first + x) / 2 * 3, block, kBlockBytes);
            }
            // Up to 31 pixels remain, and an odd last one fills only part of its pair. They go
            // straight to the stream, so no bytes past the last pixel are overwritten as a block
            // copy would do.
            for (; x < width; ++x) {
                set(pStream, first + x, pIn[x]);
            }
        }
    });
}

} // namespace

// Turns each four-byte word into three 16-bit samples, six bytes per pixel. The values keep their
// 10-bit range; scaling them to another depth is a separate step, done with Mono16ToMono16 where
// needed.
void CFltFormatConvert::UnpackBGR101010Packed_V2(const CImageLayout2D& source, CImageLayout2D& destination,
                                                 int32_t width, int32_t height, const int order[3])
{
    requireData("UnpackBGR101010Packed_V2", source, destination);
    requireOrder("UnpackBGR101010Packed_V2", order);
    requireValidRows("UnpackBGR101010Packed_V2", source, int64_t{width} * 4, height);
    requireValidRows("UnpackBGR101010Packed_V2", destination, int64_t{width} * 6, height);
    unpackRows<uint16_t, 0>(source, destination, width, height, order, kTenBits);
}

// Keeps the upper eight bits of each field without rounding: 1023 becomes 255, and 3 becomes 0.
// This goes from words to bytes in one pass, with no 16-bit image in between.
void CFltFormatConvert::UnpackBGR101010Packed_V2_ToRGB888(const CImageLayout2D& source, CImageLayout2D& destination,
                                                          int32_t width, int32_t height, const int order[3])
{
    requireData("UnpackBGR101010Packed_V2_ToRGB888", source, destination);
    requireOrder("UnpackBGR101010Packed_V2_ToRGB888", order);
    requireValidRows("UnpackBGR101010Packed_V2_ToRGB888", source, int64_t{width} * 4, height);
    requireValidRows("UnpackBGR101010Packed_V2_ToRGB888", destination, int64_t{width} * 3, height);
    unpackRows<uint8_t, 2>(source, destination, width, height, order, 255);
}

// Here order[k] names the source sample that goes into field k. The stride counts samples, not
// bytes, so pixels with a fourth sample can be packed with a stride of 4, that sample being
// skipped.
void CFltFormatConvert::PackToBGR101010Packed_V2(const CImageLayout2D& source, CImageLayout2D& destination,
                                                 int32_t width, int32_t height, const int order[3],
                                                 int32_t sourceStride)
{
    requireData("PackToBGR101010Packed_V2", source, destination);
    requireOrder("PackToBGR101010Packed_V2", order);
    // The highest place read within a pixel decides how much of the last pixel must exist. For 10
    // pixels with stride 4 and highest place 2, a row needs (9 * 4 + 2 + 1) * 2 = 78 bytes, not
    // the full 80.
    const int lastPosition =
        order[0] > order[1] ? (order[0] > order[2] ? order[0] : order[2]) : (order[1] > order[2] ? order[1] : order[2]);
    if (sourceStride <= lastPosition) {
        ThrowImageProcessingException(
            "PackToBGR101010Packed_V2",
            sprintf("Invalid pixel stride %d for sample position %d", sourceStride, lastPosition));
    }
    // The last pixel reads up to its last named sample.
    requireValidRows("PackToBGR101010Packed_V2", source,
                     width > 0 ? ((int64_t{width} - 1) * sourceStride + lastPosition + 1) * 2 : 0, height);
    requireValidRows("PackToBGR101010Packed_V2", destination, int64_t{width} * 4, height);
    const uint8_t* const pSource = dataOf(source);
    uint8_t* const pDestination = dataOf(destination);
    const int64_t sourcePitch = source.GetLinePitch(0);
    const int64_t destinationPitch = destination.GetLinePitch(0);
    const bool isParallel = int64_t{width} * height >= kUnpackParallelMinPixels;
    const int o0 = order[0];
    const int o1 = order[1];
    const int o2 = order[2];
    ForEachParallelIteration(height, isParallel, [&](int32_t y) {
        const auto* const pIn = reinterpret_cast<const uint16_t*>(pSource + y * sourcePitch);
        auto* const pOut = reinterpret_cast<uint32_t*>(pDestination + y * destinationPitch);
        // The constant versions apply to tightly packed pixels only; any other stride or order
        // takes the general loop, which has to stay in step with packRow.
        if (o0 == 2 && o1 == 1 && o2 == 0 && sourceStride == 3) {
            packRow<2, 1, 0, 3>(pIn, pOut, width, sourceStride);
        } else if (o0 == 0 && o1 == 1 && o2 == 2 && sourceStride == 3) {
            packRow<0, 1, 2, 3>(pIn, pOut, width, sourceStride);
        } else {
            for (int32_t x = 0; x < width; ++x) {
                const uint16_t* const s = pIn + int64_t{x} * sourceStride;
                pOut[x] = uint32_t{s[o0]} | uint32_t{s[o1]} << 10 | (uint32_t{s[o2]} & kTenBits) << 20;
            }
        }
    });
}

// Packs rows of 16-bit samples into the stream through the given setter. The destination is
// treated as one run of bytes, so its total size is checked and its line pitch plays no part.
void CFltFormatConvert::Mono12ToMono12Packed(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                             int32_t height, Mono12PackedSampleWriter setter)
{
    requireData("Mono12ToMono12Packed", source, destination);
    if (setter == nullptr) {
        ThrowImageProcessingException("Mono12ToMono12Packed", "No pixel setter");
    }
    // Wider rows than the stream's would make rows overlap.
    if (width < 0 || static_cast<uint32_t>(width) > source.GetWidth()) {
        ThrowImageProcessingException("Mono12ToMono12Packed",
                                      sprintf("Invalid width %d for a stream of width %u", width, source.GetWidth()));
    }
    requireValidRows("Mono12ToMono12Packed", source, int64_t{width} * 2, height);
    // Must come before the index of the last pixel is computed, where height - 1 or width - 1
    // would wrap around for zero.
    if (width == 0 || height == 0) {
        return;
    }
    // The last pixel written and the bytes its pair needs: three per pair, two for a last single pixel.
    const uint64_t lastIndex =
        uint64_t{static_cast<uint32_t>(height) - 1} * source.GetWidth() + static_cast<uint32_t>(width) - 1;
    // If the last index is 4, two full pairs and a single pixel need 4 + 2 + 2 = 8 bytes; for
    // index 5, three full pairs need 5 + 2 + 2 = 9.
    const uint64_t neededBytes = lastIndex + lastIndex / 2 + 2;
    if (neededBytes > destination.GetImageSize()) {
        ThrowImageProcessingException("Mono12ToMono12Packed",
                                      sprintf("%llu bytes needed, the destination holds %llu",
                                              static_cast<unsigned long long>(neededBytes),
                                              static_cast<unsigned long long>(destination.GetImageSize())));
    }
    uint8_t* const pStream = dataOf(destination);
    // The two setters of the system inlined, any other one called through its pointer.
    if (setter == &SetMono12PackedV1Sample) {
        packMono12Rows(source, pStream, width, height,
                       [](uint8_t* p, int64_t i, uint16_t v) { SetMono12PackedV1Sample(p, i, v); });
    } else if (setter == &SetMono12PackedV2Sample) {
        packMono12Rows(source, pStream, width, height,
                       [](uint8_t* p, int64_t i, uint16_t v) { SetMono12PackedV2Sample(p, i, v); });
    } else {
        packMono12Rows(source, pStream, width, height, setter);
    }
}

// The format is set only after the packing has succeeded, so an exception leaves the destination
// with its previous label.
void CFltFormatConvert::PackToMono12Packed_V1(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                              int32_t height)
{
    Mono12ToMono12Packed(source, destination, width, height, &SetMono12PackedV1Sample);
    destination.SetPixelFormat(ibpfMono12Packed_V1);
}

// Differs from PackToMono12Packed_V1 in the setter and the label only; the two must be changed
// together, since the label tells readers how the bytes of a pair are arranged.
void CFltFormatConvert::PackToMono12Packed_V2(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                              int32_t height)
{
    Mono12ToMono12Packed(source, destination, width, height, &SetMono12PackedV2Sample);
    destination.SetPixelFormat(ibpfMono12Packed_V2);
}

} // namespace zv
