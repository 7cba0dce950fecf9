#include "captureSettingLayout.h"

#include <set>

namespace {

void fillSettingHierarchy(const wxString& parent, const std::map<wxString, wxString>& hierarchy,
                          std::set<wxString>& shown, std::vector<SettingHierarchyNode>& nodes)
{
    for (const auto& [name, basedOn] : hierarchy) {
        if (basedOn != parent || !shown.insert(name).second)
            continue;
        nodes.push_back({name, {}});
        fillSettingHierarchy(name, hierarchy, shown, nodes.back().children);
    }
}

} // namespace

std::vector<SettingHierarchyNode> settingHierarchyBelow(const wxString& root,
                                                        const std::map<wxString, wxString>& hierarchy)
{
    std::set<wxString> shown{root};
    std::vector<SettingHierarchyNode> nodes;
    fillSettingHierarchy(root, hierarchy, shown, nodes);
    return nodes;
}

int assignedDisplayChoice(size_t settingIndex, int settingValue, const std::map<int, unsigned long>& assignment,
                          unsigned long displayCount)
{
    if (displayCount == 0)
        return -1;
    if (assignment.empty())
        return static_cast<int>(settingIndex % displayCount);
    const auto it = assignment.find(settingValue);
    if (it == assignment.end() || it->second >= displayCount)
        return 0;
    return static_cast<int>(it->second);
}
