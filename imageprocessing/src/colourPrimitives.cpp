// Grey and YUV conversions. The arithmetic is IEEE double with exactly the fused multiply-adds
// written here (the library builds with -ffp-contract=off), truncated toward zero, then limited.
#include "primitiveSupport.h"
#include "simdShuffles.h"

#include <array>
#include <cmath>

using namespace falcrum;

namespace {

// 0.299 c0 + 0.587 c1 + 0.114 c2, samples in memory order.
FALCRUM_INLINE double luma(double c0, double c1, double c2)
{
    return std::fma(c2, 0.114, std::fma(c0, 0.299, c1 * 0.587));
}

FALCRUM_INLINE int lumaByte(double y)
{
    return limitTo255(static_cast<int>(y));
}

// Writes R, G, B of one pixel; u and v are already centred on 0.
FALCRUM_INLINE void yuvToRgb(double y, double u, double v, Ipp8u* d)
{
    d[0] = static_cast<Ipp8u>(clampToByte(static_cast<int>(std::fma(1.14, v, y))));
    d[1] = static_cast<Ipp8u>(clampToByte(static_cast<int>(std::fma(-0.581, v, std::fma(-0.394, u, y)))));
    d[2] = static_cast<Ipp8u>(clampToByte(static_cast<int>(std::fma(2.032, u, y))));
}

// Exact integer grey. With t = 299 c0 + 587 c1 + 114 c2 the double formula gives t / 1000, except at
// some ties (t % 1000 == 0), where it lands just below and truncates to t / 1000 - 1. A tie fixes c0
// given c1 and c2 (299 is invertible modulo 1000), so a table over c1, c2 holds that correction.
FALCRUM_INLINE unsigned lumaTimes1000(unsigned c0, unsigned c1, unsigned c2)
{
    return 299u * c0 + 587u * c1 + 114u * c2;
}

// t / 1000 for t up to 255000: (t / 8) / 125, the division by 125 as a multiply-shift exact below 2^15.
FALCRUM_INLINE unsigned divideBy1000(unsigned t)
{
    return ((t >> 3) * 33555u) >> 22;
}

// One bit per (c1, c2): 8 KiB, which stay in the caches beside a frame, where a byte each (64 KiB) was
// evicted by the frame's pixels and fetched again from memory at every tie. Bit c2 * 256 + c1, in 32-bit
// words, which a vector kernel gathers.
struct CLumaTies
{
    std::uint32_t downBits[256 * 256 / 32]; // set where the tie of (c1, c2) truncates one below t / 1000

    CLumaTies() : downBits{}
    {
        for (unsigned c1 = 0; c1 < 256; ++c1) {
            for (unsigned c2 = 0; c2 < 256; ++c2) {
                // c0 = -(587 c1 + 114 c2) / 299 modulo 1000, with 699 the inverse of 299.
                const unsigned c0 = (1000u - (587u * c1 + 114u * c2) % 1000u) * 699u % 1000u;
                if (c0 < 256 && static_cast<int>(lumaTimes1000(c0, c1, c2) / 1000u) != lumaByte(luma(c0, c1, c2))) {
                    const unsigned k = c2 * 256 + c1;
                    downBits[k / 32] |= std::uint32_t{1} << (k % 32);
                }
            }
        }
    }

    // 1 where the tie of (c1, c2) truncates one below t / 1000, else 0.
    FALCRUM_INLINE unsigned down(unsigned c1, unsigned c2) const
    {
        const unsigned k = c2 * 256 + c1;
        return downBits[k / 32] >> (k % 32) & 1u;
    }
};

const CLumaTies& lumaTies()
{
    static const CLumaTies ties;
    return ties;
}

// Pixels per pass of the integer kernels: the first loop vectorises and notes whether any pixel is at
// a tie; only then a second loop corrects those pixels.
constexpr int kExactChunk = 64;

template <int N> FALCRUM_INLINE void grayRow8Body(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    for (int x0 = 0; x0 < w; x0 += kExactChunk) {
        const int n = w - x0 < kExactChunk ? w - x0 : kExactChunk;
        const Ipp8u* const p = s + N * x0;
        Ipp8u* const q = d + x0;
        unsigned ties = 0;
        for (int i = 0; i < n; ++i) {
            const unsigned t = lumaTimes1000(p[N * i], p[N * i + 1], p[N * i + 2]);
            const unsigned g = divideBy1000(t);
            q[i] = static_cast<Ipp8u>(g);
            ties |= g * 1000u == t ? 1u : 0u;
        }
        if (ties != 0) {
            const CLumaTies& table = lumaTies();
            for (int i = 0; i < n; ++i) {
                if (lumaTimes1000(p[N * i], p[N * i + 1], p[N * i + 2]) % 1000u == 0) {
                    q[i] = static_cast<Ipp8u>(q[i] - table.down(p[N * i + 1], p[N * i + 2]));
                }
            }
        }
    }
}

#if defined(__x86_64__)
// A vector the compiler treats as unknown: it keeps a multiplier a multiply (GCC turns a multiply by a
// constant into shifts, which share the shuffles' ports) and keeps constants in registers instead of
// rebuilding them in the loop.
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i opaque(__m256i v)
{
    __asm__("" : "+x"(v));
    return v;
}

// 32 pixels per step; with 3-byte pixels the last window of a step reaches 4 bytes past it.
template <int N> constexpr int kWindowMarginPixels = N == 3 ? 2 : 0;

// Grey bytes of 32 pixels in pixel order from their sums t (lanes a = pixels 0-3 | 16-19, b = 4-7 | 20-23,
// c = 8-11 | 24-27, e = 12-15 | 28-31), and one bit per pixel at a tie. t / 8 fits 16 bits, where the division by 125
// is one multiply-high; 1000 q and t differ by less than 1000, so their low 16 bits are equal exactly at a tie.
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i lumaBytes32(__m256i ta, __m256i tb, __m256i tc, __m256i te, unsigned& ties)
{
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i magic = _mm256_set1_epi16(static_cast<short>(33555));
    const __m256i thousand = opaque(_mm256_set1_epi16(1000));
    const __m256i xab = _mm256_packus_epi32(_mm256_srli_epi32(ta, 3), _mm256_srli_epi32(tb, 3)); // 0-7 | 16-23
    const __m256i xce = _mm256_packus_epi32(_mm256_srli_epi32(tc, 3), _mm256_srli_epi32(te, 3)); // 8-15 | 24-31
    const __m256i qab = _mm256_srli_epi16(_mm256_mulhi_epu16(xab, magic), 6);
    const __m256i qce = _mm256_srli_epi16(_mm256_mulhi_epu16(xce, magic), 6);
    const __m256i tab = _mm256_packus_epi32(_mm256_and_si256(ta, low), _mm256_and_si256(tb, low));
    const __m256i tce = _mm256_packus_epi32(_mm256_and_si256(tc, low), _mm256_and_si256(te, low));
    const __m256i tieAb = _mm256_cmpeq_epi16(_mm256_mullo_epi16(qab, thousand), tab);
    const __m256i tieCe = _mm256_cmpeq_epi16(_mm256_mullo_epi16(qce, thousand), tce);
    ties = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(tieAb, tieCe)));
    return _mm256_packus_epi16(qab, qce);
}

// The 8 pixels of N bytes at q spread to c0 c1 c1 c2, one per 32-bit lane (grayRowAvx2). 3-byte pixels come
// from 32 bytes loaded 4 bytes before them.
template <int N> FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i spreadPixels8(const Ipp8u* q, __m256i spread)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(N == 3 ? q - 4 : q));
    return _mm256_shuffle_epi8(v, spread);
}

// 32 t of the 8 pixels of N bytes at q: the byte products of the spread pixels give A = 23 c0 + 13 c1 and
// B = 11 c1 + 3 c2, and 32 t = 416 A + 1216 B, which puts t / 8 in bytes 1-2 of each lane.
template <int N>
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i lumaSums8(const Ipp8u* q, __m256i spread, __m256i byteWeights,
                                                   __m256i wordWeights)
{
    return _mm256_madd_epi16(_mm256_maddubs_epi16(spreadPixels8<N>(q, spread), byteWeights), wordWeights);
}

// The tie corrections (CLumaTies) of the 8 pixels of N bytes at q, 0 or 1 per 32-bit lane: the high half of a
// spread pixel, c1 | c2 << 8, is its bit in the table.
template <int N>
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i tieDowns8(const Ipp8u* q, __m256i spread, const std::uint32_t* table)
{
    const __m256i bit = _mm256_srli_epi32(spreadPixels8<N>(q, spread), 16);
    const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), _mm256_srli_epi32(bit, 5), 4);
    return _mm256_and_si256(_mm256_srlv_epi32(words, _mm256_and_si256(bit, _mm256_set1_epi32(31))),
                            _mm256_set1_epi32(1));
}

// The constants of grayRowAvx2, made once per row.
struct CGreyConstants
{
    __m256i spread;
    __m256i byteWeights;
    __m256i wordWeights;
    __m256i evenWords; // bytes 1-2 (t / 8) of each 32-bit lane to words 0-3 of a lane, bytes 0-1 to words 4-7
    __m256i oddWords;  // the other way round
    __m256i magic;
    __m256i times32000;
    __m256i order;
};

// From the lanes 32 t of two groups e and o: in u the words t / 8 (e's in the low half of each 128-bit lane, o's
// in the high one), in low the words 32 t modulo 2^16, laid out as u. One byte shuffle a group, a blend and a
// double shuffle take the place of the shifts, masks and packs.
FALCRUM_TARGET_V3 FALCRUM_INLINE void splitSums(__m256i e, __m256i o, const CGreyConstants& k, __m256i& u,
                                                __m256i& low)
{
    const __m256i a = _mm256_shuffle_epi8(e, k.evenWords); // u(e) | low(e)
    const __m256i b = _mm256_shuffle_epi8(o, k.oddWords);  // low(o) | u(o)
    u = _mm256_blend_epi32(a, b, 0xCC);
    low = _mm256_castpd_si256(_mm256_shuffle_pd(_mm256_castsi256_pd(a), _mm256_castsi256_pd(b), 0x5));
}

// Grey bytes of the 32 pixels of N bytes at p, uncorrected at ties, and in ties a byte of all ones per pixel at a
// tie (both in the lanes of grayRowAvx2 before the permute). t / 8 fits 16 bits, where the division by 125 is
// one multiply-high; 32 t and 32000 q differ by less than 32000 and by a multiple of 32, so their low 16 bits are
// equal exactly at a tie.
template <int N> FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i grey32(const Ipp8u* p, const CGreyConstants& k, __m256i& ties)
{
    __m256i u01, u23, low01, low23;
    splitSums(lumaSums8<N>(p, k.spread, k.byteWeights, k.wordWeights),
              lumaSums8<N>(p + 8 * N, k.spread, k.byteWeights, k.wordWeights), k, u01, low01);
    splitSums(lumaSums8<N>(p + 16 * N, k.spread, k.byteWeights, k.wordWeights),
              lumaSums8<N>(p + 24 * N, k.spread, k.byteWeights, k.wordWeights), k, u23, low23);
    const __m256i q01 = _mm256_srli_epi16(_mm256_mulhi_epu16(u01, k.magic), 6);
    const __m256i q23 = _mm256_srli_epi16(_mm256_mulhi_epu16(u23, k.magic), 6);
    ties = _mm256_packs_epi16(_mm256_cmpeq_epi16(_mm256_mullo_epi16(q01, k.times32000), low01),
                              _mm256_cmpeq_epi16(_mm256_mullo_epi16(q23, k.times32000), low23));
    return _mm256_packus_epi16(q01, q23);
}

