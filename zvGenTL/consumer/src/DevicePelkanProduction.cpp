/*
 * Leaves production support empty: nothing gets registered, and SetIntData refuses every call.
 */
#include "gentlconsumer/DevicePelkan.h"

#include "driverframework/driverResultCodes.h"

namespace zv {

void DevicePelkan::RegisterProductionMethods() {}

int DevicePelkan::SetIntData(int32_t, int32_t)
{
    return kDmrFunctionNotImplemented;
}

} // namespace zv
