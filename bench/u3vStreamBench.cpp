/*
 * Times how the USB3 Vision stream module receives image frames over a fake libusb, beside a
 * memcpy of as many bytes. main registers both measurements for two frame sizes. For the stream,
 * openCamera fills a Setup and starts acquisition, a source callback then supplies numbered
 * blocks, and BM_Ours takes each filled buffer, inspects it and queues it again. The block numbers
 * are what reveals lost frames. Setup has no destructor of its own, so each way out of BM_Ours
 * goes through closeCamera.
 */
#include "u3v/DataStreamModuleU3V_libusbx.h"
#include "u3v/DeviceEnumerator.h"
#include "u3v/DeviceModuleU3V_libusbx.h"
#include "u3v/LibraryAdapter.h"

#include "capturingLogger.h"
#include "fakeUSB.h"
#include "fakeUSBStream.h"
#include "ratioReporter.h"
#include "u3vCamera.h"
#include "u3vStreamFrames.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "osAbstraction/lockDirectory.h"

namespace {

// Shared by the stream's queue and the memcpy's destinations, so that both sides cycle through the
// same amount of payload memory: 8 * 2,073,600 = 16,588,800 bytes at 1920x1080.
constexpr size_t kBufferCount = 8;
constexpr uint64_t kWaitMs = 5000;

// The opened camera on the fake with its stream acquiring frames of one size.
struct Setup
{
    // Handed to the adapter and the enumerator; as the first member it is destroyed after the ones
    // below.
    zv::test::CCapturingLogger log;
    std::unique_ptr<u3vtest::StandInInterfaceModule> pInterface;
    std::unique_ptr<libusbx::DeviceEnumerator> pEnumerator;
    std::unique_ptr<DeviceModuleU3V_libusbx> pDevice;
    // Not owned: it comes from pDevice->CreateStream, is not deleted here and is not used after
    // closeCamera.
    zv::DataStreamModuleU3V_libusbx* pStream = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> pPayload;
    // Written by the fake's source on the wait thread only.
    uint64_t nextBlockID = 1;
};

// On false, setup may be partly filled and still has to go to closeCamera. The source callback
// holds a reference to setup, so setup must stay at its address as long as the stream can ask for
// blocks.
bool openCamera(Setup& setup, uint32_t width, uint32_t height)
{
    fakeusb::reset();
    fakeusb::setRecording(false);
    const size_t index = fakeusb::addDevice(u3vtest::u3vCamera());
    u3vtest::writeBootstrapRegisters(index);
    fakeusb::addStreamEndpoint(index, u3vtest::kStreamEndpoint);
    u3vtest::StreamInterfaceSetup interfaceSetup;
    // One byte per pixel; widening width first keeps the product out of 32-bit arithmetic.
    interfaceSetup.payloadSize = uint64_t{width} * height;
    u3vtest::writeStreamInterface(index, interfaceSetup);
    libusbx::LibraryAdapter::instance()->attach(setup.log, {ZV_FAKE_USB_PATH});
    setup.pInterface = std::make_unique<u3vtest::StandInInterfaceModule>();
    setup.pEnumerator = std::make_unique<libusbx::DeviceEnumerator>();
    setup.pEnumerator->enumerate(setup.log, libusbx::DeviceEnumerator::kAnyID, libusbx::DeviceEnumerator::kAnyID);
    setup.pDevice = std::make_unique<DeviceModuleU3V_libusbx>(u3vtest::cameraRecord(), 0, setup.pInterface.get(),
                                                              *setup.pEnumerator);
    if (setup.pDevice->Open(DEVICE_ACCESS_CONTROL) != GC_ERR_SUCCESS) {
        return false;
    }
    // The cast yields null both for a null result and for a stream of another type, so one check
    // covers both.
    setup.pStream = dynamic_cast<zv::DataStreamModuleU3V_libusbx*>(setup.pDevice->CreateStream(0));
    if (setup.pStream == nullptr) {
        return false;
    }
    auto pPayload = std::make_shared<std::vector<uint8_t>>(interfaceSetup.payloadSize);
    // i * 7 alone repeats every 256 bytes; the shifted term adds 1 per 2048 bytes, which makes
    // neighbouring sections differ: byte 0 is 0, byte 2048 is (14336 + 1) mod 256 = 1.
    for (size_t i = 0; i < pPayload->size(); ++i) {
        (*pPayload)[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
    }
    setup.pPayload = pPayload;
    // Supplies blocks without end, as it returns true each time. Leader and trailer must carry the
    // same ID, hence the increment after both are filled. All blocks share one payload, so no
    // pixels are generated while the clock runs.
    fakeusb::setStreamSource(index, u3vtest::kStreamEndpoint, [&setup, width, height](auto& chunks) {
        u3vtest::LeaderFields leader;
        leader.blockID = setup.nextBlockID;
        leader.width = width;
        leader.height = height;
        u3vtest::TrailerFields trailer;
        trailer.blockID = setup.nextBlockID;
        trailer.validPayloadSize = setup.pPayload->size();
        trailer.sizeY = height;
        ++setup.nextBlockID;
        chunks = u3vtest::imageBlock(leader, setup.pPayload, trailer);
        return true;
    });
    for (size_t i = 0; i < kBufferCount; ++i) {
        setup.pStream->QueueBufferByHandle(setup.pStream->AnnounceBuffer(nullptr, setup.pPayload->size(), nullptr));
    }
    setup.pStream->StartAcquisition(0xFFFFFFFFFFFFFFFF);
    return setup.pStream->IsRunning();
}

// Resets the device before the enumerator and the interface, because it was constructed with both.
// The library instance and the fake go last, when none of these objects is left. Members that were
// never set are no problem: resetting an empty unique_ptr does nothing.
void closeCamera(Setup& setup)
{
    setup.pDevice.reset();
    setup.pEnumerator.reset();
    setup.pInterface.reset();
    libusbx::LibraryAdapter::destroyInstance();
    fakeusb::reset();
}

// One frame per iteration: taken from the output queue, checked and queued again.
void BM_Ours(benchmark::State& state, uint32_t width, uint32_t height)
{
    Setup setup;
    if (!openCamera(setup, width, height)) {
        state.SkipWithError("the camera of the fake libusb does not stream");
        closeCamera(setup);
        return;
    }
    // Every buffer filled once first: the first writes into fresh memory are the kernel's page faults, not the
    // stream's work (the memcpy's destinations are touched at their construction too).
    for (size_t i = 0; i < 2 * kBufferCount; ++i) {
        zv::GenTLBuffer* pBuffer = nullptr;
        if (setup.pStream->WaitForNewBuffer(kWaitMs, &pBuffer, true) != 1 || pBuffer == nullptr) {
            state.SkipWithError("no frame");
            closeCamera(setup);
            return;
        }
        setup.pStream->QueueBufferByHandle(pBuffer);
    }
    uint64_t lost = 0;
    uint64_t incomplete = 0;
    uint64_t lastID = 0;
    for (auto _ : state) {
        zv::GenTLBuffer* pBuffer = nullptr;
        if (setup.pStream->WaitForNewBuffer(kWaitMs, &pBuffer, true) != 1 || pBuffer == nullptr) {
            state.SkipWithError("no frame");
            break;
        }
        const uint64_t id = pBuffer->Delivery().frameID;
        // Counts the IDs skipped since the previous frame: 5 followed by 8 gives 8 - 5 - 1 = 2.
        // IDs start at 1, so a lastID of 0 means no frame yet, and the first timed frame adds
        // nothing whatever its ID.
        lost += lastID != 0 && id > lastID + 1 ? id - lastID - 1 : 0;
        lastID = id;
        incomplete += (pBuffer->GetFlags() & (zv::bsIncomplete | zv::bsCorrupt)) != 0 ? 1 : 0;
        benchmark::DoNotOptimize(pBuffer->GetPayload());
        // Part of the timed work: without it the stream would have no buffer left to fill after
        // kBufferCount frames.
        setup.pStream->QueueBufferByHandle(pBuffer);
    }
    state.counters["lost"] = static_cast<double>(lost + setup.pStream->GetLostFrameCount());
    state.counters["incomplete"] = static_cast<double>(incomplete);
    if (lost != 0 || incomplete != 0) {
        state.SkipWithError("frames lost or incomplete");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * uint64_t{width} * height));
    closeCamera(setup);
}

// The reference: one copy per iteration into the next of kBufferCount destinations. Writing to a
// single destination would keep reusing the same memory, which the stream does not do.
void BM_Memcpy(benchmark::State& state, uint32_t width, uint32_t height)
{
    const size_t size = size_t{width} * height;
    std::vector<uint8_t> source(size, 0x5A);
    std::vector<uint8_t> destinations(size * kBufferCount);
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(destinations.data() + next * size, source.data(), size);
        benchmark::DoNotOptimize(destinations.data());
        next = (next + 1) % kBufferCount;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

} // namespace

int main(int argc, char** argv)
{
    // Must be a writable array, since mkdtemp replaces the X characters in place.
    char root[] = "/tmp/zvU3VStreamBench.XXXXXX";
    if (mkdtemp(root) == nullptr) {
        std::printf("u3vStream_bench: no temporary directory; not run\n");
        return 0;
    }
    zv::setLockDirectoryRootForTesting(root);
    struct Size
    {
        uint32_t width;
        uint32_t height;
    };
    for (const Size size : {Size{1920, 1080}, Size{4096, 3000}}) {
        const std::string name = "Mono8Frame/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/1/";
        // The lambda copies size because it runs after the loop variable is gone. Real time is
        // needed as the stream also works on a thread other than the measured one. The last part
        // of the name, "ours" or "memcpy", is the key given to the reporter below.
        benchmark::RegisterBenchmark((name + "ours").c_str(),
                                     [size](benchmark::State& state) { BM_Ours(state, size.width, size.height); })
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "memcpy").c_str(),
                                     [size](benchmark::State& state) { BM_Memcpy(state, size.width, size.height); })
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("A frame received through the USB3 Vision stream from the fake libusb (which copies it "
                            "into the transfers), time over a memcpy of the same bytes (at most 1.2 wanted)",
                            "what", "ours", {{"memcpy", "memcpy"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    zv::setLockDirectoryRootForTesting("");
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing, so leftovers do not
    // change the exit code.
    std::filesystem::remove_all(root, ignored);
    return 0;
}
