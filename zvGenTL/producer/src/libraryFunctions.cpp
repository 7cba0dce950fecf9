// The GenTL library functions: GCInitLib, GCCloseLib, GCGetInfo, GCGetLastError and TLIZV_GCSetParam.
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"

#include "base/Exceptions.h"
#include "base/instanceCounters.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"

#include <string>

namespace {

// Runs query on the System module; without one, on a temporary System module made as TLOpen makes it, which is
// destroyed again whatever query does.
template <typename F> void onSystemModule(F&& query)
{
    if (SystemModule* pSystem = SystemModule::GetInstance()) {
        query(*pSystem);
        return;
    }
    SystemModule& temporary = SystemModule::Create(CreateInterfaceEnumerators());
    try {
        query(temporary);
    } catch (...) {
        zv::destroySystemModule();
        throw;
    }
    zv::destroySystemModule();
}

} // namespace

GC_API GCInitLib(void)
{
    zv::FrameChecks checks;
    checks.initialised = false;
    return zv::gentlFrame("GCInitLib", checks, [] {
        zv::ProducerLibraryState& library = zv::producerLibrary();
        if (library.initialised)
            throw zv::ETLResourceAlreadyInUse(std::string("GCInitLib") + " should only be called once");
        library.initialised = true;
    });
}

GC_API GCCloseLib(void)
{
    return zv::gentlFrame("GCCloseLib", [] {
        zv::ProducerLibraryState& library = zv::producerLibrary();
        zv::destroySystemModule();
        zv::ResetThreadLastError();
        library.initialised = false;
        const std::string report = zv::reportInstanceCounters();
        if (!report.empty())
            zv::producerLogWriter()->writeInformation("%s: live objects of %s:\n%s", "GCCloseLib", "praxen",
                                                      report.c_str());
    });
}

GC_API GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("GCGetInfo", [&] {
        onSystemModule([&](SystemModule& system) { system.GetInfo(iInfoCmd, piType, pBuffer, piSize); });
    });
}

GC_API TLIZV_GCSetParam(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, const void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("TLIZV_GCSetParam", [&] {
        onSystemModule([&](SystemModule& system) { system.SetParam(iInfoCmd, piType, pBuffer, piSize); });
    });
}

GC_API GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
    zv::FrameChecks checks;
    checks.storeLastError = false;
    return zv::gentlFrame("GCGetLastError", checks, [&] {
        if (piErrorCode == nullptr || piSize == nullptr)
            throw zv::ETLInvalidParameter("Invalid pointers ('piErrorCode' and 'piSize' must not be 0)");
        *piErrorCode = *zv::GetThreadLastErrorCode();
        zv::CopyStringToUserBuffer(zv::GetThreadLastErrorText(), sErrText, piSize);
    });
}
