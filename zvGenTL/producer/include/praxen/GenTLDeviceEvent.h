#pragma once

#include "base/BlockingQueue.h"
#include "base/LogMsgWriter.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/Observable.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CEvent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// The remote-device events of one device: an observer of the raw messages that the device's transport receives
// (GigE Vision message channel, USB3 Vision event endpoint), which copies each message into a bounded queue while a
// consumer is registered, until EventGetData fetches it. The technologies derive from it and interpret their
// payloads; each device module of theirs holds one and hands it out through DeviceModule::GetRemoteDeviceEvent.
//
// Threads: Update and AddMessage run on the transport's receiving thread, everything else on consumer threads
// under the global producer lock. Lock order: the object's lock, then the queue's; the global producer lock is
// never taken while the object's lock is held.
class GenTLDeviceEvent : public zv::IObserver<std::pair<signed char*, unsigned long>>
{
public:
    using Message = std::pair<signed char*, unsigned long>;
    // A private copy of one message and its byte count; shared so that EventGetData can copy it out after it has
    // left the object's lock.
    using Payload = std::shared_ptr<std::pair<std::unique_ptr<signed char[]>, size_t>>;

    static constexpr uint32_t kDefaultMessageQueueSizeLimit = 50;

    GenTLDeviceEvent();
    // Releases a remote-device event slot still held, wakes every thread that still waits on the wake-up event
    // (they share it), then frees the queued payloads. Under the global producer lock.
    ~GenTLDeviceEvent() override;
    GenTLDeviceEvent(const GenTLDeviceEvent&) = delete;
    GenTLDeviceEvent& operator=(const GenTLDeviceEvent&) = delete;

    // AddMessage with the message's bytes and count; the source is not looked at.
    void Update(zv::Observable<Message>* pSubject, Message message) override;
    // Interprets one payload that EventGetData returned for an EVENT_DATA_INFO_CMD: writes the value into
    // pOutBuffer (a null pOutBuffer only asks for the size) and *piOutSize, or throws a transport-layer exception.
    // The result is not used.
    virtual int GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, void* pOutBuffer,
                                 size_t* piOutSize) = 0;
    // The largest payload in bytes that a consumer must be ready to receive.
    virtual size_t GetMaxEventDataSize() const = 0;

    // Queues a copy of size bytes at pData while a consumer is registered (else drops it), keeps at most the size
    // limit of payloads (dropping the oldest, reported through the log writer), signals the wake-up event and
    // counts the message as fired. Returns 0.
    int AddMessage(const signed char* pData, size_t size);
    // Creates the wake-up event unless there is one, then clears the kill flag; an existing event is returned
    // unchanged and the kill flag keeps its value.
    std::shared_ptr<zv::CEvent> RegisterEvent();
    // Wakes a thread waiting on the wake-up event, drops the event and clears the kill flag; the queued payloads
    // stay. ETLModuleNotInitialised "Trying to remove an unregistered event from the message channel" when
    // unregistered.
    void UnregisterEvent();
    // The oldest payload without waiting, or an empty one; taking the last resets the wake-up event.
    Payload GetMessage();
    // The log writer (not owned) of the drop reports; the device sets it and clears it before its writer goes.
    void SetLogWriter(const ILogMsgWriter* pLogWriter);
    void ClearLogWriter();
    // A limit of 0 is ignored; otherwise stores it and drops the oldest payloads, silently, down to it.
    void SetMessageQueueSizeLimit(uint32_t limit);
    uint32_t GetMessageQueueSizeLimit() const;

    size_t GetNumQueued() const { return m_queue.size(); }
    // Messages accepted while registered; never reset.
    uint64_t GetFiredCount() const { return m_firedCount.load(); }
    // The wake-up event; null while nobody is registered.
    std::shared_ptr<zv::CEvent> GetWakeUpEvent() const;
    bool IsRegistered() const { return GetWakeUpEvent() != nullptr; }
    // The kill flag of EventKill, which the next EventGetData consumes; under the global producer lock only.
    bool IsKillPending() const { return m_killPending; }
    void SetKillPending(bool pending) { m_killPending = pending; }
    // Resets the wake-up event unless payloads are queued, so that a consumed kill does not wake the next wait.
    void ResetWakeUpUnlessQueued();

private:
    // Takes out the oldest payload beyond the limit; lock held.
    void DropOldestBeyondLimit(bool report);

    // Guards the wake-up event, the log writer, the limit and every add or take.
    mutable zv::CCriticalSection m_lock;
    // Present exactly while a consumer is registered; waiters share it, so that it outlives the object for them.
    std::shared_ptr<zv::CEvent> m_pWakeUpEvent;
    bool m_killPending = false;
    const ILogMsgWriter* m_pLogWriter = nullptr;
    uint32_t m_sizeLimit = kDefaultMessageQueueSizeLimit;
    zv::BlockingQueue<Payload> m_queue;
    std::atomic<uint64_t> m_firedCount{0};
};
