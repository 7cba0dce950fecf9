#include "byteLookup.h"

#include "kernelLevel.h"

#include <algorithm>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zv {

namespace {

using MapByteRowKernel = void (*)(const uint8_t* pIn, uint8_t* pOut, int64_t count, const uint8_t* pEven,
                                  const uint8_t* pOdd);

inline void mapBytesFrom(const uint8_t* pIn, uint8_t* pOut, int64_t x, int64_t count, const uint8_t* pEven,
                         const uint8_t* pOdd)
{
    for (; x < count; ++x) {
        pOut[x] = ((x & 1) == 0 ? pEven : pOdd)[pIn[x]];
    }
}

void mapByteRowPortable(const uint8_t* pIn, uint8_t* pOut, int64_t count, const uint8_t* pEven, const uint8_t* pOdd)
{
    mapBytesFrom(pIn, pOut, 0, count, pEven, pOdd);
}

#if defined(__x86_64__)
// 32 samples a step, each table as two halves of eight blocks of 16 entries, the samples of the upper half taken with
// their top bit flipped. For block k of a half the sample plus 0x70 - 16 k, saturated, keeps its low nibble with the
// top bit clear for the samples of blocks 0 .. k of that half only, and vpshufb gives 0 where the top bit is set; so a
// sample of block b meets the blocks b .. 7 of its half, and with block k holding the entries of k xored with those
// of k + 1 (block 7 as it is) the xor of what it meets is the entry of b. Two tables are looked up apart and blended
// by column. Each step loads its samples before it stores them.
ZV_TARGET_AVX2 inline void loadDifferenceBlocks(const uint8_t* pTable, __m256i (&blocks)[16])
{
    for (int half = 0; half < 2; ++half) {
        const uint8_t* const pHalf = pTable + 128 * half;
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pHalf + 112));
        blocks[8 * half + 7] = _mm256_broadcastsi128_si256(next);
        for (int k = 6; k >= 0; --k) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pHalf + 16 * k));
            blocks[8 * half + k] = _mm256_broadcastsi128_si256(_mm_xor_si128(block, next));
            next = block;
        }
    }
}

template <bool kIsOneTable>
ZV_TARGET_AVX2 inline void mapByteRowAVX2Tables(const uint8_t* pIn, uint8_t* pOut, int64_t count, const uint8_t* pEven,
                                                const uint8_t* pOdd)
{
    __m256i even[16];
    __m256i odd[16];
    loadDifferenceBlocks(pEven, even);
    if constexpr (!kIsOneTable) {
        loadDifferenceBlocks(pOdd, odd);
    }
    const __m256i oddColumns = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
    const __m256i topBit = _mm256_set1_epi8(static_cast<char>(0x80));
    int64_t x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pIn + x));
        const __m256i upper = _mm256_xor_si256(lower, topBit);
        __m256i mapped = _mm256_setzero_si256();
        for (int k = 0; k < 8; ++k) {
            const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x70 - 16 * k));
            for (int half = 0; half < 2; ++half) {
                const __m256i index = _mm256_adds_epu8(half == 0 ? lower : upper, bias);
                const __m256i atEven = _mm256_shuffle_epi8(even[8 * half + k], index);
                if constexpr (kIsOneTable) {
                    mapped = _mm256_xor_si256(mapped, atEven);
                } else {
                    mapped = _mm256_xor_si256(
                        mapped, _mm256_blendv_epi8(atEven, _mm256_shuffle_epi8(odd[8 * half + k], index), oddColumns));
                }
            }
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pOut + x), mapped);
    }
    mapBytesFrom(pIn, pOut, x, count, pEven, pOdd);
}

ZV_TARGET_AVX2 void mapByteRowAVX2(const uint8_t* pIn, uint8_t* pOut, int64_t count, const uint8_t* pEven,
                                   const uint8_t* pOdd)
{
    if (pEven == pOdd) {
        mapByteRowAVX2Tables<true>(pIn, pOut, count, pEven, pOdd);
    } else {
        mapByteRowAVX2Tables<false>(pIn, pOut, count, pEven, pOdd);
    }
}

