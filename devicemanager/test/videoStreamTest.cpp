// Video streams through the C interface: argument checks, states, refused images, file names, and the files as
// FFmpeg's own tools read them.
#include "testDriverPluginFixture.h"
#include "videoTestSupport.h"

#include <gtest/gtest.h>

#include <barrier>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace quandortest {
namespace {

// Tests the video stream calls from refused arguments up to finished files that are read back with
// ffprobe and ffmpeg. open() records its handles in m_streams, write() stores a run of generated
// pictures and closes the stream, and TearDown closes what is left, so a test that stops early
// leaves none of them open. The parameterised suites derive from this fixture and take their cases
// from tables whose name field ends the test's name. Files are examined after their stream is
// closed. Tests that need the FFmpeg tools skip themselves without them. The last suite builds on
// the driver fixture instead and stores captured requests.
class VideoStreamTest : public QuandorTest
{
public:
    void TearDown() override
    {
        // Streams that a test closed through close() are no longer in the list, so none of those
        // is closed a second time.
        for (HDMR_VIDEO_STREAM hStream : m_streams)
            DMR_CloseVideoStream(hStream);
        QuandorTest::TearDown();
    }

    // An open stream of kVideoWidth x kVideoHeight, closed by TearDown unless closed before.
    HDMR_VIDEO_STREAM open(const std::string& name, TVideoCodec codec = vcH264, uint32_t quality = 50,
                           uint32_t bitrate = 8000)
    {
        HDMR_VIDEO_STREAM hStream = nullptr;
        EXPECT_EQ(DMR_OpenVideoStream(name.c_str(), kVideoWidth, kVideoHeight, codec, quality, bitrate, &hStream), 0)
            << lastErrorText();
        // A failed open leaves null, which is reported above and not recorded; the caller gets the
        // null.
        if (hStream != nullptr)
            m_streams.push_back(hStream);
        return hStream;
    }
    void close(HDMR_VIDEO_STREAM hStream)
    {
        EXPECT_EQ(DMR_CloseVideoStream(hStream), 0) << lastErrorText();
        // Taken off the list even when the close failed, so TearDown does not try the same handle
        // again.
        std::erase(m_streams, hStream);
    }
    // Stores kVideoFrames pictures with the time stamps of stampOf(frame) and closes the stream.
    void write(
        HDMR_VIDEO_STREAM hStream, TImageBufferPixelFormat format,
        const std::function<int64_t(int)>& stampOf = [](int frame) { return frame * kFramePeriod_us; })
    {
        // A failed store ends write() but not the calling test, and the stream then stays in
        // m_streams for TearDown to close.
        for (int frame = 0; frame < kVideoFrames; ++frame) {
            // The picture depends on the size and the frame number alone, so a test can make the
            // same input again later and compare it with the decoded file.
            const ImageBufferPtr pImage =
                makeImage(makePicture(kVideoWidth, kVideoHeight, frame), format, kVideoWidth, kVideoHeight);
            ASSERT_EQ(DMR_SaveImageBufferToVideoStream(hStream, pImage.get(), stampOf(frame)), 0) << lastErrorText();
        }
        // The close completes the file, so callers can read it as soon as write() returns.
        close(hStream);
    }

