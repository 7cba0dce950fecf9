#include "bayerEdgeSensing.h"

#include <cstdlib>

#include "kernelLevel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zv {

namespace {

template <typename T> using DifferenceOf = std::conditional_t<sizeof(T) == 1, int16_t, int32_t>;

// Green at the red or blue site in column x of the middle one of the rows y - 2 .. y + 2 (pRows, reflected into the
// image), its neighbours reflected at the ends of the row.
template <typename T> int32_t greenAt(const BayerMosaic& m, const uint8_t* const* pRows, int32_t x)
{
    const int32_t maxValue = m.maxValue;
    const auto at = [&](int row, int32_t column) {
        return sampleOf<T>(pRows[row], reflectIndex(column, m.width), maxValue);
    };
    const int32_t c2 = 2 * at(2, x);
    const int32_t left = at(2, x - 1);
    const int32_t right = at(2, x + 1);
    const int32_t up = at(1, x);
    const int32_t down = at(3, x);
    const int32_t horizontalCurve = c2 - at(2, x - 2) - at(2, x + 2);
    const int32_t verticalCurve = c2 - at(0, x) - at(4, x);
    const int32_t gradH = std::abs(left - right) + std::abs(horizontalCurve);
    const int32_t gradV = std::abs(up - down) + std::abs(verticalCurve);
    const int32_t h = 2 * (left + right) + horizontalCurve;
    const int32_t v = 2 * (up + down) + verticalCurve;
    int32_t g = 0;
    if (gradH < gradV) {
        g = (h + 2) >> 2;
    } else if (gradV < gradH) {
        g = (v + 2) >> 2;
    } else {
        g = (h + v + 4) >> 3;
    }
    return clampTo(g, maxValue);
}

// The red and blue sites of a row lie in the columns parity + 2k. A kernel of green does the sites first, first + 1,
// ... of a row from its rows y - 2 .. y + 2 (pRows) as far as its loads stay inside the row, and returns the first
// site it left (first itself when it did none); first >= 1 keeps its loads behind the start of the row.
template <typename T>
using GreenSitesKernel = int32_t (*)(const uint8_t* const* pRows, int parity, int32_t width, int32_t maxValue,
                                     int32_t first, T* pGreens, DifferenceOf<T>* pDifferences);

// A kernel of colours does the pixel pairs (2p, 2p + 1) from p = 0 on of a row whose red or blue sites have the
// parity of the kernel, as far as its loads stay inside the row, and returns the first pair it left. pSource is the
// row, pGreens the green of its sites, pUp, pMid and pDown the differences of the rows above, at and below it; pOwn
// receives the row's own one of red and blue, pOther the other.
template <typename T>
using ColourPairsKernel = int32_t (*)(const uint8_t* pSource, int32_t width, int32_t maxValue, const T* pGreens,
                                      const DifferenceOf<T>* pUp, const DifferenceOf<T>* pMid,
                                      const DifferenceOf<T>* pDown, T* pOwn, T* pOther, T* pGreen);

// The portable kernels leave every site and pair to the scalar rules of CEdgeSensingRows.
template <typename T>
int32_t greenSitesPortable(const uint8_t* const*, int, int32_t, int32_t, int32_t first, T*, DifferenceOf<T>*)
{
    return first;
}

template <typename T>
int32_t colourPairsPortable(const uint8_t*, int32_t, int32_t, const T*, const DifferenceOf<T>*, const DifferenceOf<T>*,
                            const DifferenceOf<T>*, T*, T*, T*)
{
    return 0;
}

#if defined(__x86_64__)
#define ZV_LANE_FUNCTION ZV_TARGET_AVX2 __attribute__((always_inline)) static inline

// The vector arithmetic of the kernels: 16-bit lanes for 1-byte samples, 32-bit lanes for 2-byte ones. A 32-byte load
// of samples holds pairs of neighbouring columns, the even column in the low half of each lane.
struct Lanes16
{
    using Sample = uint8_t;
    using Difference = int16_t;
    static constexpr int32_t kSamples = 32;

