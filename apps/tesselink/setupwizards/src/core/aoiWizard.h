#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

// What the AOI wizard decides without a window: its page kinds, which pages a device gets, the limits of an area's
// spin controls, the error list behind its status line, and the arithmetic of its rectangles.
struct AOIWizardTypes
{
    // The kind of an area page; the values are fixed.
    enum TAOIControlType : int32_t
    {
        aoictAOI = 0,
        aoictAEC = 1,
        aoictAGC = 2,
        aoictAWBCamera = 3,
        aoictAWB = 4,
        aoictFFC = 5,
        aoictFFCCalibration = 6,
        aoictScaler = 7
    };

    // One entry of the error list.
    struct AOIErrorInfo
    {
        int64_t pageIndex = 0;
        // 0: the page's rectangle does not fit into the sensor area.
        int32_t errorType = 0;
        bool operator==(const AOIErrorInfo& other) const
        {
            return pageIndex == other.pageIndex && errorType == other.errorType;
        }
    };
    static constexpr int32_t kAOIErrorDoesNotFit = 0;
};

// The tab text of a page kind; empty for a value outside the table.
wxString AOIWizardPageTitle(AOIWizardTypes::TAOIControlType type);

// A rectangle in image pixels, with the toolkit's containment rule.
struct AOIWizardRect
{
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;
};
// Whether outer holds inner's top-left corner and its bottom-right corner (x + width - 1, y + height - 1), each
// point inside meaning x <= px < x + width and y <= py < y + height.
bool AOIWizardContains(const AOIWizardRect& outer, const AOIWizardRect& inner);

// What the page selection reads of a device.
struct AOIWizardDeviceFacts
{
    bool isInterfaceLayoutValid = false;
    // The "InterfaceLayout" value when valid (1 device-specific, 2 GenICam).
    int64_t interfaceLayout = 0;
    std::string family;
    std::string product;
    // Device-specific family "zvArdex": the auto controls and their area mode.
    bool hasAutoExposeControl = false;
    bool hasAutoGainControl = false;
    // "AoiMode" of "AutoControlParameters" is writable and offers "User".
    bool isAutoControlAoiModeUserWritable = false;
    // GenICam: each auto feature is valid, writable and offers "Continuous".
    bool canExposureAutoContinuous = false;
    bool canGainAutoContinuous = false;
    bool canBalanceWhiteAutoContinuous = false;
    // "zvDeviceSensorColorMode" reads "BayerMosaic" and the current "PixelFormat" text contains "Bayer".
    bool isBayerSensorWithBayerData = false;
    // The image destination has a "ScalerMode".
    bool hasScaler = false;
};

// Whether the device takes the device-specific branch of the page selection: "InterfaceLayout" invalid or 1, and the
// family "zvArdex" or "virelo".
bool IsAOIWizardDeviceSpecificBranch(const AOIWizardDeviceFacts& facts);
// Whether the device's layout is GenICam as the wizard reads it: "InterfaceLayout" valid and not 1.
bool IsAOIWizardGenICamLayout(const AOIWizardDeviceFacts& facts);
// The page kinds in page-index order: the sensor AOI first, then the device's auto-function and host white balance
// pages, then the FFC calibration, FFC and (only with a scaler) scaler pages.
std::vector<AOIWizardTypes::TAOIControlType> SelectAOIWizardPages(const AOIWizardDeviceFacts& facts);

// The range, start and step of one spin control.
struct AOIWizardSpinRange
{
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t initial = 0;
    int64_t increment = 1;
};
// The four spin controls of a page: X offset, Y offset, width, height.
struct AOIWizardAreaRanges
{
    AOIWizardSpinRange x;
    AOIWizardSpinRange y;
    AOIWizardSpinRange width;
    AOIWizardSpinRange height;
};

// The step of an area property: its step width when it defines one, else 1 (also for a step below 1).
int64_t AOIWizardAreaStep(bool isStepDefined, int64_t step);

// The rows of a host-side area: X from 0 to largestWidth - X step, Y from 0 to largestHeight - Y step, width from
// its step to largestWidth, height from its step to largestHeight, each starting at current and stepping by its step.
AOIWizardAreaRanges HostAOIAreaRanges(const AOIWizardRect& current, const AOIWizardRect& steps, int64_t largestWidth,
                                      int64_t largestHeight);

// What an auto-function area of a GenICam device reports, and the image format it falls back to.
struct AOIWizardAutoAreaFacts
{
    AOIWizardRect value;
    AOIWizardRect maximum;
    AOIWizardRect step;
    int64_t widthMax = 0;
    int64_t heightMax = 0;
    int64_t imageWidth = 0;
    int64_t imageHeight = 0;
    int64_t imageWidthStep = 1;
    int64_t imageHeightStep = 1;
};
// The rows of an auto-function area: its own limits while its width and height are non-zero and its maxima lie
// within "WidthMax" and "HeightMax"; otherwise the image format's, with the offsets keeping their values and steps.
AOIWizardAreaRanges AutoAOIAreaRanges(const AOIWizardAutoAreaFacts& facts);

// value rounded toward zero to a multiple of step; a step below 1 leaves the value as it is.
int64_t AOIWizardAlignToStep(int64_t value, int64_t step);

// The id of a page's spin control k (6007 X offset ... 6012 scaler output height): ((page × 256) | k) + 6013.
int AOIWizardSpinControlId(int64_t pageIndex, int k);

// The error list: no entry twice, the newest last.
class AOIWizardErrorList
{
public:
    // Moves an equal entry to the end, or appends the entry.
    void Add(const AOIWizardTypes::AOIErrorInfo& entry);
    // Removes the first equal entry, if any.
    void Remove(const AOIWizardTypes::AOIErrorInfo& entry);
    // Whether the newest entry says that a rectangle does not fit.
    bool HasCriticalError() const;
    bool IsEmpty() const { return m_entries.empty(); }
    const std::vector<AOIWizardTypes::AOIErrorInfo>& Entries() const { return m_entries; }

private:
    std::vector<AOIWizardTypes::AOIErrorInfo> m_entries;
};
