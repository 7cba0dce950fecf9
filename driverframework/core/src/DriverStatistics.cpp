#include "driverframework/DriverStatistics.h"

#include "driverConstants.h"

#include <utility>

namespace zv {

namespace {

// Weight of the old average against one new image size.
constexpr uint64_t kAverageWeight = 4;
constexpr double kBytesPerKilobyte = 1000.0;

// Counts on by wrapping, as a counter that runs for weeks must not overflow into undefined behaviour.
void increment(int32_t& counter)
{
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
}

} // namespace

DriverStatistics::DriverStatistics(std::function<double()> clock_s) : m_estimator(std::move(clock_s)) {}

void DriverStatistics::updateFrameRate(uint64_t timeStamp_us, uint64_t frameID)
{
    std::scoped_lock lock(m_mutex);
    m_estimator.update(timeStamp_us, frameID);
}

void DriverStatistics::updateImageSizeAverage(uint64_t imageSize)
{
    std::scoped_lock lock(m_mutex);
    m_averageImageSize = nextImageSizeAverage(m_averageImageSize, imageSize);
}

DriverStatistics::Snapshot DriverStatistics::countRequest(int32_t result, bool countAsError)
{
    std::scoped_lock lock(m_mutex);
    const int32_t incompleteBefore = m_counters.incompleteCount;
    increment(m_counters.frameCount);
    if (result != 0 && countAsError) {
        increment(m_counters.errorCount);
    }
    switch (result) {
    case kResultFrameIncomplete:
        increment(m_counters.incompleteCount);
        break;
    case kResultAborted:
        increment(m_counters.abortedCount);
        break;
    case kResultTimeout:
        increment(m_counters.timedOutCount);
        break;
    default:
        break;
    }
    return Snapshot{m_estimator.period_s(), m_averageImageSize, m_counters, incompleteBefore};
}

DriverStatistics::Snapshot DriverStatistics::snapshot() const
{
    std::scoped_lock lock(m_mutex);
    return Snapshot{m_estimator.period_s(), m_averageImageSize, m_counters, m_counters.incompleteCount};
}

void DriverStatistics::reset()
{
    std::scoped_lock lock(m_mutex);
    m_estimator.reset();
    m_averageImageSize = 0;
    m_counters = StatisticsCounters{};
}

bool DriverStatistics::resetFrameRateIfIdle()
{
    std::scoped_lock lock(m_mutex);
    if (m_estimator.period_s() == 0.0 || !m_estimator.isIdle()) {
        return false;
    }
    m_estimator.reset();
    return true;
}

double DriverStatistics::framesPerSecond(double period_s)
{
    return period_s != 0.0 ? 1.0 / period_s : 0.0;
}

double DriverStatistics::bandwidthConsumed_kBps(double period_s, uint64_t averageImageSize)
{
    return framesPerSecond(period_s) * static_cast<double>(averageImageSize) / kBytesPerKilobyte;
}

uint64_t DriverStatistics::nextImageSizeAverage(uint64_t average, uint64_t imageSize)
{
    if (average == 0) {
        return imageSize;
    }
    // Device-reported sizes may be near the type's limit: the sum is formed in 128 bits; the quotient never
    // exceeds the larger of the two sizes.
    const unsigned __int128 sum =
        static_cast<unsigned __int128>(imageSize) + static_cast<unsigned __int128>(kAverageWeight) * average;
    return static_cast<uint64_t>(sum / (kAverageWeight + 1));
}

double DriverStatistics::nextMissingDataAverage(double previousAverage_pc, int32_t previousCount, double missing_pc)
{
    const double n = static_cast<double>(previousCount);
    return (missing_pc + n * previousAverage_pc) / (n + 1.0);
}

} // namespace zv
