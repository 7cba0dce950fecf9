#pragma once

// How the analysis plots read the samples of an image buffer: which formats they analyse, the checks before the first
// read, and small readers of rows, words and the 12-bit packed and 4:1:1 layouts. Samples are little-endian.

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <cstdint>
#include <cstring>

// The channels an analysis of the format fills without a Bayer split: 1 for the monochrome formats but Mono32, 3 for
// the colour and YUV formats; 0 for the formats no analysis reads (Raw, Mono32, YUV444Planar, undefined values).
int analysedChannelCount(int pixelFormat);

// Bytes per pixel of the packed formats as the analyses address them (4:2:2 formats: per pixel of a pair); 0 for
// the planar and the 12-bit packed ones.
int analysisBytesPerPixel(int pixelFormat);

// Whether an analysis may read the buffer: a format it analyses, every read inside the pixel data
// (hasDisplayableLayout of the display conversion: pitches, planes, size) and a channel record per analysed channel.
bool isAnalysableBuffer(const ImageBuffer& buffer);

inline unsigned int loadSample16(const unsigned char* p)
{
    std::uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline std::uint32_t loadWord32(const unsigned char* p)
{
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Row y of channel record channel: pixel data + the channel's offset + y x its line pitch.
inline const unsigned char* planeRow(const ImageBuffer& buffer, int channel, int y)
{
    const ChannelData& record = buffer.pChannels[channel];
    return static_cast<const unsigned char*>(buffer.vpData) + record.iChannelOffset +
           static_cast<std::ptrdiff_t>(y) * record.iLinePitch;
}

// The 4:1:1 group U Y0 Y1 V Y2 Y3 of four pixels: offsets of a pixel's Y from the group start, and of the group's U
// and V from that Y, by the pixel's column mod 4.
constexpr int kYuv411YOffset[4] = {1, 2, 4, 5};
constexpr int kYuv411UFromY[4] = {-1, -2, -4, -5};
constexpr int kYuv411VFromY[4] = {2, 1, -1, -2};
constexpr int kYuv411GroupBytes = 6;