    std::vector<HDMR_VIDEO_STREAM> m_streams;
};

// One refused call: the code and the last error text.
struct CheckCase
{
    const char* name;
    // A plain function pointer, so the table's lambdas cannot capture anything. They get the
    // fixture as an argument and open their streams through it, which needs its open() to be
    // public.
    int (*call)(VideoStreamTest& test);
    int code;
    // Compared as a whole, so a change of wording in the library shows up here.
    const char* text;
};

class VideoStreamChecks : public VideoStreamTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(VideoStreamChecks, RefuseWithCodeAndText)
{
    const CheckCase& c = GetParam();
    // The call under test is the last one a case makes, so the error code and text read next
    // belong to it.
    EXPECT_EQ(c.call(*this), c.code);
    EXPECT_EQ(lastErrorCode(), c.code);
    EXPECT_EQ(lastErrorText(), c.text);
}

// Fits the streams of open() in size and, by default, in format, so a case that alters one field
// is refused for that field.
ImageBufferPtr picture(TImageBufferPixelFormat format = ibpfYUV422Packed)
{
    return makeImage(makePicture(kVideoWidth, kVideoHeight, 0), format, kVideoWidth, kVideoHeight);
}

// A handle that was open and is closed now; its address names no stream any more.
HDMR_VIDEO_STREAM closedStream()
{
    HDMR_VIDEO_STREAM hStream = nullptr;
    // Opened directly and not through the fixture, so the handle is never in m_streams and
    // TearDown does not close it again. Results are not checked here; the caller has to make sure
    // that the handle is not null.
    DMR_OpenVideoStream("closed", kVideoWidth, kVideoHeight, vcH264, 50, 0, &hStream);
    DMR_CloseVideoStream(hStream);
    return hStream;
}

std::string unknownHandleText(HDMR_VIDEO_STREAM hStream)
{
    char text[128];
    // The handle's address differs from run to run, so the expected text is built with the same %p
    // notation. The text with a 64-bit address is below 100 characters and fits the buffer.
    std::snprintf(text, sizeof(text), "The supplied stream handle(%p) does not refer to a known video stream", hStream);
    return text;
}

// One refused call per row. Rows that need a stream open it inside the call, and the fixture
// closes it afterwards.
const CheckCase kChecks[] = {
    {"InitWithReservedPointer",
     [](VideoStreamTest&) {
         int reserved = 0;
         return DMR_InitVideoStreamAPI(&reserved, 0);
     },
     DEV_INPUT_PARAM_INVALID, "'pReserved' must be 0"},
    {"InitWithReservedSize", [](VideoStreamTest&) { return DMR_InitVideoStreamAPI(nullptr, 1); },
     DEV_INPUT_PARAM_INVALID, "'reserved' must be 0"},
    {"OpenWithoutFileName",
     [](VideoStreamTest&) {
         HDMR_VIDEO_STREAM hStream = nullptr;
         return DMR_OpenVideoStream(nullptr, 64, 64, vcH264, 50, 0, &hStream);
     },
     DMR_INVALID_PARAMETER, "Invalid value for 'pFileName'(NULL)"},
    {"OpenWithoutHandle", [](VideoStreamTest&) { return DMR_OpenVideoStream("a", 64, 64, vcH264, 50, 0, nullptr); },
     DMR_INVALID_PARAMETER, "Invalid value for 'pHVideoStream'(NULL)"},
    {"OpenAbove100Percent",
     [](VideoStreamTest&) {
         // 101 is the first value above the accepted range of 0 to 100.
         HDMR_VIDEO_STREAM hStream = nullptr;
         return DMR_OpenVideoStream("a", 64, 64, vcH264, 101, 0, &hStream);
     },
     DMR_INVALID_PARAMETER, "Invalid value for 'quality_pc'. Must be in the range of 0 to 100."},
    {"OpenUnknownCodec",
     [](VideoStreamTest&) {
         // The cast gives a value without a name in the enumeration, which the expected text shows
         // as "UNKNOWN TVideoCodec(5)" followed by the number.
         HDMR_VIDEO_STREAM hStream = nullptr;
         return DMR_OpenVideoStream("clip", 64, 64, static_cast<TVideoCodec>(5), 50, 0, &hStream);
     },
     -2029, "Unsupported video codec(UNKNOWN TVideoCodec(5)(5)) for 'clip'"},
    {"CloseNull", [](VideoStreamTest&) { return DMR_CloseVideoStream(nullptr); }, DMR_INVALID_PARAMETER,
     "Invalid value for 'hVideoStream'(NULL)"},
    {"SaveWithoutHandle",
     [](VideoStreamTest&) { return DMR_SaveImageBufferToVideoStream(nullptr, picture().get(), 0); },
     DMR_INVALID_PARAMETER, "Invalid value for 'hVideoStream'(NULL)"},
    {"SaveWithoutBuffer",
     [](VideoStreamTest& test) { return DMR_SaveImageBufferToVideoStream(test.open("a"), nullptr, 0); },
     DMR_INVALID_PARAMETER, "Invalid value for 'pBuffer'(NULL)"},
    {"SaveWithoutPixels",
     [](VideoStreamTest& test) {
         // The record is zeroed and then gets the stream's size, so the missing pixel pointer is
         // what is left to refuse.
         ImageBuffer image{};
         image.iWidth = kVideoWidth;
         image.iHeight = kVideoHeight;
         return DMR_SaveImageBufferToVideoStream(test.open("a"), &image, 0);
     },
     DMR_INVALID_PARAMETER, "Invalid value for 'pBuffer->vpData'(NULL)"},
    {"SaveWidthZero",
     [](VideoStreamTest& test) {
         ImageBufferPtr pImage = picture();
         // Changes the record alone; the pixels stay allocated, so the size is refused although
         // there is data.
         pImage->iWidth = 0;
         return DMR_SaveImageBufferToVideoStream(test.open("a"), pImage.get(), 0);
     },
     DEV_INPUT_PARAM_INVALID, "Invalid image size (0 x 240)"},
    {"SaveHeightNegative",
     [](VideoStreamTest& test) {
         ImageBufferPtr pImage = picture();
         pImage->iHeight = -2;
         return DMR_SaveImageBufferToVideoStream(test.open("a"), pImage.get(), 0);
     },
     DEV_INPUT_PARAM_INVALID, "Invalid image size (320 x -2)"},
    {"PauseNull", [](VideoStreamTest&) { return DMR_PauseVideoStream(nullptr); }, DMR_INVALID_PARAMETER,
     "Invalid value for 'hVideoStream'(NULL)"},
    {"ResumeNull", [](VideoStreamTest&) { return DMR_ResumeVideoStream(nullptr); }, DMR_INVALID_PARAMETER,
     "Invalid value for 'hVideoStream'(NULL)"},
    {"IsPausedNull", [](VideoStreamTest&) { return DMR_IsVideoStreamPaused(nullptr); }, DMR_INVALID_PARAMETER,
     "Invalid value for 'hVideoStream'(NULL)"},
    {"PauseTwice",
     [](VideoStreamTest& test) {
         HDMR_VIDEO_STREAM hStream = test.open("a");
         // The first pause has to succeed, or the second would not meet a paused stream.
         EXPECT_EQ(DMR_PauseVideoStream(hStream), 0);
         return DMR_PauseVideoStream(hStream);
     },
     DMR_BUSY, "This stream in paused mode already"},
    {"ResumeRunning", [](VideoStreamTest& test) { return DMR_ResumeVideoStream(test.open("a")); },
     DMR_EXECUTION_PROHIBITED, "This stream is not paused right now thus it cannot be resumed"},
    {"StoreWhilePaused",
     [](VideoStreamTest& test) {
         HDMR_VIDEO_STREAM hStream = test.open("a");
         EXPECT_EQ(DMR_PauseVideoStream(hStream), 0);
         return DMR_SaveImageBufferToVideoStream(hStream, picture().get(), 0);
     },
     DMR_EXECUTION_PROHIBITED, "This stream is paused right now thus you cannot write image data into it"},
    {"StoreMono8",
     [](VideoStreamTest& test) {
         ImageBuffer* pImage = nullptr;
         DMR_AllocImageBuffer(&pImage, ibpfMono8, kVideoWidth, kVideoHeight);
         // Takes the buffer over, so it lives through the save and is released on return.
         const ImageBufferPtr owner(pImage);
         return DMR_SaveImageBufferToVideoStream(test.open("a"), pImage, 0);
     },
     DEV_INPUT_PARAM_INVALID,
     "Unsupported pixel format value(ibpfMono8(1))! No conversion implemented to format AV_PIX_FMT_YUV422P(4) of "
     "FFmpeg "
     "so far"},
    {"StoreUYVY",
     [](VideoStreamTest& test) {
         ImageBufferPtr pImage = picture();
         // The pixels stay in the other packed order; relabelling is enough because the refusal
         // goes by the format field.
         pImage->pixelFormat = ibpfYUV422_UYVYPacked;
         return DMR_SaveImageBufferToVideoStream(test.open("a"), pImage.get(), 0);
     },
     DEV_INPUT_PARAM_INVALID,
     "Unsupported pixel format value(ibpfYUV422_UYVYPacked(17))! No conversion implemented to format "
     "AV_PIX_FMT_YUV422P(4) of FFmpeg so far"},
};

INSTANTIATE_TEST_SUITE_P(Calls, VideoStreamChecks, ::testing::ValuesIn(kChecks),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Every function refuses a handle that was closed, without touching what it pointed to.
TEST_F(VideoStreamTest, ClosedHandleIsRefusedByEveryFunction)
{
    const HDMR_VIDEO_STREAM hClosed = closedStream();
    // A null handle would be caught by the null check, with another code and text, and the loop
    // below would test the wrong thing.
    ASSERT_NE(hClosed, nullptr);
    const std::string text = unknownHandleText(hClosed);
    const ImageBufferPtr pImage = picture();
    const std::vector<std::function<int()>> calls = {
        [&] { return DMR_CloseVideoStream(hClosed); },
        [&] { return DMR_PauseVideoStream(hClosed); },
        [&] { return DMR_ResumeVideoStream(hClosed); },
        [&] { return DMR_IsVideoStreamPaused(hClosed); },
        [&] { return DMR_SaveImageBufferToVideoStream(hClosed, pImage.get(), 0); },
    };
    // The index in a failure message is the position in the list of calls above.
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i](), -2029) << i;
        EXPECT_EQ(lastErrorText(), text) << i;
    }
}

