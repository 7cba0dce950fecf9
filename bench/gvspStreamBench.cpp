// GVSP frames sent by one thread with sendmmsg, back to back, into our stream through the producer's GenTL C
// functions (8 buffers, EventGetData, DSGetBufferInfo, DSQueueBuffer) and, as the ceiling, the same sender into a
// plain socket read one datagram per call. Both batches alternate within every iteration of one run, in the
// benchmark's own network namespace, against the tests' scripted device. Reports MiB/s, the kernel's drops of
// each receiving socket and the ratio of ours to the ceiling (goal at least 0.8).
#include "gevDevicePeer.h"
#include "gvspGenTLSession.h"
#include "gvspSender.h"
#include "privateNetwork.h"

#include "gentlcommon/GenTL.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBufferCount = 8;
constexpr size_t kFramesPerBatch = 8;
// Iterations of one run, each a batch into our stream and one into the plain socket, their order alternating.
constexpr int64_t kIterations = 24;
// How long a receiver waits for more once the sender is done and its socket is empty: what has not come by then
// was dropped. The wait is not counted: a batch lasts from its first send until the receiver took the last datagram.
constexpr uint64_t kSettleMs = 100;
// How often our side looks at the stream socket's queue once the sender is done.
constexpr uint64_t kDrainPollMs = 1;
// The largest receive buffer our stream asks for (it gets at most what the system grants); the ceiling asks the same.
constexpr int kReceiveBufferBytes = 32 * 1024 * 1024;
// IP, UDP and standard GVSP header bytes of a payload packet.
constexpr uint32_t kPacketOverheadBytes = 20 + 8 + 8;
constexpr uint32_t kStreamChannelPacketSizeRegister = 0x0D04;
constexpr uint32_t kStreamChannelPortRegister = 0x0D00;

// One side's sums over a run.
struct Tally
{
    uint64_t bytes = 0;
    double seconds = 0.0;
    uint64_t drops = 0;
    uint64_t frames = 0;
    uint64_t completeFrames = 0;

    double mibPerSecond() const { return seconds > 0 ? static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds : 0; }
};

struct Row
{
    Tally ours;
    Tally ceiling;
};

// Rows of the final table by "<width>x<height>/<packet size>", summed over repetitions.
std::map<std::string, Row>& rows()
{
    static std::map<std::string, Row> s_rows;
    return s_rows;
}

// One frame's packets from the scripted device's GVSP builders, sent kFramesPerBatch times per batch from a socket
// on the device's address with consecutive block IDs (patched in place between frames) by one thread, sendmmsg in
// batches of 64; on loopback a full receiver drops, the sender never waits.
class CFrameSender
{
public:
    CFrameSender(uint32_t width, uint32_t height, uint32_t packetSize)
    {
        gevtest::GVSPBlock block;
        block.width = width;
        block.height = height;
        m_packets = gevtest::gvspBlockPackets(block, gevtest::rampData(size_t{width} * height, 0),
                                              packetSize - kPacketOverheadBytes);
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7F000001);
        m_isReady = m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
    }
    ~CFrameSender()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    CFrameSender(const CFrameSender&) = delete;
    CFrameSender& operator=(const CFrameSender&) = delete;

    bool isReady() const { return m_isReady; }
    size_t packetsPerFrame() const { return m_packets.size(); }

    // Sends kFramesPerBatch frames to 127.0.0.1:port. Runs on the sending thread only.
    void sendBatch(uint16_t port)
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(0x7F000001);
        constexpr size_t kBatch = 64;
        mmsghdr messages[kBatch];
        iovec vectors[kBatch];
        for (size_t frame = 0; frame < kFramesPerBatch; ++frame) {
            m_blockId = static_cast<uint16_t>(m_blockId % 65535 + 1);
            for (gevtest::GVSPBytes& packet : m_packets)
                zv::GigEVision::putUInt16(packet.data() + 2, m_blockId);
            for (size_t first = 0; first < m_packets.size();) {
                const size_t count = std::min(kBatch, m_packets.size() - first);
                for (size_t i = 0; i < count; ++i) {
                    vectors[i].iov_base = m_packets[first + i].data();
                    vectors[i].iov_len = m_packets[first + i].size();
                    messages[i] = mmsghdr{};
                    messages[i].msg_hdr.msg_name = &target;
                    messages[i].msg_hdr.msg_namelen = sizeof(target);
                    messages[i].msg_hdr.msg_iov = &vectors[i];
                    messages[i].msg_hdr.msg_iovlen = 1;
                }
                const int sent = ::sendmmsg(m_socket, messages, static_cast<unsigned>(count), 0);
                if (sent <= 0)
                    return;
                first += static_cast<size_t>(sent);
            }
        }
    }

