#include "VideoStreamRegistry.h"

#include "quandorLibrary.h"

#include "base/Exceptions.h"
#include "base/NoDestructor.h"
#include "base/textHelpers.h"
#include "mediaAdapters/ffmpeg/LibraryAdapter.h"

namespace zv {

namespace {

// Guards g_pRegistry and the FFmpeg adapter's state: its creation, failure and destruction.
std::mutex g_creationMutex;
// Ended by destroy, from the device manager's close; never by the runtime at exit.
NoDestructor<std::unique_ptr<VideoStreamRegistry>> g_pRegistry;

} // namespace

VideoStreamRegistry::VideoStreamRegistry()
{
    ffmpeg::LibraryAdapter::instance()->init(&quandorLog());
}

VideoStreamRegistry::~VideoStreamRegistry()
{
    std::scoped_lock lock(m_mutex);
    m_streams.clear();
}

VideoStreamRegistry& VideoStreamRegistry::instance()
{
    std::scoped_lock lock(g_creationMutex);
    if (!*g_pRegistry)
        *g_pRegistry = std::make_unique<VideoStreamRegistry>();
    return **g_pRegistry;
}

bool VideoStreamRegistry::hasLoadFailed()
{
    std::scoped_lock lock(g_creationMutex);
    return ffmpeg::LibraryAdapter::instance()->hasFailed();
}

void VideoStreamRegistry::destroy()
{
    std::scoped_lock lock(g_creationMutex);
    g_pRegistry->reset();
    ffmpeg::LibraryAdapter::destroyInstance();
}

IVideoStream* VideoStreamRegistry::openStream(const std::string& fileName, uint32_t width, uint32_t height,
                                              TVideoCodec codec, uint32_t quality_pc, uint32_t bitrate)
{
    auto pStream = std::make_unique<FFmpegStream>(fileName, width, height, codec, quality_pc, bitrate);
    FFmpegStream* pHandle = pStream.get();
    std::scoped_lock lock(m_mutex);
    m_streams.emplace(pHandle, std::move(pStream));
    return pHandle;
}

FFmpegStream& VideoStreamRegistry::findStream(const void* hVideoStream)
{
    const auto it = m_streams.find(hVideoStream);
    if (it == m_streams.end())
        throw EInvalidInputParameter(
            sprintf("The supplied stream handle(%p) does not refer to a known video stream", hVideoStream));
    return *it->second;
}

void VideoStreamRegistry::closeStream(const void* hVideoStream)
{
    std::scoped_lock lock(m_mutex);
    findStream(hVideoStream);
    m_streams.erase(hVideoStream);
}

int VideoStreamRegistry::pauseStream(const void* hVideoStream)
{
    std::scoped_lock lock(m_mutex);
    return findStream(hVideoStream).startPauseTimer();
}

int VideoStreamRegistry::resumeStream(const void* hVideoStream)
{
    std::scoped_lock lock(m_mutex);
    return findStream(hVideoStream).stopPauseTimer();
}

bool VideoStreamRegistry::isStreamPaused(const void* hVideoStream)
{
    std::scoped_lock lock(m_mutex);
    return findStream(hVideoStream).isPaused();
}

int VideoStreamRegistry::storeImage(const void* hVideoStream, const ImageBuffer& buffer, int64_t timestamp_us)
{
    std::scoped_lock lock(m_mutex);
    return findStream(hVideoStream).storeImage(buffer, timestamp_us);
}

} // namespace zv
