#pragma once

#include "base/BlockingQueue.h"
#include "gentlconsumer/GenTLBufferMsg.h"
#include "osAbstraction/CEvent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zv {

// The hand-over of delivered buffers from the capture threads of a device's streams to its one post-processing
// thread: the queue of buffer messages, the processed messages kept for the capture threads' next buffers, the
// count of messages posted and not begun yet, and the signal that tells a stop that the streams have drained.
//
// Post runs on any capture thread; the Take, Begin and Keep operations only on the post-processing thread; the
// rest on any thread. The queue's lock guards the spare and unbegun messages; the counters are atomic.
class PostProcessingHandOver
{
public:
    using Queue = BlockingQueue<std::shared_ptr<GenTLBufferMsg>>;

    // Messages the post-processing thread took in one stretch, oldest first: those before nextTaken are begun; from
    // firstCounted on they count as pending until they are begun.
    struct Batch
    {
        std::vector<std::shared_ptr<GenTLBufferMsg>> taken;
        size_t nextTaken = 0;
        size_t firstCounted = 0;
    };

    PostProcessingHandOver() = default;
    PostProcessingHandOver(const PostProcessingHandOver&) = delete;
    PostProcessingHandOver& operator=(const PostProcessingHandOver&) = delete;

    // ---- Capture threads ----

    // Hands pMsg over and returns the message for the caller's next buffer: a processed one given back, cleared,
    // or a new one. Wakes the post-processing thread only when the queue was empty.
    std::shared_ptr<GenTLBufferMsg> Post(std::shared_ptr<GenTLBufferMsg> pMsg);

    // ---- Any thread ----

    // The messages posted and not yet begun: in the queue, or taken with others.
    size_t GetPendingCount() const;
    // Ends a wait of the post-processing thread for messages at once, also one that has not begun yet.
    void WakeTaker();

    // ---- The post-processing thread ----

    // Gives batch's processed messages back as spares and takes the queued messages into it, without waiting:
    // false when the queue was empty. posted receives the number of messages posted so far.
    bool TakeQueued(Batch& batch, uint64_t& posted);
    // TakeQueued, or else a wait of up to timeout_ms for a message: false when none came, with *pTimedOut (when
    // given) false when WakeTaker ended the wait.
    bool Take(Batch& batch, uint32_t timeout_ms, bool* pTimedOut = nullptr);
    bool HasUnbegun(const Batch& batch) const { return batch.nextTaken < batch.taken.size(); }
    // Begins batch's next message, which HasUnbegun guarantees; null for a null message posted.
    GenTLBufferMsg* BeginNext(Batch& batch);
    // At the end of the thread: batch's messages not yet begun are kept, and stay counted as pending, as the queue
    // would keep them.
    void KeepUnbegun(Batch& batch);

    // ---- The stop's wait for the streams to drain ----

    // A stop asks the post-processing thread to tell when no stream has buffers in use any more.
    void RequestDrainSignal() { m_isDrainSignalRequested.store(true); }
    bool IsDrainSignalRequested() const { return m_isDrainSignalRequested.load(); }
    // Waits up to timeout_ms for the signal: true when it came.
    bool WaitForDrain(uint64_t timeout_ms) { return m_drainedEvent.waitFor(timeout_ms) == kWaitSignalled; }
    // The post-processing thread found the streams drained: the stop that asked goes on.
    void SignalDrainedIfRequested();
    // The streams are gone (shut-down): any stop goes on.
    void SignalDrained() { m_drainedEvent.set(); }

    // The queue itself, for a peer that plays the capture threads.
    Queue& GetQueue() { return m_queue; }

private:
    Queue m_queue{Queue::kUnlimitedCapacity, nullptr, Queue::kOverflowReject};
    // Processed messages that the capture threads describe their next buffers in.
    std::vector<std::shared_ptr<GenTLBufferMsg>> m_spares;
    // Messages the post-processing thread took with others and has not begun; set under the queue's lock, lowered
    // without it.
    std::atomic<size_t> m_taken{0};
    // Messages posted so far; raised under the queue's lock. It starts a cache line, apart from the members changed
    // with every message: the post-processing thread watches it before it waits on the queue.
    alignas(64) std::atomic<uint64_t> m_posted{0};
    // What a post-processing thread that ended had taken and not begun: kept as the queue would keep it.
    std::vector<std::shared_ptr<GenTLBufferMsg>> m_unbegun;
    std::atomic<bool> m_isDrainSignalRequested{false};
    CEvent m_drainedEvent;
};

} // namespace zv
