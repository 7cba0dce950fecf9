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
    const auto at = [&](int row, int32_t column) { return sampleOf<T>(pRows[row], column, maxValue); };
    const auto beside = [&](int32_t offset) { return at(2, reflectIndex(x + offset, m.width)); };
    const int32_t c2 = 2 * at(2, x);
    const int32_t left = beside(-1);
    const int32_t right = beside(1);
    const int32_t up = at(1, x);
    const int32_t down = at(3, x);
    const int32_t horizontalCurve = c2 - beside(-2) - beside(2);
    const int32_t verticalCurve = c2 - at(0, x) - at(4, x);
    const int32_t gradH = std::abs(left - right) + std::abs(horizontalCurve);
    const int32_t gradV = std::abs(up - down) + std::abs(verticalCurve);
    const int32_t h = 2 * (left + right) + horizontalCurve;
    const int32_t v = 2 * (up + down) + verticalCurve;
    // (h + 2) >> 2 where the horizontal gradient is the smaller, (v + 2) >> 2 where the vertical one is,
    // (h + v + 4) >> 3 on a tie: all three as (sum + 4) >> 3 of 2h, 2v or h + v, without a branch on the data.
    const int32_t direction = static_cast<int32_t>(gradH < gradV) - static_cast<int32_t>(gradV < gradH);
    return clampTo((h + v + direction * (h - v) + 4) >> 3, maxValue);
}

// The red and blue sites of a row lie in the columns parity + 2k. A kernel of sites does the differences of the sites
// 1, 2, ... of a row from its rows y - 2 .. y + 2 (pRows) as far as its loads stay inside the row, and returns the
// first site it left (1 when it did none); site 0 and the sites from the one returned on are the scalar rules'.
template <typename T>
using SitesKernel = int32_t (*)(const uint8_t* const* pRows, int parity, int32_t width, int32_t maxValue,
                                DifferenceOf<T>* pDifferences);

// A kernel of colours does the pixel pairs (2p, 2p + 1) from p = 0 on of a row whose red or blue sites have the
// parity of the kernel, as far as its loads stay inside the row, and returns the first pair it left. pSource is the
// row, pUp, pMid and pDown the differences of the rows above, at and below it; pOwn receives the row's own one of red
// and blue, pOther the other.
template <typename T>
using ColourPairsKernel = int32_t (*)(const uint8_t* pSource, int32_t width, int32_t maxValue,
                                      const DifferenceOf<T>* pUp, const DifferenceOf<T>* pMid,
                                      const DifferenceOf<T>* pDown, T* pOwn, T* pOther, T* pGreen);

// A kernel of colours of an 8-bit mosaic (maxValue 255) that writes the pairs as 3-byte pixels to pPixels: the
// row's own one of red and blue first or last as the kernel says, green in the middle.
using ColourPixelsKernel = int32_t (*)(const uint8_t* pSource, int32_t width, const int16_t* pUp, const int16_t* pMid,
                                       const int16_t* pDown, uint8_t* pPixels);

// The portable kernels leave every site and pair to the scalar rules of CEdgeSensingRows.
template <typename T> int32_t sitesPortable(const uint8_t* const*, int, int32_t, int32_t, DifferenceOf<T>*)
{
    return 1;
}

template <typename T>
int32_t colourPairsPortable(const uint8_t*, int32_t, int32_t, const DifferenceOf<T>*, const DifferenceOf<T>*,
                            const DifferenceOf<T>*, T*, T*, T*)
{
    return 0;
}

int32_t colourPixelsPortable(const uint8_t*, int32_t, const int16_t*, const int16_t*, const int16_t*, uint8_t*)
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
    // a where b > 0, -a where b < 0, 0 where b == 0.
    ZV_LANE_FUNCTION __m256i sign(__m256i a, __m256i b) { return _mm256_sign_epi16(a, b); }
    ZV_LANE_FUNCTION __m256i shiftRight(__m256i a, int bits) { return _mm256_srai_epi16(a, bits); }
    ZV_LANE_FUNCTION __m256i clamp(__m256i v, __m256i maximum)
    {
        return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), maximum);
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
    ZV_LANE_FUNCTION __m256i sign(__m256i a, __m256i b) { return _mm256_sign_epi32(a, b); }
    ZV_LANE_FUNCTION __m256i shiftRight(__m256i a, int bits) { return _mm256_srai_epi32(a, bits); }
    ZV_LANE_FUNCTION __m256i clamp(__m256i v, __m256i maximum)
    {
        return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), maximum);
    }
};

