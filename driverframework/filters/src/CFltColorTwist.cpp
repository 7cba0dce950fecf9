#include "driverframework/CFltColorTwist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "driverframework/CBuffer.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"
#include "kernelLevel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zv {

namespace {

constexpr int kFractionBits = 16;
constexpr double kOne = 65536.0;
constexpr int64_t kRoundingBias = int64_t{1} << (kFractionBits - 1);
// Integers below this magnitude are exact in a double.
constexpr double kExactDoubleLimit = 9007199254740992.0;

// The fixed-point form of the matrix for one channel bit depth, in the arithmetic type TAcc that holds every
// intermediate sum exactly.
template <typename TAcc> struct Kernel
{
    TAcc q[3][3];
    // Offset plus rounding bias.
    TAcc bias[3];
    TAcc maximum;
};

template <typename TAcc> inline TAcc scaleDown(TAcc sum)
{
    if constexpr (std::is_floating_point_v<TAcc>) {
        // The sum is an exact integer: this is its arithmetic shift.
        return std::floor(sum * (1.0 / kOne));
    } else {
        return sum >> kFractionBits;
    }
}

template <typename TAcc> inline TAcc clampTo(TAcc value, TAcc maximum)
{
    return value < TAcc{0} ? TAcc{0} : (value > maximum ? maximum : value);
}

template <typename TSample, typename TAcc>
__attribute__((always_inline)) inline void twistPixel(TSample& s0, TSample& s1, TSample& s2, const Kernel<TAcc>& k)
{
    const TAcc c0 = static_cast<TAcc>(s0);
    const TAcc c1 = static_cast<TAcc>(s1);
    const TAcc c2 = static_cast<TAcc>(s2);
    const TAcc o0 = clampTo(scaleDown(k.q[0][0] * c0 + k.q[0][1] * c1 + k.q[0][2] * c2 + k.bias[0]), k.maximum);
    const TAcc o1 = clampTo(scaleDown(k.q[1][0] * c0 + k.q[1][1] * c1 + k.q[1][2] * c2 + k.bias[1]), k.maximum);
    const TAcc o2 = clampTo(scaleDown(k.q[2][0] * c0 + k.q[2][1] * c1 + k.q[2][2] * c2 + k.bias[2]), k.maximum);
    s0 = static_cast<TSample>(o0);
    s1 = static_cast<TSample>(o1);
    s2 = static_cast<TSample>(o2);
}

// Where the channels of a format lie: packed pixels of kStride samples with blue, green and red at kB, kG and kR,
// or (kStride 0) three planes.
template <typename TSample, int kStride, int kB, int kG, int kR> struct Placement
{
    using Sample = TSample;
    static constexpr bool isPlanar = kStride == 0;
    static constexpr int stride = kStride;
    static constexpr int b = kB;
    static constexpr int g = kG;
    static constexpr int r = kR;
};

// The image as the kernels see it: row 0 of each channel and the line pitches in bytes.
struct Image
{
    uint8_t* pChannel[3];
    int64_t pitch[3];
    int32_t width;
};

// The pixel of 2-byte samples at p0, p1, p2, which may lie at any byte.
template <typename TAcc>
__attribute__((always_inline)) inline void twistPixelAt(uint8_t* p0, uint8_t* p1, uint8_t* p2, const Kernel<TAcc>& k)
{
    uint16_t s0 = loadSample<uint16_t>(p0);
    uint16_t s1 = loadSample<uint16_t>(p1);
    uint16_t s2 = loadSample<uint16_t>(p2);
    twistPixel(s0, s1, s2, k);
    storeSample(p0, s0);
    storeSample(p1, s1);
    storeSample(p2, s2);
}

template <typename TPlacement, typename TAcc>
__attribute__((always_inline)) inline void twistRowsBody(const Image& image, const Kernel<TAcc>& kernel,
                                                         int32_t firstRow, int32_t rowCount)
{
    using TSample = typename TPlacement::Sample;
    const Kernel<TAcc> k = kernel;
    const int32_t width = image.width;
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y) {
        if constexpr (!TPlacement::isPlanar && sizeof(TSample) == 2) {
            // Rows of 2-byte samples may start at any byte.
            uint8_t* const pRow = image.pChannel[0] + y * image.pitch[0];
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* const pPixel = pRow + static_cast<ptrdiff_t>(x) * TPlacement::stride * 2;
                twistPixelAt(pPixel + 2 * TPlacement::b, pPixel + 2 * TPlacement::g, pPixel + 2 * TPlacement::r, k);
            }
        } else if constexpr (TPlacement::isPlanar) {
            TSample* __restrict p0 = reinterpret_cast<TSample*>(image.pChannel[0] + y * image.pitch[0]);
            TSample* __restrict p1 = reinterpret_cast<TSample*>(image.pChannel[1] + y * image.pitch[1]);
            TSample* __restrict p2 = reinterpret_cast<TSample*>(image.pChannel[2] + y * image.pitch[2]);
            for (int32_t x = 0; x < width; ++x) {
                twistPixel(p0[x], p1[x], p2[x], k);
            }
        } else {
            TSample* __restrict pRow = reinterpret_cast<TSample*>(image.pChannel[0] + y * image.pitch[0]);
            for (int32_t x = 0; x < width; ++x) {
                TSample* const pPixel = pRow + static_cast<ptrdiff_t>(x) * TPlacement::stride;
                twistPixel(pPixel[TPlacement::b], pPixel[TPlacement::g], pPixel[TPlacement::r], k);
            }
        }
    }
}

template <typename TPlacement, typename TAcc>
void twistRows(const Image& image, const Kernel<TAcc>& kernel, int32_t firstRow, int32_t rowCount)
{
    twistRowsBody<TPlacement>(image, kernel, firstRow, rowCount);
}

#if defined(__x86_64__)
template <typename TPlacement, typename TAcc>
__attribute__((target("avx2"))) void twistRowsAVX2(const Image& image, const Kernel<TAcc>& kernel, int32_t firstRow,
                                                   int32_t rowCount)
{
    twistRowsBody<TPlacement>(image, kernel, firstRow, rowCount);
}

// The 8-bit kernel in 16-bit multiply-adds: every coefficient q = 256 * qh + ql with 0 <= ql < 256 and the bias
// likewise, so that sum = 256 * (qh0 c0 + qh1 c1 + qh2 c2 + bh) + (ql0 c0 + ql1 c1 + ql2 c2 + bl), exact in 32 bits
// when the row's bound allows. Pairs (c0, c1) and (c2, 1) of each pixel meet pairs of coefficients.
struct SplitKernel
{
    // Per output: (qh0, qh1), (qh2, bh), (ql0, ql1), (ql2, bl), each as the two 16-bit halves of a 32-bit word.
    int32_t pairs[3][4];
};

int32_t pairOf(int64_t first, int64_t second)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(first)) |
                                static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16);
}

// Whether the kernel fits the 16-bit halves; fills pKernel then. kernel holds the filter's rows for the memory
// positions 0, 1, 2 of a pixel.
bool splitKernelOf(const Kernel<int32_t>& kernel, SplitKernel& split)
{
    for (int i = 0; i < 3; ++i) {
        int64_t high[4];
        int64_t low[4];
        const int64_t values[4] = {kernel.q[i][0], kernel.q[i][1], kernel.q[i][2], kernel.bias[i]};
        for (int j = 0; j < 4; ++j) {
            high[j] = values[j] >> 8;
            low[j] = values[j] & 0xFF;
            if (high[j] < INT16_MIN || high[j] > INT16_MAX) {
                return false;
            }
        }
        split.pairs[i][0] = pairOf(high[0], high[1]);
        split.pairs[i][1] = pairOf(high[2], high[3]);
        split.pairs[i][2] = pairOf(low[0], low[1]);
        split.pairs[i][3] = pairOf(low[2], low[3]);
    }
    return true;
}

// Packed 8-bit pixels of kStride bytes with the channels at memory positions 0, 1, 2, eight per step, in place;
// returns the pixels done. Each step reads 4 * kStride + 16 bytes from the step's first pixel on and writes only
// the bytes of its eight pixels.
template <int kStride>
__attribute__((target("avx2"))) int32_t twistRow8AVX2(uint8_t* pRow, int32_t width, const SplitKernel& kernel)
{
    // A step needs 4 * kStride + 16 bytes in the row.
    const int32_t stepsPixels = kStride == 3 ? 10 : 8;
    const __m256i pairMask01 =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, 1, -1, kStride, -1, kStride + 1, -1, 2 * kStride, -1,
                                                  2 * kStride + 1, -1, 3 * kStride, -1, 3 * kStride + 1, -1));
    const __m256i pairMask2 = _mm256_broadcastsi128_si256(_mm_setr_epi8(
        2, -1, -1, -1, kStride + 2, -1, -1, -1, 2 * kStride + 2, -1, -1, -1, 3 * kStride + 2, -1, -1, -1));
    const __m256i one = _mm256_set1_epi32(0x00010000);
    // From the packed results (channel 0 of pixels 0-3, channel 1, channel 2, channel 2) back to pixel order.
    const __m128i interleave3 = _mm_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1);
    const __m128i interleave4 = _mm_setr_epi8(0, 4, 8, -1, 1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1);
    const __m256i interleave = _mm256_broadcastsi128_si256(kStride == 3 ? interleave3 : interleave4);
    // Bytes taken from the results; the fourth byte of 4-byte pixels keeps what the row held.
    const __m256i keep =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0));
    __m256i coefficients[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            coefficients[i][j] = _mm256_set1_epi32(kernel.pairs[i][j]);
        }
    }
    int32_t x = 0;
    for (; x + stepsPixels <= width; x += 8) {
        uint8_t* const p = pRow + static_cast<ptrdiff_t>(x) * kStride;
        const __m256i pixels =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * kStride)), 1);
        const __m256i c01 = _mm256_shuffle_epi8(pixels, pairMask01);
        const __m256i c21 = _mm256_or_si256(_mm256_shuffle_epi8(pixels, pairMask2), one);
        __m256i result[3];
        for (int i = 0; i < 3; ++i) {
            const __m256i high = _mm256_add_epi32(_mm256_madd_epi16(c01, coefficients[i][0]),
                                                  _mm256_madd_epi16(c21, coefficients[i][1]));
            const __m256i low = _mm256_add_epi32(_mm256_madd_epi16(c01, coefficients[i][2]),
                                                 _mm256_madd_epi16(c21, coefficients[i][3]));
            result[i] = _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(high, 8), low), kFractionBits);
        }
        // Saturation clamps to 0 .. 255.
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packs_epi32(result[0], result[1]), _mm256_packs_epi32(result[2], result[2]));
        const __m256i ordered = _mm256_shuffle_epi8(packed, interleave);
        if constexpr (kStride == 3) {
            // Exactly the 24 bytes of the eight pixels: a store across the next step's loads would stall them.
            const __m128i first = _mm256_castsi256_si128(ordered);
            const __m128i second = _mm256_extracti128_si256(ordered, 1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(first, _mm_slli_si128(second, 12)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_srli_si128(second, 4));
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_blendv_epi8(pixels, ordered, keep));
        }
    }
    return x;
}

