// The request data the capture thread fills: tiling several images into one display, buffer parts, the
// information block and lines, and failures of the object API on the way.
#include "captureThreadFixture.h"

#include <cstring>
#include <string>

namespace capturetest {
namespace {

// The pixels of a request of the device as they are now, through the C interface.
std::string requestPixels(va::Device& dev, int requestNr)
{
    ImageBuffer* pImage = nullptr;
    EXPECT_EQ(DMR_GetImageRequestBuffer(dev.hDrv(), requestNr, &pImage), 0);
    if (pImage == nullptr)
        return std::string();
    const std::string pixels(static_cast<const char*>(pImage->vpData), static_cast<size_t>(pImage->iSize));
    DMR_ReleaseImageRequestBufferDesc(&pImage);
    return pixels;
}

std::string rows(const RequestData& data, int firstRow, int rowCount)
{
    const ImageBuffer* pImage = data.image.getBuffer();
    const size_t pitch = static_cast<size_t>(pImage->pChannels[0].iLinePitch);
    return std::string(static_cast<const char*>(pImage->vpData) + pitch * static_cast<size_t>(firstRow),
                       pitch * static_cast<size_t>(rowCount));
}

class CaptureRequestDataTest : public CaptureThreadTest
{
protected:
    // One single request taken into the display; the pixels it had then.
    std::string captureOne(CaptureThread& thread, RequestData& shown)
    {
        const size_t before = m_handler.count(imageInfoEvent);
        EXPECT_EQ(thread.RequestSingle(false), 0);
        EXPECT_TRUE(m_handler.waitForCount(imageInfoEvent, before + 1));
        EXPECT_TRUE(settle(thread, *m_pCamera));
        takeImage(thread, shown);
        return requestPixels(*m_pCamera, shown.requestNr);
    }
};

// Three images of 100 rows per display: the fourth lands on rows 0-99 again; another format starts a new buffer.
TEST_F(CaptureRequestDataTest, TiledImagesWrapAroundAndAnotherFormatStartsAgain)
{
    constexpr int kRows = 100;
    setImage(*m_pCamera, kImageWidth, kRows, ibpfMono8);
    CaptureThread& thread = start(1);
    thread.SetImagesPerDisplayCount(3);
    RequestData shown;
    std::vector<std::string> images;
    for (int i = 0; i < 4; ++i)
        images.push_back(captureOne(thread, shown));
    const ImageBuffer* pTiles = shown.image.getBuffer();
    ASSERT_NE(pTiles, nullptr);
    EXPECT_EQ(pTiles->pixelFormat, ibpfMono8);
    EXPECT_EQ(pTiles->iHeight, 3 * kRows);
    ASSERT_NE(images[0], images[3]) << "the pattern must move";
    EXPECT_EQ(rows(shown, 0, kRows), images[3]);
    EXPECT_EQ(rows(shown, kRows, kRows), images[1]);
    EXPECT_EQ(rows(shown, 2 * kRows, kRows), images[2]);
    // The display's data came from the request shown.
    EXPECT_EQ(shown.requestInfo.frameNr, m_handler.infos().back().frameNr);

    setImage(*m_pCamera, kImageWidth, kRows, ibpfRGB888Packed);
    const std::string colour = captureOne(thread, shown);
    pTiles = shown.image.getBuffer();
    EXPECT_EQ(pTiles->pixelFormat, ibpfRGB888Packed);
    EXPECT_EQ(pTiles->iHeight, 3 * kRows);
    EXPECT_EQ(rows(shown, 0, kRows), colour);
    EXPECT_EQ(rows(shown, kRows, 2 * kRows), std::string(2 * static_cast<size_t>(kRows) * 3 * kImageWidth, '\0'));
}

struct PartCase
{
    const char* name;
    int wantedPart;
    int shownPart;
    int width;
    bool isCompressed;
};

class BufferPartShown : public CaptureRequestDataTest, public ::testing::WithParamInterface<PartCase>
{
};

// The camera sends its image, a JPEG picture and a 256 x 64 ramp.
TEST_P(BufferPartShown, IsTheWantedOneWhenTheRequestHasIt)
{
    const PartCase& c = GetParam();
    tc::writeInt32(baseSettingEntry(*m_pCamera, "BufferPartCount"), 3);
    CaptureThread& thread = start(1);
    thread.SetBufferPartIndex(c.wantedPart);
    RequestData shown;
    captureOne(thread, shown);
    EXPECT_EQ(shown.bufferPartIndex, c.shownPart);
    EXPECT_EQ(shown.isCompressed, c.isCompressed);
    // Without a decoder the compressed part stays as it is; the result is the request's.
    EXPECT_EQ(shown.requestInfo.result, va::rrOK);
    if (!c.isCompressed) {
        const ImageBuffer* pImage = shown.image.getBuffer();
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->iWidth, c.width);
        EXPECT_EQ(shown.pixelFormatName, "Mono8");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferPartShown,
                         ::testing::Values(PartCase{"ThePartBeyondTheLastShowsPartZero", 5, 0, kImageWidth, false},
                                           PartCase{"TheLastPart", 2, 2, 256, false},
                                           PartCase{"TheJpegPart", 1, 1, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlotPathCase
{
    const char* name;
    const char* path;
    int valueType;
};

class InfoPlotValue : public CaptureRequestDataTest, public ::testing::WithParamInterface<PlotPathCase>
{
};

// A request without the plotted property is still reported, with the value left alone.
TEST_P(InfoPlotValue, IsReadByTypeOrLeftWhenTheRequestLacksIt)
{
    CaptureThread& thread = start(1);
    thread.SetCurrentPlotInfoPath(GetParam().path);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    ASSERT_TRUE(m_handler.waitForCount(imageInfoEvent, 3)) << eventSummary(m_handler);
    thread.SetLiveMode(false, true);
    EXPECT_EQ(m_handler.count(liveModeAborted), 0u) << eventSummary(m_handler);
    for (const RequestInfoData& info : m_handler.infos()) {
        EXPECT_EQ(info.valueType, GetParam().valueType);
        EXPECT_EQ(info.value.i64, info.valueType == 0x10005 ? info.frameNr : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoPlotValue,
                         ::testing::Values(PlotPathCase{"FrameNr", "Info/FrameNr", 0x10005},
                                           PlotPathCase{"Missing", "Info/NoSuchProperty", 0x10001}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure of the object API while a request is handled (here a processing result that is no enumeration) ends
// live mode with its text and gives the request back; the thread goes on.
TEST_F(CaptureRequestDataTest, FailureWhileHandlingARequestEndsLiveModeAndReturnsIt)
{
    const int count = requestCount(*m_pCamera);
    std::vector<HOBJ> broken;
    for (int nr = 0; nr < count; ++nr)
        broken.push_back(vexlortest::addProperty(requestEntry(*m_pCamera, nr, "ImageProcessingResults"), "Broken",
                                                 tc::kTypeString, cfReadAccess));
    CaptureThread& thread = start(1);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    ASSERT_TRUE(m_handler.waitForCount(liveModeAborted, 1)) << eventSummary(m_handler);
    EXPECT_FALSE(thread.GetLiveMode());
    ASSERT_TRUE(settle(thread, *m_pCamera));
    EXPECT_FALSE(m_handler.events(liveModeAborted).front().text.empty());
    EXPECT_EQ(m_handler.count(imageReadyEvent), 0u);
    for (int nr = 0; nr < count; ++nr)
        EXPECT_EQ(requestState(*m_pCamera, nr), va::rsIdle) << nr;
    // Still running: a request without the broken entry is handled.
    for (const HOBJ hBroken : broken)
        vexlortest::removeComponent(hBroken);
    ASSERT_EQ(thread.RequestSingle(false), 0);
    EXPECT_TRUE(m_handler.waitForCount(imageReadyEvent, 1)) << eventSummary(m_handler);
}

// 256 images of 4096 x 3000 RGB pixels need more than an image buffer may hold: live mode ends with the reason and
// the display gets the image alone.
TEST_F(CaptureRequestDataTest, TilesThatCannotBeAllocatedEndLiveMode)
{
    setRequestCount(*m_pCamera, 2);
    setImage(*m_pCamera, 4096, 3000, ibpfRGB888Packed);
    CaptureThread& thread = start(1);
    thread.SetImagesPerDisplayCount(256);
    ASSERT_TRUE(thread.SetLiveMode(true, false));
    ASSERT_TRUE(m_handler.waitForCount(imageReadyEvent, 1)) << eventSummary(m_handler);
    RequestData shown;
    takeImage(thread, shown);
    EXPECT_FALSE(thread.GetLiveMode());
    ASSERT_EQ(m_handler.count(liveModeAborted), 1u) << eventSummary(m_handler);
    EXPECT_TRUE(
        m_handler.events(liveModeAborted).front().text.StartsWith("The images of one display could not be combined: "))
        << m_handler.events(liveModeAborted).front().text;
    const ImageBuffer* pImage = shown.image.getBuffer();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->iHeight, 3000);
    EXPECT_EQ(pImage->pixelFormat, ibpfRGB888Packed);
}

// A request number the driver does not know: result 2, the image stays, nothing raises.
TEST_F(CaptureRequestDataTest, UnknownRequestNumberGivesAnErrorResult)
{
    CaptureThread& thread = start(1);
    RequestData data;
    const ImageBuffer* const pBefore = data.image.getBuffer();
    CaptureThreadTestAccess(thread).underMainLock([&] { thread.GetRequestData(data, 1000, false); });
    EXPECT_EQ(data.requestInfo.result, va::rrError);
    EXPECT_EQ(data.requestNr, 1000);
    EXPECT_EQ(data.image.getBuffer(), pBefore);
    EXPECT_NO_THROW(thread.UnlockRequest(1000, true));
    std::vector<wxString> lines;
    thread.GetImageInfo(lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(CaptureRequestDataTest, ImageInfoDescribesTheDisplayedRequest)
{
    CaptureThread& thread = start(1);
    RequestData shown;
    captureOne(thread, shown);
    captureOne(thread, shown);
    std::vector<wxString> lines;
    thread.GetImageInfo(lines);
    const wxString frameLine = wxString::Format("FrameNr: %lld", static_cast<long long>(shown.requestInfo.frameNr));
    EXPECT_NE(std::find(lines.begin(), lines.end(), frameLine), lines.end());
    for (const wxString& line : lines)
        EXPECT_FALSE(line.StartsWith("ImageProcessingResults")) << line;
}

// The lines of a tree of the TestDriver device: values, several values, invisible entries, lists and the processing
// results.
TEST_F(CaptureRequestDataTest, BufferInfoHasALinePerValueAndOneForTheProcessingSteps)
{
    va::Device& dev = testDevice();
    dev.open();
    const HOBJ hList = fixtureList(dev, "InfoLines");
    tc::writeInt32(vexlortest::addProperty(hList, "Single", tc::kTypeInt32), 7);
    const HOBJ hTriple = vexlortest::addProperty(hList, "Triple", tc::kTypeInt32);
    tc::setValueCount(hTriple, 3);
    for (int i = 0; i < 3; ++i)
        tc::writeInt32(hTriple, 10 + i, i);
    vexlortest::setFlag(vexlortest::addProperty(hList, "Hidden", tc::kTypeInt32), cfInvisible, true);
    const HOBJ hNested = vexlortest::addList(hList, "Nested");
    tc::writeInt32(vexlortest::addProperty(hNested, "Inner", tc::kTypeInt32), 5);
    const HOBJ hResults = vexlortest::addList(hList, "ImageProcessingResults");
    const std::pair<const char*, int> steps[] = {{"FormatConversion", va::iprApplied},
                                                 {"Mirror", va::iprNotActive},
                                                 {"ColorTwist", va::iprApplied},
                                                 {"Sharpen", va::iprFailure},
                                                 {"LUT", va::iprSkipped}};
    for (const auto& [pName, result] : steps)
        tc::writeInt32(vexlortest::addProperty(hResults, pName, tc::kTypeInt32), result);
    vexlortest::setFlag(vexlortest::addProperty(hResults, "HiddenStep", tc::kTypeInt32), cfInvisible, true);

    const va::Component first = va::Component(static_cast<int>(hList)).firstChild();
    const va::Component resultsFirst = va::Component(static_cast<int>(hResults)).firstChild();
    std::vector<wxString> lines;
    CaptureThread::CollectBufferInfo(first, resultsFirst, lines, "Request/");
    EXPECT_EQ(lines, (std::vector<wxString>{"Request/Single: 7", "Request/Triple[0]: 10", "Request/Triple[1]: 11",
                                            "Request/Triple[2]: 12", "Request/Nested/Inner: 5",
                                            "Image Processing Applied: FormatConversion -> ColorTwist -> "
                                            "Sharpen(FAILED)"}));
}

} // namespace
} // namespace capturetest
