// The GenTL event functions that register, wait, flush and kill: GCRegisterEvent, GCUnregisterEvent, EventGetData,
// EventFlush and EventKill.
#include "praxen/DataStreamModule.h"
#include "praxen/DeviceModule.h"
#include "praxen/ErrorHandler.h"
#include "praxen/GenTLBuffer.h"
#include "praxen/GenTLDeviceEvent.h"
#include "praxen/TransportLayerBasePort.h"
#include "praxen/eventHandles.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A remote-device wait looks again at its registration this often.
constexpr uint64_t kRemoteDeviceWaitSlice_ms = 100;

// The module-handle check of the registration: a live port of the producer.
TransportLayerBasePort& moduleFromHandle(void* hModule)
{
    // The handle is looked up among the live ports before anything is done with it as an object.
    // Every kind of module passes, so callers that need a device or a stream have to narrow it
    // down themselves.
    if (TransportLayerBasePort* pPort = TransportLayerBasePort::FindLivePort(hModule))
        return *pPort;
    throw zv::ETLInvalidHandle(zv::sprintf("Invalid handle(source pointer: 0x%p, destination pointer: 0x%p)", hModule,
                                           static_cast<void*>(nullptr)));
}

// The open device at hModule, or null.
DeviceModule* findOpenDevice(void* hModule)
{
    // A dynamic_cast of null gives null, so an unknown handle and a live module of another kind
    // end the same way.
    auto* pDevice = dynamic_cast<DeviceModule*>(TransportLayerBasePort::FindLivePort(hModule));
    // Being alive is not enough: a device object that exists but is missing from openDevices also
    // yields null.
    return pDevice != nullptr && zv::producerRegistries().openDevices.count(pDevice) != 0 ? pDevice : nullptr;
}

// The throwing form of findOpenDevice, for cases where a handle that is no open device is itself
// the error. Callers that want a different error use findOpenDevice and test for null.
DeviceModule& resolveOpenDevice(void* hModule)
{
    if (DeviceModule* pDevice = findOpenDevice(hModule))
        return *pDevice;
    throw zv::ETLInvalidHandle(zv::sprintf("Invalid device handle(source pointer: 0x%p)", hModule));
}

// The noreturn attribute matters to the switches below: their unsupported cases end in this call
// without a break, directly above the EVENT_REMOTE_DEVICE case.
[[noreturn]] void throwUnsupportedType(int32_t type)
{
    throw zv::ETLNotImplemented(zv::sprintf("Unsupported event type(%d(%s))", type, zv::EventTypeToString(type)));
}

[[noreturn]] void throwNewBufferOnlyOnStreams()
{
    throw zv::ETLNotImplemented(zv::sprintf("The event type(%d(%s)) is only supported for the data stream module",
                                            EVENT_NEW_BUFFER, zv::EventTypeToString(EVENT_NEW_BUFFER)));
}

// A stream carries at most one new-buffer registration. A second attempt is refused and leaves the
// existing one as it is.
EVENT_HANDLE registerNewBufferEvent(zv::DataStreamModule& stream)
{
    if (stream.IsNewBufferEventRegistered())
        throw zv::ETLResourceAlreadyInUse(zv::sprintf(
            "A new buffer event has already been registered for data stream %s", stream.GetPortID().c_str()));
    // Registration has two halves, the stream's own state and a slot in the registry. If the
    // second fails, the first is taken back, since otherwise every later attempt would be refused
    // as already registered although no handle was ever given out.
    stream.RegisterNewBufferEvent();
    try {
        return MakeEventHandle(kNewBufferEventHandleBase,
                               zv::producerRegistries().dataStreams.RegisterNewBufferEvent(&stream));
    } catch (...) {
        stream.UnregisterNewBufferEvent();
        throw;
    }
}

EVENT_HANDLE registerRemoteDeviceEvent(DeviceModule& device)
{
    // A missing message channel and a missing event object both count as not implemented, while an
    // existing registration counts as a resource in use.
    if (!device.SupportsMessageChannel())
        throw zv::ETLNotImplemented("This device does not support a message channel");
    GenTLDeviceEvent* pEvent = device.GetRemoteDeviceEvent();
    if (pEvent == nullptr)
        throw zv::ETLNotImplemented(
            zv::sprintf("This device (%s) has not instantiated an EventHandler", device.GetDeviceID().c_str()));
    if (pEvent->IsRegistered())
        throw zv::ETLResourceAlreadyInUse(
            zv::sprintf("A message event has already been registered for device %s", device.GetDeviceID().c_str()));
    // The same two-step scheme as in registerNewBufferEvent: mark the event object, then obtain a
    // slot, and undo the mark if no slot can be had.
    pEvent->RegisterEvent();
    try {
        return MakeEventHandle(kRemoteDeviceEventHandleBase, RegisterRemoteDeviceEventSlot(pEvent));
    } catch (...) {
        pEvent->UnregisterEvent();
        throw;
    }
}

