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

bool hasAVX2()
{
    static const bool isSupported = __builtin_cpu_supports("avx2");
    return isSupported;
}

bool hasFMA()
{
    static const bool isSupported = __builtin_cpu_supports("fma");
    return isSupported;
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

// Rows of packed 8-bit pixels (channels at positions 0, 1, 2) through the split kernel, the rest of each row
// through the plain one.
template <typename TPlacement>
__attribute__((target("avx2"))) void twistRows8Split(const Image& image, const Kernel<int32_t>& kernel,
                                                     const SplitKernel& split, int32_t firstRow, int32_t rowCount)
{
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
    if (hasAVX2()) {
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
        if constexpr (isPackedInOrder && std::is_same_v<TSample, uint16_t> && std::is_same_v<TAcc, double>) {
            if (hasFMA()) {
                forEachPart([&](int32_t first, int32_t count) { twistRows16Double(image, kernel, first, count); });
                return;
            }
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
