// CPU time per MiB of our UDP stream with zvResendActive through the producer's GenTL C functions (8 buffers), one
// Mono8 frame per 20 ms at a packet size of 9000 from the tests' scripted device: 1 % of the packets dropped by a
// seeded network and answered from the device's history when requested, against the same run without loss. The
// sending thread's own CPU time is left out; the device's GVCP thread (the few resend answers) stays in. Reports
// CPU per MiB of both, their ratio (goal at most 1.2), lost or incomplete frames (goal 0) and requests per frame.
#include "gevDevicePeer.h"
#include "gvspGenTLSession.h"
#include "gvspSender.h"
#include "gvspStreamPeer.h"
#include "privateNetwork.h"

#include "gentlcommon/GenTL.h"

#include <time.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBufferCount = 8;
// Applied twice, and the two uses must agree: written to the device's packet size register before
// the stream opens, and reduced by 36 bytes of IP, UDP and GVSP headers for the payload the sender
// puts in each packet. That leaves 8964 bytes, so a 1920x1080 frame needs 232 payload packets and
// a 4096x3000 frame 1371.
constexpr uint32_t kPacketSize = 9000;
constexpr uint64_t kFrames = 100;
constexpr auto kFramePeriod = std::chrono::milliseconds(20);
constexpr uint32_t kStreamChannelPacketSizeRegister = 0x0D04;
constexpr uint32_t kGVCPCapabilityRegister = 0x0934;
// WRITEMEM and PACKETRESEND.
constexpr uint32_t kCapabilityWithResend = 0x00000006;
constexpr uint64_t kResendActiveRegister = 0x1000004;

// Totals of one run, or of all repetitions of a case once resend has added them up in results().
struct Result
{
    double cpuSeconds = 0.0;
    // Counts every buffer taken, incomplete ones too, so it is the data delivered and not the data
    // sent.
    uint64_t bytes = 0;
    uint64_t complete = 0;
    // Frames sent, whether or not a buffer came back for them; frames minus complete therefore
    // covers both missing and incomplete frames.
    uint64_t frames = 0;
    uint64_t requests = 0;
    uint64_t dropped = 0;
    // Datagrams the stream's socket dropped for a full receive buffer: lost packets beyond the network's.
    uint64_t kernelDrops = 0;

    // Zero when nothing was delivered, which avoids the division. Example: 100 frames of 1920x1080
    // are about 197.8 MiB, so 0.2 s of CPU gives about 1.01 ms per MiB.
    double cpuPerMiB() const { return bytes > 0 ? cpuSeconds / (static_cast<double>(bytes) / (1024.0 * 1024.0)) : 0; }
};

// Keyed "<width>x<height>/<dropPercent>", for example "1920x1080/1". main builds the same strings
// for its lookups, so both places must change together.
std::map<std::string, Result>& results()
{
    static std::map<std::string, Result> s_results;
    return s_results;
}

// Not owned: it refers to main's local environment. resend dereferences it unchecked, so it has to
// be set before a benchmark runs.
const gvspbench::CProducerEnvironment* g_pEnvironment = nullptr;

