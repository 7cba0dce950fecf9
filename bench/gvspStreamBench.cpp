#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"

#include "gevDevicePeer.h"
#include "privateNetwork.h"
#include "ratioReporter.h"

#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "osAbstraction/lockDirectory.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// GVSP frames of one size sent by one thread with sendmmsg, back to back, into our UDP stream (8 buffers) and, as
// the ceiling, into a plain socket read one datagram per call; both in the benchmark's own network namespace
// against the tests' scripted device. Reports MiB/s, the kernel's receive-buffer drops of the namespace and the
// ratio of ours to the ceiling.
namespace {

constexpr size_t kBufferCount = 8;
constexpr size_t kFramesPerIteration = 8;
// How long a receiver may go on after the sender finished: what has not come by then was dropped.
constexpr uint64_t kSettleMs = 100;

// MiB/s of each run by name, for the ratios at the end.
std::map<std::string, double>& rates()
{
    static std::map<std::string, double> s_rates;
    return s_rates;
}

std::string runName(const char* what, const benchmark::State& state)
{
    return std::string(what) + "/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)) + "/" +
           std::to_string(state.range(2));
}

// The namespace's UDP receive-buffer errors (/proc/net/snmp), the drops of every socket in it.
uint64_t receiveBufferErrors()
{
    std::ifstream in("/proc/net/snmp");
    std::string header;
    std::string values;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        if (header.empty()) {
            header = line;
            continue;
        }
        values = line;
        break;
    }
    std::istringstream names(header);
    std::istringstream numbers(values);
    std::string name;
    std::string number;
    while (names >> name && numbers >> number) {
        if (name == "RcvbufErrors")
            return std::stoull(number);
    }
    return 0;
}

// The packets of one frame: leader, payload, trailer, standard IDs.
std::vector<std::vector<uint8_t>> framePackets(uint16_t blockId, uint32_t width, uint32_t height, uint32_t packetSize)
{
    using zv::GigEVision::putUInt16;
    using zv::GigEVision::putUInt32;
    std::vector<std::vector<uint8_t>> packets;
    const auto header = [&](uint8_t format, uint32_t id) {
        std::vector<uint8_t> bytes(8, 0);
        putUInt16(bytes.data() + 2, blockId);
        putUInt32(bytes.data() + 4, (uint32_t{format} << 24) | id);
        return bytes;
    };
    std::vector<uint8_t> leader = header(1, 0);
    leader.resize(44, 0);
    putUInt16(leader.data() + 10, 1);
    putUInt32(leader.data() + 20, 0x01080001);
    putUInt32(leader.data() + 24, width);
    putUInt32(leader.data() + 28, height);
    packets.push_back(leader);
    const size_t payload = packetSize - 36;
    const size_t size = size_t{width} * height;
    uint32_t id = 1;
    for (size_t offset = 0; offset < size; offset += payload, ++id) {
        std::vector<uint8_t> bytes = header(3, id);
        bytes.resize(8 + std::min(payload, size - offset), static_cast<uint8_t>(offset));
        packets.push_back(std::move(bytes));
    }
    std::vector<uint8_t> trailer = header(2, id);
    trailer.resize(16, 0);
    putUInt16(trailer.data() + 10, 1);
    putUInt32(trailer.data() + 12, height);
    packets.push_back(trailer);
    return packets;
}

// One sendmmsg batch after the other until every packet is out; the socket blocks while the kernel is full.
void sendFrame(int socket, uint16_t port, const std::vector<std::vector<uint8_t>>& packets)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(0x7F000001);
    constexpr size_t kBatch = 64;
    std::vector<mmsghdr> messages(kBatch);
    std::vector<iovec> vectors(kBatch);
    for (size_t first = 0; first < packets.size();) {
        const size_t count = std::min(kBatch, packets.size() - first);
        for (size_t i = 0; i < count; ++i) {
            vectors[i].iov_base = const_cast<uint8_t*>(packets[first + i].data());
            vectors[i].iov_len = packets[first + i].size();
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = &target;
            messages[i].msg_hdr.msg_namelen = sizeof(target);
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int sent = ::sendmmsg(socket, messages.data(), static_cast<unsigned>(count), 0);
        if (sent <= 0)
            return;
        first += static_cast<size_t>(sent);
    }
}

