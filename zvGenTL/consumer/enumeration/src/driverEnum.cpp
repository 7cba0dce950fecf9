// The GenTL driver's DriverEnum and DriverEnumClose: the one enumerator of the process.
#include "gentlconsumer/driverEnum.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "gentlconsumer/PelkanEnumerator.h"
#include "kelvane/kelvane.h"

#include <memory>
#include <mutex>

namespace zv {

namespace {

// Only DriverEnum and DriverEnumClose change it, one at a time; both and the visitors hold enumeratorMutex() while
// they publish, delete or use it from another thread.
std::unique_ptr<PelkanEnumerator>& enumeratorSlot()
{
    static std::unique_ptr<PelkanEnumerator> pEnumerator;
    return pEnumerator;
}

// Guards the slot against the visitors of other threads. Recursive: a visitor's device may reach it again through
// the property tree's callbacks.
std::recursive_mutex& enumeratorMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

int DriverEnum(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter)
{
    // Only this thread changes the slot, so it reads it without the lock.
    PelkanEnumerator* pEnumerator = enumeratorSlot().get();
    try {
        if (pEnumerator == nullptr) {
            auto pNew = std::make_unique<PelkanEnumerator>(hDeviceList, pLogWriter);
            pEnumerator = pNew.get();
            {
                const std::scoped_lock lock(enumeratorMutex());
                enumeratorSlot() = std::move(pNew);
            }
            pEnumerator->Init();
            pEnumerator->RegisterLibWideFeatures(pLogWriter);
        }
        return pEnumerator->Enumerate();
    } catch (const Ezv& e) {
        pLogWriter->writeError("%s(%d): %s.\n", "DriverEnum", __LINE__, e.getErrorString().c_str());
        kelvaneSetLastError(e.getErrorCode(), e.getErrorString().c_str());
        return 0;
    }
}

int DriverEnumClose()
{
    std::unique_ptr<PelkanEnumerator> pEnumerator;
    {
        const std::scoped_lock lock(enumeratorMutex());
        pEnumerator = std::move(enumeratorSlot());
    }
    return 0;
}

PelkanEnumerator* GetPelkanEnumerator()
{
    return enumeratorSlot().get();
}

bool VisitPelkanEnumerator(const std::function<void(PelkanEnumerator&)>& visit)
{
    const std::scoped_lock lock(enumeratorMutex());
    PelkanEnumerator* pEnumerator = enumeratorSlot().get();
    if (pEnumerator == nullptr)
        return false;
    visit(*pEnumerator);
    return true;
}

} // namespace zv
