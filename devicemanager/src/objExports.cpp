// The OBJ_ functions: generic access to any component of the property tree by handle, with an application's rights.
// They return the property tree's codes unchanged; their own argument checks give -2029 with a last error text.
#include "base/CCompAccessLockScope.h"
#include "base/textHelpers.h"
#include "dmrFrame.h"
#include "kelvane/kelvane.h"
#include "quandor/quandor.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

// Applications pass user rights.
constexpr int kUserAccess = 0;
constexpr int kInvalidInput = KELVANE_INVALID_INPUT_PARAMETER;
constexpr int kBufferTooSmall = KELVANE_INPUT_BUFFER_TOO_SMALL;
constexpr const char* kBufferTooSmallText = "Input buffer too small";
constexpr const char* kBufSizeZeroText = "'bufSize' must not be 0";
constexpr const char* kValCountZeroText = "'valCount' must not be 0";
constexpr int kValueModeNormal = 1;
constexpr int kValueModeBinary = 2;
// OBJ_GetHandleEx: both bits take the name as a path.
constexpr int32_t kPathSearchBits = 0x4 | 0x8;
// Counted by OBJ_GetSFormatted and OBJ_GetSArrayFormatted as well.
constexpr const char* kGetSFormattedEx = "OBJ_GetSFormattedEx";
constexpr const char* kGetSArrayFormattedEx = "OBJ_GetSArrayFormattedEx";

// Value types of the value buffer.
constexpr int32_t kValInt = 1;
constexpr int32_t kValDouble = 2;
constexpr int32_t kValPointer = 3;
constexpr int32_t kValString = 4;
constexpr int32_t kValInt64 = 5;

HOBJ toHandle(int32_t hObj)
{
    return static_cast<HOBJ>(hObj);
}

int invalidInput(const std::string& text)
{
    kelvaneSetLastError(kInvalidInput, text.c_str());
    return kInvalidInput;
}

int nullPointer(const char* name)
{
    return invalidInput(std::string("Invalid value for '") + name + "'(NULL)");
}

int bufferTooSmall()
{
    kelvaneSetLastError(kBufferTooSmall, kBufferTooSmallText);
    return kBufferTooSmall;
}

// Counts the call and runs body; an allocation failure or any other exception becomes the property tree's code for
// it, so that nothing leaves the C interface.
template <typename TBody> int objFrame(const char* exportName, TBody&& body) noexcept
{
    try {
        zv::registerExportCall(exportName);
        return body();
    } catch (const std::bad_alloc&) {
        kelvaneSetLastError(KELVANE_OUT_OF_MEMORY, "Out of memory");
        return KELVANE_OUT_OF_MEMORY;
    } catch (...) {
        kelvaneSetLastError(KELVANE_UNEXPECTED_FAILURE, "Unexpected exception");
        return KELVANE_UNEXPECTED_FAILURE;
    }
}

ParamRecord uintRecord(TParamRecordType type, uint32_t value)
{
    ParamRecord record{};
    record.type = type;
    record.value.uintRep = value;
    return record;
}

ParamRecord textRecord(const char* pText)
{
    ParamRecord record{};
    record.type = prtString;
    record.value.pcRep = const_cast<char*>(pText);
    return record;
}

// One query of parameter id with the given input records; the out record stays zeroed when it fails.
int queryParam(int32_t hObj, TComponentParamID id, ParamRecord& out, const ParamRecord* pIn = nullptr,
               size_t inCount = 0)
{
    out = ParamRecord{};
    return zvCompGetParam(toHandle(hObj), id, pIn, inCount, &out, 1, kUserAccess);
}

// An attribute getter: *pOut receives the record's 32 bits whatever the query returned.
template <typename T>
int getAttribute(const char* exportName, int32_t hObj, TComponentParamID id, T* pOut, const char* outName,
                 const ParamRecord* pIn = nullptr, size_t inCount = 0)
{
    return objFrame(exportName, [&]() -> int {
        if (pOut == nullptr)
            return nullPointer(outName);
        ParamRecord out{};
        const int result = queryParam(hObj, id, out, pIn, inCount);
        *pOut = static_cast<T>(out.value.uintRep);
        return result;
    });
}

// A text the tree owns, read under the component-access lock: a failure returns its code, no text gives 0 and
// leaves the buffer alone, a text that does not fit arrives truncated with -2031.
int getTextAttribute(const char* exportName, int32_t hObj, TComponentParamID id, char* pBuf, size_t bufSize)
{
    return objFrame(exportName, [&]() -> int {
        const zv::CCompAccessLockScope lock;
        ParamRecord out{};
        const int queried = queryParam(hObj, id, out);
        if (queried != 0)
            return queried;
        const char* pText = out.value.pcRep;
        if (pText == nullptr)
            return 0;
        const size_t length = std::strlen(pText);
        const int result = length >= bufSize ? bufferTooSmall() : 0;
        if (pBuf == nullptr)
            return nullPointer("pBuf");
        // Byte bufSize - 1 is the terminator; with bufSize 0 it would lie before the caller's buffer.
        if (bufSize == 0)
            return invalidInput(kBufSizeZeroText);
        const size_t copied = std::min(length, bufSize - 1);
        std::memcpy(pBuf, pText, copied);
        std::memset(pBuf + copied, 0, bufSize - copied);
        return result;
    });
}