ZV_LANE_FUNCTION __m256i loadVector(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

ZV_LANE_FUNCTION void storeVector(void* p, __m256i v)
{
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// Row y - 2 + i of the five rows around a row of sites.
struct SiteRows
{
    const uint8_t* pRows[5];
};

// The differences of the kSamples / 2 sites from the one in column x on, into pOut.
template <typename L>
ZV_LANE_FUNCTION void sitesAt(const SiteRows& rows, ptrdiff_t x, __m256i maxSamples, __m256i maxLanes,
                              typename L::Difference* pOut)
{
    constexpr ptrdiff_t kSampleBytes = sizeof(typename L::Sample);
    const ptrdiff_t at = x * kSampleBytes;
    const uint8_t* const pCentre = rows.pRows[2] + at;
    const __m256i before = L::limit(loadVector(pCentre - 2 * kSampleBytes), maxSamples);
    const __m256i centreAndRight = L::limit(loadVector(pCentre), maxSamples);
    const __m256i farRight = L::even(L::limit(loadVector(pCentre + 2 * kSampleBytes), maxSamples));
    const __m256i farLeft = L::even(before);
    const __m256i left = L::odd(before);
    const __m256i centre = L::even(centreAndRight);
    const __m256i right = L::odd(centreAndRight);
    const __m256i farUp = L::even(L::limit(loadVector(rows.pRows[0] + at), maxSamples));
    const __m256i up = L::even(L::limit(loadVector(rows.pRows[1] + at), maxSamples));
    const __m256i down = L::even(L::limit(loadVector(rows.pRows[3] + at), maxSamples));
    const __m256i farDown = L::even(L::limit(loadVector(rows.pRows[4] + at), maxSamples));
    const __m256i c2 = L::add(centre, centre);
    const __m256i horizontalCurve = L::sub(L::sub(c2, farLeft), farRight);
    const __m256i verticalCurve = L::sub(L::sub(c2, farUp), farDown);
    const __m256i gradH = L::add(L::abs(L::sub(left, right)), L::abs(horizontalCurve));
    const __m256i gradV = L::add(L::abs(L::sub(up, down)), L::abs(verticalCurve));
    const __m256i leftRight = L::add(left, right);
    const __m256i upDown = L::add(up, down);
    const __m256i h = L::add(L::add(leftRight, leftRight), horizontalCurve);
    const __m256i v = L::add(L::add(upDown, upDown), verticalCurve);
    // 2h where the horizontal gradient is the smaller, 2v where the vertical one is, h + v on a tie; green is that
    // plus 4, shifted by 3, as (2h + 4) >> 3 == (h + 2) >> 2.
    const __m256i sum = L::add(L::add(h, v), L::sign(L::sub(h, v), L::sub(gradV, gradH)));
    const __m256i green = L::clamp(L::shiftRight(L::add(sum, L::broadcast(4)), 3), maxLanes);
    storeVector(pOut, L::sub(centre, green));
}

template <typename L>
ZV_TARGET_AVX2 int32_t sitesAVX2(const uint8_t* const* pRows, int parity, int32_t width, int32_t maxValue,
                                 typename L::Difference* pDifferences)
{
    constexpr int32_t kSites = L::kSamples / 2;
    // The last first site of a step whose loads, kSamples + 2 columns from its column - 2 on, stay inside the row;
    // the last step may overlap the one before it.
    const int32_t last = (width - parity - L::kSamples - 2) / 2;
    if (last < 1) {
        return 1;
    }
    const SiteRows rows{{pRows[0], pRows[1], pRows[2], pRows[3], pRows[4]}};
    const __m256i maxSamples = _mm256_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(maxValue)));
    const __m256i maxLanes = L::broadcast(maxValue);
    for (int32_t k = 1; k < last; k += kSites) {
        sitesAt<L>(rows, parity + 2 * k, maxSamples, maxLanes, pDifferences + k);
    }
    sitesAt<L>(rows, parity + 2 * last, maxSamples, maxLanes, pDifferences + last);
    return last + kSites;
}

