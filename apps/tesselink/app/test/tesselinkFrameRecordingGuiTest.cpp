// Recording to RAM with its commands, the savers of a recorded sequence, snapshots and the video stream commands, on
// the simulated camera opened by the frame's own device data handler.
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "ScopedFileSizeLimit.h"
#include "SetupVideoStreamRecording.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WrappedQuandorCalls.h"
#include "videoTestSupport.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/menuitem.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace recordingGuiTest {
namespace {

namespace va = Vexlor::acquire;

// Records from the simulated camera through the frame's own menu commands and inspects the saved
// files, the displays and the log. The fixture opens the camera with the frame's device handler
// and borrows its capture thread, which reports images and finished sequences through events.
// Handlers bound to the frame count those events, so a test notes a count, sends a command and
// pumps until the count has grown. A derived fixture adds the video stream parameters and a
// counter of written frames, which is compared with what ffprobe finds in the file. The small
// image size keeps a Mono8 frame at 64 * 48 = 3072 bytes.
constexpr int kRecordingImageWidth = 64;
constexpr int kRecordingImageHeight = 48;

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that is missing counts as empty, since the iterator below would throw for it.
    if (!std::filesystem::exists(folder))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator returns entries in no particular order, so both this list and the
    // expected names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// base.<index padded to digits>.<extension> for index 0 to count - 1.
std::vector<std::string> sequenceNames(const std::string& base, int digits, int count, const std::string& extension)
{
    std::vector<std::string> names;
    // The * takes the width from digits: base "seq", 3 digits and index 7 give "seq.007.png".
    for (int i = 0; i < count; ++i)
        names.push_back(wxString::Format("%s.%0*d%s", base, digits, i, extension).ToStdString());
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TesselinkFrameRecording : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_folder = homeFolder() + "/recorded";
        std::filesystem::create_directories(m_folder);
        m_pFrame = createFrame();
        // Skip() passes the event on to the frame's own handler. Without it the count would go up
        // but the frame would not react to the image.
        m_pFrame->Bind(imageReadyEvent, [this](wxCommandEvent& event) {
            ++m_readyEvents;
            event.Skip();
        });
        m_pFrame->Bind(sequenceReadyEvent, [this](wxCommandEvent& event) {
            ++m_sequenceReadyEvents;
            event.Skip();
        });
        // Handled without Skip(), so the event ends here and adds nothing to what the frame does
        // or logs.
        m_pFrame->Bind(imageInfoEvent, [](wxCommandEvent&) {});
        DevicePropertyHandler& handler = access().devicePropertyHandler();
        handler.SetActiveDevice("VD000001");
        handler.OpenDriver("VD000001", m_pFrame, 1);
        // Returns the device and fills in its function interface and capture thread. The handler
        // keeps them, so the fixture must not delete them and may use them only while the driver
        // is open.
        m_pCamera = handler.GetActiveDevice(&m_pFunctions, nullptr, &m_pThread);
        ASSERT_NE(m_pCamera, nullptr);
        ASSERT_NE(m_pFunctions, nullptr);
        ASSERT_NE(m_pThread, nullptr);
        va::CameraSettingsBase settings(m_pCamera);
        // Written after the driver is open and before the first request, so that the images
        // already come in this size.
        settings.aoiWidth.write(kRecordingImageWidth);
        settings.aoiHeight.write(kRecordingImageHeight);
        va::ImageDestination(m_pCamera).pixelFormat.writeS("Mono8");
        va::Property(
            va::DeviceComponentLocator(m_pCamera, va::dmltSetting, "Base").findComponent("Camera/FrameDelay_us"))
            .writeS("0");
        // The box at the end of a recording is one test's concern only.
        setSilentMode(true);
        clearLog();
    }
    void TearDown() override
    {
        // Live acquisition is ended before the windows go, as the thread sends its events to the
        // frame. The pointer is null when a test has closed the driver or the set-up ended before
        // the device was opened.
        if (m_pThread != nullptr && m_pThread->GetLiveMode())
            m_pThread->SetLiveMode(false, true);
        pumpPending();
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    void setSilentMode(bool isSilent)
    {
        wxMenuItem* const pItem = m_pFrame->GetMenuBar()->FindItem(miRecordSilentMode);
        ASSERT_NE(pItem, nullptr);
        // Sets the check mark directly; no menu event is sent for it.
        pItem->Check(isSilent);
    }
    // Refers to the frame's own display data, so a test can edit what is shown. An index beyond
    // the displays throws.
    RequestData& shown(size_t display) { return access().displayData().at(display); }
    wxString log() { return access().logWindow()->GetValue(); }
    void clearLog() { access().logWindow()->Clear(); }
    wxColour logColourOf(const wxString& text)
    {
        // Searches from the end, so the colour is that of the latest line with this text.
        const size_t position = log().rfind(text);
        EXPECT_NE(position, wxString::npos) << text;
        wxTextAttr style;
        access().logWindow()->GetStyle(static_cast<long>(position), style);
        return style.GetTextColour();
    }
    // A menu or tool command as the toolkit sends it; checked: the new state of a check item.
    void command(int id, bool checked = false)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        // For a check item this number is what the handler reads back as the new checked state.
        event.SetInt(checked ? 1 : 0);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    }
    // Records count images (0: the request count) with "Rec." and the acquisition command until the thread ends the
    // recording.
    void record(size_t count)
    {
        // The length has to be set before acquisition starts, because the thread ends the
        // recording by it.
        m_pThread->SetRecordSequenceSize(count);
        command(miRecordToRAM, true);
        // Noted before the acquisition command: a short sequence may be complete very quickly, and
        // its event must count as a new one.
        const int before = m_sequenceReadyEvents;
        command(miAcquire);
        // A short sequence can be recorded, and live mode ended by the thread, before this line.
        ASSERT_TRUE(m_pThread->GetLiveMode() || recordedCount() > 0) << log();
        // Waits for the event as well as for the end of live mode, so the next command meets a
        // thread at rest.
        ASSERT_TRUE(pumpUntil([&] { return m_sequenceReadyEvents > before && !m_pThread->GetLiveMode(); },
                              std::chrono::seconds(120)));
    }
    size_t recordedCount() const { return m_pThread->GetSequenceState().size; }
    // One request of the camera into the displays.
    void captureAndShowOne()
    {
        // The count is taken before the request, so the event of this image cannot be missed.
        const int before = m_readyEvents;
        ASSERT_EQ(m_pThread->RequestSingle(false), 0);
        ASSERT_TRUE(pumpUntil([&] { return m_readyEvents > before; }));
        // As the display timer does, which then leaves the displays as the test edits them.
        m_pFrame->UpdateData(idrmDefault, false, true, false);
        access().isImagePending() = false;
    }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    std::string m_folder;
    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    va::FunctionInterface* m_pFunctions = nullptr;
    CaptureThread* m_pThread = nullptr;
    // Both counters change in handlers on the GUI thread, so they need no lock but grow only while
    // events are pumped.
    int m_readyEvents = 0;
    int m_sequenceReadyEvents = 0;
};