// Packed 16-bit pixels of three samples, four per step, in double arithmetic, in place; returns the pixels done.
// Each step reads and writes exactly the 24 bytes of its pixels.
__attribute__((target("avx2,fma"))) int32_t twistRow16AVX2(uint8_t* pRow, int32_t width, const Kernel<double>& kernel)
{
    const __m128i lowMasks[3] = {_mm_setr_epi8(0, 1, 6, 7, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                                 _mm_setr_epi8(2, 3, 8, 9, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                                 _mm_setr_epi8(4, 5, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)};
    const __m128i highMasks[3] = {_mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1),
                                  _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1),
                                  _mm_setr_epi8(-1, -1, -1, -1, 0, 1, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1)};
    // Results of channels 0 and 1 (a) and of channel 2 (b) back to sample order.
    const __m128i firstA = _mm_setr_epi8(0, 1, 8, 9, -1, -1, 2, 3, 10, 11, -1, -1, 4, 5, 12, 13);
    const __m128i firstB = _mm_setr_epi8(-1, -1, -1, -1, 0, 1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1);
    const __m128i lastA = _mm_setr_epi8(-1, -1, 6, 7, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i lastB = _mm_setr_epi8(4, 5, -1, -1, -1, -1, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    // Scaled by 2^-16 beforehand: every product and partial sum is then a multiple of 2^-16 below 2^37, which a
    // double holds exactly, so the fused steps round nothing.
    __m256d q[3][3];
    __m256d bias[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            q[i][j] = _mm256_set1_pd(kernel.q[i][j] / kOne);
        }
        bias[i] = _mm256_set1_pd(kernel.bias[i] / kOne);
    }
    const __m256d maximum = _mm256_set1_pd(kernel.maximum);
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        uint8_t* const p = pRow + static_cast<ptrdiff_t>(x) * 6;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
        __m256d c[3];
        for (int j = 0; j < 3; ++j) {
            const __m128i samples =
                _mm_or_si128(_mm_shuffle_epi8(low, lowMasks[j]), _mm_shuffle_epi8(high, highMasks[j]));
            c[j] = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(samples));
        }
        __m128i out[3];
        for (int i = 0; i < 3; ++i) {
            const __m256d sum =
                _mm256_fmadd_pd(q[i][0], c[0], _mm256_fmadd_pd(q[i][1], c[1], _mm256_fmadd_pd(q[i][2], c[2], bias[i])));
            const __m256d shifted = _mm256_round_pd(sum, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            // Negative values, also those beyond 32 bits, which convert to INT32_MIN, saturate to 0 in the pack.
            const __m128i value = _mm256_cvttpd_epi32(_mm256_min_pd(shifted, maximum));
            out[i] = _mm_packus_epi32(value, value);
        }
        const __m128i a = _mm_unpacklo_epi64(out[0], out[1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_or_si128(_mm_shuffle_epi8(a, firstA), _mm_shuffle_epi8(out[2], firstB)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16),
                         _mm_or_si128(_mm_shuffle_epi8(a, lastA), _mm_shuffle_epi8(out[2], lastB)));
    }
    return x;
}

// GCC 12's AVX-512 intrinsics pass undefined vectors along, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The bytes of the first n <= 16 pixels of kStride bytes.
template <int kStride> ZV_TARGET_AVX512 inline __mmask64 pixelBytes(int32_t n)
{
    return n * kStride == 64 ? ~__mmask64{0} : (__mmask64{1} << (n * kStride)) - 1;
}

// The byte indices of twistRow8AVX512: pixel p's bytes c0 and c1 to the 16-bit pair of lane p, c2 to its low half
// (the high half takes the constant 1), and from the packed results, which hold channel c of the pixels 4 L .. 4 L + 3
// at bytes 16 L + 4 c .. of lane L, back to the pixels.
template <int kStride> struct Twist8Indices
{
    alignas(64) int8_t pairs01[64] = {};
    alignas(64) int8_t pairs2[64] = {};
    alignas(64) int8_t order[64] = {};
};

template <int kStride> constexpr Twist8Indices<kStride> makeTwist8Indices()
{
    Twist8Indices<kStride> indices;
    for (int p = 0; p < 16; ++p) {
        indices.pairs01[4 * p] = static_cast<int8_t>(kStride * p);
        indices.pairs01[4 * p + 2] = static_cast<int8_t>(kStride * p + 1);
        indices.pairs2[4 * p] = static_cast<int8_t>(kStride * p + 2);
        for (int c = 0; c < kStride; ++c) {
            indices.order[kStride * p + c] = static_cast<int8_t>(16 * (p / 4) + 4 * (c < 3 ? c : 0) + p % 4);
        }
    }
    return indices;
}

template <int kStride> constexpr Twist8Indices<kStride> kTwist8Indices = makeTwist8Indices<kStride>();

// The registers of twistRow8AVX512.
template <int kStride> struct Twist8Vectors
{
    __m512i pairIndex01;
    __m512i pairIndex2;
    __m512i orderIndex;
    __m512i one;
    __m512i coefficients[3][4];
};

// Sixteen pixels from p on through the split kernel; kIsWhole: the step loads and stores whole registers inside the
// row, else only the bytes of its first n pixels. The fourth byte of 4-byte pixels is written back as read.
template <int kStride, bool kIsWhole>
ZV_TARGET_AVX512 __attribute__((always_inline)) inline void twistStep8(uint8_t* p, int32_t n,
                                                                       const Twist8Vectors<kStride>& v)
{
    // Bytes 0 and 2 of every lane, byte 0 of every lane.
    constexpr __mmask64 kPairBytes = 0x5555555555555555ull;
    constexpr __mmask64 kLowBytes = 0x1111111111111111ull;
    constexpr __mmask64 kWritten = kStride == 4 ? 0x7777777777777777ull : ~__mmask64{0};
    const __mmask64 bytes = kIsWhole ? ~__mmask64{0} : pixelBytes<kStride>(n);
    const __m512i pixels = kIsWhole ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi8(bytes, p);
    const __m512i c01 = _mm512_maskz_permutexvar_epi8(kPairBytes, v.pairIndex01, pixels);
    const __m512i c21 = _mm512_or_si512(_mm512_maskz_permutexvar_epi8(kLowBytes, v.pairIndex2, pixels), v.one);
    __m512i result[3];
    for (int i = 0; i < 3; ++i) {
        const __m512i high =
            _mm512_dpwssd_epi32(_mm512_madd_epi16(c01, v.coefficients[i][0]), c21, v.coefficients[i][1]);
        const __m512i low =
            _mm512_dpwssd_epi32(_mm512_madd_epi16(c01, v.coefficients[i][2]), c21, v.coefficients[i][3]);
        result[i] = _mm512_srai_epi32(_mm512_add_epi32(_mm512_slli_epi32(high, 8), low), kFractionBits);
    }
    // Saturation clamps to 0 .. 255.
    const __m512i packed =
        _mm512_packus_epi16(_mm512_packs_epi32(result[0], result[1]), _mm512_packs_epi32(result[2], result[2]));
    const __m512i ordered = _mm512_permutexvar_epi8(v.orderIndex, packed);
    if constexpr (!kIsWhole) {
        _mm512_mask_storeu_epi8(p, bytes & kWritten, ordered);
    } else if constexpr (kStride == 3) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_castsi512_si256(ordered));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), _mm512_extracti32x4_epi32(ordered, 2));
    } else {
        _mm512_storeu_si512(p, _mm512_mask_blend_epi8(kWritten, pixels, ordered));
    }
}

// twistRow8AVX2 sixteen pixels a step: the whole row, the steps at its end masked, so that only its pixels' bytes are
// read and written (masked loads and stores cost more than whole ones).
template <int kStride> ZV_TARGET_AVX512 void twistRow8AVX512(uint8_t* pRow, int32_t width, const SplitKernel& kernel)
{
    const Twist8Indices<kStride>& indices = kTwist8Indices<kStride>;
    Twist8Vectors<kStride> v;
    v.pairIndex01 = _mm512_load_si512(indices.pairs01);
    v.pairIndex2 = _mm512_load_si512(indices.pairs2);
    v.orderIndex = _mm512_load_si512(indices.order);
    v.one = _mm512_set1_epi32(0x00010000);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            v.coefficients[i][j] = _mm512_set1_epi32(kernel.pairs[i][j]);
        }
    }
    // A whole step loads 64 bytes.
    int32_t x = 0;
    for (; x * kStride + 64 <= width * kStride; x += 16) {
        twistStep8<kStride, true>(pRow + static_cast<ptrdiff_t>(x) * kStride, 16, v);
    }
    for (; x < width; x += 16) {
        twistStep8<kStride, false>(pRow + static_cast<ptrdiff_t>(x) * kStride, std::min(width - x, 16), v);
    }
}

// The 2-byte kernel in 16-bit multiply-adds of the samples less 32768, c' = c - 32768, which fit 16 bits: with every
// coefficient q = 32768 qh + ql (-16384 <= ql < 16384) a row's sum is 32768 B + A + K for B = qh0 c'0 + qh1 c'1 +
// qh2 c'2, A = ql0 c'0 + ql1 c'1 + ql2 c'2 and K = bias + 32768 (q0 + q1 + q2) = 65536 Kh + Kl (0 <= Kl < 65536),
// so that sum >> 16 = Kh + ((B + ((A + Kl) >> 15)) >> 1), every part exact in 32 bits when each |qh| stays below
// 21845. With Kl = 32768 e + f (-16384 <= f < 16384) that is also Kh + ((B + e + ((A + f) >> 15)) >> 1), where the
// pair (c'2, 1) brings in e and f.
struct SplitKernel16
{
    // Per output, each pair the two 16-bit halves of a word: (qh0, qh1), (qh2, e), (ql0, ql1), (ql2, f); e and f
    // count only against a 1 beside c'2, the AVX-512 form adds Kl instead.
    int32_t high01[3];
    int32_t high2[3];
    int32_t low01[3];
    int32_t low2[3];
    int32_t kl[3];
    int32_t kh[3];
    int32_t maximum;
};

