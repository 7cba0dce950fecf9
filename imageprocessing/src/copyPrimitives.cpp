// Copies, channel splits and merges, fills and channel swaps.
#include "cacheSizes.h"
#include "primitiveSupport.h"
#include "simdShuffles.h"

#include <algorithm>
#include <cstring>

using namespace falcrum;

namespace {

template <class T, int N>
FALCRUM_KERNEL void splitRow(const T* __restrict s, T* __restrict d0, T* __restrict d1, T* __restrict d2,
                             T* __restrict d3, int w)
{
    for (int x = 0; x < w; ++x) {
        d0[x] = s[N * x];
        d1[x] = s[N * x + 1];
        d2[x] = s[N * x + 2];
        if constexpr (N == 4) {
            d3[x] = s[N * x + 3];
        }
    }
}

FALCRUM_INLINE void splitRgbPortable(const Ipp8u* __restrict s, Ipp8u* __restrict d0, Ipp8u* __restrict d1,
                                     Ipp8u* __restrict d2, int w)
{
    for (int x = 0; x < w; ++x) {
        d0[x] = s[3 * x];
        d1[x] = s[3 * x + 1];
        d2[x] = s[3 * x + 2];
    }
}

FALCRUM_INLINE void mergeRgbPortable(const Ipp8u* __restrict s0, const Ipp8u* __restrict s1,
                                     const Ipp8u* __restrict s2, Ipp8u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[3 * x] = s0[x];
        d[3 * x + 1] = s1[x];
        d[3 * x + 2] = s2[x];
    }
}

FALCRUM_INLINE void splitRgb16Portable(const Ipp16u* __restrict s, Ipp16u* __restrict d0, Ipp16u* __restrict d1,
                                       Ipp16u* __restrict d2, int w)
{
    for (int x = 0; x < w; ++x) {
        d0[x] = s[3 * x];
        d1[x] = s[3 * x + 1];
        d2[x] = s[3 * x + 2];
    }
}

FALCRUM_INLINE void mergeRgb16Portable(const Ipp16u* __restrict s0, const Ipp16u* __restrict s1,
                                       const Ipp16u* __restrict s2, Ipp16u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[3 * x] = s0[x];
        d[3 * x + 1] = s1[x];
        d[3 * x + 2] = s2[x];
    }
}

#if defined(__x86_64__)
FALCRUM_TARGET_V3 FALCRUM_INLINE void store32(Ipp8u* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i load32(const Ipp8u* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

FALCRUM_TARGET_V3 FALCRUM_INLINE void splitRgbAvx2(const Ipp8u* __restrict s, Ipp8u* __restrict d0,
                                                   Ipp8u* __restrict d1, Ipp8u* __restrict d2, int w)
{
    int x = 0;
    for (; x + 32 <= w; x += 32) {
        __m256i p0;
        __m256i p1;
        __m256i p2;
        splitPixels32(s + 3 * x, p0, p1, p2);
        store32(d0 + x, p0);
        store32(d1 + x, p1);
        store32(d2 + x, p2);
    }
    splitRgbPortable(s + 3 * x, d0 + x, d1 + x, d2 + x, w - x);
}

FALCRUM_TARGET_V3 FALCRUM_INLINE void mergeRgbAvx2(const Ipp8u* __restrict s0, const Ipp8u* __restrict s1,
                                                   const Ipp8u* __restrict s2, Ipp8u* __restrict d, int w)
{
    int x = 0;
    for (; x + 32 <= w; x += 32) {
        mergePixels32(load32(s0 + x), load32(s1 + x), load32(s2 + x), d + 3 * x);
    }
    mergeRgbPortable(s0 + x, s1 + x, s2 + x, d + 3 * x, w - x);
}

// 16-bit samples: 16 pixels per step.
FALCRUM_TARGET_V3 FALCRUM_INLINE void splitRgb16Avx2(const Ipp16u* __restrict s, Ipp16u* __restrict d0,
                                                     Ipp16u* __restrict d1, Ipp16u* __restrict d2, int w)
{
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        __m256i p0;
        __m256i p1;
        __m256i p2;
        splitPixels32<2>(reinterpret_cast<const Ipp8u*>(s + 3 * x), p0, p1, p2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d0 + x), p0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d1 + x), p1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d2 + x), p2);
    }
    splitRgb16Portable(s + 3 * x, d0 + x, d1 + x, d2 + x, w - x);
}

FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i load16x16(const Ipp16u* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

FALCRUM_TARGET_V3 FALCRUM_INLINE void mergeRgb16Avx2(const Ipp16u* __restrict s0, const Ipp16u* __restrict s1,
                                                     const Ipp16u* __restrict s2, Ipp16u* __restrict d, int w)
{
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        mergePixels32<2>(load16x16(s0 + x), load16x16(s1 + x), load16x16(s2 + x), reinterpret_cast<Ipp8u*>(d + 3 * x));
    }
    mergeRgb16Portable(s0 + x, s1 + x, s2 + x, d + 3 * x, w - x);
}

// Streaming forms for regions larger than the caches: stores of 32 bytes past the caches, aligned by a
// portable head; the caller fences (forEachRunStreamed). Where the planes are aligned differently the
// cached kernels run.
template <class T> FALCRUM_INLINE void splitAnyPortable(const T* s, T* d0, T* d1, T* d2, int w)
{
    if constexpr (sizeof(T) == 1) {
        splitRgbPortable(s, d0, d1, d2, w);
    } else {
        splitRgb16Portable(s, d0, d1, d2, w);
    }
}

template <class T> FALCRUM_INLINE void mergeAnyPortable(const T* s0, const T* s1, const T* s2, T* d, int w)
{
    if constexpr (sizeof(T) == 1) {
        mergeRgbPortable(s0, s1, s2, d, w);
    } else {
        mergeRgb16Portable(s0, s1, s2, d, w);
    }
}

FALCRUM_INLINE unsigned misalignment(const void* p)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) & 31u);
}

