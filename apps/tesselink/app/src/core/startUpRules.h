#pragma once

// The numbers of the viewer's start: splash time, display grid, timers and the first sash positions.

// The splash stays up at least this long after it appeared.
constexpr long kMinimumSplashTimeMs = 3000;
// How long the GUI thread sleeps before the splash goes, elapsedMs after it appeared: the rest of the minimum time,
// 0 once 3000 ms have passed.
long splashSleepMs(long elapsedMs);

// The display grid has 1 to 6 displays per direction.
constexpr int kMinDisplayCount = 1;
constexpr int kMaxDisplayCount = 6;
// A stored or given display count limited to that range.
int limitDisplayCount(long count);

// The interval of the display update timer for a refresh rate in Hz: 1000 / rate, never below 1 ms; a rate below 1
// counts as 1.
int displayUpdateIntervalMs(long refreshRateHz);

// Sash positions of a frame without stored ones: the displays take three quarters of the frame height, the
// property grid one third of the frame width. A stored (or given) position other than -1 is kept.
struct SashPositions
{
    int horizontal;
    int vertical;
};
SashPositions initialSashPositions(int frameWidth, int frameHeight, int storedHorizontal, int storedVertical);