// The tie corrections of the 32 pixels of N bytes at p, 0 or 1 a byte in the lanes of grey32, gathered: the ties
// of a frame come in runs, as black, white and every neutral grey (c0 = c1 = c2) are ties, and a frame of them
// corrected pixel by pixel takes 20 times as long as one without.
template <int N>
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i tieDowns32(const Ipp8u* p, __m256i spread, const std::uint32_t* table)
{
    const __m256i d01 = _mm256_packus_epi32(tieDowns8<N>(p, spread, table), tieDowns8<N>(p + 8 * N, spread, table));
    const __m256i d23 =
        _mm256_packus_epi32(tieDowns8<N>(p + 16 * N, spread, table), tieDowns8<N>(p + 24 * N, spread, table));
    return _mm256_packus_epi16(d01, d23);
}

// Corrects the grey bytes q of the 32 pixels of N bytes at p at the ties of grey32 (movemask bits), one by one.
template <int N> FALCRUM_INLINE void fixGreyTies(const Ipp8u* p, Ipp8u* q, unsigned ties)
{
    const CLumaTies& table = lumaTies();
    for (unsigned bits = ties; bits != 0; bits &= bits - 1) {
        const int b = __builtin_ctz(bits);
        const int i = 8 * (b / 4 % 4) + 4 * (b / 16) + b % 4;
        q[i] = static_cast<Ipp8u>(q[i] - table.down(p[N * i + 1], p[N * i + 2]));
    }
}

// Up to this many ties in 32 pixels are corrected one by one (about 9 cycles each), more by the gathers (about
// 80 cycles for all 32).
constexpr int kFewGreyTies = 8;

// The grey bytes of the 32 pixels of N bytes at p to q, corrected at their ties; out of line, so that the gathers
// leave the registers of the main loop alone.
template <int N>
FALCRUM_TARGET_V3 __attribute__((noinline)) void greyTieRun32(const Ipp8u* p, Ipp8u* q, const CGreyConstants& k,
                                                              const std::uint32_t* table)
{
    __m256i ties;
    const __m256i grey = grey32<N>(p, k, ties);
    const __m256i fixed = _mm256_sub_epi8(grey, _mm256_and_si256(ties, tieDowns32<N>(p, k.spread, table)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_permutevar8x32_epi32(fixed, k.order));
}

// Pixels of N bytes, 32 per step in groups of 8, each group from one 32-byte load: pixels 0-3 of the group
// in the low lane, 4-7 in the high one. With 3 bytes a pixel the load starts 4 bytes before the group, so
// that pixels 0-3 sit at bytes 4-15 of the low lane and 4-7 at bytes 0-11 of the high one; the first load
// of a row would need those 4 bytes, and the last one reaches 4 bytes past the step. The sums t of a group come out in
// 32-bit lanes in pixel order; the packs leave the grey bytes of the step in dwords 0-3 = pixels 0-3, 8-11, 16-19,
// 24-27 and 4-7 = pixels 4-7, 12-15, 20-23, 28-31, which one dword permute puts in order.
template <int N> FALCRUM_TARGET_V3 void grayRowAvx2(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    constexpr int kStep = 32;
    // The loop starts where the grey stores are aligned (a store across two cache lines costs two), and with
    // 3-byte pixels no earlier than pixel 2.
    constexpr int kEarliest = N == 3 ? 2 : 0;
    const int first =
        kEarliest + static_cast<int>((32u - (reinterpret_cast<std::uintptr_t>(d + kEarliest) & 31u)) & 31u);
    if (w < first + kStep + kWindowMarginPixels<N>) {
        grayRow8Body<N>(s, d, w);
        return;
    }
    grayRow8Body<N>(s, d, first);
    // The bytes c0 c1 c1 c2 of each pixel, the low lane's from 4 bytes into the load for 3-byte pixels.
    constexpr int o = N == 3 ? 4 : 0;
    CGreyConstants k;
    k.spread = opaque(_mm256_setr_epi8(o, o + 1, o + 1, o + 2, o + N, o + N + 1, o + N + 1, o + N + 2, o + 2 * N,
                                       o + 2 * N + 1, o + 2 * N + 1, o + 2 * N + 2, o + 3 * N, o + 3 * N + 1,
                                       o + 3 * N + 1, o + 3 * N + 2, //
                                       0, 1, 1, 2, N, N + 1, N + 1, N + 2, 2 * N, 2 * N + 1, 2 * N + 1, 2 * N + 2,
                                       3 * N, 3 * N + 1, 3 * N + 1, 3 * N + 2));
    k.byteWeights = opaque(_mm256_set1_epi32(23 | 13 << 8 | 11 << 16 | 3 << 24));
    k.wordWeights = opaque(_mm256_set1_epi32(416 | 1216 << 16));
    k.evenWords = opaque(_mm256_setr_epi8(1, 2, 5, 6, 9, 10, 13, 14, 0, 1, 4, 5, 8, 9, 12, 13, //
                                          1, 2, 5, 6, 9, 10, 13, 14, 0, 1, 4, 5, 8, 9, 12, 13));
    k.oddWords = opaque(_mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 1, 2, 5, 6, 9, 10, 13, 14, //
                                         0, 1, 4, 5, 8, 9, 12, 13, 1, 2, 5, 6, 9, 10, 13, 14));
    k.magic = opaque(_mm256_set1_epi16(static_cast<short>(33555)));
    k.times32000 = opaque(_mm256_set1_epi16(32000));
    k.order = opaque(_mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    const std::uint32_t* const table = lumaTies().downBits;
    int x = first;
    for (; x + kStep + kWindowMarginPixels<N> <= w; x += kStep) {
        const Ipp8u* const p = s + N * x;
        __m256i ties;
        const __m256i grey = grey32<N>(p, k, ties);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_permutevar8x32_epi32(grey, k.order));
        if (const auto bits = static_cast<unsigned>(_mm256_movemask_epi8(ties)); bits != 0) {
            if (__builtin_popcount(bits) <= kFewGreyTies) {
                fixGreyTies<N>(p, d + x, bits);
            } else {
                greyTieRun32<N>(p, d + x, k, table);
            }
        }
    }
    grayRow8Body<N>(s + N * x, d + x, w - x);
}

// GCC 12's AVX-512 intrinsics pass _mm512_undefined_epi32() along, which its own flow analysis
// reports as uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// 16 pixels per 512-bit step from one 64-byte load: a dword permute puts four pixels in each 128-bit
// lane, and the lanes stay in pixel order down to the narrowing store. With 3-byte pixels the load
// reaches 16 bytes past the step.
template <int N>
FALCRUM_TARGET_V4 FALCRUM_INLINE void grayRow8Avx512(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    constexpr int kStep = 16;
    constexpr int margin = N == 3 ? 6 : 0;
    const __m512i spread = N == 3 ? _mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12)
                                  : _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i pick01 = _mm512_broadcast_i32x4(_mm_setr_epi8(0, -1, 1, -1, N, -1, N + 1, -1, 2 * N, -1, 2 * N + 1,
                                                                -1, 3 * N, -1, 3 * N + 1, -1));
    const __m512i pick2 = _mm512_broadcast_i32x4(
        _mm_setr_epi8(2, -1, -1, -1, N + 2, -1, -1, -1, 2 * N + 2, -1, -1, -1, 3 * N + 2, -1, -1, -1));
    const __m512i w01 = _mm512_set1_epi32(299 | (587 << 16));
    const __m512i w2 = _mm512_set1_epi32(114);
    const __m512i thousand = _mm512_set1_epi32(1000);
    const __m512i magic = _mm512_set1_epi32(33555);
    const __m512i lowWord = _mm512_set1_epi32(0xFFFF);
    int x = 0;
    for (; x + kStep + margin <= w; x += kStep) {
        const Ipp8u* const p = s + N * x;
        __m512i v = _mm512_loadu_si512(p);
        if constexpr (N == 3) {
            v = _mm512_permutexvar_epi32(spread, v);
        }
        const __m512i t = _mm512_add_epi32(_mm512_madd_epi16(_mm512_shuffle_epi8(v, pick01), w01),
                                           _mm512_madd_epi16(_mm512_shuffle_epi8(v, pick2), w2));
        // t / 8 and the quotient fit the low 16 bits of each lane: a multiply-high by 16-bit words,
        // and the tie test on the low 16 bits (1000 q and t differ by less than 1000).
        const __m512i q = _mm512_srli_epi32(_mm512_mulhi_epu16(_mm512_srli_epi32(t, 3), magic), 6);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm512_cvtepi32_epi8(q));
        const unsigned ties =
            _mm512_cmpeq_epi32_mask(_mm512_mullo_epi16(q, thousand), _mm512_and_si512(t, lowWord));
        if (ties != 0) {
            const CLumaTies& table = lumaTies();
            for (unsigned bits = ties; bits != 0; bits &= bits - 1) {
                const int i = __builtin_ctz(bits);
                d[x + i] = static_cast<Ipp8u>(d[x + i] - table.down(p[N * i + 1], p[N * i + 2]));
            }
        }
    }
    grayRow8Body<N>(s + N * x, d + x, w - x);
}

// With AVX-512 VNNI (and VBMI to widen 3-byte pixels to 4 with a zero fourth byte): two byte dot
// products give t = 128 (2 c0 + 4 c1) + (43 c0 + 75 c1 + 114 c2), the weights split to fit signed bytes.
#define FALCRUM_TARGET_VNNI __attribute__((target("arch=x86-64-v4,avx512vnni,avx512vbmi")))

// Grey quotients of 16 pixels at p and their sums t.
template <int N> FALCRUM_TARGET_VNNI FALCRUM_INLINE __m512i vnniLuma(const Ipp8u* p, __m512i widen, __m512i& t)
{
    __m512i v = _mm512_loadu_si512(p);
    if constexpr (N == 3) {
        v = _mm512_maskz_permutexvar_epi8(0x7777777777777777ULL, widen, v);
    }
    const __m512i high = _mm512_dpbusd_epi32(_mm512_setzero_si512(), v, _mm512_set1_epi32(2 | (4 << 8)));
    t = _mm512_dpbusd_epi32(_mm512_slli_epi32(high, 7), v, _mm512_set1_epi32(43 | (75 << 8) | (114 << 16)));
    return _mm512_srli_epi32(_mm512_mulhi_epu16(_mm512_srli_epi32(t, 3), _mm512_set1_epi32(33555)), 6);
}

FALCRUM_TARGET_VNNI FALCRUM_INLINE std::uint64_t vnniTies(__m512i q, __m512i t)
{
    return static_cast<std::uint64_t>(_mm512_cmpeq_epi32_mask(_mm512_mullo_epi16(q, _mm512_set1_epi32(1000)),
                                                              _mm512_and_si512(t, _mm512_set1_epi32(0xFFFF))));
}

// The byte permute that widens 16 pixels of N bytes to 4 bytes each (the fourth a copy of the first,
// which the masked permute zeroes), made at compile time.
struct CWidenToFour
{
    std::int8_t index[64];
};

template <int N> constexpr CWidenToFour makeWidenToFour()
{
    CWidenToFour t{};
    for (int k = 0; k < 64; ++k) {
        t.index[k] = static_cast<std::int8_t>(N * (k / 4) + (k % 4 < 3 ? k % 4 : 0));
    }
    return t;
}

template <int N> alignas(64) constexpr CWidenToFour kWidenToFour = makeWidenToFour<N>();

