#pragma once

#include <cstdint>
#include <ctime>

namespace zv {

// Sleep the calling thread; 0 returns at once. Interrupted sleeps continue for the remaining time.
void sleepMs(uint32_t milliseconds);
void sleepUs(uint32_t microseconds);

// Current calendar time broken down in UTC; pTime may be null.
void getCurrentUTCTime(std::tm* pTime);

} // namespace zv
