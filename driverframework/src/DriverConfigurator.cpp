#include "driverframework/DriverConfigurator.h"

#include "driverframework/driverResultCodes.h"

namespace zv {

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

} // namespace zv
