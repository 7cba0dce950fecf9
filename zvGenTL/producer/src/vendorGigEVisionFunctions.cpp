// The vendor GigE Vision export TLIZV_IsValidIPv4Address.
#include "praxen/gentlFrame.h"
#include "praxen/ipv4AddressText.h"

#include "base/Exceptions.h"
#include "gentlcommon/GenTLExtensions.h"

#include <exception>
#include <string>

GC_API TLIZV_IsValidIPv4Address(const char* pData)
{
    // Without the global lock and the initialisation check: the parser touches no state, and applications check
    // addresses before GCInitLib. Otherwise the frame's mapping of exceptions to codes and the last error.
    GC_ERROR code = GC_ERR_SUCCESS;
    std::string text;
    try {
        if (pData == nullptr)
            throw zv::ETLInvalidParameter("Invalid pData parameter(NULL)");
        ParseIPv4Address(pData);
        return GC_ERR_SUCCESS;
    } catch (const zv::ETransportLayer& e) {
        code = e.getErrorCode();
        text = e.getErrorString();
    } catch (const std::exception& e) {
        code = GC_ERR_INVALID_PARAMETER;
        text = e.what();
    } catch (...) {
        code = GC_ERR_ERROR;
        text = "Unknown exception";
    }
    return zv::detail::finishFrame("TLIZV_IsValidIPv4Address", code, text.c_str(), true);
}
