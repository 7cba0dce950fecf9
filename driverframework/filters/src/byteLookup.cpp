#include "byteLookup.h"

#include "kernelLevel.h"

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
        PickKernel<MapByteRowKernel>(mapByteRowPortable, mapByteRowPortable, mapByteRowAVX512);
#else
    static const MapByteRowKernel kernel = mapByteRowPortable;
#endif
    kernel(pIn, pOut, count, pEven, pOdd);
}

} // namespace zv
