// Complete frames per second of 2048 x 2048 Mono8 frames sent by one paced sender of four threads (each a socket
// on the device's address sending every fourth batch of a frame's payload with sendmmsg, between the frame's leader
// and trailer) at 600 and 900 MiB/s, with
// packets of 1500 and 9000 bytes, into three receivers in turn:
// - ours: the producer's stream through its GenTL C functions (8 buffers, EventGetData, DSQueueBuffer), the device
//   being the tests' scripted GVCP peer;
// - aravis: aravis 0.8's stream (libaravis-0.8, 8 buffers, its socket buffer sized to the frame, packet size
//   adjustment off, the socket API rather than its packet socket, whose ring the sending thread fills on loopback)
//   of aravis's fake camera, which sends nothing itself: the sender feeds the stream's port;
// - a plain loop: recvmmsg in batches of 32 on a socket with the receive buffer ours asks for, each payload copied
//   to its place in a frame, a frame complete when all its packets came.
// The three take turns within every round, their order rotating, in the benchmark's own network namespace. The
// sender's threads run on the first four CPUs the process may use (run it under taskset), the receivers on the
// others (give it at least six). CPU per MiB is the process's CPU time less the sender threads', over the MiB that
// reached the receiver (offered less the payload of the datagrams its socket dropped).
// Goals: ours at least 0.95 times the plain loop's complete frames per second and at least aravis's, at most aravis's
// CPU per MiB.
#include "benchArguments.h"
#include "fakeCamera.h"
#include "gevDevicePeer.h"
#include "gvspGenTLSession.h"
#include "gvspSender.h"
#include "privateNetwork.h"

#include "gentlcommon/GenTL.h"
#include "gentlcommon/GigEVisionClient.h"

#include <arv.h>

#include <arpa/inet.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kWidth = 2048;
constexpr uint32_t kHeight = 2048;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight;
constexpr size_t kBufferCount = 8;
constexpr size_t kSenderThreads = 4;
constexpr size_t kFramesPerTake = 240;
constexpr int kDefaultRounds = 3;
// Once the sender is done, a receiver that got nothing for this long has all it will get.
constexpr uint64_t kSettleMs = 200;
constexpr size_t kBatch = 32;
// What our stream asks for at most; the plain loop asks the same.
constexpr int kReceiveBufferBytes = 32 * 1024 * 1024;
// IP, UDP and standard GVSP header bytes of a payload packet.
constexpr uint32_t kPacketOverheadBytes = 20 + 8 + 8;
constexpr uint32_t kStreamChannelPacketSizeRegister = 0x0D04;
constexpr uint32_t kStreamChannelPortRegister = 0x0D00;
constexpr double kMiB = 1024.0 * 1024.0;

const std::vector<uint32_t> kPacketSizes{1500, 9000};
const std::vector<int> kRatesMiBPerSecond{600, 900};
const std::vector<std::string> kSides{"ours", "aravis", "plain"};

struct Take
{
    uint64_t framesSent = 0;
    uint64_t completeFrames = 0;
    double sendSeconds = 0.0;
    double cpuSeconds = 0.0;
    double mibOffered = 0.0;
    // What reached the receiver: the offered MiB less the payload of the datagrams its socket dropped.
    double mibTaken = 0.0;
    // Datagrams the receiving socket's queue had no room for.
    uint64_t drops = 0;
};

// Takes by "<packet size>/<rate>", then by side.
std::map<std::string, std::map<std::string, std::vector<Take>>>& takes()
{
    static std::map<std::string, std::map<std::string, std::vector<Take>>> s_takes;
    return s_takes;
}

double threadCPUSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The CPUs this process may use: the first kSenderThreads for the sender, the rest for the receivers.
struct CpuPlan
{
    std::vector<int> senders;
    std::vector<int> receivers;
};

CpuPlan& cpuPlan()
{
    static CpuPlan s_plan;
    return s_plan;
}

