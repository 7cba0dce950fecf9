/*
 * Converts RGB to YUV and draws grey and colour ramps in packed 4:4:4, 4:2:2 and 4:1:1 and in
 * planar 4:2:2. A band writer takes ramp levels from RampPixels, turns them into RGB by the band's
 * colour switches, converts them by pixel group and stores the results; packed writers place them
 * through band.sampleOffsets. Only the first line of a band is computed, and ramp::copyFirstLine
 * repeats it. The four-band functions split the height into red, green, blue and white and start
 * each band at the same phase, which they do not advance.
 */
#include "virelo/yuvRamps.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "rampLevel.h"

namespace zv {

namespace {

// The limits of one bit depth: results are limited to 0 .. max; U and V are centred on offset (half the range plus
// one half, so that truncating rounds to the nearest integer).
struct Bt601Range
{
    uint32_t max;
    double offset;
};

template <typename TSample> Bt601Range bt601Range(int bitDepth)
{
    // Checked before the shifts below: depth 0 would shift by -1, and a depth beyond the sample
    // type would give a maximum that TSample cannot hold.
    if (bitDepth < 1 || bitDepth > std::numeric_limits<TSample>::digits)
        throw std::invalid_argument("shift value too large for this data type");
    // For 8 bits this gives max 255 and offset 128.5, for 10 bits 1023 and 512.5.
    return {static_cast<uint32_t>((1u << bitDepth) - 1), static_cast<double>(1u << (bitDepth - 1)) + 0.5};
}

// The value is limited as a double before the cast, so results below 0 or above the maximum
// saturate and do not wrap.
template <typename TSample> TSample limited(double value, const Bt601Range& range)
{
    return static_cast<TSample>(ramp::limitAndTruncate(value, range.max));
}

// Weighted sum of the three colours, truncated and not rounded: red 255 alone gives 76.245 and so
// 76. For equal colours the exact sum is an integer, and the last bit of the arithmetic can decide
// between it and the value below, so the order of the operations and the use of fma are part of
// the result.
template <typename TSample> TSample luma(TSample r, TSample g, TSample b, const Bt601Range& range)
{
    double t = static_cast<double>(g) * 0.587;
    t = std::fma(static_cast<double>(r), 0.299, t);
    return limited<TSample>(std::fma(static_cast<double>(b), 0.114, t), range);
}

// scale x (colour sum - luma sum) x factor + offset, limited: colourSum and lumaSum are integer sums, scale 1, 0.5
// or 0.25 (exact).
template <typename TSample>
TSample chroma(int colourSum, int lumaSum, double scale, double factor, const Bt601Range& range)
{
    // Blue 255 has luma 29, so U is 226 x 0.492 + 128.5 = 239.692, stored as 239. V of red 255
    // (luma 76) comes to 285.483 and is limited to 255.
    return limited<TSample>(std::fma(static_cast<double>(colourSum - lumaSum) * scale, factor, range.offset), range);
}

// Factors for blue minus luma (U) and red minus luma (V). The V factor is large enough for
// saturated red to leave the range, so the limit in chroma is needed.
constexpr double kUFactor = 0.492;
constexpr double kVFactor = 0.877;

// The R, G and B of one ramp pixel by the band's switches.
template <typename TSample> struct Rgb
{
    TSample r;
    TSample g;
    TSample b;
};

// Ramp values of successive phases of one line (32-bit arithmetic).
class RampPixels
{
public:
    // The cursor's length is the line width, and its maximum level follows from the bit depth.
    RampPixels(int32_t width, int32_t bitDepth, int32_t barWidth, double gain, int32_t phase)
        : m_levels(phase, barWidth, bitDepth, width, gain, ramp::maxLevel<int32_t>(bitDepth))
    {
    }

