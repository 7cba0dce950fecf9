/*
 * Holds an image as raw bytes and reads or writes typed samples by column, line, pixel pitch and
 * channel. Both accessors take their byte position from one shared calculation and copy with
 * memcpy, because a sample may sit at an address its type isn't aligned for. Neither checks
 * bounds, so callers keep the coordinates inside the buffer.
 */
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zv::test {

// Bytes of a test image with sample access at any byte offset (odd line pitches put 16-bit lines at odd addresses).
struct PatternImage
{
    PatternImage(int32_t imageWidth, int32_t imageHeight, int32_t pitch, uint8_t fill = 0)
        : width(imageWidth), height(imageHeight), linePitch(pitch),
          bytes(static_cast<size_t>(pitch) * static_cast<size_t>(imageHeight), fill)
    {
    }

    uint8_t* data() { return bytes.data(); }

    template <typename TSample>
    TSample at(int32_t x, int32_t y, int32_t pixelPitch = sizeof(TSample), int32_t channel = 0) const
    {
        TSample value;
        std::memcpy(&value, bytes.data() + offset<TSample>(x, y, pixelPitch, channel), sizeof(TSample));
        return value;
    }

    template <typename TSample>
    void set(int32_t x, int32_t y, TSample value, int32_t pixelPitch = sizeof(TSample), int32_t channel = 0)
    {
        std::memcpy(bytes.data() + offset<TSample>(x, y, pixelPitch, channel), &value, sizeof(TSample));
    }

    template <typename TSample> size_t offset(int32_t x, int32_t y, int32_t pixelPitch, int32_t channel) const
    {
        // Only the channel is scaled by the sample size; both pitches are already bytes. With
        // linePitch 7, 16-bit samples and x 2, y 1, channel 0 this gives 7 + 4 = 11.
        return static_cast<size_t>(y) * static_cast<size_t>(linePitch) + static_cast<size_t>(x * pixelPitch) +
               static_cast<size_t>(channel) * sizeof(TSample);
    }

    int32_t width;
    int32_t height;
    int32_t linePitch;
    std::vector<uint8_t> bytes;
};

// Sample offsets of the packed YUV layouts (RampBandSpec::sampleOffsets).
constexpr std::array<int32_t, 6> kYUYV = {0, 2, 1, 3, 0, 0};
constexpr std::array<int32_t, 6> kUYVY = {1, 3, 0, 2, 0, 0};
constexpr std::array<int32_t, 6> kUYYVYY = {1, 2, 0, 3, 4, 5};
constexpr std::array<int32_t, 6> kYUV = {0, 1, 2, 0, 0, 0};
constexpr std::array<int32_t, 6> kUYV = {1, 0, 2, 0, 0, 0};

} // namespace zv::test
