#pragma once

#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvaneObjects.h"

#include <genapi/GenApi.h>

#include <algorithm>
#include <cstdint>
#include <limits>

// Helpers of the Pelkan driver's function objects for its property lists and the device's features.
namespace zv {

// The value of the int32 property hProp, fallback when there is no such property.
inline int32_t readOr(HOBJ hProp, int32_t fallback)
{
    return hProp != INVALID_ID ? treecalls::readInt32(hProp) : fallback;
}

// True when hProp would take value.
inline bool acceptsInt32(HOBJ hProp, int32_t value)
{
    ZvValSlot slot{};
    slot.intVal = value;
    const ZvValBufferView view{treecalls::kTypeInt32, 1, &slot};
    return zvPropValidateVal(hProp, &view, 0, 1, nullptr, 0, treecalls::kCallerFlag) == 0;
}

// The entry at index of the list hInList lies in, INVALID_ID when none is there.
inline HOBJ sibling(HOBJ hInList, uint32_t index)
{
    const HOBJ hEntry = treecalls::entryOf(hInList, index);
    return treecalls::hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

// The entry at index of hList's list, INVALID_ID when hList is no component or the entry is missing.
inline HOBJ listEntryAt(HOBJ hList, uint32_t index)
{
    return treecalls::hasComponentAt(hList) ? sibling(treecalls::firstEntryOf(hList), index) : INVALID_ID;
}

// The node of a value feature, null for any other feature.
inline GenApi::INode* nodeOf(GenApi::IBase* pFeature)
{
    auto* pValue = dynamic_cast<GenApi::IValue*>(pFeature);
    return pValue != nullptr ? pValue->GetNode() : nullptr;
}

// value saturated to the range of int32_t.
inline int32_t clampInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace zv
