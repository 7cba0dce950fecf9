/*
 * Splits an image into single-channel images, either all channels stacked or side by side in one
 * output, or one chosen channel alone. DoExecute looks up the sample layout of the input format,
 * installs an output of the matching single-channel format and works through runs of rows, which
 * also carry out optional deinterlacing. Packed colour rows go through a gather step that picks
 * each channel's samples out of the pixels, with AVX2 where available and a scalar loop for the
 * rest; planes and mono images are copied line by line. The channel index is checked in
 * IsNotApplicable, and DoExecute uses it as already valid.
 */
#include "driverframework/CFltChannelSplit.h"

#include <immintrin.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "base/textHelpers.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "falcrum/falcrum.h"
#include "imageSamples.h"
#include "kernelLevel.h"

namespace zv {

namespace {

// A format with several channels that is added here also needs its own case in shapeOf; without
// one it falls into the default there and is treated as a single channel.
constexpr std::array kSplitInputFormats = {
    ibpfMono8,           ibpfMono10,          ibpfMono12,          ibpfMono14,
    ibpfMono16,          ibpfRGB888Packed,    ibpfBGR888Packed,    ibpfRGBx888Packed,
    ibpfRGB101010Packed, ibpfRGB121212Packed, ibpfRGB141414Packed, ibpfRGB161616Packed,
    ibpfRGBx888Planar,   ibpfRGB888Planar,    ibpfYUV444Packed,    ibpfYUV444_UYVPacked};

// Sizes the per-channel arrays and also selects the kernel in gatherRows, where a target count
// equal to this value means that all channels are split in one pass.
constexpr int kMaxChannels = 3;

// Where the samples of the channels of an input format lie.
struct SourceShape
{
    int channels = 1;
    int sampleBytes = 1;
    // Bytes from one pixel to the next within a channel; the sample size for planar and mono formats.
    int pixelBytes = 1;
    // Planar inputs take base address and pitch from the layout entry of each plane, so their
    // offsets stay unused.
    bool isPlanar = false;
    // Byte of channel k inside a pixel of a packed format, channels in the order of their descriptions.
    std::array<int, kMaxChannels> offsets{0, 0, 0};
};

// The returned fields are channels, sampleBytes, pixelBytes, isPlanar and offsets, in that order.
// Channel 0 of ibpfRGB888Packed, for example, is read from byte 2 of each 3-byte pixel.
SourceShape shapeOf(TImageBufferPixelFormat format)
{
    switch (format) {
    case ibpfRGB888Packed: // R, G, B in bytes 2, 1, 0
    case ibpfBGR888Packed: // B, G, R in bytes 2, 1, 0
        return {3, 1, 3, false, {2, 1, 0}};
    // The pixel step is 4 bytes but the channel count stays 3, so the fourth byte is skipped and
    // never becomes an output channel.
    case ibpfRGBx888Packed:
        return {3, 1, 4, false, {2, 1, 0}};
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed: // R, G, B in samples 2, 1, 0
        // Offsets are in bytes, not samples: sample 2 of a pixel starts at byte 4.
        return {3, 2, 6, false, {4, 2, 0}};
    case ibpfYUV444Packed:     // Y, U, V
    case ibpfYUV444_UYVPacked: // U, Y, V
        return {3, 1, 3, false, {0, 1, 2}};
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        return {3, 1, 1, true, {0, 0, 0}};
    default:
        // Equal sample and pixel sizes mark the data as contiguous, which makes DoExecute copy
        // whole lines instead of gathering.
        return {1, GetBytesPerPixel(format), GetBytesPerPixel(format), false, {0, 0, 0}};
    }
}

// count source rows first, first + stride, ... go to destination rows dstFirst, dstFirst + dstStride, ...
struct RowRun
{
    int32_t first;
    int32_t stride;
    int32_t dstFirst;
    int32_t dstStride;
    int32_t count;
};

// The runs that put the rows of one channel image of height rows into their destination order.
std::vector<RowRun> rowRunsOf(int32_t height, bool isDeinterlaced, bool isBayer)
{
    // Without deinterlacing one run covers the whole image in its original order.
    if (!isDeinterlaced) {
        return {{0, 1, 0, 1, height}};
    }
    if (!isBayer) {
        // The even rows get the extra row of an odd height. With 5 rows, rows 0, 2, 4 go to 0, 1,
        // 2 and rows 1, 3 go to 3, 4.
        const int32_t even = (height + 1) / 2;
        return {{0, 2, 0, 1, even}, {1, 2, even, 1, height / 2}};
    }
    // Line pairs 0-1, 4-5, ... over 2-3, 6-7, ...
    const int32_t firstFrame = (height + 3) / 4 + (height + 2) / 4;
    // A mosaic repeats every two lines, so lines move in pairs to keep its pattern intact. With 10
    // rows the counts are 3, 3, 2, 2 and firstFrame is 6: rows 0, 4, 8 go to 0, 2, 4, rows 1, 5, 9
    // to 1, 3, 5, rows 2, 6 to 6, 8 and rows 3, 7 to 7, 9.
    return {{0, 4, 0, 2, (height + 3) / 4},
            {1, 4, 1, 2, (height + 2) / 4},
            {2, 4, firstFrame, 2, (height + 1) / 4},
            {3, 4, firstFrame + 1, 2, height / 4}};
}

// Multiplies sizes or pitches for use as 32-bit values. Negative factors and results above the
// int32_t maximum raise an exception that names pWhat; zero passes. Calling it with a factor of 1
// serves as a plain range check.
int32_t checkedProduct(int64_t a, int64_t b, const char* pWhat)
{
    const int64_t product = a * b;
    if (a < 0 || b < 0 || (a != 0 && product / a != b) || product > std::numeric_limits<int32_t>::max()) {
        ThrowImageProcessingException("DoExecute", sprintf("Invalid %s %lld x %lld", pWhat, static_cast<long long>(a),
                                                           static_cast<long long>(b)));
    }
    return static_cast<int32_t>(product);
}

// Any status other than zero raises, so positive IPP warnings end the operation just as errors do.
void checkCopyStatus(IppStatus status, const char* pPrimitive)
{
    if (status != 0) {
        ThrowImageProcessingExceptionWithCode("DoExecute", status, sprintf("(%s)", pPrimitive));
    }
}

#if defined(__x86_64__)
// Byte shuffles that collect one channel: 16 output bytes from the pixelBytes / sampleBytes 16-byte chunks that
// hold their pixels; output byte j takes byte mask[c][j] of chunk c (0x80: none of that chunk).
//
// For three samples per pixel the 16 samples of a channel lie at distinct positions of the three chunks (3 and the
// samples per chunk have no common divisor): blending the chunks with blend1 (chunk 1) and blend2 (chunk 2) puts
// them into one vector, and the shuffle order puts them into place.
struct GatherMasks
{
    int chunks = 0;
    // The 16-byte alignment is required, because the kernels read these tables with aligned loads.
    alignas(16) uint8_t mask[4][16] = {};
    alignas(16) uint8_t blend1[16] = {};
    alignas(16) uint8_t blend2[16] = {};
    alignas(16) uint8_t order[16] = {};
};

// Builds the tables for one channel. For 3-byte pixels, 1-byte samples and channel offset 2,
// output byte 5 comes from source byte 5 * 3 + 2 = 17, which is byte 1 of chunk 1: mask[1][5] is
// 1, the other chunks get 0x80 there, blend1[1] is 0xFF and order[5] is 1.
GatherMasks gatherMasksOf(int pixelBytes, int sampleBytes, int channelOffset)
{
    GatherMasks masks;
    masks.chunks = pixelBytes / sampleBytes;
    for (int j = 0; j < 16; ++j) {
        const int source = (j / sampleBytes) * pixelBytes + channelOffset + j % sampleBytes;
        for (int c = 0; c < masks.chunks; ++c) {
            masks.mask[c][j] = source / 16 == c ? static_cast<uint8_t>(source % 16) : 0x80;
        }
        masks.order[j] = static_cast<uint8_t>(source % 16);
        // The blend tables are indexed by position in the chunk, not by output byte. With four
        // chunks several sources share a position and overwrite each other, so these tables and
        // order are meaningful for three chunks only.
        masks.blend1[source % 16] = source / 16 == 1 ? 0xFF : 0;
        masks.blend2[source % 16] = source / 16 == 2 ? 0xFF : 0;
    }
    return masks;
}

// Puts the same 16 bytes into both lanes, since the 256-bit byte shuffle works within each 128-bit
// lane separately.
__attribute__((target("avx2"))) inline __m256i broadcastMask(const uint8_t* pMask)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(pMask)));
}

