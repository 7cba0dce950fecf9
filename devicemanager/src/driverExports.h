#pragma once

#include "DeviceManager.h"
#include "dmrFrame.h"

namespace zv {

// The frame of the exports that work on an open device, inside dmrFrame: -2100 with the last error untouched for
// an hDrv of no open device; body(const ActiveDeviceData&) returns the export's result. A missing method
// (ENotAMethod) gives -2126 and a missing component (EComponentNotFound) -2127, each with the exception's message
// as last error; other exceptions go on to dmrFrame.
template <typename TBody> int runOnOpenDevice(int32_t hDrv, TBody&& body)
{
    // The shared reference keeps the device's data while the body runs, even across a concurrent close.
    const std::shared_ptr<ActiveDeviceData> pDevice = deviceManager().findOpenDevice(hDrv);
    if (pDevice == nullptr)
        return DMR_DEV_NOT_FOUND;
    try {
        return body(*pDevice);
    } catch (const ENotAMethod& e) {
        return setDeviceManagerLastError(DMR_FUNCTION_NOT_IMPLEMENTED, e.getErrorString());
    } catch (const EComponentNotFound& e) {
        return setDeviceManagerLastError(DMR_FEATURE_NOT_AVAILABLE, e.getErrorString());
    }
}

} // namespace zv