// The clock covers the calling thread only, so both readings of a difference must be taken on the
// thread being measured.
double threadCPUSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void resend(benchmark::State& state)
{
    if (!zvtest::isInPrivateNetwork()) {
        state.SkipWithError("no network namespace of the benchmark's own");
        return;
    }
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const int dropPercent = static_cast<int>(state.range(2));
    const size_t frameBytes = size_t{width} * height;
    gevtest::CGEVDevicePeer peer;
    peer.setRegister(kStreamChannelPacketSizeRegister, kPacketSize);
    peer.setRegister(kGVCPCapabilityRegister, kCapabilityWithResend);
    gevtest::CGVSPStreamPeer device(peer, 4);
    gevtest::CGVSPStreamPeer::Network network;
    // A fixed seed starts the simulated network from the same state in every run.
    network.seed = 20261217;
    network.dropPercent = dropPercent;
    device.setNetwork(network);
    g_pEnvironment->setDeviceDestination("127.0.0.1", peer.port());
    // Declared after peer and device, so it is destroyed before them and the scripted device
    // outlives the stream.
    gvspbench::CGenTLStream stream;
    if (!stream.open(kBufferCount, frameBytes) || !stream.writeStreamRegister(kResendActiveRegister, 1) ||
        !stream.start()) {
        state.SkipWithError(("the scripted device's stream does not open: " + stream.error()).c_str());
        return;
    }
    // Read only after start() has succeeded, because the device's register holds the stream's port
    // by then; the device needs it as the destination of its packets.
    const auto streamPort = static_cast<uint16_t>(peer.getRegister(0x0D00));
    device.setHostPort(streamPort);
    // The socket's drop count is cumulative, so this baseline is subtracted after the loop.
    const uint64_t kernelDropsBefore = gvspbench::udpSocketState(streamPort).drops;
    gevtest::GVSPBlock block;
    block.width = width;
    block.height = height;
    // Built once, outside the measured interval, and shared by all frames.
    const std::vector<uint8_t> data = gevtest::rampData(frameBytes, 0);
    Result result;
    for (auto _ : state) {
        std::atomic<double> senderCPU{0.0};
        const double before = gvspbench::processCPUSeconds();
        // Splitting the frame into packets also happens on this thread, so that cost is subtracted
        // together with the sending.
        std::thread sending([&] {
            const double own = threadCPUSeconds();
            const Clock::time_point begin = Clock::now();
            for (uint64_t k = 1; k <= kFrames; ++k) {
                // Deadlines count from begin, so a late frame does not shift the later ones: frame
                // 3 is due at 40 ms whatever frame 2 took. The pauses of a 4096x3000 frame, about
                // 22 groups of 64 packets, add up to some 11 ms and fit in the period.
                std::this_thread::sleep_until(begin + kFramePeriod * (k - 1));
                // Stays within 1 to 65535 and never yields 0. The first iteration uses 2 to 101,
                // and a further one would go on at 102.
                block.blockId = (result.frames + k) % 65535 + 1;
                // 64 packets, then half a millisecond: at most 9 Gbit/s, within the receive buffer.
                device.sendBlock(block.blockId, gevtest::gvspBlockPackets(block, data, kPacketSize - 36), {}, 64,
                                 std::chrono::microseconds(500));
            }
            senderCPU = threadCPUSeconds() - own;
        });
        uint64_t taken = 0;
        // Ends early when a take fails, for instance after a second without a buffer, so a lost
        // frame cannot hang the run.
        while (taken < kFrames) {
            uint64_t size = 0;
            bool isIncomplete = false;
            if (!stream.takeAndRequeue(1000, &size, &isIncomplete))
                break;
            ++taken;
            result.bytes += size;
            result.complete += isIncomplete ? 0 : 1;
        }
        // Must come before the lines below: the thread stores senderCPU last and reads
        // result.frames by reference while it runs.
        sending.join();
        result.cpuSeconds += gvspbench::processCPUSeconds() - before - senderCPU;
        result.frames += kFrames;
    }
    result.requests = device.requests().size();
    result.kernelDrops = gvspbench::udpSocketState(streamPort).drops - kernelDropsBefore;
    result.dropped = device.record().dropped.size();
    state.counters["cpuPerMiB_ms"] = result.cpuPerMiB() * 1000.0;
    // Example: of 100 frames sent, 98 delivered and one of those flagged incomplete, complete is
    // 97 and this reports 3.
    state.counters["incomplete"] = static_cast<double>(result.frames - result.complete);
    state.counters["unavailable"] = static_cast<double>(device.record().unavailable);
    state.counters["resent"] = static_cast<double>(device.record().resent);
    state.counters["dropped"] = static_cast<double>(result.dropped);
    state.counters["receiveBufferDrops"] = static_cast<double>(result.kernelDrops);
    state.counters["requestsPerFrame"] = static_cast<double>(result.requests) / static_cast<double>(result.frames);
    // Repetitions of a case add up here, so the final table divides summed CPU time by summed
    // bytes. Runs skipped with an error return earlier and leave no entry.
    Result& sum = results()[std::to_string(width) + "x" + std::to_string(height) + "/" + std::to_string(dropPercent)];
    sum.cpuSeconds += result.cpuSeconds;
    sum.bytes += result.bytes;
    sum.complete += result.complete;
    sum.frames += result.frames;
    sum.requests += result.requests;
    sum.dropped += result.dropped;
    sum.kernelDrops += result.kernelDrops;
}

void cases(benchmark::internal::Benchmark* pBenchmark)
{
    // Each size runs without loss and with 1 %, since main needs both to form a ratio.
    for (const int64_t drop : {0, 1}) {
        pBenchmark->Args({1920, 1080, drop});
        pBenchmark->Args({4096, 3000, drop});
    }
    // One iteration already sends kFrames frames, about two seconds at the frame period.
    pBenchmark->ArgNames({"width", "height", "dropPercent"})->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(resend)->Apply(cases);

} // namespace

int main(int argc, char** argv)
{
    gvspbench::CProducerEnvironment environment;
    if (!environment.isReady()) {
        std::printf("gvspResend_bench: no temporary directory; not run\n");
        return 0;
    }
    gvspbench::RunLoad load;
    if (gvspbench::runInEnvironment("gvspResend_bench", environment, &g_pEnvironment, &argc, argv, load) != 0)
        return 1;
    std::printf("\nOur stream with resend, %llu frames per run at one per 20 ms, SCPS %u; load %.1f -> %.1f\n",
                static_cast<unsigned long long>(kFrames), kPacketSize, load.before, load.after);
    std::printf("%-12s %14s %14s %7s %12s %10s %12s %s\n", "frame", "lossless ms/MiB", "1 % loss ms/MiB", "ratio",
                "incomplete", "req/frame", "socket drops", "(goal: ratio <= 1.2, 0 incomplete)");
    // These names must match the sizes given in cases().
    for (const char* frame : {"1920x1080", "4096x3000"}) {
        const auto lossless = results().find(std::string(frame) + "/0");
        const auto lossy = results().find(std::string(frame) + "/1");
        // A size is left out of the table unless both runs finished, as when a filter selects only
        // one. An existing entry has at least kFrames frames, so the division by frames below is
        // defined.
        if (lossless == results().end() || lossy == results().end())
            continue;
        const double ratio =
            lossless->second.cpuPerMiB() > 0 ? lossy->second.cpuPerMiB() / lossless->second.cpuPerMiB() : 0.0;
        const uint64_t incomplete = lossy->second.frames - lossy->second.complete;
        std::printf("%-12s %14.3f %14.3f %7.2f %12llu %10.2f %12llu %s\n", frame,
                    lossless->second.cpuPerMiB() * 1000.0, lossy->second.cpuPerMiB() * 1000.0, ratio,
                    static_cast<unsigned long long>(incomplete),
                    static_cast<double>(lossy->second.requests) / static_cast<double>(lossy->second.frames),
                    static_cast<unsigned long long>(lossless->second.kernelDrops + lossy->second.kernelDrops),
                    ratio <= 1.2 && incomplete == 0 ? "met" : "missed");
    }
    return 0;
}
