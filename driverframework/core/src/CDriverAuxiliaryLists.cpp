/*
 * Creates additional lists and properties in the driver's tree and applies two kinds of processing
 * parameters, the OpenMP thread count and the indexed values held by the memory manager. The
 * creating methods return the handle of what they made. ApplyThreadCount compares the wanted count
 * with the last applied one, so repeated calls cost little.
 */
#include "driverframework/CDriver.h"

#include <omp.h>

#include <string>
#include <vector>

#include "driverframework/accessorHelpers.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kIOSubSystemIndex = 1;
constexpr uint32_t kInfoRecommendedListsForUIs = 10;

} // namespace

HOBJ CDriver::CreateIOSubSystemList(HOBJ hList)
{
    const HOBJ hIOSubSystem =
        CComponentAccessor(hList).createList("IOSubSystem", 0, cfReadAccess | cfWriteAccess, kIOSubSystemIndex);
    setTextParam(hIOSubSystem, pidDisplayName, "Digital I/O");
    setDocString(hIOSubSystem, "Digital I/O related features");
    return hIOSubSystem;
}

HOBJ CDriver::CreateRecommendedListsForUIs()
{
    const HOBJ hProp = registerProp(listOf(m_hInfo), "RecommendedListsForUIs", kTypeString,
                                    cfReadAccess | cfShouldBeDisplayedAsList, kInfoRecommendedListsForUIs);
    setDocString(hProp, "This property contains a list of categories that are recommended to be accessible by a "
                        "dynamically created user interface");
    setTextParam(hProp, pidDisplayName, "Recommended Lists For User Interfaces");
    setVisibility(hProp, cvGuru);
    std::vector<std::string> paths = {"ImagingSubsystem/Setting", "ImagingSubsystem/ImageRequestCtrl", "Info",
                                      "Statistics", "System"};
    // Has to come before the write, which stores the paths as they stand then.
    AddRecommendedLists(paths);
    return WriteStringProperty(hProp, paths, 0);
}

// Returns true if the count was changed. With 4 applied last and 4 wanted it returns false and
// leaves OpenMP alone.
bool CDriver::ApplyThreadCount()
{
    if (m_imageProcessingMaximumThreadCount == m_lastAppliedThreadCount) {
        return false;
    }
    // OpenMP applies this to parallel regions that the calling thread starts later, not to those
    // already running.
    omp_set_num_threads(m_imageProcessingMaximumThreadCount);
    m_lastAppliedThreadCount = m_imageProcessingMaximumThreadCount;
    return true;
}

void CDriver::SetIndexedValue(uint32_t index, int32_t value)
{
    // Through the memory manager, which refuses an index outside its table.
    m_memMGR.SetAlignment(static_cast<int>(index), value);
}

int32_t CDriver::GetIndexedValue(uint32_t index) const
{
    return m_memMGR.GetAlignment(static_cast<int>(index));
}

} // namespace zv
