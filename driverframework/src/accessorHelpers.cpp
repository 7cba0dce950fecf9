#include "driverframework/accessorHelpers.h"

namespace zv {

namespace {

constexpr int kCallerFlag = 1;

ParamRecord getParam(HOBJ hObj, int32_t paramID)
{
    ParamRecord out{};
    const int code = zvCompGetParam(hObj, paramID, nullptr, 0, &out, 1, kCallerFlag);
    if (code != 0) {
        throwPropertyTreeError(CComponentAccessor(hObj), code);
    }
    return out;
}

bool componentExists(HOBJ hObj)
{
    ParamRecord out{};
    return zvCompGetParam(hObj, pidExists, nullptr, 0, &out, 1, kCallerFlag) == 0 && out.value.uintRep != 0;
}

} // namespace

HOBJ RegisterSubList(const CComponentAccessor& parent, const CComponentAccessor& source, const std::string& name,
                     uint32_t index)
{
    ParamRecord out{};
    int code = zvCompGetParam(parent.hObj(), pidListHandle, nullptr, 0, &out, 1, kCallerFlag);
    if (code != 0) {
        throwPropertyTreeError(parent, code);
    }
    const HOBJ hParentList = out.value.hObj;
    code = zvCompGetParam(source.hObj(), pidListHandle, nullptr, 0, &out, 1, kCallerFlag);
    if (code != 0) {
        throwPropertyTreeError(parent, code);
    }
    const HOBJ hSourceList = out.value.hObj;
    // Without a name the derived list takes the source list's name.
    HOBJ hNewList = INVALID_ID;
    code = zvPropListDerive(&hNewList, hSourceList, name.empty() ? nullptr : name.c_str(), kCallerFlag);
    if (code != 0) {
        throwPropertyTreeError(parent, code);
    }
    return CComponentAccessor::registerSubList(parent, hParentList, hNewList, name, index);
}

void SetListVisibilityToGuruRecursively(HOBJ hObj)
{
    ParamRecord visibility{};
    visibility.type = prtVisibility;
    visibility.value.uintRep = cvGuru;
    while (hObj != INVALID_ID && componentExists(hObj)) {
        if (getParam(hObj, pidType).value.uintRep == ctList) {
            SetListVisibilityToGuruRecursively(getParam(hObj, pidFirstChild).value.hObj);
        }
        const int code = zvCompSetParam(hObj, pidVisibility, &visibility, 1, kCallerFlag);
        if (code != 0) {
            throwPropertyTreeError(CComponentAccessor(hObj), code);
        }
        hObj = getParam(hObj, pidNextSibling).value.hObj;
    }
}

} // namespace zv
