#pragma once
// SIMD helpers of the row kernels: 3-channel pixels to planes and back, 48 bytes per 128-bit lane with
// AVX2, 192 bytes per step with AVX-512 VBMI. Callers carry the target attribute themselves.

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

// AVX-512 VBMI: 64 three-channel 8-bit pixels (three 64-byte vectors) to their three planes and back,
// two byte permutes a vector. The tables are made at compile time.
#define FALCRUM_TARGET_VBMI __attribute__((target("arch=x86-64-v4,avx512vbmi")))

// Whether this processor has VBMI: the x86-64-v4 clones fall back to AVX2 bodies without it.
inline const bool kHasVbmi = __builtin_cpu_supports("avx512vbmi") != 0;

struct CPixelPermutes
{
    // Interleaving: vector m of the pixels takes R and G with fromRG[m] (G from the second table),
    // then B where toB[m] is set with fromB[m].
    std::int8_t fromRG[3][64];
    std::int8_t fromB[3][64];
    std::uint64_t toB[3];
    // Splitting: channel c of pixel k from the first two vectors with fromPair[c], then from the third
    // where toThird[c] is set with fromThird[c].
    std::int8_t fromPair[3][64];
    std::int8_t fromThird[3][64];
    std::uint64_t toThird[3];
};

constexpr CPixelPermutes makePixelPermutes()
{
    CPixelPermutes t{};
    for (int m = 0; m < 3; ++m) {
        for (int j = 0; j < 64; ++j) {
            const int k = 64 * m + j;
            const int pixel = k / 3;
            t.fromRG[m][j] = static_cast<std::int8_t>(k % 3 == 1 ? 64 + pixel : pixel);
            t.fromB[m][j] = static_cast<std::int8_t>(pixel);
            t.toB[m] |= static_cast<std::uint64_t>(k % 3 == 2) << j;
        }
    }
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 64; ++k) {
            const int at = 3 * k + c;
            t.fromPair[c][k] = static_cast<std::int8_t>(at < 128 ? at : 0);
            t.fromThird[c][k] = static_cast<std::int8_t>(at < 128 ? 0 : at - 128);
            t.toThird[c] |= static_cast<std::uint64_t>(at >= 128) << k;
        }
    }
    return t;
}

alignas(64) inline constexpr CPixelPermutes kPixelPermutes = makePixelPermutes();

// GCC 12's AVX-512 intrinsics pass undefined vectors along, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Writes 64 pixels from their planes to q.
FALCRUM_TARGET_VBMI FALCRUM_INLINE void mergePixels64(__m512i red, __m512i green, __m512i blue, std::uint8_t* q)
{
    for (int m = 0; m < 3; ++m) {
        const __m512i rg = _mm512_permutex2var_epi8(red, _mm512_loadu_si512(kPixelPermutes.fromRG[m]), green);
        _mm512_storeu_si512(q + 64 * m, _mm512_mask_permutexvar_epi8(rg, kPixelPermutes.toB[m],
                                                                     _mm512_loadu_si512(kPixelPermutes.fromB[m]), blue));
    }
}

// Plane c of the 64 pixels in the vectors a, b, c2.
FALCRUM_TARGET_VBMI FALCRUM_INLINE __m512i planeOf64(__m512i a, __m512i b, __m512i c2, int c)
{
    const __m512i pair = _mm512_permutex2var_epi8(a, _mm512_loadu_si512(kPixelPermutes.fromPair[c]), b);
    return _mm512_mask_permutexvar_epi8(pair, kPixelPermutes.toThird[c], _mm512_loadu_si512(kPixelPermutes.fromThird[c]),
                                        c2);
}

// AVX-512 BW without byte permutes: 16 three-byte pixels (48 bytes) per vector, four to each 128-bit lane.
// Quartet layout: lane l holds pixels 4l..4l+3 of the 16 in its bytes 0..11; bytes 12..15 are free.

// Interleaved pixels at the start of v to the quartet layout: one dword permute.
FALCRUM_TARGET_V4 FALCRUM_INLINE __m512i spreadQuartets(__m512i v)
{
    return _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12), v);
}

// Dword permutes that join four vectors of quartets (pixels 0-15, 16-31, 32-47, 48-63) into the 192 bytes of
// the 64 pixels: vector m takes dwords of the quartet vectors m and m + 1 (index 16 and above).
struct CQuartetJoins
{
    std::int32_t index[3][16];
};

constexpr CQuartetJoins makeQuartetJoins()
{
    CQuartetJoins t{};
    for (int m = 0; m < 3; ++m) {
        for (int k = 0; k < 16; ++k) {
            const int word = 16 * m + k;    // dword of the 192 bytes
            const int source = word / 12;   // quartet vector
            const int inVector = word % 12; // dword of its 48 bytes
            const int lane = inVector / 3;
            t.index[m][k] = 16 * (source - m) + 4 * lane + inVector % 3;
        }
    }
    return t;
}

alignas(64) inline constexpr CQuartetJoins kQuartetJoins = makeQuartetJoins();

// Bytes 64 m .. 64 m + 63 (m = 0..2) of the 64 pixels of four quartet vectors, from the two that hold them:
// first is vector m, second vector m + 1.
FALCRUM_TARGET_V4 FALCRUM_INLINE __m512i joinQuartets(__m512i first, __m512i second, int m)
{
    return _mm512_permutex2var_epi32(first, _mm512_load_si512(kQuartetJoins.index[m]), second);
}

#pragma GCC diagnostic pop

} // namespace falcrum
#endif
