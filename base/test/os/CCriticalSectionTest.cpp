#include "osAbstraction/CCriticalSection.h"

#include "threadTestHelpers.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

TEST(CCriticalSection, OwnerRelocksAndOthersWaitUntilEveryLockIsUndone)
{
    zv::CCriticalSection cs;
    ASSERT_EQ(cs.lock(), 0);
    ASSERT_EQ(cs.lock(), 0);

    std::atomic<bool> otherHasIt{false};
    std::thread other([&] {
        cs.lock();
        otherHasIt = true;
        cs.unlock();
    });
    ASSERT_EQ(cs.unlock(), 0);
    // One unlock of two: the other thread must still be shut out.
    EXPECT_FALSE(otherHasIt.load());
    ASSERT_EQ(cs.unlock(), 0);
    EXPECT_TRUE(zv::test::waitUntil([&] { return otherHasIt.load(); }));
    other.join();
}

// Threads started together hold the section from no time to well past a waiter's spin, so that waiters get it
// while they spin and after they slept; one of them may run on its processor only and sleeps at once. No two are
// ever inside together, and a plain counter comes out exact.
TEST(CCriticalSection, ContendersStartedTogetherEachHoldItAlone)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    zv::CCriticalSection cs;
    int inside = 0;
    int overlaps = 0;
    uint64_t entries = 0;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            if (t == 0) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(sched_getcpu(), &one);
                sched_setaffinity(0, sizeof(one), &one);
            }
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int round = 0; round < kRounds; ++round) {
                const std::scoped_lock lock(cs);
                overlaps += ++inside == 1 ? 0 : 1;
                ++entries;
                const auto hold = std::chrono::microseconds(round % 61 == t ? 25 : 0);
                for (const auto until = std::chrono::steady_clock::now() + hold;
                     std::chrono::steady_clock::now() < until;) {
                }
                --inside;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(entries, uint64_t{kThreads} * kRounds);
}

TEST(CCriticalSection, UnlockByNonOwnerFails)
{
    zv::CCriticalSection cs;
    ASSERT_EQ(cs.lock(), 0);
    int result = 0;
    std::thread other([&] { result = cs.unlock(); });
    other.join();
    EXPECT_NE(result, 0);
    EXPECT_EQ(cs.unlock(), 0);
}

TEST(CCriticalSection, DestroysWhileStillLockedByItsOwner)
{
    auto cs = std::make_unique<zv::CCriticalSection>();
    cs->lock();
    cs->lock();
    cs.reset();
    SUCCEED();
}

} // namespace
