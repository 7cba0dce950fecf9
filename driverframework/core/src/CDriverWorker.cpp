// The request worker of the driver object: its thread, its wait on the request and control queues, and the
// handling of every queue item.
#include "driverframework/CDriver.h"

#include "driverConstants.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "base/CCompAccessLockScope.h"
#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/deviceControl.h"
#include "driverframework/propertyTreeCalls.h"
#include "driverframework/requestTemplate.h"
#include "osAbstraction/CStopWatch.h"

namespace zv {

using namespace treecalls;

namespace {

// Bounds the idle-check rate and the time the worker needs to notice a stop.
constexpr uint64_t kWorkerWaitMs = 200;
constexpr uint32_t kWorkerPriorityLevel = 5;
constexpr const char* kWorkerThreadSuffix = "B_Wo";
constexpr int32_t kModeTrial = 3;
// Positions in "Statistics" of the values the exit log reports.
constexpr uint32_t kRetransmitCount = 10;

CRQItem makeItem(int32_t function, uint64_t p0, uint64_t p1, uint64_t p2, CEvent* pDoneEvent)
{
    CRQItem item;
    item.function = function;
    item.p0 = p0;
    item.p1 = p1;
    item.p2 = p2;
    item.pDoneEvent = pDoneEvent;
    return item;
}

uint64_t requestWord(CProcHead* pRequest)
{
    return reinterpret_cast<uintptr_t>(pRequest);
}

CProcHead* requestOf(const CRQItem& item)
{
    return reinterpret_cast<CProcHead*>(static_cast<uintptr_t>(item.p0));
}

void setDoneEvent(const CRQItem& item)
{
    if (item.pDoneEvent) {
        item.pDoneEvent->set();
    }
}

} // namespace

struct CDriver::WorkerState
{
    // Code 7 items started or discarded.
    uint64_t requestsTaken = 0;
    // Code 7 items discarded by a reset before they started.
    uint64_t requestsDeleted = 0;
    // Code 5 items handled.
    uint64_t results = 0;
    // Results given back to the pool by a reset, from a result queue or arriving while it was pending.
    uint64_t resultsDeleted = 0;
    // Started and not back yet.
    uint64_t requestsInProcess = 0;
    bool isResetPending = false;
    // Done events of resets that wait for the requests in process.
    std::vector<CEvent*> pendingResetEvents;
    // From a dcRemoval to the next dcArrival.
    bool isDeviceRemoved = false;
    // Requests taken while the device is removed, in process, oldest first, each with the time it was taken.
    struct HeldRequest
    {
        CProcHead* pRequest;
        CStopWatch held;
    };
    std::deque<HeldRequest> heldRequests;
};

// ---- Thread control ----

int CDriver::StartWorkerThread()
{
    const int result = m_workerThread.begin(&WorkerThreadFunction, 0, this, "StartWorkerThread",
                                            m_device.GetSerial() + kWorkerThreadSuffix);
    if (result != 0 && !m_workerThread.isRunning()) {
        m_pLogWriter->writeError("%s: The request worker thread could not be started(%s).\n", "StartWorkerThread",
                                 std::strerror(result));
        return result;
    }
    // Without real-time rights (EPERM) the thread runs at the default policy; the driver works all the same.
    m_workerThread.setPriority(kWorkerPriorityLevel);
    return 0;
}

void CDriver::ShutDownRequestWorker() noexcept
{
    m_workerThread.requestStop();
    // After requestStop, so that a worker that sees this flag sees its running flag cleared too; before the set, so
    // that a wait whose reset of the event takes the wake-up away still sees the stop.
    m_isWorkerStopRequested.store(true);
    // Ends the worker's current wait at once instead of after its time-out.
    m_queueEvent.set();
    m_workerThread.end(kInfiniteTimeoutMs);
    // A request queued from now on would wait for good: it is refused, so that its caller gives it back. What the
    // queue holds stays until the requests are deleted.
    m_requestQueue.setClosed(true);
    // A worker that ran did this on its way out; one that never ran leaves the queue to this call.
    m_controlQueue.setClosed(true);
    CRQItem item;
    while (m_controlQueue.pop(0, &item) == CRQItemQueue::kPopTaken) {
        setDoneEvent(item);
    }
}

int CDriver::WaitForWorkerThread()
{
    ShutDownRequestWorker();
    return 1;
}

void* CDriver::WorkerThreadFunction(void* pDriver)
{
    static_cast<CDriver*>(pDriver)->WorkerThread();
    return nullptr;
}

// ---- Posting ----

int CDriver::PostDeviceControl(uint32_t code, uint64_t parameter, CEvent* pDoneEvent)
{
    return m_controlQueue.push(makeItem(CRQItem::qfDeviceControl, code, parameter, 0, pDoneEvent)) ==
                   CRQItemQueue::kPushed
               ? 1
               : 0;
}

int CDriver::QueueRequestResult(int32_t result, CProcHead* pRequest, int countAsError)
{
    return m_controlQueue.push(makeItem(CRQItem::qfRequestProcessed, requestWord(pRequest),
                                        static_cast<uint64_t>(static_cast<int64_t>(result)), countAsError != 0 ? 1 : 0,
                                        nullptr));
}

int CDriver::QueueRequestComplete(int32_t result, CProcHead* pRequest, int countAsError)
{
    return m_controlQueue.push(makeItem(CRQItem::qfRequestCompleted, requestWord(pRequest),
                                        static_cast<uint64_t>(static_cast<int64_t>(result)), countAsError != 0 ? 1 : 0,
                                        nullptr));
}

int CDriver::SendDeviceControl(uint32_t code, int64_t* pParameters, int32_t count)
{
    if (!m_pDeviceFuncObj) {
        m_pLogWriter->writeError("%s: ERROR!!! Invalid CDeviceFuncObj pointer.\n", "SendDeviceControl");
        return 0;
    }
    return m_pDeviceFuncObj->DeviceControl(static_cast<int32_t>(code), pParameters, count);
}

// ---- The loop ----

int CDriver::WaitForQueueItem(uint64_t timeout_ms, CRQItemQueue*& pSource, bool includeRequestQueue)
{
    m_queueEvent.reset();
    m_queueEvent.setSource(nullptr);
    pSource = nullptr;
    // Before the control queue is looked at: an unlock that pushes its wake-up item after the look below finds the
    // flag set and wakes the wait (the queue's lock orders the two).
    m_isWorkerWaitingWithoutRequestQueue.store(!includeRequestQueue);
    // Once a queue's notification is on, every push records it as the source; checking its size afterwards
    // catches what came before. The request queue goes second, so it wins when both hold items.
    m_controlQueue.setNotifyAttachedEvent(true);
    if (m_controlQueue.size() > 0) {
        pSource = &m_controlQueue;
    }
    m_requestQueue.setNotifyAttachedEvent(includeRequestQueue);
    if (includeRequestQueue && m_requestQueue.size() > 0) {
        pSource = &m_requestQueue;
    }
    unsigned waitResult = kWaitSignalled;
    // Read after the reset: a stop either set its flag before the reset took its wake-up, or sets the event after
    // the reset and so ends the wait.
    if (!pSource && !m_isWorkerStopRequested.load()) {
        waitResult = m_queueEvent.waitFor(timeout_ms);
        pSource = m_queueEvent.getSource();
    }
    m_isWorkerWaitingWithoutRequestQueue.store(false);
    m_controlQueue.setNotifyAttachedEvent(false);
    m_requestQueue.setNotifyAttachedEvent(false);
    if (pSource && pSource->size() > 0) {
        return 1;
    }
    // A set without a push (a stop) counts as a time-out.
    pSource = nullptr;
    return waitResult == kWaitSignalled ? static_cast<int>(kWaitTimeout) : static_cast<int>(waitResult);
}

void CDriver::WorkerThread()
{
    WorkerState state;
    while (m_workerThread.isRunning()) {
        const bool includeRequestQueue = !state.isResetPending && !(m_pDeviceFuncObj && !m_pDeviceFuncObj->IsActive());
        CRQItemQueue* pSource = nullptr;
        CRQItem item;
        if (WaitForQueueItem(kWorkerWaitMs, pSource, includeRequestQueue) != 1 ||
            pSource->pop(0, &item) != CRQItemQueue::kPopTaken) {
            ReturnHeldRequests(state, false, rrDeviceAccessLost);
            if (state.requestsInProcess == 0) {
                try {
                    ResetStatisticsOnIdle();
                } catch (const Ezv& error) {
                    ReportWorkerException("ResetStatisticsOnIdle", error);
                }
            }
            continue;
        }
        switch (item.function) {
        case CRQItem::qfRequestProcessed:
            HandleRequestFinished(state, item, true);
            break;
        case CRQItem::qfRequestCompleted:
            HandleRequestFinished(state, item, false);
            break;
        case CRQItem::qfResetRequests:
            HandleReset(state, item);
            break;
        case CRQItem::qfDeviceControl:
            HandleDeviceControl(state, item);
            break;
        case CRQItem::qfProcessRequest:
            if (CProcHead* const pRequest = requestOf(item)) {
                HandleProcessRequest(state, *pRequest);
            }
            break;
        default:
            break;
        }
        // Also while items keep coming: a held request's time is not put off by a busy queue.
        ReturnHeldRequests(state, false, rrDeviceAccessLost);
    }
    // Exit: later posts fail, waiters of what is left are released.
    m_controlQueue.setClosed(true);
    CRQItem item;
    while (m_controlQueue.pop(0, &item) == CRQItemQueue::kPopTaken) {
        setDoneEvent(item);
    }
    for (CEvent* pEvent : state.pendingResetEvents) {
        pEvent->set();
    }
    state.pendingResetEvents.clear();
    WriteWorkerExitLog(state);
}

void CDriver::HandleDeviceControl(WorkerState& state, const CRQItem& item)
{
    const auto code = static_cast<uint32_t>(item.p0);
    int64_t parameter = static_cast<int64_t>(item.p1);
    try {
        SendDeviceControl(code, &parameter, 1);
    } catch (const Ezv& error) {
        ReportWorkerException("DeviceControl", error);
    }
    if (code == dcRemoval) {
        state.isDeviceRemoved = true;
    } else if (code == dcArrival) {
        state.isDeviceRemoved = false;
        std::deque<WorkerState::HeldRequest> held;
        held.swap(state.heldRequests);
        // They are in process already: handed on as HandleProcessRequest would, without being counted again.
        for (const WorkerState::HeldRequest& entry : held) {
            --state.requestsInProcess;
            --state.requestsTaken;
            HandleProcessRequest(state, *entry.pRequest);
        }
    }
    setDoneEvent(item);
}

void CDriver::ReturnHeldRequests(WorkerState& state, bool all, int32_t result)
{
    while (!state.heldRequests.empty() && (all || state.heldRequests.front().held.elapsed() * 1000.0 >=
                                                      static_cast<double>(kLostDeviceRequestHoldMs))) {
        CProcHead* const pRequest = state.heldRequests.front().pRequest;
        state.heldRequests.pop_front();
        const CRQItem finished = makeItem(CRQItem::qfRequestProcessed, requestWord(pRequest),
                                          static_cast<uint64_t>(static_cast<int64_t>(result)), 1, nullptr);
        HandleRequestFinished(state, finished, true);
    }
}

void CDriver::HandleProcessRequest(WorkerState& state, CProcHead& request)
{
    ++state.requestsTaken;
    ++state.requestsInProcess;
    try {
        request.SetState(CProcHead::rsCapturing, CProcHead::rsWaiting, CProcHead::kForceStateChange);
        if (!m_pDeviceFuncObj) {
            // Stays Capturing and in process: nothing can finish it.
            return;
        }
        const HOBJ hMode = request.GetRequestControlMode();
        const int32_t mode = hMode != INVALID_ID ? readInt32(hMode) : -1;
        if (state.isDeviceRemoved && mode != kModeTrial) {
            WorkerState::HeldRequest entry{&request, CStopWatch()};
            entry.held.restart();
            state.heldRequests.push_back(entry);
            return;
        }
        if (mode == kModeTrial) {
            m_pDeviceFuncObj->ProcessRequest(request);
        } else {
            m_pDeviceFuncObj->Execute(request);
        }
    } catch (const Ezv& error) {
        // The device end never got the request: it comes back at once, as one the driver could not process.
        ReportWorkerException("ProcessRequest", error);
        CRQItem failed = makeItem(CRQItem::qfRequestProcessed, requestWord(&request),
                                  static_cast<uint64_t>(static_cast<int64_t>(rrUnprocessible)), 1, nullptr);
        HandleRequestFinished(state, failed, true);
    }
}

void CDriver::HandleRequestFinished(WorkerState& state, const CRQItem& item, bool withStatistics)
{
    CProcHead* const pRequest = requestOf(item);
    if (!pRequest) {
        return;
    }
    CProcHead& request = *pRequest;
    const auto result = static_cast<int32_t>(static_cast<int64_t>(item.p1));
    const bool wasResetPending = state.isResetPending;
    try {
        if (withStatistics) {
            if (request.IsLockCountingEnabled()) {
                request.Lock();
            }
            request.SetState(CProcHead::rsReady, CProcHead::rsCapturing, CProcHead::kForceStateChange);
            request.SetResult(result);
            request.FlushRequestInfo();
        } else {
            request.FlushRequestInfo();
            request.Lock();
            request.SetResult(result);
        }
        request.UpdateImageBufferProps();
    } catch (const Ezv& error) {
        // The request is delivered all the same, so that it is not lost.
        ReportWorkerException("RequestFinished", error);
    }
    if (m_pDeviceFuncObj) {
        try {
            m_pDeviceFuncObj->OnRequestFinished(request);
        } catch (const Ezv& error) {
            ReportWorkerException("RequestFinished", error);
        }
    }
    // A completed request (code 13) was started like any other: it leaves the count of requests in process too,
    // or a later reset would wait for it for good.
    if (state.requestsInProcess == 0) {
        m_pLogWriter->writeError("%s(%p): Internal error! The internal counter for requests being processed is 0 "
                                 "already and should be decremented now.\n",
                                 "WorkerThread", static_cast<const void*>(this));
    } else {
        --state.requestsInProcess;
    }
    ++state.results;
    if (state.isResetPending) {
        ImageRequestUnlock(request.GetRequestNr());
        ++state.resultsDeleted;
        state.isResetPending = ReleaseWaitersIfIdle(state);
    } else {
        if (withStatistics && result != rrRequestAborted && result >= 0) {
            m_statistics.updateFrameRate(request.GetDeviceTimeStamp_us(), static_cast<uint64_t>(request.GetFrameID()));
            UpdateImageSizeAverage(request.GetImageSize());
        }
        DeliverResult(request);
    }
    if (!withStatistics) {
        return;
    }
    try {
        CCompAccessLockScope lock;
        UpdateStatistics(result, request, item.p2 != 0 && !wasResetPending);
        m_memMGR.UpdateStatistics();
    } catch (const Ezv& error) {
        ReportWorkerException("UpdateStatistics", error);
    }
}

void CDriver::DeliverResult(CProcHead& request)
{
    const int32_t queueNr = request.GetResultQueue();
    if (queueNr < 0 || static_cast<size_t>(queueNr) >= m_resultQueues.size()) {
        m_pLogWriter->writeError("%s: Result queue %d of request %d is invalid. There are %zu result queues. The "
                                 "request is unlocked.\n",
                                 "WorkerThread", queueNr, request.GetRequestNr(), m_resultQueues.size());
        ImageRequestUnlock(request.GetRequestNr());
        return;
    }
    // Under the driver lock, so that an unlock before the hand-out finds the number in the queue and takes it out.
    std::scoped_lock lock(m_driverLock);
    if (m_resultQueues[static_cast<size_t>(queueNr)]->push(
            makeItem(CRQItem::qfRequestReady, static_cast<uint64_t>(static_cast<uint32_t>(request.GetRequestNr())), 0,
                     0, nullptr)) == CRQItemQueue::kPushed) {
        request.SetWaitingResultQueue(queueNr);
    }
}

void CDriver::HandleReset(WorkerState& state, const CRQItem& item)
{
    // Request control number and mode travel on to the device end as two words.
    int64_t parameters[2] = {static_cast<int64_t>(item.p0), static_cast<int64_t>(item.p1)};
    try {
        SendDeviceControl(dcAbort, parameters, 2);
    } catch (const Ezv& error) {
        ReportWorkerException("ResetRequests", error);
    }
    // Into the result queues, which the next step empties.
    ReturnHeldRequests(state, true, rrRequestAborted);
    RemovePendingRequests(state);
    state.isResetPending = ReleaseWaitersIfIdle(state);
    if (!state.isResetPending) {
        setDoneEvent(item);
    } else if (item.pDoneEvent) {
        state.pendingResetEvents.push_back(item.pDoneEvent);
    }
    try {
        CCompAccessLockScope lock;
        m_memMGR.UpdateStatistics();
    } catch (const Ezv& error) {
        ReportWorkerException("ResetRequests", error);
    }
}

void CDriver::RemovePendingRequests(WorkerState& state)
{
    CRQItem item;
    while (m_requestQueue.pop(0, &item) == CRQItemQueue::kPopTaken) {
        if (item.function != CRQItem::qfProcessRequest) {
            continue;
        }
        ++state.requestsTaken;
        ++state.requestsDeleted;
        CProcHead* const pRequest = requestOf(item);
        if (!pRequest) {
            continue;
        }
        try {
            pRequest->SetState(CProcHead::rsReady, CProcHead::rsCapturing, CProcHead::kForceStateChange);
            ImageRequestUnlock(pRequest->GetRequestNr());
            if (CImageLayout2D* const pLayout = pRequest->GetCurrentLayout()) {
                pLayout->ReleaseBuffer();
            }
            if (m_pDeviceFuncObj) {
                m_pDeviceFuncObj->OnRequestDiscarded(*pRequest);
            }
        } catch (const Ezv& error) {
            ReportWorkerException("RemovePendingRequests", error);
        }
    }
    for (size_t queueNr = 0; queueNr < m_resultQueues.size(); ++queueNr) {
        for (;;) {
            const int requestNr = ImageRequestWaitFor(0, static_cast<int>(queueNr));
            if (requestNr < 0) {
                break;
            }
            ++state.resultsDeleted;
            ImageRequestUnlock(requestNr);
        }
    }
}

bool CDriver::ReleaseWaitersIfIdle(WorkerState& state)
{
    if (state.requestsInProcess != 0) {
        return true;
    }
    for (const auto& pQueue : m_resultQueues) {
        pQueue->requestWakeUp();
    }
    for (CEvent* pEvent : state.pendingResetEvents) {
        pEvent->set();
    }
    state.pendingResetEvents.clear();
    return false;
}

void CDriver::WriteWorkerExitLog(const WorkerState& state)
{
    int32_t timedOut = 0;
    int32_t aborted = 0;
    int32_t incomplete = 0;
    double missingData_pc = 0.0;
    int64_t retransmits = 0;
    try {
        CCompAccessLockScope lock;
        timedOut = readInt32(m_hStatisticsEntries[kTimedOutRequestsCount]);
        aborted = readInt32(m_hStatisticsEntries[kAbortedRequestsCount]);
        incomplete = readInt32(m_hStatisticsEntries[kFramesIncompleteCount]);
        missingData_pc = readDouble(m_hStatisticsEntries[kMissingDataAverage]);
        retransmits = readInt64(m_hStatisticsEntries[kRetransmitCount]);
    } catch (const Ezv& error) {
        ReportWorkerException("WorkerThread", error);
    }
    // Results a device end posted without a request it was given would make the difference negative.
    const uint64_t accounted = state.requestsDeleted + state.results;
    const uint64_t lost = state.requestsTaken > accounted ? state.requestsTaken - accounted : 0;
    m_pLogWriter->writeLoggerStatus(
        "%s: Leaving thread. %lu requests are lost (requests %lu(%lu deleted, statistics since last call to the "
        "'Reset' function of the statistics module: %d request timed out, %d aborted, %d incomplete(about %.3f%% of "
        "missing data within these requests), %ld retransmit commands issued), results %lu(%lu deleted))\n",
        "WorkerThread", static_cast<unsigned long>(lost), static_cast<unsigned long>(state.requestsTaken),
        static_cast<unsigned long>(state.requestsDeleted), timedOut, aborted, incomplete, missingData_pc,
        static_cast<long>(retransmits), static_cast<unsigned long>(state.results),
        static_cast<unsigned long>(state.resultsDeleted));
}

void CDriver::ReportWorkerException(const char* pStep, const Ezv& error) const
{
    const std::string text = error.getErrorString();
    m_pLogWriter->writeError("%s: %s: %s(%d).\n", "WorkerThread", pStep, text.c_str(), error.getErrorCode());
}

} // namespace zv