void pinCurrentThread(const std::vector<int>& cpus)
{
    if (cpus.empty())
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus)
        CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

// The frame's packets from the scripted device's GVSP builders, sent at the rate by kSenderThreads threads, each from
// a socket of its own on 127.0.0.1 with sendmmsg in batches of kBatch: the first thread sends the leader, then every
// thread sends its share of the payload packets (every kSenderThreads-th batch), paced over the frame's period, then
// the first sends the trailer. Frames never overlap (the threads meet before and after the payload), so a frame's
// payload packets may come out of order but its leader comes first and its trailer last, as over several links of
// one camera. Block IDs go on from take to take.
class CPacedSender
{
public:
    explicit CPacedSender(uint32_t packetSize)
    {
        gevtest::GVSPBlock block;
        block.width = kWidth;
        block.height = kHeight;
        m_packets =
            gevtest::gvspBlockPackets(block, gevtest::rampData(kFrameBytes, 0), packetSize - kPacketOverheadBytes);
    }

    size_t packetsPerFrame() const { return m_packets.size(); }

    // Starts the threads: frames frames to 127.0.0.1:port at mibPerSecond.
    void start(uint16_t port, size_t frames, double mibPerSecond)
    {
        m_cpuSeconds = 0.0;
        m_remaining = kSenderThreads;
        const auto period = std::chrono::duration<double>(static_cast<double>(kFrameBytes) / (mibPerSecond * kMiB));
        m_start = Clock::now() + std::chrono::milliseconds(5);
        m_end = m_start;
        const uint32_t firstId = m_nextId;
        m_nextId = static_cast<uint32_t>((m_nextId - 1 + frames) % 65535 + 1);
        m_pMeeting = std::make_unique<std::barrier<>>(static_cast<std::ptrdiff_t>(kSenderThreads));
        for (size_t thread = 0; thread < kSenderThreads; ++thread)
            m_threads.emplace_back(
                [this, thread, port, frames, period, firstId] { run(thread, port, frames, period, firstId); });
    }

    bool isDone() const { return m_remaining.load() == 0; }

    // Joins the threads: their CPU seconds and the time from the start to the last send.
    void finish(double* pCPUSeconds, double* pSendSeconds)
    {
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
        *pCPUSeconds = m_cpuSeconds;
        *pSendSeconds = std::chrono::duration<double>(m_end - m_start).count();
    }

private:
    // Sends packets [first, end) in batches; the threads patch and send disjoint packets of the shared frame.
    static void sendRange(int socket, const sockaddr_in& target, std::vector<gevtest::GVSPBytes>& packets, size_t first,
                          size_t end, uint16_t id)
    {
        mmsghdr messages[kBatch];
        iovec vectors[kBatch];
        const size_t count = end - first;
        for (size_t i = 0; i < count; ++i) {
            gevtest::GVSPBytes& packet = packets[first + i];
            zv::GigEVision::putUInt16(packet.data() + 2, id);
            vectors[i].iov_base = packet.data();
            vectors[i].iov_len = packet.size();
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&target);
            messages[i].msg_hdr.msg_namelen = sizeof(target);
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        for (size_t sent = 0; sent < count;) {
            const int result = ::sendmmsg(socket, messages + sent, static_cast<unsigned>(count - sent), 0);
            if (result <= 0)
                break;
            sent += static_cast<size_t>(result);
        }
    }