// A text formatted by the tree into the caller's buffer, with extra as a second input record when given.
int getFormattedText(const char* exportName, int32_t hObj, TComponentParamID id, char* pBuf, int32_t bufSize,
                     const ParamRecord* pExtra = nullptr)
{
    return objFrame(exportName, [&]() -> int {
        ParamRecord in[2] = {uintRecord(prtUInt, static_cast<uint32_t>(bufSize)), ParamRecord{}};
        if (pExtra != nullptr)
            in[1] = *pExtra;
        ParamRecord out = textRecord(pBuf);
        return zvCompGetParam(toHandle(hObj), id, in, pExtra != nullptr ? 2 : 1, &out, 1, kUserAccess);
    });
}

// Copies text into a slot of size bytes when it fits; otherwise sets -2031 and returns it.
int copyFittingText(const char* pText, char* pSlot, size_t size)
{
    const size_t length = std::strlen(pText);
    if (length >= size)
        return bufferTooSmall();
    std::memcpy(pSlot, pText, length + 1);
    return 0;
}

template <typename T> T slotValue(const ZvValSlot& slot);
template <> int32_t slotValue<int32_t>(const ZvValSlot& slot)
{
    return slot.intVal;
}
template <> int64_t slotValue<int64_t>(const ZvValSlot& slot)
{
    return slot.int64Val;
}
template <> double slotValue<double>(const ZvValSlot& slot)
{
    return slot.doubleVal;
}
template <> void* slotValue<void*>(const ZvValSlot& slot)
{
    return slot.ptrVal;
}

template <typename T> ZvValSlot toSlot(T value);
template <> ZvValSlot toSlot<int32_t>(int32_t value)
{
    ZvValSlot slot{};
    slot.intVal = value;
    return slot;
}
template <> ZvValSlot toSlot<int64_t>(int64_t value)
{
    ZvValSlot slot{};
    slot.int64Val = value;
    return slot;
}
template <> ZvValSlot toSlot<double>(double value)
{
    ZvValSlot slot{};
    slot.doubleVal = value;
    return slot;
}
template <> ZvValSlot toSlot<void*>(void* value)
{
    ZvValSlot slot{};
    slot.ptrVal = value;
    return slot;
}

template <typename T> T recordValue(const ParamRecord& record);
template <> int32_t recordValue<int32_t>(const ParamRecord& record)
{
    return record.value.intRep;
}
template <> int64_t recordValue<int64_t>(const ParamRecord& record)
{
    return record.value.int64Rep;
}
template <> double recordValue<double>(const ParamRecord& record)
{
    return record.value.doubleRep;
}

// Dictionary entry index: its text into pTranslation when that fits, its value through pValue.
template <typename T>
int getDictEntry(const char* exportName, int32_t hObj, char* pTranslation, size_t bufSize, T* pValue, int32_t index)
{
    return objFrame(exportName, [&]() -> int {
        if (pTranslation != nullptr && bufSize == 0)
            return invalidInput(kBufSizeZeroText);
        const zv::CCompAccessLockScope lock;
        ParamRecord in{};
        in.type = prtInt;
        in.value.intRep = index;
        ParamRecord out[2]{};
        const int queried = zvCompGetParam(toHandle(hObj), pidDictEntry, &in, 1, out, 2, kUserAccess);
        if (queried != 0)
            return queried;
        const char* pText = out[0].value.pcRep != nullptr ? out[0].value.pcRep : "";
        const int result = pTranslation != nullptr ? copyFittingText(pText, pTranslation, bufSize) : bufferTooSmall();
        if (pValue != nullptr)
            *pValue = recordValue<T>(out[1]);
        return result;
    });
}

// The first valCount dictionary entries: texts into the non-null slots of pTranslations, values into pValues.
template <typename T>
int getDictEntries(const char* exportName, int32_t hObj, int32_t valueType, char** pTranslations,
                   size_t translationStringSize, T* pValues, size_t valCount)
{
    return objFrame(exportName, [&]() -> int {
        if (pTranslations != nullptr && translationStringSize == 0)
            return invalidInput("'translationStringSize' must not be 0");
        const zv::CCompAccessLockScope lock;
        // The tree fills the whole dictionary; the caller gets its first valCount entries.
        ParamRecord size{};
        const int sized = queryParam(hObj, pidDictSize, size);
        if (sized != 0)
            return sized;
        const size_t dictSize = size.value.uintRep;
        std::vector<ZvValSlot> names(dictSize);
        std::vector<ZvValSlot> values(dictSize);
        ZvValBufferView nameView{kValString, dictSize, names.data()};
        ZvValBufferView valueView{valueType, dictSize, values.data()};
        const int read = zvPropGetTranslationTable(toHandle(hObj), &nameView, &valueView, kUserAccess);
        if (read != 0 || valCount == 0)
            return read;
        const size_t count = std::min(valCount, dictSize);
        int result = 0;
        for (size_t i = 0; i < count; ++i) {
            if (pTranslations != nullptr && pTranslations[i] != nullptr) {
                const char* pText = names[i].textVal != nullptr ? names[i].textVal : "";
                if (copyFittingText(pText, pTranslations[i], translationStringSize) != 0)
                    result = kBufferTooSmall;
            }
            if (pValues != nullptr)
                pValues[i] = slotValue<T>(values[i]);
        }
        return pTranslations != nullptr ? result : 0;
    });
}