template <class T>
FALCRUM_TARGET_V3 FALCRUM_INLINE void splitStreamAvx2(const T* __restrict s, T* __restrict d0, T* __restrict d1,
                                                      T* __restrict d2, int w)
{
    constexpr int kSize = static_cast<int>(sizeof(T));
    constexpr int kPixels = 32 / kSize;
    const unsigned off = misalignment(d0);
    if (off != misalignment(d1) || off != misalignment(d2) || off % kSize != 0) {
        if constexpr (kSize == 1) {
            splitRgbAvx2(s, d0, d1, d2, w);
        } else {
            splitRgb16Avx2(s, d0, d1, d2, w);
        }
        return;
    }
    // Where the planes lie alike in their cache lines, two stores in a row write each line whole: with the
    // halves of a line one step apart the split of a 12-megapixel image took 15-20% longer on one thread.
    const unsigned line = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(d0) & 63u);
    const bool lines = line == (reinterpret_cast<std::uintptr_t>(d1) & 63u) &&
                       line == (reinterpret_cast<std::uintptr_t>(d2) & 63u);
    const unsigned unit = lines ? 64u : 32u;
    int x = std::min(w, static_cast<int>((unit - (lines ? line : off)) % unit) / kSize);
    splitAnyPortable(s, d0, d1, d2, x);
    for (; lines && x + 2 * kPixels <= w; x += 2 * kPixels) {
        __m256i p0;
        __m256i p1;
        __m256i p2;
        __m256i q0;
        __m256i q1;
        __m256i q2;
        splitPixels32<kSize>(reinterpret_cast<const Ipp8u*>(s + 3 * x), p0, p1, p2);
        splitPixels32<kSize>(reinterpret_cast<const Ipp8u*>(s + 3 * (x + kPixels)), q0, q1, q2);
        store32Bytes<true>(d0 + x, p0);
        store32Bytes<true>(d0 + x + kPixels, q0);
        store32Bytes<true>(d1 + x, p1);
        store32Bytes<true>(d1 + x + kPixels, q1);
        store32Bytes<true>(d2 + x, p2);
        store32Bytes<true>(d2 + x + kPixels, q2);
    }
    for (; x + kPixels <= w; x += kPixels) {
        __m256i p0;
        __m256i p1;
        __m256i p2;
        splitPixels32<kSize>(reinterpret_cast<const Ipp8u*>(s + 3 * x), p0, p1, p2);
        store32Bytes<true>(d0 + x, p0);
        store32Bytes<true>(d1 + x, p1);
        store32Bytes<true>(d2 + x, p2);
    }
    splitAnyPortable(s + 3 * x, d0 + x, d1 + x, d2 + x, w - x);
}

// kAhead: the bytes ahead at which the planes' lines are asked for (below).
template <class T, int kAhead = 2048>
FALCRUM_TARGET_V3 FALCRUM_INLINE void mergeStreamAvx2(const T* __restrict s0, const T* __restrict s1,
                                                      const T* __restrict s2, T* __restrict d, int w)
{
    constexpr int kSize = static_cast<int>(sizeof(T));
    constexpr int kPixels = 32 / kSize;
    const unsigned off = misalignment(d);
    if (off % kSize != 0) {
        if constexpr (kSize == 1) {
            mergeRgbAvx2(s0, s1, s2, d, w);
        } else {
            mergeRgb16Avx2(s0, s1, s2, d, w);
        }
        return;
    }
    // 3 * kSize * x bytes reach the next multiple of 32: 11 is the inverse of 3 modulo 32.
    const int samples = static_cast<int>((32u - off) % 32u) / kSize;
    int x = std::min(w, samples * 11 % kPixels);
    mergeAnyPortable(s0, s1, s2, d, x);
    // The planes' lines asked for ahead: the merge of a 12-megapixel image took 5% less time on one thread than
    // without; on the AMD processor without AVX-512, 2 KiB ahead 0.5-1% less than 1 KiB, which the AVX-512 clone keeps.
    for (; x + kPixels <= w; x += kPixels) {
        _mm_prefetch(reinterpret_cast<const char*>(s0 + x) + kAhead, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(s1 + x) + kAhead, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(s2 + x) + kAhead, _MM_HINT_T0);
        mergePixels32<kSize, true>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s0 + x)),
                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s1 + x)),
                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s2 + x)),
                                   reinterpret_cast<Ipp8u*>(d + 3 * x));
    }
    mergeAnyPortable(s0 + x, s1 + x, s2 + x, d + 3 * x, w - x);
}

template <class T>
FALCRUM_TARGET_V3 FALCRUM_INLINE void mergeStreamAhead1KiB(const T* __restrict s0, const T* __restrict s1,
                                                           const T* __restrict s2, T* __restrict d, int w)
{
    mergeStreamAvx2<T, 1024>(s0, s1, s2, d, w);
}

#endif

FALCRUM_DISPATCHED_SIMD_KERNEL(void, splitRgbStreamRow, splitAnyPortable<Ipp8u>, splitStreamAvx2<Ipp8u>,
                               (const Ipp8u* s, Ipp8u* d0, Ipp8u* d1, Ipp8u* d2, int w), (s, d0, d1, d2, w))
FALCRUM_DISPATCHED_SIMD_KERNEL(void, splitRgb16StreamRow, splitAnyPortable<Ipp16u>, splitStreamAvx2<Ipp16u>,
                               (const Ipp16u* s, Ipp16u* d0, Ipp16u* d1, Ipp16u* d2, int w), (s, d0, d1, d2, w))
FALCRUM_DISPATCHED_AVX512_KERNEL(void, mergeRgbStreamRow, mergeAnyPortable<Ipp8u>, mergeStreamAvx2<Ipp8u>,
                                 mergeStreamAhead1KiB<Ipp8u>,
                                 (const Ipp8u* s0, const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int w),
                                 (s0, s1, s2, d, w))
FALCRUM_DISPATCHED_AVX512_KERNEL(void, mergeRgb16StreamRow, mergeAnyPortable<Ipp16u>, mergeStreamAvx2<Ipp16u>,
                                 mergeStreamAhead1KiB<Ipp16u>,
                                 (const Ipp16u* s0, const Ipp16u* s1, const Ipp16u* s2, Ipp16u* d, int w),
                                 (s0, s1, s2, d, w))

FALCRUM_DISPATCHED_SIMD_KERNEL(void, splitRgb16Row, splitRgb16Portable, splitRgb16Avx2,
                               (const Ipp16u* s, Ipp16u* d0, Ipp16u* d1, Ipp16u* d2, int w), (s, d0, d1, d2, w))
FALCRUM_DISPATCHED_SIMD_KERNEL(void, mergeRgb16Row, mergeRgb16Portable, mergeRgb16Avx2,
                               (const Ipp16u* s0, const Ipp16u* s1, const Ipp16u* s2, Ipp16u* d, int w),
                               (s0, s1, s2, d, w))

