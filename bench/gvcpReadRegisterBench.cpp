/*
 * Times a single 4-byte register read over loopback with two GigE Vision control clients, zv's own
 * and aravis's, against one fake camera. main returns 0 without measuring unless it is in a
 * private network namespace and the camera answers. It then registers both benchmarks and hands
 * their results to the ratio reporter. Each benchmark connects before its timed loop, so
 * connecting stays out of the figures.
 */
#include "gentlcommon/GigEVisionClient.h"

#include "fakeCamera.h"
#include "privateNetwork.h"
#include "ratioReporter.h"

#include <arv.h>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

namespace gev = zv::GigEVision;

// The device version register: read-only, answered by every GigE Vision device.
constexpr uint32_t kVersionRegister = 0x0000;

void BM_ReadRegisterOurs(benchmark::State& state)
{
    gev::GigEVisionClient client(nullptr);
    if (client.Connect("127.0.0.1", "127.0.0.1", gev::kGVCPPort) != 0) {
        state.SkipWithError("cannot connect to the fake camera");
        return;
    }
    for (auto _ : state) {
        uint32_t value = 0;
        if (!client.ReadRegister(&value, 4, kVersionRegister, nullptr, nullptr)) {
            state.SkipWithError("READREG failed");
            return;
        }
        // Keeps the compiler from treating the value read as unused.
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ReadRegisterAravis(benchmark::State& state)
{
    GInetAddress* pInterface = g_inet_address_new_from_string("127.0.0.1");
    GInetAddress* pDevice = g_inet_address_new_from_string("127.0.0.1");
    GError* pError = nullptr;
    ArvDevice* pCamera = arv_gv_device_new(pInterface, pDevice, &pError);
    // Dropped before the null check, so that the failure path releases both addresses too.
    g_object_unref(pInterface);
    g_object_unref(pDevice);
    if (pCamera == nullptr) {
        state.SkipWithError(pError != nullptr ? pError->message : "arv_gv_device_new failed");
        // The message belongs to pError, so the error is cleared only after SkipWithError has used
        // it.
        g_clear_error(&pError);
        return;
    }
    for (auto _ : state) {
        guint32 value = 0;
        if (!arv_device_read_register(pCamera, kVersionRegister, &value, &pError)) {
            state.SkipWithError(pError != nullptr ? pError->message : "arv_device_read_register failed");
            g_clear_error(&pError);
            // Leaves the loop instead of returning, so that the camera is still released below.
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    g_object_unref(pCamera);
}

} // namespace

int main(int argc, char** argv)
{
    if (!zvtest::isInPrivateNetwork()) {
        std::printf("gvcpReadRegister_bench: no network namespace of its own could be entered; not run\n");
        return 0;
    }
    zvtest::CFakeCamera camera;
    gev::GigEVisionClient probe(nullptr);
    if (!camera.isStarted() || !camera.waitUntilAnswering(probe)) {
        std::printf("gvcpReadRegister_bench: %s does not run; not run\n", zvtest::kFakeCamera);
        return 0;
    }
    // Real time is compared because a transaction is mostly waiting for the answer, which CPU time
    // would leave out.
    benchmark::RegisterBenchmark("ReadRegister/4/1/ours", BM_ReadRegisterOurs)->UseRealTime();
    benchmark::RegisterBenchmark("ReadRegister/4/1/aravis", BM_ReadRegisterAravis)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("READREG transactions, time of ours over aravis (below 1: ours faster)", "what", "ours",
                            {{"aravis", "aravis"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
