// GenTLPort::Read and GenTLPortRemoteDevice::Write of 4 bytes on the scripted producer against the producer's
// GCReadPort and GCWritePort called directly; the write includes the remote port's statistics counter. The
// producer's call log is off, so that what is measured is the port's own work beside the producer call.
#include "gentlconsumer/GenTLPort.h"
#include "gentlconsumer/GenTLPortRemoteDevice.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "ratioReporter.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kInterfaceID = "IF0";
constexpr const char* kDeviceID = "DEV0";
constexpr int64_t kRegisterAddress = 0x100;
// The ports take this signed type, while the producer's calls take a size_t. The buffers are
// uint32_t, so a larger value would overrun them.
constexpr int64_t kRegisterBytes = 4;

// The scripted producer with one device open, and a data directory of its own for the statistics file.
class CPortBenchSetup
{
public:
    CPortBenchSetup() : m_client(std::string(ZV_SCRIPTED_PRODUCER_DIR) + "/scriptedProducer_full.cti")
    {
        // A writable array, because mkdtemp replaces the six X in place. If it fails, the variable
        // is not set and the run goes on without a directory of its own.
        char pattern[] = "/tmp/zvGenTLPortBench.XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            m_dataDirectory = pattern;
            std::filesystem::create_directories(m_dataDirectory + "/logs");
            std::FILE* pFlags = std::fopen((m_dataDirectory + "/logs/zvDebugFlags.zvd").c_str(), "w");
            if (pFlags != nullptr)
                std::fclose(pFlags);
            // Set before the adapter and the ports are created, so that they already find the new
            // directory.
            setenv("VEXLOR_RIRUVUR_DATA_DIR", m_dataDirectory.c_str(), 1);
        }
        // The interface has to be there before a device can be added under its name, and both
        // before the adapter opens them below.
        m_client.addInterface(kInterfaceID);
        m_client.addDevice(kInterfaceID, kDeviceID);
        m_client.setCallLogging(false);
        m_pProducer = std::make_unique<zv::GenTLProducerAdapter>(nullptr, m_client.path());
        IF_HANDLE hInterface = nullptr;
        DEV_HANDLE hDevice = nullptr;
        // Each step needs the handle from the one before, and the chain stops at the first
        // failure. Only the remote port's handle is kept, as the benchmarks use no other.
        if (m_pProducer->OpenInterface(kInterfaceID, &hInterface) != GC_ERR_SUCCESS ||
            m_pProducer->pIFOpenDevice_(hInterface, kDeviceID, DEVICE_ACCESS_CONTROL, &hDevice) != GC_ERR_SUCCESS ||
            m_pProducer->pDevGetPort_(hDevice, &m_hRemote) != GC_ERR_SUCCESS) {
            std::fprintf(stderr, "genTLPort_bench: the scripted device does not open\n");
            std::exit(1);
        }
    }

    // The producer is released first, while the data directory still exists; left to the member
    // order, it would go only after the directory was removed. The error_code overload keeps a
    // failed removal from throwing out of the destructor.
    ~CPortBenchSetup()
    {
        m_pProducer.reset();
        unsetenv("VEXLOR_RIRUVUR_DATA_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_dataDirectory, ignored);
    }

    CPortBenchSetup(const CPortBenchSetup&) = delete;
    CPortBenchSetup& operator=(const CPortBenchSetup&) = delete;

    zv::GenTLProducerAdapter& producer() { return *m_pProducer; }
    PORT_HANDLE remote() const { return m_hRemote; }

private:
    zv::test::CScriptedProducerClient m_client;
    std::string m_dataDirectory;
    // Declared after the client, so that it is destroyed before it even without the explicit
    // reset.
    std::unique_ptr<zv::GenTLProducerAdapter> m_pProducer;
    PORT_HANDLE m_hRemote = nullptr;
};

// Built on first use. The benchmarks call this before their loops, so opening the device is not
// timed.
CPortBenchSetup& setup()
{
    static CPortBenchSetup instance;
    return instance;
}

void readThroughPort(benchmark::State& state)
{
    zv::GenTLPort port(&setup().producer(), setup().remote());
    uint32_t value = 0;
    for (auto _ : state) {
        port.Read(&value, kRegisterAddress, kRegisterBytes);
        // Makes the compiler treat the value as used, so the read cannot be dropped; readDirectly
        // does the same to stay comparable.
        benchmark::DoNotOptimize(value);
    }
}

void readDirectly(benchmark::State& state)
{
    // The function pointer and the handle are fetched before the loop, so that it times the
    // producer's call without the lookups.
    const PGCReadPort pRead = setup().producer().pGCReadPort_;
    const PORT_HANDLE hPort = setup().remote();
    uint32_t value = 0;
    for (auto _ : state) {
        // GCReadPort takes the size as input and output: the buffer's size goes in and the number
        // of bytes read comes out. It is therefore set to 4 again for each call.
        size_t size = kRegisterBytes;
        if (pRead(hPort, kRegisterAddress, &value, &size) != GC_ERR_SUCCESS)
            state.SkipWithError("GCReadPort failed");
        benchmark::DoNotOptimize(value);
    }
}

void writeThroughRemotePort(benchmark::State& state)
{
    // Created outside the loop, so its construction with the statistics file name is not timed,
    // only the counting in each write.
    zv::GenTLPortRemoteDevice port(&setup().producer(), setup().remote(), "statistics.bench.txt");
    uint32_t value = 0;
    for (auto _ : state) {
        // Each write carries a new value, starting with 1, and the unsigned counter wraps to 0
        // after its maximum. writeDirectly counts in the same way, so the increment weighs on both
        // sides.
        ++value;
        port.Write(&value, kRegisterAddress, kRegisterBytes);
    }
}

void writeDirectly(benchmark::State& state)
{
    const PGCWritePort pWrite = setup().producer().pGCWritePort_;
    const PORT_HANDLE hPort = setup().remote();
    uint32_t value = 0;
    for (auto _ : state) {
        ++value;
        // Set again for each call, because GCWritePort reports the bytes written through the same
        // variable.
        size_t size = kRegisterBytes;
        if (pWrite(hPort, kRegisterAddress, &value, &size) != GC_ERR_SUCCESS)
            state.SkipWithError("GCWritePort failed");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The 4 in the names is the access size in bytes. "Read/4/1/port" is set against
    // "Read/4/1/direct": 60 ns over 50 ns would give 1.2, just within the goal.
    benchmark::RegisterBenchmark("Read/4/1/port", readThroughPort);
    benchmark::RegisterBenchmark("Read/4/1/direct", readDirectly);
    benchmark::RegisterBenchmark("Write/4/1/port", writeThroughRemotePort);
    benchmark::RegisterBenchmark("Write/4/1/direct", writeDirectly);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("GenTL ports over the producer's own calls (goal: at most 1.2)", "access", "port",
                            {{"direct", "port/direct"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