FALCRUM_DISPATCHED_SIMD_KERNEL(void, splitRgbRow, splitRgbPortable, splitRgbAvx2,
                               (const Ipp8u* s, Ipp8u* d0, Ipp8u* d1, Ipp8u* d2, int w), (s, d0, d1, d2, w))
FALCRUM_DISPATCHED_SIMD_KERNEL(void, mergeRgbRow, mergeRgbPortable, mergeRgbAvx2,
                               (const Ipp8u* s0, const Ipp8u* s1, const Ipp8u* s2, Ipp8u* d, int w),
                               (s0, s1, s2, d, w))

template <class T, int N>
FALCRUM_KERNEL void mergeRow(const T* __restrict s0, const T* __restrict s1, const T* __restrict s2,
                             const T* __restrict s3, T* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[N * x] = s0[x];
        d[N * x + 1] = s1[x];
        d[N * x + 2] = s2[x];
        if constexpr (N == 4) {
            d[N * x + 3] = s3[x];
        }
    }
}

FALCRUM_INLINE void ac4ToC3Portable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[3 * x] = s[4 * x];
        d[3 * x + 1] = s[4 * x + 1];
        d[3 * x + 2] = s[4 * x + 2];
    }
}

FALCRUM_INLINE void c3ToAc4Portable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[4 * x] = s[3 * x];
        d[4 * x + 1] = s[3 * x + 1];
        d[4 * x + 2] = s[3 * x + 2];
    }
}

#if defined(__x86_64__)
// Within each 128-bit lane: 4 pixels of 4 bytes to 12 bytes of 3 (the last 4 bytes zero), and back (the fourth
// bytes zero).
constexpr ShuffleMask kDropFourthBytes = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1};
constexpr ShuffleMask kSpreadToFourBytes = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};

FALCRUM_TARGET_V3 FALCRUM_INLINE void ac4ToC3Avx2(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    // The 12 bytes of each lane side by side: dwords 0-2 and 4-6.
    const __m256i compact = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m256i a = _mm256_permutevar8x32_epi32(
            _mm256_shuffle_epi8(load32(s + 4 * x), broadcastMask(kDropFourthBytes)), compact);
        const __m256i b = _mm256_permutevar8x32_epi32(
            _mm256_shuffle_epi8(load32(s + 4 * x + 32), broadcastMask(kDropFourthBytes)), compact);
        // 24 bytes of a, then 24 of b.
        store16(d + 3 * x, _mm256_castsi256_si128(a));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * x + 16), _mm256_extracti128_si256(a, 1));
        store16(d + 3 * x + 24, _mm256_castsi256_si128(b));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * x + 40), _mm256_extracti128_si256(b, 1));
    }
    ac4ToC3Portable(s + 4 * x, d + 3 * x, w - x);
}

// 8 pixels of 3 bytes at s (24 bytes read) spread to the first three bytes of 8 pixels of 4.
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i spreadPixels8(const Ipp8u* s)
{
    return _mm256_shuffle_epi8(load2x16(s, s + 12), broadcastMask(kSpreadToFourBytes));
}

FALCRUM_TARGET_V3 FALCRUM_INLINE void c3ToAc4Avx2(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    // Byte 3 of every pixel is kept from the destination. (A byte-masked AVX-512 store, which would not read the
    // destination, measured slower.)
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    int x = 0;
    // The second load of a group of 8 reads 4 bytes past its pixels.
    for (; x + 18 <= w; x += 16) {
        const __m256i a = spreadPixels8(s + 3 * x);
        const __m256i b = spreadPixels8(s + 3 * x + 24);
        store32(d + 4 * x, _mm256_blendv_epi8(a, load32(d + 4 * x), keep));
        store32(d + 4 * x + 32, _mm256_blendv_epi8(b, load32(d + 4 * x + 32), keep));
    }
    for (; x + 10 <= w; x += 8) {
        store32(d + 4 * x, _mm256_blendv_epi8(spreadPixels8(s + 3 * x), load32(d + 4 * x), keep));
    }
    c3ToAc4Portable(s + 3 * x, d + 4 * x, w - x);
}
#endif

FALCRUM_DISPATCHED_SIMD_KERNEL(void, ac4ToC3Row, ac4ToC3Portable, ac4ToC3Avx2, (const Ipp8u* s, Ipp8u* d, int w),
                               (s, d, w))
FALCRUM_DISPATCHED_SIMD_KERNEL(void, c3ToAc4Row, c3ToAc4Portable, c3ToAc4Avx2, (const Ipp8u* s, Ipp8u* d, int w),
                               (s, d, w))

// Writes every third sample starting at d.
template <class T> FALCRUM_KERNEL void c1ToC3Row(const T* __restrict s, T* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[3 * x] = s[x];
    }
}

// Byte copies and fills of one plane. With AVX2, 32-byte stores aligned in the destination: on the AMD
// processor measured the C library moves blocks below the level 2 cache, as the pieces of forEachByteBand
// are, with string instructions, which fall 5-10% behind plain vector stores once the bytes come from
// beyond that cache. With AVX-512 the C library's calls stay, as measured there.
FALCRUM_INLINE void libraryCopy(Ipp8u* __restrict d, const Ipp8u* __restrict s, std::size_t n)
{
    std::memcpy(d, s, n);
}

FALCRUM_INLINE void libraryFill(Ipp8u* d, Ipp8u value, std::size_t n)
{
    std::memset(d, value, n);
}

#if defined(__x86_64__)
// Below this the C library's calls win: their short paths beat the set-up of the aligned loop.
constexpr std::size_t kVectorBytesMin = 1024;

// Bytes from d to the next 32-byte boundary (0 at one).
FALCRUM_INLINE std::size_t bytesToAlign32(const void* d)
{
    return (32u - (reinterpret_cast<std::uintptr_t>(d) & 31u)) & 31u;
}

// The two cache lines kPrefetchBytes past p, asked for in advance: on a processor without AVX-512, whose loads and
// stores here come from the shared cache, the copy and the fill of a plane took 2-3% less time with them (and then
// no longer than the C library's calls on the whole plane). Past the end of a region they only load lines.
constexpr std::size_t kPrefetchBytes = 2048;

FALCRUM_INLINE void prefetchAhead(const Ipp8u* p, std::size_t distance = kPrefetchBytes)
{
    _mm_prefetch(reinterpret_cast<const char*>(p) + distance, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(p) + distance + 64, _MM_HINT_T0);
}

