/*
 * Takes the worker pool through its life: starting workers, executing queued packages, handing
 * back finished ones and shutting down. A pushed package is executed on a worker and then waits as
 * finished until deleteFinishedWorkPackages or the pool's teardown deletes it. An accepted package
 * belongs to the pool, while a refused one stays with the caller. The tests observe this through
 * the counters in Probe, which must outlive the packages that refer to it, and use Gate to hold a
 * worker at a known point.
 */
#include "osAbstraction/ThreadPool.h"

#include "osAbstraction/CEvent.h"
#include "threadTestHelpers.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using zv::ThreadPool;
constexpr uint64_t kGenerousMs = 20000;

// Counts what happens to the packages of one test.
struct Probe
{
    // Atomic because workers count here while the test thread reads.
    std::atomic<int> executed{0};
    std::atomic<int> deleted{0};
};

class ProbePackage : public zv::IWorkPackage
{
public:
    explicit ProbePackage(Probe& probe, std::function<void()> body = {}) : m_probe(probe), m_body(std::move(body)) {}
    ~ProbePackage() override { ++m_probe.deleted; }
    int execute() override
    {
        // Counted before the body runs, so a package that throws or is still held inside its body
        // already counts as executed.
        ++m_probe.executed;
        if (m_body) {
            m_body();
        }
        return 0;
    }

private:
    Probe& m_probe;
    std::function<void()> m_body;
};

// Lets a test hold a package inside execute until it is released.
struct Gate
{
    // started tells the test that the package is running, and release lets it go on. The package's
    // wait is bounded, so a test that fails before setting release does not hold the worker for
    // good.
    zv::CEvent started;
    zv::CEvent release;
    std::function<void()> body()
    {
        // The closure keeps a pointer to this gate, so the gate must live until the body has
        // returned.
        return [this] {
            started.set();
            release.waitFor(kGenerousMs);
        };
    }
};

std::string currentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

TEST(ThreadPool, CountZeroStartsOneWorkerPerHardwareThreadNamedPW)
{
    // hardware_concurrency may return 0 when the number is unknown; one worker is still expected
    // then.
    const uint32_t expected = std::max(1u, std::thread::hardware_concurrency());
    ThreadPool pool(0, 0, "test");
    ASSERT_EQ(pool.getWorkerCount(), expected);

    // Each package waits until all are executing at once, so every worker holds exactly one.
    std::mutex mutex; // guards names and inside
    std::condition_variable allInside;
    std::set<std::string> names;
    uint32_t inside = 0;
    Probe probe;
    for (uint32_t i = 0; i < expected; ++i) {
        pool.push(new ProbePackage(probe, [&] {
            std::unique_lock<std::mutex> lock(mutex);
            names.insert(currentThreadName());
            ++inside;
            allInside.notify_all();
            // Waiting gives up the mutex, without which the next package could not enter and
            // inside would never reach expected.
            allInside.wait_for(lock, std::chrono::milliseconds(kGenerousMs), [&] { return inside == expected; });
        }));
    }
    EXPECT_EQ(pool.deleteFinishedWorkPackages(expected, kGenerousMs), expected);
    std::set<std::string> wanted;
    for (uint32_t i = 0; i < expected; ++i) {
        wanted.insert("PW" + std::to_string(i));
    }
    EXPECT_EQ(names, wanted);
}

TEST(ThreadPool, ExecutesEveryPackageExactlyOnce)
{
    Probe probe;
    {
        ThreadPool pool(0, 3, "test");
        EXPECT_EQ(pool.getWorkerCount(), 3u);
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(pool.push(new ProbePackage(probe)), ThreadPool::WorkQueue::kPushed);
        }
        EXPECT_EQ(pool.deleteFinishedWorkPackages(100, kGenerousMs), 100u);
        EXPECT_EQ(probe.deleted.load(), 100);
    }
    // Read after the pool is gone, when no worker is left that could run a package a second time.
    EXPECT_EQ(probe.executed.load(), 100);
}

TEST(ThreadPool, ShutdownDeletesQueuedPackagesWithoutExecutingThem)
{
    ThreadPool pool(0, 1, "test");
    Gate gate;
    Probe blockerProbe;
    pool.push(new ProbePackage(blockerProbe, gate.body()));
    // The only worker must be held before the ten packages are queued, or it might execute some of
    // them.
    ASSERT_EQ(gate.started.waitFor(kGenerousMs), zv::kWaitSignalled);
    Probe queued;
    for (int i = 0; i < 10; ++i) {
        pool.push(new ProbePackage(queued));
    }
    // shutdown waits for the worker, which the gate is holding, so it needs a thread of its own.
    // The gate opens only after the pool reports that it is shutting down; released earlier, the
    // worker could go on to the queued packages.
    std::thread stopper([&] { pool.shutdown(); });
    ASSERT_TRUE(zv::test::waitUntil([&] { return pool.isShuttingDown(); }));
    gate.release.set();
    stopper.join();
    EXPECT_EQ(queued.executed.load(), 0);
    EXPECT_EQ(queued.deleted.load(), 10);
    EXPECT_EQ(blockerProbe.deleted.load(), 1);
    EXPECT_EQ(pool.getWorkerCount(), 0u);
}

