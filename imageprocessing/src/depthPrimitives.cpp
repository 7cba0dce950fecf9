// Bit-depth conversions, shifts and means.
#include "cacheSizes.h"
#include "primitiveSupport.h"

#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace falcrum;

namespace {

FALCRUM_KERNEL void widenRow(const Ipp8u* __restrict s, Ipp16u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[x] = s[x];
    }
}

FALCRUM_INLINE void narrowPortable(const Ipp16u* __restrict s, Ipp8u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[x] = static_cast<Ipp8u>(s[x] & 0xFFu);
    }
}

FALCRUM_KERNEL void narrowRow(const Ipp16u* __restrict s, Ipp8u* __restrict d, int w)
{
    narrowPortable(s, d, w);
}

#if defined(__x86_64__)
// The low bytes of 32 samples: masked, the words pack without saturating; the pack works in 128-bit lanes. The
// loads stay instructions of their own (the empty asm keeps the compiler from folding them into the masks), as in
// libyuv's kernel: from the shared cache of the AMD processor measured the folded form took up to 5-7% longer.
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i lowBytes32(const Ipp16u* s)
{
    const __m256i mask = _mm256_set1_epi16(0xFF);
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 16));
    asm("" : "+x"(a), "+x"(b));
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_and_si256(a, mask), _mm256_and_si256(b, mask)), 0xD8);
}

// The loop is written out, its first instruction at a 64-byte boundary: the compiler's loop, the same instructions
// at whatever address its layout gave them, took 0.4-0.5% longer from the shared cache of the AMD processor
// measured, where libyuv's kernel of the same instructions starts aligned. The destination's lines are asked for
// kNarrowDestinationPrefetchBytes ahead (there 1-1.5% less time; 4 KiB ahead, as the plane copy, took longer).
constexpr int kNarrowDestinationPrefetchBytes = 1024;

FALCRUM_TARGET_V3 FALCRUM_INLINE void narrowAvx2(const Ipp16u* __restrict s, Ipp8u* __restrict d, int w)
{
    const int vectorPixels = w & ~31;
    if (vectorPixels > 0) {
        const __m256i mask = _mm256_set1_epi16(0xFF);
        const Ipp16u* from = s;
        Ipp8u* to = d;
        long left = vectorPixels;
        __m256i a;
        __m256i b;
        asm volatile(".p2align 6\n"
                     "1:\n\t"
                     "prefetcht0 %c[ahead](%[to])\n\t"
                     "vmovdqu (%[from]), %[a]\n\t"
                     "vmovdqu 32(%[from]), %[b]\n\t"
                     "add $64, %[from]\n\t"
                     "vpand %[mask], %[a], %[a]\n\t"
                     "vpand %[mask], %[b], %[b]\n\t"
                     "vpackuswb %[b], %[a], %[a]\n\t"
                     "vpermq $0xd8, %[a], %[a]\n\t"
                     "vmovdqu %[a], (%[to])\n\t"
                     "add $32, %[to]\n\t"
                     "sub $32, %[left]\n\t"
                     "jg 1b\n"
                     : [from] "+r"(from), [to] "+r"(to), [left] "+r"(left), [a] "=&x"(a), [b] "=&x"(b)
                     : [mask] "x"(mask), [ahead] "i"(kNarrowDestinationPrefetchBytes)
                     : "memory", "cc");
    }
    narrowPortable(s + vectorPixels, d + vectorPixels, w - vectorPixels);
}

// Past the caches: streaming stores, aligned by a portable head; the caller fences (forEachRunStreamed).
FALCRUM_TARGET_V3 FALCRUM_INLINE void narrowStreamAvx2(const Ipp16u* __restrict s, Ipp8u* __restrict d, int w)
{
    const int head = std::min(w, static_cast<int>((32u - (reinterpret_cast<std::uintptr_t>(d) & 31u)) & 31u));
    narrowPortable(s, d, head);
    int x = head;
    for (; x + 32 <= w; x += 32) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + x), lowBytes32(s + x));
    }
    narrowPortable(s + x, d + x, w - x);
}
#endif

