#include "driverframework/CFltColorTwist.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>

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

// twistRow8AVX2 sixteen pixels a step: the whole row, the steps at its end masked, so that only its pixels' bytes are
// read and written (the fourth byte of 4-byte pixels is written back as read).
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

// twistRow8AVX2 sixteen pixels a step: the whole row, the steps at its end masked, so that only its pixels' bytes are
// read and written (the fourth byte of 4-byte pixels is written back as read).
template <int kStride> ZV_TARGET_AVX512 void twistRow8AVX512(uint8_t* pRow, int32_t width, const SplitKernel& kernel)
{
    const Twist8Indices<kStride>& indices = kTwist8Indices<kStride>;
    const __m512i pairIndex01 = _mm512_load_si512(indices.pairs01);
    const __m512i pairIndex2 = _mm512_load_si512(indices.pairs2);
    const __m512i orderIndex = _mm512_load_si512(indices.order);
    // Bytes 0 and 2 of every lane, byte 0 of every lane.
    constexpr __mmask64 kPairBytes = 0x5555555555555555ull;
    constexpr __mmask64 kLowBytes = 0x1111111111111111ull;
    // The fourth byte of 4-byte pixels keeps what the row held.
    constexpr __mmask64 kWritten = kStride == 4 ? 0x7777777777777777ull : ~__mmask64{0};
    const __m512i one = _mm512_set1_epi32(0x00010000);
    __m512i coefficients[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            coefficients[i][j] = _mm512_set1_epi32(kernel.pairs[i][j]);
        }
    }
    for (int32_t x = 0; x < width; x += 16) {
        uint8_t* const p = pRow + static_cast<ptrdiff_t>(x) * kStride;
        // Whole 64-byte loads while they stay inside the row: masked ones cost more.
        const bool isInside = (x + 16) * kStride + (kStride == 3 ? 16 : 0) <= width * kStride;
        const __mmask64 bytes = pixelBytes<kStride>(std::min(width - x, 16));
        const __m512i pixels = isInside ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi8(bytes, p);
        const __m512i c01 = _mm512_maskz_permutexvar_epi8(kPairBytes, pairIndex01, pixels);
        const __m512i c21 = _mm512_or_si512(_mm512_maskz_permutexvar_epi8(kLowBytes, pairIndex2, pixels), one);
        __m512i result[3];
        for (int i = 0; i < 3; ++i) {
            const __m512i high =
                _mm512_dpwssd_epi32(_mm512_madd_epi16(c01, coefficients[i][0]), c21, coefficients[i][1]);
            const __m512i low =
                _mm512_dpwssd_epi32(_mm512_madd_epi16(c01, coefficients[i][2]), c21, coefficients[i][3]);
            result[i] = _mm512_srai_epi32(_mm512_add_epi32(_mm512_slli_epi32(high, 8), low), kFractionBits);
        }
        // Saturation clamps to 0 .. 255.
        const __m512i packed =
            _mm512_packus_epi16(_mm512_packs_epi32(result[0], result[1]), _mm512_packs_epi32(result[2], result[2]));
        const __m512i ordered = _mm512_permutexvar_epi8(orderIndex, packed);
        if (isInside && kStride == 3) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_castsi512_si256(ordered));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), _mm512_extracti32x4_epi32(ordered, 2));
        } else if (isInside) {
            _mm512_storeu_si512(p, _mm512_mask_blend_epi8(kWritten, pixels, ordered));
        } else {
            _mm512_mask_storeu_epi8(p, bytes & kWritten, ordered);
        }
    }
}

// The 2-byte kernel in byte multiply-adds: with every sample c = 256 h + l (0 <= h, l < 256) and every coefficient
// q = 65536 d2 + 256 d1 + d0 in digits of -128 .. 127, a row's sum is T0 + 256 T1 + 65536 T2 + 2^24 T3 + bias with
// Tk the sum of the products d_a h or d_a l whose digit and sample byte weigh 256^k together, so that
// sum >> 16 = T2 + 256 T3 + ((T1 + ((T0 + bias) >> 8)) >> 8), every part exact in 32 bits when the bias is below
// 2^31 - 2^17. Each product set is one four-byte dot product of the bytes (l0, l1, l2, h0) or (h0, h1, h2, 0).
struct SplitKernel16
{
    // Per output, four signed bytes each: T0 and the first halves of T1 and T2 with (l0, l1, l2, h0), the second
    // halves and T3 with (h0, h1, h2, 0).
    int32_t t0[3];
    int32_t t1Low[3];
    int32_t t1High[3];
    int32_t t2Low[3];
    int32_t t2High[3];
    int32_t t3[3];
    int32_t bias[3];
    int32_t maximum;
};