// The colours of the kSamples / 2 pairs (2p, 2p + 1) from p on, a lane per pair: the row's own one of red and blue,
// the other one and green, each at the pair's red or blue site and at its green site. ownAtGreen, otherAtChroma and
// otherAtGreen may lie outside 0 .. maxValue; the users limit them.
struct PairColours
{
    __m256i ownAtChroma;
    __m256i ownAtGreen;
    __m256i otherAtChroma;
    __m256i otherAtGreen;
    __m256i greenAtChroma;
    __m256i greenAtGreen;
};

// kOddChroma: the red or blue site of a pair is its odd column.
template <typename L, bool kOddChroma>
ZV_LANE_FUNCTION PairColours pairColoursAt(const uint8_t* pSource, ptrdiff_t p, __m256i maxSamples,
                                           const typename L::Difference* pUp, const typename L::Difference* pMid,
                                           const typename L::Difference* pDown)
{
    // The sites diagonal to the pair's red or blue site in the rows above and below: p and p - 1, or p and p + 1;
    // those beside its green site in the row itself: p and p + 1, or p - 1 and p.
    constexpr ptrdiff_t kDiagonal = kOddChroma ? 1 : -1;
    constexpr ptrdiff_t kBeside = kOddChroma ? -1 : 1;
    const __m256i one = L::broadcast(1);
    const __m256i two = L::broadcast(2);
    const __m256i samples =
        L::limit(loadVector(pSource + 2 * p * static_cast<ptrdiff_t>(sizeof(typename L::Sample))), maxSamples);
    const __m256i chroma = kOddChroma ? L::odd(samples) : L::even(samples);
    const __m256i green = kOddChroma ? L::even(samples) : L::odd(samples);
    const __m256i mid = loadVector(pMid + p);
    const __m256i vertical = L::add(loadVector(pUp + p), loadVector(pDown + p));
    const __m256i diagonal = L::add(loadVector(pUp + p + kDiagonal), loadVector(pDown + p + kDiagonal));
    const __m256i beside = L::add(mid, loadVector(pMid + p + kBeside));
    const __m256i siteGreen = L::sub(chroma, mid);
    return {chroma,
            L::add(green, L::shiftRight(L::add(beside, one), 1)),
            L::add(siteGreen, L::shiftRight(L::add(L::add(vertical, diagonal), two), 2)),
            L::add(green, L::shiftRight(L::add(vertical, one), 1)),
            siteGreen,
            green};
}

// The pairs of a row from the values at their red or blue site and at their green site.
template <typename L, bool kOddChroma> ZV_LANE_FUNCTION __m256i pairsOf(__m256i atChroma, __m256i atGreen)
{
    return kOddChroma ? L::interleave(atGreen, atChroma) : L::interleave(atChroma, atGreen);
}

template <typename L, bool kOddChroma>
ZV_LANE_FUNCTION void colourPairsAt(const uint8_t* pSource, ptrdiff_t p, __m256i maxSamples, __m256i maxLanes,
                                    const typename L::Difference* pUp, const typename L::Difference* pMid,
                                    const typename L::Difference* pDown, typename L::Sample* pOwn,
                                    typename L::Sample* pOther, typename L::Sample* pGreen)
{
    const PairColours c = pairColoursAt<L, kOddChroma>(pSource, p, maxSamples, pUp, pMid, pDown);
    storeVector(pOwn + 2 * p, pairsOf<L, kOddChroma>(c.ownAtChroma, L::clamp(c.ownAtGreen, maxLanes)));
    storeVector(pOther + 2 * p,
                pairsOf<L, kOddChroma>(L::clamp(c.otherAtChroma, maxLanes), L::clamp(c.otherAtGreen, maxLanes)));
    storeVector(pGreen + 2 * p, pairsOf<L, kOddChroma>(c.greenAtChroma, c.greenAtGreen));
}

