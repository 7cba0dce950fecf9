#include "driverframework/accessorHelpers.h"

#include "propertyTreeCalls.h"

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

void SetListVisibilityToGuruRecursively(HOBJ hObj)
{
    while (hasComponentAt(hObj)) {
        if (getParam(hObj, pidType).value.uintRep == ctList) {
            SetListVisibilityToGuruRecursively(firstEntryOf(hObj));
        }
        setVisibility(hObj, cvGuru);
        hObj = getHandleParam(hObj, pidNextSibling);
    }
}

HOBJ WriteStringProperty(HOBJ hProp, const std::vector<std::string>& texts, int firstIndex)
{
    writeStringArray(hProp, texts, firstIndex);
    return hProp;
}

} // namespace zv
