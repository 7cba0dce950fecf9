#pragma once

#include <wx/string.h>

#include <cstdint>
#include <optional>

// The status bar's documentation tool tip: its texts and how often it may appear.

inline constexpr const char* kStatusBarTooltipTitle = "Status Bar Documentation";
// The pointer rests this long on the status bar before the tool tip shows.
inline constexpr int kStatusBarTooltipDelayMs = 1000;
// How long a tool tip stays, and the least time from one tool tip to the next (display time plus 500 ms).
inline constexpr int kStatusBarTooltipTimeoutMs = 5000;
inline constexpr int64_t kStatusBarTooltipMinimumGapMs = 5500;

// With a single status bar field (no device statistics yet) the hint that the fields come later; otherwise every
// field with its explanation as the usage guide gives them. Both end with how to switch the tool tip off.
wxString statusBarTooltipText(bool hasSingleField);

// At most one tool tip per kStatusBarTooltipMinimumGapMs. Times in microseconds of Clock::nowUs.
class StatusBarTooltipThrottle
{
public:
    // Whether a tool tip may show at nowUs; when it may, nowUs counts as its time.
    bool takeTurn(int64_t nowUs);

private:
    std::optional<int64_t> m_lastShownUs;
};
