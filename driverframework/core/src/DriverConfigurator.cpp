#include "driverframework/DriverConfigurator.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/driverResultCodes.h"

namespace zv {

namespace {

int reportGuardError(const DriverConfigurator& configurator, const char* pFunction, int line, const Ezv& error)
{
    if (const ILogMsgWriter* pLogWriter = configurator.GetLogWriter()) {
        pLogWriter->writeError("%s(%d): Exception: %s(%d)\n", pFunction, line, error.getErrorString().c_str(),
                               error.getErrorCode());
    }
    return error.getErrorCode();
}

} // namespace

int DriverConfigurator::DoGetParam(int32_t /*hDrv*/, int32_t /*paramID*/, const ParamRecord* /*pIn*/,
                                   size_t /*inCount*/, ParamRecord* /*pOut*/, size_t /*outCount*/)
{
    return kDevUnsupportedParameter;
}

int DriverConfigurator::DoSetParam(int32_t /*hDrv*/, int32_t /*paramID*/, const ParamRecord* /*pRecords*/,
                                   size_t /*recordCount*/)
{
    return kDevUnsupportedParameter;
}

int GetParam(DriverConfigurator& configurator, int32_t hDrv, int32_t paramID, const ParamRecord* pIn, size_t inCount,
             ParamRecord* pOut, size_t outCount)
{
    try {
        return configurator.DoGetParam(hDrv, paramID, pIn, inCount, pOut, outCount);
    } catch (const Ezv& error) {
        return reportGuardError(configurator, "GetParam", __LINE__, error);
    }
}

int SetParam(DriverConfigurator& configurator, int32_t hDrv, int32_t paramID, const ParamRecord* pRecords,
             size_t recordCount)
{
    if (!pRecords) {
        return kDevInputParamInvalid;
    }
    try {
        return configurator.DoSetParam(hDrv, paramID, pRecords, recordCount);
    } catch (const Ezv& error) {
        return reportGuardError(configurator, "SetParam", __LINE__, error);
    }
}

} // namespace zv
