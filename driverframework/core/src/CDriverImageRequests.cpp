// The image request methods of the driver interface: reserving and queueing a request, waiting for it, giving it
// back, resets, and the request-control factory.
#include "driverframework/CDriver.h"

#include "driverConstants.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"

namespace zv {

using namespace treecalls;

namespace {

// Request controls are entries of the request controls list; index 0xFFFF would name the list itself.
constexpr int kLastRequestControlNr = 0xFFFE;
// The low 16 bits of a queue item's p0 hold the request number: 0x20005 gives request 5.
constexpr uint64_t kRequestNrMask = 0xFFFF;
// Call records of the "@iss" factories: new name, source name, optionally the record for the new handle.
constexpr size_t kCreateCallRecordCount = 2;
// Index of the optional third record, present if the caller passed more than two.
constexpr size_t kCreateHandleRecord = 2;

// Does no range check. DriverForCall must have confirmed the record count before, through its
// "need" argument.
int intRecord(const ParamRecord* pRecords, size_t index)
{
    return pRecords[index].value.intRep;
}

// A text of a call record; null for another type.
const char* textRecord(const ParamRecord& record)
{
    return record.type == prtString ? record.value.pcRep : nullptr;
}

} // namespace

// ---- Method entry points ----

CDriver* CDriver::DriverForCall(const char* pFunction, const ParamRecord* pUserRecords, size_t userRecordCount,
                                const ParamRecord* pCallerRecords, size_t callerRecordCount, size_t need, int& code)
{
    // Common first step of the entry points: finds the driver and checks the number of caller
    // records. A null result tells the caller to return the value left in "code".
    auto* pDriver = static_cast<CDriver*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (!pDriver) {
        code = kDevHandleInvalid;
        return nullptr;
    }
    // A null record pointer counts as zero records, whatever count came with it.
    const size_t got = pCallerRecords ? callerRecordCount : 0;
    if (got < need) {
        code = kDevWrongInputParamCount;
        pDriver->ReportError(
            pFunction, __LINE__, code,
            sprintf("Invalid parameter count(got: %d, need: %d)", static_cast<int>(got), static_cast<int>(need)));
        return nullptr;
    }
    code = 0;
    return pDriver;
}

int CDriver::DriverImageRequestSingle(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                      ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    // DriverForCall serves here as the count check alone, since ObjectHandlerCall gets the user
    // records and finds the driver itself. Without the check, reading record 0 could run past the
    // records given.
    int code = 0;
    if (!DriverForCall("DriverImageRequestSingle", pUserRecords, userRecordCount, pCallerRecords, callerRecordCount, 1,
                       code))
        return code;
    return ObjectHandlerCall(&CDriver::ImageRequestSingle, intRecord(pCallerRecords, 0), pUserRecords, userRecordCount);
}

int CDriver::DriverImageRequestUnlock(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                      ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    int code = 0;
    if (!DriverForCall("DriverImageRequestUnlock", pUserRecords, userRecordCount, pCallerRecords, callerRecordCount, 1,
                       code))
        return code;
    return ObjectHandlerCall(&CDriver::ImageRequestUnlock, intRecord(pCallerRecords, 0), pUserRecords, userRecordCount);
}

int CDriver::DriverImageRequestConfigure(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                         ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    int code = 0;
    if (!DriverForCall("DriverImageRequestConfigure", pUserRecords, userRecordCount, pCallerRecords, callerRecordCount,
                       1, code))
        return code;
    return ObjectHandlerCall(&CDriver::ImageRequestConfigure, intRecord(pCallerRecords, 0), pUserRecords,
                             userRecordCount);
}

int CDriver::DriverImageRequestResultQueueElementCount(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                       ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    int code = 0;
    if (!DriverForCall("DriverImageRequestResultQueueElementCount", pUserRecords, userRecordCount, pCallerRecords,
                       callerRecordCount, 1, code))
        return code;
    return ObjectHandlerCall(&CDriver::ImageRequestResultQueueElementCount, intRecord(pCallerRecords, 0), pUserRecords,
                             userRecordCount);
}

int CDriver::DriverImageRequestWaitFor(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                       ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    int code = 0;
    CDriver* const pDriver = DriverForCall("DriverImageRequestWaitFor", pUserRecords, userRecordCount, pCallerRecords,
                                           callerRecordCount, 2, code);
    if (!pDriver)
        return code;
    return WaitForOnLiveDriver(pDriver, intRecord(pCallerRecords, 0), intRecord(pCallerRecords, 1));
}

int CDriver::DriverImageRequestReset(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    int code = 0;
    CDriver* const pDriver = DriverForCall("DriverImageRequestReset", pUserRecords, userRecordCount, pCallerRecords,
                                           callerRecordCount, 2, code);
    if (!pDriver)
        return code;
    // Record 0 is the request control number and record 1 the reset mode. The member takes two
    // ints and is called directly.
    return pDriver->ImageRequestReset(intRecord(pCallerRecords, 0), intRecord(pCallerRecords, 1));
}

int CDriver::DriverCreateRequestControl(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                        ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    int code = 0;
    CDriver* const pDriver = DriverForCall("DriverCreateRequestControl", pUserRecords, userRecordCount, pCallerRecords,
                                           callerRecordCount, kCreateCallRecordCount, code);
    if (!pDriver)
        return code;
    // The shared creation code checks both names and then calls the given member function, so
    // settings and request controls follow the same naming rules.
    return pDriver->CreateListFromCall("DriverCreateRequestControl", "request control", &CDriver::CreateRequestControl,
                                       pCallerRecords, callerRecordCount);
}

int CDriver::DriverCreateSetting(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                 ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    int code = 0;
    CDriver* const pDriver = DriverForCall("DriverCreateSetting", pUserRecords, userRecordCount, pCallerRecords,
                                           callerRecordCount, kCreateCallRecordCount, code);
    if (!pDriver)
        return code;
    return pDriver->CreateListFromCall("DriverCreateSetting", "setting", &CDriver::CreateSetting, pCallerRecords,
                                       callerRecordCount);
}

int CDriver::DriverGetInstance(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    // A method's result is an int: only the low 32 bits of the address travel.
    return static_cast<int>(reinterpret_cast<intptr_t>(ObjectFromUserRecords(pUserRecords, userRecordCount)));
}

// Body shared by the "@iss" factories. It checks the names, lets "create" build the list and
// stores the new handle for the caller. Both records must exist already, which the entry points
// ensure by asking DriverForCall for two.
int CDriver::CreateListFromCall(const char* pFunction, const char* pWhat,
                                HOBJ (CDriver::*create)(const std::string&, const std::string&),
                                ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    // Null stands for a record of another type as well as for a string record without text; both
    // are refused below.
    const char* const pName = textRecord(pCallerRecords[0]);
    const char* const pSourceName = textRecord(pCallerRecords[1]);
    if (!pName || !pSourceName) {
        ReportError(pFunction, __LINE__, kDevInputParamInvalid,
                    sprintf("At least one input parameter is invalid(unassigned): %p %p",
                            static_cast<const void*>(pName), static_cast<const void*>(pSourceName)));
        return kDevInputParamInvalid;
    }
    if (*pSourceName == '\0') {
        ReportError(pFunction, __LINE__, kDevInputParamInvalid,
                    sprintf("The name of the source %s must be specified", pWhat));
        return kDevInputParamInvalid;
    }
    // Applications find settings and request controls by a '/'-separated path: a list that no path names could be
    // neither found nor deleted, and one without a name not loaded again.
    if (*pName == '\0') {
        ReportError(pFunction, __LINE__, kDevInputParamInvalid,
                    sprintf("The name of the new %s must be specified", pWhat));
        return kDevInputParamInvalid;
    }
    if (std::strchr(pName, '/')) {
        ReportError(pFunction, __LINE__, kDevInputParamInvalid,
                    sprintf("The name of the new %s must not contain '/': '%s'", pWhat, pName));
        return kDevInputParamInvalid;
    }
    try {
        const HOBJ hList = (this->*create)(pName, pSourceName);
        // With just the two names the list is created all the same, but its handle is not handed
        // back.
        if (callerRecordCount > kCreateHandleRecord) {
            // The type is set together with the value, because the record may have come in as
            // something else.
            pCallerRecords[kCreateHandleRecord].type = prtHandle;
            pCallerRecords[kCreateHandleRecord].value.hObj = hList;
        }
        return 0;
    } catch (const Ezv& error) {
        ReportError(pFunction, __LINE__, error.getErrorCode(), error.getErrorString());
        return error.getErrorCode();
    }
}

// ---- Bodies ----

int CDriver::ImageRequestSingle(int requestCtrlNr)
{
    // Declared outside the try block so that the handler can see whether a request is still
    // claimed and has to go back.
    CProcHead* pRequest = nullptr;
    try {
        const HOBJ hControl = (requestCtrlNr >= 0 && requestCtrlNr <= kLastRequestControlNr)
                                  ? entryOf(firstEntryOf(m_hRequestControls), static_cast<uint32_t>(requestCtrlNr))
                                  : INVALID_ID;
        // A number that names no control fails here with the tree's error.
        const HOBJ hControlFirst = firstEntryOf(hControl);
        const HOBJ hRequestToUse = boundEntry(hControlFirst, kRequestCtrlRequestToUse);
        const HOBJ hMode = boundEntry(hControlFirst, kRequestCtrlMode);
        // An entry that the control does not have reads as -1. For the mode, -1 means an ordinary
        // request.
        const int32_t requestToUse = hRequestToUse != INVALID_ID ? readInt32(hRequestToUse) : -1;
        const int32_t mode = hMode != INVALID_ID ? readInt32(hMode) : -1;
        // Decided before anything is reserved: this mode describes a buffer layout and neither
        // claims nor queues a request.
        if (mode == kModeUpdateBufferLayout) {
            return UpdateCurrentRequestLayout(hControl);
        }
        // On success pRequest is set and this call is responsible for the request until it is
        // queued. If it stays null, "claimed" holds the result to return.
        const int claimed = ReserveRequest(requestToUse, pRequest, CProcHead::rsWaiting);
        if (!pRequest) {
            return claimed;
        }
        // The binding has to be in place and up to date before Prepare gets the request.
        pRequest->BindRequestControl(hControl);
        pRequest->UpdateRequestControlBinding();
        CFuncObj* const pLastStage = m_funcObjs.GetLastStage();
        if (!pLastStage) {
            throw EInternalError("The driver has no processing chain");
        }
        const int prepared = pLastStage->Prepare(*pRequest);
        if (prepared != 0) {
            // The exchange empties pRequest before the return begins. Should returning the request
            // throw, the handler finds null and does not return it a second time.
            ReturnClaimedRequest(*std::exchange(pRequest, nullptr));
            return prepared;
        }
        // Drawn after Prepare succeeded, so a refused request uses up no number. With the counter
        // at 7 this request gets 7 and the next one 8; the atomic access keeps simultaneous
        // callers from drawing the same number.
        pRequest->SetSequenceID(std::atomic_ref<int32_t>(m_requestSequenceCounter).fetch_add(1));
        // Copied before the push: once queued, the request belongs to the processing side, and on
        // the failure path pRequest is already null when the message needs the number.
        const int32_t requestNr = pRequest->GetRequestNr();
        CRQItem item;
        item.function = CRQItem::qfProcessRequest;
        // The item carries the address of the request, not a copy, so the object must stay in
        // place until the item has been handled.
        item.p0 = reinterpret_cast<uintptr_t>(pRequest);
        if (m_requestQueue.push(item) != CRQItemQueue::kPushed) {
            // Nobody would ever take it: it goes back instead of staying Waiting for good.
            ReturnClaimedRequest(*std::exchange(pRequest, nullptr));
            ReportError("ImageRequestSingle", __LINE__, kDmrInternalError,
                        sprintf("Request %d could not be queued as the request queue is closed. The driver might be "
                                "shutting down",
                                requestNr));
            return kDmrInternalError;
        }
        return requestNr;
    } catch (const Ezv& error) {
        // Not null means that the exception came while this call still held the request. Without
        // the return it would stay claimed.
        if (pRequest) {
            ReturnClaimedRequest(*pRequest);
        }
        ReportError("ImageRequestSingle", __LINE__, error.getErrorCode(),
                    sprintf("RequestControl %d. An exception occurred: %s(%d)", requestCtrlNr,
                            error.getErrorString().c_str(), error.getErrorCode()));
        return error.getErrorCode();
    }
}

// Gives back a request that was claimed but not queued. The state is forced to ready first, since
// the request did not go through processing, and the normal unlock then does the rest.
void CDriver::ReturnClaimedRequest(CProcHead& request)
{
    request.SetState(CProcHead::rsReady, CProcHead::rsCapturing, CProcHead::kForceStateChange);
    ImageRequestUnlock(request.GetRequestNr());
}

// Works out the buffer layout for the control's current values using one request kept for this
// purpose. It runs the same binding and Prepare steps as a real request, but publishes the
// resulting buffer properties instead of queueing it.
int CDriver::UpdateCurrentRequestLayout(HOBJ hControl)
{
    // The layout request is shared by all calls, so the lock is held from binding to release;
    // otherwise two controls could mix their values in it.
    std::scoped_lock lock(m_layoutLock);
    CFuncObj* const pLastStage = m_funcObjs.GetLastStage();
    if (!m_pCurrentRequestLayout || !pLastStage) {
        throw EInternalError("The driver has no request describing the current buffer layout");
    }
    CProcHead& layoutRequest = *m_pCurrentRequestLayout;
    layoutRequest.BindRequestControl(hControl);
    layoutRequest.UpdateRequestControlBinding();
    const int prepared = pLastStage->Prepare(layoutRequest);
    if (prepared != 0) {
        return prepared;
    }
    // The result is kept rather than acted on at once, so the properties are updated and the
    // buffer is released even when the device end reports a failure.
    const int result = deviceFuncObj().PrepareBuffer(layoutRequest);
    CImageLayout2D* const pLayout = layoutRequest.GetCurrentLayout();
    layoutRequest.SetImageBufferFromLayout(pLayout);
    layoutRequest.UpdateImageBufferProps();
    if (pLayout) {
        // Comes after the properties were written, as the buffer is needed just to describe it.
        pLayout->ReleaseBuffer();
    }
    return result;
}

// Returns 0 for a usable index and otherwise reports the error. With two queues, 0 and 1 pass
// while -1 and 2 are refused. The sign is tested first because the cast would turn -1 into a huge
// number.
int CDriver::CheckResultQueueIndex(const char* pFunction, int queueNr) const
{
    if (queueNr >= 0 && static_cast<size_t>(queueNr) < m_resultQueues.size()) {
        return 0;
    }
    ReportError(pFunction, __LINE__, kDmrInvalidQueueSelection,
                sprintf("Queue index %d is invalid. There are %d queues available for this operation", queueNr,
                        static_cast<int>(m_resultQueues.size())));
    return kDmrInvalidQueueSelection;
}

// Decides whether a number taken from a result queue still stands for a finished request. The
// request remembers the queue its result waits in, and clearing that under the lock lets one
// caller win: for request 5 waiting in queue 1, the first call with (5, 1) returns true and a
// second one false.
bool CDriver::TakeWaitingResult(int requestNr, int queueNr)
{
    std::scoped_lock lock(m_driverLock);
    // The number comes from a queue item and may be older than the present set of requests, so it
    // is checked before use.
    if (requestNr < 0 || static_cast<size_t>(requestNr) >= m_requests.size()) {
        return false;
    }
    CProcHead& request = *m_requests[static_cast<size_t>(requestNr)];
    if (request.GetWaitingResultQueue() != queueNr) {
        return false;
    }
    request.SetWaitingResultQueue(-1);
    return true;
}

// Removes a request's number from the result queue in which it waits. TakeWaitingResult guards the
// same mark with m_driverLock, which is not taken here, so callers need to hold it.
void CDriver::WithdrawWaitingResult(CProcHead& request)
{
    const int32_t queueNr = request.GetWaitingResultQueue();
    if (queueNr < 0) {
        return;
    }
    // The mark goes first: a waiter that has already popped the number then fails in
    // TakeWaitingResult and passes over it.
    request.SetWaitingResultQueue(-1);
    if (static_cast<size_t>(queueNr) >= m_resultQueues.size()) {
        return;
    }
    // The queue keeps the order of the other numbers. Only as many items are taken as it holds: a take from the empty
    // queue would use up a wake-up meant for a waiting thread.
    CRQItemQueue& queue = *m_resultQueues[static_cast<size_t>(queueNr)];
    // Held across taking out and putting back, so that other threads neither see the half-emptied
    // queue nor push in between and upset the order.
    std::lock_guard<CCriticalSection> queueLock(queue.getLock());
    // Widened by way of uint32_t, so that the upper 32 bits are zero.
    const auto requestNr = static_cast<uint64_t>(static_cast<uint32_t>(request.GetRequestNr()));
    std::vector<CRQItem> kept;
    CRQItem item;
    // From a queue holding 3, 5, 7, withdrawing 5 takes out all three, keeps 3 and 7 and pushes
    // them back in that order. The count is read once, before the first take.
    for (size_t count = queue.size(); count > 0 && queue.pop(0, &item) == CRQItemQueue::kPopTaken; --count) {
        // Items with another function are kept even if their low bits happen to match the number.
        if (item.function != CRQItem::qfRequestReady || (item.p0 & kRequestNrMask) != requestNr) {
            kept.push_back(item);
        }
    }
    for (const CRQItem& keptItem : kept) {
        queue.push(keptItem);
    }
}

// Returns the number of a finished request from the given queue, or an error code. Stale numbers
// are skipped within the one timeout, so they do not lengthen the wait.
int CDriver::ImageRequestWaitFor(int timeout_ms, int queueNr)
{
    if (const int code = CheckResultQueueIndex("ImageRequestWaitFor", queueNr); code != 0) {
        return code;
    }
    CRQItem item;
    // Any negative timeout means waiting without limit.
    const uint64_t timeout = timeout_ms < 0 ? kInfiniteTimeoutMs : static_cast<uint64_t>(timeout_ms);
    CStopWatch waited;
    int result = CRQItemQueue::kPopTimeout;
    for (;;) {
        const uint64_t elapsed_ms = static_cast<uint64_t>(waited.elapsed() * 1000.0);
        // Each pass waits for what is left of the timeout: of 100 ms with 30 ms gone, 70 remain.
        // At 130 ms the minimum makes it 0, where a plain unsigned subtraction would wrap round to
        // an enormous wait.
        const uint64_t left = timeout == kInfiniteTimeoutMs ? timeout : timeout - std::min(timeout, elapsed_ms);
        result = m_resultQueues[static_cast<size_t>(queueNr)]->pop(left, &item);
        // A number whose request was unlocked before it was handed out is no longer that request's: it is passed over.
        if (result != CRQItemQueue::kPopTaken || item.function != CRQItem::qfRequestReady ||
            TakeWaitingResult(static_cast<int>(item.p0 & kRequestNrMask), queueNr)) {
            break;
        }
    }
    switch (result) {
    case CRQItemQueue::kPopTaken:
        if (item.function == CRQItem::qfRequestReady) {
            // The number was claimed in the loop above, so no second waiter gets it.
            return static_cast<int>(item.p0 & kRequestNrMask);
        }
        ReportError("ImageRequestWaitFor", __LINE__, kDevWaitForRequestFailed,
                    sprintf("Invalid item.Function == %d", item.function));
        return kDevWaitForRequestFailed;
    case CRQItemQueue::kPopWokenOrFailed:
        // An abandoned wait sets the last error but is not reported through ReportError.
        kelvaneSetLastError(kDmrWaitAbandoned, "Wait operation has been abandoned");
        return kDmrWaitAbandoned;
    case CRQItemQueue::kPopTimeout:
        // An elapsed timeout is an ordinary outcome and returns without a report. It shares its
        // code with the invalid item above, so callers cannot tell the two apart by the result.
        return kDevWaitForRequestFailed;
    default:
        ReportError(
            "ImageRequestWaitFor", __LINE__, kDevWaitForRequestFailed,
            sprintf("Unexpected result while waiting %d ms for result queue %d: %d", timeout_ms, queueNr, result));
        return kDevWaitForRequestFailed;
    }
}

// Gives a request back to the driver. The lock covers both the range check and the unlock, so the
// set of requests is guarded between them.
int CDriver::ImageRequestUnlock(int requestNr)
{
    std::scoped_lock lock(m_driverLock);
    if (requestNr < 0 || static_cast<size_t>(requestNr) >= m_requests.size()) {
        ReportError("ImageRequestUnlock", __LINE__, kDevInvalidRequestNumber,
                    sprintf("Request number %d is invalid", requestNr));
        return kDevInvalidRequestNumber;
    }
    try {
        return ProcHeadUnlock(*m_requests[static_cast<size_t>(requestNr)], requestNr);
    } catch (const Ezv& error) {
        // The result is kDevInternalError whatever the exception was; the exception's own code
        // appears in the message text.
        ReportError("ImageRequestUnlock", __LINE__, kDevInternalError,
                    sprintf("Exception caught while processing request number %d: %s(%d)", requestNr,
                            error.getErrorString().c_str(), error.getErrorCode()));
        return kDevInternalError;
    }
}

// Reserves one particular request in the state rsBeingConfigured, where ImageRequestSingle uses
// rsWaiting. The request is not queued.
int CDriver::ImageRequestConfigure(int requestNr)
{
    std::scoped_lock lock(m_driverLock);
    try {
        CProcHead* pRequest = nullptr;
        // The pointer is needed for the call alone; the caller gets just the result code.
        return ReserveRequest(requestNr, pRequest, CProcHead::rsBeingConfigured);
    } catch (const Ezv& error) {
        ReportError("ImageRequestConfigure", __LINE__, error.getErrorCode(),
                    sprintf("Exception caught while processing request number %d: %s(%d)", requestNr,
                            error.getErrorString().c_str(), error.getErrorCode()));
        return error.getErrorCode();
    }
}

int CDriver::ImageRequestResultQueueElementCount(int queueNr)
{
    if (const int code = CheckResultQueueIndex("ImageRequestResultQueueElementCount", queueNr); code != 0) {
        return code;
    }
    // A momentary count: waiting threads and finishing requests may change it before the caller
    // looks at it.
    return static_cast<int>(m_resultQueues[static_cast<size_t>(queueNr)]->size());
}

// Hands a reset to the worker thread and waits up to m_resetWait_ms for it to end. A result of
// kDmrTimeout does not cancel the reset, which stays with the worker.
int CDriver::ImageRequestReset(int requestCtrlNr, int mode)
{
    // Without the worker nobody would take the item, and the wait below would just run into its
    // timeout.
    if (!m_workerThread.isRunning()) {
        ReportWarning("ImageRequestReset", __LINE__, kDmrInternalError,
                      "The driver main worker thread is not running thus waiting for work to get done here does not "
                      "make sense");
        return kDmrInternalError;
    }
    // The worker sets the event when the reset ends, which may be after this call gave up waiting.
    auto pDone = std::make_unique<CEvent>();
    CRQItem item;
    item.function = CRQItem::qfResetRequests;
    // Widening through int64_t preserves the sign, so a negative control number such as -1 can be
    // recovered from the unsigned field.
    item.p0 = static_cast<uint64_t>(static_cast<int64_t>(requestCtrlNr));
    item.p1 = static_cast<uint64_t>(static_cast<int64_t>(mode));
    // The item holds a plain pointer and pDone keeps ownership, so the event must live until the
    // worker has set it.
    item.pDoneEvent = pDone.get();
    // An item that was refused is held by nobody, so the event can be destroyed on return. The
    // caller gets 0, and the failure shows in the log.
    if (m_controlQueue.push(item) != CRQItemQueue::kPushed) {
        m_pLogWriter->writeError(
            "%s: Failed to push image request reset message into queue. Driver might be shutting down.\n",
            "ImageRequestReset");
        return 0;
    }
    if (pDone->waitFor(m_resetWait_ms) == kWaitSignalled) {
        // The worker sets the done events of all resets at once: those given up on before are set as well.
        const std::lock_guard<std::mutex> lock(m_resetEventsLock);
        m_abandonedResetEvents.clear();
        return 0;
    }
    {
        const std::lock_guard<std::mutex> lock(m_resetEventsLock);
        // Moving the owner leaves the event at its address, so the worker's pointer stays valid.
        // If the event were destroyed here, the worker would later set freed memory. It is kept
        // until a later reset is signalled in time and clears the list.
        m_abandonedResetEvents.push_back(std::move(pDone));
    }
    ReportError("ImageRequestReset", __LINE__, kDmrTimeout,
                sprintf("The requests at the device did not come back within %u ms of the reset; the reset ends "
                        "once they do",
                        m_resetWait_ms));
    return kDmrTimeout;
}

} // namespace zv