template <typename T> int setValue(const char* exportName, int32_t hObj, int32_t valueType, T value, int32_t index)
{
    return objFrame(exportName, [&]() -> int {
        ZvValSlot slot = toSlot<T>(value);
        const ZvValBufferView view{valueType, 1, &slot};
        return zvPropSetVal(toHandle(hObj), &view, index, kValueModeNormal, nullptr, 0, kUserAccess);
    });
}

template <typename T> int getValue(const char* exportName, int32_t hObj, int32_t valueType, T* pVal, int32_t index)
{
    return objFrame(exportName, [&]() -> int {
        if (pVal == nullptr)
            return nullPointer("pVal");
        ZvValSlot slot{};
        ZvValBufferView view{valueType, 1, &slot};
        const int result = zvPropGetVal(toHandle(hObj), &view, index, kUserAccess);
        *pVal = slotValue<T>(slot);
        return result;
    });
}

template <typename T>
int setArray(const char* exportName, int32_t hObj, int32_t valueType, const T* pVal, size_t valCount, int32_t index)
{
    return objFrame(exportName, [&]() -> int {
        if (pVal == nullptr)
            return nullPointer("pVal");
        if (valCount == 0)
            return invalidInput(kValCountZeroText);
        std::vector<ZvValSlot> slots(valCount);
        for (size_t i = 0; i < valCount; ++i)
            slots[i] = toSlot<T>(pVal[i]);
        const ZvValBufferView view{valueType, valCount, slots.data()};
        return zvPropSetVal(toHandle(hObj), &view, index, kValueModeNormal, nullptr, 0, kUserAccess);
    });
}

template <typename T>
int getArray(const char* exportName, int32_t hObj, int32_t valueType, T* pVal, size_t valCount, int32_t index)
{
    return objFrame(exportName, [&]() -> int {
        if (pVal == nullptr)
            return nullPointer("pVal");
        if (valCount == 0)
            return invalidInput(kValCountZeroText);
        std::vector<ZvValSlot> slots(valCount);
        ZvValBufferView view{valueType, valCount, slots.data()};
        const int result = zvPropGetVal(toHandle(hObj), &view, index, kUserAccess);
        if (result == 0)
            for (size_t i = 0; i < valCount; ++i)
                pVal[i] = slotValue<T>(slots[i]);
        return result;
    });
}

int getSelection(const char* exportName, int32_t hObj, int32_t startIndex, int32_t* phFeatures, size_t* pFeatureCount,
                 bool isSelected)
{
    return objFrame(exportName, [&]() -> int {
        // int32_t and HOBJ share size and representation.
        HOBJ* pFeatures = reinterpret_cast<HOBJ*>(phFeatures);
        return isSelected
                   ? zvCompGetSelectedFeatures(toHandle(hObj), startIndex, pFeatures, pFeatureCount, kUserAccess)
                   : zvCompGetSelectingFeatures(toHandle(hObj), startIndex, pFeatures, pFeatureCount, kUserAccess);
    });
}

// The handle found by a '/'-separated path below hList.
int resolvePath(int32_t hList, const char* pPath, HOBJ* pFound)
{
    const ParamRecord in = textRecord(pPath);
    ParamRecord out{};
    const int result = zvCompGetParam(toHandle(hList), pidListByPath, &in, 1, &out, 1, kUserAccess);
    if (result == 0)
        *pFound = out.value.hObj;
    return result;
}

int findHandle(int32_t hList, const char* pObjName, int32_t* phObj, int32_t searchMode, int32_t maxSearchDepth)
{
    if (phObj == nullptr)
        return nullPointer("phObj");
    *phObj = -1;
    if (pObjName == nullptr)
        return nullPointer("pObjName");
    HOBJ hFound = INVALID_ID;
    if ((searchMode & kPathSearchBits) == kPathSearchBits) {
        const int result = resolvePath(hList, pObjName, &hFound);
        *phObj = static_cast<int32_t>(hFound);
        return result;
    }
    const int searched =
        zvPropListFindComp(&hFound, toHandle(hList), pObjName, searchMode, maxSearchDepth, kUserAccess);
    if (searched == 0 && hFound != INVALID_ID) {
        *phObj = static_cast<int32_t>(hFound);
        return 0;
    }
    const std::string name = pObjName;
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return searched;
    HOBJ hSubList = INVALID_ID;
    const int resolved = resolvePath(hList, name.substr(0, slash).c_str(), &hSubList);
    if (resolved != 0)
        return resolved;
    HOBJ hEntry = INVALID_ID;
    const int found = zvPropListFindComp(&hEntry, hSubList, name.substr(slash + 1).c_str(), 0, -1, kUserAccess);
    if (found != 0)
        return found;
    *phObj = static_cast<int32_t>(hEntry);
    return searched;
}

