/*
 * Splits an image into blocks of rows and runs per-row work on them with OpenMP: swapping the
 * 16-bit halves of 32-bit words in place, or unpacking 12-bit pixel pairs into 16-bit samples.
 * Sizes and pointers are checked on the calling thread first; then a plan made from processor and
 * pixel count sets the number of blocks, with small images kept in one. Unpacking takes an SSSE3
 * path where the CPU offers it and finishes with scalar code. A separate failure record keeps one
 * of the errors reported by concurrent iterations and throws it on request.
 */
#include "driverframework/parallelLoops.h"

#include <algorithm>
#include <cstring>
#include <omp.h>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "driverframework/imageProcessingErrors.h"

namespace zv {

namespace {

constexpr int64_t kPixelsPerPart = 32768;
constexpr int64_t kMaxPartCount = 32;

int64_t divideRoundingUp(int64_t value, int64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

int64_t partCountFor(int processorCount, int64_t pixels)
{
    // The lower bound matters at exactly 32768 pixels, which would otherwise give a single part.
    int64_t parts = std::clamp<int64_t>(divideRoundingUp(pixels, kPixelsPerPart), 2, kMaxPartCount);
    // Needed before the rounding below: with 40 processors its fallback, 32 / 40 * 40, would yield
    // 0 parts.
    if (processorCount > kMaxPartCount) {
        return kMaxPartCount;
    }
    // A multiple of the processor count lets a full team share the parts evenly. With 12
    // processors 20 parts become 24, while 30 would become 36, above the limit, so the largest
    // multiple within it, 24, is taken.
    parts = divideRoundingUp(parts, processorCount) * processorCount;
    return parts <= kMaxPartCount ? parts : kMaxPartCount / processorCount * processorCount;
}

// Calls rowFunction(y) for every row of the image, the parts of the plan spread over the team.
template <typename F> void forEachRowInParts(int32_t width, int32_t height, F&& rowFunction)
{
    // rowFunction must not throw, since an exception may not leave an OpenMP region; callers
    // therefore validate their arguments beforehand. It runs concurrently for different rows, so
    // it may write only to its own row.
    const ParallelChunking plan = ComputeParallelChunking(GetOpenMPProcessorCount(), width, height);
#pragma omp parallel for schedule(static) if (plan.partCount > 1)
    for (int32_t part = 0; part < plan.partCount; ++part) {
        const int32_t first = plan.GetFirstRow(part);
        const int32_t end = first + plan.GetRowCount(part);
        for (int32_t y = first; y < end; ++y) {
            rowFunction(y);
        }
    }
}

uint8_t* rowOf(uint8_t* pData, int32_t linePitch, int32_t y)
{
    // Widened before multiplying, because pitch times row can exceed 32 bits on large images.
    return pData + static_cast<int64_t>(linePitch) * y;
}

#if defined(__x86_64__)
#define ZV_FILTER_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ZV_FILTER_KERNEL
#endif

ZV_FILTER_KERNEL void swapWordHalvesOfRow(uint8_t* pRow, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        uint32_t word;
        // memcpy keeps the access valid for rows that are not 4-byte aligned.
        std::memcpy(&word, pRow + 4 * static_cast<int64_t>(x), sizeof(word));
        word = word >> 16 | word << 16;
        std::memcpy(pRow + 4 * static_cast<int64_t>(x), &word, sizeof(word));
    }
}

// The two 12-bit byte layouts. Both share the odd pixel, (b1 >> 4) | b2 << 4.
enum class Mono12Layout
{
    // ibpfMono12Packed_V1: p0 = b0 | (b1 & 15) << 8.
    lowByteFirst,
    // ibpfMono12Packed_V2: p0 = b0 << 4 | (b1 & 15).
    highByteFirst
};

// For the bytes AB CD EF (hex), lowByteFirst gives 0xDAB and highByteFirst gives 0xABD; oddPixel
// gives 0xEFC for both.
template <Mono12Layout layout> uint16_t evenPixel(const uint8_t* pPair)
{
    if constexpr (layout == Mono12Layout::lowByteFirst) {
        return static_cast<uint16_t>(pPair[0] | (pPair[1] & 0x0F) << 8);
    } else {
        return static_cast<uint16_t>(pPair[0] << 4 | (pPair[1] & 0x0F));
    }
}

inline uint16_t oddPixel(const uint8_t* pPair)
{
    return static_cast<uint16_t>(pPair[1] >> 4 | pPair[2] << 4);
}

inline void storeSample(uint8_t* pDst, int32_t x, uint16_t sample)
{
    std::memcpy(pDst + 2 * static_cast<int64_t>(x), &sample, sizeof(sample));
}

// Pairs handled per vector step, and the pairs that must remain so that its 16-byte load stays inside them.
constexpr int32_t kPairsPerStep = 4;
// Five pairs are only 15 bytes, one short of the load, although a step consumes just 12.
constexpr int32_t kPairsForVectorLoad = 6;

#if defined(__x86_64__)
// Eight pixels from twelve bytes: every sample takes two neighbouring bytes into its 16-bit lane, the even ones
// (b0, b1) or (b1, b0), the odd ones (b1, b2), and is then cut out by masks of the lane itself and of the lane
// shifted right by 4 bits.
template <Mono12Layout layout>
__attribute__((target("ssse3"))) int32_t unpackPairsSSSE3(const uint8_t*& pPair, uint8_t* pDst, int32_t pairCount)
{
    constexpr bool isLowFirst = layout == Mono12Layout::lowByteFirst;
    const __m128i shuffle = isLowFirst ? _mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11)
                                       : _mm_setr_epi8(1, 0, 1, 2, 4, 3, 4, 5, 7, 6, 7, 8, 10, 9, 10, 11);
    // In the highByteFirst case an even lane holds b0 << 8 | b1. For AB CD that is 0xABCD: shifted
    // right by 4 and masked with 0x0FF0 it gives 0xAB0, and the unshifted lane adds 0x00D, making
    // 0xABD. The lowByteFirst lane, 0xCDAB, needs only the plain mask.
    const short evenShifted = isLowFirst ? 0 : 0x0FF0;
    const short evenPlain = isLowFirst ? 0x0FFF : 0x000F;
    const __m128i shiftedMask =
        _mm_setr_epi16(evenShifted, 0x0FFF, evenShifted, 0x0FFF, evenShifted, 0x0FFF, evenShifted, 0x0FFF);
    const __m128i plainMask = _mm_setr_epi16(evenPlain, 0, evenPlain, 0, evenPlain, 0, evenPlain, 0);
    int32_t done = 0;
    for (; pairCount - done >= kPairsForVectorLoad; done += kPairsPerStep) {
        const __m128i lanes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pPair)), shuffle);
        const __m128i samples =
            _mm_or_si128(_mm_and_si128(_mm_srli_epi16(lanes, 4), shiftedMask), _mm_and_si128(lanes, plainMask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + 4 * static_cast<int64_t>(done)), samples);
        // pPair is a reference, so the caller's scalar loop resumes at the first pair not handled
        // here.
        pPair += 3 * kPairsPerStep;
    }
    return done;
}