// The copy asks for the destination's lines ahead too: a store then finds its line in the cache instead of waiting
// for it (one thread on the processor above: 4-5% less time at 2 MB, 6-12% at 12 MB).
constexpr std::size_t kDestinationPrefetchBytes = 4096;

FALCRUM_TARGET_V3 FALCRUM_INLINE void alignedCopyAvx2(Ipp8u* __restrict d, const Ipp8u* __restrict s, std::size_t n)
{
    if (n < kVectorBytesMin) {
        std::memcpy(d, s, n);
        return;
    }
    // One unaligned vector covers the head up to the first boundary.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
    std::size_t at = bytesToAlign32(d);
    for (; at + 128 <= n; at += 128) {
        prefetchAhead(s + at);
        prefetchAhead(d + at, kDestinationPrefetchBytes);
        const auto* const p = reinterpret_cast<const __m256i*>(s + at);
        auto* const q = reinterpret_cast<__m256i*>(d + at);
        const __m256i a = _mm256_loadu_si256(p);
        const __m256i b = _mm256_loadu_si256(p + 1);
        const __m256i c = _mm256_loadu_si256(p + 2);
        const __m256i e = _mm256_loadu_si256(p + 3);
        _mm256_store_si256(q, a);
        _mm256_store_si256(q + 1, b);
        _mm256_store_si256(q + 2, c);
        _mm256_store_si256(q + 3, e);
    }
    std::memcpy(d + at, s + at, n - at);
}

FALCRUM_TARGET_V3 FALCRUM_INLINE void alignedFillAvx2(Ipp8u* d, Ipp8u value, std::size_t n)
{
    if (n < kVectorBytesMin) {
        std::memset(d, value, n);
        return;
    }
    const __m256i v = _mm256_set1_epi8(static_cast<char>(value));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
    std::size_t at = bytesToAlign32(d);
    for (; at + 128 <= n; at += 128) {
        prefetchAhead(d + at);
        auto* const q = reinterpret_cast<__m256i*>(d + at);
        _mm256_store_si256(q, v);
        _mm256_store_si256(q + 1, v);
        _mm256_store_si256(q + 2, v);
        _mm256_store_si256(q + 3, v);
    }
    std::memset(d + at, value, n - at);
}
#endif

FALCRUM_DISPATCHED_AVX512_KERNEL(void, copyBytes, libraryCopy, alignedCopyAvx2, libraryCopy,
                                 (Ipp8u * d, const Ipp8u* s, std::size_t n), (d, s, n))
FALCRUM_DISPATCHED_AVX512_KERNEL(void, fillBytes, libraryFill, alignedFillAvx2, libraryFill,
                                 (Ipp8u * d, Ipp8u value, std::size_t n), (d, value, n))

template <class T> FALCRUM_KERNEL void setRow(T value, T* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[x] = value;
    }
}

template <class T> FALCRUM_KERNEL void setEveryThirdRow(T value, T* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        d[3 * x] = value;
    }
}

FALCRUM_INLINE void swap3InPlacePortable(Ipp8u* p, int w, const int* order)
{
    const int o0 = order[0];
    const int o1 = order[1];
    const int o2 = order[2];
    for (int x = 0; x < w; ++x) {
        const Ipp8u c0 = p[3 * x + o0];
        const Ipp8u c1 = p[3 * x + o1];
        const Ipp8u c2 = p[3 * x + o2];
        p[3 * x] = c0;
        p[3 * x + 1] = c1;
        p[3 * x + 2] = c2;
    }
}

#if defined(__x86_64__)
// One shuffle per 16-byte window of 5 pixels; the windows overlap by one byte, which each writes back
// unchanged.
// The shuffles of the in-place swap for every order (repeats allowed), made at compile time: a
// 16-byte window of 5 pixels and a 64-byte one of 21, the last byte of each kept.
struct CSwap3Shuffles
{
    std::int8_t window16[3][3][3][16];
    std::int8_t window64[3][3][3][64];
    // Aligned 16-byte blocks at a byte offset of phase (mod 3): output byte j from the window 2 bytes
    // before the block (fromBefore) or the one 2 bytes after it (fromAfter); -128 zeroes.
    std::int8_t fromBefore[3][3][3][3][16];
    std::int8_t fromAfter[3][3][3][3][16];
};

constexpr CSwap3Shuffles makeSwap3Shuffles()
{
    CSwap3Shuffles t{};
    for (int o0 = 0; o0 < 3; ++o0) {
        for (int o1 = 0; o1 < 3; ++o1) {
            for (int o2 = 0; o2 < 3; ++o2) {
                const int order[3] = {o0, o1, o2};
                for (int k = 0; k < 16; ++k) {
                    t.window16[o0][o1][o2][k] = static_cast<std::int8_t>(k == 15 ? 15 : k - k % 3 + order[k % 3]);
                }
                for (int k = 0; k < 64; ++k) {
                    t.window64[o0][o1][o2][k] = static_cast<std::int8_t>(k == 63 ? 63 : k - k % 3 + order[k % 3]);
                }
                for (int phase = 0; phase < 3; ++phase) {
                    for (int j = 0; j < 16; ++j) {
                        const int c = (phase + j) % 3;
                        const int from = j + order[c] - c; // -2 .. 17
                        t.fromBefore[o0][o1][o2][phase][j] = static_cast<std::int8_t>(from <= 13 ? from + 2 : -128);
                        t.fromAfter[o0][o1][o2][phase][j] = static_cast<std::int8_t>(from >= 14 ? from - 2 : -128);
                    }
                }
            }
        }
    }
    return t;
}

alignas(64) constexpr CSwap3Shuffles kSwap3Shuffles = makeSwap3Shuffles();

FALCRUM_TARGET_V3 FALCRUM_INLINE void swap3InPlaceAvx2(Ipp8u* p, int w, const int* order)
{
    const __m128i shuffle =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSwap3Shuffles.window16[order[0]][order[1]][order[2]]));
    // Each window is loaded before the one before it is stored: a load that overlaps an older
    // store in flight waits for it.
    int x = 0;
    if (w >= 11) {
        __m128i current = load16(p);
        for (; x + 11 <= w; x += 5) {
            const __m128i next = load16(p + 3 * x + 15);
            store16(p + 3 * x, _mm_shuffle_epi8(current, shuffle));
            current = next;
        }
    }
    swap3InPlacePortable(p + 3 * x, w - x, order);
}