// With AVX-512 the compiler's loop stays, as before.
FALCRUM_DISPATCHED_AVX512_KERNEL(void, narrowAnyRow, narrowRow, narrowAvx2, narrowRow,
                                 (const Ipp16u* s, Ipp8u* d, int w), (s, d, w))
FALCRUM_DISPATCHED_AVX512_KERNEL(void, narrowStreamRow, narrowRow, narrowStreamAvx2, narrowRow,
                                 (const Ipp16u* s, Ipp8u* d, int w), (s, d, w))

// count is below 16 here.
FALCRUM_KERNEL void shiftLeftRow(Ipp16u* __restrict p, int w, unsigned count)
{
    for (int x = 0; x < w; ++x) {
        p[x] = static_cast<Ipp16u>(p[x] << count);
    }
}

FALCRUM_KERNEL void shiftRightRow(Ipp16u* __restrict p, int w, unsigned count)
{
    for (int x = 0; x < w; ++x) {
        p[x] = static_cast<Ipp16u>(p[x] >> count);
    }
}

FALCRUM_KERNEL void zeroRow(Ipp16u* __restrict p, int w)
{
    for (int x = 0; x < w; ++x) {
        p[x] = 0;
    }
}

// Sums of one row fit 32 bits for widths up to 65537 samples of 16 bits; the caller sums rows in 64 bits.
template <class T> FALCRUM_KERNEL std::uint64_t sumRow(const T* __restrict s, int w)
{
    std::uint64_t total = 0;
    constexpr int kChunk = 65536;
    for (int x0 = 0; x0 < w; x0 += kChunk) {
        const int x1 = w - x0 < kChunk ? w : x0 + kChunk;
        std::uint32_t part = 0;
        for (int x = x0; x < x1; ++x) {
            part += s[x];
        }
        total += part;
    }
    return total;
}

#if defined(__x86_64__)
// Sums of 32 bytes at a time by _mm256_sad_epu8 against zero, in four 64-bit lanes.
FALCRUM_TARGET_V3 FALCRUM_INLINE std::uint64_t sumRow8Avx2(const Ipp8u* __restrict s, int w)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i total = zero;
    int x = 0;
    for (; x + 64 <= w; x += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + 32));
        total = _mm256_add_epi64(total, _mm256_add_epi64(_mm256_sad_epu8(a, zero), _mm256_sad_epu8(b, zero)));
    }
    for (; x + 32 <= w; x += 32) {
        total = _mm256_add_epi64(total,
                                 _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)), zero));
    }
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    const std::uint64_t vectorPart = static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
                                     static_cast<std::uint64_t>(_mm_extract_epi64(half, 1));
    return vectorPart + sumRow<Ipp8u>(s + x, w - x);
}

#endif

FALCRUM_DISPATCHED_SIMD_KERNEL(std::uint64_t, sumRow8, sumRow<Ipp8u>, sumRow8Avx2, (const Ipp8u* s, int w), (s, w))

template <class T> std::uint64_t sumAnyRow(const T* s, int w)
{
    if constexpr (std::is_same_v<T, Ipp8u>) {
        return sumRow8(s, w);
    } else {
        return sumRow<T>(s, w);
    }
}

// A narrowing whose bytes (read and written) exceed the last-level cache goes past it where one thread writes it
// (shared: whether the team shares it): its destination would not stay there, and streaming stores do not read
// the destination's lines first.
bool isNarrowingStreamed(IppiSize roi, bool shared)
{
    static const long long minBytes = 2 * streamingMinBytes(lastLevelCacheBytes());
    return !(shared && teamSize() > 1) && static_cast<long long>(roi.width) * roi.height * 3 >= minBytes;
}

// Means read about 15 ps per pixel on one thread.
constexpr long long kMeanMinPixels = parallelFromPixels(15);

