#pragma once

#include "ActiveDeviceData.h"
#include "DMR_Request.h"
#include "DeviceManager.h"
#include "dmrFrame.h"

#include <memory>
#include <mutex>

namespace zv {

// body() with a method that is none giving -2126 (DMR_FUNCTION_NOT_IMPLEMENTED) and a missing component -2127
// (DMR_FEATURE_NOT_AVAILABLE), each with the exception's message as last error and nothing logged.
template <typename TBody> int mapDeviceMethodErrors(TBody&& body)
{
    try {
        return body();
    } catch (const ENotAMethod& e) {
        return setDeviceManagerLastError(DMR_FUNCTION_NOT_IMPLEMENTED, e.getErrorString());
    } catch (const EComponentNotFound& e) {
        return setDeviceManagerLastError(DMR_FEATURE_NOT_AVAILABLE, e.getErrorString());
    }
}

// The call front of the exports that work on an open device: dmrFrame around mapDeviceMethodErrors.
template <typename TBody> int openDeviceFrame(const char* exportName, TBody&& body) noexcept
{
    return dmrFrame(exportName, [&]() -> int { return mapDeviceMethodErrors(body); });
}

// body(ActiveDeviceData&) on the open device of hDrv as one call into it: the shared reference keeps the device
// data and the call scope keeps a close from destroying the driver while the body runs. -2100 (DMR_DEV_NOT_FOUND)
// without touching the last error when no device is open under hDrv or its close has begun.
template <typename TBody> int runOnOpenDevice(int32_t hDrv, TBody&& body)
{
    const std::shared_ptr<ActiveDeviceData> pDevice = deviceManager().findOpenDevice(hDrv);
    if (pDevice == nullptr)
        return DMR_DEV_NOT_FOUND;
    const ActiveDeviceData::CCallScope call(*pDevice);
    if (!call.isEntered())
        return DMR_DEV_NOT_FOUND;
    return body(*pDevice);
}

// body(DMR_Request&) under the device's request lock, with the request object of requestNr (-2116 for a number
// outside the request array).
template <typename TBody> int runOnRequest(int32_t hDrv, int requestNr, TBody&& body)
{
    return runOnOpenDevice(hDrv, [&](ActiveDeviceData& device) -> int {
        std::scoped_lock lock(device.m_requestLock);
        const std::shared_ptr<DMR_Request> pRequest = device.getRequest(requestNr);
        return body(*pRequest);
    });
}

} // namespace zv
