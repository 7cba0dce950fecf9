#pragma once

#include "osAbstraction/CSyncObj.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zv {

// Thread function with the POSIX start-routine signature.
using ThreadFunction = void* (*)(void*);

// Requested stack sizes up to this many bytes are never applied.
constexpr uint32_t kMinimumApplicableStackSizeBytes = 16384;
// Priority level of a new thread object.
constexpr uint32_t kDefaultThreadPriorityLevel = 3;

// Reads VEXLOR_RIRUVUR_THREAD_STACK_SIZE_BEHAVIOUR now: 0 (requested stack sizes are honoured) when
// it is "LEGACY" in any letter case, 1 (they are ignored) in every other case.
uint8_t getThreadStackSizeBehaviour();
// Stores getThreadStackSizeBehaviour() in the process-wide flag that CThread::begin reads. Runs once
// when the library is loaded; call it again after changing the variable to take the change.
void initThreadStackSizeBehaviour();

// Scheduling priority of a level for a policy whose priorities run from lowest to highest: levels 0
// and 1 give lowest, 6 gives highest, 2 to 5 give 1 to 4 times the step (highest - lowest) / 5, and
// every value above 6 counts as the default level 3.
int mapThreadPriority(uint32_t level, int lowest, int highest);

// Number of hardware threads, 0 when the system cannot tell.
uint32_t getHardwareConcurrency();

// A POSIX thread with a cooperative stop flag. The thread function polls isRunning() and returns
// once it is false. One controlling thread drives the object; the worker only calls isRunning().
class CThread
{
public:
    CThread();
    // Clears the running flag, then joins a thread that still exists.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the thread with the running flag set and applies the stored priority level with
    // SCHED_RR. stackSize (bytes) is applied only when the process-wide behaviour honours requested
    // sizes and it is above kMinimumApplicableStackSizeBytes. threadName (cut to 15 bytes) names the
    // system thread when not empty; callerText is descriptive only.
    // Returns the result of applying the priority (0 on success; EPERM when the process may not use
    // SCHED_RR, in which case the thread runs at the default policy), the pthread_create error when
    // no thread could be started, or EBUSY when this object still has a thread that was not joined.
    int begin(ThreadFunction function, uint32_t stackSize, void* pArgument, const std::string& callerText = {},
              const std::string& threadName = {});
    // Clears the running flag and joins the thread if there is one; timeoutMs is not used. True.
    bool end(uint64_t timeoutMs = kInfiniteTimeoutMs);
    // Clears the running flag without waiting.
    void requestStop();
    bool isRunning() const;
    // Stores the level (0..6) and applies it at once when a thread exists; returns the result of
    // applying it (0 when there is no thread yet).
    int setPriority(uint32_t level);
    uint32_t getPriority() const;

private:
    struct Body;
    std::unique_ptr<Body> m_pBody;
};

} // namespace zv
