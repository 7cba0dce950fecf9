#pragma once

#include "driverframework/CImageProcFunc.h"

#include "base/Exceptions.h"
#include "driverframework/CFltBase.h"
#include "driverframework/CProcHead.h"

#include <omp.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A stage of the image-processing frame with a trivial filter, for the frame, Buffer and Decoupler tests.
namespace zv::test {

// Works in place on Mono8 and answers what the test sets: inactive (NotActive), not applicable (NotApplicable),
// another format (Failed), else Applied.
class CTrivialFilter : public CFltBase
{
public:
    CTrivialFilter() : CFltBase("Trivial", true) { AddSupportedInputFormat(ibpfMono8); }
    bool IsActive() const override { return m_isActive; }
    bool IsNotApplicable(const CProcHead*, const CImageLayout2D&) const override { return m_isNotApplicable; }

    bool m_isActive = true;
    bool m_isNotApplicable = false;

protected:
    CImageLayout2D* DoExecute(CDriver*, CProcHead*, CImageLayout2D* pInput) override { return pInput; }
};

// How a CFakeStage treats the requests it runs.
struct FakeStageBehaviour
{
    bool isActive = true;
    bool isNotApplicable = false;
    // Thrown before the filter runs, for the request errorRequestNr (every request when negative).
    std::optional<Ezv> error;
    int32_t errorRequestNr = -1;
};

// An image-processing stage around CTrivialFilter with a feature list at listIndex of "ImageProcessing" (none for
// a negative index). Notes the thread and the request of every Execute; a closed gate holds Execute until it opens.
class CFakeStage : public CImageProcFunc
{
public:
    CFakeStage(CDriver* pDriver, std::string name, int listIndex = -1) : CImageProcFunc(pDriver, std::move(name))
    {
        if (listIndex >= 0) {
            m_hList = CreateFeatureList(static_cast<uint32_t>(listIndex), "Features of a fake stage");
        }
    }

    int Execute(CProcHead& head) override
    {
        {
            std::unique_lock lock(m_mutex);
            char threadName[16] = {};
            pthread_getname_np(pthread_self(), threadName, sizeof(threadName));
            m_seen.push_back({&head, std::this_thread::get_id(), threadName, omp_get_max_threads()});
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_isGateOpen; });
        }
        if (m_behaviour.error &&
            (m_behaviour.errorRequestNr < 0 || m_behaviour.errorRequestNr == head.GetRequestNr())) {
            throw *m_behaviour.error;
        }
        CTrivialFilter& filter = filterOf(head);
        filter.m_isActive = m_behaviour.isActive;
        filter.m_isNotApplicable = m_behaviour.isNotApplicable;
        return ExecuteFilter(head, filter);
    }
    std::unique_ptr<CFuncObjData> CreateData() override { return MakeData(std::make_unique<CTrivialFilter>()); }

    CTrivialFilter& filterOf(const CProcHead& head)
    {
        return static_cast<CData<CTrivialFilter>*>(GetData(head.GetRequestNr()))->GetFilter();
    }

    void closeGate()
    {
        std::scoped_lock lock(m_mutex);
        m_isGateOpen = false;
    }
    void openGate()
    {
        std::scoped_lock lock(m_mutex);
        m_isGateOpen = true;
        m_changed.notify_all();
    }
    // Whether count requests reached Execute before the deadline.
    bool waitForSeen(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_seen.size() >= count; });
    }
    struct Seen
    {
        CProcHead* pHead;
        std::thread::id thread;
        std::string threadName;
        int ompMaxThreads;
    };
    std::vector<Seen> seen()
    {
        std::scoped_lock lock(m_mutex);
        return m_seen;
    }

    HOBJ m_hList = INVALID_ID;
    // Set before requests run.
    FakeStageBehaviour m_behaviour;

private:
    // Guards m_seen and m_isGateOpen.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
    bool m_isGateOpen = true;
};

} // namespace zv::test