// 64 pixels per step: the packs leave, in each 128-bit lane, 4 bytes of each group of 16, which one
// dword permute puts in pixel order. With 3-byte pixels the last load reaches 16 bytes past the step.
template <int N> FALCRUM_TARGET_VNNI void grayRow8Vnni(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    constexpr int kGroup = 16;
    constexpr int margin = N == 3 ? 6 : 0;
    const __m512i widen = _mm512_loadu_si512(kWidenToFour<N>.index);
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    int x = 0;
    for (; x + 4 * kGroup + margin <= w; x += 4 * kGroup) {
        const Ipp8u* const p = s + N * x;
        __m512i t0, t1, t2, t3;
        const __m512i q0 = vnniLuma<N>(p, widen, t0);
        const __m512i q1 = vnniLuma<N>(p + N * kGroup, widen, t1);
        const __m512i q2 = vnniLuma<N>(p + 2 * N * kGroup, widen, t2);
        const __m512i q3 = vnniLuma<N>(p + 3 * N * kGroup, widen, t3);
        const __m512i bytes = _mm512_packus_epi16(_mm512_packus_epi32(q0, q1), _mm512_packus_epi32(q2, q3));
        _mm512_storeu_si512(d + x, _mm512_permutexvar_epi32(order, bytes));
        const std::uint64_t ties =
            vnniTies(q0, t0) | (vnniTies(q1, t1) << 16) | (vnniTies(q2, t2) << 32) | (vnniTies(q3, t3) << 48);
        if (ties != 0) {
            const CLumaTies& table = lumaTies();
            for (std::uint64_t bits = ties; bits != 0; bits &= bits - 1) {
                const int i = __builtin_ctzll(bits);
                d[x + i] = static_cast<Ipp8u>(d[x + i] - table.down(p[N * i + 1], p[N * i + 2]));
            }
        }
    }
    grayRow8Avx512<N>(s + N * x, d + x, w - x);
}

const bool kHasVnniVbmi = __builtin_cpu_supports("avx512vnni") != 0 && __builtin_cpu_supports("avx512vbmi") != 0;

template <int N>
FALCRUM_TARGET_V4 FALCRUM_INLINE void grayRow8BestAvx512(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    if (kHasVnniVbmi) {
        grayRow8Vnni<N>(s, d, w);
    } else {
        grayRow8Avx512<N>(s, d, w);
    }
}

#pragma GCC diagnostic pop

#endif

FALCRUM_DISPATCHED_AVX512_KERNEL(void, grayRowC3, grayRow8Body<3>, grayRowAvx2<3>, grayRow8BestAvx512<3>,
                                 (const Ipp8u* s, Ipp8u* d, int w), (s, d, w))
FALCRUM_DISPATCHED_AVX512_KERNEL(void, grayRowAC4, grayRow8Body<4>, grayRowAvx2<4>, grayRow8BestAvx512<4>,
                                 (const Ipp8u* s, Ipp8u* d, int w), (s, d, w))

FALCRUM_KERNEL void grayRow16(const Ipp16u* __restrict s, Ipp16u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        const int g = static_cast<int>(luma(s[3 * x], s[3 * x + 1], s[3 * x + 2]));
        d[x] = static_cast<Ipp16u>(g > 65535 ? 65535 : g);
    }
}

FALCRUM_INLINE void rgbToYuvPortable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        const double r = s[3 * x];
        const double g = s[3 * x + 1];
        const double b = s[3 * x + 2];
        const double y = luma(r, g, b);
        d[3 * x] = static_cast<Ipp8u>(lumaByte(y));
        d[3 * x + 1] = static_cast<Ipp8u>(clampToByte(128 + static_cast<int>((b - y) * 0.492)));
        d[3 * x + 2] = static_cast<Ipp8u>(clampToByte(128 + static_cast<int>((r - y) * 0.877)));
    }
}

#if defined(__x86_64__)
// Exact RGB to YUV: Y as the grey; with t = 299 r + 587 g + 114 b the chroma of the double formulas
// are trunc((1000 b - t) * 492 / 10^6) and trunc((1000 r - t) * 877 / 10^6), which one float multiply
// of the exact integer gives on the whole range (never at a tie; the exhaustive test checks it).
// Two 16-bit weights in every 32-bit lane, for _mm256_madd_epi16.
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i pair(int a, int b)
{
    return _mm256_set1_epi32((a & 0xFFFF) | (b << 16));
}

struct CYuvSums
{
    __m256i t;  // 1000 Y
    __m256i su; // 1000 b - t
    __m256i sv; // 1000 r - t
};

FALCRUM_TARGET_V3 FALCRUM_INLINE CYuvSums yuvSumsX8(__m128i lo, __m128i hi)
{
    const __m256i v = _mm256_set_m128i(hi, lo);
    const __m256i pick01 =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1));
    const __m256i pick2 =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1));
    const __m256i c01 = _mm256_shuffle_epi8(v, pick01);
    const __m256i c2 = _mm256_shuffle_epi8(v, pick2);
    CYuvSums sums;
    sums.t = _mm256_add_epi32(_mm256_madd_epi16(c01, pair(299, 587)), _mm256_madd_epi16(c2, pair(114, 0)));
    sums.su = _mm256_add_epi32(_mm256_madd_epi16(c01, pair(-299, -587)), _mm256_madd_epi16(c2, pair(886, 0)));
    sums.sv = _mm256_add_epi32(_mm256_madd_epi16(c01, pair(701, -587)), _mm256_madd_epi16(c2, pair(-114, 0)));
    return sums;
}

// 128 + trunc(sum * factor), not yet limited to bytes.
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i chromaOf(__m256i sum, float factor)
{
    const __m256 scaled = _mm256_mul_ps(_mm256_cvtepi32_ps(sum), _mm256_set1_ps(factor));
    return _mm256_add_epi32(_mm256_cvttps_epi32(scaled), _mm256_set1_epi32(128));
}

FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i packBytes(__m256i a, __m256i b, __m256i c, __m256i e)
{
    return _mm256_packus_epi16(_mm256_packus_epi32(a, b), _mm256_packus_epi32(c, e));
}

FALCRUM_TARGET_V3 FALCRUM_INLINE void rgbToYuvAvx2(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    constexpr int kStep = 32;
    constexpr float kU = 0.000492f;
    constexpr float kV = 0.000877f;
    int x = 0;
    for (; x + kStep + kWindowMarginPixels<3> <= w; x += kStep) {
        const Ipp8u* const p = s + 3 * x;
        // Lanes as in the grey kernel.
        const CYuvSums a = yuvSumsX8(load16(p), load16(p + 48));
        const CYuvSums b = yuvSumsX8(load16(p + 12), load16(p + 60));
        const CYuvSums c = yuvSumsX8(load16(p + 24), load16(p + 72));
        const CYuvSums e = yuvSumsX8(load16(p + 36), load16(p + 84));
        unsigned ties;
        const __m256i luma8 = lumaBytes32(a.t, b.t, c.t, e.t, ties);
        mergePixels32(luma8,
                      packBytes(chromaOf(a.su, kU), chromaOf(b.su, kU), chromaOf(c.su, kU), chromaOf(e.su, kU)),
                      packBytes(chromaOf(a.sv, kV), chromaOf(b.sv, kV), chromaOf(c.sv, kV), chromaOf(e.sv, kV)),
                      d + 3 * x);
        if (ties != 0) {
            const CLumaTies& table = lumaTies();
            for (unsigned bits = ties; bits != 0; bits &= bits - 1) {
                const int i = __builtin_ctz(bits);
                Ipp8u& y = d[3 * (x + i)];
                y = static_cast<Ipp8u>(y - table.down(p[3 * i + 1], p[3 * i + 2]));
            }
        }
    }
    rgbToYuvPortable(s + 3 * x, d + 3 * x, w - x);
}

// GCC 12's AVX-512 intrinsics pass undefined vectors along, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// A 16-bit constant the compiler cannot see: it would turn a multiply by it into shifts and adds, which on
// 512-bit vectors take the one port that also does every multiply and shift here.
FALCRUM_TARGET_V4 FALCRUM_INLINE __m512i opaqueWords(short value)
{
    __m512i v = _mm512_set1_epi16(value);
    __asm__("" : "+v"(v));
    return v;
}

// Byte shuffles of the AVX-512 kernels, the same in every 128-bit lane, made at compile time.
struct CLaneShuffle
{
    std::int8_t index[64];
};

constexpr CLaneShuffle laneShuffle(const std::array<std::int8_t, 16>& lane)
{
    CLaneShuffle t{};
    for (int k = 0; k < 64; ++k) {
        t.index[k] = lane[k % 16];
    }
    return t;
}

FALCRUM_TARGET_V4 FALCRUM_INLINE __m512i loadShuffle(const CLaneShuffle& t)
{
    return _mm512_load_si512(t.index);
}

// Quartets (simdShuffles.h) to the 16-bit pairs (c0, c1) and (c2, 0) of each pixel's 32-bit lane.
alignas(64) constexpr CLaneShuffle kPickC01 = laneShuffle({0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1});
alignas(64) constexpr CLaneShuffle kPickC2 = laneShuffle({2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1});
// Bytes Y of the first group, Y of the second, U, V (four each, as packed below) to the Y U V quartets
// of the first or of the second group.
alignas(64) constexpr CLaneShuffle kYuvFirst = laneShuffle({0, 8, 12, 1, 9, 13, 2, 10, 14, 3, 11, 15, -1, -1, -1, -1});
alignas(64) constexpr CLaneShuffle kYuvSecond = laneShuffle({4, 8, 12, 5, 9, 13, 6, 10, 14, 7, 11, 15, -1, -1, -1, -1});

struct CYuvSums512
{
    __m512i t; // 1000 Y
    __m512i u; // trunc(U - 128)
    __m512i v; // trunc(V - 128)
};

// The sums of 16 pixels in quartets, one per 32-bit lane, with the chroma of rgbToYuvAvx2.
FALCRUM_TARGET_V4 FALCRUM_INLINE CYuvSums512 yuvSums512(__m512i quartets)
{
    const __m512i c01 = _mm512_shuffle_epi8(quartets, loadShuffle(kPickC01));
    const __m512i c2 = _mm512_shuffle_epi8(quartets, loadShuffle(kPickC2));
    CYuvSums512 sums;
    sums.t = _mm512_add_epi32(_mm512_madd_epi16(c01, _mm512_set1_epi32(299 | (587 << 16))),
                              _mm512_madd_epi16(c2, _mm512_set1_epi32(114)));
    const __m512i su = _mm512_sub_epi32(_mm512_madd_epi16(c2, _mm512_set1_epi32(1000)), sums.t);
    const __m512i sv = _mm512_sub_epi32(_mm512_madd_epi16(c01, _mm512_set1_epi32(1000)), sums.t);
    sums.u = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(su), _mm512_set1_ps(0.000492f)));
    sums.v = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(sv), _mm512_set1_ps(0.000877f)));
    return sums;
}

// Two groups of 16 pixels in quartets packed to 16-bit words: lane l holds four words of the first group,
// then four of the second. The pixel (0-31) of word j:
constexpr int pairedWordPixel(int j)
{
    return 4 * (j / 8) + j % 4 + 16 * (j / 4 % 2);
}

// The words of the first n pixels of two groups, for n = 0..32.
struct CPairedWordMasks
{
    std::uint32_t valid[33];
};

constexpr CPairedWordMasks makePairedWordMasks()
{
    CPairedWordMasks t{};
    for (int n = 0; n <= 32; ++n) {
        for (int j = 0; j < 32; ++j) {
            if (pairedWordPixel(j) < n) {
                t.valid[n] |= 1u << j;
            }
        }
    }
    return t;
}

constexpr CPairedWordMasks kPairedWordMasks = makePairedWordMasks();

// The first count bytes (0 to 64) of a vector, as a mask.
FALCRUM_INLINE __mmask64 firstBytes(int count)
{
    return count <= 0 ? __mmask64{0} : ~__mmask64{0} >> (64 - count);
}

// The fourth group of a 64-pixel step at x of a row of w pixels: its 64-byte load reaches 16 bytes past the step,
// which the last step of a row loads masked.
FALCRUM_TARGET_V4 FALCRUM_INLINE __m512i loadLastGroup(const Ipp8u* p, int x, int w)
{
    constexpr int kMarginPixels = 6;
    return x + 64 + kMarginPixels <= w ? _mm512_loadu_si512(p + 144) : _mm512_maskz_loadu_epi8(firstBytes(48), p + 144);
}

