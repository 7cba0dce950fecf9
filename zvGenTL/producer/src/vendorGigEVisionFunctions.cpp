// The vendor GigE Vision export TLIZV_IsValidIPv4Address.
#include "praxen/gentlFrame.h"
#include "praxen/ipv4AddressText.h"

#include "base/Exceptions.h"
#include "gentlcommon/GenTLExtensions.h"

GC_API TLIZV_IsValidIPv4Address(const char* pData)
{
    // Usable before GCInitLib.
    zv::FrameChecks checks;
    checks.initialised = false;
    return zv::gentlFrame("TLIZV_IsValidIPv4Address", checks, [&] {
        if (pData == nullptr)
            throw zv::ETLInvalidParameter("Invalid pData parameter(NULL)");
        ParseIPv4Address(pData);
    });
}
