#pragma once

#include <wx/string.h>

#include <set>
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
