/*
 * Navigates the two-level list of description file locations in the property tree: first a
 * location, then an entry within it. A missing top list counts as zero slots and gives INVALID_ID
 * for its entries.
 */
#include "gentlconsumer/DevicePelkan.h"

#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

HOBJ DevicePelkan::DescriptionLocations() const
{
    return GetEntry(eiDescriptionFileLocations);
}

uint32_t DevicePelkan::DescriptionLocationSlots() const
{
    const HOBJ hLocations = DescriptionLocations();
    return hLocations == INVALID_ID ? 0 : getParam(hLocations, pidEntryCount).value.uintRep;
}

HOBJ DevicePelkan::LocationEntry(uint32_t n, uint32_t index) const
{
    const HOBJ hLocations = DescriptionLocations();
    if (hLocations == INVALID_ID)
        return INVALID_ID;
    // LocationEntry(2, 0) takes the location bound at 2 and then the entry bound at 0 in it.
    const HOBJ hLocation = boundEntry(listOf(hLocations), n);
    return hLocation == INVALID_ID ? INVALID_ID : boundEntry(listOf(hLocation), index);
}

void DevicePelkan::UpdateXMLDescriptionSublists()
{
    if (DescriptionLocationSlots() == 0)
        return;
}

} // namespace zv
