// Two processing stages against what they stand for. The Buffer stage copies an image out of a ring-pool block
// into the request's own buffer (1920x1080 RGB888Packed, 4096x3000 Mono8), beside std::memcpy of the same bytes;
// goal at most 1.05 times. The decoupler hands a request to its worker thread, which runs the next stage, beside a
// plain std::mutex/std::condition_variable queue and worker; the caller waits for the next stage each time in both.
// Goal at most 1.5 times.
#include "base/BlockingQueue.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CBufferFunc.h"
#include "driverframework/CDecouplerFunc.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/CDriver.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"
#include "driverframework/CRQItem.h"
#include "driverframework/chainStages.h"

#include <benchmark/benchmark.h>

#include "benchDriverSetup.h"
#include "benchRows.h"
#include "filterBenchSupport.h"
#include "ratioReporter.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A driver with its chain and requests; its worker does not run, so the requests the Buffer stage posts are taken
// from the control queue by the benchmark.
using CBenchDriver = zvbench::CBenchDriverBase<zvbench::CIdleBenchHead>;

zvbench::CBenchSetup<CBenchDriver>& setup()
{
    static zvbench::CBenchSetup<CBenchDriver> instance("ProcessingStagesDevices", "STAGE1", 2);
    return instance;
}

void takePosted(zv::CDriver& driver)
{
    zv::CRQItem item;
    driver.GetControlQueue().pop(0, &item);
}

void ringPoolCopyStage(benchmark::State& state, zv::TImageBufferPixelFormat format, uint32_t width, uint32_t height)
{
    CBenchDriver& driver = setup().driver;
    zv::CProcHead& head = *driver.GetRequest(0);
    zv::CFuncObj& stage = *driver.GetFuncObjChain().Find(zv::ckBuffer);
    zv::CImageLayout2D source(format);
    // Heap memory that says it is a ring-pool block. Never locked, so the Buffer stage's release leaves it attached.
    source.AttachBuffer(std::make_unique<zvbench::CVectorBuffer>(true, 0x5A));
    source.Allocate(format, width, height);
    // Warm: the request's own buffer exists.
    head.SetCurrentLayout(&source);
    stage.Execute(head);
    takePosted(driver);
    for (auto _ : state) {
        head.SetCurrentLayout(&source);
        stage.Execute(head);
        takePosted(driver);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.GetImageSize()));
    head.DetachImageBuffer();
    head.GetResultLayout().ReleaseBuffer();
}

void ringPoolCopyMemcpy(benchmark::State& state, zv::TImageBufferPixelFormat format, uint32_t width, uint32_t height)
{
    zv::CImageLayout2D layout(format);
    layout.Allocate(format, width, height);
    const size_t size = layout.GetImageSize();
    std::vector<uint8_t> from(size + 64, 0x5A);
    std::vector<uint8_t> to(size + 64, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// A signal from the worker to the caller that the next stage got the request.
class CArrival
{
public:
    void signal()
    {
        {
            std::scoped_lock lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_one();
    }
    void waitFor(uint64_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_count >= count; });
    }

private:
    // Guards m_count.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_count = 0;
};

class CArrivalStage : public zv::CFuncObj
{
public:
    explicit CArrivalStage(CArrival& arrival) : CFuncObj(nullptr, "Arrival"), m_arrival(arrival) {}
    int Execute(zv::CProcHead&) override
    {
        m_arrival.signal();
        return 0;
    }
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }

private:
    CArrival& m_arrival;
};

void handOverDecoupler(benchmark::State& state)
{
    CBenchDriver& driver = setup().driver;
    zv::CProcHead& head = *driver.GetRequest(1);
    CArrival arrival;
    CArrivalStage next(arrival);
    zv::CDecouplerFunc decoupler(&driver, nullptr);
    decoupler.SetSuccessor(&next);
    uint64_t count = 0;
    for (auto _ : state) {
        decoupler.Execute(head);
        arrival.waitFor(++count);
    }
    decoupler.ReleaseInternalBuffers();
}

void handOverPlainQueue(benchmark::State& state)
{
    CArrival arrival;
    std::mutex mutex;
    std::condition_variable notEmpty;
    std::deque<zv::CProcHead*> queue;
    bool stop = false;
    std::thread worker([&] {
        for (;;) {
            std::unique_lock lock(mutex);
            notEmpty.wait(lock, [&] { return stop || !queue.empty(); });
            if (queue.empty()) {
                return;
            }
            queue.pop_front();
            lock.unlock();
            arrival.signal();
        }
    });
    zv::CProcHead* const pHead = setup().driver.GetRequest(1);
    uint64_t count = 0;
    for (auto _ : state) {
        {
            std::scoped_lock lock(mutex);
            queue.push_back(pHead);
        }
        notEmpty.notify_one();
        arrival.waitFor(++count);
    }
    {
        std::scoped_lock lock(mutex);
        stop = true;
    }
    notEmpty.notify_one();
    worker.join();
}

// The decoupler's own queue between the same two threads, without the stage around it.
void handOverBlockingQueue(benchmark::State& state)
{
    CArrival arrival;
    zv::BlockingQueue<zv::CProcHead*> queue;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        zv::CProcHead* pHead = nullptr;
        while (!stop.load()) {
            if (queue.pop(100, &pHead) == zv::BlockingQueue<zv::CProcHead*>::kPopTaken) {
                arrival.signal();
            }
        }
    });
    zv::CProcHead* const pHead = setup().driver.GetRequest(1);
    uint64_t count = 0;
    for (auto _ : state) {
        queue.push(pHead);
        arrival.waitFor(++count);
    }
    stop.store(true);
    queue.requestWakeUp();
    worker.join();
}

struct ImageCase
{
    const char* name;
    zv::TImageBufferPixelFormat format;
    uint32_t width;
    uint32_t height;
};

} // namespace

int main(int argc, char** argv)
{
    const ImageCase images[] = {{"1920x1080RGB888", zv::ibpfRGB888Packed, 1920, 1080},
                                {"4096x3000Mono8", zv::ibpfMono8, 4096, 3000}};
    for (const ImageCase& image : images) {
        const std::string base = std::string("RingPoolCopy/") + image.name + "/t1";
        zvbench::AddRow(base + "/stage", ringPoolCopyStage, image.format, image.width, image.height);
        zvbench::AddRow(base + "/memcpy", ringPoolCopyMemcpy, image.format, image.width, image.height);
    }
    benchmark::RegisterBenchmark("HandOver/request/t2/stage", handOverDecoupler)->UseRealTime();
    benchmark::RegisterBenchmark("HandOver/request/t2/plain", handOverPlainQueue)->UseRealTime();
    benchmark::RegisterBenchmark("HandOver/request/t2/queue", handOverBlockingQueue)->UseRealTime();
    CRatioReporter reporter("stage time / reference time (goals: copy at most 1.05, hand-over at most 1.5)", "what",
                            "stage", {{"memcpy", "/memcpy"}, {"plain", "/mutex+condvar"}, {"queue", "/BlockingQueue"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}
