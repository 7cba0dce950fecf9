/*
 * Wraps the C property calls for C++ callers: values travel through arrays of 8-byte slots, and a
 * non-zero result code becomes an exception, except in the existence check, where it means no. The
 * array readers look up the value count when the range is left open. The visibility function walks
 * siblings and child lists.
 */
#include "base/propertyTreeValues.h"

#include "base/CCompAccessLockScope.h"
#include "base/propertyTreeErrors.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

#include <memory>

namespace zv {

namespace {

constexpr int kCallerFlag = 1;
constexpr size_t kValueTextStartSize = 8192;
constexpr int32_t kValueTypeInt32 = 1;
constexpr int32_t kValueTypeDouble = 2;

ParamRecord componentParam(HOBJ hObj, int32_t paramID)
{
    ParamRecord out{};
    const int code = zvCompGetParam(hObj, paramID, nullptr, 0, &out, 1, kCallerFlag);
    if (code != 0)
        throwPropertyTreeError(hObj, code);
    return out;
}

bool componentExists(HOBJ hObj)
{
    // A failed query counts as absent, so the sibling walk below ends instead of throwing.
    if (hObj == INVALID_ID)
        return false;
    ParamRecord out{};
    return zvCompGetParam(hObj, pidExists, nullptr, 0, &out, 1, kCallerFlag) == 0 && out.value.uintRep != 0;
}

} // namespace

std::string readPropertyText(HOBJ hProp, int valueIndex)
{
    // One inline slot: a single text read allocates only the returned copy.
    ZvValSlot slot{};
    ZvValBufferView view{prtString, 1, &slot};
    std::string result;
    int code = 0;
    {
        // The slot points into the library's own storage, so the text is copied before the lock is
        // released; a null text gives an empty string.
        CCompAccessLockScope lock;
        code = zvPropGetVal(hProp, &view, valueIndex, kCallerFlag);
        if (code == 0 && slot.textVal)
            result = slot.textVal;
    }
    if (code != 0)
        throwPropertyTreeError(hProp, code);
    return result;
}

std::string readPropertyValueAsText(HOBJ hProp, const char* pFormat, int valueIndex)
{
    size_t size = kValueTextStartSize;
    auto buffer = std::make_unique<char[]>(size);
    int code = zvPropGetValAsStringEx(hProp, pFormat, buffer.get(), &size, valueIndex, kCallerFlag);
    // A call that finds the buffer too small leaves the needed size, terminator included, in size:
    // 9000 characters fail with 9001 and the second buffer fits. It loops because no lock is held
    // and the value may grow between calls.
    while (code == KELVANE_INPUT_BUFFER_TOO_SMALL) {
        buffer = std::make_unique<char[]>(size);
        code = zvPropGetValAsStringEx(hProp, pFormat, buffer.get(), &size, valueIndex, kCallerFlag);
    }
    if (code != 0)
        throwPropertyTreeError(hProp, code);
    return std::string(buffer.get());
}

void ReadIntPropertyArray(HOBJ hProp, std::vector<int32_t>& values, int first, int last)
{
    // -1 reads to the end: with 4 values and first 2, last becomes 3 and two values are read. An
    // empty property gives -1 again and ends in the branch below.
    if (last == -1)
        last = static_cast<int>(componentParam(hProp, pidValueCount).value.uintRep) - 1;
    // Negative indexes address limit constants such as the maximum, so they must not start a
    // range.
    if (first < 0 || last < first) {
        values.clear();
        return;
    }
    const size_t count = static_cast<size_t>(last) - static_cast<size_t>(first) + 1;
    // 8-byte slots: a 32-bit value lives in the low half of each.
    std::vector<ZvValSlot> slots(count);
    ZvValBufferView view{kValueTypeInt32, count, slots.data()};
    const int code = zvPropGetVal(hProp, &view, first, kCallerFlag);
    if (code != 0)
        throwPropertyTreeError(hProp, code);
    // Resized only after the read succeeded, so a throw leaves the caller's vector as it was.
    values.resize(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = slots[i].intVal;
}

// Colour twist matrices.
void ReadDoublePropertyArray(HOBJ hProp, std::vector<double>& values, int first, int last)
{
    if (last == -1)
        last = static_cast<int>(componentParam(hProp, pidValueCount).value.uintRep) - 1;
    if (first < 0 || last < first) {
        values.clear();
        return;
    }
    const size_t count = static_cast<size_t>(last) - static_cast<size_t>(first) + 1;
    std::vector<ZvValSlot> slots(count);
    ZvValBufferView view{kValueTypeDouble, count, slots.data()};
    const int code = zvPropGetVal(hProp, &view, first, kCallerFlag);
    if (code != 0)
        throwPropertyTreeError(hProp, code);
    values.resize(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = slots[i].doubleVal;
}

void WriteIntPropertyArray(HOBJ hProp, const std::vector<int32_t>& values, int first)
{
    std::vector<ZvValSlot> slots(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        slots[i].int64Val = values[i];
    const ZvValBufferView view{kValueTypeInt32, slots.size(), slots.data()};
    // A change handler's non-zero result also comes back here, after the values were stored, so an
    // exception does not prove that nothing was written.
    const int code = zvPropSetVal(hProp, &view, first, 1, nullptr, 0, kCallerFlag);
    if (code != 0)
        throwPropertyTreeError(hProp, code);
}

void SetListVisibilityToExpertRecursively(HOBJ hFirst)
{
    for (HOBJ hObj = hFirst; componentExists(hObj); hObj = componentParam(hObj, pidNextSibling).value.hObj) {
        // Children are changed before their list; a throw part way leaves those already visited at
        // expert visibility.
        if ((componentParam(hObj, pidType).value.uintRep & ctList) == ctList)
            SetListVisibilityToExpertRecursively(componentParam(hObj, pidFirstChild).value.hObj);
        ParamRecord in{};
        in.type = prtVisibility;
        in.value.uintRep = cvExpert;
        const int code = zvCompSetParam(hObj, pidVisibility, &in, 1, kCallerFlag);
        if (code != 0)
            throwPropertyTreeError(hObj, code);
    }
}

} // namespace zv
