/*
 * Derives the state of the frame's menu entries, tools and other controls from one set of inputs.
 * computeControlState first condenses the inputs into a few flags, then builds the menu, upper and
 * left lists and the single control states from them. It keeps nothing between calls and touches
 * no control, so equal inputs give equal results, which can be compared or searched by id. The
 * input hasControlAccess is taken as given; the function of the same name holds its rule.
 */
#include "controlState.h"

namespace {

// The main frame's command ids (TesselinkIds.h), as far as the control state sets them.
enum TControlId : int
{
    // These numbers must stay equal to the frame's ids, because an entry is tied to its control by
    // the id alone.
    cidUseDevice = 6020,
    cidSaveToDefault = 6026,
    cidSaveCurrentProduct = 6027,
    cidSaveActiveDevice = 6028,
    cidExportActiveDevice = 6029,
    cidLoadFromDefault = 6030,
    cidLoadCurrentProduct = 6031,
    cidLoadActiveDevice = 6032,
    cidLoadActiveDeviceFromFile = 6033,
    cidManageSettings = 6034,
    cidInterfaceConfiguration = 6035,
    cidLoadImage = 6036,
    cidSaveImage = 6037,
    cidSaveImageSequenceToFiles = 6038,
    cidSaveImageSequenceToStream = 6039,
    cidUpdateDeviceList = 6040,
    cidAcquire = 6041,
    cidAbort = 6042,
    cidUnlock = 6043,
    cidRecordToRAM = 6047,
    cidRecordForward = 6048,
    cidRecordBackward = 6049,
    cidRecordSilentMode = 6050,
    cidRecordContinuous = 6051,
    cidSetupRecordSequenceSize = 6052,
    cidVideoStreamRecordingSetup = 6053,
    cidVideoStreamRecordingStart = 6054,
    cidVideoStreamRecordingPause = 6055,
    cidVideoStreamRecordingStop = 6056,
    cidSetupCaptureQueueDepth = 6059,
    cidDetailedRequestInformation = 6060,
    cidAutomaticDeviceSwitchingEnable = 6061,
    cidCreateCaptureSetting = 6063,
    cidCaptureSettingHierarchy = 6064,
    cidAssignToDisplays = 6065,
    cidUsageModeManual = 6066,
    cidUsageModeAutomatic = 6067,
    cidConfigureImageDisplayCount = 6071,
    cidShowMonitorDisplay = 6074,
    cidWizardOpen = 6080,
    cidWizardsAOI = 6081,
    cidWizardsColorCorrection = 6082,
    cidWizardsUploadFile = 6083,
    cidWizardsDownloadFile = 6084,
    cidWizardsLensControl = 6085,
    cidWizardsLUTControl = 6086,
    cidWizardsMultiAOI = 6087,
    cidWizardsMultiCoreAcquisition = 6088,
    cidWizardsQuickSetup = 6089,
    cidWizardsSequencerControl = 6090,
    cidFindFeature = 6094,
    cidBufferPartIndex = 6103
};

// The wizard ids (WizardIDs.h).
enum TControlWizard : int
{
    // These must equal the values of TWizardIDs, since supportedWizards and currentWizard carry
    // them as plain int. A mismatch would compile and enable the wrong wizard.
    cwAOI = 0,
    cwColorCorrection = 1,
    cwFileAccessControl = 2,
    cwLensControl = 3,
    cwLUTControl = 4,
    cwMultiAOI = 5,
    cwMultiCoreAcquisition = 6,
    cwNone = 7,
    cwWhiteBalance = 8,
    cwQuickSetup = 9,
    cwSequencerControl = 10
};

// For entries without a check mark: the empty isChecked says that there is no such state, which
// differs from unchecked.
ControlItemState enabled(int id, bool isEnabled)
{
    return ControlItemState{id, isEnabled, std::nullopt};
}

ControlItemState checked(int id, bool isEnabled, bool isChecked)
{
    return ControlItemState{id, isEnabled, isChecked};
}

} // namespace

