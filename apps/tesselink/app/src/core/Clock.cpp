/*
 * Implements the system clock on std::chrono's steady clock, so changing the wall time does not
 * disturb measured intervals.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

int64_t SystemClock::nowUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SystemClock::sleepMs(unsigned long ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
