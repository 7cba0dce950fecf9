#pragma once

#include "gentlcommon/GenTL.h"
#include "gentlcommon/Observable.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

class ILogMsgWriter;

// The remote-device event queue of one USB3 Vision device: attached as observer of the device's event messages
// (the 12-byte packet header followed by one event or the whole SCD), it copies and queues each message while a
// consumer has registered the remote-device event, keeping at most kQueueLimit (the oldest goes, with a warning).
// Messages arrive on the device's event thread and are taken by consumer threads.
class GenTLDeviceEventU3V : public zv::IObserver<std::pair<signed char*, unsigned long>>
{
public:
    using Message = std::pair<signed char*, unsigned long>;
    static constexpr size_t kQueueLimit = 50;
    static constexpr size_t kMaxEventDataSize_bytes = 1024;
    // An event message carries the packet header (12 bytes) and an event header (12 bytes).
    static constexpr size_t kMinimumMessageSize_bytes = 24;

    // pLog: the device's writer; it must stay valid until ClearLogWriter.
    explicit GenTLDeviceEventU3V(const ILogMsgWriter* pLog);
    GenTLDeviceEventU3V(const GenTLDeviceEventU3V&) = delete;
    GenTLDeviceEventU3V& operator=(const GenTLDeviceEventU3V&) = delete;

    // The observer intake: a copy of the message is queued while registered.
    void Update(zv::Observable<Message>* pSubject, Message message) override;

    // Whether a consumer has registered the remote-device event; unregistering drops what is queued.
    void SetRegistered(bool isRegistered);
    bool IsRegistered() const;
    // The oldest message, moved into message; false when none is queued.
    bool Pop(std::vector<uint8_t>& message);
    size_t GetQueuedCount() const;
    void SetLogWriter(const ILogMsgWriter* pLog);
    void ClearLogWriter();

    // EventGetDataInfo on one message of size bytes: EVENT_DATA_ID (the event id as "%.4X" text), EVENT_DATA_VALUE
    // (the bytes from offset 12, copied only when they fit; *piSize is their count) and EVENT_DATA_NUMID (the id as
    // u64). A message below kMinimumMessageSize_bytes or another command throws zv::ETLInvalidParameter, a too small
    // buffer for the id zv::ETLBufferTooSmall. Nothing outside the size bytes at pMessage is read.
    void GetEventDataInfo(const void* pMessage, size_t size, EVENT_DATA_INFO_CMD iInfoCmd, void* pBuffer,
                          size_t* piSize) const;
    size_t GetMaxEventDataSize() const { return kMaxEventDataSize_bytes; }

private:
    // Guards every field below.
    mutable std::mutex m_lock;
    const ILogMsgWriter* m_pLog;
    bool m_isRegistered = false;
    std::deque<std::vector<uint8_t>> m_queue;
};