    void run(size_t thread, uint16_t port, size_t frames, std::chrono::duration<double> period, uint32_t firstId)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "sender%zu", thread);
        pthread_setname_np(pthread_self(), name);
        const std::vector<int>& cpus = cpuPlan().senders;
        if (!cpus.empty())
            pinCurrentThread({cpus[thread % cpus.size()]});
        // Wake-ups within microseconds of the due time, not the default 50.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
        const double cpuBefore = threadCPUSeconds();
        const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7F000001);
        sockaddr_in target = local;
        target.sin_port = htons(port);
        const bool isBound = socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
        // Payload packets are 1 .. last - 1; leader 0, trailer last.
        const size_t last = m_packets.size() - 1;
        const size_t batches = (last - 1 + kBatch - 1) / kBatch;
        for (size_t frame = 0; frame < frames; ++frame) {
            const auto id = static_cast<uint16_t>((firstId - 1 + frame) % 65535 + 1);
            if (thread == 0 && isBound)
                sendRange(socket, target, m_packets, 0, 1, id);
            m_pMeeting->arrive_and_wait();
            for (size_t batch = thread; isBound && batch < batches; batch += kSenderThreads) {
                const double share =
                    static_cast<double>(frame) + static_cast<double>(batch) / static_cast<double>(batches);
                std::this_thread::sleep_until(m_start + std::chrono::duration_cast<Clock::duration>(period * share));
                const size_t first = 1 + batch * kBatch;
                sendRange(socket, target, m_packets, first, std::min(first + kBatch, last), id);
            }
            m_pMeeting->arrive_and_wait();
            if (thread == 0 && isBound)
                sendRange(socket, target, m_packets, last, last + 1, id);
        }
        if (socket >= 0)
            ::close(socket);
        const double cpu = threadCPUSeconds() - cpuBefore;
        std::scoped_lock lock(m_mutex);
        m_cpuSeconds += cpu;
        m_end = std::max(m_end, Clock::now());
        --m_remaining;
    }

    std::vector<gevtest::GVSPBytes> m_packets;
    std::vector<std::thread> m_threads;
    std::atomic<size_t> m_remaining{0};
    // Where the threads meet before and after each frame's payload.
    std::unique_ptr<std::barrier<>> m_pMeeting;
    Clock::time_point m_start;
    uint32_t m_nextId = 1;
    // Guards m_cpuSeconds and m_end.
    std::mutex m_mutex;
    double m_cpuSeconds = 0.0;
    Clock::time_point m_end;
};

// Our stream of the scripted peer through the GenTL C functions.
class COurs
{
public:
    explicit COurs(const gvspbench::CProducerEnvironment& environment, uint32_t packetSize)
    {
        m_peer.setRegister(kStreamChannelPacketSizeRegister, packetSize);
        environment.setDeviceDestination("127.0.0.1", m_peer.port());
        if (!m_stream.open(kBufferCount, kFrameBytes) || !m_stream.start())
            m_error = "our stream does not open: " + m_stream.error();
        m_port = static_cast<uint16_t>(m_peer.getRegister(kStreamChannelPortRegister) & 0xFFFF);
    }
    const std::string& error() const { return m_error; }

    bool take(CPacedSender& sender, size_t frames, double rate, Take* pTake)
    {
        const double cpuBefore = gvspbench::processCPUSeconds();
        const uint64_t dropsBefore = gvspbench::udpSocketState(m_port).drops;
        sender.start(m_port, frames, rate);
        Clock::time_point lastArrival = Clock::now();
        Take take;
        for (;;) {
            const bool wasDone = sender.isDone();
            uint64_t size = 0;
            bool isIncomplete = false;
            if (m_stream.takeAndRequeue(wasDone ? 10 : 100, &size, &isIncomplete)) {
                lastArrival = Clock::now();
                take.completeFrames += isIncomplete ? 0 : 1;
            } else if (!m_stream.error().empty()) {
                m_error = m_stream.error();
                break;
            }
            if (wasDone && Clock::now() - lastArrival > std::chrono::milliseconds(kSettleMs))
                break;
        }
        double senderCPU = 0.0;
        sender.finish(&senderCPU, &take.sendSeconds);
        take.cpuSeconds = gvspbench::processCPUSeconds() - cpuBefore - senderCPU;
        take.drops = gvspbench::udpSocketState(m_port).drops - dropsBefore;
        *pTake = take;
        return m_error.empty();
    }

private:
    gevtest::CGEVDevicePeer m_peer;
    gvspbench::CGenTLStream m_stream;
    uint16_t m_port = 0;
    std::string m_error;
};

