#pragma once

#include "base/BlockingQueue.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CThread.h"
#include "osAbstraction/IWorkPackage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// Runs work packages on a fixed set of worker threads named "PW0", "PW1", ...: a free worker takes
// a package from the work queue, executes it and moves it to the done queue, from which the owner
// collects and deletes finished packages.
class ThreadPool
{
public:
    using WorkQueue = BlockingQueue<IWorkPackage*>;

    // One worker per hardware thread (at least one). callerText is descriptive only. Throws
    // EInternalError when a worker cannot be started; the workers started so far are stopped.
    ThreadPool(const std::string& callerText, uint32_t stackSize);
    // workerCount 0 means one worker per hardware thread (at least one).
    ThreadPool(uint32_t stackSize, uint32_t workerCount, const std::string& callerText);
    // Shuts down: packages still queued or finished are deleted. Must not run on a worker of this pool.
    virtual ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues a package: WorkQueue::kPushed (the pool owns it now), or WorkQueue::kRejectedClosed
    // after shutdown (the caller keeps it).
    int push(IWorkPackage* pPackage, uint64_t* pDropped = nullptr);
    // Up to count times takes a finished package, waiting up to timeoutMs each time, and deletes it.
    // Returns how many were taken.
    uint32_t deleteFinishedWorkPackages(uint32_t count, uint64_t timeoutMs);
    // Stops every worker (each notices within its 100 ms poll, after finishing its package), then
    // deletes every package still queued or finished without executing any more of them. Later
    // pushes are refused. Called from a package, it stops the pool without waiting (a worker cannot
    // join itself); the destructor then joins the workers.
    void shutdown();

    size_t getWorkerCount() const;
    // True once shutdown has begun.
    bool isShuttingDown() const;

private:
    void init(uint32_t workerCount, uint32_t stackSize, const std::string& callerText);
    static void* workerThread(void* pPool);

    bool m_terminate = false;
    // Guards m_terminate.
    mutable CCriticalSection m_terminateLock;
    // Touched only by the owning thread (constructor, shutdown and destructor, never from a worker).
    std::vector<std::shared_ptr<CThread>> m_workers;
    WorkQueue m_workQueue;
    WorkQueue m_doneQueue;
};

} // namespace zv
