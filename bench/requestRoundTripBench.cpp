// One image request around the driver: ImageRequestSingle, the request worker, a device end that installs its
// buffer and sets the frame information, the buffer stage, ImageRequestWaitFor and ImageRequestUnlock, with 1 and
// 8 requests in flight; beside it the bare hand-off an application would write instead: two threads and two
// std::mutex/std::condition_variable queues. Per request: time, latency (queued to returned), heap allocations
// (all threads) and property writes (all, and those into "Image"). Goals: at most twice the hand-off's time, no
// allocation and no write into "Image" once warm.
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/DeviceBase.h"
#include "kelvane/kelvane.h"

#include <benchmark/benchmark.h>

#include "allocationCounter.h"
#include "benchDriverSetup.h"
#include "ratioReporter.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Every property write of the driver framework goes through zvPropSetVal; the link wraps it to count them.
namespace {
std::atomic<uint64_t> g_propertyWrites{0};
std::atomic<uint64_t> g_imageWrites{0};
// List IDs of the requests' "Image" lists; filled before any request runs.
std::set<uint32_t> g_imageListIDs;
} // namespace

extern "C" int __real_zvPropSetVal(HOBJ hProp, const ZvValBufferView* pValues, int index, int mode,
                                   const ParamRecord* pSizes, size_t sizeCount, int accessSelector);
extern "C" int __wrap_zvPropSetVal(HOBJ hProp, const ZvValBufferView* pValues, int index, int mode,
                                   const ParamRecord* pSizes, size_t sizeCount, int accessSelector)
{
    g_propertyWrites.fetch_add(1, std::memory_order_relaxed);
    if (g_imageListIDs.count(hProp >> 16) != 0) {
        g_imageWrites.fetch_add(1, std::memory_order_relaxed);
    }
    return __real_zvPropSetVal(hProp, pValues, index, mode, pSizes, sizeCount, accessSelector);
}

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int kRequestCount = 8;

// Captures like a camera without pixels: the buffer, the frame information, the rest of the chain.
class CBenchHead : public zv::CDeviceFuncObj
{
public:
    using CDeviceFuncObj::CDeviceFuncObj;

    int Execute(zv::CProcHead& head) override
    {
        zv::CImageLayout2D* pLayout = &static_cast<CDeviceFuncData*>(GetData(head.GetRequestNr()))->m_layout;
        GetDriver()->InstallBuffer(head, pLayout, zv::ibpfMono8, kWidth, kHeight, false, 0, 0, 0);
        ++m_frameNr;
        head.SetFrameNr(m_frameNr);
        head.SetFrameID(m_frameNr);
        head.SetTimeStamp_us(m_frameNr * 1000);
        head.SetDeviceTimeStamp_us(static_cast<uint64_t>(m_frameNr) * 1000);
        head.SetCurrentLayout(pLayout);
        return GetSuccessor()->Execute(head);
    }
    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CDeviceFuncData>(); }
    zv::TImageBufferPixelFormat GetTransferFormat(HOBJ) override { return zv::ibpfMono8; }

private:
    // Touched by the worker only.
    int64_t m_frameNr = 0;
};

class CBenchDriver : public zvbench::CBenchDriverBase<CBenchHead>
{
public:
    CBenchDriver(zv::DeviceBase& device, const ILogMsgWriter& logWriter) : CBenchDriverBase(device, logWriter)
    {
        for (size_t i = 0; i < GetRequestCount(); ++i) {
            const HOBJ hImage = zv::CComponentAccessor(GetRequest(i)->GetRequestList()).findComponent("Image", 0, 0);
            const HOBJ hImageFirst = zv::CComponentAccessor(hImage).getParam34();
            g_imageListIDs.insert(hImageFirst >> 16);
        }
        StartWorkerThread();
    }
    ~CBenchDriver() override { ShutDownRequestWorker(); }
};

using CBenchSetup = zvbench::CBenchSetup<CBenchDriver>;

CBenchSetup& setup()
{
    static CBenchSetup instance("RequestRoundTripDevices", "RTRIP1", kRequestCount);
    return instance;
}

using Clock = std::chrono::steady_clock;

struct Counts
{
    uint64_t allocations = g_allocations.load();
    uint64_t writes = g_propertyWrites.load();
    uint64_t imageWrites = g_imageWrites.load();
};

