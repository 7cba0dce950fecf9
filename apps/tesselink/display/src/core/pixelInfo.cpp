/*
 * Formats the stored values of one image pixel as text. pixelInfoText first turns away missing
 * data, pixels outside the image, unsupported formats and unfit layouts, in that order, then lets
 * valuesOf work out the offsets for the buffer's format and fetch the bytes through a
 * BufferReader. The reader remembers an access out of range, so valuesOf makes no bounds checks of
 * its own. hasFailed() must therefore be asked after valuesOf has run, and it replaces the whole
 * text by "-".
 */
#include "pixelInfo.h"

#include "displayConversion.h"

#include <cstdint>

namespace {

using Wide = long long;

// Reads bytes and little-endian samples at offsets from the pixel data; a read outside the buffer gives 0 and marks
// the reader as failed.
class BufferReader
{
public:
    explicit BufferReader(const ImageBuffer& buffer)
        : m_pData(static_cast<const unsigned char*>(buffer.vpData)), m_size(buffer.iSize)
    {
    }

    unsigned int byte(Wide offset)
    {
        if (offset < 0 || offset >= m_size) {
            // This stays set for the life of the reader, so one bad byte among several spoils the
            // whole text. Returning 0 lets the format code run on.
            m_hasFailed = true;
            return 0;
        }
        return m_pData[offset];
    }
    unsigned int sample16(Wide offset) { return byte(offset) | (byte(offset + 1) << 8); }
    std::uint32_t sample32(Wide offset)
    {
        return sample16(offset) | (static_cast<std::uint32_t>(sample16(offset + 2)) << 16);
    }
    // Sample index (of sampleBytes 1 or 2) counted from offset.
    unsigned int sample(Wide offset, int index, int sampleBytes)
    {
        // The index may be negative: the 4:2:2 formats reach back to a neighbour's sample this
        // way, and the bounds check in byte() still applies.
        return sampleBytes == 1 ? byte(offset + index) : sample16(offset + 2LL * index);
    }
    bool hasFailed() const { return m_hasFailed; }

private:
    const unsigned char* m_pData;
    Wide m_size;
    bool m_hasFailed = false;
};

wxString rgbText(unsigned int red, unsigned int green, unsigned int blue)
{
    return wxString::Format("%d(R), %d(G), %d(B)", red, green, blue);
}

wxString yuvText(unsigned int y, unsigned int u, unsigned int v)
{
    return wxString::Format("%d(Y), %d(U), %d(V)", y, u, v);
}

bool isSupported(int pixelFormat)
{
    return isDisplayablePixelFormat(pixelFormat);
}

// The values of pixel (x, y); empty for a format without a text.
wxString valuesOf(const ImageBuffer& buffer, BufferReader& reader, int x, int y)
{
    const Wide linePitch = buffer.pChannels[0].iLinePitch;
    const Wide rowStart = static_cast<Wide>(y) * linePitch;
    const Wide pixelStart = rowStart + static_cast<Wide>(x) * buffer.iBytesPerPixel;
    const bool isLastOfOddWidth = x == buffer.iWidth - 1 && (buffer.iWidth % 2) == 1;
    // Each plane has its own offset and pitch, so the cases below pass only a column, halved for
    // the chroma planes of 4:2:2.
    const auto plane = [&](int channel, Wide column) {
        const ChannelData& data = buffer.pChannels[channel];
        return reader.byte(data.iChannelOffset + static_cast<Wide>(y) * data.iLinePitch + column);
    };
    switch (buffer.pixelFormat) {
    case ibpfMono8:
        return wxString::Format("%d", reader.byte(rowStart + x));
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
        return wxString::Format("%d", reader.sample16(rowStart + 2LL * x));
    case ibpfMono32: {
        const std::uint32_t value = reader.sample32(rowStart + 4LL * x);
        return wxString::Format("%u(0x%08x)", value, value);
    }
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2: {
        // Two pixels share three bytes, and the pixels are counted through the whole image without
        // regard to the line pitch, so with an odd width the even and odd roles swap from row to
        // row. Pixel index 3 starts at byte 3 + 3 / 2 = 4, the middle byte of its group 3 to 5.
        const Wide index = static_cast<Wide>(y) * buffer.iWidth + x;
        const bool isV1 = buffer.pixelFormat == ibpfMono12Packed_V1;
        const Wide offset = isV1 ? index + index / 2 : (3 * index) / 2;
        const unsigned char bytes[2] = {static_cast<unsigned char>(reader.byte(offset)),
                                        static_cast<unsigned char>(reader.byte(offset + 1))};
        // The decoders read the two bytes of the pixel's group from the pixel's own offset.
        const Wide base = (index & 1) == 0 ? 0 : 1;
        unsigned char group[3] = {};
        group[base] = bytes[0];
        group[base + 1] = bytes[1];
        return wxString::Format("%d", isV1 ? mono12PackedV1Pixel(group, base) : mono12PackedV2Pixel(group, base));
    }
    case ibpfRGBx888Packed:
    case ibpfRGB888Packed:
        // The packed RGB formats are read with blue at the lowest address and red at the highest,
        // BGR888 the other way round.
        return rgbText(reader.byte(pixelStart + 2), reader.byte(pixelStart + 1), reader.byte(pixelStart));
    case ibpfBGR888Packed:
        return rgbText(reader.byte(pixelStart), reader.byte(pixelStart + 1), reader.byte(pixelStart + 2));
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        return rgbText(reader.sample16(pixelStart + 4), reader.sample16(pixelStart + 2), reader.sample16(pixelStart));
    case ibpfBGR101010Packed_V2: {
        const std::uint32_t word = reader.sample32(rowStart + 4LL * x);
        return rgbText(word & 0x3FF, (word >> 10) & 0x3FF, (word >> 20) & 0x3FF);
    }
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        return rgbText(plane(0, x), plane(1, x), plane(2, x));
    case ibpfYUV422Planar:
        return yuvText(plane(0, x), plane(1, x / 2), plane(2, x / 2));
    case ibpfYUV422Packed:
    case ibpfYUV422_10Packed: {
        const int size = buffer.pixelFormat == ibpfYUV422Packed ? 1 : 2;
        if ((x % 2) == 0 && !isLastOfOddWidth)
            return yuvText(reader.sample(pixelStart, 0, size), reader.sample(pixelStart, 1, size),
                           reader.sample(pixelStart, 3, size));
        return yuvText(reader.sample(pixelStart, 0, size), reader.sample(pixelStart, -1, size),
                       reader.sample(pixelStart, 1, size));
    }
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422_UYVY_10Packed: {
        const int size = buffer.pixelFormat == ibpfYUV422_UYVYPacked ? 1 : 2;
        // Two pixels share the order U, Y, V, Y. An odd pixel starts at V and finds U two samples
        // back; an even one starts at U and finds V two samples ahead.
        if ((x % 2) == 1)
            return yuvText(reader.sample(pixelStart, 1, size), reader.sample(pixelStart, -2, size),
                           reader.sample(pixelStart, 0, size));
        // With a width of 5, pixel 4 has no partner to hold its V, so the V of the pair before is
        // used, two samples back.
        if (isLastOfOddWidth)
            return yuvText(reader.sample(pixelStart, 1, size), reader.sample(pixelStart, 0, size),
                           reader.sample(pixelStart, -2, size));
        return yuvText(reader.sample(pixelStart, 1, size), reader.sample(pixelStart, 0, size),
                       reader.sample(pixelStart, 2, size));
    }
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444_UYV_10Packed: {
        const int size = buffer.pixelFormat == ibpfYUV444_UYVPacked ? 1 : 2;
        return yuvText(reader.sample(pixelStart, 1, size), reader.sample(pixelStart, 0, size),
                       reader.sample(pixelStart, 2, size));
    }
    case ibpfYUV444Packed:
    case ibpfYUV444_10Packed: {
        const int size = buffer.pixelFormat == ibpfYUV444Packed ? 1 : 2;
        return yuvText(reader.sample(pixelStart, 0, size), reader.sample(pixelStart, 1, size),
                       reader.sample(pixelStart, 2, size));
    }
    case ibpfYUV411_UYYVYY_Packed: {
        // Six bytes U, Y, Y, V, Y, Y serve four pixels, so Y has to skip over V from the third
        // pixel on: k = 0, 1, 2, 3 read bytes 1, 2, 4, 5 of the group.
        const Wide group = rowStart + static_cast<Wide>(x / 4) * 6;
        const int k = x % 4;
        return yuvText(reader.byte(group + k + (k > 1 ? 1 : 0) + 1), reader.byte(group), reader.byte(group + 3));
    }
    default:
        return wxString();
    }
}

} // namespace

wxString pixelInfoText(const ImageBuffer* pBuffer, const CanvasPoint& pixel, double scale)
{
    // The negated comparison also rejects a NaN scale. The scale serves only for this test, since
    // pixel is already in image coordinates.
    if (pBuffer == nullptr || pBuffer->vpData == nullptr || !(scale > 0.0))
        return "-";
    const ImageBuffer& buffer = *pBuffer;
    // Each coordinate is judged on its own: (-5, 7) in an image 10 pixels high gives "(-1, 7): -".
    const int x = pixel.x >= 0 && pixel.x < buffer.iWidth ? pixel.x : -1;
    const int y = pixel.y >= 0 && pixel.y < buffer.iHeight ? pixel.y : -1;
    wxString text = wxString::Format("(%d, %d): ", x, y);
    if (x == -1 || y == -1)
        return text + "-";
    if (!isSupported(buffer.pixelFormat))
        return text + "Unsupported format";
    // Only a buffer the display could show: its rows and planes lie within it.
    if (!hasDisplayableLayout(buffer))
        return text + "-";
    BufferReader reader(buffer);
    const wxString values = valuesOf(buffer, reader, x, y);
    return text + (reader.hasFailed() ? wxString("-") : values);
}