int checkHandle(int32_t hObj, int32_t mode)
{
    constexpr const char* kNoComponentText = "'hObj' does not refer to a valid component";
    switch (mode) {
    case 1:
        if (zvIsPropListValid(toHandle(hObj), kUserAccess) != 0)
            return 0;
        kelvaneSetLastError(KELVANE_LIST_ID_INVALID, kNoComponentText);
        return KELVANE_LIST_ID_INVALID;
    case 2: {
        const char* pText = kNoComponentText;
        if (hObj == -1)
            pText = "'hObj' is set to 'INVALID_ID'";
        else if (zvIsPropListValid(toHandle(hObj), kUserAccess) != 0) {
            ParamRecord out{};
            const int result = queryParam(hObj, pidExists, out);
            if (result != 0)
                return result;
            if (out.value.uintRep != 0)
                return 0;
        }
        kelvaneSetLastError(KELVANE_COMPONENT_ID_INVALID, pText);
        return KELVANE_COMPONENT_ID_INVALID;
    }
    default:
        return invalidInput(zv::sprintf("Unsupported mode parameter for '%s': %d", "OBJ_CheckHandle", mode));
    }
}

// The parameter of a string query; false for query 3 (a value) and for unknown queries.
bool stringQueryParam(TOBJ_StringQuery query, TComponentParamID* pID)
{
    switch (query) {
    case sqObjName:
        *pID = pidName;
        return true;
    case sqObjDocString:
        *pID = pidDocString;
        return true;
    case sqListContentDescriptor:
        *pID = pidContentDescriptor;
        return true;
    case sqPropFormatString:
        *pID = pidFormatString;
        return true;
    case sqMethParamString:
        *pID = pidParamList;
        return true;
    case sqObjDisplayName:
        *pID = pidDisplayName;
        return true;
    default:
        return false;
    }
}

int getStringCopy(int32_t hObj, TOBJ_StringQuery stringQuery, char** ppResult, TOBJ_StringAllocator allocator,
                  int32_t index)
{
    if (ppResult == nullptr)
        return nullPointer("ppResult");
    const zv::CCompAccessLockScope lock;
    *ppResult = nullptr;
    const char* pText = nullptr;
    TComponentParamID id = pidName;
    if (stringQuery == sqPropVal) {
        ZvValSlot slot{};
        ZvValBufferView view{kValString, 1, &slot};
        const int result = zvPropGetVal(toHandle(hObj), &view, index, kUserAccess);
        if (result != 0)
            return result;
        pText = slot.textVal;
    } else if (stringQueryParam(stringQuery, &id)) {
        ParamRecord out{};
        const int result = queryParam(hObj, id, out);
        if (result != 0)
            return result;
        pText = out.value.pcRep;
    } else {
        return invalidInput(zv::sprintf("Unsupported value(%d) for calling '%s'", static_cast<int>(stringQuery),
                                        "OBJ_GetSWithInplaceConstruction"));
    }
    if (pText == nullptr)
        return 0;
    const size_t size = std::strlen(pText) + 1;
    if (allocator != nullptr) {
        *ppResult = allocator(pText, size);
        return 0;
    }
    char* pCopy = static_cast<char*>(std::malloc(size));
    if (pCopy == nullptr)
        throw std::bad_alloc();
    std::memcpy(pCopy, pText, size);
    *ppResult = pCopy;
    return 0;
}

} // namespace

// ---- Attributes ----

extern "C" QUANDOR_API int OBJ_GetFirstSibling(int32_t hObj, int32_t* phFirstSibling)
{
    return getAttribute(__func__, hObj, pidFirstSibling, phFirstSibling, "phFirstSibling");
}

extern "C" QUANDOR_API int OBJ_GetNextSibling(int32_t hObj, int32_t* phNextSibling)
{
    return getAttribute(__func__, hObj, pidNextSibling, phNextSibling, "phNextSibling");
}

extern "C" QUANDOR_API int OBJ_GetLastSibling(int32_t hObj, int32_t* phLastSibling)
{
    return getAttribute(__func__, hObj, pidLastSibling, phLastSibling, "phLastSibling");
}

extern "C" QUANDOR_API int OBJ_GetFirstChild(int32_t hObj, int32_t* phFirstChild)
{
    return objFrame(__func__, [&]() -> int {
        if (phFirstChild == nullptr)
            return nullPointer("phFirstChild");
        ParamRecord list{};
        const int listed = queryParam(hObj, pidListHandle, list);
        if (listed != 0)
            return listed;
        ParamRecord first{};
        const int result = queryParam(static_cast<int32_t>(list.value.hObj), pidFirstSibling, first);
        *phFirstChild = static_cast<int32_t>(first.value.hObj);
        return result;
    });
}

extern "C" QUANDOR_API int OBJ_GetParent(int32_t hObj, int32_t* phParent)
{
    return getAttribute(__func__, hObj, pidParentList, phParent, "phParent");
}

extern "C" QUANDOR_API int OBJ_GetDictSize(int32_t hObj, int32_t* pDictSize)
{
    return getAttribute(__func__, hObj, pidDictSize, pDictSize, "pDictSize");
}