// aravis's stream of its fake camera at 127.0.0.1, as a program of aravis would set it up.
class CAravis
{
public:
    explicit CAravis(uint32_t packetSize)
    {
        GError* pError = nullptr;
        m_pCamera = arv_camera_new("127.0.0.1", &pError);
        if (m_pCamera == nullptr) {
            fail("arv_camera_new", pError);
            return;
        }
        arv_camera_gv_set_packet_size_adjustment(m_pCamera, ARV_GV_PACKET_SIZE_ADJUSTMENT_NEVER);
        arv_camera_gv_set_packet_size(m_pCamera, static_cast<gint>(packetSize), &pError);
        if (pError == nullptr)
            arv_camera_set_region(m_pCamera, 0, 0, kWidth, kHeight, &pError);
        if (pError != nullptr) {
            fail("camera set-up", pError);
            return;
        }
        // On loopback the packet socket's ring is filled in the sending thread, which would book aravis's receive
        // work to the sender: the socket API, as ours and the plain loop use.
        arv_camera_gv_set_stream_options(m_pCamera, ARV_GV_STREAM_OPTION_PACKET_SOCKET_DISABLED);
        m_pStream = arv_camera_create_stream(m_pCamera, nullptr, nullptr, &pError);
        if (m_pStream == nullptr) {
            fail("arv_camera_create_stream", pError);
            return;
        }
        g_object_set(m_pStream, "socket-buffer", ARV_GV_STREAM_SOCKET_BUFFER_AUTO, nullptr);
        for (size_t i = 0; i < kBufferCount; ++i)
            arv_stream_push_buffer(m_pStream, arv_buffer_new(kFrameBytes, nullptr));
        m_port = arv_gv_stream_get_port(ARV_GV_STREAM(m_pStream));
    }
    ~CAravis()
    {
        if (m_pStream != nullptr)
            g_object_unref(m_pStream);
        if (m_pCamera != nullptr)
            g_object_unref(m_pCamera);
    }
    CAravis(const CAravis&) = delete;
    CAravis& operator=(const CAravis&) = delete;

    const std::string& error() const { return m_error; }

    bool take(CPacedSender& sender, size_t frames, double rate, Take* pTake)
    {
        const double cpuBefore = gvspbench::processCPUSeconds();
        const uint64_t dropsBefore = gvspbench::udpSocketState(m_port).drops;
        sender.start(m_port, frames, rate);
        Clock::time_point lastArrival = Clock::now();
        Take take;
        for (;;) {
            const bool wasDone = sender.isDone();
            ArvBuffer* pBuffer = arv_stream_timeout_pop_buffer(m_pStream, wasDone ? 10000 : 100000);
            if (pBuffer != nullptr) {
                lastArrival = Clock::now();
                take.completeFrames += arv_buffer_get_status(pBuffer) == ARV_BUFFER_STATUS_SUCCESS ? 1 : 0;
                arv_stream_push_buffer(m_pStream, pBuffer);
            }
            if (wasDone && Clock::now() - lastArrival > std::chrono::milliseconds(kSettleMs))
                break;
        }
        double senderCPU = 0.0;
        sender.finish(&senderCPU, &take.sendSeconds);
        take.cpuSeconds = gvspbench::processCPUSeconds() - cpuBefore - senderCPU;
        take.drops = gvspbench::udpSocketState(m_port).drops - dropsBefore;
        *pTake = take;
        return true;
    }

private:
    void fail(const char* step, GError* pError)
    {
        m_error = std::string("aravis: ") + step + ": " + (pError != nullptr ? pError->message : "failed");
        if (pError != nullptr)
            g_error_free(pError);
    }

    ArvCamera* m_pCamera = nullptr;
    ArvStream* m_pStream = nullptr;
    uint16_t m_port = 0;
    std::string m_error;
};

