// The recording set-up dialogs in the real main frame: hard-disk recording and snapshot mode (SetupRecording) and the
// video stream recording (SetupVideoStreamRecording), opened as the user opens them, their controls, what they store
// in the frame's records and what they write into the frame's log.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "SetupRecording.h"
#include "SetupVideoStreamRecording.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WrappedQuandorCalls.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace setupRecordingGuiTest {
namespace {

template <typename T> T* controlOf(wxWindow* pDialog, int id)
{
    T* const pControl = dynamic_cast<T*>(pDialog->FindWindow(id));
    EXPECT_NE(pControl, nullptr) << "no control " << id;
    return pControl;
}

// Every window below pRoot of type T, in creation order.
template <typename T> void collectWindows(wxWindow* pRoot, std::vector<T*>& found)
{
    for (wxWindow* pChild : pRoot->GetChildren()) {
        if (T* const pTyped = dynamic_cast<T*>(pChild))
            found.push_back(pTyped);
        collectWindows(pChild, found);
    }
}
template <typename T> std::vector<wxString> labelsOf(wxWindow* pRoot)
{
    std::vector<T*> windows;
    collectWindows(pRoot, windows);
    std::vector<wxString> labels;
    for (T* pWindow : windows)
        labels.push_back(pWindow->GetLabel());
    return labels;
}
bool hasLabel(const std::vector<wxString>& labels, const wxString& label)
{
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}
wxTextCtrl* hintTextOf(wxWindow* pDialog)
{
    std::vector<wxTextCtrl*> texts;
    collectWindows(pDialog, texts);
    EXPECT_EQ(texts.size(), 1u);
    return texts.empty() ? nullptr : texts[0];
}

// The dialog's handlers run as a click would run them.
void click(wxWindow* pDialog, int id)
{
    wxWindow* const pButton = pDialog->FindWindow(id);
    ASSERT_NE(pButton, nullptr) << id;
    ASSERT_TRUE(pButton->IsEnabled()) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(event);
}
void setCheckBox(wxWindow* pDialog, int id, bool isChecked)
{
    auto* const pBox = controlOf<wxCheckBox>(pDialog, id);
    ASSERT_NE(pBox, nullptr);
    pBox->SetValue(isChecked);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(pBox);
    event.SetInt(isChecked ? 1 : 0);
    pBox->GetEventHandler()->ProcessEvent(event);
}

class SetupRecordingTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = createFrame();
        // The start-up's device list refresh is logged; the tests read what follows it.
        TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
        m_directory = homeFolder() + "/recorded images";
        std::filesystem::create_directories(m_directory);
    }

    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString log() { return access().logWindow()->GetValue(); }
    // The style the log shows at the start of text's last occurrence.
    wxTextAttr logStyleOf(const wxString& text)
    {
        const size_t position = log().rfind(text);
        EXPECT_NE(position, wxString::npos) << text;
        wxTextAttr style;
        access().logWindow()->GetStyle(static_cast<long>(position), style);
        return style;
    }
    SetupRecording* openRecordingSetup(TRecordMode mode)
    {
        m_pFrame->SettingsSetupRecording(mode);
        SetupRecording* const pDialog =
            mode == rmSnapshot ? access().setupSnapshotRecording() : access().setupHardDiskRecording();
        EXPECT_NE(pDialog, nullptr);
        if (pDialog != nullptr) {
            EXPECT_TRUE(pumpUntil([&] { return pDialog->IsShownOnScreen(); }));
        }
        return pDialog;
    }
    RecordingParameters& recordOf(TRecordMode mode)
    {
        return mode == rmSnapshot ? access().snapshotRecordingParameters() : access().hardDiskRecordingParameters();
    }
    void chooseDirectory(SetupRecording* pDialog, const wxString& answer)
    {
        prompt().expectDirectory(answer, "Choose a target directory for the images");
        click(pDialog, SetupRecording::widBtnDirPicker);
    }
    SetupVideoStreamRecording* openVideoSetup()
    {
        wxCommandEvent event(wxEVT_MENU, miCapture_VideoStreamRecording_Setup);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
        SetupVideoStreamRecording* const pDialog = access().setupVideoStreamRecording();
        if (pDialog == nullptr) {
            ADD_FAILURE() << "no video stream recording setup (FFmpeg libraries missing?)";
            return nullptr;
        }
        EXPECT_TRUE(pumpUntil([&] { return pDialog->IsShownOnScreen(); }));
        return pDialog;
    }
    VideoStreamRecordingParameters& videoRecord() { return access().videoStreamRecordingParameters(); }
    void chooseVideoFile(SetupVideoStreamRecording* pDialog, const wxString& answer)
    {
        prompt().expectFile(answer, "Please create/select a file for recording the video stream");
        click(pDialog, SetupVideoStreamRecording::widBtnFilePicker);
    }
    wxString videoFile(const std::string& name) const { return wxString(m_directory + "/" + name); }

    TesselinkFrame* m_pFrame = nullptr;
    std::string m_directory;
};

// ---- Recording setup: layout ----

struct RecordingLayoutCase
{
    const char* name;
    int mode;
    const char* enableLabel;
    const char* boxLabel;
    wxSize minimumClientSize;
};
class SetupRecordingLayout : public SetupRecordingTest, public ::testing::WithParamInterface<RecordingLayoutCase>
{
};

