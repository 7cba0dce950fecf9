/*
 * Describes where the samples of each pixel format lie and checks that a caller's buffer covers
 * the bytes a conversion will read. findImageBufferLayoutFault treats a format as a 12-bit stream,
 * as three planes or as packed lines, works out the byte range in 64 bits and returns a text for
 * the first thing that does not fit. checkImageBufferLayout turns that text into an exception. The
 * line lengths here and the positions from packedYUVPositions describe the same reads, so a change
 * to one needs the same change to the other.
 */
#include "imageBufferLayout.h"

#include "deviceManagerExceptions.h"

#include "base/textHelpers.h"

#include <algorithm>
#include <array>

namespace zv {

namespace {

constexpr int kFirstFormat = ibpfAuto;
constexpr int kLastFormat = ibpfRGB888Planar;

// Indexed by value + 1; 19 has no name.
constexpr std::array<const char*, kLastFormat - kFirstFormat + 1> kNames = {
    "ibpfAuto",
    "ibpfRaw",
    "ibpfMono8",
    "ibpfMono16",
    "ibpfRGBx888Packed",
    "ibpfYUV422Packed",
    "ibpfRGBx888Planar",
    "ibpfMono10",
    "ibpfMono12",
    "ibpfMono14",
    "ibpfRGB888Packed",
    "ibpfYUV444Planar",
    "ibpfMono32",
    "ibpfYUV422Planar",
    "ibpfRGB101010Packed",
    "ibpfRGB121212Packed",
    "ibpfRGB141414Packed",
    "ibpfRGB161616Packed",
    "ibpfYUV422_UYVYPacked",
    "ibpfMono12Packed_V2",
    "",
    "ibpfYUV422_10Packed",
    "ibpfYUV422_UYVY_10Packed",
    "ibpfBGR888Packed",
    "ibpfBGR101010Packed_V2",
    "ibpfYUV444_UYVPacked",
    "ibpfYUV444_UYV_10Packed",
    "ibpfYUV444Packed",
    "ibpfYUV444_10Packed",
    "ibpfMono12Packed_V1",
    "ibpfYUV411_UYYVYY_Packed",
    "ibpfRGB888Planar",
};

// Bytes the conversions read of one line of a packed format, from the line's start.
int64_t packedLineBytes(TImageBufferPixelFormat format, int64_t width)
{
    // Rounded up, because the last pixel of an odd width still reads the U and V of a whole pair.
    // Width 3 makes 2 pairs, which is 8 bytes with 8-bit samples.
    const int64_t pairs = (width + 1) / 2;
    switch (format) {
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        // A pixel reads the U and V of its pair.
        return 4 * pairs;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        // The same pairs with each sample stored in 16 bits.
        return 8 * pairs;
    case ibpfYUV411_UYYVYY_Packed: {
        // Groups U Y0 Y1 V Y2 Y3: the last pixel reads its group up to V or up to its own Y.
        constexpr std::array<int64_t, 4> kLastByte = {4, 4, 5, 6};
        // Full groups before the last pixel count 6 bytes each. Width 5 gives 6 + 4 = 10, since
        // pixel 4 reads U at 6, Y at 7 and V at 9.
        return 6 * ((width - 1) / 4) + kLastByte[static_cast<size_t>((width - 1) % 4)];
    }
    default:
        return packedBytesPerPixel(format) * width;
    }
}

bool isPlanar(TImageBufferPixelFormat format)
{
    return format == ibpfRGB888Planar || format == ibpfRGBx888Planar || format == ibpfYUV444Planar ||
           format == ibpfYUV422Planar;
}

bool isMono12Packed(TImageBufferPixelFormat format)
{
    return format == ibpfMono12Packed_V1 || format == ibpfMono12Packed_V2;
}

std::string describe(const ImageBuffer& buffer)
{
    return sprintf("%s image of %d x %d pixels", getImageBufferPixelFormatName(buffer.pixelFormat), buffer.iWidth,
                   buffer.iHeight);
}

// Lines 0 and height - 1 bound every line between them, whatever the sign of the pitch.
std::string findLinesOutside(const ImageBuffer& buffer, int channel, int64_t offset, int64_t linePitch,
                             int64_t lineBytes)
{
    // A negative pitch puts the last line first in memory. With offset 306560, pitch -640 and 480
    // lines, the last line starts at 0, so the range runs from 0 to 306560 plus one line. Height
    // and pitch are 32-bit values, so their product fits 64 bits.
    const int64_t lastStart = offset + (buffer.iHeight - 1) * linePitch;
    const int64_t first = std::min(offset, lastStart);
    const int64_t end = std::max(offset, lastStart) + lineBytes;
    // end is one past the last byte read, so it may equal iSize.
    if (first >= 0 && end <= buffer.iSize)
        return {};
    return sprintf("Channel %d of the %s (offset %lld, line pitch %lld) needs bytes %lld to %lld, but the buffer "
                   "holds %d bytes",
                   channel, describe(buffer).c_str(), static_cast<long long>(offset), static_cast<long long>(linePitch),
                   static_cast<long long>(first), static_cast<long long>(end - 1), buffer.iSize);
}

std::string findMissingChannels(const ImageBuffer& buffer, int count)
{
    // A null array counts as no records, whatever iChannelCount claims.
    if (buffer.pChannels != nullptr && buffer.iChannelCount >= count)
        return {};
    return sprintf("The %s needs %d channel records, the buffer has %d", describe(buffer).c_str(), count,
                   buffer.pChannels == nullptr ? 0 : buffer.iChannelCount);
}

} // namespace

const char* getImageBufferPixelFormatName(int value)
{
    if (value < kFirstFormat || value > kLastFormat)
        return "";
    // The first value, -1, maps to index 0 and the last, 30, to index 31. The range check above
    // keeps the index inside the table.
    return kNames[static_cast<size_t>(value - kFirstFormat)];
}

int32_t packedBytesPerPixel(TImageBufferPixelFormat format)
{
    switch (format) {
    case ibpfMono8:
        return 1;
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV411_UYYVYY_Packed:
        return 2;
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
        return 3;
    case ibpfMono32:
    case ibpfRGBx888Packed:
    case ibpfBGR101010Packed_V2:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        return 4;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
        return 6;
    default:
        return 0;
    }
}

YUVPositions packedYUVPositions(TImageBufferPixelFormat format, size_t x)
{
    // Index of the first sample of the pixel's pair. Pixel 3 has pair 4: in Y U Y V order its Y, U
    // and V are samples 6, 5 and 7, in U Y V Y order 7, 4 and 6. For 10-bit formats the caller
    // doubles a position to get a byte offset.
    const size_t pair = 4 * (x / 2);
    switch (format) {
    case ibpfYUV422Packed:
    case ibpfYUV422_10Packed:
        return {2 * x, pair + 1, pair + 3};
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422_UYVY_10Packed:
        return {pair + 1 + 2 * (x % 2), pair, pair + 2};
    case ibpfYUV444Packed:
    case ibpfYUV444_10Packed:
        return {3 * x, 3 * x + 1, 3 * x + 2};
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444_UYV_10Packed:
        return {3 * x + 1, 3 * x, 3 * x + 2};
    default: {
        // ibpfYUV411_UYYVYY_Packed.
        constexpr std::array<size_t, 4> kY = {1, 2, 4, 5};
        // Pixel 6 is the third of the second group: Y at 10, U at 6, V at 9. Any format not named
        // above lands here as well, so callers must pass packed YUV formats only.
        const size_t group = 6 * (x / 4);
        return {group + kY[x % 4], group, group + 3};
    }
    }
}

void requirePositiveImageSize(const ImageBuffer& buffer)
{
    if (buffer.iWidth <= 0 || buffer.iHeight <= 0)
        throw EDeviceManagerError(sprintf("Invalid image size (%d x %d)", buffer.iWidth, buffer.iHeight),
                                  DEV_INPUT_PARAM_INVALID);
}

std::string findImageBufferLayoutFault(const ImageBuffer& buffer)
{
    // The arithmetic below relies on both being at least 1: it uses the last pixel's index and
    // height - 1.
    if (buffer.iWidth <= 0 || buffer.iHeight <= 0)
        return sprintf("Invalid image size (%d x %d)", buffer.iWidth, buffer.iHeight);
    if (buffer.vpData == nullptr)
        return "Invalid value for 'pBuffer->vpData'(NULL)";
    if (buffer.iSize < 0)
        return sprintf("Invalid image buffer size (%d)", buffer.iSize);
    const TImageBufferPixelFormat format = buffer.pixelFormat;
    const int64_t width = buffer.iWidth;
    if (isMono12Packed(format)) {
        const int64_t last = width * buffer.iHeight - 1;
        // Two pixels share 3 bytes and a pixel touches 2 of them, so the last one begins at last +
        // last / 2. Three pixels need 2 + 1 + 2 = 5 bytes, four need 6. Lines are not padded and
        // the channel records are not consulted.
        const int64_t needed = last + last / 2 + 2;
        if (needed <= buffer.iSize)
            return {};
        return sprintf("The %s needs %lld bytes, but the buffer holds %d bytes", describe(buffer).c_str(),
                       static_cast<long long>(needed), buffer.iSize);
    }
    if (isPlanar(format)) {
        std::string fault = findMissingChannels(buffer, 3);
        // The loop does not start when records are missing, so pChannels is never indexed beyond
        // its count, and it stops at the first plane that does not fit.
        for (int c = 0; c < 3 && fault.empty(); ++c) {
            const ChannelData& channel = buffer.pChannels[c];
            // Chroma lines of the 4:2:2 format hold one sample per pair, rounded up: width 5 reads
            // 3.
            const int64_t lineBytes = format == ibpfYUV422Planar && c > 0 ? (width + 1) / 2 : width;
            fault = findLinesOutside(buffer, c, channel.iChannelOffset, channel.iLinePitch, lineBytes);
        }
        return fault;
    }
    // Planar and 12-bit formats have been handled by now, so 0 means a format without a known
    // layout. saveImageBuffer turns such formats down when it looks for a target bitmap.
    if (packedBytesPerPixel(format) == 0)
        return {};
    std::string fault = findMissingChannels(buffer, 1);
    if (!fault.empty())
        return fault;
    const int64_t linePitch = buffer.pChannels[0].iLinePitch;
    const int64_t lineBytes = packedLineBytes(format, width);
    // This also rules out negative pitches for packed formats; only planar formats may run
    // bottom-up.
    if (linePitch < lineBytes)
        return sprintf("The line pitch %lld of the %s is below its %lld bytes per line",
                       static_cast<long long>(linePitch), describe(buffer).c_str(), static_cast<long long>(lineBytes));
    // The offset is 0 and not channel 0's iChannelOffset, because the conversions start packed
    // lines at vpData itself.
    return findLinesOutside(buffer, 0, 0, linePitch, lineBytes);
}

void checkImageBufferLayout(const ImageBuffer& buffer)
{
    const std::string fault = findImageBufferLayoutFault(buffer);
    if (!fault.empty())
        throw EDeviceManagerError(fault, DEV_INPUT_PARAM_INVALID);
}

} // namespace zv