    ZV_LANE_FUNCTION __m256i broadcast(int32_t v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
    ZV_LANE_FUNCTION __m256i limit(__m256i samples, __m256i) { return samples; }
    ZV_LANE_FUNCTION __m256i even(__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi16(0xFF)); }
    ZV_LANE_FUNCTION __m256i odd(__m256i v) { return _mm256_srli_epi16(v, 8); }
    // Low lanes in the even, high ones in the odd columns.
    ZV_LANE_FUNCTION __m256i interleave(__m256i low, __m256i high)
    {
        return _mm256_or_si256(low, _mm256_slli_epi16(high, 8));
    }
    ZV_LANE_FUNCTION __m256i add(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
    ZV_LANE_FUNCTION __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
    ZV_LANE_FUNCTION __m256i abs(__m256i a) { return _mm256_abs_epi16(a); }
    ZV_LANE_FUNCTION __m256i shiftRight(__m256i a, int bits) { return _mm256_srai_epi16(a, bits); }
    ZV_LANE_FUNCTION __m256i greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi16(a, b); }
    ZV_LANE_FUNCTION __m256i clamp(__m256i v, __m256i maximum)
    {
        return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), maximum);
    }
    // Lanes of sample values to 16 samples.
    ZV_LANE_FUNCTION void storeNarrow(Sample* p, __m256i v)
    {
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
    }
    ZV_LANE_FUNCTION __m256i loadWide(const Sample* p)
    {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
};

struct Lanes32
{
    using Sample = uint16_t;
    using Difference = int32_t;
    static constexpr int32_t kSamples = 16;

    ZV_LANE_FUNCTION __m256i broadcast(int32_t v) { return _mm256_set1_epi32(v); }
    ZV_LANE_FUNCTION __m256i limit(__m256i samples, __m256i maximum) { return _mm256_min_epu16(samples, maximum); }
    ZV_LANE_FUNCTION __m256i even(__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)); }
    ZV_LANE_FUNCTION __m256i odd(__m256i v) { return _mm256_srli_epi32(v, 16); }
    ZV_LANE_FUNCTION __m256i interleave(__m256i low, __m256i high)
    {
        return _mm256_or_si256(low, _mm256_slli_epi32(high, 16));
    }
    ZV_LANE_FUNCTION __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
    ZV_LANE_FUNCTION __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
    ZV_LANE_FUNCTION __m256i abs(__m256i a) { return _mm256_abs_epi32(a); }
    ZV_LANE_FUNCTION __m256i shiftRight(__m256i a, int bits) { return _mm256_srai_epi32(a, bits); }
    ZV_LANE_FUNCTION __m256i greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi32(a, b); }
    ZV_LANE_FUNCTION __m256i clamp(__m256i v, __m256i maximum)
    {
        return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), maximum);
    }
    ZV_LANE_FUNCTION void storeNarrow(Sample* p, __m256i v)
    {
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
    }
    ZV_LANE_FUNCTION __m256i loadWide(const Sample* p)
    {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
};

