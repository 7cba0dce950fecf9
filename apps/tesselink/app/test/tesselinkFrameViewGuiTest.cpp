// The main frame's view toggles with their tools, the property grid's view mode, the status bar tool tip, the timer
// dispatcher and the issue bar, in real frames.
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "FakeClock.h"
#include "GtkSupport.h"
#include "ModalDialog.h"
#include "OptionsDlg.h"
#include "PixelProbes.h"
#include "ScopedSeam.h"
#include "Screenshot.h"
#include "ScriptedWebTextRequest.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WebTextRequest.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menuitem.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace viewGuiTest {
namespace {

const char* const kViewFirstEntry = "VD000001 | (VirtualDevice, DeviceID: '0')";
const char* const kViewSecondEntry = "VD000002 | (VirtualDevice, DeviceID: '1')";

class TesselinkFrameView : public TesselinkGuiTest
{
protected:
    void TearDown() override
    {
        m_pFrame = nullptr;
        TesselinkGuiTest::TearDown();
    }
    void makeFrame(const std::vector<wxString>& arguments = {"Tesselink"})
    {
        m_pFrame = createFrame(arguments);
        access().logWindow()->Clear();
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    void setOptions(const std::map<OptionsDlg::TPropertyGrid, bool>& propertyGrid,
                    const std::map<OptionsDlg::TMiscellaneous, bool>& miscellaneous)
    {
        access().optionsDlg() =
            std::make_unique<OptionsDlg>(m_pFrame, std::map<OptionsDlg::TWarnings, bool>{},
                                         std::map<OptionsDlg::TAppearance, bool>{}, propertyGrid, miscellaneous);
    }
    void command(int id, bool isChecked = false)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(isChecked ? 1 : 0);
        event.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
        pumpPending();
    }

