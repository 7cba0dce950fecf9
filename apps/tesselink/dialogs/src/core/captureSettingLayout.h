#pragma once

#include <wx/string.h>

#include <cstddef>
#include <map>
#include <vector>

// How the capture setting dialogs lay out the settings: the hierarchy of settings and the display each one is
// drawn on.

// A setting with the settings based on it.
struct SettingHierarchyNode
{
    wxString name;
    std::vector<SettingHierarchyNode> children;
};

// The settings based on root (hierarchy: setting name to the name of the setting it is based on), each with its
// own descendants, siblings in ascending name order. Every setting appears at most once and root not again, so a
// map that leads back to a setting already shown (a "Base" based on one of its descendants) ends; settings whose
// chain of parents does not reach root do not appear.
std::vector<SettingHierarchyNode> settingHierarchyBelow(const wxString& root,
                                                        const std::map<wxString, wxString>& hierarchy);

// The display choice the box of setting number settingIndex (value settingValue) starts with: with an assignment,
// the display assigned to the value, 0 when it has none or one not below displayCount; without, settingIndex
// modulo displayCount. -1 when there are no displays (no choice).
int assignedDisplayChoice(size_t settingIndex, int settingValue, const std::map<int, unsigned long>& assignment,
                          unsigned long displayCount);