ZV_TARGET_AVX2 __attribute__((always_inline)) inline __m256i loadVector(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

ZV_TARGET_AVX2 __attribute__((always_inline)) inline void storeVector(void* p, __m256i v)
{
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

template <typename L>
ZV_TARGET_AVX2 int32_t greenSitesAVX2(const uint8_t* const* pRows, int parity, int32_t width, int32_t maxValue,
                                      int32_t first, typename L::Sample* pGreens, typename L::Difference* pDifferences)
{
    constexpr int32_t kSampleBytes = sizeof(typename L::Sample);
    constexpr int32_t kSites = L::kSamples / 2;
    const __m256i maxSamples = _mm256_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(maxValue)));
    const __m256i maxLanes = L::broadcast(maxValue);
    const __m256i two = L::broadcast(2);
    const __m256i four = L::broadcast(4);
    int32_t k = first;
    for (; parity + 2 * k + 2 + L::kSamples <= width; k += kSites) {
        const int32_t x = parity + 2 * k;
        const uint8_t* const pMid = pRows[2] + x * kSampleBytes;
        const __m256i before = L::limit(loadVector(pMid - 2 * kSampleBytes), maxSamples);
        const __m256i centreAndRight = L::limit(loadVector(pMid), maxSamples);
        const __m256i farRight = L::even(L::limit(loadVector(pMid + 2 * kSampleBytes), maxSamples));
        const __m256i farLeft = L::even(before);
        const __m256i left = L::odd(before);
        const __m256i centre = L::even(centreAndRight);
        const __m256i right = L::odd(centreAndRight);
        const __m256i farUp = L::even(L::limit(loadVector(pRows[0] + x * kSampleBytes), maxSamples));
        const __m256i up = L::even(L::limit(loadVector(pRows[1] + x * kSampleBytes), maxSamples));
        const __m256i down = L::even(L::limit(loadVector(pRows[3] + x * kSampleBytes), maxSamples));
        const __m256i farDown = L::even(L::limit(loadVector(pRows[4] + x * kSampleBytes), maxSamples));
        const __m256i c2 = L::add(centre, centre);
        const __m256i horizontalCurve = L::sub(L::sub(c2, farLeft), farRight);
        const __m256i verticalCurve = L::sub(L::sub(c2, farUp), farDown);
        const __m256i gradH = L::add(L::abs(L::sub(left, right)), L::abs(horizontalCurve));
        const __m256i gradV = L::add(L::abs(L::sub(up, down)), L::abs(verticalCurve));
        const __m256i leftRight = L::add(left, right);
        const __m256i upDown = L::add(up, down);
        const __m256i h = L::add(L::add(leftRight, leftRight), horizontalCurve);
        const __m256i v = L::add(L::add(upDown, upDown), verticalCurve);
        const __m256i both = L::shiftRight(L::add(L::add(h, v), four), 3);
        const __m256i horizontal = L::shiftRight(L::add(h, two), 2);
        const __m256i vertical = L::shiftRight(L::add(v, two), 2);
        __m256i green = _mm256_blendv_epi8(both, horizontal, L::greater(gradV, gradH));
        green = L::clamp(_mm256_blendv_epi8(green, vertical, L::greater(gradH, gradV)), maxLanes);
        L::storeNarrow(pGreens + k, green);
        storeVector(pDifferences + k, L::sub(centre, green));
    }
    return k;
}

// The pairs of a row from the values at their red or blue site and at their green site.
template <typename L, bool kOddChroma>
ZV_TARGET_AVX2 __attribute__((always_inline)) inline __m256i pairsOf(__m256i atChroma, __m256i atGreen)
{
    return kOddChroma ? L::interleave(atGreen, atChroma) : L::interleave(atChroma, atGreen);
}

