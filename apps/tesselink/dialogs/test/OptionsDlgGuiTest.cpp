// The "Options" dialog: its lists, the check box, and the owner's backup and restore around a showing.
#include "ClippedWindows.h"
#include "DialogParentFrame.h"
#include "EventPump.h"
#include "ModalDialog.h"
#include "OptionsDlg.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <functional>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace optionsDlgGuiTest {
namespace {

using Opt = OptionsDlg;

// The check states of a list, item by item.
std::vector<bool> optionsChecks(const wxCheckListBox* pList)
{
    // The position in the result is the item's index, which the tests also use as the value of the
    // option's enum.
    std::vector<bool> checks;
    for (unsigned int i = 0; i < pList->GetCount(); ++i)
        checks.push_back(pList->IsChecked(i));
    return checks;
}

std::vector<std::string> optionsEntries(const wxCheckListBox* pList)
{
    std::vector<std::string> entries;
    for (unsigned int i = 0; i < pList->GetCount(); ++i)
        entries.push_back(pList->GetString(i).utf8_string());
    return entries;
}

// The dialog, with the restore of the backup open to the test.
class OptionsDlgUnderTest : public OptionsDlg
{
public:
    using OptionsDlg::OptionsDlg;
    // Hands out the backup map itself, not a copy, so a test can add entries that
    // RestorePreviousState will then read.
    std::map<TAppearance, bool>& appearanceBackup() { return appearanceBackup_; }
    std::map<TMiscellaneous, bool>& miscellaneousBackup() { return miscellaneousBackup_; }
};

class OptionsDlgTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = new DialogParentFrame();
        showAndPaint(m_pFrame);
    }

    // The main frame's defaults.
    std::unique_ptr<OptionsDlgUnderTest> makeDefaultDialog() const
    {
        // Each test gets a fresh dialog, so checks changed in one cannot reach another. The enum
        // values serve as list indices as well: aShowStatusBar is item 2 of the appearance list,
        // whose checks start as false, true, true.
        return std::make_unique<OptionsDlgUnderTest>(
            m_pFrame,
            std::map<Opt::TWarnings, bool>{{Opt::wOutdatedFirmware, true},
                                           {Opt::wDamagedFirmware, true},
                                           {Opt::wReducedDriverPerformance, true},
                                           {Opt::wPotentialBufferIssues, true},
                                           {Opt::wPotentialFirewallIssues, true}},
            std::map<Opt::TAppearance, bool>{
                {Opt::aShowLeftToolBar, false}, {Opt::aShowUpperToolBar, true}, {Opt::aShowStatusBar, true}},
            std::map<Opt::TPropertyGrid, bool>{{Opt::pgDisplayToolTips, true},
                                               {Opt::pgUseSelectorGrouping, true},
                                               {Opt::pgPreferDisplayNames, true},
                                               {Opt::pgCreateEditorsWithSlider, true},
                                               {Opt::pgDisplayPropertyIndicesAsHex, false},
                                               {Opt::pgSynchronousMethodExecution, false}},
            std::map<Opt::TMiscellaneous, bool>{{Opt::mAllowFastSingleFrameAcquisition, false},
                                                {Opt::mDisplayDetailedInformationOnCallbacks, false},
                                                {Opt::mDisplayMethodExecutionErrors, true},
                                                {Opt::mDisplayFeatureChangeTimeConsumption, false},
                                                {Opt::mDisplayStatusBarTooltip, true}});
    }

    // As the main frame shows it: backup, ShowModal with act inside, restore for any result but wxID_OK.
    static int showAsTheOwnerDoes(OptionsDlg& dialog, const std::function<void()>& act)
    {
        // The backup has to come before the showing, since act changes the controls while the
        // dialog is open.
        dialog.BackupCurrentState();
        const int result = showModalAndAct(dialog, act);
        // Testing for anything but wxID_OK covers Cancel and the close box with one condition.
        if (result != wxID_OK)
            dialog.RestorePreviousState();
        return result;
    }

    DialogParentFrame* m_pFrame = nullptr;
};

