// The display update of the main frame: requests of the simulated camera, fetched by its capture thread, routed to
// the displays, recorded and given back; and the analysis plots on their notebook pages.
#include "../../display/test/ImageCanvasTestAccess.h"
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "PixelProbes.h"
#include "PlotCanvasFeatureVsTime.h"
#include "PlotCanvasImageAnalysis.h"
#include "Screenshot.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "canvasGeometry.h"
#include "videoTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/grid.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace displayUpdateGuiTest {
namespace {

namespace va = Vexlor::acquire;

// The frame size all requests of the simulated camera get. The ramp test samples columns up to 140
// and the middle row, and the recording test tells this size from an 8 by 8 picture, so a change
// here has to keep both true.
constexpr int kDisplayUpdateImageWidth = 160;
constexpr int kDisplayUpdateImageHeight = 120;

// How often the log window holds text.
size_t occurrences(const wxString& text, const wxString& part)
{
    size_t count = 0;
    // The search resumes behind the last hit, so overlapping hits count once. The part must not be
    // empty: with length 0 the search would find the same place again and never end.
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length()))
        ++count;
    return count;
}

// The main frame with two displays and a capture thread of the simulated camera (small Mono8 ramps, no frame delay)
// that reports to it, as the device handler runs it.
class TesselinkFrameDisplayUpdate : public TesselinkGuiTest
{
protected:
    // The camera is fully configured before the capture thread starts, so that even the first
    // request has the small Mono8 format. A failed ASSERT ends only this method; GoogleTest then
    // skips the test body but still runs TearDown, which must cope with a half-built fixture.
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_manager.emplace();
        m_pCamera = m_manager->getDevice(va::dmdsmSerial, "VD000001");
        ASSERT_NE(m_pCamera, nullptr);
        m_pCamera->open();
        const va::DeviceComponentLocator base(m_pCamera, va::dmltSetting, "Base");
        // The paths are looked up relative to the "Base" setting, and the values are written as
        // strings, the way the properties spell them.
        va::Property(base.findComponent("Camera/FrameDelay_us")).writeS("0");
        va::Property(base.findComponent("Camera/TestMode")).writeS("HorizontalMonoRamp");
        va::CameraSettingsBase settings(m_pCamera);
        settings.aoiWidth.write(kDisplayUpdateImageWidth);
        settings.aoiHeight.write(kDisplayUpdateImageHeight);
        setFormat("Mono8");

        m_pFrame = createFrame();
        TesselinkFrameTestAccess access(*m_pFrame);
        // The count has to be in place before the display windows are created. The tests rely on
        // exactly the displays 0 and 1.
        access.displayCountX() = 2;
        m_pFrame->CreateDisplayWindows();
        // Handlers bound at run time are asked first, and this one does not call Skip(), so the
        // event ends here. The frame does not update itself when an image arrives; each test
        // decides when to update, and with which flags.
        m_pFrame->Bind(imageReadyEvent, [this](wxCommandEvent&) { ++m_readyEvents; });
        // Swallowed for the same reason: without Skip() no other handler of the frame sees the
        // event.
        m_pFrame->Bind(imageInfoEvent,
                       [](wxCommandEvent&) {});
        m_pFunctions = std::make_unique<va::FunctionInterface>(m_pCamera);
        m_pThread = new CaptureThread(m_pFunctions.get(), m_pCamera, m_pFrame, 1);
        ASSERT_EQ(m_pThread->Create(0), wxTHREAD_NO_ERROR);
        // Set between Create and Run, while the thread function is not running yet.
        m_pThread->SetImagesPerDisplayCount(1);
        ASSERT_EQ(m_pThread->Run(), wxTHREAD_NO_ERROR);
        m_pThread->SetActive();
    }
    // Takes things down in reverse order of use: the thread function stops, the windows go, then
    // the thread object, then the function interface it points to, and last the manager the device
    // came from.
    void TearDown() override
    {
        // Null when an ASSERT in SetUp returned before the thread was made.
        if (m_pThread != nullptr) {
            m_pThread->SetLiveMode(false, true);
            // For a joinable wxThread, Delete() asks the thread to end and waits for it, but
            // leaves the object alive. That is why the object can be deleted separately below,
            // after the windows.
            m_pThread->Delete();
        }
        // The displays refer to the requests' buffers: they go before the thread returns the requests.
        destroyAllWindows();
        delete m_pThread;
        m_pFunctions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }

    // Affects requests captured afterwards, so tests call it before captureOne().
    void setFormat(const std::string& format) { va::ImageDestination(m_pCamera).pixelFormat.writeS(format); }
    // One request, announced to the frame.
    void captureOne()
    {
        // The counter moves only while events are pumped, so a value taken before the request
        // cannot miss its announcement. An ASSERT in this helper leaves the helper only, not the
        // calling test.
        const int before = m_readyEvents;
        ASSERT_EQ(m_pThread->RequestSingle(false), 0);
        ASSERT_TRUE(pumpUntil([&] { return m_readyEvents > before; }));
    }
    void update(bool logRequestInformation, bool newRequest, va::labs::VideoStream* pStream = nullptr)
    {
        // Hands camera and thread to the frame directly, so no active device is needed. With
        // newRequest false the frame only shows again what it has stored; with true it fetches
        // from the capture thread.
        access().updateDataOf(m_pCamera, m_pThread, pStream, idrmDefault, logRequestInformation, newRequest, false);
    }
    // The request is locked (Ready) rather than given back (Idle).
    bool isLocked(int requestNr) const { return m_pFunctions->getRequest(requestNr)->state.read() == va::rsReady; }
    // A short-lived wrapper. The references it returns point into the frame, so an assignment such
    // as access().isImageFromFile() = true lasts after the wrapper is gone.
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    // The stored data of one display, not of the canvas that paints it; several tests compare the
    // two. An index without a display throws instead of creating an entry.
    RequestData& shown(size_t display) { return access().displayData().at(display); }
    wxString logText() { return access().logWindow()->GetValue(); }

    // An optional, so that SetUp and TearDown decide when the manager lives, rather than the
    // construction and destruction of the fixture.
    std::optional<va::DeviceManager> m_manager;
    // Not owned: obtained from m_manager and not to be used once that is reset.
    va::Device* m_pCamera = nullptr;
    std::unique_ptr<va::FunctionInterface> m_pFunctions;
    TesselinkFrame* m_pFrame = nullptr;
    // Owned by the fixture and deleted in TearDown, after the windows.
    CaptureThread* m_pThread = nullptr;
    // Counts the announcements handled by the event loop, not the images captured: a request whose
    // event is still queued is not included.
    int m_readyEvents = 0;
};