template <typename TAcc> bool splitKernel16Of(const Kernel<TAcc>& kernel, SplitKernel16& split)
{
    constexpr int64_t kMostHigh = 21844;
    constexpr int64_t kMostSum = int64_t{1} << 46;
    for (int i = 0; i < 3; ++i) {
        int64_t high[3];
        int64_t low[3];
        int64_t sum = 0;
        for (int j = 0; j < 3; ++j) {
            const auto q = static_cast<int64_t>(kernel.q[i][j]);
            low[j] = ((q + 16384) & 0x7FFF) - 16384;
            high[j] = (q - low[j]) / 32768;
            if (high[j] < -kMostHigh || high[j] > kMostHigh) {
                return false;
            }
            sum += q;
        }
        const auto bias = static_cast<int64_t>(kernel.bias[i]);
        if (bias <= -kMostSum || bias >= kMostSum) {
            return false;
        }
        const int64_t k = bias + 32768 * sum;
        split.high01[i] = pairOf(high[0], high[1]);
        const int64_t kl = k & 0xFFFF;
        const int64_t e = (kl + 16384) >> 15;
        split.high2[i] = pairOf(high[2], e);
        split.low01[i] = pairOf(low[0], low[1]);
        split.low2[i] = pairOf(low[2], kl - 32768 * e);
        split.kl[i] = static_cast<int32_t>(kl);
        split.kh[i] = static_cast<int32_t>(k >> 16);
    }
    split.maximum = static_cast<int32_t>(kernel.maximum);
    return true;
}

// The byte indices of twistRow16AVX512: the samples (c0, c1) and (c2, 0) of the sixteen pixels of a step (96 bytes in
// two registers) into the lanes of the pixels, and from the packed results, which hold in lane L channel 0 and then
// channel 1 of the pixels 4 L .. 4 L + 3 (first) or channel 2 twice (second), back to the pixels.
struct Twist16Indices
{
    alignas(64) int8_t pairs01[64] = {};
    alignas(64) int8_t pairs2[64] = {};
    alignas(64) int8_t order[2][64] = {};
};

// Word w is bytes 2 w and 2 w + 1.
constexpr Twist16Indices makeTwist16Indices()
{
    Twist16Indices indices;
    const auto setWord = [](int8_t* pIndex, int at, int word) {
        pIndex[2 * at] = static_cast<int8_t>(2 * word);
        pIndex[2 * at + 1] = static_cast<int8_t>(2 * word + 1);
    };
    for (int p = 0; p < 16; ++p) {
        setWord(indices.pairs01, 2 * p, 3 * p);
        setWord(indices.pairs01, 2 * p + 1, 3 * p + 1);
        setWord(indices.pairs2, 2 * p, 3 * p + 2);
    }
    for (int w = 0; w < 48; ++w) {
        const int p = w / 3;
        const int c = w % 3;
        const int word = 8 * (p / 4) + p % 4;
        setWord(indices.order[w / 32], w % 32, c == 0 ? word : (c == 1 ? word + 4 : 32 + word));
    }
    return indices;
}

constexpr Twist16Indices kTwist16Indices = makeTwist16Indices();

// The registers of twistRow16AVX512.
struct Twist16Vectors
{
    __m512i pairIndex01;
    __m512i pairIndex2;
    __m512i orderFirst;
    __m512i orderSecond;
    __m512i offset01;
    __m512i offset2;
    __m512i high01[3];
    __m512i high2[3];
    __m512i low01[3];
    __m512i low2[3];
    __m512i kl[3];
    __m512i kh[3];
    __m512i maximum;
};

// The first n <= 32 words.
ZV_TARGET_AVX512 inline __mmask32 firstWords(int32_t n)
{
    return n >= 32 ? ~__mmask32{0} : (__mmask32{1} << std::max(n, 0)) - 1;
}

// Sixteen pixels from p on through the split kernel; kIsWhole: the step loads and stores whole registers inside the
// row, else only the 3 n samples of its first n pixels. kIsFullRange: the maximum is 65535.
template <bool kIsFullRange, bool kIsWhole>
ZV_TARGET_AVX512 __attribute__((always_inline)) inline void twistStep16(uint8_t* p, int32_t n, const Twist16Vectors& v)
{
    // The bytes of the even words of every lane.
    constexpr __mmask64 kLowWords = 0x3333333333333333ull;
    const __mmask32 firstHalf = kIsWhole ? ~__mmask32{0} : firstWords(3 * n);
    const __mmask32 secondHalf = kIsWhole ? ~__mmask32{0} : firstWords(3 * n - 32);
    const __m512i first = kIsWhole ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi16(firstHalf, p);
    const __m512i second = kIsWhole
                               ? _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64)))
                               : _mm512_maskz_loadu_epi16(secondHalf, p + 64);
    const __m512i c01 = _mm512_xor_si512(_mm512_permutex2var_epi8(first, v.pairIndex01, second), v.offset01);
    const __m512i c2 =
        _mm512_xor_si512(_mm512_maskz_permutex2var_epi8(kLowWords, first, v.pairIndex2, second), v.offset2);
    __m512i result[3];
    for (int i = 0; i < 3; ++i) {
        const __m512i a = _mm512_dpwssd_epi32(_mm512_dpwssd_epi32(v.kl[i], c01, v.low01[i]), c2, v.low2[i]);
        const __m512i b = _mm512_dpwssd_epi32(_mm512_madd_epi16(c01, v.high01[i]), c2, v.high2[i]);
        const __m512i sum =
            _mm512_add_epi32(v.kh[i], _mm512_srai_epi32(_mm512_add_epi32(b, _mm512_srai_epi32(a, 15)), 1));
        // The pack saturates below 0 and above 65535.
        result[i] = kIsFullRange ? sum : _mm512_min_epi32(sum, v.maximum);
    }
    const __m512i packed01 = _mm512_packus_epi32(result[0], result[1]);
    const __m512i packed2 = _mm512_packus_epi32(result[2], result[2]);
    const __m512i out0 = _mm512_permutex2var_epi8(packed01, v.orderFirst, packed2);
    const __m512i out1 = _mm512_permutex2var_epi8(packed01, v.orderSecond, packed2);
    if constexpr (kIsWhole) {
        _mm512_storeu_si512(p, out0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), _mm512_castsi512_si256(out1));
    } else {
        _mm512_mask_storeu_epi16(p, firstHalf, out0);
        _mm512_mask_storeu_epi16(p + 64, secondHalf, out1);
    }
}

// Packed 16-bit pixels of three samples through the split kernel, sixteen per step: the whole row, the step at its end
// masked, so that only its pixels are read and written (masked loads and stores cost more than whole ones).
template <bool kIsFullRange>
ZV_TARGET_AVX512 void twistRow16AVX512(uint8_t* pRow, int32_t width, const SplitKernel16& kernel)
{
    const Twist16Indices& indices = kTwist16Indices;
    Twist16Vectors v;
    v.pairIndex01 = _mm512_load_si512(indices.pairs01);
    v.pairIndex2 = _mm512_load_si512(indices.pairs2);
    v.orderFirst = _mm512_load_si512(indices.order[0]);
    v.orderSecond = _mm512_load_si512(indices.order[1]);
    // The samples less 32768, and the zero beside c2 as it is.
    v.offset01 = _mm512_set1_epi16(static_cast<int16_t>(0x8000));
    v.offset2 = _mm512_set1_epi32(0x8000);
    for (int i = 0; i < 3; ++i) {
        v.high01[i] = _mm512_set1_epi32(kernel.high01[i]);
        v.high2[i] = _mm512_set1_epi32(kernel.high2[i]);
        v.low01[i] = _mm512_set1_epi32(kernel.low01[i]);
        v.low2[i] = _mm512_set1_epi32(kernel.low2[i]);
        v.kl[i] = _mm512_set1_epi32(kernel.kl[i]);
        v.kh[i] = _mm512_set1_epi32(kernel.kh[i]);
    }
    v.maximum = _mm512_set1_epi32(kernel.maximum);
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        twistStep16<kIsFullRange, true>(pRow + static_cast<ptrdiff_t>(x) * 6, 16, v);
    }
    if (x < width) {
        twistStep16<kIsFullRange, false>(pRow + static_cast<ptrdiff_t>(x) * 6, width - x, v);
    }
}

#pragma GCC diagnostic pop

// The 16 bytes at pLow and those at pHigh as the two lanes of a register.
__attribute__((target("avx2"))) inline __m256i loadLanes(const uint8_t* pLow, const uint8_t* pHigh)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pLow))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(pHigh)), 1);
}

// The last bytes of a row in a buffer of a whole step, which a step may read and write beyond them; writeBack
// returns them to the row.
template <size_t kBytes> struct RowRest
{
    RowRest(uint8_t* pRowEnd, size_t count) : p(pRowEnd), size(count) { std::memcpy(bytes, p, size); }
    void writeBack() const { std::memcpy(p, bytes, size); }

    alignas(32) uint8_t bytes[kBytes] = {};
    uint8_t* p;
    size_t size;
};

// Bytes ahead of the kernels' steps that they ask the cache for: rows processed in place stream from memory faster
// with it than with the hardware's prefetching alone.
constexpr uintptr_t kPrefetchBytes = 3072;

inline void prefetchAhead(const uint8_t* p)
{
    // An address past the image is harmless to a prefetch, but not to pointer arithmetic.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + kPrefetchBytes), _MM_HINT_T0);
}