private:
    std::vector<gevtest::GVSPBytes> m_packets;
    int m_socket = -1;
    bool m_isReady = false;
    uint16_t m_blockId = 0;
};

// The ceiling's receiver: a plain UDP socket on 127.0.0.1, the stream's receive-buffer request, one recvmsg per
// datagram, each payload copied to its place in a frame as the stream does, the drop count from SO_RXQ_OVFL.
class CPlainReceiver
{
public:
    CPlainReceiver(size_t frameBytes, uint32_t packetSize)
        : m_frame(frameBytes, 0), m_datagram(65536), m_payloadPerPacket(packetSize - kPacketOverheadBytes)
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        int size = kReceiveBufferBytes;
        const int on = 1;
        timeval timeout{0, static_cast<suseconds_t>(kSettleMs * 1000)};
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7F000001);
        socklen_t length = sizeof(local);
        m_isReady = m_socket >= 0 && ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) == 0 &&
                    ::setsockopt(m_socket, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof(on)) == 0 &&
                    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) == 0 &&
                    ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
                    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) == 0;
        m_port = ntohs(local.sin_port);
    }
    ~CPlainReceiver()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    CPlainReceiver(const CPlainReceiver&) = delete;
    CPlainReceiver& operator=(const CPlainReceiver&) = delete;

    bool isReady() const { return m_isReady; }
    uint16_t port() const { return m_port; }
    // The largest drop count SO_RXQ_OVFL reported so far.
    uint32_t drops() const { return m_drops; }

    // Receives until expected datagrams came or none came within the settle time: the payload bytes placed, the
    // frames that got every packet (packetsPerFrame datagrams of their block ID), the time of the last arrival.
    void receive(size_t expected, size_t packetsPerFrame, Tally& tally, Clock::time_point* pLastArrival)
    {
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
        std::map<uint16_t, size_t> packetsOfBlock;
        for (size_t received = 0; received < expected; ++received) {
            iovec vector{m_datagram.data(), m_datagram.size()};
            msghdr message{};
            message.msg_iov = &vector;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof(control);
            const ssize_t got = ::recvmsg(m_socket, &message, 0);
            if (got <= 0)
                break;
            *pLastArrival = Clock::now();
            for (cmsghdr* pHeader = CMSG_FIRSTHDR(&message); pHeader != nullptr;
                 pHeader = CMSG_NXTHDR(&message, pHeader)) {
                if (pHeader->cmsg_level == SOL_SOCKET && pHeader->cmsg_type == SO_RXQ_OVFL) {
                    uint32_t drops = 0;
                    std::memcpy(&drops, CMSG_DATA(pHeader), sizeof(drops));
                    m_drops = std::max(m_drops, drops);
                }
            }
            const auto size = static_cast<size_t>(got);
            if (size >= 8)
                ++packetsOfBlock[zv::GigEVision::getUInt16(m_datagram.data() + 2)];
            if (size <= 8 || m_datagram[4] != 3)
                continue;
            const uint32_t id = zv::GigEVision::getUInt32(m_datagram.data() + 4) & 0xFFFFFF;
            if (id == 0)
                continue;
            const size_t offset = std::min(m_payloadPerPacket * (id - 1), m_frame.size());
            const size_t count = std::min(size - 8, m_frame.size() - offset);
            std::memcpy(m_frame.data() + offset, m_datagram.data() + 8, count);
            tally.bytes += count;
        }
        tally.frames += kFramesPerBatch;
        for (const auto& [blockId, count] : packetsOfBlock)
            tally.completeFrames += count == packetsPerFrame ? 1 : 0;
    }

