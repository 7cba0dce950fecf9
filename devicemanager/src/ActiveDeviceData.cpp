/*
 * Holds what belongs to one opened device: its mutex, the count of calls in progress and its
 * request objects. CCallScope counts a call in and out, and beginClose refuses new calls and waits
 * until the count is zero. A list per thread records the devices it is inside a call on. Request
 * objects are matched to the property tree when one is asked for, and rebuilt if their handles no
 * longer fit.
 */
#include "ActiveDeviceData.h"

#include "base/CCompAccessLockScope.h"
#include "base/propertyTreeErrors.h"
#include "base/textHelpers.h"
#include "deviceManagerExceptions.h"
#include "kelvane/kelvaneObjects.h"
#include "objectHandles.h"
#include "propertyTreeAccess.h"
#include "quandor/quandor.h"
#include "quandorLibrary.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zv {

namespace {

// A close that still waits for calls after this long says so in the log, and again after every further period.
constexpr int kCloseWarningPeriodMs = 10000;

// The devices the calling thread is inside a call on, innermost last; a device appears once per nested call.
thread_local std::vector<const ActiveDeviceData*> t_calledDevices;

} // namespace

// Empties the caller's pointer, so the destructor does nothing after an earlier
// releaseDeviceMutex.
void releaseMutex(std::unique_ptr<CMutex>& pMutex)
{
    if (pMutex == nullptr)
        return;
    pMutex->unlock();
    pMutex.reset();
}

ActiveDeviceData::ActiveDeviceData(std::unique_ptr<CMutex> pDeviceMutex, int32_t hDrv, HOBJ hDev)
    : m_hDev(hDev), m_pDeviceMutex(std::move(pDeviceMutex)), m_functionInterface(hDrv)
{
}

ActiveDeviceData::~ActiveDeviceData()
{
    releaseMutex(m_pDeviceMutex);
}

void ActiveDeviceData::releaseDeviceMutex()
{
    releaseMutex(m_pDeviceMutex);
}

// ---- Calls and close ----

ActiveDeviceData::CCallScope::CCallScope(ActiveDeviceData& device) : m_device(device)
{
    {
        // Test and increment share one lock, so a close can't begin between them and miss this
        // call.
        std::scoped_lock lock(device.m_callMutex);
        m_isEntered = !device.m_isClosing;
        if (m_isEntered)
            ++device.m_callCount;
    }
    if (m_isEntered)
        t_calledDevices.push_back(&device);
}

ActiveDeviceData::CCallScope::~CCallScope()
{
    if (!m_isEntered)
        return;
    // Removes the innermost entry, so scopes must end in reverse order on the thread that created
    // them.
    t_calledDevices.pop_back();
    {
        std::scoped_lock lock(m_device.m_callMutex);
        --m_device.m_callCount;
    }
    m_device.m_callLeft.notify_all();
}

bool ActiveDeviceData::isClosing() const
{
    std::scoped_lock lock(m_callMutex);
    return m_isClosing;
}

bool ActiveDeviceData::isCalledByThisThread() const
{
    return std::find(t_calledDevices.begin(), t_calledDevices.end(), this) != t_calledDevices.end();
}

bool ActiveDeviceData::isThisThreadInAnyCall()
{
    return !t_calledDevices.empty();
}

// Must not run on a thread inside a call on this device: its own count would never reach zero.
void ActiveDeviceData::beginClose()
{
    std::unique_lock lock(m_callMutex);
    m_isClosing = true;
    while (!m_callLeft.wait_for(lock, std::chrono::milliseconds(kCloseWarningPeriodMs),
                                [this] { return m_callCount == 0; })) {
        const int count = m_callCount;
        // Unlocked while logging, so that calls can leave meanwhile; hence the copied count.
        lock.unlock();
        quandorLog().writeWarning("%s: %d call(s) into the device are still in progress; the close waits for them.\n",
                                  "closeDevice", count);
        lock.lock();
    }
}

// ---- Request objects ----

namespace {

// The list a component lies in, as its entry in the owner list.
HOBJ owningList(HOBJ hObj)
{
    ParamRecord out{};
    if (zvCompGetParam(hObj, pidParentList, nullptr, 0, &out, 1, 1) != 0)
        return INVALID_ID;
    return out.value.hObj;
}

// Compares under the component access lock, which keeps the tree's text valid, without copying it.
bool hasName(HOBJ hObj, const std::string& name)
{
    if (!componentExists(hObj))
        return false;
    const CCompAccessLockScope lock;
    ParamRecord out{};
    return zvCompGetParam(hObj, pidName, nullptr, 0, &out, 1, 1) == 0 && out.value.pcRep != nullptr &&
           name == out.value.pcRep;
}

} // namespace

HOBJ ActiveDeviceData::requestEntry(size_t index) const
{
    const HOBJ hRequests = m_functionInterface.requests();
    // Keeps the upper bits of the first child's handle and puts the index into the entry bits.
    const HOBJ hEntry = (firstChild(hRequests) & ~kEntryIndexMask) | static_cast<HOBJ>(index);
    return componentExists(hEntry) ? hEntry : INVALID_ID;
}

void ActiveDeviceData::syncRequestObjects()
{
    const HOBJ hRequests = m_functionInterface.requests();
    size_t count = 0;
    if (hRequests != INVALID_ID) {
        ParamRecord in[3] = {};
        in[0].type = prtFlags;
        in[1].type = prtFlags;
        in[2].type = prtUInt;
        ParamRecord out{};
        const int code = zvCompGetParam(hRequests, pidElementCount, in, 3, &out, 1, 1);
        if (code != 0)
            throwPropertyTreeError(hRequests, code);
        count = out.value.uintRep;
    }
    // Only the tail is dropped or added; the remaining objects keep their identity.
    if (m_requests.size() > count)
        m_requests.resize(count);
    while (m_requests.size() < count)
        m_requests.push_back(std::make_shared<DMR_Request>(requestEntry(m_requests.size())));
}

bool ActiveDeviceData::isRequestObjectCurrent(const DMR_Request& request) const
{
    const HOBJ hResult = request.resultHandle();
    if (hResult == INVALID_ID || !hasName(hResult, "Result"))
        return false;
    if (!hasName(owningList(hResult), request.requestName()))
        return false;
    // The width lies two levels down: its list's owner must be the request's list.
    const HOBJ hWidth = request.imageWidthHandle();
    return componentExists(hWidth) && hasName(owningList(owningList(hWidth)), request.requestName());
}

std::shared_ptr<DMR_Request> ActiveDeviceData::getRequest(int32_t requestNr)
{
    syncRequestObjects();
    if (requestNr < 0 || static_cast<size_t>(requestNr) >= m_requests.size())
        throw EDeviceManagerError(sprintf("Request number %u is invalid. There are only %u requests at the moment",
                                          static_cast<unsigned>(requestNr), static_cast<unsigned>(m_requests.size())),
                                  DEV_INVALID_REQUEST_NUMBER);
    std::shared_ptr<DMR_Request>& pRequest = m_requests[static_cast<size_t>(requestNr)];
    // Replaces the object in the list; callers holding the old pointer keep the old object.
    if (!isRequestObjectCurrent(*pRequest))
        pRequest = std::make_shared<DMR_Request>(requestEntry(static_cast<size_t>(requestNr)));
    return pRequest;
}

} // namespace zv