// twistRow16AVX512's arithmetic in 256-bit registers, Kl from the pair (c'2, 1), eight pixels a step, for processors
// without AVX-512: each lane takes four pixels (24 bytes) from two overlapping 16-byte loads. Every step reads and
// writes exactly the 48 bytes of its pixels; returns the pixels done.
template <bool kIsFullRange>
__attribute__((target("avx2"))) int32_t twistRow16SplitAVX2(uint8_t* pRow, int32_t width, const SplitKernel16& kernel)
{
    // Pixels 0 and 1 of a lane from its first load (bytes 0-15), pixels 2 and 3 from its second (bytes 8-23).
    const __m256i pairs01First =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 3, 6, 7, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i pairs01Second =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 4, 5, 6, 7, 10, 11, 12, 13));
    const __m256i pairs2First =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(4, 5, -1, -1, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i pairs2Second =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1, 14, 15, -1, -1));
    // From the packed results (channel 0 of a lane's pixels, then channel 1; channel 2) back to sample order.
    const __m256i firstA =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 8, 9, -1, -1, 2, 3, 10, 11, -1, -1, 4, 5, 12, 13));
    const __m256i firstB =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, -1, -1, 0, 1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1));
    const __m256i lastA =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, 6, 7, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i lastB =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(4, 5, -1, -1, -1, -1, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1));
    // The samples less 32768, and the 1 beside c'2.
    const __m256i offset01 = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
    const __m256i offset2 = _mm256_set1_epi32(0x18000);
    __m256i high01[3];
    __m256i high2[3];
    __m256i low01[3];
    __m256i low2[3];
    __m256i kh[3];
    for (int i = 0; i < 3; ++i) {
        high01[i] = _mm256_set1_epi32(kernel.high01[i]);
        high2[i] = _mm256_set1_epi32(kernel.high2[i]);
        low01[i] = _mm256_set1_epi32(kernel.low01[i]);
        low2[i] = _mm256_set1_epi32(kernel.low2[i]);
        kh[i] = _mm256_set1_epi32(kernel.kh[i]);
    }
    const __m256i maximum = _mm256_set1_epi32(kernel.maximum);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        uint8_t* const p = pRow + static_cast<ptrdiff_t>(x) * 6;
        prefetchAhead(p);
        const __m256i first = loadLanes(p, p + 24);
        const __m256i second = loadLanes(p + 8, p + 32);
        const __m256i c01 = _mm256_xor_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(first, pairs01First), _mm256_shuffle_epi8(second, pairs01Second)),
            offset01);
        const __m256i c2 = _mm256_xor_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(first, pairs2First), _mm256_shuffle_epi8(second, pairs2Second)),
            offset2);
        __m256i result[3];
        for (int i = 0; i < 3; ++i) {
            const __m256i a = _mm256_add_epi32(_mm256_madd_epi16(c01, low01[i]), _mm256_madd_epi16(c2, low2[i]));
            const __m256i b = _mm256_add_epi32(_mm256_madd_epi16(c01, high01[i]), _mm256_madd_epi16(c2, high2[i]));
            const __m256i sum =
                _mm256_add_epi32(kh[i], _mm256_srai_epi32(_mm256_add_epi32(b, _mm256_srai_epi32(a, 15)), 1));
            // The pack saturates below 0 and above 65535.
            result[i] = kIsFullRange ? sum : _mm256_min_epi32(sum, maximum);
        }
        const __m256i packed01 = _mm256_packus_epi32(result[0], result[1]);
        const __m256i packed2 = _mm256_packus_epi32(result[2], result[2]);
        const __m256i out16 =
            _mm256_or_si256(_mm256_shuffle_epi8(packed01, firstA), _mm256_shuffle_epi8(packed2, firstB));
        const __m256i out8 = _mm256_or_si256(_mm256_shuffle_epi8(packed01, lastA), _mm256_shuffle_epi8(packed2, lastB));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(out16));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_castsi256_si128(out8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 24), _mm256_extracti128_si256(out16, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 40), _mm256_extracti128_si256(out8, 1));
    }
    return x;
}

// The kernel of a matrix near the identity, for packed 8-bit pixels with the channels at memory positions 0, 1, 2:
// every coefficient q_ij = 65536 [i = j] + u_ij with u_ij in 16 bits, so that
// sum_i >> 16 = c_i + ((u_i0 c0 + u_i1 c1 + u_i2 c2 + B_i) >> 16), and the bias B_i = 65536 Bh_i + Bl_i with Bl_i in
// 16 bits. The sums of u and Bl come from multiply-adds of the pairs (c0, c1) and (1, c2); c_i + Bh_i joins the
// 16-bit high half of the sum for outputs 0 and 1, and the pair (1, c2) as one word, 65536 c2 + 1, plus 65536 Bh2 the
// sum of output 2 (whose Bl is 1 less). Where output 2's Bl still fits 16 bits with B2 = 65536 Bh2 + u22 Bh2 + Bl2 + 1,
// the pair is (1, c2 + Bh2) instead, one addition less: the other outputs' Bl take the u_i2 Bh2 it adds.
// Any other matrix of small integer parts k_ij = round(q_ij / 65536) takes the same form with q_ij = 65536 k_ij + u_ij:
// the 16-bit sums k_i0 c0 + k_i1 c1 + k_i2 c2 then take the place of c_i. Where each row of k has one term at most,
// k_i c = m_i c_t(i), they are 16-bit products of the samples; else they come from byte multiply-adds.
enum class IntegerPart
{
    // k is the identity.
    Unit,
    // Each row of k has one term at most.
    OneTermPerRow,
    General
};

// How a kernel of one term per row forms the terms: bits for t(0), t(1) other than 0, 1; m0, m1 other than 1, 1; t(2)
// other than 2; m2 other than 1. Each bit costs the kernel a shuffle or a multiplication.
constexpr unsigned kPickedTerms01 = 1;
constexpr unsigned kScaledTerms01 = 2;
constexpr unsigned kPickedTerm2 = 4;
constexpr unsigned kScaledTerm2 = 8;
constexpr unsigned kTermFormCount = 16;

struct NearIdentityKernel8
{
    // Per output: (u0, u1) and (Bl, u2), each as the two 16-bit halves of a word.
    int32_t pairs01[3];
    int32_t pairs2[3];
    // (Bh0, Bh1) as the two 16-bit halves of a word.
    int32_t high01;
    // What the pair (0, c2) is added to become (1, c2) or (1, c2 + Bh2), and 65536 Bh2 when the pair does not carry it.
    int32_t pairOffset;
    int32_t high2;
    bool isHigh2InPair;
    IntegerPart integerPart;
    // With one term per row: the bits of the term form, (m0, m1) and (0, m2) as the two 16-bit halves of a word, and
    // the terms' inputs t(i) (i where the row of k is 0).
    unsigned termForm;
    int32_t multipliers01;
    int32_t multiplier2;
    int termInputs[3];
    // For the byte multiply-adds of a general k: the bytes (k00, k01, k11, k10) and (k02, 0, k12, 0) for the bytes
    // (c0, c1, c1, c0) and (c2, 0, c2, 0) of a pixel, and (0, 0, k21, k20), (0, 0, k22, 0) for output 2.
    int32_t k01;
    int32_t k2;
    int32_t k01Of2;
    int32_t k2Of2;
};

// The four bytes as a word, the first lowest.
int32_t bytesOf(int64_t b0, int64_t b1, int64_t b2, int64_t b3)
{
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint8_t>(b0)) | static_cast<uint32_t>(static_cast<uint8_t>(b1)) << 8 |
        static_cast<uint32_t>(static_cast<uint8_t>(b2)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b3)) << 24);
}

// Whether the 8-bit kernel has small integer parts; fills kernel8 then, for a k other than the identity.
bool generalKernel8Of(const Kernel<int32_t>& kernel, NearIdentityKernel8& kernel8)
{
    int64_t k[3][3];
    int64_t u[3][3];
    int64_t high[3];
    // The least and the most that the sum of the terms j of row i reaches for samples 0 .. 255.
    const auto least = [](const int64_t(&row)[3], int first, int last) {
        int64_t sum = 0;
        for (int j = first; j <= last; ++j) {
            sum += 255 * std::min<int64_t>(row[j], 0);
        }
        return sum;
    };
    const auto most = [](const int64_t(&row)[3], int first, int last) {
        int64_t sum = 0;
        for (int j = first; j <= last; ++j) {
            sum += 255 * std::max<int64_t>(row[j], 0);
        }
        return sum;
    };
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int64_t q = kernel.q[i][j];
            k[i][j] = (q + 32768) >> 16;
            u[i][j] = q - 65536 * k[i][j];
            if (k[i][j] < INT8_MIN || k[i][j] > INT8_MAX) {
                return false;
            }
        }
        const int64_t bias = kernel.bias[i];
        high[i] = (bias + 32768) >> 16;
        const int64_t low = bias - 65536 * high[i];
        // Every k is a signed byte, the byte multiply-adds of (c0, c1) do not saturate, and the results, k_i c +
        // Bh_i plus the high half of u_i c + Bl_i, fit 16 bits; partial sums in the 16-bit lanes may wrap.
        const int64_t leastResult = least(k[i], 0, 2) + high[i] + ((least(u[i], 0, 2) + low) >> 16);
        const int64_t mostResult = most(k[i], 0, 2) + high[i] + ((most(u[i], 0, 2) + low) >> 16);
        if (least(k[i], 0, 1) < INT16_MIN || most(k[i], 0, 1) > INT16_MAX || least(k[i], 2, 2) < INT16_MIN ||
            most(k[i], 2, 2) > INT16_MAX || leastResult < INT16_MIN || mostResult > INT16_MAX) {
            return false;
        }
        kernel8.pairs01[i] = pairOf(u[i][0], u[i][1]);
        kernel8.pairs2[i] = pairOf(bias - 65536 * high[i], u[i][2]);
    }
    kernel8.high01 = pairOf(high[0], high[1]);
    kernel8.pairOffset = 1;
    kernel8.high2 = static_cast<int32_t>(static_cast<uint32_t>(high[2]) << 16);
    kernel8.isHigh2InPair = false;
    // 16-bit products of byte multipliers and samples are exact.
    kernel8.integerPart = IntegerPart::OneTermPerRow;
    int64_t m[3];
    for (int i = 0; i < 3; ++i) {
        kernel8.termInputs[i] = i;
        for (int j = 0; j < 3; ++j) {
            if (k[i][j] != 0) {
                if (k[i][kernel8.termInputs[i]] != 0 && kernel8.termInputs[i] != j) {
                    kernel8.integerPart = IntegerPart::General;
                }
                kernel8.termInputs[i] = j;
            }
        }
        m[i] = k[i][kernel8.termInputs[i]];
    }
    const int* const t = kernel8.termInputs;
    kernel8.termForm = (t[0] != 0 || t[1] != 1 ? kPickedTerms01 : 0) | (m[0] != 1 || m[1] != 1 ? kScaledTerms01 : 0) |
                       (t[2] != 2 ? kPickedTerm2 : 0) | (m[2] != 1 ? kScaledTerm2 : 0);
    kernel8.multipliers01 = pairOf(m[0], m[1]);
    kernel8.multiplier2 = pairOf(0, m[2]);
    kernel8.k01 = bytesOf(k[0][0], k[0][1], k[1][1], k[1][0]);
    kernel8.k2 = bytesOf(k[0][2], 0, k[1][2], 0);
    kernel8.k01Of2 = bytesOf(0, 0, k[2][1], k[2][0]);
    kernel8.k2Of2 = bytesOf(0, 0, k[2][2], 0);
    return true;
}