template <typename L, bool kOddChroma>
ZV_TARGET_AVX2 int32_t colourPairsAVX2(const uint8_t* pSource, int32_t width, int32_t maxValue,
                                       const typename L::Difference* pUp, const typename L::Difference* pMid,
                                       const typename L::Difference* pDown, typename L::Sample* pOwn,
                                       typename L::Sample* pOther, typename L::Sample* pGreen)
{
    constexpr int32_t kPairs = L::kSamples / 2;
    if (width < L::kSamples) {
        return 0;
    }
    // The last first pair of a step whose samples stay inside the row; the last step may overlap the one before it.
    const int32_t last = (width - L::kSamples) / 2;
    const __m256i maxSamples = _mm256_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(maxValue)));
    const __m256i maxLanes = L::broadcast(maxValue);
    for (int32_t p = 0; p < last; p += kPairs) {
        colourPairsAt<L, kOddChroma>(pSource, p, maxSamples, maxLanes, pUp, pMid, pDown, pOwn, pOther, pGreen);
    }
    colourPairsAt<L, kOddChroma>(pSource, last, maxSamples, maxLanes, pUp, pMid, pDown, pOwn, pOther, pGreen);
    return last + kPairs;
}

// The byte shuffles and blends that interleave three channels of 16 pixels per 128-bit lane into 48 bytes of 3-byte
// pixels, each channel given as _mm256_packus_epi16 of its even and odd pixels makes it: the even pixels in bytes
// 0-7 of the lane, the odd ones in bytes 8-15. Byte j of block o (bytes 16o .. 16o + 15 of the 48) is channel
// (16o + j) % 3 of pixel (16o + j) / 3. As 16 % 3 == 1, a channel has its byte at position j in one block only, so
// one shuffle per channel serves the three blocks, and two blends per block pick the channel of each position.
struct PixelInterleave
{
    alignas(32) int8_t order[3][32];
    // Where block o takes channel 1 and where channel 2 (over channel 0).
    alignas(32) int8_t select[3][2][32];
};

constexpr PixelInterleave makePixelInterleave()
{
    PixelInterleave t{};
    for (int j = 0; j < 32; ++j) {
        const int position = j % 16;
        for (int o = 0; o < 3; ++o) {
            const int byte = 16 * o + position;
            const int pixel = byte / 3;
            t.order[byte % 3][j] = static_cast<int8_t>(pixel % 2 == 0 ? pixel / 2 : 8 + pixel / 2);
            t.select[o][0][j] = static_cast<int8_t>(byte % 3 == 1 ? -1 : 0);
            t.select[o][1][j] = static_cast<int8_t>(byte % 3 == 2 ? -1 : 0);
        }
    }
    return t;
}

constexpr PixelInterleave kPixelInterleave = makePixelInterleave();

ZV_LANE_FUNCTION __m256i loadTable(const int8_t (&table)[32])
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
}

// Block o of the shuffled channels q0, q1, q2.
ZV_LANE_FUNCTION __m256i pixelBlock(int o, __m256i q0, __m256i q1, __m256i q2)
{
    return _mm256_blendv_epi8(_mm256_blendv_epi8(q0, q1, loadTable(kPixelInterleave.select[o][0])), q2,
                              loadTable(kPixelInterleave.select[o][1]));
}