TEST_F(TesselinkFrameRecording, RecToRAMRecordsTheRequestCountAndStepsStayInsideTheSequence)
{
    const size_t requestCount = static_cast<size_t>(va::SystemSettings(m_pCamera).requestCount.read());
    // The steps below need an image 0 and an image 1.
    ASSERT_GE(requestCount, 2u);
    command(miRecordToRAM, true);
    EXPECT_TRUE(m_pThread->GetRecordMode());
    EXPECT_TRUE(access().recordToRAMItem()->IsChecked());
    EXPECT_TRUE(access().upperToolBar()->GetToolState(miRecordToRAM));
    // Without Silent Mode the end of the recording is announced in a box and in the log.
    setSilentMode(false);
    const wxString announced = wxString::Format("All %zu ('RequestCount') images recorded.\n", requestCount);
    // The box opens while record() pumps events, so the answer must be in place beforehand.
    prompt().expectMessage(wxOK, announced);
    record(0);
    ASSERT_EQ(recordedCount(), requestCount);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].message, announced);
    EXPECT_EQ(prompt().asked()[0].caption, "Info");
    EXPECT_TRUE(log().EndsWith(announced)) << log();

    // Each step names the image and is followed by its information lines.
    clearLog();
    command(miRecordBackward);
    EXPECT_EQ(m_pThread->GetSequenceState().position, 0u);
    EXPECT_EQ(access().recordDisplaySlider()->GetValue(), 0);
    EXPECT_TRUE(log().StartsWith("Recorded image 0: ")) << log();
    EXPECT_TRUE(log().EndsWith("\n"));
    // The log is longer than the bare heading, so the information lines of the image do follow it.
    EXPECT_GT(log().length(), wxString("Recorded image 0: \n").length()) << "the image's lines";
    EXPECT_EQ(logColourOf("Recorded image 0: "), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    const ImageBuffer* const pFirst = shown(0).image.getBuffer();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->iWidth, kRecordingImageWidth);
    // The camera goes on counting across requests, so later images are checked relative to the
    // frame number of image 0.
    const int64_t firstFrame = shown(0).requestInfo.frameNr;

    // Two steps more than the way from image 0 to the last one. With 4 images the 5 steps show 1,
    // 2, 3, 3, 3.
    for (size_t i = 0; i < requestCount + 1; ++i)
        command(miRecordForward);
    const size_t last = requestCount - 1;
    EXPECT_EQ(m_pThread->GetSequenceState().position, last);
    EXPECT_EQ(access().recordDisplaySlider()->GetValue(), static_cast<int>(last));
    const wxString lastLine = wxString::Format("Recorded image %zu: ", last);
    EXPECT_TRUE(log().Contains("Recorded image 1: "));
    EXPECT_TRUE(log().AfterLast('\n').empty());
    // The frame numbers run on without a gap, so no image was lost between the first and the last
    // one recorded.
    EXPECT_EQ(shown(0).requestInfo.frameNr, firstFrame + static_cast<int64_t>(last));
    // The last image stays: the two steps beyond it show it again.
    size_t lastCount = 0;
    const wxString text = log();
    // Goes on one character behind each hit. One arrival at the last image and two repeats make
    // the 3 lines expected below.
    for (size_t at = text.find(lastLine); at != wxString::npos; at = text.find(lastLine, at + 1))
        ++lastCount;
    EXPECT_EQ(lastCount, 3u);

    // The slider shows the image of its position.
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, widSLRecordDisplay, 1);
    scroll.SetEventObject(access().recordDisplaySlider());
    m_pFrame->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_EQ(m_pThread->GetSequenceState().position, 1u);
    EXPECT_EQ(shown(0).requestInfo.frameNr, firstFrame + 1);

    command(miRecordContinuous, true);
    EXPECT_TRUE(m_pThread->GetContinuousRecording());
    command(miRecordContinuous, false);
    EXPECT_FALSE(m_pThread->GetContinuousRecording());

    command(miRecordToRAM, false);
    EXPECT_FALSE(m_pThread->GetRecordMode());
    EXPECT_FALSE(access().recordToRAMItem()->IsChecked());
    // Switching off has to reach the thread, the menu item and the tool button alike, as they can
    // be operated separately.
    EXPECT_FALSE(access().upperToolBar()->GetToolState(miRecordToRAM));
}

