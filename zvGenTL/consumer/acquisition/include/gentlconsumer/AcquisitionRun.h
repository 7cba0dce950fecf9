#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

namespace zv {

// One acquisition run of a device: the frames its start asked the device for, those the post-processing thread has
// completed since, whether the run counts as started, and who starts and stops runs. Written by the starting and
// stopping threads and the post-processing thread, read by any thread; each value on its own.
class AcquisitionRun
{
public:
    // The frame count of a run until it is stopped.
    static constexpr uint64_t kUnlimitedFrames = std::numeric_limits<uint64_t>::max();

    // A start asks for framesToAcquire; the completed frames count from 0. The run counts as started only once
    // MarkStarted says so.
    void Begin(uint64_t framesToAcquire)
    {
        m_framesAcquired.store(0);
        m_framesToAcquire.store(framesToAcquire);
    }
    void SetFramesToAcquire(uint64_t framesToAcquire) { m_framesToAcquire.store(framesToAcquire); }
    uint64_t GetFramesToAcquire() const { return m_framesToAcquire.load(); }
    // One more frame completed; the count with it.
    uint64_t CountFrame() { return m_framesAcquired.fetch_add(1) + 1; }
    uint64_t GetFramesAcquired() const { return m_framesAcquired.load(); }

    void MarkStarted() { m_isStarted.store(true); }
    void MarkStopped() { m_isStarted.store(false); }
    bool IsStarted() const { return m_isStarted.load(); }

    // The application starts and stops the runs (the device's "AcquisitionStartStopBehaviour" is User): a queued
    // request then starts none.
    void SetUserControlled(bool isUserControlled) { m_isUserControlled.store(isUserControlled); }
    bool IsUserControlled() const { return m_isUserControlled.load(); }

private:
    std::atomic<uint64_t> m_framesToAcquire{1};
    std::atomic<uint64_t> m_framesAcquired{0};
    std::atomic<bool> m_isStarted{false};
    std::atomic<bool> m_isUserControlled{false};
};

} // namespace zv
