#pragma once

#include <cstdint>
#include <functional>

namespace zv {

// Estimates the frame period of a device from the device's time stamps and frame IDs, or, for frames without a
// time stamp, from the host clock between two updates. Without frame IDs a period is accepted only after six
// samples within 20 % of each other, and a gap of at least 5 s and 10 periods starts the estimation again. Not
// thread-safe: the owner serialises every call.
class FrameRateEstimator
{
public:
    static constexpr uint64_t kNoFrameID = UINT64_MAX;

    // clock_s: a monotonic time in seconds, read on every update, reset and idle query; empty uses the steady
    // clock.
    explicit FrameRateEstimator(std::function<double()> clock_s = {});

    // timeStamp_us: the device's time stamp of the frame in microseconds, 0 for none. frameID: kNoFrameID for
    // none. A time stamp older than the previous one only replaces the stored one.
    void update(uint64_t timeStamp_us, uint64_t frameID);
    // Forgets the period and the previous frame and restarts the clock.
    void reset();
    // Whether more than ten periods have passed since the clock was last restarted: by a reset, or by an update
    // without a time stamp. False while no period is known.
    bool isIdle() const;
    // The current frame period in seconds; 0 while none is known.
    double period_s() const { return m_period_s; }

private:
    // Samples within the tolerance of the candidate that make it the period.
    static constexpr int32_t kConfirmingSamples = 5;

    double elapsed_s() const;
    double elapsedAndRestart_s();

    std::function<double()> m_clock_s;
    double m_start_s = 0.0;
    double m_period_s = 0.0;
    // The period candidate while no period is known, and the number of samples since that agreed with it.
    double m_candidate_s = 0.0;
    int32_t m_stableCount = 0;
    uint64_t m_lastTimeStamp_us = 0;
    uint64_t m_lastFrameID = kNoFrameID;
};

} // namespace zv
