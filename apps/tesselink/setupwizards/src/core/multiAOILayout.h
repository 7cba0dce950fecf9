#pragma once

#include "aoiWizard.h"

#include <wx/string.h>

#include <cstdint>
#include <utility>
#include <vector>

// What the multi-AOI wizard computes of its areas: the n × n AOIs on the display (the areas on the diagonal, the
// regions the device adds when it merges them elsewhere), the checks of the areas and their error list.

// One entry of the multi-AOI error list.
struct MultiAOIErrorInfo
{
    // Kind 0: AOI positions first and second overlap (a warning); kind 1: area first leaves the sensor (critical;
    // second is -1).
    int64_t first = 0;
    int64_t second = -1;
    int32_t kind = 0;
    bool operator==(const MultiAOIErrorInfo& other) const
    {
        return first == other.first && second == other.second && kind == other.kind;
    }
};
constexpr int32_t kMultiAOIErrorOverlap = 0;
constexpr int32_t kMultiAOIErrorOutsideSensor = 1;

// The error list: no entry twice, the newest last.
class MultiAOIErrorList
{
public:
    // Moves an equal entry to the end, or appends the entry.
    void Add(const MultiAOIErrorInfo& entry);
    // Removes the first equal entry, if any.
    void Remove(const MultiAOIErrorInfo& entry);
    void Clear() { m_entries.clear(); }
    // Whether any area leaves the sensor.
    bool HasCriticalError() const;
    bool IsEmpty() const { return m_entries.empty(); }
    const std::vector<MultiAOIErrorInfo>& Entries() const { return m_entries; }
    // The status line of the newest entry: empty, "Overlapping AOIs will be merged by the device!" or
    // "AOI <area> does not fit into the sensor area!".
    wxString StatusText() const;

private:
    std::vector<MultiAOIErrorInfo> m_entries;
};

// One AOI of the n × n list.
struct MultiAOICell
{
    AOIWizardRect rect;
    // An area (on the diagonal) or a merged region.
    bool isArea = false;
    // The area of a diagonal cell; -1 for a merged region.
    int64_t areaIndex = -1;
    wxString label;
};

// Whether two rectangles share a pixel (the toolkit's wxRect::Intersects).
bool MultiAOIIntersects(const AOIWizardRect& a, const AOIWizardRect& b);

// The n × n AOIs of the n areas (area index, rectangle; ascending index): position i + j·n holds area i for i = j,
// else the region of area j's columns and area i's rows. With labels the areas read "zvArea<index>", the regions
// "Merged", and each label ends in "\n(index: <position>)"; without labels all are empty.
std::vector<MultiAOICell> MultiAOILayout(const std::vector<std::pair<int64_t, AOIWizardRect>>& areas, bool labels);

// The checks of one validation, in their order: each area's fit into the sensor (ascending index), then each pair of
// overlapping cells (ascending positions), entered into errors so that the newest problem comes last.
void ValidateMultiAOILayout(const std::vector<std::pair<int64_t, AOIWizardRect>>& areas,
                            const std::vector<MultiAOICell>& cells, const AOIWizardRect& sensor,
                            MultiAOIErrorList& errors);
