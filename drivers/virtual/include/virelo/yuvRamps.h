#pragma once

#include <array>
#include <cstdint>

// The colour band ramps of the YUV test images and the one BT.601 conversion they all use. Run on the device's
// image generator thread; no state. Templates exist for TSample uint8_t and uint16_t; lines need not be aligned to
// the sample size. The writers check no pointers and no sizes: the caller guarantees that the line
// pitch covers W pixels of the format and that the band has its lines.
namespace zv {

// One colour band of a YUV ramp image.
struct RampBandSpec
{
    // Non-zero when the colour component carries the ramp value; the others are 0.
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    // Samples (bytes for 8-bit data, 16-bit units for 16-bit data) from the start of a pixel group:
    // 4:4:4 (1 pixel): Y, U, V; 4:2:2 (2 pixels): Y0, Y1, U, V; 4:1:1 (4 pixels): Y0, Y1, U, V, Y2, Y3.
    std::array<int32_t, 6> sampleOffsets{};
};

// BT.601 from RGB at bit depth b: every result limited to 0 .. 2^b - 1 and truncated. The converters throw
// std::invalid_argument "shift value too large for this data type" before writing when b is outside 1 .. the sample
// width (8 or 16).
template <typename TSample>
void RGBToYUV(TSample r, TSample g, TSample b, TSample* pY, TSample* pU, TSample* pV, int bitDepth);
// Two pixels sharing U and V.
template <typename TSample>
void RGBPairToYUV422(TSample r0, TSample g0, TSample b0, TSample r1, TSample g1, TSample b1, TSample* pY0, TSample* pU,
                     TSample* pY1, TSample* pV, int bitDepth);
// Four pixels sharing U and V.
template <typename TSample>
void RGBQuadToYUV411(TSample r0, TSample g0, TSample b0, TSample r1, TSample g1, TSample b1, TSample r2, TSample g2,
                     TSample b2, TSample r3, TSample g3, TSample b3, TSample* pY0, TSample* pY1, TSample* pU,
                     TSample* pY2, TSample* pY3, TSample* pV, int bitDepth);

// One band of a packed YUV 4:2:2 or 4:1:1 ramp: its first line from the phases p0, p0 + 1, ... (mod width), then
// copied to lines 1 .. lines - 1 (line pitch bytes each; the first line is written also for 0 lines). pLine: the
// first sample of the band; widths in pixels; gain a factor. Converter errors pass on with what was written so far.
template <typename TSample>
void WriteYUV422RampBand(void* pLine, int32_t width, int32_t lines, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain);
template <typename TSample>
void WriteYUV411RampBand(void* pLine, int32_t width, int32_t lines, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain);

// One band of the planar YUV 4:2:2 ramp at bit depth 8: per pixel pair two Y samples at pY and one sample each at
// pU and pV; a last odd pixel gets its Y only. Each plane's first line is copied to lines 1 .. lines - 1 (that
// plane's pitch); the first line is written also for 0 lines.
void DrawYUV422PlanarRampBand(uint8_t* pY, uint8_t* pU, uint8_t* pV, int32_t width, int32_t lines, int32_t linePitchY,
                              int32_t linePitchU, int32_t linePitchV, int32_t barWidth, const RampBandSpec& band,
                              double gain, int32_t phase);

// The four colour bands red, green, blue and white of the YUV ramp images, top to bottom: height / 4 lines each,
// the white band also the height mod 4 lines left; all start at the same phase. An image of fewer than 4 lines is
// all white. For the packed layouts band gives the sample offsets; its colour switches are set per band.
void DrawYUV422PlanarFourBands(uint8_t* pY, uint8_t* pU, uint8_t* pV, int32_t width, int32_t height, int32_t linePitchY,
                               int32_t linePitchU, int32_t linePitchV, int32_t barWidth, double gain, int32_t phase);
template <typename TSample>
void DrawYUV422FourBands(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain);
template <typename TSample>
void DrawYUV411FourBands(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain);
// Packed 4:4:4: every pixel of a band's first line converted on its own.
template <typename TSample>
void DrawYUV444FourBands(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                         int32_t barWidth, const RampBandSpec& band, int32_t phase, double gain);

} // namespace zv