// Returns the first match. The pointer refers into items, so it is valid only until that vector is
// changed or destroyed.
const ControlItemState* ControlState::find(const std::vector<ControlItemState>& items, int id)
{
    for (const ControlItemState& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// A missing property counts as access, while a present one must read 3 or 4: an open device that
// reads 2 gives false.
bool hasControlAccess(bool isOpen, std::optional<long long> grantedAccess)
{
    return isOpen && (!grantedAccess || *grantedAccess == 3 || *grantedAccess == 4);
}

ControlState computeControlState(const ControlStateInputs& in)
{
    const bool open = in.isOpen;
    const bool sw = in.isSwitching;
    const bool ctrl = in.hasControlAccess;
    // Open and not live. v below also requires the device to be present, so entries using n stay
    // enabled for an open device that is absent.
    const bool n = open && !in.isLive;
    const bool v = open && in.isPresent && !in.isLive;
    const bool g = in.interfaceLayout == 1;
    // With fewer than two images the position counts as both first and last, so neither step is
    // possible. For count 5, position 0 is first and position 4 is last.
    const bool first = in.count < 2 || in.position == 0;
    const bool last = in.count < 2 || in.position + 1 == in.count;
    // True exactly when at least two images are recorded, because then no position is first and
    // last at once.
    const bool multi = !first || !last;
    // A pending single capture blocks another acquisition unless fast single frames are allowed.
    const bool snap = in.isFastSingleFrameAllowed || !in.isSingleCapturePending;
    const auto wizard = [&](int id) { return in.supportedWizards.count(id) != 0; };
    // Switching devices disables every wizard entry built here, even for a supported wizard with
    // control access.
    const auto wizardEntry = [&](int id, int wizardId) { return enabled(id, !sw && ctrl && wizard(wizardId)); };

    // Does not depend on isLive: the acquire control stays enabled during live mode and shows it
    // by its check mark.
    const bool acquire = open && in.isPresent && snap;
    const bool abort = open && in.isPresent;
    // Stepping needs a present device that is not live and an image on that side: at position 4 of
    // 5 only backward remains.
    const bool forward = v && !last;
    const bool backward = v && !first;

    ControlState out;
    // The upload and download entries both depend on the file access wizard. Quick setup is
    // written out because it also requires the device to be present. Save, load and export of
    // settings stay possible during live mode, as they ask for open, not n.
    out.menuItems = {
        checked(cidUseDevice, in.isDeviceSelected, open),
        enabled(cidUpdateDeviceList, !sw),
        enabled(cidInterfaceConfiguration, !sw),
        enabled(cidSaveToDefault, open && g),
        enabled(cidSaveCurrentProduct, open),
        enabled(cidSaveActiveDevice, open),
        enabled(cidExportActiveDevice, open),
        enabled(cidLoadFromDefault, open && g),
        enabled(cidLoadCurrentProduct, open),
        enabled(cidLoadActiveDevice, open),
        enabled(cidLoadActiveDeviceFromFile, open),
        enabled(cidManageSettings, in.isDeviceSelected && in.isDeviceActive && in.hasAutoLoadSettingOrder),
        enabled(cidLoadImage, !in.isLive),
        enabled(cidSaveImage, n),
        enabled(cidSaveImageSequenceToFiles, n && multi),
        enabled(cidSaveImageSequenceToStream, n && multi),
        checked(cidAcquire, acquire, in.isLive),
        enabled(cidAbort, abort),
        enabled(cidAutomaticDeviceSwitchingEnable, in.autoSwitchingPeriod_ms > 0),
        enabled(cidUnlock, v),
        checked(cidRecordToRAM, v, in.isRecording),
        enabled(cidRecordForward, forward),
        enabled(cidRecordBackward, backward),
        enabled(cidSetupCaptureQueueDepth, n),
        enabled(cidDetailedRequestInformation, n),
        enabled(cidRecordContinuous, open),
        enabled(cidVideoStreamRecordingSetup, open),
        enabled(cidRecordSilentMode, n),
        enabled(cidSetupRecordSequenceSize, n),
        enabled(cidFindFeature, !sw),
        enabled(cidCreateCaptureSetting, open && g && !sw),
        enabled(cidCaptureSettingHierarchy, open && g && !sw),
        enabled(cidAssignToDisplays, open && g && !sw && in.displayCanvasCount > 0),
        enabled(cidUsageModeManual, n && g && !sw),
        enabled(cidUsageModeAutomatic, n && g && !sw),
        enabled(cidConfigureImageDisplayCount, !in.isLive && !sw),
        wizardEntry(cidWizardsAOI, cwAOI),
        wizardEntry(cidWizardsColorCorrection, cwColorCorrection),
        wizardEntry(cidWizardsUploadFile, cwFileAccessControl),
        wizardEntry(cidWizardsDownloadFile, cwFileAccessControl),
        wizardEntry(cidWizardsLensControl, cwLensControl),
        wizardEntry(cidWizardsLUTControl, cwLUTControl),
        wizardEntry(cidWizardsMultiAOI, cwMultiAOI),
        wizardEntry(cidWizardsMultiCoreAcquisition, cwMultiCoreAcquisition),
        enabled(cidWizardsQuickSetup, !sw && ctrl && in.isPresent && wizard(cwQuickSetup)),
        wizardEntry(cidWizardsSequencerControl, cwSequencerControl),
    };

    out.isDeviceComboEnabled = !sw;
    out.isInfoPlotComboEnabled = open;
    out.isAcquisitionModeComboEnabled = v && in.isAcquisitionModeWritable;
    out.isRecordSliderEnabled = v && in.count > 0;
    // count is unsigned, so count - 1 would wrap around at 0; isRecordSliderEnabled already
    // excludes that case. 12 images give the range 0 to 11.
    out.sliderMaximum = out.isRecordSliderEnabled ? static_cast<int>(in.count - 1) : 0;
    out.isQuickSetupOnOpenCheckBoxEnabled = in.quickSetupMode == 0;

    // The start, pause and stop flags have no effect until the device is open and recording is
    // ready.
    const bool video = open && in.isVideoStreamRecordingReady;
    // Reuses the flags of the menu, so the acquire, abort and step tools match their entries. The
    // quick setup tool asks for an open device, where its menu entry asks for control access.
    out.upperTools = {
        enabled(cidBufferPartIndex, open),
        checked(cidUseDevice, in.isDeviceSelected, open),
        enabled(cidUpdateDeviceList, !sw),
        enabled(cidInterfaceConfiguration, !sw),
        enabled(cidWizardsQuickSetup, open && in.isPresent && wizard(cwQuickSetup) && !sw),
        checked(cidAcquire, acquire, in.isLive),
        enabled(cidAbort, abort),
        enabled(cidUnlock, v),
        checked(cidRecordToRAM, v, in.isRecording),
        enabled(cidRecordForward, forward),
        enabled(cidRecordBackward, backward),
        enabled(cidVideoStreamRecordingStart, video && in.isVideoStartAllowed),
        enabled(cidVideoStreamRecordingPause, video && in.isVideoPauseAllowed),
        enabled(cidVideoStreamRecordingStop, video && in.isVideoStopAllowed),
    };

    // Stays empty for an id outside the known wizards, which leaves the tool's enabled state as it
    // was.
    std::optional<bool> wizardTool;
    // White balance and colour correction come before the general case because their tool does not
    // need control access.
    if (in.currentWizard == cwWhiteBalance) {
        out.isWhiteBalanceHelpShown = true;
        wizardTool = !sw;
    } else if (in.currentWizard == cwColorCorrection) {
        wizardTool = !sw;
    } else if (in.currentWizard == cwNone) {
        // Must precede the range test below: cwNone is 7, inside 0 to 10, and would otherwise
        // count as a wizard.
        wizardTool = false;
    } else if (in.currentWizard >= 0 && in.currentWizard <= cwSequencerControl) {
        wizardTool = !sw && ctrl;
    }
    out.isWizardToolEnabled = wizardTool;
    // The capture setting tool follows the same condition as its menu entry; the display tool
    // depends on isDisplayShown alone.
    out.leftTools = {
        enabled(cidCaptureSettingHierarchy, open && g && !sw),
        enabled(cidShowMonitorDisplay, in.isDisplayShown),
        enabled(cidFindFeature, !sw),
    };
    return out;
}
