// The driver configurator of the GenTL driver: its driver parameters.
#include "gentlconsumer/DriverConfiguratorPelkan.h"

#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/driverResultCodes.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/PelkanEnumerator.h"
#include "gentlconsumer/driverEnum.h"

namespace zv {

namespace {

constexpr const char* kFunctionName = "DoGetParam";
constexpr const char* kDriverLibraryName = "trevant";

} // namespace

int DriverConfiguratorPelkan::DoGetParam(int32_t, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                         ParamRecord* pOut, size_t outCount)
{
    if (paramID == kParamDriverCapability || paramID == kParamDeviceInfoCapability) {
        if (pOut == nullptr || outCount == 0) {
            if (m_pLogWriter != nullptr)
                m_pLogWriter->writeError("%s(%s): Invalid output parameter: %p %zu for parameter %d!\n", kFunctionName,
                                         kDriverLibraryName, static_cast<void*>(pOut), outCount, paramID);
            return kDmrInvalidParameter;
        }
        pOut[0].type = prtUInt;
        pOut[0].value.uintRep = 1;
        return 0;
    }
    if (paramID != kParamDeviceInUse)
        return kDevUnsupportedParameter;

    if (pIn == nullptr || inCount == 0 || pOut == nullptr || outCount == 0) {
        if (m_pLogWriter != nullptr)
            m_pLogWriter->writeError("%s(%s): Invalid parameter: %p %zu %p %zu for parameter %d!\n", kFunctionName,
                                     kDriverLibraryName, static_cast<const void*>(pIn), inCount,
                                     static_cast<void*>(pOut), outCount, paramID);
        return kDmrInvalidParameter;
    }
    pOut[0].type = prtUInt;
    pOut[0].value.uintRep = 0;
    if (pIn[0].type != prtHandle) {
        if (m_pLogWriter != nullptr)
            m_pLogWriter->writeError("%s(%s): Invalid input parameter type: got: %d expected: %d for parameter %d!\n",
                                     kFunctionName, kDriverLibraryName, static_cast<int>(pIn[0].type),
                                     static_cast<int>(prtHandle), paramID);
        return kDmrInvalidParameter;
    }
    const HOBJ hDevice = pIn[0].value.hObj;
    int result = kDmrDevNotFound;
    const bool isKnown = VisitPelkanEnumerator([&](PelkanEnumerator& enumerator) {
        const std::string serial = CComponentAccessor(hDevice).getStringParam(pidName);
        auto* pDevice = dynamic_cast<DevicePelkan*>(enumerator.FindDevice(serial));
        if (pDevice == nullptr) {
            if (m_pLogWriter != nullptr)
                m_pLogWriter->writeError("%s(%s): Device not found (0x%x) during processing of parameter %d!\n",
                                         kFunctionName, kDriverLibraryName, static_cast<unsigned>(hDevice), paramID);
            return;
        }
        pOut[0].value.uintRep = pDevice->IsInUse() ? 1 : 0;
        result = 0;
    });
    if (!isKnown && m_pLogWriter != nullptr)
        m_pLogWriter->writeError("%s(%s): This device driver library has not been initialised so far!\n", kFunctionName,
                                 kDriverLibraryName);
    return result;
}

} // namespace zv
