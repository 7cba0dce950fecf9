#include "osAbstraction/timeHelpers.h"

#include <cerrno>
#include <time.h>

namespace zv {

namespace {

void sleepNs(uint64_t nanoseconds)
{
    if (nanoseconds == 0) {
        return;
    }
    timespec remaining{static_cast<time_t>(nanoseconds / 1000000000u), static_cast<long>(nanoseconds % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &remaining, &remaining) == EINTR) {
    }
}

} // namespace

void sleepMs(uint32_t milliseconds)
{
    sleepNs(uint64_t{milliseconds} * 1000000u);
}

void sleepUs(uint32_t microseconds)
{
    sleepNs(uint64_t{microseconds} * 1000u);
}

void getCurrentUTCTime(std::tm* pTime)
{
    const time_t now = time(nullptr);
    std::tm broken{};
    gmtime_r(&now, &broken);
    if (pTime != nullptr) {
        *pTime = broken;
    }
}

} // namespace zv
