// The hand-over of delivered buffers from the capture threads to the post-processing thread.
#include "gentlconsumer/PostProcessingHandOver.h"

#include "osAbstraction/spinningLock.h"
#include "osAbstraction/systemQueries.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace zv {
namespace {

// Most messages the post-processing thread takes from the queue in one stretch.
constexpr size_t kMaxTakenBufferMessages = 32;
// Most processed messages kept for the capture threads; about the buffers of a few streams in flight.
constexpr size_t kMaxSpareBufferMessages = 64;
// How long the post-processing thread watches for a message before it waits on the queue: a capture thread that
// has a buffer posts it within a few microseconds.
constexpr auto kBufferMessageWatch = std::chrono::microseconds(20);

// Watches count for up to kBufferMessageWatch: true once it no longer holds seen. Where the calling thread has only
// one processor, watching would only keep the poster from running: false at once.
bool isChangedSoon(const std::atomic<uint64_t>& count, uint64_t seen)
{
    if (!mayRunOnAnotherProcessor())
        return false;
    constexpr int kLooksPerClockRead = 32;
    const auto until = std::chrono::steady_clock::now() + kBufferMessageWatch;
    do {
        for (int i = 0; i < kLooksPerClockRead; ++i) {
            if (count.load(std::memory_order_acquire) != seen)
                return true;
            cpuRelax();
        }
    } while (std::chrono::steady_clock::now() < until);
    return count.load(std::memory_order_acquire) != seen;
}

// Asks for the cache lines of a message taken with others, before it is processed.
void prefetchMessage(const GenTLBufferMsg* pMsg)
{
    constexpr size_t kCacheLineBytes = 64;
    if (pMsg == nullptr)
        return;
    const auto* pBytes = reinterpret_cast<const char*>(pMsg);
    for (size_t offset = 0; offset < sizeof(GenTLBufferMsg); offset += kCacheLineBytes)
        __builtin_prefetch(pBytes + offset);
}

} // namespace

std::shared_ptr<GenTLBufferMsg> PostProcessingHandOver::Post(std::shared_ptr<GenTLBufferMsg> pMsg)
{
    // The queue's one taker, the post-processing thread, waits only after it found the queue empty and reset the
    // queue's event, both under the queue's lock. A message that finds the queue empty under that lock sets the
    // event (after the lock is released, as push does); one that finds messages in it is taken after them without
    // a wait, so it sets nothing: while the channels deliver faster than the post-processing thread takes, their
    // messages cost the event nothing, and the taker is woken once per run of messages, not once per message.
    bool wasEmpty = false;
    std::shared_ptr<GenTLBufferMsg> pNext;
    {
        const std::lock_guard<CCriticalSection> lock(m_queue.getLock());
        wasEmpty = m_queue.size() == 0;
        m_queue.pushQuietly(pMsg);
        m_posted.fetch_add(1, std::memory_order_release);
        if (!m_spares.empty()) {
            pNext = std::move(m_spares.back());
            m_spares.pop_back();
        }
    }
    if (wasEmpty)
        m_queue.notifyTakers();
    if (!pNext)
        return std::make_shared<GenTLBufferMsg>();
    pNext->Clear();
    return pNext;
}

size_t PostProcessingHandOver::GetPendingCount() const
{
    const std::lock_guard<CCriticalSection> lock(m_queue.getLock());
    return m_queue.size() + m_taken.load(std::memory_order_acquire);
}

void PostProcessingHandOver::WakeTaker()
{
    // Kept for a take that has not begun its wait yet.
    m_queue.setWakeUpAfterWaitOnly(false);
    m_queue.requestWakeUp();
}

bool PostProcessingHandOver::TakeQueued(Batch& batch, uint64_t& posted)
{
    const std::lock_guard<CCriticalSection> lock(m_queue.getLock());
    posted = m_posted.load(std::memory_order_relaxed);
    for (std::shared_ptr<GenTLBufferMsg>& pDone : batch.taken) {
        // A message someone else still holds is left to them.
        if (pDone && pDone.use_count() == 1 && m_spares.size() < kMaxSpareBufferMessages)
            m_spares.push_back(std::move(pDone));
    }
    batch.taken.clear();
    batch.nextTaken = 0;
    batch.firstCounted = 0;
    // Only a queue with messages is popped here: a pop of an empty one would reset its event and take a
    // pending wake-up request.
    while (batch.taken.size() < kMaxTakenBufferMessages && m_queue.size() != 0) {
        batch.taken.emplace_back();
        m_queue.pop(0, &batch.taken.back());
    }
    // Counted here, so that the pending count under the queue's lock never misses them.
    m_taken.store(batch.taken.size(), std::memory_order_release);
    return !batch.taken.empty();
}

bool PostProcessingHandOver::Take(Batch& batch, uint32_t timeout_ms, bool* pTimedOut)
{
    uint64_t posted = 0;
    if (TakeQueued(batch, posted))
        return true;
    // A message posted while this thread watches is taken without the queue's event: the wait and the set would
    // hand the event's lock back and forth between the two threads first.
    if (timeout_ms != 0 && isChangedSoon(m_posted, posted) && TakeQueued(batch, posted))
        return true;
    std::shared_ptr<GenTLBufferMsg> pMessage;
    const int popped = m_queue.pop(timeout_ms, &pMessage);
    if (popped != Queue::kPopTaken) {
        if (pTimedOut != nullptr)
            *pTimedOut = popped != Queue::kPopWokenOrFailed;
        return false;
    }
    // Begun at once, as a message popped alone always was: not counted.
    batch.taken.push_back(std::move(pMessage));
    batch.firstCounted = 1;
    return true;
}

GenTLBufferMsg* PostProcessingHandOver::BeginNext(Batch& batch)
{
    const size_t index = batch.nextTaken++;
    if (index >= batch.firstCounted)
        m_taken.fetch_sub(1, std::memory_order_acq_rel);
    // The next message was written on a capture thread's processor: its lines come while this one is processed.
    if (batch.nextTaken < batch.taken.size())
        prefetchMessage(batch.taken[batch.nextTaken].get());
    return batch.taken[index].get();
}

void PostProcessingHandOver::KeepUnbegun(Batch& batch)
{
    const std::lock_guard<CCriticalSection> lock(m_queue.getLock());
    for (size_t i = batch.nextTaken; i < batch.taken.size(); ++i)
        m_unbegun.push_back(std::move(batch.taken[i]));
}

void PostProcessingHandOver::SignalDrainedIfRequested()
{
    if (!m_isDrainSignalRequested.load())
        return;
    m_drainedEvent.set();
    m_isDrainSignalRequested.store(false);
}

} // namespace zv
