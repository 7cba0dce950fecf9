/*
 * Expands n areas into the n × n cells shown on the display and records which areas leave the
 * sensor and which cells overlap. MultiAOILayout builds the cells, and ValidateMultiAOILayout
 * needs that same list, since overlap entries name positions in it. The error list outlives a
 * validation: each check adds or removes its own entry, and the status text follows the newest.
 */
#include "multiAOILayout.h"

#include <algorithm>

void MultiAOIErrorList::Add(const MultiAOIErrorInfo& entry)
{
    Remove(entry);
    m_entries.push_back(entry);
}

void MultiAOIErrorList::Remove(const MultiAOIErrorInfo& entry)
{
    const auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it != m_entries.end())
        m_entries.erase(it);
}

bool MultiAOIErrorList::HasCriticalError() const
{
    // Searches all entries, because validation adds overlaps after sensor errors and the newest
    // may be a mere warning.
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const MultiAOIErrorInfo& entry) { return entry.kind == kMultiAOIErrorOutsideSensor; });
}

wxString MultiAOIErrorList::StatusText() const
{
    if (m_entries.empty())
        return wxString();
    const MultiAOIErrorInfo& newest = m_entries.back();
    if (newest.kind == kMultiAOIErrorOverlap)
        return "Overlapping AOIs will be merged by the device!";
    return wxString::Format("AOI %d does not fit into the sensor area!", static_cast<int>(newest.first));
}

bool MultiAOIIntersects(const AOIWizardRect& a, const AOIWizardRect& b)
{
    const int64_t left = std::max(a.x, b.x);
    const int64_t top = std::max(a.y, b.y);
    const int64_t right = std::min(a.x + a.width, b.x + b.width);
    const int64_t bottom = std::min(a.y + a.height, b.y + b.height);
    // Strict comparisons let areas touch: one ending at x 32 and one starting there share no
    // pixel. An empty rectangle intersects nothing.
    return left < right && top < bottom;
}

std::vector<MultiAOICell> MultiAOILayout(const std::vector<std::pair<int64_t, AOIWizardRect>>& areas, bool labels)
{
    const size_t n = areas.size();
    std::vector<MultiAOICell> cells(n * n);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            // For two areas, positions 0 and 3 are the areas, 1 has area 0's columns with area 1's
            // rows, and 2 the reverse.
            MultiAOICell& cell = cells[i + j * n];
            if (i == j) {
                cell.rect = areas[i].second;
                cell.isArea = true;
                cell.areaIndex = areas[i].first;
                if (labels)
                    cell.label = wxString::Format("%s%d", "zvArea", static_cast<int>(areas[i].first));
            } else {
                cell.rect = {areas[j].second.x, areas[i].second.y, areas[j].second.width, areas[i].second.height};
                if (labels)
                    cell.label = "Merged";
            }
        }
    }
    if (labels) {
        // The number is the cell position, not the area index: of areas 0 and 1, the second reads
        // "zvArea1" with index 3.
        for (size_t p = 0; p < cells.size(); ++p)
            cells[p].label += wxString::Format("\n(index: %d)", static_cast<int>(p));
    }
    return cells;
}

void ValidateMultiAOILayout(const std::vector<std::pair<int64_t, AOIWizardRect>>& areas,
                            const std::vector<MultiAOICell>& cells, const AOIWizardRect& sensor,
                            MultiAOIErrorList& errors)
{
    for (const auto& [index, rect] : areas) {
        // Remove compares all three fields, so this entry must be built exactly alike in each
        // validation to clear an earlier one.
        const MultiAOIErrorInfo entry{index, -1, kMultiAOIErrorOutsideSensor};
        if (AOIWizardContains(sensor, rect))
            errors.Remove(entry);
        else
            errors.Add(entry);
    }
    for (size_t p = 0; p < cells.size(); ++p) {
        // Starting at p + 1 gives each pair one entry. Merged cells count too: areas (0, 0, 16, 8)
        // and (8, 24, 16, 8) are apart, yet cell 1, (0, 24, 16, 8), overlaps cell 3.
        for (size_t q = p + 1; q < cells.size(); ++q) {
            const MultiAOIErrorInfo entry{static_cast<int64_t>(p), static_cast<int64_t>(q), kMultiAOIErrorOverlap};
            if (MultiAOIIntersects(cells[p].rect, cells[q].rect))
                errors.Add(entry);
            else
                errors.Remove(entry);
        }
    }
}