    TesselinkFrame* m_pFrame = nullptr;
};

struct ToggleCase
{
    const char* name;
    int id;
    wxMenuItem* (TesselinkFrameTestAccess::*item)();
};
// Each case toggles its own item only: the cases share one frame.
class TesselinkFrameViewToggle : public TesselinkFrameView, public ::testing::WithParamInterface<ToggleCase>
{
protected:
    void takeSuiteFrame()
    {
        m_pFrame = suiteFrame();
        access().logWindow()->Clear();
    }
};

TEST_P(TesselinkFrameViewToggle, MenuItemAndToolFollowEachOther)
{
    takeSuiteFrame();
    wxMenuItem* const pItem = (access().*GetParam().item)();
    wxToolBar* const pTools = access().leftToolBar();
    ASSERT_NE(pItem, nullptr);
    const bool initial = pItem->IsChecked();
    ASSERT_EQ(pTools->GetToolState(GetParam().id), initial);
    clickCheckTool(pTools, GetParam().id);
    EXPECT_EQ(pItem->IsChecked(), !initial);
    EXPECT_EQ(pTools->GetToolState(GetParam().id), !initial);
    chooseMenuItem(pItem);
    EXPECT_EQ(pItem->IsChecked(), initial);
    EXPECT_EQ(pTools->GetToolState(GetParam().id), initial);
    clickCheckTool(pTools, GetParam().id);
    EXPECT_EQ(pItem->IsChecked(), !initial);
    if (GetParam().id == miSettings_Analysis_ShowControls) {
        EXPECT_EQ(access().analysisNotebook()->IsShown(), !initial);
    }
    if (GetParam().id == miSettings_PropGrid_Show) {
        EXPECT_EQ(access().propGridPanel()->IsShown(), !initial);
    }
}

INSTANTIATE_TEST_SUITE_P(Toggles, TesselinkFrameViewToggle,
                         ::testing::Values(ToggleCase{"AnalysisTabs", miSettings_Analysis_ShowControls,
                                                      &TesselinkFrameTestAccess::analysisShowItem},
                                           ToggleCase{"SynchroniseAOIs", miSettings_Analysis_SynchronizeAOIs,
                                                      &TesselinkFrameTestAccess::synchronizeAOIsItem},
                                           ToggleCase{"PropertyGrid", miSettings_PropGrid_Show,
                                                      &TesselinkFrameTestAccess::propGridShowItem}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TesselinkFrameView, ChoosingAViewModeAppliesTheOptionsAlsoForTheModeInForce)
{
    makeFrame();
    ASSERT_EQ(access().propGridViewMode(), 0);
    setOptions({{OptionsDlg::pgDisplayPropertyIndicesAsHex, true}}, {});
    command(miSettings_PropGrid_ViewMode_StandardView, true);
    EXPECT_NE(m_pFrame->GetDisplayFlags() & dfDisplayPropertyIndicesAsHex, 0);
    EXPECT_EQ(m_pFrame->GetDisplayFlags() & dfDeveloperView, 0);
    setOptions({{OptionsDlg::pgPreferDisplayNames, true}}, {});
    command(miSettings_PropGrid_ViewMode_DevelopersView, true);
    EXPECT_EQ(access().propGridViewMode(), 1);
    EXPECT_EQ(m_pFrame->GetDisplayFlags() & (dfDeveloperView | dfPreferDisplayNames | dfDisplayPropertyIndicesAsHex),
              dfDeveloperView | dfPreferDisplayNames);
}

TEST_F(TesselinkFrameView, TheStatusBarToolTipWaitsASecondOnTheBarAndComesAtMostEveryFiveAndAHalfSeconds)
{
    constexpr int kAnHour_ms = 3600 * 1000;
    FakeClock clock;
    const ScopedClock clockScope(clock);
    makeFrame();
    const wxTimer& timer = access().timer(teTimerStatusBarTooltip);
    wxStatusBar* const pBar = access().statusBar();
    wxUIActionSimulator pointer;
    const auto moveAway = [&] {
        pointer.MouseMove(m_pFrame->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
        pumpPending();
    };
    const auto moveOnto = [&](const wxPoint& where) {
        pointer.MouseMove(pBar->ClientToScreen(where));
        pumpPending();
    };
    // A move within the bar; one the window system let pass without a motion event under load is made again, a
    // pixel further.
    const auto moveWithin = [&](wxPoint where) {
        for (int attempt = 0; attempt < 5; ++attempt, where.x += 1) {
            moveOnto(where);
            if (pumpUntil([&] { return access().lastStatusBarMousePosition() == where; }, std::chrono::seconds(4)))
                return true;
        }
        return false;
    };
    const wxPoint onBar(pBar->GetClientSize().GetWidth() / 2, pBar->GetClientSize().GetHeight() / 2);
    moveAway();
    // Option off: entering starts nothing (the pointer's position arrives after the entering).
    setOptions({}, {});
    moveOnto(onBar + wxPoint(1, 0));
    ASSERT_TRUE(pumpUntil([&] { return access().lastStatusBarMousePosition() == onBar + wxPoint(1, 0); }));
    EXPECT_FALSE(timer.IsRunning());
    moveAway();

    // The delay is a real timer. Once its start is checked it is held at an hour: a tooltip that came up under the
    // pointer of a slow run would take the pointer's next moves away from the bar. A delay started anew would be
    // back at a second.
    const auto holdDelay = [&] { const_cast<wxTimer&>(timer).StartOnce(kAnHour_ms); };
    setOptions({}, {{OptionsDlg::mDisplayStatusBarTooltip, true}});
    moveOnto(onBar);
    ASSERT_TRUE(pumpUntil([&] { return timer.IsRunning(); }));
    EXPECT_TRUE(timer.IsOneShot());
    EXPECT_EQ(timer.GetInterval(), 1000);
    holdDelay();
    ASSERT_TRUE(moveWithin(onBar + wxPoint(3, 1)));
    EXPECT_TRUE(timer.IsRunning()) << "moving within the bar keeps the delay";
    EXPECT_EQ(timer.GetInterval(), kAnHour_ms) << "moving within the bar does not start the delay again";
    moveAway();
    ASSERT_TRUE(pumpUntil([&] { return !timer.IsRunning(); }));
    // Entering again starts a full delay anew.
    moveOnto(onBar);
    ASSERT_TRUE(pumpUntil([&] { return timer.IsRunning(); }));
    EXPECT_EQ(timer.GetInterval(), 1000);
    holdDelay();
    moveAway();
    ASSERT_TRUE(pumpUntil([&] { return !timer.IsRunning(); }));
    EXPECT_EQ(access().statusBarTooltipCount(), 0);

    access().fireTimer(teTimerStatusBarTooltip);
    EXPECT_EQ(access().statusBarTooltipCount(), 1);
    EXPECT_TRUE(access().lastStatusBarTooltipText().StartsWith("Once you have opened a device")) << "one field";
    clock.advanceMs(5499);
    access().fireTimer(teTimerStatusBarTooltip);
    EXPECT_EQ(access().statusBarTooltipCount(), 1);
    clock.advanceMs(1);
    pBar->SetFieldsCount(3);
    access().fireTimer(teTimerStatusBarTooltip);
    EXPECT_EQ(access().statusBarTooltipCount(), 2);
    EXPECT_TRUE(access().lastStatusBarTooltipText().StartsWith("- FPS: ")) << access().lastStatusBarTooltipText();
}

TEST_F(TesselinkFrameView, TimersReachTheirOperations)
{
    makeFrame();
    // 1: the display update only while an image waits; the shown image ends the time-out issue.
    EXPECT_TRUE(m_pFrame->AddIssue(m_pFrame->GetRequestTimeoutIssue()));
    EXPECT_FALSE(m_pFrame->AddIssue(m_pFrame->GetRequestTimeoutIssue())) << "a second time-out adds nothing";
    EXPECT_EQ(access().issues().size(), 1u);
    EXPECT_TRUE(access().issueBitmap()->IsShown());
    access().isImagePending() = false;
    access().fireTimer(teTimerDisplayUpdate);
    EXPECT_EQ(access().issues().size(), 1u);
    access().isImagePending() = true;
    access().fireTimer(teTimerDisplayUpdate);
    EXPECT_FALSE(access().isImagePending());
    EXPECT_TRUE(access().issues().empty());
    EXPECT_FALSE(access().issueBitmap()->IsShown());
    EXPECT_FALSE(access().issueText()->IsShown());

    // 2: the driver information dialog.
    {
        wxString title;
        const ScopedModalDialogAction close([&](wxDialog& dialog) {
            title = dialog.GetTitle();
            dialog.EndModal(wxID_OK);
        });
        access().fireTimer(teTimerInterfaceConfiguration);
        EXPECT_EQ(close.actedCount(), 1);
        EXPECT_EQ(title, "Current Driver, Interface and Device Information");
    }

    // 4: the update check, here refused by the server.
    setWebTextRequestFactory(
        [](const wxString&) { return std::make_unique<ScriptedWebTextRequest>(WebTextRequest::State_Failed, ""); });
    prompt().expectMessage(wxOK, "wxURL Error");
    access().fireTimer(teTimerUpdateCheck);
    ASSERT_FALSE(prompt().asked().empty());
    EXPECT_EQ(prompt().asked().back().caption, "Connection Error!");

    // 5: the next opened device.
    m_pFrame->UpdateDeviceComboBox();
    ASSERT_EQ(access().deviceCombo()->GetSelection(), 0);
    access().openedDeviceEntries() = {kViewFirstEntry, kViewSecondEntry};
    access().fireTimer(teTimerAutomaticDeviceSwitching);
    EXPECT_EQ(access().deviceCombo()->GetSelection(), 1);
    access().openedDeviceEntries().clear();
}

TEST_F(TesselinkFrameView, FullScreenFromTheCommandLineComesWithTheFirstTickOnly)
{
    makeFrame({"Tesselink", "fs=1"});
    wxMenuItem* const pItem = m_pFrame->GetFullScreenMenuItem();
    // The frame's own timers tick while it is shown.
    ASSERT_TRUE(pumpUntil([&] { return !access().isFirstTimerTickPending(); }));
    EXPECT_TRUE(pItem->IsChecked());
    EXPECT_TRUE(m_pFrame->IsFullScreen());
    m_pFrame->ShowFullScreen(false, wxFULLSCREEN_ALL);
    pItem->Check(false);
    access().fireTimer(teTimerPropertyGrid);
    access().fireTimer(teTimerDisplayUpdate);
    EXPECT_FALSE(pItem->IsChecked());
    EXPECT_FALSE(m_pFrame->IsFullScreen());
}

TEST_F(TesselinkFrameView, TheIssueBarShowsTheNewestIssueInItsColour)
{
    makeFrame();
    // A display update takes the request timeout issue away, and the grid's timer runs one when it finds the device
    // list changed: with both stopped the list holds the issues this test adds alone, however long the screenshots
    // below take.
    access().stopTimer(teTimerDisplayUpdate);
    access().stopTimer(teTimerPropertyGrid);
    wxStaticText* const pText = access().issueText();
    wxButton* const pSelect = access().selectIssuePropertyButton();
    const ActiveIssue timeout = m_pFrame->GetRequestTimeoutIssue();
    const ActiveIssue invalid = access().deviceRegistersInvalidIssue();
    ASSERT_FALSE(pText->IsShown());
    m_pFrame->AddIssue(timeout);
    m_pFrame->AddIssue(invalid);
    EXPECT_EQ(pText->GetLabel(), invalid.message);
    EXPECT_EQ(pText->GetForegroundColour(), *wxRED);
    EXPECT_TRUE(pSelect->IsShown());

    // A grid pane wide enough for the message, then a look at it once the server has drawn it.
    access().verticalSplitter()->SetSashPosition(600);
    ASSERT_TRUE(pumpUntil([&] { return pText->IsShownOnScreen() && pText->GetSize().GetWidth() > 100; }));
    wxImage redShot;
    const auto redPixelsOfText = [&](const wxImage& shot) {
        return countPixels(shot, rectIn(pText, m_pFrame), *wxRED, 60);
    };
    EXPECT_TRUE(pumpUntil(
        [&] {
            redShot = takeScreenshot(m_pFrame, "invalidRegistersIssue");
            return redPixelsOfText(redShot) > 20;
        },
        std::chrono::seconds(5)))
        << redPixelsOfText(redShot) << " red pixels";
    const wxRect textRect = rectIn(pText, m_pFrame);
    const wxRect iconRect = rectIn(access().issueBitmap(), m_pFrame);
    const wxRect paneRect = rectIn(access().propGridPanel(), m_pFrame);
    EXPECT_LT(iconRect.GetRight(), textRect.GetLeft()) << "the icon lies left of the text";
    EXPECT_TRUE(paneRect.Contains(iconRect)) << "inside the property grid pane";
    EXPECT_TRUE(paneRect.Contains(textRect));
    // The warning icon is drawn there: not the pane's plain background alone.
    const wxColour paneBackground = pixelAt(redShot, wxPoint(paneRect.x + 2, paneRect.y + 2));
    EXPECT_LT(countPixels(redShot, iconRect, paneBackground, 8), iconRect.width * iconRect.height);

    EXPECT_TRUE(access().removeIssue(invalid));
    EXPECT_EQ(pText->GetLabel(), timeout.message);
    EXPECT_EQ(pText->GetForegroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    wxImage plainShot;
    const wxColour textColour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    EXPECT_TRUE(pumpUntil(
        [&] {
            plainShot = takeScreenshot(m_pFrame, "timeoutIssue");
            return countPixels(plainShot, rectIn(pText, m_pFrame), textColour, 60) > 20;
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(redPixelsOfText(plainShot), 0);

    // An issue without a property keeps a shown "Select".
    m_pFrame->AddIssue(ActiveIssue(ActiveIssue::aiRequestTimeout, "no property", *wxBLACK, ""));
    EXPECT_EQ(pText->GetLabel(), "no property");
    EXPECT_TRUE(pSelect->IsShown());

    // With the grid hidden, the last issue going leaves the bar as it was; showing the grid again hides it.
    command(miSettings_PropGrid_Show, false);
    ASSERT_FALSE(access().propGridPanel()->IsShown());
    access().issues().erase(access().issues().begin());
    EXPECT_TRUE(access().removeIssue(ActiveIssue(ActiveIssue::aiRequestTimeout, "no property", *wxBLACK, "")));
    EXPECT_TRUE(access().issueBitmap()->IsShown());
    EXPECT_TRUE(pText->IsShown());
    command(miSettings_PropGrid_Show, true);
    EXPECT_FALSE(access().issueBitmap()->IsShown());
    EXPECT_FALSE(pText->IsShown());
    EXPECT_FALSE(pSelect->IsShown());
}

} // namespace
} // namespace viewGuiTest
