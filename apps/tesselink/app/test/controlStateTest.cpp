// The control state of the main frame as a function of the device and frame state.
#include "controlState.h"
#include "../src/TesselinkIds.h"
#include "WizardIDs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Names the list an expectation refers to. One id can occur in several lists with different
// states: without control access miWizards_QuickSetup is disabled in the menu and enabled in the
// upper tools.
enum TWhere
{
    kMenu,
    kUpper,
    kLeft
};

struct Expectation
{
    TWhere where;
    int id;
    bool isEnabled;
    // Nothing means the check mark is not compared; true and false are both real expectations.
    std::optional<bool> isChecked = std::nullopt;
};

// One row: how to change default inputs, and what must then hold. Ids that are not listed in
// expected are not looked at, so a row states nothing about them.
struct ControlStateCase
{
    const char* name;
    // Receives freshly constructed inputs, so whatever it leaves alone keeps its default.
    std::function<void(ControlStateInputs&)> setUp;
    std::vector<Expectation> expected;
    // The controls; nothing: not looked at in this row.
    std::optional<bool> isRecordSliderEnabled = std::nullopt;
    // Compared only when isRecordSliderEnabled holds a value; otherwise the 0 in a row has no
    // effect. It is the highest slider position, not the number of images: five images give 4.
    int sliderMaximum = 0;
    std::optional<bool> isAcquisitionModeComboEnabled = std::nullopt;
    std::optional<bool> isDeviceComboEnabled = std::nullopt;
};

// Returns a reference into state, so the state must outlive the result; passing a temporary would
// leave the reference dangling. Any value other than kMenu and kUpper selects the left tools.
const std::vector<ControlItemState>& listOf(const ControlState& state, TWhere where)
{
    return where == kMenu ? state.menuItems : (where == kUpper ? state.upperTools : state.leftTools);
}

// Reduces a list to the ids that are enabled. Comparing the whole set finds an entry that is
// enabled by mistake as well as one that is missing, which the rows of the table cannot do.
std::set<int> enabledIds(const std::vector<ControlItemState>& items)
{
    std::set<int> ids;
    for (const ControlItemState& item : items)
        if (item.isEnabled)
            ids.insert(item.id);
    return ids;
}

// An open, present, idle device with control access, chosen in the combo box.
void openDevice(ControlStateInputs& in)
{
    // Sets these five flags and touches nothing else. A case that needs one of them off must clear
    // it after this call, as the rows for the absent device and for missing control access do.
    in.isOpen = true;
    in.isPresent = true;
    in.isDeviceSelected = true;
    in.isDeviceActive = true;
    in.hasControlAccess = true;
}

// Expected to be enabled as a group while live; the GenICam row checks some of them one by one,
// because there they differ.
const std::vector<int> kSettingsEntries = {miSaveToDefault,      miSaveCurrentProduct,      miSaveActiveDevice,
                                           miExportActiveDevice, miLoadFromDefault,         miLoadCurrentProduct,
                                           miLoadActiveDevice,   miLoadActiveDeviceFromFile};
// Expected to be disabled as a group while switching. The upload and the download of files are two
// entries, so there are more entries here than wizards.
const std::vector<int> kWizardEntries = {miWizards_AOI,
                                         miWizards_ColorCorrection,
                                         miWizards_FileAccessControl_UploadFile,
                                         miWizards_FileAccessControl_DownloadFile,
                                         miWizards_LensControl,
                                         miWizards_LUTControl,
                                         miWizards_MultiAOI,
                                         miWizards_MultiCoreAcquisition,
                                         miWizards_QuickSetup,
                                         miWizards_SequencerControl};

// Expectations for a running live acquisition with three images at position 1. That position has a
// neighbour on both sides, so the disabled forward and backward entries result from the live state
// and not from reaching an end.
std::vector<Expectation> liveExpectations()
{
    std::vector<Expectation> expected;
    for (int id : kSettingsEntries)
        expected.push_back({kMenu, id, true});
    // Choosing continuous recording and setting up the video stream stay possible while images
    // arrive.
    for (int id : {miRecordContinuous, miCapture_VideoStreamRecording_Setup})
        expected.push_back({kMenu, id, true});
    // Loading, saving and stepping through images are closed while live, and so are the record and
    // queue settings and the display count.
    for (int id :
         {miLoadImage, miSaveImage, miSaveImageSequenceToFiles, miSaveImageSequenceToStream, miSetupCaptureQueueDepth,
          miDetailedRequestInformation, miRecordSilentMode, miSetupRecordSequenceSize, miUnlock, miRecordToRAM,
          miRecordForward, miRecordBackward, miConfigureImageDisplayCount})
        expected.push_back({kMenu, id, false});
    // Acquire stays enabled and carries the check mark while live; the menu and the tool bar must
    // agree on both.
    expected.push_back({kMenu, miAcquire, true, true});
    expected.push_back({kUpper, miAcquire, true, true});
    expected.push_back({kUpper, miUnlock, false});
    return expected;
}