// The pause query answers without a last error of its own.
TEST_F(VideoStreamTest, PauseQueryAnswersZeroWhenPausedAndNotInitialisedWhenRunning)
{
    HDMR_VIDEO_STREAM hStream = open("a");
    // Fails on purpose to leave a known last error. The query's DMR_NOT_INITIALIZED below must not
    // replace it.
    ASSERT_EQ(DMR_ResumeVideoStream(hStream), DMR_EXECUTION_PROHIBITED);
    EXPECT_EQ(DMR_IsVideoStreamPaused(hStream), DMR_NOT_INITIALIZED);
    EXPECT_EQ(lastErrorCode(), DMR_EXECUTION_PROHIBITED);
    ASSERT_EQ(DMR_PauseVideoStream(hStream), 0);
    EXPECT_EQ(DMR_IsVideoStreamPaused(hStream), 0);
    ASSERT_EQ(DMR_ResumeVideoStream(hStream), 0);
    EXPECT_EQ(DMR_IsVideoStreamPaused(hStream), DMR_NOT_INITIALIZED);
    // Still the error from the start: neither the pause and resume that succeeded nor the queries
    // have changed it.
    EXPECT_EQ(lastErrorCode(), DMR_EXECUTION_PROHIBITED);
}

// An image that is not what the stream's frames hold, or whose lines lie outside its memory, is refused before a
// byte of it is read.
struct RecordCase
{
    const char* name;
    TImageBufferPixelFormat format;
    // Applied to an image that fits the stream, so the one change it makes is the reason for the
    // refusal.
    void (*spoil)(ImageBuffer& image);
    // A part of the error text is enough; the rows with a short text leave out the computed
    // numbers.
    const char* text;
};

