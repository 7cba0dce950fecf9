#pragma once
// AVX2 helpers of the row kernels: 3-channel pixels to planes and back, 48 bytes per 128-bit lane.
// Callers carry FALCRUM_TARGET_V3 (or v4) themselves.

#include "primitiveSupport.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstdint>

namespace falcrum {

using ShuffleMask = std::array<std::int8_t, 16>;

// Three-channel pixels of S-byte samples, 48 bytes (16 / S pixels) per 128-bit lane: three blocks of 16
// interleaved bytes, or three planes of 16 bytes. Byte n of the interleaved bytes is byte n % S of sample
// c = n / S % 3 of pixel n / (3 * S). Since 3 * S divides 48 and 3 is prime to 16, the bytes of one plane
// sit at 16 distinct offsets of the three blocks: one blend of the blocks gathers a plane, one shuffle
// orders it, and the reverse interleaves.

// The interleaved position of byte k of plane c.
constexpr int interleavedByte(int s, int c, int k)
{
    return 3 * s * (k / s) + s * c + k % s;
}

// Blend select of plane c: -1 (take) at the offsets where plane c has a byte of block o.
constexpr ShuffleMask planeBlockSelect(int s, int c, int o)
{
    ShuffleMask m{};
    for (int k = 0; k < 16; ++k) {
        const int n = interleavedByte(s, c, k);
        if (n / 16 == o) {
            m[n % 16] = -1;
        }
    }
    return m;
}

// Shuffle of the blended blocks into plane order: byte k of plane c from its offset.
constexpr ShuffleMask planeOrder(int s, int c)
{
    ShuffleMask m{};
    for (int k = 0; k < 16; ++k) {
        m[k] = static_cast<std::int8_t>(interleavedByte(s, c, k) % 16);
    }
    return m;
}

// Shuffle of plane c to the offsets its bytes take in the blocks (the inverse of planeOrder).
constexpr ShuffleMask blockOrder(int s, int c)
{
    ShuffleMask m{};
    for (int k = 0; k < 16; ++k) {
        m[interleavedByte(s, c, k) % 16] = static_cast<std::int8_t>(k);
    }
    return m;
}

// Blend select of block o: -1 at the offsets that hold a byte of plane c.
constexpr ShuffleMask blockPlaneSelect(int s, int o, int c)
{
    ShuffleMask m{};
    for (int k = 0; k < 16; ++k) {
        m[k] = static_cast<std::int8_t>((16 * o + k) / s % 3 == c ? -1 : 0);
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

// Plane c of the blocks b0, b1, b2 (each lane one group of 48 bytes).
template <int S, int C>
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i planeOf(__m256i b0, __m256i b1, __m256i b2)
{
    constexpr ShuffleMask select1 = planeBlockSelect(S, C, 1);
    constexpr ShuffleMask select2 = planeBlockSelect(S, C, 2);
    constexpr ShuffleMask order = planeOrder(S, C);
    const __m256i blended =
        _mm256_blendv_epi8(_mm256_blendv_epi8(b0, b1, broadcastMask(select1)), b2, broadcastMask(select2));
    return _mm256_shuffle_epi8(blended, broadcastMask(order));
}

// Block o of the planes p0, p1, p2.
template <int S, int O>
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i blockOf(__m256i q0, __m256i q1, __m256i q2)
{
    constexpr ShuffleMask select1 = blockPlaneSelect(S, O, 1);
    constexpr ShuffleMask select2 = blockPlaneSelect(S, O, 2);
    return _mm256_blendv_epi8(_mm256_blendv_epi8(q0, q1, broadcastMask(select1)), q2, broadcastMask(select2));
}

// 96 bytes of three-channel pixels at s to three planes of 32 bytes, in pixel order.
template <int S = 1>
FALCRUM_TARGET_V3 FALCRUM_INLINE void splitPixels32(const std::uint8_t* s, __m256i& p0, __m256i& p1, __m256i& p2)
{
    const __m256i b0 = load2x16(s, s + 48);
    const __m256i b1 = load2x16(s + 16, s + 64);
    const __m256i b2 = load2x16(s + 32, s + 80);
    p0 = planeOf<S, 0>(b0, b1, b2);
    p1 = planeOf<S, 1>(b0, b1, b2);
    p2 = planeOf<S, 2>(b0, b1, b2);
}

// A 32-byte store; Stream: past the caches, to an address aligned to 32 (the caller fences).
template <bool Stream> FALCRUM_TARGET_V3 FALCRUM_INLINE void store32Bytes(void* p, __m256i v)
{
    if constexpr (Stream) {
        _mm256_stream_si256(static_cast<__m256i*>(p), v);
    } else {
        _mm256_storeu_si256(static_cast<__m256i*>(p), v);
    }
}

// Three planes of 32 bytes (pixel order) to 96 bytes of three-channel pixels at d.
template <int S = 1, bool Stream = false>
FALCRUM_TARGET_V3 FALCRUM_INLINE void mergePixels32(__m256i p0, __m256i p1, __m256i p2, std::uint8_t* d)
{
    constexpr ShuffleMask order0 = blockOrder(S, 0);
    constexpr ShuffleMask order1 = blockOrder(S, 1);
    constexpr ShuffleMask order2 = blockOrder(S, 2);
    const __m256i q0 = _mm256_shuffle_epi8(p0, broadcastMask(order0));
    const __m256i q1 = _mm256_shuffle_epi8(p1, broadcastMask(order1));
    const __m256i q2 = _mm256_shuffle_epi8(p2, broadcastMask(order2));
    const __m256i b0 = blockOf<S, 0>(q0, q1, q2);
    const __m256i b1 = blockOf<S, 1>(q0, q1, q2);
    const __m256i b2 = blockOf<S, 2>(q0, q1, q2);
    // Lane 0 holds bytes 0-47, lane 1 bytes 48-95.
    store32Bytes<Stream>(d, _mm256_permute2x128_si256(b0, b1, 0x20));
    store32Bytes<Stream>(d + 32, _mm256_permute2x128_si256(b2, b0, 0x30));
    store32Bytes<Stream>(d + 64, _mm256_permute2x128_si256(b1, b2, 0x31));
}

} // namespace falcrum
#endif