// 64 samples a step, each table in four registers: the byte permutes look up the entries below and above 128, the
// sample's top bit picks one of them. Each step loads its samples before it stores them.
ZV_TARGET_AVX512 void mapByteRowAVX512(const uint8_t* pIn, uint8_t* pOut, int64_t count, const uint8_t* pEven,
                                       const uint8_t* pOdd)
{
    __m512i even[4];
    __m512i odd[4];
    for (int i = 0; i < 4; ++i) {
        even[i] = _mm512_loadu_si512(pEven + 64 * i);
        odd[i] = _mm512_loadu_si512(pOdd + 64 * i);
    }
    constexpr __mmask64 kOddColumns = 0xAAAAAAAAAAAAAAAAull;
    int64_t x = 0;
    for (; x + 64 <= count; x += 64) {
        const __m512i samples = _mm512_loadu_si512(pIn + x);
        const __mmask64 isHigh = _mm512_movepi8_mask(samples);
        const __m512i atEven = _mm512_mask_blend_epi8(isHigh, _mm512_permutex2var_epi8(even[0], samples, even[1]),
                                                      _mm512_permutex2var_epi8(even[2], samples, even[3]));
        const __m512i atOdd = _mm512_mask_blend_epi8(isHigh, _mm512_permutex2var_epi8(odd[0], samples, odd[1]),
                                                     _mm512_permutex2var_epi8(odd[2], samples, odd[3]));
        _mm512_storeu_si512(pOut + x, _mm512_mask_blend_epi8(kOddColumns, atEven, atOdd));
    }
    mapBytesFrom(pIn, pOut, x, count, pEven, pOdd);
}
#endif

} // namespace

void MapByteRow(const uint8_t* pIn, uint8_t* pOut, int64_t count, const uint8_t* pEven, const uint8_t* pOdd)
{
#if defined(__x86_64__)
    static const MapByteRowKernel kernel =
        PickKernel<MapByteRowKernel>(mapByteRowPortable, mapByteRowAVX2, mapByteRowAVX512);
#else
    static const MapByteRowKernel kernel = mapByteRowPortable;
#endif
    kernel(pIn, pOut, count, pEven, pOdd);
}

namespace {

inline int64_t lineValue(int64_t v, const ByteLine& line)
{
    return (v * line.factor + line.offset) >> 16;
}

inline uint8_t clampedLineValue(int64_t v, const ByteLine& line)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(lineValue(v, line), 0, 255));
}

using MapByteLinesKernel = void (*)(uint8_t* pRow, int64_t count, const ByteLine& even, const ByteLine& odd);

inline void mapByteLinesFrom(uint8_t* pRow, int64_t x, int64_t count, const ByteLine& even, const ByteLine& odd)
{
    for (; x < count; ++x) {
        pRow[x] = clampedLineValue(pRow[x], (x & 1) == 0 ? even : odd);
    }
}

void mapByteLinesPortable(uint8_t* pRow, int64_t count, const ByteLine& even, const ByteLine& odd)
{
    mapByteLinesFrom(pRow, 0, count, even, odd);
}

#if defined(__x86_64__)
// 32 samples a step, eight per 32-bit lane group: v * factor + offset, shifted right by 16 with sign, then packed
// with signed saturation to 16 bits and unsigned saturation to 8 bits, which is the clamp to 0 .. 255.
ZV_TARGET_AVX2 inline __m256i byteLinesOfEight(const uint8_t* p, __m256i factor, __m256i offset)
{
    const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, factor), offset), 16);
}

