/*
 * Provides the one shared callback handle manager, created on first use, and a lookup that throws
 * instead of returning null.
 */
#include "callbackHandles.h"

#include "base/Exceptions.h"

namespace zv {

CCallbackHandleManager& callbackHandles()
{
    static CCallbackHandleManager manager;
    return manager;
}

CCallback& callbackOf(const CCallbackHandleManager& manager, uint64_t handle)
{
    CCallback* pCallback = manager.find(handle);
    if (!pCallback)
        throw EInvalidInputParameter("Invalid callback handle");
    return *pCallback;
}

} // namespace zv