// A bias of at most this magnitude, in units of 65536, keeps c_i + Bh_i and the results before the clamp in 16 bits.
constexpr int64_t kMostNearIdentityHigh = 16384;

// The part u of coefficient q whose integer part is 1 (isUnit) or 0, or false when it does not fit 16 bits.
bool nearIdentityPart(int64_t q, bool isUnit, int64_t& u)
{
    u = q - (isUnit ? 65536 : 0);
    return u >= INT16_MIN && u <= INT16_MAX;
}

// Whether the 8-bit kernel is near the identity; fills near then.
bool nearIdentityKernel8Of(const Kernel<int32_t>& kernel, NearIdentityKernel8& near)
{
    int64_t u[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (!nearIdentityPart(kernel.q[i][j], i == j, u[i][j])) {
                return false;
            }
        }
    }
    // q22 is at least 32768: the floor of the quotient leaves a remainder from -32768 up.
    const int64_t q22 = kernel.q[2][2];
    const int64_t bias2 = int64_t{kernel.bias[2]} - 1;
    int64_t high2 = bias2 + 32768 >= 0 ? (bias2 + 32768) / q22 : -((q22 - 1 - (bias2 + 32768)) / q22);
    near.isHigh2InPair = bias2 - q22 * high2 <= INT16_MAX;
    if (!near.isHigh2InPair) {
        high2 = (bias2 + 32768) >> 16;
    }
    const int64_t pairHigh2 = near.isHigh2InPair ? high2 : 0;
    int64_t high[2];
    for (int i = 0; i < 2; ++i) {
        const int64_t bias = int64_t{kernel.bias[i]} - u[i][2] * pairHigh2;
        high[i] = (bias + 32768) >> 16;
        if (std::abs(high[i]) > kMostNearIdentityHigh) {
            return false;
        }
        near.pairs01[i] = pairOf(u[i][0], u[i][1]);
        near.pairs2[i] = pairOf(bias - 65536 * high[i], u[i][2]);
    }
    if (std::abs(high2) > kMostNearIdentityHigh) {
        return false;
    }
    near.pairs01[2] = pairOf(u[2][0], u[2][1]);
    near.pairs2[2] = pairOf(bias2 - (near.isHigh2InPair ? q22 : 65536) * high2, u[2][2]);
    near.high01 = pairOf(high[0], high[1]);
    near.pairOffset = static_cast<int32_t>(1 + static_cast<uint32_t>(pairHigh2) * 65536);
    near.high2 = static_cast<int32_t>(static_cast<uint32_t>(high2 - pairHigh2) * 65536);
    near.integerPart = IntegerPart::Unit;
    return true;
}

// The registers of twistRow8NearIdentityAVX2.
struct NearIdentity8Vectors
{
    __m256i pairs01[3];
    __m256i pairs2[3];
    __m256i high01;
    __m256i high2;
    __m256i pairOffset;
    __m256i order;
    __m256i pick01;
    __m256i pick2;
    __m256i k01;
    __m256i k2;
    __m256i k01Of2;
    __m256i k2Of2;
    __m256i lowBytes;
    __m256i pickTerms01;
    __m256i pickTerm2;
    __m256i multipliers01;
    __m256i multiplier2;
};

// The sixteen pixels at p as two registers of eight, the four pixels of lane 0 from its byte 4 on and those of lane 1
// from its byte 0 on; reads the 4 bytes before and the 4 bytes after the pixels as well.
ZV_TARGET_AVX2 inline void loadNearIdentity8Wide(const uint8_t* p, __m256i& first, __m256i& second)
{
    first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 4));
    second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 20));
}

// loadNearIdentity8Wide reading only the 48 bytes of the pixels.
ZV_TARGET_AVX2 inline void loadNearIdentity8Exact(const uint8_t* p, __m256i& first, __m256i& second)
{
    first = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_slli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 4)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
    second = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 20))),
                                     _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), 4), 1);
}

// Eight pixels as loaded through the kernel: in each lane the 12 bytes of its four pixels, then 4 bytes of no meaning.
// For a general k v.pick01 gives each pixel's bytes (c0, c1, c1, c0).
template <bool kIsHigh2InPair, IntegerPart kPart, unsigned kTermForm>
ZV_TARGET_AVX2 __attribute__((always_inline)) inline __m256i twistGroup8NearIdentity(__m256i pixels,
                                                                                     const NearIdentity8Vectors& v)
{
    const __m256i picked01 = _mm256_shuffle_epi8(pixels, v.pick01);
    const __m256i c01 = kPart == IntegerPart::General ? _mm256_and_si256(picked01, v.lowBytes) : picked01;
    const __m256i picked2 = _mm256_shuffle_epi8(pixels, v.pick2);
    const __m256i c21 = _mm256_add_epi32(picked2, v.pairOffset);
    const __m256i sum0 = _mm256_add_epi32(_mm256_madd_epi16(c01, v.pairs01[0]), _mm256_madd_epi16(c21, v.pairs2[0]));
    const __m256i sum1 = _mm256_add_epi32(_mm256_madd_epi16(c01, v.pairs01[1]), _mm256_madd_epi16(c21, v.pairs2[1]));
    __m256i sum2 = _mm256_add_epi32(_mm256_madd_epi16(c01, v.pairs01[2]), _mm256_madd_epi16(c21, v.pairs2[2]));
    // k_i0 c0 + k_i1 c1 + k_i2 c2 of outputs 0 and 1 as 16-bit halves, or of output 2 as the high half.
    __m256i k01 = c01;
    if constexpr (kPart == IntegerPart::Unit) {
        sum2 = _mm256_add_epi32(sum2, kIsHigh2InPair ? c21 : _mm256_add_epi32(c21, v.high2));
    } else if constexpr (kPart == IntegerPart::OneTermPerRow) {
        // (c_t(0), c_t(1)) and (0, c_t(2)) as 16-bit halves.
        const __m256i terms01 = kTermForm & kPickedTerms01 ? _mm256_shuffle_epi8(pixels, v.pickTerms01) : c01;
        const __m256i term2 = kTermForm & kPickedTerm2 ? _mm256_shuffle_epi8(pixels, v.pickTerm2) : picked2;
        k01 = kTermForm & kScaledTerms01 ? _mm256_mullo_epi16(terms01, v.multipliers01) : terms01;
        const __m256i product2 = kTermForm & kScaledTerm2 ? _mm256_mullo_epi16(term2, v.multiplier2) : term2;
        sum2 = _mm256_add_epi32(sum2, _mm256_add_epi32(product2, v.high2));
    } else {
        const __m256i c22 = _mm256_or_si256(picked2, _mm256_srli_epi32(picked2, 16));
        k01 = _mm256_add_epi16(_mm256_maddubs_epi16(picked01, v.k01), _mm256_maddubs_epi16(c22, v.k2));
        const __m256i k2 =
            _mm256_add_epi16(_mm256_maddubs_epi16(picked01, v.k01Of2), _mm256_maddubs_epi16(c22, v.k2Of2));
        sum2 = _mm256_add_epi32(sum2, _mm256_add_epi32(k2, v.high2));
    }
    // The high halves of sum0 and sum1 side by side, plus k_i c + Bh_i: the results of outputs 0 and 1 in 16 bits.
    const __m256i high01 = _mm256_blend_epi16(_mm256_srli_epi32(sum0, 16), sum1, 0xAA);
    const __m256i result01 = _mm256_add_epi16(high01, _mm256_add_epi16(k01, v.high01));
    // Saturation clamps to 0 .. 255; the low halves of sum2 give bytes the order drops.
    return _mm256_shuffle_epi8(_mm256_packus_epi16(result01, sum2), v.order);
}

// The sixteen pixels at p written exactly over their 48 bytes.
ZV_TARGET_AVX2 inline void storeNearIdentity8Exact(uint8_t* p, __m256i first, __m256i second)
{
    const __m256i low = _mm256_permutevar8x32_epi32(first, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0));
    const __m256i high = _mm256_permutevar8x32_epi32(second, _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_blend_epi32(low, high, 0xC0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), _mm256_castsi256_si128(high));
}

// The sixteen pixels at p written in four 16-byte stores, the last one 4 bytes beyond them.
ZV_TARGET_AVX2 inline void storeNearIdentity8Over(uint8_t* p, __m256i first, __m256i second)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), _mm256_extracti128_si256(first, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 24), _mm256_castsi256_si128(second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 36), _mm256_extracti128_si256(second, 1));
}