// The AVX2 kernel, and with AVX-512 the one beyond the caches: non-overlapping 32-byte stores (aligned where
// the row is), each block
// two shuffles of the bytes from 2 before it and from 2 after it, whose 128-bit lanes are the windows
// of the block's two halves. A group's windows are loaded before the last block of the group before
// it is stored, which they overlap.
FALCRUM_TARGET_V3 void swap3InPlaceBlocks(Ipp8u* p, int w, const int* order)
{
    const auto& before = kSwap3Shuffles.fromBefore[order[0]][order[1]][order[2]];
    const auto& after = kSwap3Shuffles.fromAfter[order[0]][order[1]][order[2]];
    // Block b of a group starts at a byte offset of 2b (mod 3), its upper half one further.
    __m256i maskBefore[3];
    __m256i maskAfter[3];
    for (int b = 0; b < 3; ++b) {
        const int phase = 2 * b % 3;
        maskBefore[b] = _mm256_set_m128i(load16(before[(phase + 1) % 3]), load16(before[phase]));
        maskAfter[b] = _mm256_set_m128i(load16(after[(phase + 1) % 3]), load16(after[phase]));
    }
    const std::size_t bytes = 3 * static_cast<std::size_t>(w);
    std::size_t at = 0;
    __m256i pending = _mm256_setzero_si256();
    for (; at + 98 <= bytes; at += 96) {
        __m256i windowBefore[3];
        __m256i windowAfter[3];
        // Bytes 0 and 1 of the row's first window are never used.
        windowBefore[0] = at == 0 ? _mm256_set_m128i(load16(p + 14), _mm_slli_si128(load16(p), 2)) : load32(p + at - 2);
        for (int b = 0; b < 3; ++b) {
            if (b > 0) {
                windowBefore[b] = load32(p + at + 32 * b - 2);
            }
            windowAfter[b] = load32(p + at + 32 * b + 2);
        }
        if (at != 0) {
            store32(p + at - 32, pending);
        }
        __m256i out[3];
        for (int b = 0; b < 3; ++b) {
            out[b] = _mm256_or_si256(_mm256_shuffle_epi8(windowBefore[b], maskBefore[b]),
                                     _mm256_shuffle_epi8(windowAfter[b], maskAfter[b]));
        }
        store32(p + at, out[0]);
        store32(p + at + 32, out[1]);
        pending = out[2];
    }
    if (at != 0) {
        store32(p + at - 32, pending);
    }
    const int x = static_cast<int>(at / 3);
    swap3InPlaceAvx2(p + at, w - x, order);
}

// GCC 12's AVX-512 intrinsics pass undefined vectors along, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// With AVX-512 VBMI: 21 pixels per 64-byte permute, the last byte written back unchanged.
__attribute__((target("arch=x86-64-v4,avx512vbmi"))) void swap3InPlaceVbmi(Ipp8u* p, int w, const int* order)
{
    const __m512i permute = _mm512_loadu_si512(kSwap3Shuffles.window64[order[0]][order[1]][order[2]]);
    int x = 0;
    if (w >= 43) {
        __m512i current = _mm512_loadu_si512(p);
        for (; x + 43 <= w; x += 21) {
            const __m512i next = _mm512_loadu_si512(p + 3 * x + 63);
            _mm512_storeu_si512(p + 3 * x, _mm512_permutexvar_epi8(permute, current));
            current = next;
        }
    }
    swap3InPlaceAvx2(p + 3 * x, w - x, order);
}

#pragma GCC diagnostic pop

FALCRUM_TARGET_V4 FALCRUM_INLINE void swap3InPlaceAvx512(Ipp8u* p, int w, const int* order)
{
    if (kHasVbmi) {
        swap3InPlaceVbmi(p, w, order);
    } else {
        swap3InPlaceAvx2(p, w, order);
    }
}

#endif

// With AVX2 the aligned 32-byte blocks win at every size: half the stores of the 16-byte windows.
FALCRUM_DISPATCHED_AVX512_KERNEL(void, swap3InPlaceRow, swap3InPlacePortable, swap3InPlaceBlocks, swap3InPlaceAvx512,
                                 (Ipp8u * p, int w, const int* order), (p, w, order))

// 16-bit pixels, out of place (or in place: each pixel is read whole before it is written).
template <int O0, int O1, int O2> FALCRUM_KERNEL void swap3Row16(const Ipp16u* s, Ipp16u* d, int w)
{
    for (int x = 0; x < w; ++x) {
        const Ipp16u c0 = s[3 * x + O0];
        const Ipp16u c1 = s[3 * x + O1];
        const Ipp16u c2 = s[3 * x + O2];
        d[3 * x] = c0;
        d[3 * x + 1] = c1;
        d[3 * x + 2] = c2;
    }
}

using Swap3Row16 = void (*)(const Ipp16u*, Ipp16u*, int);

Swap3Row16 pickSwap3Row16(const int* order)
{
    switch (order[0] * 100 + order[1] * 10 + order[2]) {
    case 12:
        return swap3Row16<0, 1, 2>;
    case 21:
        return swap3Row16<0, 2, 1>;
    case 102:
        return swap3Row16<1, 0, 2>;
    case 120:
        return swap3Row16<1, 2, 0>;
    case 201:
        return swap3Row16<2, 0, 1>;
    case 210:
        return swap3Row16<2, 1, 0>;
    default:
        return nullptr;
    }
}