// Four signed bytes as one word, the first in the low byte.
int32_t bytesOf(int64_t b0, int64_t b1, int64_t b2, int64_t b3)
{
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint8_t>(b0)) | static_cast<uint32_t>(static_cast<uint8_t>(b1)) << 8 |
        static_cast<uint32_t>(static_cast<uint8_t>(b2)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b3)) << 24);
}

template <typename TAcc> bool splitKernel16Of(const Kernel<TAcc>& kernel, SplitKernel16& split)
{
    constexpr int64_t kMostBias = (int64_t{1} << 31) - (int64_t{1} << 17);
    for (int i = 0; i < 3; ++i) {
        int64_t d[3][3];
        for (int j = 0; j < 3; ++j) {
            int64_t rest = static_cast<int64_t>(kernel.q[i][j]);
            for (int k = 0; k < 3; ++k) {
                d[j][k] = ((rest + 128) & 0xFF) - 128;
                rest = (rest - d[j][k]) / 256;
            }
            if (rest != 0) {
                return false;
            }
        }
        const auto bias = static_cast<int64_t>(kernel.bias[i]);
        if (bias <= -kMostBias || bias >= kMostBias) {
            return false;
        }
        split.t0[i] = bytesOf(d[0][0], d[1][0], d[2][0], 0);
        split.t1Low[i] = bytesOf(d[0][1], d[1][1], d[2][1], d[0][0]);
        split.t1High[i] = bytesOf(0, d[1][0], d[2][0], 0);
        split.t2Low[i] = bytesOf(d[0][2], d[1][2], d[2][2], d[0][1]);
        split.t2High[i] = bytesOf(0, d[1][1], d[2][1], 0);
        split.t3[i] = bytesOf(d[0][2], d[1][2], d[2][2], 0);
        split.bias[i] = static_cast<int32_t>(bias);
    }
    split.maximum = static_cast<int32_t>(kernel.maximum);
    return true;
}

// The indices of twistRow16AVX512: the bytes (l0, l1, l2, h0) and (h0, h1, h2, 0) of the sixteen pixels of a step
// (96 bytes in two registers) into the lanes of the pixels, and from the packed results, which hold in lane L
// channel 0 and then channel 1 of the pixels 4 L .. 4 L + 3 (first) or channel 2 twice (second), back to the pixels.
struct Twist16Indices
{
    alignas(64) int8_t lows[64] = {};
    alignas(64) int8_t highs[64] = {};
    alignas(64) int16_t order[2][32] = {};
};

constexpr Twist16Indices makeTwist16Indices()
{
    Twist16Indices indices;
    for (int p = 0; p < 16; ++p) {
        for (int j = 0; j < 3; ++j) {
            indices.lows[4 * p + j] = static_cast<int8_t>(6 * p + 2 * j);
            indices.highs[4 * p + j] = static_cast<int8_t>(6 * p + 2 * j + 1);
        }
        indices.lows[4 * p + 3] = static_cast<int8_t>(6 * p + 1);
    }
    for (int w = 0; w < 48; ++w) {
        const int p = w / 3;
        const int c = w % 3;
        const int word = 8 * (p / 4) + p % 4;
        indices.order[w / 32][w % 32] = static_cast<int16_t>(c == 0 ? word : (c == 1 ? word + 4 : 32 + word));
    }
    return indices;
}

constexpr Twist16Indices kTwist16Indices = makeTwist16Indices();

