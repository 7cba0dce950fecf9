// The command line as the frame's constructor applies it (devices opened once each, overlay text, live mode, the
// image token, the switching period), the start-up banner and title, the device a token names, and the help menu's
// commands; on the simulated cameras, the programs started by a recording launcher.
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "FindFeatureDlg.h"
#include "ModalDialog.h"
#include "RecordingProcessLauncher.h"
#include "Screenshot.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "commonTextStyle.h"
#include "loggerTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace commandLineGuiTest {
namespace {

namespace va = Vexlor::acquire;

// Drives the frame's constructor with chosen command lines and reads the outcome from the log
// window, the device handler, the dialogs and the screen. A test first calls makeFrame, because no
// frame is built during set-up and access() and log() both dereference the frame pointer. After
// that the helpers look up text, its colour or its number of occurrences in the log. Programs the
// frame would start go to the recording launcher, which stays installed for the fixture's whole
// life.
class TesselinkFrameCommandLine : public TesselinkGuiTest
{
protected:
    void TearDown() override
    {
        // Events still queued run while the test's state is intact; the pointer is then dropped
        // before the base class tears down.
        pumpPending();
        m_pFrame = nullptr;
        TesselinkGuiTest::TearDown();
    }
    // The first argument is the program's name and no parameter: with {"Tesselink"} alone the
    // banner reports "none".
    void makeFrame(const std::vector<wxString>& arguments) { m_pFrame = createFrame(arguments); }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString log() { return access().logWindow()->GetValue(); }
    // The text colour at the start of the first occurrence of part in the log.
    wxColour colourOf(const wxString& part)
    {
        // The style is asked for one position after the match, so for a part that begins with a
        // newline it is that of its first visible character. A missing part yields wxNullColour,
        // which differs from red, so a comparison fails instead of reading some unrelated
        // position.
        const size_t at = log().find(part);
        wxTextAttr style;
        if (at == wxString::npos || !access().logWindow()->GetStyle(static_cast<long>(at) + 1, style))
            return wxNullColour;
        return style.GetTextColour();
    }
    static int countOf(const wxString& text, const wxString& part)
    {
        int count = 0;
        // The search resumes behind each match, so matches don't overlap: "aa" is found twice in
        // "aaaa". The part must not be empty, as the position would then never advance.
        for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length()))
            ++count;
        return count;
    }

    TesselinkFrame* m_pFrame = nullptr;
    RecordingProcessLauncher m_launcher;
    // Declared after m_launcher because it is initialised with it; members are destroyed in
    // reverse order, so the recorder outlives its installation.
    ScopedLauncher m_scopedLauncher{m_launcher};
};

TEST_F(TesselinkFrameCommandLine, DevicesAreOpenedOnceWithTheirOverlayAndLiveAndTheRestIsReported)
{
    // Three device tokens with three outcomes: the first opens with the text behind the semicolon
    // as its overlay, the second repeats the same serial, and the third matches no device. The
    // image token is skipped because serials are present, and the switching period finds a single
    // open device.
    makeFrame({"Tesselink", "d=VD000001;Front", "d=VD000001", "d=VD999999", "live=1", "asp=5000", "image.png"});
    const wxString text = log();
    EXPECT_TRUE(text.Contains("\nPress 'F1' for help.\n\nProcessed command-line parameters: d=VD000001;Front "
                              "d=VD000001 d=VD999999 live=1 asp=5000 image.png \n\n"))
        << text;
    // Counted rather than merely searched for, since opening the device again for the repeated
    // token would make it 2.
    EXPECT_EQ(countOf(text, "Trying to open device 0 (VD000001)...\n"), 1) << text;
    EXPECT_EQ(countOf(text, "Device 0 (VD000001) opened\n"), 1) << text;
    const wxString ignored = "\nIgnoring the device token 'VD000001' as it matches a device that has already been "
                             "processed by another parameter passed to the command line.\n";
    EXPECT_TRUE(text.Contains(ignored)) << text;
    EXPECT_EQ(colourOf(ignored), *wxRED);
    EXPECT_TRUE(
        text.Contains("\nCan't directly open device 'VD999999'. Either the serial number doesn't match with any "
                      "device currently attached to this system or the device is already in use by another "
                      "process.\n"))
        << text;
    EXPECT_TRUE(text.Contains("Skipped parameter 'image.png'(assuming this is an image to open) as a serial number has "
                              "been passed via the command line as well!\n"))
        << text;
    EXPECT_TRUE(text.Contains("WARNING: A automatic device switching period of 5000 ms was requested but only 1 device "
                              "has been opened. Therefore automatic switching remains off.\n"))
        << text;
    // The warning alone doesn't prove that switching is off, so the timer itself is checked too.
    EXPECT_FALSE(access().timer(teTimerAutomaticDeviceSwitching).IsRunning());

    DevicePropertyHandler& handler = access().devicePropertyHandler();
    CaptureThread* pThread = nullptr;
    va::Device* const pDevice = handler.GetActiveDevice(nullptr, nullptr, &pThread);
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(pDevice->serial.readS(), "VD000001");
    EXPECT_TRUE(pDevice->isOpen());
    EXPECT_EQ(handler.GetActiveDeviceOverlayData(), "Front");
    EXPECT_EQ(access().acquisitionModeCombo()->GetValue(), "Continuous");
    ASSERT_NE(pThread, nullptr);
    EXPECT_TRUE(pThread->GetLiveMode());
    // Devices named on the command line get no welcome dialog.
    EXPECT_FALSE(access().isWelcomeDialogAllowed());
    // live=1 left the device acquiring, so acquisition is ended here, before the teardown begins.
    m_pFrame->EnsureAcquisitionState(false);
}

