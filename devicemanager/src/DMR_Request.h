#pragma once

#include "proptree/kelvaneTypes.h"
#include "quandor/quandor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// The device manager's view of one request of an open device: the handles of the request list's properties,
// bound once, and the public records read from them, refreshed only when the change counter of their list moved.
// Not locked: the exports use it under the open device's request lock. Property-tree failures throw the tree's
// exception for the failing handle.
class DMR_Request
{
public:
    // hRequestList: the request's entry in "Requests". INVALID_ID leaves every handle INVALID_ID (an object that
    // never counts as current).
    explicit DMR_Request(HOBJ hRequestList);
    ~DMR_Request();
    DMR_Request(const DMR_Request&) = delete;
    DMR_Request& operator=(const DMR_Request&) = delete;

    // The cached records after a refresh. The image's vpData points into the driver's buffer; its channel array
    // belongs to this object.
    const ImageBuffer& getImageBuffer();
    const RequestInfo& getRequestInfo();
    const RequestResult& getRequestResult();
    // Value 0 of the property selected by param (TImageRequestParam) as text into pBuf of bufSize bytes. -2108
    // for another param; -2123 when the text does not fit, -2122 for other refusals of the tree, each with the
    // tree's text.
    int getParamS(int param, char* pBuf, size_t bufSize) const;
    // "TimeStamp_us", or INT64_MIN when the request has none.
    int64_t readTimeStamp() const;
    // "BayerMosaicParity", or -1 when the image has none.
    int32_t readVexlorBufferParameters() const;

    // What ActiveDeviceData compares with the driver's tree.
    const std::string& requestName() const { return m_requestName; }
    HOBJ resultHandle() const { return m_hResult; }
    HOBJ imageWidthHandle() const { return m_hWidth; }

    // Test seam: property values the refreshes have read so far.
    uint64_t valueReadCount() const { return m_valueReadCount; }

private:
    int32_t readInt32(HOBJ hProp);
    int64_t readInt64(HOBJ hProp);
    double readDouble(HOBJ hProp);
    void* readPointer(HOBJ hProp);
    // A 32- or 64-bit integer property, by its type, as its low 32 bits.
    int32_t readLow32(HOBJ hProp, bool is64Bit);
    void readIntArray(HOBJ hProp, std::vector<int32_t>& values);

    // Image part.
    HOBJ m_hImage = INVALID_ID;
    HOBJ m_hPixelFormat = INVALID_ID;
    HOBJ m_hData = INVALID_ID;
    HOBJ m_hSize = INVALID_ID;
    HOBJ m_hChannelCount = INVALID_ID;
    HOBJ m_hBytesPerPixel = INVALID_ID;
    HOBJ m_hWidth = INVALID_ID;
    HOBJ m_hHeight = INVALID_ID;
    HOBJ m_hBayerMosaicParity = INVALID_ID;
    HOBJ m_hPixelPitch = INVALID_ID;
    HOBJ m_hLinePitch = INVALID_ID;
    HOBJ m_hChannelDesc = INVALID_ID;
    HOBJ m_hChannelOffset = INVALID_ID;
    ImageBuffer m_imageBuffer{};
    // Records allocated behind m_imageBuffer.pChannels.
    int32_t m_allocatedChannelCount = 0;
    uint32_t m_imageChangeCounter = 0;
    // Scratch of the array reads, kept for their capacity.
    std::vector<int32_t> m_pixelPitches;
    std::vector<int32_t> m_linePitches;
    std::vector<int32_t> m_channelOffsets;

    // Info part.
    HOBJ m_hInfo = INVALID_ID;
    HOBJ m_hExposeStart = INVALID_ID;
    HOBJ m_hExposeTime = INVALID_ID;
    HOBJ m_hFrameID = INVALID_ID;
    HOBJ m_hFrameNr = INVALID_ID;
    HOBJ m_hGain = INVALID_ID;
    HOBJ m_hTransferDelay = INVALID_ID;
    HOBJ m_hTimeStamp = INVALID_ID;
    HOBJ m_hImageAverage = INVALID_ID;
    HOBJ m_hVideoChannel = INVALID_ID;
    HOBJ m_hCameraOutputUsed = INVALID_ID;
    HOBJ m_hLineCounter = INVALID_ID;
    HOBJ m_hMissingData = INVALID_ID;
    bool m_isFrameID64Bit = false;
    bool m_isFrameNr64Bit = false;
    bool m_isTimeStamp64Bit = false;
    RequestInfo m_info{};
    uint32_t m_infoChangeCounter = 0;

    // Result part.
    HOBJ m_hRequest = INVALID_ID;
    HOBJ m_hState = INVALID_ID;
    HOBJ m_hResult = INVALID_ID;
    RequestResult m_result{};
    uint32_t m_resultChangeCounter = 0;

    std::string m_requestName;
    uint64_t m_valueReadCount = 0;
};

} // namespace zv