// gatherRowAVX2 for three samples per pixel, by blends.
template <int count>
__attribute__((target("avx2"))) int64_t gatherRowBlendAVX2(const uint8_t* pSrc, uint8_t* const* pDst, int64_t outBytes,
                                                           const GatherMasks* pMasks)
{
    __m256i blend1[count];
    __m256i blend2[count];
    __m256i order[count];
    for (int t = 0; t < count; ++t) {
        blend1[t] = broadcastMask(pMasks[t].blend1);
        blend2[t] = broadcastMask(pMasks[t].blend2);
        order[t] = broadcastMask(pMasks[t].order);
    }
    constexpr int64_t kGroupInBytes = 48;
    int64_t j = 0;
    // Each turn reads 96 source bytes and writes 32 per target, which is exactly the pixels those
    // outputs belong to, so nothing beyond the row is read. A remainder below 32 bytes is left to
    // the caller.
    for (; outBytes - j >= 32; j += 32, pSrc += 2 * kGroupInBytes) {
        __m256i pixels[3];
        for (int c = 0; c < 3; ++c) {
            // The low lane holds chunk c of the first 48-byte group and the high lane chunk c of
            // the next, so each lane yields 16 consecutive output bytes on its own.
            pixels[c] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(pSrc + kGroupInBytes + 16 * c),
                                            reinterpret_cast<const __m128i*>(pSrc + 16 * c));
        }
        for (int t = 0; t < count; ++t) {
            // Each byte position is wanted from exactly one chunk, so the two blends do not
            // disturb each other and one shuffle per target is enough.
            const __m256i mixed =
                _mm256_blendv_epi8(_mm256_blendv_epi8(pixels[0], pixels[1], blend1[t]), pixels[2], blend2[t]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pDst[t] + j), _mm256_shuffle_epi8(mixed, order[t]));
        }
    }
    return j;
}