// The plain loop: recvmmsg batches into slots, each payload copied to its place in one frame, the packets of each
// block counted.
class CPlain
{
public:
    explicit CPlain(uint32_t packetSize)
        : m_frame(kFrameBytes, 0), m_slots(kBatch * 65536), m_payloadPerPacket(packetSize - kPacketOverheadBytes),
          m_packetsOfBlock(65536, 0)
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        int size = kReceiveBufferBytes;
        if (::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size)) != 0)
            ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
        const timeval timeout{0, static_cast<suseconds_t>(kSettleMs * 1000)};
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7F000001);
        socklen_t length = sizeof(local);
        if (m_socket < 0 || ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0 ||
            ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            m_error = "plain socket";
        m_port = ntohs(local.sin_port);
        for (size_t i = 0; i < kBatch; ++i) {
            m_vectors[i].iov_base = m_slots.data() + i * 65536;
            m_vectors[i].iov_len = 65536;
        }
    }
    ~CPlain()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    CPlain(const CPlain&) = delete;
    CPlain& operator=(const CPlain&) = delete;

    const std::string& error() const { return m_error; }

    bool take(CPacedSender& sender, size_t frames, double rate, Take* pTake)
    {
        const double cpuBefore = gvspbench::processCPUSeconds();
        const uint64_t dropsBefore = gvspbench::udpSocketState(m_port).drops;
        std::vector<uint16_t> seen;
        sender.start(m_port, frames, rate);
        Take take;
        for (;;) {
            for (size_t i = 0; i < kBatch; ++i) {
                m_messages[i] = mmsghdr{};
                m_messages[i].msg_hdr.msg_iov = &m_vectors[i];
                m_messages[i].msg_hdr.msg_iovlen = 1;
            }
            const int count = ::recvmmsg(m_socket, m_messages, kBatch, MSG_WAITFORONE, nullptr);
            if (count <= 0) {
                if (sender.isDone())
                    break;
                continue;
            }
            for (int i = 0; i < count; ++i) {
                const auto* p = static_cast<const uint8_t*>(m_vectors[i].iov_base);
                const size_t size = m_messages[i].msg_len;
                if (size < 8)
                    continue;
                const uint16_t block = zv::GigEVision::getUInt16(p + 2);
                if (m_packetsOfBlock[block]++ == 0)
                    seen.push_back(block);
                if (size <= 8 || p[4] != 3)
                    continue;
                const uint32_t id = zv::GigEVision::getUInt32(p + 4) & 0xFFFFFF;
                const size_t offset = std::min(size_t{m_payloadPerPacket} * (id - 1), m_frame.size());
                std::memcpy(m_frame.data() + offset, p + 8, std::min(size - 8, m_frame.size() - offset));
            }
        }
        for (const uint16_t block : seen) {
            take.completeFrames += m_packetsOfBlock[block] == sender.packetsPerFrame() ? 1 : 0;
            m_packetsOfBlock[block] = 0;
        }
        double senderCPU = 0.0;
        sender.finish(&senderCPU, &take.sendSeconds);
        take.cpuSeconds = gvspbench::processCPUSeconds() - cpuBefore - senderCPU;
        take.drops = gvspbench::udpSocketState(m_port).drops - dropsBefore;
        *pTake = take;
        return true;
    }

private:
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_slots;
    uint32_t m_payloadPerPacket;
    std::vector<uint32_t> m_packetsOfBlock;
    iovec m_vectors[kBatch]{};
    mmsghdr m_messages[kBatch]{};
    int m_socket = -1;
    uint16_t m_port = 0;
    std::string m_error;
};

// The receivers and the sender of one packet size; made when its first take runs.
struct PacketSizeSetUp
{
    uint32_t packetSize = 0;
    std::unique_ptr<CPacedSender> pSender;
    std::unique_ptr<COurs> pOurs;
    std::unique_ptr<CAravis> pAravis;
    std::unique_ptr<CPlain> pPlain;
};

const gvspbench::CProducerEnvironment* g_pEnvironment = nullptr;
PacketSizeSetUp g_setUp;