template <typename L, bool kOddChroma>
ZV_TARGET_AVX2 int32_t colourPairsAVX2(const uint8_t* pSource, int32_t width, int32_t maxValue,
                                       const typename L::Sample* pGreens, const typename L::Difference* pUp,
                                       const typename L::Difference* pMid, const typename L::Difference* pDown,
                                       typename L::Sample* pOwn, typename L::Sample* pOther, typename L::Sample* pGreen)
{
    // The differences of the rows above and below sit beside the pair's red or blue site, those of the row itself
    // beside its green site.
    constexpr int32_t kDiagonal = kOddChroma ? 0 : -1;
    constexpr int32_t kBeside = kOddChroma ? -1 : 0;
    constexpr int32_t kSites = L::kSamples / 2;
    const __m256i maxSamples = _mm256_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(maxValue)));
    const __m256i maxLanes = L::broadcast(maxValue);
    const __m256i one = L::broadcast(1);
    const __m256i two = L::broadcast(2);
    int32_t p = 0;
    for (; 2 * p + L::kSamples <= width; p += kSites) {
        const __m256i samples =
            L::limit(loadVector(pSource + 2 * p * static_cast<int32_t>(sizeof(typename L::Sample))), maxSamples);
        const __m256i chroma = kOddChroma ? L::odd(samples) : L::even(samples);
        const __m256i green = kOddChroma ? L::even(samples) : L::odd(samples);
        const __m256i siteGreen = L::loadWide(pGreens + p);
        const __m256i diagonal = L::shiftRight(
            L::add(L::add(L::add(loadVector(pUp + p + kDiagonal), loadVector(pUp + p + kDiagonal + 1)),
                          L::add(loadVector(pDown + p + kDiagonal), loadVector(pDown + p + kDiagonal + 1))),
                   two),
            2);
        const __m256i beside =
            L::shiftRight(L::add(L::add(loadVector(pMid + p + kBeside), loadVector(pMid + p + kBeside + 1)), one), 1);
        const __m256i above = L::shiftRight(L::add(L::add(loadVector(pUp + p), loadVector(pDown + p)), one), 1);
        const __m256i chromaOther = L::clamp(L::add(siteGreen, diagonal), maxLanes);
        const __m256i greenOwn = L::clamp(L::add(green, beside), maxLanes);
        const __m256i greenOther = L::clamp(L::add(green, above), maxLanes);
        storeVector(pOwn + 2 * p, pairsOf<L, kOddChroma>(chroma, greenOwn));
        storeVector(pOther + 2 * p, pairsOf<L, kOddChroma>(chromaOther, greenOther));
        storeVector(pGreen + 2 * p, pairsOf<L, kOddChroma>(siteGreen, green));
    }
    return p;
}

#undef ZV_LANE_FUNCTION

// GCC 12's AVX-512 intrinsics pass undefined vectors along, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// greenSitesAVX2 for 1-byte samples in 512-bit vectors: 32 sites a step.
ZV_TARGET_AVX512 int32_t greenSites8AVX512(const uint8_t* const* pRows, int parity, int32_t width, int32_t,
                                           int32_t first, uint8_t* pGreens, int16_t* pDifferences)
{
    constexpr int32_t kSamples = 64;
    const __m512i lowBytes = _mm512_set1_epi16(0xFF);
    const __m512i maxLanes = _mm512_set1_epi16(255);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i two = _mm512_set1_epi16(2);
    const __m512i four = _mm512_set1_epi16(4);
    int32_t k = first;
    for (; parity + 2 * k + 2 + kSamples <= width; k += kSamples / 2) {
        const int32_t x = parity + 2 * k;
        const uint8_t* const pMid = pRows[2] + x;
        const __m512i before = _mm512_loadu_si512(pMid - 2);
        const __m512i centreAndRight = _mm512_loadu_si512(pMid);
        const __m512i farRight = _mm512_and_si512(_mm512_loadu_si512(pMid + 2), lowBytes);
        const __m512i farLeft = _mm512_and_si512(before, lowBytes);
        const __m512i left = _mm512_srli_epi16(before, 8);
        const __m512i centre = _mm512_and_si512(centreAndRight, lowBytes);
        const __m512i right = _mm512_srli_epi16(centreAndRight, 8);
        const __m512i farUp = _mm512_and_si512(_mm512_loadu_si512(pRows[0] + x), lowBytes);
        const __m512i up = _mm512_and_si512(_mm512_loadu_si512(pRows[1] + x), lowBytes);
        const __m512i down = _mm512_and_si512(_mm512_loadu_si512(pRows[3] + x), lowBytes);
        const __m512i farDown = _mm512_and_si512(_mm512_loadu_si512(pRows[4] + x), lowBytes);
        const __m512i c2 = _mm512_add_epi16(centre, centre);
        const __m512i horizontalCurve = _mm512_sub_epi16(_mm512_sub_epi16(c2, farLeft), farRight);
        const __m512i verticalCurve = _mm512_sub_epi16(_mm512_sub_epi16(c2, farUp), farDown);
        const __m512i gradH =
            _mm512_add_epi16(_mm512_abs_epi16(_mm512_sub_epi16(left, right)), _mm512_abs_epi16(horizontalCurve));
        const __m512i gradV =
            _mm512_add_epi16(_mm512_abs_epi16(_mm512_sub_epi16(up, down)), _mm512_abs_epi16(verticalCurve));
        const __m512i leftRight = _mm512_add_epi16(left, right);
        const __m512i upDown = _mm512_add_epi16(up, down);
        const __m512i h = _mm512_add_epi16(_mm512_add_epi16(leftRight, leftRight), horizontalCurve);
        const __m512i v = _mm512_add_epi16(_mm512_add_epi16(upDown, upDown), verticalCurve);
        __m512i green = _mm512_srai_epi16(_mm512_add_epi16(_mm512_add_epi16(h, v), four), 3);
        green = _mm512_mask_blend_epi16(_mm512_cmpgt_epi16_mask(gradV, gradH), green,
                                        _mm512_srai_epi16(_mm512_add_epi16(h, two), 2));
        green = _mm512_mask_blend_epi16(_mm512_cmpgt_epi16_mask(gradH, gradV), green,
                                        _mm512_srai_epi16(_mm512_add_epi16(v, two), 2));
        green = _mm512_min_epi16(_mm512_max_epi16(green, zero), maxLanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pGreens + k), _mm512_cvtepi16_epi8(green));
        _mm512_storeu_si512(pDifferences + k, _mm512_sub_epi16(centre, green));
    }
    return k;
}

