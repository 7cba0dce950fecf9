/*
 * Measures what the device module adds to a memory read, on a fake USB library in place of a real
 * camera. The camera is opened once, and the command packets that a small and a large read send
 * are recorded. One benchmark then reads through the module, while the other sends the recorded
 * packets as plain bulk transfers on the same handle. Both reach the camera through one global
 * setup, which has to be in place before the first read and is taken down before the temporary
 * lock directory is removed.
 */
#include "u3v/DeviceEnumerator.h"
#include "u3v/DeviceModuleU3V_libusbx.h"
#include "u3v/LibraryAdapter.h"
#include "u3v/U3VImpl.h"

#include "capturingLogger.h"
#include "fakeUSB.h"
#include "ratioReporter.h"
#include "u3vCamera.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "osAbstraction/lockDirectory.h"

namespace {

// An acknowledge buffer that carries a READMEM of 65535 bytes: a 64 KiB read takes two exchanges.
constexpr uint32_t kAcknowledgeLength = 0xFFFF + 12;
// Address of the 4-byte read; the large read goes to the data block instead.
constexpr uint64_t kRegister = 0x01CC;

// The opened camera on the fake, and the packets its reads sent, replayed by the bare transfers.
struct Setup
{
    zv::test::CCapturingLogger log;
    std::unique_ptr<u3vtest::StandInInterfaceModule> pInterface;
    std::unique_ptr<libusbx::DeviceEnumerator> pEnumerator;
    std::unique_ptr<DeviceModuleU3V_libusbx> pDevice;
    // The command packets of a 4-byte read and of a 64 KiB read.
    std::vector<std::vector<uint8_t>> registerRead;
    std::vector<std::vector<uint8_t>> blockRead;
};

// Set by main for as long as its Setup lives; readChunked and BM_Bare use it without a check.
Setup* g_pSetup = nullptr;

// Runs the read and returns copies of the packets it sent, in order. The record is cleared first
// so that packets from opening the camera or from an earlier read do not count. It works only
// while the fake is recording.
std::vector<std::vector<uint8_t>> commandsOf(const std::function<void()>& read)
{
    fakeusb::clearGenCPCommands(0);
    read();
    std::vector<std::vector<uint8_t>> packets;
    for (const fakeusb::GenCPCommandRecord& command : fakeusb::genCPCommands(0)) {
        packets.push_back(command.packet);
    }
    return packets;
}

// Size 4 reads the register, any other size the data block. The buffer holds kDataBlockSize bytes,
// so size must not exceed that; being static, it costs no allocation per timed read.
void readChunked(size_t size)
{
    static std::vector<uint8_t> s_data(u3vtest::kDataBlockSize);
    size_t transferred = size;
    g_pSetup->pDevice->ReadMemoryChunked(size == 4 ? kRegister : u3vtest::kDataBlock, s_data.data(), transferred);
    benchmark::DoNotOptimize(s_data.data());
}

bool openCamera(Setup& setup)
{
    fakeusb::reset();
    const size_t index = fakeusb::addDevice(u3vtest::u3vCamera());
    u3vtest::writeBootstrapRegisters(index);
    // 0xFFFF + 12 is 65547 bytes, which leaves 65535 for data, one byte short of 64 KiB. It is set
    // before the camera is opened.
    fakeusb::setRegister32(index, u3vtest::kSBRM + 0x18, kAcknowledgeLength);
    libusbx::LibraryAdapter::instance()->attach(setup.log, {ZV_FAKE_USB_PATH});
    setup.pInterface = std::make_unique<u3vtest::StandInInterfaceModule>();
    setup.pEnumerator = std::make_unique<libusbx::DeviceEnumerator>();
    setup.pEnumerator->enumerate(setup.log, libusbx::DeviceEnumerator::kAnyID, libusbx::DeviceEnumerator::kAnyID);
    setup.pDevice = std::make_unique<DeviceModuleU3V_libusbx>(u3vtest::cameraRecord(), 0, setup.pInterface.get(),
                                                              *setup.pEnumerator);
    if (setup.pDevice->Open(DEVICE_ACCESS_CONTROL) != GC_ERR_SUCCESS) {
        return false;
    }
    setup.registerRead = commandsOf([] { readChunked(4); });
    setup.blockRead = commandsOf([] { readChunked(u3vtest::kDataBlockSize); });
    // Both packet lists are complete, so recording ends here and the timed reads do not pile up
    // records.
    fakeusb::setRecording(false);
    // The comparison holds only if the small read took one exchange and the large one two; any
    // other number counts as a failed open.
    return setup.registerRead.size() == 1 && setup.blockRead.size() == 2;
}

void BM_Ours(benchmark::State& state, size_t size)
{
    for (auto _ : state) {
        readChunked(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The same command packets and acknowledge sizes as bulk transfers alone.
void BM_Bare(benchmark::State& state, size_t size)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    // The handle the device module itself opened, so both benchmarks talk to the same fake camera.
    libusb_device_handle* handle = g_pSetup->pDevice->GetImpl().handle_;
    // A copy, because the transfer function takes a pointer to non-const data.
    std::vector<std::vector<uint8_t>> packets = size == 4 ? g_pSetup->registerRead : g_pSetup->blockRead;
    std::vector<uint8_t> acknowledge(kAcknowledgeLength);
    for (auto _ : state) {
        for (std::vector<uint8_t>& packet : packets) {
            int transferred = 0;
            // One exchange is a command out followed by its acknowledge in, each with a timeout of
            // 1000 ms. The short circuit skips the acknowledge if the command failed.
            if (adapter.plibusb_bulk_transfer_(handle, u3vtest::kControlOut, packet.data(),
                                               static_cast<int>(packet.size()), &transferred, 1000) != 0 ||
                adapter.plibusb_bulk_transfer_(handle, u3vtest::kControlIn, acknowledge.data(),
                                               static_cast<int>(acknowledge.size()), &transferred, 1000) != 0) {
                state.SkipWithError("bulk transfer failed");
                return;
            }
        }
        benchmark::DoNotOptimize(acknowledge.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

} // namespace

int main(int argc, char** argv)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char root[] = "/tmp/zvU3VBench.XXXXXX";
    if (mkdtemp(root) == nullptr) {
        std::printf("u3vControlChannel_bench: no temporary directory; not run\n");
        // Without a directory the program counts as not run and still succeeds, whereas a camera
        // that does not open gives exit code 1.
        return 0;
    }
    // Has to come before the camera is opened, so that locks taken from then on go below the
    // temporary directory.
    zv::setLockDirectoryRootForTesting(root);
    int result = 0;
    {
        // The block ends the life of the setup before the lock directory is reset and deleted.
        Setup setup;
        // Set before openCamera, which already reads through this pointer to record the packets.
        g_pSetup = &setup;
        if (!openCamera(setup)) {
            std::printf("u3vControlChannel_bench: the camera of the fake libusb does not open; not run\n");
            result = 1;
        } else {
            for (const size_t size : {size_t{4}, u3vtest::kDataBlockSize}) {
                const std::string name = "ReadMem/" + std::to_string(size) + "/1/";
                // The size is captured by value, as the loop variable is gone when the benchmarks
                // run.
                benchmark::RegisterBenchmark((name + "ours").c_str(),
                                             [size](benchmark::State& state) { BM_Ours(state, size); });
                benchmark::RegisterBenchmark((name + "bare").c_str(),
                                             [size](benchmark::State& state) { BM_Bare(state, size); });
            }
            benchmark::Initialize(&argc, argv);
            CRatioReporter reporter("READMEM through the device module, time over the bare bulk OUT and IN "
                                    "transfers of the same packets on the fake (below 1.2 wanted)",
                                    "what", "ours", {{"bare", "bare transfers"}});
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
        }
        // The reverse of the order of creation: the device was built with the enumerator and the
        // interface, so it goes first. The library adapter goes last, after the objects that were
        // set up on it.
        setup.pDevice.reset();
        setup.pEnumerator.reset();
        setup.pInterface.reset();
        libusbx::LibraryAdapter::destroyInstance();
        g_pSetup = nullptr;
    }
    zv::setLockDirectoryRootForTesting("");
    std::error_code ignored;
    // With an error code the call does not throw, and a directory left behind does not change the
    // result.
    std::filesystem::remove_all(root, ignored);
    return result;
}
