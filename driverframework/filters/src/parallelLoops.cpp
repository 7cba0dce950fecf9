/*
 * Works on image rows in parallel: one entry point swaps the 16-bit halves of 32-bit words in
 * place, two others unpack 12-bit mono pixels into 16-bit samples. An entry point checks sizes,
 * pointers and pitches first, then forEachPart turns the plan of ComputeParallelChunking into row
 * ranges for a run routine. Run routines let an AVX2 kernel do the bulk when HasAVX2Kernels allows
 * it and finish the remainder with scalar code. ParallelLoopFailure stands beside this: it
 * collects failures of loop iterations under a mutex and raises the kept one later.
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
#include "kernelLevel.h"

namespace zv {

namespace {

// Doubles as the threshold of ComputeParallelChunking: an image with fewer pixels stays in one
// part.
constexpr int64_t kPixelsPerPart = 32768;
constexpr int64_t kMaxPartCount = 32;

// Exact for value >= 0 and divisor > 0: 10 rows in parts of 4 give (10 + 3) / 4 = 3.
int64_t divideRoundingUp(int64_t value, int64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// Divides by processorCount, so that must be at least 1; ComputeParallelChunking handles the
// single processor before calling. The result is a multiple of processorCount, up to 32
// processors, so that the parts can be shared out evenly. With 6 processors and 1000000 pixels, 31
// parts round up to 36, which is above the limit, so 32 / 6 * 6 = 30 is returned.
int64_t partCountFor(int processorCount, int64_t pixels)
{
    int64_t parts = std::clamp<int64_t>(divideRoundingUp(pixels, kPixelsPerPart), 2, kMaxPartCount);
    // For more than 32 processors the last line would compute 32 / processorCount = 0 parts, hence
    // the early exit.
    if (processorCount > kMaxPartCount) {
        return kMaxPartCount;
    }
    parts = divideRoundingUp(parts, processorCount) * processorCount;
    return parts <= kMaxPartCount ? parts : kMaxPartCount / processorCount * processorCount;
}

// Calls partFunction(firstRow, rowCount) for the parts of the plan, spread over the team.
template <typename F> void forEachPart(int32_t width, int32_t height, F&& partFunction)
{
    ForEachPlanPart(ComputeParallelChunking(GetOpenMPProcessorCount(), width, height), partFunction);
}

uint8_t* rowOf(uint8_t* pData, int32_t linePitch, int32_t y)
{
    // The product is formed in 64 bits, since line pitch times row can exceed 32 bits for a large
    // image.
    return pData + static_cast<int64_t>(linePitch) * y;
}

#if defined(__x86_64__)
// The whole groups of 16 words of the run; returns how many words it did.
__attribute__((target("avx2"))) int64_t swapWordHalvesAVX2(uint8_t* pWords, int64_t count)
{
    // The byte shuffle works inside 128-bit lanes, so the 16-byte pattern is written twice. Bytes
    // 0 1 2 3 of a word become 2 3 0 1.
    const __m256i order = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7, 4, 5,
                                           10, 11, 8, 9, 14, 15, 12, 13);
    int64_t x = 0;
    // A step covers 64 bytes. Up to 15 words are left over for the scalar loop of the caller, so
    // nothing beyond the run is read or written.
    for (; count - x >= 16; x += 16) {
        __m256i* pFirst = reinterpret_cast<__m256i*>(pWords + 4 * x);
        __m256i* pSecond = reinterpret_cast<__m256i*>(pWords + 4 * x + 32);
        const __m256i first = _mm256_loadu_si256(pFirst);
        const __m256i second = _mm256_loadu_si256(pSecond);
        _mm256_storeu_si256(pFirst, _mm256_shuffle_epi8(first, order));
        _mm256_storeu_si256(pSecond, _mm256_shuffle_epi8(second, order));
    }
    return x;
}
#endif

// count consecutive words.
void swapWordHalvesOfRun(uint8_t* pWords, int64_t count)
{
    int64_t x = 0;
#if defined(__x86_64__)
    // The kernel is compiled for AVX2 whatever the rest of the build targets, so it may run only
    // after this check.
    if (HasAVX2Kernels()) {
        x = swapWordHalvesAVX2(pWords, count);
    }
#endif
    for (; x < count; ++x) {
        uint32_t word;
        // Copying through a local puts no alignment demand on pWords.
        std::memcpy(&word, pWords + 4 * x, sizeof(word));
        // 0x11223344 becomes 0x33441122.
        word = word >> 16 | word << 16;
        std::memcpy(pWords + 4 * x, &word, sizeof(word));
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

// For the bytes 0x34 0x12 0xAB, lowByteFirst gives 0x234 and highByteFirst gives 0x342. The third
// byte is not read, which unpackRun relies on when a run ends on an even pixel.
template <Mono12Layout layout> uint16_t evenPixel(const uint8_t* pPair)
{
    if constexpr (layout == Mono12Layout::lowByteFirst) {
        return static_cast<uint16_t>(pPair[0] | (pPair[1] & 0x0F) << 8);
    } else {
        return static_cast<uint16_t>(pPair[0] << 4 | (pPair[1] & 0x0F));
    }
}

// For the bytes 0x34 0x12 0xAB this gives 0x1 | 0xAB0 = 0xAB1.
inline uint16_t oddPixel(const uint8_t* pPair)
{
    return static_cast<uint16_t>(pPair[1] >> 4 | pPair[2] << 4);
}

inline void storeSample(uint8_t* pDst, int32_t x, uint16_t sample)
{
    std::memcpy(pDst + 2 * static_cast<int64_t>(x), &sample, sizeof(sample));
}

// Pairs handled per vector step, and the pairs that must remain so that its loads (12 + 16 bytes) stay inside them.
constexpr int32_t kPairsPerStep = 8;
// The second load ends at byte 28 from pPair. Nine pairs have just 27 bytes, ten have 30.
constexpr int32_t kPairsForVectorLoads = 10;

#if defined(__x86_64__)
// Sixteen pixels from 24 bytes, twelve in each 128-bit lane: every sample takes two neighbouring bytes into its
// 16-bit lane, the even ones (b0, b1) or (b1, b0), the odd ones (b1, b2), and is then cut out by masks of the lane
// itself and of the lane shifted right by 4 bits. Returns the pairs it did and advances pPair past them.
template <Mono12Layout layout>
__attribute__((target("avx2"))) int32_t unpackPairsAVX2(const uint8_t*& pPair, uint8_t* pDst, int32_t pairCount)
{
    constexpr bool isLowFirst = layout == Mono12Layout::lowByteFirst;
    const __m256i shuffle =
        _mm256_broadcastsi128_si256(isLowFirst ? _mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11)
                                               : _mm_setr_epi8(1, 0, 1, 2, 4, 3, 4, 5, 7, 6, 7, 8, 10, 9, 10, 11));
    // The upper 16 bits of these masks belong to the odd sample, the lower 16 to the even one. The
    // odd sample comes wholly from the shifted lane. The even one comes wholly from the plain lane
    // for lowByteFirst, but for highByteFirst it joins b0 << 4 from the shifted lane with the low
    // nibble of b1 from the plain one.
    const uint32_t shifted = isLowFirst ? 0x0FFF0000u : 0x0FFF0FF0u;
    const uint32_t plain = isLowFirst ? 0x00000FFFu : 0x0000000Fu;
    const __m256i shiftedMask = _mm256_set1_epi32(static_cast<int32_t>(shifted));
    const __m256i plainMask = _mm256_set1_epi32(static_cast<int32_t>(plain));
    int32_t done = 0;
    for (; pairCount - done >= kPairsForVectorLoads; done += kPairsPerStep) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pPair));
        // Byte 12 is where the fifth pair starts, so both lanes hold four pairs at the same
        // offsets and share one shuffle pattern.
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pPair + 12));
        const __m256i lanes =
            _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), shuffle);
        const __m256i samples = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(lanes, 4), shiftedMask),
                                                _mm256_and_si256(lanes, plainMask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pDst + 4 * static_cast<int64_t>(done)), samples);
        pPair += 3 * kPairsPerStep;
    }
    return done;
}
#endif

// The count pixels from stream index first on into pDst.
template <Mono12Layout layout> void unpackRun(const uint8_t* pPacked, int64_t first, int32_t count, uint8_t* pDst)
{
    // Two pixels take three bytes. For first = 5 and count = 4 this points at byte 6: pixel 5 is
    // stored alone as the odd half, pixels 6 and 7 follow as one pair, and pixel 8 is the even
    // half left at the end.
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
    if (HasAVX2Kernels()) {
        // Moves pPair on by reference, so the scalar loop resumes at the first pair that was not
        // done.
        pair = unpackPairsAVX2<layout>(pPair, pDst + 2 * static_cast<int64_t>(x), pairCount);
        x += 2 * pair;
    }
#endif
    for (; pair < pairCount; ++pair, x += 2, pPair += 3) {
        storeSample(pDst, x, evenPixel<layout>(pPair));
        storeSample(pDst, x + 1, oddPixel(pPair));
    }
    if (x < count) {
        storeSample(pDst, x, evenPixel<layout>(pPair));
    }
}

template <Mono12Layout layout>
void unpack12BitPacked(const char* pFunction, const uint8_t* pPacked, int32_t packedWidth, uint8_t* pDst,
                       int32_t dstLinePitch, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    if (pPacked == nullptr || pDst == nullptr) {
        ThrowImageProcessingException(pFunction, "Either source or destination pointer is null");
    }
    // The pitch check also rejects negative pitches and keeps the output rows from overlapping,
    // which parts running at the same time depend on.
    if (width > packedWidth || static_cast<int64_t>(dstLinePitch) < 2 * static_cast<int64_t>(width)) {
        ThrowImageProcessingException(pFunction, "width " + std::to_string(width) + " does not fit packed width " +
                                                     std::to_string(packedWidth) + " or line pitch " +
                                                     std::to_string(dstLinePitch));
    }
    forEachPart(width, height, [&](int32_t first, int32_t rows) {
        for (int32_t y = first; y < first + rows; ++y) {
            // The packed rows follow one another without padding, so a row may start in the middle
            // of a pair: with packedWidth 5, row 1 starts at pixel 5. Neighbouring rows may then
            // read the same byte.
            unpackRun<layout>(pPacked, static_cast<int64_t>(y) * packedWidth, width, rowOf(pDst, dstLinePitch, y));
        }
    });
}

} // namespace

int GetOpenMPProcessorCount()
{
    // Asked once; later calls return the same number even if the available processors change.
    static const int count = omp_get_num_procs();
    return count;
}

// The result holds the number of parts, the rows per part and the rows of the last part. An empty
// image gives a value-initialized plan.
ParallelChunking ComputeParallelChunking(int processorCount, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (processorCount <= 1 || pixels < kPixelsPerPart) {
        return {1, height, height};
    }
    // A part has at least one whole row, so there are no more parts than rows.
    const int64_t wanted = std::min<int64_t>(partCountFor(processorCount, pixels), height);
    const int64_t rows = divideRoundingUp(height, wanted);
    // Rounding up the rows can lower the number of parts. For height 9 and 6 wanted parts, rows is
    // 2, parts is 5 and the last part has 9 - 4 * 2 = 1 row.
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
    // Compared in 64 bits, as 4 * width can overflow int32_t.
    if (static_cast<int64_t>(linePitch) < 4 * static_cast<int64_t>(width)) {
        ThrowImageProcessingException("ParallelSwapWordHalves", "line pitch " + std::to_string(linePitch) +
                                                                    " below width " + std::to_string(width) + " words");
    }
    // Rows without gaps between them are one run per part.
    const bool isContinuous = static_cast<int64_t>(linePitch) == 4 * static_cast<int64_t>(width);
    forEachPart(width, height, [&](int32_t first, int32_t rows) {
        if (isContinuous) {
            // One long run leaves a single scalar remainder per part instead of one per row.
            swapWordHalvesOfRun(rowOf(pData, linePitch, first), static_cast<int64_t>(rows) * width);
            return;
        }
        for (int32_t y = first; y < first + rows; ++y) {
            swapWordHalvesOfRun(rowOf(pData, linePitch, y), width);
        }
    });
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

// Keeps the failure with the lowest iteration, whatever order the threads report in; for equal
// iterations the earlier report stays. The two texts are held as pointers, so they must live until
// RethrowIfFailed has used them.
void ParallelLoopFailure::keep(int64_t iteration, std::exception_ptr pException, int status, const char* pSource,
                               const char* pAdditionalInfo) noexcept
{
    std::scoped_lock lock(m_mutex);
    // Set even when the details below are discarded. Relaxed order is enough for a bare flag, as
    // the details are guarded by the mutex.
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

// Leaves the kept failure in place, so a further call throws again. Without an exception and with
// status 0 it just returns.
void ParallelLoopFailure::RethrowIfFailed() const
{
    std::exception_ptr pException;
    int status = 0;
    const char* pSource = nullptr;
    const char* pAdditionalInfo = nullptr;
    {
        // The members are copied so that the lock is released before anything is thrown.
        std::scoped_lock lock(m_mutex);
        pException = m_pException;
        status = m_status;
        pSource = m_pSource;
        pAdditionalInfo = m_pAdditionalInfo;
    }
    // A captured exception takes precedence over a status code.
    if (pException) {
        std::rethrow_exception(pException);
    }
    if (status != 0) {
        ThrowImageProcessingExceptionWithCode(pSource != nullptr ? pSource : "", status,
                                              pAdditionalInfo != nullptr ? pAdditionalInfo : "");
    }
}

} // namespace zv
