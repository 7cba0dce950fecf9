#pragma once

#include "gentlcommon/GenTL.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class ILogMsgWriter;

namespace zv {

class GenTLProducerAdapter;

// One GenTL event registered on a module (EVENT_NEW_BUFFER on a data stream, EVENT_ERROR and EVENT_REMOTE_DEVICE
// on a device), with the buffer that receives one event's data. Producer failures are logged and returned; nothing
// throws. Used by one waiting thread at a time: every successful Wait overwrites the data, so the data queries
// follow their Wait on the same thread. The producer adapter and pLog (may be null) must outlive the event.
class GenTLEvent
{
public:
    // Data buffer size without (or with a refused) EVENT_SIZE_MAX.
    static constexpr size_t kDefaultDataBufferSize = 8192;

    // Registers the event; a failed registration leaves it unusable (GC_ERR_NOT_IMPLEMENTED is only an information
    // message). From GenTL 1.2 on the data buffer takes the producer's EVENT_SIZE_MAX when it is at most
    // kMaxProducerDataBytes.
    GenTLEvent(GenTLProducerAdapter* pProducer, EVENTSRC_HANDLE hModule, EVENT_TYPE eventType,
               const ILogMsgWriter* pLog);
    // Unregisters when usable.
    ~GenTLEvent();
    GenTLEvent(const GenTLEvent&) = delete;
    GenTLEvent& operator=(const GenTLEvent&) = delete;

    // Both the module and the event handle are set.
    bool IsUsable() const { return m_hModule != nullptr && m_hEvent != nullptr; }
    // For an owner that closed the module first: the destructor then leaves the closed module alone.
    void ClearModuleHandle() { m_hModule = nullptr; }

    // Waits up to timeout_ms for the next event; 0 means GetData holds GetDataSize bytes of its data (never more
    // than the buffer, whatever size the producer reports). GC_ERR_TIMEOUT, GC_ERR_ABORT and GC_ERR_NO_DATA return
    // silently; any other failure is logged and costs a 10 ms pause, so that a thread polling a broken event does
    // not spin. A GC_ERR_TIMEOUT, GC_ERR_NO_DATA or GC_ERR_ABORT that the producer answers before timeout_ms is up,
    // and that no Kill asked for, returns once timeout_ms is up: a producer that keeps ending waits at once costs
    // its callers no more than one that lets them time out. A Kill ends every pause at once with GC_ERR_ABORT.
    GC_ERROR Wait(uint32_t timeout_ms);
    // Ends another thread's wait on this event with GC_ERR_ABORT: the producer's wait through EventKill, a pause at
    // once. A kill that finds no wait ends the next Wait at once, without a producer call. GC_ERR_NOT_IMPLEMENTED is
    // not logged. Any thread, while the event exists.
    GC_ERROR Kill();
    // Takes back a kill that no wait has taken, once the thread it was meant for is gone.
    void CancelKill();
    // GCRegisterEvent's result: GC_ERR_SUCCESS for a usable event.
    GC_ERROR GetRegistrationResult() const { return m_registrationResult; }
    // One EventGetDataInfo on the last event's data.
    GC_ERROR GetDataInfo(EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
    // The item as text up to its first zero byte; empty after a failure. An announced size above
    // kMaxProducerDataBytes is refused (GC_ERR_RESOURCE_EXHAUSTED).
    GC_ERROR GetDataInfoString(EVENT_DATA_INFO_CMD iInfoCmd, std::string& text);
    // The item's bytes in a new array that replaces data, size its byte count (0 after a failed size query). An
    // announced size above kMaxProducerDataBytes is refused (GC_ERR_RESOURCE_EXHAUSTED) and leaves data alone.
    GC_ERROR GetDataInfoBuffer(EVENT_DATA_INFO_CMD iInfoCmd, std::unique_ptr<uint8_t[]>& data, size_t& size);

    const uint8_t* GetData() const { return m_pData.get(); }
    size_t GetDataSize() const { return m_dataSize; }
    size_t GetDataBufferSize() const { return m_dataBufferSize; }
    EVENT_TYPE GetEventType() const { return m_eventType; }

private:
    // The size of the last event's data as EventGetDataInfo takes it.
    size_t dataInfoInputSize() const { return m_dataSize != 0 ? m_dataSize : m_dataBufferSize; }
    std::string lastErrorText() const;
    // Takes a Kill that came since the last one was taken.
    bool takeKillRequest();
    // Sleeps until deadline or a Kill: false when a Kill ended the pause (and was taken).
    bool pauseUntil(std::chrono::steady_clock::time_point deadline);

    GenTLProducerAdapter* m_pProducer;
    EVENTSRC_HANDLE m_hModule;
    EVENT_TYPE m_eventType;
    EVENT_HANDLE m_hEvent = nullptr;
    const ILogMsgWriter* m_pLog;
    std::unique_ptr<uint8_t[]> m_pData;
    size_t m_dataBufferSize = kDefaultDataBufferSize;
    size_t m_dataSize = 0;
    GC_ERROR m_registrationResult = GC_ERR_SUCCESS;
    // Guards m_isKillRequested, which Kill raises and the waiting thread takes, and m_isInProducerWait, which tells
    // Kill whether the producer must end a wait; the pauses wait on m_killed.
    std::mutex m_killLock;
    std::condition_variable m_killed;
    bool m_isKillRequested = false;
    bool m_isInProducerWait = false;
};

} // namespace zv
