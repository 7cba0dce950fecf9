#pragma once

#include "base/Exceptions.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"

#include <genapi/GenApi.h>

#include <cstdint>
#include <string>

// The pieces both models' digital I/O lists are made of.
namespace zv::pelkanio {

inline constexpr uint32_t kListFlags = cfReadAccess | cfWriteAccess;

inline HOBJ childEntry(HOBJ hList, uint32_t index)
{
    if (!treecalls::hasComponentAt(hList))
        return INVALID_ID;
    const HOBJ hEntry = treecalls::entryOf(treecalls::firstEntryOf(hList), index);
    return treecalls::hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

// The line record behind a GP entry.
inline void setPointerParam(HOBJ hComponent, void* pObject)
{
    ParamRecord pointer = treecalls::pointerRecord(pObject);
    treecalls::check(hComponent, zvCompSetParam(hComponent, pidSharedUserData, &pointer, 1, treecalls::kCallerFlag));
}

inline void setBoolean(HOBJ hProp)
{
    treecalls::setUIntParam(hProp, pidRepresentation, prtRepresentation, crBoolean);
}

inline void addOffOn(HOBJ hProp)
{
    treecalls::addTranslation(hProp, "Off", 0);
    treecalls::addTranslation(hProp, "On", 1);
}

// The value of pEnum's entry name; -1 when the camera lacks the entry or the feature.
inline int64_t entryValueOr(const GenApi::CEnumerationPtr& pEnum, const std::string& name)
{
    if (!pEnum)
        return -1;
    GenApi::IEnumEntry* pEntry = pEnum->GetEntryByName(name.c_str());
    return pEntry != nullptr ? pEntry->GetValue() : -1;
}

// A list with no entries at index of hParent's list, with its handle checked; the new entry's handle.
inline HOBJ createIOList(HOBJ hParent, const char* pName, uint32_t index)
{
    // createList deletes the new list again when its registration fails, and throws.
    const HOBJ hList = CComponentAccessor(hParent).createList(pName, 0, kListFlags, index);
    if (treecalls::listOf(hList) == INVALID_ID) {
        CComponentAccessor(hList).deleteList();
        throw EInvalidListID();
    }
    return hList;
}

} // namespace zv::pelkanio