IppStatus shift(bool left, Ipp32u count, Ipp16u* pSrcDst, int srcDstStep, IppiSize roi)
{
    if (const IppStatus st = checkArgs({pSrcDst}, roi, {srcDstStep}); st != 0) {
        return st;
    }
    constexpr CMemoryBound kBound{4};
    forEachRowMemoryBound(roi, kBound, [&](int y) {
        Ipp16u* const r = row(pSrcDst, srcDstStep, y);
        if (count > 15) {
            zeroRow(r, roi.width);
        } else if (left) {
            shiftLeftRow(r, roi.width, count);
        } else {
            shiftRightRow(r, roi.width, count);
        }
    });
    return ippStsNoErr;
}

template <class T> IppStatus mean(const T* pSrc, int srcStep, IppiSize roi, Ipp64f* pMean)
{
    if (const IppStatus st = checkArgs({pSrc, pMean}, roi, {srcStep}); st != 0) {
        return st;
    }
    std::uint64_t total = 0;
    constexpr CMemoryBound kBound{static_cast<int>(sizeof(T)), kMeanMinPixels};
    const CMemoryBoundRegion region(roi, kBound);
    const int team = region.isShared() ? teamSize() : 1;
    if (team > 1) {
        std::vector<std::uint64_t> sums(static_cast<std::size_t>(chunkCount(team, roi.height)));
        forEachRowBand(team, roi.height, [&](int k, int y0, int y1) {
            std::uint64_t sum = 0;
            for (int y = y0; y < y1; ++y) {
                sum += sumAnyRow<T>(row(pSrc, srcStep, y), roi.width);
            }
            sums[static_cast<std::size_t>(k)] = sum;
        });
        for (const std::uint64_t sum : sums) {
            total += sum;
        }
    } else {
        for (int y = 0; y < roi.height; ++y) {
            total += sumAnyRow<T>(row(pSrc, srcStep, y), roi.width);
        }
    }
    const double count = static_cast<double>(roi.width) * static_cast<double>(roi.height);
    *pMean = static_cast<double>(total) / count;
    return ippStsNoErr;
}

} // namespace

extern "C" {

FALCRUM_API IppStatus ippiConvert_8u16u_C1R(const Ipp8u* pSrc, int srcStep, Ipp16u* pDst, int dstStep, IppiSize roiSize)
{
    if (const IppStatus st = checkArgs({pSrc, pDst}, roiSize, {srcStep, dstStep}); st != 0) {
        return st;
    }
    constexpr CMemoryBound kBound{3};
    forEachRunMemoryBound(roiSize, kBound, rowsBackToBack(roiSize, {{srcStep, 1}, {dstStep, 2}}),
                          [&](int y, int pixels) { widenRow(row(pSrc, srcStep, y), row(pDst, dstStep, y), pixels); });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiConvert_16u8u_C1R(const Ipp16u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    if (const IppStatus st = checkArgs({pSrc, pDst}, roiSize, {srcStep, dstStep}); st != 0) {
        return st;
    }
    constexpr CMemoryBound kBound{3};
    const CMemoryBoundRegion region(roiSize, kBound);
    const bool contiguous = rowsBackToBack(roiSize, {{srcStep, 2}, {dstStep, 1}});
    const auto run = [&](auto kernel) {
        return [&, kernel](int y, int pixels) { kernel(row(pSrc, srcStep, y), row(pDst, dstStep, y), pixels); };
    };
    if (isNarrowingStreamed(roiSize, region.isShared())) {
        forEachRunStreamed(roiSize, region.isShared(), contiguous, run(narrowStreamRow));
    } else {
        forEachRunMemoryBound(roiSize, region.isShared(), contiguous, run(narrowAnyRow));
    }
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiLShiftC_16u_C1IR(Ipp32u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize)
{
    return shift(true, value, pSrcDst, srcDstStep, roiSize);
}

FALCRUM_API IppStatus ippiRShiftC_16u_C1IR(Ipp32u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize)
{
    return shift(false, value, pSrcDst, srcDstStep, roiSize);
}

FALCRUM_API IppStatus ippiMean_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean)
{
    return mean<Ipp8u>(pSrc, srcStep, roiSize, pMean);
}

FALCRUM_API IppStatus ippiMean_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean)
{
    return mean<Ipp16u>(pSrc, srcStep, roiSize, pMean);
}

} // extern "C"