bool hasSSSE3()
{
    // Guards the SSSE3 function, whose instructions would fault on a CPU lacking them; the answer
    // is looked up once.
    static const bool isSupported = __builtin_cpu_supports("ssse3");
    return isSupported;
}
#endif

// The count pixels from stream index first on into pDst.
template <Mono12Layout layout> void unpackRun(const uint8_t* pPacked, int64_t first, int32_t count, uint8_t* pDst)
{
    // Rows follow each other in the packed stream without padding, so one may begin in the middle
    // of a pair. With packedWidth 5, row 1 starts at pixel 5: pair 2, byte 6, and its first sample
    // is that pair's odd pixel.
    const uint8_t* pPair = pPacked + 3 * (first / 2);
    int32_t x = 0;
    if ((first & 1) != 0 && count > 0) {
        storeSample(pDst, 0, oddPixel(pPair));
        pPair += 3;
        x = 1;
    }
    const int32_t pairCount = (count - x) / 2;
    int32_t pair = 0;
#if defined(__x86_64__)
    if (hasSSSE3()) {
        pair = unpackPairsSSSE3<layout>(pPair, pDst + 2 * static_cast<int64_t>(x), pairCount);
        x += 2 * pair;
    }
#endif
    for (; pair < pairCount; ++pair, x += 2, pPair += 3) {
        storeSample(pDst, x, evenPixel<layout>(pPair));
        storeSample(pDst, x + 1, oddPixel(pPair));
    }
    // An even pixel left over at the end needs only the first two bytes of its pair.
    if (x < count) {
        storeSample(pDst, x, evenPixel<layout>(pPair));
    }
}

