#pragma once

#include "praxen/LockableProducerModule.h"

#include "base/BlockingQueue.h"
#include "gentlcommon/GenTL.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// One error event of a device: its GC_ERROR code (host order) and a zero-filled, NUL-terminated text, 516 bytes
// as EventGetData hands it out.
struct ErrorRecord
{
    static constexpr size_t kTextBytes = 512;

    int32_t code;
    char text[kTextBytes];
};
static_assert(sizeof(ErrorRecord) == 516, "an error event is 516 bytes");

// The object behind a device's EVENT_ERROR registration: the queue of error records that the technology posts
// from its own threads and that the event functions take, holding the access lock as reader. A null record in
// the queue is a kill marker. Records belong to the queue until taken; the taker frees them with delete.
class ErrorHandler : public LockableProducerModule
{
public:
    ErrorHandler();
    // Closes the queue and frees every record still in it.
    ~ErrorHandler() override;

    // A new record with code and text (cut to 511 characters) at the end of the queue; any thread.
    void Post(GC_ERROR code, const std::string& text);
    // Ends every wait on the queue with a kill marker: a kill marker is queued (and counted), then the queue is
    // closed, so that each further take of an empty queue returns at once. Before the handler is destroyed.
    void EndWaits();
    zv::BlockingQueue<ErrorRecord*>& GetQueue() { return m_queue; }
    // Records and kill markers posted since construction.
    uint64_t GetFiredCount() const { return m_firedCount.load(); }
    void AddFired() { m_firedCount.fetch_add(1); }

private:
    zv::BlockingQueue<ErrorRecord*> m_queue;
    std::atomic<uint64_t> m_firedCount{0};
};