extern "C" QUANDOR_API int OBJ_GetFlags(int32_t hObj, int32_t* pFlags)
{
    return getAttribute(__func__, hObj, pidFlags, pFlags, "pFlags");
}

extern "C" QUANDOR_API int OBJ_GetElementCount(int32_t hObj, int32_t* pElementCount)
{
    return getAttribute(__func__, hObj, pidElementCount, pElementCount, "pElementCount");
}

extern "C" QUANDOR_API int OBJ_GetType(int32_t hObj, int32_t* pType)
{
    return getAttribute(__func__, hObj, pidType, pType, "pType");
}

extern "C" QUANDOR_API int OBJ_GetVisibility(int32_t hObj, int32_t* pVisibility)
{
    return getAttribute(__func__, hObj, pidVisibility, pVisibility, "pVisibility");
}

extern "C" QUANDOR_API int OBJ_GetRepresentation(int32_t hObj, int32_t* pRepresentation)
{
    return getAttribute(__func__, hObj, pidRepresentation, pRepresentation, "pRepresentation");
}

extern "C" QUANDOR_API int OBJ_IsDefault(int32_t hObj, int32_t* pResult)
{
    return getAttribute(__func__, hObj, pidIsDefault, pResult, "pResult");
}

extern "C" QUANDOR_API int OBJ_IsConstantDefined(int32_t hObj, int32_t constant, int32_t* pResult)
{
    ParamRecord in{};
    in.type = prtInt;
    in.value.intRep = constant;
    return getAttribute(__func__, hObj, pidLimitDefined, pResult, "pResult", &in, 1);
}

extern "C" QUANDOR_API int OBJ_GetChangedCounter(int32_t hObj, uint32_t* pChangedCounter)
{
    return getAttribute(__func__, hObj, pidChangeCounter, pChangedCounter, "pChangedCounter");
}

extern "C" QUANDOR_API int OBJ_GetChangedCounterAttr(int32_t hObj, uint32_t* pChangedCounter)
{
    return getAttribute(__func__, hObj, pidAttrChangeCounter, pChangedCounter, "pChangedCounter");
}

extern "C" QUANDOR_API int OBJ_GetMaxValCount(int32_t hObj, uint32_t* pValCount)
{
    return getAttribute(__func__, hObj, pidMaxValueCount, pValCount, "pValCount");
}

extern "C" QUANDOR_API int OBJ_GetValCount(int32_t hObj, uint32_t* pValCount)
{
    return getAttribute(__func__, hObj, pidValueCount, pValCount, "pValCount");
}

extern "C" QUANDOR_API int OBJ_GetBinaryBufferSize(int32_t hObj, uint32_t* pBufSize, int32_t index)
{
    ParamRecord in{};
    in.type = prtInt;
    in.value.intRep = index;
    return getAttribute(__func__, hObj, pidBinaryDataSize, pBufSize, "pBufSize", &in, 1);
}

extern "C" QUANDOR_API int OBJ_GetBinaryBufferMaxSize(int32_t hObj, uint32_t* pBufSize)
{
    return getAttribute(__func__, hObj, pidMaxBinaryDataSize, pBufSize, "pBufSize");
}

// ---- Texts ----

extern "C" QUANDOR_API int OBJ_GetName(int32_t hObj, char* pBuf, size_t bufSize)
{
    return getTextAttribute(__func__, hObj, pidName, pBuf, bufSize);
}

extern "C" QUANDOR_API int OBJ_GetDisplayName(int32_t hObj, char* pBuf, size_t bufSize)
{
    return getTextAttribute(__func__, hObj, pidDisplayName, pBuf, bufSize);
}

extern "C" QUANDOR_API int OBJ_GetDocString(int32_t hObj, char* pBuf, size_t bufSize)
{
    return getTextAttribute(__func__, hObj, pidDocString, pBuf, bufSize);
}

extern "C" QUANDOR_API int OBJ_GetContentDesc(int32_t hObj, char* pBuf, size_t bufSize)
{
    return getTextAttribute(__func__, hObj, pidContentDescriptor, pBuf, bufSize);
}

extern "C" QUANDOR_API int OBJ_GetFormatString(int32_t hObj, char* pBuf, size_t bufSize)
{
    return getTextAttribute(__func__, hObj, pidFormatString, pBuf, bufSize);
}

extern "C" QUANDOR_API int OBJ_GetSParamList(int32_t hObj, char* pBuf, size_t bufSize)
{
    return objFrame(__func__, [&]() -> int {
        if (pBuf == nullptr)
            return nullPointer("pBuf");
        if (bufSize == 0)
            return invalidInput(kBufSizeZeroText);
        const zv::CCompAccessLockScope lock;
        ParamRecord out{};
        const int result = queryParam(hObj, pidParamList, out);
        if (result == 0 && out.value.pcRep != nullptr) {
            const size_t copied = std::min(std::strlen(out.value.pcRep), bufSize - 1);
            std::memcpy(pBuf, out.value.pcRep, copied);
            pBuf[copied] = '\0';
        }
        return result;
    });
}

extern "C" QUANDOR_API int OBJ_GetTypeS(int32_t hObj, char* pBuf, int32_t bufSize)
{
    return getFormattedText(__func__, hObj, pidTypeText, pBuf, bufSize);
}

