#pragma once

#include <wx/string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// What the device combo box shows and selects, without a window.

// "<serial> | (<product>, DeviceID: '<id>')".
wxString deviceComboEntryText(const wxString& serial, const wxString& product, const wxString& deviceID);
// The serial of an entry: the text before the first " | (", or the whole text.
wxString serialOfDeviceComboEntry(const wxString& entry);
// The entry to select after a rebuild: 0 for the no-device text, else the first entry equal to remembered without
// regard to case, else 0.
int deviceComboSelection(const std::vector<wxString>& entries, const wxString& remembered, const wxString& noDevice);
// The entry automatic switching selects next: the first of selected + 1, selected + 2, ... (modulo the count, the
// selected one last) that is an opened device; -1 when none is, or with fewer than 2 entries.
int nextSwitchingEntry(const std::vector<wxString>& entries, int selected, const std::set<wxString>& opened);

// The checks before a device opens.

// Whether a firmware text reads "unknown" in any letter case.
bool isUnknownFirmwareText(const wxString& text);
// Whether another listed device of the product has a higher firmware: highest holds the highest "FirmwareVersion"
// per product; a text reading "unknown" never counts as lower.
bool isBelowHighestFirmware(const std::map<std::string, int>& highest, const std::string& product, int firmware,
                            const wxString& firmwareText);
// Whether "FirmwareVersion" and "FirmwareVersionLatest" differ in any of the four version numbers; false when either
// reads "unknown".
bool differsFromLatestFirmware(const wxString& firmwareText, const wxString& latestText);

// What follows the welcome dialog offered when a device opens. isShown: whether it was shown; result: its ShowModal
// result (wxID_OK "now", wxID_CANCEL "not now", wxID_NO "never"); isQuickSetupStillOffered: quick setup on device
// open still wanted and supported by the device afterwards.
struct WelcomeDialogOutcome
{
    bool isQuickSetupStarted = false;
    // The show-quick-setup-on-open flag and the options' check box are cleared.
    bool isShowOnOpenCleared = false;
    // SetupGUIOnFirstRun runs.
    bool isFirstRunLayoutApplied = false;
};
WelcomeDialogOutcome welcomeDialogOutcome(bool isShown, int result, bool isQuickSetupStillOffered);
// Whether the quick setup wizard starts at the end of an open or close: with quick setup mode 1 ("qsw" non-zero)
// after either, or when the welcome dialog asked for it.
bool isQuickSetupWizardStartedAfterToggle(int quickSetupMode, bool isAskedByWelcomeDialog);

// The start-up rule of automatic switching for a period given on the command line: whether it starts with
// openedCount devices opened from the command line (period at least 1 ms, two devices or more).
bool isAutomaticSwitchingStartedAtStartUp(int period_ms, unsigned int openedCount);
// The warning when a period of at least 1 ms was given but fewer than two devices opened; empty otherwise.
wxString automaticSwitchingStartUpWarning(int period_ms, unsigned int openedCount);
