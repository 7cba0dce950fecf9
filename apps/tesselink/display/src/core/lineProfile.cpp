/*
 * Averages the samples of a rectangle across its rows or columns and writes one profile per
 * channel. computeLineProfiles clears the output, checks buffer, rectangle and output sizes,
 * collects sums and finally divides them by the number of lines. Unsplit monochrome formats of 8
 * to 16 bits, other than the packed ones, take the short route through sumMono. The rest go
 * through sumFormat, which picks a reader for the format and hands it to sumPixels. Both routes
 * add into 64-bit sums that start at zero.
 */
#include "lineProfile.h"

#include "analysisReaders.h"
#include "displayConversion.h"
#include "imageSamples.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace analysisReaders;
using std::int64_t;
using std::uint32_t;

// Rows added into 32-bit sums before they are moved to the 64-bit ones: 65536 rows of 16-bit samples stay below 2^32.
constexpr int kRowsPerBlock = 65536;

// The sums of one image: sums[c][p].
using Sums = std::vector<std::vector<int64_t>>;

// Adds the samples of every AOI pixel: read(row pointers, absolute x, samples) fills Channels samples of the pixel at x
// of the row that setRow(y) prepared.
template <int Channels, typename Reader>
void sumPixels(Reader& reader, const AnalysisAOI& aoi, int parity, ProfileDirection direction, Sums& sums)
{
    // The sign of parity alone switches the split on, so colour formats must arrive with -1. With
    // a split, sums needs four channels although the reader delivers one sample.
    const bool isSplit = parity >= 0;
    const bool isHorizontal = direction == ProfileDirection::horizontal;
    unsigned int samples[Channels];
    for (int k = 0; k < aoi.height; ++k) {
        const int y = aoi.y + k;
        // The row has to be set before the first read, because read receives only x.
        reader.setRow(y);
        for (int j = 0; j < aoi.width; ++j) {
            const int x = aoi.x + j;
            reader.read(x, samples);
            const int position = isHorizontal ? j : k;
            if (isSplit) {
                // The channel comes from absolute coordinates, the slot from the position within
                // the AOI. With aoi.x = 3 in an even row, columns 3 and 4 both land in slot 0, but
                // in channels 1 and 0. Using j for the channel would swap the colours whenever the
                // AOI starts at an odd column.
                sums[bayerChannelOf(x, y)][position / 2] += samples[0];
                continue;
            }
            for (int c = 0; c < Channels; ++c)
                sums[c][position] += samples[c];
        }
    }
}

// The fast path of the monochrome formats without split: per-column sums in 32-bit blocks, per-row sums in 64 bits.
template <typename Sample>
void sumMono(const ImageBuffer& buffer, const AnalysisAOI& aoi, unsigned int highest, ProfileDirection direction,
             std::vector<int64_t>& sums)
{
    // Points at the first AOI sample of the row, so j in sampleAt counts from the AOI's left edge.
    const auto rowOf = [&](int y) { return planeRow(buffer, 0, y) + sizeof(Sample) * static_cast<size_t>(aoi.x); };
    // Rows need not be aligned for Sample.
    const auto sampleAt = [highest](const unsigned char* pRow, int j) {
        Sample value;
        std::memcpy(&value, pRow + sizeof(Sample) * static_cast<size_t>(j), sizeof value);
        // Limits samples that have bits set above the format's depth: 1500 in a 10-bit format
        // counts as 1023. For 8- and 16-bit formats the limit changes nothing.
        return std::min<unsigned int>(value, highest);
    };
    // Each row yields exactly one position, so its total can be assigned directly and needs no
    // block.
    if (direction == ProfileDirection::vertical) {
        for (int k = 0; k < aoi.height; ++k) {
            const unsigned char* const pRow = rowOf(aoi.y + k);
            int64_t sum = 0;
            for (int j = 0; j < aoi.width; ++j)
                sum += sampleAt(pRow, j);
            sums[static_cast<size_t>(k)] = sum;
        }
        return;
    }
    // For column sums the image is still walked row by row, adding each row to a line of 32-bit
    // counters. At most 65536 x 65535 = 4294901760 gathers in a counter, which still fits. An AOI
    // of 100000 rows takes two blocks, 65536 and 34464 rows.
    std::vector<uint32_t> block(static_cast<size_t>(aoi.width));
    for (int blockStart = 0; blockStart < aoi.height; blockStart += kRowsPerBlock) {
        // The previous block is already in sums, so leftovers here would be counted twice.
        std::fill(block.begin(), block.end(), 0u);
        const int blockEnd = std::min(aoi.height, blockStart + kRowsPerBlock);
        uint32_t* const pBlock = block.data();
        for (int k = blockStart; k < blockEnd; ++k) {
            const unsigned char* const pRow = rowOf(aoi.y + k);
            for (int j = 0; j < aoi.width; ++j)
                pBlock[j] += sampleAt(pRow, j);
        }
        for (int j = 0; j < aoi.width; ++j)
            sums[static_cast<size_t>(j)] += pBlock[j];
    }
}