// The output bytes of the row in groups of 32, for each of count targets (1 to 3) from one load of the pixels;
// returns how many bytes it did per target.
template <int chunks, int count>
__attribute__((target("avx2"))) int64_t gatherRowAVX2(const uint8_t* pSrc, uint8_t* const* pDst, int64_t outBytes,
                                                      const GatherMasks* pMasks)
{
    __m256i mask[count][chunks];
    for (int t = 0; t < count; ++t) {
        for (int c = 0; c < chunks; ++c) {
            mask[t][c] =
                _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(pMasks[t].mask[c])));
        }
    }
    constexpr int64_t kGroupInBytes = 16 * chunks;
    int64_t j = 0;
    for (; outBytes - j >= 32; j += 32, pSrc += 2 * kGroupInBytes) {
        __m256i pixels[chunks];
        for (int c = 0; c < chunks; ++c) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + 16 * c));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + kGroupInBytes + 16 * c));
            pixels[c] = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        }
        for (int t = 0; t < count; ++t) {
            __m256i result = _mm256_shuffle_epi8(pixels[0], mask[t][0]);
            // A mask byte of 0x80 makes the shuffle write zero, and each output byte has a real
            // index in one chunk only, so OR joins the partial results without mixing values.
            for (int c = 1; c < chunks; ++c) {
                result = _mm256_or_si256(result, _mm256_shuffle_epi8(pixels[c], mask[t][c]));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pDst[t] + j), result);
        }
    }
    return j;
}
#endif

