#pragma once

#include "driverframework/pixelFormats.h"
#include "proptree/kelvaneTypes.h"

#include <array>
#include <cstdint>
#include <string>

class ILogMsgWriter;

namespace zv {

class CImageLayout2D;

// Registers "PixelFormat" (int32, read-only, the 29 stripped format names of TImageBufferPixelFormat) at index of
// the list that the list component hList refers to; the new entry's handle. Property-tree errors throw.
HOBJ RegisterPixelFormatProperty(HOBJ hList, uint32_t index);

// Keeps one request's "ImageBuffer" list in step with one image layout. Values are cached with a dirty bit each,
// and only changed ones are written to the request's list. No lock: the request's processing head serialises
// its use.
class CImageBuffer
{
public:
    // Entry indices of the "ImageBuffer" list.
    enum TEntry : uint32_t
    {
        eMemoryMode = 0,
        eData = 1,
        eSize = 2,
        eFooter = 3,
        eFooterSize = 4,
        eWidthTotal = 5,
        eHeightTotal = 6,
        eWidth = 7,
        eHeight = 8,
        eOffsetX = 9,
        eOffsetY = 10,
        ePixelFormat = 11,
        eBytesPerPixel = 12,
        eBayerMosaicParity = 13,
        eChannelCount = 14,
        eChannelDesc = 15,
        ePixelPitch = 16,
        eLinePitch = 17,
        eChannelBitDepth = 18,
        eChannelOffset = 19,
        eEntryCount = 20
    };
    // Dirty bits of the channel count: the count and every per-channel entry.
    static constexpr uint32_t kChannelCountDirtyMask = 0xFC000;
    // Capacity of the per-channel caches.
    static constexpr int kMaxChannels = 4;
    // "MemoryMode" value of memory supplied by the application.
    static constexpr int32_t kMemoryModeUser = 1;

    // Creates the "ImageBuffer" template and registers it in the list that hParent refers to; the handle of the
    // new entry. A half-built list is deleted before the error is thrown.
    static HOBJ CreateList(HOBJ hParent);

    // Clones the template (a list component) into a list named name (the template's name when empty) at entry
    // index of the destination list (a list component or a list's own handle). pLogger is not owned.
    CImageBuffer(HOBJ hTemplate, HOBJ hDestination, const std::string& name, const ILogMsgWriter* pLogger,
                 uint32_t index);
    virtual ~CImageBuffer() = default;
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;

    // The handle of this object's list in its destination.
    HOBJ GetList() const { return m_hList; }
    // The entry handle, INVALID_ID where the list has none.
    HOBJ GetEntry(TEntry entry) const { return m_entries[entry]; }
    uint32_t GetDirtyMask() const { return m_dirtyMask; }

    // Forgets the layout and returns it.
    CImageLayout2D* Detach();
    // Copies the layout's description into the cache (layout not owned; null detaches). The data address is that
    // of the layout's buffer, null for a buffer without memory; without a buffer the cached address stays. An
    // invalid pixel format throws EImageLayout.
    void SetFromLayout(CImageLayout2D* pLayout);
    // Writes the changed values into this object's list and every value into the buffer-part list hPartList
    // (INVALID_ID for none). Property-tree errors are logged and leave the values dirty for the next call.
    void UpdateProps(HOBJ hPartList);
    // cfWriteAccess on "MemoryMode", "Data" and "Size".
    void SetMemoryPropsWritable(bool isWritable);
    // Takes "Data" and "Size" as the application left them while configuring the request into the cache, so that
    // the next layout's values are compared with what the list holds.
    void ReadBackMemoryProps();
    // cfInvisible on the list itself.
    void SetVisible(bool isVisible);
    // Zeroes every channel's values without marking them.
    void ResetChannelData();
    void InvalidateChannelProps() { m_dirtyMask |= kChannelCountDirtyMask; }

    void SetData(const void* pData) { set(m_pData, pData, 0x2); }
    void SetSize(uint64_t size) { set(m_size, size, 0x4); }
    void SetFooter(const void* pFooter) { set(m_pFooter, pFooter, 0x8); }
    void SetFooterSize(uint64_t footerSize) { set(m_footerSize, footerSize, 0x10); }
    void SetWidthTotal(int32_t value) { set(m_widthTotal, value, 0x20); }
    void SetHeightTotal(int32_t value) { set(m_heightTotal, value, 0x40); }
    void SetWidth(int32_t value) { set(m_width, value, 0x80); }
    void SetHeight(int32_t value) { set(m_height, value, 0x100); }
    void SetOffsetX(int32_t value) { set(m_offsetX, value, 0x200); }
    void SetOffsetY(int32_t value) { set(m_offsetY, value, 0x400); }
    void SetPixelFormat(int32_t value) { set(m_pixelFormat, value, 0x800); }
    void SetBytesPerPixel(int32_t value) { set(m_bytesPerPixel, value, 0x1000); }
    void SetBayerMosaicParity(int32_t value) { set(m_bayerParity, value, 0x2000); }
    // 0 to kMaxChannels; any other count throws EImageLayout and changes nothing.
    void SetChannelCount(int32_t count);
    // channel: 0 to kMaxChannels - 1; any other channel throws EImageLayout and changes nothing.
    void SetChannelDesc(const std::string& desc, int channel);
    void SetPixelPitch(int32_t value, int channel) { set(m_pixelPitch[checkedChannel(channel)], value, 0x10000); }
    void SetLinePitch(int32_t value, int channel) { set(m_linePitch[checkedChannel(channel)], value, 0x20000); }
    void SetChannelBitDepth(int32_t value, int channel)
    {
        set(m_channelBitDepth[checkedChannel(channel)], value, 0x40000);
    }
    void SetChannelOffset(int32_t value, int channel) { set(m_channelOffset[checkedChannel(channel)], value, 0x80000); }

private:
    template <typename T> void set(T& cached, T value, uint32_t dirtyBits)
    {
        if (cached != value) {
            cached = value;
            m_dirtyMask |= dirtyBits;
        }
    }
    static size_t checkedChannel(int channel);
    void writeChangedProps();
    void writeBufferPartProps(HOBJ hPartList);

    CImageLayout2D* m_pLayout = nullptr;
    HOBJ m_hList = INVALID_ID;
    std::array<HOBJ, eEntryCount> m_entries{};
    HOBJ m_hPartList = INVALID_ID;
    // Entries 0, 1, 3, 4, 5, 6, 7, 8, 10, 9, 15, 11, 12, 16, 14 and 13 of the part list, by their position there.
    std::array<HOBJ, 20> m_partEntries{};
    uint32_t m_dirtyMask = 0;
    const void* m_pData = nullptr;
    uint64_t m_size = 0;
    int32_t m_pixelFormat = 0;
    const void* m_pFooter = nullptr;
    uint64_t m_footerSize = 0;
    int32_t m_channelCount = 0;
    std::array<int32_t, kMaxChannels> m_pixelPitch{};
    std::array<int32_t, kMaxChannels> m_linePitch{};
    std::array<int32_t, kMaxChannels> m_channelOffset{};
    std::array<int32_t, kMaxChannels> m_channelBitDepth{};
    std::array<std::string, kMaxChannels> m_channelDesc;
    int32_t m_bytesPerPixel = 0;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_widthTotal = 0;
    int32_t m_heightTotal = 0;
    int32_t m_bayerParity = -1;
    const ILogMsgWriter* m_pLogger;
};

} // namespace zv
