// The request readers: a finished request's image description, pixels, information and result.
#include "imageBufferRecords.h"
#include "requestExportFrame.h"

#include "base/textHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kGetBuffer = "DMR_GetImageRequestBuffer";
constexpr const char* kGetBufferData = "DMR_GetImageRequestBufferData";
constexpr const char* kGetChannelData = "DMR_GetImageRequestBufferChannelData";
constexpr const char* kGetImageData = "DMR_GetImageRequestBufferImageData";
constexpr const char* kSetImageData = "DMR_SetImageRequestBufferImageData";
constexpr const char* kGetInfo = "DMR_GetImageRequestInfo";
constexpr const char* kGetInfoEx = "DMR_GetImageRequestInfoEx";
constexpr const char* kGetResult = "DMR_GetImageRequestResult";
constexpr const char* kGetResultEx = "DMR_GetImageRequestResultEx";
constexpr const char* kGetParamS = "DMR_GetImageRequestParamS";
constexpr const char* kRequestSave = "DMR_ImageRequestSave";

// Bytes of the older RequestInfo that DMR_GetImageRequestInfo writes: frameID to gain_dB.
constexpr size_t kShortRequestInfoSize = 28;
static_assert(sizeof(RequestInfo) == 64 && sizeof(RequestResult) == 8, "the records' layout is public");

void invalidParameter(const std::string& text)
{
    throw zv::EDeviceManagerError(text, DMR_INVALID_PARAMETER);
}

void requireReservedZero(int reserved, int reserved2)
{
    if (reserved != 0)
        throw zv::EDeviceManagerError("'reserved' must be 0", DEV_INPUT_PARAM_INVALID);
    if (reserved2 != 0)
        throw zv::EDeviceManagerError("'reserved2' must be 0", DEV_INPUT_PARAM_INVALID);
}

// Formats whose lines hold no whole bytes per pixel or whose planes differ in size: a rectangle of them is no
// sequence of equal byte runs.
const char* unsupportedRectangleFormat(TImageBufferPixelFormat format)
{
    switch (format) {
    case ibpfMono12Packed_V1:
        return "ibpfMono12Packed_V1";
    case ibpfMono12Packed_V2:
        return "ibpfMono12Packed_V2";
    case ibpfYUV411_UYYVYY_Packed:
        return "ibpfYUV411_UYYVYY_Packed";
    case ibpfYUV422Planar:
        return "ibpfYUV422Planar";
    default:
        return nullptr;
    }
}

bool isStackedPlanes(TImageBufferPixelFormat format)
{
    return format == ibpfRGBx888Planar || format == ibpfRGB888Planar || format == ibpfYUV444Planar;
}

// Where the rows of a rectangle lie in a request's image: row r takes rowBytes bytes at rowOffset(r). Planar
// formats stack their planes, one byte per sample, so that y runs through plane after plane; every other format
// has b bytes per pixel in the lines of channel 0. Every row lies inside the image's iSize bytes.
class Rectangle
{
public:
    Rectangle(const ImageBuffer& image, int x, int y, int width, int height, const char* pFunction)
        : m_image(image), m_isPlanar(isStackedPlanes(image.pixelFormat)), m_y(y), m_rows(height)
    {
        if (const char* pName = unsupportedRectangleFormat(image.pixelFormat))
            invalidParameter(zv::sprintf("%s: rectangles of pixel format %s are not supported", pFunction, pName));
        const int64_t bytesPerSample = m_isPlanar ? 1 : image.iBytesPerPixel;
        const int64_t planes = m_isPlanar ? image.iChannelCount : 1;
        const int64_t imageHeight = planes * image.iHeight;
        if (x < 0 || y < 0 || width < 0 || height < 0 || image.iChannelCount < 1 || image.pChannels == nullptr ||
            bytesPerSample < 1 || x >= image.iWidth || y >= imageHeight ||
            static_cast<int64_t>(x) + width > image.iWidth || static_cast<int64_t>(y) + height > imageHeight)
            invalidParameter("At least one input parameter is invalid");
        m_rowBytes = static_cast<size_t>(bytesPerSample * width);
        m_columnOffset = bytesPerSample * x;
        for (int r = 0; r < height; ++r) {
            const int64_t offset = rowOffset(r);
            if (offset < 0 || offset + static_cast<int64_t>(m_rowBytes) > image.iSize)
                invalidParameter(zv::sprintf("%s: line %d of the rectangle lies outside the image's %d bytes",
                                             pFunction, y + r, image.iSize));
        }
    }

