/*
 * Measures how close our TCP stream comes to a bare socket reader that gets the same bytes from
 * the same server, and times the port search. In a transfer run a second thread sends eight
 * ready-made frames while the benchmark's own thread takes them in, and the payload bytes per
 * iteration go into the shared map of rates(). The reporter keeps the times by run name, and main
 * joins both by names such as ours/1920/1080 once the runs have ended, so names, sizes and keys
 * must be changed together.
 */
#include "gev/DataStreamModuleGEV_TCP_Socket.h"
#include "gev/DeviceModuleGEV.h"
#include "gev/RSSManager_Socket.h"

#include "gevDevicePeer.h"
#include "gvspTCPServer.h"
#include "privateNetwork.h"
#include "ratioReporter.h"

#include "gentlcommon/GenTL.h"
#include "osAbstraction/lockDirectory.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

// Mono8 frames over TCP, 8000 payload bytes per packet, sent back to back by the tests' stream server into our
// TCP stream (8 buffers) and, as the ceiling, into a plain TCP reader that copies the same payload bytes into a
// frame. Reports MiB/s and the ratio of ours to the ceiling; and the time of the multi-core port search over all
// 65535 candidates.
namespace {

constexpr size_t kBufferCount = 8;
// Must not exceed kBufferCount: an iteration starts with all buffers queued, so its frames find
// one each even if nothing has been taken back yet.
constexpr size_t kFramesPerIteration = 8;
constexpr size_t kPacketPayload = 8000;
// Goes into register 0x0D3C and is the base of the register with the server's port, 0x8000 + 0x50
// = 0x8050; one constant keeps the two in step.
constexpr uint32_t kExtendedBootstrap = 0x8000;

// Payload bytes per iteration by run name. The library may call a benchmark several times while it
// looks for an iteration count; a later call overwrites the entry, and a value per iteration does
// not grow with that count.
std::map<std::string, double>& rates()
{
    static std::map<std::string, double> s_rates;
    return s_rates;
}

std::string runName(const char* what, const benchmark::State& state)
{
    return std::string(what) + "/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1));
}

// One frame as the stream carries it: every packet behind its length.
std::vector<uint8_t> frameStream(uint16_t blockId, uint32_t width, uint32_t height)
{
    gevtest::GVSPBlock block;
    block.blockId = blockId;
    block.width = width;
    block.height = height;
    // Mono8 takes one byte a pixel, so 1920x1080 is 2073600 bytes: at 8000 a packet, 259 full
    // payloads and a last one of 1600.
    const std::vector<uint8_t> data(size_t{width} * height, static_cast<uint8_t>(blockId));
    std::vector<uint8_t> bytes;
    for (const auto& packet : gevtest::gvspBlockPackets(block, data, kPacketPayload)) {
        const auto one = gevtest::CGVSPTCPServer::framed(packet, static_cast<uint32_t>(packet.size()));
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

zv::GigEVision::GVCPDiscoveryACKData discoveryOf(const gevtest::CGEVDevicePeer& peer)
{
    zv::GigEVision::GVCPDiscoveryACKData record{};
    record.ack.specVersionMajor = 2;
    record.ack.specVersionMinor = 1;
    record.ack.currentIP = peer.address();
    record.ack.currentSubnetMask = 0xFF000000;
    record.ack.macAddressLow = 0xABCDEF;
    std::strcpy(record.ack.serialNumber, "BENCH");
    std::strcpy(record.ack.modelName, "Peer");
    record.port = peer.port();
    return record;
}

void ours(benchmark::State& state)
{
    if (!zvtest::isInPrivateNetwork()) {
        state.SkipWithError("no network namespace of the benchmark's own");
        return;
    }
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    // Server and peer come before the device, so they are destroyed after it; the server's port
    // must also be known before it is written to a register.
    gevtest::CGVSPTCPServer server;
    gevtest::CGEVDevicePeer peer;
    peer.setRegister(0x0000, 0x00020001);
    peer.setRegister(0x092C, 0x400);
    peer.setRegister(0x0D04, 576);
    peer.setRegister(0x0D3C, kExtendedBootstrap);
    peer.setRegister(kExtendedBootstrap + 0x50, server.port());
    DeviceModuleGEV device(discoveryOf(peer), 0, nullptr, nullptr, "127.0.0.1", "255.0.0.0");
    if (device.Open(DEVICE_ACCESS_CONTROL) != GC_ERR_SUCCESS) {
        state.SkipWithError("the scripted device cannot be opened");
        return;
    }
    // A cast to a reference throws std::bad_cast for a stream of another type, so no other
    // transport can be measured under this name.
    auto& stream = dynamic_cast<zv::DataStreamModuleGEV_TCP_Socket&>(*device.CreateStream(0));
    std::vector<std::vector<uint8_t>> memory(kBufferCount, std::vector<uint8_t>(size_t{width} * height, 0));
    for (std::vector<uint8_t>& bytes : memory)
        stream.QueueBufferByHandle(stream.AnnounceBuffer(bytes.data(), bytes.size(), nullptr));
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    if (!server.waitForConnection(1)) {
        state.SkipWithError("the stream did not connect");
        return;
    }
    const std::vector<uint8_t> frame = frameStream(1, width, height);
    uint64_t bytes = 0;
    for (auto _ : state) {
        // The server sends while the stream has buffers: a frame more than that would find none.
        std::thread sending([&] {
            for (size_t i = 0; i < kFramesPerIteration; ++i)
                server.sendRaw(frame);
        });
        for (size_t i = 0; i < kFramesPerIteration; ++i) {
            zv::GenTLBuffer* pBuffer = nullptr;
            if (stream.WaitForNewBuffer(5000, &pBuffer, true) != 1)
                break;
            // Read before the buffer is queued again, since the stream may fill it anew from then
            // on.
            bytes += pBuffer->GetSizeFilled();
            stream.QueueBufferByHandle(pBuffer);
        }
        // A std::thread that is destroyed unjoined ends the program; joining here also keeps two
        // iterations from sending at once.
        sending.join();
    }
    state.counters["MiB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / (1024.0 * 1024.0), benchmark::Counter::kIsRate);
    rates()[runName("ours", state)] =
        static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    // memory is declared after device and thus freed first, so the stream is stopped and the
    // device closed while the buffers still exist.
    stream.StopAcquisition(ACQ_STOP_FLAGS_KILL);
    device.Close();
}

// A plain reader of the same stream: reads the lengths and packets and copies the payload into the frame.
void ceiling(benchmark::State& state)
{
    if (!zvtest::isInPrivateNetwork()) {
        state.SkipWithError("no network namespace of the benchmark's own");
        return;
    }
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    gevtest::CGVSPTCPServer server;
    const int reader = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(server.port());
    target.sin_addr.s_addr = htonl(0x7F000001);
    if (::connect(reader, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0 ||
        !server.waitForConnection(1)) {
        state.SkipWithError("no connection to the server");
        ::close(reader);
        return;
    }
    // TCP keeps no message boundaries, so one recv may bring part of what was asked, say 1 of the
    // 4 length bytes; the loop goes on until size bytes are there. False means that the connection
    // ended or failed.
    const auto readExactly = [&](uint8_t* p, size_t size) {
        for (size_t done = 0; done < size;) {
            const ssize_t got = ::recv(reader, p + done, size - done, 0);
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    };
    const std::vector<uint8_t> frame = frameStream(1, width, height);
    std::vector<uint8_t> image(size_t{width} * height);
    std::vector<uint8_t> packet(65536);
    uint64_t bytes = 0;
    for (auto _ : state) {
        std::thread sending([&] {
            for (size_t i = 0; i < kFramesPerIteration; ++i)
                server.sendRaw(frame);
        });
        size_t received = 0;
        const size_t total = frame.size() * kFramesPerIteration;
        size_t filled = 0;
        while (received < total) {
            uint8_t length[4];
            if (!readExactly(length, 4))
                break;
            const uint32_t size = zv::GigEVision::getUInt32(length);
            // The length is checked before the read, as recv could otherwise write past the packet
            // buffer.
            if (size > packet.size() || !readExactly(packet.data(), size))
                break;
            received += 4 + size;
            // Byte 4 tells the packet's kind: 3 carries image bytes behind 8 header bytes, 2
            // closes the frame and sends the fill position back to 0. A packet of 8008 bytes adds
            // 8000. The calls of min clamp to the image, so the subtraction cannot wrap and
            // surplus bytes are dropped.
            if (packet[4] == 3 && size > 8) {
                const size_t count = std::min<size_t>(size - 8, image.size() - std::min(filled, image.size()));
                std::memcpy(image.data() + std::min(filled, image.size()), packet.data() + 8, count);
                filled += count;
                bytes += count;
            } else if (packet[4] == 2) {
                filled = 0;
            }
        }
        sending.join();
    }
    state.counters["MiB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / (1024.0 * 1024.0), benchmark::Counter::kIsRate);
    rates()[runName("ceiling", state)] =
        static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    ::close(reader);
}

// Wall-clock time is used because the sending runs in another thread, which the CPU time of the
// benchmark's own thread leaves out.
void sizes(benchmark::internal::Benchmark* pBenchmark)
{
    pBenchmark->Args({1920, 1080});
    pBenchmark->Args({4096, 3000});
    pBenchmark->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(ours)->Apply(sizes);
BENCHMARK(ceiling)->Apply(sizes);

// A table naming one core while two are wanted: the search tries every candidate.
void portSearch(benchmark::State& state)
{
    const uint8_t key[zv::RSSManager::kHashKeyBytes] = {0x6d, 0x5a, 0x56, 0xda, 0x25, 0x5b, 0x0e, 0xc2};
    const auto pManager = zv::RSSManager_Socket::Create(key, std::vector<uint8_t>(128, 3));
    zv::MultiCorePortRequest request;
    request.deviceAddress = 0x7F000002;
    request.destinationAddress = 0x7F000001;
    request.sourcePort = 20000;
    request.localPort = 50000;
    request.coreCount = 2;
    request.firstCoreIndex = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::CalculateMultiCorePorts(*pManager, request));
}
BENCHMARK(portSearch)->Unit(benchmark::kMicrosecond);

} // namespace

class CGVSPReporter : public CMedianReporter
{
public:
    // Looks up with find, so a missing name is not inserted; 0.0 stands for no measured time, and
    // main then prints no ratio.
    double timeOf(const std::string& name) const
    {
        const auto it = times().find(name);
        return it == times().end() ? 0.0 : it->second;
    }
};

int main(int argc, char** argv)
{
    char root[] = "/tmp/zvGVSPTCPStreamBench.XXXXXX";
    if (mkdtemp(root) == nullptr) {
        std::printf("gvspTCPStream_bench: no temporary directory; not run\n");
        return 0;
    }
    zv::setLockDirectoryRootForTesting(root);
    benchmark::Initialize(&argc, argv);
    CGVSPReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    zv::setLockDirectoryRootForTesting("");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    for (const char* sizeName : {"1920/1080", "4096/3000"}) {
        const double ourTime = reporter.timeOf(std::string("ours/") + sizeName);
        const double ceilingTime = reporter.timeOf(std::string("ceiling/") + sizeName);
        // A skipped run has no entry; operator[] then yields 0, which the condition below filters
        // out for the ceiling, the divisor.
        const double ourBytes = rates()[std::string("ours/") + sizeName];
        const double ceilingBytes = rates()[std::string("ceiling/") + sizeName];
        // Compares bytes per time, so the time unit cancels out. With equal bytes, 10 ms for the
        // ceiling and 12.5 ms for ours give 0.80.
        if (ourTime > 0 && ceilingTime > 0 && ceilingBytes > 0)
            std::printf("%s (width/height): ours over the ceiling = %.2f (goal at least 0.8)\n", sizeName,
                        (ourBytes / ourTime) / (ceilingBytes / ceilingTime));
    }
    return 0;
}
