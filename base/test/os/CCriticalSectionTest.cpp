#include "osAbstraction/CCriticalSection.h"

#include "lockContenders.h"
#include "threadTestHelpers.h"

#include <atomic>
#include <cstdint>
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

// Contenders started together never share the section, whether they get it while they spin, after they slept or,
// confined to one processor, without spinning.
TEST(CCriticalSection, ContendersStartedTogetherEachHoldItAlone)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    zv::CCriticalSection cs;
    const zv::test::ContendersCount count = zv::test::runLockContenders(
        kThreads, kRounds, 1, [&](int, int) { ASSERT_EQ(cs.lock(), 0); }, [&](int, int) { ASSERT_EQ(cs.unlock(), 0); });
    EXPECT_EQ(count.overlaps, 0);
    EXPECT_EQ(count.entries, uint64_t{kThreads} * kRounds);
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
