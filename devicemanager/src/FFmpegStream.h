#pragma once

#include "quandor/quandor.h"

#include "osAbstraction/CStopWatch.h"

#include <cstdint>
#include <memory>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace zv {

// An open video stream of the registry.
class IVideoStream
{
public:
    virtual ~IVideoStream() = default;
};

// One video file written through FFmpeg (ffmpeg::LibraryAdapter, loaded): H.264 or H.265 in MP4, or an MPEG-2
// elementary stream, of YUV 4:2:2 planar frames of a fixed size, 25 frames per second nominal. Time stamps are the
// caller's, in microseconds; time spent paused is taken out of them. Not locked: the registry serialises every call.
class FFmpegStream : public IVideoStream
{
public:
    // Seconds that the pause measured by pauseTimer has lasted; replaceable by tests.
    using PauseClock = double (*)(const CStopWatch& pauseTimer);

    // Opens fileName with the codec's extension (".mp4", ".m2v") appended unless it ends with it, always as a local
    // file. quality_pc (0 to 100) sets the constant rate factor of H.264 and H.265, bitrate (kbit/s) the rate of
    // MPEG-2. Throws EInvalidInputParameter (-2029) for another codec, EDeviceManagerError (-2124) when FFmpeg
    // refuses a step; nothing is left but a file FFmpeg may already have created.
    FFmpegStream(const std::string& fileName, uint32_t width, uint32_t height, TVideoCodec codec, uint32_t quality_pc,
                 uint32_t bitrate);
    // Drains the encoder and finishes the file.
    ~FFmpegStream() override;
    FFmpegStream(const FFmpegStream&) = delete;
    FFmpegStream& operator=(const FFmpegStream&) = delete;

    // Encodes one image of the stream's size, ibpfYUV422Packed or ibpfYUV422Planar. timestamp_us INT64_MIN: none
    // (the previous one + 40 ms). Results: 0 (encoding and writing failures are logged and drop the image),
    // DMR_EXECUTION_PROHIBITED while paused, DEV_INPUT_PARAM_INVALID for another format, size or a layout outside
    // the buffer, DMR_INTERNAL_ERROR; each failure with its last error.
    int storeImage(const ImageBuffer& buffer, int64_t timestamp_us);
    // DMR_BUSY when paused already.
    int startPauseTimer();
    // DMR_EXECUTION_PROHIBITED when not paused.
    int stopPauseTimer();
    bool isPaused() const { return pPauseTimer_ != nullptr; }

    // Destroys the registry with every stream still open, then the FFmpeg adapter; the next video call starts anew.
    static void closeAll();
    // Test seam; null restores the stop watch's own reading.
    static void setPauseClockForTesting(PauseClock clock);

private:
    // Logs a negative result of the adapter's member called with arguments; returns result.
    int logged(const char* function, const char* member, const char* arguments, int result) const;
    // Throws -2124 with text after cleanUp.
    [[noreturn]] void fail(const std::string& text);
    // The frame's presentation time stamp for timestamp_us: rising by at least 1 in the stream's time base.
    int64_t nextPts(int64_t timestamp_us);
    // Copies the checked image into pFrame_; 0, or a failure code with its last error.
    int convertImage(const ImageBuffer& buffer);
    // Sends frame (null drains the encoder) and writes what comes out.
    void encode(AVCodecContext* pEncCtx, AVFrame* pFrame, int64_t timestamp_us);
    void cleanUp();

    int32_t pixelFormat_;
    AVFormatContext* pFormatContext_ = nullptr;
    AVCodecContext* pCodecContext_ = nullptr;
    AVPacket* pPacket_ = nullptr;
    // The stream opened the output file and writes the trailer and closes it.
    bool fileOpened_ = false;
    AVFrame* pFrame_ = nullptr;
    // Splits YUV422Packed lines into the frame's planes.
    SwsContext* pScaler_ = nullptr;
    bool isCodecOpen_ = false;
    bool isHeaderWritten_ = false;
    // The first image fixes firstTimestamp_us_ and clears pausedTime_us_.
    bool hasFirstImage_ = false;
    int64_t firstTimestamp_us_ = 0;
    int64_t lastTimestamp_us_ = 0;
    int64_t lastPts_ = 0;
    int64_t pausedTime_us_ = 0;
    // Running while paused, null otherwise.
    std::unique_ptr<CStopWatch> pPauseTimer_;
    uint32_t width_;
    uint32_t height_;
    std::string fullFileName_;
};

// "vcMPEG2", "vcH264", "vcH265", else "UNKNOWN TVideoCodec(<value>)" in a string of the calling thread that its next
// such call overwrites.
const char* getVideoCodecName(int codec);
// The constant rate factor of quality_pc: 51 - trunc(min(quality_pc, 100) * 0.51), as decimal text.
std::string qualityInPercentToCRFString(uint32_t quality_pc);

} // namespace zv