class VideoStreamRecords : public VideoStreamTest, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(VideoStreamRecords, AreRefusedAndNothingIsWritten)
{
    const RecordCase& c = GetParam();
    // This name returns in the expected texts as 'refused.mp4'.
    HDMR_VIDEO_STREAM hStream = open("refused");
    ImageBufferPtr pImage = picture(c.format);
    c.spoil(*pImage);
    EXPECT_EQ(DMR_SaveImageBufferToVideoStream(hStream, pImage.get(), 0), DEV_INPUT_PARAM_INVALID);
    EXPECT_NE(lastErrorText().find(c.text), std::string::npos) << lastErrorText();
    // Closed before the comparison, since both files have to be complete.
    close(hStream);
    // A file of no frame is the same file whatever its name.
    close(open("empty"));
    EXPECT_EQ(fileContent("refused.mp4"), fileContent("empty.mp4")) << "nothing is written";
}

// Raises the pitches and leaves the buffer size alone, so the last line runs past the end. With 8
// bytes more, the packed image of 153600 bytes needs 239 * 648 + 640 = 155512. In the planar one
// the last plane starts at 115200 and needs 239 * 168 + 160 = 40312 bytes, which ends at 155512 as
// well.
void addToEveryPitch(ImageBuffer& image, int32_t bytes)
{
    for (int c = 0; c < image.iChannelCount; ++c)
        image.pChannels[c].iLinePitch += bytes;
}

// The numbers follow from 320 x 240 pixels. Packed, a line has 640 bytes and the image 153600; one
// line less leaves 152960. Planar, the luma plane takes 76800 bytes and each chroma plane 38400,
// so channel 2 starts at 115200 and ends with byte 153599. It is the last plane, so a buffer that
// is 160 bytes short, 153440, fails there while the first two planes still fit. An offset equal to
// the size is the first one behind the end, and -1 the first before the start.
const RecordCase kRecords[] = {
    {"NarrowerImage", ibpfYUV422Packed, [](ImageBuffer& image) { image.iWidth -= 2; },
     "An image of 318 x 240 pixels does not fit the stream 'refused.mp4' of 320 x 240 pixels"},
    {"TallerImage", ibpfYUV422Planar, [](ImageBuffer& image) { image.iHeight += 1; },
     "An image of 320 x 241 pixels does not fit the stream 'refused.mp4' of 320 x 240 pixels"},
    {"PackedSizeOneLineShort", ibpfYUV422Packed, [](ImageBuffer& image) { image.iSize -= 640; },
     "Channel 0 of the ibpfYUV422Packed image of 320 x 240 pixels (offset 0, line pitch 640) needs bytes 0 to 153599, "
     "but the buffer holds 152960 bytes"},
    {"PlanarSizeOneLineShort", ibpfYUV422Planar, [](ImageBuffer& image) { image.iSize -= 160; },
     "Channel 2 of the ibpfYUV422Planar image of 320 x 240 pixels (offset 115200, line pitch 160) needs bytes 115200 "
     "to 153599, but the buffer holds 153440 bytes"},
    {"PackedPitchBeyondTheSize", ibpfYUV422Packed, [](ImageBuffer& image) { addToEveryPitch(image, 8); },
     "but the buffer holds"},
    {"PlanarPitchBeyondTheSize", ibpfYUV422Planar, [](ImageBuffer& image) { addToEveryPitch(image, 8); },
     "but the buffer holds"},
    {"NegativeSize", ibpfYUV422Packed, [](ImageBuffer& image) { image.iSize = -1; }, "Invalid image buffer size (-1)"},
    {"NoChannelRecords", ibpfYUV422Planar, [](ImageBuffer& image) { image.iChannelCount = 0; },
     "The ibpfYUV422Planar image of 320 x 240 pixels needs 3 channel records, the buffer has 0"},
    {"PlaneBehindTheEnd", ibpfYUV422Planar, [](ImageBuffer& image) { image.pChannels[2].iChannelOffset = image.iSize; },
     "needs bytes 153600 to"},
    {"PlaneBeforeTheStart", ibpfYUV422Planar, [](ImageBuffer& image) { image.pChannels[1].iChannelOffset = -1; },
     "needs bytes -1 to"},
};
INSTANTIATE_TEST_SUITE_P(Faults, VideoStreamRecords, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// The pitch of a packed image may not be below its line: the conversion would read the next line as this one's end.
TEST_F(VideoStreamTest, PackedPitchBelowTheLineIsRefused)
{
    HDMR_VIDEO_STREAM hStream = open("pitch");
    ImageBufferPtr pImage = picture();
    // Gives 638, two bytes below the 640 of a line. The image would still fit its buffer, as 239 *
    // 638 + 640 = 153122 is below 153600, so a check of the memory range alone would let it
    // through.
    pImage->pChannels[0].iLinePitch = 2 * kVideoWidth - 2;
    EXPECT_EQ(DMR_SaveImageBufferToVideoStream(hStream, pImage.get(), 0), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "The line pitch 638 of channel 0 of the ibpfYUV422Packed image of 320 x 240 pixels is "
                               "below its 640 bytes per line");
}

struct VideoNameCase
{
    const char* name;
    // The name as the caller passes it, with or without an extension.
    const char* given;
    TVideoCodec codec;
    // The complete name expected on disk.
    const char* written;
};

class VideoStreamNames : public VideoStreamTest, public ::testing::WithParamInterface<VideoNameCase>
{
};

TEST_P(VideoStreamNames, GetTheCodecsExtensionUnlessTheyEndWithIt)
{
    const VideoNameCase& c = GetParam();
    // No frame is stored: opening and closing is enough to create the file.
    close(open(c.given, c.codec));
    EXPECT_TRUE(std::filesystem::exists(c.written)) << c.written;
    size_t files = 0;
    // Counts the files in the working folder whose names begin with the given one. For "clip" that
    // is "clip.mp4"; a file named just "clip" beside it would make two.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("."))
        files += entry.path().filename().string().find(c.given) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no other file";
}

const VideoNameCase kNames[] = {
    {"WithoutExtension", "clip", vcH264, "clip.mp4"},
    {"WithTheExtension", "kept.mp4", vcH264, "kept.mp4"},
    {"UpperCaseExtension", "upper.MP4", vcH265, "upper.MP4.mp4"},
    {"OtherExtensionForMPEG2", "a.avi", vcMPEG2, "a.avi.m2v"},
    {"PipeNameIsAFile", "pipe:1", vcH264, "pipe:1.mp4"},
    {"ProtocolNameIsAFile", "tcp:", vcMPEG2, "tcp:.m2v"},
};

INSTANTIATE_TEST_SUITE_P(Files, VideoStreamNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<VideoNameCase>& info) { return std::string(info.param.name); });

