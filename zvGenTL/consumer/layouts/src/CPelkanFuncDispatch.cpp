// The classic layout's request dispatch thread, idle stop and transport-layer lock.
#include "gentlconsumer/CPelkanFunc.h"

#include "base/LogMsgWriter.h"
#include "base/propertyTreeErrors.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/propertyTreeCalls.h"
#include "driverframework/requestTemplate.h"
#include "gentlconsumer/CGenICamDeviceData.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"

#include <mutex>

namespace zv {
namespace {

using namespace treecalls;

// Passed as the limit to both event waits in this class, so a thread waiting there depends on
// another thread calling set().
constexpr uint32_t kNoTimeLimit = 0xFFFFFFFFu;
// Positions in m_tlParamIndex that every camera has.
constexpr size_t kMandatoryTLParams[] = {0, 1, 5, 6, 7};

bool isMandatoryTLParam(size_t index)
{
    for (size_t mandatory : kMandatoryTLParams)
        if (mandatory == index)
            return true;
    return false;
}

void setWriteAccess(HOBJ hComponent, bool isWritable)
{
    setFlag(hComponent, cfWriteAccess, isWritable);
}

} // namespace

// Queues the request for the dispatch thread and returns 0 at once, so a 0 here says nothing about
// the camera. Later failures reach the caller through FinishRequestUnprocessed.
int CPelkanFunc::Execute(CProcHead& head)
{
    {
        // The request is counted before it is pushed. In the other order the dispatch thread could
        // hand it over first, CountRequestHandedOver would find 0 and skip its decrement, and the
        // count would then stay at 1 with nothing left to lower it.
        std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
        ++m_dispatchPendingCount;
    }
    CRQItem item;
    item.function = CRQItem::qfNone;
    // The queue carries the bare address of the head, so the head must stay alive until it has
    // been dispatched or aborted.
    item.p0 = reinterpret_cast<uint64_t>(&head);
    m_requestQueue.push(item, nullptr);
    return 0;
}

void* CPelkanFunc::DispatchThreadEntry(void* pArgument)
{
    static_cast<CPelkanFunc*>(pArgument)->ThreadDispatchRequests();
    return nullptr;
}

void CPelkanFunc::ThreadDispatchRequests()
{
    // The stop request is noticed between two items: a pop that times out or is woken returns
    // something other than 1 and leads back to this check. An item without a head is dropped here
    // and is not counted down.
    while (m_dispatchThread.isRunning()) {
        CRQItem item;
        if (m_requestQueue.pop(kDispatchWait_ms, &item) != 1 || item.p0 == 0)
            continue;
        DispatchRequest(*reinterpret_cast<CProcHead*>(item.p0));
        CountRequestHandedOver();
    }
}

// Brings the camera to the request's setting and then hands the request over. Every early return
// first calls FinishRequestUnprocessed, so the request still gets a result and the caller can
// count it down in each case.
void CPelkanFunc::DispatchRequest(CProcHead& head)
{
    auto* pData = dynamic_cast<CData*>(GetData(head.GetRequestNr()));
    if (pData == nullptr) {
        GetLogWriter().writeError("%s: request %d has no setting data; not processed.\n", "ThreadDispatchRequests",
                                  static_cast<int>(head.GetRequestNr()));
        FinishRequestUnprocessed(head, rrError);
        return;
    }
    CData& data = *pData;
    // Software-regulated gain and exposure replace the requested values before the comparison
    // below. A newly regulated value therefore counts as a changed setting and reaches
    // UpdateSensor.
    if (data.m_autoControlMode != 1) {
        if (data.m_softwareGainControl == 1)
            data.m_gain_dB.fill(GetGain());
        if (data.m_softwareExposureControl == 1)
            data.m_expose_us = GetExposure();
    }
    // The head receives the values after regulation, so the request reports what is really applied
    // and not what the user entered.
    head.SetGain_dB(data.m_gain_dB[0]);
    head.SetExposeTime_us(data.m_expose_us);
    if (IsDeviceStateUpToDate(data, head)) {
        // With an unchanged setting no sensor update is needed, but in single frame mode the
        // thread still waits until the streams hold no buffers before it hands over the next
        // request.
        const GenApi::CEnumerationPtr& pMode = GetMandatoryFeatures().m_pAcquisitionMode;
        if (pMode && m_pAcquisitionModeSingleFrame && IsNodeReadable(pMode) &&
            pMode->GetIntValue() == m_pAcquisitionModeSingleFrame->GetValue())
            WaitForStreamsIdle();
    } else if (const int result = UpdateSensor(data, head); result != 0) {
        // The camera is in neither state: the request must not report an image of the setting it asked for.
        FinishRequestUnprocessed(head, rrError);
        return;
    }
    head.SetVideoChannel(data.m_videoChannel);
    HandOverRequest(head);
}

void CPelkanFunc::CountRequestHandedOver()
{
    // Runs once for each item taken from the queue, also for failed ones. With 3 requests pending
    // and a waiter registered, the first two calls only lower the count to 1, and the third
    // reaches 0 and wakes the waiter.
    std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
    if (m_dispatchPendingCount > 0)
        --m_dispatchPendingCount;
    if (m_dispatchPendingCount == 0 && m_isWaitingForDispatch) {
        // Clearing the flag under the lock makes sure the event is set once for each registered
        // wait.
        m_isWaitingForDispatch = false;
        m_dispatchDoneEvent.set();
    }
}

int CPelkanFunc::HandOverRequest(CProcHead& head)
{
    // Both casts must succeed because ProcessRequest needs the GenICam types of setting and head.
    // A foreign request is finished with rrError, so callers must not finish it a second time
    // after -1.
    auto* pData = dynamic_cast<CGenICamDeviceData*>(GetData(head.GetRequestNr()));
    auto* pHead = dynamic_cast<ProcHeadGenTLConsumer*>(&head);
    if (pData == nullptr || pHead == nullptr) {
        GetLogWriter().writeError("%s: request %d is no request of this device; not processed.\n",
                                  "ThreadDispatchRequests", static_cast<int>(head.GetRequestNr()));
        FinishRequestUnprocessed(head, rrError);
        return -1;
    }
    ProcessRequest(*pData, *pHead);
    return 0;
}

void CPelkanFunc::FinishRequestUnprocessed(CProcHead& head, int32_t result)
{
    // The result goes back through the driver's result queue. Without a driver there is no queue
    // and the call has no effect.
    if (CDriver* pDriver = GetDriver())
        pDriver->QueueRequestResult(result, &head, 1);
}

// Compares just the fields that need a sensor update when they change. A new camera parameter in
// CData has to be added here, or a change of it alone would be taken as up to date.
bool CPelkanFunc::IsCameraParameterPartEqual(const CData& a, const CData& b)
{
    const bool isLeadingBlockEqual = a.m_leadingValue == b.m_leadingValue && a.m_aoiOffsetX == b.m_aoiOffsetX &&
                                     a.m_aoiOffsetY == b.m_aoiOffsetY && a.m_aoiWidth == b.m_aoiWidth &&
                                     a.m_aoiHeight == b.m_aoiHeight && a.m_gain_dB == b.m_gain_dB;
    const bool isParameterBlockEqual =
        a.m_offset_pc == b.m_offset_pc && a.m_binningH == b.m_binningH && a.m_binningV == b.m_binningV &&
        a.m_testMode == b.m_testMode && a.m_pixelClock == b.m_pixelClock &&
        a.m_burstFrameCount == b.m_burstFrameCount && a.m_hdrEnable == b.m_hdrEnable && a.m_hdrMode == b.m_hdrMode &&
        a.m_kneePointVoltage_mV == b.m_kneePointVoltage_mV && a.m_kneePointExposure_ppm == b.m_kneePointExposure_ppm &&
        a.m_chunkModeActive == b.m_chunkModeActive && a.m_chunkEnable == b.m_chunkEnable;
    if (!isLeadingBlockEqual || !isParameterBlockEqual || a.m_exposeMode != b.m_exposeMode)
        return false;
    // The exposure time counts only in standard mode. Two settings with 10000 and 20000 us differ
    // there, but are equal when both use the same other exposure mode.
    return a.m_exposeMode != kExposeModeStandard || a.m_expose_us == b.m_expose_us;
}

bool CPelkanFunc::IsDeviceStateUpToDate(const CData& data, CProcHead& head)
{
    // The custom check runs only when the common part is equal, so it must not be relied on for
    // side effects.
    return IsCameraParameterPartEqual(data, m_appliedSetting) && IsSettingUnchangedCustom(data, head);
}

// Blocks the dispatch thread until CheckAcquisitionIdleTime finds no stream buffers in use.
// StopDispatchThread and ReleasePendingCommandWaiters set the same event, so a return from the
// wait does not prove that the streams are idle.
void CPelkanFunc::WaitForStreamsIdle()
{
    {
        std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
        if (HasAnyStreamChannelBuffersInUse())
            m_waitingForStreamsIdle = true;
    }
    // Clears the flag on every way out, also on an exception. A flag left standing would keep
    // CheckAcquisitionIdleTime in its wake-up branch and suppress the idle stop.
    struct ClearFlag
    {
        CPelkanFunc& self;
        ~ClearFlag()
        {
            std::lock_guard<CCriticalSection> lock(self.GetAcquisitionLock());
            self.m_waitingForStreamsIdle = false;
        }
    };
    bool isWaiting = false;
    {
        std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
        isWaiting = m_waitingForStreamsIdle;
    }
    if (!isWaiting)
        return;
    const ClearFlag clear{*this};
    m_streamsIdleEvent.waitFor(kNoTimeLimit);
}

// Lets a caller wait until the dispatch thread has handed over all counted requests, after
// releasing the waiter of the pending request list.
void CPelkanFunc::ReleasePendingCommandWaiters()
{
    bool mustWait = false;
    {
        std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
        // Without a running thread nothing would ever hand the requests over.
        if (m_dispatchPendingCount != 0 && m_dispatchThread.isRunning()) {
            m_isWaitingForDispatch = true;
            mustWait = true;
        }
        GetPendingRequests().ReleaseWaiter();
        // An abort must not wait for buffers that only the aborted acquisition would give back.
        if (mustWait && m_waitingForStreamsIdle)
            m_streamsIdleEvent.set();
    }
    // The wait happens after the lock is released, because CountRequestHandedOver needs the same
    // lock to set the event.
    if (mustWait)
        m_dispatchDoneEvent.waitFor(kNoTimeLimit);
}

void CPelkanFunc::ReleaseInternalBuffers()
{
    // The dispatch thread works on requests and streams, so it has to end before the base class
    // releases the buffers.
    StopDispatchThread();
    CGenTLFunc::ReleaseInternalBuffers();
}

void CPelkanFunc::StopDispatchThread()
{
    // The stop request comes first, so that a thread woken by the next two calls finds isRunning()
    // false and leaves its loop. One call ends a wait in the queue, the other a wait for idle
    // streams. Without them end() could be held up by a blocked thread.
    m_dispatchThread.requestStop();
    m_requestQueue.requestWakeUp();
    m_streamsIdleEvent.set();
    m_dispatchThread.end();
    // Drained after the thread has ended, so that the two do not take items from the queue side by
    // side.
    AbortQueuedRequests();
}

void CPelkanFunc::AbortQueuedRequests()
{
    CRQItem item;
    // A wait time of 0 empties the queue without blocking. Each request found gets
    // rrRequestAborted, so its owner still receives a result.
    while (m_requestQueue.pop(0, &item) == 1) {
        if (item.p0 != 0)
            FinishRequestUnprocessed(*reinterpret_cast<CProcHead*>(item.p0), rrRequestAborted);
        CountRequestHandedOver();
    }
    std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
    // Requests counted without an item in the queue are written off here, and a waiter still
    // registered is released, as no thread is left to do it.
    m_dispatchPendingCount = 0;
    if (m_isWaitingForDispatch) {
        m_isWaitingForDispatch = false;
        m_dispatchDoneEvent.set();
    }
}

void CPelkanFunc::CheckAcquisitionIdleTime(uint32_t& idleTime_ms)
{
    std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
    // Waking a waiting dispatch thread goes before the idle stop: while it waits, a request is
    // still to come and the acquisition is not idle in that sense.
    if (m_waitingForStreamsIdle && !HasAnyStreamChannelBuffersInUse()) {
        m_streamsIdleEvent.set();
    } else if (idleTime_ms >= GetAcquisitionIdleTimeMax_ms() && !HasAnyStreamChannelBuffersInUse()) {
        // Multi-frame mode is stopped even when no stream reports that it is grabbing.
        const bool isMultiFrame =
            GetMultiFrameEntry() && GetMandatoryFeatures().m_pAcquisitionMode &&
            IsNodeReadable(GetMandatoryFeatures().m_pAcquisitionMode) &&
            GetMandatoryFeatures().m_pAcquisitionMode->GetIntValue() == GetMultiFrameEntry()->GetValue();
        if (isMultiFrame || IsAnyStreamChannelGrabbing()) {
            if (IsNodeWritable(GetSourceSelector()))
                StopAcquisition_MultiSource(true);
            else
                StopAcquisition_Standard(true, true, false);
        }
    }
    // With a maximum of 1000 ms, an idle time of 1000 already allows the stop but keeps its value,
    // while 1001 is set back to 0 for the caller.
    if (idleTime_ms > GetAcquisitionIdleTimeMax_ms())
        idleTime_ms = 0;
}

void CPelkanFunc::SetLayoutAcquisitionActive(bool active)
{
    // The access flags change first. If a mandatory property is missing this call throws, and
    // m_tlParamsLocked keeps its old value.
    SetTLParamsLocked(active);
    m_tlParamsLocked.store(active, std::memory_order_release);
}

void CPelkanFunc::SetTLParamsLocked(bool locked)
{
    CDriver* pDriver = GetDriver();
    if (pDriver == nullptr)
        return;
    const HOBJ hTransportLayer = entryOf(firstEntryOf(pDriver->GetSystemList()), kSystemTransportLayerIndex);
    const HOBJ hListFirst = firstEntryOf(hTransportLayer);
    // Turns a position in m_tlParamIndex into a property handle, and throws
    // KELVANE_COMPONENT_NOT_FOUND if it was not created or has vanished.
    const auto propertyAt = [&](size_t i) {
        // Index 0xFFFF would address the list itself.
        const HOBJ hProp = entryOf(hListFirst, m_tlParamIndex[i]);
        if (m_tlParamIndex[i] == kTLParamNotCreated || !hasComponentAt(hProp))
            throwPropertyTreeError(hListFirst, KELVANE_COMPONENT_NOT_FOUND);
        return hProp;
    };
    const bool isWritable = !locked;
    // The first property tells the current state.
    if (hasFlag(propertyAt(0), cfWriteAccess) == isWritable)
        return;
    // Optional positions without a property are passed over: position 2 set to kTLParamNotCreated
    // is skipped, whereas position 5 in the same state goes on to propertyAt and throws.
    for (size_t i = 0; i < kTLParamCount; ++i) {
        if (m_tlParamIndex[i] == kTLParamNotCreated && !isMandatoryTLParam(i))
            continue;
        // A mandatory entry that is missing throws here.
        setWriteAccess(propertyAt(i), isWritable);
    }
}

int CPelkanFunc::UpdateAutoControlAccess(HOBJ hAutoControlMode, HOBJ hAutoGainControl, HOBJ hAutoExposeControl)
{
    // The three properties follow the write access of the device. Without a device they become
    // read-only.
    const bool isWritable = GetDevicePelkan() != nullptr && GetDevicePelkan()->HasWriteAccess();
    for (HOBJ hProp : {hAutoControlMode, hAutoGainControl, hAutoExposeControl})
        setWriteAccess(hProp, isWritable);
    return 0;
}

void CPelkanFunc::RunAutoControl(CProcHead& head)
{
    CDriver* pDriver = GetDriver();
    ApplyAutoControl(head, pDriver ? static_cast<int32_t>(pDriver->GetRequestCount()) : 0);
}

void CPelkanFunc::UpdateVideoChannelFromChunk(CProcHead& head)
{
    // A channel delivered with the image replaces the requested one that DispatchRequest stored.
    // If the chunk is not readable, the stored one stays.
    const GenApi::CIntegerPtr pChannel = GetChunkFeatures().ChunkVideoChannel();
    if (IsNodeReadable(pChannel))
        head.SetVideoChannel(static_cast<int32_t>(pChannel->GetValue()));
}

} // namespace zv
