#include "driverframework/CImageBuffer.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kFlagsFixed = cfReadAccess | cfFixedSize;
constexpr uint32_t kFlagsFixedList = kFlagsFixed | cfShouldBeDisplayedAsList;
constexpr int kNoVisibility = -1;

struct ImageBufferEntry
{
    uint32_t index;
    const char* pName;
    int valueType;
    uint32_t flags;
    int visibility;
    const char* pDocString;
};

// In registration order; "PixelFormat" (11) is registered by RegisterPixelFormatProperty directly after entry 0.
constexpr ImageBufferEntry kImageBufferEntries[] = {
    {0, "MemoryMode", kTypeInt32, kFlagsFixed, cvGuru, "The memory mode this request is configured for"},
    {11, "PixelFormat", kTypeInt32, kFlagsFixed, kNoVisibility, nullptr},
    {1, "Data", kTypePointer, kFlagsFixed, cvExpert, "The address of the first byte of captured data in memory"},
    {2, "Size", kTypeInt32, kFlagsFixed, cvExpert, "The size of the captured image(in bytes)"},
    {3, "Footer", kTypePointer, kFlagsFixed, cvGuru, "The base address of the image footer(0 if there is no footer)"},
    {4, "FooterSize", kTypeInt32, kFlagsFixed, cvGuru,
     "The size of the image footer(in bytes)(0 if there is no footer)"},
    {16, "PixelPitch", kTypeInt32, kFlagsFixedList, cvExpert,
     "The distance between two consecutive pixels of the image(in bytes)"},
    {14, "ChannelCount", kTypeInt32, kFlagsFixed, kNoVisibility, "The number of channels of the image"},
    {19, "ChannelOffset", kTypeInt32, kFlagsFixedList, cvExpert,
     "The offset of a channel relative to the first byte of the first channel of the image(in bytes)"},
    {18, "ChannelBitDepth", kTypeInt32, kFlagsFixedList, cvExpert,
     "The amount of bits occupied by each pixel in a channel(in bits)"},
    {17, "LinePitch", kTypeInt32, kFlagsFixedList, cvExpert,
     "The distance between two consecutive lines of the image(in bytes)"},
    {15, "ChannelDesc", kTypeString, kFlagsFixedList, kNoVisibility, "A string describing each channel of the image"},
    {12, "BytesPerPixel", kTypeInt32, kFlagsFixed, cvExpert, "The size of a single pixel(in bytes)"},
    {9, "OffsetX", kTypeInt32, kFlagsFixed, kNoVisibility,
     "The horizontal offset from the origin to the AOI(in pixel)"},
    {10, "OffsetY", kTypeInt32, kFlagsFixed, kNoVisibility, "The vertical offset from the origin to the AOI(in pixel)"},
    {7, "Width", kTypeInt32, kFlagsFixed, kNoVisibility, "The width of the image(in pixel)"},
    {8, "Height", kTypeInt32, kFlagsFixed, kNoVisibility, "The height of the image(in pixel)"},
    {5, "WidthTotal", kTypeInt32, kFlagsFixed, cvExpert,
     "If this buffer is part of a larger image, this property will contain the full image width"},
    {6, "HeightTotal", kTypeInt32, kFlagsFixed, cvExpert,
     "If this buffer is part of a larger image, this property will contain the full image height"},
    {13, "BayerMosaicParity", kTypeInt32, kFlagsFixed, cvExpert,
     "The type of color filter that is applied to the image"},
};

void registerImageBufferEntry(HOBJ hList, const ImageBufferEntry& entry)
{
    const HOBJ hProp = registerProp(hList, entry.pName, entry.valueType, entry.flags, entry.index);
    switch (entry.index) {
    case CImageBuffer::eMemoryMode:
        addTranslation(hProp, "Auto", 0);
        addTranslation(hProp, "User", 1);
        break;
    case CImageBuffer::eBayerMosaicParity:
        addTranslation(hProp, "Undefined", -1);
        addTranslation(hProp, "Green-red", 0);
        addTranslation(hProp, "Red-green", 1);
        addTranslation(hProp, "Blue-green", 2);
        addTranslation(hProp, "Green-blue", 3);
        break;
    default:
        break;
    }
    switch (entry.valueType) {
    case kTypePointer:
        writePointer(hProp, nullptr);
        break;
    case kTypeString:
        writeString(hProp, std::string());
        break;
    default:
        writeInt32(hProp, entry.index == CImageBuffer::eBayerMosaicParity ? -1
                          : entry.index == CImageBuffer::eChannelCount    ? 1
                                                                          : 0);
        break;
    }
    if (entry.visibility != kNoVisibility) {
        setVisibility(hProp, static_cast<TComponentVisibility>(entry.visibility));
    }
    setDocString(hProp, entry.pDocString);
}

} // namespace