TEST_F(OptionsDlgTest, BoxesListsAndCheckBoxInTheirOrder)
{
    const auto pDialog = makeDefaultDialog();
    EXPECT_EQ(pDialog->GetTitle(), "Options");
    EXPECT_FALSE(pDialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(pDialog->GetName(), "OkAndCancelDlg");

    // The boxes as the panel's sizer holds them, each with its one list.
    const wxWindow* const pPanel = pDialog->GetChildren().front();
    std::vector<std::string> captions;
    std::vector<const wxCheckListBox*> lists;
    wxStaticBoxSizer* pLastBox = nullptr;
    // Items that are no static box sizer, such as spacers or the button row, give null in the cast
    // and are passed over.
    for (const wxSizerItem* pItem : pPanel->GetSizer()->GetChildren())
        if (auto* pBox = dynamic_cast<wxStaticBoxSizer*>(pItem->GetSizer())) {
            captions.push_back(pBox->GetStaticBox()->GetLabel().utf8_string());
            // size_t{0} picks the overload taking an index; a plain 0 could also be read as a null
            // window or sizer pointer.
            lists.push_back(dynamic_cast<const wxCheckListBox*>(pBox->GetItem(size_t{0})->GetWindow()));
            // Overwritten on each pass, so after the loop it is the bottom box, Miscellaneous.
            pLastBox = pBox;
        }
    EXPECT_EQ(captions, (std::vector<std::string>{"Appearance: ", "Warnings: ", "Property Grid: ", "Miscellaneous: "}));
    // An assertion, because the lines below index the vector up to 3.
    ASSERT_EQ(lists.size(), 4u);
    // Ties each getter to the box at its place, so two lists swapped between captions would be
    // found.
    EXPECT_EQ(lists[0], pDialog->GetCLBAppearance());
    EXPECT_EQ(lists[1], pDialog->GetCLBWarnings());
    EXPECT_EQ(lists[2], pDialog->GetCLBPropertyGrid());
    EXPECT_EQ(lists[3], pDialog->GetCLBMiscellaneous());
    // The order of the texts is part of the contract: checks are set and read by enum value as
    // index, so a text moved within its list would switch another option.
    EXPECT_EQ(optionsEntries(pDialog->GetCLBAppearance()),
              (std::vector<std::string>{"Show Left Tool Bar", "Show Upper Tool Bar", "Show Status Bar"}));
    EXPECT_EQ(optionsEntries(pDialog->GetCLBWarnings()),
              (std::vector<std::string>{
                  "Warn On Outdated Firmware", "Warn On Damaged Firmware", "Warn On Reduced Driver Performance",
                  "Warn On Potential Network/USB Buffer Issues", "Warn On Potential Firewall Issues"}));
    EXPECT_EQ(optionsEntries(pDialog->GetCLBPropertyGrid()),
              (std::vector<std::string>{"Display Tool Tips", "Use Selector Grouping", "Prefer Display Names",
                                        "Create Editors With Slider", "Display Property Indices As Hex",
                                        "Synchronous Method Execution"}));
    EXPECT_EQ(optionsEntries(pDialog->GetCLBMiscellaneous()),
              (std::vector<std::string>{"Allow Fast Single Frame Acquisition",
                                        "Display Detailed Information On Callbacks", "Display Method Execution Errors",
                                        "Display Feature Change Time Consumption", "Display Status Bar Tooltip"}));

    const wxCheckBox* const pQuickSetup = pDialog->GetCBShowQuickSetupOnDeviceOpen();
    EXPECT_EQ(pQuickSetup->GetLabel(), "Show Quick Setup On Device Open");
    // The constructor got only the four maps, so the quick setup box starts unchecked.
    EXPECT_FALSE(pQuickSetup->GetValue());
    ASSERT_NE(pLastBox, nullptr);
    // GetItem searches only the box's direct items here, so the check box must be a member of this
    // very box. The const_cast is needed because GetItem takes a non-const pointer.
    EXPECT_NE(pLastBox->GetItem(const_cast<wxCheckBox*>(pQuickSetup)), nullptr)
        << "the check box is not in the miscellaneous box";

    // OK and Cancel only.
    EXPECT_NE(pDialog->FindWindow(1), nullptr);
    EXPECT_NE(pDialog->FindWindow(2), nullptr);
    // Id 3 would be Apply, which the base adds only on request.
    EXPECT_EQ(pDialog->FindWindow(3), nullptr);
}

TEST_F(OptionsDlgTest, MapsGiveTheFirstChecks)
{
    // Combines the ways a map can differ from its list: empty, with indices too large, with
    // entries left out, and with an explicit false.
    const OptionsDlg dialog(m_pFrame, {},
                            // An index the list lacks is ignored.
                            {{Opt::aShowStatusBar, true},
                             {static_cast<Opt::TAppearance>(3), true},
                             {static_cast<Opt::TAppearance>(70), true}},
                            // A missing entry stays unchecked.
                            {{Opt::pgUseSelectorGrouping, true}, {Opt::pgSynchronousMethodExecution, true}},
                            {{Opt::mDisplayMethodExecutionErrors, true}, {Opt::mDisplayStatusBarTooltip, false}});
    // The map is empty, yet the list has its five entries: the texts do not depend on the map,
    // which only supplies checks.
    EXPECT_EQ(optionsChecks(dialog.GetCLBWarnings()), std::vector<bool>(5, false));
    // Three entries allow the indices 0 to 2. So 3 is the first one beyond the list and 70 is far
    // beyond; only the status bar at 2 gets its check.
    EXPECT_EQ(optionsChecks(dialog.GetCLBAppearance()), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(optionsChecks(dialog.GetCLBPropertyGrid()), (std::vector<bool>{false, true, false, false, false, true}));
    // The tooltip's explicit false at index 4 gives the same state as the entries missing from the
    // map.
    EXPECT_EQ(optionsChecks(dialog.GetCLBMiscellaneous()), (std::vector<bool>{false, false, true, false, false}));
    // The two extra keys must not have added entries of their own.
    EXPECT_EQ(dialog.GetCLBAppearance()->GetCount(), 3u);
}

// One showing: what the user changes, how the dialog ends, and the states expected once the owner
// has restored or kept them.
struct OptionsShowingCase
{
    const char* name;
    // What the user does before ending the dialog.
    bool unchecksStatusBar;
    // The check box stands apart from the lists, so it needs its own proof that backup and restore
    // include it.
    bool togglesQuickSetup;
    // 1 OK, 2 Cancel, 0 the close box.
    int end;
    // Says only whether the result is wxID_OK, as this alone decides about the restore.
    bool isOk;
    // The states afterwards.
    bool isStatusBarChecked;
    bool isQuickSetupChecked;
};
class OptionsDlgShowing : public OptionsDlgTest, public ::testing::WithParamInterface<OptionsShowingCase>
{
};

TEST_P(OptionsDlgShowing, CancelGivesBackTheStateOfTheOpening)
{
    const auto pDialog = makeDefaultDialog();
    // No case touches the warnings, so they must be the same afterwards whether the state was
    // restored or kept.
    const std::vector<bool> warnings = optionsChecks(pDialog->GetCLBWarnings());
    const int result = showAsTheOwnerDoes(*pDialog, [&] {
        // Check() sets the item directly and sends no event, so nothing has to be awaited for it.
        if (GetParam().unchecksStatusBar)
            pDialog->GetCLBAppearance()->Check(Opt::aShowStatusBar, false);
        if (GetParam().togglesQuickSetup)
            clickWithMouse(pDialog->GetCBShowQuickSetupOnDeviceOpen());
        // The mouse click takes effect only in the event loop, so the box must be seen checked
        // before the dialog is told to end. It starts unchecked, so true means the click has
        // arrived; without a toggle the condition holds at once.
        pumpUntil(
            [&] { return !GetParam().togglesQuickSetup || pDialog->GetCBShowQuickSetupOnDeviceOpen()->GetValue(); });
        // Any other value of end is the id of the button to click.
        if (GetParam().end == 0)
            requestClose(pDialog.get());
        else
            clickWithMouse(pDialog->FindWindow(GetParam().end));
    });
    // Compared as yes or no, because the close box need not give the same result as Cancel, only
    // one other than wxID_OK.
    EXPECT_EQ(result == wxID_OK, GetParam().isOk) << result;
    EXPECT_EQ(pDialog->GetCLBAppearance()->IsChecked(Opt::aShowStatusBar), GetParam().isStatusBarChecked);
    EXPECT_EQ(pDialog->GetCBShowQuickSetupOnDeviceOpen()->GetValue(), GetParam().isQuickSetupChecked);
    EXPECT_EQ(optionsChecks(pDialog->GetCLBWarnings()), warnings);
}

// In UncheckThenCancel the status bar goes from true to false and the restore brings back true; in
// UncheckThenOk it stays false. The two check box cases do the same for quick setup, from false to
// true. The last case changes both and expects the close box to undo both.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsDlgShowing,
    ::testing::Values(OptionsShowingCase{"UncheckThenCancel", true, false, 2, false, true, false},
                      OptionsShowingCase{"UncheckThenOk", true, false, 1, true, false, false},
                      OptionsShowingCase{"CheckBoxOnlyThenCancel", false, true, 2, false, true, false},
                      OptionsShowingCase{"CheckBoxOnlyThenOk", false, true, 1, true, true, true},
                      OptionsShowingCase{"UncheckThenCloseBox", true, true, 0, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A backup that names an item the list lacks (a list that got shorter) changes the others and nothing else.
TEST_F(OptionsDlgTest, RestorePassesOverIndicesBeyondAList)
{
    const auto pDialog = makeDefaultDialog();
    // Taken before the changes, so the backup holds the defaults. The stray keys are added after
    // it, directly to the maps it filled.
    pDialog->BackupCurrentState();
    // Both changes reverse a default, so the final checks can tell a restored item from one left
    // alone: the upper tool bar must return to true, fast acquisition to false.
    pDialog->GetCLBAppearance()->Check(Opt::aShowUpperToolBar, false);
    pDialog->GetCLBMiscellaneous()->Check(Opt::mAllowFastSingleFrameAcquisition, true);
    // 3 is the first index beyond the appearance list's three entries, 1000 one far beyond.
    pDialog->appearanceBackup()[static_cast<Opt::TAppearance>(3)] = true;
    pDialog->appearanceBackup()[static_cast<Opt::TAppearance>(1000)] = true;
    // The same limit for a list of five, this time with false as the value, so unchecking an item
    // that does not exist is covered too.
    pDialog->miscellaneousBackup()[static_cast<Opt::TMiscellaneous>(5)] = false;
    pDialog->RestorePreviousState();
    // All valid entries are back although the stray keys were in the same maps: one bad index must
    // not end the restore.
    EXPECT_EQ(optionsChecks(pDialog->GetCLBAppearance()), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(optionsChecks(pDialog->GetCLBMiscellaneous()), (std::vector<bool>{false, false, true, false, true}));
}

// Besides whole controls, this asks that no list is more than 4 pixels lower than its best height:
// with a best height of 104, a client height of 100 passes and 99 fails.
TEST_F(OptionsDlgTest, ScreenshotShowsEveryControlWhole)
{
    const auto pDialog = makeDefaultDialog();
    showAndPaint(pDialog.get());
    // Pending layout and paint events run first, so the picture and the measurements below
    // describe the final state.
    pumpPending();
    takeScreenshot(pDialog.get(), "options");
    // Compared with an empty list rather than tested for emptiness, so a failure prints the
    // entries found.
    EXPECT_EQ(clippedWindows(pDialog.get()), std::vector<std::string>{});
    // Each list shows all of its entries: none needs to scroll.
    for (const wxCheckListBox* pList : {pDialog->GetCLBAppearance(), pDialog->GetCLBWarnings(),
                                        pDialog->GetCLBPropertyGrid(), pDialog->GetCLBMiscellaneous()})
        EXPECT_GE(pList->GetClientSize().GetHeight(), pList->GetBestSize().GetHeight() - 4)
            << pList->GetString(0).utf8_string();
}

} // namespace
} // namespace optionsDlgGuiTest