// A row of packed 8-bit pixels of three bytes, in place, sixteen per step. The samples of a step are loaded before
// the step ahead of it stores, whose last 4 bytes reach into them; they are rewritten by the step itself. Only the
// row's bytes are read and written; the pixels after the last whole step go through a copy.
template <bool kIsHigh2InPair, IntegerPart kPart, unsigned kTermForm = 0>
ZV_TARGET_AVX2 void twistRow8NearIdentityAVX2(uint8_t* pRow, int32_t width, const NearIdentityKernel8& kernel)
{
    NearIdentity8Vectors v;
    for (int i = 0; i < 3; ++i) {
        v.pairs01[i] = _mm256_set1_epi32(kernel.pairs01[i]);
        v.pairs2[i] = _mm256_set1_epi32(kernel.pairs2[i]);
    }
    v.high01 = _mm256_set1_epi32(kernel.high01);
    v.high2 = _mm256_set1_epi32(kernel.high2);
    v.pairOffset = _mm256_set1_epi32(kernel.pairOffset);
    v.order = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 9, 2, 3, 11, 4, 5, 13, 6, 7, 15, -1, -1, -1, -1));
    // Pixel p of a lane from byte 4 + 3 p (lane 0) or 3 p (lane 1): (c0, c1) as 16-bit halves or, for the byte
    // multiply-adds, the bytes (c0, c1, c1, c0); and (0, c2) as 16-bit halves.
    v.pick01 = kPart != IntegerPart::General
                   ? _mm256_setr_epi8(4, -1, 5, -1, 7, -1, 8, -1, 10, -1, 11, -1, 13, -1, 14, -1, 0, -1, 1, -1, 3, -1,
                                      4, -1, 6, -1, 7, -1, 9, -1, 10, -1)
                   : _mm256_setr_epi8(4, 5, 5, 4, 7, 8, 8, 7, 10, 11, 11, 10, 13, 14, 14, 13, 0, 1, 1, 0, 3, 4, 4, 3, 6,
                                      7, 7, 6, 9, 10, 10, 9);
    v.k01 = _mm256_set1_epi32(kernel.k01);
    v.k2 = _mm256_set1_epi32(kernel.k2);
    v.k01Of2 = _mm256_set1_epi32(kernel.k01Of2);
    v.k2Of2 = _mm256_set1_epi32(kernel.k2Of2);
    v.lowBytes = _mm256_set1_epi16(0xFF);
    if constexpr (kPart == IntegerPart::OneTermPerRow) {
        // The inputs of the terms as v.pick01 and v.pick2 place c0, c1 and c2.
        alignas(32) int8_t pickTerms01[32];
        alignas(32) int8_t pickTerm2[32];
        for (int p = 0; p < 8; ++p) {
            const int first = p < 4 ? 4 + 3 * p : 3 * (p - 4);
            int8_t* const pTerms01 = pickTerms01 + 4 * p;
            int8_t* const pTerm2 = pickTerm2 + 4 * p;
            pTerms01[0] = static_cast<int8_t>(first + kernel.termInputs[0]);
            pTerms01[2] = static_cast<int8_t>(first + kernel.termInputs[1]);
            pTerm2[2] = static_cast<int8_t>(first + kernel.termInputs[2]);
            pTerms01[1] = pTerms01[3] = pTerm2[0] = pTerm2[1] = pTerm2[3] = -1;
        }
        v.pickTerms01 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pickTerms01));
        v.pickTerm2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pickTerm2));
        v.multipliers01 = _mm256_set1_epi32(kernel.multipliers01);
        v.multiplier2 = _mm256_set1_epi32(kernel.multiplier2);
    }
    v.pick2 = _mm256_setr_epi8(-1, -1, 6, -1, -1, -1, 9, -1, -1, -1, 12, -1, -1, -1, 15, -1, -1, -1, 2, -1, -1, -1, 5,
                               -1, -1, -1, 8, -1, -1, -1, 11, -1);
    constexpr int32_t kStep = 16;
    int32_t x = 0;
    if (width >= kStep) {
        __m256i first;
        __m256i second;
        loadNearIdentity8Exact(pRow, first, second);
        // While the next step's wide loads stay inside the row: 2 more pixels after it.
#pragma GCC unroll 2
        for (; x + 2 * kStep + 2 <= width; x += kStep) {
            uint8_t* const p = pRow + static_cast<ptrdiff_t>(x) * 3;
            prefetchAhead(p);
            __m256i nextFirst;
            __m256i nextSecond;
            loadNearIdentity8Wide(p + 3 * kStep, nextFirst, nextSecond);
            storeNearIdentity8Over(p, twistGroup8NearIdentity<kIsHigh2InPair, kPart, kTermForm>(first, v),
                                   twistGroup8NearIdentity<kIsHigh2InPair, kPart, kTermForm>(second, v));
            first = nextFirst;
            second = nextSecond;
        }
        if (x + 2 * kStep <= width) {
            uint8_t* const p = pRow + static_cast<ptrdiff_t>(x) * 3;
            __m256i nextFirst;
            __m256i nextSecond;
            loadNearIdentity8Exact(p + 3 * kStep, nextFirst, nextSecond);
            storeNearIdentity8Over(p, twistGroup8NearIdentity<kIsHigh2InPair, kPart, kTermForm>(first, v),
                                   twistGroup8NearIdentity<kIsHigh2InPair, kPart, kTermForm>(second, v));
            first = nextFirst;
            second = nextSecond;
            x += kStep;
        }
        storeNearIdentity8Exact(pRow + static_cast<ptrdiff_t>(x) * 3,
                                twistGroup8NearIdentity<kIsHigh2InPair, kPart, kTermForm>(first, v),
                                twistGroup8NearIdentity<kIsHigh2InPair, kPart, kTermForm>(second, v));
        x += kStep;
    }
    if (x < width) {
        RowRest<3 * kStep> rest(pRow + static_cast<ptrdiff_t>(x) * 3, static_cast<size_t>(width - x) * 3);
        __m256i first;
        __m256i second;
        loadNearIdentity8Exact(rest.bytes, first, second);
        storeNearIdentity8Exact(rest.bytes, twistGroup8NearIdentity<kIsHigh2InPair, kPart, kTermForm>(first, v),
                                twistGroup8NearIdentity<kIsHigh2InPair, kPart, kTermForm>(second, v));
        rest.writeBack();
    }
}

using NearIdentityRow8 = void (*)(uint8_t* pRow, int32_t width, const NearIdentityKernel8& kernel);

template <unsigned... kTermForms>
constexpr std::array<NearIdentityRow8, sizeof...(kTermForms)>
oneTermRows8(std::integer_sequence<unsigned, kTermForms...> /*forms*/)
{
    return {twistRow8NearIdentityAVX2<false, IntegerPart::OneTermPerRow, kTermForms>...};
}

NearIdentityRow8 nearIdentityRow8(const NearIdentityKernel8& kernel)
{
    static constexpr std::array<NearIdentityRow8, kTermFormCount> kOneTermRows =
        oneTermRows8(std::make_integer_sequence<unsigned, kTermFormCount>{});
    switch (kernel.integerPart) {
    case IntegerPart::Unit:
        return kernel.isHigh2InPair ? twistRow8NearIdentityAVX2<true, IntegerPart::Unit>
                                    : twistRow8NearIdentityAVX2<false, IntegerPart::Unit>;
    case IntegerPart::OneTermPerRow:
        return kOneTermRows[kernel.termForm];
    case IntegerPart::General:
        break;
    }
    return twistRow8NearIdentityAVX2<false, IntegerPart::General>;
}

// The 2-byte kernel of a matrix near the identity, for packed pixels of three samples: with q_ij = 65536 [i = j] + u_ij
// (u_ij in 16 bits) and the samples less 32768, c' = c - 32768, sum_i >> 16 = c_i + R_i for
// R_i = (u_i0 c'0 + u_i1 c'1 + u_i2 c'2 + B'_i) >> 16, B'_i = B_i + 32768 (u_i0 + u_i1 + u_i2) = 65536 Bh_i + Bl_i
// (Bl_i in 16 bits). The sums of u and Bl come from multiply-adds of the pairs (c'0, c'1) and (1, c'2), exact in 32
// bits for the matrices this accepts; R_i + Bh_i, the high half of the sum for outputs 0 and 1, and the high half of
// the sum plus 65536 Bh2 for output 2, meet c'_i in 16-bit additions that saturate exactly at the results 0 and
// 65535. A row whose integer part is a single 1 at another input t(i), q_ij = 65536 [j = t(i)] + u_ij, takes c'_t(i)
// instead; t(0) and t(1) are 0 or 1.
struct NearIdentityKernel16
{
    // Per output: (u0, u1) and (Bl, u2), each as the two 16-bit halves of a word.
    int32_t pairs01[3];
    int32_t pairs2[3];
    // (Bh0, Bh1) as the two 16-bit halves of a word, and 65536 Bh2.
    int32_t high01;
    int32_t high2;
    uint16_t maximum;
    // The inputs t(i), and whether (t(0), t(1)) is not (0, 1) and t(2) not 2.
    int unitInputs[3];
    bool isTerms01Picked;
    bool isTerm2Picked;
};

// The input of row i whose coefficient has the integer part 1 while the others have 0, i first, or -1.
template <typename TAcc> int unitInputOf(const Kernel<TAcc>& kernel, int i)
{
    for (const int t : {i, (i + 1) % 3, (i + 2) % 3}) {
        bool isFit = true;
        for (int j = 0; j < 3; ++j) {
            int64_t u = 0;
            isFit = isFit && nearIdentityPart(static_cast<int64_t>(kernel.q[i][j]), j == t, u);
        }
        if (isFit) {
            return t;
        }
    }
    return -1;
}

// Whether the 2-byte kernel is near the identity; fills near then.
template <typename TAcc> bool nearIdentityKernel16Of(const Kernel<TAcc>& kernel, NearIdentityKernel16& near)
{
    int64_t high[3];
    int t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = unitInputOf(kernel, i);
        if (t[i] < 0 || (i < 2 && t[i] > 1)) {
            return false;
        }
        int64_t u[3];
        int64_t uSum = 0;
        int64_t uMagnitude = 0;
        for (int j = 0; j < 3; ++j) {
            nearIdentityPart(static_cast<int64_t>(kernel.q[i][j]), j == t[i], u[j]);
            uSum += u[j];
            uMagnitude += std::abs(u[j]);
        }
        const int64_t bias = static_cast<int64_t>(kernel.bias[i]) + 32768 * uSum;
        high[i] = (bias + 32768) >> 16;
        // Every partial sum of the 32-bit lanes, and R_i + Bh_i, stays inside its type.
        const int64_t highMagnitude = std::abs(high[i]);
        const int64_t sumBound = 32768 * uMagnitude + 32768 + (i == 2 ? 65536 * highMagnitude : 0);
        if (sumBound > INT32_MAX || (sumBound >> 16) + 1 + highMagnitude > INT16_MAX) {
            return false;
        }
        near.pairs01[i] = pairOf(u[0], u[1]);
        near.pairs2[i] = pairOf(bias - 65536 * high[i], u[2]);
    }
    near.high01 = pairOf(high[0], high[1]);
    near.high2 = static_cast<int32_t>(static_cast<uint32_t>(high[2]) << 16);
    near.maximum = static_cast<uint16_t>(kernel.maximum);
    for (int i = 0; i < 3; ++i) {
        near.unitInputs[i] = t[i];
    }
    near.isTerms01Picked = t[0] != 0 || t[1] != 1;
    near.isTerm2Picked = t[2] != 2;
    return true;
}