// The length prompt's entry holds an int: with the largest 64-bit value as its bound no positive length could be
// entered, so its bound is INT_MAX.
TEST_F(TesselinkFrameRecording, SequenceLengthPromptAcceptsLengthsWithinItsEntry)
{
    prompt().expectNumber(5000, "Enter the new record sequence length for device VD000001.");
    command(miSetupRecordSequenceSize);
    ASSERT_EQ(prompt().asked().size(), 1u);
    const ScriptedUserPrompt::Question& asked = prompt().asked()[0];
    EXPECT_EQ(asked.caption, "Setup Record Sequence Length");
    EXPECT_EQ(asked.min, 0);
    EXPECT_EQ(asked.max, 2147483647L);
    // The prompt starts with the current length; 0 is the setting under which the request count
    // was recorded before.
    EXPECT_EQ(asked.value, 0);
    EXPECT_TRUE(asked.message.Contains("up to 768 MB of data"));
    EXPECT_EQ(m_pThread->GetRecordSequenceSize(), 5000u);

    // A cancelled prompt answers -1. It must not be taken for a length: the 5000 stays, and the
    // prompt has offered it as its start value.
    prompt().expectNumber(-1);
    command(miSetupRecordSequenceSize);
    EXPECT_EQ(prompt().asked().back().value, 5000);
    EXPECT_EQ(m_pThread->GetRecordSequenceSize(), 5000u);
    EXPECT_EQ(log(), "Operation canceled by the user.\n");
}