// The length bytes (at most 96) of the pixels of two quartet vectors, to q.
FALCRUM_TARGET_V4 FALCRUM_INLINE void storeQuartets32(__m512i first, __m512i second, Ipp8u* q, int length)
{
    _mm512_mask_storeu_epi8(q, firstBytes(std::min(length, 64)), joinQuartets(first, second, 0));
    _mm256_mask_storeu_epi8(q + 64, static_cast<__mmask32>(firstBytes(length - 64)),
                            _mm512_castsi512_si256(joinQuartets(second, second, 1)));
}

// The 192 bytes of the pixels of four quartet vectors, to q.
FALCRUM_TARGET_V4 FALCRUM_INLINE void storeQuartets64(__m512i g0, __m512i g1, __m512i g2, __m512i g3, Ipp8u* q)
{
    _mm512_storeu_si512(q, joinQuartets(g0, g1, 0));
    _mm512_storeu_si512(q + 64, joinQuartets(g1, g2, 1));
    _mm512_storeu_si512(q + 128, joinQuartets(g2, g3, 2));
}

// Y U V quartets of two groups of 16 pixels (first, second), and a bit per pixel at a tie (pairedWordPixel).
// The lumas as the grey kernel has them; the chroma limited after adding 128, as in rgbToYuvAvx2.
FALCRUM_TARGET_V4 FALCRUM_INLINE std::uint32_t yuvQuartets(__m512i& first, __m512i& second)
{
    const CYuvSums512 a = yuvSums512(first);
    const CYuvSums512 b = yuvSums512(second);
    const __m512i eighths = _mm512_packus_epi32(_mm512_srli_epi32(a.t, 3), _mm512_srli_epi32(b.t, 3));
    const __m512i luma =
        _mm512_srli_epi16(_mm512_mulhi_epu16(eighths, _mm512_set1_epi16(static_cast<short>(33555))), 6);
    const __m512i lowWord = _mm512_set1_epi32(0xFFFF);
    const __m512i low = _mm512_packus_epi32(_mm512_and_si512(a.t, lowWord), _mm512_and_si512(b.t, lowWord));
    const std::uint32_t ties = _mm512_cmpeq_epi16_mask(_mm512_mullo_epi16(luma, opaqueWords(1000)), low);
    const __m512i centre = _mm512_set1_epi16(128);
    const __m512i chromaA = _mm512_add_epi16(_mm512_packs_epi32(a.u, a.v), centre);
    const __m512i chromaB = _mm512_add_epi16(_mm512_packs_epi32(b.u, b.v), centre);
    first = _mm512_shuffle_epi8(_mm512_packus_epi16(luma, chromaA), loadShuffle(kYuvFirst));
    second = _mm512_shuffle_epi8(_mm512_packus_epi16(luma, chromaB), loadShuffle(kYuvSecond));
    return ties;
}

// Corrects the lumas of the tie pixels (bits as pairedWordPixel gives them, offset by pixel) of the source p and the
// destination q.
FALCRUM_INLINE void fixLumaTies(const Ipp8u* p, Ipp8u* q, std::uint32_t ties, int pixel)
{
    const CLumaTies& table = lumaTies();
    for (std::uint32_t bits = ties; bits != 0; bits &= bits - 1) {
        const int i = pixel + pairedWordPixel(__builtin_ctz(bits));
        q[3 * i] = static_cast<Ipp8u>(q[3 * i] - table.down(p[3 * i + 1], p[3 * i + 2]));
    }
}

// The conversion of two groups of 16 pixels in quartets (first, second) in place, returning a bit per pixel
// (pairedWordPixel) that it leaves to the fix: fix(source, destination, bits, first pixel of the bits).
using QuartetConversion = std::uint32_t (*)(__m512i& first, __m512i& second);
using QuartetFix = void (*)(const Ipp8u* p, Ipp8u* q, std::uint32_t bits, int pixel);

// Up to 32 pixels with masked loads and stores, which touch no byte past them.
template <QuartetConversion kConvert, QuartetFix kFix>
FALCRUM_TARGET_V4 FALCRUM_INLINE void convertQuartetsMasked512(const Ipp8u* p, Ipp8u* q, int n)
{
    const int length = 3 * n;
    __m512i first = spreadQuartets(_mm512_maskz_loadu_epi8(firstBytes(std::min(length, 48)), p));
    __m512i second = spreadQuartets(_mm512_maskz_loadu_epi8(firstBytes(length - 48), p + 48));
    const std::uint32_t fixes = kConvert(first, second) & kPairedWordMasks.valid[n];
    storeQuartets32(first, second, q, length);
    if (fixes != 0) {
        kFix(p, q, fixes, 0);
    }
}

// A row of 3-byte pixels, 64 per step in four groups of 16, each from one 64-byte load, which reaches 16 bytes past
// the group; the pixels after the last step go in masked steps of up to 32. No byte permutes.
template <QuartetConversion kConvert, QuartetFix kFix>
FALCRUM_TARGET_V4 FALCRUM_INLINE void convertQuartetRow512(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    constexpr int kStep = 64;
    int x = 0;
    for (; x + kStep <= w; x += kStep) {
        const Ipp8u* const p = s + 3 * x;
        Ipp8u* const q = d + 3 * x;
        __m512i g0 = spreadQuartets(_mm512_loadu_si512(p));
        __m512i g1 = spreadQuartets(_mm512_loadu_si512(p + 48));
        __m512i g2 = spreadQuartets(_mm512_loadu_si512(p + 96));
        __m512i g3 = spreadQuartets(loadLastGroup(p, x, w));
        const std::uint32_t fixes01 = kConvert(g0, g1);
        const std::uint32_t fixes23 = kConvert(g2, g3);
        storeQuartets64(g0, g1, g2, g3, q);
        if ((fixes01 | fixes23) != 0) {
            kFix(p, q, fixes01, 0);
            kFix(p, q, fixes23, 32);
        }
    }
    for (; x < w; x += 32) {
        convertQuartetsMasked512<kConvert, kFix>(s + 3 * x, d + 3 * x, std::min(32, w - x));
    }
}

FALCRUM_TARGET_V4 FALCRUM_INLINE void rgbToYuvAvx512(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    convertQuartetRow512<yuvQuartets, fixLumaTies>(s, d, w);
}

#pragma GCC diagnostic pop

#endif

FALCRUM_DISPATCHED_AVX512_KERNEL(void, rgbToYuvRow, rgbToYuvPortable, rgbToYuvAvx2, rgbToYuvAvx512,
                                 (const Ipp8u* s, Ipp8u* d, int w), (s, d, w))

// Pixel pairs per pass of the packed 4:2:2 kernels: they go through small planar buffers so that
// every loop has unit or fixed strides, which the vectoriser handles.
constexpr int kPairsPerChunk = 128;

// Packed output: the chroma sums use the untruncated Y.
FALCRUM_INLINE void rgbToYuv422PackedPortable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    double yd[2 * kPairsPerChunk];
    Ipp8u ys[2 * kPairsPerChunk];
    Ipp8u us[kPairsPerChunk];
    Ipp8u vs[kPairsPerChunk];
    const int pairs = w / 2;
    for (int j0 = 0; j0 < pairs; j0 += kPairsPerChunk) {
        const int n = pairs - j0 < kPairsPerChunk ? pairs - j0 : kPairsPerChunk;
        const Ipp8u* const p = s + 6 * j0;
        for (int x = 0; x < 2 * n; ++x) {
            yd[x] = luma(p[3 * x], p[3 * x + 1], p[3 * x + 2]);
            ys[x] = static_cast<Ipp8u>(lumaByte(yd[x]));
        }
        for (int j = 0; j < n; ++j) {
            const double b0 = p[6 * j + 2];
            const double b1 = p[6 * j + 5];
            const double r0 = p[6 * j];
            const double r1 = p[6 * j + 3];
            const double u = 128.0 + 0.247 * (b0 + b1 - yd[2 * j] - yd[2 * j + 1]);
            const double v = 128.0 + 0.4385 * (r0 + r1 - yd[2 * j] - yd[2 * j + 1]);
            us[j] = static_cast<Ipp8u>(clampToByte(static_cast<int>(u)));
            vs[j] = static_cast<Ipp8u>(clampToByte(static_cast<int>(v)));
        }
        Ipp8u* const q = d + 4 * j0;
        for (int j = 0; j < n; ++j) {
            q[4 * j] = ys[2 * j];
            q[4 * j + 1] = us[j];
            q[4 * j + 2] = ys[2 * j + 1];
            q[4 * j + 3] = vs[j];
        }
    }
}

#if defined(__x86_64__)
// U and V of one pair in the double arithmetic of the portable kernel.
FALCRUM_INLINE void yuv422PairChroma(const Ipp8u* p, Ipp8u* q)
{
    const double y0 = luma(p[0], p[1], p[2]);
    const double y1 = luma(p[3], p[4], p[5]);
    const double b0 = p[2];
    const double b1 = p[5];
    const double r0 = p[0];
    const double r1 = p[3];
    q[1] = static_cast<Ipp8u>(clampToByte(static_cast<int>(128.0 + 0.247 * (b0 + b1 - y0 - y1))));
    q[3] = static_cast<Ipp8u>(clampToByte(static_cast<int>(128.0 + 0.4385 * (r0 + r1 - y0 - y1))));
}

// floor(x / divisor) for x and the quotient in int32 range: a float estimate, corrected by one
// either way from the exact remainder.
FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i floorDivide(__m256i x, int divisor)
{
    const __m256i d = _mm256_set1_epi32(divisor);
    __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(x), _mm256_set1_ps(1.0f / static_cast<float>(divisor))));
    const __m256i r = _mm256_sub_epi32(x, _mm256_mullo_epi32(q, d));
    q = _mm256_add_epi32(q, _mm256_srai_epi32(r, 31)); // r < 0: one less
    return _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(d, _mm256_set1_epi32(1))));
}

// 1000 Y, 1000 b - 1000 Y and 1000 r - 1000 Y of 8 pixels from two 16-byte windows.
FALCRUM_TARGET_V3 FALCRUM_INLINE void yuv422Sums(const Ipp8u* lo, const Ipp8u* hi, __m256i& t, __m256i& su, __m256i& sv)
{
    const CYuvSums sums = yuvSumsX8(load16(lo), load16(hi));
    t = sums.t;
    su = sums.su;
    sv = sums.sv;
}

FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i chroma422U(__m256i su)
{
    return floorDivide(_mm256_add_epi32(_mm256_mullo_epi32(su, _mm256_set1_epi32(247)), _mm256_set1_epi32(128000000)),
                       1000000);
}

FALCRUM_TARGET_V3 FALCRUM_INLINE __m256i chroma422V(__m256i sv)
{
    return floorDivide(_mm256_add_epi32(_mm256_mullo_epi32(sv, _mm256_set1_epi32(877)), _mm256_set1_epi32(256000000)),
                       2000000);
}

// One bit per 32-bit lane where a or b is 0.
FALCRUM_TARGET_V3 FALCRUM_INLINE unsigned zeroBits(__m256i a, __m256i b)
{
    const __m256i zero = _mm256_setzero_si256();
    return static_cast<unsigned>(_mm256_movemask_ps(
        _mm256_castsi256_ps(_mm256_or_si256(_mm256_cmpeq_epi32(a, zero), _mm256_cmpeq_epi32(b, zero)))));
}