// The registers of twistRow16NearIdentityAVX2.
struct NearIdentity16Vectors
{
    __m256i pairs01First;
    __m256i pairs01Second;
    __m256i pairs2First;
    __m256i pairs2Second;
    __m256i offset01;
    __m256i offset2;
    __m256i flip;
    __m256i squeeze;
    __m256i pairs01[3];
    __m256i pairs2[3];
    __m256i high01;
    __m256i high2;
    __m256i maximum;
    __m256i pickTerms01;
    __m256i pickTerm2;
};

// Eight pixels from the lanes first (bytes 0-15 of each four pixels) and second (bytes 8-23) through the kernel: in
// each lane of low the 12 bytes of the first two of its four pixels, of high those of the last two.
template <bool kIsFullRange, bool kIsTerms01Picked, bool kIsTerm2Picked>
ZV_TARGET_AVX2 __attribute__((always_inline)) inline void
twistGroup16NearIdentity(__m256i first, __m256i second, const NearIdentity16Vectors& v, __m256i& low, __m256i& high)
{
    const __m256i c01 = _mm256_xor_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(first, v.pairs01First), _mm256_shuffle_epi8(second, v.pairs01Second)),
        v.offset01);
    const __m256i c21 = _mm256_xor_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(first, v.pairs2First), _mm256_shuffle_epi8(second, v.pairs2Second)),
        v.offset2);
    const __m256i sum0 = _mm256_add_epi32(_mm256_madd_epi16(c01, v.pairs01[0]), _mm256_madd_epi16(c21, v.pairs2[0]));
    const __m256i sum1 = _mm256_add_epi32(_mm256_madd_epi16(c01, v.pairs01[1]), _mm256_madd_epi16(c21, v.pairs2[1]));
    const __m256i sum2 = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(c01, v.pairs01[2]), _mm256_madd_epi16(c21, v.pairs2[2])), v.high2);
    const __m256i high01 = _mm256_add_epi16(_mm256_blend_epi16(_mm256_srli_epi32(sum0, 16), sum1, 0xAA), v.high01);
    const __m256i terms01 = kIsTerms01Picked ? _mm256_shuffle_epi8(c01, v.pickTerms01) : c01;
    const __m256i term2 = kIsTerm2Picked ? _mm256_shuffle_epi8(c01, v.pickTerm2) : c21;
    // The results less 32768, saturated; the low halves of result2 have no meaning.
    __m256i result01 = _mm256_xor_si256(_mm256_adds_epi16(high01, terms01), v.flip);
    __m256i result2 = _mm256_xor_si256(_mm256_adds_epi16(sum2, term2), v.flip);
    if constexpr (!kIsFullRange) {
        result01 = _mm256_min_epu16(result01, v.maximum);
        result2 = _mm256_min_epu16(result2, v.maximum);
    }
    low = _mm256_shuffle_epi8(_mm256_unpacklo_epi32(result01, result2), v.squeeze);
    high = _mm256_shuffle_epi8(_mm256_unpackhi_epi32(result01, result2), v.squeeze);
}

// The eight pixels at p, from twistGroup16NearIdentity's low and high, written exactly over their 48 bytes.
ZV_TARGET_AVX2 inline void storeGroup16Exact(uint8_t* p, __m256i low, __m256i high)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), _mm256_castsi256_si128(high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 24), _mm256_extracti128_si256(low, 1));
    const __m128i last = _mm256_extracti128_si256(high, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 36), last);
    storeSample(p + 44, static_cast<uint32_t>(_mm_extract_epi32(last, 2)));
}

// A row of packed 2-byte pixels of three samples, in place, eight per step; kIsFullRange: the maximum is 65535. The
// samples of a step are loaded before the step ahead of it stores, whose last 4 bytes reach into them; they are
// rewritten by the step itself. Only the row's bytes are read and written; the pixels after the last whole step go
// through a copy.
template <bool kIsFullRange, bool kIsTerms01Picked, bool kIsTerm2Picked>
ZV_TARGET_AVX2 void twistRow16NearIdentityAVX2(uint8_t* pRow, int32_t width, const NearIdentityKernel16& kernel)
{
    NearIdentity16Vectors v;
    // Pixels 0 and 1 of a lane from its first load (bytes 0-15), pixels 2 and 3 from its second (bytes 8-23); c2 into
    // the high half of its pair.
    v.pairs01First = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 3, 6, 7, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1));
    v.pairs01Second =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 4, 5, 6, 7, 10, 11, 12, 13));
    v.pairs2First =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, 4, 5, -1, -1, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1));
    v.pairs2Second =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1, 14, 15));
    // The samples less 32768 and the 1 beside c'2.
    v.offset01 = _mm256_set1_epi32(static_cast<int32_t>(0x80008000u));
    v.offset2 = _mm256_set1_epi32(static_cast<int32_t>(0x80000001u));
    v.flip = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
    // Two pixels' (r0, r1) and (-, r2) as their 12 bytes.
    v.squeeze = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 14, 15, -1, -1, -1, -1));
    for (int i = 0; i < 3; ++i) {
        v.pairs01[i] = _mm256_set1_epi32(kernel.pairs01[i]);
        v.pairs2[i] = _mm256_set1_epi32(kernel.pairs2[i]);
    }
    v.high01 = _mm256_set1_epi32(kernel.high01);
    v.high2 = _mm256_set1_epi32(kernel.high2);
    v.maximum = _mm256_set1_epi16(static_cast<int16_t>(kernel.maximum));
    if constexpr (kIsTerms01Picked || kIsTerm2Picked) {
        // From the words (c'0, c'1): (c'_t(0), c'_t(1)), and c'_t(2) as the high half.
        alignas(32) int8_t pickTerms01[32];
        alignas(32) int8_t pickTerm2[32];
        for (int word = 0; word < 8; ++word) {
            const int first = 4 * (word % 4);
            const int* const t = kernel.unitInputs;
            int8_t* const pTerms01 = pickTerms01 + 4 * word;
            int8_t* const pTerm2 = pickTerm2 + 4 * word;
            for (int byte = 0; byte < 2; ++byte) {
                pTerms01[byte] = static_cast<int8_t>(first + 2 * t[0] + byte);
                pTerms01[2 + byte] = static_cast<int8_t>(first + 2 * t[1] + byte);
                pTerm2[byte] = -1;
                pTerm2[2 + byte] = static_cast<int8_t>(first + 2 * t[2] + byte);
            }
        }
        v.pickTerms01 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pickTerms01));
        v.pickTerm2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pickTerm2));
    }
    constexpr int32_t kStep = 8;
    int32_t x = 0;
    if (width >= kStep) {
        __m256i first = loadLanes(pRow, pRow + 24);
        __m256i second = loadLanes(pRow + 8, pRow + 32);
        __m256i low;
        __m256i high;
        for (; x + 2 * kStep <= width; x += kStep) {
            uint8_t* const p = pRow + static_cast<ptrdiff_t>(x) * 6;
            prefetchAhead(p);
            const __m256i nextFirst = loadLanes(p + 48, p + 72);
            const __m256i nextSecond = loadLanes(p + 56, p + 80);
            twistGroup16NearIdentity<kIsFullRange, kIsTerms01Picked, kIsTerm2Picked>(first, second, v, low, high);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(low));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), _mm256_castsi256_si128(high));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 24), _mm256_extracti128_si256(low, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 36), _mm256_extracti128_si256(high, 1));
            first = nextFirst;
            second = nextSecond;
        }
        twistGroup16NearIdentity<kIsFullRange, kIsTerms01Picked, kIsTerm2Picked>(first, second, v, low, high);
        storeGroup16Exact(pRow + static_cast<ptrdiff_t>(x) * 6, low, high);
        x += kStep;
    }
    if (x < width) {
        RowRest<6 * kStep> rest(pRow + static_cast<ptrdiff_t>(x) * 6, static_cast<size_t>(width - x) * 6);
        __m256i low;
        __m256i high;
        twistGroup16NearIdentity<kIsFullRange, kIsTerms01Picked, kIsTerm2Picked>(
            loadLanes(rest.bytes, rest.bytes + 24), loadLanes(rest.bytes + 8, rest.bytes + 32), v, low, high);
        storeGroup16Exact(rest.bytes, low, high);
        rest.writeBack();
    }
}

using NearIdentityRow16 = void (*)(uint8_t* pRow, int32_t width, const NearIdentityKernel16& kernel);

NearIdentityRow16 nearIdentityRow16(const NearIdentityKernel16& kernel)
{
    static constexpr NearIdentityRow16 kRows[2][2][2] = {
        {{twistRow16NearIdentityAVX2<false, false, false>, twistRow16NearIdentityAVX2<false, false, true>},
         {twistRow16NearIdentityAVX2<false, true, false>, twistRow16NearIdentityAVX2<false, true, true>}},
        {{twistRow16NearIdentityAVX2<true, false, false>, twistRow16NearIdentityAVX2<true, false, true>},
         {twistRow16NearIdentityAVX2<true, true, false>, twistRow16NearIdentityAVX2<true, true, true>}}};
    return kRows[kernel.maximum == 0xFFFF][kernel.isTerms01Picked][kernel.isTerm2Picked];
}

// Rows of packed 16-bit pixels through twistRow16SplitAVX2, the rest of each row through the double kernel.
template <bool kIsFullRange>
void twistRows16SplitAVX2(const Image& image, const Kernel<double>& kernel, const SplitKernel16& split,
                          int32_t firstRow, int32_t rowCount)
{
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y) {
        uint8_t* const pRow = image.pChannel[0] + y * image.pitch[0];
        const int32_t done = twistRow16SplitAVX2<kIsFullRange>(pRow, image.width, split);
        uint8_t* const pRest = pRow + static_cast<ptrdiff_t>(done) * 6;
        for (int32_t x = done + twistRow16AVX2(pRest, image.width - done, kernel); x < image.width; ++x) {
            uint8_t* const pPixel = pRow + static_cast<ptrdiff_t>(x) * 6;
            twistPixelAt(pPixel, pPixel + 2, pPixel + 4, kernel);
        }
    }
}

// Rows of packed 8-bit pixels (channels at positions 0, 1, 2) through the split kernel, the rest of each row
// through the plain one.
template <typename TPlacement>
__attribute__((target("avx2"))) void twistRows8Split(const Image& image, const Kernel<int32_t>& kernel,
                                                     const SplitKernel& split, int32_t firstRow, int32_t rowCount)
{
    if (GetKernelLevel() == KernelLevel::AVX512) {
        for (int32_t y = firstRow; y < firstRow + rowCount; ++y) {
            twistRow8AVX512<TPlacement::stride>(image.pChannel[0] + y * image.pitch[0], image.width, split);
        }
        return;
    }
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y) {
        uint8_t* const pRow = image.pChannel[0] + y * image.pitch[0];
        for (int32_t x = twistRow8AVX2<TPlacement::stride>(pRow, image.width, split); x < image.width; ++x) {
            uint8_t* const pPixel = pRow + static_cast<ptrdiff_t>(x) * TPlacement::stride;
            twistPixel(pPixel[0], pPixel[1], pPixel[2], kernel);
        }
    }
}