// Runs wait with the global producer lock released (the caller holds it once, the frame's) and, when given, the
// module's access lock held as reader: taken before the global lock is released and released before it is taken
// again, so that the module's owner can destroy it as soon as the wait has ended.
template <typename F> auto withoutGlobalLock(zv::CSingleWriteMultipleReadAccess* pReaderLock, F&& wait)
{
    zv::CCriticalSection& globalLock = zv::producerLibrary().globalLock;
    if (pReaderLock != nullptr)
        pReaderLock->lockRead();
    globalLock.unlock();
    // A destructor does the relocking, so it happens on a normal return and on an exception alike,
    // and the frame gets back the lock it expects to hold. The reader lock must go first: a thread
    // holding the global lock while it waits for exclusive access would otherwise deadlock with
    // this one.
    struct Relock
    {
        zv::CCriticalSection& global;
        zv::CSingleWriteMultipleReadAccess* pReader;
        ~Relock()
        {
            if (pReader != nullptr)
                pReader->unlock();
            global.lock();
        }
    } relock{globalLock, pReaderLock};
    // The result is formed before relock is destroyed, so wait runs entirely without the global
    // lock. Whatever it touches must be covered by the reader lock or be shared-owned.
    return wait();
}

GC_ERROR waitForErrorEvent(const void* hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    ErrorHandler& handler = ResolveErrorEventHandle(hEvent);
    if (pBuffer == nullptr) {
        // A size query: a record taken here would be lost.
        *piSize = kErrorEventDataBytes;
        return GC_ERR_SUCCESS;
    }
    // Kept aside because *piSize is overwritten with the required size before the two are
    // compared.
    const size_t offered = *piSize;
    return withoutGlobalLock(&handler.GetAccessLock(), [&] {
        ErrorRecord* pRecord = nullptr;
        // The pop has three kinds of outcome: a timeout, a taken element, and anything else, which
        // is split below by whether the queue has been closed.
        const int popped = handler.GetQueue().pop(iTimeout, &pRecord);
        if (popped == zv::BlockingQueue<ErrorRecord*>::kPopTimeout)
            return GC_ERR_TIMEOUT;
        if (popped != zv::BlockingQueue<ErrorRecord*>::kPopTaken)
            // A closed queue: the registration or the device ends.
            return handler.GetQueue().isClosed() ? GC_ERR_ABORT : GC_ERR_NO_DATA;
        // A null element is the marker that EventKill pushes. It is consumed here, so one kill
        // ends one wait.
        if (pRecord == nullptr)
            return GC_ERR_ABORT;
        // From here the record is owned locally and freed on every way out, including the one for
        // a buffer that is too small.
        const std::unique_ptr<ErrorRecord> pOwned(pRecord);
        *piSize = kErrorEventDataBytes;
        // The size is checked after the pop, so a record that does not fit is lost to the caller.
        // That is why its code and text go to the log. A caller avoids this by asking for the size
        // with a null buffer first.
        if (offered < kErrorEventDataBytes) {
            zv::producerLogWriter()->writeError(
                "%s(%d): EVENT_ERROR: %d %s received, but there is not enough memory to pass the event to the user.\n",
                "EventGetData", __LINE__, pRecord->code, pRecord->text);
            return GC_ERR_BUFFER_TOO_SMALL;
        }
        // The bytes are copied straight from the start of the ErrorRecord, so its leading layout
        // is what the consumer reads. Reordering its fields would change the event data.
        std::memcpy(pBuffer, pRecord, kErrorEventDataBytes);
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR waitForNewBuffer(const void* hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    zv::DataStreamModule& stream = ResolveNewBufferEventHandle(hEvent);
    // The caller's size is saved first, since the next statement replaces it with the required one
    // even if the call then times out.
    const size_t offered = *piSize;
    *piSize = kNewBufferEventDataBytes;
    // A null buffer is a size query: a buffer taken here would leave the stream unreported.
    if (pBuffer == nullptr)
        return GC_ERR_SUCCESS;
    // Unlike the error event, this one checks the size before waiting, so no buffer is taken off
    // the queue for a caller who cannot receive it.
    if (offered < kNewBufferEventDataBytes)
        return GC_ERR_BUFFER_TOO_SMALL;
    // The stream and its buffers are used only while the reader side is held: a closing device deletes the
    // stream once it is free.
    return withoutGlobalLock(&stream.GetAccessLock(), [&] {
        zv::GenTLBuffer* pTaken = nullptr;
        const int popped = stream.WaitForNewBuffer(iTimeout, &pTaken, true);
        if (popped == zv::BlockingQueue<zv::GenTLBuffer*>::kPopTaken) {
            // The event data are two 64-bit values, the buffer handle and then the user pointer.
            // Going through uintptr_t widens 32-bit pointers with zeros, so the record is 16 bytes
            // on either kind of platform.
            const uint64_t record[2] = {reinterpret_cast<uintptr_t>(HandleOf(*pTaken)),
                                        reinterpret_cast<uintptr_t>(pTaken->GetUserPointer())};
            // A memcpy is used because the caller's buffer need not be aligned for 64-bit values.
            std::memcpy(pBuffer, record, sizeof(record));
            // The flag is changed while the reader lock is still held. Once this function has
            // returned, the stream and the buffer may be gone.
            pTaken->SetFlags(false, zv::bsQueued);
            return GC_ERR_SUCCESS;
        }
        // This is how a kill arrives: EventKill requests a wake-up on the output queue, and the
        // wait ends with GC_ERR_ABORT.
        if (popped == zv::BlockingQueue<zv::GenTLBuffer*>::kPopWokenOrFailed)
            return GC_ERR_ABORT;
        if (popped == zv::BlockingQueue<zv::GenTLBuffer*>::kPopTimeout)
            return GC_ERR_TIMEOUT;
        // Any other outcome with an empty output queue means there is no data. If buffers are
        // queued although none was delivered, the case is logged and reported as a general error.
        if (stream.GetOutputQueue().size() == 0)
            return GC_ERR_NO_DATA;
        zv::producerLogWriter()->writeError(
            "%s: There has neither been a new buffer, nor a timeout nor a kill event?!\n", "EventGetData");
        return GC_ERR_ERROR;
    });
}

// *pKilled tells that the result is the consumed kill, which leaves the thread's last error as it was.
GC_ERROR waitForRemoteDeviceEvent(const void* hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout, bool* pKilled)
{
    // This pointer is good only while the global lock is held. Each wait below releases that lock,
    // so the handle is resolved again afterwards, and a registration that has ended shows up as an
    // exception instead of a stale pointer.
    GenTLDeviceEvent* pEvent = &ResolveRemoteDeviceEventHandle(hEvent);
    if (pBuffer == nullptr) {
        // A size query: a payload taken here would be lost.
        *piSize = pEvent->GetMaxEventDataSize();
        return GC_ERR_SUCCESS;
    }
    bool timedOut = false;
    // With a timeout of 0 or a payload already queued there is nothing to wait for, and the global
    // lock is kept throughout.
    if (iTimeout != 0 && pEvent->GetNumQueued() == 0) {
        // Shared with the event object, whose end signals it: the device may go during the wait.
        const std::shared_ptr<zv::CEvent> pWakeUp = pEvent->GetWakeUpEvent();
        // A steady clock keeps the timeout right when the system time is changed during the wait.
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            // A signal is a flag that the first waiter to wake consumes: another waiter that entered its wait only
            // afterwards would miss the end of the registration. Slices let it look again.
            const uint64_t elapsed_ms = static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                    .count());
            // Leaving here when the time is up also guarantees that iTimeout is larger than
            // elapsed_ms below, so the unsigned subtraction cannot wrap.
            if (iTimeout != GENTL_INFINITE && elapsed_ms >= iTimeout) {
                timedOut = true;
                break;
            }
            // A timeout of 250 ms gives slices of about 100, 100 and 50 ms: with 200 ms gone, the
            // minimum of 100 and 50 is 50. An infinite timeout uses full slices throughout.
            const uint64_t slice_ms =
                iTimeout == GENTL_INFINITE ? kRemoteDeviceWaitSlice_ms
                                           : std::min(kRemoteDeviceWaitSlice_ms, iTimeout - elapsed_ms);
            // No reader lock is passed, so the device may be destroyed during this wait. The
            // lambda therefore touches nothing but the shared wake-up event and the slice length.
            if (withoutGlobalLock(nullptr, [&] { return pWakeUp->waitFor(slice_ms) != zv::kWaitTimeout; }))
                break;
            pEvent = &ResolveRemoteDeviceEventHandle(hEvent);
            // These tests catch what a missed signal would have announced: a different wake-up
            // object, meaning the event behind the handle is no longer the one first waited on, a
            // pending kill, or a payload that has arrived.
            if (pEvent->GetWakeUpEvent() != pWakeUp || pEvent->IsKillPending() || pEvent->GetNumQueued() != 0)
                break;
        }
        // The break after a signal skips the look-up inside the loop, so the handle is resolved
        // once more before pEvent is used.
        pEvent = &ResolveRemoteDeviceEventHandle(hEvent);
    }
    // A kill takes precedence over queued payloads and over a timeout. Payloads stay queued for
    // the next call, since none is taken on this path.
    if (pEvent->IsKillPending()) {
        pEvent->SetKillPending(false);
        pEvent->ResetWakeUpUnlessQueued();
        *pKilled = true;
        return GC_ERR_ABORT;
    }
    const size_t queued = pEvent->GetNumQueued();
    // An empty queue with a timeout of 0 is reported as a timeout, not as missing data.
    if ((iTimeout == 0 && queued == 0) || timedOut)
        return GC_ERR_TIMEOUT;
    const size_t maximum = pEvent->GetMaxEventDataSize();
    // Reached when the wait was ended by a signal but no payload is there, for instance because
    // another waiter took it.
    if (queued == 0) {
        *piSize = maximum;
        return GC_ERR_NO_DATA;
    }
    // The test is against the largest possible payload, not the one at hand: with a maximum of 64
    // bytes, a 32-byte buffer is refused even for an 8-byte payload. As nothing has been taken
    // yet, the caller can retry with the size reported here.
    if (*piSize < maximum) {
        *piSize = maximum;
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    // The take is checked in its own right, because the count was read in a separate step.
    const GenTLDeviceEvent::Payload pPayload = pEvent->GetMessage();
    if (!pPayload) {
        *piSize = maximum;
        return GC_ERR_NO_DATA;
    }
    // The consumer's buffer holds the maximum, which no payload of the technology exceeds.
    const size_t size = std::min(pPayload->second, *piSize);
    // An empty payload is a valid event: nothing is copied, the size becomes 0 and the call
    // succeeds.
    if (size != 0)
        std::memcpy(pBuffer, pPayload->first.get(), size);
    *piSize = size;
    return GC_ERR_SUCCESS;
}

} // namespace

GC_API GCRegisterEvent(EVENTSRC_HANDLE hModule, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
    return zv::gentlFrame("GCRegisterEvent", [&] {
        if (phEvent == nullptr)
            throw zv::ETLInvalidParameter("Invalid input parameter(NULL for phEvent)");
        // The handle is checked before the event type, so a bad handle is reported whatever type
        // was asked for.
        TransportLayerBasePort& module = moduleFromHandle(hModule);
        EVENT_HANDLE hEvent = nullptr;
        switch (iEventID) {
        case EVENT_ERROR: {
            DeviceModule* pDevice = findOpenDevice(hModule);
            // The handle is known to be a live module here, so the error says that this module
            // does not support the type and not that the handle is invalid.
            if (pDevice == nullptr)
                throwUnsupportedType(iEventID);
            // The device returns an integer that serves as the handle as it is. The other two
            // event types build theirs with MakeEventHandle from a base and a slot.
            hEvent = reinterpret_cast<EVENT_HANDLE>(static_cast<uintptr_t>(pDevice->RegisterErrorEvent()));
            break;
        }
        case EVENT_NEW_BUFFER:
            // A module of the wrong kind is sorted out first, so that it gets a message about the
            // event type and not one about a bad stream handle.
            if (dynamic_cast<zv::DataStreamModule*>(&module) == nullptr)
                throwNewBufferOnlyOnStreams();
            hEvent = registerNewBufferEvent(*ResolveDataStreamHandle(hModule));
            break;
        case EVENT_FEATURE_INVALIDATE:
        case EVENT_FEATURE_CHANGE:
        case EVENT_MODULE:
            throwUnsupportedType(iEventID);
        case EVENT_REMOTE_DEVICE:
            hEvent = registerRemoteDeviceEvent(resolveOpenDevice(hModule));
            break;
        default:
            throw zv::ETLInvalidParameter(zv::sprintf("Invalid event type(%d)", iEventID));
        }
        *phEvent = hEvent;
    });
}

GC_API GCUnregisterEvent(EVENTSRC_HANDLE hModule, EVENT_TYPE iEventID)
{
    return zv::gentlFrame("GCUnregisterEvent", [&] {
        const bool legacy = IsProducerInLegacyMode();
        // In legacy mode this general check is skipped and each case judges the handle itself, so
        // the error for a bad handle depends on the event type.
        if (!legacy)
            moduleFromHandle(hModule);
        switch (iEventID) {
        case EVENT_ERROR: {
            // For a handle that is no open device, legacy mode reports an invalid handle, while
            // the normal mode reports an unsupported type.
            DeviceModule* pDevice = legacy ? &resolveOpenDevice(hModule) : findOpenDevice(hModule);
            if (pDevice == nullptr)
                throwUnsupportedType(iEventID);
            pDevice->UnregisterErrorEvent();
            break;
        }
        case EVENT_NEW_BUFFER: {
            if (!legacy && dynamic_cast<zv::DataStreamModule*>(&moduleFromHandle(hModule)) == nullptr)
                throwNewBufferOnlyOnStreams();
            zv::DataStreamModule* pStream = ResolveDataStreamHandle(hModule);
            // Both halves of registerNewBufferEvent are undone here. If the stream's state stayed
            // set, the next registration would be refused; if the slot stayed, the old handle
            // would keep its entry.
            pStream->UnregisterNewBufferEvent();
            zv::producerRegistries().dataStreams.ReleaseNewBufferEvent(pStream);
            break;
        }
        case EVENT_FEATURE_INVALIDATE:
        case EVENT_FEATURE_CHANGE:
        case EVENT_MODULE:
            throwUnsupportedType(iEventID);
        case EVENT_REMOTE_DEVICE: {
            DeviceModule* pDevice = findOpenDevice(hModule);
            // A device that is not open is answered as not initialised, whereas GCRegisterEvent
            // reports an invalid handle for it.
            if (pDevice == nullptr)
                throw zv::ETLModuleNotInitialised(zv::sprintf("Invalid event type(%d)", iEventID));
            GenTLDeviceEvent* pEvent = pDevice->GetRemoteDeviceEvent();
            if (pEvent == nullptr)
                throw zv::ETLModuleNotInitialised(
                    "Invalid handle(This device does not support events of type 'EVENT_REMOTE_DEVICE'");
            // The event object is unregistered before its slot is given back. A thread waiting in
            // EventGetData notices the change when it resolves its handle again, at the latest
            // after its current slice.
            pEvent->UnregisterEvent();
            ReleaseRemoteDeviceEventSlot(pEvent);
            break;
        }
        default:
            throw zv::ETLInvalidParameter(zv::sprintf("Invalid event type(%d)", iEventID));
        }
    });
}

GC_API EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    // These live outside the lambda because the frame deals with the result after the lambda has
    // returned, and the restoring below has to come after that.
    bool killed = false;
    GC_ERROR previousCode = GC_ERR_SUCCESS;
    std::string previousText;
    const GC_ERROR result = zv::gentlFrame("EventGetData", [&]() -> GC_ERROR {
        if (piSize == nullptr)
            throw zv::ETLInvalidParameter("Invalid piSize parameter(NULL)");
        if (hEvent == nullptr)
            throw zv::ETLInvalidHandle("Invalid hEvent parameter(NULL)");
        // The type is derived from the handle, since the caller passes no module here. The
        // matching wait function then resolves the handle to its object.
        const int32_t type = EventTypeOfHandle(hEvent);
        switch (type) {
        case EVENT_ERROR:
            return waitForErrorEvent(hEvent, pBuffer, piSize, iTimeout);
        case EVENT_NEW_BUFFER:
            return waitForNewBuffer(hEvent, pBuffer, piSize, iTimeout);
        case EVENT_FEATURE_INVALIDATE:
        case EVENT_FEATURE_CHANGE:
        case EVENT_MODULE:
            throw zv::ETLInvalidHandle(zv::sprintf("Unsupported event type(%d)", type));
        case EVENT_REMOTE_DEVICE: {
            const GC_ERROR code = waitForRemoteDeviceEvent(hEvent, pBuffer, piSize, iTimeout, &killed);
            if (killed) {
                // The last error is saved while still inside the frame, before the abort code can
                // replace it. The text is copied, as a pointer would show the new content.
                previousCode = *zv::GetThreadLastErrorCode();
                previousText = zv::GetThreadLastErrorText();
            }
            return code;
        }
        default:
            throw zv::ETLInvalidHandle(zv::sprintf("Invalid event type(%d)", type));
        }
    });
    // A consumed kill still returns GC_ERR_ABORT, but the thread's last error code and text are
    // put back to what they were before the call. Kills of the other two event types are not
    // treated this way.
    if (killed) {
        *zv::GetThreadLastErrorCode() = previousCode;
        zv::StringCopySafe(zv::GetThreadLastErrorText(), zv::kLastErrorTextBytes, previousText.c_str());
    }
    return result;
}