template <bool kOddChroma>
ZV_TARGET_AVX512 __attribute__((always_inline)) inline __m512i pairsOf512(__m512i atChroma, __m512i atGreen)
{
    return kOddChroma ? _mm512_or_si512(atGreen, _mm512_slli_epi16(atChroma, 8))
                      : _mm512_or_si512(atChroma, _mm512_slli_epi16(atGreen, 8));
}

// colourPairsAVX2 for 1-byte samples in 512-bit vectors: 32 pairs a step.
template <bool kOddChroma>
ZV_TARGET_AVX512 int32_t colourPairs8AVX512(const uint8_t* pSource, int32_t width, int32_t, const uint8_t* pGreens,
                                            const int16_t* pUp, const int16_t* pMid, const int16_t* pDown,
                                            uint8_t* pOwn, uint8_t* pOther, uint8_t* pGreen)
{
    constexpr int32_t kDiagonal = kOddChroma ? 0 : -1;
    constexpr int32_t kBeside = kOddChroma ? -1 : 0;
    constexpr int32_t kSamples = 64;
    const __m512i lowBytes = _mm512_set1_epi16(0xFF);
    const __m512i maxLanes = _mm512_set1_epi16(255);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi16(1);
    const __m512i two = _mm512_set1_epi16(2);
    int32_t p = 0;
    for (; 2 * p + kSamples <= width; p += kSamples / 2) {
        const __m512i samples = _mm512_loadu_si512(pSource + 2 * p);
        const __m512i chroma = kOddChroma ? _mm512_srli_epi16(samples, 8) : _mm512_and_si512(samples, lowBytes);
        const __m512i green = kOddChroma ? _mm512_and_si512(samples, lowBytes) : _mm512_srli_epi16(samples, 8);
        const __m512i siteGreen =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pGreens + p)));
        const __m512i diagonalSum = _mm512_add_epi16(
            _mm512_add_epi16(_mm512_loadu_si512(pUp + p + kDiagonal), _mm512_loadu_si512(pUp + p + kDiagonal + 1)),
            _mm512_add_epi16(_mm512_loadu_si512(pDown + p + kDiagonal), _mm512_loadu_si512(pDown + p + kDiagonal + 1)));
        const __m512i diagonal = _mm512_srai_epi16(_mm512_add_epi16(diagonalSum, two), 2);
        const __m512i beside =
            _mm512_srai_epi16(_mm512_add_epi16(_mm512_add_epi16(_mm512_loadu_si512(pMid + p + kBeside),
                                                                _mm512_loadu_si512(pMid + p + kBeside + 1)),
                                               one),
                              1);
        const __m512i above = _mm512_srai_epi16(
            _mm512_add_epi16(_mm512_add_epi16(_mm512_loadu_si512(pUp + p), _mm512_loadu_si512(pDown + p)), one), 1);
        const __m512i chromaOther =
            _mm512_min_epi16(_mm512_max_epi16(_mm512_add_epi16(siteGreen, diagonal), zero), maxLanes);
        const __m512i greenOwn = _mm512_min_epi16(_mm512_max_epi16(_mm512_add_epi16(green, beside), zero), maxLanes);
        const __m512i greenOther = _mm512_min_epi16(_mm512_max_epi16(_mm512_add_epi16(green, above), zero), maxLanes);
        _mm512_storeu_si512(pOwn + 2 * p, pairsOf512<kOddChroma>(chroma, greenOwn));
        _mm512_storeu_si512(pOther + 2 * p, pairsOf512<kOddChroma>(chromaOther, greenOther));
        _mm512_storeu_si512(pGreen + 2 * p, pairsOf512<kOddChroma>(siteGreen, green));
    }
    return p;
}

