// The request array of the driver object and its pool of free requests.
#include "driverframework/CDriver.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"

namespace zv {

using namespace treecalls;

int CDriver::ReserveRequest(int32_t requestNr, CProcHead*& pRequest, int32_t newState)
{
    std::scoped_lock lock(m_driverLock);
    pRequest = nullptr;
    if (m_freeRequests.empty()) {
        kelvaneSetLastError(kDevNoFreeRequestAvailable, "There is currently no free request available");
        return kDevNoFreeRequestAvailable;
    }
    auto found = m_freeRequests.begin();
    if (requestNr >= 0) {
        found = std::find_if(m_freeRequests.begin(), m_freeRequests.end(),
                             [requestNr](const CProcHead* pHead) { return pHead->GetRequestNr() == requestNr; });
        if (found == m_freeRequests.end()) {
            if (static_cast<size_t>(requestNr) < m_requests.size()) {
                throw ERequest(sprintf("Request %d is already in use", requestNr), kDevRequestAlreadyInUse);
            }
            throw ERequest(sprintf("Request number %d is invalid", requestNr), kDevInvalidRequestNumber);
        }
    }
    CProcHead* const pFound = *found;
    if (pFound->SetState(newState, CProcHead::rsIdle, CProcHead::kForceStateChange) != 0) {
        // A free request must be Idle; it stays in the pool, made Idle again, instead of being lost.
        pFound->SetState(CProcHead::rsIdle, newState, CProcHead::kForceStateChange);
        throw ERequest(sprintf("Unexpected error while trying to modify the request state of request %d", requestNr),
                       kDevInternalError);
    }
    // The node is kept for the request's way back, so that the pool allocates nothing per request.
    m_spareFreeListNodes.splice(m_spareFreeListNodes.end(), m_freeRequests, found);
    pRequest = pFound;
    return 0;
}

int CDriver::ProcHeadUnlock(CProcHead& request, int32_t requestNr)
{
    std::scoped_lock lock(m_driverLock);
    if (request.GetState() != CProcHead::rsBeingConfigured) {
        if (request.SetState(CProcHead::rsIdle, CProcHead::rsReady, 0) != 0) {
            return reportUnlockError(__LINE__, requestNr);
        }
        // Unlocked before ImageRequestWaitFor handed it out: its number must not come out later for the request's
        // next use.
        WithdrawWaitingResult(request);
        if (CImageLayout2D* const pLayout = request.DetachImageBuffer()) {
            pLayout->ReleaseBuffer();
        }
        AppendFreeRequest(request);
        CRQItem wakeUp;
        wakeUp.function = CRQItem::qfWakeUp;
        // A worker that waits for the request queue too, or that runs, has nothing to look at again: the item
        // waits for its next look. Waking it would only cost a switch to it and back on every unlock.
        m_controlQueue.pushQuietly(wakeUp);
        if (m_isWorkerWaitingWithoutRequestQueue.load()) {
            m_controlQueue.notifyTakers();
        }
        return 0;
    }
    CImageLayout2D& captureLayout = request.GetCaptureLayout();
    if (captureLayout.GetBuffer()) {
        if (m_pDeviceFuncObj) {
            m_pDeviceFuncObj->ReleaseRequest(request);
        }
        captureLayout.DetachBuffer();
    }
    const int result = request.ValidateAndConfigureUserBuffer();
    if (result != 0) {
        return result;
    }
    if (request.SetState(CProcHead::rsIdle, CProcHead::rsBeingConfigured, 0) != 0) {
        return reportUnlockError(__LINE__, requestNr);
    }
    AppendFreeRequest(request);
    return 0;
}

void CDriver::AppendFreeRequest(CProcHead& request)
{
    if (m_spareFreeListNodes.empty()) {
        m_freeRequests.push_back(&request);
        return;
    }
    m_freeRequests.splice(m_freeRequests.end(), m_spareFreeListNodes, m_spareFreeListNodes.begin());
    m_freeRequests.back() = &request;
}

int CDriver::reportUnlockError(int line, int32_t requestNr) const
{
    ReportError("ProcHeadUnlock", line, kDevRequestCantBeUnlocked,
                sprintf("requestNr %d was already unlocked or is in use", requestNr));
    return kDevRequestCantBeUnlocked;
}

void CDriver::DumpRequestsToLogFile()
{
    std::scoped_lock lock(m_driverLock);
    for (const auto& pRequest : m_requests) {
        pRequest->DumpToLogFile();
    }
}

size_t CDriver::GetRequestCount()
{
    std::scoped_lock lock(m_driverLock);
    return m_requests.size();
}

CProcHead* CDriver::GetRequest(size_t requestNr)
{
    std::scoped_lock lock(m_driverLock);
    return requestNr < m_requests.size() ? m_requests[requestNr].get() : nullptr;
}

size_t CDriver::GetFreeRequestCount()
{
    std::scoped_lock lock(m_driverLock);
    return m_freeRequests.size();
}

} // namespace zv
