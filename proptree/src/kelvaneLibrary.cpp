// Reference-counted start and end of the library, and the two exported locks.
#include "kelvaneLibrary.h"
#include "CCallback.h"
#include "CCompAccessLock.h"
#include "CPropListRegistry.h"
#include "base/NoDestructor.h"
#include "base/instanceCounters.h"
#include "callbackHandles.h"
#include "kelvane/kelvane.h"
#include "kelvaneFrame.h"
#include "kelvaneLog.h"
#include "osAbstraction/CMutex.h"

#include <memory>
#include <string>

namespace zv {

namespace {

constexpr const char* kGlobalLockName = "kelvanemutex_0C203D7F-5DC8-48ca-8893-97466994F3A4";

// What kelvaneLibInit and kelvaneLibDone own. Changed only by them, which callers never run concurrently with
// other calls. Never destroyed by the runtime: the last kelvaneLibDone releases the lock, so the teardown run by
// the load reference at unload or exit finds it intact whatever the order of static destructors.
struct LibraryState
{
    unsigned int referenceCount = 0;
    std::unique_ptr<CMutex> pGlobalLock;
};

LibraryState& libraryState()
{
    static NoDestructor<LibraryState> s_state;
    return *s_state;
}

} // namespace

const char* kelvaneGlobalLockName()
{
    return kGlobalLockName;
}

} // namespace zv

extern "C" KELVANE_API int zvLockCompAccess(void)
{
    return zv::CCompAccessLock::lock();
}

extern "C" KELVANE_API int zvUnlockCompAccess(void)
{
    return zv::CCompAccessLock::unlock();
}

extern "C" KELVANE_API int zvGlobalLock(uint64_t timeoutMs)
{
    zv::CMutex* pLock = zv::libraryState().pGlobalLock.get();
    if (!pLock)
        return static_cast<int>(zv::kWaitError);
    return static_cast<int>(pLock->lock(timeoutMs));
}

extern "C" KELVANE_API int zvGlobalUnlock(void)
{
    zv::CMutex* pLock = zv::libraryState().pGlobalLock.get();
    return pLock && pLock->unlock() ? 1 : 0;
}

extern "C" KELVANE_API unsigned int kelvaneLibInit(void)
{
    zv::LibraryState& state = zv::libraryState();
    if (state.referenceCount == 0) {
        try {
            zv::openKelvaneLogWriter();
            if (!state.pGlobalLock)
                state.pGlobalLock = std::make_unique<zv::CMutex>(false, zv::kGlobalLockName);
        } catch (...) {
            // Without memory for its logger the library still works; the drop-all writer answers.
        }
    }
    return ++state.referenceCount;
}

extern "C" KELVANE_API unsigned int kelvaneLibDone(void)
{
    zv::LibraryState& state = zv::libraryState();
    if (state.referenceCount == 0)
        return 0;
    if (--state.referenceCount != 0)
        return state.referenceCount;
    try {
        zv::CPropListRegistry::destroy();
    } catch (...) {
        // A list whose teardown throws is lost; the rest of the state still goes.
    }
    // Callbacks the application never deleted: the components they were attached to are gone now. A run in
    // progress keeps its own reference and ends the object itself.
    for (zv::CCallback* pCallback : zv::callbackHandles().takeAllObjects()) {
        if (pCallback->release() == 0)
            delete pCallback;
    }
    zv::resetLastError();
    try {
        const std::string report = zv::reportInstanceCounters();
        if (!report.empty())
            zv::kelvaneLogWriter()->writeInformation("kelvaneLibDone: live objects:\n%s", report.c_str());
    } catch (...) {
        // Only the report is lost.
    }
    state.pGlobalLock.reset();
    zv::closeKelvaneLogWriter();
    return 0;
}
