#include "driverframework/DriverConfiguratorWithCustomFeatureListSupport.h"

#include <atomic>

#include "driverframework/driverResultCodes.h"

namespace zv {

namespace {

// One per plug-in: the driver framework is linked statically into each plug-in.
std::atomic<HOBJ> s_hLibWideFeatureList{INVALID_ID};

} // namespace

int DriverConfiguratorWithCustomFeatureListSupport::DoSetParam(int32_t /*hDrv*/, int32_t paramID,
                                                               const ParamRecord* pRecords, size_t recordCount)
{
    if (paramID != kParamLibWideFeatureList) {
        return kDevUnsupportedParameter;
    }
    if (recordCount == 0 || !pRecords || pRecords[0].type != prtHandle) {
        return kDmrInvalidParameter;
    }
    s_hLibWideFeatureList.store(pRecords[0].value.hObj);
    return 0;
}

HOBJ DriverConfiguratorWithCustomFeatureListSupport::GetLibWideFeatureListHandle()
{
    return s_hLibWideFeatureList.load();
}

} // namespace zv