TEST_F(TesselinkFrameCommandLine, ASwitchingPeriodWithoutDevicesWarnsAnInvalidTokenIsRedAndDicReachesTheFindDialog)
{
    makeFrame({"Tesselink", "asp=5000", "dic=1", "foo=1"});
    EXPECT_TRUE(log().Contains("WARNING: A automatic device switching period of 5000 ms was requested but only 0 "
                               "devices have been opened. Therefore automatic switching remains off.\n"))
        << log();
    // The parse's messages follow the banner in red.
    const wxString invalid = "Invalid command-line parameter: 'foo=1'. Ignored.\n";
    // Banner and message are searched as one string, which also proves their order and that
    // nothing is logged between them. The rejected token is still listed among the processed
    // parameters.
    EXPECT_TRUE(log().Contains("Processed command-line parameters: asp=5000 dic=1 foo=1 \n\n" + invalid)) << log();
    EXPECT_EQ(colourOf(invalid), *wxRED);
    EXPECT_TRUE(access().isWelcomeDialogAllowed());

    bool isDisplayFlagSet = false;
    // The action has to be in place before the command runs, because the modal dialog keeps the
    // handler from returning until it is closed. The flag is copied out while the dialog is still
    // open, and actedCount then proves that one really appeared.
    const ScopedModalDialogAction action([&](wxDialog& dialog) {
        auto* const pFind = dynamic_cast<FindFeatureDlg*>(&dialog);
        ASSERT_NE(pFind, nullptr);
        isDisplayFlagSet = pFind->IsDisplayFlagSet();
        requestClose(pFind);
    });
    wxCommandEvent event(wxEVT_MENU, miHelp_FindFeature);
    m_pFrame->OnHelp_FindFeature(event);
    EXPECT_EQ(action.actedCount(), 1);
    EXPECT_TRUE(isDisplayFlagSet);
}

