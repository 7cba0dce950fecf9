// The video stream functions: H.264/H.265 in MP4 or MPEG-2 files written from image buffers and requests.
#include "VideoStreamRegistry.h"
#include "imageBufferLayout.h"
#include "requestExportFrame.h"

namespace {

constexpr const char* kInitStreamApi = "DMR_InitVideoStreamAPI";
constexpr const char* kOpenStream = "DMR_OpenVideoStream";
constexpr const char* kCloseStream = "DMR_CloseVideoStream";
constexpr const char* kSaveToStream = "DMR_SaveImageBufferToVideoStream";
constexpr const char* kPause = "DMR_PauseVideoStream";
constexpr const char* kResume = "DMR_ResumeVideoStream";
constexpr const char* kIsPaused = "DMR_IsVideoStreamPaused";
constexpr const char* kSaveRequest = "DMR_ImageRequestSaveToVideoStream";
constexpr uint32_t kMaxQuality_pc = 100;

[[noreturn]] void inputInvalid(const std::string& text)
{
    throw zv::EDeviceManagerError(text, DEV_INPUT_PARAM_INVALID);
}

} // namespace

extern "C" QUANDOR_API int DMR_InitVideoStreamAPI(void* pReserved, size_t reserved)
{
    return zv::dmrFrame(kInitStreamApi, [&]() -> int {
        if (pReserved != nullptr)
            inputInvalid("'pReserved' must be 0");
        if (reserved != 0)
            inputInvalid("'reserved' must be 0");
        if (zv::VideoStreamRegistry::hasLoadFailed())
            return zv::setDeviceManagerLastError(DMR_FEATURE_NOT_AVAILABLE,
                                                 "The video stream API could not be loaded/located.");
        zv::VideoStreamRegistry::instance();
        return 0;
    });
}

extern "C" QUANDOR_API int DMR_OpenVideoStream(const char* pFileName, uint32_t width, uint32_t height,
                                               TVideoCodec codec, uint32_t quality_pc, uint32_t bitrate,
                                               HDMR_VIDEO_STREAM* pHVideoStream)
{
    return zv::dmrFrame(kOpenStream, [&]() -> int {
        zv::requireNotNull(pFileName, "pFileName");
        zv::requireNotNull(pHVideoStream, "pHVideoStream");
        if (quality_pc > kMaxQuality_pc)
            throw zv::EDeviceManagerError("Invalid value for 'quality_pc'. Must be in the range of 0 to 100.",
                                          DMR_INVALID_PARAMETER);
        zv::IVideoStream* pStream =
            zv::VideoStreamRegistry::instance().openStream(pFileName, width, height, codec, quality_pc, bitrate);
        *pHVideoStream = pStream;
        return 0;
    });
}

extern "C" QUANDOR_API int DMR_CloseVideoStream(HDMR_VIDEO_STREAM hVideoStream)
{
    return zv::dmrFrame(kCloseStream, [&]() -> int {
        zv::requireNotNull(hVideoStream, "hVideoStream");
        zv::VideoStreamRegistry::instance().closeStream(hVideoStream);
        return 0;
    });
}

extern "C" QUANDOR_API int DMR_SaveImageBufferToVideoStream(HDMR_VIDEO_STREAM hVideoStream, const ImageBuffer* pBuffer,
                                                            int64_t timestamp_us)
{
    return zv::dmrFrame(kSaveToStream, [&]() -> int {
        zv::requireNotNull(hVideoStream, "hVideoStream");
        zv::requireNotNull(pBuffer, "pBuffer");
        zv::requireNotNull(pBuffer->vpData, "pBuffer->vpData");
        zv::requirePositiveImageSize(*pBuffer);
        return zv::VideoStreamRegistry::instance().storeImage(hVideoStream, *pBuffer, timestamp_us);
    });
}

extern "C" QUANDOR_API int DMR_PauseVideoStream(HDMR_VIDEO_STREAM hVideoStream)
{
    return zv::dmrFrame(kPause, [&]() -> int {
        zv::requireNotNull(hVideoStream, "hVideoStream");
        return zv::VideoStreamRegistry::instance().pauseStream(hVideoStream);
    });
}

extern "C" QUANDOR_API int DMR_ResumeVideoStream(HDMR_VIDEO_STREAM hVideoStream)
{
    return zv::dmrFrame(kResume, [&]() -> int {
        zv::requireNotNull(hVideoStream, "hVideoStream");
        return zv::VideoStreamRegistry::instance().resumeStream(hVideoStream);
    });
}

extern "C" QUANDOR_API int DMR_IsVideoStreamPaused(HDMR_VIDEO_STREAM hVideoStream)
{
    return zv::dmrFrame(kIsPaused, [&]() -> int {
        zv::requireNotNull(hVideoStream, "hVideoStream");
        return zv::VideoStreamRegistry::instance().isStreamPaused(hVideoStream) ? DMR_NO_ERROR : DMR_NOT_INITIALIZED;
    });
}

extern "C" QUANDOR_API int DMR_ImageRequestSaveToVideoStream(int32_t hDrv, int requestNr,
                                                             HDMR_VIDEO_STREAM hVideoStream)
{
    return zv::openDeviceFrame(kSaveRequest, [&]() -> int {
        return zv::runOnRequest(hDrv, requestNr, [&](zv::DMR_Request& request) -> int {
            const ImageBuffer& image = request.getImageBuffer();
            return DMR_SaveImageBufferToVideoStream(hVideoStream, &image, request.readTimeStamp());
        });
    });
}
