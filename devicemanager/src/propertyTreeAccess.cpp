#include "propertyTreeAccess.h"

#include "base/CCompAccessLockScope.h"
#include "base/Exceptions.h"
#include "base/propertyTreeErrors.h"
#include "base/propertyTreeValues.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

namespace zv {

namespace {

constexpr uint32_t kListItselfIndex = 0xFFFF;

ParamRecord getParam(HOBJ hObj, int32_t paramID, const ParamRecord* pIn = nullptr, size_t inCount = 0)
{
    ParamRecord out{};
    throwIfFailed(hObj, zvCompGetParam(hObj, paramID, pIn, inCount, &out, 1, kFullAccess));
    return out;
}

void setTextParam(HOBJ hObj, int32_t paramID, const std::string& text)
{
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(text.c_str());
    throwIfFailed(hObj, zvCompSetParam(hObj, paramID, &in, 1, kFullAccess));
}

ParamRecord nameRecord(const std::string& name)
{
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(name.c_str());
    return in;
}

} // namespace

void throwIfFailed(HOBJ hObj, int code)
{
    if (code != 0)
        throwPropertyTreeError(hObj, code);
}

bool isListPresent(HOBJ hEntry)
{
    return hEntry != 0 && componentExists(hEntry);
}

HOBJ listHandleOf(HOBJ hEntry)
{
    return getParam(hEntry, pidListHandle).value.hObj;
}

HOBJ createRegisteredList(HOBJ hOwner, const std::string& name, uint32_t flags, uint32_t index)
{
    HOBJ hList = INVALID_ID;
    throwIfFailed(hOwner, zvPropListCreate(&hList, name.c_str(), 0, flags, kFullAccess));
    if (hList == INVALID_ID)
        throw EInvalidListID();
    HOBJ hEntry = index;
    const int code = zvPropListRegisterList(hOwner, hList, &hEntry, kFullAccess);
    if (code != 0) {
        int32_t ignored = 0;
        // The registration's error text, not the deletion's, is the one to report.
        const std::string text = getPropertyTreeLastErrorText(&ignored);
        zvPropListDelete(hList, kFullAccess);
        kelvaneSetLastError(code, text.c_str());
        throwIfFailed(hOwner, code);
    }
    return hEntry;
}

void removeList(HOBJ hEntry)
{
    if (isListPresent(hEntry))
        throwIfFailed(hEntry, zvPropListRemoveComp(hEntry, kFullAccess));
}

void setDocString(HOBJ hObj, const std::string& text)
{
    setTextParam(hObj, pidDocString, text);
}

void setContentDescriptor(HOBJ hList, const std::string& text)
{
    setTextParam(hList, pidContentDescriptor, text);
}

HOBJ registerStringProperty(HOBJ hEntry, const std::string& name, const std::string& value, const std::string& doc,
                            uint32_t representation)
{
    const HOBJ hList = listHandleOf(hEntry);
    HOBJ hProp = kAppendEntryIndex;
    throwIfFailed(hEntry,
          zvPropListRegisterProp(hList, name.c_str(), prtString, 1, cfReadAccess, nullptr, &hProp, kFullAccess));
    ZvValSlot slot{};
    slot.textVal = value.c_str();
    const ZvValBufferView view{prtString, 1, &slot};
    throwIfFailed(hProp, zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kFullAccess));
    setDocString(hProp, doc);
    if (representation != crUndefined) {
        ParamRecord in{};
        in.type = prtRepresentation;
        in.value.uintRep = representation;
        throwIfFailed(hProp, zvCompSetParam(hProp, pidRepresentation, &in, 1, kFullAccess));
    }
    return hProp;
}

HOBJ firstChild(HOBJ hEntry)
{
    return getParam(hEntry, pidFirstChild).value.hObj;
}

HOBJ nextSibling(HOBJ hObj)
{
    return getParam(hObj, pidNextSibling).value.hObj;
}

bool componentExists(HOBJ hObj)
{
    if (hObj == INVALID_ID || (hObj & 0xFFFFu) == kListItselfIndex)
        return false;
    ParamRecord out{};
    return zvCompGetParam(hObj, pidExists, nullptr, 0, &out, 1, kFullAccess) == 0 && out.value.uintRep != 0;
}

uint32_t entryCount(HOBJ hEntry)
{
    return getParam(hEntry, pidEntryCount).value.uintRep;
}

HOBJ entryByName(HOBJ hInList, const std::string& name)
{
    const ParamRecord in = nameRecord(name);
    return getParam(hInList, pidEntryByName, &in, 1).value.hObj;
}

bool hasEntry(HOBJ hInList, const std::string& name)
{
    const ParamRecord in = nameRecord(name);
    return getParam(hInList, pidHasEntry, &in, 1).value.uintRep != 0;
}

HOBJ findBelow(HOBJ hEntry, const std::string& name, int maxDepth)
{
    HOBJ hFound = INVALID_ID;
    throwIfFailed(hEntry, zvPropListFindComp(&hFound, hEntry, name.c_str(), 0, maxDepth, kFullAccess));
    return hFound;
}

HOBJ listByPath(HOBJ hEntry, const std::string& path)
{
    const ParamRecord in = nameRecord(path);
    return getParam(hEntry, pidListByPath, &in, 1).value.hObj;
}

uint32_t componentType(HOBJ hObj)
{
    return getParam(hObj, pidType).value.uintRep;
}

std::string componentName(HOBJ hObj)
{
    const CCompAccessLockScope lock;
    const ParamRecord out = getParam(hObj, pidName);
    return out.value.pcRep != nullptr ? std::string(out.value.pcRep) : std::string();
}

bool isMethod(HOBJ hObj)
{
    return componentExists(hObj) && componentType(hObj) == ctMeth;
}

int32_t callMethod(HOBJ hMethod, ParamRecord* pRecords, size_t recordCount)
{
    int64_t result = 0;
    throwIfFailed(hMethod, zvMethCall(hMethod, pRecords, recordCount, &result, kFullAccess));
    return static_cast<int32_t>(result);
}

std::string readString(HOBJ hProp)
{
    return readPropertyText(hProp, 0);
}

std::string readValueAsString(HOBJ hProp)
{
    return readPropertyValueAsText(hProp, nullptr, 0);
}

HOBJ originOf(HOBJ hListEntry)
{
    return getParam(hListEntry, pidOrigin).value.hObj;
}

int32_t readInt(HOBJ hProp)
{
    ZvValSlot slot{};
    ZvValBufferView view{prtInt, 1, &slot};
    throwIfFailed(hProp, zvPropGetVal(hProp, &view, 0, kFullAccess));
    return slot.intVal;
}

void writeInt(HOBJ hProp, int32_t value)
{
    ZvValSlot slot{};
    slot.intVal = value;
    const ZvValBufferView view{prtInt, 1, &slot};
    throwIfFailed(hProp, zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kFullAccess));
}

} // namespace zv
