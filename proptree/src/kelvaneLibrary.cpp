// Reference-counted start and end of the library, and the two exported locks.
#include "kelvaneLibrary.h"
#include "CCompAccessLock.h"
#include "CPropListRegistry.h"
#include "base/instanceCounters.h"
#include "kelvane/kelvane.h"
#include "kelvaneFrame.h"
#include "kelvaneLog.h"
#include "osAbstraction/CMutex.h"

#include <memory>
#include <string>

namespace zv {

namespace {

constexpr const char* kGlobalLockName = "kelvanemutex_0C203D7F-5DC8-48ca-8893-97466994F3A4";

// Changed only by kelvaneLibInit and kelvaneLibDone, which callers never run concurrently with other calls.
unsigned int g_referenceCount = 0;
std::unique_ptr<CMutex> g_pGlobalLock;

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
    if (!zv::g_pGlobalLock)
        return static_cast<int>(zv::kWaitError);
    return static_cast<int>(zv::g_pGlobalLock->lock(timeoutMs));
}

extern "C" KELVANE_API int zvGlobalUnlock(void)
{
    return zv::g_pGlobalLock && zv::g_pGlobalLock->unlock() ? 1 : 0;
}

extern "C" KELVANE_API unsigned int kelvaneLibInit(void)
{
    if (zv::g_referenceCount == 0) {
        try {
            zv::openKelvaneLogWriter();
            if (!zv::g_pGlobalLock)
                zv::g_pGlobalLock = std::make_unique<zv::CMutex>(false, zv::kGlobalLockName);
        } catch (...) {
            // Without memory for its logger the library still works; the drop-all writer answers.
        }
    }
    return ++zv::g_referenceCount;
}

extern "C" KELVANE_API unsigned int kelvaneLibDone(void)
{
    if (zv::g_referenceCount == 0)
        return 0;
    if (--zv::g_referenceCount != 0)
        return zv::g_referenceCount;
    try {
        zv::CPropListRegistry::destroy();
    } catch (...) {
        // A list whose teardown throws is lost; the rest of the state still goes.
    }
    zv::resetLastError();
    try {
        const std::string report = zv::reportInstanceCounters();
        if (!report.empty())
            zv::kelvaneLogWriter()->writeInformation("kelvaneLibDone: live objects:\n%s", report.c_str());
    } catch (...) {
        // Only the report is lost.
    }
    zv::g_pGlobalLock.reset();
    zv::closeKelvaneLogWriter();
    return 0;
}