std::string prepare(uint32_t packetSize)
{
    if (g_setUp.packetSize == packetSize)
        return {};
    g_setUp = PacketSizeSetUp{};
    g_setUp.packetSize = packetSize;
    g_setUp.pSender = std::make_unique<CPacedSender>(packetSize);
    g_setUp.pOurs = std::make_unique<COurs>(*g_pEnvironment, packetSize);
    g_setUp.pAravis = std::make_unique<CAravis>(packetSize);
    g_setUp.pPlain = std::make_unique<CPlain>(packetSize);
    for (const std::string* pError : {&g_setUp.pOurs->error(), &g_setUp.pAravis->error(), &g_setUp.pPlain->error()})
        if (!pError->empty())
            return *pError;
    return {};
}

void runTake(benchmark::State& state, uint32_t packetSize, int rate, const std::string& side)
{
    for (auto _ : state) {
        const std::string error = prepare(packetSize);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        Take take;
        CPacedSender& sender = *g_setUp.pSender;
        const bool isDone = side == "ours"     ? g_setUp.pOurs->take(sender, kFramesPerTake, rate, &take)
                            : side == "aravis" ? g_setUp.pAravis->take(sender, kFramesPerTake, rate, &take)
                                               : g_setUp.pPlain->take(sender, kFramesPerTake, rate, &take);
        if (!isDone) {
            state.SkipWithError(side == "ours" ? g_setUp.pOurs->error().c_str() : "the take failed");
            return;
        }
        take.framesSent = kFramesPerTake;
        take.mibOffered = static_cast<double>(kFramesPerTake * kFrameBytes) / kMiB;
        take.mibTaken =
            std::max(0.0, take.mibOffered - static_cast<double>(take.drops) *
                                                static_cast<double>(packetSize - kPacketOverheadBytes) / kMiB);
        state.SetIterationTime(take.sendSeconds);
        state.counters["complete/s"] = static_cast<double>(take.completeFrames) / take.sendSeconds;
        state.counters["complete"] = static_cast<double>(take.completeFrames);
        state.counters["CPU_ms/MiB"] = 1000.0 * take.cpuSeconds / take.mibTaken;
        state.counters["drops"] = static_cast<double>(take.drops);
        takes()[std::to_string(packetSize) + "/" + std::to_string(rate)][side].push_back(take);
    }
}

struct Sum
{
    double complete = 0.0;
    double seconds = 0.0;
    double cpu = 0.0;
    double mib = 0.0;
    double mibTaken = 0.0;

    double fps() const { return seconds > 0 ? complete / seconds : 0.0; }
    double sentMiBPerSecond() const { return seconds > 0 ? mib / seconds : 0.0; }
    double cpuPerMiB() const { return mibTaken > 0 ? 1000.0 * cpu / mibTaken : 0.0; }
};

