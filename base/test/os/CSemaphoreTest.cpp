/*
 * Exercises a counting semaphore through its return codes and through its implementation object,
 * which reports validity and the number of blocked threads. Where the count itself matters, a test
 * releases zero units and reads the previous value, which gives the count without changing it.
 * Tests with blocked threads first poll waiterCount until the threads are inside lock, so that the
 * release or destruction that follows is sure to meet them. Invalid bounds and release amounts
 * come from tables with one named case per row.
 */
#include "osAbstraction/CSemaphore.h"

#include "threadTestHelpers.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

using zv::kInfiniteTimeoutMs;
using zv::kWaitError;
using zv::kWaitSignalled;
using zv::kWaitTimeout;

struct InvalidCase
{
    const char* name;
    int64_t initial;
    int64_t maximum;
};

class CSemaphoreInvalid : public ::testing::TestWithParam<InvalidCase>
{
};

TEST_P(CSemaphoreInvalid, FailsEveryCall)
{
    // Construction with bad bounds does not throw; the failure shows in isValid and in the calls
    // below.
    zv::CSemaphore semaphore(GetParam().initial, GetParam().maximum);
    EXPECT_FALSE(semaphore.getImpl()->isValid());
    EXPECT_EQ(semaphore.lock(0), kWaitError);
    EXPECT_EQ(semaphore.lock(10), kWaitError);
    // A start value that no count here could give, so a refused release that wrote to the output
    // would be noticed.
    int64_t previous = 1234;
    EXPECT_EQ(semaphore.incrementCount(1, &previous), 0);
    EXPECT_EQ(previous, 1234);
    EXPECT_EQ(semaphore.lock(0), kWaitError);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSemaphoreInvalid,
                         ::testing::Values(InvalidCase{"InitialAboveMaximum", 5, 3},
                                           InvalidCase{"NegativeInitial", -1, 3}, InvalidCase{"NegativeMaximum", 0, -2},
                                           InvalidCase{"NegativeBoth", -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CSemaphore, MaximumZeroAcceptsButNeverRaisesTheCount)
{
    zv::CSemaphore semaphore(0, 0);
    EXPECT_TRUE(semaphore.getImpl()->isValid());
    // The release reports success although 0 + 3 is capped to 0, so the lock below still finds no
    // unit.
    EXPECT_EQ(semaphore.incrementCount(3), 1);
    EXPECT_EQ(semaphore.lock(10), kWaitTimeout);
}

TEST(CSemaphore, CountStopsAtTheMaximum)
{
    zv::CSemaphore semaphore(1, 2);
    int64_t previous = -5;
    // 1 + 5 is capped at 2, while previous receives the count before the release. Two locks
    // therefore pass and the third times out.
    ASSERT_EQ(semaphore.incrementCount(5, &previous), 1);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(semaphore.lock(0), kWaitSignalled);
    EXPECT_EQ(semaphore.lock(0), kWaitSignalled);
    EXPECT_EQ(semaphore.lock(0), kWaitTimeout);
}

TEST(CSemaphore, HugeReleaseOnALargeMaximumDoesNotOverflow)
{
    const int64_t max = std::numeric_limits<int64_t>::max();
    zv::CSemaphore semaphore(max - 1, max);
    // A plain sum of max - 1 and max would overflow int64_t; the count has to end at max instead.
    ASSERT_EQ(semaphore.incrementCount(max), 1);
    int64_t previous = 0;
    semaphore.incrementCount(0, &previous);
    EXPECT_EQ(previous, max);
}

TEST(CSemaphore, RejectsNegativeRelease)
{
    zv::CSemaphore semaphore(2, 5);
    EXPECT_EQ(semaphore.incrementCount(-1), 0);
    int64_t previous = 0;
    semaphore.incrementCount(0, &previous);
    EXPECT_EQ(previous, 2);
}

struct ReleaseCase
{
    const char* name;
    int waiters;
    int64_t released;
    // Units still there once the waiters took theirs: 3 released to 1 waiter leaves 2.
    int64_t countLeft;
};

class CSemaphoreRelease : public ::testing::TestWithParam<ReleaseCase>
{
};

TEST_P(CSemaphoreRelease, EachUnitAdmitsOneWaiter)
{
    const ReleaseCase& c = GetParam();
    zv::CSemaphore semaphore(0, 100);
    std::atomic<int> passed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < c.waiters; ++i) {
        threads.emplace_back([&] {
            if (semaphore.lock(kInfiniteTimeoutMs) == kWaitSignalled) {
                ++passed;
            }
        });
    }
    ASSERT_TRUE(
        zv::test::waitUntil([&] { return semaphore.getImpl()->waiterCount() == static_cast<uint32_t>(c.waiters); }));
    int64_t previous = -1;
    ASSERT_EQ(semaphore.incrementCount(c.released, &previous), 1);
    EXPECT_EQ(previous, 0);
    // With 3 waiters and 1 unit one thread passes and two stay blocked; with 1 waiter and 3 units
    // one passes and none stays.
    const int expectedPassed = static_cast<int>(std::min<int64_t>(c.waiters, c.released));
    ASSERT_TRUE(zv::test::waitUntil([&] { return passed.load() == expectedPassed; }));
    // Let the waiters that stay blocked go, without adding to what is left over.
    ASSERT_TRUE(zv::test::waitUntil(
        [&] { return semaphore.getImpl()->waiterCount() == static_cast<uint32_t>(c.waiters - expectedPassed); }));
    semaphore.incrementCount(0, &previous);
    EXPECT_EQ(previous, c.countLeft);
    // At most c.waiters threads are still blocked, so this many units free them and the joins can
    // return.
    semaphore.incrementCount(c.waiters);
    for (auto& t : threads) {
        t.join();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CSemaphoreRelease,
                         ::testing::Values(ReleaseCase{"ThreeUnitsThreeWaiters", 3, 3, 0},
                                           ReleaseCase{"ThreeUnitsOneWaiter", 1, 3, 2},
                                           ReleaseCase{"OneUnitThreeWaiters", 3, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CSemaphore, TimedLockTimesOutOnAnEmptySemaphore)
{
    zv::CSemaphore semaphore(0, 1);
    EXPECT_EQ(semaphore.lock(0), kWaitTimeout);
    EXPECT_EQ(semaphore.lock(30), kWaitTimeout);
}

// A waiter still inside lock when the semaphore is destroyed must be woken with an error and must
// not touch freed memory (the sanitizer build reports that).
TEST(CSemaphore, DestructionWakesAWaiterWithAnError)
{
    auto semaphore = std::make_unique<zv::CSemaphore>(0, 1);
    // Fetched before the reset, because the waiter must not go through the unique_ptr that this
    // thread clears while lock is still running.
    zv::CSemaphoreImpl* pImpl = semaphore->getImpl();
    std::atomic<unsigned> result{99};
    std::thread waiter([&, pImpl] { result = pImpl->lock(kInfiniteTimeoutMs); });
    ASSERT_TRUE(zv::test::waitUntil([&] { return pImpl->waiterCount() == 1; }));
    semaphore.reset();
    waiter.join();
    EXPECT_EQ(result.load(), kWaitError);
}

} // namespace
