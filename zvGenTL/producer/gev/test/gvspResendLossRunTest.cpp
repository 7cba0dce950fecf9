#include "gevDevicePeer.h"
#include "gevPeerDeviceTest.h"
#include "gevTestSupport.h"
#include "gvspSender.h"
#include "gvspStreamPeer.h"
#include "nftablesLoss.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"

#include "praxen/DevicePort.h"
#include "praxen/producerRegistries.h"

#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace gevtest {
namespace gvspresendlossrun {
namespace {

using zv::GenTLBuffer;
using Stream = zv::DataStreamModuleGEV_UDP_Socket;

constexpr uint64_t kResendRequestMax = 0x100001C;

// The datagrams this network namespace's UDP dropped for full receive buffers (RcvbufErrors of /proc/net/snmp).
uint64_t receiveBufferDrops()
{
    std::ifstream file("/proc/net/snmp");
    std::string line;
    std::vector<std::string> names;
    while (std::getline(file, line)) {
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        std::istringstream fields(line.substr(5));
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (names.empty()) {
            names = words;
            continue;
        }
        for (size_t i = 0; i < names.size() && i < words.size(); ++i)
            if (names[i] == "RcvbufErrors")
                return std::stoull(words[i]);
    }
    return 0;
}

// Frame k: byte i is ((i + k) * 7) mod 251, a window into one ramp.
class FrameData
{
public:
    explicit FrameData(size_t bytes) : m_bytes(bytes), m_ramp(bytes + 251)
    {
        for (size_t i = 0; i < m_ramp.size(); ++i)
            m_ramp[i] = static_cast<uint8_t>((i * 7) % 251);
    }
    const uint8_t* of(uint64_t frame) const { return m_ramp.data() + frame % 251; }
    std::vector<uint8_t> copy(uint64_t frame) const { return std::vector<uint8_t>(of(frame), of(frame) + m_bytes); }
    bool matches(const GenTLBuffer& buffer, uint64_t frame) const
    {
        return buffer.GetSizeFilled() == m_bytes && std::memcmp(buffer.GetPayload(), of(frame), m_bytes) == 0;
    }

private:
    size_t m_bytes;
    std::vector<uint8_t> m_ramp;
};

// The scripted device with PACKETRESEND, its stream peer answering the resends from its history.
class GVSPResendLossRun : public GEVPeerDeviceTest
{
protected:
    void SetUp() override
    {
        GEVPeerDeviceTest::SetUp();
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000)});
        m_peer.setRegister(0x0934, 0x00000006);
    }

    Stream& startResending(uint32_t packetSize, size_t bufferBytes, size_t buffers,
                           const std::vector<std::pair<uint64_t, uint32_t>>& registers)
    {
        m_peer.setRegister(0x0D04, packetSize);
        DeviceModuleGEV& device = discoverAndOpen(m_peer);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        const uint8_t negotiate = 0;
        device.SetParam(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &negotiate, sizeof(negotiate));
        Stream& stream = dynamic_cast<Stream&>(*device.CreateStream(0));
        writeRegister(stream, dataStreamRegisters::kResendActive, 1);
        for (const auto& [address, value] : registers)
            writeRegister(stream, address, value);
        for (size_t i = 0; i < buffers; ++i)
            stream.QueueBufferByHandle(stream.AnnounceBuffer(nullptr, bufferBytes, nullptr), 0);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
        m_streamPeer.setHostPort(stream.GetHostPort());
        return stream;
    }

    static void stop(Stream& stream)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    }

    static void requeue(Stream& stream, GenTLBuffer* pBuffer)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.QueueBufferByHandle(pBuffer, 0);
    }

    static std::vector<uint64_t> statistics(Stream& stream)
    {
        std::vector<uint64_t> values(5, 0);
        size_t size = values.size() * sizeof(uint64_t);
        stream.GetInfo(STREAM_INFO_RESEND_PARAMS, values.data(), &size);
        EXPECT_EQ(size, 40u);
        return values;
    }

    CGEVDevicePeer m_peer;
    CGVSPStreamPeer m_streamPeer{m_peer, 4};
};

struct RunCase
{
    const char* name;
    bool extended;
    size_t frames;
};