template <Mono12Layout layout>
void unpack12BitPacked(const char* pFunction, const uint8_t* pPacked, int32_t packedWidth, uint8_t* pDst,
                       int32_t dstLinePitch, int32_t width, int32_t height)
{
    // Tested before the pointers, so an empty image with null pointers returns quietly.
    if (width <= 0 || height <= 0) {
        return;
    }
    if (pPacked == nullptr || pDst == nullptr) {
        ThrowImageProcessingException(pFunction, "Either source or destination pointer is null");
    }
    // packedWidth may exceed width; the surplus pixels of each packed row are skipped. The 64-bit
    // comparison keeps 2 * width from overflowing.
    if (width > packedWidth || static_cast<int64_t>(dstLinePitch) < 2 * static_cast<int64_t>(width)) {
        ThrowImageProcessingException(pFunction, "width " + std::to_string(width) + " does not fit packed width " +
                                                     std::to_string(packedWidth) + " or line pitch " +
                                                     std::to_string(dstLinePitch));
    }
    forEachRowInParts(width, height, [&](int32_t y) {
        unpackRun<layout>(pPacked, static_cast<int64_t>(y) * packedWidth, width, rowOf(pDst, dstLinePitch, y));
    });
}

} // namespace

int GetOpenMPProcessorCount()
{
    static const int count = omp_get_num_procs();
    return count;
}

ParallelChunking ComputeParallelChunking(int processorCount, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (processorCount <= 1 || pixels < kPixelsPerPart) {
        return {1, height, height};
    }
    // No more parts than rows, so rows below is at least 1.
    const int64_t wanted = std::min<int64_t>(partCountFor(processorCount, pixels), height);
    const int64_t rows = divideRoundingUp(height, wanted);
    // Recomputed because rounding rows up can reduce the parts needed. For 4000 x 10 pixels on 8
    // processors, 8 parts are wanted, rows becomes 2 and 5 parts suffice; keeping 8 would make the
    // last part's row count negative.
    const int64_t parts = divideRoundingUp(height, rows);
    return {static_cast<int32_t>(parts), static_cast<int32_t>(rows), static_cast<int32_t>(height - (parts - 1) * rows)};
}

void ParallelSwapWordHalves(uint8_t* pData, int32_t linePitch, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    if (pData == nullptr) {
        ThrowImageProcessingException("ParallelSwapWordHalves", "Either source or destination pointer is null");
    }
    if (static_cast<int64_t>(linePitch) < 4 * static_cast<int64_t>(width)) {
        ThrowImageProcessingException("ParallelSwapWordHalves", "line pitch " + std::to_string(linePitch) +
                                                                    " below width " + std::to_string(width) + " words");
    }
    forEachRowInParts(width, height, [&](int32_t y) { swapWordHalvesOfRow(rowOf(pData, linePitch, y), width); });
}

void ParallelUnpack12BitPacked_V2(const uint8_t* pPacked, int32_t packedWidth, uint8_t* pDst, int32_t dstLinePitch,
                                  int32_t width, int32_t height)
{
    unpack12BitPacked<Mono12Layout::lowByteFirst>("ParallelUnpack12BitPacked_V2", pPacked, packedWidth, pDst,
                                                  dstLinePitch, width, height);
}

void ParallelUnpack12BitPacked_V1(const uint8_t* pPacked, int32_t packedWidth, uint8_t* pDst, int32_t dstLinePitch,
                                  int32_t width, int32_t height)
{
    unpack12BitPacked<Mono12Layout::highByteFirst>("ParallelUnpack12BitPacked_V1", pPacked, packedWidth, pDst,
                                                   dstLinePitch, width, height);
}

// Among the recorded failures the one with the lowest iteration wins, whatever order the threads
// report in: after 7, a failure of 3 replaces it and a later 5 is ignored. Only the text pointers
// are stored, so both strings must outlive the record's use.
void ParallelLoopFailure::keep(int64_t iteration, std::exception_ptr pException, int status, const char* pSource,
                               const char* pAdditionalInfo) noexcept
{
    std::scoped_lock lock(m_mutex);
    m_hasFailed.store(true, std::memory_order_relaxed);
    if (iteration >= m_iteration) {
        return;
    }
    m_iteration = iteration;
    m_pException = std::move(pException);
    m_status = status;
    m_pSource = pSource;
    m_pAdditionalInfo = pAdditionalInfo;
}

void ParallelLoopFailure::RethrowIfFailed() const
{
    std::exception_ptr pException;
    int status = 0;
    const char* pSource = nullptr;
    const char* pAdditionalInfo = nullptr;
    {
        // Copies everything under the lock so that the fields belong to the same failure, and
        // throws only after releasing it.
        std::scoped_lock lock(m_mutex);
        pException = m_pException;
        status = m_status;
        pSource = m_pSource;
        pAdditionalInfo = m_pAdditionalInfo;
    }
    // An exception takes precedence over a status code; with neither, the function simply returns.
    if (pException) {
        std::rethrow_exception(pException);
    }
    if (status != 0) {
        ThrowImageProcessingExceptionWithCode(pSource != nullptr ? pSource : "", status,
                                              pAdditionalInfo != nullptr ? pAdditionalInfo : "");
    }
}

} // namespace zv
