#include "driverframework/FrameRateEstimator.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace zv {

namespace {

// Share of the new sample in the running period.
constexpr double kSampleWeight = 0.3;
// A candidate is confirmed by samples that differ from it by at most this share of the sample.
constexpr double kCandidateTolerance = 0.2;
// Without frame IDs a gap this long, and kRestartGapPeriods periods long, means the device had stopped.
constexpr double kRestartGap_s = 5.0;
constexpr double kRestartGapPeriods = 10.0;
constexpr double kIdlePeriods = 10.0;
constexpr double kMicrosecondsPerSecond = 1000000.0;

double steadyClock_s()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

FrameRateEstimator::FrameRateEstimator(std::function<double()> clock_s)
    : m_clock_s(clock_s ? std::move(clock_s) : std::function<double()>(steadyClock_s)), m_start_s(m_clock_s())
{
}

void FrameRateEstimator::update(uint64_t timeStamp_us, uint64_t frameID)
{
    double dt_s = 0.0;
    if (timeStamp_us == 0) {
        dt_s = elapsedAndRestart_s();
    } else {
        if (frameID == kNoFrameID) {
            m_lastFrameID = kNoFrameID;
        }
        dt_s = static_cast<double>(static_cast<int64_t>(timeStamp_us - m_lastTimeStamp_us)) / kMicrosecondsPerSecond;
        m_lastTimeStamp_us = timeStamp_us;
        if (dt_s < 0.0) {
            return;
        }
    }
    const bool hasFrameIDs = m_lastFrameID != kNoFrameID;
    if (m_period_s == 0.0) {
        if (hasFrameIDs) {
            m_period_s = dt_s;
        } else if (std::fabs(m_candidate_s - dt_s) > kCandidateTolerance * dt_s) {
            m_candidate_s = dt_s;
            m_stableCount = 0;
        } else if (m_stableCount++ >= kConfirmingSamples - 1) {
            m_period_s = m_candidate_s;
        }
    } else if (!hasFrameIDs && dt_s >= kRestartGap_s && dt_s >= kRestartGapPeriods * m_period_s) {
        reset();
    } else {
        m_period_s = (1.0 - kSampleWeight) * m_period_s + kSampleWeight * dt_s;
    }
    m_lastFrameID = frameID;
}

void FrameRateEstimator::reset()
{
    m_period_s = 0.0;
    m_candidate_s = 0.0;
    m_stableCount = 0;
    m_lastTimeStamp_us = 0;
    m_lastFrameID = kNoFrameID;
    m_start_s = m_clock_s();
}

bool FrameRateEstimator::isIdle() const
{
    return m_period_s != 0.0 && elapsed_s() > kIdlePeriods * m_period_s;
}

double FrameRateEstimator::elapsed_s() const
{
    return m_clock_s() - m_start_s;
}

double FrameRateEstimator::elapsedAndRestart_s()
{
    const double now_s = m_clock_s();
    const double elapsed = now_s - m_start_s;
    m_start_s = now_s;
    return elapsed;
}

} // namespace zv
