#pragma once

// Classes that may still change.

#include "Vexlor_CPP/riruvur/requests.h"

#include <string>

namespace Vexlor {
namespace acquire {
namespace labs {

// A video file for the images of a request's size, written through the device manager's video stream functions
// (DMR_SaveImageBufferToVideoStream, DMR_ImageRequestSaveToVideoStream with getHandle()). The destructor finishes
// and closes the file.
class VideoStream
{
public:
    VideoStream(const std::string& fileName, const Request* pRequest, TVideoCodec codec, unsigned int quality_pc,
                unsigned int bitrate)
        : m_fileName(fileName), m_codec(codec)
    {
        const int width = pRequest->width.read();
        const int height = pRequest->height.read();
        if (width < 0 || height < 0)
            detail::raiseInvalidInput("create", __LINE__,
                                      "Invalid image size " + std::to_string(width) + " x " + std::to_string(height));
        const int result =
            DMR_OpenVideoStream(fileName.c_str(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), codec,
                                quality_pc, bitrate, &m_hVideoStream);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("create", __LINE__, result, -1);
    }
    ~VideoStream()
    {
        if (m_hVideoStream != nullptr)
            DMR_CloseVideoStream(m_hVideoStream);
    }
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    HDMR_VIDEO_STREAM getHandle() const { return m_hVideoStream; }
    const std::string& getFileName() const { return m_fileName; }
    TVideoCodec getCodec() const { return m_codec; }

private:
    HDMR_VIDEO_STREAM m_hVideoStream = nullptr;
    std::string m_fileName;
    TVideoCodec m_codec;
};

} // namespace labs
} // namespace acquire
} // namespace Vexlor
