#include "driverframework/DriverInstanceMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

// Counts its destructions; a destruction that waits shows whether it runs under the map's lock.
struct CountedDriver
{
    explicit CountedDriver(std::atomic<int>& destroyed) : m_destroyed(destroyed) {}
    ~CountedDriver() { ++m_destroyed; }
    std::atomic<int>& m_destroyed;
};

// DriverClose may come from several threads for one handle: exactly one destroys the driver, once.
TEST(DriverInstanceMap, ClosesStartedTogetherDestroyTheDriverOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> destroyed{0};
        DriverInstanceMap<CountedDriver> drivers;
        drivers.add(7, std::make_unique<CountedDriver>(destroyed));
        std::atomic<bool> go{false};
        std::atomic<int> closed{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&] {
                while (!go.load())
                    std::this_thread::yield();
                if (drivers.close(7))
                    ++closed;
            });
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(closed.load(), 1);
        ASSERT_EQ(destroyed.load(), 1);
        EXPECT_TRUE(drivers.empty());
    }
}

// The destruction runs outside the lock: a driver whose destruction closes another of the same map (as a driver
// that ends its device's waits may reach the plug-in again) does not deadlock.
TEST(DriverInstanceMap, ADestructionMayUseTheMap)
{
    struct ReentrantDriver
    {
        DriverInstanceMap<ReentrantDriver>* pMap = nullptr;
        HOBJ other = 0;
        ~ReentrantDriver()
        {
            if (pMap != nullptr && other != 0)
                pMap->close(other);
        }
    };
    DriverInstanceMap<ReentrantDriver> drivers;
    auto pFirst = std::make_unique<ReentrantDriver>();
    pFirst->pMap = &drivers;
    pFirst->other = 2;
    drivers.add(1, std::move(pFirst));
    drivers.add(2, std::make_unique<ReentrantDriver>());
    EXPECT_TRUE(drivers.close(1));
    EXPECT_TRUE(drivers.empty());
    EXPECT_FALSE(drivers.close(1));
}

} // namespace
} // namespace zv::test
