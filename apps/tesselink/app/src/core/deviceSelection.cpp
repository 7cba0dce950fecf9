#include "deviceSelection.h"

wxString deviceComboEntryText(const wxString& serial, const wxString& product, const wxString& deviceID)
{
    return serial + wxString::Format(" | (%s, DeviceID: '%s')", product, deviceID);
}

wxString serialOfDeviceComboEntry(const wxString& entry)
{
    const size_t at = entry.find(" | (");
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
        const int index = (selected + k) % count;
        if (index >= 0 && opened.count(entries[static_cast<size_t>(index)]) != 0)
            return index;
    }
    return -1;
}