HOBJ RegisterPixelFormatProperty(HOBJ hList, uint32_t index)
{
    const HOBJ hOwnList = listOf(hList);
    const HOBJ hProp = registerProp(hOwnList, "PixelFormat", kTypeInt32, kFlagsFixed, index);
    for (const TImageBufferPixelFormat format : GetPublishedPixelFormats()) {
        addTranslation(hProp, GetPixelFormatAsString_Stripped(format), format);
    }
    writeInt32(hProp, ibpfRaw);
    setDocString(hProp, "The pixel format of this buffer");
    return hProp;
}

HOBJ CImageBuffer::CreateList(HOBJ hParent)
{
    const HOBJ hParentList = listOf(hParent);
    HOBJ hNewList = INVALID_ID;
    const int code = zvPropListCreate(&hNewList, "ImageBuffer", 0, cfReadAccess, kCallerFlag);
    check(hParent, code);
    const HOBJ hEntry = CComponentAccessor::registerSubList(CComponentAccessor(hParent), hParentList, hNewList,
                                                            "ImageBuffer", kAppendIndex);
    CComponentAccessor entry(hEntry);
    try {
        setDocString(hEntry, "The list contains features describing the captured image data");
        for (const ImageBufferEntry& description : kImageBufferEntries) {
            if (description.index == ePixelFormat) {
                RegisterPixelFormatProperty(hEntry, ePixelFormat);
            } else {
                registerImageBufferEntry(hNewList, description);
            }
        }
    } catch (const Ezv&) {
        entry.deleteList();
        throw;
    }
    return hEntry;
}

CImageBuffer::CImageBuffer(HOBJ hTemplate, HOBJ hDestination, const std::string& name, const ILogMsgWriter* pLogger,
                           uint32_t index)
    : m_pLogger(pLogger)
{
    m_entries.fill(INVALID_ID);
    m_partEntries.fill(INVALID_ID);
    m_hList = CComponentAccessor::cloneListInto(listOf(hDestination), listOf(hTemplate), name, index);
    const HOBJ hFirst = getHandleParam(m_hList, pidFirstChild);
    for (uint32_t i = 0; i < eEntryCount; ++i) {
        m_entries[i] = boundEntry(hFirst, i);
    }
}

CImageLayout2D* CImageBuffer::Detach()
{
    CImageLayout2D* pLayout = m_pLayout;
    m_pLayout = nullptr;
    return pLayout;
}

size_t CImageBuffer::checkedChannel(int channel)
{
    if (channel < 0 || channel >= kMaxChannels) {
        throw EImageLayout(sprintf("Invalid channel(%d) encountered in 'CImageBuffer'", channel));
    }
    return static_cast<size_t>(channel);
}

void CImageBuffer::SetChannelCount(int32_t count)
{
    if (count < 0 || count > kMaxChannels) {
        throw EImageLayout(sprintf("Invalid channel count(%d) encountered in 'CImageBuffer'", count));
    }
    set(m_channelCount, count, kChannelCountDirtyMask);
}

void CImageBuffer::SetChannelDesc(const std::string& desc, int channel)
{
    set(m_channelDesc[checkedChannel(channel)], desc, 0x8000);
}

void CImageBuffer::ResetChannelData()
{
    m_pixelPitch.fill(0);
    m_linePitch.fill(0);
    m_channelOffset.fill(0);
    m_channelBitDepth.fill(0);
    m_channelDesc.fill(std::string());
}

