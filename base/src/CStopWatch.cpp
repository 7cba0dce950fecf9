#include "osAbstraction/CStopWatch.h"

namespace zv {

namespace {

double secondsBetween(CStopWatch::TimePoint from, CStopWatch::TimePoint to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

CStopWatch::CStopWatch() : m_start(std::chrono::steady_clock::now()) {}

double CStopWatch::elapsed() const
{
    return secondsBetween(m_start, std::chrono::steady_clock::now());
}

CStopWatch::TimePoint CStopWatch::restart()
{
    m_start = std::chrono::steady_clock::now();
    return m_start;
}

double CStopWatch::elapsedAndRestart()
{
    const TimePoint oldStart = m_start;
    m_start = std::chrono::steady_clock::now();
    return secondsBetween(oldStart, std::chrono::steady_clock::now());
}

} // namespace zv