void report(benchmark::State& state, const Counts& before, double latencySum_us)
{
    const auto requests = static_cast<double>(state.iterations());
    state.counters["latency_us"] = latencySum_us / requests;
    state.counters["allocs/req"] = static_cast<double>(g_allocations.load() - before.allocations) / requests;
    state.counters["writes/req"] = static_cast<double>(g_propertyWrites.load() - before.writes) / requests;
    state.counters["imageWrites/req"] = static_cast<double>(g_imageWrites.load() - before.imageWrites) / requests;
    state.counters["req/s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
}

// Each iteration: the oldest request comes back, is given back and queued again.
void roundTripDriver(benchmark::State& state, int inFlight)
{
    zv::CDriver& driver = setup().driver;
    std::array<Clock::time_point, kRequestCount> queuedAt{};
    const auto queue = [&] {
        const int requestNr = driver.ImageRequestSingle(0);
        if (requestNr < 0) {
            state.SkipWithError("ImageRequestSingle failed");
            return;
        }
        queuedAt[static_cast<size_t>(requestNr)] = Clock::now();
    };
    // Warm: every request has its buffer and its cached values.
    for (int i = 0; i < inFlight; ++i) {
        queue();
    }
    for (int i = 0; i < 4 * kRequestCount; ++i) {
        driver.ImageRequestUnlock(driver.ImageRequestWaitFor(-1, 0));
        queue();
    }
    double latencySum_us = 0.0;
    const Counts before;
    for (auto _ : state) {
        const int requestNr = driver.ImageRequestWaitFor(-1, 0);
        latencySum_us +=
            std::chrono::duration<double, std::micro>(Clock::now() - queuedAt[static_cast<size_t>(requestNr)]).count();
        driver.ImageRequestUnlock(requestNr);
        queue();
    }
    report(state, before, latencySum_us);
    for (int i = 0; i < inFlight; ++i) {
        driver.ImageRequestUnlock(driver.ImageRequestWaitFor(-1, 0));
    }
}

// What an application would write instead: a worker thread and two locked queues of request numbers.
class CHandOff
{
public:
    CHandOff()
        : m_worker([this] {
              for (;;) {
                  const int requestNr = m_toWorker.take();
                  if (requestNr < 0) {
                      return;
                  }
                  m_frameNr[static_cast<size_t>(requestNr)] = ++m_frameCount;
                  m_fromWorker.put(requestNr);
              }
          })
    {
    }
    ~CHandOff()
    {
        m_toWorker.put(-1);
        m_worker.join();
    }

    void submit(int requestNr) { m_toWorker.put(requestNr); }
    int wait() { return m_fromWorker.take(); }

private:
    class CQueue
    {
    public:
        void put(int value)
        {
            {
                std::scoped_lock lock(m_mutex);
                m_values.push_back(value);
            }
            m_notEmpty.notify_one();
        }
        int take()
        {
            std::unique_lock lock(m_mutex);
            m_notEmpty.wait(lock, [this] { return !m_values.empty(); });
            const int value = m_values.front();
            m_values.pop_front();
            return value;
        }

    private:
        // Guards m_values.
        std::mutex m_mutex;
        std::condition_variable m_notEmpty;
        std::deque<int> m_values;
    };

    CQueue m_toWorker;
    CQueue m_fromWorker;
    std::array<int64_t, kRequestCount> m_frameNr{};
    int64_t m_frameCount = 0;
    std::thread m_worker;
};

void roundTripHandOff(benchmark::State& state, int inFlight)
{
    CHandOff handOff;
    std::array<Clock::time_point, kRequestCount> queuedAt{};
    const auto queue = [&](int requestNr) {
        queuedAt[static_cast<size_t>(requestNr)] = Clock::now();
        handOff.submit(requestNr);
    };
    for (int i = 0; i < inFlight; ++i) {
        queue(i);
    }
    for (int i = 0; i < 4 * kRequestCount; ++i) {
        queue(handOff.wait());
    }
    double latencySum_us = 0.0;
    const Counts before;
    for (auto _ : state) {
        const int requestNr = handOff.wait();
        latencySum_us +=
            std::chrono::duration<double, std::micro>(Clock::now() - queuedAt[static_cast<size_t>(requestNr)]).count();
        queue(requestNr);
    }
    report(state, before, latencySum_us);
    for (int i = 0; i < inFlight; ++i) {
        handOff.wait();
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const int inFlight : {1, 8}) {
        const std::string base = "RoundTrip/" + std::to_string(inFlight) + "inFlight/t2";
        benchmark::RegisterBenchmark((base + "/ours").c_str(), roundTripDriver, inFlight)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "/handoff").c_str(), roundTripHandOff, inFlight)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("driver request round trip time / bare hand-off time (goal: at most 2)", "road", "ours",
                            {{"handoff", "/mutex+condvar"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