extern "C" QUANDOR_API int OBJ_GetVisibilityS(int32_t hObj, char* pBuf, int32_t bufSize)
{
    return getFormattedText(__func__, hObj, pidVisibilityText, pBuf, bufSize);
}

extern "C" QUANDOR_API int OBJ_GetRepresentationS(int32_t hObj, char* pBuf, int32_t bufSize)
{
    return getFormattedText(__func__, hObj, pidRepresentationText, pBuf, bufSize);
}

extern "C" QUANDOR_API int OBJ_GetFlagsS(int32_t hObj, const char* pSeparator, char* pBuf, int32_t bufSize)
{
    const ParamRecord separator = textRecord(pSeparator);
    return getFormattedText(__func__, hObj, pidFlagsText, pBuf, bufSize, &separator);
}

extern "C" QUANDOR_API int OBJ_VisibilityToString(int32_t visibility, char* pBuf, int32_t bufSize)
{
    const ParamRecord value = uintRecord(prtVisibility, static_cast<uint32_t>(visibility));
    return getFormattedText(__func__, -1, pidVisibilityValueText, pBuf, bufSize, &value);
}

extern "C" QUANDOR_API int OBJ_RepresentationToString(int32_t representation, char* pBuf, int32_t bufSize)
{
    const ParamRecord value = uintRecord(prtRepresentation, static_cast<uint32_t>(representation));
    return getFormattedText(__func__, -1, pidRepresentationValueText, pBuf, bufSize, &value);
}

// ---- Translation dictionaries ----

extern "C" QUANDOR_API int OBJ_GetIDictEntry(int32_t hObj, char* pTranslation, size_t bufSize, int32_t* pValue,
                                             int32_t index)
{
    return getDictEntry(__func__, hObj, pTranslation, bufSize, pValue, index);
}

extern "C" QUANDOR_API int OBJ_GetFDictEntry(int32_t hObj, char* pTranslation, size_t bufSize, double* pValue,
                                             int32_t index)
{
    return getDictEntry(__func__, hObj, pTranslation, bufSize, pValue, index);
}

extern "C" QUANDOR_API int OBJ_GetI64DictEntry(int32_t hObj, char* pTranslation, size_t bufSize, int64_t* pValue,
                                               int32_t index)
{
    return getDictEntry(__func__, hObj, pTranslation, bufSize, pValue, index);
}

extern "C" QUANDOR_API int OBJ_GetIDictEntries(int32_t hObj, char** pTranslations, size_t translationStringSize,
                                               int32_t* pValues, size_t valCount)
{
    return getDictEntries(__func__, hObj, kValInt, pTranslations, translationStringSize, pValues, valCount);
}

extern "C" QUANDOR_API int OBJ_GetFDictEntries(int32_t hObj, char** pTranslations, size_t translationStringSize,
                                               double* pValues, size_t valCount)
{
    return getDictEntries(__func__, hObj, kValDouble, pTranslations, translationStringSize, pValues, valCount);
}

extern "C" QUANDOR_API int OBJ_GetI64DictEntries(int32_t hObj, char** pTranslations, size_t translationStringSize,
                                                 int64_t* pValues, size_t valCount)
{
    return getDictEntries(__func__, hObj, kValInt64, pTranslations, translationStringSize, pValues, valCount);
}

// ---- Values ----

extern "C" QUANDOR_API int OBJ_SetI(int32_t hObj, int32_t value, int32_t index)
{
    return setValue(__func__, hObj, kValInt, value, index);
}

extern "C" QUANDOR_API int OBJ_SetI64(int32_t hObj, int64_t value, int32_t index)
{
    return setValue(__func__, hObj, kValInt64, value, index);
}

extern "C" QUANDOR_API int OBJ_SetF(int32_t hObj, double value, int32_t index)
{
    return setValue(__func__, hObj, kValDouble, value, index);
}

extern "C" QUANDOR_API int OBJ_SetP(int32_t hObj, void* value, int32_t index)
{
    return setValue(__func__, hObj, kValPointer, value, index);
}

extern "C" QUANDOR_API int OBJ_SetS(int32_t hObj, const char* pVal, int32_t index)
{
    return objFrame(__func__, [&]() -> int {
        if (pVal == nullptr)
            return nullPointer("pVal");
        ZvValSlot slot{};
        slot.textVal = pVal;
        const ZvValBufferView view{kValString, 1, &slot};
        return zvPropSetVal(toHandle(hObj), &view, index, kValueModeNormal, nullptr, 0, kUserAccess);
    });
}

extern "C" QUANDOR_API int OBJ_SetIArray(int32_t hObj, const int32_t* pVal, size_t valCount, int32_t index)
{
    return setArray(__func__, hObj, kValInt, pVal, valCount, index);
}

extern "C" QUANDOR_API int OBJ_SetI64Array(int32_t hObj, const int64_t* pVal, size_t valCount, int32_t index)
{
    return setArray(__func__, hObj, kValInt64, pVal, valCount, index);
}

extern "C" QUANDOR_API int OBJ_SetFArray(int32_t hObj, const double* pVal, size_t valCount, int32_t index)
{
    return setArray(__func__, hObj, kValDouble, pVal, valCount, index);
}

