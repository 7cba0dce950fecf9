#pragma once

// What every image analysis plot computes before it looks at pixels: the analysed rectangle of an image, the shown
// part of the X axis, the number of values and the colour and description of each channel by pixel format and Bayer
// parity.

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <array>

// A rectangle of image pixels.
struct AnalysisAOI
{
    int x;
    int y;
    int width;
    int height;
    bool operator==(const AnalysisAOI&) const = default;
};

struct AOIValidation
{
    AnalysisAOI aoi;
    bool isChanged;
};

// The AOI stored after a request for the image of imageWidth x imageHeight pixels (both above 0): in full mode the
// whole image. A negative coordinate or a size below 1 keeps the stored value; a coordinate not below the image's
// size becomes 0, a size reaching beyond the image ends at its edge. isChanged when any value differs from stored.
AOIValidation validateAnalysisAOI(const AnalysisAOI& stored, const AnalysisAOI& requested, int imageWidth,
                                  int imageHeight, bool isFullMode);

// The drawing window's bounds in percent of the value range.
constexpr int kMinDrawStartPercent = 0;
constexpr int kMaxDrawStartPercent = 99;
constexpr int kMinDrawWindowPercent = 1;
constexpr int kMaxDrawWindowPercent = 100;

// The X values a drawing window shows: first = start% of valueRange, last = first + min(100 - start, width)% of
// (valueRange - 1), both truncated.
struct DrawRange
{
    unsigned int first;
    unsigned int last;
    bool operator==(const DrawRange&) const = default;
};
DrawRange drawRange(unsigned int valueRange, int startPercent, int widthPercent);
// min(100 - start, width) / 100: the part of the value range the window shows.
double drawWindowFraction(int startPercent, int widthPercent);

// The number of distinct sample values of the format: 1024, 4096, 16384 or 65536 for the 10-, 12-, 14- and 16-bit
// formats, 256 for every other one (Mono32 too).
unsigned int analysisValueRange(int pixelFormat);
// The right shift that brings the format's samples to 8 bits: 2, 4, 6 or 8 for those formats, else 0.
int analysisSampleShift(int pixelFormat);

// Whether the format's analysis splits a Bayer mosaic into four channels: the monochrome formats but Mono32.
bool hasBayerSplit(int pixelFormat);
// Parities 0 to 3 name a mosaic (TBayerMosaicParity); -1 and any other value none.
bool isBayerMosaicParity(int parity);
// The channel of a pixel of a split mosaic, by absolute image coordinates: 2 x (y mod 2) + (x mod 2).
inline int bayerChannelOf(int x, int y)
{
    return 2 * (y & 1) + (x & 1);
}

// The colours a plot draws its channels in.
enum TPlotColour
{
    pcBlack,
    pcGreen,
    pcBlue,
    pcLightGrey,
    pcCyan,
    pcRed,
    // (0, 150, 0)
    pcDarkGreen,
    // (255, 0, 255)
    pcMagenta,
    // (0, 200, 200)
    pcLightCyan,
    // (200, 0, 200)
    pcLightMagenta
};
constexpr int kAnalysisChannelSlots = 8;
using ChannelColours = std::array<TPlotColour, kAnalysisChannelSlots>;

// The colours of channels 0 ... 7 of an image of the format: mono and raw, the Y-first and the chroma-first YUV
// families, and the colour formats (every other value).
ChannelColours defaultChannelColours(int pixelFormat);

struct BayerChannel
{
    const char* pDescription;
    TPlotColour colour;
};
// Description and colour of the four channels of a split mosaic of the parity (0 to 3).
std::array<BayerChannel, 4> bayerChannels(int parity);

// The image channel whose description channel i of an analysis shows: i, or channelCount - 1 - i for the BGR
// formats, whose channel records list blue first.
int channelDescriptionSource(int pixelFormat, int channel, int channelCount);
