/*
 * Helpers on top of the property tree calls: deriving a list from another and registering it under
 * a parent, walking components recursively, and writing string arrays.
 */
#include "driverframework/accessorHelpers.h"

#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

HOBJ RegisterSubList(const CComponentAccessor& parent, const CComponentAccessor& source, const std::string& name,
                     uint32_t index)
{
    const HOBJ hParentList = getHandleParam(parent.hObj(), pidListHandle, parent);
    const HOBJ hSourceList = getHandleParam(source.hObj(), pidListHandle, parent);
    // Without a name the derived list takes the source list's name.
    HOBJ hNewList = INVALID_ID;
    check(parent, zvPropListDerive(&hNewList, hSourceList, name.empty() ? nullptr : name.c_str(), kCallerFlag));
    return CComponentAccessor::registerSubList(parent, hParentList, hNewList, name, index);
}

// Visits hObj, its following siblings and everything below them; entries of a list come before the
// list itself.
void ForEachComponent(HOBJ hObj, const std::function<void(HOBJ)>& function)
{
    while (hasComponentAt(hObj)) {
        if (getParam(hObj, pidType).value.uintRep == ctList) {
            ForEachComponent(firstEntryOf(hObj), function);
        }
        function(hObj);
        // The sibling is read after the callback has run, so the callback must leave the component
        // it is given in place.
        hObj = getHandleParam(hObj, pidNextSibling);
    }
}

void SetListVisibilityToGuruRecursively(HOBJ hObj)
{
    ForEachComponent(hObj, [](HOBJ hComponent) { setVisibility(hComponent, cvGuru); });
}

HOBJ WriteStringProperty(HOBJ hProp, const std::vector<std::string>& texts, int firstIndex)
{
    writeStringArray(hProp, texts, firstIndex);
    return hProp;
}

} // namespace zv
