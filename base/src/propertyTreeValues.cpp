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

} // namespace

std::string readPropertyText(HOBJ hProp, int valueIndex)
{
    // One inline slot: a single text read allocates only the returned copy.
    ZvValSlot slot{};
    ZvValBufferView view{prtString, 1, &slot};
    std::string result;
    int code = 0;
    {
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
    while (code == KELVANE_INPUT_BUFFER_TOO_SMALL) {
        buffer = std::make_unique<char[]>(size);
        code = zvPropGetValAsStringEx(hProp, pFormat, buffer.get(), &size, valueIndex, kCallerFlag);
    }
    if (code != 0)
        throwPropertyTreeError(hProp, code);
    return std::string(buffer.get());
}

} // namespace zv
