#pragma once

#include "driverframework/DriverConfiguratorWithCustomFeatureListSupport.h"

namespace zv {

// The GenTL driver's answers to the device manager's library-level parameters. Built on the stack for one
// DriverGetParam or DriverSetParam call; keeps no state. Callable from any thread.
class DriverConfiguratorPelkan : public DriverConfiguratorWithCustomFeatureListSupport
{
public:
    // Parameters of DriverGetParam.
    static constexpr int32_t kParamDriverCapability = 0;
    static constexpr int32_t kParamDeviceInfoCapability = 3;
    static constexpr int32_t kParamDeviceInUse = 4;

    using DriverConfiguratorWithCustomFeatureListSupport::DriverConfiguratorWithCustomFeatureListSupport;

    // 0 and 3: one output record {5, 1}. 4: one input record of type 6, the handle of a device's entry, and one
    // output record {5, 1 when the device is in use elsewhere, else 0}; -2100 before the first enumeration and for a
    // device the enumerator does not know; DriverEnumClose waits for such a call to end. -2108 for missing records
    // or a wrong input type; -2120, without a message, for any other parameter. hDrv is not used.
    int DoGetParam(int32_t hDrv, int32_t paramID, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut,
                   size_t outCount) override;
};

} // namespace zv
