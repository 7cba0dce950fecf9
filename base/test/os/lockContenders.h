#pragma once

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace zv::test {

// What the contenders saw inside the lock.
struct ContendersCount
{
    uint64_t entries = 0;
    int overlaps = 0;
};

// Starts threads together that each take a lock rounds times: lock(thread, round) and unlock(thread, round) around
// a section that counts its entries and overlaps and that, once in 61 rounds of a thread, holds on for 30 us, well
// past a waiter's spin, so that waiters get the lock while they spin and after they slept. The first pinned threads
// may run on their processor only, where a waiter sleeps at once. The counts are plain: only the lock guards them.
template <typename TLock, typename TUnlock>
ContendersCount runLockContenders(int threads, int rounds, int pinned, TLock lock, TUnlock unlock)
{
    ContendersCount count;
    int inside = 0;
    std::atomic<int> ready{0};
    std::vector<std::thread> contenders;
    for (int t = 0; t < threads; ++t) {
        contenders.emplace_back([&, t] {
            if (t < pinned) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(sched_getcpu(), &one);
                sched_setaffinity(0, sizeof(one), &one);
            }
            ++ready;
            while (ready.load() < threads) {
            }
            for (int round = 0; round < rounds; ++round) {
                lock(t, round);
                count.overlaps += ++inside == 1 ? 0 : 1;
                ++count.entries;
                const auto hold = std::chrono::microseconds(round % 61 == t ? 30 : 0);
                for (const auto until = std::chrono::steady_clock::now() + hold;
                     std::chrono::steady_clock::now() < until;) {
                }
                --inside;
                unlock(t, round);
            }
        });
    }
    for (std::thread& contender : contenders)
        contender.join();
    return count;
}

} // namespace zv::test
