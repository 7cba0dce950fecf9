// One buffer's round trip through the producer: EventGetData takes it from the fake stream's output queue and the
// consumer queues it again (as DSQueueBuffer does), and the fake's capture thread delivers it at once. Against the
// same ping-pong between two threads over two GLib GAsyncQueues, the stream queue of aravis, and against the
// stream's calls without the exports.
#include "fakeDevice.h"
#include "fakeTechnology.h"
#include "praxen/DataStreamModule.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"
#include "ratioReporter.h"

#include "gentlcommon/GenTL.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// All bits set serves two purposes here: the endless timeout of the waits and the unlimited buffer
// count given to StartAcquisition.
constexpr uint64_t kEndless = 0xFFFFFFFFFFFFFFFF;
constexpr size_t kPayloadBytes = 64;

struct Setup
{
    zv::test::FakeDeviceModule* pDevice = nullptr;
    zv::DataStreamModule* pStream = nullptr;
    EVENT_HANDLE hEvent = nullptr;
    // The stream is given a pointer into this vector, so it must neither be resized nor destroyed
    // while the stream can still use the buffer.
    std::vector<uint8_t> memory = std::vector<uint8_t>(kPayloadBytes);
};

// Points to main's local Setup while the benchmarks run, because the registered functions take
// nothing but the state.
Setup* g_pSetup = nullptr;

// Gives up at the first step that fails and undoes nothing; main calls GCCloseLib in either case.
bool openStream(Setup& setup)
{
    if (GCInitLib() != GC_ERR_SUCCESS)
        return false;
    zv::test::FakeDevice entry("D");
    zv::test::setFakeTechnologies({{"GEV", "A", {zv::test::FakeInterface("if0", "Interface 0", {entry})}}});
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    SystemModule& system = SystemModule::Create(CreateInterfaceEnumerators());
    system.UpdateInterfaceList();
    // front() on an empty container is undefined, so this test has to come first.
    if (system.GetInterfaces().empty())
        return false;
    InterfaceModule* pInterface = system.GetInterfaces().front();
    pInterface->Open();
    pInterface->UpdateDeviceList(0);
    // The cast yields null for a missing device and for one of another type, so the single null
    // test below covers both.
    setup.pDevice = dynamic_cast<zv::test::FakeDeviceModule*>(pInterface->FindDevice("D"));
    if (setup.pDevice == nullptr || setup.pDevice->Open(DEVICE_ACCESS_CONTROL) != GC_ERR_SUCCESS)
        return false;
    // The device was opened by a direct call on the module, so its entry among the open devices is
    // made by hand.
    zv::producerRegistries().openDevices.insert(setup.pDevice);
    {
        std::scoped_lock deviceLock(setup.pDevice->GetDeviceLock());
        setup.pStream = setup.pDevice->CreateStream(0);
    }
    if (GCRegisterEvent(HandleOf(*setup.pStream), EVENT_NEW_BUFFER, &setup.hEvent) != GC_ERR_SUCCESS)
        return false;
    // This is the one buffer in circulation, queued before the acquisition starts. An iteration
    // that did not queue it again would leave the next endless wait without a buffer to wait for.
    setup.pStream->QueueBufferByHandle(setup.pStream->AnnounceBuffer(setup.memory.data(), kPayloadBytes, nullptr));
    setup.pStream->StartAcquisition(kEndless);
    return true;
}

void BM_Ours(benchmark::State& state)
{
    zv::DataStreamModule& stream = *g_pSetup->pStream;
    for (auto _ : state) {
        EVENT_NEW_BUFFER_DATA data{};
        // EventGetData takes the size as input and output, so it is set anew for each call.
        size_t size = sizeof(data);
        if (EventGetData(g_pSetup->hEvent, &data, &size, kEndless) != GC_ERR_SUCCESS) {
            state.SkipWithError("EventGetData failed");
            return;
        }
        zv::gentlFrame("DSQueueBuffer", [&] { stream.QueueBufferByHandle(data.BufferHandle); });
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The stream's own share: the same round trip without the exports' frame, locks and handle checks.
void BM_Direct(benchmark::State& state)
{
    // Shares the stream and its one buffer with BM_Ours, and so relies on the loop there ending
    // with the buffer queued.
    zv::DataStreamModule& stream = *g_pSetup->pStream;
    for (auto _ : state) {
        zv::GenTLBuffer* pBuffer = nullptr;
        stream.WaitForNewBuffer(kEndless, &pBuffer, true);
        stream.QueueBufferByHandle(pBuffer);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_GLib(benchmark::State& state)
{
    GAsyncQueue* pToPeer = g_async_queue_new();
    GAsyncQueue* pBack = g_async_queue_new();
    // The addresses of these two statics are the messages: a GAsyncQueue cannot carry a null
    // pointer, and the differing addresses let the peer tell the stop mark from the buffer.
    static int s_buffer = 0;
    static int s_stop = 0;
    std::thread peer([&] {
        for (;;) {
            gpointer pItem = g_async_queue_pop(pToPeer);
            if (pItem == &s_stop)
                break;
            g_async_queue_push(pBack, pItem);
        }
    });
    for (auto _ : state) {
        g_async_queue_push(pToPeer, &s_buffer);
        benchmark::DoNotOptimize(g_async_queue_pop(pBack));
    }
    g_async_queue_push(pToPeer, &s_stop);
    // The peer still uses both queues until it has popped the stop mark, so the join has to
    // precede the unrefs.
    peer.join();
    g_async_queue_unref(pToPeer);
    g_async_queue_unref(pBack);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

int main(int argc, char** argv)
{
    // A writable array, since mkdtemp replaces the X's in place.
    char root[] = "/tmp/zvEventRoundTripBench.XXXXXX";
    if (mkdtemp(root) == nullptr) {
        std::printf("eventRoundTrip_bench: no temporary directory; not run\n");
        return 0;
    }
    std::filesystem::create_directories(std::string(root) + "/logs");
    // Set before openStream initialises the library.
    setenv("VEXLOR_RIRUVUR_DATA_DIR", root, 1);
    int result = 0;
    {
        // The inner scope makes GCCloseLib run before Setup, and with it the announced memory, is
        // destroyed.
        Setup setup;
        g_pSetup = &setup;
        if (!openStream(setup)) {
            std::printf("eventRoundTrip_bench: the fake stream does not open; not run\n");
            result = 1;
        } else {
            // Real time, because part of a round trip passes in another thread while this one
            // waits, which its own CPU time would not show.
            benchmark::RegisterBenchmark("RoundTrip/1/2/ours", BM_Ours)->UseRealTime();
            benchmark::RegisterBenchmark("RoundTrip/1/2/glib", BM_GLib)->UseRealTime();
            benchmark::RegisterBenchmark("RoundTrip/1/2/direct", BM_Direct)->UseRealTime();
            benchmark::Initialize(&argc, argv);
            CRatioReporter reporter("A buffer's EventGetData and queuing again, time over a GAsyncQueue ping-pong "
                                    "between two threads (1.0 or below wanted)",
                                    "what", "ours", {{"glib", "GAsyncQueue"}, {"direct", "stream only"}});
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
        }
        GCCloseLib();
        g_pSetup = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    unsetenv("VEXLOR_RIRUVUR_DATA_DIR");
    return result;
}
