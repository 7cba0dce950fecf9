#pragma once

#include "driverframework/CComponentAccessor.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <cstdint>
#include <string>
#include <vector>

// The property-tree C calls of the driver framework, each turning a failure into the exception of its code
// (throwPropertyTreeError naming the handle used, or the given context).
namespace zv::treecalls {

// The trailing argument of every C call; the tree ignores it.
constexpr int kCallerFlag = 1;
constexpr uint32_t kListIDMask = 0xFFFF0000u;
constexpr uint32_t kIndexMask = 0x0000FFFFu;
constexpr uint32_t kAppendIndex = 0xFFFF;
constexpr uint32_t kFirstFreeIndex = 0xFFFE;
// Value indexes of a property's limits.
constexpr int kLimitMaximum = -1;
constexpr int kLimitMinimum = -2;
constexpr int kLimitStepWidth = -3;

// Value types of zvPropListRegisterProp and of value buffers.
constexpr int kTypeInt32 = 1;
constexpr int kTypeDouble = 2;
constexpr int kTypePointer = 3;
constexpr int kTypeString = 4;
constexpr int kTypeInt64 = 5;

inline void check(const CComponentAccessor& context, int code)
{
    if (code != 0) {
        throwPropertyTreeError(context, code);
    }
}

inline void check(HOBJ hObj, int code)
{
    check(CComponentAccessor(hObj), code);
}

// One result record of zvCompGetParam; a failure names context.
inline ParamRecord getParam(HOBJ hObj, int32_t paramID, const CComponentAccessor& context)
{
    ParamRecord out{};
    check(context, zvCompGetParam(hObj, paramID, nullptr, 0, &out, 1, kCallerFlag));
    return out;
}

inline ParamRecord getParam(HOBJ hObj, int32_t paramID)
{
    return getParam(hObj, paramID, CComponentAccessor(hObj));
}

inline HOBJ getHandleParam(HOBJ hObj, int32_t paramID, const CComponentAccessor& context)
{
    return getParam(hObj, paramID, context).value.hObj;
}

inline HOBJ getHandleParam(HOBJ hObj, int32_t paramID)
{
    return getParam(hObj, paramID).value.hObj;
}

// The handle of an entry of the list whose ID is in the upper half of hInList.
inline HOBJ entryOf(HOBJ hInList, uint32_t index)
{
    return (hInList & kListIDMask) | (index & kIndexMask);
}

// zvGlobalLock's answer once the lock is held.
constexpr int kGlobalLockTaken = 1;

// Holds the tree's cross-process lock around an access to a stored setting. When the lock is not
// taken, EInternalError names pFunction and the lock's answer, and nothing is unlocked.
class CGlobalSettingLockScope
{
public:
    explicit CGlobalSettingLockScope(const char* pFunction)
    {
        const int result = zvGlobalLock(UINT64_MAX);
        if (result != kGlobalLockTaken) {
            throw EInternalError(
                sprintf("%s: the global lock of the property tree was not taken(result: %d)", pFunction, result));
        }
    }
    ~CGlobalSettingLockScope() { zvGlobalUnlock(); }
    CGlobalSettingLockScope(const CGlobalSettingLockScope&) = delete;
    CGlobalSettingLockScope& operator=(const CGlobalSettingLockScope&) = delete;
};

// Whether a component exists at hObj; a failing query throws.
inline bool existsAt(HOBJ hObj)
{
    if (hObj == INVALID_ID) {
        return false;
    }
    return getParam(hObj, pidExists).value.uintRep != 0;
}

// Whether a component exists at hObj; false for INVALID_ID and also when the query itself fails, which leaves the
// last error of an earlier failed call in place.
inline bool hasComponentAt(HOBJ hObj)
{
    ParamRecord out{};
    return hObj != INVALID_ID && zvCompGetParam(hObj, pidExists, nullptr, 0, &out, 1, kCallerFlag) == 0 &&
           out.value.uintRep != 0;
}

// The entry at index of the list that hInList lies in, or INVALID_ID when none is there.
inline HOBJ boundEntry(HOBJ hInList, uint32_t index)
{
    if (hInList == INVALID_ID) {
        return INVALID_ID;
    }
    const HOBJ hEntry = entryOf(hInList, index);
    return existsAt(hEntry) ? hEntry : INVALID_ID;
}

// The list a list component refers to; a handle that is a list's own handle already (index 0xFFFF) is returned.
inline HOBJ listOf(HOBJ hListComponent)
{
    if ((hListComponent & kIndexMask) == kIndexMask) {
        return hListComponent;
    }
    return getHandleParam(hListComponent, pidListHandle);
}

// The first entry of the list a list component refers to.
inline HOBJ firstEntryOf(HOBJ hListComponent)
{
    return getHandleParam(hListComponent, pidFirstChild);
}

inline bool hasFlag(HOBJ hObj, uint32_t flag)
{
    return (getParam(hObj, pidFlags).value.uintRep & flag) != 0;
}

// One flag bit per call, as the tree requires.
inline void setFlag(HOBJ hObj, uint32_t flag, bool isSet)
{
    ParamRecord in[2]{};
    in[0].type = prtInt;
    in[0].value.intRep = isSet ? 1 : 0;
    in[1].type = prtFlags;
    in[1].value.uintRep = flag;
    check(hObj, zvCompSetParam(hObj, pidFlags, in, 2, kCallerFlag));
}

inline void setUIntParam(HOBJ hObj, int32_t paramID, TParamRecordType type, uint32_t value)
{
    ParamRecord in{};
    in.type = type;
    in.value.uintRep = value;
    check(hObj, zvCompSetParam(hObj, paramID, &in, 1, kCallerFlag));
}

inline void setVisibility(HOBJ hObj, TComponentVisibility visibility)
{
    setUIntParam(hObj, pidVisibility, prtVisibility, static_cast<uint32_t>(visibility));
}

inline void setValueCount(HOBJ hObj, uint32_t count)
{
    setUIntParam(hObj, pidValueCount, prtUInt, count);
}

// A text parameter (documentation, content descriptor, display name); a failure names context.
inline void setTextParam(HOBJ hObj, int32_t paramID, const char* pText, const CComponentAccessor& context)
{
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(pText);
    check(context, zvCompSetParam(hObj, paramID, &in, 1, kCallerFlag));
}

inline void setTextParam(HOBJ hObj, int32_t paramID, const char* pText)
{
    setTextParam(hObj, paramID, pText, CComponentAccessor(hObj));
}

inline void setDocString(HOBJ hObj, const char* pText)
{
    setTextParam(hObj, pidDocString, pText);
}

// Registers a method at index of the list hList (a list's own handle) whose one user record points at pSelf; the
// entry handle.
inline ParamRecord pointerRecord(void* pObject)
{
    ParamRecord record{};
    record.type = prtPointer;
    record.value.ptrRep = pObject;
    return record;
}

inline HOBJ registerMethod(HOBJ hList, const std::string& fullName, ZvMethodFunction pFunction, void* pSelf,
                           uint32_t flags, uint32_t index)
{
    const ParamRecord self = pointerRecord(pSelf);
    HOBJ hEntry = index;
    check(hList, zvPropListRegisterMethod(hList, fullName.c_str(), pFunction, &self, 1, flags, &hEntry, kCallerFlag));
    return hEntry;
}

// Registers a property with one value at index of the list hList (a list's own handle); the entry handle. A null
// or empty format is the default format of the value type.
inline HOBJ registerProp(HOBJ hList, const char* pName, int valueType, uint32_t flags, uint32_t index,
                         const char* pFormat = nullptr)
{
    HOBJ cell = index;
    check(hList, zvPropListRegisterProp(hList, pName, valueType, 1, flags, pFormat, &cell, kCallerFlag));
    return cell;
}

inline void addTranslation(HOBJ hProp, const char* pText, int64_t value)
{
    check(hProp, zvPropRegisterTranslationEntry(hProp, pText, value, kCallerFlag));
}

inline void writeSlots(HOBJ hProp, int type, ZvValSlot* pSlots, uint64_t count, int index)
{
    const ZvValBufferView view{type, count, pSlots};
    check(hProp, zvPropSetVal(hProp, &view, index, 1, nullptr, 0, kCallerFlag));
}

inline void writeInt32(HOBJ hProp, int32_t value, int index = 0)
{
    ZvValSlot slot{};
    slot.intVal = value;
    writeSlots(hProp, kTypeInt32, &slot, 1, index);
}

inline void writeInt64(HOBJ hProp, int64_t value, int index = 0)
{
    ZvValSlot slot{};
    slot.int64Val = value;
    writeSlots(hProp, kTypeInt64, &slot, 1, index);
}

inline void writeDouble(HOBJ hProp, double value, int index = 0)
{
    ZvValSlot slot{};
    slot.doubleVal = value;
    writeSlots(hProp, kTypeDouble, &slot, 1, index);
}

inline void writePointer(HOBJ hProp, const void* pValue, int index = 0)
{
    ZvValSlot slot{};
    slot.ptrVal = const_cast<void*>(pValue);
    writeSlots(hProp, kTypePointer, &slot, 1, index);
}

inline void writeString(HOBJ hProp, const std::string& value, int index = 0)
{
    ZvValSlot slot{};
    slot.textVal = value.c_str();
    writeSlots(hProp, kTypeString, &slot, 1, index);
}

inline void writeInt64Array(HOBJ hProp, const std::vector<int64_t>& values)
{
    if (values.empty()) {
        return;
    }
    std::vector<ZvValSlot> slots(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        slots[i].int64Val = values[i];
    }
    writeSlots(hProp, kTypeInt64, slots.data(), slots.size(), 0);
}

// The values from firstIndex on, in one call; nothing for no values.
inline void writeStringArray(HOBJ hProp, const std::vector<std::string>& values, int firstIndex = 0)
{
    if (values.empty()) {
        return;
    }
    std::vector<ZvValSlot> slots(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        slots[i].textVal = values[i].c_str();
    }
    writeSlots(hProp, kTypeString, slots.data(), slots.size(), firstIndex);
}

inline ZvValSlot readSlot(HOBJ hProp, int type, int index)
{
    ZvValSlot slot{};
    ZvValBufferView view{type, 1, &slot};
    check(hProp, zvPropGetVal(hProp, &view, index, kCallerFlag));
    return slot;
}

inline int32_t readInt32(HOBJ hProp, int index = 0)
{
    return readSlot(hProp, kTypeInt32, index).intVal;
}

inline int64_t readInt64(HOBJ hProp, int index = 0)
{
    return readSlot(hProp, kTypeInt64, index).int64Val;
}

inline double readDouble(HOBJ hProp, int index = 0)
{
    return readSlot(hProp, kTypeDouble, index).doubleVal;
}

inline void* readPointer(HOBJ hProp, int index = 0)
{
    return readSlot(hProp, kTypePointer, index).ptrVal;
}

// The first caller record as an integer (a callback's changed component), 0 without one.
inline int callerInt(const ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return (pCallerRecords && callerRecordCount > 0) ? pCallerRecords[0].value.intRep : 0;
}

} // namespace zv::treecalls
