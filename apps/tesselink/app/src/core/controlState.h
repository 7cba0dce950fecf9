#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <vector>

// Which menu entries, tools and controls of the main frame are enabled, checked or pressed, computed from the state
// of the active device and the frame. The entries carry the command ids of the main frame (a tool shares its
// menu entry's id).

struct ControlStateInputs
{
    // The active device and its capture thread; without one everything below about the device keeps its default.
    bool isOpen = false;
    // The device's State is 1.
    bool isPresent = false;
    bool isLive = false;
    bool isRecording = false;
    // The recorded sequence's length and display position, read together.
    size_t count = 0;
    size_t position = 0;
    // InterfaceLayout; 1 when the property does not exist.
    int interfaceLayout = 1;
    // Open and GrantedAccess missing, 3 or 4 (see hasControlAccess).
    bool hasControlAccess = false;
    // "E&nable" of the automatic device switching is checked.
    bool isSwitching = false;
    // The device combo box names a device.
    bool isDeviceSelected = false;
    bool isDeviceActive = false;
    bool hasAutoLoadSettingOrder = false;
    // Wizard ids the active device supports.
    std::set<int> supportedWizards;
    int autoSwitchingPeriod_ms = 0;
    // The active device's acquisition mode property does not exist or is writable.
    bool isAcquisitionModeWritable = true;
    size_t displayCanvasCount = 0;
    bool isFastSingleFrameAllowed = false;
    bool isSingleCapturePending = false;
    // 0 while neither the command line's qsw nor its automatic switching fixed the quick setup behaviour.
    int quickSetupMode = 0;
    // "Show Image Display(s)(&Blit)" is checked.
    bool isDisplayShown = false;
    // Video stream recording enabled and its settings applied, and its start, pause and stop flags.
    bool isVideoStreamRecordingReady = false;
    bool isVideoStartAllowed = false;
    bool isVideoPauseAllowed = false;
    bool isVideoStopAllowed = false;
    // The wizard of the property selected in the grid; 7 for none.
    int currentWizard = 7;
};

// One menu entry or tool: its id, whether it is enabled and, where it has one, its check (or pressed) state.
struct ControlItemState
{
    int id = 0;
    bool isEnabled = false;
    std::optional<bool> isChecked;

    bool operator==(const ControlItemState&) const = default;
};

struct ControlState
{
    std::vector<ControlItemState> menuItems;
    std::vector<ControlItemState> upperTools;
    std::vector<ControlItemState> leftTools;
    bool isDeviceComboEnabled = false;
    bool isInfoPlotComboEnabled = false;
    bool isAcquisitionModeComboEnabled = false;
    // The record display slider: enabled, and its range 0 to sliderMaximum.
    bool isRecordSliderEnabled = false;
    int sliderMaximum = 0;
    bool isQuickSetupOnOpenCheckBoxEnabled = false;
    // The wizard tool's help texts: the white balance one, else the wizards one.
    bool isWhiteBalanceHelpShown = false;
    // Nothing: the wizard tool keeps its enabled state.
    std::optional<bool> isWizardToolEnabled;

    // The entry of id in the list; null when it is not there.
    static const ControlItemState* find(const std::vector<ControlItemState>& items, int id);
};

// Ctrl: open, and no GrantedAccess property or one that reads 3 (control) or 4 (exclusive).
bool hasControlAccess(bool isOpen, std::optional<long long> grantedAccess);
ControlState computeControlState(const ControlStateInputs& in);