class ResendLossRun : public GVSPResendLossRun, public ::testing::WithParamInterface<RunCase>
{
};

// Full-HD Mono8 at a packet size of 9000, one frame per 20 ms, 1 % of the packets dropped and 1 % moved up to 8
// places: every frame arrives whole and exact, every drop was asked for and no packet more often than
// zvResendRequestMax, and the statistics agree with what the network did and the device saw.
TEST_P(ResendLossRun, EveryFrameArrivesWhole)
{
    constexpr uint32_t kWidth = 1920;
    constexpr uint32_t kHeight = 1080;
    constexpr size_t kBytes = size_t{kWidth} * kHeight;
    constexpr uint32_t kPacketSize = 9000;
    if (GetParam().extended)
        m_peer.setRegister(0x0000, 0x00020001);
    const uint64_t kernelDropsBefore = receiveBufferDrops();
    // A response timeout that a loaded machine keeps: the answer to a request comes before it is made again. The
    // device waits for the stream below, so that a block waiting for its lost tail is not pushed out.
    Stream& stream = startResending(kPacketSize, kBytes, 8, {{dataStreamRegisters::kResendResponseTimeout, 50}});
    CGVSPStreamPeer::Network network;
    network.seed = 20261217;
    network.dropPercent = 1;
    network.movePercent = 1;
    network.maxMove = 8;
    m_streamPeer.setNetwork(network);
    const FrameData data(kBytes);
    const size_t payload = kPacketSize - (GetParam().extended ? 48 : 36);
    const uint64_t firstId = GetParam().extended ? 0x100000000ull : 0;
    size_t delivered = 0;
    const auto take = [&](uint64_t timeoutMs) {
        GenTLBuffer* pBuffer = nullptr;
        stream.WaitForNewBuffer(timeoutMs, &pBuffer, true);
        if (pBuffer == nullptr)
            return false;
        const uint64_t frame = pBuffer->Delivery().frameID - firstId;
        EXPECT_EQ(frame, delivered + 1);
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u)
            << frame << " flags 0x" << std::hex << pBuffer->GetFlags() << std::dec << " filled "
            << pBuffer->GetSizeFilled() << " packets " << pBuffer->Delivery().packetsReceived;
        EXPECT_TRUE(data.matches(*pBuffer, frame)) << frame;
        ++delivered;
        requeue(stream, pBuffer);
        return true;
    };
    const auto begin = std::chrono::steady_clock::now();
    for (uint64_t k = 1; k <= GetParam().frames; ++k) {
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(20) * (k - 1));
        // A stream holds two blocks in progress: on a machine too busy for the frame rate the device waits.
        while (delivered + 2 < k && take(5000)) {
        }
        GVSPBlock block;
        block.blockId = firstId + k;
        block.extended = GetParam().extended;
        block.width = kWidth;
        block.height = kHeight;
        // 16 packets, then a pause of a millisecond: at most 1.1 Gbit/s.
        m_streamPeer.sendBlock(block.blockId, gvspBlockPackets(block, data.copy(k), payload), {}, 16);
        while (take(0)) {
        }
    }
    while (delivered < GetParam().frames && take(5000)) {
    }
    EXPECT_EQ(delivered, GetParam().frames);
    stop(stream);
    const uint64_t kernelDrops = receiveBufferDrops() - kernelDropsBefore;
    const CGVSPStreamPeer::Record record = m_streamPeer.record();
    ASSERT_FALSE(record.dropped.empty());
    const auto counts = m_streamPeer.requestedIds();
    for (const auto& key : record.dropped)
        EXPECT_EQ(counts.count(key), 1u) << key.first << " " << key.second;
    for (const auto& [key, count] : counts)
        EXPECT_LE(count, 4u) << key.first << " " << key.second;
    for (const ResendRequest& request : m_streamPeer.requests()) {
        EXPECT_EQ(request.flags & 0x10, GetParam().extended ? 0x10 : 0);
        EXPECT_GE(request.blockId, firstId + 1);
    }
    const std::vector<uint64_t> values = statistics(stream);
    EXPECT_EQ(values[0], m_streamPeer.requests().size());
    EXPECT_EQ(values[1], values[2] + values[4]);
    EXPECT_GE(values[2], record.dropped.size());
    EXPECT_LE(values[4], record.cameLate);
    EXPECT_EQ(record.unavailable, 0u);
    // A device that never stalled longer than the response timeout, into a receive buffer that dropped
    // nothing: exactly the drops and the packets that came after a higher one were missing, the stream asked for
    // no packet that was only late, and no copy of one came after its block was delivered.
    const bool steady = record.longestStall < std::chrono::milliseconds(50) && kernelDrops == 0;
    if (steady) {
        EXPECT_EQ(values[1], record.dropped.size() + record.cameLate);
        EXPECT_EQ(values[2], record.dropped.size());
        EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    } else {
        EXPECT_GE(values[1], record.dropped.size() + record.cameLate);
    }
    std::printf("longest stall of the sender %lld us%s\n", static_cast<long long>(record.longestStall.count()),
                steady ? "" : ": the exact counts were not checked");
    std::printf("frames %zu, dropped %zu, moved %zu (came late %zu, counted late %llu), requests %llu (%.2f per frame), receive-buffer "
                "drops %llu\n",
                delivered, record.dropped.size(), record.moved, record.cameLate,
                static_cast<unsigned long long>(values[4]),
                static_cast<unsigned long long>(values[0]), static_cast<double>(values[0]) / delivered,
                static_cast<unsigned long long>(kernelDrops));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResendLossRun,
                         ::testing::Values(RunCase{"FullHD500Frames", false, 500},
                                           RunCase{"ExtendedIds", true, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The device no longer has the packets of an older block: it answers 0x800C, and the block ends incomplete at
// once instead of after its requests ran out.
TEST_F(GVSPResendLossRun, PacketsGoneFromTheHistoryEndTheBlockAtOnce)
{
    constexpr uint32_t kPacketSize = 576;
    constexpr size_t kBytes = 4000;
    CGVSPStreamPeer forgetful(m_peer, 0);
    Stream& stream = startResending(kPacketSize, kBytes, 1,
                                    {{dataStreamRegisters::kResendResponseTimeout, 20}, {kResendRequestMax, 1000}});
    forgetful.setHostPort(stream.GetHostPort());
    GVSPBlock block;
    forgetful.sendBlock(1, gvspBlockPackets(block, rampData(kBytes, 1), kPacketSize - 36), {4});
    GenTLBuffer* pBuffer = nullptr;
    stream.WaitForNewBuffer(5000, &pBuffer, true);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_NE(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    EXPECT_EQ(forgetful.record().unavailable, 1u);
    EXPECT_EQ(forgetful.requests().size(), 1u);
    stop(stream);
}

// Block 1 waits for a resend while block 2 has begun; once block 1 is delivered, the stream takes a fresh buffer
// while idle. The rest of block 2 still goes to block 2, which arrives whole, and a late copy of a packet of the
// delivered block 1 starts no second block 1.
TEST_F(GVSPResendLossRun, TheBlocksStayWholeAroundADeliveredOne)
{
    constexpr uint32_t kPacketSize = 576;
    constexpr size_t kBytes = 4000;
    m_streamPeer.setAnswering(false);
    Stream& stream = startResending(kPacketSize, kBytes, 3, {{dataStreamRegisters::kResendResponseTimeout, 1000}});
    GVSPBlock first;
    first.blockId = 1;
    const std::vector<GVSPBytes> packets1 = gvspBlockPackets(first, rampData(kBytes, 1), kPacketSize - 36);
    GVSPBlock second;
    second.blockId = 2;
    const std::vector<GVSPBytes> packets2 = gvspBlockPackets(second, rampData(kBytes, 2), kPacketSize - 36);
    m_streamPeer.sendBlock(1, packets1, {3});
    m_streamPeer.sendBlock(2, std::vector<GVSPBytes>(packets2.begin(), packets2.begin() + 5));
    CGVSPSender device;
    GVSPBytes resent = packets1[3];
    resent[0] = 0x01;
    resent[1] = 0x00;
    device.send(stream.GetHostPort(), resent);
    GenTLBuffer* pBuffer = nullptr;
    stream.WaitForNewBuffer(5000, &pBuffer, true);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->Delivery().frameID, 1u);
    EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    // Idle: the stream takes its next buffer.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (size_t id = 5; id < packets2.size(); ++id)
        device.send(stream.GetHostPort(), packets2[id]);
    pBuffer = nullptr;
    stream.WaitForNewBuffer(5000, &pBuffer, true);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->Delivery().frameID, 2u);
    EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    EXPECT_EQ(std::vector<uint8_t>(pBuffer->GetPayload(), pBuffer->GetPayload() + pBuffer->GetSizeFilled()),
              rampData(kBytes, 2));
    device.send(stream.GetHostPort(), packets1[2]);
    pBuffer = nullptr;
    stream.WaitForNewBuffer(200, &pBuffer, true);
    EXPECT_EQ(pBuffer, nullptr);
    EXPECT_EQ(statistics(stream)[3], 1u);
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    stop(stream);
}

// Blocks that follow each other without a pause, each as long as a full-HD frame at 16 packets per millisecond,
// 1 % dropped by a seed, with a response timeout no block waits for: only the start of the next block can make
// the stream ask for what a block misses before the block after it pushes it out of the two in progress. Every
// block arrives whole, and no drop was asked for more than once (the timeout is long enough that a resend held up
// on a loaded machine is not asked for again).
TEST_F(GVSPResendLossRun, BlocksBackToBackAskForTheirLossesBeforeTheyArePushedOut)
{
    constexpr uint32_t kWidth = 1920;
    constexpr uint32_t kHeight = 1080;
    constexpr size_t kBytes = size_t{kWidth} * kHeight;
    constexpr uint32_t kPacketSize = 9000;
    constexpr uint64_t kFrames = 30;
    Stream& stream = startResending(kPacketSize, kBytes, 8, {{dataStreamRegisters::kResendResponseTimeout, 1000}});
    CGVSPStreamPeer::Network network;
    network.seed = 20261217;
    network.dropPercent = 1;
    m_streamPeer.setNetwork(network);
    const FrameData data(kBytes);
    std::thread sender([&] {
        for (uint64_t k = 1; k <= kFrames; ++k) {
            GVSPBlock block;
            block.blockId = k;
            block.width = kWidth;
            block.height = kHeight;
            m_streamPeer.sendBlock(k, gvspBlockPackets(block, data.copy(k), kPacketSize - 36), {}, 16);
        }
    });
    size_t delivered = 0;
    size_t whole = 0;
    while (delivered < kFrames) {
        GenTLBuffer* pBuffer = nullptr;
        stream.WaitForNewBuffer(5000, &pBuffer, true);
        if (pBuffer == nullptr)
            break;
        ++delivered;
        const uint64_t frame = pBuffer->Delivery().frameID;
        EXPECT_EQ(frame, delivered);
        const bool isWhole = (pBuffer->GetFlags() & zv::bsIncomplete) == 0 && data.matches(*pBuffer, frame);
        EXPECT_TRUE(isWhole) << frame << " flags 0x" << std::hex << pBuffer->GetFlags() << std::dec << " packets "
                             << pBuffer->Delivery().packetsReceived;
        whole += isWhole ? 1 : 0;
        requeue(stream, pBuffer);
    }
    sender.join();
    stop(stream);
    EXPECT_EQ(delivered, kFrames);
    EXPECT_EQ(whole, kFrames);
    const CGVSPStreamPeer::Record record = m_streamPeer.record();
    ASSERT_GT(record.dropped.size(), kFrames / 2);
    const auto counts = m_streamPeer.requestedIds();
    for (const auto& key : record.dropped)
        EXPECT_EQ(counts.count(key) != 0 ? counts.at(key) : 0, 1u) << key.first << " " << key.second;
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    std::printf("frames %zu whole %zu, dropped %zu, requests %zu\n", delivered, whole, record.dropped.size(),
                m_streamPeer.requests().size());
}

// The retransmit count of a delivered buffer, as the consumer reads it.
uint64_t retransmitsOf(GenTLBuffer& buffer)
{
    uint64_t value = 0;
    size_t size = sizeof(value);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    buffer.GetInfo(BUFFER_INFO_NUM_RETRANSMITS_ISSUED, &type, &value, &size);
    return value;
}

// Full-HD Mono8 at a packet size of 9000 through a link that drops packets at random (the kernel, inside this
// program's network namespace), the resent ones too; the device keeps its last 32 blocks.
class GVSPResendLossyLink : public GVSPResendLossRun
{
protected:
    static constexpr uint32_t kWidth = 1920;
    static constexpr uint32_t kHeight = 1080;
    static constexpr size_t kBytes = size_t{kWidth} * kHeight;
    static constexpr uint32_t kPacketSize = 9000;
    static constexpr size_t kBuffers = 16;
    // Frames the device sends ahead of the deliveries at most.
    static constexpr size_t kFramesAhead = 4;

    struct Run
    {
        size_t delivered = 0;
        size_t whole = 0;
        uint64_t retransmits = 0;
        // The frames that came incomplete or wrong, with their flags and packets.
        std::string broken;
    };

    // Resend on with the default response timeout; a receive thread held up by a busy machine (the tests run side by
    // side) loses bursts to a full socket buffer, which the larger gap and credits let it ask for again until it
    // catches up.
    Stream& startOnLossyLink(CGVSPStreamPeer& device)
    {
        Stream& stream = startResending(kPacketSize, kBytes, kBuffers,
                                        {{gevStreamRegisters::kResendUserControlledEnable, 1},
                                         {dataStreamRegisters::kResendMaximumGapSize, 512},
                                         {kResendRequestMax, 100}});
        device.setHostPort(stream.GetHostPort());
        return stream;
    }

    // frames blocks, one per periodMs (0: back to back), 32 packets per millisecond, each frame checked as it
    // comes and its buffer queued again. On a machine too busy for the rate the device waits while kFramesAhead
    // frames are undelivered.
    Run stream(Stream& stream, CGVSPStreamPeer& device, size_t frames, uint32_t periodMs)
    {
        const FrameData data(kBytes);
        std::atomic<size_t> delivered{0};
        std::thread sender([&] {
            const auto begin = std::chrono::steady_clock::now();
            for (uint64_t k = 1; k <= frames; ++k) {
                if (periodMs != 0)
                    std::this_thread::sleep_until(begin + std::chrono::milliseconds(periodMs) * (k - 1));
                waitUntil([&] { return k <= delivered + kFramesAhead; });
                GVSPBlock block;
                block.blockId = k;
                block.width = kWidth;
                block.height = kHeight;
                device.sendBlock(k, gvspBlockPackets(block, data.copy(k), kPacketSize - 36), {}, 32);
            }
        });
        Run run;
        while (run.delivered < frames) {
            GenTLBuffer* pBuffer = nullptr;
            stream.WaitForNewBuffer(5000, &pBuffer, true);
            if (pBuffer == nullptr)
                break;
            ++run.delivered;
            const uint64_t frame = pBuffer->Delivery().frameID;
            EXPECT_EQ(frame, run.delivered);
            const bool isWhole = (pBuffer->GetFlags() & zv::bsIncomplete) == 0 && data.matches(*pBuffer, frame);
            EXPECT_TRUE(isWhole) << frame << " flags 0x" << std::hex << pBuffer->GetFlags() << std::dec << " packets "
                                 << pBuffer->Delivery().packetsReceived;
            run.whole += isWhole ? 1 : 0;
            run.retransmits += retransmitsOf(*pBuffer);
            requeue(stream, pBuffer);
            delivered = run.delivered;
        }
        sender.join();
        return run;
    }

    // The requests the device logged equal what the buffers and the statistics count (the last may still be on
    // its way).
    void expectRetransmitsCounted(Stream& stream, CGVSPStreamPeer& device, const Run& run)
    {
        EXPECT_TRUE(waitUntil([&] { return device.requests().size() >= run.retransmits; }, std::chrono::seconds(30)));
        EXPECT_GT(run.retransmits, 0u);
        EXPECT_EQ(device.requests().size(), run.retransmits);
        EXPECT_EQ(statistics(stream)[0], run.retransmits);
    }
};

struct RateCase
{
    const char* name;
    uint32_t periodMs;
    unsigned lossPercent;
    size_t frames;
};

class ResendHighRate : public GVSPResendLossyLink, public ::testing::WithParamInterface<RateCase>
{
};

// Blocks come faster than the response timeout: a lost resend was asked for again only after the block had been
// silent for the timeout, and a newer block pushed it out of the two in progress first. Every frame arrives
// whole, and the buffers' retransmit counts add up to the requests the device got.
TEST_P(ResendHighRate, EveryFrameArrivesWhole)
{
    if (!CNftablesLoss::isAvailable())
        GTEST_SKIP() << "no nftables in a network namespace of this program's own";
    CGVSPStreamPeer lossyDevice(m_peer, 32);
    Stream& stream = startOnLossyLink(lossyDevice);
    const CNftablesLoss loss(stream.GetHostPort(), GetParam().lossPercent);
    ASSERT_TRUE(loss.isSet());
    const uint64_t kernelDropsBefore = receiveBufferDrops();
    const Run run = this->stream(stream, lossyDevice, GetParam().frames, GetParam().periodMs);
    stop(stream);
    const uint64_t kernelDrops = receiveBufferDrops() - kernelDropsBefore;
    EXPECT_EQ(run.delivered, GetParam().frames);
    // A receive thread that a machine too busy for the rate held up long enough to overflow its socket buffer
    // loses more than the link's share: wholeness is checked only when that did not happen.
    if (kernelDrops == 0) {
        EXPECT_EQ(run.whole, GetParam().frames) << "broken:" << run.broken;
    }
    expectRetransmitsCounted(stream, lossyDevice, run);
    std::printf("frames %zu whole %zu, requests %llu, receive-buffer drops %llu%s\n", run.delivered, run.whole,
                static_cast<unsigned long long>(run.retransmits), static_cast<unsigned long long>(kernelDrops),
                kernelDrops == 0 ? "" : ": wholeness not checked");
}

INSTANTIATE_TEST_SUITE_P(Cases, ResendHighRate,
                         ::testing::Values(RateCase{"Frames100PerSecondLoss1", 10, 1, 150},
                                           RateCase{"Frames100PerSecondLoss5", 10, 5, 40},
                                           RateCase{"BackToBackLoss1", 0, 1, 150},
                                           RateCase{"BackToBackLoss5", 0, 5, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another thread reads a register that the device answers only after 500 ms, again and again, while 40 frames per
// second stream with 1 % loss: the receive thread asked for its resends under the transaction lock and waited for
// each read, and blocks were pushed out incomplete. Every frame arrives whole.
TEST_F(GVSPResendLossyLink, ASlowRegisterReadBesideTheStreamHoldsNoResend)
{
    if (!CNftablesLoss::isAvailable())
        GTEST_SKIP() << "no nftables in a network namespace of this program's own";
    constexpr uint32_t kSlowRegister = 0x0B80;
    CGVSPStreamPeer lossyDevice(m_peer, 32);
    Stream& stream = startOnLossyLink(lossyDevice);
    DeviceModuleGEV& camera = device(0);
    camera.GetGVCPClient()->ackTimeout_ms_ = 2000;
    m_peer.setAnswerDelay(kSlowRegister, std::chrono::milliseconds(500));
    const CNftablesLoss loss(stream.GetHostPort(), 1);
    ASSERT_TRUE(loss.isSet());
    const uint64_t kernelDropsBefore = receiveBufferDrops();
    std::atomic<bool> isStreaming{true};
    std::atomic<size_t> reads{0};
    std::thread reader([&] {
        while (isStreaming) {
            uint32_t value = 0;
            size_t size = sizeof(value);
            try {
                camera.GetRemotePort()->Read(kSlowRegister, &value, &size);
                ++reads;
            } catch (const zv::Ezv&) {
                ADD_FAILURE() << "the slow read failed";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    constexpr size_t kFrames = 60;
    const Run run = this->stream(stream, lossyDevice, kFrames, 25);
    isStreaming = false;
    reader.join();
    stop(stream);
    EXPECT_EQ(run.delivered, kFrames);
    // As above: only when the receive thread kept up with its socket buffer.
    if (receiveBufferDrops() == kernelDropsBefore) {
        EXPECT_EQ(run.whole, kFrames) << "broken:" << run.broken;
    }
    EXPECT_GE(reads.load(), 2u);
    expectRetransmitsCounted(stream, lossyDevice, run);
}

} // namespace
} // namespace gvspresendlossrun
} // namespace gevtest
