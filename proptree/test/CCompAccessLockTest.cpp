#include "CCompAccessLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

bool otherThreadCanLock()
{
    bool locked = false;
    std::thread other([&] {
        locked = CCompAccessLock::tryLock();
        if (locked)
            CCompAccessLock::unlock();
    });
    other.join();
    return locked;
}

TEST(CCompAccessLock, IsRecursiveAndCountsLevelsPerThread)
{
    EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 0u);
    EXPECT_EQ(CCompAccessLock::lock(), 0);
    EXPECT_EQ(CCompAccessLock::lock(), 0);
    EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 2u);
    EXPECT_FALSE(otherThreadCanLock());
    EXPECT_EQ(CCompAccessLock::unlock(), 0);
    EXPECT_FALSE(otherThreadCanLock());
    EXPECT_EQ(CCompAccessLock::unlock(), 0);
    EXPECT_TRUE(otherThreadCanLock());
}

// Threads started together take the lock, some of them twice, and hold it from no time to well past a waiter's spin,
// so that waiters get it while they spin and after they slept; two of them may run on one processor only, where a
// waiter sleeps at once. Every section runs alone: the plain counter comes out exact and the sanitizer build sees
// no race.
TEST(CCompAccessLock, ContendersStartedTogetherEachHoldItAlone)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    uint64_t counter = 0;
    int inside = 0;
    std::atomic<int> overlaps{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            if (t < 2) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(sched_getcpu(), &one);
                sched_setaffinity(0, sizeof(one), &one);
            }
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int round = 0; round < kRounds; ++round) {
                const bool isTwice = (round + t) % 3 == 0;
                ASSERT_EQ(CCompAccessLock::lock(), 0);
                if (isTwice) {
                    ASSERT_EQ(CCompAccessLock::lock(), 0);
                }
                if (++inside != 1)
                    ++overlaps;
                ++counter;
                if (round % 97 == 0) {
                    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(30);
                    while (std::chrono::steady_clock::now() < until) {
                    }
                }
                --inside;
                if (isTwice) {
                    ASSERT_EQ(CCompAccessLock::unlock(), 0);
                }
                ASSERT_EQ(CCompAccessLock::unlock(), 0);
            }
            EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 0u);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, static_cast<uint64_t>(kThreads) * kRounds);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_TRUE(otherThreadCanLock());
}

TEST(CCompAccessLock, UnlockWithoutHoldingIsRefused)
{
    EXPECT_EQ(CCompAccessLock::unlock(), EPERM);
    EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 0u);
}

TEST(CCompAccessRelease, GivesUpOneLevelAndTakesItBackOnException)
{
    CCompAccessGuard guard;
    try {
        CCompAccessRelease release;
        EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 0u);
        EXPECT_TRUE(otherThreadCanLock());
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 1u);
    EXPECT_FALSE(otherThreadCanLock());
}

TEST(CCompAccessRelease, DoesNothingWithoutTheLock)
{
    {
        CCompAccessRelease release;
        EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 0u);
    }
    EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 0u);
    EXPECT_TRUE(otherThreadCanLock());
}

} // namespace
} // namespace zv::test