// 32 pixels of three channels, each in lanes of pairs (even and odd pixels apart), to 96 bytes at pPixels. packus
// limits every value to 0 .. 255.
ZV_LANE_FUNCTION void storePixels(uint8_t* pPixels, __m256i even0, __m256i odd0, __m256i even1, __m256i odd1,
                                  __m256i even2, __m256i odd2)
{
    const __m256i q0 = _mm256_shuffle_epi8(_mm256_packus_epi16(even0, odd0), loadTable(kPixelInterleave.order[0]));
    const __m256i q1 = _mm256_shuffle_epi8(_mm256_packus_epi16(even1, odd1), loadTable(kPixelInterleave.order[1]));
    const __m256i q2 = _mm256_shuffle_epi8(_mm256_packus_epi16(even2, odd2), loadTable(kPixelInterleave.order[2]));
    const __m256i b0 = pixelBlock(0, q0, q1, q2);
    const __m256i b1 = pixelBlock(1, q0, q1, q2);
    const __m256i b2 = pixelBlock(2, q0, q1, q2);
    // Lane 0 of the blocks holds bytes 0-47, lane 1 bytes 48-95.
    storeVector(pPixels, _mm256_permute2x128_si256(b0, b1, 0x20));
    storeVector(pPixels + 32, _mm256_permute2x128_si256(b2, b0, 0x30));
    storeVector(pPixels + 64, _mm256_permute2x128_si256(b1, b2, 0x31));
}

template <bool kOddChroma, bool kOwnFirst>
ZV_LANE_FUNCTION void colourPixelsAt(const uint8_t* pSource, ptrdiff_t p, const int16_t* pUp, const int16_t* pMid,
                                     const int16_t* pDown, uint8_t* pPixels)
{
    const PairColours c = pairColoursAt<Lanes16, kOddChroma>(pSource, p, __m256i{}, pUp, pMid, pDown);
    // Even and odd pixels of each colour.
    const __m256i ownEven = kOddChroma ? c.ownAtGreen : c.ownAtChroma;
    const __m256i ownOdd = kOddChroma ? c.ownAtChroma : c.ownAtGreen;
    const __m256i otherEven = kOddChroma ? c.otherAtGreen : c.otherAtChroma;
    const __m256i otherOdd = kOddChroma ? c.otherAtChroma : c.otherAtGreen;
    const __m256i greenEven = kOddChroma ? c.greenAtGreen : c.greenAtChroma;
    const __m256i greenOdd = kOddChroma ? c.greenAtChroma : c.greenAtGreen;
    uint8_t* const pAt = pPixels + 6 * p;
    if constexpr (kOwnFirst) {
        storePixels(pAt, ownEven, ownOdd, greenEven, greenOdd, otherEven, otherOdd);
    } else {
        storePixels(pAt, otherEven, otherOdd, greenEven, greenOdd, ownEven, ownOdd);
    }
}

// How far ahead of its stores the kernel of pixels asks for the lines of the output: with the processor's own
// prefetching alone the stores wait for each line of the output to be read for ownership.
constexpr uintptr_t kPixelPrefetchBytes = 4096;

template <bool kOddChroma, bool kOwnFirst>
ZV_TARGET_AVX2 int32_t colourPixels8AVX2(const uint8_t* pSource, int32_t width, const int16_t* pUp, const int16_t* pMid,
                                         const int16_t* pDown, uint8_t* pPixels)
{
    constexpr int32_t kPairs = Lanes16::kSamples / 2;
    if (width < Lanes16::kSamples) {
        return 0;
    }
    // As in colourPairsAVX2.
    const int32_t last = (width - Lanes16::kSamples) / 2;
    for (int32_t p = 0; p < last; p += kPairs) {
        // Two lines for the 96 bytes of a step; an address past the image is a hint like any other.
        const uintptr_t ahead =
            reinterpret_cast<uintptr_t>(pPixels + 6 * static_cast<ptrdiff_t>(p)) + kPixelPrefetchBytes;
        __builtin_prefetch(reinterpret_cast<const void*>(ahead), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64), 1);
        colourPixelsAt<kOddChroma, kOwnFirst>(pSource, p, pUp, pMid, pDown, pPixels);
    }
    colourPixelsAt<kOddChroma, kOwnFirst>(pSource, last, pUp, pMid, pDown, pPixels);
    return last + kPairs;
}

#undef ZV_LANE_FUNCTION

