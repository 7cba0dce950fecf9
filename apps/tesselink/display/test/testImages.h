#pragma once

// Image buffer records over pixel bytes a test owns, in the layouts requests carry.

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

// A channel record's offset and line pitch.
struct TestPlane
{
    int offset;
    int linePitch;
};

// bytes as pixel data of a width x height image of the format; channel 0 gets linePitch, further channels the planes
// given. The record's size is the byte count unless size is given.
class TestImage
{
public:
    TestImage(int pixelFormat, int width, int height, std::vector<unsigned char> bytes, int linePitch,
              std::vector<TestPlane> planes = {}, std::optional<int> size = std::nullopt)
        : m_bytes(std::move(bytes)), m_channels(1 + planes.size())
    {
        m_channels[0].iLinePitch = linePitch;
        for (size_t i = 0; i < planes.size(); ++i) {
            m_channels[i + 1].iChannelOffset = planes[i].offset;
            m_channels[i + 1].iLinePitch = planes[i].linePitch;
        }
        m_buffer.iWidth = width;
        m_buffer.iHeight = height;
        m_buffer.pixelFormat = static_cast<TImageBufferPixelFormat>(pixelFormat);
        m_buffer.iSize = size.value_or(static_cast<int>(m_bytes.size()));
        m_buffer.vpData = m_bytes.empty() ? nullptr : m_bytes.data();
        m_buffer.iChannelCount = static_cast<int>(m_channels.size());
        m_buffer.pChannels = m_channels.data();
    }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    TestImage& withBytesPerPixel(int bytesPerPixel)
    {
        m_buffer.iBytesPerPixel = bytesPerPixel;
        return *this;
    }
    ImageBuffer& buffer() { return m_buffer; }
    const ImageBuffer& buffer() const { return m_buffer; }
    ChannelData& channel(int index) { return m_channels[static_cast<size_t>(index)]; }
    TestImage& withChannelOffset(int index, int offset)
    {
        m_channels[static_cast<size_t>(index)].iChannelOffset = offset;
        return *this;
    }

private:
    std::vector<unsigned char> m_bytes;
    std::vector<ChannelData> m_channels;
    ImageBuffer m_buffer{};
};

// 16-bit samples as little-endian bytes.
inline std::vector<unsigned char> samples16(std::initializer_list<unsigned int> samples)
{
    std::vector<unsigned char> bytes;
    for (const unsigned int sample : samples) {
        bytes.push_back(static_cast<unsigned char>(sample & 0xFF));
        bytes.push_back(static_cast<unsigned char>((sample >> 8) & 0xFF));
    }
    return bytes;
}

// 32-bit words as little-endian bytes.
inline std::vector<unsigned char> words32(std::initializer_list<std::uint32_t> words)
{
    std::vector<unsigned char> bytes;
    for (const std::uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>((word >> (8 * i)) & 0xFF));
    return bytes;
}

// A request's kind of descriptor over the image's bytes: the record and its channels copied, the pixels not (the
// image must outlive it).
inline Vexlor::acquire::ImageBufferDesc describe(const TestImage& image)
{
    const ImageBuffer& source = image.buffer();
    Vexlor::acquire::ImageBufferDesc desc(source.iChannelCount);
    ImageBuffer& record = *desc.getBuffer();
    ChannelData* const pChannels = record.pChannels;
    record = source;
    record.pChannels = pChannels;
    for (int i = 0; i < source.iChannelCount; ++i)
        pChannels[i] = source.pChannels[i];
    return desc;
}
