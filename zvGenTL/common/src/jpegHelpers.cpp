#include "gentlcommon/jpegHelpers.h"

namespace zv {

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStartOfFrameBaseline = 0xC0;
constexpr uint8_t kStartOfFrameProgressive = 0xC2;
// From the marker's first byte: FF Cx, segment length (2), precision (1), height (2), width (2).
constexpr size_t kHeightOffset = 5;
constexpr size_t kWidthOffset = 7;
// Bytes from the marker's first byte up to and including the width's last byte.
constexpr size_t kFrameHeaderBytes = kWidthOffset + 2;

uint32_t readBigEndian16(const uint8_t* pBytes)
{
    return (static_cast<uint32_t>(pBytes[0]) << 8) | pBytes[1];
}

} // namespace

int GetJPEGDimensions(const uint8_t* pData, size_t length, uint32_t& width, uint32_t& height)
{
    if (pData == nullptr || length < kFrameHeaderBytes)
        return 0;
    // A marker in the last kFrameHeaderBytes - 1 bytes has no room for its values.
    const size_t lastStart = length - kFrameHeaderBytes;
    for (size_t i = 0; i <= lastStart; ++i) {
        if (pData[i] != kMarkerPrefix)
            continue;
        const uint8_t code = pData[i + 1];
        if (code == kStartOfFrameBaseline || code == kStartOfFrameProgressive) {
            height = readBigEndian16(pData + i + kHeightOffset);
            width = readBigEndian16(pData + i + kWidthOffset);
            return 1;
        }
    }
    return 0;
}

} // namespace zv