// Expectations for interface layout 2 on an open device with one display canvas. The row after it
// uses the same inputs with the default layout and finds several of these entries enabled, so the
// layout alone makes the difference.
std::vector<Expectation> genICamExpectations()
{
    std::vector<Expectation> expected;
    for (int id : {miSaveToDefault, miLoadFromDefault, miCapture_CaptureSettings_CreateCaptureSetting,
                   miCapture_CaptureSettings_CaptureSettingHierarchy, miCapture_CaptureSettings_AssignToDisplays,
                   miCapture_CaptureSettings_UsageMode_Manual, miCapture_CaptureSettings_UsageMode_Automatic})
        expected.push_back({kMenu, id, false});
    // Saving by product or by device and loading from a file remain available; just the default
    // settings and the capture settings are closed.
    for (int id : {miSaveCurrentProduct, miSaveActiveDevice, miLoadActiveDeviceFromFile})
        expected.push_back({kMenu, id, true});
    expected.push_back({kLeft, miCapture_CaptureSettings_CaptureSettingHierarchy, false});
    return expected;
}

// Expectations for automatic device switching on an open, idle device.
std::vector<Expectation> switchingExpectations()
{
    std::vector<Expectation> expected;
    // The first three and the display count are enabled even without a device, so finding them
    // disabled here shows the effect of switching.
    for (int id : {miUpdateDeviceList, miAction_InterfaceConfigurationAndDriverInformation, miHelp_FindFeature,
                   miCapture_CaptureSettings_CreateCaptureSetting, miCapture_CaptureSettings_CaptureSettingHierarchy,
                   miCapture_CaptureSettings_AssignToDisplays, miConfigureImageDisplayCount})
        expected.push_back({kMenu, id, false});
    // The row marks wizards as supported and grants control access, so neither of these explains
    // the disabled entries.
    for (int id : kWizardEntries)
        expected.push_back({kMenu, id, false});
    for (int id : {miUpdateDeviceList, miAction_InterfaceConfigurationAndDriverInformation, miWizards_QuickSetup})
        expected.push_back({kUpper, id, false});
    expected.push_back({kLeft, miHelp_FindFeature, false});
    // Not switched off by switching: the acquisition itself.
    expected.push_back({kMenu, miAcquire, true, false});
    return expected;
}

class ControlStateTable : public ::testing::TestWithParam<ControlStateCase>
{
};