TEST_F(TesselinkFrameDisplayUpdate, FetchedRequestReplacesTheTargetAndUnlocksOnlyItsPrevious)
{
    // Planted beforehand, so that the empty list after the update shows that an arriving image
    // clears a timeout issue.
    access().issues().push_back(m_pFrame->GetRequestTimeoutIssue());
    captureOne();
    update(false, true);
    EXPECT_TRUE(access().issues().empty());
    const int first = shown(0).requestNr;
    // A display without a request has the number -1, so 0 is already a valid request.
    ASSERT_GE(first, 0);
    EXPECT_TRUE(isLocked(first));

    // Nothing new waits: the capture thread hands out the shown request again, which the display keeps.
    update(false, true);
    EXPECT_EQ(shown(0).requestNr, first);
    EXPECT_TRUE(isLocked(first));

    captureOne();
    update(false, true);
    const int second = shown(0).requestNr;
    ASSERT_GE(second, 0);
    // The first request stayed locked while it was shown, so the camera could not fill it again
    // and the new image has to sit in another one.
    EXPECT_NE(second, first);
    EXPECT_FALSE(isLocked(first));
    EXPECT_TRUE(isLocked(second));
    // Compares pointers, not pixels: the canvas has to show the very buffer that is stored for the
    // display, which is why that request must stay locked.
    EXPECT_EQ(access().displays()[0]->GetImageBuffer(), shown(0).image.getBuffer());
    // Without map entries everything goes to display 0, and display 1 never got a request.
    EXPECT_EQ(shown(1).requestNr, -1);
}

TEST_F(TesselinkFrameDisplayUpdate, SettingAndSequencerMapsPickTheDisplay)
{
    // With both maps still empty the image lands on display 0. Its setting number becomes the key
    // of the map entry below.
    captureOne();
    update(false, true);
    const int base = shown(0).requestInfo.settingUsed;
    const int onFirst = shown(0).requestNr;

    // Display 3 of two is display 1.
    access().settingToDisplayMap()[base] = 3;
    captureOne();
    update(false, true);
    const int onSecond = shown(1).requestNr;
    ASSERT_GE(onSecond, 0);
    // Only the previous request of the display that receives the image is given back. Display 0
    // was not the target, so its request stays shown and locked.
    EXPECT_EQ(shown(0).requestNr, onFirst);
    EXPECT_TRUE(isLocked(onFirst));

    // Any sequencer entry wins over the setting map; the camera reports no active sequencer set (0).
    access().sequencerSetToDisplayMap()[0] = 0;
    captureOne();
    update(false, true);
    // The setting map still says 3, which would mean display 1. That display 0 changed and display
    // 1 kept its request shows that the sequencer entry decided.
    EXPECT_NE(shown(0).requestNr, onFirst);
    EXPECT_FALSE(isLocked(onFirst));
    EXPECT_EQ(shown(1).requestNr, onSecond);
    EXPECT_TRUE(isLocked(onSecond));
}