int senderSocket()
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000001);
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    return descriptor;
}

zv::GigEVision::GVCPDiscoveryACKData discoveryOf(const gevtest::CGEVDevicePeer& peer)
{
    zv::GigEVision::GVCPDiscoveryACKData record{};
    record.ack.specVersionMajor = 1;
    record.ack.specVersionMinor = 2;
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
    const auto packetSize = static_cast<uint32_t>(state.range(2));
    gevtest::CGEVDevicePeer peer;
    peer.setRegister(0x0D04, packetSize);
    DeviceModuleGEV device(discoveryOf(peer), 0, nullptr, nullptr, "127.0.0.1", "255.0.0.0");
    if (device.Open(DEVICE_ACCESS_CONTROL) != GC_ERR_SUCCESS) {
        state.SkipWithError("the scripted device cannot be opened");
        return;
    }
    // The peer fires no test packets: the benchmark's packet size stays.
    const uint8_t negotiate = 0;
    device.SetParam(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &negotiate, sizeof(negotiate));
    auto& stream = dynamic_cast<zv::DataStreamModuleGEV_UDP_Socket&>(*device.CreateStream(0));
    std::vector<std::vector<uint8_t>> memory(kBufferCount, std::vector<uint8_t>(size_t{width} * height, 0));
    for (std::vector<uint8_t>& bytes : memory)
        stream.QueueBufferByHandle(stream.AnnounceBuffer(bytes.data(), bytes.size(), nullptr));
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    const int sender = senderSocket();
    uint16_t blockId = 1;
    const uint64_t dropsBefore = receiveBufferErrors();
    uint64_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::vector<std::vector<uint8_t>>> frames;
        state.PauseTiming();
        for (size_t i = 0; i < kFramesPerIteration; ++i) {
            frames.push_back(framePackets(blockId, width, height, packetSize));
            blockId = static_cast<uint16_t>(blockId % 65535 + 1);
        }
        state.ResumeTiming();
        std::atomic<bool> sent{false};
        std::thread sending([&] {
            for (const auto& frame : frames)
                sendFrame(sender, stream.GetHostPort(), frame);
            sent = true;
        });
        // Blocks with lost packets stay in progress until later blocks push them out: the iteration ends once the
        // sender is done and nothing more came within the settle time.
        for (size_t i = 0; i < kFramesPerIteration;) {
            zv::GenTLBuffer* pBuffer = nullptr;
            if (stream.WaitForNewBuffer(sent ? kSettleMs : 1000, &pBuffer, true) != 1) {
                if (sent)
                    break;
                continue;
            }
            bytes += pBuffer->GetSizeFilled();
            stream.QueueBufferByHandle(pBuffer);
            ++i;
        }
        sending.join();
    }
    state.counters["MiB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / (1024.0 * 1024.0), benchmark::Counter::kIsRate);
    rates()[runName("ours", state)] =
        static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["drops"] = static_cast<double>(receiveBufferErrors() - dropsBefore);
    stream.StopAcquisition(ACQ_STOP_FLAGS_KILL);
    ::close(sender);
    device.Close();
}

