#pragma once
// AVX2 helpers of the row kernels: 3-byte pixels to planes and back, 16 pixels per 128-bit lane.
// Callers carry FALCRUM_TARGET_V3 (or v4) themselves.

#include "primitiveSupport.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstdint>

namespace falcrum {

using ShuffleMask = std::array<std::int8_t, 16>;

// Byte i of plane c (sample c of pixel i) from the 16-byte block o of 48 interleaved bytes; -1 elsewhere.
constexpr ShuffleMask planeFromBlock(int c, int o)
{
    ShuffleMask m{};
    for (int i = 0; i < 16; ++i) {
        const int n = 3 * i + c;
        m[i] = static_cast<std::int8_t>(n / 16 == o ? n % 16 : -1);
    }
    return m;
}

// Byte k of the 16-byte block o of 48 interleaved bytes from plane c; -1 where another plane goes.
constexpr ShuffleMask blockFromPlane(int c, int o)
{
    ShuffleMask m{};
    for (int k = 0; k < 16; ++k) {
        const int n = 16 * o + k;
        m[k] = static_cast<std::int8_t>(n % 3 == c ? n / 3 : -1);
    }
    return m;
}

FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i broadcastMask(const ShuffleMask& m)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data())));
}

FALCRUM_INLINE __m128i load16(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

FALCRUM_INLINE void store16(void* p, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i load2x16(const void* lo, const void* hi)
{
    return _mm256_set_m128i(load16(hi), load16(lo));
}

// Plane c of the blocks b0, b1, b2 (each lane one group of 16 pixels).
template <int C>
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i planeOf(__m256i b0, __m256i b1, __m256i b2)
{
    constexpr ShuffleMask m0 = planeFromBlock(C, 0);
    constexpr ShuffleMask m1 = planeFromBlock(C, 1);
    constexpr ShuffleMask m2 = planeFromBlock(C, 2);
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(b0, broadcastMask(m0)), _mm256_shuffle_epi8(b1, broadcastMask(m1))),
        _mm256_shuffle_epi8(b2, broadcastMask(m2)));
}

template <int O>
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i blockOf(__m256i p0, __m256i p1, __m256i p2)
{
    constexpr ShuffleMask m0 = blockFromPlane(0, O);
    constexpr ShuffleMask m1 = blockFromPlane(1, O);
    constexpr ShuffleMask m2 = blockFromPlane(2, O);
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(p0, broadcastMask(m0)), _mm256_shuffle_epi8(p1, broadcastMask(m1))),
        _mm256_shuffle_epi8(p2, broadcastMask(m2)));
}

// 32 pixels of 3 bytes at s (96 bytes) to three planes of 32 bytes, in pixel order.
FALCRUM_TARGET_V3 FALCRUM_INLINE void splitPixels32(const std::uint8_t* s, __m256i& p0, __m256i& p1, __m256i& p2)
{
    const __m256i b0 = load2x16(s, s + 48);
    const __m256i b1 = load2x16(s + 16, s + 64);
    const __m256i b2 = load2x16(s + 32, s + 80);
    p0 = planeOf<0>(b0, b1, b2);
    p1 = planeOf<1>(b0, b1, b2);
    p2 = planeOf<2>(b0, b1, b2);
}

// Three planes of 32 bytes (pixel order) to 32 pixels of 3 bytes at d.
FALCRUM_TARGET_V3 FALCRUM_INLINE void mergePixels32(__m256i p0, __m256i p1, __m256i p2, std::uint8_t* d)
{
    const __m256i b0 = blockOf<0>(p0, p1, p2);
    const __m256i b1 = blockOf<1>(p0, p1, p2);
    const __m256i b2 = blockOf<2>(p0, p1, p2);
    store16(d, _mm256_castsi256_si128(b0));
    store16(d + 16, _mm256_castsi256_si128(b1));
    store16(d + 32, _mm256_castsi256_si128(b2));
    store16(d + 48, _mm256_extracti128_si256(b0, 1));
    store16(d + 64, _mm256_extracti128_si256(b1, 1));
    store16(d + 80, _mm256_extracti128_si256(b2, 1));
}

} // namespace falcrum
#endif