TEST_F(TesselinkFrameDisplayUpdate, PlainRefreshFetchesNothingAndShowsTheStoredImage)
{
    captureOne();
    update(false, true);
    const int held = shown(0).requestNr;
    ImageCanvas* const pCanvas = access().displays()[0];
    // A marker: the refresh has to clear it, which the check for an empty text below detects.
    pCanvas->SetCustomOverlayText("cam1");
    // Another image waits; the refresh must leave it waiting.
    captureOne();
    // Takes the stored picture off the canvas by giving it an empty one. Otherwise the buffer
    // comparison after the refresh would hold even if the refresh did nothing.
    pCanvas->SetImage(RequestData().image, 0, true);

    update(false, false);
    EXPECT_EQ(shown(0).requestNr, held);
    EXPECT_TRUE(isLocked(held));
    EXPECT_TRUE(pCanvas->GetCustomOverlayText().empty());
    EXPECT_EQ(pCanvas->GetImageBuffer(), shown(0).image.getBuffer());

    update(false, true);
    // The counterpart of the refresh: the waiting image is still there and is fetched as soon as a
    // new request is asked for.
    EXPECT_NE(shown(0).requestNr, held);
}

TEST_F(TesselinkFrameDisplayUpdate, ImageFromFileGivesTheReplacedRequestBackOnce)
{
    captureOne();
    update(false, true);
    const int held = shown(0).requestNr;
    ASSERT_GE(held, 0);
    // A file loaded into the display keeps the number of the request it replaces.
    SetRequestDataFromWxImage(shown(0), wxImage(8, 8));
    // Stands for the text of a loaded file; it has to reach the canvas along with the picture.
    shown(0).infoLines = {"File: picture.png"};
    access().isImageFromFile() = true;

    update(false, false);
    EXPECT_FALSE(isLocked(held));
    // The number is reset together with the unlock. Left at its old value, a later update would
    // give the same request back a second time, perhaps while the camera is already using it
    // again.
    EXPECT_EQ(shown(0).requestNr, -1);
    ImageCanvas* const pCanvas = access().displays()[0];
    EXPECT_EQ(pCanvas->GetImageBuffer(), shown(0).image.getBuffer());
    EXPECT_EQ(ImageCanvasTestAccess(*pCanvas).infoLines(), std::vector<wxString>{"File: picture.png"});

    // While the file is shown, image-ready updates fetch nothing.
    captureOne();
    update(false, true);
    EXPECT_EQ(shown(0).requestNr, -1);
    // The width of 8 instead of 160 shows that the file's picture is still stored, although a
    // camera image was announced.
    EXPECT_EQ(shown(0).image.getBuffer()->iWidth, 8);
}

TEST_F(TesselinkFrameDisplayUpdate, FullScreenModeLeavesTheDisplaysAlone)
{
    captureOne();
    access().isDisplayCanvasInFullScreenMode() = true;
    update(false, true);
    // The request is fetched and stored as usual; full screen mode only keeps it from being handed
    // to the canvas.
    ASSERT_GE(shown(0).requestNr, 0);
    EXPECT_NE(access().displays()[0]->GetImageBuffer(), shown(0).image.getBuffer());
}

