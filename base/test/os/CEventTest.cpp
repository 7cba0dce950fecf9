#include "osAbstraction/CEvent.h"

#include "threadTestHelpers.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using zv::kInfiniteTimeoutMs;
using zv::kWaitSignalled;
using zv::kWaitTimeout;

struct ImmediateWaitCase
{
    const char* name;
    bool signalled;
    unsigned expected;
};

class CEventImmediateWait : public ::testing::TestWithParam<ImmediateWaitCase>
{
};

TEST_P(CEventImmediateWait, AnswersAtOnceAndLeavesEventCleared)
{
    zv::CEvent event;
    if (GetParam().signalled) {
        ASSERT_EQ(event.set(), 1);
    }
    EXPECT_EQ(event.waitFor(0), GetParam().expected);
    EXPECT_EQ(event.waitFor(0), kWaitTimeout);
}

INSTANTIATE_TEST_SUITE_P(Cases, CEventImmediateWait,
                         ::testing::Values(ImmediateWaitCase{"Signalled", true, kWaitSignalled},
                                           ImmediateWaitCase{"Clear", false, kWaitTimeout}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CEvent, OneSetWakesEveryWaiterAndALaterWaiterTimesOut)
{
    zv::CEvent event;
    std::atomic<unsigned> first{99};
    std::atomic<unsigned> second{99};
    std::thread a([&] { first = event.waitFor(kInfiniteTimeoutMs); });
    std::thread b([&] { second = event.waitFor(kInfiniteTimeoutMs); });
    ASSERT_TRUE(zv::test::waitUntil([&] { return event.getImpl()->waiterCount() == 2; }));
    ASSERT_EQ(event.set(), 1);
    a.join();
    b.join();
    EXPECT_EQ(first.load(), kWaitSignalled);
    EXPECT_EQ(second.load(), kWaitSignalled);

    unsigned third = 99;
    std::thread c([&] { third = event.waitFor(50); });
    c.join();
    EXPECT_EQ(third, kWaitTimeout);
}

TEST(CEvent, StoresOneSignalNotACount)
{
    zv::CEvent event;
    event.set();
    event.set();
    EXPECT_EQ(event.waitFor(kInfiniteTimeoutMs), kWaitSignalled);
    EXPECT_EQ(event.waitFor(20), kWaitTimeout);
}

TEST(CEvent, ResetDiscardsAStoredSignal)
{
    zv::CEvent event;
    event.set();
    ASSERT_EQ(event.reset(), 1);
    EXPECT_EQ(event.waitFor(0), kWaitTimeout);
}

TEST(CEvent, SetDuringATimedWaitEndsItSignalled)
{
    zv::CEvent event;
    unsigned result = 99;
    std::thread waiter([&] { result = event.waitFor(60000); });
    ASSERT_TRUE(zv::test::waitUntil([&] { return event.getImpl()->waiterCount() == 1; }));
    event.set();
    waiter.join();
    EXPECT_EQ(result, kWaitSignalled);
}

TEST(CEvent, TimedWaitDoesNotEndBeforeItsTimeOut)
{
    zv::CEvent event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event.waitFor(100), kWaitTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

// A set and a wait started together, many times over: the wait either takes the stored signal or is woken by the
// set, never sleeps through it (a lost wake-up ends the wait as a time-out).
TEST(CEvent, SetStartedTogetherWithAWaitIsNeverLost)
{
    constexpr int kRounds = 2000;
    zv::CEvent event;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> ready{0};
        unsigned result = 99;
        std::thread waiter([&] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
                std::this_thread::yield();
            }
            result = event.waitFor(30000);
        });
        ready.fetch_add(1);
        while (ready.load() < 2) {
            std::this_thread::yield();
        }
        event.set();
        waiter.join();
        ASSERT_EQ(result, kWaitSignalled) << round;
        // Either way the signal is used up.
        ASSERT_EQ(event.waitFor(0), kWaitTimeout) << round;
    }
}

// A wait first watches the event for about twice its usual wait and then sleeps; sets that come from at once to well
// past the longest watch, to waits that watch, to waits whose watch ends just then and to waits that sleep at once
// after late sets, all end them signalled.
TEST(CEvent, SetAroundTheEndOfTheWatchIsNeverLost)
{
    constexpr int kRounds = 600;
    constexpr int kLongestDelayUs = 400;
    // A lost wake-up sleeps to the time-out and then finds the set's generation: signalled, but late.
    constexpr auto kTimeout = std::chrono::seconds(4);
    zv::CEvent event;
    for (int round = 0; round < kRounds; ++round) {
        unsigned result = 99;
        auto waited = std::chrono::steady_clock::duration::zero();
        std::thread waiter([&] {
            const auto start = std::chrono::steady_clock::now();
            result = event.waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout).count());
            waited = std::chrono::steady_clock::now() - start;
        });
        ASSERT_TRUE(zv::test::waitUntil([&] { return event.getImpl()->waiterCount() == 1; }));
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(round % (kLongestDelayUs + 1));
        while (std::chrono::steady_clock::now() < until) {
        }
        event.set();
        waiter.join();
        ASSERT_EQ(result, kWaitSignalled) << round;
        ASSERT_LT(waited, kTimeout) << round;
    }
}

// A waiter still inside waitFor when the event is destroyed must be woken and must not touch freed
// memory (the sanitizer build reports that).
TEST(CEvent, DestructionWakesAWaiterSafely)
{
    auto event = std::make_unique<zv::CEvent>();
    zv::CEventImpl* pImpl = event->getImpl();
    std::atomic<unsigned> result{99};
    std::thread waiter([&, pImpl] { result = pImpl->lock(kInfiniteTimeoutMs); });
    ASSERT_TRUE(zv::test::waitUntil([&] { return pImpl->waiterCount() == 1; }));
    event.reset();
    waiter.join();
    EXPECT_EQ(result.load(), kWaitSignalled);
}

// The waiter that a set wakes owns the event and destroys it at once, as the request completion does with the done
// event of a request: the set must not touch it afterwards (the sanitizer builds report that).
TEST(CEvent, WokenWaiterMayDestroyTheEventAsSoonAsItWakes)
{
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        auto* pEvent = new zv::CEvent();
        zv::CEventImpl* pImpl = pEvent->getImpl();
        std::thread waiter([pEvent] {
            const unsigned result = pEvent->waitFor(kInfiniteTimeoutMs);
            delete pEvent;
            EXPECT_EQ(result, kWaitSignalled);
        });
        // Yielding instead of sleeping: the rounds stay short.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pImpl->waiterCount() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        pEvent->set();
        waiter.join();
    }
}

} // namespace
