/*
 * Decides which area pages a device gets and which limits their spin controls have, working on
 * plain values that the caller has read from the device. The facts pass through the layout test
 * into the page list, whose order gives the page indices. Range functions then supply the limits
 * per page, and the containment test tells whether a rectangle fits. Misfits are recorded in an
 * error list ordered by recency, which is the only state held here.
 */
#include "aoiWizard.h"

#include <algorithm>

wxString AOIWizardPageTitle(AOIWizardTypes::TAOIControlType type)
{
    switch (type) {
    case AOIWizardTypes::aoictAOI:
        return "AOI";
    case AOIWizardTypes::aoictAEC:
        return "AEC AOI";
    case AOIWizardTypes::aoictAGC:
        return "AGC AOI";
    case AOIWizardTypes::aoictAWBCamera:
        return "AWB AOI";
    case AOIWizardTypes::aoictAWB:
        return "AWB AOI Host";
    case AOIWizardTypes::aoictFFC:
        return "FFC AOI";
    case AOIWizardTypes::aoictFFCCalibration:
        return "Flat Field Filter Calibration AOI";
    case AOIWizardTypes::aoictScaler:
        return "Scaler AOI";
    }
    return wxString();
}

namespace {

bool aoiWizardContainsPoint(const AOIWizardRect& rect, int64_t px, int64_t py)
{
    // The right and bottom edges are exclusive: x 0 with width 10 covers 0 to 9.
    return px >= rect.x && py >= rect.y && px < rect.x + rect.width && py < rect.y + rect.height;
}

} // namespace

bool AOIWizardContains(const AOIWizardRect& outer, const AOIWizardRect& inner)
{
    // The -1 selects the last pixel inside. With an outer area of 64 × 48, an inner one at (32,
    // 24) sized 32 × 24 ends at (63, 47) and fits; without it, the exclusive edges would reject
    // this flush rectangle.
    return aoiWizardContainsPoint(outer, inner.x, inner.y) &&
           aoiWizardContainsPoint(outer, inner.x + inner.width - 1, inner.y + inner.height - 1);
}

bool IsAOIWizardDeviceSpecificBranch(const AOIWizardDeviceFacts& facts)
{
    // This is not the opposite of IsAOIWizardGenICamLayout: a device with layout 1 and another
    // family satisfies neither, and SelectAOIWizardPages then uses the auto features.
    return (!facts.isInterfaceLayoutValid || facts.interfaceLayout == 1) &&
           (facts.family == "zvArdex" || facts.family == "virelo");
}

bool IsAOIWizardGenICamLayout(const AOIWizardDeviceFacts& facts)
{
    return facts.isInterfaceLayoutValid && facts.interfaceLayout != 1;
}

std::vector<AOIWizardTypes::TAOIControlType> SelectAOIWizardPages(const AOIWizardDeviceFacts& facts)
{
    std::vector<AOIWizardTypes::TAOIControlType> pages{AOIWizardTypes::aoictAOI};
    if (IsAOIWizardDeviceSpecificBranch(facts)) {
        // Family "virelo" gets no auto-function pages, and without auto exposure "zvArdex" gets
        // none either, whatever its gain control or product name.
        if (facts.family == "zvArdex" && facts.hasAutoExposeControl) {
            if (facts.isAutoControlAoiModeUserWritable)
                pages.push_back(AOIWizardTypes::aoictAEC);
            if (facts.hasAutoGainControl && facts.isAutoControlAoiModeUserWritable)
                pages.push_back(AOIWizardTypes::aoictAGC);
            // The host white balance page depends on the product name alone, not on the writable
            // area mode.
            if (!facts.product.empty() && facts.product.back() == 'C')
                pages.push_back(AOIWizardTypes::aoictAWB);
        }
    } else {
        if (facts.canExposureAutoContinuous)
            pages.push_back(AOIWizardTypes::aoictAEC);
        if (facts.canGainAutoContinuous)
            pages.push_back(AOIWizardTypes::aoictAGC);
        if (facts.canBalanceWhiteAutoContinuous)
            pages.push_back(AOIWizardTypes::aoictAWBCamera);
        // This test is independent of the one before, so camera and host white balance pages can
        // both appear.
        if (facts.isBayerSensorWithBayerData)
            pages.push_back(AOIWizardTypes::aoictAWB);
    }
    // Calibration precedes FFC although its enum value is higher; a page's index is its place in
    // this list, not its enum value.
    pages.push_back(AOIWizardTypes::aoictFFCCalibration);
    pages.push_back(AOIWizardTypes::aoictFFC);
    if (facts.hasScaler)
        pages.push_back(AOIWizardTypes::aoictScaler);
    return pages;
}