TEST_P(SetupRecordingLayout, FollowsTheRecordMode)
{
    const RecordingLayoutCase& c = GetParam();
    SetupRecording* pDialog = nullptr;
    RecordingParameters invalid;
    if (c.mode == rmHardDisk || c.mode == rmSnapshot) {
        pDialog = openRecordingSetup(static_cast<TRecordMode>(c.mode));
    } else {
        invalid.recordMode = static_cast<TRecordMode>(c.mode);
        prompt().expectMessage(wxOK, wxString::Format("INVALID/UNHANDLED record mode: %d", c.mode));
        pDialog = new SetupRecording(m_pFrame, "Invalid Recording", invalid);
        showAndPaint(pDialog);
        ASSERT_EQ(prompt().asked().size(), 1u);
        EXPECT_EQ(prompt().asked()[0].caption, "INTERNAL ERROR");
    }
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->GetId(), 100);
    EXPECT_EQ(pDialog->GetName(), "OkAndCancelDlg");
    EXPECT_EQ(controlOf<wxCheckBox>(pDialog, 101)->GetLabel(), c.enableLabel);
    EXPECT_EQ(controlOf<wxCheckBox>(pDialog, 102)->GetLabel(), "Enable saving of image meta data");
    EXPECT_EQ(controlOf<wxButton>(pDialog, 104)->GetLabel(), "Select Directory");
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticBox>(pDialog), c.boxLabel));
    const std::vector<wxString> texts = labelsOf<wxStaticText>(pDialog);
    EXPECT_TRUE(hasLabel(texts, "Directory not selected"));
    EXPECT_TRUE(hasLabel(texts, "Please select the output \nfile format for the images"));
    wxListBox* const pFormats = controlOf<wxListBox>(pDialog, 103);
    ASSERT_NE(pFormats, nullptr);
    const std::vector<wxString> expectedFormats = {"*.bmp", "*.tif", "*.png", "*.jpg(slowest)", "*.raw(fastest)"};
    const wxArrayString formats = pFormats->GetStrings();
    EXPECT_EQ(std::vector<wxString>(formats.begin(), formats.end()), expectedFormats);
    // The record's BMP.
    EXPECT_EQ(pFormats->GetSelection(), 0);
    EXPECT_EQ(controlOf<wxButton>(pDialog, 1)->GetLabel(), "&Ok");
    EXPECT_EQ(controlOf<wxButton>(pDialog, 2)->GetLabel(), "&Cancel");
    EXPECT_EQ(controlOf<wxButton>(pDialog, 3)->GetLabel(), "&Apply");
    EXPECT_GE(pDialog->GetClientSize().x, c.minimumClientSize.x);
    EXPECT_GE(pDialog->GetClientSize().y, c.minimumClientSize.y);
    EXPECT_EQ(pDialog->GetMinSize(), pDialog->ClientToWindowSize(c.minimumClientSize));

    // The heading bold and underlined, the rest normal.
    wxTextCtrl* const pHints = hintTextOf(pDialog);
    ASSERT_NE(pHints, nullptr);
    const wxString hints = pHints->GetValue();
    const wxString heading = c.mode == rmHardDisk || c.mode == rmSnapshot ? "Setup Hints:\n" : "This dialog got";
    EXPECT_TRUE(hints.StartsWith(heading)) << hints;
    wxTextAttr style;
    ASSERT_TRUE(pHints->GetStyle(1, style));
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(style.GetFontUnderlined());
    if (c.mode == rmHardDisk || c.mode == rmSnapshot) {
        const wxString second = c.mode == rmHardDisk ? "The 'Hard Disk Recording' mode" : "The 'Snapshot mode'";
        EXPECT_EQ(hints.find(second), wxString("Setup Hints:\n").length());
        EXPECT_TRUE(hints.EndsWith("Cancel will end the dialog but wont change any settings.\n"));
        ASSERT_TRUE(pHints->GetStyle(static_cast<long>(hints.find(second)) + 1, style));
        EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_NORMAL);
        EXPECT_FALSE(style.GetFontUnderlined());
    } else {
        EXPECT_EQ(hints, "This dialog got some weird parameters for it's creation.\n Any changes would most likely "
                         "end up in an uncertain behavior.\n");
    }

    pDialog->SetSize(pDialog->GetMinSize());
    showAndPaint(pDialog);
    takeScreenshot(pDialog, GetParam().name);
    EXPECT_EQ(clippedWindows(pDialog), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Modes, SetupRecordingLayout,
                         ::testing::Values(RecordingLayoutCase{"HardDisk", rmHardDisk, "Enable hard disk recording",
                                                               "Hard Disk Recording Settings", wxSize(650, 700)},
                                           RecordingLayoutCase{"Snapshot", rmSnapshot, "Enable snapshot mode",
                                                               "Snapshot Recording Settings: ", wxSize(600, 650)},
                                           RecordingLayoutCase{"InvalidMode", 2, "Enable snapshot mode",
                                                               "Snapshot Recording Settings: ", wxSize(650, 700)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupRecordingTest, OpensEachModeOnceWithItsTitle)
{
    SetupRecording* const pHardDisk = openRecordingSetup(rmHardDisk);
    SetupRecording* const pSnapshot = openRecordingSetup(rmSnapshot);
    ASSERT_NE(pHardDisk, nullptr);
    ASSERT_NE(pSnapshot, nullptr);
    EXPECT_EQ(pHardDisk->GetTitle(), "Hard Disk Recording");
    EXPECT_EQ(pSnapshot->GetTitle(), "Snapshot Recording");
    EXPECT_EQ(recordOf(rmSnapshot).recordMode, rmSnapshot);
    EXPECT_EQ(recordOf(rmHardDisk).recordMode, rmHardDisk);
    click(pHardDisk, SetupRecording::widBtnCancel);
    EXPECT_FALSE(pHardDisk->IsShown());
    EXPECT_EQ(openRecordingSetup(rmHardDisk), pHardDisk);
    m_pFrame->SettingsSetupRecording(static_cast<TRecordMode>(2));
    EXPECT_EQ(access().setupHardDiskRecording(), pHardDisk);
    EXPECT_EQ(access().setupSnapshotRecording(), pSnapshot);
}

// ---- Recording setup: apply ----

struct RecordingApplyCase
{
    const char* name;
    int mode;
    // -1: none.
    int formatSelection;
    // "" chooser cancelled, "ok" the test's folder, anything else a name below the home folder that does not exist.
    const char* directory;
    bool isEnabled;
    int expectedFormat;
    bool expectedEnabled;
    std::vector<const char*> expectedLines;
    const char* expectedFormatName;
};
class SetupRecordingApply : public SetupRecordingTest, public ::testing::WithParamInterface<RecordingApplyCase>
{
};

TEST_P(SetupRecordingApply, StoresTheSetupAndSummarisesIt)
{
    const RecordingApplyCase& c = GetParam();
    const auto mode = static_cast<TRecordMode>(c.mode);
    SetupRecording* const pDialog = openRecordingSetup(mode);
    ASSERT_NE(pDialog, nullptr);
    const wxString directory = std::string(c.directory) == "ok" ? wxString(m_directory)
                               : *c.directory == '\0'           ? wxString()
                                                                : wxString(homeFolder() + "/" + c.directory);
    chooseDirectory(pDialog, directory);
    EXPECT_EQ(recordOf(mode).recordingDir, directory);
    wxListBox* const pFormats = controlOf<wxListBox>(pDialog, SetupRecording::widLBOutputFileFormat);
    if (c.formatSelection < 0)
        pFormats->Deselect(pFormats->GetSelection());
    else
        pFormats->SetSelection(c.formatSelection);
    controlOf<wxCheckBox>(pDialog, SetupRecording::widCBEnableRecording)->SetValue(c.isEnabled);
    access().logWindow()->Clear();

    click(pDialog, SetupRecording::widBtnApply);

    EXPECT_TRUE(pDialog->IsShown());
    const RecordingParameters& record = recordOf(mode);
    EXPECT_EQ(record.outputFileFormat, c.expectedFormat);
    EXPECT_EQ(record.recordingStatusEnabled, c.expectedEnabled);
    EXPECT_EQ(controlOf<wxCheckBox>(pDialog, SetupRecording::widCBEnableRecording)->GetValue(), c.expectedEnabled);
    EXPECT_FALSE(record.metaDataSavingEnabled);
    wxString expected;
    for (const char* pLine : c.expectedLines)
        expected += wxString::Format(pLine, directory);
    expected += wxString::Format("Current recording settings: Mode: %s (%s), Format: %s, Directory : %s, metadata : "
                                 "DISABLED\n",
                                 mode == rmHardDisk ? "Hard disk" : "Snapshot",
                                 c.expectedEnabled ? "ENABLED" : "DISABLED", c.expectedFormatName, directory);
    EXPECT_EQ(log(), expected);
    const wxTextAttr state = logStyleOf(c.expectedEnabled ? "ENABLED)" : "DISABLED)");
    EXPECT_EQ(state.GetTextColour(), c.expectedEnabled ? *wxGREEN : *wxRED);
    EXPECT_EQ(state.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(logStyleOf("Current recording").GetTextColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    for (const char* pLine : c.expectedLines) {
        const bool isError = wxString(pLine).StartsWith("Output file format") == false;
        const wxColour colour = logStyleOf(wxString::Format(pLine, directory)).GetTextColour();
        if (isError)
            EXPECT_EQ(colour, access().errorStyle().GetTextColour()) << pLine;
        else
            EXPECT_EQ(colour, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)) << pLine;
    }
}

const char* const kNoFormatLine = "Output file format not selected, recording mode canceled.";
const char* const kNoDirectoryLine = "No output directory selected, recording mode canceled.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupRecordingApply,
    ::testing::Values(
        RecordingApplyCase{"RawFormat", rmHardDisk, 4, "ok", true, -1, true, {}, "raw"},
        RecordingApplyCase{"TiffFormat", rmHardDisk, 1, "ok", true, iffTIFF, true, {}, "tif"},
        RecordingApplyCase{"SnapshotPng", rmSnapshot, 2, "ok", true, iffPNG, true, {}, "png"},
        RecordingApplyCase{"DisabledStaysDisabled", rmSnapshot, 3, "ok", false, iffJPEG, false, {}, "jpg"},
        RecordingApplyCase{"NoFormatSelected", rmHardDisk, -1, "ok", true, iffBMP, false, {kNoFormatLine}, "bmp"},
        RecordingApplyCase{"NoDirectory", rmSnapshot, 2, "", true, iffPNG, false, {kNoDirectoryLine}, "png"},
        RecordingApplyCase{"NoFormatAndNoDirectory",
                           rmHardDisk,
                           -1,
                           "",
                           true,
                           iffBMP,
                           false,
                           {kNoFormatLine, kNoDirectoryLine},
                           "bmp"},
        // A directory gone since it was chosen: the frame would build every image's path from it.
        RecordingApplyCase{"DirectoryMissing",
                           rmSnapshot,
                           2,
                           "gone",
                           true,
                           iffPNG,
                           false,
                           {"Output directory '%s' does not exist, recording mode canceled.\n"},
                           "png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupRecordingTest, ALaterDialogShowsTheAppliedRawFormat)
{
    SetupRecording* const pDialog = openRecordingSetup(rmHardDisk);
    ASSERT_NE(pDialog, nullptr);
    chooseDirectory(pDialog, m_directory);
    controlOf<wxListBox>(pDialog, SetupRecording::widLBOutputFileFormat)->SetSelection(SetupRecording::kRawFormatIndex);
    controlOf<wxCheckBox>(pDialog, SetupRecording::widCBEnableRecording)->SetValue(true);
    controlOf<wxCheckBox>(pDialog, SetupRecording::widCBEnableMetaData)->SetValue(true);
    click(pDialog, SetupRecording::widBtnOk);
    EXPECT_FALSE(pDialog->IsShown());
    EXPECT_EQ(recordOf(rmHardDisk).outputFileFormat, -1);
    EXPECT_TRUE(recordOf(rmHardDisk).metaDataSavingEnabled);
    EXPECT_EQ(logStyleOf("ENABLED\n").GetTextColour(), *wxGREEN);

    m_pFrame->DestroyAdditionalDialogs();
    EXPECT_EQ(access().setupHardDiskRecording(), nullptr);
    SetupRecording* const pAgain = openRecordingSetup(rmHardDisk);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(controlOf<wxListBox>(pAgain, SetupRecording::widLBOutputFileFormat)->GetSelection(),
              SetupRecording::kRawFormatIndex);
    EXPECT_TRUE(controlOf<wxCheckBox>(pAgain, SetupRecording::widCBEnableRecording)->GetValue());
    EXPECT_TRUE(controlOf<wxCheckBox>(pAgain, SetupRecording::widCBEnableMetaData)->GetValue());
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticText>(pAgain), m_directory));
    click(pAgain, SetupRecording::widBtnOk);
    EXPECT_TRUE(recordOf(rmHardDisk).recordingStatusEnabled);
    EXPECT_EQ(recordOf(rmHardDisk).outputFileFormat, -1);
}

// ---- Recording setup: buttons ----

TEST_F(SetupRecordingTest, CancelAndTheCloseBoxOnlyHide)
{
    SetupRecording* const pDialog = openRecordingSetup(rmSnapshot);
    ASSERT_NE(pDialog, nullptr);
    // The directory goes into the record at once; Cancel keeps it.
    chooseDirectory(pDialog, m_directory);
    controlOf<wxCheckBox>(pDialog, SetupRecording::widCBEnableRecording)->SetValue(true);
    click(pDialog, SetupRecording::widBtnCancel);
    EXPECT_FALSE(pDialog->IsShown());
    EXPECT_EQ(recordOf(rmSnapshot).recordingDir, m_directory);
    EXPECT_FALSE(recordOf(rmSnapshot).recordingStatusEnabled);
    EXPECT_EQ(log(), "");

    EXPECT_EQ(openRecordingSetup(rmSnapshot), pDialog);
    EXPECT_TRUE(controlOf<wxCheckBox>(pDialog, SetupRecording::widCBEnableRecording)->GetValue());
    EXPECT_FALSE(pDialog->Close());
    pumpPending();
    EXPECT_FALSE(pDialog->IsShown());
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(pDialog));
    EXPECT_EQ(access().setupSnapshotRecording(), pDialog);
    EXPECT_FALSE(recordOf(rmSnapshot).recordingStatusEnabled);
}

TEST_F(SetupRecordingTest, ACancelledChooserEmptiesTheDirectoryAtOnce)
{
    SetupRecording* const pDialog = openRecordingSetup(rmHardDisk);
    ASSERT_NE(pDialog, nullptr);
    chooseDirectory(pDialog, m_directory);
    controlOf<wxCheckBox>(pDialog, SetupRecording::widCBEnableRecording)->SetValue(true);
    click(pDialog, SetupRecording::widBtnApply);
    EXPECT_TRUE(recordOf(rmHardDisk).recordingStatusEnabled);
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticText>(pDialog), m_directory));

    chooseDirectory(pDialog, "");
    EXPECT_EQ(recordOf(rmHardDisk).recordingDir, "");
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticText>(pDialog), ""));
    EXPECT_FALSE(hasLabel(labelsOf<wxStaticText>(pDialog), m_directory));
    access().logWindow()->Clear();
    click(pDialog, SetupRecording::widBtnApply);
    EXPECT_TRUE(log().StartsWith(kNoDirectoryLine)) << log();
    EXPECT_FALSE(recordOf(rmHardDisk).recordingStatusEnabled);
    EXPECT_FALSE(controlOf<wxCheckBox>(pDialog, SetupRecording::widCBEnableRecording)->GetValue());
}