void ceiling(benchmark::State& state)
{
    if (!zvtest::isInPrivateNetwork()) {
        state.SkipWithError("no network namespace of the benchmark's own");
        return;
    }
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const auto packetSize = static_cast<uint32_t>(state.range(2));
    const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
    int size = 32 * 1024 * 1024;
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t length = sizeof(local);
    ::bind(receiver, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    ::getsockname(receiver, reinterpret_cast<sockaddr*>(&local), &length);
    const uint16_t port = ntohs(local.sin_port);
    timeval timeout{0, static_cast<suseconds_t>(kSettleMs * 1000)};
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    const int sender = senderSocket();
    std::vector<uint8_t> datagram(65536);
    std::vector<uint8_t> target(size_t{width} * height);
    const uint64_t dropsBefore = receiveBufferErrors();
    uint64_t bytes = 0;
    uint16_t blockId = 1;
    for (auto _ : state) {
        std::vector<std::vector<std::vector<uint8_t>>> frames;
        state.PauseTiming();
        size_t expected = 0;
        for (size_t i = 0; i < kFramesPerIteration; ++i) {
            frames.push_back(framePackets(blockId, width, height, packetSize));
            expected += frames.back().size();
            blockId = static_cast<uint16_t>(blockId % 65535 + 1);
        }
        state.ResumeTiming();
        std::thread sending([&] {
            for (const auto& frame : frames)
                sendFrame(sender, port, frame);
        });
        const size_t payload = packetSize - 36;
        for (size_t received = 0; received < expected; ++received) {
            const ssize_t got = ::recv(receiver, datagram.data(), datagram.size(), 0);
            // The settle time is the socket's receive time-out.
            if (got <= 0)
                break;
            // The copy into the frame that the stream makes too.
            const uint32_t id = zv::GigEVision::getUInt32(datagram.data() + 4) & 0xFFFFFF;
            if (datagram[4] == 3 && got > 8) {
                const size_t offset = payload * (id - 1);
                const size_t count =
                    std::min(static_cast<size_t>(got) - 8, target.size() - std::min(offset, target.size()));
                std::memcpy(target.data() + std::min(offset, target.size()), datagram.data() + 8, count);
                bytes += count;
            }
        }
        sending.join();
    }
    state.counters["MiB/s"] =
        benchmark::Counter(static_cast<double>(bytes) / (1024.0 * 1024.0), benchmark::Counter::kIsRate);
    state.counters["drops"] = static_cast<double>(receiveBufferErrors() - dropsBefore);
    rates()[runName("ceiling", state)] =
        static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    ::close(sender);
    ::close(receiver);
}

void sizes(benchmark::internal::Benchmark* pBenchmark)
{
    for (const int64_t packetSize : {1500, 9000}) {
        pBenchmark->Args({1920, 1080, packetSize});
        pBenchmark->Args({4096, 3000, packetSize});
    }
    pBenchmark->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(ours)->Apply(sizes);
BENCHMARK(ceiling)->Apply(sizes);

} // namespace

// The median times by run name.
class CGVSPReporter : public CMedianReporter
{
public:
    double timeOf(const std::string& name) const
    {
        const auto it = times().find(name);
        return it == times().end() ? 0.0 : it->second;
    }
};

int main(int argc, char** argv)
{
    char root[] = "/tmp/zvGVSPStreamBench.XXXXXX";
    if (mkdtemp(root) == nullptr) {
        std::printf("gvspStream_bench: no temporary directory; not run\n");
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
    for (const char* sizeName : {"1920/1080/1500", "4096/3000/1500", "1920/1080/9000", "4096/3000/9000"}) {
        // Bytes per iteration over the time per iteration, ours over the ceiling.
        const double ourTime = reporter.timeOf(std::string("ours/") + sizeName);
        const double ceilingTime = reporter.timeOf(std::string("ceiling/") + sizeName);
        const double ourBytes = rates()[std::string("ours/") + sizeName];
        const double ceilingBytes = rates()[std::string("ceiling/") + sizeName];
        if (ourTime > 0 && ceilingTime > 0 && ceilingBytes > 0)
            std::printf("%s (width/height/packet size): ours over the ceiling = %.2f (goal at least 0.8)\n", sizeName,
                        (ourBytes / ourTime) / (ceilingBytes / ceilingTime));
    }
    return 0;
}
