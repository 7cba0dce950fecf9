#pragma once

#include "DMR_Request.h"
#include "DeviceDriverFunctionInterface.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CMutex.h"
#include "proptree/kelvaneTypes.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zv {

// One open device, shared by the open-device map and the exports that work on it: an export that found it keeps
// its reference until it returns, so a concurrent close never pulls it away. Every export that calls into the driver
// or reads its lists does so inside a CCallScope; a close first refuses new calls, then waits until the calls inside
// have left, and only then lets the plug-in destroy the driver.
class ActiveDeviceData
{
public:
    // One call of an export into the open device. isEntered() is false once a close has begun: the call must then
    // not touch the driver.
    class CCallScope
    {
    public:
        explicit CCallScope(ActiveDeviceData& device);
        ~CCallScope();
        CCallScope(const CCallScope&) = delete;
        CCallScope& operator=(const CCallScope&) = delete;

        bool isEntered() const { return m_isEntered; }

    private:
        ActiveDeviceData& m_device;
        bool m_isEntered;
    };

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

    // ---- Close ----

    // True once beginClose has run; calls that see it end as soon as they can.
    bool isClosing() const;
    // Whether the calling thread is inside a call on this device, or on any device (a callback that the driver runs
    // may try to close it).
    bool isCalledByThisThread() const;
    static bool isThisThreadInAnyCall();
    // Refuses every later call and returns once no call is inside any more. Waits without a limit, writing a
    // warning to the log every kCloseWarningPeriodMs; a thread that is inside a call itself must not come here.
    void beginClose();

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

    // Guards m_isClosing and m_callCount; m_callLeft is signalled when a call leaves.
    mutable std::mutex m_callMutex;
    std::condition_variable m_callLeft;
    bool m_isClosing = false;
    int m_callCount = 0;

    HOBJ m_hDev;
    // Touched by open and close only, both under the device's lock.
    std::unique_ptr<CMutex> m_pDeviceMutex;
    DeviceDriverFunctionInterface m_functionInterface;
};

// Releases a mutex that the calling thread took and destroys it; a mutex taken by another thread is released by its
// destruction.
void releaseMutex(std::unique_ptr<CMutex>& pMutex);

} // namespace zv