// 4-byte pixels as little-endian words: byte k of the result is byte shift[k] / 8 of the source.
FALCRUM_INLINE std::uint32_t loadWord(const Ipp8u* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

FALCRUM_INLINE void storeWord(Ipp8u* p, std::uint32_t v)
{
    std::memcpy(p, &v, sizeof v);
}

// Byte k of every pixel from byte order[k]; with 3 channels the fourth byte of the destination stays.
FALCRUM_INLINE void swap4Portable(const Ipp8u* s, Ipp8u* d, int w, const int* order, int channels)
{
    const auto sh = [&](int k) { return static_cast<std::uint32_t>(8 * order[k]); };
    const std::uint32_t sh0 = sh(0);
    const std::uint32_t sh1 = sh(1);
    const std::uint32_t sh2 = sh(2);
    const std::uint32_t sh3 = channels == 4 ? sh(3) : 24u;
    const std::uint32_t keepMask = channels == 4 ? 0u : 0xFF000000u;
    for (int x = 0; x < w; ++x) {
        const std::uint32_t v = loadWord(s + 4 * x);
        std::uint32_t out = ((v >> sh0) & 0xFFu) | (((v >> sh1) & 0xFFu) << 8) | (((v >> sh2) & 0xFFu) << 16);
        if (keepMask != 0) {
            out |= loadWord(d + 4 * x) & keepMask;
        } else {
            out |= ((v >> sh3) & 0xFFu) << 24;
        }
        storeWord(d + 4 * x, out);
    }
}

#if defined(__x86_64__)
// 16 pixels per step, one shuffle per 8 pixels; each vector is loaded before it is stored, so s may be d.
FALCRUM_TARGET_V3 FALCRUM_INLINE void swap4Avx2(const Ipp8u* s, Ipp8u* d, int w, const int* order, int channels)
{
    alignas(16) std::int8_t mask[16];
    for (int k = 0; k < 16; ++k) {
        const int c = k % 4;
        mask[k] = static_cast<std::int8_t>(c < channels ? k - c + order[c] : -1);
    }
    const __m256i shuffle = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(mask)));
    const __m256i keep = _mm256_set1_epi32(channels == 4 ? 0 : static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m256i* const p = reinterpret_cast<const __m256i*>(s + 4 * x);
        __m256i* const q = reinterpret_cast<__m256i*>(d + 4 * x);
        __m256i a = _mm256_shuffle_epi8(_mm256_loadu_si256(p), shuffle);
        __m256i b = _mm256_shuffle_epi8(_mm256_loadu_si256(p + 1), shuffle);
        if (channels != 4) {
            a = _mm256_or_si256(a, _mm256_and_si256(_mm256_loadu_si256(q), keep));
            b = _mm256_or_si256(b, _mm256_and_si256(_mm256_loadu_si256(q + 1), keep));
        }
        _mm256_storeu_si256(q, a);
        _mm256_storeu_si256(q + 1, b);
    }
    swap4Portable(s + 4 * x, d + 4 * x, w - x, order, channels);
}
#endif

FALCRUM_DISPATCHED_SIMD_KERNEL(void, swap4Row, swap4Portable, swap4Avx2,
                               (const Ipp8u* s, Ipp8u* d, int w, const int* order, int channels),
                               (s, d, w, order, channels))

bool isValidOrder(const int* order, int channels)
{
    for (int k = 0; k < channels; ++k) {
        if (order[k] < 0 || order[k] >= channels) {
            return false;
        }
    }
    return true;
}

// Regions that write at least streamingMinBytes go past the caches: a reader would not find them there anyway,
// and streaming stores skip reading the destination lines first.
template <class T> bool isStreamed(IppiSize roi)
{
    static const long long minBytes = streamingMinBytes(lastLevelCacheBytes());
    return static_cast<long long>(roi.width) * roi.height * 3 * static_cast<long long>(sizeof(T)) >= minBytes;
}

// Streaming stores pay where one thread writes the region (of wholeImage; shared: whether the team shares it): the
// threads of a team keep more of it in the caches with ordinary stores than they lose by reading the destination
// lines first.
template <class T> bool isStreamedAlone(IppiSize wholeImage, bool shared)
{
    return isStreamed<T>(wholeImage) && !(shared && teamSize() > 1);
}

// Runs of a three-channel split or merge, streamed past the caches or not.
template <class F> void forEachPlaneRun(IppiSize roi, bool shared, bool streamed, bool contiguous, F&& run)
{
    if (streamed) {
        forEachRunStreamed(roi, shared, contiguous, run);
    } else {
        forEachRunMemoryBound(roi, shared, contiguous, run);
    }
}

// A split or merge of pixels of N samples of T: every sample read and written once.
template <class T, int N> constexpr CMemoryBound kPlaneBound{2 * N * static_cast<int>(sizeof(T))};

template <class T, int N> IppStatus splitPlanes(const T* pSrc, int srcStep, T* const pDst[], int dstStep, IppiSize roi)
{
    if (pDst == nullptr) {
        return ippStsNullPtrErr;
    }
    T* const d3 = N == 4 ? pDst[3] : pDst[0];
    if (const IppStatus st = checkArgs({pSrc, pDst[0], pDst[1], pDst[2], d3}, roi, {srcStep, dstStep}); st != 0) {
        return st;
    }
    if constexpr (N == 3) {
        using RowKernel = void (*)(const T*, T*, T*, T*, int);
        const CMemoryBoundRegion region(roi, kPlaneBound<T, N>);
        const bool shared = region.isShared();
        const bool streamed = isStreamedAlone<T>(roi, shared);
        RowKernel kernel = nullptr;
        if constexpr (std::is_same_v<T, Ipp8u>) {
            kernel = streamed ? splitRgbStreamRow : splitRgbRow;
        } else {
            kernel = streamed ? splitRgb16StreamRow : splitRgb16Row;
        }
        const auto run = [&](int y, int pixels) {
            kernel(row(pSrc, srcStep, y), row(pDst[0], dstStep, y), row(pDst[1], dstStep, y), row(pDst[2], dstStep, y),
                   pixels);
        };
        constexpr int kSize = static_cast<int>(sizeof(T));
        const bool contiguous = rowsBackToBack(roi, {{srcStep, 3 * kSize}, {dstStep, kSize}});
        forEachPlaneRun(roi, shared, streamed, contiguous, run);
    } else {
        forEachRowMemoryBound(roi, kPlaneBound<T, N>, [&](int y) {
            splitRow<T, N>(row(pSrc, srcStep, y), row(pDst[0], dstStep, y), row(pDst[1], dstStep, y),
                           row(pDst[2], dstStep, y), row(d3, dstStep, y), roi.width);
        });
    }
    return ippStsNoErr;
}

