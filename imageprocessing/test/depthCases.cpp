// Cases of the bit-depth conversions, shifts and means.
#include "primitiveTestSupport.h"

namespace falcrum::test {

namespace {

// Shifts 16-bit samples in place, so the destination plane is also the input and there is no
// source plane.
PrimitiveCase shiftCase(const char* name, bool left, Ipp32u count)
{
    return {name,
            {},
            false,
            {{2}},
            false,
            [left, count](const Args& a) {
                auto* p = static_cast<Ipp16u*>(a.dst[0]);
                return left ? ippiLShiftC_16u_C1IR(count, p, a.dstStep[0], a.roi)
                            : ippiRShiftC_16u_C1IR(count, p, a.dstStep[0], a.roi);
            },
            [left, count](const Args& a) {
                for (int y = 0; y < a.h(); ++y) {
                    for (int x = 0; x < a.w(); ++x) {
                        const std::uint64_t v = a.d16(0, y)[x];
                        // Shifting a 64-bit value by 64 or more is undefined in C++, hence the
                        // separate zero. Below that the wide type holds the 16-bit sample for the
                        // counts used here, and the mask then drops the high bits: 0xF234 shifted
                        // left by 3 is 0x791A0 and becomes 0x91A0.
                        const std::uint64_t r = count >= 64 ? 0 : (left ? v << count : v >> count);
                        a.d16(0, y)[x] = static_cast<Ipp16u>(r & 0xFFFFu);
                    }
                }
            }};
}

// The mean lands in a plain 8-byte result buffer.
template <class T> PrimitiveCase meanCase(const char* name, IppStatus (*f)(const T*, int, IppiSize, Ipp64f*))
{
    // The third value of the destination spec is fixedBytes, which gives one buffer of 8 bytes
    // with step 0 whatever the roi is.
    return {name,
            {{static_cast<int>(sizeof(T))}},
            false,
            {{0, 1, sizeof(double)}},
            false,
            [f](const Args& a) {
                return f(static_cast<const T*>(a.src[0]), a.srcStep[0], a.roi, static_cast<Ipp64f*>(a.dst[0]));
            },
            [](const Args& a) {
                // An integer sum is exact and does not depend on the order of the samples, so
                // rounding is left to the conversion and the final division.
                std::uint64_t sum = 0;
                for (int y = 0; y < a.h(); ++y) {
                    for (int x = 0; x < a.w(); ++x) {
                        sum += a.srcRow<T>(0, y)[x];
                    }
                }
                *static_cast<double*>(a.dst[0]) =
                    static_cast<double>(sum) / (static_cast<double>(a.w()) * static_cast<double>(a.h()));
            }};
}

} // namespace

std::vector<PrimitiveCase> depthCases()
{
    // Shift counts of 16 and more must clear the sample. By33 and By40 also catch a 32-bit shift
    // that takes its count modulo 32 and would shift by 1 or 8.
    return {
        {"Convert_8u16u_C1R",
         {{1}},
         false,
         {{2}},
         false,
         [](const Args& a) {
             return ippiConvert_8u16u_C1R(static_cast<const Ipp8u*>(a.src[0]), a.srcStep[0],
                                          static_cast<Ipp16u*>(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 for (int x = 0; x < a.w(); ++x) {
                     // The value is widened, not scaled: 200 stays 200.
                     a.d16(0, y)[x] = a.s8(0, y)[x];
                 }
             }
         }},
        {"Convert_16u8u_C1R",
         {{2}},
         false,
         {{1}},
         false,
         [](const Args& a) {
             return ippiConvert_16u8u_C1R(static_cast<const Ipp16u*>(a.src[0]), a.srcStep[0],
                                          static_cast<Ipp8u*>(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 for (int x = 0; x < a.w(); ++x) {
                     // Keeps the low byte and does not saturate: 300 becomes 44, not 255.
                     a.d8(0, y)[x] = static_cast<Ipp8u>(a.s16(0, y)[x] % 256);
                 }
             }
         }},
        shiftCase("LShiftC_16u_C1IR_By0", true, 0),
        shiftCase("LShiftC_16u_C1IR_By3", true, 3),
        shiftCase("LShiftC_16u_C1IR_By15", true, 15),
        shiftCase("LShiftC_16u_C1IR_By16", true, 16),
        shiftCase("LShiftC_16u_C1IR_By40", true, 40),
        shiftCase("RShiftC_16u_C1IR_By0", false, 0),
        shiftCase("RShiftC_16u_C1IR_By5", false, 5),
        shiftCase("RShiftC_16u_C1IR_By15", false, 15),
        shiftCase("RShiftC_16u_C1IR_By16", false, 16),
        shiftCase("RShiftC_16u_C1IR_By33", false, 33),
        meanCase<Ipp8u>("Mean_8u_C1R", ippiMean_8u_C1R),
        meanCase<Ipp16u>("Mean_16u_C1R", ippiMean_16u_C1R),
    };
}

} // namespace falcrum::test
