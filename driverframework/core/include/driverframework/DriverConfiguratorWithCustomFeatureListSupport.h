#pragma once

#include "driverframework/DriverConfigurator.h"

namespace zv {

// The configurator of a driver plug-in: takes the handle of the list that the device manager created for the
// library (DriverSetParam parameter 2), below which the library registers the features of the whole library.
class DriverConfiguratorWithCustomFeatureListSupport : public DriverConfigurator
{
public:
    // Parameter ID of the library-wide feature list handle.
    static constexpr int32_t kParamLibWideFeatureList = 2;

    using DriverConfigurator::DriverConfigurator;

    // Parameter 2 with a first record of type 6 (prtHandle) stores that record's handle as the library-wide feature
    // list handle: 0. No record, or a first record of another type: -2108 (DMR_INVALID_PARAMETER). Any other
    // parameter: -2120. hDrv is not used.
    int DoSetParam(int32_t hDrv, int32_t paramID, const ParamRecord* pRecords, size_t recordCount) override;

    // The library-wide feature list handle of this plug-in, INVALID_ID until the device manager has passed one.
    // The device manager writes it once after loading the library, before any enumeration reads it.
    static HOBJ GetLibWideFeatureListHandle();
};

} // namespace zv