// The planes that rows of packed pixels are split into: channel offsets[i] goes to pDst[i].
struct GatherTargets
{
    // Has to be 1 or kMaxChannels for gatherRows, which has kernels for just these two cases.
    int count = 0;
    std::array<int, kMaxChannels> offsets{};
    std::array<uint8_t*, kMaxChannels> pDst{};
};

// Every pixelSamples-th sample of each row of pixels starting at pPixels, per target from its channel offset on.
// One pass over the rows, all targets of a row in turn while the row is in the cache.
template <typename T, int pixelSamples>
void gatherRows(const uint8_t* pPixels, int srcStep, const GatherTargets& targets, int dstStep, int32_t width,
                int32_t height)
{
    constexpr int kSampleBytes = static_cast<int>(sizeof(T));
    constexpr int kPixelBytes = pixelSamples * kSampleBytes;
#if defined(__x86_64__)
    // The kernels are compiled for AVX2 regardless of the build's baseline, so they may be called
    // only after this runtime check.
    const bool isVector = HasAVX2Kernels();
    std::array<GatherMasks, kMaxChannels> masks;
    for (int i = 0; i < targets.count; ++i) {
        const auto t = static_cast<size_t>(i);
        masks[t] = gatherMasksOf(kPixelBytes, kSampleBytes, targets.offsets[t]);
    }
#endif
    const ParallelChunking plan = ComputeParallelChunking(GetOpenMPProcessorCount(), width, height);
    // Each part writes the destination rows that correspond to its own source rows. Both steps
    // already include the stride of the run, so y counts rows of the run, not of the image.
    RunParallelParts(plan.partCount, [&](int32_t part) {
        const int32_t end = plan.GetFirstRow(part) + plan.GetRowCount(part);
        for (int32_t y = plan.GetFirstRow(part); y < end; ++y) {
            const uint8_t* const pRow = pPixels + static_cast<ptrdiff_t>(y) * srcStep;
            std::array<uint8_t*, kMaxChannels> pOut{};
            for (int i = 0; i < targets.count; ++i) {
                const auto t = static_cast<size_t>(i);
                pOut[t] = targets.pDst[t] + static_cast<ptrdiff_t>(y) * dstStep;
            }
            int32_t first = 0;
#if defined(__x86_64__)
            if (isVector) {
                const int64_t outBytes = int64_t{width} * kSampleBytes;
                int64_t done = 0;
                if constexpr (pixelSamples == 3) {
                    done = targets.count == kMaxChannels
                               ? gatherRowBlendAVX2<kMaxChannels>(pRow, pOut.data(), outBytes, masks.data())
                               : gatherRowBlendAVX2<1>(pRow, pOut.data(), outBytes, masks.data());
                } else {
                    done = targets.count == kMaxChannels
                               ? gatherRowAVX2<pixelSamples, kMaxChannels>(pRow, pOut.data(), outBytes, masks.data())
                               : gatherRowAVX2<pixelSamples, 1>(pRow, pOut.data(), outBytes, masks.data());
                }
                // Converts bytes back to samples. A 16-bit row of width 100 has 200 output bytes;
                // the kernel does 192, so the scalar loop starts at sample 96.
                first = static_cast<int32_t>(done / kSampleBytes);
            }
#endif
            for (int i = 0; i < targets.count; ++i) {
                const auto t = static_cast<size_t>(i);
                const uint8_t* const pChannel = pRow + targets.offsets[t];
                // Finishes the row after the vector part, or does all of it when first is still 0.
                // The fixed-size memcpy works for any alignment of the samples.
                for (int32_t x = first; x < width; ++x) {
                    std::memcpy(pOut[t] + static_cast<ptrdiff_t>(x) * kSampleBytes,
                                pChannel + static_cast<ptrdiff_t>(x) * kPixelBytes, kSampleBytes);
                }
            }
        }
    });
}