// wholeImage: the image that roi is a part of, which decides whether the stores go past the caches.
template <class T, int N>
IppStatus mergePlanes(const T* const pSrc[], int srcStep, T* pDst, int dstStep, IppiSize roi, IppiSize wholeImage)
{
    if (pSrc == nullptr) {
        return ippStsNullPtrErr;
    }
    const T* const s3 = N == 4 ? pSrc[3] : pSrc[0];
    if (const IppStatus st = checkArgs({pSrc[0], pSrc[1], pSrc[2], s3, pDst}, roi, {srcStep, dstStep}); st != 0) {
        return st;
    }
    if constexpr (N == 3) {
        using RowKernel = void (*)(const T*, const T*, const T*, T*, int);
        const CMemoryBoundRegion region(roi, kPlaneBound<T, N>);
        const bool shared = region.isShared();
        const bool streamed = isStreamedAlone<T>(wholeImage, shared);
        RowKernel kernel = nullptr;
        if constexpr (std::is_same_v<T, Ipp8u>) {
            kernel = streamed ? mergeRgbStreamRow : mergeRgbRow;
        } else {
            kernel = streamed ? mergeRgb16StreamRow : mergeRgb16Row;
        }
        const auto run = [&](int y, int pixels) {
            kernel(row(pSrc[0], srcStep, y), row(pSrc[1], srcStep, y), row(pSrc[2], srcStep, y), row(pDst, dstStep, y),
                   pixels);
        };
        constexpr int kSize = static_cast<int>(sizeof(T));
        const bool contiguous = rowsBackToBack(roi, {{srcStep, kSize}, {dstStep, 3 * kSize}});
        forEachPlaneRun(roi, shared, streamed, contiguous, run);
    } else {
        forEachRowMemoryBound(roi, kPlaneBound<T, N>, [&](int y) {
            mergeRow<T, N>(row(pSrc[0], srcStep, y), row(pSrc[1], srcStep, y), row(pSrc[2], srcStep, y),
                           row(s3, srcStep, y), row(pDst, dstStep, y), roi.width);
        });
    }
    return ippStsNoErr;
}

template <class T> IppStatus copyIntoChannel(const T* pSrc, int srcStep, T* pDst, int dstStep, IppiSize roi)
{
    if (const IppStatus st = checkArgs({pSrc, pDst}, roi, {srcStep, dstStep}); st != 0) {
        return st;
    }
    // The destination's lines are read and written whole.
    constexpr CMemoryBound kBound{4 * static_cast<int>(sizeof(T))};
    forEachRowMemoryBound(roi, kBound,
                          [&](int y) { c1ToC3Row<T>(row(pSrc, srcStep, y), row(pDst, dstStep, y), roi.width); });
    return ippStsNoErr;
}

template <class T> IppStatus setPlane(T value, T* pDst, int dstStep, IppiSize roi)
{
    if (const IppStatus st = checkArgs({pDst}, roi, {dstStep}); st != 0) {
        return st;
    }
    const long long pixels = static_cast<long long>(roi.width) * roi.height;
    constexpr CMemoryBound kBound{static_cast<int>(sizeof(T)), kCopyMinPixels};
    if constexpr (sizeof(T) == 1) {
        if (dstStep == roi.width) {
            // Contiguous rows: one block.
            const CMemoryBoundRegion region(pixels, kBound);
            forEachByteBand(static_cast<std::size_t>(pixels), region.isShared(),
                            [&](std::size_t begin, std::size_t end) { fillBytes(pDst + begin, value, end - begin); });
            return ippStsNoErr;
        }
    }
    forEachRowMemoryBound(roi, kBound, [&](int y) { setRow<T>(value, row(pDst, dstStep, y), roi.width); });
    return ippStsNoErr;
}

template <class T> IppStatus setChannel(T value, T* pDst, int dstStep, IppiSize roi)
{
    if (const IppStatus st = checkArgs({pDst}, roi, {dstStep}); st != 0) {
        return st;
    }
    // The destination's lines are read and written whole.
    constexpr CMemoryBound kBound{6 * static_cast<int>(sizeof(T))};
    forEachRowMemoryBound(roi, kBound, [&](int y) { setEveryThirdRow<T>(value, row(pDst, dstStep, y), roi.width); });
    return ippStsNoErr;
}

IppStatus swap4(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi, const int* order, int channels)
{
    if (const IppStatus st = checkArgs({pSrc, pDst, order}, roi, {srcStep, dstStep}); st != 0) {
        return st;
    }
    if (!isValidOrder(order, channels)) {
        return ippStsChannelOrderErr;
    }
    // With three channels the destination's fourth bytes are read too.
    const CMemoryBound bound{channels == 4 ? 8 : 12};
    forEachRowMemoryBound(
        roi, bound, [&](int y) { swap4Row(row(pSrc, srcStep, y), row(pDst, dstStep, y), roi.width, order, channels); });
    return ippStsNoErr;
}

} // namespace

extern "C" {

FALCRUM_API IppStatus ippiCopy_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    if (const IppStatus st = checkArgs({pSrc, pDst}, roiSize, {srcStep, dstStep}); st != 0) {
        return st;
    }
    const auto bytes = static_cast<std::size_t>(roiSize.width);
    const long long pixels = static_cast<long long>(roiSize.width) * roiSize.height;
    constexpr CMemoryBound kBound{2, kCopyMinPixels};
    if (srcStep == roiSize.width && dstStep == roiSize.width) {
        // Contiguous rows: one block.
        const CMemoryBoundRegion region(pixels, kBound);
        forEachByteBand(
            bytes * static_cast<std::size_t>(roiSize.height), region.isShared(),
            [&](std::size_t begin, std::size_t end) { copyBytes(pDst + begin, pSrc + begin, end - begin); });
        return ippStsNoErr;
    }
    forEachRowMemoryBound(roiSize, kBound,
                          [&](int y) { copyBytes(row(pDst, dstStep, y), row(pSrc, srcStep, y), bytes); });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiCopy_8u_C3P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* const pDst[3], int dstStep,
                                        IppiSize roiSize)
{
    return splitPlanes<Ipp8u, 3>(pSrc, srcStep, pDst, dstStep, roiSize);
}

FALCRUM_API IppStatus ippiCopy_8u_C4P4R(const Ipp8u* pSrc, int srcStep, Ipp8u* const pDst[4], int dstStep,
                                        IppiSize roiSize)
{
    return splitPlanes<Ipp8u, 4>(pSrc, srcStep, pDst, dstStep, roiSize);
}

FALCRUM_API IppStatus ippiCopy_16u_C3P3R(const Ipp16u* pSrc, int srcStep, Ipp16u* const pDst[3], int dstStep,
                                         IppiSize roiSize)
{
    return splitPlanes<Ipp16u, 3>(pSrc, srcStep, pDst, dstStep, roiSize);
}

FALCRUM_API IppStatus ippiCopy_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep,
                                        IppiSize roiSize)
{
    return mergePlanes<Ipp8u, 3>(pSrc, srcStep, pDst, dstStep, roiSize, roiSize);
}

FALCRUM_API IppStatus ippiCopy_8u_P4C4R(const Ipp8u* const pSrc[4], int srcStep, Ipp8u* pDst, int dstStep,
                                        IppiSize roiSize)
{
    return mergePlanes<Ipp8u, 4>(pSrc, srcStep, pDst, dstStep, roiSize, roiSize);
}

