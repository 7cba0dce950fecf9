/*
 * Turns raw start-up numbers into usable ones by clamping them.
 */
#include "startUpRules.h"

#include <algorithm>

long splashSleepMs(long elapsedMs)
{
    if (elapsedMs >= kMinimumSplashTimeMs)
        return 0;
    // 1200 ms elapsed leave 1800; a negative time counts as 0, so the sleep never exceeds the
    // minimum time.
    return kMinimumSplashTimeMs - std::max(elapsedMs, 0L);
}

int limitDisplayCount(long count)
{
    return static_cast<int>(std::clamp<long>(count, kMinDisplayCount, kMaxDisplayCount));
}

int displayUpdateIntervalMs(long refreshRateHz)
{
    constexpr long kMsPerSecond = 1000;
    // The inner limit prevents a division by zero, the outer one a 0 ms interval: 60 Hz gives 16,
    // 2000 Hz gives 1.
    return static_cast<int>(std::max(kMsPerSecond / std::max(refreshRateHz, 1L), 1L));
}

SashPositions initialSashPositions(int frameWidth, int frameHeight, int storedHorizontal, int storedVertical)
{
    return SashPositions{storedHorizontal != -1 ? storedHorizontal : frameHeight * 3 / 4,
                         storedVertical != -1 ? storedVertical : frameWidth / 3};
}