// GCC 12's AVX-512 intrinsics pass undefined vectors along, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// sitesAVX2 for 1-byte samples in 512-bit vectors: 32 sites a step.
ZV_TARGET_AVX512 int32_t sites8AVX512(const uint8_t* const* pRows, int parity, int32_t width, int32_t,
                                      int16_t* pDifferences)
{
    constexpr int32_t kSamples = 64;
    const __m512i lowBytes = _mm512_set1_epi16(0xFF);
    const __m512i maxLanes = _mm512_set1_epi16(255);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i two = _mm512_set1_epi16(2);
    const __m512i four = _mm512_set1_epi16(4);
    int32_t k = 1;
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
ZV_TARGET_AVX512 int32_t colourPairs8AVX512(const uint8_t* pSource, int32_t width, int32_t, const int16_t* pUp,
                                            const int16_t* pMid, const int16_t* pDown, uint8_t* pOwn, uint8_t* pOther,
                                            uint8_t* pGreen)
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
        const __m512i siteGreen = _mm512_sub_epi16(chroma, _mm512_loadu_si512(pMid + p));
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
    SitesKernel<T> sites;
    // Rows with their red or blue sites in the even and in the odd columns.
    ColourPairsKernel<T> evenPairs;
    ColourPairsKernel<T> oddPairs;
};

template <typename T> const EdgeSensingKernels<T>& edgeSensingKernels()
{
    const EdgeSensingKernels<T> portable{sitesPortable<T>, colourPairsPortable<T>, colourPairsPortable<T>};
#if defined(__x86_64__)
    using L = std::conditional_t<sizeof(T) == 1, Lanes16, Lanes32>;
    const EdgeSensingKernels<T> avx2{sitesAVX2<L>, colourPairsAVX2<L, false>, colourPairsAVX2<L, true>};
    if constexpr (sizeof(T) == 1) {
        const EdgeSensingKernels<T> avx512{sites8AVX512, colourPairs8AVX512<false>, colourPairs8AVX512<true>};
        static const EdgeSensingKernels<T> kernels = PickKernel(portable, avx2, avx512);
        return kernels;
    }
    static const EdgeSensingKernels<T> kernels = PickKernel(portable, avx2, avx2);
#else
    static const EdgeSensingKernels<T> kernels = portable;
#endif
    return kernels;
}

// The kernels of 3-byte pixels by the parity of the red or blue sites and whether the row's own one of them comes
// first.
struct PixelKernels
{
    ColourPixelsKernel kernels[2][2];
};

const PixelKernels& pixelKernels()
{
    const PixelKernels portable{
        {{colourPixelsPortable, colourPixelsPortable}, {colourPixelsPortable, colourPixelsPortable}}};
#if defined(__x86_64__)
    const PixelKernels avx2{{{colourPixels8AVX2<false, false>, colourPixels8AVX2<false, true>},
                             {colourPixels8AVX2<true, false>, colourPixels8AVX2<true, true>}}};
    static const PixelKernels kernels = PickKernel(portable, avx2, avx2);
#else
    static const PixelKernels kernels = portable;
#endif
    return kernels;
}

} // namespace

template <typename T>
CEdgeSensingRows<T>::CEdgeSensingRows(const BayerMosaic& m, const MosaicPlane<T>& source, int32_t firstRow)
    : m_m(m), m_source(source), m_y(firstRow), m_slotLength(static_cast<size_t>(m.width + 1) / 2 + 4)
{
    m_differences.resize(3 * m_slotLength);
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
    Difference* const pDifferences = m_differences.data() + slotOf(y) * m_slotLength + 1;
    const int32_t sites = (m_m.width - parity + 1) / 2;
    const int32_t done = edgeSensingKernels<T>().sites(pRows, parity, m_m.width, m_m.maxValue, pDifferences);
    for (int32_t k = 0; k < sites; k = k == 0 ? done : k + 1) {
        const int32_t x = parity + 2 * k;
        pDifferences[k] = static_cast<Difference>(sampleOf<T>(pRows[2], x, m_m.maxValue) - greenAt<T>(m_m, pRows, x));
    }
    // The sites reflected at both ends of the row.
    pDifferences[-1] = pDifferences[0];
    pDifferences[sites] = pDifferences[sites - 1];
}

