/*
 * Small decisions behind device selection, each computed from its arguments with no state kept
 * between calls. Entry texts are the common key: deviceComboEntryText builds them,
 * serialOfDeviceComboEntry takes the serial back out, and the two selection functions search lists
 * of them. The firmware checks share isUnknownFirmwareText so that an unreadable version raises no
 * warning. The remaining functions turn a dialog result, a mode or a device count into what
 * happens next.
 */
#include "deviceSelection.h"

#include "VersionNumbers.h"

#include <wx/defs.h>

wxString deviceComboEntryText(const wxString& serial, const wxString& product, const wxString& deviceID)
{
    return serial + wxString::Format(" | (%s, DeviceID: '%s')", product, deviceID);
}

wxString serialOfDeviceComboEntry(const wxString& entry)
{
    const size_t at = entry.find(" | (");
    // An entry without the separator, such as a plain no-device text, comes back unchanged.
    return at == wxString::npos ? entry : entry.substr(0, at);
}

int deviceComboSelection(const std::vector<wxString>& entries, const wxString& remembered, const wxString& noDevice)
{
    if (remembered == noDevice)
        return 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].IsSameAs(remembered, false))
            return static_cast<int>(i);
    return 0;
}

int nextSwitchingEntry(const std::vector<wxString>& entries, int selected, const std::set<wxString>& opened)
{
    const int count = static_cast<int>(entries.size());
    if (count < 2)
        return -1;
    for (int k = 1; k <= count; ++k) {
        // With 3 entries and entry 2 selected the order is 0, 1, 2. As k runs up to count, a
        // selected device that is the sole opened one yields its own index.
        const int index = (selected + k) % count;
        // With nothing selected (-1) the walk starts at entry 0; the sign test keeps a negative
        // remainder out of the subscript. The set lookup needs the exact entry text, including
        // letter case, unlike deviceComboSelection.
        if (index >= 0 && opened.count(entries[static_cast<size_t>(index)]) != 0)
            return index;
    }
    return -1;
}

bool isUnknownFirmwareText(const wxString& text)
{
    return text.Lower() == "unknown";
}

bool isBelowHighestFirmware(const std::map<std::string, int>& highest, const std::string& product, int firmware,
                            const wxString& firmwareText)
{
    const auto found = highest.find(product);
    // The end() test must come first, as found is dereferenced next. A product without an entry is
    // not below anything.
    return found != highest.end() && firmware < found->second && !isUnknownFirmwareText(firmwareText);
}

bool differsFromLatestFirmware(const wxString& firmwareText, const wxString& latestText)
{
    if (isUnknownFirmwareText(firmwareText) || isUnknownFirmwareText(latestText))
        return false;
    return VersionFromString(firmwareText) != VersionFromString(latestText);
}

WelcomeDialogOutcome welcomeDialogOutcome(bool isShown, int result, bool isQuickSetupStillOffered)
{
    WelcomeDialogOutcome outcome;
    if (!isShown) {
        outcome.isFirstRunLayoutApplied = true;
        return outcome;
    }
    switch (result) {
    case wxID_OK:
        outcome.isQuickSetupStarted = isQuickSetupStillOffered;
        break;
    case wxID_CANCEL:
        outcome.isFirstRunLayoutApplied = true;
        break;
    case wxID_NO:
        outcome.isShowOnOpenCleared = true;
        outcome.isFirstRunLayoutApplied = true;
        break;
    // Any other result leaves all three flags false, so nothing follows the dialog.
    default:
        break;
    }
    return outcome;
}

bool isQuickSetupWizardStartedAfterToggle(int quickSetupMode, bool isAskedByWelcomeDialog)
{
    return quickSetupMode == 1 || isAskedByWelcomeDialog;
}

bool isAutomaticSwitchingStartedAtStartUp(int period_ms, unsigned int openedCount)
{
    return period_ms >= 1 && openedCount >= 2;
}

wxString automaticSwitchingStartUpWarning(int period_ms, unsigned int openedCount)
{
    // The exact complement of the start rule for periods of at least 1 ms: either switching starts
    // or this warning has text.
    if (period_ms < 1 || openedCount >= 2)
        return wxString();
    // Only 0 or 1 can arrive here, giving "0 devices have" or "1 device has".
    return wxString::Format("WARNING: A automatic device switching period of %d ms was requested but only %u device%s "
                            "been opened. Therefore automatic switching remains off.\n",
                            period_ms, openedCount, openedCount == 0 ? "s have" : " has");
}
