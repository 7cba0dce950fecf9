// Cases of the grey and YUV conversions.
#include "primitiveTestSupport.h"

namespace falcrum::test {

namespace {

// Gives a typed, read-only view of an untyped plane pointer. The cases below use it for the source
// arguments of the primitives and m8 for the destinations, so a swapped source and destination
// tends to fail to compile.
const Ipp8u* c8(void* p)
{
    return static_cast<const Ipp8u*>(p);
}

Ipp8u* m8(void* p)
{
    return static_cast<Ipp8u*>(p);
}

// Y of a pixel as stored: truncated, at most 255.
int refLumaByte(double y)
{
    // The cast cuts towards zero, so 76.9 gives 76 and 300.2 gives 255 after the limit below. Only
    // the upper end is limited: a negative y of -1 or less would come back negative and wrap when
    // callers cast it to Ipp8u.
    const int t = static_cast<int>(y);
    return t > 255 ? 255 : t;
}

// Builds a grey case for 8-bit pixels of N interleaved bytes. N serves both as the source pixel
// size and as the stride of the reference, so the two cannot drift apart.
template <int N> PrimitiveCase grayCase(const char* name, IppStatus (*f)(const Ipp8u*, int, Ipp8u*, int, IppiSize))
{
    // f is captured by value because the case outlives this call.
    return {name,
            {{N}},
            false,
            {{1}},
            false,
            [f](const Args& a) { return f(c8(a.src[0]), a.srcStep[0], m8(a.dst[0]), a.dstStep[0], a.roi); },
            [](const Args& a) {
                for (int y = 0; y < a.h(); ++y) {
                    for (int x = 0; x < a.w(); ++x) {
                        // Only the first three bytes of a pixel are read. With N = 4 the fourth
                        // byte has no influence on the expected grey value.
                        const Ipp8u* p = a.s8(0, y) + N * x;
                        a.d8(0, y)[x] = static_cast<Ipp8u>(refLumaByte(refLuma(p[0], p[1], p[2])));
                    }
                }
            }};
}

// Source planes Y, U, V of 4:2:2 (or one packed plane) to RGB pixels: pairs only.
void refYuv422ToRgb(const Args& a, int planes, int dstBytes)
{
    // planes == 1 selects the packed source and other values the three separate planes. dstBytes
    // is the size of a destination pixel, with 0 standing for three destination planes.
    for (int y = 0; y < a.h(); ++y) {
        // Rounds the width down to even, since a lone last pixel has no complete chroma pair. A
        // width of 5 gives x = 0 to 3, and column 4 is left unwritten.
        for (int x = 0; x < a.w() / 2 * 2; ++x) {
            int lum, u, v;
            if (planes == 1) {
                const Ipp8u* s = a.s8(0, y);
                // Packed bytes run Y0 U Y1 V for two pixels. For x = 3 the luma is s[6] and the
                // chroma s[5] and s[7], the same chroma bytes that x = 2 uses.
                lum = s[2 * x];
                u = s[4 * (x / 2) + 1];
                v = s[4 * (x / 2) + 3];
            } else {
                lum = a.s8(0, y)[x];
                u = a.s8(1, y)[x / 2];
                v = a.s8(2, y)[x / 2];
            }
            // The pixel is computed into a local first because its three values may go to separate
            // planes or to adjacent bytes.
            Ipp8u rgb[3];
            refYuvToRgb(lum, u, v, rgb);
            if (dstBytes == 0) {
                for (int k = 0; k < 3; ++k) {
                    a.d8(k, y)[x] = rgb[k];
                }
            } else {
                for (int k = 0; k < 3; ++k) {
                    // With dstBytes = 4 the fourth byte of each pixel is not written, so it keeps
                    // whatever the destination held before.
                    a.d8(0, y)[dstBytes * x + k] = rgb[k];
                }
            }
        }
    }
}

// RGB (one plane of N-byte pixels, or three planes) to planar 4:2:2 with truncated Y in the chroma sums.
void refRgbToYuv422Planar(const Args& a, int n)
{
    for (int y = 0; y < a.h(); ++y) {
        // Works on whole pairs, luma included: at an odd width the last column gets neither Y nor
        // chroma.
        for (int j = 0; j < a.w() / 2; ++j) {
            int r[2], g[2], b[2], lum[2];
            for (int k = 0; k < 2; ++k) {
                const int x = 2 * j + k;
                // n == 0 means one plane per colour. Otherwise n is the byte distance between
                // pixels in a single plane.
                if (n == 0) {
                    r[k] = a.s8(0, y)[x];
                    g[k] = a.s8(1, y)[x];
                    b[k] = a.s8(2, y)[x];
                } else {
                    r[k] = a.s8(0, y)[n * x];
                    g[k] = a.s8(0, y)[n * x + 1];
                    b[k] = a.s8(0, y)[n * x + 2];
                }
                // The truncated byte is kept because the chroma below is taken from the stored
                // luma, not from the exact one.
                lum[k] = refLumaByte(refLuma(r[k], g[k], b[k]));
                a.d8(0, y)[x] = static_cast<Ipp8u>(lum[k]);
            }
            // The factors are half of 0.492 and 0.877, so a pair's sum yields the chroma of its
            // average. With blue 200 and 100 and luma 100 and 80, the sum is 120 and refClamp
            // receives 128 + 29.52 = 157.52.
            a.d8(1, y)[j] = refClamp(128.0 + 0.246 * (b[0] + b[1] - lum[0] - lum[1]));
            a.d8(2, y)[j] = refClamp(128.0 + 0.4385 * (r[0] + r[1] - lum[0] - lum[1]));
        }
    }
}

} // namespace

// Each entry lists a name, the source planes, a flag, the destination planes, a flag, the call of
// the primitive and the reference that computes the expected pixels. Both functions take the same
// Args. A flag is true only where the call passes one step for all three planes on that side.
std::vector<PrimitiveCase> colourCases()
{
    // The second number matches the horizontal subsampling: the references index these chroma
    // planes by x / 2, while luma has an entry per pixel.
    const std::vector<PlaneSpec> planar422 = {{1}, {1, 2}, {1, 2}};
    const std::vector<PlaneSpec> rgbPlanes = {{1}, {1}, {1}};
    return {
        grayCase<3>("RGBToGray_8u_C3C1R", ippiRGBToGray_8u_C3C1R),
        grayCase<4>("RGBToGray_8u_AC4C1R", ippiRGBToGray_8u_AC4C1R),
        {"RGBToGray_16u_C3C1R",
         {{6}},
         false,
         {{2}},
         false,
         [](const Args& a) {
             return ippiRGBToGray_16u_C3C1R(static_cast<const Ipp16u*>(a.src[0]), a.srcStep[0],
                                            static_cast<Ipp16u*>(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 for (int x = 0; x < a.w(); ++x) {
                     const Ipp16u* p = a.s16(0, y) + 3 * x;
                     // The limit is applied while the value is still a double, as converting a
                     // double beyond the range of Ipp16u is undefined.
                     a.d16(0, y)[x] = static_cast<Ipp16u>(std::min(65535.0, std::trunc(refLuma(p[0], p[1], p[2]))));
                 }
             }
         }},
        {"RGBToYUV_8u_C3R",
         {{3}},
         false,
         {{3}},
         false,
         [](const Args& a) {
             return ippiRGBToYUV_8u_C3R(c8(a.src[0]), a.srcStep[0], m8(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 for (int x = 0; x < a.w(); ++x) {
                     const Ipp8u* p = a.s8(0, y) + 3 * x;
                     Ipp8u* d = a.d8(0, y) + 3 * x;
                     const double lum = refLuma(p[0], p[1], p[2]);
                     d[0] = static_cast<Ipp8u>(refLumaByte(lum));
                     // Chroma uses the exact luma, unlike d[0], and the product is truncated
                     // before 128 is added. A difference of -10 gives -4.92, then -4, hence 124;
                     // truncating after the addition would give 123.
                     d[1] = refClamp(128.0 + std::trunc((p[2] - lum) * 0.492));
                     d[2] = refClamp(128.0 + std::trunc((p[0] - lum) * 0.877));
                 }
             }
         }},
        {"RGBToYUV422_8u_C3C2R",
         {{3}},
         false,
         {{2}},
         false,
         [](const Args& a) {
             return ippiRGBToYUV422_8u_C3C2R(c8(a.src[0]), a.srcStep[0], m8(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 for (int j = 0; j < a.w() / 2; ++j) {
                     const Ipp8u* p = a.s8(0, y) + 6 * j;
                     Ipp8u* d = a.d8(0, y) + 4 * j;
                     const double y0 = refLuma(p[0], p[1], p[2]);
                     const double y1 = refLuma(p[3], p[4], p[5]);
                     d[0] = static_cast<Ipp8u>(refLumaByte(y0));
                     // This packed reference differs from refRgbToYuv422Planar: it subtracts exact
                     // luma and uses 0.247 where that one has 0.246. For a difference of 400 the
                     // offsets are 98.8 and 98.4, so merging the two would change expected values.
                     d[1] = refClamp(128.0 + 0.247 * (p[2] + p[5] - y0 - y1));
                     d[2] = static_cast<Ipp8u>(refLumaByte(y1));
                     d[3] = refClamp(128.0 + 0.4385 * (p[0] + p[3] - y0 - y1));
                 }
             }
         }},
        {"RGBToYUV422_8u_C3P3R",
         {{3}},
         false,
         planar422,
         false,
         [](const Args& a) {
             // The typed pointers are gathered one by one, since an array of void* cannot be
             // passed as an array of Ipp8u*.
             Ipp8u* dst[3] = {m8(a.dst[0]), m8(a.dst[1]), m8(a.dst[2])};
             int steps[3] = {a.dstStep[0], a.dstStep[1], a.dstStep[2]};
             return ippiRGBToYUV422_8u_C3P3R(c8(a.src[0]), a.srcStep[0], dst, steps, a.roi);
         },
         [](const Args& a) { refRgbToYuv422Planar(a, 3); }},
        {"RGBToYUV422_8u_P3R", rgbPlanes, true, planar422, false,
         [](const Args& a) {
             const Ipp8u* src[3] = {c8(a.src[0]), c8(a.src[1]), c8(a.src[2])};
             Ipp8u* dst[3] = {m8(a.dst[0]), m8(a.dst[1]), m8(a.dst[2])};
             int steps[3] = {a.dstStep[0], a.dstStep[1], a.dstStep[2]};
             // One source step serves all three planes, which is why the source flag of this entry
             // is true.
             return ippiRGBToYUV422_8u_P3R(src, a.srcStep[0], dst, steps, a.roi);
         },
         [](const Args& a) { refRgbToYuv422Planar(a, 0); }},
        {"YCbCr422_8u_C2P3R",
         {{2}},
         false,
         planar422,
         false,
         [](const Args& a) {
             Ipp8u* dst[3] = {m8(a.dst[0]), m8(a.dst[1]), m8(a.dst[2])};
             int steps[3] = {a.dstStep[0], a.dstStep[1], a.dstStep[2]};
             return ippiYCbCr422_8u_C2P3R(c8(a.src[0]), a.srcStep[0], dst, steps, a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 // Luma is copied for every column, chroma only for whole pairs. A width of 5
                 // writes five Y values but two U and two V.
                 for (int x = 0; x < a.w(); ++x) {
                     a.d8(0, y)[x] = a.s8(0, y)[2 * x];
                 }
                 for (int j = 0; j < a.w() / 2; ++j) {
                     a.d8(1, y)[j] = a.s8(0, y)[4 * j + 1];
                     a.d8(2, y)[j] = a.s8(0, y)[4 * j + 3];
                 }
             }
         }},
        {"YCbCr422_8u_P3C2R",
         planar422,
         false,
         {{2}},
         false,
         [](const Args& a) {
             const Ipp8u* src[3] = {c8(a.src[0]), c8(a.src[1]), c8(a.src[2])};
             int steps[3] = {a.srcStep[0], a.srcStep[1], a.srcStep[2]};
             return ippiYCbCr422_8u_P3C2R(src, steps, m8(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 // Here an odd last column is dropped entirely, its luma too: a width of 5 writes
                 // two groups of four bytes.
                 for (int j = 0; j < a.w() / 2; ++j) {
                     Ipp8u* d = a.d8(0, y) + 4 * j;
                     d[0] = a.s8(0, y)[2 * j];
                     d[1] = a.s8(1, y)[j];
                     d[2] = a.s8(0, y)[2 * j + 1];
                     d[3] = a.s8(2, y)[j];
                 }
             }
         }},
        {"YUV422ToRGB_8u_C2C3R",
         {{2}},
         false,
         {{3}},
         false,
         [](const Args& a) {
             return ippiYUV422ToRGB_8u_C2C3R(c8(a.src[0]), a.srcStep[0], m8(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) { refYuv422ToRgb(a, 1, 3); }},
        {"YUV422ToRGB_8u_P3C3R",
         planar422,
         false,
         {{3}},
         false,
         [](const Args& a) {
             const Ipp8u* src[3] = {c8(a.src[0]), c8(a.src[1]), c8(a.src[2])};
             int steps[3] = {a.srcStep[0], a.srcStep[1], a.srcStep[2]};
             return ippiYUV422ToRGB_8u_P3C3R(src, steps, m8(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) { refYuv422ToRgb(a, 3, 3); }},
        {"YUV422ToRGB_8u_P3AC4R",
         planar422,
         false,
         {{4}},
         false,
         [](const Args& a) {
             const Ipp8u* src[3] = {c8(a.src[0]), c8(a.src[1]), c8(a.src[2])};
             int steps[3] = {a.srcStep[0], a.srcStep[1], a.srcStep[2]};
             return ippiYUV422ToRGB_8u_P3AC4R(src, steps, m8(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) { refYuv422ToRgb(a, 3, 4); }},
        {"YUV422ToRGB_8u_P3R", planar422, false, rgbPlanes, true,
         [](const Args& a) {
             const Ipp8u* src[3] = {c8(a.src[0]), c8(a.src[1]), c8(a.src[2])};
             int steps[3] = {a.srcStep[0], a.srcStep[1], a.srcStep[2]};
             Ipp8u* dst[3] = {m8(a.dst[0]), m8(a.dst[1]), m8(a.dst[2])};
             // The three destination planes share the first step, matching the true flag on the
             // destination side.
             return ippiYUV422ToRGB_8u_P3R(src, steps, dst, a.dstStep[0], a.roi);
         },
         [](const Args& a) { refYuv422ToRgb(a, 3, 0); }},
        {"YUVToRGB_8u_C3R",
         {{3}},
         false,
         {{3}},
         false,
         [](const Args& a) {
             return ippiYUVToRGB_8u_C3R(c8(a.src[0]), a.srcStep[0], m8(a.dst[0]), a.dstStep[0], a.roi);
         },
         [](const Args& a) {
             for (int y = 0; y < a.h(); ++y) {
                 for (int x = 0; x < a.w(); ++x) {
                     const Ipp8u* p = a.s8(0, y) + 3 * x;
                     // Every pixel has its own chroma, so odd widths need no special treatment and
                     // the result goes straight into the interleaved destination.
                     refYuvToRgb(p[0], p[1], p[2], a.d8(0, y) + 3 * x);
                 }
             }
         }},
    };
}

} // namespace falcrum::test
