#pragma once

// What the acquisition samples share: their command line and the channel means they print of the last image.
//
//   [--frames N] [--format <PixelFormat>] [--width W] [--height H] [--frame-delay-us D] [--output file.png]

#include "quandor/quandor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sample {

// The default output file.
constexpr const char* kDefaultOutput = "acquire.png";

struct Options
{
    int frames = 100;
    std::string format = "RGB888Packed";
    int width = 640;
    int height = 480;
    std::optional<int> frameDelay_us;
    std::string output = kDefaultOutput;
};

inline int parseInt(const char* text, const char* option)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000000000)
        throw std::invalid_argument(std::string("invalid value for ") + option + ": " + text);
    return static_cast<int>(value);
}

inline Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            throw std::invalid_argument("missing value for " + option);
        const char* value = argv[++i];
        if (option == "--frames")
            options.frames = parseInt(value, "--frames");
        else if (option == "--format")
            options.format = value;
        else if (option == "--width")
            options.width = parseInt(value, "--width");
        else if (option == "--height")
            options.height = parseInt(value, "--height");
        else if (option == "--frame-delay-us")
            options.frameDelay_us = parseInt(value, "--frame-delay-us");
        else if (option == "--output")
            options.output = value;
        else
            throw std::invalid_argument("unknown option " + option);
    }
    if (options.frames < 1)
        throw std::invalid_argument("--frames must be at least 1");
    return options;
}

// How the samples of an interleaved format lie in memory: one group of pixelsPerGroup pixels holds the channel
// letters of order, each sample sampleBytes wide with bitDepth significant bits. The channel descriptions give
// every channel of a packed format the offset 0; where a channel lies in the pixel is the format's memory order.
struct InterleavedLayout
{
    const char* order;
    int pixelsPerGroup;
    int sampleBytes;
    int bitDepth;
};

inline std::optional<InterleavedLayout> interleavedLayoutOf(TImageBufferPixelFormat format)
{
    switch (format) {
    case ibpfRaw:
    case ibpfMono8:
        return InterleavedLayout{"M", 1, 1, 8};
    case ibpfMono10:
        return InterleavedLayout{"M", 1, 2, 10};
    case ibpfMono12:
        return InterleavedLayout{"M", 1, 2, 12};
    case ibpfMono14:
        return InterleavedLayout{"M", 1, 2, 14};
    case ibpfMono16:
        return InterleavedLayout{"M", 1, 2, 16};
    case ibpfMono32:
        return InterleavedLayout{"M", 1, 4, 32};
    case ibpfRGBx888Packed:
        return InterleavedLayout{"BGRx", 1, 1, 8};
    case ibpfRGB888Packed:
        return InterleavedLayout{"BGR", 1, 1, 8};
    case ibpfBGR888Packed:
        return InterleavedLayout{"RGB", 1, 1, 8};
    case ibpfRGB101010Packed:
        return InterleavedLayout{"BGR", 1, 2, 10};
    case ibpfRGB121212Packed:
        return InterleavedLayout{"BGR", 1, 2, 12};
    case ibpfRGB141414Packed:
        return InterleavedLayout{"BGR", 1, 2, 14};
    case ibpfRGB161616Packed:
        return InterleavedLayout{"BGR", 1, 2, 16};
    case ibpfYUV422Packed:
        return InterleavedLayout{"YUYV", 2, 1, 8};
    case ibpfYUV422_UYVYPacked:
        return InterleavedLayout{"UYVY", 2, 1, 8};
    case ibpfYUV422_10Packed:
        return InterleavedLayout{"YUYV", 2, 2, 10};
    case ibpfYUV422_UYVY_10Packed:
        return InterleavedLayout{"UYVY", 2, 2, 10};
    case ibpfYUV444Packed:
        return InterleavedLayout{"YUV", 1, 1, 8};
    case ibpfYUV444_UYVPacked:
        return InterleavedLayout{"UYV", 1, 1, 8};
    case ibpfYUV444_10Packed:
        return InterleavedLayout{"YUV", 1, 2, 10};
    case ibpfYUV444_UYV_10Packed:
        return InterleavedLayout{"UYV", 1, 2, 10};
    case ibpfYUV411_UYYVYY_Packed:
        return InterleavedLayout{"UYYVYY", 4, 1, 8};
    default:
        return std::nullopt;
    }
}

inline uint32_t readSample(const uint8_t* pSample, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | pSample[i];
    return value;
}

