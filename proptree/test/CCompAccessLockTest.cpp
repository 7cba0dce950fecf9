#include "CCompAccessLock.h"

#include <gtest/gtest.h>

#include <cerrno>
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
