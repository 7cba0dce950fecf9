#include "CCompAccessLock.h"

#include "lockContenders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <thread>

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

// Contenders started together, some taking the lock twice, never share it, whether they get it while they spin,
// after they slept or, two of them confined to one processor, without spinning; each ends holding no level.
TEST(CCompAccessLock, ContendersStartedTogetherEachHoldItAlone)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    const auto isTwice = [](int thread, int round) { return (round + thread) % 3 == 0; };
    const auto lock = [&](int thread, int round) {
        ASSERT_EQ(CCompAccessLock::lock(), 0);
        if (isTwice(thread, round)) {
            ASSERT_EQ(CCompAccessLock::lock(), 0);
        }
    };
    const auto unlock = [&](int thread, int round) {
        if (isTwice(thread, round)) {
            ASSERT_EQ(CCompAccessLock::unlock(), 0);
        }
        ASSERT_EQ(CCompAccessLock::unlock(), 0);
        if (round == kRounds - 1) {
            EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 0u);
        }
    };
    const zv::test::ContendersCount count = zv::test::runLockContenders(kThreads, kRounds, 2, lock, unlock);
    EXPECT_EQ(count.overlaps, 0);
    EXPECT_EQ(count.entries, static_cast<uint64_t>(kThreads) * kRounds);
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
