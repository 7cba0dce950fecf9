// The error and event listeners of the acquisition function object, the waits of its worker threads and the
// shut-down that ends them.
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/nodeMapLookups.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLEvent.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zv {
namespace {

using treecalls::existsAt;
using treecalls::readInt32;

constexpr const char* kThreadErrorListener = "ThreadErrorListener";
constexpr const char* kThreadEventListener = "ThreadEventListener";
// Equals DEVICE_ACCESS_STATUS_OPEN_READONLY, the last status isConnectableStatus knows; anything
// above it is logged and not acted on.
constexpr int32_t kHighestKnownAccessStatus = 6;

// Any other status, such as busy or no access, leaves the error listener polling.
bool isConnectableStatus(int32_t status)
{
    return status == DEVICE_ACCESS_STATUS_READWRITE || status == DEVICE_ACCESS_STATUS_READONLY ||
           status == DEVICE_ACCESS_STATUS_OPEN_READWRITE || status == DEVICE_ACCESS_STATUS_OPEN_READONLY;
}

} // namespace

// Seconds from an arbitrary start, so only differences between two readings mean anything. A clock
// set in m_workerWaits takes precedence; the fallback is steady and does not jump when the system
// time is changed.
double CGenTLFunc::WorkerClock_s() const
{
    if (m_workerWaits.clock_s)
        return m_workerWaits.clock_s();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CGenTLFunc::WorkerSleep(uint32_t duration_ms) const
{
    if (m_workerWaits.sleep_ms)
        m_workerWaits.sleep_ms(duration_ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}

// ---- Error listener ----

void* CGenTLFunc::ErrorListenerThreadEntry(void* pArgument)
{
    // The argument must be the CGenTLFunc that started the thread, and it has to outlive the
    // thread.
    static_cast<CGenTLFunc*>(pArgument)->ThreadErrorListener();
    return nullptr;
}

void CGenTLFunc::ThreadErrorListener()
{
    // Unregistered and freed when the thread leaves, or by a stop that still kills its wait then.
    const auto pEvent =
        std::make_shared<GenTLEvent>(m_pProducer, m_pDevicePelkan->GetDeviceHandle(), EVENT_ERROR, &GetLogWriter());
    if (!pEvent->IsUsable())
        return;
    {
        // Publishing under the lock lets EndErrorListenerThread find the event and end a wait that
        // is already running. The wake structure holds it weakly; pEvent in this function is what
        // keeps it alive.
        const std::lock_guard<std::mutex> lock(m_errorListenerWake.lock);
        m_errorListenerWake.pEvent = pEvent;
    }
    ErrorListenerState state;
    // Ends on a requested stop or when a step finds the event handle invalid.
    while (m_errorListenerThread.isRunning() && !state.isStopped)
        ErrorListenerStep(*pEvent, state);
    const std::lock_guard<std::mutex> lock(m_errorListenerWake.lock);
    m_errorListenerWake.pEvent.reset();
}

// A pause that a stop can cut short, unlike WorkerSleep. A sleep function set in m_workerWaits
// replaces it and runs its full course.
void CGenTLFunc::PauseErrorListener(uint32_t duration_ms)
{
    if (m_workerWaits.sleep_ms) {
        m_workerWaits.sleep_ms(duration_ms);
        return;
    }
    std::unique_lock<std::mutex> lock(m_errorListenerWake.lock);
    // The predicate ignores spurious wake-ups and returns at once if the stop came before the wait
    // began.
    m_errorListenerWake.stopped.wait_for(lock, std::chrono::milliseconds(duration_ms),
                                         [this] { return !m_errorListenerThread.isRunning(); });
}

void CGenTLFunc::EndErrorListenerThread()
{
    if (m_errorListenerThread.isRunning()) {
        // The flag has to be cleared before the lock below is taken. A pausing listener then
        // either already waits and gets the notification, or has yet to test its predicate and
        // sees the cleared flag. The same order makes a listener woken by Kill leave its loop.
        m_errorListenerThread.requestStop();
        std::shared_ptr<GenTLEvent> pEvent;
        {
            const std::lock_guard<std::mutex> lock(m_errorListenerWake.lock);
            // The shared pointer keeps the event alive through Kill even if the listener leaves
            // meanwhile; it is null when no event is published.
            pEvent = m_errorListenerWake.pEvent.lock();
        }
        // A listener that published its event after this look sees the cleared flag before it waits.
        if (pEvent)
            pEvent->Kill();
        m_errorListenerWake.stopped.notify_all();
    }
    m_errorListenerThread.end();
}

// One round of a two-state loop. While connected it waits one slice for an error event and
// disconnects on a lost device; while disconnected it pauses, asks for the access status and tries
// to reconnect. Ezv errors are logged here, so the thread goes on with the next round.
void CGenTLFunc::ErrorListenerStep(GenTLEvent& event, ErrorListenerState& state)
{
    try {
        if (state.isConnected) {
            const GC_ERROR waited = event.Wait(m_workerWaits.listenerWait_ms);
            // An invalid event handle cannot recover by waiting again, so this ends the thread for
            // good.
            if (waited == GC_ERR_INVALID_HANDLE) {
                GetLogWriter().writeError("%s(%d): Terminating thread.\n", kThreadErrorListener, __LINE__);
                state.isStopped = true;
                return;
            }
            // A timeout or a killed wait just returns, which lets the loop test the stop flag.
            if (waited != GC_ERR_SUCCESS)
                return;
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            int32_t errorCode = 0;
            size_t size = sizeof(errorCode);
            if (event.GetDataInfo(EVENT_DATA_ID, &type, &errorCode, &size) != GC_ERR_SUCCESS)
                return;
            // Only the own producer tells a lost device this way.
            if (errorCode != GC_ERR_ACCESS_DENIED ||
                m_pProducer->m_producerKind != GenTLProducerAdapter::kProducerKindOwn)
                return;
            std::string text;
            event.GetDataInfoString(EVENT_DATA_VALUE, text);
            GetLogWriter().writeInformation("%s(%d, %p): Disconnecting from device. Error message: '%s'.\n",
                                            kThreadErrorListener, __LINE__, static_cast<void*>(GetDriver()),
                                            text.c_str());
            m_pDevicePelkan->Disconnect(true);
            GetLogWriter().writeInformation("%s(%d, %p): Disconnecting from device completed.\n", kThreadErrorListener,
                                            __LINE__, static_cast<void*>(GetDriver()));
            // Set only after Disconnect has returned; from the next step on the thread polls for
            // the device instead of waiting for events.
            state.isConnected = false;
            return;
        }
        // Pausing first spaces out the attempts, since each early return below leads straight into
        // another round.
        PauseErrorListener(m_workerWaits.reconnectPause_ms);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        int32_t status = 0;
        size_t size = sizeof(status);
        const GC_ERROR result = m_pProducer->pDevGetInfo_(m_pDevicePelkan->GetDeviceHandle(), DEVICE_INFO_ACCESS_STATUS,
                                                          &type, &status, &size);
        // The device handle is no longer valid, so the device is opened again first. Its status is
        // read in the next round whatever Open returned.
        if (result == GC_ERR_INVALID_HANDLE) {
            const int reopened = m_pDevicePelkan->Open(DEVICE_ACCESS_READONLY);
            GetLogWriter().writeInformation("%s(%d, %p): Result of attempt to re-open device: %d.\n",
                                            kThreadErrorListener, __LINE__, static_cast<void*>(GetDriver()), reopened);
            return;
        }
        if (result != GC_ERR_SUCCESS)
            return;
        if (status > kHighestKnownAccessStatus) {
            GetLogWriter().writeWarning("%s: Unsupported access mode reported from GenTL producer: %d\n",
                                        kThreadErrorListener, status);
            return;
        }
        if (!isConnectableStatus(status))
            return;
        GetLogWriter().writeInformation("%s(%d, %p): Reconnecting to device.\n", kThreadErrorListener, __LINE__,
                                        static_cast<void*>(GetDriver()));
        // When validation fails, isConnected stays false and the next round tries again.
        const bool isValid = m_pDevicePelkan->ValidateConnection(std::string());
        GetLogWriter().writeInformation("%s(%d, %p): Reconnecting to device completed.\n", kThreadErrorListener,
                                        __LINE__, static_cast<void*>(GetDriver()));
        if (isValid)
            state.isConnected = true;
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", kThreadErrorListener, e.getErrorString().c_str(),
                                  e.getErrorCode());
    }
}

// ---- Event listener ----

CGenTLFunc::EventListenerState::EventListenerState() = default;
// These members are defaulted here rather than in the class because destroying or moving the owned
// adapter needs its complete type.
CGenTLFunc::EventListenerState::~EventListenerState() = default;
CGenTLFunc::EventListenerState::EventListenerState(EventListenerState&&) noexcept = default;
CGenTLFunc::EventListenerState& CGenTLFunc::EventListenerState::operator=(EventListenerState&&) noexcept = default;

void* CGenTLFunc::EventListenerThreadEntry(void* pArgument)
{
    static_cast<CGenTLFunc*>(pArgument)->ThreadEventListener();
    return nullptr;
}

// Without a GenICam adapter no node map is attached and pStandbyTimeout stays empty, which
// switches the heartbeat off. Starting lastHeartbeat_s at the current time makes the first
// heartbeat due after one full interval.
CGenTLFunc::EventListenerState CGenTLFunc::BeginEventListener()
{
    EventListenerState state;
    state.pAdapter = std::make_unique<GenApi::CEventAdapterGeneric>();
    if (m_pGenICamAdapter) {
        state.pAdapter->AttachNodeMap(m_pGenICamAdapter->GetNodeMap()._GetNodeMap());
        state.pStandbyTimeout = GetImplementedNode(m_pGenICamAdapter->GetNodeMap(), "zvDeviceStandbyTimeout");
    }
    state.lastHeartbeat_s = WorkerClock_s();
    return state;
}

void CGenTLFunc::ThreadEventListener()
{
    // The handlers enclose the whole loop, so an exception from any step is logged and ends this
    // thread, unlike in the error listener.
    try {
        EventListenerState state = BeginEventListener();
        while (m_eventListenerThread.isRunning())
            EventListenerStep(state);
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s(%d): %s(%d).\n", kThreadEventListener, __LINE__, e.getErrorString().c_str(),
                                  e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kThreadEventListener, __LINE__, GetLogWriter());
    }
}

void CGenTLFunc::EventListenerStep(EventListenerState& state)
{
    // Whether the wait delivers an event or times out, control goes on to the heartbeat below. The
    // heartbeat can therefore be late by up to one wait slice.
    if (m_pRemoteDeviceEvent && m_pRemoteDeviceEvent->Wait(m_workerWaits.listenerWait_ms) == GC_ERR_SUCCESS) {
        std::string eventID;
        std::unique_ptr<uint8_t[]> pData;
        size_t size = 0;
        // The ID is fetched as text and the payload as a buffer; both must succeed. The size check
        // protects the narrowing to the 32-bit length that DeliverMessage is given.
        if (m_pRemoteDeviceEvent->GetDataInfoString(EVENT_DATA_ID, eventID) == GC_ERR_SUCCESS &&
            m_pRemoteDeviceEvent->GetDataInfoBuffer(EVENT_DATA_VALUE, pData, size) == GC_ERR_SUCCESS &&
            size <= std::numeric_limits<uint32_t>::max())
            state.pAdapter->DeliverMessage(pData.get(), static_cast<uint32_t>(size), eventID);
    }
    const GenApi::CIntegerPtr& pStandby = state.pStandbyTimeout;
    if (!pStandby || !GenApi::IsReadable(pStandby->GetAccessMode()))
        return;
    // Worked out once, with 0 meaning not yet known. Half the node's minimum leaves room for one
    // late heartbeat, and the lower bound avoids an interval of 0: a minimum of 5 gives 2 s, a
    // minimum of 1 gives 1 s.
    if (state.heartbeatInterval_s == 0)
        state.heartbeatInterval_s = std::max<int64_t>(1, pStandby->GetMin() / 2);
    const double now_s = WorkerClock_s();
    if (now_s - state.lastHeartbeat_s < static_cast<double>(state.heartbeatInterval_s))
        return;
    // Stored before the setting is looked up, so a missing or disabled setting is checked once per
    // interval and not in every step.
    state.lastHeartbeat_s = now_s;
    // The handle is cached between heartbeats and looked up again once its property no longer
    // exists.
    if (state.hStandbyHeartbeatEnable == INVALID_ID || !existsAt(state.hStandbyHeartbeatEnable)) {
        state.hStandbyHeartbeatEnable = SystemSetting(kSettingStandbyHeartbeatEnable);
        if (!existsAt(state.hStandbyHeartbeatEnable)) {
            state.hStandbyHeartbeatEnable = INVALID_ID;
            return;
        }
    }
    // Read anew at each due heartbeat, so a changed setting takes effect without restarting the
    // thread.
    if (readInt32(state.hStandbyHeartbeatEnable) != 0)
        pStandby->GetValue(false, false);
}

void CGenTLFunc::EndEventListenerThread()
{
    // The event lives until the destructor, after this join.
    if (m_eventListenerThread.isRunning()) {
        // Clearing the flag before Kill ensures that the woken listener leaves its loop instead of
        // waiting again.
        m_eventListenerThread.requestStop();
        if (m_pRemoteDeviceEvent)
            m_pRemoteDeviceEvent->Kill();
    }
    m_eventListenerThread.end();
    // A listener that left before it waited again leaves the kill to the event's next user.
    if (m_pRemoteDeviceEvent)
        m_pRemoteDeviceEvent->CancelKill();
}

// ---- Shut-down ----

void CGenTLFunc::StopAllAcquisitionActivity()
{
    // A stop waiting for the streams to drain returns at once.
    m_postProcessingHandOver.SignalDrained();
    // A failed stop is only logged, because the threads below must be ended in any case.
    try {
        // The post-processing thread still runs at this point, so buffers that come back during
        // the stop are still handled.
        DispatchStopAcquisition(false, true, false);
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "StopAllAcquisitionActivity", e.getErrorString().c_str(),
                                  e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        GetLogWriter().writeError("%s: ERROR: %s\n", "StopAllAcquisitionActivity", e.GetDescription());
    }
    // The error listener goes first, so it can no longer disconnect or reopen the device while the
    // other threads are being ended.
    EndErrorListenerThread();
    EndPostProcessingThread();
    EndEventListenerThread();
    // Zero means that no callback is registered. Resetting the handle afterwards lets a second
    // call skip this step.
    if (m_hPixelFormatCallback != 0 && m_mandatoryFeatures.m_pPixelFormat != nullptr)
        DeregisterNodeCallback(m_mandatoryFeatures.m_pPixelFormat->GetNode(), m_hPixelFormatCallback);
    m_hPixelFormatCallback = 0;
}

} // namespace zv