void twistRows16Double(const Image& image, const Kernel<double>& kernel, int32_t firstRow, int32_t rowCount)
{
    for (int32_t y = firstRow; y < firstRow + rowCount; ++y) {
        uint8_t* const pRow = image.pChannel[0] + y * image.pitch[0];
        for (int32_t x = twistRow16AVX2(pRow, image.width, kernel); x < image.width; ++x) {
            uint8_t* const pPixel = pRow + static_cast<ptrdiff_t>(x) * 6;
            twistPixelAt(pPixel, pPixel + 2, pPixel + 4, kernel);
        }
    }
}
#endif

template <typename TPlacement, typename TAcc>
void twistImage(const Image& image, const Kernel<TAcc>& kernel, int32_t height)
{
    const ParallelChunking plan = ComputeParallelChunking(GetOpenMPProcessorCount(), image.width, height);
    const auto forEachPart = [&plan](const auto& rows) { ForEachPlanPart(plan, rows); };
#if defined(__x86_64__)
    if (GetKernelLevel() != KernelLevel::Portable) {
        using TSample = typename TPlacement::Sample;
        constexpr bool isPackedInOrder = !TPlacement::isPlanar && TPlacement::b == 0 && TPlacement::g == 1;
        if constexpr (isPackedInOrder && std::is_same_v<TSample, uint8_t> && std::is_same_v<TAcc, int32_t>) {
            if constexpr (TPlacement::stride == 3) {
                NearIdentityKernel8 near{};
                if (GetKernelLevel() == KernelLevel::AVX2 &&
                    (nearIdentityKernel8Of(kernel, near) || generalKernel8Of(kernel, near))) {
                    const auto row = nearIdentityRow8(near);
                    forEachPart([&](int32_t first, int32_t count) {
                        for (int32_t y = first; y < first + count; ++y) {
                            row(image.pChannel[0] + y * image.pitch[0], image.width, near);
                        }
                    });
                    return;
                }
            }
            SplitKernel split{};
            if (splitKernelOf(kernel, split)) {
                forEachPart([&](int32_t first, int32_t count) {
                    twistRows8Split<TPlacement>(image, kernel, split, first, count);
                });
                return;
            }
        }
        if constexpr (isPackedInOrder && std::is_same_v<TSample, uint16_t>) {
            SplitKernel16 split{};
            if (GetKernelLevel() == KernelLevel::AVX512 && splitKernel16Of(kernel, split)) {
                const auto row = split.maximum == 0xFFFF ? twistRow16AVX512<true> : twistRow16AVX512<false>;
                forEachPart([&](int32_t first, int32_t count) {
                    for (int32_t y = first; y < first + count; ++y) {
                        row(image.pChannel[0] + y * image.pitch[0], image.width, split);
                    }
                });
                return;
            }
            NearIdentityKernel16 near{};
            if (GetKernelLevel() == KernelLevel::AVX2 && nearIdentityKernel16Of(kernel, near)) {
                const auto row = nearIdentityRow16(near);
                forEachPart([&](int32_t first, int32_t count) {
                    for (int32_t y = first; y < first + count; ++y) {
                        row(image.pChannel[0] + y * image.pitch[0], image.width, near);
                    }
                });
                return;
            }
        }
        if constexpr (isPackedInOrder && std::is_same_v<TSample, uint16_t> && std::is_same_v<TAcc, double>) {
            SplitKernel16 split{};
            if (splitKernel16Of(kernel, split)) {
                const auto rows = split.maximum == 0xFFFF ? twistRows16SplitAVX2<true> : twistRows16SplitAVX2<false>;
                forEachPart([&](int32_t first, int32_t count) { rows(image, kernel, split, first, count); });
                return;
            }
            forEachPart([&](int32_t first, int32_t count) { twistRows16Double(image, kernel, first, count); });
            return;
        }
        forEachPart(
            [&](int32_t first, int32_t count) { twistRowsAVX2<TPlacement, TAcc>(image, kernel, first, count); });
        return;
    }
#endif
    forEachPart([&](int32_t first, int32_t count) { twistRows<TPlacement, TAcc>(image, kernel, first, count); });
}

// The fixed-point matrix for a channel bit depth: q = round(m * 2^16), p = round(o * 2^(depth - 8) * 2^16).
struct FixedPoint
{
    int64_t q[3][3];
    int64_t bias[3];
    int64_t maximum;
    // The largest magnitude any sum of a row can reach for samples up to sampleMaximum; samples of 2-byte formats
    // may hold more than their bit depth.
    double sumBound;
};

FixedPoint toFixedPoint(const CFltColorTwist::Matrix& matrix, int bitDepth, int64_t sampleMaximum)
{
    for (const double value : matrix) {
        if (!std::isfinite(value) || std::fabs(value) > CFltColorTwist::kMaxValueMagnitude) {
            ThrowImageProcessingException("CFltColorTwist::DoExecute",
                                          "matrix value " + std::to_string(value) + " out of range");
        }
    }
    FixedPoint fixed{};
    fixed.maximum = (int64_t{1} << bitDepth) - 1;
    for (int i = 0; i < 3; ++i) {
        const double* const pRow = &matrix[static_cast<size_t>(i * CFltColorTwist::kRowValueCount)];
        double bound = 0.0;
        for (int j = 0; j < 3; ++j) {
            fixed.q[i][j] = std::llround(pRow[j] * kOne);
            bound += std::fabs(static_cast<double>(fixed.q[i][j])) * static_cast<double>(sampleMaximum);
        }
        fixed.bias[i] = std::llround(std::ldexp(pRow[3], bitDepth - 8 + kFractionBits)) + kRoundingBias;
        bound += std::fabs(static_cast<double>(fixed.bias[i]));
        fixed.sumBound = std::max(fixed.sumBound, bound);
    }
    return fixed;
}

template <typename TAcc> Kernel<TAcc> kernelOf(const FixedPoint& fixed)
{
    Kernel<TAcc> kernel{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            kernel.q[i][j] = static_cast<TAcc>(fixed.q[i][j]);
        }
        kernel.bias[i] = static_cast<TAcc>(fixed.bias[i]);
    }
    kernel.maximum = static_cast<TAcc>(fixed.maximum);
    return kernel;
}

// Runs the matrix in the narrowest arithmetic that holds every sum exactly; all give the same result.
template <typename TPlacement> void twist(const Image& image, int32_t height, const FixedPoint& fixed)
{
    if (fixed.sumBound < static_cast<double>(std::numeric_limits<int32_t>::max())) {
        twistImage<TPlacement>(image, kernelOf<int32_t>(fixed), height);
    } else if (fixed.sumBound < kExactDoubleLimit) {
        twistImage<TPlacement>(image, kernelOf<double>(fixed), height);
    } else {
        twistImage<TPlacement>(image, kernelOf<int64_t>(fixed), height);
    }
}

} // namespace

CFltColorTwist::CFltColorTwist() : CFltBase("ColorTwist", false)
{
    for (const TImageBufferPixelFormat format :
         {ibpfMono8, ibpfMono16, ibpfRGBx888Packed, ibpfRGBx888Planar, ibpfMono10, ibpfMono12, ibpfMono14,
          ibpfRGB888Packed, ibpfRGB101010Packed, ibpfRGB121212Packed, ibpfRGB141414Packed, ibpfRGB161616Packed,
          ibpfMono12Packed_V2, ibpfBGR888Packed, ibpfMono12Packed_V1, ibpfRGB888Planar}) {
        AddSupportedInputFormat(format);
    }
}

void CFltColorTwist::SetMatrix(const Matrix& matrix)
{
    m_matrix = matrix;
}

CImageLayout2D* CFltColorTwist::DoExecute(CDriver* /*pDriver*/, CProcHead* /*pRequest*/, CImageLayout2D* pInput)
{
    SetCurrentOutputLayout(pInput);
    const TImageBufferPixelFormat format = pInput->GetPixelFormat();
    if (pInput->GetChannelCount() < 3) {
        return pInput;
    }
    uint8_t* const pData = requireImageData("CFltColorTwist::DoExecute", *pInput);
    const int bitDepth = pInput->GetChannelBitDepth(0);
    const FixedPoint fixed = toFixedPoint(m_matrix, bitDepth, bitDepth > 8 ? 0xFFFF : 0xFF);
    Image image{};
    image.width = static_cast<int32_t>(pInput->GetWidth());
    const auto height = static_cast<int32_t>(pInput->GetHeight());
    if (IsPlanarFormat(format)) {
        // Blue, green, red are the planes 2, 1, 0.
        for (int channel = 0; channel < 3; ++channel) {
            image.pChannel[channel] = pData + pInput->GetChannelOffset(2 - channel);
            image.pitch[channel] = pInput->GetLinePitch(2 - channel);
        }
        twist<Placement<uint8_t, 0, 0, 0, 0>>(image, height, fixed);
        return pInput;
    }
    image.pChannel[0] = pData + pInput->GetChannelOffset(0);
    image.pitch[0] = pInput->GetLinePitch(0);
    switch (format) {
    case ibpfRGB888Packed:
        twist<Placement<uint8_t, 3, 0, 1, 2>>(image, height, fixed);
        break;
    case ibpfRGBx888Packed:
        twist<Placement<uint8_t, 4, 0, 1, 2>>(image, height, fixed);
        break;
    case ibpfBGR888Packed: {
        // Red, green, blue in memory: the matrix in memory order.
        FixedPoint inMemoryOrder = fixed;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                inMemoryOrder.q[i][j] = fixed.q[2 - i][2 - j];
            }
            inMemoryOrder.bias[i] = fixed.bias[2 - i];
        }
        twist<Placement<uint8_t, 3, 0, 1, 2>>(image, height, inMemoryOrder);
        break;
    }
    default:
        // The 2-byte RGB formats, blue, green, red.
        twist<Placement<uint16_t, 3, 0, 1, 2>>(image, height, fixed);
        break;
    }
    return pInput;
}

} // namespace zv