void gatherPacked(const SourceShape& shape, const uint8_t* pPixels, int srcStep, const GatherTargets& targets,
                  int dstStep, int32_t width, int32_t height)
{
    // The sample size is tested first because 16-bit formats have 6-byte pixels, which would
    // otherwise end up in the 3-byte case.
    if (shape.sampleBytes == 2) {
        gatherRows<uint16_t, 3>(pPixels, srcStep, targets, dstStep, width, height);
    } else if (shape.pixelBytes == 4) {
        gatherRows<uint8_t, 4>(pPixels, srcStep, targets, dstStep, width, height);
    } else {
        gatherRows<uint8_t, 3>(pPixels, srcStep, targets, dstStep, width, height);
    }
}

} // namespace

CFltChannelSplit::CFltChannelSplit() : CFltPixelProcessingBase("ChannelSplit", false)
{
    for (const TImageBufferPixelFormat format : kSplitInputFormats) {
        AddSupportedInputFormat(format);
    }
}

// The channel index matters only when a single channel is extracted. Mono formats have one
// channel, so just index 0 is accepted for them.
bool CFltChannelSplit::IsNotApplicable(const CProcHead* /*pRequest*/, const CImageLayout2D& input) const
{
    return m_mode == csmExtractSingle &&
           (m_channelIndex < 0 || m_channelIndex >= shapeOf(input.GetPixelFormat()).channels);
}

