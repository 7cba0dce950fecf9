#include "osAbstraction/ThreadPool.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

namespace zv {

namespace {

// How often an idle worker looks at the terminate flag.
constexpr uint64_t kWorkerPollMs = 100;

// The pool whose worker the calling thread is; null on every other thread.
thread_local const ThreadPool* t_pWorkerPool = nullptr;

// The logger runs on threads of its own and is not available to the base threads; a failing
// package is reported on standard error.
void notePackageFailure(const char* what)
{
    std::fprintf(stderr, "ThreadPool::workerThread: work package threw: %s\n", what);
}

void executePackage(IWorkPackage* pPackage)
{
    try {
        pPackage->execute();
    } catch (const Ezv& e) {
        notePackageFailure(e.getErrorString().c_str());
    } catch (const std::exception& e) {
        notePackageFailure(e.what());
    } catch (...) {
        notePackageFailure("unknown exception");
    }
}

uint32_t resolveWorkerCount(uint32_t workerCount)
{
    return workerCount != 0 ? workerCount : std::max<uint32_t>(1, getHardwareConcurrency());
}

} // namespace

ThreadPool::ThreadPool(const std::string& callerText, uint32_t stackSize)
{
    init(resolveWorkerCount(0), stackSize, callerText);
}

ThreadPool::ThreadPool(uint32_t stackSize, uint32_t workerCount, const std::string& callerText)
{
    init(resolveWorkerCount(workerCount), stackSize, callerText);
}

ThreadPool::~ThreadPool()
{
    // A worker cannot join itself; destroying the pool from one of its packages would free it under that worker.
    assert(t_pWorkerPool != this);
    shutdown();
}

void ThreadPool::init(uint32_t workerCount, uint32_t stackSize, const std::string& callerText)
{
    try {
        for (uint32_t i = 0; i < workerCount; ++i) {
            auto worker = std::make_shared<CThread>();
            const std::string name = zv::sprintf("PW%u", i);
            const int result = worker->begin(&ThreadPool::workerThread, stackSize, this, callerText, name);
            // A refused priority leaves a running thread; only a thread that did not start fails.
            if (result != 0 && !worker->isRunning()) {
                throw EInternalError(zv::sprintf("ThreadPool::init: cannot start worker %s: %s(%d)", name.c_str(),
                                                 std::strerror(result), result));
            }
            m_workers.push_back(std::move(worker));
        }
    } catch (...) {
        shutdown();
        throw;
    }
}

void* ThreadPool::workerThread(void* pPool)
{
    auto* pSelf = static_cast<ThreadPool*>(pPool);
    t_pWorkerPool = pSelf;
    while (!pSelf->isShuttingDown()) {
        IWorkPackage* pPackage = nullptr;
        if (pSelf->m_workQueue.pop(kWorkerPollMs, &pPackage) != WorkQueue::kPopTaken || pPackage == nullptr) {
            continue;
        }
        executePackage(pPackage);
        pSelf->m_doneQueue.push(pPackage);
    }
    return nullptr;
}

int ThreadPool::push(IWorkPackage* pPackage, uint64_t* pDropped)
{
    return m_workQueue.push(pPackage, pDropped);
}

uint32_t ThreadPool::deleteFinishedWorkPackages(uint32_t count, uint64_t timeoutMs)
{
    uint32_t taken = 0;
    for (uint32_t i = 0; i < count; ++i) {
        IWorkPackage* pPackage = nullptr;
        if (m_doneQueue.pop(timeoutMs, &pPackage) == WorkQueue::kPopTaken) {
            delete pPackage;
            ++taken;
        }
    }
    return taken;
}

void ThreadPool::shutdown()
{
    {
        std::lock_guard<CCriticalSection> guard(m_terminateLock);
        m_terminate = true;
    }
    m_workQueue.setClosed(true);
    // A worker cannot join itself: called from a package, the workers are joined by the destructor.
    if (t_pWorkerPool != this) {
        for (const auto& worker : m_workers) {
            worker->end(kInfiniteTimeoutMs);
        }
        m_workers.clear();
    }
    IWorkPackage* pPackage = nullptr;
    while (m_workQueue.pop(0, &pPackage) == WorkQueue::kPopTaken) {
        delete pPackage;
    }
    while (m_doneQueue.pop(0, &pPackage) == WorkQueue::kPopTaken) {
        delete pPackage;
    }
}

size_t ThreadPool::getWorkerCount() const
{
    return m_workers.size();
}

bool ThreadPool::isShuttingDown() const
{
    std::lock_guard<CCriticalSection> guard(m_terminateLock);
    return m_terminate;
}

} // namespace zv