// "pipe:1" would be FFmpeg's standard output: the stream is a local file and nothing reaches standard output.
TEST_F(VideoStreamTest, PipeNameWritesNothingToStandardOutput)
{
    // Text still buffered from before would otherwise be written into the capture file and counted
    // as the stream's output.
    std::fflush(stdout);
    const int savedOutput = dup(STDOUT_FILENO);
    FILE* pCapture = std::fopen("stdout.txt", "w");
    ASSERT_NE(pCapture, nullptr);
    // Redirects the descriptor itself, so writes that bypass stdio are caught too.
    dup2(fileno(pCapture), STDOUT_FILENO);
    HDMR_VIDEO_STREAM hStream = nullptr;
    // The three results are kept and checked after standard output is back, because a failure
    // message printed now would land in the capture file.
    const int opened = DMR_OpenVideoStream("pipe:1", kVideoWidth, kVideoHeight, vcH264, 50, 0, &hStream);
    const ImageBufferPtr pImage = picture();
    const int stored = DMR_SaveImageBufferToVideoStream(hStream, pImage.get(), 0);
    const int closed = DMR_CloseVideoStream(hStream);
    // Pushes out what was buffered during the calls while the descriptor still points to the
    // capture file.
    std::fflush(stdout);
    // The saved descriptor is then closed with ::close, qualified because the fixture's own
    // close() hides the system call.
    dup2(savedOutput, STDOUT_FILENO);
    ::close(savedOutput);
    std::fclose(pCapture);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(std::filesystem::file_size("stdout.txt"), 0u);
    EXPECT_GT(std::filesystem::file_size("pipe:1.mp4"), 0u);
}

