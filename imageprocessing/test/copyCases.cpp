// Cases of the copies, fills and channel swaps.
#include "primitiveTestSupport.h"

namespace falcrum::test {

namespace {

// Args keeps its plane pointers as void*, so the lambdas below restore the sample type here. A
// null stays null through the cast and reaches the primitive as null.
template <class T> T* typed(void* p)
{
    return static_cast<T*>(p);
}

// Channel c of the first pixel; stays null for a null plane so that the null check is what gets tested.
template <class T> T* at(void* p, int c)
{
    // The offset counts samples, not bytes: with Ipp16u and c = 2 the pointer moves four bytes.
    return p == nullptr ? nullptr : static_cast<T*>(p) + c;
}

template <class T> const T* ctyped(void* p)
{
    return static_cast<const T*>(p);
}

// Builds a case that takes N interleaved channels apart into N planes. The lambda for the
// primitive and the one for the reference read the same Args layout, one source plane and N
// destination planes, so the plane lists and both lambdas must change together.
template <class T, int N>
PrimitiveCase splitCase(const char* name, IppStatus (*f)(const T*, int, T* const*, int, IppiSize))
{
    const int sz = static_cast<int>(sizeof(T));
    // The parentheses matter: they ask for N equal planes of one sample per pixel.
    std::vector<PlaneSpec> planes(N, PlaneSpec{sz});
    return {name,
            {{N * sz}},
            true,
            planes,
            true,
            [f](const Args& a) {
                // The array has four entries for both values of N. With N = 3 there is no
                // a.dst[3], so the last entry is null and the guarded index is not evaluated.
                T* const planes[4] = {typed<T>(a.dst[0]), typed<T>(a.dst[1]), typed<T>(a.dst[2]),
                                      N == 4 ? typed<T>(a.dst[N - 1]) : nullptr};
                // One step serves all destination planes, which holds because the case sets
                // dstSharesStep. The reference looks up the step of plane k, so unequal steps
                // would make the two sides write different rows. For 8-bit planes 10 pixels wide
                // with a pad of 10, all steps are 20.
                return f(ctyped<T>(a.src[0]), a.srcStep[0], planes, a.dstStep[0], a.roi);
            },
            [](const Args& a) {
                for (int y = 0; y < a.h(); ++y) {
                    for (int x = 0; x < a.w(); ++x) {
                        for (int k = 0; k < N; ++k) {
                            // For N = 3, x = 2 and k = 1, source sample 7 goes to sample 2 of
                            // plane 1.
                            a.dstRow<T>(k, y)[x] = a.srcRow<T>(0, y)[N * x + k];
                        }
                    }
                }
            }};
}

// The inverse of splitCase: N planes that share a step are woven into one interleaved plane, so
// here the source side sets the shared-step flag and the destination flag has no effect on its
// single plane.
template <class T, int N>
PrimitiveCase mergeCase(const char* name, IppStatus (*f)(const T* const*, int, T*, int, IppiSize))
{
    const int sz = static_cast<int>(sizeof(T));
    std::vector<PlaneSpec> planes(N, PlaneSpec{sz});
    return {name,
            planes,
            true,
            {{N * sz}},
            true,
            [f](const Args& a) {
                const T* const planes[4] = {ctyped<T>(a.src[0]), ctyped<T>(a.src[1]), ctyped<T>(a.src[2]),
                                            N == 4 ? ctyped<T>(a.src[N - 1]) : nullptr};
                // The step of plane 0 stands for all source planes, while the reference reads them
                // with a.srcStep[k]; srcSharesStep keeps these equal.
                return f(planes, a.srcStep[0], typed<T>(a.dst[0]), a.dstStep[0], a.roi);
            },
            [](const Args& a) {
                for (int y = 0; y < a.h(); ++y) {
                    for (int x = 0; x < a.w(); ++x) {
                        for (int k = 0; k < N; ++k) {
                            a.dstRow<T>(0, y)[N * x + k] = a.srcRow<T>(k, y)[x];
                        }
                    }
                }
            }};
}

// The destination pointer addresses channel c of the first pixel.
template <class T>
PrimitiveCase intoChannelCase(const char* name, int c, IppStatus (*f)(const T*, int, T*, int, IppiSize))
{
    const int sz = static_cast<int>(sizeof(T));
    return {
        name,
        {{sz}},
        false,
        {{3 * sz}},
        false,
        [f, c](const Args& a) { return f(ctyped<T>(a.src[0]), a.srcStep[0], at<T>(a.dst[0], c), a.dstStep[0], a.roi); },
        [c](const Args& a) {
            for (int y = 0; y < a.h(); ++y) {
                for (int x = 0; x < a.w(); ++x) {
                    // Writes one sample in three. With c = 2 these are samples 2, 5, 8 and so on;
                    // the other two channels keep their random fill, so a primitive that touches
                    // them fails the comparison.
                    a.dstRow<T>(0, y)[3 * x + c] = a.srcRow<T>(0, y)[x];
                }
            }
        }};
}

// Fills channel c of every pixel with a constant. There is no source plane, so neither lambda may
// read a.src. A single-channel fill is the same case with channels = 1 and c = 0.
template <class T>
PrimitiveCase setCase(const char* name, int channels, int c, T value, IppStatus (*f)(T, T*, int, IppiSize))
{
    const int sz = static_cast<int>(sizeof(T));
    return {name,
            {},
            false,
            {{channels * sz}},
            false,
            [f, c, value](const Args& a) { return f(value, at<T>(a.dst[0], c), a.dstStep[0], a.roi); },
            [channels, c, value](const Args& a) {
                for (int y = 0; y < a.h(); ++y) {
                    for (int x = 0; x < a.w(); ++x) {
                        // The row is indexed from the start of the pixel and adds c itself,
                        // whereas the primitive gets a pointer already moved by c. Both must name
                        // the same sample.
                        a.dstRow<T>(0, y)[channels * x + c] = value;
                    }
                }
            }};
}

// New channel k = old channel order[k]; channels beyond the order's length keep their value.
template <class T> void refSwap(const T* s, T* d, int w, int pixelSamples, const std::vector<int>& order)
{
    for (int x = 0; x < w; ++x) {
        // The whole pixel is saved before any write because s and d may be the same row. Without
        // the copy, order {2, 1, 0} would turn (10, 20, 30) into (30, 20, 30) instead of (30, 20,
        // 10). Four entries limit pixelSamples to 4.
        T old[4];
        for (int k = 0; k < pixelSamples; ++k) {
            old[k] = s[pixelSamples * x + k];
        }
        for (std::size_t k = 0; k < order.size(); ++k) {
            // Entries of order must be below pixelSamples, or an unset element of old would be
            // read. Order may be shorter than the pixel, and a repeated entry copies one old
            // channel to several places.
            d[pixelSamples * x + static_cast<int>(k)] = old[order[k]];
        }
    }
}

// The random destination buffer is input and output at once, so there is no source plane. The
// primitive and the reference need separate buffers with equal contents, or the second would swap
// what the first had already swapped.
PrimitiveCase swapInPlaceCase(const char* name, int channels, std::vector<int> order)
{
    return {name,
            {},
            false,
            {{channels}},
            false,
            [channels, order](const Args& a) {
                // Any channel count other than 3 takes the four-channel call, so order needs as
                // many entries as channels. The lambda owns a copy of order, which keeps
                // order.data() valid after this function has returned.
                return channels == 3
                           ? ippiSwapChannels_8u_C3IR(typed<Ipp8u>(a.dst[0]), a.dstStep[0], a.roi, order.data())
                           : ippiSwapChannels_8u_C4IR(typed<Ipp8u>(a.dst[0]), a.dstStep[0], a.roi, order.data());
            },
            [channels, order](const Args& a) {
                for (int y = 0; y < a.h(); ++y) {
                    refSwap<Ipp8u>(a.d8(0, y), a.d8(0, y), a.w(), channels, order);
                }
            }};
}

// Swaps between two four-byte-per-pixel planes with an order of three entries, so the fourth
// destination byte is neither copied from the source nor cleared.
PrimitiveCase swapAc4Case(const char* name, std::vector<int> order)
{
    return {name,
            {{4}},
            false,
            {{4}},
            false,
            [order](const Args& a) {
                return ippiSwapChannels_8u_AC4R(ctyped<Ipp8u>(a.src[0]), a.srcStep[0], typed<Ipp8u>(a.dst[0]),
                                                a.dstStep[0], a.roi, order.data());
            },
            [order](const Args& a) {
                for (int y = 0; y < a.h(); ++y) {
                    // Pixels advance by 4 samples although order names 3. With order {2, 1, 0},
                    // source (1, 2, 3, 4) over destination (9, 9, 9, 9) gives (3, 2, 1, 9).
                    refSwap<Ipp8u>(a.s8(0, y), a.d8(0, y), a.w(), 4, order);
                }
            }};
}

PrimitiveCase swap16Case(const char* name, std::vector<int> order)
{
    // Six bytes are three 16-bit samples. This even pixel size also makes the harness round an odd
    // pad up, 7 to 8 for example, so the rows stay aligned for Ipp16u.
    return {name,
            {{6}},
            false,
            {{6}},
            false,
            [order](const Args& a) {
                return ippiSwapChannels_16u_C3R(ctyped<Ipp16u>(a.src[0]), a.srcStep[0], typed<Ipp16u>(a.dst[0]),
                                                a.dstStep[0], a.roi, order.data());
            },
            [order](const Args& a) {
                for (int y = 0; y < a.h(); ++y) {
                    refSwap<Ipp16u>(a.s16(0, y), a.d16(0, y), a.w(), 3, order);
                }
            }};
}

} // namespace

std::vector<PrimitiveCase> copyCases()
{
    return {
        {"Copy_8u_C1R",
         {{1}},
         false,
         {{1}},
         false,
         [](const Args& a) {
             return ippiCopy_8u_C1R(ctyped<Ipp8u>(a.src[0]), a.srcStep[0], typed<Ipp8u>(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 for (int x = 0; x < a.w(); ++x) {
                     a.d8(0, y)[x] = a.s8(0, y)[x];
                 }
             }
         }},
        splitCase<Ipp8u, 3>("Copy_8u_C3P3R", ippiCopy_8u_C3P3R),
        splitCase<Ipp8u, 4>("Copy_8u_C4P4R", ippiCopy_8u_C4P4R),
        splitCase<Ipp16u, 3>("Copy_16u_C3P3R", ippiCopy_16u_C3P3R),
        mergeCase<Ipp8u, 3>("Copy_8u_P3C3R", ippiCopy_8u_P3C3R),
        mergeCase<Ipp8u, 4>("Copy_8u_P4C4R", ippiCopy_8u_P4C4R),
        mergeCase<Ipp16u, 3>("Copy_16u_P3C3R", ippiCopy_16u_P3C3R),
        // Parts of an image large enough that its stores go past the caches.
        mergeCase<Ipp8u, 3>("CopyPart_8u_P3C3R",
                            +[](const Ipp8u* const* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi) {
                                // The full image size goes to the primitive alone; the reference
                                // knows just the roi, so the result must equal a plain merge of
                                // that part. The unary plus turns the lambda into the function
                                // pointer mergeCase takes.
                                return falcrumCopyPart_8u_P3C3R(pSrc, srcStep, pDst, dstStep, roi, {4096, 3000});
                            }),
        mergeCase<Ipp16u, 3>("CopyPart_16u_P3C3R",
                             +[](const Ipp16u* const* pSrc, int srcStep, Ipp16u* pDst, int dstStep, IppiSize roi) {
                                 return falcrumCopyPart_16u_P3C3R(pSrc, srcStep, pDst, dstStep, roi, {4096, 3000});
                             }),
        {"Copy_8u_AC4C3R",
         {{4}},
         false,
         {{3}},
         false,
         [](const Args& a) {
             return ippiCopy_8u_AC4C3R(ctyped<Ipp8u>(a.src[0]), a.srcStep[0], typed<Ipp8u>(a.dst[0]), a.dstStep[0],
                                       a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 for (int x = 0; x < a.w(); ++x) {
                     for (int k = 0; k < 3; ++k) {
                         // Source and destination pixels differ in width: for x = 2, source
                         // samples 8 to 10 go to 6 to 8, and source sample 11 is dropped.
                         a.d8(0, y)[3 * x + k] = a.s8(0, y)[4 * x + k];
                     }
                 }
             }
         }},
        {"Copy_8u_C3AC4R",
         {{3}},
         false,
         {{4}},
         false,
         [](const Args& a) {
             return ippiCopy_8u_C3AC4R(ctyped<Ipp8u>(a.src[0]), a.srcStep[0], typed<Ipp8u>(a.dst[0]), a.dstStep[0],
                                       a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 for (int x = 0; x < a.w(); ++x) {
                     for (int k = 0; k < 3; ++k) {
                         // Sample 4 * x + 3 is left out on purpose, so the primitive must leave
                         // the fourth channel at its random fill.
                         a.d8(0, y)[4 * x + k] = a.s8(0, y)[3 * x + k];
                     }
                 }
             }
         }},
        intoChannelCase<Ipp8u>("Copy_8u_C1C3R_Channel0", 0, ippiCopy_8u_C1C3R),
        intoChannelCase<Ipp8u>("Copy_8u_C1C3R_Channel2", 2, ippiCopy_8u_C1C3R),
        intoChannelCase<Ipp16u>("Copy_16u_C1C3R_Channel1", 1, ippiCopy_16u_C1C3R),
        intoChannelCase<Ipp16u>("Copy_16u_C1C3R_Channel2", 2, ippiCopy_16u_C1C3R),
    };
}

std::vector<PrimitiveCase> setCases()
{
    // 0xBEEF has two different bytes, so a 16-bit fill that repeats one byte or swaps them would
    // show.
    return {
        setCase<Ipp8u>("Set_8u_C1R", 1, 0, 0xA5, ippiSet_8u_C1R),
        setCase<Ipp16u>("Set_16u_C1R", 1, 0, 0xBEEF, ippiSet_16u_C1R),
        setCase<Ipp8u>("Set_8u_C3CR_Channel0", 3, 0, 0x5A, ippiSet_8u_C3CR),
        setCase<Ipp8u>("Set_8u_C3CR_Channel2", 3, 2, 0x00, ippiSet_8u_C3CR),
        setCase<Ipp16u>("Set_16u_C3CR_Channel1", 3, 1, 0xFFFF, ippiSet_16u_C3CR),
    };
}

std::vector<PrimitiveCase> swapCases()
{
    // A reversal is its own inverse and cannot tell "new k = old order[k]" from the opposite
    // reading. Rotate can: {1, 2, 0} turns (10, 20, 30) into (20, 30, 10), where the opposite
    // reading gives (30, 10, 20). Repeated orders are no permutations and lose a channel.
    return {
        swapInPlaceCase("SwapChannels_8u_C3IR_Reverse", 3, {2, 1, 0}),
        swapInPlaceCase("SwapChannels_8u_C3IR_Rotate", 3, {1, 2, 0}),
        swapInPlaceCase("SwapChannels_8u_C3IR_Identity", 3, {0, 1, 2}),
        swapInPlaceCase("SwapChannels_8u_C3IR_Repeated", 3, {0, 0, 2}),
        swapInPlaceCase("SwapChannels_8u_C4IR_Reverse", 4, {3, 2, 1, 0}),
        swapInPlaceCase("SwapChannels_8u_C4IR_KeepAlpha", 4, {2, 1, 0, 3}),
        swapInPlaceCase("SwapChannels_8u_C4IR_Repeated", 4, {1, 1, 1, 1}),
        swapAc4Case("SwapChannels_8u_AC4R_Reverse", {2, 1, 0}),
        swapAc4Case("SwapChannels_8u_AC4R_Repeated", {0, 0, 1}),
        swap16Case("SwapChannels_16u_C3R_Reverse", {2, 1, 0}),
        swap16Case("SwapChannels_16u_C3R_Repeated", {1, 1, 0}),
    };
}

} // namespace falcrum::test