// Packed 16-bit pixels of three samples through the split kernel, sixteen per step: the whole row, the step at its end
// masked, so that only its pixels are read and written. kIsFullRange: the maximum is 65535.
template <bool kIsFullRange>
ZV_TARGET_AVX512 void twistRow16AVX512(uint8_t* pRow, int32_t width, const SplitKernel16& kernel)
{
    const Twist16Indices& indices = kTwist16Indices;
    const __m512i lowIndex = _mm512_load_si512(indices.lows);
    const __m512i highIndex = _mm512_load_si512(indices.highs);
    // The fourth byte of every lane of the high bytes is 0.
    constexpr __mmask64 kHighBytes = 0x7777777777777777ull;
    const __m512i orderFirst = _mm512_load_si512(indices.order[0]);
    const __m512i orderSecond = _mm512_load_si512(indices.order[1]);
    __m512i t0[3];
    __m512i t1Low[3];
    __m512i t1High[3];
    __m512i t2Low[3];
    __m512i t2High[3];
    __m512i t3[3];
    __m512i bias[3];
    for (int i = 0; i < 3; ++i) {
        t0[i] = _mm512_set1_epi32(kernel.t0[i]);
        t1Low[i] = _mm512_set1_epi32(kernel.t1Low[i]);
        t1High[i] = _mm512_set1_epi32(kernel.t1High[i]);
        t2Low[i] = _mm512_set1_epi32(kernel.t2Low[i]);
        t2High[i] = _mm512_set1_epi32(kernel.t2High[i]);
        t3[i] = _mm512_set1_epi32(kernel.t3[i]);
        bias[i] = _mm512_set1_epi32(kernel.bias[i]);
    }
    const __m512i maximum = _mm512_set1_epi32(kernel.maximum);
    const __m512i zero = _mm512_setzero_si512();
    for (int32_t x = 0; x < width; x += 16) {
        uint8_t* const p = pRow + static_cast<ptrdiff_t>(x) * 6;
        // Whole loads and stores inside the row: masked ones cost more.
        const bool isInside = x + 16 <= width;
        const int32_t samples = 3 * std::min(width - x, 16);
        const auto wordsFrom = [samples](int32_t first) {
            const int32_t count = std::clamp(samples - first, 0, 32);
            return count == 32 ? ~__mmask32{0} : (__mmask32{1} << count) - 1;
        };
        const __mmask32 firstWords = wordsFrom(0);
        const __mmask32 secondWords = wordsFrom(32);
        const __m512i first = isInside ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi16(firstWords, p);
        const __m512i second =
            isInside ? _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64)))
                     : _mm512_maskz_loadu_epi16(secondWords, p + 64);
        const __m512i lows = _mm512_permutex2var_epi8(first, lowIndex, second);
        const __m512i highs = _mm512_maskz_permutex2var_epi8(kHighBytes, first, highIndex, second);
        __m512i result[3];
        for (int i = 0; i < 3; ++i) {
            // Each part added to the shifted sum of the parts below it.
            const __m512i sum0 = _mm512_dpbusd_epi32(bias[i], lows, t0[i]);
            const __m512i sum1 =
                _mm512_dpbusd_epi32(_mm512_dpbusd_epi32(_mm512_srai_epi32(sum0, 8), lows, t1Low[i]), highs, t1High[i]);
            const __m512i sum2 =
                _mm512_dpbusd_epi32(_mm512_dpbusd_epi32(_mm512_srai_epi32(sum1, 8), lows, t2Low[i]), highs, t2High[i]);
            const __m512i sum = _mm512_add_epi32(sum2, _mm512_slli_epi32(_mm512_dpbusd_epi32(zero, highs, t3[i]), 8));
            // The pack saturates below 0 and above 65535.
            result[i] = kIsFullRange ? sum : _mm512_min_epi32(sum, maximum);
        }
        const __m512i packed01 = _mm512_packus_epi32(result[0], result[1]);
        const __m512i packed2 = _mm512_packus_epi32(result[2], result[2]);
        const __m512i out0 = _mm512_permutex2var_epi16(packed01, orderFirst, packed2);
        const __m512i out1 = _mm512_permutex2var_epi16(packed01, orderSecond, packed2);
        if (isInside) {
            _mm512_storeu_si512(p, out0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), _mm512_castsi512_si256(out1));
        } else {
            _mm512_mask_storeu_epi16(p, firstWords, out0);
            _mm512_mask_storeu_epi16(p + 64, secondWords, out1);
        }
    }
}

#pragma GCC diagnostic pop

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
        }
        if constexpr (isPackedInOrder && std::is_same_v<TSample, uint16_t> && std::is_same_v<TAcc, double>) {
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