TEST_F(TesselinkFrameDisplayUpdate, LogsTheInformationLinesJoinedInTheButtonTextColour)
{
    captureOne();
    // Leaves only the output of the next update in the window, so the whole text can be compared.
    access().logWindow()->Clear();
    update(true, true);
    const std::vector<wxString>& lines = shown(0).infoLines;
    ASSERT_FALSE(lines.empty());
    wxString joined;
    // Builds the expected text: the lines A, B and C give "A, B, C", with no separator in front of
    // the first one.
    for (const wxString& line : lines)
        joined += (joined.empty() ? "" : ", ") + line;
    EXPECT_EQ(logText(), joined + "\n");
    EXPECT_NE(joined.find("FrameNr: "), wxString::npos) << joined;
    wxTextAttr style;
    // Position 1 lies inside the logged line, so the style read is that of the text itself.
    ASSERT_TRUE(access().logWindow()->GetStyle(1, style));
    EXPECT_EQ(style.GetTextColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

struct FormatMessageCase
{
    const char* name;
    const char* format;
    const char* message;
    // Applies to two counts, that of the full message and that of the bare prefix "UpdateData: ".
    // The message therefore has to contain the prefix exactly once.
    size_t expected;
};

// Adds only the parameter interface. TestWithParam would bring in a second ::testing::Test base
// beside the one the fixture already has.
class TesselinkFrameDisplayUpdateFormat : public TesselinkFrameDisplayUpdate,
                                          public ::testing::WithParamInterface<FormatMessageCase>
{
};

TEST_P(TesselinkFrameDisplayUpdateFormat, WritesOneMessagePerFormatChange)
{
    setFormat(GetParam().format);
    access().logWindow()->Clear();
    // Two images of the same format: the first update meets the new format and may write the
    // message, the second must stay silent. For Mono12 that makes 1 message from 2 images, for
    // Mono8 none.
    for (int i = 0; i < 2; ++i) {
        captureOne();
        update(false, true);
    }
    EXPECT_EQ(occurrences(logText(), GetParam().message), GetParam().expected) << logText();
    // Catches any other message with this prefix, which the count of the exact text would miss.
    EXPECT_EQ(occurrences(logText(), "UpdateData: "), GetParam().expected) << logText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TesselinkFrameDisplayUpdateFormat,
    ::testing::Values(
        FormatMessageCase{"Converted", "Mono12",
                          "UpdateData: Please note that pixel format Mono12 will require additional CPU time as it "
                          "needs to be converted for displaying.\n",
                          1},
        FormatMessageCase{"Direct", "Mono8", "UpdateData: ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesselinkFrameDisplayUpdate, HardDiskRecordingStoresTheTargetDisplaysRequest)
{
    const std::string folder = homeFolder() + "/recording";
    std::filesystem::create_directories(folder);
    // A reference into the frame, so the fields set below are what the update reads.
    RecordingParameters& recording = access().hardDiskRecordingParameters();
    recording.recordingStatusEnabled = true;
    recording.recordingDir = folder;
    // wxImage always has its BMP handler, so the file can be loaded below without registering one.
    recording.outputFileFormat = iffBMP;
    // The current display 0 shows another picture than the request, which goes to display 1.
    SetRequestDataFromWxImage(shown(0), wxImage(8, 8));
    captureOne();
    // Fetches the first image straight from the thread, past the frame's routing and recording,
    // just to learn the setting number. The map entry can then be made before the image that
    // counts is captured.
    m_pThread->GetImageData(shown(1), idrmDefault);
    const int settingUsed = shown(1).requestInfo.settingUsed;
    access().settingToDisplayMap()[settingUsed] = 1;
    captureOne();
    update(false, true);
    // Read after the update, so it belongs to the second image, the one the frame recorded.
    const int64_t frameNr = shown(1).requestInfo.frameNr;

    // The frame number is padded with zeros to 20 digits: frame 7 gives
    // IMG00000000000000000007.bmp. The cast matches %lld on platforms where int64_t is not long
    // long.
    const std::string expected =
        folder + "/" + wxString::Format("IMG%020lld", static_cast<long long>(frameNr)).ToStdString() + ".bmp";
    ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
    wxImage saved(expected, wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(saved.IsOk());
    // The size tells the pictures apart: 160 by 120 is the camera image of display 1, 8 by 8 would
    // be the picture of the current display 0.
    EXPECT_EQ(saved.GetWidth(), kDisplayUpdateImageWidth);
    EXPECT_EQ(saved.GetHeight(), kDisplayUpdateImageHeight);

    // A refresh records nothing.
    access().selectedDisplayIndex() = 1;
    update(false, false);
    // Counts the directory entries. The first image did not pass through the frame, so the single
    // entry is the file of the second.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(TesselinkFrameDisplayUpdate, LiveRampShowsWithItsHistogramAndTheAOIOutline)
{
    showAndPaint(m_pFrame);
    // Page 0 is the log, so page 1 holds the first plot. Selecting the page is what makes its plot
    // active.
    access().analysisNotebook()->SetSelection(1);
    const ImageAnalysisPlotControls& page = access().analysisControls(1);
    ASSERT_TRUE(page.pPlot->IsActive());
    ASSERT_TRUE(m_pThread->SetLiveMode(true, false));
    for (int i = 0; i < 5; ++i) {
        // Taken anew in each round, so that every update follows an announcement that came after
        // the previous one.
        const int before = m_readyEvents;
        ASSERT_TRUE(pumpUntil([&] { return m_readyEvents > before; }));
        update(false, true);
    }
    // Live mode ends before the pictures are taken, so that the screen is not compared with the
    // buffer while images keep coming.
    m_pThread->SetLiveMode(false, true);
    ImageCanvas* const pCanvas = access().displays()[0];
    // Refresh() only marks the window as outdated; Update() paints it at once. The screenshot
    // needs the finished painting, hence also the wait for the end of the display.
    pCanvas->Refresh();
    pCanvas->Update();
    ASSERT_TRUE(pumpUntil([pCanvas] { return !ImageCanvasTestAccess(*pCanvas).isDisplayInProgress(); }));
    page.pPlot->Refresh();
    page.pPlot->Update();
    pumpPending();

    const ImageBuffer* const pBuffer = shown(0).image.getBuffer();
    ASSERT_NE(pBuffer, nullptr);
    // The sampling below reads one byte per pixel, which holds for Mono8 only.
    ASSERT_EQ(pBuffer->pixelFormat, ibpfMono8);
    const wxImage shot = takeScreenshot(pCanvas, "ramp");
    const ImageCanvasTestAccess canvas(*pCanvas);
    const double scale = canvas.scale();
    ASSERT_GT(scale, 0.0);
    const auto* pPixels = static_cast<const unsigned char*>(pBuffer->vpData);
    std::vector<int> samples;
    for (const int x : {20, 60, 100, 140}) {
        const int y = kDisplayUpdateImageHeight / 2;
        // The half pixel aims at the middle of the enlarged pixel. With scale 2 and origin 0,
        // column 20 covers the window positions 40 and 41, and (20 + 0.5) * 2 gives 41.
        const wxPoint at(static_cast<int>((x + canvas.imageOrigin().x + 0.5) * scale),
                         static_cast<int>((y + canvas.imageOrigin().y + 0.5) * scale));
        const CanvasPoint pixel = imagePixelAt(at.x, at.y, scale, canvas.imageOrigin().x, canvas.imageOrigin().y);
        // The way back has to give the same pixel; otherwise the colour check would compare two
        // different places.
        ASSERT_EQ(pixel.x, x);
        ASSERT_EQ(pixel.y, y);
        // Rows are iLinePitch bytes apart, which may be more than the width, so the row offset
        // must not be computed from the width.
        const int value = pPixels[y * pBuffer->pChannels[0].iLinePitch + x];
        samples.push_back(value);
        EXPECT_TRUE(hasColour(shot, at, wxColour(value, value, value), 1)) << x;
    }
    // Matching colours alone would also hold for a plain grey picture; this makes sure there is a
    // gradient to compare.
    EXPECT_LT(samples.front(), samples.back()) << "a ramp rises to the right";
    EXPECT_GT(countPixels(shot, wxRect(shot.GetSize()), page.pPlot->GetAOIColour()), 100) << "AOI outline";

    const wxImage plot = takeScreenshot(page.pPlot, "histogram");
    EXPECT_GT(countPixels(plot, wxRect(plot.GetSize()), *page.pPlot->GetChannelColour(0).pColour), 100) << "curve";
}

TEST_F(TesselinkFrameDisplayUpdate, VideoStreamGetsOnlyTheFetchedFramesWithRisingTimeStamps)
{
    if (!quandortest::hasFFmpegTools())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
    setFormat("YUV422Packed");
    // The stream is constructed from a request, so one has to be shown first. That image is not
    // encoded itself, which is why 3 frames are expected and not 4.
    captureOne();
    update(false, true);
    ASSERT_GE(shown(0).requestNr, 0);
    const std::string file = homeFolder() + "/recording.mp4";
    auto pStream =
        std::make_unique<va::labs::VideoStream>(file, m_pFunctions->getRequest(shown(0).requestNr), vcH264, 90, 0);
    // The message about the new pixel format may have come with the first update. From here on the
    // log has to stay empty, so a message during encoding fails the test.
    access().logWindow()->Clear();
    constexpr int kFetchedFrames = 3;
    // Each round passes the stream to one fetching update and one refresh: 6 calls in all, but
    // only 3 frames.
    for (int i = 0; i < kFetchedFrames; ++i) {
        captureOne();
        update(false, true, pStream.get());
        // A refresh encodes nothing: the stream would get the stored image again, with time stamp 0.
        update(false, false, pStream.get());
    }
    // The stream is closed before the file is probed, because an MP4 file is normally complete
    // only after its closing data is written.
    pStream.reset();
    EXPECT_TRUE(logText().empty()) << logText();

    const std::map<std::string, std::string> probed = quandortest::probeVideo(file);
    // Checked first, because at() would throw on a missing key.
    ASSERT_TRUE(probed.count("nb_read_frames")) << file;
    EXPECT_EQ(probed.at("nb_read_frames"), std::to_string(kFetchedFrames));
    const std::vector<double> times = quandortest::frameTimes(file);
    ASSERT_EQ(times.size(), static_cast<size_t>(kFetchedFrames));
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i], times[i - 1]) << i;
}

// The analysis pages, their plots and the AOI controls, on images put on the display by hand.
class TesselinkFrameAnalysisHosting : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    // Display 0 shows a grey picture of the size.
    void showImage(int width, int height)
    {
        // The picture is stored in the frame's own display data and the canvas is given that
        // entry, not a local object that would end with this method.
        RequestData& data = access().displayData().at(0);
        SetRequestDataFromWxImage(data, wxImage(width, height));
        ASSERT_TRUE(access().displays()[0]->SetImage(data.image, 0, true));
    }
    // Takes the index of the plot, not of the page: the log is page 0, so plot 0 is on page 1.
    ImageAnalysisPlotControls& controls(int index) { return access().analysisControls(index + 1); }

    TesselinkFrame* m_pFrame = nullptr;
};

struct AnalysisPageCase
{
    const char* name;
    // Index of the plot; its notebook page is one higher.
    int index;
    wxColour aoiColour;
};

class TesselinkFrameAnalysisPage : public TesselinkFrameAnalysisHosting,
                                   public ::testing::WithParamInterface<AnalysisPageCase>
{
};

TEST_P(TesselinkFrameAnalysisPage, HoldsItsPlotWithIdsNameAndColour)
{
    const AnalysisPageCase& c = GetParam();
    ImageAnalysisPlotControls& page = controls(c.index);
    ASSERT_NE(page.pPlot, nullptr);
    // Each plot has a block of 256 window ids, with its grid at offset 15 and its inner notebook
    // at 14. Plot 2 has 768, 783 and 782.
    const int id = (c.index + 1) * 256;
    EXPECT_EQ(page.pPlot->GetId(), id);
    ASSERT_NE(page.pPlot->GetGrid(), nullptr);
    EXPECT_EQ(page.pPlot->GetGrid()->GetId(), id + 15);
    EXPECT_EQ(page.pNBDisplayMethod->GetId(), id + 14);
    ASSERT_EQ(page.pNBDisplayMethod->GetPageCount(), 2u);
    EXPECT_EQ(page.pNBDisplayMethod->GetPageText(0), "Graphical");
    EXPECT_EQ(page.pNBDisplayMethod->GetPageText(1), "Numerical");
    // The numerical page is the plot's own grid, not a copy that would have to be kept in step.
    EXPECT_EQ(page.pNBDisplayMethod->GetPage(1), page.pPlot->GetGrid());
    EXPECT_EQ(page.pNBDisplayMethod->GetSelection(), 0);
    EXPECT_EQ(page.pPlot->GetAOIColour(), c.aoiColour);
    // Creating the pages activates no plot; that takes a selection.
    EXPECT_FALSE(page.pPlot->IsActive());
    EXPECT_EQ(access().analysisNotebook()->GetPageText(static_cast<size_t>(c.index + 1)), c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, TesselinkFrameAnalysisPage,
                         ::testing::Values(AnalysisPageCase{"Pixel Histogram", 0, wxColour(255, 0, 128)},
                                           AnalysisPageCase{"Horizontal Line Profile", 1, *wxBLUE},
                                           AnalysisPageCase{"Vertical Line Profile", 2, wxColour(255, 128, 0)},
                                           AnalysisPageCase{"Spatial Noise Histogram", 3, wxColour(255, 0, 255)},
                                           AnalysisPageCase{"Temporal Noise Histogram", 4, *wxGREEN},
                                           AnalysisPageCase{"Intensity Plot", 5, *wxRED},
                                           AnalysisPageCase{"Vector Scope", 6, wxColour(255, 128, 128)}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "Pixel Histogram" becomes PixelHistogram.
                             std::string name = info.param.name;
                             // remove() moves the kept characters to the front and returns their
                             // new end; erase() cuts off what is left behind it.
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

TEST_F(TesselinkFrameAnalysisHosting, WithoutSelectedPlotTheCanvasHasNoPlotAndTheSpinsStay)
{
    showImage(200, 100);
    ImageCanvas* const pCanvas = access().displays()[0];
    // Put there by hand, so that the null pointer below shows that the frame took the plot off the
    // canvas.
    pCanvas->SetActiveAnalysisPlot(controls(0).pPlot);
    access().selectedAnalysisPlot() = -1;
    // Differs from the initial values of the controls: if it were applied despite the missing
    // selection, X would read 10 and the width 30.
    const wxRect aoi(10, 20, 30, 40);
    m_pFrame->ConfigureAnalysisPlot(&aoi);
    EXPECT_EQ(pCanvas->GetActiveAnalysisPlot(), nullptr);
    for (int index = 0; index < kAnalysisPlotSlotCount; ++index) {
        EXPECT_EQ(controls(index).pSCAOIx->GetValue(), 0);
        EXPECT_EQ(controls(index).pSCAOIw->GetValue(), 640);
        EXPECT_EQ(controls(index).pSCAOIw->GetMax(), 640);
        EXPECT_EQ(controls(index).pSCAOIh->GetMax(), 480);
    }
}

TEST_F(TesselinkFrameAnalysisHosting, SelectingAPageActivatesItsPlotAndFitsTheAOIRanges)
{
    showImage(200, 100);
    access().analysisNotebook()->SetSelection(1);
    ImageAnalysisPlotControls& page = controls(0);
    EXPECT_EQ(access().selectedAnalysisPlot(), 0);
    EXPECT_TRUE(page.pPlot->IsActive());
    EXPECT_EQ(access().displays()[0]->GetActiveAnalysisPlot(), page.pPlot);
    EXPECT_EQ(page.pPlot->GetRegisteredImageCanvas(), access().displays()[0]);
    // Sizes go up to the size of the image, positions only to one less: 200 by 100 gives at most
    // 199 for X and 99 for Y, so the corner stays on a pixel of the image.
    EXPECT_EQ(page.pSCAOIw->GetMax(), 200);
    EXPECT_EQ(page.pSCAOIx->GetMax(), 199);
    EXPECT_EQ(page.pSCAOIh->GetMax(), 100);
    EXPECT_EQ(page.pSCAOIy->GetMax(), 99);
    EXPECT_EQ(page.pSCAOIw->GetValue(), 200);
    EXPECT_EQ(page.pSCAOIh->GetValue(), 100);
    EXPECT_NE(page.pPlot->GetAOIOutline(), nullptr);

    // The same height with another width: the height and Y ranges stay as they are.
    page.pSCAOIy->SetRange(0, 50);
    showImage(300, 100);
    m_pFrame->ConfigureAOIControlLimits(page);
    // The 50 set by hand serves as a marker. Had the vertical ranges been computed again, it would
    // be back at 99.
    EXPECT_EQ(page.pSCAOIy->GetMax(), 50);
    EXPECT_EQ(page.pSCAOIh->GetMax(), 100);
    EXPECT_EQ(page.pSCAOIw->GetMax(), 300);
    EXPECT_EQ(page.pSCAOIx->GetMax(), 299);

    // Another page: its plot takes over, the one left stops.
    access().analysisNotebook()->SetSelection(2);
    EXPECT_FALSE(page.pPlot->IsActive());
    EXPECT_TRUE(controls(1).pPlot->IsActive());
    EXPECT_EQ(access().displays()[0]->GetActiveAnalysisPlot(), controls(1).pPlot);

    // The log page: no plot.
    access().analysisNotebook()->SetSelection(0);
    // -1 stands for no selected plot; it is the page number 0 less the one page in front of the
    // plots.
    EXPECT_EQ(access().selectedAnalysisPlot(), -1);
    EXPECT_EQ(access().displays()[0]->GetActiveAnalysisPlot(), nullptr);
}

TEST_F(TesselinkFrameAnalysisHosting, WithoutImageTheAOIRangesStay)
{
    // Sets the index without switching the page, so nothing is configured until the explicit call
    // below.
    access().selectedAnalysisPlot() = 3;
    m_pFrame->ConfigureAnalysisPlot(nullptr);
    EXPECT_TRUE(controls(3).pPlot->IsActive());
    // The plot becomes active all the same, but with no image to take a size from, the initial
    // range of 640 by 480 remains.
    EXPECT_EQ(controls(3).pSCAOIw->GetMax(), 640);
    EXPECT_EQ(controls(3).pSCAOIh->GetMax(), 480);
}

TEST_F(TesselinkFrameAnalysisHosting, PixelDataGoesToTheFieldOfTheStatusBarsLayout)
{
    showImage(200, 100);
    wxStatusBar* const pStatusBar = access().statusBar();
    ImageCanvas* const pCanvas = access().displays()[0];
    access().currentDisplay() = pCanvas;
    struct FieldCase
    {
        int count;
        int field;
    };
    // Two layouts have a field for the pixel data, the last one in both cases. For 4 fields the
    // expected index is -1, which no field matches, so every field has to keep its marker.
    for (const FieldCase c : {FieldCase{6, 5}, FieldCase{3, 2}, FieldCase{4, -1}}) {
        pStatusBar->SetFieldsCount(c.count);
        // Marks all fields anew for each layout, so that a text written to a wrong field is
        // noticed.
        for (int field = 0; field < c.count; ++field)
            pStatusBar->SetStatusText("marker", field);
        m_pFrame->RefreshCurrentPixelData();
        for (int field = 0; field < c.count; ++field)
            EXPECT_EQ(pStatusBar->GetStatusText(field),
                      field == c.field ? pCanvas->GetCurrentPixelDataAsString() : wxString("marker"))
                << c.count << " fields, field " << field;
    }
}

// The main frame with the simulated camera opened by the frame's own device data handler as the active device, as
// the viewer opens it: the frame's members reach the camera only through the handler.
class TesselinkFrameActiveDevice : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
        // Bound before the driver is opened, since the capture thread can report to the frame from
        // then on. As there is no Skip(), the frame does not update by itself.
        m_pFrame->Bind(imageReadyEvent, [this](wxCommandEvent&) { ++m_readyEvents; });
        m_pFrame->Bind(imageInfoEvent,
                       [](wxCommandEvent&) {});
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice("VD000001");
        handler.OpenDriver("VD000001", m_pFrame, 1);
        // Also fills in the function interface and the capture thread that belong to the open
        // device; the null pointer leaves out a result that is not needed here.
        m_pCamera = handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        ASSERT_NE(m_pFunctions, nullptr);
        ASSERT_NE(m_pThread, nullptr);
        va::CameraSettingsBase settings(m_pCamera);
        settings.aoiWidth.write(kDisplayUpdateImageWidth);
        settings.aoiHeight.write(kDisplayUpdateImageHeight);
        va::ImageDestination(m_pCamera).pixelFormat.writeS("Mono8");
    }
    void TearDown() override
    {
        // The requests' information events still queued; the frame closes the device before its displays go.
        pumpPending();
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    void captureOne()
    {
        const int before = m_readyEvents;
        ASSERT_EQ(m_pThread->RequestSingle(false), 0);
        ASSERT_TRUE(pumpUntil([&] { return m_readyEvents > before; }));
    }
    bool isLocked(int requestNr) const { return m_pFunctions->getRequest(requestNr)->state.read() == va::rsReady; }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    RequestData& shown(size_t display) { return access().displayData().at(display); }

    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    // This and the thread come from the handler, so TearDown does not delete them, unlike in the
    // fixture with its own thread.
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pThread = nullptr;
    int m_readyEvents = 0;
};

TEST_F(TesselinkFrameActiveDevice, UpdateDataShowsTheActiveDevicesRequestsWithItsOverlayText)
{
    // The overlay text expected as long as the user has not set one.
    const wxString product(m_pCamera->product.read());
    ASSERT_FALSE(product.empty());
    ImageCanvas* const pCanvas = access().displays()[0];
    captureOne();
    // Takes neither camera nor thread, as the frame gets both from its active device. The third
    // argument asks for a new request.
    m_pFrame->UpdateData(idrmDefault, false, true, false);
    const int first = shown(0).requestNr;
    ASSERT_GE(first, 0);
    EXPECT_TRUE(isLocked(first));
    // An ASSERT, because the buffer is dereferenced below.
    ASSERT_NE(pCanvas->GetImageBuffer(), nullptr);
    EXPECT_EQ(pCanvas->GetImageBuffer(), shown(0).image.getBuffer());
    EXPECT_EQ(pCanvas->GetImageBuffer()->iWidth, kDisplayUpdateImageWidth);
    EXPECT_EQ(pCanvas->GetCustomOverlayText(), product);

    // The user's text wins over the product name.
    access().devicePropertyHandler().SetActiveDeviceCustomOverlayData("line 3");
    captureOne();
    m_pFrame->UpdateData(idrmDefault, false, true, false);
    const int second = shown(0).requestNr;
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_FALSE(isLocked(first));
    EXPECT_TRUE(isLocked(second));
    EXPECT_EQ(pCanvas->GetCustomOverlayText(), "line 3");

    // A refresh fetches nothing and clears the text.
    captureOne();
    m_pFrame->UpdateData(idrmDefault, false, false, false);
    // Another image was waiting when the refresh ran, so the unchanged number is a real result and
    // not just a lack of images.
    EXPECT_EQ(shown(0).requestNr, second);
    EXPECT_TRUE(isLocked(second));
    EXPECT_TRUE(pCanvas->GetCustomOverlayText().empty());
}

TEST_F(TesselinkFrameActiveDevice, FeatureVsTimePlotGetsTheActiveDevicesFeature)
{
    PlotCanvasFeatureVsTime* const pPlot = access().featureVsTimePlot();
    ASSERT_NE(pPlot, nullptr);
    const va::Statistics statistics(m_pCamera);
    // Needed before the handle is taken: without a valid property there would be nothing to plot.
    ASSERT_TRUE(statistics.framesPerSecond.isValid());
    const va::Component feature(statistics.framesPerSecond.hObj());
    access().devicePropertyHandler().SetActiveDeviceFeatureVsTimePlotInfo(feature, "Statistics.FramesPerSecond");
    m_pFrame->UpdateFeatureVsTimePlotFeature();
    // Equal handles mean the same feature of the device, not merely one of the same name.
    EXPECT_EQ(pPlot->GetComponentToPlot().hObj(), feature.hObj());
    ASSERT_FALSE(pPlot->GetPlotIdentifiers().empty());
    // The plot is labelled with the last part of the path only: "Statistics.FramesPerSecond" gives
    // "FramesPerSecond".
    EXPECT_EQ(pPlot->GetPlotIdentifiers()[0], "FramesPerSecond");

    // The device's close drops the feature: the plot gets none.
    access().closeDriver("VD000001");
    // The plot learns of the change only through this call, just as it did when the feature was
    // set.
    m_pFrame->UpdateFeatureVsTimePlotFeature();
    EXPECT_FALSE(pPlot->GetComponentToPlot().isValid());
}

} // namespace
} // namespace displayUpdateGuiTest