// What the user sees in the log: the states in green and red.
TEST_F(SetupRecordingTest, TheLogShowsTheStatesInGreenAndRed)
{
    SetupRecording* const pDialog = openRecordingSetup(rmSnapshot);
    ASSERT_NE(pDialog, nullptr);
    chooseDirectory(pDialog, m_directory);
    controlOf<wxCheckBox>(pDialog, SetupRecording::widCBEnableRecording)->SetValue(true);
    access().logWindow()->Clear();
    click(pDialog, SetupRecording::widBtnOk);
    wxTextCtrl* const pLog = access().logWindow();
    pLog->ShowPosition(0);
    ASSERT_TRUE(pumpUntil([&] { return pLog->IsShownOnScreen() && !pDialog->IsShownOnScreen(); }));
    m_pFrame->Raise();
    pLog->Refresh();
    pLog->Update();
    pumpPending();
    const wxImage shot = takeScreenshot(pLog, "log");
    const wxRect all(wxPoint(0, 0), shot.GetSize());
    EXPECT_GT(countPixels(shot, all, *wxGREEN, 60), 5);
    EXPECT_GT(countPixels(shot, all, *wxRED, 60), 5);
}

// ---- Video stream recording setup ----

TEST_F(SetupRecordingTest, VideoSetupStartsWithTheModeOff)
{
    videoRecord().targetFile = "/stale.mp4";
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(videoRecord().targetFile, "");
    EXPECT_EQ(pDialog->GetTitle(), "Video Stream Recording Setup");
    EXPECT_EQ(pDialog->GetId(), 100);
    auto* const pEnable = controlOf<wxCheckBox>(pDialog, 101);
    EXPECT_EQ(pEnable->GetLabel(), "Enable video stream recording mode");
    EXPECT_TRUE(pEnable->IsEnabled());
    EXPECT_FALSE(pEnable->GetValue());
    EXPECT_EQ(controlOf<wxButton>(pDialog, 102)->GetLabel(), "Select an output file");
    for (const int id : {102, 103, 104, 105, 106, 107, 108})
        EXPECT_FALSE(pDialog->FindWindow(id)->IsEnabled()) << id;
    auto* const pPixelFormats = controlOf<wxListBox>(pDialog, 103);
    EXPECT_EQ(pPixelFormats->GetString(0), "YUV422Packed");
    EXPECT_EQ(pPixelFormats->GetString(1), "YUV422Planar");
    EXPECT_EQ(pPixelFormats->GetSelection(), wxNOT_FOUND);
    auto* const pCodecs = controlOf<wxListBox>(pDialog, 104);
    EXPECT_EQ(pCodecs->GetString(0), "H.264");
    EXPECT_EQ(pCodecs->GetString(1), "H.265");
    EXPECT_EQ(pCodecs->GetCount(), 2u);
    auto* const pQuality = controlOf<wxSpinCtrl>(pDialog, 105);
    EXPECT_EQ(pQuality->GetMin(), 0);
    EXPECT_EQ(pQuality->GetMax(), 100);
    EXPECT_EQ(pQuality->GetValue(), 60);
    auto* const pBitrate = controlOf<wxSpinCtrl>(pDialog, 106);
    EXPECT_EQ(pBitrate->GetMin(), 500);
    EXPECT_EQ(pBitrate->GetMax(), 50000);
    EXPECT_EQ(pBitrate->GetValue(), 6000);
    EXPECT_EQ(controlOf<wxCheckBox>(pDialog, 107)->GetLabel(), "Synchronize acquisition stop with recording stop.");
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticText>(pDialog), "No output file selected"));
    for (const char* pBox :
         {"Video Stream Recording Settings", "Device Driver Setup Parameters", "Video Stream Setup Parameters"})
        EXPECT_TRUE(hasLabel(labelsOf<wxStaticBox>(pDialog), pBox)) << pBox;
    wxTextCtrl* const pHints = hintTextOf(pDialog);
    ASSERT_NE(pHints, nullptr);
    EXPECT_TRUE(pHints->GetValue().StartsWith("Setup Hints:\nThe 'Video Stream Recording' allows"));
    EXPECT_TRUE(pHints->GetValue().EndsWith("close the setup dialog'.\n"));
    EXPECT_GE(pDialog->GetClientSize().y, 810);

    pDialog->SetSize(pDialog->GetMinSize());
    showAndPaint(pDialog);
    takeScreenshot(pDialog, "minimum");
    EXPECT_EQ(clippedWindows(pDialog), std::vector<std::string>{});
    // Shown again, not made again.
    click(pDialog, SetupVideoStreamRecording::widBtnCancel);
    EXPECT_EQ(openVideoSetup(), pDialog);
}