// The sums of every format but the fast monochrome paths; false for a format without analysis.
bool sumFormat(const ImageBuffer& buffer, const AnalysisAOI& aoi, int parity, ProfileDirection direction, Sums& sums)
{
    // The largest sample value of the format, for example 1023 for 10 bits.
    const unsigned int highest = analysisValueRange(buffer.pixelFormat) - 1;
    const int format = buffer.pixelFormat;
    switch (format) {
    // computeLineProfiles sends the unpacked monochrome formats here only for a Bayer split;
    // without one they go to sumMono. The 12-bit packed formats come here in both cases.
    case ibpfMono8: {
        MonoReader<std::uint8_t> reader{{buffer}, highest};
        sumPixels<1>(reader, aoi, parity, direction, sums);
        return true;
    }
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16: {
        MonoReader<std::uint16_t> reader{{buffer}, highest};
        sumPixels<1>(reader, aoi, parity, direction, sums);
        return true;
    }
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2: {
        Mono12PackedReader reader{buffer, format == ibpfMono12Packed_V1};
        sumPixels<1>(reader, aoi, parity, direction, sums);
        return true;
    }
    case ibpfRGBx888Packed:
    case ibpfRGB888Packed: {
        // The pixel size is 4 for RGBx888 and 3 for RGB888. The indices 2, 1, 0 run opposite to
        // those of the next case.
        Bytes3Reader reader{{buffer}, analysisBytesPerPixel(format), {2, 1, 0}};
        sumPixels<3>(reader, aoi, -1, direction, sums);
        return true;
    }
    case ibpfBGR888Packed:
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked: {
        Bytes3Reader reader{{buffer}, 3, {0, 1, 2}};
        sumPixels<3>(reader, aoi, -1, direction, sums);
        return true;
    }
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed: {
        Words3Reader reader{{buffer}, {2, 1, 0}, highest};
        sumPixels<3>(reader, aoi, -1, direction, sums);
        return true;
    }
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed: {
        // Passes 0xFFFF where the RGB case above passes highest.
        Words3Reader reader{{buffer}, {0, 1, 2}, 0xFFFF};
        sumPixels<3>(reader, aoi, -1, direction, sums);
        return true;
    }
    case ibpfBGR101010Packed_V2: {
        Bgr101010Reader reader{{buffer}};
        sumPixels<3>(reader, aoi, -1, direction, sums);
        return true;
    }
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
    case ibpfYUV422Planar: {
        PlanarReader reader{buffer, format == ibpfYUV422Planar};
        sumPixels<3>(reader, aoi, -1, direction, sums);
        return true;
    }
    case ibpfYUV422Packed:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422_UYVY_10Packed: {
        // An image one pixel wide holds no complete pair. The result is still true, so
        // computeLineProfiles succeeds and its profiles are all 0. The test is on the image's
        // width, so an AOI one pixel wide in a wider image is read normally.
        if (buffer.iWidth < 2)
            return true;
        const int sampleBytes = format == ibpfYUV422Packed || format == ibpfYUV422_UYVYPacked ? 1 : 2;
        const bool isYFirst = format == ibpfYUV422Packed || format == ibpfYUV422_10Packed;
        // Y0 U Y1 V: Y at the pixel, U and V at pair samples 1 and 3; U Y0 V Y1: Y after the pixel's start, U and V
        // at pair samples 0 and 2.
        Yuv422Reader reader{{buffer},         sampleBytes,      isYFirst ? 0 : 1, isYFirst ? 1 : 0,
                            isYFirst ? 3 : 2, isYFirst ? 0 : 1, isYFirst ? 1 : 0, 2};
        sumPixels<3>(reader, aoi, -1, direction, sums);
        return true;
    }
    case ibpfYUV411_UYYVYY_Packed: {
        if (buffer.iWidth < 2)
            return true;
        Yuv411Reader reader{{buffer}};
        sumPixels<3>(reader, aoi, -1, direction, sums);
        return true;
    }
    // Each format with a channel count above 0 in analysedChannelCount has a case above. One added
    // there but not here would end in this branch and make computeLineProfiles fail.
    default:
        return false;
    }
}

} // namespace

