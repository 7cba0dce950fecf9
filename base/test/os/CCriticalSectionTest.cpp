#include "osAbstraction/CCriticalSection.h"

#include "threadTestHelpers.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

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