TEST_F(SetupRecordingTest, VideoSetupExplainsMissingLibraries)
{
    ScopedVideoStreamLibrariesMissing missing;
    prompt().expectMessage(wxOK, "Video recording is not available. This functionality requires libraries from the "
                                 "FFmpeg project");
    wxCommandEvent event(wxEVT_MENU, miCapture_VideoStreamRecording_Setup);
    m_pFrame->GetEventHandler()->ProcessEvent(event);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "FFmpeg not found");
    EXPECT_TRUE(prompt().asked()[0].message.EndsWith("from any official FFmpeg download website."));
    EXPECT_EQ(access().setupVideoStreamRecording(), nullptr);
}

TEST_F(SetupRecordingTest, VideoModeSelectsPackedAndClearingItForgetsTheFile)
{
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    EXPECT_TRUE(pDialog->FindWindow(102)->IsEnabled());
    EXPECT_TRUE(pDialog->FindWindow(103)->IsEnabled());
    EXPECT_EQ(controlOf<wxListBox>(pDialog, 103)->GetStringSelection(), "YUV422Packed");
    chooseVideoFile(pDialog, videoFile("v.mp4"));
    EXPECT_EQ(videoRecord().selectedFile, videoFile("v.mp4"));

    setCheckBox(pDialog, 101, false);
    EXPECT_EQ(videoRecord().selectedFile, "");
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticText>(pDialog), "No output file selected\n"));
    for (const int id : {102, 103, 104, 105, 106, 107, 108})
        EXPECT_FALSE(pDialog->FindWindow(id)->IsEnabled()) << id;
    EXPECT_EQ(controlOf<wxListBox>(pDialog, 103)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(controlOf<wxListBox>(pDialog, 104)->GetSelection(), wxNOT_FOUND);
}