GC_API EventFlush(EVENT_HANDLE hEvent)
{
    return zv::gentlFrame("EventFlush", [&] {
        if (hEvent == nullptr)
            throw zv::ETLInvalidHandle("Invalid hEvent parameter(NULL)");
        const int32_t type = EventTypeOfHandle(hEvent);
        switch (type) {
        case EVENT_ERROR: {
            ErrorHandler& handler = ResolveErrorEventHandle(hEvent);
            ErrorRecord* pRecord = nullptr;
            // A timeout of 0 makes the loop stop at an empty queue without waiting. Each popped
            // record belongs to this loop and is deleted. A pending kill marker is removed as
            // well, and deleting its null pointer does nothing.
            while (handler.GetQueue().pop(0, &pRecord) == zv::BlockingQueue<ErrorRecord*>::kPopTaken)
                delete pRecord;
            break;
        }
        case EVENT_NEW_BUFFER:
            // This is the same step as ACQ_QUEUE_OUTPUT_DISCARD in DSFlushQueue, reached through
            // the event handle and not the stream handle.
            FindNewBufferEventSlot(hEvent).DiscardOutputQueue();
            break;
        case EVENT_FEATURE_INVALIDATE:
        case EVENT_FEATURE_CHANGE:
        case EVENT_MODULE:
            throw zv::ETLInvalidHandle(
                zv::sprintf("Unsupported event type(%d(%s)).", type, zv::EventTypeToString(type)));
        case EVENT_REMOTE_DEVICE: {
            GenTLDeviceEvent& event = FindRemoteDeviceEventSlot(hEvent);
            // Each payload is released as soon as its test has been made, and the first empty
            // result ends the loop. A pending kill is a separate flag and survives the flush,
            // unlike that of an error event.
            while (event.GetMessage()) {
            }
            break;
        }
        default:
            throw zv::ETLInvalidHandle(zv::sprintf("Invalid event type(%d)", type));
        }
    });
}