TEST_P(ControlStateTable, MatchesTheRowOfItsCase)
{
    // The reference points to the row held by the test framework, which stays valid for the whole
    // test body.
    const ControlStateCase& row = GetParam();
    ControlStateInputs in;
    row.setUp(in);
    // Computed once, after setUp has finished; a later change to the inputs would not reach this
    // result.
    const ControlState state = computeControlState(in);
    for (const Expectation& e : row.expected) {
        const ControlItemState* const pItem = ControlState::find(listOf(state, e.where), e.id);
        // ASSERT_NE leaves the test body when the id is not in the list. With EXPECT_NE the next
        // line would dereference a null pointer.
        ASSERT_NE(pItem, nullptr) << "id " << e.id << " in list " << e.where;
        EXPECT_EQ(pItem->isEnabled, e.isEnabled) << "id " << e.id << " in list " << e.where;
        if (e.isChecked) {
            // Compares two optional values, so an item without any check state does not match an
            // expected false.
            EXPECT_EQ(pItem->isChecked, e.isChecked) << "id " << e.id << " in list " << e.where;
        }
    }
    // Asks whether the row has an expectation, not whether it is true. An optional that holds
    // false also enters the block and is compared after it is dereferenced; the two blocks below
    // work the same way.
    if (row.isRecordSliderEnabled) {
        EXPECT_EQ(state.isRecordSliderEnabled, *row.isRecordSliderEnabled);
        EXPECT_EQ(state.sliderMaximum, row.sliderMaximum);
    }
    if (row.isAcquisitionModeComboEnabled) {
        EXPECT_EQ(state.isAcquisitionModeComboEnabled, *row.isAcquisitionModeComboEnabled);
    }
    if (row.isDeviceComboEnabled) {
        EXPECT_EQ(state.isDeviceComboEnabled, *row.isDeviceComboEnabled);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlStateTable,
    ::testing::Values(
        ControlStateCase{"LiveOnAnOpenPresentDevice",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             in.isLive = true;
                             // Several images with a middle position, so that stepping is not
                             // ruled out by the position itself.
                             in.count = 3;
                             in.position = 1;
                         },
                         liveExpectations(), false, 0, false, true},
        ControlStateCase{"GenICamLayoutWithAnOpenDevice",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             in.interfaceLayout = 2;
                             // A display canvas is present in this row and in the next one, so it
                             // cannot account for the different state of the capture settings.
                             in.displayCanvasCount = 1;
                         },
                         genICamExpectations()},
        ControlStateCase{"DeviceSpecificLayoutOffersTheCaptureSettings",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             in.displayCanvasCount = 1;
                         },
                         {{kMenu, miCapture_CaptureSettings_AssignToDisplays, true},
                          {kMenu, miSaveToDefault, true},
                          {kLeft, miCapture_CaptureSettings_CaptureSettingHierarchy, true}}},
        ControlStateCase{"OneRecordedImage",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             // A single image is first and last at once, so both directions are
                             // closed and the slider ends at 0, yet the slider itself is enabled.
                             // Saving a sequence needs more than this one image, while unlocking
                             // is already possible.
                             in.count = 1;
                         },
                         {{kMenu, miRecordForward, false},
                          {kMenu, miRecordBackward, false},
                          {kUpper, miRecordForward, false},
                          {kUpper, miRecordBackward, false},
                          {kMenu, miSaveImageSequenceToFiles, false},
                          {kMenu, miUnlock, true}},
                         true,
                         0,
                         true},
        ControlStateCase{"FiveImagesAtTheLastPosition",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             in.count = 5;
                             // Positions count from 0, so 4 is the last of five images: forward is
                             // closed, backward is open.
                             in.position = 4;
                         },
                         {{kMenu, miRecordForward, false},
                          {kMenu, miRecordBackward, true},
                          {kUpper, miRecordForward, false},
                          {kUpper, miRecordBackward, true},
                          {kMenu, miSaveImageSequenceToFiles, true},
                          {kMenu, miSaveImageSequenceToStream, true}},
                         true,
                         4},
        ControlStateCase{"FiveImagesAtTheFirstPosition",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             // The position keeps its default, the first image, which reverses the
                             // two directions compared with the row above. The slider maximum
                             // stays at 4 because it follows the count, not the position.
                             in.count = 5;
                         },
                         {{kMenu, miRecordForward, true}, {kMenu, miRecordBackward, false}},
                         true,
                         4},
        ControlStateCase{"SwitchingOn",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             in.isSwitching = true;
                             in.displayCanvasCount = 1;
                             // Wizards are marked as supported so that their disabled entries come
                             // from switching and not from lacking support.
                             in.supportedWizards = {0, 1, 2, 3, 4, 5, 6, 9, 10};
                         },
                         switchingExpectations(), std::nullopt, 0, std::nullopt, false},
        ControlStateCase{"SingleCapturePending",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             // A pending capture closes Acquire without a check mark and leaves
                             // Abort open.
                             in.isSingleCapturePending = true;
                         },
                         {{kMenu, miAcquire, false, false}, {kUpper, miAcquire, false, false}, {kMenu, miAbort, true}}},
        ControlStateCase{"SingleCapturePendingWithFastSingleFrameAcquisition",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             in.isSingleCapturePending = true;
                             // The one input that differs from the row above. It reopens Acquire
                             // during a pending capture, still without a check mark.
                             in.isFastSingleFrameAllowed = true;
                         },
                         {{kMenu, miAcquire, true, false}, {kUpper, miAcquire, true, false}}},
        ControlStateCase{
            "AbsentDeviceCannotAcquire",
            [](ControlStateInputs& in) {
                openDevice(in);
                // Must follow openDevice, which sets the flag. The device is still open but no
                // longer present: acquiring, aborting and unlocking are closed, saving an image is
                // not.
                in.isPresent = false;
            },
            {{kMenu, miAcquire, false}, {kMenu, miAbort, false}, {kMenu, miUnlock, false}, {kMenu, miSaveImage, true}},
            std::nullopt,
            0,
            false},
        ControlStateCase{"WizardsFollowTheSupportedMapAndControlAccess",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             // Three wizard numbers open four different menu entries, because
                             // upload and download belong to the same wizard. LUT control and
                             // colour correction are not in the set and stay closed despite
                             // control access.
                             in.supportedWizards = {0, 2, 9};
                         },
                         {{kMenu, miWizards_AOI, true},
                          {kMenu, miWizards_FileAccessControl_UploadFile, true},
                          {kMenu, miWizards_FileAccessControl_DownloadFile, true},
                          {kMenu, miWizards_QuickSetup, true},
                          {kUpper, miWizards_QuickSetup, true},
                          {kMenu, miWizards_LUTControl, false},
                          {kMenu, miWizards_ColorCorrection, false}}},
        ControlStateCase{"QuickSetupToolNeedsNoControlAccess",
                         [](ControlStateInputs& in) {
                             openDevice(in);
                             // Cleared after openDevice has granted it. The same command then
                             // differs by place: the menu entry is disabled, the upper tool
                             // enabled. The AOI entry shows that support alone does not open a
                             // wizard in the menu.
                             in.hasControlAccess = false;
                             in.supportedWizards = {0, 9};
                         },
                         {{kMenu, miWizards_QuickSetup, false},
                          {kUpper, miWizards_QuickSetup, true},
                          {kMenu, miWizards_AOI, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlState, WithoutADeviceOnlyTheDeviceIndependentEntriesAreEnabled)
{
    ControlStateInputs in;
    const ControlState state = computeControlState(in);
    // Compares the complete set, so any further entry enabled on default inputs fails here.
    EXPECT_EQ(enabledIds(state.menuItems),
              (std::set<int>{miUpdateDeviceList, miAction_InterfaceConfigurationAndDriverInformation,
                             miHelp_FindFeature, miConfigureImageDisplayCount, miLoadImage}));
    EXPECT_EQ(enabledIds(state.upperTools),
              (std::set<int>{miUpdateDeviceList, miAction_InterfaceConfigurationAndDriverInformation}));
    EXPECT_EQ(enabledIds(state.leftTools), (std::set<int>{miHelp_FindFeature}));
    EXPECT_TRUE(state.isDeviceComboEnabled);
    EXPECT_FALSE(state.isInfoPlotComboEnabled);
    EXPECT_FALSE(state.isAcquisitionModeComboEnabled);
    EXPECT_FALSE(state.isRecordSliderEnabled);
    EXPECT_EQ(state.sliderMaximum, 0);
    // An optional holding false means the tool is to be disabled. An empty one would mean that its
    // state is left alone, and would not compare equal.
    EXPECT_EQ(state.isWizardToolEnabled, std::optional<bool>(false));
    // Items without a check state are skipped; those that have one must be unchecked while there
    // is no device.
    for (const ControlItemState& item : state.menuItems)
        if (item.isChecked) {
            EXPECT_FALSE(*item.isChecked) << item.id;
        }

    // What a chosen device, a settings order, a switching period and a shown display add.
    in.isDeviceSelected = true;
    in.isDeviceActive = true;
    in.hasAutoLoadSettingOrder = true;
    in.autoSwitchingPeriod_ms = 500;
    in.isDisplayShown = true;
    // The state is a computed result and does not follow later changes to the inputs, so it has to
    // be computed again. The device is still not open, which is why no acquisition entry joins the
    // sets below.
    const ControlState more = computeControlState(in);
    EXPECT_EQ(enabledIds(more.menuItems),
              (std::set<int>{miUpdateDeviceList, miAction_InterfaceConfigurationAndDriverInformation,
                             miHelp_FindFeature, miConfigureImageDisplayCount, miLoadImage, miUseDevice,
                             miManageSettings, miCapture_AutomaticDeviceSwitching_Enable}));
    EXPECT_EQ(enabledIds(more.upperTools),
              (std::set<int>{miUpdateDeviceList, miAction_InterfaceConfigurationAndDriverInformation, miUseDevice}));
    EXPECT_EQ(enabledIds(more.leftTools), (std::set<int>{miHelp_FindFeature, miShowMonitorDisplay}));
}

TEST(ControlState, EveryListedIdIsACommandOfTheFrame)
{
    ControlStateInputs in;
    const ControlState state = computeControlState(in);
    // Iterates over pointers because a braced list of the vectors themselves would copy them. The
    // range check below relies on the numeric order of the ids: a command numbered outside
    // miUseDevice to miHelp_FindFeature fails, with widSCBufferPartIndex as the single exception.
    for (const auto* pList : {&state.menuItems, &state.upperTools, &state.leftTools})
        for (const ControlItemState& item : *pList)
            EXPECT_TRUE((item.id >= miUseDevice && item.id <= miHelp_FindFeature) || item.id == widSCBufferPartIndex)
                << item.id;
    // Fixed sizes, so adding or removing a controlled item also needs a change here.
    EXPECT_EQ(state.menuItems.size(), 46U);
    EXPECT_EQ(state.upperTools.size(), 14U);
    EXPECT_EQ(state.leftTools.size(), 3U);
}

TEST(ControlState, ControlAccessWithoutGrantedAccessOrWithControlOrExclusiveAccess)
{
    struct Row
    {
        bool isOpen;
        // Empty when no granted access is known, which counts as control access on an open device.
        // The failure text prints it as -1, a value that no row uses.
        std::optional<long long> grantedAccess;
        bool expected;
    };
    // On an open device 3 and 4 give control while 1 and 2 do not. A closed device has no control
    // access, even with a granted 3.
    for (const Row& row : {Row{true, std::nullopt, true}, Row{true, 3, true}, Row{true, 4, true}, Row{true, 1, false},
                           Row{true, 2, false}, Row{false, std::nullopt, false}, Row{false, 3, false}})
        EXPECT_EQ(hasControlAccess(row.isOpen, row.grantedAccess), row.expected)
            << row.isOpen << " " << row.grantedAccess.value_or(-1);
}

TEST(ControlState, WizardToolFollowsTheCurrentWizard)
{
    struct Row
    {
        int wizard;
        bool isSwitching;
        bool hasControlAccess;
        // Nothing expects the result to carry no state for the tool, which is different from
        // disabling it.
        std::optional<bool> isEnabled;
        bool isWhiteBalanceHelp;
    };
    // Colour correction is enabled without control access, whereas AOI needs it. Quick setup has
    // access in its row and is still disabled, because switching is on.
    for (const Row& row : {
             // White balance: enabled without control access while not switching.
             Row{wiPseudoHighQualityWhiteBalance, false, false, true, true},
             Row{wiPseudoHighQualityWhiteBalance, true, true, false, true},
             Row{wiNone, false, true, false, false},
             Row{wiColorCorrection, false, false, true, false},
             Row{wiAOI, false, false, false, false},
             Row{wiAOI, false, true, true, false},
             Row{wiQuickSetup, true, true, false, false},
             Row{wiSequencerControl, false, true, true, false},
             // Unknown ids leave the tool as it is.
             Row{11, false, true, std::nullopt, false},
         }) {
        ControlStateInputs in;
        // Set for all rows, so a disabled tool is not caused by a closed device.
        in.isOpen = true;
        in.currentWizard = row.wizard;
        in.isSwitching = row.isSwitching;
        in.hasControlAccess = row.hasControlAccess;
        const ControlState state = computeControlState(in);
        EXPECT_EQ(state.isWizardToolEnabled, row.isEnabled) << row.wizard;
        // Depends on the wizard and not on the tool: for white balance it stays true even where
        // switching disables the tool.
        EXPECT_EQ(state.isWhiteBalanceHelpShown, row.isWhiteBalanceHelp) << row.wizard;
    }
}

TEST(ControlState, VideoStreamToolsNeedAnOpenDeviceAndAppliedSettings)
{
    ControlStateInputs in;
    in.isOpen = true;
    in.isVideoStartAllowed = true;
    in.isVideoStopAllowed = true;
    // Both permissions are set, yet Start stays disabled until recording is ready.
    EXPECT_EQ(enabledIds(computeControlState(in).upperTools).count(miCapture_VideoStreamRecording_Start), 0U);
    in.isVideoStreamRecordingReady = true;
    // The ids are copied into a set of their own, so the temporary state may end with this
    // statement.
    const std::set<int> ids = enabledIds(computeControlState(in).upperTools);
    EXPECT_EQ(ids.count(miCapture_VideoStreamRecording_Start), 1U);
    // Its permission was not set, so readiness alone does not enable a tool.
    EXPECT_EQ(ids.count(miCapture_VideoStreamRecording_Pause), 0U);
    EXPECT_EQ(ids.count(miCapture_VideoStreamRecording_Stop), 1U);
    // Readiness and permission remain set; closing the device is enough to disable Start again.
    in.isOpen = false;
    EXPECT_EQ(enabledIds(computeControlState(in).upperTools).count(miCapture_VideoStreamRecording_Start), 0U);
}

} // namespace