ZV_TARGET_AVX2 void mapByteLinesAVX2(uint8_t* pRow, int64_t count, const ByteLine& even, const ByteLine& odd)
{
    const __m256i factor = _mm256_setr_epi32(even.factor, odd.factor, even.factor, odd.factor, even.factor, odd.factor,
                                             even.factor, odd.factor);
    const __m256i offset = _mm256_setr_epi32(even.offset, odd.offset, even.offset, odd.offset, even.offset, odd.offset,
                                             even.offset, odd.offset);
    int64_t x = 0;
    for (; x + 32 <= count; x += 32) {
        uint8_t* const p = pRow + x;
        // packs and packus work per 128-bit lane: words 0-3 | 8-11 ... put back in order by the final permute.
        const __m256i words01 =
            _mm256_packs_epi32(byteLinesOfEight(p, factor, offset), byteLinesOfEight(p + 8, factor, offset));
        const __m256i words23 =
            _mm256_packs_epi32(byteLinesOfEight(p + 16, factor, offset), byteLinesOfEight(p + 24, factor, offset));
        const __m256i bytes = _mm256_packus_epi16(words01, words23);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    }
    mapByteLinesFrom(pRow, x, count, even, odd);
}
#endif

} // namespace

bool FindByteLine(const uint8_t* pTable, ByteLine& line)
{
    // Entry e asks for lower(v) <= v f + o <= upper(v): e * 2^16 .. (e + 1) * 2^16 - 1, without the lower bound for 0
    // and without the upper one for 255 (the clamps). Such an o exists for f exactly when every pair v < w has
    // lower(w) - upper(v) <= (w - v) f <= upper(w) - lower(v); the pairs bound f to an interval.
    constexpr int64_t kFixedOne = int64_t{1} << 16;
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
    const auto lower = [&](int v) { return pTable[v] == 0 ? -kNone : pTable[v] * kFixedOne; };
    const auto upper = [&](int v) { return pTable[v] == 255 ? kNone : (pTable[v] + 1) * kFixedOne - 1; };
    const auto floorDivide = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    int64_t lowestFactor = std::numeric_limits<int32_t>::min() / 256;
    int64_t highestFactor = std::numeric_limits<int32_t>::max() / 256;
    for (int v = 0; v < 256; ++v) {
        for (int w = v + 1; w < 256; ++w) {
            if (lower(w) != -kNone && upper(v) != kNone) {
                lowestFactor = std::max(lowestFactor, -floorDivide(upper(v) - lower(w), w - v));
            }
            if (upper(w) != kNone && lower(v) != -kNone) {
                highestFactor = std::min(highestFactor, floorDivide(upper(w) - lower(v), w - v));
            }
        }
    }
    if (lowestFactor > highestFactor) {
        return false;
    }
    // Any factor of the interval does; the offset is the smallest the entries allow.
    const int64_t factor = lowestFactor > 0 ? lowestFactor : std::min<int64_t>(0, highestFactor);
    int64_t lowestOffset = -kNone;
    int64_t highestOffset = kNone;
    for (int64_t v = 0; v < 256; ++v) {
        if (lower(static_cast<int>(v)) != -kNone) {
            lowestOffset = std::max(lowestOffset, lower(static_cast<int>(v)) - v * factor);
        }
        if (upper(static_cast<int>(v)) != kNone) {
            highestOffset = std::min(highestOffset, upper(static_cast<int>(v)) - v * factor);
        }
    }
    const int64_t offset = lowestOffset != -kNone ? lowestOffset : (highestOffset != kNone ? highestOffset : 0);
    if (offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    const ByteLine candidate{static_cast<int32_t>(factor), static_cast<int32_t>(offset)};
    for (int64_t v = 0; v < 256; ++v) {
        const int64_t sum = v * candidate.factor + candidate.offset;
        if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max() ||
            clampedLineValue(v, candidate) != pTable[v]) {
            return false;
        }
    }
    line = candidate;
    return true;
}

void MapByteRowByLines(uint8_t* pRow, int64_t count, const ByteLine& even, const ByteLine& odd)
{
#if defined(__x86_64__)
    static const MapByteLinesKernel kernel =
        PickKernel<MapByteLinesKernel>(mapByteLinesPortable, mapByteLinesAVX2, mapByteLinesAVX2);
#else
    static const MapByteLinesKernel kernel = mapByteLinesPortable;
#endif
    kernel(pRow, count, even, odd);
}

} // namespace zv