#pragma GCC diagnostic pop
#endif

template <typename T> struct EdgeSensingKernels
{
    GreenSitesKernel<T> greenSites;
    // Rows with their red or blue sites in the even and in the odd columns.
    ColourPairsKernel<T> evenPairs;
    ColourPairsKernel<T> oddPairs;
};

template <typename T> const EdgeSensingKernels<T>& edgeSensingKernels()
{
    const EdgeSensingKernels<T> portable{greenSitesPortable<T>, colourPairsPortable<T>, colourPairsPortable<T>};
#if defined(__x86_64__)
    using L = std::conditional_t<sizeof(T) == 1, Lanes16, Lanes32>;
    const EdgeSensingKernels<T> avx2{greenSitesAVX2<L>, colourPairsAVX2<L, false>, colourPairsAVX2<L, true>};
    if constexpr (sizeof(T) == 1) {
        const EdgeSensingKernels<T> avx512{greenSites8AVX512, colourPairs8AVX512<false>, colourPairs8AVX512<true>};
        static const EdgeSensingKernels<T> kernels = PickKernel(portable, avx2, avx512);
        return kernels;
    }
    static const EdgeSensingKernels<T> kernels = PickKernel(portable, avx2, avx2);
#else
    static const EdgeSensingKernels<T> kernels = portable;
#endif
    return kernels;
}

} // namespace

template <typename T>
CEdgeSensingRows<T>::CEdgeSensingRows(const BayerMosaic& m, const MosaicPlane<T>& source, int32_t firstRow)
    : m_m(m), m_source(source), m_y(firstRow), m_slotLength(static_cast<size_t>(m.width + 1) / 2 + 4)
{
    m_greens.resize(3 * m_slotLength);
    m_differences.resize(3 * m_slotLength);
    m_colours.resize(3 * static_cast<size_t>(m.width));
    computeSites(firstRow - 1);
    computeSites(firstRow);
}