private:
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_datagram;
    size_t m_payloadPerPacket;
    int m_socket = -1;
    bool m_isReady = false;
    uint16_t m_port = 0;
    uint32_t m_drops = 0;
};

const gvspbench::CProducerEnvironment* g_pEnvironment = nullptr;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// One batch into our stream. It lasts until the last buffer came or, if later, until the stream had taken every
// datagram from its socket; blocks with lost packets stay in progress until later blocks push them out, so their
// bytes count in a later batch. False when a GenTL call failed (stream.error() says which).
bool oursBatch(gvspbench::CGenTLStream& stream, CFrameSender& sender, uint16_t port, Tally& tally)
{
    std::atomic<bool> isSent{false};
    const Clock::time_point start = Clock::now();
    Clock::time_point lastArrival = start;
    std::optional<Clock::time_point> drained;
    std::thread sending([&] {
        sender.sendBatch(port);
        isSent = true;
    });
    size_t delivered = 0;
    for (;;) {
        const bool wasSent = isSent;
        uint64_t size = 0;
        bool isIncomplete = false;
        if (stream.takeAndRequeue(wasSent ? kDrainPollMs : kSettleMs, &size, &isIncomplete)) {
            lastArrival = Clock::now();
            tally.bytes += size;
            ++tally.frames;
            tally.completeFrames += isIncomplete ? 0 : 1;
            ++delivered;
        } else if (!stream.error().empty()) {
            break;
        }
        if (!wasSent)
            continue;
        if (!drained && gvspbench::udpSocketState(port).queuedBytes == 0)
            drained = Clock::now();
        if (drained && (delivered >= kFramesPerBatch ||
                        Clock::now() - std::max(*drained, lastArrival) > std::chrono::milliseconds(kSettleMs)))
            break;
    }
    sending.join();
    tally.seconds += secondsBetween(start, drained ? std::max(*drained, lastArrival) : lastArrival);
    return stream.error().empty();
}

void ceilingBatch(CPlainReceiver& receiver, CFrameSender& sender, Tally& tally)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point lastArrival = start;
    std::thread sending([&] { sender.sendBatch(receiver.port()); });
    receiver.receive(kFramesPerBatch * sender.packetsPerFrame(), sender.packetsPerFrame(), tally, &lastArrival);
    sending.join();
    tally.seconds += secondsBetween(start, lastArrival);
}

