#pragma once

#include "driverframework/CImageLayout.h"
#include "driverframework/pixelFormats.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zv {

// Keys of the integer attributes of a layout.
enum TImageLayoutAttribute : int32_t
{
    // Colour-filter parity of the image (TBayerMosaicParity); absent for none.
    ilaBayerMosaicParity = 0,
    // Offset of the image's area of interest from the sensor origin, in pixels.
    ilaOffsetX = 1,
    ilaOffsetY = 2,
    // Full image size when this image is part of a larger one, in pixels.
    ilaWidthTotal = 3,
    ilaHeightTotal = 4
};

enum TBayerMosaicParity : int32_t
{
    bmpGR = 0,
    bmpRG = 1,
    bmpBG = 2,
    bmpGB = 3
};

// A two-dimensional image: pixel format, width and height in pixels, a line pitch and a byte offset per
// channel entry, and integer attributes. A layout holds one channel entry per channel of its format, but
// RGBx888Planar holds 4 (its x plane carries no image data).
class CImageLayout2D : public CImageLayout
{
public:
    // Width and height 0 and default channel entries; an invalid format throws EImageLayout.
    explicit CImageLayout2D(TImageBufferPixelFormat format = ibpfRaw);

    // Sets format and size, restores the default channel entries, computes the image size and, when a
    // buffer is attached, sizes it for footer size + image size. Returns whether the buffer's memory was
    // replaced (false without buffer). Throws EImageLayout for an invalid format or an image of more than
    // 0xFFFFFFFF bytes, and then changes nothing. Errors of the buffer, and EMaxBufferSizeExceeded for a footer
    // that takes the total beyond 64 bits, pass on with the layout updated.
    // Pixel memory is never cleared; the attributes stay.
    bool Allocate(TImageBufferPixelFormat format, uint32_t width, uint32_t height);
    // Rebuilds the channel entries for the current format, width and height.
    void UpdateDefaultChannelLayout();

    TImageBufferPixelFormat GetPixelFormat() const { return m_pixelFormat; }
    // Relabels the image: only the format changes, not size, channel entries or buffer (UpdateDefaultChannelLayout
    // follows where the entries must match). An invalid format throws EImageLayout and changes nothing.
    void SetPixelFormat(TImageBufferPixelFormat format);
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

    int GetChannelCount() const { return zv::GetChannelCount(m_pixelFormat); }
    int GetBytesPerPixel() const { return zv::GetBytesPerPixel(m_pixelFormat); }
    double GetBytesPerPixelAccurate() const { return zv::GetBytesPerPixelAccurate(m_pixelFormat); }
    // All channels of a format share one depth.
    int GetChannelBitDepth(int channel = 0) const { return zv::GetChannelBitDepth(m_pixelFormat, channel); }
    uint32_t GetMaxChannelValue() const { return zv::GetMaxChannelValue(m_pixelFormat); }
    // The format's name with its prefix ("ibpfMono8"); a value that names no format throws as
    // zv::GetPixelFormatAsString does.
    const char* GetPixelFormatAsString() const { return zv::GetPixelFormatAsString(m_pixelFormat); }

    // Number of channel entries (4 for RGBx888Planar, else the channel count).
    int GetChannelEntryCount() const { return static_cast<int>(m_linePitches.size()); }
    // Bytes per line of the channel; 0xFFFFFFFF for a channel without entry.
    uint32_t GetLinePitch(int channel) const;
    // Byte offset of the channel from the image start; 0 for a channel without entry.
    uint32_t GetChannelOffset(int channel) const;
    // Writes an entry, for example a line pitch wider than the default; a channel without entry is ignored.
    void SetLinePitch(uint32_t linePitch, int channel);
    void SetChannelOffset(uint32_t channelOffset, int channel);

    // True and the value when the key is present; otherwise false and value untouched.
    bool GetAttribute(int32_t key, int32_t& value) const;
    // Inserts the key or overwrites its value.
    void SetAttribute(int32_t key, int32_t value);
    // True when the key was present.
    bool RemoveAttribute(int32_t key);
    const std::map<int32_t, int32_t>& GetAttributes() const { return m_attributes; }
    // Replaces every attribute.
    void SetAttributes(const std::map<int32_t, int32_t>& attributes) { m_attributes = attributes; }

private:
    bool hasEntry(int channel) const { return channel >= 0 && channel < GetChannelEntryCount(); }

    TImageBufferPixelFormat m_pixelFormat;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::map<int32_t, int32_t> m_attributes;
    // One entry per channel entry; always replaced together.
    std::vector<uint32_t> m_linePitches;
    std::vector<uint32_t> m_channelOffsets;
};

} // namespace zv