template <typename T> void CEdgeSensingRows<T>::computeSites(int32_t y)
{
    const int32_t row = reflectIndex(y, m_m.height);
    const int parity = m_m.chromaParity(row);
    const uint8_t* pRows[5];
    for (int i = 0; i < 5; ++i) {
        pRows[i] = m_source.row(reflectIndex(row - 2 + i, m_m.height));
    }
    T* const pGreens = m_greens.data() + slotOf(y) * m_slotLength;
    Difference* const pDifferences = m_differences.data() + slotOf(y) * m_slotLength + 1;
    const int32_t sites = (m_m.width - parity + 1) / 2;
    const int32_t done =
        edgeSensingKernels<T>().greenSites(pRows, parity, m_m.width, m_m.maxValue, 1, pGreens, pDifferences);
    for (int32_t k = 0; k < sites; k = k == 0 ? done : k + 1) {
        const int32_t x = parity + 2 * k;
        const int32_t green = greenAt<T>(m_m, pRows, x);
        pGreens[k] = static_cast<T>(green);
        pDifferences[k] = static_cast<Difference>(sampleOf<T>(pRows[2], x, m_m.maxValue) - green);
    }
    // The sites reflected at both ends of the row.
    pDifferences[-1] = pDifferences[0];
    pDifferences[sites] = pDifferences[sites - 1];
}

template <typename T> void CEdgeSensingRows<T>::next(const T*& pR, const T*& pG, const T*& pB)
{
    const int32_t y = m_y++;
    computeSites(y + 1);
    const int32_t width = m_m.width;
    const int32_t maxValue = m_m.maxValue;
    const int parity = m_m.chromaParity(y);
    const T* const pGreens = m_greens.data() + slotOf(y) * m_slotLength;
    const Difference* const pUp = m_differences.data() + slotOf(y - 1) * m_slotLength + 1;
    const Difference* const pMid = m_differences.data() + slotOf(y) * m_slotLength + 1;
    const Difference* const pDown = m_differences.data() + slotOf(y + 1) * m_slotLength + 1;
    T* const pRed = m_colours.data();
    T* const pGreen = pRed + width;
    T* const pBlue = pGreen + width;
    T* const pOwn = m_m.isRedRow(y) ? pRed : pBlue;
    T* const pOther = m_m.isRedRow(y) ? pBlue : pRed;
    const uint8_t* const pSource = m_source.row(y);
    const EdgeSensingKernels<T>& kernels = edgeSensingKernels<T>();
    const int32_t done = (parity == 0 ? kernels.evenPairs : kernels.oddPairs)(pSource, width, maxValue, pGreens, pUp,
                                                                              pMid, pDown, pOwn, pOther, pGreen);
    const int32_t diagonal = parity == 0 ? -1 : 0;
    const int32_t beside = parity == 0 ? 0 : -1;
    for (int32_t p = done; 2 * p < width; ++p) {
        const int32_t atChroma = 2 * p + parity;
        if (atChroma < width) {
            const int32_t green = pGreens[p];
            const int32_t difference =
                (pUp[p + diagonal] + pUp[p + diagonal + 1] + pDown[p + diagonal] + pDown[p + diagonal + 1] + 2) >> 2;
            pOwn[atChroma] = static_cast<T>(sampleOf<T>(pSource, atChroma, maxValue));
            pOther[atChroma] = static_cast<T>(clampTo(green + difference, maxValue));
            pGreen[atChroma] = static_cast<T>(green);
        }
        const int32_t atGreen = 2 * p + 1 - parity;
        if (atGreen < width) {
            const int32_t green = sampleOf<T>(pSource, atGreen, maxValue);
            const int32_t horizontal = (pMid[p + beside] + pMid[p + beside + 1] + 1) >> 1;
            const int32_t vertical = (pUp[p] + pDown[p] + 1) >> 1;
            pOwn[atGreen] = static_cast<T>(clampTo(green + horizontal, maxValue));
            pOther[atGreen] = static_cast<T>(clampTo(green + vertical, maxValue));
            pGreen[atGreen] = static_cast<T>(green);
        }
    }
    pR = pRed;
    pG = pGreen;
    pB = pBlue;
}

template class CEdgeSensingRows<uint8_t>;
template class CEdgeSensingRows<uint16_t>;

} // namespace zv
