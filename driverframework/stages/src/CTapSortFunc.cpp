/*
 * Puts the pixels of multi-tap image sources in order as a stage of the image chain. Prepare lets
 * the preceding stages go first, then decides from the request's tap geometry whether the
 * request's filter is needed and whether it may work in place. Execute runs that filter with the
 * settings Prepare left in it.
 */
#include "driverframework/CTapSortFunc.h"

#include <vector>

#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/propertyTreeCalls.h"
#include "stageSettingFlags.h"

namespace zv {

using namespace treecalls;

namespace {


} // namespace

CTapSortFunc::CTapSortFunc(CDriver* pDriver) : CImageProcFunc(pDriver, "TapSort")
{
    // Without a driver no features are registered, and the stage can still take its place in a
    // chain.
    if (!pDriver) {
        return;
    }
    m_hList = CreateFeatureList(kListIndex, "Features of this filter will allow to re-arrange data from multi-tap "
                                            "image sources");
    const HOBJ hEnable = registerProp(listOf(m_hList), "TapSortEnable", kTypeInt32, kSettingFlags, kEnableIndex, "");
    addTranslation(hEnable, "Off", 0);
    addTranslation(hEnable, "On", 1);
    writeInt32(hEnable, 1);
    setDocString(hEnable, "Enables the filter");
    setUIntParam(hEnable, pidRepresentation, prtRepresentation, crBoolean);
}

CFltTapSort& CTapSortFunc::GetFilter(int32_t requestNr)
{
    return static_cast<CData<CFltTapSort>*>(GetData(requestNr))->GetFilter();
}

int CTapSortFunc::Prepare(CProcHead& head)
{
    CFltTapSort& filter = GetFilter(head.GetRequestNr());
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    const bool isStageOn = hFirst != INVALID_ID && readInt32(entryOf(hFirst, kEnableIndex)) == 1;
    if (GetPredecessor()) {
        // The preceding stages go first because the pixel format and tap geometry read below are
        // those they leave behind. Their error ends the preparation here.
        const int result = GetPredecessor()->Prepare(head);
        if (result != 0) {
            return result;
        }
    }
    filter.SetOutputFormat(head.GetProcessingParameters().currentPixelFormat);
    const bool isMemoryMinimized =
        GetDriver() != nullptr && GetDriver()->GetImageProcessingOptimization() == kMinimizeMemoryUsage;

    const TapGeometry geometry = head.GetTapGeometry();
    bool isOn = false;
    bool isInPlace = false;
    if (isStageOn) {
        const bool isXSorted = CFltTapSort::IsXSortingNeeded(geometry.x);
        const bool isYSorted = CFltTapSort::IsYSortingNeeded(geometry.y);
        // Sorting in x alone can be done in place when memory use is to be minimal. As soon as y
        // has to be sorted too, the filter gets an output buffer of its own.
        if (isXSorted) {
            isOn = true;
            isInPlace = isMemoryMinimized && !isYSorted;
        } else if (isYSorted) {
            // These x geometries are not accepted when only y needs sorting: the error is logged,
            // the filter stays off and Prepare still returns 0.
            if (geometry.x == CFltTapSort::tx1X3 || geometry.x == CFltTapSort::tx1X4 ||
                geometry.x == CFltTapSort::tx1X8) {
                GetLogWriter().writeError("%s: Invalid tap geometry: %d_%d.\n", "Prepare", geometry.x, geometry.y);
            } else {
                isOn = true;
            }
        }
        if (isOn) {
            filter.SetX(geometry.x);
            filter.SetY(geometry.y);
        }
        // Has to be set before PrepareFilter, which counts the output buffer.
        filter.SetInPlace(isInPlace);
    }
    // Narrows the request's formats when on, then counts the output buffer.
    PrepareFilter(head, filter, isOn);
    if (isOn) {
        // The image leaves this stage sorted, so the request goes back to the default geometry and
        // no later reader takes it for unsorted.
        head.SetTapGeometry(TapGeometry{});
    }
    return 0;
}

int CTapSortFunc::Execute(CProcHead& head)
{
    return ExecuteFilter(head, GetFilter(head.GetRequestNr()));
}

std::unique_ptr<CFuncObj::CFuncObjData> CTapSortFunc::CreateData()
{
    // Each request gets a filter of its own, which GetFilter relies on for its unchecked cast.
    return MakeData(std::make_unique<CFltTapSort>());
}

} // namespace zv