    size_t rowBytes() const { return m_rowBytes; }
    int rows() const { return m_rows; }
    size_t totalBytes() const { return m_rowBytes * static_cast<size_t>(m_rows); }
    // Calls copy(image offset, rectangle offset, bytes) for each run of rows that lie back to back in the image
    // (a whole frame without padding is one run).
    template <typename TCopy> void forEachRun(TCopy&& copy) const
    {
        int r = 0;
        while (r < m_rows) {
            const int64_t start = rowOffset(r);
            int end = r + 1;
            while (end < m_rows && rowOffset(end) == start + static_cast<int64_t>(m_rowBytes) * (end - r))
                ++end;
            copy(static_cast<size_t>(start), static_cast<size_t>(r) * m_rowBytes,
                 static_cast<size_t>(end - r) * m_rowBytes);
            r = end;
        }
    }
    int64_t rowOffset(int r) const
    {
        const int64_t line = static_cast<int64_t>(m_y) + r;
        if (!m_isPlanar)
            return line * m_image.pChannels[0].iLinePitch + m_columnOffset;
        const ChannelData& plane = m_image.pChannels[line / m_image.iHeight];
        return plane.iChannelOffset + (line % m_image.iHeight) * plane.iLinePitch + m_columnOffset;
    }

private:
    const ImageBuffer& m_image;
    bool m_isPlanar;
    int m_y;
    int m_rows;
    size_t m_rowBytes = 0;
    int64_t m_columnOffset = 0;
};

// The first min(size, record size) bytes of the record that refresh(request) gives, behind the checks of the Ex
// readers.
template <typename TRefresh>
int copyRecordPrefix(const char* exportName, int32_t hDrv, int requestNr, void* pRecord, const char* recordName,
                     size_t size, int reserved, int reserved2, TRefresh&& refresh)
{
    return zv::openDeviceFrame(exportName, [&]() -> int {
        requireReservedZero(reserved, reserved2);
        zv::requireNotNull(pRecord, recordName);
        return zv::runOnRequest(hDrv, requestNr, [&](zv::DMR_Request& request) -> int {
            const auto& record = refresh(request);
            std::memcpy(pRecord, &record, std::min(size, sizeof(record)));
            return 0;
        });
    });
}

} // namespace