// Exact packed 4:2:2. With t = 299 r + 587 g + 114 b per pixel and the pair sums
// Su = 1000 (b0 + b1) - t0 - t1, Sv = 1000 (r0 + r1) - t0 - t1 the double formulas give
// U = 128 + floor(247 Su / 10^6) and V = 128 + floor(877 Sv / (2 10^6)), limited to bytes: neither is
// ever within 5 10^-7 of an integer unless the sum is 0. There the double result depends on the
// rounding of both lumas, so such pairs are redone in double. Y is the grey with its tie table.
FALCRUM_TARGET_V3 FALCRUM_INLINE void rgbToYuv422PackedAvx2(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    constexpr int kStep = 32;
    const int last = 2 * (w / 2);
    int x = 0;
    for (; x + kStep + kWindowMarginPixels<3> <= last; x += kStep) {
        const Ipp8u* const p = s + 3 * x;
        Ipp8u* const q = d + 2 * x;
        // Lanes as in the grey kernel: a = pixels 0-3 | 16-19, b = 4-7 | 20-23, c = 8-11 | 24-27, e = 12-15 | 28-31.
        __m256i ta, tb, tc, te, ua, ub, uc, ue, va, vb, vc, ve;
        yuv422Sums(p, p + 48, ta, ua, va);
        yuv422Sums(p + 12, p + 60, tb, ub, vb);
        yuv422Sums(p + 24, p + 72, tc, uc, vc);
        yuv422Sums(p + 36, p + 84, te, ue, ve);
        unsigned ties;
        const __m256i luma8 = lumaBytes32(ta, tb, tc, te, ties); // pixel order
        // Pair sums: ab = pairs 0-3 | 8-11, ce = pairs 4-7 | 12-15.
        const __m256i suAb = _mm256_hadd_epi32(ua, ub);
        const __m256i suCe = _mm256_hadd_epi32(uc, ue);
        const __m256i svAb = _mm256_hadd_epi32(va, vb);
        const __m256i svCe = _mm256_hadd_epi32(vc, ve);
        const __m256i u16 = _mm256_packus_epi32(chroma422U(suAb), chroma422U(suCe)); // pairs 0-7 | 8-15
        const __m256i v16 = _mm256_packus_epi32(chroma422V(svAb), chroma422V(svCe));
        const __m256i chroma8 = _mm256_packus_epi16(_mm256_unpacklo_epi16(u16, v16), _mm256_unpackhi_epi16(u16, v16));
        const __m256i lo = _mm256_unpacklo_epi8(luma8, chroma8); // pixels 0-7 | 16-23
        const __m256i hi = _mm256_unpackhi_epi8(luma8, chroma8); // pixels 8-15 | 24-31
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 32), _mm256_permute2x128_si256(lo, hi, 0x31));
        if (ties != 0) {
            const CLumaTies& table = lumaTies();
            for (unsigned bits = ties; bits != 0; bits &= bits - 1) {
                const int i = __builtin_ctz(bits);
                q[2 * i] = static_cast<Ipp8u>(q[2 * i] - table.down(p[3 * i + 1], p[3 * i + 2]));
            }
        }
        const unsigned chromaTies[2] = {zeroBits(suAb, svAb), zeroBits(suCe, svCe)};
        for (int k = 0; k < 2; ++k) {
            for (unsigned bits = chromaTies[k]; bits != 0; bits &= bits - 1) {
                const int lane = __builtin_ctz(bits);
                const int j = 4 * k + (lane < 4 ? lane : lane + 4);
                yuv422PairChroma(p + 6 * j, q + 4 * j);
            }
        }
    }
    rgbToYuv422PackedPortable(s + 3 * x, d + 2 * x, w - x);
}
#endif

FALCRUM_DISPATCHED_SIMD_KERNEL(void, rgbToYuv422PackedRow, rgbToYuv422PackedPortable, rgbToYuv422PackedAvx2,
                               (const Ipp8u* s, Ipp8u* d, int w), (s, d, w))

// Planar output: the chroma sums use the stored (truncated) Y. Source samples c0 = R, c1 = G, c2 = B
// at r[x * n], g[x * n], b[x * n].
template <int N>
FALCRUM_KERNEL void rgbToYuv422PlanarRow(const Ipp8u* __restrict r, const Ipp8u* __restrict g,
                                         const Ipp8u* __restrict b, Ipp8u* __restrict dy, Ipp8u* __restrict du,
                                         Ipp8u* __restrict dv, int w)
{
    const int pairs = w / 2;
    for (int j = 0; j < pairs; ++j) {
        const int i0 = 2 * j * N;
        const int i1 = i0 + N;
        const int y0 = lumaByte(luma(r[i0], g[i0], b[i0]));
        const int y1 = lumaByte(luma(r[i1], g[i1], b[i1]));
        const double u = 128.0 + 0.246 * static_cast<double>(b[i0] + b[i1] - y0 - y1);
        const double v = 128.0 + 0.4385 * static_cast<double>(r[i0] + r[i1] - y0 - y1);
        dy[2 * j] = static_cast<Ipp8u>(y0);
        dy[2 * j + 1] = static_cast<Ipp8u>(y1);
        du[j] = static_cast<Ipp8u>(clampToByte(static_cast<int>(u)));
        dv[j] = static_cast<Ipp8u>(clampToByte(static_cast<int>(v)));
    }
}

FALCRUM_KERNEL void yuv422PackedToPlanesRow(const Ipp8u* __restrict s, Ipp8u* __restrict dy, Ipp8u* __restrict du,
                                            Ipp8u* __restrict dv, int w)
{
    for (int x = 0; x < w; ++x) {
        dy[x] = s[2 * x];
    }
    const int pairs = w / 2;
    for (int j = 0; j < pairs; ++j) {
        du[j] = s[4 * j + 1];
        dv[j] = s[4 * j + 3];
    }
}

FALCRUM_KERNEL void yuv422PlanesToPackedRow(const Ipp8u* __restrict sy, const Ipp8u* __restrict su,
                                            const Ipp8u* __restrict sv, Ipp8u* __restrict d, int w)
{
    const int pairs = w / 2;
    for (int j = 0; j < pairs; ++j) {
        d[4 * j] = sy[2 * j];
        d[4 * j + 1] = su[j];
        d[4 * j + 2] = sy[2 * j + 1];
        d[4 * j + 3] = sv[j];
    }
}

// 4:2:2 to RGB goes through per-pixel chroma buffers of a chunk: the per-pixel loop then has unit
// strides on its inputs, which the vectoriser handles far better than pixel pairs.
template <int N>
FALCRUM_INLINE void yuvPixelsToRgb(const Ipp8u* __restrict y, const Ipp8u* __restrict u, const Ipp8u* __restrict v,
                                   Ipp8u* __restrict d, int n)
{
    for (int i = 0; i < n; ++i) {
        yuvToRgb(y[i], u[i] - 128, v[i] - 128, d + N * i);
    }
}

// Destination pixels of N bytes; a fourth byte keeps its value.
template <int N>
FALCRUM_INLINE void yuv422PlanarToRgbPairs(const Ipp8u* __restrict sy, const Ipp8u* __restrict su,
                                           const Ipp8u* __restrict sv, Ipp8u* __restrict d, int pairs)
{
    Ipp8u us[2 * kPairsPerChunk];
    Ipp8u vs[2 * kPairsPerChunk];
    for (int j0 = 0; j0 < pairs; j0 += kPairsPerChunk) {
        const int n = pairs - j0 < kPairsPerChunk ? pairs - j0 : kPairsPerChunk;
        for (int j = 0; j < n; ++j) {
            us[2 * j] = su[j0 + j];
            us[2 * j + 1] = su[j0 + j];
            vs[2 * j] = sv[j0 + j];
            vs[2 * j + 1] = sv[j0 + j];
        }
        yuvPixelsToRgb<N>(sy + 2 * j0, us, vs, d + 2 * j0 * N, 2 * n);
    }
}

template <int N>
FALCRUM_KERNEL void yuv422PlanarToRgbRow(const Ipp8u* __restrict sy, const Ipp8u* __restrict su,
                                         const Ipp8u* __restrict sv, Ipp8u* __restrict d, int w)
{
    yuv422PlanarToRgbPairs<N>(sy, su, sv, d, w / 2);
}

FALCRUM_INLINE void yuvToRgbPortable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    for (int x = 0; x < w; ++x) {
        yuvToRgb(s[3 * x], s[3 * x + 1] - 128, s[3 * x + 2] - 128, d + 3 * x);
    }
}

#if defined(__x86_64__)
// Exact integer YUV to RGB, 16-bit lanes. With u' = u - 128, v' = v - 128 the double formulas give
//   R = y + floor(1.14 v'), except one less at v' = 50 for y < 8 and at v' = 100 for y < 15,
//   B = y + floor(2.032 u'), except one less at u' = -125 for y = 255,
//   G = floor((1000 y - 394 u' - 581 v') / 1000), except at some ties (394 u' + 581 v' divisible by
//       1000, 64 chroma pairs), which are redone in double.
// The chroma terms depend on u and v only, so that pixels of a 4:2:2 pair share them.
struct CChromaTerms
{
    __m256i r;      // R - y, before the correction
    __m256i rBelow; // R is one less where y < rBelow
    __m256i b;      // B - y, before the correction
    __m256i bAbove; // B is one less where y > bAbove
    __m256i g;      // G - y
    __m256i gTie;   // all ones where G is at a tie
};

FALCRUM_TARGET_V3 FALCRUM_INLINE CChromaTerms chromaTerms(__m256i u, __m256i v)
{
    CChromaTerms t;
    // floor(1.14 v') = v' + floor(7 v' / 50) = v + floor((7 v + 4) / 50) - 146
    const __m256i v7 = _mm256_add_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(7)), _mm256_set1_epi16(4));
    t.r = _mm256_add_epi16(_mm256_sub_epi16(v, _mm256_set1_epi16(146)),
                           _mm256_mulhi_epu16(v7, _mm256_set1_epi16(1311)));
    t.rBelow = _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(178)), _mm256_set1_epi16(8)),
                               _mm256_and_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(228)), _mm256_set1_epi16(15)));
    // floor(2.032 u') = 2 u' + floor(4 u' / 125) = 2 u + floor((4 u + 113) / 125) - 261
    const __m256i u4 = _mm256_add_epi16(_mm256_slli_epi16(u, 2), _mm256_set1_epi16(113));
    const __m256i u4q = _mm256_srli_epi16(_mm256_mulhi_epu16(u4, _mm256_set1_epi16(2098)), 2);
    t.b = _mm256_add_epi16(_mm256_sub_epi16(_mm256_add_epi16(u, u), _mm256_set1_epi16(261)), u4q);
    t.bAbove = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_and_si256(_mm256_cmpeq_epi16(u, _mm256_set1_epi16(3)),
                                                                          _mm256_set1_epi16(1)));
    // z = 1000 (G - y + 125) + remainder = 249800 - 394 u - 581 v, from 1175 to 249800; z / 1000 as
    // (z / 8) / 125 with the division by 125 a multiply-shift exact below 2^15.
    const __m256i weights = _mm256_set1_epi32((-394 & 0xFFFF) | (-581 << 16));
    const __m256i offset = _mm256_set1_epi32(249800);
    const __m256i zLo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(u, v), weights), offset);
    const __m256i zHi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(u, v), weights), offset);
    const __m256i z8 = _mm256_packus_epi32(_mm256_srli_epi32(zLo, 3), _mm256_srli_epi32(zHi, 3));
    const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(z8, _mm256_set1_epi16(static_cast<short>(33555))), 6);
    t.g = _mm256_sub_epi16(q, _mm256_set1_epi16(125));
    // z % 1000 == 0: z / 8 divisible by 125 and z % 8 == (-(2 u + 5 v)) % 8 == 0.
    const __m256i low3 = _mm256_and_si256(
        _mm256_add_epi16(_mm256_add_epi16(u, u), _mm256_add_epi16(v, _mm256_slli_epi16(v, 2))), _mm256_set1_epi16(7));
    t.gTie = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_mullo_epi16(q, _mm256_set1_epi16(125)), z8),
                              _mm256_cmpeq_epi16(low3, _mm256_setzero_si256()));
    return t;
}

// R, G, B of 16 pixels (16-bit lanes, not yet limited to bytes) from y and the terms of their chroma.
FALCRUM_TARGET_V3 FALCRUM_INLINE void applyChroma(__m256i y, const CChromaTerms& t, __m256i& r, __m256i& g, __m256i& b)
{
    r = _mm256_add_epi16(_mm256_add_epi16(y, t.r), _mm256_cmpgt_epi16(t.rBelow, y));
    g = _mm256_add_epi16(y, t.g);
    b = _mm256_add_epi16(_mm256_add_epi16(y, t.b), _mm256_cmpgt_epi16(y, t.bAbove));
}