struct VideoFileCase
{
    const char* name;
    // Below the test's folder; empty: the chooser is cancelled.
    const char* file;
    bool isCodecEnabled;
    bool isBitrateEnabled;
    bool areOptionsEnabled;
};
class SetupVideoStreamRecordingFile : public SetupRecordingTest, public ::testing::WithParamInterface<VideoFileCase>
{
};

TEST_P(SetupVideoStreamRecordingFile, DecidesWhichStreamSettingsApply)
{
    const VideoFileCase& c = GetParam();
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    // A file chosen before, so that the cancelled chooser has something to take away.
    chooseVideoFile(pDialog, videoFile("before.mp4"));
    const wxString file = *c.file == '\0' ? wxString() : videoFile(c.file);
    chooseVideoFile(pDialog, file);
    EXPECT_EQ(videoRecord().selectedFile, file);
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticText>(pDialog), file.empty() ? wxString("No output file selected\n") : file));
    EXPECT_EQ(pDialog->FindWindow(104)->IsEnabled(), c.isCodecEnabled);
    EXPECT_EQ(pDialog->FindWindow(105)->IsEnabled(), c.isCodecEnabled);
    EXPECT_EQ(controlOf<wxListBox>(pDialog, 104)->GetStringSelection(), c.isCodecEnabled ? "H.264" : "");
    EXPECT_EQ(pDialog->FindWindow(106)->IsEnabled(), c.isBitrateEnabled);
    EXPECT_EQ(pDialog->FindWindow(107)->IsEnabled(), c.areOptionsEnabled);
    EXPECT_EQ(pDialog->FindWindow(108)->IsEnabled(), c.areOptionsEnabled);
}

