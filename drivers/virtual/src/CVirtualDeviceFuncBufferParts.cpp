#include "virelo/CVirtualDeviceFunc.h"

#include <algorithm>

#include "bufferPartPicture.h"
#include "driverframework/CBuffer.h"
#include "driverframework/bufferPartList.h"
#include "gentlcommon/jpegHelpers.h"
#include "virelo/ProcHeadVirtualDevice.h"

namespace zv {

namespace {

constexpr int32_t kMaxBufferPartCount = 3;
constexpr int64_t kSourceID = 255;
constexpr int64_t kRegionID = 65535;
constexpr int64_t kGroupID = 65535;
constexpr int32_t kNoBayerParity = -1;

struct PictureSize
{
    uint32_t width = 0;
    uint32_t height = 0;
};

// Read from the picture's first start-of-frame marker once per process.
const PictureSize& bufferPartPictureSize()
{
    static const PictureSize size = [] {
        PictureSize read;
        GetJPEGDimensions(kBufferPartPicture, kBufferPartPictureSize, read.width, read.height);
        return read;
    }();
    return size;
}

BufferPartInfo describeFixedPart()
{
    BufferPartInfo info;
    info.sourceID = kSourceID;
    info.regionID = kRegionID;
    info.groupID = kGroupID;
    info.bayerMosaicParity = kNoBayerParity;
    return info;
}

BufferPartInfo describeImage(const CImageLayout2D& layout, int32_t paddingX)
{
    BufferPartInfo info = describeFixedPart();
    const CBuffer* pBuffer = layout.GetBuffer();
    info.pAddress = pBuffer != nullptr ? pBuffer->GetBufferPointer() : nullptr;
    info.size = static_cast<int64_t>(layout.GetImageSize());
    info.dataType = bpdt2DImage;
    const TImageBufferPixelFormat format = layout.GetPixelFormat();
    info.pixelFormat = format;
    info.width = layout.GetWidth();
    info.height = layout.GetHeight();
    int32_t attribute = 0;
    info.offsetX = layout.GetAttribute(ilaOffsetX, attribute) ? attribute : 0;
    info.offsetY = layout.GetAttribute(ilaOffsetY, attribute) ? attribute : 0;
    info.bayerMosaicParity = layout.GetAttribute(ilaBayerMosaicParity, attribute) ? attribute : kNoBayerParity;
    info.paddingX = paddingX;
    info.channelCount = layout.GetChannelCount();
    for (int channel = 0; channel < layout.GetChannelCount(); ++channel) {
        info.channelDescs.push_back(GetChannelDesc(format, channel));
        info.channelOffsets.push_back(layout.GetChannelOffset(channel));
        info.channelBitDepths.push_back(layout.GetChannelBitDepth(channel));
        info.pixelPitches.push_back(GetPixelPitch(format, channel));
        info.linePitches.push_back(layout.GetLinePitch(channel));
    }
    info.bytesPerPixel = layout.GetBytesPerPixel();
    return info;
}

BufferPartInfo describePicture()
{
    BufferPartInfo info = describeFixedPart();
    info.pAddress = const_cast<uint8_t*>(kBufferPartPicture);
    info.size = static_cast<int64_t>(kBufferPartPictureSize);
    info.dataType = bpdtJPEG;
    info.pixelFormat = ibpfRaw;
    info.width = bufferPartPictureSize().width;
    info.height = bufferPartPictureSize().height;
    return info;
}

BufferPartInfo describeRamp()
{
    const CVirtualDeviceFunc::RampTable& ramp = CVirtualDeviceFunc::GetRampTable();
    BufferPartInfo info = describeFixedPart();
    info.pAddress = const_cast<uint8_t*>(ramp.data());
    info.size = static_cast<int64_t>(ramp.size());
    info.dataType = bpdt2DImage;
    info.pixelFormat = ibpfMono8;
    info.width = CVirtualDeviceFunc::kRampTableRowBytes;
    info.height = CVirtualDeviceFunc::kRampTableRows;
    info.channelCount = 1;
    info.channelDescs = {GetChannelDesc(ibpfMono8, 0)};
    info.channelOffsets = {0};
    info.channelBitDepths = {8};
    info.pixelPitches = {1};
    info.linePitches = {CVirtualDeviceFunc::kRampTableRowBytes};
    info.bytesPerPixel = 1;
    return info;
}

// Parts 2 and 3: through the simulated camera's head, which keeps copies; a head of another kind (the driver
// core's own, in tests of the device head) publishes the fixed data itself.
void publishFixedPart(CProcHead& request, uint32_t partIndex, BufferPartInfo info, int layoutSelector)
{
    if (auto* pHead = dynamic_cast<ProcHeadVirtualDevice*>(&request)) {
        const uint32_t flags = layoutSelector != 0 ? ProcHeadVirtualDevice::kDoNotCopyPartData : 0;
        pHead->SetBufferPartData(partIndex, info, flags);
        return;
    }
    request.SetBufferPartInfo(partIndex, info, info.groupID != 0);
}

} // namespace

void CVirtualDeviceFunc::FillBufferParts(CProcHead& head, int layoutSelector)
{
    auto* pData = dynamic_cast<CData*>(GetData(head.GetRequestNr()));
    if (pData == nullptr)
        return;
    const int32_t count = std::clamp(pData->m_bufferPartCount, 0, kMaxBufferPartCount);
    head.SetBufferPartCount(static_cast<uint32_t>(count));
    if (count == 0)
        return;
    const CImageLayout2D& layout = layoutSelector != 0 ? pData->m_secondLayout : pData->m_layout;
    head.SetBufferPartInfo(0, describeImage(layout, pData->m_paddingX), true);
    if (count >= 2)
        publishFixedPart(head, 1, describePicture(), layoutSelector);
    if (count >= 3)
        publishFixedPart(head, 2, describeRamp(), layoutSelector);
}

void CVirtualDeviceFunc::PublishUserData(CProcHead& head, const CData& data)
{
    // The driver core's own heads (tests of the device head) have no "UserData".
    if (auto* pHead = dynamic_cast<ProcHeadVirtualDevice*>(&head))
        pHead->SetUserData(data.m_userData);
}

} // namespace zv