FALCRUM_INLINE Ipp8u greenOf(int y, int u, int v)
{
    return static_cast<Ipp8u>(clampToByte(static_cast<int>(std::fma(-0.581, v - 128, std::fma(-0.394, u - 128, y)))));
}

FALCRUM_TARGET_V3 FALCRUM_INLINE void yuvToRgbAvx2(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    constexpr int kStep = 32;
    int x = 0;
    for (; x + kStep <= w; x += kStep) {
        const Ipp8u* const p = s + 3 * x;
        __m256i y8;
        __m256i u8;
        __m256i v8;
        splitPixels32(p, y8, u8, v8);
        const __m256i zero = _mm256_setzero_si256();
        // lo: pixels 0-7 | 16-23, hi: 8-15 | 24-31
        const CChromaTerms lo = chromaTerms(_mm256_unpacklo_epi8(u8, zero), _mm256_unpacklo_epi8(v8, zero));
        const CChromaTerms hi = chromaTerms(_mm256_unpackhi_epi8(u8, zero), _mm256_unpackhi_epi8(v8, zero));
        __m256i rLo, gLo, bLo, rHi, gHi, bHi;
        applyChroma(_mm256_unpacklo_epi8(y8, zero), lo, rLo, gLo, bLo);
        applyChroma(_mm256_unpackhi_epi8(y8, zero), hi, rHi, gHi, bHi);
        mergePixels32(_mm256_packus_epi16(rLo, rHi), _mm256_packus_epi16(gLo, gHi), _mm256_packus_epi16(bLo, bHi),
                      d + 3 * x);
        const unsigned tiesLo = static_cast<unsigned>(_mm256_movemask_epi8(lo.gTie)) & 0x55555555u;
        const unsigned tiesHi = static_cast<unsigned>(_mm256_movemask_epi8(hi.gTie)) & 0x55555555u;
        if ((tiesLo | tiesHi) != 0) {
            for (int half = 0; half < 2; ++half) {
                for (unsigned bits = half == 0 ? tiesLo : tiesHi; bits != 0; bits &= bits - 1) {
                    const int lane = __builtin_ctz(bits) / 2;
                    const int i = (lane < 8 ? lane : lane + 8) + 8 * half;
                    d[3 * (x + i) + 1] = greenOf(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
                }
            }
        }
    }
    yuvToRgbPortable(s + 3 * x, d + 3 * x, w - x);
}

#endif

FALCRUM_INLINE void yuv422PackedToRgbPortable(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    Ipp8u ys[2 * kPairsPerChunk];
    Ipp8u us[2 * kPairsPerChunk];
    Ipp8u vs[2 * kPairsPerChunk];
    const int pairs = w / 2;
    for (int j0 = 0; j0 < pairs; j0 += kPairsPerChunk) {
        const int n = pairs - j0 < kPairsPerChunk ? pairs - j0 : kPairsPerChunk;
        const Ipp8u* const p = s + 4 * j0;
        for (int j = 0; j < n; ++j) {
            ys[2 * j] = p[4 * j];
            ys[2 * j + 1] = p[4 * j + 2];
            us[2 * j] = p[4 * j + 1];
            us[2 * j + 1] = p[4 * j + 1];
            vs[2 * j] = p[4 * j + 3];
            vs[2 * j + 1] = p[4 * j + 3];
        }
        yuvPixelsToRgb<3>(ys, us, vs, d + 6 * j0, 2 * n);
    }
}

#if defined(__x86_64__)
// The constants of yuv422PackedToRgbAvx2, made once per row. Byte weights are in the order U, V of the
// chroma bytes of a pair.
struct CYuv422Constants
{
    __m256i lowByte;
    __m256i vTimes57;
    __m256i four;
    __m256i by50;
    __m256i r146;
    __m256i rAt50;  // 57 (v' = 50)
    __m256i rAt100; // 57 (v' = 100)
    __m256i eight;
    __m256i fifteen;
    __m256i uTimes127;
    __m256i b113;
    __m256i by125;
    __m256i b261;
    __m256i uAt3; // 127 u at u = 3
    __m256i gA;
    __m256i gS;
    __m256i seven;
    __m256i g31225;
    __m256i g125;
};

// 16 pairs (32 pixels, 64 bytes of Y U Y V) per step. The chroma bytes of the pairs, in one vector, give
// the terms of yuvToRgbAvx2 (chromaTerms) once per pair through byte multiply-adds:
//   R - y = floor((57 v + 4) / 50) - 146, one less where y < rBelow (8 at v' = 50, 15 at v' = 100),
//   B - y = floor((254 u + 113) / 125) - 261, and -255 at u' = -125: B is 0 there whatever y,
//   G - y = floor(z / 1000) - 125 with z = 249800 - 394 u - 581 v = 249800 - 8 A - S, A = 49 u + 72 v,
//       S = 2 u + 5 v, so that z / 8 = 31225 - A - ceil(S / 8); ties as in chromaTerms.
FALCRUM_TARGET_V3 FALCRUM_INLINE void yuv422PackedToRgbAvx2(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    constexpr int kStep = 32;
    const int pairs = w / 2;
    CYuv422Constants k;
    k.lowByte = opaque(_mm256_set1_epi16(0xFF));
    k.vTimes57 = opaque(_mm256_set1_epi16(57 << 8));
    k.four = opaque(_mm256_set1_epi16(4));
    k.by50 = opaque(_mm256_set1_epi16(5243));
    k.r146 = opaque(_mm256_set1_epi16(146));
    k.rAt50 = opaque(_mm256_set1_epi16(57 * 178));
    k.rAt100 = opaque(_mm256_set1_epi16(57 * 228));
    k.eight = opaque(_mm256_set1_epi16(8));
    k.fifteen = opaque(_mm256_set1_epi16(15));
    k.uTimes127 = opaque(_mm256_set1_epi16(127));
    k.b113 = opaque(_mm256_set1_epi16(113));
    k.by125 = opaque(_mm256_set1_epi16(static_cast<short>(33555)));
    k.b261 = opaque(_mm256_set1_epi16(261));
    k.uAt3 = opaque(_mm256_set1_epi16(127 * 3));
    k.gA = opaque(_mm256_set1_epi16(49 | 72 << 8));
    k.gS = opaque(_mm256_set1_epi16(2 | 5 << 8));
    k.seven = opaque(_mm256_set1_epi16(7));
    k.g31225 = opaque(_mm256_set1_epi16(31225));
    k.g125 = opaque(_mm256_set1_epi16(125));
    int j = 0;
    for (; j + kStep / 2 <= pairs; j += kStep / 2) {
        const Ipp8u* const p = s + 4 * j;
        // a: pairs 0-3 | 8-11, b: pairs 4-7 | 12-15; the chroma bytes U V of pairs 0-7 | 8-15.
        const __m256i a = load2x16(p, p + 32);
        const __m256i b = load2x16(p + 16, p + 48);
        const __m256i chroma = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
        const __m256i v57 = _mm256_maddubs_epi16(chroma, k.vTimes57);
        const __m256i rt =
            _mm256_sub_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(v57, k.four), k.by50), 2), k.r146);
        const __m256i rBelow = _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi16(v57, k.rAt50), k.eight),
                                               _mm256_and_si256(_mm256_cmpeq_epi16(v57, k.rAt100), k.fifteen));
        const __m256i u127 = _mm256_maddubs_epi16(chroma, k.uTimes127);
        const __m256i bt = _mm256_add_epi16(
            _mm256_sub_epi16(
                _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(u127, u127), k.b113), k.by125),
                                  6),
                k.b261),
            _mm256_cmpeq_epi16(u127, k.uAt3));
        const __m256i ga = _mm256_maddubs_epi16(chroma, k.gA);
        const __m256i gs = _mm256_maddubs_epi16(chroma, k.gS);
        const __m256i z8 =
            _mm256_sub_epi16(_mm256_sub_epi16(k.g31225, ga), _mm256_srli_epi16(_mm256_add_epi16(gs, k.seven), 3));
        const __m256i gq = _mm256_srli_epi16(_mm256_mulhi_epu16(z8, k.by125), 6);
        const __m256i gt = _mm256_sub_epi16(gq, k.g125);
        // z % 1000 == 0: z / 8 divisible by 125 and z % 8 == (-S) % 8 == 0.
        const __m256i gTie =
            _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_mullo_epi16(gq, k.g125), z8),
                             _mm256_cmpeq_epi16(_mm256_and_si256(gs, k.seven), _mm256_setzero_si256()));
        // Pixels 0-7 | 16-23 (ya, the pairs' low halves) and 8-15 | 24-31 (yb).
        const __m256i ya = _mm256_and_si256(a, k.lowByte);
        const __m256i yb = _mm256_and_si256(b, k.lowByte);
        const __m256i rBelowA = _mm256_unpacklo_epi16(rBelow, rBelow);
        const __m256i rBelowB = _mm256_unpackhi_epi16(rBelow, rBelow);
        const __m256i ra =
            _mm256_add_epi16(_mm256_add_epi16(ya, _mm256_unpacklo_epi16(rt, rt)), _mm256_cmpgt_epi16(rBelowA, ya));
        const __m256i rb =
            _mm256_add_epi16(_mm256_add_epi16(yb, _mm256_unpackhi_epi16(rt, rt)), _mm256_cmpgt_epi16(rBelowB, yb));
        const __m256i gra = _mm256_add_epi16(ya, _mm256_unpacklo_epi16(gt, gt));
        const __m256i grb = _mm256_add_epi16(yb, _mm256_unpackhi_epi16(gt, gt));
        const __m256i ba = _mm256_add_epi16(ya, _mm256_unpacklo_epi16(bt, bt));
        const __m256i bb = _mm256_add_epi16(yb, _mm256_unpackhi_epi16(bt, bt));
        Ipp8u* const q = d + 6 * j;
        mergePixels32(_mm256_packus_epi16(ra, rb), _mm256_packus_epi16(gra, grb), _mm256_packus_epi16(ba, bb), q);
        for (unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(gTie)) & 0x55555555u; bits != 0;
             bits &= bits - 1) {
            const int pair = __builtin_ctz(bits) / 2;
            q[6 * pair + 1] = greenOf(p[4 * pair], p[4 * pair + 1], p[4 * pair + 3]);
            q[6 * pair + 4] = greenOf(p[4 * pair + 2], p[4 * pair + 1], p[4 * pair + 3]);
        }
    }
    yuv422PackedToRgbPortable(s + 4 * j, d + 6 * j, w - 2 * j);
}

// GCC 12's AVX-512 intrinsics pass undefined vectors along, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The chroma terms of 32 pairs, as chromaTerms does them for 16.
struct CChromaTerms512
{
    __m512i r;
    __m512i rBelow;
    __m512i b;
    __m512i bAbove;
    __m512i g;
    __mmask32 gTie;
};