extern "C" QUANDOR_API int OBJ_GetI(int32_t hObj, int32_t* pVal, int32_t index)
{
    return getValue(__func__, hObj, kValInt, pVal, index);
}

extern "C" QUANDOR_API int OBJ_GetI64(int32_t hObj, int64_t* pVal, int32_t index)
{
    return getValue(__func__, hObj, kValInt64, pVal, index);
}

extern "C" QUANDOR_API int OBJ_GetF(int32_t hObj, double* pVal, int32_t index)
{
    return getValue(__func__, hObj, kValDouble, pVal, index);
}

extern "C" QUANDOR_API int OBJ_GetP(int32_t hObj, void** pVal, int32_t index)
{
    return getValue(__func__, hObj, kValPointer, pVal, index);
}

extern "C" QUANDOR_API int OBJ_GetIArray(int32_t hObj, int32_t* pVal, size_t valCount, int32_t index)
{
    return getArray(__func__, hObj, kValInt, pVal, valCount, index);
}

extern "C" QUANDOR_API int OBJ_GetI64Array(int32_t hObj, int64_t* pVal, size_t valCount, int32_t index)
{
    return getArray(__func__, hObj, kValInt64, pVal, valCount, index);
}

extern "C" QUANDOR_API int OBJ_GetFArray(int32_t hObj, double* pVal, size_t valCount, int32_t index)
{
    return getArray(__func__, hObj, kValDouble, pVal, valCount, index);
}

extern "C" QUANDOR_API int OBJ_GetS(int32_t hObj, char* pVal, size_t bufSize, int32_t index)
{
    return objFrame(__func__, [&]() -> int {
        if (pVal == nullptr)
            return nullPointer("pVal");
        if (bufSize == 0)
            return invalidInput(kBufSizeZeroText);
        const zv::CCompAccessLockScope lock;
        ZvValSlot slot{};
        ZvValBufferView view{kValString, 1, &slot};
        const int result = zvPropGetVal(toHandle(hObj), &view, index, kUserAccess);
        if (result == 0 && slot.textVal != nullptr) {
            const size_t copied = std::min(std::strlen(slot.textVal), bufSize - 1);
            std::memcpy(pVal, slot.textVal, copied);
            pVal[copied] = '\0';
        }
        return result;
    });
}

extern "C" QUANDOR_API int OBJ_SetBinary(int32_t hObj, const void* pBuf, int32_t bufSize, int32_t index)
{
    return objFrame(__func__, [&]() -> int {
        // A negative size would be read as a huge block.
        if (bufSize < 0)
            return invalidInput(zv::sprintf("'bufSize' must not be negative(%d)", bufSize));
        if (pBuf == nullptr && bufSize > 0)
            return nullPointer("pBuf");
        ZvValSlot slot{};
        slot.textVal = static_cast<const char*>(pBuf);
        const ZvValBufferView view{kValString, 1, &slot};
        const ParamRecord size = uintRecord(prtUInt, static_cast<uint32_t>(bufSize));
        return zvPropSetVal(toHandle(hObj), &view, index, kValueModeBinary, &size, 1, kUserAccess);
    });
}

extern "C" QUANDOR_API int OBJ_GetBinary(int32_t hObj, void* pBuf, unsigned int bufSize, int32_t index)
{
    return objFrame(
        __func__, [&]() -> int { return zvPropGetValAsBinaryData(toHandle(hObj), pBuf, bufSize, index, kUserAccess); });
}

extern "C" QUANDOR_API int OBJ_GetBinaryEx(int32_t hObj, void* pBuf, unsigned int* pBufSize, int32_t index)
{
    return objFrame(__func__, [&]() -> int {
        return zvPropGetValAsBinaryDataEx(toHandle(hObj), pBuf, pBufSize, index, kUserAccess);
    });
}

extern "C" QUANDOR_API int OBJ_GetSFormattedEx(int32_t hObj, char* pBuf, size_t* pBufSize, const char* pFormat,
                                               int32_t index)
{
    return objFrame(kGetSFormattedEx, [&]() -> int {
        return zvPropGetValAsStringEx(toHandle(hObj), pFormat, pBuf, pBufSize, index, kUserAccess);
    });
}

extern "C" QUANDOR_API int OBJ_GetSFormatted(int32_t hObj, char* pBuf, size_t bufSize, const char* pFormat,
                                             int32_t index)
{
    return objFrame(__func__, [&]() -> int {
        size_t size = bufSize;
        return OBJ_GetSFormattedEx(hObj, pBuf, &size, pFormat, index);
    });
}

extern "C" QUANDOR_API int OBJ_GetSArrayFormattedEx(int32_t hObj, char* pBuf, size_t* pBufSize, const char* pFormat,
                                                    const char* pDelimiter, int32_t startIndex, int32_t endIndex,
                                                    int32_t mode)
{
    return objFrame(kGetSArrayFormattedEx, [&]() -> int {
        return zvPropGetValArrayAsStringEx(toHandle(hObj), pFormat, pDelimiter, pBuf, pBufSize, startIndex, endIndex,
                                           mode, kUserAccess);
    });
}