int64_t AOIWizardAreaStep(bool isStepDefined, int64_t step)
{
    return isStepDefined && step >= 1 ? step : 1;
}

AOIWizardAreaRanges HostAOIAreaRanges(const AOIWizardRect& current, const AOIWizardRect& steps, int64_t largestWidth,
                                      int64_t largestHeight)
{
    AOIWizardAreaRanges ranges;
    // With a largest width of 64 and steps of 8, X runs from 0 to 56 and width from 8 to 64. Each
    // range ignores the other values, so X 56 with width 64 is possible although it leaves the
    // area.
    ranges.x = {0, largestWidth - steps.x, current.x, steps.x};
    ranges.y = {0, largestHeight - steps.y, current.y, steps.y};
    ranges.width = {steps.width, largestWidth, current.width, steps.width};
    ranges.height = {steps.height, largestHeight, current.height, steps.height};
    return ranges;
}

AOIWizardAreaRanges AutoAOIAreaRanges(const AOIWizardAutoAreaFacts& facts)
{
    AOIWizardAreaRanges ranges;
    ranges.x = {0, facts.maximum.x, facts.value.x, facts.step.x};
    ranges.y = {0, facts.maximum.y, facts.value.y, facts.step.y};
    // One failing condition on either axis discards the limits of both, so width and height come
    // from the same source.
    const bool areOwnLimitsUsable = facts.value.width != 0 && facts.value.height != 0 &&
                                    facts.maximum.height <= facts.heightMax && facts.maximum.width <= facts.widthMax;
    if (areOwnLimitsUsable) {
        ranges.width = {facts.step.width, facts.maximum.width, facts.value.width, facts.step.width};
        ranges.height = {facts.step.height, facts.maximum.height, facts.value.height, facts.step.height};
        return ranges;
    }
    // Only the maxima of the offsets are replaced: a WidthMax of 64 and an image step of 8 give
    // 56.
    ranges.x.maximum = facts.widthMax - facts.imageWidthStep;
    ranges.y.maximum = facts.heightMax - facts.imageHeightStep;
    ranges.width = {facts.imageWidthStep, facts.widthMax, facts.imageWidth, facts.imageWidthStep};
    ranges.height = {facts.imageHeightStep, facts.heightMax, facts.imageHeight, facts.imageHeightStep};
    return ranges;
}

int64_t AOIWizardAlignToStep(int64_t value, int64_t step)
{
    // Also keeps the remainder below from dividing by zero. With step 4, 13 becomes 12 and -5
    // becomes -4.
    if (step < 1)
        return value;
    return value - value % step;
}

int AOIWizardSpinControlId(int64_t pageIndex, int k)
{
    return static_cast<int>(((pageIndex * 256) | k) + 6013);
}

void AOIWizardErrorList::Add(const AOIWizardTypes::AOIErrorInfo& entry)
{
    // Removing first prevents a duplicate and makes a repeated problem the newest again: adding A
    // to {A, B} gives {B, A}.
    Remove(entry);
    m_entries.push_back(entry);
}

void AOIWizardErrorList::Remove(const AOIWizardTypes::AOIErrorInfo& entry)
{
    const auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it != m_entries.end())
        m_entries.erase(it);
}

bool AOIWizardErrorList::HasCriticalError() const
{
    return !m_entries.empty() && m_entries.back().errorType == AOIWizardTypes::kAOIErrorDoesNotFit;
}