FALCRUM_TARGET_V4 FALCRUM_INLINE CChromaTerms512 chromaTerms512(__m512i u, __m512i v)
{
    CChromaTerms512 t;
    const __m512i v7 = _mm512_add_epi16(_mm512_mullo_epi16(v, _mm512_set1_epi16(7)), _mm512_set1_epi16(4));
    t.r = _mm512_add_epi16(_mm512_sub_epi16(v, _mm512_set1_epi16(146)),
                           _mm512_mulhi_epu16(v7, _mm512_set1_epi16(1311)));
    t.rBelow = _mm512_mask_mov_epi16(_mm512_maskz_mov_epi16(_mm512_cmpeq_epi16_mask(v, _mm512_set1_epi16(178)),
                                                            _mm512_set1_epi16(8)),
                                     _mm512_cmpeq_epi16_mask(v, _mm512_set1_epi16(228)), _mm512_set1_epi16(15));
    const __m512i u4 = _mm512_add_epi16(_mm512_slli_epi16(u, 2), _mm512_set1_epi16(113));
    const __m512i u4q = _mm512_srli_epi16(_mm512_mulhi_epu16(u4, _mm512_set1_epi16(2098)), 2);
    t.b = _mm512_add_epi16(_mm512_sub_epi16(_mm512_add_epi16(u, u), _mm512_set1_epi16(261)), u4q);
    t.bAbove = _mm512_mask_mov_epi16(_mm512_set1_epi16(255), _mm512_cmpeq_epi16_mask(u, _mm512_set1_epi16(3)),
                                     _mm512_set1_epi16(254));
    const __m512i weights = _mm512_set1_epi32((-394 & 0xFFFF) | (-581 << 16));
    const __m512i offset = _mm512_set1_epi32(249800);
    const __m512i zLo = _mm512_add_epi32(_mm512_madd_epi16(_mm512_unpacklo_epi16(u, v), weights), offset);
    const __m512i zHi = _mm512_add_epi32(_mm512_madd_epi16(_mm512_unpackhi_epi16(u, v), weights), offset);
    const __m512i z8 = _mm512_packus_epi32(_mm512_srli_epi32(zLo, 3), _mm512_srli_epi32(zHi, 3));
    const __m512i q = _mm512_srli_epi16(_mm512_mulhi_epu16(z8, _mm512_set1_epi16(static_cast<short>(33555))), 6);
    t.g = _mm512_sub_epi16(q, _mm512_set1_epi16(125));
    const __m512i low3 = _mm512_add_epi16(_mm512_add_epi16(u, u), _mm512_add_epi16(v, _mm512_slli_epi16(v, 2)));
    t.gTie = _mm512_mask_cmpeq_epi16_mask(_mm512_testn_epi16_mask(low3, _mm512_set1_epi16(7)),
                                          _mm512_mullo_epi16(q, _mm512_set1_epi16(125)), z8);
    return t;
}

// The word indexes of the 4:2:2 kernel: word 2i of the pairs (U of pair i), and pixel i's pair in the
// first half, made at compile time.
struct CPairIndexes
{
    std::int16_t even[32];
    std::int16_t firstHalf[32];
};

constexpr CPairIndexes makePairIndexes()
{
    CPairIndexes t{};
    for (int i = 0; i < 32; ++i) {
        t.even[i] = static_cast<std::int16_t>(2 * i);
        t.firstHalf[i] = static_cast<std::int16_t>(i / 2);
    }
    return t;
}

alignas(64) constexpr CPairIndexes kPairIndexes = makePairIndexes();

// R, G or B of 64 pixels as bytes in pixel order, from the 16-bit values of pixels 0-31 and 32-63.
FALCRUM_TARGET_VBMI FALCRUM_INLINE __m512i packInOrder(__m512i first, __m512i second)
{
    return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), _mm512_packus_epi16(first, second));
}

FALCRUM_TARGET_V4 FALCRUM_INLINE void applyChroma512(__m512i y, __m512i tr, __m512i rBelow, __m512i tb, __m512i bAbove,
                                                     __m512i tg, __m512i& r, __m512i& g, __m512i& b)
{
    const __m512i one = _mm512_set1_epi16(1);
    const __m512i r0 = _mm512_add_epi16(y, tr);
    const __m512i b0 = _mm512_add_epi16(y, tb);
    r = _mm512_mask_sub_epi16(r0, _mm512_cmpgt_epi16_mask(rBelow, y), r0, one);
    g = _mm512_add_epi16(y, tg);
    b = _mm512_mask_sub_epi16(b0, _mm512_cmpgt_epi16_mask(y, bAbove), b0, one);
}

// 32 pairs (64 pixels, 128 bytes of Y U Y V) per step with AVX-512 VBMI: the chroma terms once per pair
// and spread to both pixels with one word permute each, the three planes interleaved with byte permutes.
FALCRUM_TARGET_VBMI void yuv422PackedToRgbVbmi(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    const __m512i uIndex = _mm512_loadu_si512(kPairIndexes.even);
    const __m512i vIndex = _mm512_add_epi16(uIndex, _mm512_set1_epi16(1));
    const __m512i spreadLow = _mm512_loadu_si512(kPairIndexes.firstHalf);
    const __m512i spreadHigh = _mm512_add_epi16(spreadLow, _mm512_set1_epi16(16));
    const __m512i lowByte = _mm512_set1_epi16(0xFF);
    const int pairs = w / 2;
    int j = 0;
    for (; j + 32 <= pairs; j += 32) {
        const Ipp8u* const p = s + 4 * j;
        const __m512i a = _mm512_loadu_si512(p);
        const __m512i b = _mm512_loadu_si512(p + 64);
        const __m512i chromaA = _mm512_srli_epi16(a, 8);
        const __m512i chromaB = _mm512_srli_epi16(b, 8);
        const CChromaTerms512 t = chromaTerms512(_mm512_permutex2var_epi16(chromaA, uIndex, chromaB),
                                                 _mm512_permutex2var_epi16(chromaA, vIndex, chromaB));
        __m512i rgb[3][2];
        for (int half = 0; half < 2; ++half) {
            const __m512i spread = half == 0 ? spreadLow : spreadHigh;
            applyChroma512(_mm512_and_si512(half == 0 ? a : b, lowByte), _mm512_permutexvar_epi16(spread, t.r),
                           _mm512_permutexvar_epi16(spread, t.rBelow), _mm512_permutexvar_epi16(spread, t.b),
                           _mm512_permutexvar_epi16(spread, t.bAbove), _mm512_permutexvar_epi16(spread, t.g),
                           rgb[0][half], rgb[1][half], rgb[2][half]);
        }
        Ipp8u* const q = d + 6 * j;
        mergePixels64(packInOrder(rgb[0][0], rgb[0][1]), packInOrder(rgb[1][0], rgb[1][1]),
                      packInOrder(rgb[2][0], rgb[2][1]), q);
        for (unsigned bits = t.gTie; bits != 0; bits &= bits - 1) {
            const int pair = __builtin_ctz(bits);
            q[6 * pair + 1] = greenOf(p[4 * pair], p[4 * pair + 1], p[4 * pair + 3]);
            q[6 * pair + 4] = greenOf(p[4 * pair + 2], p[4 * pair + 1], p[4 * pair + 3]);
        }
    }
    yuv422PackedToRgbAvx2(s + 4 * j, d + 6 * j, w - 2 * j);
}

// 64 pixels per step with AVX-512 VBMI: byte permutes split the pixels into planes; the chroma terms
// work on the zero-extended halves of each 128-bit lane, which the packs put back in order.
FALCRUM_TARGET_VBMI void yuvToRgbVbmi(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    int x = 0;
    for (; x + 64 <= w; x += 64) {
        const Ipp8u* const p = s + 3 * x;
        const __m512i in0 = _mm512_loadu_si512(p);
        const __m512i in1 = _mm512_loadu_si512(p + 64);
        const __m512i in2 = _mm512_loadu_si512(p + 128);
        const __m512i y8 = planeOf64(in0, in1, in2, 0);
        const __m512i u8 = planeOf64(in0, in1, in2, 1);
        const __m512i v8 = planeOf64(in0, in1, in2, 2);
        const __m512i zero = _mm512_setzero_si512();
        // lo: pixels 0-7 | 16-23 | 32-39 | 48-55 of the lanes, hi: the other eight of each
        const CChromaTerms512 lo = chromaTerms512(_mm512_unpacklo_epi8(u8, zero), _mm512_unpacklo_epi8(v8, zero));
        const CChromaTerms512 hi = chromaTerms512(_mm512_unpackhi_epi8(u8, zero), _mm512_unpackhi_epi8(v8, zero));
        __m512i rLo, gLo, bLo, rHi, gHi, bHi;
        applyChroma512(_mm512_unpacklo_epi8(y8, zero), lo.r, lo.rBelow, lo.b, lo.bAbove, lo.g, rLo, gLo, bLo);
        applyChroma512(_mm512_unpackhi_epi8(y8, zero), hi.r, hi.rBelow, hi.b, hi.bAbove, hi.g, rHi, gHi, bHi);
        mergePixels64(_mm512_packus_epi16(rLo, rHi), _mm512_packus_epi16(gLo, gHi), _mm512_packus_epi16(bLo, bHi),
                      d + 3 * x);
        for (int half = 0; half < 2; ++half) {
            for (unsigned bits = half == 0 ? lo.gTie : hi.gTie; bits != 0; bits &= bits - 1) {
                const int lane = __builtin_ctz(bits);
                const int i = 16 * (lane / 8) + 8 * half + lane % 8;
                d[3 * (x + i) + 1] = greenOf(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
            }
        }
    }
    yuvToRgbAvx2(s + 3 * x, d + 3 * x, w - x);
}

// Quartets of Y U V to the Y, U and V of the lane's four pixels in its bytes 0-3, 4-7 and 8-11.
alignas(64) constexpr CLaneShuffle kSplitYuv = laneShuffle({0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1});
// R, G and B of four pixels (bytes 0-3, 4-7, 8-11; for the second group B in 12-15) to R G B quartets.
alignas(64) constexpr CLaneShuffle kRgbFirst = laneShuffle({0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -1, -1, -1, -1});
alignas(64) constexpr CLaneShuffle kRgbSecond = laneShuffle({0, 4, 12, 1, 5, 13, 2, 6, 14, 3, 7, 15, -1, -1, -1, -1});

// R G B quartets of two groups of 16 Y U V pixels in quartets (first, second), and a bit per pixel whose
// green is at a tie (pairedWordPixel).
FALCRUM_TARGET_V4 FALCRUM_INLINE std::uint32_t rgbQuartets(__m512i& first, __m512i& second)
{
    const __m512i a = _mm512_shuffle_epi8(first, loadShuffle(kSplitYuv));
    const __m512i b = _mm512_shuffle_epi8(second, loadShuffle(kSplitYuv));
    const __m512i yu = _mm512_unpacklo_epi32(a, b); // Y of a, Y of b, U of a, U of b
    const __m512i v = _mm512_unpackhi_epi32(a, b);  // V of a, V of b
    const __m512i zero = _mm512_setzero_si512();
    const CChromaTerms512 t = chromaTerms512(_mm512_unpackhi_epi8(yu, zero), _mm512_unpacklo_epi8(v, zero));
    __m512i r, g, bl;
    applyChroma512(_mm512_unpacklo_epi8(yu, zero), t.r, t.rBelow, t.b, t.bAbove, t.g, r, g, bl);
    // Lane bytes R, G of a, then B of a and of b; R, G of b, then B of a and of b.
    first = _mm512_shuffle_epi8(_mm512_packus_epi16(_mm512_unpacklo_epi64(r, g), bl), loadShuffle(kRgbFirst));
    second = _mm512_shuffle_epi8(_mm512_packus_epi16(_mm512_unpackhi_epi64(r, g), bl), loadShuffle(kRgbSecond));
    return t.gTie;
}

// Redoes in double the greens at ties (bits as pairedWordPixel gives them, offset by pixel) of the source p
// and the destination q.
FALCRUM_INLINE void fixGreenTies(const Ipp8u* p, Ipp8u* q, std::uint32_t ties, int pixel)
{
    for (std::uint32_t bits = ties; bits != 0; bits &= bits - 1) {
        const int i = pixel + pairedWordPixel(__builtin_ctz(bits));
        q[3 * i + 1] = greenOf(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    }
}

// 64 pixels per step without byte permutes.
FALCRUM_TARGET_V4 FALCRUM_INLINE void yuvToRgbAvx512Bw(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    convertQuartetRow512<rgbQuartets, fixGreenTies>(s, d, w);
}

FALCRUM_TARGET_V4 FALCRUM_INLINE void yuv422PackedToRgbAvx512(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    if (kHasVbmi) {
        yuv422PackedToRgbVbmi(s, d, w);
    } else {
        yuv422PackedToRgbAvx2(s, d, w);
    }
}

FALCRUM_TARGET_V4 FALCRUM_INLINE void yuvToRgbAvx512(const Ipp8u* __restrict s, Ipp8u* __restrict d, int w)
{
    if (kHasVbmi) {
        yuvToRgbVbmi(s, d, w);
    } else {
        yuvToRgbAvx512Bw(s, d, w);
    }
}

#pragma GCC diagnostic pop

#endif

FALCRUM_DISPATCHED_AVX512_KERNEL(void, yuv422PackedToRgbRow, yuv422PackedToRgbPortable, yuv422PackedToRgbAvx2,
                                 yuv422PackedToRgbAvx512, (const Ipp8u* s, Ipp8u* d, int w), (s, d, w))
FALCRUM_DISPATCHED_AVX512_KERNEL(void, yuvToRgbRow, yuvToRgbPortable, yuvToRgbAvx2, yuvToRgbAvx512,
                                 (const Ipp8u* s, Ipp8u* d, int w), (s, d, w))

FALCRUM_KERNEL void yuv422PlanarToRgbPlanesRow(const Ipp8u* __restrict sy, const Ipp8u* __restrict su,
                                               const Ipp8u* __restrict sv, Ipp8u* __restrict dr, Ipp8u* __restrict dg,
                                               Ipp8u* __restrict db, int w)
{
    Ipp8u rgb[3 * 2 * kPairsPerChunk];
    const int pairs = w / 2;
    for (int j0 = 0; j0 < pairs; j0 += kPairsPerChunk) {
        const int n = pairs - j0 < kPairsPerChunk ? pairs - j0 : kPairsPerChunk;
        yuv422PlanarToRgbPairs<3>(sy + 2 * j0, su + j0, sv + j0, rgb, n);
        for (int i = 0; i < 2 * n; ++i) {
            dr[2 * j0 + i] = rgb[3 * i];
            dg[2 * j0 + i] = rgb[3 * i + 1];
            db[2 * j0 + i] = rgb[3 * i + 2];
        }
    }
}


// One-thread costs of the integer kernels, for their parallel thresholds.
constexpr long long kGreyMinPixels = parallelFromPixels(300);
constexpr long long kYuvToRgbMinPixels = parallelFromPixels(600);
constexpr long long kYuv422ToRgbMinPixels = parallelFromPixels(430);
constexpr long long kRgbToYuvMinPixels = parallelFromPixels(600);

// The bytes of a source and of a destination pixel of a conversion, and whether it converts pairs of
// pixels (4:2:2), whose rows join into one only at even widths.
struct CPixelBytes
{
    int source;
    int destination;
    bool pairs = false;
};

// Rows that lie back to back go to the kernel as one long row (forEachRunThen): a row end costs a vector
// kernel its scalar tail.
template <class Src, class Dst, class Kernel>
IppStatus onePlaneToOne(const Src* pSrc, int srcStep, Dst* pDst, int dstStep, IppiSize roi, Kernel kernel,
                        CPixelBytes pixelBytes, long long minPixels = kParallelMinPixels)
{
    if (const IppStatus st = checkArgs({pSrc, pDst}, roi, {srcStep, dstStep}); st != 0) {
        return st;
    }
    const bool contiguous = (!pixelBytes.pairs || roi.width % 2 == 0) &&
                            rowsBackToBack(roi, {{srcStep, pixelBytes.source}, {dstStep, pixelBytes.destination}});
    forEachRunThen(
        roi, minPixels, contiguous,
        [&](int y, int pixels) { kernel(row(pSrc, srcStep, y), row(pDst, dstStep, y), pixels); }, [] {});
    return ippStsNoErr;
}

bool hasNullPlane(const Ipp8u* const* planes)
{
    return planes == nullptr || planes[0] == nullptr || planes[1] == nullptr || planes[2] == nullptr;
}

bool hasNullPlane(Ipp8u* const* planes)
{
    return hasNullPlane(const_cast<const Ipp8u* const*>(planes));
}

// Argument checks of the planar forms: a null array counts as a null pointer.
IppStatus checkPlanar(bool nullPlane, const void* single, IppiSize roi, const int* steps, int stepCount)
{
    if (nullPlane || single == nullptr || steps == nullptr) {
        return ippStsNullPtrErr;
    }
    if (isBadSize(roi)) {
        return ippStsSizeErr;
    }
    for (int k = 0; k < stepCount; ++k) {
        if (steps[k] < 1) {
            return ippStsStepErr;
        }
    }
    return ippStsNoErr;
}

} // namespace

extern "C" {

FALCRUM_API IppStatus ippiRGBToGray_8u_C3C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return onePlaneToOne(pSrc, srcStep, pDst, dstStep, roiSize, grayRowC3, {3, 1}, kGreyMinPixels);
}

FALCRUM_API IppStatus ippiRGBToGray_8u_AC4C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                              IppiSize roiSize)
{
    return onePlaneToOne(pSrc, srcStep, pDst, dstStep, roiSize, grayRowAC4, {4, 1}, kGreyMinPixels);
}

