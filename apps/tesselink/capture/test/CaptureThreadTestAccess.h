#pragma once

#include "CaptureThread.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What the capture thread's tests read of its state, each under the lock that guards it.
class CaptureThreadTestAccess
{
public:
    explicit CaptureThreadTestAccess(CaptureThread& thread) : m_thread(thread) {}

    int requestsInFlight() const
    {
        std::scoped_lock lock(m_thread.m_counterMutex);
        return m_thread.m_requestsInFlight;
    }
    uint64_t imagesReceived() const
    {
        std::scoped_lock lock(m_thread.m_counterMutex);
        return m_thread.m_imagesReceived;
    }
    uint64_t requestsQueuedTotal() const
    {
        std::scoped_lock lock(m_thread.m_counterMutex);
        return m_thread.m_requestsQueuedTotal;
    }
    // The requests waiting for display, oldest first.
    std::vector<int> pending() const
    {
        std::scoped_lock lock(m_thread.m_mainMutex);
        std::vector<int> numbers(m_thread.m_pendingRequests.begin(), m_thread.m_pendingRequests.end());
        if (m_thread.m_pendingRequest >= 0)
            numbers.insert(numbers.begin(), m_thread.m_pendingRequest);
        return numbers;
    }
    int displayed() const
    {
        std::scoped_lock lock(m_thread.m_mainMutex);
        return m_thread.m_displayedRequest;
    }
    struct Entry
    {
        int requestNr;
        // Of the copy: its image (shared) and frame number; no image without a copy.
        Vexlor::acquire::ImageBufferDesc image;
        int64_t frameNr;
        bool hasCopy;
    };
    std::vector<Entry> sequence() const
    {
        std::scoped_lock lock(m_thread.m_mainMutex);
        std::vector<Entry> entries;
        for (const auto& [requestNr, pCopy] : m_thread.m_recordedSequence)
            entries.push_back(pCopy ? Entry{requestNr, pCopy->image, pCopy->requestInfo.frameNr, true}
                                    : Entry{requestNr, Vexlor::acquire::ImageBufferDesc(), 0, false});
        return entries;
    }
    // Whether another thread gets the main lock within timeoutMs: the loop holds it for one request at a time, a
    // thread that keeps it (the calling one may: it is recursive) for good.
    bool isMainLockTakenSoon(int timeoutMs = 5000) const
    {
        bool isTaken = false;
        std::thread([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            while (!isTaken && std::chrono::steady_clock::now() < deadline) {
                isTaken = m_thread.m_mainMutex.try_lock();
                if (!isTaken)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (isTaken)
                m_thread.m_mainMutex.unlock();
        }).join();
        return isTaken;
    }
    // The modes and the setting table the frame hands over.
    Vexlor::acquire::TImageProcessingMode imageProcessingMode() const
    {
        std::scoped_lock lock(m_thread.m_mainMutex);
        return m_thread.m_imageProcessingMode;
    }
    TCaptureSettingUsageMode captureSettingUsageMode() const
    {
        std::scoped_lock lock(m_thread.m_mainMutex);
        return m_thread.m_captureSettingUsageMode;
    }
    std::vector<std::pair<std::string, int>> settingTable() const
    {
        std::scoped_lock lock(m_thread.m_mainMutex);
        return m_thread.m_settingTable;
    }
    // Whether the loop is queuing or waiting for results (not paused there).
    bool isLoopInResultWaits() const
    {
        std::scoped_lock lock(m_thread.m_pauseMutex);
        return m_thread.m_isLoopInResultWaits;
    }
    // Runs work under the thread's main lock: the loop is between two requests meanwhile.
    template <typename TWork> auto underMainLock(TWork work) const
    {
        std::scoped_lock lock(m_thread.m_mainMutex);
        return work();
    }

private:
    CaptureThread& m_thread;
};
