/*
 * Writes a sequence of YUV 4:2:2 images into one video file through FFmpeg functions loaded at run
 * time. The constructor goes through FFmpeg's order of steps: output context, stream, codec
 * context, file, encoder, header, frame, converter. Where it gives up once the output context
 * exists, fail releases what was made and throws. storeImage then checks an image, converts it
 * into the one reusable frame and has encode send it and write the packets that come out. nextPts
 * turns the caller's time stamps into the file's, less the time the pause calls have summed up.
 * cleanUp finishes the file and frees everything.
 */
#include "FFmpegStream.h"

#include "VideoStreamRegistry.h"
#include "deviceManagerExceptions.h"
#include "dmrFrame.h"
#include "imageBufferLayout.h"
#include "quandorLibrary.h"

#include "base/textHelpers.h"
#include "mediaAdapters/ffmpeg/LibraryAdapter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace zv {

namespace {

// A key frame at least every 10 images, which is 0.4 s at the nominal 25 per second.
constexpr int kGroupOfPictures = 10;
constexpr int kMaxBFrames = 1;
constexpr int kFramesPerSecond = 25;
// Line sizes of the frame buffer are rounded up to this, so a frame line can be longer than an
// image line; convertImage steps by linesize for that reason.
constexpr int kFrameBufferAlignment = 32;
// FFmpeg's FF_COMPLIANCE_UNOFFICIAL.
constexpr int kUnofficialCompliance = -1;
constexpr int kMicrosecondsPerSecond = 1000000;
// A missing time stamp: one frame period after the previous image.
constexpr int64_t kMissingStampStep_us = kMicrosecondsPerSecond / kFramesPerSecond;
constexpr uint32_t kMaxQuality_pc = 100;
constexpr const char* kPausedText = "This stream is paused right now thus you cannot write image data into it";

// Shared by the streams of the process, hence atomic: a test may set it while stopPauseTimer reads
// it. Null selects the stop watch itself.
std::atomic<FFmpegStream::PauseClock> g_pauseClock{nullptr};

ffmpeg::LibraryAdapter& ff()
{
    return *ffmpeg::LibraryAdapter::instance();
}

// An unsupported codec gets an empty extension, which endsWith finds at the end of every name: the
// file name then stays as given until the constructor rejects the codec.
const char* extensionOf(TVideoCodec codec)
{
    switch (codec) {
    case vcMPEG2:
        return ".m2v";
    case vcH264:
    case vcH265:
        return ".mp4";
    default:
        return "";
    }
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first: for a text shorter than the suffix the subtraction would wrap
    // around and compare would throw std::out_of_range.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Clamps at INT64_MAX, since signed overflow is undefined. nextPts adds steps of 40000 or 1 and
// stopPauseTimer adds a pause, so the upper end is the one that matters.
int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

} // namespace

const char* getVideoCodecName(int codec)
{
    switch (codec) {
    case vcMPEG2:
        return "vcMPEG2";
    case vcH264:
        return "vcH264";
    case vcH265:
        return "vcH265";
    default:
        break;
    }
    thread_local std::string text;
    sprintfAssign(text, "UNKNOWN TVideoCodec(%d)", codec);
    return text.c_str();
}

std::string qualityInPercentToCRFString(uint32_t quality_pc)
{
    // The cap keeps the subtraction below from wrapping, as at most 51 is taken off. Quality 60
    // gives 30.6, cut to 30, so 21; 100 gives 0 (finest) and 0 gives 51 (coarsest).
    const double scaled = std::min(quality_pc, kMaxQuality_pc) * 0.51;
    return sprintf("%u", 51u - static_cast<unsigned>(scaled));
}

FFmpegStream::FFmpegStream(const std::string& fileName, uint32_t width, uint32_t height, TVideoCodec codec,
                           uint32_t quality_pc, uint32_t bitrate)
    : pixelFormat_(AV_PIX_FMT_YUV422P), width_(width), height_(height)
{
    const char* pCodecName = getVideoCodecName(codec);
    quandorLog().writeInformation("%s(%d): Stream '%s'(%dx%d, %s) created(%p).\n", "FFmpegStream", __LINE__,
                                  fileName.c_str(), static_cast<int>(width), static_cast<int>(height), pCodecName,
                                  static_cast<const void*>(this));
    fullFileName_ = fileName;
    const std::string extension = extensionOf(codec);
    // For H.264 the name clip becomes clip.mp4 while clip.mp4 is kept. The comparison is
    // case-sensitive, so clip.MP4 becomes clip.MP4.mp4.
    if (!endsWith(fullFileName_, extension))
        fullFileName_ += extension;
    // H.264 and H.265 count time in microseconds, so the caller's stamps keep their resolution.
    // MPEG-2 knows a small set of frame rates, so its unit is one frame of 1/25 s and nextPts
    // rounds stamps to whole frames.
    AVRational timeBase{1, kMicrosecondsPerSecond};
    switch (codec) {
    case vcMPEG2:
        timeBase = AVRational{1, kFramesPerSecond};
        break;
    case vcH264:
    case vcH265:
        break;
    default:
        // Nothing is allocated yet, so a plain throw is enough here.
        throw EInvalidInputParameter(sprintf("Unsupported video codec(%s(%d)) for '%s'", pCodecName,
                                             static_cast<int>(codec), fullFileName_.c_str()));
    }
    // FFmpeg's URL layer would take "pipe:1", "tcp://..." as protocols: the name is always a local file.
    const std::string url = "file:" + fullFileName_;
    const char* pName = fullFileName_.c_str();

    // The container follows from the extension added above, not from the codec: changing
    // extensionOf changes the muxer.
    const AVOutputFormat* pOFormat = ff().pav_guess_format_(nullptr, url.c_str(), nullptr);
    if (logged("FFmpegStream", "pavformat_alloc_output_context2_",
               "( &pFormatContext_, pOFormat, __null, fullFileName.c_str() )",
               ff().pavformat_alloc_output_context2_(&pFormatContext_, pOFormat, nullptr, url.c_str())) != 0 ||
        pFormatContext_ == nullptr)
        throw EDeviceManagerError(
            sprintf("Failed to allocated output context for '%s' with desired codec '%s'", pName, pCodecName),
            DEV_INTERNAL_ERROR);

    // The cast needs the TVideoCodec values to be FFmpeg's own AVCodecID numbers.
    const AVCodec* pCodec = ff().pavcodec_find_encoder_(static_cast<AVCodecID>(codec));
    if (pCodec == nullptr)
        fail(sprintf("Failed to locate codec '%s' needed for '%s'", pCodecName, pName));

    AVStream* pVideoStream = ff().pavformat_new_stream_(pFormatContext_, pCodec);
    if (pVideoStream == nullptr)
        fail(sprintf("Failed to create the video stream of '%s' using codec '%s'", pName, pCodecName));
    // A request to the muxer: writing the header may replace it, which is why encode reads the
    // stream's time base again.
    pVideoStream->time_base = timeBase;
    pVideoStream->avg_frame_rate = AVRational{kFramesPerSecond, 1};
    pVideoStream->id = 0;
    AVCodecParameters* pParameters = pVideoStream->codecpar;
    pParameters->codec_type = AVMEDIA_TYPE_VIDEO;
    pParameters->codec_id = static_cast<AVCodecID>(codec);
    pParameters->width = static_cast<int>(width);
    pParameters->height = static_cast<int>(height);
    pParameters->format = pixelFormat_;
    // Given in kbit/s, kept in bit/s: 5000 becomes 5000000. The widening comes before the
    // multiplication, which would wrap in 32 bits above 4294967.
    if (codec == vcMPEG2)
        pParameters->bit_rate = static_cast<int64_t>(bitrate) * 1000;

    pCodecContext_ = ff().pavcodec_alloc_context3_(pCodec);
    if (pCodecContext_ == nullptr)
        fail(sprintf("Failed to allocate video codec context for codec '%s' needed for '%s'", pCodecName, pName));
    pCodecContext_->max_b_frames = kMaxBFrames;
    pCodecContext_->time_base = pVideoStream->time_base;
    pCodecContext_->framerate = AVRational{kFramesPerSecond, 1};

    // Private options must be in place before the encoder is opened. A refused option is logged
    // and the encoder goes on without it.
    if (codec == vcH264 || codec == vcH265) {
        logged("FFmpegStream", "pav_opt_set_", "( pCodecContext_->priv_data, \"preset\", \"fast\", 0 )",
               ff().pav_opt_set_(pCodecContext_->priv_data, "preset", "fast", 0));
        logged("FFmpegStream", "pav_opt_set_",
               "( pCodecContext_->priv_data, \"crf\", qualityInPercentToCRFString( quality_pc ).c_str(), 0 )",
               ff().pav_opt_set_(pCodecContext_->priv_data, "crf", qualityInPercentToCRFString(quality_pc).c_str(), 0));
    }
    if (codec == vcH265) {
        // x265 writes its reports to standard error itself, not through FFmpeg's messages: only its errors are left.
        logged("FFmpegStream", "pav_opt_set_", "( pCodecContext_->priv_data, \"x265-params\", \"log-level=error\", 0 )",
               ff().pav_opt_set_(pCodecContext_->priv_data, "x265-params", "log-level=error", 0));
    }
    // A failure is just logged here: size, pixel format and bit rate are set again below, before
    // the encoder is opened.
    logged("FFmpegStream", "pavcodec_parameters_to_context_", "( pCodecContext_, pVideoStream->codecpar )",
           ff().pavcodec_parameters_to_context_(pCodecContext_, pVideoStream->codecpar));

    // First records that a file has to be opened, as some muxers do their own output. It is taken
    // back when opening fails, so that cleanUp does not close a file that was not opened.
    fileOpened_ = (pFormatContext_->oformat->flags & AVFMT_NOFILE) == 0;
    if (fileOpened_ && logged("FFmpegStream", "pavio_open_", "( &pFormatContext_->pb, fullFileName.c_str(), 2 )",
                              ff().pavio_open_(&pFormatContext_->pb, url.c_str(), AVIO_FLAG_WRITE)) != 0) {
        fileOpened_ = false;
        fail(sprintf("Failed to write to file '%s'. Please check if the folder exists and is writeable.", pName));
    }
    ff().pav_dump_format_(pFormatContext_, 0, pName, 1);

    pPacket_ = ff().pav_packet_alloc_();
    if (pPacket_ == nullptr)
        fail(sprintf("Failed to allocate 'AVPacket' structure for file '%s' using codec '%s'", pName, pCodecName));

    // The encoder takes these fields over when it is opened, so they have to be complete before
    // pavcodec_open2_.
    pCodecContext_->width = pParameters->width;
    pCodecContext_->height = pParameters->height;
    pCodecContext_->gop_size = kGroupOfPictures;
    pCodecContext_->pix_fmt = static_cast<AVPixelFormat>(pixelFormat_);
    pCodecContext_->bit_rate = pParameters->bit_rate;
    pCodecContext_->strict_std_compliance = kUnofficialCompliance;
    // As the ffmpeg tool does: the encoder chooses its thread count.
    pCodecContext_->thread_count = 0;
    if (logged("FFmpegStream", "pavcodec_open2_", "( pCodecContext_, pCodec, __null )",
               ff().pavcodec_open2_(pCodecContext_, pCodec, nullptr)) != 0) {
        // The file is closed here and its mark cleared, so the cleanUp inside fail neither writes
        // a trailer nor closes it a second time.
        if (fileOpened_)
            logged("FFmpegStream", "pavio_close_", "( pFormatContext_->pb )", ff().pavio_close_(pFormatContext_->pb));
        pFormatContext_->pb = nullptr;
        fileOpened_ = false;
        fail(sprintf("Failed to open codec '%s'. Supported Codecs: libx264, libx265, mpeg2video", pCodec->name));
    }
    isCodecOpen_ = true;

    // FFmpeg may leave a dictionary of unused options here, which has to be freed whether or not
    // the header was written.
    AVDictionary* pOptParams = nullptr;
    const int headerResult = logged("FFmpegStream", "pavformat_write_header_", "( pFormatContext_, &pOptParams )",
                                    ff().pavformat_write_header_(pFormatContext_, &pOptParams));
    if (pOptParams != nullptr)
        ff().pav_dict_free_(&pOptParams);
    // Tested for negative values, unlike the calls above: avformat_write_header can also report
    // success with a positive value.
    if (headerResult < 0)
        fail(sprintf("Failed to write header for file '%s' using codec '%s'", pName, pCodecName));
    // From here on cleanUp drains the encoder and writes the trailer, both of which need a written
    // header.
    isHeaderWritten_ = true;

    // One frame serves for all images; storeImage refills it.
    pFrame_ = ff().pav_frame_alloc_();
    if (pFrame_ == nullptr)
        fail(sprintf("Failed to allocate video frame for file '%s' using codec '%s'", pName, pCodecName));
    pFrame_->format = pCodecContext_->pix_fmt;
    pFrame_->width = pCodecContext_->width;
    pFrame_->height = pCodecContext_->height;
    pFrame_->pts = 0;
    if (logged("FFmpegStream", "pav_frame_get_buffer_", "( pFrame_, 32 )",
               ff().pav_frame_get_buffer_(pFrame_, kFrameBufferAlignment)) != 0)
        fail(sprintf("Failed to allocate video frame buffer for file '%s' using codec '%s'", pName, pCodecName));

    // Same size in and out with point sampling: the scaler rearranges packed samples into planes
    // and does not resize. ibpfYUV422Planar images do not pass through it.
    pScaler_ = ff().psws_getContext_(pFrame_->width, pFrame_->height, AV_PIX_FMT_YUYV422, pFrame_->width,
                                     pFrame_->height, AV_PIX_FMT_YUV422P, SWS_POINT, nullptr, nullptr, nullptr);
    if (pScaler_ == nullptr)
        fail(
            sprintf("Failed to allocate the YUV422Packed converter for file '%s' using codec '%s'", pName, pCodecName));
}

FFmpegStream::~FFmpegStream()
{
    cleanUp();
}

void FFmpegStream::setPauseClockForTesting(PauseClock clock)
{
    g_pauseClock.store(clock);
}

void FFmpegStream::closeAll()
{
    VideoStreamRegistry::destroy();
}

int FFmpegStream::logged(const char* function, const char* member, const char* arguments, int result) const
{
    // The result goes back unchanged, since callers differ in what they accept: some refuse a
    // value other than 0, some a negative one, and some go on regardless.
    if (result < 0)
        quandorLog().writeError("%s: Call to '%s%s' failed. Error: %d(%s).\n", function,
                                (std::string("ffmpeg::LibraryAdapter::instance()->") + member).c_str(), arguments,
                                result, ff().getFFmpegErrorString(result).c_str());
    return result;
}

void FFmpegStream::fail(const std::string& text)
{
    // Needed before the throw: the destructor does not run for an object whose constructor throws,
    // so the FFmpeg objects made so far would leak.
    cleanUp();
    throw EDeviceManagerError(text, DEV_INTERNAL_ERROR);
}

int FFmpegStream::storeImage(const ImageBuffer& buffer, int64_t timestamp_us)
{
    if (isPaused())
        return reportErrorAtLine("storeImage", __LINE__, DMR_EXECUTION_PROHIBITED, kPausedText);
    if (buffer.pixelFormat != ibpfYUV422Packed && buffer.pixelFormat != ibpfYUV422Planar)
        return reportErrorAtLine(
            "storeImage", __LINE__, DEV_INPUT_PARAM_INVALID,
            sprintf("Unsupported pixel format value(%s(%d))! No conversion implemented to format %s(%d) of FFmpeg so "
                    "far",
                    getImageBufferPixelFormatName(buffer.pixelFormat), static_cast<int>(buffer.pixelFormat),
                    ffmpeg::getPixelFormatName(pixelFormat_), pixelFormat_));
    if (static_cast<uint32_t>(buffer.iWidth) != width_ || static_cast<uint32_t>(buffer.iHeight) != height_)
        return reportErrorAtLine("storeImage", __LINE__, DEV_INPUT_PARAM_INVALID,
                                 sprintf("An image of %d x %d pixels does not fit the stream '%s' of %u x %u pixels",
                                         buffer.iWidth, buffer.iHeight, fullFileName_.c_str(), width_, height_));
    // Must precede convertImage, which follows the pitches and offsets of the image without
    // testing them.
    checkImageBufferLayout(buffer);
    // The encoder can still hold a reference to the frame's buffer from an earlier image, for
    // instance to reorder B-frames. The frame then gets a buffer of its own; otherwise the new
    // image would overwrite one not yet encoded.
    if (logged("storeImage", "pav_frame_make_writable_", "( pFrame_ )", ff().pav_frame_make_writable_(pFrame_)) != 0)
        return setDeviceManagerLastError(DMR_INTERNAL_ERROR,
                                         "Failed to call 'av_frame_make_writable'. See log-file for details");
    const int converted = convertImage(buffer);
    if (converted != 0)
        return converted;
    encode(pCodecContext_, pFrame_, timestamp_us);
    return 0;
}

int FFmpegStream::convertImage(const ImageBuffer& buffer)
{
    const auto* pData = static_cast<const uint8_t*>(buffer.vpData);
    if (buffer.pixelFormat == ibpfYUV422Packed) {
        const uint8_t* const source[] = {pData};
        const int sourceStride[] = {buffer.pChannels[0].iLinePitch};
        const int lines =
            ff().psws_scale_(pScaler_, source, sourceStride, 0, buffer.iHeight, pFrame_->data, pFrame_->linesize);
        // The scaler returns the number of lines it wrote; a number other than the image's height
        // counts as failure.
        if (lines != buffer.iHeight)
            return setDeviceManagerLastError(
                DMR_INTERNAL_ERROR,
                sprintf("Failed to convert the YUV422Packed image for '%s'(%d lines)", fullFileName_.c_str(), lines));
        return 0;
    }
    // YUV422Planar: the chroma planes hold half the width, rounded up as the frame's.
    for (int c = 0; c < 3; ++c) {
        const ChannelData& channel = buffer.pChannels[c];
        // Width 5 gives 5 luma bytes and 3 bytes for each chroma plane. Lines are copied one by
        // one because the image's pitch and the frame's linesize can both be larger.
        const size_t lineBytes = static_cast<size_t>(c == 0 ? buffer.iWidth : (buffer.iWidth + 1) / 2);
        const uint8_t* pLine = pData + channel.iChannelOffset;
        for (int y = 0; y < buffer.iHeight; ++y, pLine += channel.iLinePitch)
            std::memcpy(pFrame_->data[c] + static_cast<ptrdiff_t>(y) * pFrame_->linesize[c], pLine, lineBytes);
    }
    return 0;
}

int64_t FFmpegStream::nextPts(int64_t timestamp_us)
{
    // A first image without a stamp starts at 0. Later ones follow the previous stamp, even if
    // that one was made up here.
    if (timestamp_us == INT64_MIN)
        timestamp_us = hasFirstImage_ ? saturatingAdd(lastTimestamp_us_, kMissingStampStep_us) : 0;
    lastTimestamp_us_ = timestamp_us;
    // The first image sets the zero point, so pauses that ended before it do not count.
    if (!hasFirstImage_) {
        hasFirstImage_ = true;
        firstTimestamp_us_ = timestamp_us;
        pausedTime_us_ = 0;
        lastPts_ = 0;
        return lastPts_;
    }
    // With the first image at 5000000, a second at 5040000 gives 40000. After a pause of 1 s, a
    // stamp of 6080000 gives 1080000 - 1000000 = 80000. In MPEG-2's unit of 1/25 s these become 1
    // and 2. Both subtractions are checked, since the caller's stamps can lie anywhere in the
    // 64-bit range.
    int64_t relative_us = 0;
    const bool isOutOfRange = __builtin_sub_overflow(timestamp_us, firstTimestamp_us_, &relative_us) ||
                              __builtin_sub_overflow(relative_us, pausedTime_us_, &relative_us);
    // INT64_MIN marks a difference that does not fit. It lies below the previous value, so the
    // test that follows turns it into the previous one + 1.
    int64_t pts = isOutOfRange ? INT64_MIN
                               : ff().pav_rescale_q_(relative_us, AVRational{1, kMicrosecondsPerSecond},
                                                     pCodecContext_->time_base);
    // MP4 and MPEG-2 refuse a frame whose time stamp does not rise.
    if (pts <= lastPts_)
        pts = saturatingAdd(lastPts_, 1);
    // Kept even if the encoder then refuses the frame, so the next stamp still rises. With MPEG-2,
    // a second image 10 ms after the first would round to 0 and gets 1 instead.
    lastPts_ = pts;
    return pts;
}

void FFmpegStream::encode(AVCodecContext* pEncCtx, AVFrame* pFrame, int64_t timestamp_us)
{
    // Null is the drain request from cleanUp, for which the time stamp has no use.
    if (pFrame != nullptr)
        pFrame->pts = nextPts(timestamp_us);
    if (logged("encode", "pavcodec_send_frame_", "( pEncCtx, pFrame )", ff().pavcodec_send_frame_(pEncCtx, pFrame)) < 0)
        return;
    const AVRational streamTimeBase = pFormatContext_->streams[0]->time_base;
    // One frame in does not mean one packet out: with B-frames the encoder keeps frames back and
    // may later give several packets. EAGAIN asks for the next frame and EOF ends a drain; both
    // are the normal way out.
    for (;;) {
        const int received = ff().pavcodec_receive_packet_(pEncCtx, pPacket_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        if (received < 0) {
            quandorLog().writeError("%s(%d): Failed to encode frame for stream %p(%s(%d)).\n", "encode", __LINE__,
                                    static_cast<const void*>(this), ff().getFFmpegErrorString(received).c_str(),
                                    received);
            return;
        }
        pPacket_->stream_index = 0;
        // The muxer may have chosen its own time base when it wrote the header.
        if (av_cmp_q(streamTimeBase, pEncCtx->time_base) != 0) {
            // For example, 3 in units of 1/25 s becomes 10800 in units of 1/90000 s.
            // AV_NOPTS_VALUE is a marker, not a time, and must not be scaled.
            if (pPacket_->pts != AV_NOPTS_VALUE)
                pPacket_->pts = ff().pav_rescale_q_(pPacket_->pts, pEncCtx->time_base, streamTimeBase);
            if (pPacket_->dts != AV_NOPTS_VALUE)
                pPacket_->dts = ff().pav_rescale_q_(pPacket_->dts, pEncCtx->time_base, streamTimeBase);
            pPacket_->duration = ff().pav_rescale_q_(pPacket_->duration, pEncCtx->time_base, streamTimeBase);
        }
        const int written = ff().pav_interleaved_write_frame_(pFormatContext_, pPacket_);
        if (written < 0) {
            quandorLog().writeError("%s(%d): Failed to write packet for stream %p(%s(%d)).\n", "encode", __LINE__,
                                    static_cast<const void*>(this), ff().getFFmpegErrorString(written).c_str(),
                                    written);
            return;
        }
        // Writing has taken over the packet's data; the packet structure itself is used again in
        // the next round.
        ff().pav_packet_unref_(pPacket_);
    }
}

int FFmpegStream::startPauseTimer()
{
    if (isPaused())
        return reportErrorAtLine("startPauseTimer", __LINE__, DMR_BUSY, "This stream in paused mode already");
    // isPaused looks at this pointer, so creating the watch is what pauses the stream.
    pPauseTimer_ = std::make_unique<CStopWatch>();
    return 0;
}

int FFmpegStream::stopPauseTimer()
{
    if (!isPaused())
        return reportErrorAtLine("stopPauseTimer", __LINE__, DMR_EXECUTION_PROHIBITED,
                                 "This stream is not paused right now thus it cannot be resumed");
    // Has to be read before the reset below destroys the watch. Pauses add up: 0.5 s and 1.25 s
    // make 1750000 microseconds.
    const PauseClock clock = g_pauseClock.load();
    const double seconds = clock != nullptr ? clock(*pPauseTimer_) : pPauseTimer_->elapsed();
    pausedTime_us_ = saturatingAdd(pausedTime_us_, static_cast<int64_t>(seconds * kMicrosecondsPerSecond));
    pPauseTimer_.reset();
    return 0;
}

// The order matters: the encoder's last packets go into the file, then the trailer, then the file
// is closed, and the contexts are freed after that. Pointers and marks are cleared on the way, so
// a second call finds nothing to do. After a constructor failure the marks tell how far it got,
// and steps that need a header are left out.
void FFmpegStream::cleanUp()
{
    if (pCodecContext_ != nullptr) {
        if (pFormatContext_ != nullptr) {
            if (isCodecOpen_ && isHeaderWritten_ && pPacket_ != nullptr)
                encode(pCodecContext_, nullptr, AV_NOPTS_VALUE);
            if (fileOpened_) {
                if (isHeaderWritten_)
                    logged("cleanUp", "pav_write_trailer_", "( pFormatContext_ )",
                           ff().pav_write_trailer_(pFormatContext_));
                logged("cleanUp", "pavio_close_", "( pFormatContext_->pb )", ff().pavio_close_(pFormatContext_->pb));
                pFormatContext_->pb = nullptr;
                fileOpened_ = false;
            }
        }
        ff().pavcodec_free_context_(&pCodecContext_);
    }
    if (pFormatContext_ != nullptr) {
        if (fileOpened_) {
            logged("cleanUp", "pavio_close_", "( pFormatContext_->pb )", ff().pavio_close_(pFormatContext_->pb));
            pFormatContext_->pb = nullptr;
            fileOpened_ = false;
        }
        // Takes the pointer by value, unlike the functions that free the codec context, frame and
        // packet, so the member is cleared by hand.
        ff().pavformat_free_context_(pFormatContext_);
        pFormatContext_ = nullptr;
    }
    if (pFrame_ != nullptr)
        ff().pav_frame_free_(&pFrame_);
    if (pPacket_ != nullptr)
        ff().pav_packet_free_(&pPacket_);
    if (pScaler_ != nullptr) {
        ff().psws_freeContext_(pScaler_);
        pScaler_ = nullptr;
    }
    isCodecOpen_ = false;
    isHeaderWritten_ = false;
}

} // namespace zv