    // Moves the ramp on by one pixel, so it has to be called exactly once per pixel, from left to
    // right.
    template <typename TSample> TSample next() { return static_cast<TSample>(m_levels.next()); }

private:
    ramp::RampCursor<int32_t> m_levels;
};

// Switched-off colours become 0. With all three switches on, the pixel is grey at the ramp level.
template <typename TSample> Rgb<TSample> rgbOf(TSample level, const RampBandSpec& band)
{
    return {band.red != 0 ? level : TSample{0}, band.green != 0 ? level : TSample{0},
            band.blue != 0 ? level : TSample{0}};
}

// The samples of the last pixel group converted and the levels they came from: along a bar the levels repeat, so
// most groups reuse them.
template <typename TSample, size_t kPixels, size_t kSamples> struct LastGroup
{
    // Needed because the levels start as zeros: without it a first group at level 0 would count as
    // known, and its unconverted samples would be stored with U and V at 0, where 8-bit black has
    // 128.
    bool isValid = false;
    std::array<TSample, kPixels> levels{};
    std::array<TSample, kSamples> samples{};

    // Whether levels differ from the last group's; then they are kept and the caller converts them.
    bool isNew(const std::array<TSample, kPixels>& next)
    {
        // Only levels are compared, so one object serves one band at one bit depth. On true the
        // new levels are already recorded, and the caller must fill samples before the next call.
        if (isValid && next == levels)
            return false;
        isValid = true;
        levels = next;
        return true;
    }
};

// sampleOffset counts samples: offset 3 is byte 3 for uint8_t and byte 6 for uint16_t.
template <typename TSample> void storeAt(uint8_t* pGroup, int32_t sampleOffset, TSample value)
{
    ramp::storeSample(pGroup + static_cast<std::ptrdiff_t>(sampleOffset) * static_cast<std::ptrdiff_t>(sizeof(TSample)),
                      value);
}

// Y, U, V of one ramp pixel.
template <typename TSample> std::array<TSample, 3> pixelToYUV(TSample level, const RampBandSpec& band, int bitDepth)
{
    const Rgb<TSample> c = rgbOf(level, band);
    std::array<TSample, 3> yuv;
    RGBToYUV<TSample>(c.r, c.g, c.b, &yuv[0], &yuv[1], &yuv[2], bitDepth);
    return yuv;
}

// Y0, Y1, U, V of a pixel pair.
template <typename TSample>
std::array<TSample, 4> pairToYUV(const std::array<TSample, 2>& levels, const RampBandSpec& band, int bitDepth)
{
    const Rgb<TSample> c0 = rgbOf(levels[0], band);
    const Rgb<TSample> c1 = rgbOf(levels[1], band);
    std::array<TSample, 4> yuv;
    // RGBPairToYUV422 takes its outputs in the order Y0, U, Y1, V, hence the indexes 0, 2, 1, 3
    // into an array ordered Y0, Y1, U, V.
    RGBPairToYUV422<TSample>(c0.r, c0.g, c0.b, c1.r, c1.g, c1.b, &yuv[0], &yuv[2], &yuv[1], &yuv[3], bitDepth);
    return yuv;
}

// Y0, Y1, U, V, Y2, Y3 (the slot order of 4:1:1) of four pixels.
template <typename TSample>
std::array<TSample, 6> quadToYUV(const std::array<TSample, 4>& levels, const RampBandSpec& band, int bitDepth)
{
    const Rgb<TSample> c0 = rgbOf(levels[0], band);
    const Rgb<TSample> c1 = rgbOf(levels[1], band);
    const Rgb<TSample> c2 = rgbOf(levels[2], band);
    const Rgb<TSample> c3 = rgbOf(levels[3], band);
    std::array<TSample, 6> yuv;
    // The outputs are expected as Y0, Y1, U, Y2, Y3, V, while V has index 3 in the array; the
    // indexes 4 and 5 belong to Y2 and Y3.
    RGBQuadToYUV411<TSample>(c0.r, c0.g, c0.b, c1.r, c1.g, c1.b, c2.r, c2.g, c2.b, c3.r, c3.g, c3.b, &yuv[0], &yuv[1],
                             &yuv[2], &yuv[4], &yuv[5], &yuv[3], bitDepth);
    return yuv;
}

// Draws a 4:4:4 band in which each pixel has three samples of its own, so any width works without
// a special case at the line end. sampleOffsets[0], [1] and [2] place Y, U and V within the pixel.
template <typename TSample>
void writeYUV444RampBand(void* pLine, int32_t width, int32_t lines, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain)
{
    if (width < 1)
        return;
    auto* pFirst = static_cast<uint8_t*>(pLine);
    RampPixels pixels(width, bitDepth, barWidth, gain, phase);
    LastGroup<TSample, 1, 3> last;
    constexpr std::ptrdiff_t kPixelBytes = 3 * sizeof(TSample);
    for (int32_t x = 0; x < width; ++x) {
        const TSample level = pixels.next<TSample>();
        // A pixel with the same level as the one before it skips the conversion and stores the
        // kept samples again.
        if (last.isNew({level}))
            last.samples = pixelToYUV(level, band, bitDepth);
        uint8_t* pPixel = pFirst + x * kPixelBytes;
        for (size_t i = 0; i < 3; ++i)
            storeAt(pPixel, band.sampleOffsets[i], last.samples[i]);
    }
    ramp::copyFirstLine(pFirst, lines, linePitch);
}

// Calls draw(first line of the band, its lines, colour switches) for the bands red, green, blue and white.
template <typename TDraw> void forFourBands(int32_t height, TDraw draw)
{
    // Height 10 gives bands of 2 lines at 0, 2 and 4, and white takes the 4 lines from 6. The
    // starts need not be even, as these formats do not share chroma between lines.
    const int32_t bandLines = height / 4;
    static constexpr uint8_t kSwitches[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t lines = k < 3 ? bandLines : bandLines + height % 4;
        draw(k * bandLines, lines, kSwitches[k]);
    }
}

// Frame shared by the packed formats: checks buffer and size, which the band writers leave largely
// to their caller, and runs writeBand once per colour.
template <typename TSample, typename TWriter>
void drawPackedFourBands(TWriter writeBand, void* pBuffer, int32_t width, int32_t height, int32_t linePitch,
                         int32_t bitDepth, int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain)
{
    if (pBuffer == nullptr || width < 1 || height < 1)
        return;
    forFourBands(height, [&](int32_t firstLine, int32_t lines, const uint8_t(&switches)[3]) {
        // Copied to keep the caller's sampleOffsets; its red, green and blue switches are replaced
        // and have no effect.
        RampBandSpec colourBand = band;
        colourBand.red = switches[0];
        colourBand.green = switches[1];
        colourBand.blue = switches[2];
        writeBand(static_cast<uint8_t*>(pBuffer) + static_cast<std::ptrdiff_t>(firstLine) * linePitch, width, lines,
                  linePitch, bitDepth, barWidth, colourBand, phase, gain);
    });
}

} // namespace

// Converts one pixel at full range for the given depth; a depth that does not fit TSample throws
// before an output is written.
template <typename TSample>
void RGBToYUV(TSample r, TSample g, TSample b, TSample* pY, TSample* pU, TSample* pV, int bitDepth)
{
    const Bt601Range range = bt601Range<TSample>(bitDepth);
    // Both chroma values are computed from this truncated luma and not from the exact sum, so
    // their colour differences are integers.
    const TSample y = luma(r, g, b, range);
    *pY = y;
    *pU = chroma<TSample>(b, y, 1.0, kUFactor, range);
    *pV = chroma<TSample>(r, y, 1.0, kVFactor, range);
}

// Converts two pixels that share one U and one V. The shared values come from the summed colours
// and lumas, halved in floating point, so no half is lost to an integer division. With blue 255
// and 0, the luma sum is 29 and U is 113 x 0.492 + 128.5 = 184.096, stored as 184.
template <typename TSample>
void RGBPairToYUV422(TSample r0, TSample g0, TSample b0, TSample r1, TSample g1, TSample b1, TSample* pY0, TSample* pU,
                     TSample* pY1, TSample* pV, int bitDepth)
{
    const Bt601Range range = bt601Range<TSample>(bitDepth);
    const TSample y0 = luma(r0, g0, b0, range);
    const TSample y1 = luma(r1, g1, b1, range);
    // The samples are promoted to int, so two 16-bit lumas add up to at most 131070 without
    // wrapping.
    const int lumaSum = y0 + y1;
    *pY0 = y0;
    *pY1 = y1;
    *pU = chroma<TSample>(b0 + b1, lumaSum, 0.5, kUFactor, range);
    *pV = chroma<TSample>(r0 + r1, lumaSum, 0.5, kVFactor, range);
}

// The same for four pixels sharing U and V, with a scale of a quarter. The output pointers run Y0,
// Y1, U, Y2, Y3, V; as they all have the same type, a mix-up would compile.
template <typename TSample>
void RGBQuadToYUV411(TSample r0, TSample g0, TSample b0, TSample r1, TSample g1, TSample b1, TSample r2, TSample g2,
                     TSample b2, TSample r3, TSample g3, TSample b3, TSample* pY0, TSample* pY1, TSample* pU,
                     TSample* pY2, TSample* pY3, TSample* pV, int bitDepth)
{
    const Bt601Range range = bt601Range<TSample>(bitDepth);
    const TSample y0 = luma(r0, g0, b0, range);
    const TSample y1 = luma(r1, g1, b1, range);
    const TSample y2 = luma(r2, g2, b2, range);
    const TSample y3 = luma(r3, g3, b3, range);
    const int lumaSum = y0 + y1 + y2 + y3;
    *pY0 = y0;
    *pY1 = y1;
    *pY2 = y2;
    *pY3 = y3;
    *pU = chroma<TSample>(b0 + b1 + b2 + b3, lumaSum, 0.25, kUFactor, range);
    *pV = chroma<TSample>(r0 + r1 + r2 + r3, lumaSum, 0.25, kVFactor, range);
}

// Draws the first line in groups of two pixels and four samples, then copies it down.
// sampleOffsets places Y0, Y1, U and V in the group, so one function serves the different packed
// orders. pLine must be valid, as only the width is checked here.
template <typename TSample>
void WriteYUV422RampBand(void* pLine, int32_t width, int32_t lines, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain)
{
    if (width < 1)
        return;
    auto* pFirst = static_cast<uint8_t*>(pLine);
    RampPixels pixels(width, bitDepth, barWidth, gain, phase);
    LastGroup<TSample, 2, 4> last;
    constexpr std::ptrdiff_t kGroupBytes = 4 * sizeof(TSample);
    const auto& slot = band.sampleOffsets;
    for (int32_t k = 0; k < width / 2; ++k) {
        // The braces guarantee that the two next() calls run from left to right; as plain function
        // arguments their order would be open.
        const std::array<TSample, 2> levels = {pixels.next<TSample>(), pixels.next<TSample>()};
        if (last.isNew(levels))
            last.samples = pairToYUV(levels, band, bitDepth);
        uint8_t* pGroup = pFirst + k * kGroupBytes;
        for (size_t i = 0; i < 4; ++i)
            storeAt(pGroup, slot[i], last.samples[i]);
    }
    // The last pixel of an odd width has room for two samples, Y and U, and its U comes from that
    // pixel alone. With width 5, two groups fill samples 0 to 7, and the last pixel goes into the
    // group starting at sample 8.
    if (width % 2 != 0) {
        const std::array<TSample, 3> yuv = pixelToYUV(pixels.next<TSample>(), band, bitDepth);
        uint8_t* pGroup = pFirst + (width / 2) * kGroupBytes;
        storeAt(pGroup, slot[0], yuv[0]);
        storeAt(pGroup, slot[2], yuv[1]);
    }
    ramp::copyFirstLine(pFirst, lines, linePitch);
}

// Draws the first line in groups of four pixels and six samples, then copies it down.
// sampleOffsets places Y0, Y1, U, V, Y2 and Y3 in that order of indexes.
template <typename TSample>
void WriteYUV411RampBand(void* pLine, int32_t width, int32_t lines, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain)
{
    if (width < 1)
        return;
    auto* pFirst = static_cast<uint8_t*>(pLine);
    RampPixels pixels(width, bitDepth, barWidth, gain, phase);
    LastGroup<TSample, 4, 6> last;
    // Takes four levels from the ramp on each call and converts them unless they equal the last
    // four. It also serves the incomplete group at the line end.
    const auto nextGroup = [&] {
        const std::array<TSample, 4> levels = {pixels.next<TSample>(), pixels.next<TSample>(), pixels.next<TSample>(),
                                               pixels.next<TSample>()};
        if (last.isNew(levels))
            last.samples = quadToYUV(levels, band, bitDepth);
        return last.samples;
    };
    constexpr std::ptrdiff_t kGroupBytes = 6 * sizeof(TSample);
    const auto& slot = band.sampleOffsets;
    for (int32_t k = 0; k < width / 4; ++k) {
        const std::array<TSample, 6> yuv = nextGroup();
        uint8_t* pGroup = pFirst + k * kGroupBytes;
        for (size_t i = 0; i < 6; ++i)
            storeAt(pGroup, slot[i], yuv[i]);
    }
    const int32_t rest = width % 4;
    if (rest != 0) {
        // The pixels behind the line end continue the ramp; only the samples of the pixels left are stored:
        // 1 -> Y0; 2 -> Y0, Y1, U; 3 -> Y0, Y1, U, Y2.
        const std::array<TSample, 6> yuv = nextGroup();
        uint8_t* pGroup = pFirst + (width / 4) * kGroupBytes;
        // Row and count are chosen by the number of pixels left, and row 0 is not used. Width 7
        // has one full group and 3 pixels left, so the indexes 0, 1, 2 and 4 are stored; index 3,
        // V, is skipped. U is still computed from all four levels.
        static constexpr size_t kStoredSlots[4][4] = {{}, {0}, {0, 1, 2}, {0, 1, 2, 4}};
        static constexpr int kStoredCount[4] = {0, 1, 3, 4};
        for (int i = 0; i < kStoredCount[rest]; ++i) {
            const size_t s = kStoredSlots[rest][i];
            storeAt(pGroup, slot[s], yuv[s]);
        }
    }
    ramp::copyFirstLine(pFirst, lines, linePitch);
}

// Planar counterpart of WriteYUV422RampBand for 8-bit samples. Each plane has its own pointer and
// pitch, so band.sampleOffsets is not read. The pointers are not checked here;
// DrawYUV422PlanarFourBands does that for its bands.
void DrawYUV422PlanarRampBand(uint8_t* pY, uint8_t* pU, uint8_t* pV, int32_t width, int32_t lines, int32_t linePitchY,
                              int32_t linePitchU, int32_t linePitchV, int32_t barWidth, const RampBandSpec& band,
                              double gain, int32_t phase)
{
    if (width < 1)
        return;
    constexpr int kBitDepth = 8;
    RampPixels pixels(width, kBitDepth, barWidth, gain, phase);
    LastGroup<uint8_t, 2, 4> last;
    for (int32_t k = 0; k < width / 2; ++k) {
        const std::array<uint8_t, 2> levels = {pixels.next<uint8_t>(), pixels.next<uint8_t>()};
        if (last.isNew(levels))
            last.samples = pairToYUV(levels, band, kBitDepth);
        // Pixels 2k and 2k + 1 share sample k of the U and V planes.
        pY[2 * k] = last.samples[0];
        pY[2 * k + 1] = last.samples[1];
        pU[k] = last.samples[2];
        pV[k] = last.samples[3];
    }
    // The chroma planes get width / 2 samples per line, so the last pixel of an odd width stores
    // its luma only: width 5 writes 5 Y, 2 U and 2 V.
    if (width % 2 != 0)
        pY[width - 1] = pixelToYUV(pixels.next<uint8_t>(), band, kBitDepth)[0];
    // All three planes repeat the same number of lines, since 4:2:2 halves the chroma horizontally
    // and not vertically.
    ramp::copyFirstLine(pY, lines, linePitchY);
    ramp::copyFirstLine(pU, lines, linePitchU);
    ramp::copyFirstLine(pV, lines, linePitchV);
}

// Draws the four colour bands over all three planes, and nothing if one of the planes is missing.
void DrawYUV422PlanarFourBands(uint8_t* pY, uint8_t* pU, uint8_t* pV, int32_t width, int32_t height, int32_t linePitchY,
                               int32_t linePitchU, int32_t linePitchV, int32_t barWidth, double gain, int32_t phase)
{
    if (pY == nullptr || pU == nullptr || pV == nullptr || width < 1 || height < 1)
        return;
    forFourBands(height, [&](int32_t firstLine, int32_t lines, const uint8_t(&switches)[3]) {
        RampBandSpec band;
        band.red = switches[0];
        band.green = switches[1];
        band.blue = switches[2];
        const auto line = static_cast<std::ptrdiff_t>(firstLine);
        // The planes advance by the same line number, each with its own pitch.
        DrawYUV422PlanarRampBand(pY + line * linePitchY, pU + line * linePitchU, pV + line * linePitchV, width, lines,
                                 linePitchY, linePitchU, linePitchV, barWidth, band, gain, phase);
    });
}

// Reads four entries of band.sampleOffsets, the 4:1:1 variant below six and the 4:4:4 variant
// three; they must match the sample order of the target format.
template <typename TSample>
void DrawYUV422FourBands(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain)
{
    drawPackedFourBands<TSample>(WriteYUV422RampBand<TSample>, pBuffer, width, height, linePitch, bitDepth, barWidth,
                                 band, phase, gain);
}

template <typename TSample>
void DrawYUV411FourBands(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain)
{
    drawPackedFourBands<TSample>(WriteYUV411RampBand<TSample>, pBuffer, width, height, linePitch, bitDepth, barWidth,
                                 band, phase, gain);
}

template <typename TSample>
void DrawYUV444FourBands(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain)
{
    drawPackedFourBands<TSample>(writeYUV444RampBand<TSample>, pBuffer, width, height, linePitch, bitDepth, barWidth,
                                 band, phase, gain);
}

// Lists what is instantiated per sample type. writeYUV444RampBand is missing because it is local
// to this file and comes in through DrawYUV444FourBands; a new public template has to be added
// here.
#define ZV_YUV_INSTANCES(TSample)                                                                                      \
    template void RGBToYUV<TSample>(TSample, TSample, TSample, TSample*, TSample*, TSample*, int);                     \
    template void RGBPairToYUV422<TSample>(TSample, TSample, TSample, TSample, TSample, TSample, TSample*, TSample*,   \
                                           TSample*, TSample*, int);                                                   \
    template void RGBQuadToYUV411<TSample>(TSample, TSample, TSample, TSample, TSample, TSample, TSample, TSample,     \
                                           TSample, TSample, TSample, TSample, TSample*, TSample*, TSample*, TSample*, \
                                           TSample*, TSample*, int);                                                   \
    template void WriteYUV422RampBand<TSample>(void*, int32_t, int32_t, int32_t, int32_t, int32_t,                     \
                                               const RampBandSpec&, int32_t, double);                                  \
    template void WriteYUV411RampBand<TSample>(void*, int32_t, int32_t, int32_t, int32_t, int32_t,                     \
                                               const RampBandSpec&, int32_t, double);                                  \
    template void DrawYUV422FourBands<TSample>(void*, int32_t, int32_t, int32_t, int32_t, int32_t,                     \
                                               const RampBandSpec&, int32_t, double);                                  \
    template void DrawYUV411FourBands<TSample>(void*, int32_t, int32_t, int32_t, int32_t, int32_t,                     \
                                               const RampBandSpec&, int32_t, double);                                  \
    template void DrawYUV444FourBands<TSample>(void*, int32_t, int32_t, int32_t, int32_t, int32_t,                     \
                                               const RampBandSpec&, int32_t, double);

// uint8_t allows bit depths up to 8 and uint16_t up to 16; bt601Range rejects anything beyond.
ZV_YUV_INSTANCES(uint8_t)
ZV_YUV_INSTANCES(uint16_t)
#undef ZV_YUV_INSTANCES

} // namespace zv
