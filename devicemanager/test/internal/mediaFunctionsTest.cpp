// The media functions' helpers and the seams the C interface cannot reach: names, the rate factor, the record check,
// the pause clock, and FFmpeg and FreeImage that do not load.
#include "FFmpegStream.h"
#include "imageBufferLayout.h"
#include "quandorTestEnvironment.h"
#include "videoTestSupport.h"

#include "mediaAdapters/FreeImageAdapter.h"
#include "mediaAdapters/ffmpeg/LibraryAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace quandortest {
namespace {

struct CRFCase
{
    // Becomes the suffix of the test's name through the generator below, so it must be unique in
    // the table and made of letters, digits and underscores.
    const char* name;
    uint32_t quality;
    const char* crf;
};

class QualityToCRF : public ::testing::TestWithParam<CRFCase>
{
};

TEST_P(QualityToCRF, FallsFrom51To0)
{
    EXPECT_EQ(zv::qualityInPercentToCRFString(GetParam().quality), GetParam().crf);
}

// The rows agree with 51 minus the whole part of quality * 51 / 100. For 50 that is 51 - 25 = 26,
// for 99 it is 51 - 50 = 1, and for 1 nothing is taken off, so 1 and 0 share "51". A quality above
// 100 counts as 100: 250 gives "0", not a negative number.
INSTANTIATE_TEST_SUITE_P(Percent, QualityToCRF,
                         ::testing::Values(CRFCase{"Hundred", 100, "0"}, CRFCase{"NinetyNine", 99, "1"},
                                           CRFCase{"Fifty", 50, "26"}, CRFCase{"One", 1, "51"},
                                           CRFCase{"Zero", 0, "51"}, CRFCase{"AboveHundred", 250, "0"}),
                         [](const ::testing::TestParamInfo<CRFCase>& info) { return std::string(info.param.name); });

struct NameCase
{
    const char* name;
    // A plain int rather than the enumeration, so that the table can also hold numbers which name
    // no format.
    int value;
    const char* text;
};

class PixelFormatName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(PixelFormatName, IsTheInterfacesName)
{
    // EXPECT_STREQ tells a null pointer from "", so the rows with an empty text also require that
    // a number without a name still yields a string.
    EXPECT_STREQ(zv::getImageBufferPixelFormatName(GetParam().value), GetParam().text);
}

// The named values run from -1 to 30 with a hole at 19. The rows take both ends, the numbers just
// outside them (-2 and 31) and the hole with its two neighbours, where a table shifted by one
// entry would show.
INSTANTIATE_TEST_SUITE_P(Values, PixelFormatName,
                         ::testing::Values(NameCase{"Auto", -1, "ibpfAuto"}, NameCase{"Raw", 0, "ibpfRaw"},
                                           NameCase{"Mono12PackedV2", 18, "ibpfMono12Packed_V2"},
                                           NameCase{"Unassigned", 19, ""},
                                           NameCase{"YUV422_10Packed", 20, "ibpfYUV422_10Packed"},
                                           NameCase{"Last", 30, "ibpfRGB888Planar"}, NameCase{"AboveTheLast", 31, ""},
                                           NameCase{"BelowAuto", -2, ""}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(VideoCodecName, UnknownCodecsAreNamedInABufferOfTheirThread)
{
    EXPECT_STREQ(zv::getVideoCodecName(vcMPEG2), "vcMPEG2");
    EXPECT_STREQ(zv::getVideoCodecName(vcH265), "vcH265");
    // The pointer is kept, not the text, so that the comparison at the end reads the buffer as it
    // is after the other thread's call.
    const char* pMine = zv::getVideoCodecName(5);
    // Joined at once, so the call for codec 6 has finished before the buffer is read again. With
    // one buffer shared by all threads, the text would now speak of 6.
    std::thread([] { zv::getVideoCodecName(6); }).join();
    EXPECT_STREQ(pMine, "UNKNOWN TVideoCodec(5)");
}

// One image record against the conversions' reads: "" when they may read it, else a part of the refusal.
struct LayoutCase
{
    const char* name;
    TImageBufferPixelFormat format;
    int width;
    int height;
    // Applied to a copy of the record of DMR_AllocImageBuffer.
    void (*change)(ImageBuffer& image);
    const char* fault;
};

class ImageBufferLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(ImageBufferLayout, AdmitsOnlyRecordsWhoseLinesLieInside)
{
    const LayoutCase& c = GetParam();
    ImageBuffer* pImage = nullptr;
    // The allocator sets pitches, offsets and size to match the format, so a row needs to alter
    // just the fields it is about. A failed allocation must end the test here, because the record
    // is dereferenced below.
    ASSERT_EQ(DMR_AllocImageBuffer(&pImage, c.format, c.width, c.height), 0) << lastErrorText();
    const ImageBufferPtr owner(pImage);
    // A copy of the record: its pointers stay the owner's to release.
    ImageBuffer record = *pImage;
    // The copy is shallow. A change to iSize, iWidth or vpData stays in the copy, while one to
    // pChannels[n] writes into the channel records that the owner's image uses too. That is
    // harmless across rows, as each row allocates its own image.
    if (c.change != nullptr)
        c.change(record);
    const std::string fault = zv::findImageBufferLayoutFault(record);
    // An admitted record needs its own comparison, because find("") succeeds in any string and
    // would let a refusal pass.
    if (*c.fault == '\0')
        EXPECT_EQ(fault, "");
    else
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
}

// Rows come in pairs around a limit where possible: a record that just fits and one that is a byte
// short. Byte ranges in the expected texts include their last byte, so "0 to 37" means 38 bytes.
const LayoutCase kLayouts[] = {
    {"Mono8AsAllocated", ibpfMono8, 7, 3, nullptr, ""},
    {"Mono8PaddedWithinTheSize", ibpfMono8, 8, 4,
     [](ImageBuffer& image) {
         // The last line needs its pixels but not its padding: three pitches of 10 plus 8 pixels
         // make 38 bytes, not 40.
         image.pChannels[0].iLinePitch = 10;
         image.iSize = 38;
     },
     ""},
    {"Mono8PaddedOneByteShort", ibpfMono8, 8, 4,
     [](ImageBuffer& image) {
         // The same layout ends at byte 37, which a buffer of 37 bytes (0 to 36) does not have.
         image.pChannels[0].iLinePitch = 10;
         image.iSize = 37;
     },
     "needs bytes 0 to 37, but the buffer holds 37 bytes"},
    {"Mono16PitchBelowTheLine", ibpfMono16, 8, 2, [](ImageBuffer& image) { image.pChannels[0].iLinePitch = 15; },
     "The line pitch 15 of the ibpfMono16 image of 8 x 2 pixels is below its 16 bytes per line"},
    {"RGB888PackedNegativePitch", ibpfRGB888Packed, 4, 2,
     [](ImageBuffer& image) { image.pChannels[0].iLinePitch = -12; }, "below its 12 bytes per line"},
    {"RGBx888PackedAsAllocated", ibpfRGBx888Packed, 5, 5, nullptr, ""},
    {"RGB161616PackedSizeShort", ibpfRGB161616Packed, 3, 3, [](ImageBuffer& image) { image.iSize -= 1; },
     "needs bytes 0 to 53"},
    {"BGR101010AsAllocated", ibpfBGR101010Packed_V2, 3, 2, nullptr, ""},
    {"YUV422PackedOddWidthReadsTheWholePair", ibpfYUV422Packed, 3, 1,
     [](ImageBuffer& image) {
         // Two pixels share four bytes, so the third pixel pulls in a whole second pair: 8 bytes
         // per line, although 3 pixels at 2 bytes would make 6.
         image.iWidth = 3;
         image.pChannels[0].iLinePitch = 6;
     },
     "below its 8 bytes per line"},
    {"YUV411LastGroupReadsItsV", ibpfYUV411_UYYVYY_Packed, 8, 1,
     [](ImageBuffer& image) {
         // Four pixels share six bytes in the order U Y Y V Y Y. Pixel 4 opens the second group,
         // whose V is byte 6 + 3 = 9, so the line needs 10 bytes: more than the pitch of 9, yet
         // less than the 12 of two full groups.
         image.iWidth = 5;
         image.pChannels[0].iLinePitch = 9;
     },
     "below its 10 bytes per line"},
    {"YUV411AsAllocated", ibpfYUV411_UYYVYY_Packed, 8, 2, nullptr, ""},
    {"Mono12PackedStreamFits", ibpfMono12Packed_V1, 4, 2, nullptr, ""},
    {"Mono12PackedStreamOneByteShort", ibpfMono12Packed_V2, 4, 2, [](ImageBuffer& image) { image.iSize -= 1; },
     "needs 12 bytes, but the buffer holds 11 bytes"},
    {"Mono12PackedPitchIsNotUsed", ibpfMono12Packed_V2, 4, 2,
     [](ImageBuffer& image) { image.pChannels[0].iLinePitch = 1; }, ""},
    {"RGB888PlanarAsAllocated", ibpfRGB888Planar, 6, 4, nullptr, ""},
    {"RGB888PlanarPlaneBehind", ibpfRGB888Planar, 6, 4,
     [](ImageBuffer& image) { image.pChannels[2].iChannelOffset += 1; },
     "Channel 2 of the ibpfRGB888Planar image of 6 x 4 pixels (offset 49, line pitch 6) needs bytes 49 to 72, but the "
     "buffer holds 72 bytes"},
    {"YUV444PlanarNegativePitchInside", ibpfYUV444Planar, 2, 2,
     [](ImageBuffer& image) {
         image.pChannels[0].iChannelOffset = 2;
         image.pChannels[0].iLinePitch = -2;
     },
     ""},
    {"YUV444PlanarNegativePitchBefore", ibpfYUV444Planar, 2, 2,
     [](ImageBuffer& image) { image.pChannels[0].iLinePitch = -2; }, "needs bytes -2 to 1"},
    {"YUV422PlanarChromaOfOddWidth", ibpfYUV422Planar, 4, 2,
     [](ImageBuffer& image) {
         // Three pixels need two chroma samples per line, rounded up. The size leaves room for one
         // sample in the second line of the last plane, so a check that rounded down would admit
         // the record.
         image.iWidth = 3;
         image.iSize = image.pChannels[2].iChannelOffset + image.pChannels[2].iLinePitch + 1;
     },
     "Channel 2"},
    {"PlanarWithoutChannelRecords", ibpfRGBx888Planar, 2, 2, [](ImageBuffer& image) { image.pChannels = nullptr; },
     "needs 3 channel records, the buffer has 0"},
    {"NoPixels", ibpfMono8, 2, 2, [](ImageBuffer& image) { image.vpData = nullptr; },
     "Invalid value for 'pBuffer->vpData'(NULL)"},
    {"ZeroWidth", ibpfMono8, 2, 2, [](ImageBuffer& image) { image.iWidth = 0; }, "Invalid image size (0 x 2)"},
    {"UnknownFormatIsLeftToTheFunctions", ibpfMono8, 2, 2,
     [](ImageBuffer& image) { image.pixelFormat = static_cast<TImageBufferPixelFormat>(19); }, ""},
};

INSTANTIATE_TEST_SUITE_P(Records, ImageBufferLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The seams are static and outlive a test, so this fixture, not the test bodies, puts them back.
class MediaSeams : public QuandorTest
{
protected:
    void SetUp() override
    {
        QuandorTest::SetUp();
        // A static call: what it ends belongs to the process and not to the fixture, so it runs
        // ahead of every test body.
        zv::FFmpegStream::closeAll();
    }
    // Runs even when an ASSERT has ended the body early, so a fake clock, directory or library
    // name does not reach the next test. The base class comes last, after the seams are back at
    // their defaults.
    void TearDown() override
    {
        zv::FFmpegStream::setPauseClockForTesting(nullptr);
        ffmpeg::LibraryAdapter::setDefaultPathDirectoryForTesting("");
        zv::FreeImageAdapter::setLibraryNameForTesting("");
        QuandorTest::TearDown();
    }
};

// Ignores the stopwatch it is given, so a pause counts as 2 s however briefly it lasted, and the
// tests need not sleep.
double twoSeconds(const zv::CStopWatch&)
{
    return 2.0;
}

// Times are the caller's minus the time paused: a pause of 2 s between frames 10 and 11 of stamps that ran on
// through it puts frame 11 one frame period after frame 10.
TEST_F(MediaSeams, PauseIsTakenOutOfTheLaterTimes)
{
    if (!hasFFmpegTools())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed (scripts/install-deps)";
    zv::FFmpegStream::setPauseClockForTesting(twoSeconds);
    HDMR_VIDEO_STREAM hStream = nullptr;
    ASSERT_EQ(DMR_OpenVideoStream("paused", kVideoWidth, kVideoHeight, vcH264, 50, 0, &hStream), 0);
    for (int frame = 0; frame < kVideoFrames; ++frame) {
        const ImageBufferPtr pImage =
            makeImage(makePicture(kVideoWidth, kVideoHeight, frame), ibpfYUV422Packed, kVideoWidth, kVideoHeight);
        // The stamps start at 5 s to show that times count from the first image. With a period of
        // 40000 us, frame 10 is stamped 5400000 and frame 11 7440000; less the pause of 2 s, that
        // leaves 40000 us between them.
        const int64_t stamp = 5000000 + frame * kFramePeriod_us + (frame > 10 ? 2000000 : 0);
        ASSERT_EQ(DMR_SaveImageBufferToVideoStream(hStream, pImage.get(), stamp), 0) << lastErrorText();
        // Paused after frame 10 is saved and resumed before frame 11, which matches the jump in
        // the stamps above.
        if (frame == 10) {
            ASSERT_EQ(DMR_PauseVideoStream(hStream), 0);
            ASSERT_EQ(DMR_ResumeVideoStream(hStream), 0);
        }
    }
    ASSERT_EQ(DMR_CloseVideoStream(hStream), 0);
    std::vector<double> times = frameTimes("paused.mp4");
    ASSERT_EQ(times.size(), 25u);
    // Sorted so that the check does not depend on the order in which the times are listed.
    std::sort(times.begin(), times.end());
    // Times are compared relative to the first frame, so a constant start offset in the file does
    // not matter. A pause left in would put frames 11 and later 2 s too high.
    for (size_t frame = 0; frame < times.size(); ++frame)
        EXPECT_NEAR(times[frame] - times[0], 0.04 * static_cast<double>(frame), 1e-6) << frame;
}

// A pause that ends before the first image is forgotten: the first image starts the times.
TEST_F(MediaSeams, PauseBeforeTheFirstImageIsDiscarded)
{
    if (!hasFFmpegTools())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed (scripts/install-deps)";
    zv::FFmpegStream::setPauseClockForTesting(twoSeconds);
    HDMR_VIDEO_STREAM hStream = nullptr;
    ASSERT_EQ(DMR_OpenVideoStream("early", kVideoWidth, kVideoHeight, vcH264, 50, 0, &hStream), 0);
    ASSERT_EQ(DMR_PauseVideoStream(hStream), 0);
    ASSERT_EQ(DMR_ResumeVideoStream(hStream), 0);
    for (int frame = 0; frame < 3; ++frame) {
        const ImageBufferPtr pImage =
            makeImage(makePicture(kVideoWidth, kVideoHeight, frame), ibpfYUV422Packed, kVideoWidth, kVideoHeight);
        // The stamps start at 100 us, far below the pause of 2 s, so taking the pause off them
        // would give times before zero.
        ASSERT_EQ(DMR_SaveImageBufferToVideoStream(hStream, pImage.get(), 100 + frame * kFramePeriod_us), 0);
    }
    ASSERT_EQ(DMR_CloseVideoStream(hStream), 0);
    std::vector<double> times = frameTimes("early.mp4");
    ASSERT_EQ(times.size(), 3u);
    std::sort(times.begin(), times.end());
    // Frame 2 lies two periods of 0.04 s after frame 0.
    EXPECT_NEAR(times[2] - times[0], 0.08, 1e-6);
}

// A failed load: the load error first, then the fixed answer of DMR_InitVideoStreamAPI, which does not try again,
// while opening a stream does.
TEST_F(MediaSeams, VideoStreamAPIThatDidNotLoadIsTriedAgainByOpen)
{
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // six X.
    char pattern[] = "/tmp/zvNoFFmpeg.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const ScopedEnvironmentVariable directory("VEXLOR_RIRUVUR_FFMPEG_DIR", nullptr);
    // The directory has just been created and is empty, so no FFmpeg library can be found in it.
    ffmpeg::LibraryAdapter::setDefaultPathDirectoryForTesting(pattern);
    EXPECT_EQ(DMR_InitVideoStreamAPI(nullptr, 0), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorText(), "None of the supported locations did contain a matching version of all the FFmpeg "
                               "libraries needed. Tried the systems default search path to find version 5.x without "
                               "success.");
    // Same code as before but another text, which is how the test tells the remembered failure
    // from a second search.
    EXPECT_EQ(DMR_InitVideoStreamAPI(nullptr, 0), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorText(), "The video stream API could not be loaded/located.");

    // From here the libraries can be found again, yet DMR_InitVideoStreamAPI must still refuse, as
    // it answers from the failed attempt.
    ffmpeg::LibraryAdapter::setDefaultPathDirectoryForTesting("");
    EXPECT_EQ(DMR_InitVideoStreamAPI(nullptr, 0), DMR_FEATURE_NOT_AVAILABLE);
    HDMR_VIDEO_STREAM hStream = nullptr;
    EXPECT_EQ(DMR_OpenVideoStream("retried", 64, 64, vcH264, 50, 0, &hStream), 0) << lastErrorText();
    EXPECT_EQ(DMR_CloseVideoStream(hStream), 0);
    // The load that opening the stream brought about also clears the remembered failure.
    EXPECT_EQ(DMR_InitVideoStreamAPI(nullptr, 0), 0);
    std::filesystem::remove_all(pattern);
}

// FreeImage that does not load is reported by both image file functions, and the next call tries again.
TEST_F(MediaSeams, ImageFilesWithoutFreeImageAreTriedAgain)
{
    // Comes before the new name is set: an adapter made by an earlier test would go on using the
    // library it has loaded.
    zv::FreeImageAdapter::destroyInstance();
    zv::FreeImageAdapter::setLibraryNameForTesting("libzvNoSuchFreeImage.so.3");
    ImageBuffer* pImage = nullptr;
    ASSERT_EQ(DMR_AllocImageBuffer(&pImage, ibpfMono8, 4, 4), 0);
    const ImageBufferPtr owner(pImage);
    std::memset(pImage->vpData, 7, 16);
    EXPECT_EQ(DMR_SaveImageBuffer(pImage, "missing.png", iffPNG), DMR_LIBRARY_NOT_FOUND);
    EXPECT_EQ(lastErrorText(), "Dynamic Library libzvNoSuchFreeImage.so.3 not found on the system");
    ImageBuffer* pLoaded = nullptr;
    // The file does not exist either, but the library's absence is what gets reported.
    EXPECT_EQ(DMR_LoadImageBuffer(&pLoaded, "missing.png", iffAuto), DMR_LIBRARY_NOT_FOUND);
    EXPECT_EQ(pLoaded, nullptr);
    EXPECT_FALSE(std::filesystem::exists("missing.png"));

    // No destroyInstance here, unlike above: the calls below succeed only if the failed load was
    // not kept.
    zv::FreeImageAdapter::setLibraryNameForTesting("");
    EXPECT_EQ(DMR_SaveImageBuffer(pImage, "found.png", iffPNG), 0) << lastErrorText();
    EXPECT_EQ(DMR_LoadImageBuffer(&pLoaded, "found.png", iffAuto), 0) << lastErrorText();
    // Takes ownership before the ASSERT, which may leave the test.
    const ImageBufferPtr loaded(pLoaded);
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->pixelFormat, ibpfMono8);
}

} // namespace
} // namespace quandortest