GC_API EventKill(EVENT_HANDLE hEvent)
{
    return zv::gentlFrame("EventKill", [&] {
        if (hEvent == nullptr)
            throw zv::ETLInvalidHandle("Invalid hEvent parameter(NULL)");
        const int32_t type = EventTypeOfHandle(hEvent);
        switch (type) {
        case EVENT_ERROR: {
            ErrorHandler& handler = ResolveErrorEventHandle(hEvent);
            // The kill travels through the queue as a null record, which waitForErrorEvent turns
            // into GC_ERR_ABORT. It is counted as fired only if the queue accepted it.
            if (handler.GetQueue().push(nullptr) == zv::BlockingQueue<ErrorRecord*>::kPushed)
                handler.AddFired();
            break;
        }
        case EVENT_NEW_BUFFER:
            // No marker is queued here, as the output queue holds real buffers. The request makes
            // a waiting pop return without one.
            ResolveNewBufferEventHandle(hEvent).GetOutputQueue().requestWakeUp();
            break;
        case EVENT_FEATURE_INVALIDATE:
        case EVENT_FEATURE_CHANGE:
        case EVENT_MODULE:
            throw zv::ETLInvalidHandle(
                zv::sprintf("Unsupported event type(%d(%s))", type, zv::EventTypeToString(type)));
        case EVENT_REMOTE_DEVICE: {
            GenTLDeviceEvent& event = ResolveRemoteDeviceEventHandle(hEvent);
            // The flag is set before the signal, so a woken waiter finds the reason for it. With
            // nobody waiting the kill stays pending, and the next EventGetData that passes a
            // buffer returns GC_ERR_ABORT; a size query does not use it up.
            event.SetKillPending(true);
            event.GetWakeUpEvent()->set();
            break;
        }
        default:
            throw zv::ETLInvalidHandle(zv::sprintf("Invalid event type(%d)", type));
        }
    });
}
