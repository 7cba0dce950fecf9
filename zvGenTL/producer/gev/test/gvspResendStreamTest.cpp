#include "gevDevicePeer.h"
#include "gevPeerDeviceTest.h"
#include "gevTestSupport.h"
#include "gvspSender.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"

#include "praxen/producerRegistries.h"

#include "gentlcommon/GenTLExtensions.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

namespace gevtest {
namespace gvspresendtest {

using zv::GenTLBuffer;
using Stream = zv::DataStreamModuleGEV_UDP_Socket;

constexpr uint16_t kPacketResendCmd = 0x0040;
constexpr uint32_t kPacketSize = 576;
constexpr size_t kBlockBytes = 4000;
constexpr uint64_t kWaitMs = 10000;
constexpr uint64_t kResendRequestMax = 0x100001C;

// One PACKETRESEND the peer received.
struct ResendRequest
{
    uint64_t blockId;
    uint32_t first;
    uint32_t last;
    uint8_t flags;
    bool operator==(const ResendRequest&) const = default;
};

// The scripted peer with PACKETRESEND: its stream packets go out through a sender that keeps them, and a
// requested packet is sent again with status 0x0100 while answering is on; a packet that was never sent gets a
// status 0x800C header. The stream's GVCP capability has PACKETRESEND.
class GVSPResendTest : public GEVPeerDeviceTest
{
protected:
    void SetUp() override
    {
        GEVPeerDeviceTest::SetUp();
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000)});
        m_peer.setRegister(0x0D04, kPacketSize);
        m_peer.setRegister(0x0934, 0x00000006);
    }

    void TearDown() override
    {
        m_answering = false;
        m_running = false;
        if (m_resender.joinable())
            m_resender.join();
        GEVPeerDeviceTest::TearDown();
    }

    Stream& createStream()
    {
        DeviceModuleGEV& device = discoverAndOpen(m_peer);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        const uint8_t negotiate = 0;
        device.SetParam(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &negotiate, sizeof(negotiate));
        return dynamic_cast<Stream&>(*device.CreateStream(0));
    }

    // As the GenTL port functions write: the write, then the completion work.
    static void writeRegister(Stream& stream, uint64_t address, uint32_t value)
    {
        size_t size = sizeof(value);
        stream.Write(address, &value, &size);
        stream.OnWriteCompleted();
    }

    static uint32_t readRegister(Stream& stream, uint64_t address)
    {
        uint32_t value = 0;
        size_t size = sizeof(value);
        stream.Read(address, &value, &size);
        return value;
    }

    // Resend on with the registers written, count buffers queued, started, the peer answering requests.
    Stream& startResending(size_t count, const std::vector<std::pair<uint64_t, uint32_t>>& registers = {})
    {
        Stream& stream = createStream();
        writeRegister(stream, dataStreamRegisters::kResendActive, 1);
        for (const auto& [address, value] : registers)
            writeRegister(stream, address, value);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        for (size_t i = 0; i < count; ++i)
            stream.QueueBufferByHandle(stream.AnnounceBuffer(nullptr, kBlockBytes, nullptr), 0);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
        m_hostPort = stream.GetHostPort();
        m_running = true;
        m_resender = std::thread([this] { answerRequests(); });
        return stream;
    }

    static void stop(Stream& stream)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    }

    static GenTLBuffer* next(Stream& stream, uint64_t timeoutMs = kWaitMs)
    {
        GenTLBuffer* pBuffer = nullptr;
        stream.WaitForNewBuffer(timeoutMs, &pBuffer, true);
        return pBuffer;
    }

    static std::vector<uint8_t> payloadOf(const GenTLBuffer& buffer)
    {
        return std::vector<uint8_t>(buffer.GetPayload(), buffer.GetPayload() + buffer.GetSizeFilled());
    }

    // Sends a packet and keeps it for resends under (block, packet ID).
    void send(uint64_t blockId, uint32_t packetId, const GVSPBytes& packet)
    {
        {
            std::scoped_lock lock(m_historyLock);
            m_history[{blockId, packetId}] = packet;
        }
        m_sender.send(m_hostPort, packet);
    }

    // The packets in one sendmmsg call from another socket of 127.0.0.1.
    void sendBurst(const std::vector<GVSPBytes>& packets)
    {
        const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(descriptor, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(m_hostPort);
        target.sin_addr.s_addr = htonl(0x7F000001);
        sockaddr_in local = target;
        local.sin_port = 0;
        ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
        std::vector<iovec> vectors(packets.size());
        std::vector<mmsghdr> messages(packets.size());
        for (size_t i = 0; i < packets.size(); ++i) {
            vectors[i].iov_base = const_cast<uint8_t*>(packets[i].data());
            vectors[i].iov_len = packets[i].size();
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = &target;
            messages[i].msg_hdr.msg_namelen = sizeof(target);
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        size_t sent = 0;
        while (sent < messages.size()) {
            const int count =
                ::sendmmsg(descriptor, messages.data() + sent, static_cast<unsigned>(messages.size() - sent), 0);
            ASSERT_GT(count, 0);
            sent += static_cast<size_t>(count);
        }
        ::close(descriptor);
    }

    // Keeps the packet as sent without sending it: the network dropped it.
    void drop(uint64_t blockId, uint32_t packetId, const GVSPBytes& packet)
    {
        std::scoped_lock lock(m_historyLock);
        m_history[{blockId, packetId}] = packet;
    }

    static ResendRequest parse(const LoggedCommand& command)
    {
        const uint8_t* p = command.data.data();
        ResendRequest request{};
        request.flags = command.flags;
        if ((command.flags & 0x10) != 0 && command.data.size() >= 20) {
            request.first = zv::GigEVision::getUInt32(p + 4);
            request.last = zv::GigEVision::getUInt32(p + 8);
            request.blockId = (uint64_t{zv::GigEVision::getUInt32(p + 12)} << 32) | zv::GigEVision::getUInt32(p + 16);
        } else if (command.data.size() >= 12) {
            request.blockId = zv::GigEVision::getUInt16(p + 2);
            request.first = zv::GigEVision::getUInt32(p + 4) & 0xFFFFFF;
            request.last = zv::GigEVision::getUInt32(p + 8) & 0xFFFFFF;
        }
        return request;
    }

    std::vector<ResendRequest> requests() const
    {
        std::vector<ResendRequest> found;
        for (const LoggedCommand& command : m_peer.commands())
            if (command.command == kPacketResendCmd)
                found.push_back(parse(command));
        return found;
    }

    // How often each (block, ID) was requested.
    std::map<std::pair<uint64_t, uint32_t>, size_t> requestedIds() const
    {
        std::map<std::pair<uint64_t, uint32_t>, size_t> counts;
        for (const ResendRequest& request : requests())
            for (uint64_t id = request.first; id <= request.last; ++id)
                ++counts[{request.blockId, static_cast<uint32_t>(id)}];
        return counts;
    }

    // Answers every new request from the history while answering is on.
    void answerRequests()
    {
        size_t answered = 0;
        while (m_running) {
            const std::vector<ResendRequest> all = requests();
            for (; answered < all.size(); ++answered) {
                if (!m_answering)
                    continue;
                const ResendRequest& request = all[answered];
                for (uint64_t id = request.first; id <= request.last; ++id) {
                    GVSPBytes packet;
                    {
                        std::scoped_lock lock(m_historyLock);
                        for (const auto& [key, bytes] : m_history)
                            if ((key.first & 0xFFFF) == (request.blockId & 0xFFFF) && key.second == id)
                                packet = bytes;
                    }
                    if (packet.empty())
                        continue;
                    packet[0] = 0x01;
                    packet[1] = 0x00;
                    m_sender.send(m_hostPort, packet);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    size_t deviceLogged(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : systemLog())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    CGEVDevicePeer m_peer;
    CGVSPSender m_sender;
    uint16_t m_hostPort = 0;
    std::mutex m_historyLock;
    std::map<std::pair<uint64_t, uint32_t>, GVSPBytes> m_history;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_answering{true};
    std::thread m_resender;
};

struct LossCase
{
    const char* name;
    bool extended;
    bool batching;
};

class ResendRecovers : public GVSPResendTest, public ::testing::WithParamInterface<LossCase>
{
};

// Five blocks with a lost leader and the packets before the first one that came, a lost payload packet, a lost
// trailer, a run of two lost packets, a late packet and a duplicate: every block arrives exact, every drop was
// requested, and the statistics count what happened.
TEST_P(ResendRecovers, EveryKindOfLoss)
{
    if (GetParam().extended)
        m_peer.setRegister(0x0000, 0x00020001);
    // A response timeout that a loaded machine keeps: a packet is requested again only when its resend was lost.
    Stream& stream = startResending(5, {{dataStreamRegisters::kResendBatchingActive, GetParam().batching ? 1 : 0},
                                        {dataStreamRegisters::kResendResponseTimeout, 50}});
    const size_t payload = kPacketSize - (GetParam().extended ? 48 : 36);
    // Block k: the IDs the network drops.
    const std::vector<std::set<uint32_t>> drops{{0, 1, 2, 3, 4}, {3}, {9}, {5, 6}, {}};
    uint64_t dropped = 0;
    for (uint64_t k = 0; k < drops.size(); ++k) {
        GVSPBlock block;
        block.blockId = GetParam().extended ? 0x100000000ull + k + 1 : k + 1;
        block.extended = GetParam().extended;
        block.width = 100;
        block.height = 40;
        const std::vector<GVSPBytes> packets = gvspBlockPackets(block, rampData(kBlockBytes, k), payload);
        ASSERT_EQ(packets.size(), 10u);
        if (k == 4) {
            // The late packet must not be requested first; the stream reads the setting while idle.
            writeRegister(stream, dataStreamRegisters::kResendResponseTimeout, 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (uint32_t id = 0; id < packets.size(); ++id) {
            // Block 5: packet 2 comes after 3, and 4 twice.
            if (k == 4 && id == 2)
                continue;
            if (drops[k].count(id) != 0) {
                drop(block.blockId, id, packets[id]);
                ++dropped;
                continue;
            }
            send(block.blockId, id, packets[id]);
            if (k == 4 && id == 3)
                send(block.blockId, 2, packets[2]);
            if (k == 4 && id == 4)
                send(block.blockId, 4, packets[4]);
        }
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr) << k;
        EXPECT_EQ(pBuffer->Delivery().frameID, block.blockId);
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u) << k;
        EXPECT_EQ(payloadOf(*pBuffer), rampData(kBlockBytes, k)) << k;
    }
    stop(stream);
    const auto counts = requestedIds();
    size_t requestedDrops = 0;
    for (uint64_t k = 0; k < drops.size(); ++k)
        for (uint32_t id : drops[k])
            requestedDrops += counts.count({GetParam().extended ? 0x100000000ull + k + 1 : k + 1, id});
    EXPECT_EQ(requestedDrops, dropped);
    for (const auto& [key, count] : counts)
        EXPECT_LE(count, 4u);
    for (const ResendRequest& request : requests())
        EXPECT_EQ(request.flags & 0x10, GetParam().extended ? 0x10 : 0);

    uint64_t statistics[5] = {};
    size_t size = sizeof(statistics);
    stream.GetInfo(STREAM_INFO_RESEND_PARAMS, statistics, &size);
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(statistics[0], requests().size());
    EXPECT_EQ(statistics[1], dropped + 1);
    EXPECT_EQ(statistics[2], dropped);
    EXPECT_EQ(statistics[3], 1u);
    EXPECT_EQ(statistics[4], 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResendRecovers,
                         ::testing::Values(LossCase{"Standard", false, false}, LossCase{"Batched", false, true},
                                           LossCase{"ExtendedIds", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A resend that comes after its block was delivered (a request served twice) takes no buffer and starts nothing.
TEST_F(GVSPResendTest, AResendAfterItsBlockWasDeliveredStartsNothing)
{
    Stream& stream = startResending(2);
    std::vector<GVSPBytes> first;
    for (uint64_t id : {1ull, 2ull}) {
        GVSPBlock block;
        block.blockId = id;
        const std::vector<GVSPBytes> packets = gvspBlockPackets(block, rampData(kBlockBytes, id), kPacketSize - 36);
        if (id == 1)
            first = packets;
        for (uint32_t packet = 0; packet < packets.size(); ++packet)
            send(id, packet, packets[packet]);
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr) << id;
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u) << id;
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.QueueBufferByHandle(pBuffer, 0);
        if (id == 1) {
            GVSPBytes late = first[3];
            late[0] = 0x01;
            late[1] = 0x00;
            m_sender.send(m_hostPort, late);
        }
    }
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    // No buffer carries a block, and none is delivered later; while the socket is idle the stream may have taken
    // one of the two as the next block's already.
    EXPECT_EQ(stream.GetNumStarted(), 0u);
    EXPECT_GE(stream.GetNumQueuedBuffers(), 1u);
    EXPECT_EQ(next(stream, 50), nullptr);
    stop(stream);
}

// A seeded lossy network: 2 % of the packets dropped, 2 % moved up to 8 places later, 1 % sent twice. Every block
// arrives exact, every drop was requested and none more than zvResendRequestMax times, and the statistics agree
// with the peer's log.
TEST_F(GVSPResendTest, SeededLossReorderAndDuplicatesLoseNothing)
{
    constexpr size_t kBytes = 20000;
    constexpr size_t kBlocks = 60;
    Stream& stream = startResending(0, {{dataStreamRegisters::kResendResponseTimeout, 50}});
    std::vector<std::vector<uint8_t>> memory(2, std::vector<uint8_t>(kBytes, 0));
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        for (std::vector<uint8_t>& bytes : memory)
            stream.QueueBufferByHandle(stream.AnnounceBuffer(bytes.data(), bytes.size(), nullptr), 0);
    }
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<size_t> places(1, 8);
    std::set<std::pair<uint64_t, uint32_t>> dropped;
    size_t sentTwice = 0;
    size_t moved = 0;
    for (uint64_t k = 0; k < kBlocks; ++k) {
        GVSPBlock block;
        block.blockId = k + 1;
        block.width = 100;
        block.height = 200;
        const std::vector<uint8_t> data = rampData(kBytes, k);
        const std::vector<GVSPBytes> packets = gvspBlockPackets(block, data, kPacketSize - 36);
        std::vector<uint32_t> order(packets.size());
        for (uint32_t id = 0; id < order.size(); ++id)
            order[id] = id;
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            if (percent(random) < 2) {
                const size_t to = std::min(order.size() - 1, i + places(random));
                std::rotate(order.begin() + static_cast<std::ptrdiff_t>(i),
                            order.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            order.begin() + static_cast<std::ptrdiff_t>(to) + 1);
                ++moved;
            }
        }
        // The block leaves in one burst: no pause of the test's thread can look like a stalled block.
        std::vector<GVSPBytes> burst;
        for (uint32_t id : order) {
            const int roll = percent(random);
            drop(block.blockId, id, packets[id]);
            if (roll < 2) {
                dropped.insert({block.blockId, id});
                continue;
            }
            burst.push_back(packets[id]);
            // Not the last one sent: its copy would come after the block was delivered.
            if (roll == 2 && id != order.back()) {
                burst.push_back(packets[id]);
                ++sentTwice;
            }
        }
        sendBurst(burst);
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr) << k;
        EXPECT_EQ(pBuffer->Delivery().frameID, block.blockId);
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u) << k;
        EXPECT_EQ(payloadOf(*pBuffer), data) << k;
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.QueueBufferByHandle(pBuffer, 0);
    }
    stop(stream);
    ASSERT_FALSE(dropped.empty());
    const auto counts = requestedIds();
    for (const auto& key : dropped)
        EXPECT_EQ(counts.count(key), 1u) << key.first << " " << key.second;
    for (const auto& [key, count] : counts)
        EXPECT_LE(count, 4u);
    uint64_t statistics[5] = {};
    size_t size = sizeof(statistics);
    stream.GetInfo(STREAM_INFO_RESEND_PARAMS, statistics, &size);
    EXPECT_EQ(statistics[0], requests().size());
    EXPECT_EQ(statistics[2], dropped.size());
    EXPECT_GE(statistics[3], sentTwice);
    EXPECT_LE(statistics[4], moved);
    EXPECT_EQ(statistics[1], statistics[2] + statistics[4]);
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
}

// A jump beyond the maximum gap gives the block up: incomplete once the response timeout passed, nothing requested.
TEST_F(GVSPResendTest, AJumpBeyondTheGapTagsTheBlockLost)
{
    Stream& stream = startResending(
        1, {{gevStreamRegisters::kResendUserControlledEnable, 1}, {dataStreamRegisters::kResendMaximumGapSize, 3}});
    GVSPBlock block;
    const std::vector<GVSPBytes> packets = gvspBlockPackets(block, rampData(kBlockBytes, 0), kPacketSize - 36);
    send(1, 0, packets[0]);
    send(1, 8, packets[8]);
    send(1, 9, packets[9]);
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_NE(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    EXPECT_EQ(deviceLogged("ReceiveDataWithResend: A continuous gap of size 7 has been detected in the data stream, "
                           "while a max. gap of 3 was allowed. Tagging block 0x1 as lost."),
              1u);
    EXPECT_TRUE(requests().empty());
    stop(stream);
}

// PACKET_UNAVAILABLE for the second of two blocks in progress ends both at once: long before the response timeout
// of 1 s would let their missing trailers be requested.
TEST_F(GVSPResendTest, PacketUnavailableEndsTheBlocksUpToTheNamedOne)
{
    m_answering = false;
    Stream& stream = startResending(2, {{dataStreamRegisters::kResendResponseTimeout, 1000}});
    for (uint64_t id : {1ull, 2ull}) {
        GVSPBlock block;
        block.blockId = id;
        const std::vector<GVSPBytes> packets = gvspBlockPackets(block, rampData(kBlockBytes, id), kPacketSize - 36);
        send(id, 0, packets[0]);
        send(id, 1, packets[1]);
    }
    GVSPBlock second;
    second.blockId = 2;
    GVSPBytes unavailable = gvspHeader(second, 3, 5);
    unavailable[0] = 0x80;
    unavailable[1] = 0x0C;
    m_sender.send(m_hostPort, unavailable);
    for (uint64_t id : {1ull, 2ull}) {
        GenTLBuffer* pBuffer = next(stream, 900);
        ASSERT_NE(pBuffer, nullptr) << id;
        EXPECT_EQ(pBuffer->Delivery().frameID, id);
        EXPECT_NE(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    }
    stop(stream);
}

// A packet that never comes is requested zvResendRequestMax times; the next attempt gives its block up.
TEST_F(GVSPResendTest, APacketRequestedTooOftenLosesItsBlock)
{
    m_answering = false;
    Stream& stream = startResending(1);
    GVSPBlock block;
    const std::vector<GVSPBytes> packets = gvspBlockPackets(block, rampData(kBlockBytes, 0), kPacketSize - 36);
    for (uint32_t id = 0; id < packets.size(); ++id)
        if (id != 4)
            send(1, id, packets[id]);
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_NE(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    uint64_t statistics[5] = {};
    size_t size = sizeof(statistics);
    stream.GetInfo(STREAM_INFO_RESEND_PARAMS, statistics, &size);
    EXPECT_EQ(statistics[0], 4u);
    // The last request left shortly before the block was given up: on a busy machine the peer logs it later.
    waitUntil([&] { return requests().size() >= statistics[0]; }, std::chrono::seconds(2));
    const auto counts = requestedIds();
    EXPECT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts.count({1, 4}) != 0 ? counts.at({1, 4}) : 0u, 4u);
    stop(stream);
}

struct FeatureCase
{
    const char* name;
    uint32_t gvcpCapability;
    bool implemented;
};

class ResendFeatures : public GVSPResendTest, public ::testing::WithParamInterface<FeatureCase>
{
};

TEST_P(ResendFeatures, ExistOnlyWithPacketResend)
{
    m_peer.setRegister(0x0934, GetParam().gvcpCapability);
    Stream& stream = createStream();
    const uint32_t implemented = readRegister(stream, dataStreamRegisters::kImplementedFlagsB);
    EXPECT_EQ((implemented & 0x6FE) == 0x6FE, GetParam().implemented);
    EXPECT_EQ(implemented & 0x100, 0u);
    if (!GetParam().implemented)
        return;
    const std::vector<std::pair<uint64_t, uint32_t>> defaults{{dataStreamRegisters::kResendActive, 0},
                                                              {dataStreamRegisters::kResendBatchingActive, 0},
                                                              {dataStreamRegisters::kResendMaximumGapSize, 20},
                                                              {dataStreamRegisters::kResendThreshold, 16},
                                                              {kResendRequestMax, 4},
                                                              {dataStreamRegisters::kResendResponseTimeout, 10},
                                                              {dataStreamRegisters::kResendsPerTimeout, 5}};
    for (const auto& [address, value] : defaults)
        EXPECT_EQ(readRegister(stream, address), value) << std::hex << address;
    // The user's gap stays while the user controls it; giving control back restores the default at once.
    writeRegister(stream, gevStreamRegisters::kResendUserControlledEnable, 1);
    writeRegister(stream, dataStreamRegisters::kResendMaximumGapSize, 300);
    EXPECT_EQ(readRegister(stream, dataStreamRegisters::kResendMaximumGapSize), 300u);
    writeRegister(stream, gevStreamRegisters::kResendUserControlledEnable, 0);
    EXPECT_EQ(readRegister(stream, dataStreamRegisters::kResendMaximumGapSize), 20u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResendFeatures,
                         ::testing::Values(FeatureCase{"WithPacketResend", 0x6, true},
                                           FeatureCase{"WithoutPacketResend", 0x2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GVSPResendTest, ResendInfosGiveTheirSizes)
{
    Stream& stream = createStream();
    EXPECT_EQ(stream.GetInfoDataType(STREAM_INFO_RESEND_PARAMS), INFO_DATATYPE_BUFFER);
    uint8_t small[16];
    std::fill(std::begin(small), std::end(small), 0xAB);
    size_t size = sizeof(small);
    stream.GetInfo(STREAM_INFO_RESEND_PARAMS, small, &size);
    EXPECT_EQ(size, 40u);
    for (uint8_t byte : small)
        EXPECT_EQ(byte, 0xAB);
    size = 0;
    stream.GetInfo(STREAM_INFO_RESEND_PARAMS, nullptr, &size);
    EXPECT_EQ(size, 40u);

    uint8_t supported = 0;
    size = 4;
    stream.GetInfo(STREAM_INFO_SUPPORTS_RESEND_PARAMS, &supported, &size);
    EXPECT_EQ(supported, 1u);
    EXPECT_EQ(size, 1u);
    size = 0;
    try {
        stream.GetInfo(STREAM_INFO_SUPPORTS_RESEND_PARAMS, &supported, &size);
        ADD_FAILURE() << "no exception";
    } catch (const zv::ETLBufferTooSmall& e) {
        EXPECT_EQ(e.getErrorString(), "Buffer too small. Got 0 while 1 where needed");
    }
}

} // namespace gvspresendtest
} // namespace gevtest