TEST_F(TesselinkFrameRecording, SeparateFilesAreNumberedWithTheDigitsOfTheImageCount)
{
    record(120);
    ASSERT_EQ(recordedCount(), 120u);
    // The name comes without an extension and the filter index picks the format: 2 writes .png, 0
    // further down writes .bmp.
    prompt().expectImageFile(path("seq"), 2, false, "Select a filename");
    command(miSaveImageSequenceToFiles);
    EXPECT_EQ(prompt().asked().back().wildcard, TesselinkFrame::kImageFileFilter);
    EXPECT_EQ(prompt().asked().back().style, wxFD_SAVE);
    // 120 has three digits, so the files run from seq.000.png to seq.119.png.
    EXPECT_EQ(folderEntries(m_folder), sequenceNames("seq", 3, 120, ".png"));
    EXPECT_FALSE(log().Contains("There currently is no valid image")) << log();

    // Emptied before each further save, so that the listing holds the files of one save alone.
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    record(10);
    ASSERT_EQ(recordedCount(), 10u);
    // The meta data choice is remembered for the next dialog.
    prompt().expectImageFile(path("seq"), 0, true);
    command(miSaveImageSequenceToFiles);
    // The width follows the count and not the highest index: 10 images give seq.00.bmp to
    // seq.09.bmp, though the index 9 would fit into one digit.
    std::vector<std::string> expected = sequenceNames("seq", 2, 10, ".bmp");
    const std::vector<std::string> metaData = sequenceNames("seq", 2, 10, ".xml");
    // One XML file per image, named like it. The merged list is sorted again to match
    // folderEntries().
    expected.insert(expected.end(), metaData.begin(), metaData.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(m_folder), expected);

    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    record(5);
    ASSERT_EQ(recordedCount(), 5u);
    // The extension in the chosen name is taken off before numbering, so the files are img.0.png
    // to img.4.png and not img.png.0.png.
    prompt().expectImageFile(path("img.png"), 2, false);
    command(miSaveImageSequenceToFiles);
    // The dialog is opened with the previous choice, and the answer given now is false, so no XML
    // files appear.
    EXPECT_TRUE(prompt().asked().back().saveMetaData) << "remembered from the last dialog";
    EXPECT_EQ(folderEntries(m_folder), sequenceNames("img", 1, 5, ".png"));
    wxImage saved(path("img.4.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(saved.IsOk());
    EXPECT_EQ(saved.GetSize(), wxSize(kRecordingImageWidth, kRecordingImageHeight));

    // Cancelled: nothing.
    std::filesystem::remove_all(m_folder);
    // The folder is gone at this point, so the empty list also holds if nothing creates it again.
    prompt().expectImageFile("", 2, false);
    command(miSaveImageSequenceToFiles);
    EXPECT_TRUE(folderEntries(m_folder).empty());
}

TEST_F(TesselinkFrameRecording, StreamFileHoldsTheFramesBackToBack)
{
    record(5);
    ASSERT_EQ(recordedCount(), 5u);
    clearLog();
    // The typed extension .raw gives way to .rawstream, while the XML files keep the stem: s.0.xml
    // to s.4.xml.
    prompt().expectImageFile(path("s.raw"), 0, true);
    command(miSaveImageSequenceToStream);
    EXPECT_EQ(prompt().asked().back().wildcard, "RAW Stream (*.rawstream)|*.rawstream");
    const std::string stream = path("s.rawstream");
    // After a recording the display shows its last image, which makes it the reference for the
    // last frame in the stream.
    const ImageBuffer* const pLast = shown(0).image.getBuffer();
    ASSERT_NE(pLast, nullptr);
    const size_t frameSize = static_cast<size_t>(pLast->iSize);
    // Mono8 takes one byte per pixel and the rows have no padding here, so a frame is 3072 bytes.
    ASSERT_EQ(frameSize, static_cast<size_t>(kRecordingImageWidth * kRecordingImageHeight));
    const std::string bytes = fileBytes(stream);
    // 5 * 3072 = 15360 bytes leave no room for headers or gaps. The last frame therefore starts at
    // byte 12288.
    ASSERT_EQ(bytes.size(), 5 * frameSize);
    EXPECT_EQ(bytes.substr(4 * frameSize), std::string(static_cast<const char*>(pLast->vpData), frameSize));
    EXPECT_TRUE(log().EndsWith(wxString::Format("Successfully wrote 5 frames into %s.\n", stream))) << log();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(std::filesystem::exists(path(wxString::Format("s.%d.xml", i).ToStdString()))) << i;

    // A file size limit inside frame 2: the frames before it and half of it stay.
    clearLog();
    {
        // The limit is 2 * 3072 + 1536 = 7680 bytes: frames 0 and 1 fit, and frame 2 stops after
        // 1536 of its 3072 bytes. The block lifts the limit again before the later saves.
        const ScopedFileSizeLimit limit(2 * frameSize + frameSize / 2);
        ASSERT_TRUE(limit.isSet());
        prompt().expectImageFile(path("limited"), 0, false);
        command(miSaveImageSequenceToStream);
    }
    const std::string limited = path("limited.rawstream");
    EXPECT_EQ(log(), wxString::Format("Storing of frame 2 into %s failed. Could not write all data(bytes written: "
                                      "%zu, frame size: %zu).\n",
                                      limited, frameSize / 2, frameSize));
    EXPECT_EQ(logColourOf("Storing of frame 2"), access().errorStyle().GetTextColour());
    // The part that was written is kept, cut off in the middle of frame 2.
    EXPECT_EQ(std::filesystem::file_size(limited), 2 * frameSize + frameSize / 2);

    // A folder that is not there.
    clearLog();
    // The folder "missing" does not exist, so opening the file already fails and no frame is
    // tried.
    prompt().expectImageFile(path("missing/x"), 0, false);
    command(miSaveImageSequenceToStream);
    EXPECT_EQ(log(), wxString::Format("Storing of %s failed. Could not open file.\n", path("missing/x.rawstream")));

    // Without recorded images: an empty stream file and no image file.
    m_pThread->FreeSequence(-1);
    ASSERT_EQ(recordedCount(), 0u);
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    clearLog();
    prompt().expectImageFile(path("empty"), 0, false);
    command(miSaveImageSequenceToStream);
    // An empty sequence is no error for the stream: the file is created and 0 frames are reported.
    EXPECT_EQ(log(), wxString::Format("Successfully wrote 0 frames into %s.\n", path("empty.rawstream")));
    EXPECT_EQ(std::filesystem::file_size(path("empty.rawstream")), 0u);
    prompt().expectImageFile(path("none"), 2, false);
    command(miSaveImageSequenceToFiles);
    // Saving to separate files has nothing to number, so the stream file stays the only entry.
    EXPECT_EQ(folderEntries(m_folder), std::vector<std::string>{"empty.rawstream"});
}

TEST_F(TesselinkFrameRecording, SpaceBarStoresASnapshotNamedAfterTheFrameNumber)
{
    captureAndShowOne();
    ASSERT_NE(shown(0).image.getBuffer(), nullptr);
    // Overwrites the number in the display's own request data, which makes the file name
    // predictable whatever the camera has counted.
    shown(0).requestInfo.frameNr = 42;
    ImageCanvas* const pCanvas = access().displays()[0];
    const auto hitSpace = [&] {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_SPACE;
        key.SetEventObject(pCanvas);
        // The key goes straight to the canvas's handler, so the window does not need the keyboard
        // focus.
        pCanvas->GetEventHandler()->ProcessEvent(key);
        pumpPending();
    };
    RecordingParameters& snapshot = access().snapshotRecordingParameters();

    // Off, or on without a folder: nothing, not even a message.
    snapshot.recordingDir = m_folder;
    // The folder is set but snapshots are off. The next attempt turns this round: snapshots are on
    // and the folder is empty.
    hitSpace();
    snapshot.recordingStatusEnabled = true;
    snapshot.recordingDir.clear();
    hitSpace();
    EXPECT_TRUE(folderEntries(m_folder).empty());
    EXPECT_TRUE(log().empty()) << log();

    snapshot.recordingDir = m_folder;
    snapshot.outputFileFormat = iffBMP;
    hitSpace();
    EXPECT_EQ(folderEntries(m_folder), std::vector<std::string>{"IMG00000000000000000042.bmp"});
    const wxImage saved(path("IMG00000000000000000042.bmp"), wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(saved.IsOk());
    EXPECT_EQ(saved.GetSize(), wxSize(kRecordingImageWidth, kRecordingImageHeight));
    EXPECT_EQ(log(), wxString::Format("Successfully stored '%s'.\n", path("IMG00000000000000000042.bmp")));

    snapshot.metaDataSavingEnabled = true;
    // A new number gives the second snapshot its own name, so the first file stays. Only the
    // second one gets an XML file, as meta data was switched on in between.
    shown(0).requestInfo.frameNr = 43;
    hitSpace();
    EXPECT_EQ(folderEntries(m_folder),
              (std::vector<std::string>{"IMG00000000000000000042.bmp", "IMG00000000000000000043.bmp",
                                        "IMG00000000000000000043.xml"}));
}

// The video stream commands around live acquisition that the test starts itself.
class TesselinkFrameVideoRecording : public TesselinkFrameRecording
{
protected:
    void SetUp() override
    {
        // Decided before the base set-up, so no frame or camera is created for a test that cannot
        // check its video.
        if (!quandortest::hasFFmpegTools())
            GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
        TesselinkFrameRecording::SetUp();
        VideoStreamRecordingParameters& record = videoRecord();
        // The parameters are filled in before the setup command below opens the dialog that works
        // with them.
        record.recordingEnabled = true;
        record.settingsApplied = true;
        record.destinationPixelFormat = va::idpfYUV422Packed;
        record.codec = vcH264;
        record.compression = 90;
        record.bitrate = 5000;
        command(miCapture_VideoStreamRecording_Setup);
        // The dialog must exist, because isSetupEnabled() looks for one of its controls.
        ASSERT_NE(access().setupVideoStreamRecording(), nullptr);
    }

    VideoStreamRecordingParameters& videoRecord() { return access().videoStreamRecordingParameters(); }
    // Null as long as no stream is recorded, which is how the tests tell started from stopped.
    va::labs::VideoStream* stream() { return access().devicePropertyHandler().GetActiveDeviceVideoStream(); }
    bool isSetupEnabled() { return access().setupVideoStreamRecording()->FindWindow(101)->IsEnabled(); }
    // Display updates for count new images while live, besides those of the frame's own display timer.
    void showLiveImages(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Takes the count anew for each image, so each update follows an image that came in
            // after the last one.
            const int before = m_readyEvents;
            EXPECT_TRUE(pumpUntil([&] { return m_readyEvents > before; }));
            m_pFrame->UpdateData(idrmDefault, false, true, false);
        }
    }
    // The frames the frame handed to its video streams so far.
    int writtenFrames() const { return m_videoFrames.frames(); }

    // Counts over all streams of a test. The frames of a second recording are the difference
    // between two readings.
    ScopedVideoFrameCounter m_videoFrames;
};

TEST_F(TesselinkFrameVideoRecording, StartPauseResumeAndStopWriteTheShownFrames)
{
    const std::string file = homeFolder() + "/video.mp4";
    videoRecord().targetFile = file;
    ASSERT_FALSE(m_pThread->GetLiveMode());
    command(miCapture_VideoStreamRecording_Start);
    ASSERT_NE(stream(), nullptr) << log();
    EXPECT_TRUE(m_pThread->GetLiveMode()) << "Start starts live acquisition";
    EXPECT_EQ(stream()->getCodec(), vcH264);
    // The camera was set up with Mono8. Starting the stream has switched it to the pixel format
    // asked for in the parameters.
    EXPECT_EQ(va::ImageDestination(m_pCamera).pixelFormat.read(), va::idpfYUV422Packed);
    // The whole log is compared, which also fixes the order: the stream is created first, then
    // recording starts, then acquisition.
    EXPECT_EQ(log(), wxString::Format("\nThe video stream has been created and will be written to %s\nVideo Stream "
                                      "Recording Status: Started\nThe image acquisition has started.\n",
                                      file));
    EXPECT_EQ(logColourOf("Started"), *wxGREEN);
    EXPECT_TRUE(videoRecord().pauseAllowed && videoRecord().stopAllowed && !videoRecord().startAllowed);
    EXPECT_EQ(videoRecord().previousTargetFile, file);
    EXPECT_FALSE(isSetupEnabled());

    showLiveImages(4);
    clearLog();
    command(miCapture_VideoStreamRecording_Pause);
    EXPECT_EQ(log(), "Video Stream Recording Status: Paused\n");
    EXPECT_EQ(logColourOf("Paused"), *wxRED);
    // Read after the pause command, so a frame written just before it does not count as written
    // while paused.
    const int beforePause = writtenFrames();
    showLiveImages(3);
    EXPECT_EQ(writtenFrames(), beforePause) << "nothing is written while paused";
    clearLog();
    // The same command resumes, since the recording is paused now.
    command(miCapture_VideoStreamRecording_Pause);
    EXPECT_EQ(log(), "Video Stream Recording Status: Resumed\n");
    EXPECT_EQ(logColourOf("Resumed"), *wxGREEN);
    showLiveImages(3);
    EXPECT_GT(writtenFrames(), beforePause);

    clearLog();
    command(miCapture_VideoStreamRecording_Stop);
    // Read after the stop, when no further frame can be added to the file.
    const int written = writtenFrames();
    ASSERT_GT(written, 0);
    EXPECT_EQ(stream(), nullptr);
    EXPECT_EQ(log(), "Video Stream Recording Status: Stopped\nThe image acquisition has NOT stopped.\n");
    EXPECT_EQ(logColourOf("Stopped"), *wxRED);
    EXPECT_TRUE(m_pThread->GetLiveMode()) << "without the synchronise flag live goes on";
    EXPECT_TRUE(videoRecord().startAllowed && !videoRecord().pauseAllowed && !videoRecord().stopAllowed);
    EXPECT_TRUE(isSetupEnabled());

    const std::map<std::string, std::string> probed = quandortest::probeVideo(file);
    EXPECT_EQ(probed.count("codec_name") ? probed.at("codec_name") : "", "h264");
    // The frames found in the file must equal those handed over. An entry ffprobe did not report
    // is compared as "" and fails the check, where at() alone would throw.
    EXPECT_EQ(probed.count("nb_read_frames") ? probed.at("nb_read_frames") : "", std::to_string(written));

    // Without the do-not-overwrite flag the same file is written again, here in H.265 (whose encoder keeps back
    // the frames of a very short stream at times).
    videoRecord().codec = vcH265;
    command(miCapture_VideoStreamRecording_Start);
    ASSERT_NE(stream(), nullptr) << log();
    EXPECT_EQ(stream()->getCodec(), vcH265);
    showLiveImages(12);
    command(miCapture_VideoStreamRecording_Stop);
    // Takes the first recording off the total: 7 frames then and 19 now would leave 12. The file
    // must hold just these, so it was replaced and not extended.
    const int rewritten = writtenFrames() - written;
    const std::map<std::string, std::string> again = quandortest::probeVideo(file);
    // "hevc" is the name ffprobe uses for H.265.
    EXPECT_EQ(again.count("codec_name") ? again.at("codec_name") : "", "hevc");
    EXPECT_EQ(again.count("nb_read_frames") ? again.at("nb_read_frames") : "", std::to_string(rewritten));
}

TEST_F(TesselinkFrameVideoRecording, MPEG2FileIsWrittenWithCodec2WhateverTheChoice)
{
    const std::string file = homeFolder() + "/video.m2v";
    videoRecord().targetFile = file;
    // H.264 is chosen, but the .m2v target is written as MPEG-2; the choice does not lead to a
    // failure either.
    videoRecord().codec = vcH264;
    command(miCapture_VideoStreamRecording_Start);
    ASSERT_NE(stream(), nullptr) << log();
    EXPECT_EQ(stream()->getCodec(), vcMPEG2);
    showLiveImages(3);
    command(miCapture_VideoStreamRecording_Stop);
    const int written = writtenFrames();
    const std::map<std::string, std::string> probed = quandortest::probeVideo(file);
    EXPECT_EQ(probed.count("codec_name") ? probed.at("codec_name") : "", "mpeg2video");
    EXPECT_EQ(probed.count("nb_read_frames") ? probed.at("nb_read_frames") : "", std::to_string(written));
}

struct NewFileCase
{
    // Becomes the last part of the test's name, where GoogleTest accepts letters and digits but no
    // spaces.
    const char* name;
    // The answer to the new-file question: "" none, "same" the old file, else a file name in the home folder.
    const char* answer;
    // The text that must follow the warning directly. More lines may come after it, as they do
    // when recording starts.
    const char* logged;
    bool isStarted;
};
class TesselinkFrameVideoNewFile : public TesselinkFrameVideoRecording,
                                   public ::testing::WithParamInterface<NewFileCase>
{
};

TEST_P(TesselinkFrameVideoNewFile, SameFileWithDoNotOverwriteAsksForANewOne)
{
    const NewFileCase& c = GetParam();
    const std::string file = homeFolder() + "/first.mp4";
    videoRecord().targetFile = file;
    // Pretends that the last recording went to this file. None is made, so the file must still be
    // missing if the start is refused.
    videoRecord().previousTargetFile = file;
    videoRecord().doNotOverwrite = true;
    // "same" is compared as a std::string, because two char pointers would be compared by address.
    // "second.mp4" becomes a path in the home folder, and an empty answer stays empty like a
    // cancelled dialog.
    const std::string answer = c.answer == std::string("same") ? file
                               : *c.answer == '\0'             ? std::string()
                                                               : homeFolder() + "/" + c.answer;
    prompt().expectFile(answer, "Please create a new file for recording the video stream");
    command(miCapture_VideoStreamRecording_Start);
    const wxString warning = "\nThe same output file name as last time. Please create a new output file, so that the "
                             "previously recorded video stream will not be overwritten.\n";
    EXPECT_TRUE(log().StartsWith(warning + c.logged)) << log();
    EXPECT_EQ(logColourOf("\nThe same output file name as last time. Please"), *wxRED);
    EXPECT_EQ(stream() != nullptr, c.isStarted);
    EXPECT_EQ(videoRecord().startAllowed, !c.isStarted);
    EXPECT_EQ(isSetupEnabled(), !c.isStarted);
    // Holds the answer even when it is refused, while the target file and the previous one change
    // only with an accepted answer.
    EXPECT_EQ(videoRecord().selectedFile, answer);
    if (c.isStarted) {
        EXPECT_EQ(videoRecord().targetFile, answer);
        EXPECT_EQ(videoRecord().previousTargetFile, answer);
        EXPECT_TRUE(log().Contains("To change the current settings, please click 'Stop' and then re-configure the "
                                   "parameters in the 'Video Stream Recording Setup' dialog.\n"));
        command(miCapture_VideoStreamRecording_Stop);
        EXPECT_TRUE(std::filesystem::exists(answer));
    } else {
        // A refused start must leave the old name in place, so that the next start asks again.
        EXPECT_EQ(videoRecord().previousTargetFile, file);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// Covers the three ways to answer: the old file again, no file and a new one. Only the last one
// starts the recording.
INSTANTIATE_TEST_SUITE_P(
    Answers, TesselinkFrameVideoNewFile,
    ::testing::Values(
        NewFileCase{"sameAgain", "same", "The same output file name as last time. The recording will thus not start.\n",
                    false},
        NewFileCase{"none", "", "No output file has been chosen. The recording will thus not start.\n", false},
        NewFileCase{"newFile", "second.mp4",
                    "A new file has been chosen. The settings defined for the previous recording will be applied "
                    "again. Recording will start soon...\n",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesselinkFrameVideoRecording, StartWithoutADeviceLeavesTheSetupDialogUnlocked)
{
    access().closeDriver("VD000001");
    // Closing the driver ends the use of its capture thread. The pointer is cleared so that
    // TearDown() does not reach for it.
    m_pThread = nullptr;
    videoRecord().targetFile = homeFolder() + "/never.mp4";
    command(miCapture_VideoStreamRecording_Start);
    EXPECT_EQ(stream(), nullptr);
    EXPECT_TRUE(isSetupEnabled());
    EXPECT_TRUE(videoRecord().startAllowed);
    EXPECT_FALSE(videoRecord().stopAllowed);
    // Without a device the command does nothing and says nothing; above all it must not lock the
    // dialog, as no stop would follow to unlock it.
    EXPECT_TRUE(log().empty()) << log();
}

TEST_F(TesselinkFrameVideoRecording, StreamThatCannotBeCreatedIsReportedInABoxAndChangesNothing)
{
    // The folder does not exist, so the stream cannot create its file.
    videoRecord().targetFile = homeFolder() + "/missing-folder/v.mp4";
    prompt().expectMessage(wxOK, "Failed to create the video stream.\n\nError reported from API:\n\n");
    command(miCapture_VideoStreamRecording_Start);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Video Stream Creation Failed!");
    EXPECT_TRUE(prompt().asked()[0].message.EndsWith("))")) << prompt().asked()[0].message;
    EXPECT_EQ(stream(), nullptr);
    EXPECT_TRUE(videoRecord().startAllowed && !videoRecord().pauseAllowed && !videoRecord().stopAllowed);
    // A failed start is not remembered as the last recording, so trying the same name again is not
    // taken for a repeat.
    EXPECT_TRUE(videoRecord().previousTargetFile.empty());
    EXPECT_TRUE(isSetupEnabled());
    EXPECT_TRUE(log().empty()) << log();
}

TEST_F(TesselinkFrameVideoRecording, StopWithTheSynchroniseFlagStopsLive)
{
    ASSERT_FALSE(m_pThread->GetLiveMode());
    videoRecord().targetFile = homeFolder() + "/synchronised.mp4";
    // Ties live acquisition to the recording. Without this flag the stop leaves it running and the
    // log says that it has NOT stopped.
    videoRecord().stopRiruvur = true;
    command(miCapture_VideoStreamRecording_Start);
    ASSERT_NE(stream(), nullptr) << log();
    EXPECT_TRUE(m_pThread->GetLiveMode()) << "Start starts live acquisition";
    EXPECT_TRUE(log().EndsWith("The image acquisition has started.\n")) << log();
    // Cleared after the start, so the last comparison sees just the two lines of the stop command.
    clearLog();
    command(miCapture_VideoStreamRecording_Stop);
    EXPECT_FALSE(m_pThread->GetLiveMode());
    EXPECT_EQ(log(), "Video Stream Recording Status: Stopped\nThe image acquisition has stopped.\n");
}

} // namespace
} // namespace recordingGuiTest
