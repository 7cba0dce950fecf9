// The pending requests of the device end: counted once each, and the one wait for their return.
#include "gentlconsumer/PendingRequests.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(PendingRequests, CountsEachRequestOnceAndOutOnce)
{
    PendingRequests pending;
    EXPECT_TRUE(pending.Count(4));
    EXPECT_FALSE(pending.Count(4));
    EXPECT_TRUE(pending.Count(7));
    EXPECT_EQ(pending.GetCount(), 2u);
    EXPECT_TRUE(pending.IsCounted(7));
    EXPECT_TRUE(pending.Uncount(4));
    EXPECT_FALSE(pending.Uncount(4));
    EXPECT_FALSE(pending.Uncount(9));
    EXPECT_EQ(pending.GetCount(), 1u);
}

TEST(PendingRequests, WithNothingPendingNoWaiterIsRegistered)
{
    PendingRequests pending;
    EXPECT_FALSE(pending.RegisterWaiter());
    EXPECT_FALSE(pending.HasWaiter());
}

TEST(PendingRequests, TheStepToNoneWakesTheWaiter)
{
    PendingRequests pending;
    ASSERT_TRUE(pending.Count(1));
    ASSERT_TRUE(pending.Count(2));
    ASSERT_TRUE(pending.RegisterWaiter());
    EXPECT_TRUE(pending.HasWaiter());
    EXPECT_TRUE(pending.Uncount(1));
    EXPECT_FALSE(pending.WaitForReturn(0));
    EXPECT_TRUE(pending.Uncount(2));
    EXPECT_TRUE(pending.WaitForReturn(0));
    pending.UnregisterWaiter();
    EXPECT_FALSE(pending.HasWaiter());
}

// A release that came after its waiter had given up stayed in the event, and ended the next waiter's wait before
// its requests were back.
TEST(PendingRequests, AWakeUpTheLastWaiterMissedDoesNotEndTheNextWait)
{
    PendingRequests pending;
    ASSERT_TRUE(pending.Count(1));
    ASSERT_TRUE(pending.RegisterWaiter());
    EXPECT_FALSE(pending.WaitForReturn(0));
    pending.ReleaseWaiter();
    pending.UnregisterWaiter();

    ASSERT_TRUE(pending.RegisterWaiter());
    EXPECT_FALSE(pending.WaitForReturn(0));
    pending.ReleaseWaiter();
    EXPECT_TRUE(pending.WaitForReturn(0));
    pending.UnregisterWaiter();
    // Without a waiter neither a release nor the step to none leaves a wake-up behind.
    pending.ReleaseWaiter();
    EXPECT_TRUE(pending.Uncount(1));
    ASSERT_TRUE(pending.Count(1));
    ASSERT_TRUE(pending.RegisterWaiter());
    EXPECT_FALSE(pending.WaitForReturn(0));
}

} // namespace
} // namespace zv::test
