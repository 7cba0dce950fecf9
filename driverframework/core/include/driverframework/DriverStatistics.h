#pragma once

#include "driverframework/FrameRateEstimator.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace zv {

// The counts behind the count properties of a driver's "Statistics" list.
struct StatisticsCounters
{
    int32_t frameCount = 0;
    int32_t errorCount = 0;
    int32_t timedOutCount = 0;
    int32_t abortedCount = 0;
    int32_t incompleteCount = 0;
};

// The running statistics of one driver: the frame-rate estimator, the counters and the average image size. The
// request worker feeds and counts, an application thread may reset at any time; every operation is atomic
// against the others.
class DriverStatistics
{
public:
    // The state after an operation, copied out under the lock.
    struct Snapshot
    {
        double period_s = 0.0;
        uint64_t averageImageSize = 0;
        StatisticsCounters counters;
        // The incomplete count before the request just counted.
        int32_t incompleteCountBefore = 0;
    };

    // clock_s: as FrameRateEstimator takes it.
    explicit DriverStatistics(std::function<double()> clock_s = {});
    DriverStatistics(const DriverStatistics&) = delete;
    DriverStatistics& operator=(const DriverStatistics&) = delete;

    // Feeds the estimator with one delivered frame (FrameRateEstimator::update).
    void updateFrameRate(uint64_t timeStamp_us, uint64_t frameID);
    // Feeds the running average with the image size of one delivered request, in bytes.
    void updateImageSizeAverage(uint64_t imageSize);
    // Counts one finished request by its result (1 timeout, 3 aborted, 4 incomplete; others only as a frame);
    // countAsError also counts a non-zero result as an error.
    Snapshot countRequest(int32_t result, bool countAsError);
    Snapshot snapshot() const;
    // Resets the estimator, the average and the counters.
    void reset();
    // Resets the estimator when it has a period and the device has been idle for more than ten of them; true
    // when it did.
    bool resetFrameRateIfIdle();

    // 1 / period, 0 without a period.
    static double framesPerSecond(double period_s);
    // Kilobytes per second delivered at that period with that average image size; 0 without a period.
    static double bandwidthConsumed_kBps(double period_s, uint64_t averageImageSize);
    // The size itself for an average of 0, else (size + 4 * average) / 5, truncated.
    static uint64_t nextImageSizeAverage(uint64_t average, uint64_t imageSize);
    // The average share of missing data in per cent after one more incomplete frame with missing_pc, when
    // previousCount frames made up previousAverage_pc.
    static double nextMissingDataAverage(double previousAverage_pc, int32_t previousCount, double missing_pc);

private:
    // Guards every member below. Taken inside the property tree's component access lock, never held around a
    // call out of this class.
    mutable std::mutex m_mutex;
    FrameRateEstimator m_estimator;
    StatisticsCounters m_counters;
    uint64_t m_averageImageSize = 0;
};

} // namespace zv