// FFmpeg writes its format dump and the encoders' reports to standard error unless given a message output, and x265
// its own reports. Nothing reaches standard error; FFmpeg's lines are in the log.
TEST_F(VideoStreamTest, FFmpegsMessagesGoToTheLog)
{
    newLog();
    // Has to exist before the first open, since FFmpeg's output dump belongs to the opening of a
    // file.
    StandardErrorCapture capture;
    // write() closes its stream, so reports that an encoder makes at its end fall into the capture
    // as well.
    write(open("h264", vcH264), ibpfYUV422Packed);
    write(open("h265", vcH265), ibpfYUV422Packed);
    write(open("mpeg2", vcMPEG2), ibpfYUV422Packed);
    EXPECT_EQ(capture.text(), "");
    const std::string log = newLog();
    // The libx264 line is searched up to the "@ " only, because an address that changes with each
    // run follows.
    for (const char* line :
         {"logFFmpegMessage: Output #0, mp4, to 'h264.mp4':", "logFFmpegMessage: Output #0, mp4, to 'h265.mp4':",
          "logFFmpegMessage: Output #0, mpeg2video, to 'mpeg2.m2v':", "logFFmpegMessage: [libx264 @ "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

struct ProbeCase
{
    const char* name;
    TVideoCodec codec;
    TImageBufferPixelFormat format;
    // The name that ffprobe reports, which for H.265 is "hevc".
    const char* codecName;
    const char* file;
};

class VideoStreamFiles : public VideoStreamTest, public ::testing::WithParamInterface<ProbeCase>
{
};

TEST_P(VideoStreamFiles, HoldEveryFrameAsFFprobeReadsThem)
{
    if (!hasFFmpegTools())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed (scripts/install-deps)";
    const ProbeCase& c = GetParam();
    write(open("probe", c.codec), c.format);
    const auto values = probeVideo(c.file);
    // The count() guards at(): a value that ffprobe did not report compares as an empty string and
    // fails the check instead of throwing.
    EXPECT_EQ(values.count("codec_name") ? values.at("codec_name") : "", c.codecName);
    EXPECT_EQ(values.count("width") ? values.at("width") : "", "320");
    EXPECT_EQ(values.count("height") ? values.at("height") : "", "240");
    // Expected of each codec and of packed and planar input alike: the stream keeps 4:2:2 and does
    // not reduce the chroma further.
    EXPECT_EQ(values.count("pix_fmt") ? values.at("pix_fmt") : "", "yuv422p");
    // The frames that were read, not a number taken from the file's header, so a frame that got
    // lost shows up.
    EXPECT_EQ(values.count("nb_read_frames") ? values.at("nb_read_frames") : "", "25");
}

// The file's extension depends on the codec: "probe" becomes "probe.mp4" or "probe.m2v".
const ProbeCase kProbes[] = {
    {"H264FromPacked", vcH264, ibpfYUV422Packed, "h264", "probe.mp4"},
    {"H265FromPacked", vcH265, ibpfYUV422Packed, "hevc", "probe.mp4"},
    {"MPEG2FromPacked", vcMPEG2, ibpfYUV422Packed, "mpeg2video", "probe.m2v"},
    {"H264FromPlanar", vcH264, ibpfYUV422Planar, "h264", "probe.mp4"},
    {"MPEG2FromPlanar", vcMPEG2, ibpfYUV422Planar, "mpeg2video", "probe.m2v"},
};

INSTANTIATE_TEST_SUITE_P(Codecs, VideoStreamFiles, ::testing::ValuesIn(kProbes),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

struct QualityCase
{
    const char* name;
    TVideoCodec codec;
    TImageBufferPixelFormat format;
    uint32_t quality;
    const char* file;
    // Lowest luma PSNR of any frame; infinity: equal.
    double minimumPSNR;
};

class VideoStreamQuality : public VideoStreamTest, public ::testing::WithParamInterface<QualityCase>
{
};

TEST_P(VideoStreamQuality, DecodesCloseToTheInput)
{
    if (!hasFFmpegTools())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed (scripts/install-deps)";
    const QualityCase& c = GetParam();
    // The bit rate stays at the default of 8000 from open(), which the name of the MPEG-2 row
    // refers to.
    write(open("quality", c.codec, c.quality), c.format);
    const std::string decoded = decodeToYUV422P(c.file);
    // 4:2:2 has two bytes per pixel on average: 76800 of luma and twice 38400 of chroma make
    // 153600.
    const size_t frameBytes = 2 * kVideoWidth * kVideoHeight;
    // Fatal, because the loop below computes its offsets from this size and would otherwise
    // compare beyond the end or against the wrong frame.
    ASSERT_EQ(decoded.size(), kVideoFrames * frameBytes);
    for (int frame = 0; frame < kVideoFrames; ++frame) {
        const YUV422Picture input = makePicture(kVideoWidth, kVideoHeight, frame);
        const size_t offset = static_cast<size_t>(frame) * frameBytes;
        // Infinity stands for equal pictures, so all three planes are compared byte by byte and
        // not just the luma.
        if (std::isinf(c.minimumPSNR)) {
            // The planes are joined in the order y, u, v, which is how a decoded yuv422p frame
            // lies in memory.
            std::string expected(input.y.begin(), input.y.end());
            expected.append(input.u.begin(), input.u.end());
            expected.append(input.v.begin(), input.v.end());
            // The comparison is reduced to a truth value; EXPECT_EQ on the strings would print
            // whole frames on a failure.
            EXPECT_TRUE(decoded.compare(offset, frameBytes, expected) == 0) << "frame " << frame;
        } else {
            // Checked frame by frame, so one bad picture cannot hide behind a good average.
            EXPECT_GE(lumaPSNR(input, decoded, offset), c.minimumPSNR) << "frame " << frame;
        }
    }
}

// H.264 at quality 100 has to give back the input exactly, from packed and from planar images. The
// lower settings have a floor in dB instead.
const QualityCase kQualities[] = {
    {"H264AtQuality100IsLossless", vcH264, ibpfYUV422Packed, 100, "quality.mp4", INFINITY},
    {"H264AtQuality100FromPlanarIsLossless", vcH264, ibpfYUV422Planar, 100, "quality.mp4", INFINITY},
    {"H264AtQuality50", vcH264, ibpfYUV422Packed, 50, "quality.mp4", 35.0},
    {"MPEG2At8000kbits", vcMPEG2, ibpfYUV422Packed, 50, "quality.m2v", 30.0},
};

INSTANTIATE_TEST_SUITE_P(Codecs, VideoStreamQuality, ::testing::ValuesIn(kQualities),
                         [](const ::testing::TestParamInfo<QualityCase>& info) {
                             return std::string(info.param.name);
                         });

struct StampCase
{
    const char* name;
    TVideoCodec codec;
    // The time stamp in microseconds that the image of this number is stored with.
    int64_t (*stampOf)(int frame);
};

class VideoStreamStamps : public VideoStreamTest, public ::testing::WithParamInterface<StampCase>
{
};

// MP4 and MPEG-2 drop a frame whose time does not rise: repeated, older and missing stamps must still give every
// frame a time of its own.
TEST_P(VideoStreamStamps, KeepEveryFrameWithRisingTimes)
{
    if (!hasFFmpegTools())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed (scripts/install-deps)";
    const StampCase& c = GetParam();
    write(open("stamps", c.codec), ibpfYUV422Packed, c.stampOf);
    const std::string file = c.codec == vcMPEG2 ? "stamps.m2v" : "stamps.mp4";
    // A missing entry becomes an empty string through operator[] and fails the comparison.
    EXPECT_EQ(probeVideo(file)["nb_read_frames"], "25");
    // A raw .m2v stream has no container that holds a time for each frame, so for MPEG-2 the
    // number of frames is the whole check.
    if (c.codec == vcMPEG2)
        return;
    std::vector<double> times = frameTimes(file);
    ASSERT_EQ(times.size(), 25u);
    // Brings equal times next to each other, which adjacent_find() needs, whatever order
    // frameTimes() lists them in.
    std::sort(times.begin(), times.end());
    EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end()) << "every frame has its own time";
}

// With a frame period of 40000, "Repeated" gives 1000000 to frames 0 and 1 and 1040000 to frames 2
// and 3. "Older" gives frame 2 the time 960000, below the 1040000 of frame 1. INT64_MIN marks a
// missing stamp, in "Missing" already on the first image. "FarApart" jumps between INT64_MAX and
// INT64_MIN + 1, whose difference does not fit into 64 bits. "MPEG2CloserThanAFrame" rises by
// 1000, far less than a period.
const StampCase kStamps[] = {
    {"FirstStampZero", vcH264, [](int frame) -> int64_t { return frame * kFramePeriod_us; }},
    {"Repeated", vcH264, [](int frame) -> int64_t { return 1000000 + frame / 2 * kFramePeriod_us; }},
    {"Older", vcH264, [](int frame) -> int64_t { return 1000000 + (frame % 3 == 2 ? -1 : frame) * kFramePeriod_us; }},
    {"Missing", vcH264, [](int frame) -> int64_t { return frame % 2 == 0 ? INT64_MIN : frame * kFramePeriod_us; }},
    {"FarApart", vcH264, [](int frame) -> int64_t { return frame % 2 == 0 ? INT64_MAX : INT64_MIN + 1; }},
    {"MPEG2Repeated", vcMPEG2, [](int) -> int64_t { return 5; }},
    {"MPEG2CloserThanAFrame", vcMPEG2, [](int frame) -> int64_t { return frame * 1000; }},
};

INSTANTIATE_TEST_SUITE_P(Times, VideoStreamStamps, ::testing::ValuesIn(kStamps),
                         [](const ::testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

// Times rise as given: a stamp missing between two images lies one frame period after the one before it.
TEST_F(VideoStreamTest, MissingStampFollowsThePreviousImageByOneFrame)
{
    if (!hasFFmpegTools())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed (scripts/install-deps)";
    // Images come two periods apart, so the gap that a missing stamp gets, one period, can be told
    // from the regular one.
    write(open("missing"), ibpfYUV422Packed,
          [](int frame) { return frame == 5 ? INT64_MIN : 7000000 + frame * 2 * kFramePeriod_us; });
    std::vector<double> times = frameTimes("missing.mp4");
    ASSERT_EQ(times.size(), 25u);
    std::sort(times.begin(), times.end());
    // Times in the file count from the first image, so the 7 seconds drop out. Frame 4 lies at 4 *
    // 0.08 = 0.32 and frame 5, without a stamp, at 0.36 instead of the regular 0.40. Frame 6 has
    // its own stamp again and lies at 0.48, not shifted by the one before it.
    EXPECT_NEAR(times[4], 4 * 0.08, 1e-6);
    EXPECT_NEAR(times[5], 4 * 0.08 + 0.04, 1e-6);
    EXPECT_NEAR(times[6], 6 * 0.08, 1e-6);
}

TEST_F(VideoStreamTest, PausedStreamClosesPlayable)
{
    if (!hasFFmpegTools())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed (scripts/install-deps)";
    HDMR_VIDEO_STREAM hStream = open("paused");
    // The same picture each time; the rising time stamps are what keeps the frames apart.
    for (int frame = 0; frame < kVideoFrames; ++frame)
        ASSERT_EQ(DMR_SaveImageBufferToVideoStream(hStream, picture().get(), frame * kFramePeriod_us), 0);
    ASSERT_EQ(DMR_PauseVideoStream(hStream), 0);
    // Closed without a resume: the file has to be completed from the paused state too.
    close(hStream);
    EXPECT_EQ(probeVideo("paused.mp4")["nb_read_frames"], "25");
    // Decoding gives 25 frames of 153600 bytes, so the frames are not merely counted but can be
    // read in full.
    EXPECT_EQ(decodeToYUV422P("paused.mp4").size(), 25u * 2 * kVideoWidth * kVideoHeight);
}

// The first video calls of several threads at once load FFmpeg once, and every stream opens.
TEST_F(VideoStreamTest, ConcurrentFirstCallsLoadFFmpegOnce)
{
    constexpr int kThreads = 6;
    // Holds the threads until all six have arrived, so that their first calls meet. It is used by
    // reference and outlives them because of the joins below.
    std::barrier start(kThreads);
    // Each thread writes its own element and the vector does not change its size, so no lock is
    // needed. The -1 marks a call that gave no result.
    std::vector<int> results(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // The threads call the interface directly, because the fixture's open() would append
            // to the shared m_streams from several threads.
            HDMR_VIDEO_STREAM hStream = nullptr;
            const std::string name = "concurrent" + std::to_string(i);
            // Even threads open a stream and odd ones initialise the API, so both ways to the
            // first load compete.
            results[static_cast<size_t>(i)] = i % 2 == 0
                                                  ? DMR_OpenVideoStream(name.c_str(), 64, 64, vcH264, 50, 0, &hStream)
                                                  : DMR_InitVideoStreamAPI(nullptr, 0);
            // A failed close overwrites the result, so it shows up in the one comparison after the
            // joins.
            if (hStream != nullptr && DMR_CloseVideoStream(hStream) != 0)
                results[static_cast<size_t>(i)] = -1;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(results, std::vector<int>(kThreads, 0));
    // FFmpeg stays loaded for the whole process.
    const std::string log = readFile(logFile());
    size_t loads = 0;
    // Each search starts one character behind the last hit, so further messages are found and the
    // loop ends at npos.
    for (size_t at = log.find("Will use FFmpeg package 5.x"); at != std::string::npos;
         at = log.find("Will use FFmpeg package 5.x", at + 1))
        ++loads;
    EXPECT_EQ(loads, 1u) << log;
}

// Needs a device and so has the driver fixture as its base. There is no list of streams here; the
// tests close their own.
class VideoStreamOfRequests : public TestDriverPluginTest
{
};

TEST_F(VideoStreamOfRequests, EveryRequestSavedIsAFrame)
{
    if (!hasFFmpegTools())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed (scripts/install-deps)";
    // Must come before open(), because the plug-in reads the picture's shape when the device
    // opens. The size matches the stream below, which refuses images of another one.
    setImage("4,320,240");
    ASSERT_NE(open(), -1);
    HDMR_VIDEO_STREAM hStream = nullptr;
    ASSERT_EQ(DMR_OpenVideoStream("requests", 320, 240, vcH264, 50, 0, &hStream), 0) << lastErrorText();
    // Ten rounds are more than the device's 4 requests, so the loop also depends on the unlock at
    // its end.
    for (int i = 0; i < 10; ++i) {
        const int requestNr = capture();
        ASSERT_GE(requestNr, 0);
        EXPECT_EQ(DMR_ImageRequestSaveToVideoStream(m_hDrv, requestNr, hStream), 0) << lastErrorText();
        // Comes after the save, which still needs the request's image.
        ASSERT_EQ(DMR_ImageRequestUnlock(m_hDrv, requestNr), 0);
    }
    ASSERT_EQ(DMR_CloseVideoStream(hStream), 0);
    EXPECT_EQ(probeVideo("requests.mp4")["nb_read_frames"], "10");
}

TEST_F(VideoStreamOfRequests, UnknownDriverHandleIsRefusedWithoutLastError)
{
    HDMR_VIDEO_STREAM hStream = nullptr;
    ASSERT_EQ(DMR_OpenVideoStream("none", 320, 240, vcH264, 50, 0, &hStream), 0) << lastErrorText();
    // Leaves a known last error behind, as the stream is not paused. The refused call below
    // returns its code and must not change it.
    ASSERT_EQ(DMR_ResumeVideoStream(hStream), DMR_EXECUTION_PROHIBITED);
    EXPECT_EQ(DMR_ImageRequestSaveToVideoStream(12345, 0, hStream), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(lastErrorCode(), DMR_EXECUTION_PROHIBITED);
    // The refused save has not touched the stream, which still closes without an error.
    EXPECT_EQ(DMR_CloseVideoStream(hStream), 0);
}

} // namespace
} // namespace quandortest