TEST(ThreadPool, DeleteFinishedKeepsTryingAfterTimeOutsAndCountsWhatItTook)
{
    ThreadPool pool(0, 1, "test");
    Probe probe;
    Gate gate;
    pool.push(new ProbePackage(probe));
    pool.push(new ProbePackage(probe));
    // One worker runs packages in order: once the third runs, the first two are finished.
    pool.push(new ProbePackage(probe, gate.body()));
    ASSERT_EQ(gate.started.waitFor(kGenerousMs), zv::kWaitSignalled);
    // Five are asked for, but the third package is still held, so the call returns 2 once no more
    // arrive in time.
    EXPECT_EQ(pool.deleteFinishedWorkPackages(5, 20), 2u);
    EXPECT_EQ(probe.deleted.load(), 2);
    gate.release.set();
    EXPECT_EQ(pool.deleteFinishedWorkPackages(1, kGenerousMs), 1u);
    EXPECT_EQ(probe.deleted.load(), 3);
}

// An exception escaping execute would end the process; the worker must survive it.
TEST(ThreadPool, PackageThatThrowsStillFinishesAndTheWorkerGoesOn)
{
    ThreadPool pool(0, 1, "test");
    Probe probe;
    // The throwing package is first in line for the only worker, so the second one can run only if
    // that worker survived.
    pool.push(new ProbePackage(probe, [] { throw std::runtime_error("broken package"); }));
    pool.push(new ProbePackage(probe));
    EXPECT_EQ(pool.deleteFinishedWorkPackages(2, kGenerousMs), 2u);
    EXPECT_EQ(probe.executed.load(), 2);
}

// A package that shuts its own pool down must not join its own thread; the pool's destructor joins it, so the pool
// is never destroyed under a running worker.
TEST(ThreadPool, ShutdownFromPackageLeavesJoiningToDestructor)
{
    auto pool = std::make_unique<ThreadPool>(0, 1, "test");
    Probe probe;
    Gate gate;
    std::atomic<bool> isDestroyed{false};
    std::atomic<bool> wasDestroyedUnderWorker{false};
    ThreadPool* pPool = pool.get();
    ASSERT_EQ(pool->push(new ProbePackage(probe,
                                          [&, pPool] {
                                              // This runs on the worker itself, so shutdown has to
                                              // return without waiting for this thread; otherwise
                                              // started would never be set.
                                              pPool->shutdown();
                                              gate.started.set();
                                              gate.release.waitFor(kGenerousMs);
                                              // Reads true if the destructor returned while this
                                              // body was still running.
                                              wasDestroyedUnderWorker = isDestroyed.load();
                                          })),
              ThreadPool::WorkQueue::kPushed);
    ASSERT_EQ(gate.started.waitFor(kGenerousMs), zv::kWaitSignalled);
    EXPECT_TRUE(pool->isShuttingDown());
    std::atomic<pid_t> destroyerTid{0};
    std::thread destroyer([&] {
        destroyerTid = gettid();
        pool.reset();
        // Set only after reset has returned, so it means that the destructor is done.
        isDestroyed = true;
    });
    // Either the destructor waits for the worker (it sleeps in the join) or it has, wrongly, already returned.
    EXPECT_TRUE(zv::test::waitUntil(
        [&] { return isDestroyed || (destroyerTid != 0 && zv::test::threadState(destroyerTid) == 'S'); }));
    gate.release.set();
    destroyer.join();
    EXPECT_FALSE(wasDestroyedUnderWorker);
    EXPECT_EQ(probe.executed, 1);
    EXPECT_EQ(probe.deleted, 1);
}

// After shutdown no worker is left: queueing would report success for work that never runs.
TEST(ThreadPool, PushAfterShutdownIsRefusedAndTheCallerKeepsThePackage)
{
    ThreadPool pool(0, 2, "test");
    pool.shutdown();
    Probe probe;
    auto package = std::make_unique<ProbePackage>(probe);
    // get leaves ownership with the unique_ptr, so the one deletion counted below comes from its
    // reset and not from the pool.
    EXPECT_EQ(pool.push(package.get()), ThreadPool::WorkQueue::kRejectedClosed);
    package.reset();
    EXPECT_EQ(probe.deleted.load(), 1);
    EXPECT_EQ(probe.executed.load(), 0);
}

TEST(ThreadPool, DestructionDeletesFinishedPackagesNobodyCollected)
{
    Probe probe;
    {
        ThreadPool pool(0, 2, "test");
        for (int i = 0; i < 3; ++i) {
            pool.push(new ProbePackage(probe));
        }
        // The count rises at the start of execute, so a package may still be finishing at this
        // point; the pool's destructor has to delete it all the same.
        ASSERT_TRUE(zv::test::waitUntil([&] { return probe.executed.load() == 3; }));
    }
    EXPECT_EQ(probe.deleted.load(), 3);
}

TEST(ThreadPool, NullPackageIsSkipped)
{
    ThreadPool pool(0, 1, "test");
    Probe probe;
    // The real package is queued behind the null one, so it runs only if the single worker gets
    // past the null.
    pool.push(nullptr);
    pool.push(new ProbePackage(probe));
    EXPECT_EQ(pool.deleteFinishedWorkPackages(1, kGenerousMs), 1u);
    EXPECT_EQ(probe.executed.load(), 1);
}

} // namespace
