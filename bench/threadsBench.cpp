/*
 * Measures what the threading primitives cost per operation. The first three cases stay on one
 * thread, so a critical section, a read lock and a queue are timed without contention. The last
 * two start a second thread before the timed loop, and after it they wake that thread with an end
 * signal and join it.
 */
#include "base/BlockingQueue.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CEvent.h"
#include "osAbstraction/CSingleWriteMultipleReadAccess.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <mutex>
#include <thread>

namespace {

void lockUnlockCriticalSection(benchmark::State& state)
{
    zv::CCriticalSection cs;
    for (auto _ : state) {
        std::lock_guard<zv::CCriticalSection> guard(cs);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(lockUnlockCriticalSection);

void readLockUnlock(benchmark::State& state)
{
    zv::CSingleWriteMultipleReadAccess lock;
    for (auto _ : state) {
        lock.lockRead();
        lock.unlock();
    }
}
BENCHMARK(readLockUnlock);

void queuePushPopSameThread(benchmark::State& state)
{
    zv::BlockingQueue<int*> queue;
    int value = 0;
    int* out = nullptr;
    for (auto _ : state) {
        queue.push(&value);
        // The element was pushed just before, so a timeout of 0 is enough.
        queue.pop(0, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(queuePushPopSameThread);

// Elements handed from this thread to a taker that blocks while the queue is empty.
void queueHandOverToTaker(benchmark::State& state)
{
    zv::BlockingQueue<int*> queue;
    int value = 0;
    int stop = 0;
    std::thread taker([&] {
        int* out = nullptr;
        while (queue.pop(zv::kInfiniteTimeoutMs, &out) == 1 && out != &stop) {
        }
    });
    for (auto _ : state) {
        queue.push(&value);
    }
    // The address of stop is the end mark: the taker compares pointers, as both ints hold 0.
    queue.push(&stop);
    taker.join();
}
BENCHMARK(queueHandOverToTaker);

// Round trip of two events between two threads.
void eventPingPong(benchmark::State& state)
{
    zv::CEvent ping;
    zv::CEvent pong;
    std::atomic<bool> done{false};
    std::thread partner([&] {
        for (;;) {
            ping.waitFor(zv::kInfiniteTimeoutMs);
            if (done) {
                return;
            }
            pong.set();
        }
    });
    for (auto _ : state) {
        ping.set();
        pong.waitFor(zv::kInfiniteTimeoutMs);
    }
    // Set before the last ping, because the partner looks at done only after waking. In the other
    // order it could answer and then wait forever.
    done = true;
    ping.set();
    partner.join();
}
BENCHMARK(eventPingPong);

} // namespace

BENCHMARK_MAIN();