void throughput(benchmark::State& state)
{
    if (!zvtest::isInPrivateNetwork()) {
        state.SkipWithError("no network namespace of the benchmark's own");
        return;
    }
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const auto packetSize = static_cast<uint32_t>(state.range(2));
    gevtest::CGEVDevicePeer peer;
    peer.setRegister(kStreamChannelPacketSizeRegister, packetSize);
    g_pEnvironment->setDeviceDestination("127.0.0.1", peer.port());
    gvspbench::CGenTLStream stream;
    if (!stream.open(kBufferCount, size_t{width} * height) || !stream.start()) {
        state.SkipWithError(("the scripted device's stream does not open: " + stream.error()).c_str());
        return;
    }
    const auto streamPort = static_cast<uint16_t>(peer.getRegister(kStreamChannelPortRegister));
    CFrameSender sender(width, height, packetSize);
    CPlainReceiver receiver(size_t{width} * height, packetSize);
    if (!sender.isReady() || !receiver.isReady()) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    Tally ours;
    Tally ceiling;
    const uint64_t oursDropsBefore = gvspbench::udpSocketState(streamPort).drops;
    bool isOursFirst = true;
    for (auto _ : state) {
        const double oursBefore = ours.seconds;
        bool isFine = true;
        if (isOursFirst) {
            isFine = oursBatch(stream, sender, streamPort, ours);
            ceilingBatch(receiver, sender, ceiling);
        } else {
            ceilingBatch(receiver, sender, ceiling);
            isFine = oursBatch(stream, sender, streamPort, ours);
        }
        isOursFirst = !isOursFirst;
        if (!isFine) {
            state.SkipWithError(stream.error().c_str());
            return;
        }
        state.SetIterationTime(ours.seconds - oursBefore);
    }
    ours.drops = gvspbench::udpSocketState(streamPort).drops - oursDropsBefore;
    // SO_RXQ_OVFL reports the count with the next datagram: drops after the last one show in the socket's table row.
    ceiling.drops = std::max<uint64_t>(receiver.drops(), gvspbench::udpSocketState(receiver.port()).drops);
    state.counters["MiB/s"] = ours.mibPerSecond();
    state.counters["drops"] = static_cast<double>(ours.drops);
    state.counters["complete"] = static_cast<double>(ours.completeFrames) / static_cast<double>(ours.frames);
    state.counters["ceilingComplete"] =
        static_cast<double>(ceiling.completeFrames) / static_cast<double>(ceiling.frames);
    state.counters["ceilingMiB/s"] = ceiling.mibPerSecond();
    state.counters["ceilingDrops"] = static_cast<double>(ceiling.drops);
    state.counters["ratio"] = ceiling.mibPerSecond() > 0 ? ours.mibPerSecond() / ceiling.mibPerSecond() : 0.0;
    Row& row = rows()[std::to_string(width) + "x" + std::to_string(height) + "/" + std::to_string(packetSize)];
    for (auto [pSum, pPart] : {std::pair{&row.ours, &ours}, std::pair{&row.ceiling, &ceiling}}) {
        pSum->bytes += pPart->bytes;
        pSum->seconds += pPart->seconds;
        pSum->drops += pPart->drops;
        pSum->frames += pPart->frames;
        pSum->completeFrames += pPart->completeFrames;
    }
}

void sizes(benchmark::internal::Benchmark* pBenchmark)
{
    for (const int64_t packetSize : {1500, 9000}) {
        pBenchmark->Args({1920, 1080, packetSize});
        pBenchmark->Args({4096, 3000, packetSize});
    }
    pBenchmark->ArgNames({"width", "height", "packetSize"})
        ->Iterations(kIterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(throughput)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
    gvspbench::CProducerEnvironment environment;
    if (!environment.isReady()) {
        std::printf("gvspStream_bench: no temporary directory; not run\n");
        return 0;
    }
    gvspbench::RunLoad load;
    if (gvspbench::runInEnvironment("gvspStream_bench", environment, &g_pEnvironment, &argc, argv, load) != 0)
        return 1;
    std::printf("\nGVSP into our stream through the GenTL C functions (8 buffers) against a plain socket read one "
                "datagram per call, the same sender, batches of %zu frames alternating; load %.1f -> %.1f\n",
                kFramesPerBatch, load.before, load.after);
    std::printf("%-16s %10s %9s %9s %11s %10s %10s %6s %s\n", "frame/SCPS", "ours MiB/s", "drops", "complete",
                "ceil MiB/s", "ceil drops", "complete", "ratio", "(goal >= 0.8)");
    const auto share = [](const Tally& tally) {
        return tally.frames > 0 ? 100.0 * static_cast<double>(tally.completeFrames) / static_cast<double>(tally.frames)
                                : 0.0;
    };
    for (const auto& [name, row] : rows()) {
        const double ratio = row.ceiling.mibPerSecond() > 0 ? row.ours.mibPerSecond() / row.ceiling.mibPerSecond() : 0;
        std::printf("%-16s %10.0f %9llu %8.0f%% %11.0f %10llu %9.0f%% %6.2f %s\n", name.c_str(),
                    row.ours.mibPerSecond(), static_cast<unsigned long long>(row.ours.drops), share(row.ours),
                    row.ceiling.mibPerSecond(), static_cast<unsigned long long>(row.ceiling.drops), share(row.ceiling),
                    ratio, ratio >= 0.8 ? "met" : "missed");
    }
    return 0;
}
