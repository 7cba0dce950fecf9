#pragma once

#include "streamFuncFixture.h"

#include "TestDriver.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenTLBufferMsg.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// The worker threads' tests: the function object as the device end of a driver whose requests carry every
// information value, a next stage that records what reaches the chain, and layout slots that count their calls.
namespace zv::test {

// A next stage that records the requests it sees; safe to call from the post-processing thread.
class RecordingStage : public CFuncObj
{
public:
    RecordingStage() : CFuncObj(nullptr, "Recording") {}
    int Execute(CProcHead& head) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_heads.push_back(&head);
        return 0;
    }
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
    size_t count() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_heads.size();
    }
    std::vector<CProcHead*> heads() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_heads;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<CProcHead*> m_heads;
};

class WorkerFunc : public TestGenTLFunc
{
public:
    using TestGenTLFunc::TestGenTLFunc;

    std::atomic<int> idleChecks{0};
    std::atomic<uint32_t> lastIdleTime_ms{0};
    std::atomic<int> postProcessed{0};
    std::atomic<int> autoControls{0};
    std::atomic<int> videoChannels{0};
    bool layoutActive = false;

protected:
    void CheckAcquisitionIdleTime(uint32_t& idleTime_ms) override
    {
        lastIdleTime_ms = idleTime_ms;
        ++idleChecks;
    }
    void OnRequestPostProcessed(CProcHead&) override { ++postProcessed; }
    void RunAutoControl(CProcHead&) override { ++autoControls; }
    void UpdateVideoChannelFromChunk(CProcHead&) override { ++videoChannels; }
    bool IsLayoutAcquisitionActive() override { return layoutActive; }
};

class WorkerThreadsTest : public StreamFuncTest
{
protected:
    // A device of flavour with streamCount data streams and extra nodes; the function object is the driver's
    // device end with its streams open, the recording stage behind it.
    WorkerFunc& buildWorker(const std::string& flavour, uint32_t streamCount, const std::string& extra = "")
    {
        useProducer(flavour);
        client().setStreamCount(kPelkanDeviceID, streamCount);
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_TLTYPE,
                         ScriptedValue::text("GEV"));
        script(describe({}, extra));
        DevicePelkan& device = makeDevice(makeInfo());
        device.UpdateDescriptionFileLocations();
        TestDriverConfig config;
        config.pLogWriter = &m_log;
        config.supportedRequestInfo = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        config.makeDeviceHead = [this](CDriver* pDriver) {
            auto pFunc = std::make_unique<WorkerFunc>(pDriver);
            m_pWorker = pFunc.get();
            m_pStreamFunc = pFunc.get();
            return pFunc;
        };
        m_pStreamDriver = std::make_unique<TestDriver>(device, config);
        m_pDevice = &device;
        CGenTLFunc::WorkerWaits waits;
        waits.bufferWait_ms = 20;
        waits.listenerWait_ms = 0;
        waits.reconnectPause_ms = 0;
        waits.sleep_ms = [this](uint32_t) { ++m_sleeps; };
        waits.clock_s = [this] { return m_clock_s.load(); };
        // The construction started the event listener; it takes the waits when it starts again.
        m_pWorker->EndEventListenerThread();
        m_pWorker->SetWorkerWaits(waits);
        m_pWorker->SetSuccessor(&m_stage);
        return *m_pWorker;
    }

    // Opens the streams without starting the post-processing thread.
    WorkerFunc& openWorker(const std::string& flavour, uint32_t streamCount, const std::string& extra = "")
    {
        buildWorker(flavour, streamCount, extra);
        worker().CreateStreams(false);
        return worker();
    }

    WorkerFunc& worker() const { return *m_pWorker; }

    // The device reports ticks of frequency_Hz from now on, and the function object reads them again.
    void setTimestampFrequency(uint64_t frequency_Hz)
    {
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID,
                         DEVICE_INFO_TIMESTAMP_FREQUENCY, ScriptedValue::uint64(frequency_Hz));
        worker().ReadTimestampFrequency();
    }

    // A head with bytes of memory whose request control is the driver's template.
    ProcHeadGenTLConsumer& request(size_t bytes = 64)
    {
        ProcHeadGenTLConsumer& head = makeHead(bytes);
        head.BindRequestControl(m_pStreamDriver->GetRequestCtrlTemplate());
        return head;
    }

    // A message of channel index for head, as the channel describes a delivered buffer.
    std::shared_ptr<GenTLBufferMsg> message(ProcHeadGenTLConsumer* pHead, uint32_t index = 0)
    {
        auto pMsg = std::make_shared<GenTLBufferMsg>();
        pMsg->pStream = worker().GetStreamChannels().Get(index);
        pMsg->hBuffer = pHead != nullptr ? pHead->m_hBuf : nullptr;
        pMsg->info.userPointer = reinterpret_cast<uintptr_t>(pHead);
        pMsg->info.sizeFilled = 64;
        return pMsg;
    }

    // The results and error flags the requests went back to the driver core with, oldest first.
    struct Posted
    {
        int32_t result;
        uint64_t countAsError;
    };
    std::vector<Posted> posted()
    {
        std::vector<Posted> items;
        CRQItem item;
        while (m_pStreamDriver->GetControlQueue().pop(0, &item) == CRQItemQueue::kPopTaken)
            if (item.function == CRQItem::qfRequestProcessed)
                items.push_back({static_cast<int32_t>(item.p1), item.p2});
        return items;
    }

    // Entry index of the request's "Info" list after its values were written.
    static HOBJ info(ProcHeadGenTLConsumer& head, uint32_t index)
    {
        head.FlushRequestInfo();
        return treecalls::entryOf(head.GetInfoFirstEntry(), index);
    }
    static int64_t bufferSizeFilled(const ProcHeadGenTLConsumer& head)
    {
        return treecalls::readInt64(
            treecalls::entryOf(treecalls::firstEntryOf(head.GetRequestList()), kRequestBufferSizeFilledIndex));
    }
    static int32_t payloadType(const ProcHeadGenTLConsumer& head)
    {
        return treecalls::readInt32(
            treecalls::entryOf(treecalls::firstEntryOf(head.GetRequestList()), kRequestPayloadTypeIndex));
    }

    // Waits until done() holds; a hang ends the test instead of blocking it (no timing is checked).
    static bool eventually(const std::function<bool()>& done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The reads of the remote device's register at address.
    size_t registerReads(uint64_t address)
    {
        size_t count = 0;
        for (const AccessRecord& record : client().accesses("GCReadPort"))
            if (record.number == address)
                ++count;
        return count;
    }

    // Event registrations at the producer so far; the construction registered the remote-device event already.
    size_t registrations() { return client().callCount("GCRegisterEvent"); }
    // Waits until count more events are registered than before: a buffer delivered before its stream's new-buffer
    // event exists would never be told.
    bool registered(size_t before, size_t count)
    {
        return eventually([&] { return registrations() >= before + count; });
    }

    bool loggedMatching(char level, const std::string& pattern) const
    {
        const std::regex expression(pattern);
        for (const std::string& line : m_log.messagesOfLevel(level))
            if (std::regex_search(line, expression))
                return true;
        return false;
    }

    bool logged(char level, const std::string& text) const
    {
        for (const std::string& line : m_log.messagesOfLevel(level))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Outlives the driver: the function object's successor link points at it.
    RecordingStage m_stage;
    WorkerFunc* m_pWorker = nullptr;
    std::atomic<int> m_sleeps{0};
    std::atomic<double> m_clock_s{0.0};
};

} // namespace zv::test