FALCRUM_API IppStatus ippiCopy_16u_P3C3R(const Ipp16u* const pSrc[3], int srcStep, Ipp16u* pDst, int dstStep,
                                         IppiSize roiSize)
{
    return mergePlanes<Ipp16u, 3>(pSrc, srcStep, pDst, dstStep, roiSize, roiSize);
}

FALCRUM_API IppStatus falcrumCopyPart_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize, IppiSize imageSize)
{
    if (imageSize.width < 1 || imageSize.height < 1) {
        return ippStsSizeErr;
    }
    return mergePlanes<Ipp8u, 3>(pSrc, srcStep, pDst, dstStep, roiSize, imageSize);
}

FALCRUM_API IppStatus falcrumCopyPart_16u_P3C3R(const Ipp16u* const pSrc[3], int srcStep, Ipp16u* pDst, int dstStep,
                                                IppiSize roiSize, IppiSize imageSize)
{
    if (imageSize.width < 1 || imageSize.height < 1) {
        return ippStsSizeErr;
    }
    return mergePlanes<Ipp16u, 3>(pSrc, srcStep, pDst, dstStep, roiSize, imageSize);
}

FALCRUM_API IppStatus ippiCopy_8u_AC4C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    if (const IppStatus st = checkArgs({pSrc, pDst}, roiSize, {srcStep, dstStep}); st != 0) {
        return st;
    }
    constexpr CMemoryBound kBound{7};
    forEachRowMemoryBound(roiSize, kBound,
                          [&](int y) { ac4ToC3Row(row(pSrc, srcStep, y), row(pDst, dstStep, y), roiSize.width); });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    if (const IppStatus st = checkArgs({pSrc, pDst}, roiSize, {srcStep, dstStep}); st != 0) {
        return st;
    }
    // The destination's fourth bytes are read too.
    constexpr CMemoryBound kBound{11};
    forEachRowMemoryBound(roiSize, kBound,
                          [&](int y) { c3ToAc4Row(row(pSrc, srcStep, y), row(pDst, dstStep, y), roiSize.width); });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiCopy_8u_C1C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return copyIntoChannel<Ipp8u>(pSrc, srcStep, pDst, dstStep, roiSize);
}

FALCRUM_API IppStatus ippiCopy_16u_C1C3R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep, IppiSize roiSize)
{
    return copyIntoChannel<Ipp16u>(pSrc, srcStep, pDst, dstStep, roiSize);
}

FALCRUM_API IppStatus ippiSet_8u_C1R(Ipp8u value, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return setPlane<Ipp8u>(value, pDst, dstStep, roiSize);
}

FALCRUM_API IppStatus ippiSet_16u_C1R(Ipp16u value, Ipp16u* pDst, int dstStep, IppiSize roiSize)
{
    return setPlane<Ipp16u>(value, pDst, dstStep, roiSize);
}

FALCRUM_API IppStatus ippiSet_8u_C3CR(Ipp8u value, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return setChannel<Ipp8u>(value, pDst, dstStep, roiSize);
}

FALCRUM_API IppStatus ippiSet_16u_C3CR(Ipp16u value, Ipp16u* pDst, int dstStep, IppiSize roiSize)
{
    return setChannel<Ipp16u>(value, pDst, dstStep, roiSize);
}

FALCRUM_API IppStatus ippiSwapChannels_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, const int dstOrder[3])
{
    if (const IppStatus st = checkArgs({pSrcDst, dstOrder}, roiSize, {srcDstStep}); st != 0) {
        return st;
    }
    if (!isValidOrder(dstOrder, 3)) {
        return ippStsChannelOrderErr;
    }
    const int order[3] = {dstOrder[0], dstOrder[1], dstOrder[2]};
    // With AVX-512 the 64-byte permutes win while the image stays in the caches; beyond them the aligned blocks do.
#if defined(__x86_64__)
    static const auto beyondCaches = pickKernel(&swap3InPlaceRowPortable, &swap3InPlaceBlocks, &swap3InPlaceBlocks);
#else
    const auto beyondCaches = swap3InPlaceRow;
#endif
    constexpr CMemoryBound kBound{6};
    const CMemoryBoundRegion region(roiSize, kBound);
    const bool shared = region.isShared();
    const auto swapRow = isStreamedAlone<Ipp8u>(roiSize, shared) ? beyondCaches : swap3InPlaceRow;
    forEachRunMemoryBound(roiSize, shared, rowsBackToBack(roiSize, {{srcDstStep, 3}}),
                          [&](int y, int pixels) { swapRow(row(pSrcDst, srcDstStep, y), pixels, order); });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiSwapChannels_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, const int dstOrder[4])
{
    return swap4(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, dstOrder, 4);
}

FALCRUM_API IppStatus ippiSwapChannels_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize, const int dstOrder[3])
{
    return swap4(pSrc, srcStep, pDst, dstStep, roiSize, dstOrder, 3);
}

FALCRUM_API IppStatus ippiSwapChannels_16u_C3R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                               IppiSize roiSize, const int dstOrder[3])
{
    if (const IppStatus st = checkArgs({pSrc, pDst, dstOrder}, roiSize, {srcStep, dstStep}); st != 0) {
        return st;
    }
    if (!isValidOrder(dstOrder, 3)) {
        return ippStsChannelOrderErr;
    }
    const int o0 = dstOrder[0];
    const int o1 = dstOrder[1];
    const int o2 = dstOrder[2];
    const int order[3] = {o0, o1, o2};
    const Swap3Row16 kernel = pickSwap3Row16(order);
    constexpr CMemoryBound kBound{12};
    forEachRowMemoryBound(roiSize, kBound, [&](int y) {
        const Ipp16u* const s = row(pSrc, srcStep, y);
        Ipp16u* const d = row(pDst, dstStep, y);
        if (kernel != nullptr) {
            kernel(s, d, roiSize.width);
            return;
        }
        for (int x = 0; x < roiSize.width; ++x) {
            const Ipp16u c0 = s[3 * x + o0];
            const Ipp16u c1 = s[3 * x + o1];
            const Ipp16u c2 = s[3 * x + o2];
            d[3 * x] = c0;
            d[3 * x + 1] = c1;
            d[3 * x + 2] = c2;
        }
    });
    return ippStsNoErr;
}

} // extern "C"
