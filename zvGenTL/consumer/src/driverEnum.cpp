#include "gentlconsumer/driverEnum.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "gentlconsumer/PelkanEnumerator.h"
#include "kelvane/kelvane.h"

#include <memory>

namespace zv {

namespace {

// Only DriverEnum and DriverEnumClose change it, one at a time.
std::unique_ptr<PelkanEnumerator>& enumeratorSlot()
{
    static std::unique_ptr<PelkanEnumerator> pEnumerator;
    return pEnumerator;
}

} // namespace

int DriverEnum(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter)
{
    std::unique_ptr<PelkanEnumerator>& pEnumerator = enumeratorSlot();
    try {
        if (!pEnumerator) {
            pEnumerator = std::make_unique<PelkanEnumerator>(hDeviceList, pLogWriter);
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
    enumeratorSlot().reset();
    return 0;
}

PelkanEnumerator* GetPelkanEnumerator()
{
    return enumeratorSlot().get();
}

} // namespace zv