INSTANTIATE_TEST_SUITE_P(Files, SetupVideoStreamRecordingFile,
                         ::testing::Values(VideoFileCase{"Mp4", "v.mp4", true, false, true},
                                           VideoFileCase{"M2v", "v.m2v", false, true, true},
                                           VideoFileCase{"UpperCaseMp4", "v.MP4", false, false, true},
                                           VideoFileCase{"ChooserCancelled", "", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VideoApplyCase
{
    const char* name;
    const char* file;
    int pixelFormatSelection;
    int codecSelection;
    int quality;
    int bitrate;
    int expectedPixelFormat;
    TVideoCodec expectedCodec;
    int expectedCompression;
    int expectedBitrate;
    bool hasRateNote;
};
class SetupVideoStreamRecordingApply : public SetupRecordingTest, public ::testing::WithParamInterface<VideoApplyCase>
{
};

TEST_P(SetupVideoStreamRecordingApply, StoresWhatTheFileOffers)
{
    const VideoApplyCase& c = GetParam();
    videoRecord().compression = 11;
    videoRecord().bitrate = 22;
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    chooseVideoFile(pDialog, videoFile(c.file));
    controlOf<wxListBox>(pDialog, 103)->SetSelection(c.pixelFormatSelection);
    if (pDialog->FindWindow(104)->IsEnabled())
        controlOf<wxListBox>(pDialog, 104)->SetSelection(c.codecSelection);
    controlOf<wxSpinCtrl>(pDialog, 105)->SetValue(c.quality);
    controlOf<wxSpinCtrl>(pDialog, 106)->SetValue(c.bitrate);
    access().logWindow()->Clear();
    click(pDialog, SetupVideoStreamRecording::widBtnApply);
    EXPECT_TRUE(pDialog->IsShown());
    const VideoStreamRecordingParameters& record = videoRecord();
    EXPECT_TRUE(record.recordingEnabled);
    EXPECT_TRUE(record.settingsApplied);
    EXPECT_EQ(record.targetFile, videoFile(c.file));
    EXPECT_EQ(static_cast<int>(record.destinationPixelFormat), c.expectedPixelFormat);
    EXPECT_EQ(record.codec, c.expectedCodec);
    EXPECT_EQ(record.compression, c.expectedCompression);
    EXPECT_EQ(record.bitrate, c.expectedBitrate);
    const wxString rateNote = "\nA '*.m2v' file has a fixed playback frequency of 25Hz. So the original acquisition "
                              "speed is only reflected correctly when the capture frame rate was 25Hz as well. "
                              "Otherwise the stream will appear to run faster or slower...";
    EXPECT_EQ(log(), (c.hasRateNote ? rateNote : wxString()) + "\nThe current settings have been applied.\n");
    EXPECT_EQ(logStyleOf("The current settings").GetTextColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupVideoStreamRecordingApply,
    ::testing::Values(VideoApplyCase{"Mp4H265", "v.mp4", 0, 1, 80, 9000, ibpfYUV422Packed, vcH265, 80, 22, false},
                      VideoApplyCase{"Mp4H264Planar", "v.mp4", 1, 0, 35, 9000, ibpfYUV422Planar, vcH264, 35, 22, false},
                      VideoApplyCase{"M2v", "v.m2v", 0, 0, 80, 9000, ibpfYUV422Packed, vcMPEG2, 11, 9000, true},
                      // Neither container: MPEG-2, and neither rate control is taken.
                      VideoApplyCase{"OtherName", "v.MP4", 0, 0, 80, 9000, ibpfYUV422Packed, vcMPEG2, 11, 22, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupRecordingTest, VideoApplyWithTheModeOffChangesNothingElse)
{
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    chooseVideoFile(pDialog, videoFile("a.mp4"));
    controlOf<wxListBox>(pDialog, 104)->SetSelection(1);
    click(pDialog, SetupVideoStreamRecording::widBtnApply);
    const VideoStreamRecordingParameters applied = videoRecord();
    ASSERT_TRUE(applied.settingsApplied);

    setCheckBox(pDialog, 101, false);
    access().logWindow()->Clear();
    click(pDialog, SetupVideoStreamRecording::widBtnOk);
    EXPECT_FALSE(pDialog->IsShown());
    EXPECT_EQ(log(), "\nThe video stream recording mode has been turned off.\n");
    EXPECT_FALSE(videoRecord().recordingEnabled);
    EXPECT_FALSE(videoRecord().settingsApplied);
    EXPECT_EQ(videoRecord().targetFile, applied.targetFile);
    EXPECT_EQ(videoRecord().destinationPixelFormat, applied.destinationPixelFormat);
    EXPECT_EQ(videoRecord().codec, vcH265);
    EXPECT_EQ(videoRecord().compression, applied.compression);
    EXPECT_EQ(videoRecord().bitrate, applied.bitrate);
}

struct VideoInvalidFileCase
{
    const char* name;
    // Below the test's folder; empty: none chosen.
    const char* file;
    // The line before the common one; empty for none.
    const char* reason;
};
class SetupVideoStreamRecordingInvalidFile : public SetupRecordingTest,
                                             public ::testing::WithParamInterface<VideoInvalidFileCase>
{
};

TEST_P(SetupVideoStreamRecordingInvalidFile, AppliesNothing)
{
    const VideoInvalidFileCase& c = GetParam();
    std::filesystem::create_directories(m_directory + "/sub.mp4");
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    const wxString file = *c.file == '\0' ? wxString() : videoFile(c.file);
    if (!file.empty())
        chooseVideoFile(pDialog, file);
    controlOf<wxSpinCtrl>(pDialog, 105)->SetValue(90);
    access().logWindow()->Clear();
    click(pDialog, SetupVideoStreamRecording::widBtnApply);
    EXPECT_TRUE(videoRecord().recordingEnabled);
    EXPECT_FALSE(videoRecord().settingsApplied);
    EXPECT_EQ(videoRecord().targetFile, "");
    EXPECT_EQ(videoRecord().compression, 0);
    EXPECT_EQ(videoRecord().codec, TVideoCodec{});
    const wxString reason = *c.reason == '\0' ? wxString() : "\n" + wxString::Format(c.reason, m_directory);
    EXPECT_EQ(log(), reason + "\nNo settings have been applied due to invalid output file.\n");
    EXPECT_EQ(logStyleOf("No settings").GetTextColour(), access().errorStyle().GetTextColour());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SetupVideoStreamRecordingInvalidFile,
    ::testing::Values(VideoInvalidFileCase{"NoneChosen", "", ""},
                      // The folder vanished after the choice: the stream would fail at Start.
                      VideoInvalidFileCase{"FolderMissing", "gone/v.mp4",
                                           "The folder '%s/gone' of the output file does not exist.\n"},
                      VideoInvalidFileCase{"ADirectory", "sub.mp4", "The output file '%s/sub.mp4' is a directory.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupRecordingTest, VideoOptionsAreStoredOnlyWhileEnabled)
{
    videoRecord().stopRiruvur = true;
    videoRecord().doNotOverwrite = true;
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    // Disabled, clear: the record keeps its values.
    click(pDialog, SetupVideoStreamRecording::widBtnApply);
    EXPECT_TRUE(videoRecord().stopRiruvur);
    EXPECT_TRUE(videoRecord().doNotOverwrite);
    chooseVideoFile(pDialog, videoFile("a.m2v"));
    click(pDialog, SetupVideoStreamRecording::widBtnApply);
    EXPECT_FALSE(videoRecord().stopRiruvur);
    EXPECT_FALSE(videoRecord().doNotOverwrite);
    setCheckBox(pDialog, 107, true);
    setCheckBox(pDialog, 108, true);
    click(pDialog, SetupVideoStreamRecording::widBtnApply);
    EXPECT_TRUE(videoRecord().stopRiruvur);
    EXPECT_TRUE(videoRecord().doNotOverwrite);
}

// Cancel used to put the applied controls back but keep the newly chosen file as the selected one, and the next
// apply then stored the cancelled file as the target.
TEST_F(SetupRecordingTest, VideoCancelPutsTheAppliedSettingsBackWithTheirFile)
{
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    chooseVideoFile(pDialog, videoFile("a.mp4"));
    controlOf<wxListBox>(pDialog, 104)->SetSelection(1);
    controlOf<wxSpinCtrl>(pDialog, 105)->SetValue(70);
    click(pDialog, SetupVideoStreamRecording::widBtnApply);

    chooseVideoFile(pDialog, videoFile("b.m2v"));
    EXPECT_FALSE(pDialog->FindWindow(104)->IsEnabled());
    access().logWindow()->Clear();
    click(pDialog, SetupVideoStreamRecording::widBtnCancel);
    EXPECT_FALSE(pDialog->IsShown());
    EXPECT_EQ(log(), "\nChanges to the current settings have been discarded.\n");
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticText>(pDialog), videoFile("a.mp4")));
    EXPECT_EQ(videoRecord().selectedFile, videoFile("a.mp4"));
    EXPECT_TRUE(pDialog->FindWindow(104)->IsEnabled());
    EXPECT_EQ(controlOf<wxListBox>(pDialog, 104)->GetStringSelection(), "H.265");
    EXPECT_TRUE(pDialog->FindWindow(105)->IsEnabled());
    EXPECT_EQ(controlOf<wxSpinCtrl>(pDialog, 105)->GetValue(), 70);

    openVideoSetup();
    click(pDialog, SetupVideoStreamRecording::widBtnApply);
    EXPECT_EQ(videoRecord().targetFile, videoFile("a.mp4"));
    EXPECT_EQ(videoRecord().codec, vcH265);
}

TEST_F(SetupRecordingTest, VideoCancelWithoutAppliedSettingsResetsTheControls)
{
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    chooseVideoFile(pDialog, videoFile("a.mp4"));
    click(pDialog, SetupVideoStreamRecording::widBtnCancel);
    EXPECT_FALSE(controlOf<wxCheckBox>(pDialog, 101)->GetValue());
    EXPECT_EQ(videoRecord().selectedFile, "");
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticText>(pDialog), "No output file selected\n"));
    for (const int id : {102, 103, 104, 105, 106, 107, 108})
        EXPECT_FALSE(pDialog->FindWindow(id)->IsEnabled()) << id;
}

TEST_F(SetupRecordingTest, VideoCloseBoxKeepsUnappliedControls)
{
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    chooseVideoFile(pDialog, videoFile("a.m2v"));
    controlOf<wxSpinCtrl>(pDialog, 106)->SetValue(7000);
    EXPECT_FALSE(pDialog->Close());
    pumpPending();
    EXPECT_FALSE(pDialog->IsShown());
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(pDialog));
    EXPECT_FALSE(videoRecord().recordingEnabled);
    EXPECT_EQ(openVideoSetup(), pDialog);
    EXPECT_TRUE(controlOf<wxCheckBox>(pDialog, 101)->GetValue());
    EXPECT_TRUE(pDialog->FindWindow(106)->IsEnabled());
    EXPECT_EQ(controlOf<wxSpinCtrl>(pDialog, 106)->GetValue(), 7000);
    EXPECT_EQ(videoRecord().selectedFile, videoFile("a.m2v"));
}

TEST_F(SetupRecordingTest, VideoSetupIsLockedWhileRecording)
{
    SetupVideoStreamRecording* const pDialog = openVideoSetup();
    ASSERT_NE(pDialog, nullptr);
    setCheckBox(pDialog, 101, true);
    chooseVideoFile(pDialog, videoFile("a.mp4"));
    controlOf<wxSpinCtrl>(pDialog, 105)->SetValue(75);
    setCheckBox(pDialog, 107, true);
    click(pDialog, SetupVideoStreamRecording::widBtnApply);
    // Changed after the apply: the lock shows the applied state.
    chooseVideoFile(pDialog, videoFile("b.m2v"));

    pDialog->EnableSetupDialog(false);
    for (const int id : {101, 102, 103, 104, 105, 106, 107, 108, 1, 2, 3})
        EXPECT_FALSE(pDialog->FindWindow(id)->IsEnabled()) << id;
    EXPECT_TRUE(controlOf<wxCheckBox>(pDialog, 101)->GetValue());
    EXPECT_TRUE(hasLabel(labelsOf<wxStaticText>(pDialog), videoFile("a.mp4")));
    EXPECT_EQ(controlOf<wxListBox>(pDialog, 104)->GetStringSelection(), "H.264");
    EXPECT_EQ(controlOf<wxSpinCtrl>(pDialog, 105)->GetValue(), 75);
    EXPECT_TRUE(controlOf<wxCheckBox>(pDialog, 107)->GetValue());
    showAndPaint(pDialog);
    takeScreenshot(pDialog, "locked");

    pDialog->EnableSetupDialog(true);
    for (const int id : {101, 102, 103, 104, 105, 107, 108, 1, 2, 3})
        EXPECT_TRUE(pDialog->FindWindow(id)->IsEnabled()) << id;
    // Disabled at the last apply (an ".mp4" output).
    EXPECT_FALSE(pDialog->FindWindow(106)->IsEnabled());
}

} // namespace
} // namespace setupRecordingGuiTest