void CImageBuffer::SetFromLayout(CImageLayout2D* pLayout)
{
    m_pLayout = pLayout;
    if (!pLayout) {
        return;
    }
    const TImageBufferPixelFormat format = pLayout->GetPixelFormat();
    // Format queries first: an invalid format throws before anything changes.
    const int channelCount = std::min(GetChannelCount(format), static_cast<int>(kMaxChannels));
    const int bytesPerPixel = GetBytesPerPixel(format);
    const int bitDepth = GetChannelBitDepth(format);
    CBuffer* pBuffer = pLayout->GetBuffer();
    // A buffer without memory has no data address, whatever its alignment would make of a null one.
    const uint8_t* pData = pBuffer && pBuffer->GetRawPointer() ? pBuffer->GetBufferPointer() : nullptr;
    if (pBuffer) {
        SetData(pData);
    }
    const uint64_t imageSize = pLayout->GetImageSize();
    SetSize(imageSize);
    SetFooter(pData ? pData + imageSize : nullptr);
    SetFooterSize(pLayout->GetFooterSize());
    int32_t value = 0;
    SetOffsetX(pLayout->GetAttribute(ilaOffsetX, value) ? value : 0);
    SetOffsetY(pLayout->GetAttribute(ilaOffsetY, value) ? value : 0);
    const auto width = static_cast<int32_t>(pLayout->GetWidth());
    const auto height = static_cast<int32_t>(pLayout->GetHeight());
    SetWidth(width);
    SetHeight(height);
    SetWidthTotal(pLayout->GetAttribute(ilaWidthTotal, value) ? value : width);
    SetHeightTotal(pLayout->GetAttribute(ilaHeightTotal, value) ? value : height);
    SetChannelCount(channelCount);
    SetPixelFormat(format);
    SetBytesPerPixel(bytesPerPixel);
    for (int c = 0; c < channelCount; ++c) {
        SetLinePitch(static_cast<int32_t>(pLayout->GetLinePitch(c)), c);
        SetChannelDesc(GetChannelDesc(format, c), c);
        SetChannelOffset(static_cast<int32_t>(pLayout->GetChannelOffset(c)), c);
        SetChannelBitDepth(bitDepth, c);
        SetPixelPitch(static_cast<int32_t>(GetPixelPitch(format, c)), c);
    }
    SetBayerMosaicParity(pLayout->GetAttribute(ilaBayerMosaicParity, value) ? value : -1);
}

void CImageBuffer::UpdateProps(HOBJ hPartList)
{
    try {
        if (!m_pLayout) {
            if (m_entries[eMemoryMode] == INVALID_ID || readInt32(m_entries[eMemoryMode]) != kMemoryModeUser) {
                SetData(nullptr);
                SetSize(0);
            }
            SetFooter(nullptr);
            SetFooterSize(0);
            SetOffsetX(0);
            SetOffsetY(0);
            SetWidth(0);
            SetHeight(0);
            SetWidthTotal(0);
            SetHeightTotal(0);
            SetChannelCount(1);
            SetPixelFormat(ibpfRaw);
            SetBytesPerPixel(0);
            SetLinePitch(0, 0);
            SetChannelOffset(0, 0);
            SetChannelBitDepth(0, 0);
            SetPixelPitch(0, 0);
            SetChannelDesc(std::string(), 0);
            SetBayerMosaicParity(-1);
        }
        writeBufferPartProps(hPartList);
        writeChangedProps();
        m_dirtyMask = 0;
    } catch (const Ezv& e) {
        if (m_pLogger) {
            m_pLogger->writeError("%s: ERROR!!! Writing image buffer properties failed(%s/%d)\n", "UpdateProps",
                                  e.getErrorString().c_str(), e.getErrorCode());
        }
    }
}

void CImageBuffer::writeChangedProps()
{
    const auto isDirty = [this](uint32_t entry) {
        return (m_dirtyMask & (1u << entry)) != 0 && m_entries[entry] != INVALID_ID;
    };
    if (isDirty(ePixelFormat)) {
        writeInt32(m_entries[ePixelFormat], m_pixelFormat);
    }
    if (isDirty(eData)) {
        writePointer(m_entries[eData], m_pData);
    }
    if (isDirty(eSize)) {
        writeInt32(m_entries[eSize], static_cast<int32_t>(m_size));
    }
    if (isDirty(eFooter)) {
        writePointer(m_entries[eFooter], m_pFooter);
    }
    if (isDirty(eFooterSize)) {
        writeInt32(m_entries[eFooterSize], static_cast<int32_t>(m_footerSize));
    }
    const std::pair<uint32_t, const int32_t*> plainValues[] = {
        {eOffsetX, &m_offsetX},
        {eOffsetY, &m_offsetY},
        {eWidth, &m_width},
        {eHeight, &m_height},
        {eWidthTotal, &m_widthTotal},
        {eHeightTotal, &m_heightTotal},
        {eBytesPerPixel, &m_bytesPerPixel},
    };
    for (const auto& [entry, pValue] : plainValues) {
        if (isDirty(entry)) {
            writeInt32(m_entries[entry], *pValue);
        }
    }
    if (isDirty(eChannelCount)) {
        writeInt32(m_entries[eChannelCount], m_channelCount);
        for (const uint32_t entry : {ePixelPitch, eLinePitch, eChannelOffset, eChannelBitDepth, eChannelDesc}) {
            if (m_entries[entry] != INVALID_ID) {
                setValueCount(m_entries[entry], static_cast<uint32_t>(m_channelCount));
            }
        }
    }
    for (int c = 0; c < m_channelCount; ++c) {
        const auto channel = static_cast<size_t>(c);
        if (isDirty(ePixelPitch)) {
            writeInt32(m_entries[ePixelPitch], m_pixelPitch[channel], c);
        }
        if (isDirty(eLinePitch)) {
            writeInt32(m_entries[eLinePitch], m_linePitch[channel], c);
        }
        if (isDirty(eChannelOffset)) {
            writeInt32(m_entries[eChannelOffset], m_channelOffset[channel], c);
        }
        if (isDirty(eChannelBitDepth)) {
            writeInt32(m_entries[eChannelBitDepth], m_channelBitDepth[channel], c);
        }
        if (isDirty(eChannelDesc)) {
            writeString(m_entries[eChannelDesc], m_channelDesc[channel], c);
        }
    }
    if (isDirty(eBayerMosaicParity)) {
        writeInt32(m_entries[eBayerMosaicParity], m_bayerParity);
    }
}

