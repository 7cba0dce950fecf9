#pragma once

#include <chrono>

namespace zv {

// Measures intervals on the steady clock, so that setting the wall clock does not disturb them.
class CStopWatch
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Starts now.
    CStopWatch();
    // Copies take the same start.
    CStopWatch(const CStopWatch& other) = default;
    CStopWatch& operator=(const CStopWatch& other) = default;
    ~CStopWatch() = default;

    // Seconds since the start.
    double elapsed() const;
    // Starts again now; returns the new start.
    TimePoint restart();
    // Starts again now and returns the seconds from the old start to just after the new one.
    double elapsedAndRestart();

private:
    TimePoint m_start;
};

} // namespace zv
