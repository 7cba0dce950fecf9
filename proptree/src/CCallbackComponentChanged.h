#pragma once

#include "CCallback.h"

namespace zv {

// The user function of a changed callback: the changed component's handle and the 8-byte value of the
// callback's first user record (null without user records). Runs without the component access lock.
using TComponentChangedFunction = void (*)(HOBJ hObj, void* pUserData);

// A callback of type ctChanged, fired by change notifications (see CComponent::notifyChange).
class CCallbackComponentChanged : public CCallback
{
public:
    // Throws EInvalidInputParameter for a null function. The user records are copied.
    CCallbackComponentChanged(TComponentChangedFunction pFunction, const ParamRecord* pUserRecords, size_t count);

    // Calls the function with handle; the records are not used. Returns 0.
    int execute(HOBJ handle, const ParamRecord* pRecords, size_t recordCount) override;

private:
    TComponentChangedFunction m_pFunction;
};

} // namespace zv