TEST_F(TesselinkFrameCommandLine, WithoutParametersTheBannerSaysNoneAndTheHelpCommandsStartTheirPrograms)
{
    makeFrame({"Tesselink"});
    const wxString text = log();
    EXPECT_TRUE(text.StartsWith("\nPress 'F1' for help.\n\nProcessed command-line parameters: none\n\n")) << text;
    // No warnings: nothing red before the device list lines.
    const size_t bannerEnd = text.find("Updating device list");
    ASSERT_NE(bannerEnd, wxString::npos);
    // Each character is checked on its own, as a single red message anywhere in the banner would
    // be a warning. Text without a colour of its own is passed over.
    for (long i = 0; i < static_cast<long>(bannerEnd); ++i) {
        wxTextAttr style;
        if (access().logWindow()->GetStyle(i, style) && style.HasTextColour()) {
            EXPECT_NE(style.GetTextColour(), *wxRED) << i;
        }
    }
    wxTextAttr bannerStyle;
    ASSERT_TRUE(access().logWindow()->GetStyle(static_cast<long>(text.find("Press")) + 1, bannerStyle));
    EXPECT_EQ(bannerStyle.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(bannerStyle.GetFontUnderlined());
    // regex_match must cover the whole title, so the four dotted numbers, the brackets and the
    // trailing newline are all required.
    EXPECT_TRUE(
        std::regex_match(m_pFrame->GetTitle().utf8_string(), std::regex("Tesselink\\(\\d+\\.\\d+\\.\\d+\\.\\d+\\)\n")))
        << m_pFrame->GetTitle();

    // The logs folder and the manual go to the desktop opener as one argument each.
    const std::filesystem::path dataDir = std::filesystem::path(homeFolder()) / "my data";
    const std::string dataDirText = dataDir.string();
    const zvtest::ScopedEnvironmentVariable variable("VEXLOR_RIRUVUR_DATA_DIR", dataDirText.c_str());
    wxCommandEvent event(wxEVT_MENU);
    m_pFrame->OnHelp_OpenLogFilesFolder(event);
    m_pFrame->OnHelp_OnlineDocumentation(event);
    ASSERT_EQ(m_launcher.launches().size(), 2u);
    EXPECT_EQ(m_launcher.launches()[0], (std::vector<std::string>{"xdg-open", dataDirText + "/logs"}));
    ASSERT_EQ(m_launcher.launches()[1].size(), 2u);
    EXPECT_EQ(m_launcher.launches()[1][0], "xdg-open");
    EXPECT_TRUE(std::regex_match(m_launcher.launches()[1][1], std::regex("https://.+/GUI_section_Tesselink\\.html")))
        << m_launcher.launches()[1][1];

    // The zip file dialog: proposed name, start folder; cancel writes nothing.
    prompt().expectFile("", "Select a location");
    m_pFrame->OnHelp_SaveLogFilesAsZip(event);
    const auto& asked = prompt().asked().back();
    EXPECT_EQ(asked.defaultText, "zvAllLogs.zip");
    EXPECT_EQ(asked.wildcard, "ZIP files (*.zip)|*.zip");
    // HOME has no Desktop folder: the fallback itself, not "/tmp//Desktop/".
    EXPECT_EQ(asked.defaultPath, "/tmp/");
}

TEST_F(TesselinkFrameCommandLine, TheFindDialogRemembersMatchCase)
{
    makeFrame({"Tesselink"});
    std::vector<bool> atStart;
    // Runs once per command. The box is read before it is ticked, so the first dialog records
    // false, and the second can record true only if the tick outlived the first dialog.
    const ScopedModalDialogAction action([&](wxDialog& dialog) {
        auto* const pFind = dynamic_cast<FindFeatureDlg*>(&dialog);
        ASSERT_NE(pFind, nullptr);
        atStart.push_back(pFind->GetMatchCaseBox()->GetValue());
        pFind->GetMatchCaseBox()->SetValue(true);
        requestClose(pFind);
    });
    wxCommandEvent event(wxEVT_MENU, miHelp_FindFeature);
    m_pFrame->OnHelp_FindFeature(event);
    m_pFrame->OnHelp_FindFeature(event);
    EXPECT_EQ(atStart, (std::vector<bool>{false, true}));
}

TEST_F(TesselinkFrameCommandLine, ATokenNamesAFreeDeviceOrItsExactEntry)
{
    makeFrame({"Tesselink"});
    // Fills the device list first, since the indices below are positions in it.
    m_pFrame->UpdateDeviceComboBox();
    EXPECT_EQ(access().desiredDeviceIndex("VD000001"), 0);
    // A wildcard yields the first matching device that is still free: 0 at first, 1 once VD000001
    // is open, and -1 when VD000002 is open as well.
    EXPECT_EQ(access().desiredDeviceIndex("VD00000*"), 0);
    EXPECT_EQ(access().desiredDeviceIndex("VD999999"), -1);
    DevicePropertyHandler& handler = access().devicePropertyHandler();
    handler.OpenDriver("VD000001", m_pFrame, 1);
    EXPECT_EQ(access().desiredDeviceIndex("VD00000*"), 1);
    handler.OpenDriver("VD000002", m_pFrame, 1);
    EXPECT_EQ(access().desiredDeviceIndex("VD00000*"), -1);
    // Without a wildcard an open device's entry is still found.
    EXPECT_EQ(access().desiredDeviceIndex("VD000002"), 1);
}

// Needs no frame, so makeFrame is not called and the frame pointer stays null; the style function
// is called directly with all four combinations of bold and underlined.
TEST_F(TesselinkFrameCommandLine, TheCommonTextStyleIsTenPointWithoutColours)
{
    for (const bool bold : {false, true})
        for (const bool underlined : {false, true}) {
            const wxTextAttr style = GetCommonTextStyle(bold, underlined, nullptr);
            EXPECT_EQ(style.GetFontSize(), 10);
            EXPECT_EQ(style.GetFontWeight(), bold ? 700 : 400);
            EXPECT_EQ(style.GetFontUnderlined(), underlined);
            EXPECT_EQ(style.GetFontStyle(), wxFONTSTYLE_NORMAL);
            EXPECT_FALSE(style.HasTextColour());
            EXPECT_FALSE(style.HasBackgroundColour());
        }
}

TEST_F(TesselinkFrameCommandLine, TheGeometryOptionsPlaceTheFrame)
{
    // Written before the frame is built, so that a remembered maximised state can't compete with
    // the size and position given as options.
    wxConfigBase::Get()->Write("/MainFrame/maximized", 0L);
    makeFrame({"Tesselink", "w=800", "h=600", "x=10", "y=20"});
    // The window manager applies the geometry later, so the rectangle is polled instead of read
    // once.
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->GetScreenRect() == wxRect(10, 20, 800, 600); }))
        << m_pFrame->GetScreenRect().x << "," << m_pFrame->GetScreenRect().y << " " << m_pFrame->GetScreenRect().width
        << "x" << m_pFrame->GetScreenRect().height;
    // The frame must be painted before the screen is copied, or the picture could still show what
    // was there earlier.
    m_pFrame->Refresh();
    m_pFrame->Update();
    pumpPending();
    // The screen as the root window shows it: the frame's panel colour inside the rectangle, the root's outside.
    const wxSize screen = wxGetDisplaySize();
    wxBitmap bitmap(screen);
    {
        // The inner block ends the memory DC's hold on the bitmap before it is converted to an
        // image.
        wxMemoryDC memory(bitmap);
        wxScreenDC screenDC;
        memory.Blit(0, 0, screen.GetWidth(), screen.GetHeight(), &screenDC, 0, 0);
    }
    const wxImage shot = bitmap.ConvertToImage();
    // Saved ahead of the pixel checks, so the picture is there to look at when one of them fails.
    shot.SaveFile(
        wxString::FromUTF8(screenshotFolder() + "/TesselinkFrameCommandLine.TheGeometryOptionsPlaceTheFrame-root.png"),
        wxBITMAP_TYPE_PNG);
    const auto pixel = [&](int x, int y) {
        return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
    };
    // The point (5, 5) lies left of and above the frame's corner at (10, 20), so it gives the
    // background colour for the comparisons.
    const wxColour root = pixel(5, 5);
    // The frame covers x from 10 to 809 and y from 20 to 619. Each edge is tested by a pair of
    // points: 9 and 12 on the left, 807 and 811 on the right, 18 and 22 at the top, 617 and 621 at
    // the bottom. The inner points lie two pixels inside the edge, and the outer ones must show
    // the background.
    EXPECT_EQ(pixel(9, 300), root);
    EXPECT_NE(pixel(12, 300), root);
    EXPECT_NE(pixel(807, 300), root);
    EXPECT_EQ(pixel(811, 300), root);
    EXPECT_EQ(pixel(400, 18), root);
    EXPECT_NE(pixel(400, 22), root);
    EXPECT_NE(pixel(400, 617), root);
    EXPECT_EQ(pixel(400, 621), root);
}

} // namespace
} // namespace commandLineGuiTest