// Returns the layout with the split image. The order matters: sizes are validated before the
// output is installed, attributes are settled before pixels are written, and the input is released
// after the last read.
CImageLayout2D* CFltChannelSplit::DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput)
{
    if (pDriver == nullptr || pRequest == nullptr) {
        ThrowImageProcessingException("DoExecute", "A channel split needs a driver and a request");
    }
    CImageLayout2D& input = *pInput;
    const TImageBufferPixelFormat source = input.GetPixelFormat();
    const SourceShape shape = shapeOf(source);
    const int32_t width = checkedProduct(input.GetWidth(), 1, "width");
    const int32_t height = checkedProduct(input.GetHeight(), 1, "height");
    const int channels = shape.channels;
    const bool isAll = m_mode != csmExtractSingle;
    // Three channels of a 640-pixel-wide image give a width of 1920 side by side; mono input keeps
    // its size in all modes.
    const int32_t outWidth = m_mode == csmHorizontal ? checkedProduct(width, channels, "width") : width;
    const int32_t outHeight = m_mode == csmVertical ? checkedProduct(height, channels, "height") : height;
    const TImageBufferPixelFormat destination = GetSingleChannelFormat(source);
    const uint8_t* const pSrcData = requireImageData("DoExecute", input);

    // The split cannot run in place, since samples change position and the output may differ in
    // size and format, so the filter's own layout replaces the input as target.
    if (GetCurrentOutputLayout() == &input) {
        SetCurrentOutputLayout(&GetOwnOutputLayout());
    }
    CImageLayout2D* pOutput = GetCurrentOutputLayout();
    pOutput = InstallOutputBuffer(*pDriver, *pRequest, pOutput, destination, outWidth, outHeight);
    CImageLayout2D& output = *pOutput;
    int32_t bayerParity = 0;
    // Only single-channel input can carry a mosaic; for colour formats rowRunsOf uses plain even
    // and odd rows.
    const bool isBayer = channels == 1 && hasBayerParity(input, bayerParity);
    if (&output != &input) {
        output.SetAttributes(input.GetAttributes());
    }
    // Separated colour channels hold no mosaic, so a parity attribute just copied from the input
    // must not remain on the output. This has to follow SetAttributes.
    if (channels > 1) {
        output.RemoveAttribute(ilaBayerMosaicParity);
    }

    uint8_t* const pDstData = requireImageData("DoExecute", output);
    const int64_t dstPitch = output.GetLinePitch(0);
    const int32_t channelBytes = checkedProduct(width, shape.sampleBytes, "line");
    // The start of channel image k in the output.
    const auto dstChannel = [&](int k) -> uint8_t* {
        const int slot = isAll ? k : 0;
        switch (m_mode) {
        case csmVertical:
            return pDstData + output.GetChannelOffset(0) + static_cast<ptrdiff_t>(slot) * height * dstPitch;
        case csmHorizontal:
            return pDstData + output.GetChannelOffset(0) + static_cast<ptrdiff_t>(slot) * channelBytes;
        default:
            return pDstData + output.GetChannelOffset(0);
        }
    };
    const auto srcRow = [&](int k, int32_t y) -> const uint8_t* {
        const int entry = shape.isPlanar ? k : 0;
        return pSrcData + input.GetChannelOffset(entry) + static_cast<ptrdiff_t>(y) * input.GetLinePitch(entry);
    };

    const int firstChannel = isAll ? 0 : m_channelIndex;
    const int lastChannel = isAll ? channels - 1 : m_channelIndex;
    for (const RowRun& run : rowRunsOf(height, m_isDeinterlaced, isBayer)) {
        // Small heights leave runs empty: a deinterlaced image of one row has no odd rows.
        if (run.count <= 0) {
            continue;
        }
        // The step spans dstStride output lines, 2 for mosaic pairs, so interleaved runs fill each
        // other's gaps. A negative pitch is rejected here.
        const int dstStep = checkedProduct(dstPitch, run.dstStride, "line pitch");
        const int srcStep = checkedProduct(input.GetLinePitch(0), run.stride, "line pitch");
        // Counted from the start of each channel image, so every channel is deinterlaced within
        // its own area of the output.
        const ptrdiff_t dstOffset = static_cast<ptrdiff_t>(run.dstFirst) * dstPitch;
        // True for packed colour formats, whose channels are interleaved. The targets are
        // collected first so that one pass over the source serves them all.
        if (!shape.isPlanar && shape.pixelBytes != shape.sampleBytes) {
            GatherTargets targets;
            for (int k = firstChannel; k <= lastChannel; ++k) {
                targets.offsets[static_cast<size_t>(targets.count)] = shape.offsets[k];
                targets.pDst[static_cast<size_t>(targets.count)] = dstChannel(k) + dstOffset;
                ++targets.count;
            }
            const uint8_t* const pPixels =
                pSrcData + input.GetChannelOffset(0) + static_cast<ptrdiff_t>(run.first) * input.GetLinePitch(0);
            gatherPacked(shape, pPixels, srcStep, targets, dstStep, width, run.count);
            continue;
        }
        // Planes and mono lines are copied whole.
        for (int k = firstChannel; k <= lastChannel; ++k) {
            const int entry = shape.isPlanar ? k : 0;
            const int planeStep = checkedProduct(input.GetLinePitch(entry), run.stride, "line pitch");
            // The copy treats data as 8-bit values, so the width is given in bytes and one
            // primitive serves 8-bit and 16-bit samples.
            const IppiSize roi{channelBytes, run.count};
            checkCopyStatus(ippiCopy_8u_C1R(srcRow(k, run.first), planeStep, dstChannel(k) + dstOffset, dstStep, roi),
                            "ippiCopy_8u_C1R");
        }
    }
    // Comes last because the source pointers used above refer to the input's data.
    input.ReleaseBuffer();
    return &output;
}

} // namespace zv