// Reads one channel of an image, each sample reduced to 8 bits.
class ChannelReader
{
public:
    ChannelReader(const ImageBuffer& image, int c)
        : m_image(image), m_channel(image.pChannels[c]), m_pData(static_cast<const uint8_t*>(image.vpData)),
          m_letter(image.iChannelCount == 1 ? 'M' : image.pChannels[c].szChannelDesc[0]), m_isChroma(c > 0)
    {
        m_layout = interleavedLayoutOf(image.pixelFormat);
        if (!m_layout)
            return;
        for (int i = 0; m_layout->order[i] != '\0'; ++i) {
            if (m_layout->order[i] == m_letter)
                m_positions.push_back(i);
        }
        m_groupBytes = static_cast<ptrdiff_t>(std::strlen(m_layout->order)) * m_layout->sampleBytes;
    }

    // The sample of the pixel at (x, y); 0 for a format or channel it does not know.
    uint8_t at(int x, int y) const
    {
        const ptrdiff_t line = static_cast<ptrdiff_t>(y) * m_channel.iLinePitch;
        switch (m_image.pixelFormat) {
        case ibpfMono12Packed_V1:
        case ibpfMono12Packed_V2:
            return static_cast<uint8_t>(mono12PackedSample(x, y) >> 4);
        case ibpfBGR101010Packed_V2: {
            // One 32-bit word: red in bits 0..9, green in 10..19, blue in 20..29.
            const uint32_t word = readSample(m_pData + line + 4 * static_cast<ptrdiff_t>(x), 4);
            const int field = m_letter == 'R' ? 0 : m_letter == 'G' ? 1 : 2;
            return static_cast<uint8_t>(word >> (10 * field + 2));
        }
        case ibpfRGBx888Planar:
        case ibpfRGB888Planar:
        case ibpfYUV444Planar:
        case ibpfYUV422Planar: {
            // Planes at their offsets; the chroma planes of 4:2:2 hold one sample for two pixels.
            const int column = m_image.pixelFormat == ibpfYUV422Planar && m_isChroma ? x / 2 : x;
            return m_pData[m_channel.iChannelOffset + line + column];
        }
        default:
            break;
        }
        if (!m_layout || m_positions.empty())
            return 0;
        // Pixel j of a group takes the j-th of its channel's samples where the group holds one per pixel, else the
        // one they share.
        const int pixels = m_layout->pixelsPerGroup;
        const int position = static_cast<int>(m_positions.size()) == pixels
                                 ? m_positions[static_cast<size_t>(x % pixels)]
                                 : m_positions[0];
        const uint8_t* const pSample =
            m_pData + line + (x / pixels) * m_groupBytes + static_cast<ptrdiff_t>(position) * m_layout->sampleBytes;
        return static_cast<uint8_t>(readSample(pSample, m_layout->sampleBytes) >> (m_layout->bitDepth - 8));
    }

private:
    // The 12-bit sample x of line y: the pixels of the whole image form one stream, two pixels in three bytes.
    uint32_t mono12PackedSample(int x, int y) const
    {
        const int64_t index = static_cast<int64_t>(y) * m_image.iWidth + x;
        const uint8_t* const pPair = m_pData + 3 * (index / 2);
        const bool isFirst = index % 2 == 0;
        if (m_image.pixelFormat == ibpfMono12Packed_V1)
            return isFirst ? (pPair[0] | (pPair[1] & 0x0Fu) << 8)
                           : (pPair[1] >> 4 | static_cast<uint32_t>(pPair[2]) << 4);
        return isFirst ? (static_cast<uint32_t>(pPair[0]) << 4 | (pPair[1] & 0x0Fu))
                       : (static_cast<uint32_t>(pPair[2]) << 4 | pPair[1] >> 4);
    }

    const ImageBuffer& m_image;
    const ChannelData& m_channel;
    const uint8_t* m_pData;
    char m_letter; // R, G, B, Y, U, V, or M for the one channel of a grey format
    bool m_isChroma;
    std::optional<InterleavedLayout> m_layout;
    std::vector<int> m_positions;
    ptrdiff_t m_groupBytes = 0;
};

inline void printChannelMeans(const ImageBuffer& image)
{
    for (int c = 0; c < image.iChannelCount; ++c) {
        const ChannelReader channel(image, c);
        double sum = 0.0;
        for (int y = 0; y < image.iHeight; ++y)
            for (int x = 0; x < image.iWidth; ++x)
                sum += channel.at(x, y);
        const double count = static_cast<double>(image.iWidth) * static_cast<double>(image.iHeight);
        std::printf("mean of channel %s: %.4f\n", image.pChannels[c].szChannelDesc, count > 0 ? sum / count : 0.0);
    }
}

} // namespace sample
