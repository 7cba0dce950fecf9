/*
 * Holds the arithmetic and lookup tables behind the analysis plots: fitting a rectangle into an
 * image, turning percentages into a range of values, and choosing value ranges, shifts, colours
 * and descriptions by pixel format. The functions keep no state and work from their arguments
 * alone. The format lookups are switches with a default, so an unlisted format gets an ordinary
 * answer and not an error.
 */
#include "imageAnalysis.h"

#include <algorithm>

namespace {

// One direction of the AOI: position and size within an image of imageSize (above 0).
void validateSpan(int stored, int storedSize, int requested, int requestedSize, int imageSize, int& position, int& size,
                  bool& isChanged)
{
    position = stored;
    if (requested >= 0 && requested != stored) {
        position = requested < imageSize ? requested : 0;
        isChanged = true;
    }
    // The stored position can itself lie outside when the image is smaller than before: stored 700
    // with request -1 in an image of 640 becomes 0. After this step position is below imageSize,
    // which leaves room for at least one pixel.
    if (position >= imageSize) {
        position = 0;
        isChanged = true;
    }
    size = storedSize;
    if (requestedSize >= 1 && requestedSize != storedSize) {
        size = requestedSize;
        isChanged = true;
    }
    // Summed in 64 bits because a very large requested size plus position can exceed int. Position
    // 600 with size 100 in an image of 640 leaves size 40. This must follow the position checks,
    // as it uses the final position.
    if (static_cast<long long>(position) + size > imageSize) {
        size = imageSize - position;
        isChanged = true;
    }
}

} // namespace

AOIValidation validateAnalysisAOI(const AnalysisAOI& stored, const AnalysisAOI& requested, int imageWidth,
                                  int imageHeight, bool isFullMode)
{
    // Full mode passes through the same checks as a request, so isChanged stays false when the
    // stored AOI already covers the whole image.
    const AnalysisAOI wanted = isFullMode ? AnalysisAOI{0, 0, imageWidth, imageHeight} : requested;
    AOIValidation result{stored, false};
    // Both calls share one flag, which validateSpan sets but never clears, so a change in x
    // survives the check of y.
    validateSpan(stored.x, stored.width, wanted.x, wanted.width, imageWidth, result.aoi.x, result.aoi.width,
                 result.isChanged);
    validateSpan(stored.y, stored.height, wanted.y, wanted.height, imageHeight, result.aoi.y, result.aoi.height,
                 result.isChanged);
    return result;
}

double drawWindowFraction(int startPercent, int widthPercent)
{
    return std::min(100 - startPercent, widthPercent) / 100.0;
}

DrawRange drawRange(unsigned int valueRange, int startPercent, int widthPercent)
{
    // Without this return, valueRange - 1.0 would be -1 and a negative product would be converted
    // to unsigned.
    if (valueRange == 0)
        return {0, 0};
    // For 256 values, start 50 and width 25, first is 128 and span is 63 (63.75 truncated), so
    // last is 191. Scaling span by valueRange - 1 keeps last within the range even for start 99
    // and width 100: 253 + 2 = 255.
    const auto first = static_cast<unsigned int>(startPercent / 100.0 * valueRange);
    const auto span = static_cast<unsigned int>(drawWindowFraction(startPercent, widthPercent) * (valueRange - 1.0));
    return {first, first + span};
}

// Derived from the shift as 256 x 2^shift, so a format added to analysisSampleShift with one of
// these shifts gets its matching range here.
unsigned int analysisValueRange(int pixelFormat)
{
    switch (analysisSampleShift(pixelFormat)) {
    case 2:
        return 1024;
    case 4:
        return 4096;
    case 6:
        return 16384;
    case 8:
        return 65536;
    default:
        return 256;
    }
}

int analysisSampleShift(int pixelFormat)
{
    switch (pixelFormat) {
    case ibpfMono10:
    case ibpfRGB101010Packed:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed:
        return 2;
    case ibpfMono12:
    case ibpfRGB121212Packed:
    case ibpfMono12Packed_V2:
    case ibpfMono12Packed_V1:
        return 4;
    case ibpfMono14:
    case ibpfRGB141414Packed:
        return 6;
    case ibpfMono16:
    case ibpfRGB161616Packed:
        return 8;
    default:
        return 0;
    }
}

bool hasBayerSplit(int pixelFormat)
{
    switch (pixelFormat) {
    case ibpfMono8:
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        return true;
    default:
        return false;
    }
}

bool isBayerMosaicParity(int parity)
{
    return parity >= 0 && parity <= 3;
}

ChannelColours defaultChannelColours(int pixelFormat)
{
    switch (pixelFormat) {
    case ibpfRaw:
    case ibpfMono8:
    case ibpfMono16:
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono32:
    case ibpfMono12Packed_V2:
    case ibpfMono12Packed_V1:
        return {pcBlack, pcGreen, pcBlue, pcLightGrey, pcCyan, pcRed, pcDarkGreen, pcMagenta};
    case ibpfYUV422Packed:
    case ibpfYUV444Planar:
    case ibpfYUV422Planar:
    case ibpfYUV422_10Packed:
    case ibpfYUV444Packed:
    case ibpfYUV444_10Packed:
        return {pcBlack, pcCyan, pcMagenta, pcLightGrey, pcLightCyan, pcLightMagenta, pcDarkGreen, pcGreen};
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV411_UYYVYY_Packed:
        // Against the Y-first families, slots 0 and 1 and slots 3 and 4 are swapped, so Y stays
        // black although it is now channel 1.
        return {pcCyan, pcBlack, pcMagenta, pcLightCyan, pcLightGrey, pcLightMagenta, pcDarkGreen, pcGreen};
    default:
        return {pcRed, pcGreen, pcBlue, pcLightGrey, pcCyan, pcBlack, pcDarkGreen, pcMagenta};
    }
}

std::array<BayerChannel, 4> bayerChannels(int parity)
{
    constexpr BayerChannel kRed{"R", pcRed};
    constexpr BayerChannel kGreenRed{"G(red)", pcDarkGreen};
    constexpr BayerChannel kGreenBlue{"G(blue)", pcGreen};
    constexpr BayerChannel kBlue{"B", pcBlue};
    // Entries follow the index of bayerChannelOf: even row with even then odd column, then the odd
    // row. Parity 0 thus reads G R above B G. G(red) is the green that shares its rows with red.
    // The default also catches values outside 0 to 3, so check the parity with isBayerMosaicParity
    // first.
    switch (parity) {
    case 0:
        return {kGreenRed, kRed, kBlue, kGreenBlue};
    case 1:
        return {kRed, kGreenRed, kGreenBlue, kBlue};
    case 2:
        return {kBlue, kGreenBlue, kGreenRed, kRed};
    default:
        return {kGreenBlue, kBlue, kRed, kGreenRed};
    }
}

int channelDescriptionSource(int pixelFormat, int channel, int channelCount)
{
    // With three channels, channel 0 takes description 2, channel 1 keeps its own and channel 2
    // takes description 0.
    if (pixelFormat == ibpfBGR888Packed || pixelFormat == ibpfBGR101010Packed_V2)
        return channelCount - 1 - channel;
    return channel;
}
