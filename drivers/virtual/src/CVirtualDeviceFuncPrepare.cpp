/*
 * Gets a request ready before its image is made: refreshes the request's copy of the camera
 * setting, works out the pixel format to deliver and describes the coming image in a layout.
 * Prepare works on m_layout, or on m_secondLayout when the request asks for the layout alone.
 * PrepareBuffer gives that second layout a buffer and passes the request down the chain, so it
 * relies on the format and size Prepare has put there.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include "base/Exceptions.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/CVirtualBuffer.h"
#include "driverframework/propertyTreeCalls.h"
#include "driverframework/requestTemplate.h"
#include "testModeFormats.h"
#include "virelo/effectiveTestMode.h"
#include "virelo/imageFiles.h"
#include "virelo/testPatterns.h"

#include <algorithm>

namespace zv {

using namespace treecalls;

namespace {

// "Mode" of a request control that asks for the buffer layout only.
constexpr int32_t kModeUpdateBufferLayout = 4;
// "CaptureBufferAlignment" in the driver's "Info" list.
constexpr uint32_t kInfoCaptureBufferAlignment = 6;
// Bytes behind the image that a described buffer layout reserves.
constexpr int32_t kLayoutAdditionalSize = 128;

// The format a request delivers in every test mode but the image directory: the one GenerateImage installs, Raw
// for the mono ramp of "PixelFormat" Raw.
TImageBufferPixelFormat deliveredFormatFor(int32_t testMode, int32_t bitDepth, bool isRaw)
{
    // Raw replaces Mono8 alone; any other format of the test mode is kept even with isRaw set.
    const TImageBufferPixelFormat format = GetTestModeFormat(testMode, bitDepth);
    return format == ibpfMono8 && isRaw ? ibpfRaw : format;
}

// Whether the layout of this mode and format carries the Bayer parity of the setting.
bool carriesSettingParity(int32_t testMode, TImageBufferPixelFormat format)
{
    switch (testMode) {
    case vtmMovingBayerDataRamp:
    case vtmBayerWhiteBalanceTestImage:
    case vtmImageDirectory:
    case vtmHorizontalBayer12Packed_V1Ramp:
    case vtmHorizontalBayer12Packed_V2Ramp:
        // The parity describes a mosaic of single-channel pixels, so an RGB file from the image
        // directory gets none although its mode is listed.
        return format == ibpfMono8 || IsSingleChannel16BitFormat(format);
    default:
        return false;
    }
}

uint32_t nonNegative(int32_t value)
{
    return static_cast<uint32_t>(std::max(value, 0));
}

} // namespace

void CVirtualDeviceFunc::ReadSetting(const CProcHead& head, CData& data) const
{
    const HOBJ hCamera = firstEntryOf(entryOf(head.GetSettingFirstEntry(), kCameraListIndex));
    const auto entry = [hCamera](uint32_t index) { return entryOf(hCamera, index); };
    const HOBJ hAoi = firstEntryOf(entry(ceAoi));
    const int32_t pixelFormat = readInt32(entry(cePixelFormat));
    data.m_bufferPartCount = readInt32(entry(ceBufferPartCount));
    data.m_offsetX = readInt32(entryOf(hAoi, aeX));
    data.m_offsetY = readInt32(entryOf(hAoi, aeY));
    data.m_width = readInt32(entryOf(hAoi, aeW));
    data.m_height = readInt32(entryOf(hAoi, aeH));
    data.m_aoiMode = readInt32(entry(ceAoiMode));
    data.m_gain_dB = readDouble(entry(ceGain_dB));
    data.m_bayerParity = readInt32(entry(ceBayerMosaicParity));
    // A format the table does not know keeps what the request produced before.
    if (const auto effective = GetEffectiveTestMode(pixelFormat, readInt32(entry(ceTestMode)),
                                                    readInt32(entry(ceChannelBitDepth)), data.m_bayerParity)) {
        // The effective mode and depth can differ from what the setting holds; Prepare works with
        // these values, not with the raw setting.
        data.m_testMode = effective->testMode;
        data.m_channelBitDepth = effective->channelBitDepth;
        data.m_isRaw = effective->isRaw;
    }
    const HOBJ hPadding = entry(cePaddingX);
    // A hidden padding property may still hold a number, which must not take effect, so it counts
    // as 0.
    data.m_paddingX = hasFlag(hPadding, cfInvisible) ? 0 : readInt32(hPadding);
    data.m_frameDelay_us = readInt32(entry(ceFrameDelay_us));
    data.m_requestTimeout_ms = readInt32(entry(ceImageRequestTimeout_ms));
    // The setting list's own handle: its ID with the index of no entry.
    data.m_imageDirectory = GetImageDirectoryPath(entryOf(head.GetSettingFirstEntry(), kIndexMask));
    data.m_barWidth = readInt32(entry(ceTestImageBarWidth));
    const HOBJ hUserData = entry(ceUserData);
    const uint32_t userDataCount = getParam(hUserData, pidValueCount).value.uintRep;
    // CData outlives a single read, so without this each configuration change would append to the
    // old strings.
    data.m_userData.clear();
    for (uint32_t i = 0; i < userDataCount; ++i) {
        data.m_userData.push_back(CComponentAccessor(hUserData).readString(static_cast<int>(i)));
    }
    data.m_imageType = readInt32(entry(ceImageType));
    data.m_tapsX = readInt32(entry(ceTapsXGeometry));
    data.m_tapsY = readInt32(entry(ceTapsYGeometry));
}

int CVirtualDeviceFunc::Prepare(CProcHead& head)
{
    CData& data = DataOf(head);
    // Without a change, the values read for an earlier request are still in CData and are used
    // again.
    if (head.IsConfigurationChanged()) {
        ReadSetting(head, data);
    }
    TImageBufferPixelFormat delivered = deliveredFormatFor(data.m_testMode, data.m_channelBitDepth, data.m_isRaw);
    if (data.m_testMode == vtmImageDirectory) {
        // The file is chosen here and not when it is loaded, because its bits per pixel decide the
        // format announced just below.
        delivered = ChooseImageFile(data);
    }
    head.SetDeliveredPixelFormat(delivered);
    head.SetTapGeometry(TapGeometry{data.m_tapsX, data.m_tapsY});
    const HOBJ hMode = head.GetRequestControlMode();
    // The handle is tested first so that readInt32 is not called with INVALID_ID; a request
    // without the control counts as a normal one.
    const bool isLayoutUpdate = hMode != INVALID_ID && readInt32(hMode) == kModeUpdateBufferLayout;
    // A layout query works on its own layout, which leaves m_layout and its attributes untouched.
    CImageLayout2D& layout = isLayoutUpdate ? data.m_secondLayout : data.m_layout;
    head.SetCurrentLayout(&layout);
    if (isLayoutUpdate) {
        FillBufferParts(head, 1);
    }
    layout.SetAttribute(ilaOffsetX, data.m_offsetX);
    layout.SetAttribute(ilaOffsetY, data.m_offsetY);
    if (carriesSettingParity(data.m_testMode, delivered) && data.m_bayerParity != kBayerParityUndefined) {
        layout.SetAttribute(ilaBayerMosaicParity, data.m_bayerParity);
    } else if (data.m_testMode == vtmLeakyPixelTestImageMono8Bayer ||
               data.m_testMode == vtmHotAndColdPixelTestImageBayer) {
        // carriesSettingParity is false for these two modes, so they get a fixed GR parity
        // whatever the setting says.
        layout.SetAttribute(ilaBayerMosaicParity, bmpGR);
    } else {
        // The layout is kept in CData, so a parity set under an earlier test mode would linger if
        // it were not removed.
        layout.RemoveAttribute(ilaBayerMosaicParity);
    }
    // With m_isRaw set the memory is laid out as Mono8, although the format announced above may be
    // Raw. Negative sizes become 0 first: cast directly, -1 would turn into 4294967295.
    layout.Allocate(data.m_isRaw ? ibpfMono8 : delivered, nonNegative(data.m_width), nonNegative(data.m_height));
    // The stages behind prepare for the format that arrives.
    head.GetProcessingParameters().currentPixelFormat = layout.GetPixelFormat();
    return 0;
}

int CVirtualDeviceFunc::PrepareBuffer(CProcHead& head)
{
    CData& data = DataOf(head);
    CImageLayout2D& layout = data.m_secondLayout;
    // The buffer is created on the first call and kept in the layout, so later calls go straight
    // to the install below.
    if (!layout.GetBuffer()) {
        const HOBJ hAlignment = entryOf(firstEntryOf(GetDriver()->GetInfoList()), kInfoCaptureBufferAlignment);
        layout.AttachBuffer(std::make_unique<CVirtualBuffer>(readInt32(hAlignment)));
        layout.GetBuffer()->SizeBuffer(layout.GetSizeWithFooter());
    }
    GetDriver()->InstallBuffer_Prologue(&layout, layout.GetPixelFormat(), static_cast<int32_t>(layout.GetWidth()),
                                        static_cast<int32_t>(layout.GetHeight()), false, 0, 0, kLayoutAdditionalSize,
                                        true, nullptr);
    ApplyHorizontalPadding(layout, data.m_paddingX);
    head.SetCurrentLayout(&layout);
    // The last stage of a chain has no successor, and the request then counts as handled with 0.
    return GetSuccessor() ? GetSuccessor()->PrepareBuffer(head) : 0;
}

} // namespace zv
