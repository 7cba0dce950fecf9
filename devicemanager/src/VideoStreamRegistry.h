#pragma once

#include "FFmpegStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace zv {

// The open video streams of the process. Handles are the streams' addresses; a handle that is not registered is
// refused with EInvalidInputParameter (-2029), so a closed or made-up handle is never dereferenced.
class VideoStreamRegistry
{
public:
    // Loads FFmpeg (ffmpeg::LibraryAdapter::init, throwing its load errors).
    VideoStreamRegistry();
    // Destroys every stream still open, finishing its file.
    ~VideoStreamRegistry();
    VideoStreamRegistry(const VideoStreamRegistry&) = delete;
    VideoStreamRegistry& operator=(const VideoStreamRegistry&) = delete;

    // The process-wide registry, created on first use under the creation lock; a failed creation throws and the next
    // call tries again. The reference stays valid until destroy.
    static VideoStreamRegistry& instance();
    // Whether the last creation failed to load FFmpeg (the adapter's failed state).
    static bool hasLoadFailed();
    // Destroys the registry and the FFmpeg adapter; the next instance() starts anew. No other video call may run.
    static void destroy();

    // The stream is built outside the lock and registered under it.
    IVideoStream* openStream(const std::string& fileName, uint32_t width, uint32_t height, TVideoCodec codec,
                             uint32_t quality_pc, uint32_t bitrate);
    void closeStream(const void* hVideoStream);
    int pauseStream(const void* hVideoStream);
    int resumeStream(const void* hVideoStream);
    bool isStreamPaused(const void* hVideoStream);
    int storeImage(const void* hVideoStream, const ImageBuffer& buffer, int64_t timestamp_us);

private:
    // Under m_mutex.
    FFmpegStream& findStream(const void* hVideoStream);

    // Guards m_streams and every call into a stream.
    std::mutex m_mutex;
    std::map<const void*, std::unique_ptr<FFmpegStream>> m_streams;
};

} // namespace zv