// A split puts two neighbouring positions in one slot, and rounding up gives an odd last one its
// place: width 5 needs 3 slots. A negative size counts as 0, and the 64-bit sum keeps size + 1
// from overflowing.
int profileDataCount(const AnalysisAOI& aoi, ProfileDirection direction, bool isBayerSplit)
{
    const int size = std::max(direction == ProfileDirection::horizontal ? aoi.width : aoi.height, 0);
    return isBayerSplit ? static_cast<int>((static_cast<int64_t>(size) + 1) / 2) : size;
}

// The caller owns and sizes the profiles; they are never resized here. Too few channels or too
// short a profile returns false, while surplus ones are accepted and their extra values stay 0.
bool computeLineProfiles(const ImageBuffer& buffer, const AnalysisAOI& aoi, int parity, ProfileDirection direction,
                         std::vector<std::vector<int>>& profiles)
{
    // Cleared before any check, so a false return leaves zeros and not the profiles of an earlier
    // image.
    for (std::vector<int>& profile : profiles)
        std::fill(profile.begin(), profile.end(), 0);
    // The readers do not receive the image bounds separately, so the AOI must lie wholly inside
    // before any sample is read. The sums are 64-bit because x + width may exceed int.
    if (!isAnalysableBuffer(buffer) || aoi.x < 0 || aoi.y < 0 || aoi.width < 1 || aoi.height < 1 ||
        static_cast<int64_t>(aoi.x) + aoi.width > buffer.iWidth ||
        static_cast<int64_t>(aoi.y) + aoi.height > buffer.iHeight)
        return false;
    const int format = buffer.pixelFormat;
    // A parity outside 0 to 3, or a format without a mosaic, is no error: the image is then
    // analysed unsplit.
    const bool isSplit = isBayerMosaicParity(parity) && hasBayerSplit(format);
    const size_t channels = isSplit ? 4 : static_cast<size_t>(analysedChannelCount(format));
    const int dataCount = profileDataCount(aoi, direction, isSplit);
    if (profiles.size() < channels)
        return false;
    for (size_t c = 0; c < channels; ++c)
        if (profiles[c].size() < static_cast<size_t>(dataCount))
            return false;

    Sums sums(channels, std::vector<int64_t>(static_cast<size_t>(dataCount), 0));
    const unsigned int highest = analysisValueRange(format) - 1;
    if (!isSplit && format == ibpfMono8)
        sumMono<std::uint8_t>(buffer, aoi, highest, direction, sums[0]);
    else if (!isSplit && (format == ibpfMono10 || format == ibpfMono12 || format == ibpfMono14 || format == ibpfMono16))
        sumMono<std::uint16_t>(buffer, aoi, highest, direction, sums[0]);
    else if (!sumFormat(buffer, aoi, isSplit ? parity : -1, direction, sums))
        return false;

    // Lines are counted across the profile: a horizontal one has a value per column, each summed
    // over aoi.height rows.
    const int lines = direction == ProfileDirection::horizontal ? aoi.height : aoi.width;
    // A mosaic channel occurs only in every second line, so a split divides by half the lines,
    // rounded up: 5 lines give 3. Rounding up also keeps the divisor at 1 for a single line, where
    // plain halving would give 0.
    const int64_t divisor = isSplit ? (static_cast<int64_t>(lines) + 1) / 2 : lines;
    // Integer division drops the fraction: samples 3 and 4 over two lines give 3. An average
    // cannot exceed the largest sample, so it fits int.
    for (size_t c = 0; c < channels; ++c)
        for (int p = 0; p < dataCount; ++p)
            profiles[c][static_cast<size_t>(p)] = static_cast<int>(sums[c][static_cast<size_t>(p)] / divisor);
    return true;
}