void CImageBuffer::writeBufferPartProps(HOBJ hPartList)
{
    // Positions of the buffer-part list entries this object writes.
    enum : uint32_t
    {
        pAddress = 0,
        pDataSize = 1,
        pPixelFormat = 3,
        pWidth = 4,
        pHeight = 5,
        pOffsetX = 6,
        pOffsetY = 7,
        pPaddingX = 8,
        pBytesPerPixel = 9,
        pBayerMosaicParity = 10,
        pChannelCount = 11,
        pChannelDesc = 12,
        pPixelPitch = 13,
        pLinePitch = 14,
        pChannelBitDepth = 15,
        pChannelOffset = 16
    };
    if (hPartList != m_hPartList) {
        m_hPartList = hPartList;
        m_partEntries.fill(INVALID_ID);
        if (hPartList != INVALID_ID && existsAt(hPartList)) {
            const HOBJ hFirst = getHandleParam(hPartList, pidFirstChild);
            for (const uint32_t position : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 9u, 15u, 11u, 12u, 16u, 14u, 13u}) {
                m_partEntries[position] = boundEntry(hFirst, position);
            }
        }
    }
    if (hPartList == INVALID_ID || !existsAt(hPartList)) {
        return;
    }
    const auto write64 = [this](uint32_t position, int64_t value, int index = 0) {
        if (m_partEntries[position] != INVALID_ID) {
            writeInt64(m_partEntries[position], value, index);
        }
    };
    if (m_partEntries[pPixelFormat] != INVALID_ID) {
        writeInt32(m_partEntries[pPixelFormat], m_pixelFormat);
    }
    if (m_partEntries[pAddress] != INVALID_ID) {
        writePointer(m_partEntries[pAddress], m_pData);
    }
    write64(pDataSize, static_cast<int64_t>(m_size));
    write64(pOffsetX, m_offsetX);
    write64(pOffsetY, m_offsetY);
    write64(pWidth, m_width);
    write64(pHeight, m_height);
    write64(pBytesPerPixel, m_bytesPerPixel);
    write64(pChannelCount, m_channelCount);
    for (const uint32_t position : {pPixelPitch, pLinePitch, pChannelOffset, pChannelBitDepth, pChannelDesc}) {
        if (m_partEntries[position] != INVALID_ID) {
            setValueCount(m_partEntries[position], static_cast<uint32_t>(m_channelCount));
        }
    }
    for (int c = 0; c < m_channelCount; ++c) {
        const auto channel = static_cast<size_t>(c);
        write64(pPixelPitch, m_pixelPitch[channel], c);
        write64(pLinePitch, m_linePitch[channel], c);
        write64(pChannelOffset, m_channelOffset[channel], c);
        write64(pChannelBitDepth, m_channelBitDepth[channel], c);
        if (m_partEntries[pChannelDesc] != INVALID_ID) {
            writeString(m_partEntries[pChannelDesc], m_channelDesc[channel], c);
        }
    }
    write64(pBayerMosaicParity, m_bayerParity);
}

void CImageBuffer::SetMemoryPropsWritable(bool isWritable)
{
    for (const uint32_t entry : {eMemoryMode, eData, eSize}) {
        if (m_entries[entry] != INVALID_ID) {
            setFlag(m_entries[entry], cfWriteAccess, isWritable);
        }
    }
}

void CImageBuffer::ReadBackMemoryProps()
{
    if (m_entries[eData] != INVALID_ID) {
        m_pData = readPointer(m_entries[eData]);
    }
    if (m_entries[eSize] != INVALID_ID) {
        // Written back as a 32-bit value, so kept as one.
        m_size = static_cast<uint32_t>(readInt32(m_entries[eSize]));
    }
}

void CImageBuffer::SetVisible(bool isVisible)
{
    setFlag(m_hList, cfInvisible, !isVisible);
}

} // namespace zv