template <typename T>
template <typename F>
void CEdgeSensingRows<T>::forEachPairFrom(int32_t y, int32_t first, F&& put) const
{
    const int32_t width = m_m.width;
    const int32_t maxValue = m_m.maxValue;
    const int parity = m_m.chromaParity(y);
    const Difference* const pUp = differencesOf(y - 1);
    const Difference* const pMid = differencesOf(y);
    const Difference* const pDown = differencesOf(y + 1);
    const uint8_t* const pSource = m_source.row(y);
    const int32_t diagonal = parity == 0 ? -1 : 0;
    const int32_t beside = parity == 0 ? 0 : -1;
    for (int32_t p = first; 2 * p < width; ++p) {
        const int32_t atChroma = 2 * p + parity;
        if (atChroma < width) {
            const int32_t own = sampleOf<T>(pSource, atChroma, maxValue);
            const int32_t green = own - pMid[p];
            const int32_t difference =
                (pUp[p + diagonal] + pUp[p + diagonal + 1] + pDown[p + diagonal] + pDown[p + diagonal + 1] + 2) >> 2;
            put(atChroma, own, green, clampTo(green + difference, maxValue));
        }
        const int32_t atGreen = 2 * p + 1 - parity;
        if (atGreen < width) {
            const int32_t green = sampleOf<T>(pSource, atGreen, maxValue);
            const int32_t horizontal = (pMid[p + beside] + pMid[p + beside + 1] + 1) >> 1;
            const int32_t vertical = (pUp[p] + pDown[p] + 1) >> 1;
            put(atGreen, clampTo(green + horizontal, maxValue), green, clampTo(green + vertical, maxValue));
        }
    }
}

template <typename T> void CEdgeSensingRows<T>::next(const T*& pR, const T*& pG, const T*& pB)
{
    const int32_t y = m_y++;
    computeSites(y + 1);
    const int32_t width = m_m.width;
    if (m_colours.empty()) {
        m_colours.resize(3 * static_cast<size_t>(width));
    }
    T* const pRed = m_colours.data();
    T* const pGreen = pRed + width;
    T* const pBlue = pGreen + width;
    T* const pOwn = m_m.isRedRow(y) ? pRed : pBlue;
    T* const pOther = m_m.isRedRow(y) ? pBlue : pRed;
    const EdgeSensingKernels<T>& kernels = edgeSensingKernels<T>();
    const int32_t done = (m_m.chromaParity(y) == 0 ? kernels.evenPairs : kernels.oddPairs)(
        m_source.row(y), width, m_m.maxValue, differencesOf(y - 1), differencesOf(y), differencesOf(y + 1), pOwn,
        pOther, pGreen);
    forEachPairFrom(y, done, [&](int32_t x, int32_t own, int32_t green, int32_t other) {
        pOwn[x] = static_cast<T>(own);
        pGreen[x] = static_cast<T>(green);
        pOther[x] = static_cast<T>(other);
    });
    pR = pRed;
    pG = pGreen;
    pB = pBlue;
}

template <> void CEdgeSensingRows<uint8_t>::nextPixels(uint8_t* pPixels, bool isRedFirst)
{
    const int32_t y = m_y++;
    computeSites(y + 1);
    const bool isOwnFirst = m_m.isRedRow(y) == isRedFirst;
    const ColourPixelsKernel kernel = pixelKernels().kernels[m_m.chromaParity(y)][isOwnFirst ? 1 : 0];
    const int32_t done =
        kernel(m_source.row(y), m_m.width, differencesOf(y - 1), differencesOf(y), differencesOf(y + 1), pPixels);
    forEachPairFrom(y, done, [&](int32_t x, int32_t own, int32_t green, int32_t other) {
        uint8_t* const pPixel = pPixels + 3 * static_cast<ptrdiff_t>(x);
        pPixel[0] = static_cast<uint8_t>(isOwnFirst ? own : other);
        pPixel[1] = static_cast<uint8_t>(green);
        pPixel[2] = static_cast<uint8_t>(isOwnFirst ? other : own);
    });
}

template class CEdgeSensingRows<uint8_t>;
template class CEdgeSensingRows<uint16_t>;

} // namespace zv