Sum sumOf(const std::vector<Take>& list)
{
    Sum sum;
    for (const Take& take : list) {
        sum.complete += static_cast<double>(take.completeFrames);
        sum.seconds += take.sendSeconds;
        sum.cpu += take.cpuSeconds;
        sum.mib += take.mibOffered;
        sum.mibTaken += take.mibTaken;
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = zvbench::takeRoundsArgument(&argc, argv, kDefaultRounds);
    if (!zvtest::isInPrivateNetwork()) {
        std::printf("gvspMultiSender_bench: no network namespace of its own (aravis would broadcast); not run\n");
        return 0;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    if (cpus.size() >= kSenderThreads + 2) {
        cpuPlan().senders.assign(cpus.begin(), cpus.begin() + kSenderThreads);
        cpuPlan().receivers.assign(cpus.begin() + kSenderThreads, cpus.end());
        // Every thread made from here on (the producer's, aravis's) starts with the receivers' CPUs.
        pinCurrentThread(cpuPlan().receivers);
    }
    gvspbench::CProducerEnvironment environment;
    if (!environment.isReady()) {
        std::printf("gvspMultiSender_bench: no temporary directory; not run\n");
        return 0;
    }
    zvtest::CFakeCamera camera;
    zv::GigEVision::GigEVisionClient client(nullptr);
    if (!camera.isStarted() || !camera.waitUntilAnswering(client)) {
        std::printf("gvspMultiSender_bench: %s does not run; not run\n", zvtest::kFakeCamera);
        return 0;
    }
    for (const uint32_t packetSize : kPacketSizes) {
        for (const int rate : kRatesMiBPerSecond) {
            for (int round = 0; round < rounds; ++round) {
                for (size_t turn = 0; turn < kSides.size(); ++turn) {
                    const std::string& side = kSides[(turn + static_cast<size_t>(round)) % kSides.size()];
                    const std::string name = "MultiSender/" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                             "/SCPS:" + std::to_string(packetSize) + "/MiBps:" + std::to_string(rate) +
                                             "/round:" + std::to_string(round) + "/" + side;
                    benchmark::RegisterBenchmark(
                        name.c_str(),
                        [packetSize, rate, side](benchmark::State& state) { runTake(state, packetSize, rate, side); })
                        ->Iterations(1)
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
    if (GCInitLib() != GC_ERR_SUCCESS) {
        std::printf("gvspMultiSender_bench: GCInitLib fails; not run\n");
        return 1;
    }
    g_pEnvironment = &environment;
    const double loadBefore = gvspbench::loadAverage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double loadAfter = gvspbench::loadAverage();
    g_setUp = PacketSizeSetUp{};
    g_pEnvironment = nullptr;
    GCCloseLib();
    std::printf("\nComplete %ux%u Mono8 frames per second from a paced sender of %zu threads, %zu frames a take, %d "
                "rounds, sides in turn; CPU ms per MiB taken (process less sender, over the MiB offered less the "
                "socket's drops); senders on CPUs",
                kWidth, kHeight, kSenderThreads, kFramesPerTake, rounds);
    for (const int cpu : cpuPlan().senders)
        std::printf(" %d", cpu);
    std::printf(", receivers on the other %zu; load %.1f -> %.1f\n", cpuPlan().receivers.size(), loadBefore, loadAfter);
    std::printf("%-10s %9s %8s %8s %8s %8s %10s %10s %9s %9s %9s %10s\n", "SCPS/MiBps", "sent MiBps", "ours/s",
                "aravis/s", "plain/s", "ours:pl", "ours:arv", "(>=0.95,1)", "ours CPU", "arv CPU", "pl CPU",
                "ours:arv");
    for (const auto& [key, sides] : takes()) {
        const auto find = [&](const char* side) {
            const auto it = sides.find(side);
            return it == sides.end() ? Sum{} : sumOf(it->second);
        };
        const Sum ours = find("ours");
        const Sum aravis = find("aravis");
        const Sum plain = find("plain");
        const double toPlain = plain.fps() > 0 ? ours.fps() / plain.fps() : 0.0;
        const double toAravis = aravis.fps() > 0 ? ours.fps() / aravis.fps() : 0.0;
        const double cpuRatio = aravis.cpuPerMiB() > 0 ? ours.cpuPerMiB() / aravis.cpuPerMiB() : 0.0;
        const double sent = (ours.sentMiBPerSecond() + aravis.sentMiBPerSecond() + plain.sentMiBPerSecond()) / 3;
        std::printf("%-10s %9.0f %8.1f %8.1f %8.1f %8.2f %10.2f %10s %9.3f %9.3f %9.3f %6.2f %s\n", key.c_str(), sent,
                    ours.fps(), aravis.fps(), plain.fps(), toPlain, toAravis,
                    toPlain >= 0.95 && toAravis >= 1.0 ? "met" : "missed", ours.cpuPerMiB(), aravis.cpuPerMiB(),
                    plain.cpuPerMiB(), cpuRatio, cpuRatio <= 1.0 ? "met" : "missed");
    }
    return 0;
}
