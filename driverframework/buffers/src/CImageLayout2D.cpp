#include "driverframework/CImageLayout2D.h"

#include <array>
#include <cassert>

#include "base/Exceptions.h"
#include "base/textHelpers.h"

namespace zv {

namespace {

constexpr uint64_t kMaxImageSize = 0xFFFFFFFFu;
// RGBx888Planar has the most: three channels and its x plane.
constexpr int kMaxChannelEntries = 4;

[[noreturn]] void throwTooLarge(uint32_t first, uint32_t second)
{
    throw EImageLayout(zv::sprintf("The requested size(%ux%u) is larger than this buffer can store", first, second));
}

} // namespace

CImageLayout2D::CImageLayout2D(TImageBufferPixelFormat format) : m_pixelFormat(format)
{
    UpdateDefaultChannelLayout();
}

bool CImageLayout2D::Allocate(TImageBufferPixelFormat format, uint32_t width, uint32_t height)
{
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    if (width != 0 && pixels > kMaxImageSize)
        throwTooLarge(width, height);
    if (!isValidPixelFormat(format))
        throw EImageLayout(
            zv::sprintf("An unhandled format was encountered in '%s': %d", "Allocate", static_cast<int>(format)));
    uint64_t factor = 0;
    bool isOneAndAHalf = false;
    switch (format) {
    case ibpfRaw:
        factor = 1;
        break;
    case ibpfRGBx888Planar:
        factor = 4;
        break;
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
    case ibpfYUV411_UYYVYY_Packed:
        factor = 3;
        isOneAndAHalf = true;
        break;
    default:
        factor = static_cast<uint64_t>(zv::GetBytesPerPixel(format));
        break;
    }
    if (pixels != 0 && pixels * factor > kMaxImageSize)
        throwTooLarge(static_cast<uint32_t>(pixels), static_cast<uint32_t>(factor));

    // Three bytes per two pixels, a last odd pixel taking a whole pair.
    const uint64_t imageSize = isOneAndAHalf ? 3 * ((pixels + 1) / 2) : pixels * factor;
    const TImageBufferPixelFormat oldFormat = m_pixelFormat;
    const uint32_t oldWidth = m_width;
    const uint32_t oldHeight = m_height;
    m_pixelFormat = format;
    m_width = width;
    m_height = height;
    try {
        UpdateDefaultChannelLayout();
    } catch (...) {
        m_pixelFormat = oldFormat;
        m_width = oldWidth;
        m_height = oldHeight;
        throw;
    }
    SetImageSize(imageSize);
    if (GetBuffer() == nullptr)
        return false;
    return GetBuffer()->SizeBuffer(GetSizeWithFooter());
}

void CImageLayout2D::SetPixelFormat(TImageBufferPixelFormat format)
{
    if (!isValidPixelFormat(format))
        throw EImageLayout(
            zv::sprintf("An unhandled format was encountered in '%s': %d", "SetPixelFormat", static_cast<int>(format)));
    m_pixelFormat = format;
}

void CImageLayout2D::UpdateDefaultChannelLayout()
{
    const int entries = m_pixelFormat == ibpfRGBx888Planar ? kMaxChannelEntries : zv::GetChannelCount(m_pixelFormat);
    assert(entries >= 0 && entries <= kMaxChannelEntries);
    // Computed on the stack and copied only when all are known, so that a failure leaves the entries as they were;
    // the vectors keep their memory, so that installing the same layout again allocates nothing.
    std::array<uint32_t, kMaxChannelEntries> linePitches{};
    std::array<uint32_t, kMaxChannelEntries> channelOffsets{};
    for (int c = 0; c < entries; ++c) {
        linePitches[static_cast<size_t>(c)] = GetDefaultLinePitch(m_pixelFormat, m_width, c);
        channelOffsets[static_cast<size_t>(c)] = GetDefaultChannelOffset(m_pixelFormat, m_width, m_height, entries, c);
    }
    m_linePitches.reserve(kMaxChannelEntries);
    m_channelOffsets.reserve(kMaxChannelEntries);
    m_linePitches.assign(linePitches.begin(), linePitches.begin() + entries);
    m_channelOffsets.assign(channelOffsets.begin(), channelOffsets.begin() + entries);
}

uint32_t CImageLayout2D::GetLinePitch(int channel) const
{
    return hasEntry(channel) ? m_linePitches[static_cast<size_t>(channel)] : 0xFFFFFFFFu;
}

uint32_t CImageLayout2D::GetChannelOffset(int channel) const
{
    return hasEntry(channel) ? m_channelOffsets[static_cast<size_t>(channel)] : 0;
}

void CImageLayout2D::SetLinePitch(uint32_t linePitch, int channel)
{
    if (hasEntry(channel))
        m_linePitches[static_cast<size_t>(channel)] = linePitch;
}

void CImageLayout2D::SetChannelOffset(uint32_t channelOffset, int channel)
{
    if (hasEntry(channel))
        m_channelOffsets[static_cast<size_t>(channel)] = channelOffset;
}

bool CImageLayout2D::GetAttribute(int32_t key, int32_t& value) const
{
    const auto it = m_attributes.find(key);
    if (it == m_attributes.end())
        return false;
    value = it->second;
    return true;
}

void CImageLayout2D::SetAttribute(int32_t key, int32_t value)
{
    m_attributes[key] = value;
}

bool CImageLayout2D::RemoveAttribute(int32_t key)
{
    return m_attributes.erase(key) != 0;
}

} // namespace zv