extern "C" QUANDOR_API int OBJ_GetSArrayFormatted(int32_t hObj, char* pBuf, size_t bufSize, const char* pFormat,
                                                  const char* pDelimiter, int32_t startIndex, int32_t endIndex,
                                                  int32_t mode)
{
    return objFrame(__func__, [&]() -> int {
        size_t size = bufSize;
        return OBJ_GetSArrayFormattedEx(hObj, pBuf, &size, pFormat, pDelimiter, startIndex, endIndex, mode);
    });
}

extern "C" QUANDOR_API int OBJ_RemoveVal(int32_t hObj, int32_t index)
{
    return objFrame(__func__, [&]() -> int { return zvPropRemoveVal(toHandle(hObj), index, kUserAccess); });
}

extern "C" QUANDOR_API int OBJ_SetValCount(int32_t hObj, uint32_t valCount)
{
    return objFrame(__func__, [&]() -> int {
        const ParamRecord count = uintRecord(prtUInt, valCount);
        return zvCompSetParam(toHandle(hObj), pidValueCount, &count, 1, kUserAccess);
    });
}

extern "C" QUANDOR_API int OBJ_RestoreDefault(int32_t hObj)
{
    return objFrame(__func__, [&]() -> int { return zvCompRestoreDefault(toHandle(hObj), kUserAccess); });
}

// ---- Lookup, validity, features ----

extern "C" QUANDOR_API int OBJ_GetHandleEx(int32_t hList, const char* pObjName, int32_t* phObj, int32_t searchMode,
                                           int32_t maxSearchDepth)
{
    return objFrame(__func__, [&]() -> int { return findHandle(hList, pObjName, phObj, searchMode, maxSearchDepth); });
}

extern "C" QUANDOR_API int OBJ_CheckHandle(int32_t hObj, int32_t mode)
{
    return objFrame(__func__, [&]() -> int { return checkHandle(hObj, mode); });
}

extern "C" QUANDOR_API int OBJ_GetSelectedFeatures(int32_t hObj, int32_t startIndex, int32_t* phFeatures,
                                                   size_t* pFeatureCount)
{
    return getSelection(__func__, hObj, startIndex, phFeatures, pFeatureCount, true);
}

extern "C" QUANDOR_API int OBJ_GetSelectingFeatures(int32_t hObj, int32_t startIndex, int32_t* phFeatures,
                                                    size_t* pFeatureCount)
{
    return getSelection(__func__, hObj, startIndex, phFeatures, pFeatureCount, false);
}

// ---- Callbacks and methods ----

extern "C" QUANDOR_API int OBJ_CreateCallback(int32_t type, TOBJ_ChangedCallback callbackFunction, void* pUserData,
                                              uint64_t* phCallback)
{
    return objFrame(__func__, [&]() -> int {
        if (type != ctChanged) {
            const char* pText = "Only 'ctChanged' callbacks can be registered by the user at the moment";
            zv::quandorLog().writeError("%s(%d): %s.\n", "OBJ_CreateCallback", __LINE__, pText);
            return invalidInput(pText);
        }
        if (phCallback == nullptr)
            return nullPointer("phCallback");
        ParamRecord user{};
        user.type = prtPointer;
        user.value.ptrRep = pUserData;
        return zvCompCreateFeatureChangedCallback(callbackFunction, &user, 1, phCallback, kUserAccess);
    });
}

extern "C" QUANDOR_API int OBJ_DeleteCallback(uint64_t hCallback)
{
    return objFrame(__func__, [&]() -> int { return zvCompDeleteCallback(hCallback, kUserAccess); });
}

extern "C" QUANDOR_API int OBJ_AttachCallback(uint64_t hCallback, int32_t hObj)
{
    return objFrame(__func__, [&]() -> int { return zvCompAttachCallback(toHandle(hObj), hCallback, kUserAccess); });
}

extern "C" QUANDOR_API int OBJ_DetachCallback(uint64_t hCallback, int32_t hObj)
{
    return objFrame(__func__, [&]() -> int { return zvCompDetachCallback(toHandle(hObj), hCallback, kUserAccess); });
}

extern "C" QUANDOR_API int OBJ_Execute(int32_t hMeth, const char* pParams, const char* pDelimiters, int32_t* pResult)
{
    return objFrame(__func__, [&]() -> int {
        int64_t methodResult = 0;
        const int result = zvMethCallS(toHandle(hMeth), pParams, pDelimiters, &methodResult, kUserAccess);
        if (pResult != nullptr)
            *pResult = static_cast<int32_t>(methodResult);
        return result;
    });
}

// ---- Texts allocated for the caller ----

extern "C" QUANDOR_API int OBJ_GetSWithInplaceConstruction(int32_t hObj, TOBJ_StringQuery query, char** ppResult,
                                                           TOBJ_StringAllocator allocator, int32_t /*reserved*/,
                                                           int32_t index)
{
    return objFrame(__func__, [&]() -> int { return getStringCopy(hObj, query, ppResult, allocator, index); });
}

extern "C" QUANDOR_API int OBJ_FreeSMemory(char* pBuf)
{
    return objFrame(__func__, [&]() -> int {
        std::free(pBuf);
        return 0;
    });
}