extern "C" QUANDOR_API int DMR_GetImageRequestBuffer(int32_t hDrv, int requestNr, ImageBuffer** ppBuffer)
{
    return zv::openDeviceFrame(kGetBuffer, [&]() -> int {
        zv::requireNotNull(ppBuffer, "ppBuffer");
        return zv::runOnRequest(hDrv, requestNr, [&](zv::DMR_Request& request) -> int {
            const ImageBuffer& image = request.getImageBuffer();
            const int32_t channelCount = image.pChannels != nullptr ? std::max(image.iChannelCount, 0) : 0;
            ImageBuffer* pDst = *ppBuffer;
            ImageBuffer* pAllocated = nullptr;
            if (pDst == nullptr)
                pDst = pAllocated = zv::allocateDescriptor();
            if (pDst->iChannelCount != channelCount || (channelCount > 0 && pDst->pChannels == nullptr)) {
                try {
                    ChannelData* pChannels = zv::allocateChannels(channelCount, false);
                    zv::freeChannels(pDst->pChannels);
                    pDst->pChannels = pChannels;
                } catch (...) {
                    zv::releaseDescriptor(pAllocated);
                    throw;
                }
            }
            pDst->iChannelCount = channelCount;
            pDst->iBytesPerPixel = image.iBytesPerPixel;
            pDst->iHeight = image.iHeight;
            pDst->iWidth = image.iWidth;
            pDst->pixelFormat = image.pixelFormat;
            pDst->iSize = image.iSize;
            pDst->vpData = image.vpData;
            if (channelCount > 0)
                std::memcpy(pDst->pChannels, image.pChannels, static_cast<size_t>(channelCount) * sizeof(ChannelData));
            *ppBuffer = pDst;
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_GetImageRequestBufferData(int32_t hDrv, int requestNr, int* pBytesPerPixel,
                                                         int* pChannelCount, int* pHeight, int* pWidth, int* pSize,
                                                         int* pPixelFormat, void** ppData)
{
    return zv::openDeviceFrame(kGetBufferData, [&]() -> int {
        return zv::runOnRequest(hDrv, requestNr, [&](zv::DMR_Request& request) -> int {
            const ImageBuffer& image = request.getImageBuffer();
            if (pBytesPerPixel != nullptr)
                *pBytesPerPixel = image.iBytesPerPixel;
            if (pChannelCount != nullptr)
                *pChannelCount = image.iChannelCount;
            if (pHeight != nullptr)
                *pHeight = image.iHeight;
            if (pWidth != nullptr)
                *pWidth = image.iWidth;
            if (pSize != nullptr)
                *pSize = image.iSize;
            if (pPixelFormat != nullptr)
                *pPixelFormat = image.pixelFormat;
            if (ppData != nullptr)
                *ppData = image.vpData;
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_GetImageRequestBufferChannelData(int32_t hDrv, int requestNr, int channelNr,
                                                                int* pChannelOffset, int* pLinePitch, int* pPixelPitch,
                                                                char* pChannelDesc, size_t channelDescSize)
{
    return zv::openDeviceFrame(kGetChannelData, [&]() -> int {
        if (pChannelDesc != nullptr && channelDescSize == 0)
            invalidParameter("Invalid value for 'channelDescSize'(0): 'pChannelDesc' needs room for its end");
        return zv::runOnRequest(hDrv, requestNr, [&](zv::DMR_Request& request) -> int {
            const ImageBuffer& image = request.getImageBuffer();
            if (channelNr < 0 || channelNr >= image.iChannelCount || image.pChannels == nullptr)
                invalidParameter(zv::sprintf("Channel number %d is invalid. There are only %d channels allocated "
                                             "in the current buffer",
                                             channelNr, image.iChannelCount));
            const ChannelData& channel = image.pChannels[channelNr];
            if (pChannelOffset != nullptr)
                *pChannelOffset = channel.iChannelOffset;
            if (pLinePitch != nullptr)
                *pLinePitch = channel.iLinePitch;
            if (pPixelPitch != nullptr)
                *pPixelPitch = channel.iPixelPitch;
            if (pChannelDesc != nullptr) {
                const size_t length = strnlen(channel.szChannelDesc, zv::kChannelDescWrittenBytes);
                const size_t copied = std::min(length, channelDescSize - 1);
                std::memcpy(pChannelDesc, channel.szChannelDesc, copied);
                pChannelDesc[copied] = '\0';
            }
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_GetImageRequestBufferImageData(int32_t hDrv, int requestNr, int x, int y, int width,
                                                              int height, void* pBuf, size_t bufSize)
{
    return zv::openDeviceFrame(kGetImageData, [&]() -> int {
        return zv::runOnRequest(hDrv, requestNr, [&](zv::DMR_Request& request) -> int {
            const ImageBuffer& image = request.getImageBuffer();
            if (image.vpData == nullptr)
                return 0;
            const Rectangle rectangle(image, x, y, width, height, kGetImageData);
            if (pBuf == nullptr)
                invalidParameter("At least one input parameter is invalid");
            if (bufSize < rectangle.totalBytes())
                throw zv::EDeviceManagerError(zv::sprintf("'bufSize' is too small. Need at least %zd bytes, got %zd",
                                                          rectangle.totalBytes(), bufSize),
                                              DMR_INPUT_BUFFER_TOO_SMALL);
            const auto* pSource = static_cast<const uint8_t*>(image.vpData);
            auto* pDestination = static_cast<uint8_t*>(pBuf);
            rectangle.forEachRun([&](size_t imageOffset, size_t rectangleOffset, size_t bytes) {
                std::memcpy(pDestination + rectangleOffset, pSource + imageOffset, bytes);
            });
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_SetImageRequestBufferImageData(int32_t hDrv, int requestNr, int x, int y, int width,
                                                              int height, const void* pData)
{
    return zv::openDeviceFrame(kSetImageData, [&]() -> int {
        zv::requireNotNull(pData, "pData");
        return zv::runOnRequest(hDrv, requestNr, [&](zv::DMR_Request& request) -> int {
            const ImageBuffer& image = request.getImageBuffer();
            if (image.vpData == nullptr)
                return 0;
            const Rectangle rectangle(image, x, y, width, height, kSetImageData);
            const auto* pSource = static_cast<const uint8_t*>(pData);
            auto* pDestination = static_cast<uint8_t*>(image.vpData);
            rectangle.forEachRun([&](size_t imageOffset, size_t rectangleOffset, size_t bytes) {
                std::memcpy(pDestination + imageOffset, pSource + rectangleOffset, bytes);
            });
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_GetImageRequestInfo(int32_t hDrv, int requestNr, RequestInfo* pInfo)
{
    return zv::openDeviceFrame(kGetInfo, [&]() -> int {
        zv::requireNotNull(pInfo, "pInfo");
        return zv::runOnRequest(hDrv, requestNr, [&](zv::DMR_Request& request) -> int {
            std::memcpy(pInfo, &request.getRequestInfo(), kShortRequestInfoSize);
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_GetImageRequestInfoEx(int32_t hDrv, int requestNr, void* pInfo, size_t infoSize,
                                                     int reserved, int reserved2)
{
    return copyRecordPrefix(kGetInfoEx, hDrv, requestNr, pInfo, "pInfo", infoSize, reserved, reserved2,
                            [](zv::DMR_Request& request) -> const RequestInfo& { return request.getRequestInfo(); });
}

extern "C" QUANDOR_API int DMR_GetImageRequestResultEx(int32_t hDrv, int requestNr, void* pResult, size_t resultSize,
                                                       int reserved, int reserved2)
{
    return copyRecordPrefix(
        kGetResultEx, hDrv, requestNr, pResult, "pResult", resultSize, reserved, reserved2,
        [](zv::DMR_Request& request) -> const RequestResult& { return request.getRequestResult(); });
}

extern "C" QUANDOR_API int DMR_GetImageRequestResult(int32_t hDrv, int requestNr, RequestResult* pResult)
{
    return zv::dmrFrame(kGetResult, [&]() -> int {
        return DMR_GetImageRequestResultEx(hDrv, requestNr, pResult, sizeof(RequestResult), 0, 0);
    });
}

extern "C" QUANDOR_API int DMR_GetImageRequestParamS(int32_t hDrv, int requestNr, TImageRequestParam param, char* pBuf,
                                                     size_t bufSize)
{
    return zv::openDeviceFrame(kGetParamS, [&]() -> int {
        zv::requireNotNull(pBuf, "pBuf");
        return zv::runOnRequest(
            hDrv, requestNr, [&](zv::DMR_Request& request) -> int { return request.getParamS(param, pBuf, bufSize); });
    });
}

extern "C" QUANDOR_API int DMR_ImageRequestSave(int32_t hDrv, int requestNr, const char* pFileName,
                                                TImageFileFormat format)
{
    return zv::dmrFrame(kRequestSave, [&]() -> int {
        ImageBuffer* pBuffer = nullptr;
        const int result = DMR_GetImageRequestBuffer(hDrv, requestNr, &pBuffer);
        if (result != 0)
            return result;
        const int saved = DMR_SaveImageBuffer(pBuffer, pFileName, format);
        DMR_ReleaseImageRequestBufferDesc(&pBuffer);
        return saved;
    });
}
