#pragma once

#include "driverframework/CImageLayout2D.h"
#include "driverframework/mono12PackedPixels.h"
#include "virelo/yuvRamps.h"

#include <cstdint>

// The synthetic test images of the simulated camera, drawn into a buffer that the caller installed. Run on the
// device's image generator thread; no state, no lock.
//
// Common arguments: pBuffer the first sample (pixel (0, 0)); width and height in pixels; linePitch bytes from one
// line to the next; bitDepth the bits per sample of the ramp; barWidth the step of the ramp in pixels (0 gives a
// black ramp); gain a factor, 10^(Gain_dB / 20); phase the position at which the ramp starts. Samples are unsigned
// and in native byte order; lines need not be aligned to the sample size. Templates exist for TSample uint8_t and
// uint16_t, DrawHorizontalMonoRamp also for uint32_t.
//
// Every ramp level is (((p / barWidth) * barWidth) << bitDepth) / length, times gain in double precision, limited to
// 0 .. 2^bitDepth - 1 and truncated; p starts at the phase and steps by 1 modulo the ramp length.
//
// The routines trust the geometry they are given: the caller guarantees that height lines of linePitch bytes (and
// the 12-bit packed streams of width x height samples) lie inside the buffer. A null buffer, or a width, height or
// line count below 1, draws nothing.
namespace zv {

// Horizontal ramp (length width) in 64-bit arithmetic, line 0 copied to every line. With hasBorder, every sample
// of the first and the last line and the first and last sample of the other lines become max - sample (the only
// line of a 1-line image, and the only sample of a 1-column image, are inverted twice). Then phase = (phase + 2)
// mod width, also without buffer; width or height below 1 leaves the phase.
template <typename TSample>
void DrawHorizontalMonoRamp(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                            int32_t barWidth, int32_t& phase, bool hasBorder, double gain);
// Vertical ramp (length height, one level per line), border as above; phase = (phase + 2) mod height.
template <typename TSample>
void DrawVerticalMonoRamp(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                          int32_t barWidth, int32_t& phase, bool hasBorder, double gain);

// A horizontal ramp as one continuous 12-bit packed stream (lines without padding): two equal lines (3 x width
// bytes) repeated down the image, an odd last line taking the first half of them (with an odd width too, the low
// nibble of the byte behind them is cleared). Then phase = (phase + 2) mod width, also without stream.
void DrawMono12PackedRamp(uint8_t* pStream, int32_t width, int32_t height, int32_t bitDepth, int32_t barWidth,
                          int32_t& phase, Mono12PackedSampleWriter writeSample, double gain);

// The layout's Bayer parity attribute when present, else 0.
int32_t GetBayerParityAttribute(const CImageLayout2D& layout);

// One band of a Bayer mosaic ramp: a sample carries the level when the band's switch of its colour is set, else 0;
// with a parity outside 0..3 every sample carries the level. Two lines are computed, the rest copies of them.
template <typename TSample>
void DrawBayerRampBand(void* pBand, int32_t width, int32_t lines, int32_t linePitch, int32_t bitDepth, int32_t parity,
                       int32_t barWidth, const RampBandSpec& band, double gain, int32_t phase);
// The four bands red, green, blue and white top to bottom: with e = height / 8 the first three have 2e lines, the
// white band the rest; all start at the same phase.
template <typename TSample>
void DrawBayerFourBands(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, int32_t bitDepth,
                        int32_t parity, int32_t barWidth, double gain, int32_t phase);

// One band of a Bayer ramp in a 12-bit packed stream, starting at the even line firstLine: like DrawBayerRampBand,
// no masking for a parity outside 0..3, the two lines repeated as DrawMono12PackedRamp repeats them. A band of one
// line gets that line only.
void DrawBayer12PackedRampBand(uint8_t* pStream, int32_t firstLine, int32_t width, int32_t lines, int32_t bitDepth,
                               int32_t parity, int32_t barWidth, const RampBandSpec& band, double gain, int32_t phase,
                               Mono12PackedSampleWriter writeSample);
// The four bands of DrawBayerFourBands in a 12-bit packed stream.
void DrawBayer12PackedFourBands(uint8_t* pStream, int32_t width, int32_t height, int32_t bitDepth, int32_t parity,
                                int32_t barWidth, double gain, int32_t phase, Mono12PackedSampleWriter writeSample);

// Every pixel the value of its Bayer colour; a parity outside 0..3 gives green everywhere. The padding behind each
// line's samples is not written. Draws nothing for a height below 2.
template <typename TSample>
void DrawBayerWhiteBalanceImage(void* pBuffer, int32_t width, int32_t height, int32_t linePitch, uint32_t red,
                                uint32_t green, uint32_t blue, int32_t parity);

// Appends paddingBytes to every line of every channel: line pitches grow by it, the image size by paddingBytes x
// height x channel entries for planar formats (x 1 for packed ones), the planes of planar formats move behind each
// other, and an attached buffer is sized for the new image. Throws EImageLayout, changing nothing, for a negative
// padding, a line pitch beyond 32 bits or an image beyond 0xFFFFFFFF bytes.
void ApplyHorizontalPadding(CImageLayout2D& layout, int32_t paddingBytes);

} // namespace zv
