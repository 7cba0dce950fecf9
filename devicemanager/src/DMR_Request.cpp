#include "DMR_Request.h"

#include "base/Exceptions.h"
#include "base/propertyTreeErrors.h"
#include "base/propertyTreeValues.h"
#include "base/textHelpers.h"
#include "deviceManagerExceptions.h"
#include "imageBufferRecords.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "propertyTreeAccess.h"

#include <algorithm>
#include <climits>

namespace zv {

namespace {

// Search depths of zvPropListFindComp: the list itself, and one level of lists below it.
constexpr int kListItself = 0;
constexpr int kOneLevelBelow = 1;
constexpr int32_t kTreeBufferTooSmall = -2031;
// The value type of 64-bit integers in a ZvValBufferView.
constexpr int32_t kTypeInt64 = 5;

uint32_t changeCounterOf(HOBJ hObj)
{
    ParamRecord out{};
    throwIfFailed(hObj, zvCompGetParam(hObj, pidChangeCounter, nullptr, 0, &out, 1, kFullAccess));
    return out.value.uintRep;
}

// The entry named name among the entries of the list behind hListEntry; throws when there is none.
HOBJ entryOf(HOBJ hListEntry, const char* name)
{
    return entryByName(firstChild(hListEntry), name);
}

// An optional component below the list behind hListEntry: INVALID_ID when it is missing.
HOBJ optionalBelow(HOBJ hListEntry, const char* name, int maxDepth)
{
    return findBelow(hListEntry, name, maxDepth);
}

// Value 0 of hProp as type (a ZvValBufferView type); the tree's code.
int readSlot(HOBJ hProp, int32_t type, ZvValSlot& slot)
{
    ZvValBufferView view{type, 1, &slot};
    return zvPropGetVal(hProp, &view, 0, kFullAccess);
}

bool isUsable(HOBJ hProp)
{
    return hProp != INVALID_ID && componentExists(hProp);
}

bool is64BitInteger(HOBJ hProp)
{
    return componentType(hProp) == ctPropInt64;
}

} // namespace

DMR_Request::DMR_Request(HOBJ hRequestList)
{
    m_info.frameID = -1;
    m_info.frameNr = -1;
    m_info.exposeStart_us = -1;
    m_info.exposeTime_us = -1;
    m_info.transferDelay_us = -1;
    m_info.gain_dB = -1.0;
    m_info.timeStamp_us = -1;
    m_info.imageAverage = -1.0;
    m_info.videoChannel = -1;
    m_info.cameraOutputUsed = -1;
    m_info.lineCounter = -1;
    m_info.missingData_pc = 0.0;
    if (hRequestList == INVALID_ID)
        return;
    m_hImage = entryOf(hRequestList, "Image");
    m_hPixelFormat = entryOf(m_hImage, "PixelFormat");
    m_hData = entryOf(m_hImage, "Data");
    m_hSize = entryOf(m_hImage, "Size");
    m_hChannelCount = entryOf(m_hImage, "ChannelCount");
    m_hBytesPerPixel = entryOf(m_hImage, "BytesPerPixel");
    m_hWidth = entryOf(m_hImage, "Width");
    m_hHeight = entryOf(m_hImage, "Height");
    m_hBayerMosaicParity = optionalBelow(m_hImage, "BayerMosaicParity", kOneLevelBelow);
    m_hPixelPitch = entryOf(m_hImage, "PixelPitch");
    m_hLinePitch = entryOf(m_hImage, "LinePitch");
    m_hChannelDesc = entryOf(m_hImage, "ChannelDesc");
    m_hChannelOffset = entryOf(m_hImage, "ChannelOffset");

    m_hInfo = entryOf(hRequestList, "Info");
    m_hExposeStart = entryOf(m_hInfo, "ExposeStart_us");
    m_hExposeTime = entryOf(m_hInfo, "ExposeTime_us");
    m_hFrameID = entryOf(m_hInfo, "FrameID");
    m_hFrameNr = entryOf(m_hInfo, "FrameNr");
    m_hGain = entryOf(m_hInfo, "Gain_dB");
    m_hTransferDelay = optionalBelow(m_hInfo, "TransferDelay_us", kListItself);
    m_hTimeStamp = optionalBelow(m_hInfo, "TimeStamp_us", kListItself);
    m_hImageAverage = optionalBelow(m_hInfo, "ImageAverage", kListItself);
    m_hVideoChannel = optionalBelow(m_hInfo, "VideoChannel", kListItself);
    m_hCameraOutputUsed = optionalBelow(m_hInfo, "CameraOutputUsed", kListItself);
    m_hLineCounter = optionalBelow(m_hInfo, "LineCounter", kListItself);
    m_hMissingData = optionalBelow(m_hInfo, "MissingData_pc", kListItself);
    // A property keeps its type for its life.
    m_isFrameID64Bit = is64BitInteger(m_hFrameID);
    m_isFrameNr64Bit = is64BitInteger(m_hFrameNr);
    m_isTimeStamp64Bit = m_hTimeStamp != INVALID_ID && is64BitInteger(m_hTimeStamp);

    m_hRequest = hRequestList;
    m_hState = entryOf(hRequestList, "State");
    m_hResult = entryOf(hRequestList, "Result");
    m_requestName = componentName(hRequestList);
}

DMR_Request::~DMR_Request()
{
    freeChannels(m_imageBuffer.pChannels);
}

ZvValSlot DMR_Request::readValue(HOBJ hProp, int32_t type)
{
    ++m_valueReadCount;
    ZvValSlot slot{};
    throwIfFailed(hProp, readSlot(hProp, type, slot));
    return slot;
}

int32_t DMR_Request::readLow32(HOBJ hProp, bool is64Bit)
{
    return is64Bit ? static_cast<int32_t>(static_cast<uint32_t>(readValue(hProp, kTypeInt64).int64Val))
                   : readInt32(hProp);
}

void DMR_Request::readIntArray(HOBJ hProp, std::vector<int32_t>& values)
{
    ++m_valueReadCount;
    ReadIntPropertyArray(hProp, values, 0, -1);
}

const ImageBuffer& DMR_Request::getImageBuffer()
{
    if (m_hImage == INVALID_ID)
        return m_imageBuffer;
    const uint32_t counter = changeCounterOf(m_hImage);
    if (counter == m_imageChangeCounter)
        return m_imageBuffer;
    ImageBuffer& buffer = m_imageBuffer;
    buffer.iBytesPerPixel = readInt32(m_hBytesPerPixel);
    const int32_t channelCount = readInt32(m_hChannelCount);
    if (channelCount != m_allocatedChannelCount) {
        freeChannels(buffer.pChannels);
        buffer.pChannels = nullptr;
        m_allocatedChannelCount = 0;
        buffer.iChannelCount = 0;
        buffer.pChannels = allocateChannels(channelCount, false);
        m_allocatedChannelCount = channelCount;
    }
    buffer.iChannelCount = channelCount;
    buffer.iHeight = readInt32(m_hHeight);
    buffer.vpData = readPointer(m_hData);
    buffer.pixelFormat = static_cast<TImageBufferPixelFormat>(readInt32(m_hPixelFormat));
    buffer.iSize = readInt32(m_hSize);
    buffer.iWidth = readInt32(m_hWidth);
    readIntArray(m_hPixelPitch, m_pixelPitches);
    readIntArray(m_hLinePitch, m_linePitches);
    readIntArray(m_hChannelOffset, m_channelOffsets);
    // A driver array shorter than the channel count leaves the missing values 0 and "".
    const auto valueAt = [](const std::vector<int32_t>& values, int32_t j) {
        return static_cast<size_t>(j) < values.size() ? values[static_cast<size_t>(j)] : 0;
    };
    ParamRecord descCount{};
    throwIfFailed(m_hChannelDesc, zvCompGetParam(m_hChannelDesc, pidValueCount, nullptr, 0, &descCount, 1, kFullAccess));
    for (int32_t j = 0; j < channelCount; ++j) {
        ChannelData& channel = buffer.pChannels[j];
        if (static_cast<uint32_t>(j) < descCount.value.uintRep) {
            ++m_valueReadCount;
            writeChannelDesc(channel, readPropertyText(m_hChannelDesc, j).c_str());
        } else {
            writeChannelDesc(channel, "");
        }
        channel.iChannelOffset = valueAt(m_channelOffsets, j);
        channel.iLinePitch = valueAt(m_linePitches, j);
        channel.iPixelPitch = valueAt(m_pixelPitches, j);
    }
    m_imageChangeCounter = counter;
    return buffer;
}

const RequestInfo& DMR_Request::getRequestInfo()
{
    if (m_hInfo == INVALID_ID)
        return m_info;
    const uint32_t counter = changeCounterOf(m_hInfo);
    if (counter == m_infoChangeCounter)
        return m_info;
    m_info.exposeStart_us = readInt32(m_hExposeStart);
    m_info.exposeTime_us = readInt32(m_hExposeTime);
    m_info.frameID = readLow32(m_hFrameID, m_isFrameID64Bit);
    m_info.frameNr = readLow32(m_hFrameNr, m_isFrameNr64Bit);
    m_info.gain_dB = readDouble(m_hGain);
    if (isUsable(m_hTransferDelay))
        m_info.transferDelay_us = readInt32(m_hTransferDelay);
    if (isUsable(m_hTimeStamp))
        m_info.timeStamp_us = readLow32(m_hTimeStamp, m_isTimeStamp64Bit);
    if (isUsable(m_hImageAverage))
        m_info.imageAverage = readDouble(m_hImageAverage);
    if (isUsable(m_hVideoChannel))
        m_info.videoChannel = readInt32(m_hVideoChannel);
    if (isUsable(m_hCameraOutputUsed))
        m_info.cameraOutputUsed = readInt32(m_hCameraOutputUsed);
    if (isUsable(m_hLineCounter))
        m_info.lineCounter = readInt32(m_hLineCounter);
    if (isUsable(m_hMissingData))
        m_info.missingData_pc = readDouble(m_hMissingData);
    m_infoChangeCounter = counter;
    return m_info;
}

const RequestResult& DMR_Request::getRequestResult()
{
    if (m_hRequest == INVALID_ID)
        return m_result;
    const uint32_t counter = changeCounterOf(m_hRequest);
    if (counter == m_resultChangeCounter)
        return m_result;
    m_result.result = readInt32(m_hResult);
    m_result.state = readInt32(m_hState);
    m_resultChangeCounter = counter;
    return m_result;
}

int DMR_Request::getParamS(int param, char* pBuf, size_t bufSize) const
{
    HOBJ hProp = INVALID_ID;
    switch (param) {
    case irpPixelFormat:
        hProp = m_hPixelFormat;
        break;
    case irpResult:
        hProp = m_hResult;
        break;
    case irpState:
        hProp = m_hState;
        break;
    case irpCameraOutputUsed:
        hProp = m_hCameraOutputUsed;
        break;
    default:
        throw EDeviceManagerError(sprintf("Invalid or unsupported 'TImageRequestParam' value: %d", param),
                                  DMR_INVALID_PARAMETER);
    }
    const int code = zvPropGetValAsString(hProp, nullptr, pBuf, bufSize, 0, kFullAccess);
    if (code == 0)
        return 0;
    int32_t ignored = 0;
    const std::string text = getPropertyTreeLastErrorText(&ignored);
    const int result = code == kTreeBufferTooSmall ? DMR_INPUT_BUFFER_TOO_SMALL : DMR_INTERNAL_ERROR;
    kelvaneSetLastError(result, text.c_str());
    return result;
}

int64_t DMR_Request::readTimeStamp() const
{
    if (!isUsable(m_hTimeStamp))
        return INT64_MIN;
    ZvValSlot slot{};
    if (readSlot(m_hTimeStamp, m_isTimeStamp64Bit ? kTypeInt64 : prtInt, slot) != 0)
        return INT64_MIN;
    return m_isTimeStamp64Bit ? slot.int64Val : static_cast<int64_t>(slot.intVal);
}

int32_t DMR_Request::readVexlorBufferParameters() const
{
    if (!isUsable(m_hBayerMosaicParity))
        return -1;
    ZvValSlot slot{};
    if (readSlot(m_hBayerMosaicParity, prtInt, slot) != 0)
        return -1;
    return slot.intVal;
}

} // namespace zv
