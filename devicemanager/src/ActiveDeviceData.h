#pragma once

#include "DMR_Request.h"
#include "DeviceDriverFunctionInterface.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CMutex.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zv {

// One open device, shared by the open-device map and the exports that work on it: an export that found it keeps
// its reference until it returns, so a concurrent close never pulls it away.
class ActiveDeviceData
{
public:
    // pDeviceMutex: the held named mutex that keeps other processes from opening the device, null when the plug-in
    // guards its devices itself. Binds the function interface to hDrv.
    ActiveDeviceData(std::unique_ptr<CMutex> pDeviceMutex, int32_t hDrv, HOBJ hDev);
    virtual ~ActiveDeviceData();
    ActiveDeviceData(const ActiveDeviceData&) = delete;
    ActiveDeviceData& operator=(const ActiveDeviceData&) = delete;

    HOBJ deviceHandle() const { return m_hDev; }
    bool hasDeviceMutex() const { return m_pDeviceMutex != nullptr; }
    // Lets other processes open the device; called by the closing export once DriverClose has returned, under the
    // device's lock.
    void releaseDeviceMutex();
    const DeviceDriverFunctionInterface& functionInterface() const { return m_functionInterface; }

    // Taken by the exports that read requests; guards m_requests.
    CCriticalSection m_requestLock;

    // ---- Request objects ----

    // The request object of requestNr, under m_requestLock: the array follows the driver's request count first,
    // and an object that no longer matches the driver's tree is replaced. Throws -2116
    // (DEV_INVALID_REQUEST_NUMBER) for a number outside the array.
    std::shared_ptr<DMR_Request> getRequest(int32_t requestNr);

private:
    // Grows or shrinks m_requests to the entry count of the driver's "Requests" list.
    void syncRequestObjects();
    // Whether the object's bound "Result" and image "Width" still belong to a request list of its name.
    bool isRequestObjectCurrent(const DMR_Request& request) const;
    // The handle of entry index of the "Requests" list, INVALID_ID when there is no such entry.
    HOBJ requestEntry(size_t index) const;

    // Index = request number.
    std::vector<std::shared_ptr<DMR_Request>> m_requests;

    HOBJ m_hDev;
    // Touched by open and close only, both under the device's lock.
    std::unique_ptr<CMutex> m_pDeviceMutex;
    DeviceDriverFunctionInterface m_functionInterface;
};

// Releases a mutex that the calling thread took and destroys it; a mutex taken by another thread is released by its
// destruction.
void releaseMutex(std::unique_ptr<CMutex>& pMutex);

} // namespace zv
