#include "base/BlockingQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Queue = zv::BlockingQueue<int*>;
constexpr uint64_t kGenerousMs = 60000;

// Polls pred until it holds or a generous deadline passes.
template <typename TPredicate> bool waitUntil(TPredicate pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return pred();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Distinct element addresses for the tests; the queue never dereferences them.
class BlockingQueueTest : public ::testing::Test
{
protected:
    int* element(int i) { return &m_values.at(static_cast<size_t>(i)); }
    std::vector<int*> drain(Queue& queue)
    {
        std::vector<int*> out;
        int* p = nullptr;
        while (queue.pop(0, &p) == Queue::kPopTaken) {
            out.push_back(p);
        }
        return out;
    }
    bool waitForTaker(Queue& queue)
    {
        return waitUntil([&] { return queue.getEvent().getImpl()->waiterCount() == 1; });
    }

private:
    std::vector<int> m_values = std::vector<int>(16);
};

struct FullCase
{
    const char* name;
    int mode;
    int result;
    uint64_t dropped; // expected in the out count; 99 means left alone
    std::vector<int> contents;
};

class BlockingQueueFull : public BlockingQueueTest, public ::testing::WithParamInterface<FullCase>
{
};

TEST_P(BlockingQueueFull, HandlesPushIntoAFullQueueByMode)
{
    const FullCase& c = GetParam();
    Queue queue(2, nullptr, c.mode);
    ASSERT_EQ(queue.push(element(1)), Queue::kPushed);
    ASSERT_EQ(queue.push(element(2)), Queue::kPushed);
    uint64_t dropped = 99;
    EXPECT_EQ(queue.push(element(3), &dropped), c.result);
    EXPECT_EQ(dropped, c.dropped);
    std::vector<int*> expected;
    for (int i : c.contents) {
        expected.push_back(element(i));
    }
    EXPECT_EQ(drain(queue), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockingQueueFull,
                         ::testing::Values(FullCase{"RejectLeavesQueueUnchanged", 0, -1, 99, {1, 2}},
                                           FullCase{"DropOldestQueuesTheNewOne", 1, 0, 1, {2, 3}},
                                           FullCase{"OtherModeQueuesBeyondCapacity", 7, 0, 0, {1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockingQueueTest, DropOldestDropsExactlyWhatIsNeededAfterCapacityShrinks)
{
    Queue queue(Queue::kUnlimitedCapacity, nullptr, Queue::kOverflowDropOldest);
    for (int i = 0; i < 5; ++i) {
        queue.push(element(i));
    }
    queue.setCapacity(2);
    uint64_t dropped = 0;
    EXPECT_EQ(queue.push(element(5), &dropped), Queue::kPushed);
    EXPECT_EQ(dropped, 4u);
    EXPECT_EQ(drain(queue), (std::vector<int*>{element(4), element(5)}));
}

// Dropping "until below capacity" can never succeed for capacity 0; it must not spin for ever.
TEST_F(BlockingQueueTest, DropOldestWithCapacityZeroDoesNotHang)
{
    Queue queue(0, nullptr, Queue::kOverflowDropOldest);
    uint64_t dropped = 99;
    EXPECT_EQ(queue.push(element(1), &dropped), Queue::kPushed);
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(queue.push(element(2), &dropped), Queue::kPushed);
    EXPECT_EQ(dropped, 1u);
    EXPECT_EQ(drain(queue), std::vector<int*>{element(2)});
}

TEST_F(BlockingQueueTest, ClosedQueueRefusesPushesButGivesUpWhatItHolds)
{
    Queue queue;
    queue.push(element(1));
    queue.setClosed(true);
    EXPECT_TRUE(queue.isClosed());
    EXPECT_EQ(queue.push(element(2)), Queue::kRejectedClosed);
    EXPECT_EQ(queue.size(), 1u);
    int* p = nullptr;
    EXPECT_EQ(queue.pop(0, &p), Queue::kPopTaken);
    EXPECT_EQ(p, element(1));
    EXPECT_EQ(queue.pop(0, &p), Queue::kPopTimeout);
}

TEST_F(BlockingQueueTest, ClosingWakesAWaitingTakeWhenAskedTo)
{
    Queue queue;
    queue.setClosedEmptyTakeReturns(true);
    int result = -1;
    std::thread taker([&] { result = queue.pop(kGenerousMs); });
    ASSERT_TRUE(waitForTaker(queue));
    queue.setClosed(true);
    taker.join();
    EXPECT_EQ(result, Queue::kPopWokenOrFailed);
    // Closed and empty: every later take returns at once; a closed queue still hands out what it holds.
    EXPECT_EQ(queue.pop(kGenerousMs), Queue::kPopWokenOrFailed);
    queue.setClosed(false);
    queue.push(element(1));
    queue.setClosed(true);
    int* p = nullptr;
    EXPECT_EQ(queue.pop(kGenerousMs, &p), Queue::kPopTaken);
    EXPECT_EQ(p, element(1));
    EXPECT_EQ(queue.pop(kGenerousMs), Queue::kPopWokenOrFailed);
}

TEST_F(BlockingQueueTest, ClosedEmptyQueueWaitsOutTheTimeOutByDefault)
{
    Queue queue;
    queue.setClosed(true);
    EXPECT_EQ(queue.pop(20), Queue::kPopTimeout);
}

TEST_F(BlockingQueueTest, ClosedBeatsFullInRejectMode)
{
    Queue queue(1);
    queue.push(element(1));
    queue.setClosed(true);
    EXPECT_EQ(queue.push(element(2)), Queue::kRejectedClosed);
}

TEST_F(BlockingQueueTest, TakeWithTimeOutZeroOnEmptyQueueDoesNotBlock)
{
    Queue queue;
    int* p = element(9);
    EXPECT_EQ(queue.pop(0, &p), Queue::kPopTimeout);
    EXPECT_EQ(p, element(9));
}

TEST_F(BlockingQueueTest, TakeWithTimeOutWaitsItOut)
{
    Queue queue;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.pop(100), Queue::kPopTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST_F(BlockingQueueTest, PushDuringAWaitHandsOverThatElement)
{
    Queue queue;
    int* taken = nullptr;
    int result = -1;
    std::thread taker([&] { result = queue.pop(kGenerousMs, &taken); });
    ASSERT_TRUE(waitForTaker(queue));
    queue.push(element(3));
    taker.join();
    EXPECT_EQ(result, Queue::kPopTaken);
    EXPECT_EQ(taken, element(3));
}

TEST_F(BlockingQueueTest, TakeWithoutOutPointerDiscardsTheOldest)
{
    Queue queue;
    queue.push(element(1));
    queue.push(element(2));
    EXPECT_EQ(queue.pop(0, nullptr), Queue::kPopTaken);
    int* p = nullptr;
    EXPECT_EQ(queue.pop(0, &p), Queue::kPopTaken);
    EXPECT_EQ(p, element(2));
}

TEST_F(BlockingQueueTest, WakeUpRequestEndsAWaitingTake)
{
    Queue queue;
    int result = -1;
    std::thread taker([&] { result = queue.pop(kGenerousMs); });
    ASSERT_TRUE(waitForTaker(queue));
    queue.requestWakeUp();
    taker.join();
    EXPECT_EQ(result, Queue::kPopWokenOrFailed);
    // The request was used up.
    EXPECT_EQ(queue.pop(0), Queue::kPopTimeout);
}

TEST_F(BlockingQueueTest, StaleWakeUpRequestIsDroppedByTheNextTake)
{
    Queue queue;
    queue.requestWakeUp();
    EXPECT_EQ(queue.pop(20), Queue::kPopTimeout);
}

TEST_F(BlockingQueueTest, StaleWakeUpRequestEndsTheNextTakeWhenNotOnlyAfterWaits)
{
    Queue queue;
    queue.setWakeUpAfterWaitOnly(false);
    queue.push(element(1));
    queue.requestWakeUp();
    // Queued elements are still handed out and leave the request pending.
    EXPECT_EQ(queue.pop(0), Queue::kPopTaken);
    EXPECT_EQ(queue.pop(kGenerousMs), Queue::kPopWokenOrFailed);
    EXPECT_EQ(queue.pop(0), Queue::kPopTimeout);
}

TEST_F(BlockingQueueTest, PushSignalsTheAttachedEventWithItsSource)
{
    zv::CQueueEvent<int*> shared;
    Queue first(Queue::kUnlimitedCapacity, &shared);
    Queue second(Queue::kUnlimitedCapacity, &shared);
    second.push(element(1));
    EXPECT_EQ(shared.waitFor(0), zv::kWaitSignalled);
    EXPECT_EQ(shared.getSource(), &second);
    first.push(element(2));
    EXPECT_EQ(shared.waitFor(0), zv::kWaitSignalled);
    EXPECT_EQ(shared.getSource(), &first);

    first.setNotifyAttachedEvent(false);
    first.push(element(3));
    EXPECT_EQ(shared.waitFor(0), zv::kWaitTimeout);
    first.setNotifyAttachedEvent(true);
    first.push(element(4));
    EXPECT_EQ(shared.waitFor(0), zv::kWaitSignalled);
}

// A quiet push sets neither event; the element is there for the next take all the same, and notifyTakers sets both
// events as a push would.
TEST_F(BlockingQueueTest, QuietPushLeavesTheEventsToNotifyTakers)
{
    zv::CQueueEvent<int*> shared;
    Queue queue(Queue::kUnlimitedCapacity, &shared);
    ASSERT_EQ(queue.pushQuietly(element(1)), Queue::kPushed);
    EXPECT_EQ(shared.waitFor(0), zv::kWaitTimeout);
    EXPECT_EQ(queue.getEvent().waitFor(0), zv::kWaitTimeout);
    queue.notifyTakers();
    EXPECT_EQ(shared.waitFor(0), zv::kWaitSignalled);
    EXPECT_EQ(shared.getSource(), &queue);
    EXPECT_EQ(queue.getEvent().waitFor(0), zv::kWaitSignalled);
    EXPECT_EQ(drain(queue), std::vector<int*>{element(1)});

    queue.setClosed(true);
    EXPECT_EQ(queue.pushQuietly(element(2)), Queue::kRejectedClosed);
}

TEST_F(BlockingQueueTest, NotifyTakersHandsAQuietlyPushedElementToAWaitingTake)
{
    Queue queue;
    int* taken = nullptr;
    int result = -1;
    std::thread taker([&] { result = queue.pop(kGenerousMs, &taken); });
    ASSERT_TRUE(waitForTaker(queue));
    ASSERT_EQ(queue.pushQuietly(element(4)), Queue::kPushed);
    queue.notifyTakers();
    taker.join();
    EXPECT_EQ(result, Queue::kPopTaken);
    EXPECT_EQ(taken, element(4));
}

TEST_F(BlockingQueueTest, NotificationStaysOffWithoutAnAttachedEvent)
{
    Queue queue;
    queue.setNotifyAttachedEvent(true);
    EXPECT_EQ(queue.push(element(1)), Queue::kPushed);
}

// Elements of several pushing threads come out in lock order: complete, and each producer's own
// elements in the order it pushed them, while a taker runs at the same time.
TEST(BlockingQueue, KeepsPushOrderUnderContention)
{
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 250;
    zv::BlockingQueue<uint32_t> queue;
    std::vector<uint32_t> out;
    std::thread taker([&] {
        uint32_t value = 0;
        while (out.size() < kProducers * kPerProducer && queue.pop(kGenerousMs, &value) == 1) {
            out.push_back(value);
        }
    });
    std::vector<std::thread> producers;
    for (uint32_t p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (uint32_t i = 0; i < kPerProducer; ++i) {
                queue.push((p << 16) | i);
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    taker.join();
    ASSERT_EQ(out.size(), size_t{kProducers * kPerProducer});
    std::vector<uint32_t> next(kProducers, 0);
    for (uint32_t value : out) {
        const uint32_t producer = value >> 16;
        ASSERT_LT(producer, uint32_t{kProducers});
        EXPECT_EQ(value & 0xFFFF, next[producer]) << "producer " << producer;
        next[producer] = (value & 0xFFFF) + 1;
    }
}

// With the pushes serialised from outside, lock order is known: the queue must return exactly it.
TEST(BlockingQueue, ReturnsElementsInTheOrderTheirPushesTookTheLock)
{
    zv::BlockingQueue<uint32_t> queue;
    std::atomic<uint32_t> next{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&] {
            for (;;) {
                std::lock_guard<zv::CCriticalSection> guard(queue.getLock());
                const uint32_t value = next.load();
                if (value >= 1000) {
                    return;
                }
                queue.push(value);
                next = value + 1;
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    uint32_t value = 0;
    for (uint32_t expected = 0; expected < 1000; ++expected) {
        ASSERT_EQ(queue.pop(0, &value), 1);
        ASSERT_EQ(value, expected);
    }
    EXPECT_EQ(queue.pop(0, &value), 2);
}

TEST(BlockingQueue, ReleasesSharedElementsItDropsOrStillHolds)
{
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    std::weak_ptr<int> firstWatch = first;
    std::weak_ptr<int> secondWatch = second;
    {
        zv::BlockingQueue<std::shared_ptr<int>> queue(1, nullptr, 1);
        queue.push(first);
        queue.push(second);
        first.reset();
        second.reset();
        EXPECT_TRUE(firstWatch.expired());
        EXPECT_FALSE(secondWatch.expired());
    }
    EXPECT_TRUE(secondWatch.expired());
}

// Taking and adding around the end of the storage, and growing while the oldest element sits in the middle of it.
TEST(BlockingQueue, KeepsOrderWhileTheStorageWrapsAndGrows)
{
    zv::BlockingQueue<uint32_t> queue;
    uint32_t next = 0;
    uint32_t expected = 0;
    for (uint32_t round = 0; round < 40; ++round) {
        // Each round adds one element more than it takes.
        for (uint32_t i = 0; i < 3; ++i) {
            ASSERT_EQ(queue.push(next++), zv::BlockingQueue<uint32_t>::kPushed);
        }
        for (uint32_t i = 0; i < 2; ++i) {
            uint32_t taken = 0;
            ASSERT_EQ(queue.pop(0, &taken), zv::BlockingQueue<uint32_t>::kPopTaken);
            EXPECT_EQ(taken, expected++);
        }
    }
    EXPECT_EQ(queue.size(), 40U);
    for (uint32_t taken = 0; queue.pop(0, &taken) == zv::BlockingQueue<uint32_t>::kPopTaken;) {
        EXPECT_EQ(taken, expected++);
    }
    EXPECT_EQ(expected, next);
}

// A taken element leaves nothing of itself in the queue's storage.
TEST(BlockingQueue, TakenSharedElementIsReleasedAtOnce)
{
    auto element = std::make_shared<int>(1);
    std::weak_ptr<int> watch = element;
    zv::BlockingQueue<std::shared_ptr<int>> queue;
    queue.push(element);
    element.reset();
    ASSERT_EQ(queue.pop(0, nullptr), zv::BlockingQueue<std::shared_ptr<int>>::kPopTaken);
    EXPECT_TRUE(watch.expired());
}

} // namespace