FALCRUM_API IppStatus ippiRGBToGray_16u_C3C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                              IppiSize roiSize)
{
    return onePlaneToOne(pSrc, srcStep, pDst, dstStep, roiSize, grayRow16, {6, 2});
}

FALCRUM_API IppStatus ippiRGBToYUV_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return onePlaneToOne(pSrc, srcStep, pDst, dstStep, roiSize, rgbToYuvRow, {3, 3}, kRgbToYuvMinPixels);
}

FALCRUM_API IppStatus ippiRGBToYUV422_8u_C3C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize)
{
    return onePlaneToOne(pSrc, srcStep, pDst, dstStep, roiSize, rgbToYuv422PackedRow, {3, 2, true}, kRgbToYuvMinPixels);
}

FALCRUM_API IppStatus ippiRGBToYUV422_8u_C3P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                               IppiSize roiSize)
{
    const int steps[4] = {srcStep, dstStep ? dstStep[0] : 1, dstStep ? dstStep[1] : 1, dstStep ? dstStep[2] : 1};
    if (const IppStatus st = checkPlanar(hasNullPlane(pDst) || dstStep == nullptr, pSrc, roiSize, steps, 4); st != 0) {
        return st;
    }
    forEachRow(roiSize, [&](int y) {
        const Ipp8u* const s = row(pSrc, srcStep, y);
        rgbToYuv422PlanarRow<3>(s, s + 1, s + 2, row(pDst[0], dstStep[0], y), row(pDst[1], dstStep[1], y),
                                row(pDst[2], dstStep[2], y), roiSize.width);
    });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiRGBToYUV422_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                             IppiSize roiSize)
{
    const int steps[4] = {srcStep, dstStep ? dstStep[0] : 1, dstStep ? dstStep[1] : 1, dstStep ? dstStep[2] : 1};
    if (const IppStatus st =
            checkPlanar(hasNullPlane(pSrc) || hasNullPlane(pDst) || dstStep == nullptr, pDst, roiSize, steps, 4);
        st != 0) {
        return st;
    }
    forEachRow(roiSize, [&](int y) {
        rgbToYuv422PlanarRow<1>(row(pSrc[0], srcStep, y), row(pSrc[1], srcStep, y), row(pSrc[2], srcStep, y),
                                row(pDst[0], dstStep[0], y), row(pDst[1], dstStep[1], y), row(pDst[2], dstStep[2], y),
                                roiSize.width);
    });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiYCbCr422_8u_C2P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                            IppiSize roiSize)
{
    const int steps[4] = {srcStep, dstStep ? dstStep[0] : 1, dstStep ? dstStep[1] : 1, dstStep ? dstStep[2] : 1};
    if (const IppStatus st = checkPlanar(hasNullPlane(pDst) || dstStep == nullptr, pSrc, roiSize, steps, 4); st != 0) {
        return st;
    }
    forEachRow(roiSize, [&](int y) {
        yuv422PackedToPlanesRow(row(pSrc, srcStep, y), row(pDst[0], dstStep[0], y), row(pDst[1], dstStep[1], y),
                                row(pDst[2], dstStep[2], y), roiSize.width);
    });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiYCbCr422_8u_P3C2R(const Ipp8u* const pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                            IppiSize roiSize)
{
    const int steps[4] = {srcStep ? srcStep[0] : 1, srcStep ? srcStep[1] : 1, srcStep ? srcStep[2] : 1, dstStep};
    if (const IppStatus st = checkPlanar(hasNullPlane(pSrc) || srcStep == nullptr, pDst, roiSize, steps, 4); st != 0) {
        return st;
    }
    forEachRow(roiSize, [&](int y) {
        yuv422PlanesToPackedRow(row(pSrc[0], srcStep[0], y), row(pSrc[1], srcStep[1], y), row(pSrc[2], srcStep[2], y),
                                row(pDst, dstStep, y), roiSize.width);
    });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiYUV422ToRGB_8u_C2C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize)
{
    return onePlaneToOne(pSrc, srcStep, pDst, dstStep, roiSize, yuv422PackedToRgbRow, {2, 3, true},
                         kYuv422ToRgbMinPixels);
}

FALCRUM_API IppStatus ippiYUV422ToRGB_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize)
{
    const int steps[4] = {srcStep ? srcStep[0] : 1, srcStep ? srcStep[1] : 1, srcStep ? srcStep[2] : 1, dstStep};
    if (const IppStatus st = checkPlanar(hasNullPlane(pSrc) || srcStep == nullptr, pDst, roiSize, steps, 4); st != 0) {
        return st;
    }
    forEachRow(roiSize, [&](int y) {
        yuv422PlanarToRgbRow<3>(row(pSrc[0], srcStep[0], y), row(pSrc[1], srcStep[1], y), row(pSrc[2], srcStep[2], y),
                                row(pDst, dstStep, y), roiSize.width);
    });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiYUV422ToRGB_8u_P3AC4R(const Ipp8u* const pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                                IppiSize roiSize)
{
    const int steps[4] = {srcStep ? srcStep[0] : 1, srcStep ? srcStep[1] : 1, srcStep ? srcStep[2] : 1, dstStep};
    if (const IppStatus st = checkPlanar(hasNullPlane(pSrc) || srcStep == nullptr, pDst, roiSize, steps, 4); st != 0) {
        return st;
    }
    forEachRow(roiSize, [&](int y) {
        yuv422PlanarToRgbRow<4>(row(pSrc[0], srcStep[0], y), row(pSrc[1], srcStep[1], y), row(pSrc[2], srcStep[2], y),
                                row(pDst, dstStep, y), roiSize.width);
    });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiYUV422ToRGB_8u_P3R(const Ipp8u* const pSrc[3], int srcStep[3], Ipp8u* pDst[3], int dstStep,
                                             IppiSize roiSize)
{
    const int steps[4] = {srcStep ? srcStep[0] : 1, srcStep ? srcStep[1] : 1, srcStep ? srcStep[2] : 1, dstStep};
    if (const IppStatus st =
            checkPlanar(hasNullPlane(pSrc) || hasNullPlane(pDst) || srcStep == nullptr, pSrc, roiSize, steps, 4);
        st != 0) {
        return st;
    }
    forEachRow(roiSize, [&](int y) {
        yuv422PlanarToRgbPlanesRow(row(pSrc[0], srcStep[0], y), row(pSrc[1], srcStep[1], y),
                                   row(pSrc[2], srcStep[2], y), row(pDst[0], dstStep, y), row(pDst[1], dstStep, y),
                                   row(pDst[2], dstStep, y), roiSize.width);
    });
    return ippStsNoErr;
}

FALCRUM_API IppStatus ippiYUVToRGB_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return onePlaneToOne(pSrc, srcStep, pDst, dstStep, roiSize, yuvToRgbRow, {3, 3}, kYuvToRgbMinPixels);
}

} // extern "C"
