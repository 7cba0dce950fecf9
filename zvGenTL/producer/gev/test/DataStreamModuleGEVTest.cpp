/*
 * Tests the UDP image stream end to end over loopback: a scripted peer answers the control channel
 * while a separate sender plays the packets of the image stream. A test first sets the peer's
 * registers, because opening the device and creating the stream read them, then opens, creates,
 * queues buffers and starts. Packets go to the port the stream reports, and the test checks the
 * delivered buffers, their flags and the stream's counters. Calls that change a device or stream
 * are made under the producer's global lock, while waiting for a buffer is done mostly without it.
 */
#include "gevDevicePeer.h"
#include "gevPeerDeviceTest.h"
#include "gevTestSupport.h"
#include "gvspSender.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"
#include "gev/TrafficSim.h"

#include "praxen/producerRegistries.h"

#include "gentlcommon/GenTLExtensions.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace gevtest {
namespace {

using zv::GenTLBuffer;
using Stream = zv::DataStreamModuleGEV_UDP_Socket;

// The value written to the packet size register 0x0D04. It counts headers too, so the payload of a
// packet is smaller.
constexpr uint32_t kPacketSize = 576;
// 576 - 36 = 540 bytes of payload with 16-bit block IDs. With extended IDs the headers take 48
// bytes, which leaves 528.
constexpr size_t kPayloadStandard = kPacketSize - 36;
// At 540 bytes a packet this makes seven full payload packets and one of 220 bytes. With leader
// and trailer a block is 10 packets, and the tests below index into that list.
constexpr size_t kBlockBytes = 4000;
// An upper bound for events that should come at once: it costs time only when a test fails.
constexpr uint64_t kWaitMs = 10000;

// The scripted peer found by unicast discovery on the injected loopback adapter, opened, its stream created.
class GEVStreamTest : public GEVPeerDeviceTest
{
protected:
    void SetUp() override
    {
        // The base is set up first, and the adapter list and the register after it, before any
        // test body opens the device.
        GEVPeerDeviceTest::SetUp();
        // The adapter reports a 1000 Mbit/s link.
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000)});
        m_peer.setRegister(0x0D04, kPacketSize);
    }

    DeviceModuleGEV& discover()
    {
        // The peer's port is passed along with the address, so the search goes to this test's own
        // peer.
        openInterface(destinations({{"127.0.0.1", m_peer.port()}}));
        updateUntilListed();
        EXPECT_EQ(m_pInterface->GetDevices().size(), 1u);
        return device(0);
    }

    DeviceModuleGEV& openPeer(uint32_t mode = DEVICE_ACCESS_CONTROL)
    {
        // Discovery runs before the lock is taken. The lock then covers the open and the entry in
        // the registry, and is released on return, so callers take it again for their own steps.
        DeviceModuleGEV& device = discover();
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        EXPECT_EQ(device.Open(mode), GC_ERR_SUCCESS);
        // Open is called on the module directly here, so the test enters the device in the
        // registry of open devices itself.
        zv::producerRegistries().openDevices.insert(&device);
        // The peer fires no test packets: the packet size stays as the tests set it.
        const uint8_t negotiate = 0;
        // Set after the open and before a stream exists, so that no stream is created with the
        // negotiation still on.
        device.SetParam(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &negotiate, sizeof(negotiate));
        return device;
    }

    Stream& createStream(DeviceModuleGEV& device)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        // A cast to a reference throws std::bad_cast on a mismatch, so a stream of another class
        // fails the test here instead of giving a null pointer.
        return dynamic_cast<Stream&>(*device.CreateStream(0));
    }

    // An opened peer's stream with count buffers of size bytes queued (timeout ms each) and started.
    Stream& startStream(size_t count, size_t size = kBlockBytes, uint32_t timeoutMs = 0)
    {
        Stream& stream = createStream(openPeer());
        // queue() takes and releases the global lock itself, so it is called before the lock for
        // the start is taken. The buffers are in the pool before the first packet can arrive.
        queue(stream, count, size, timeoutMs);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        // All bits set asks for no particular number of frames: such a stream runs until it is
        // stopped. A small number ends the acquisition by itself, as the test with a count of 2
        // shows.
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
        return stream;
    }

    // Announces and queues in one go and returns the buffers in queue order. It can be called
    // again on a running stream, as the timeout test does. The timeout belongs to each queued
    // buffer, and 0 is used by the tests that expect no giving up.
    std::vector<GenTLBuffer*> queue(Stream& stream, size_t count, size_t size, uint32_t timeoutMs = 0)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        std::vector<GenTLBuffer*> buffers;
        for (size_t i = 0; i < count; ++i) {
            buffers.push_back(stream.AnnounceBuffer(nullptr, size, nullptr));
            stream.QueueBufferByHandle(buffers.back(), timeoutMs);
        }
        return buffers;
    }

    // Whether the predicate held before a generous deadline.
    template <typename Predicate> static bool waitUntil(Predicate predicate)
    {
        // The steady clock does not jump when the system time is changed, so the limit holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        // The predicate is tried before the deadline is looked at, so it runs at least once, and
        // it runs on the test's thread while the stream receives on its own.
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    // Returns null when no buffer came in time, which several tests expect. A timeout of 0 takes
    // only what is already in the output queue, so it fits after a stop. The buffer is not queued
    // again: each one taken leaves the pool smaller by one.
    static GenTLBuffer* next(Stream& stream, uint64_t timeoutMs = kWaitMs)
    {
        GenTLBuffer* pBuffer = nullptr;
        stream.WaitForNewBuffer(timeoutMs, &pBuffer, true);
        return pBuffer;
    }

    // Takes the global lock itself. A test that already holds the lock calls StopAcquisition
    // directly instead.
    static void stop(Stream& stream, uint32_t flags = ACQ_STOP_FLAGS_DEFAULT)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StopAcquisition(flags);
    }

    static bool infoBool(GenTLBuffer& buffer, BUFFER_INFO_CMD cmd)
    {
        // Starts at 0, so a query that writes nothing reads as false.
        uint8_t value = 0;
        size_t size = sizeof(value);
        buffer.GetInfoValue(cmd, &value, &size);
        return value != 0;
    }

    // Copies the filled bytes, so the result can be compared as a whole: a wrong length fails as
    // well as a wrong byte.
    static std::vector<uint8_t> payloadOf(const GenTLBuffer& buffer)
    {
        return std::vector<uint8_t>(buffer.GetPayload(), buffer.GetPayload() + buffer.GetSizeFilled());
    }

    // Counts lines, not occurrences: a line that holds the text twice adds one.
    size_t deviceLogged(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : systemLog())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Commands of a code that name the address.
    size_t commandsNaming(uint16_t code, uint32_t address) const
    {
        // A command that carries several addresses counts once if the address is among them, so a
        // combined access is found as well as a single one.
        size_t count = 0;
        for (const LoggedCommand& command : m_peer.controlCommands()) {
            if (command.command == code &&
                std::find(command.addresses.begin(), command.addresses.end(), address) != command.addresses.end())
                ++count;
        }
        return count;
    }

    // Answers the control channel from a register table and logs the commands it receives. Tests
    // use it both to script the device and to see what was written.
    CGEVDevicePeer m_peer;
    // Sends the stream packets from its own socket, apart from the peer's control port.
    CGVSPSender m_sender;
};

TEST_F(GEVStreamTest, CreationPointsTheChannelAtTheStreamInOneWriteAndWrappingIdsLoseNothing)
{
    // Both tests that look for the combined write set this register before opening the device.
    m_peer.setRegister(0x0934, 0x00000003);
    Stream& stream = startStream(4);
    const uint16_t hostPort = stream.GetHostPort();
    EXPECT_NE(hostPort, 0);
    // The port is in the low 16 bits of the register. The upper half is not the stream's to
    // change, so it is masked out.
    EXPECT_EQ(m_peer.getRegister(0x0D00) & 0xFFFF, hostPort);
    EXPECT_EQ(m_peer.getRegister(0x0D18), 0x7F000001u);
    bool combined = false;
    // Address and port must arrive in a single command, address first. Comparing whole vectors
    // also rules out any further register in that command.
    for (const LoggedCommand& command : m_peer.controlCommands())
        combined = combined ||
                   (command.command == kWriteRegCmd && command.addresses == std::vector<uint32_t>{0x0D18, 0x0D00} &&
                    command.values == std::vector<uint32_t>{0x7F000001, hostPort});
    EXPECT_TRUE(combined);
    EXPECT_EQ(stream.GetPayloadPerPacket(), kPayloadStandard);

    // 16-bit IDs go from 65535 to 1 and leave out 0, which marks test packets. Taken as a plain
    // difference, 65535 to 1 would look like a gap, so the lost count must still be 0 after the
    // loop.
    for (const uint64_t id : {65534ull, 65535ull, 1ull}) {
        GVSPBlock block;
        block.blockId = id;
        // 100 x 40 pixels at one byte each are the 4000 bytes of the block.
        block.width = 100;
        block.height = 40;
        m_sender.sendAll(hostPort, gvspBlockPackets(block, rampData(kBlockBytes, id), kPayloadStandard));
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_EQ(pBuffer->Delivery().frameID, id);
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
        EXPECT_EQ(payloadOf(*pBuffer), rampData(kBlockBytes, id));
        EXPECT_EQ(pBuffer->Delivery().width, 100u);
        EXPECT_FALSE(infoBool(*pBuffer, BUFFER_INFO_DATA_LARGER_THAN_BUFFER));
    }
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    stop(stream);
}

// One device version with the capability it reports, and the configuration the stream must write
// back. The version holds the major number in the upper 16 bits and the minor in the lower:
// 0x00020001 is 2.1.
struct ChannelConfigurationCase
{
    const char* name;
    uint32_t version;
    uint32_t capability;
    bool readsCapability;
    uint32_t configuration;
};

class StreamChannelConfiguration : public GEVStreamTest, public ::testing::WithParamInterface<ChannelConfigurationCase>
{
};

TEST_P(StreamChannelConfiguration, CopiesTheBitsOfTheVersion)
{
    m_peer.setRegister(0x0000, GetParam().version);
    m_peer.setRegister(0x0D20, GetParam().capability);
    Stream& stream = createStream(openPeer());
    // For version 1.0 the capability register must not even be read. The stream then reports 0,
    // although the peer holds 0x61.
    EXPECT_EQ(commandsNaming(kReadRegCmd, 0x0D20) != 0, GetParam().readsCapability);
    EXPECT_EQ(m_peer.getRegister(0x0D24), GetParam().configuration);
    EXPECT_EQ(stream.GetStreamChannelCapability(), GetParam().readsCapability ? GetParam().capability : 0u);
}

// The same capability 0x61 gives 0x01 for version 2.0, which takes over the lowest bit only, and
// 0x61 for 2.1. Bit 0x80 is added in the 2.2 case, where 0xE1 is copied whole.
INSTANTIATE_TEST_SUITE_P(Cases, StreamChannelConfiguration,
                         ::testing::Values(ChannelConfigurationCase{"Version10", 0x00010000, 0x61, false, 0},
                                           ChannelConfigurationCase{"Version20", 0x00020000, 0x61, true, 0x01},
                                           ChannelConfigurationCase{"Version21", 0x00020001, 0x61, true, 0x61},
                                           ChannelConfigurationCase{"Version22", 0x00020002, 0xE1, true, 0xE1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GEVStreamTest, VersionTwoOneStreamsWithExtendedIds)
{
    // Must be set before the open, since the open already chooses the form of the block ID from
    // the version.
    m_peer.setRegister(0x0000, 0x00020001);
    DeviceModuleGEV& device = openPeer();
    // This bit of the configuration register stands for extended IDs. It is set by the open alone,
    // before any stream exists.
    EXPECT_NE(m_peer.getRegister(0x0960) & 0x40000000, 0u);
    Stream& stream = createStream(device);
    queue(stream, 2, kBlockBytes);
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    }
    // 576 - 48 = 528 bytes. The packets below are cut to the same size, since a different cut
    // would put their data at other offsets.
    EXPECT_EQ(stream.GetPayloadPerPacket(), kPacketSize - 48);
    GVSPBlock block;
    block.extended = true;
    // Just above 32 bits: an ID cut to 32 bits anywhere on the way would come out as 1 and fail
    // the check.
    block.blockId = 0x100000001ull;
    m_sender.sendAll(stream.GetHostPort(), gvspBlockPackets(block, rampData(kBlockBytes, 3), kPacketSize - 48));
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->Delivery().frameID, 0x100000001ull);
    EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    EXPECT_EQ(payloadOf(*pBuffer), rampData(kBlockBytes, 3));
    stop(stream);
}

TEST_F(GEVStreamTest, SourcePortGetsADummyDatagramAndTheStreamItsTrafficSimWhileAcquiring)
{
    m_peer.setRegister(0x092C, 0x80000000);
    // The device names the sender's port as its source port, so the sender receives what the
    // stream sends to the device.
    m_peer.setRegister(0x0D1C, m_sender.port());
    DeviceModuleGEV& device = openPeer();
    Stream& stream = createStream(device);
    uint16_t from = 0;
    const GVSPBytes dummy = m_sender.receive(5000, &from);
    // Sixteen zero bytes, sent when the stream is created and before any start. They must leave
    // from the port written to the destination register, so that the reply path belongs to the
    // receiving socket.
    EXPECT_EQ(dummy, GVSPBytes(16, 0));
    EXPECT_EQ(from, m_peer.getRegister(0x0D00) & 0xFFFF);
    ASSERT_NE(device.GetTrafficSim(), nullptr);
    // Creating the stream is not enough to attach it: the count is 0 here, 1 while acquiring and 0
    // again after the stop.
    EXPECT_EQ(device.GetTrafficSim()->GetClientCount(), 0u);
    queue(stream, 1, kBlockBytes);
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    }
    EXPECT_EQ(device.GetTrafficSim()->GetClientCount(), 1u);
    // The datagrams come from the source port the device reported: the stream takes them.
    GVSPBlock block;
    m_sender.sendAll(stream.GetHostPort(), gvspBlockPackets(block, rampData(kBlockBytes, 1), kPayloadStandard));
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(payloadOf(*pBuffer), rampData(kBlockBytes, 1));
    stop(stream);
    EXPECT_EQ(device.GetTrafficSim()->GetClientCount(), 0u);
}

TEST_F(GEVStreamTest, WithoutSourcePortSupportNothingReadsItAndNoTrafficSimIsAttached)
{
    DeviceModuleGEV& device = openPeer();
    Stream& stream = createStream(device);
    queue(stream, 1, kBlockBytes);
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    }
    // The source port register stays unread here because the capability at 0x092C was not
    // announced. The simulator object still exists, only without a client.
    EXPECT_EQ(commandsNaming(kReadRegCmd, 0x0D1C), 0u);
    ASSERT_NE(device.GetTrafficSim(), nullptr);
    EXPECT_EQ(device.GetTrafficSim()->GetClientCount(), 0u);
    stop(stream);
}

TEST_F(GEVStreamTest, UnansweredDestinationPortRegisterCreatesNoStream)
{
    DeviceModuleGEV& device = openPeer();
    // No retries, so the failed read is reported after the first attempt instead of after several
    // timeouts.
    device.GetGVCPClient()->retryCount_ = 0;
    m_peer.setStatus(0x0D00, 0xFFFF);
    // Held around the direct CreateStream call. The createStream() helper would take the lock
    // itself.
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    try {
        device.CreateStream(0);
        FAIL() << "created";
    } catch (const zv::ETLGeneralError& e) {
        EXPECT_EQ(e.getErrorCode(), -1001);
        EXPECT_EQ(e.getErrorString(),
                  "Failed to read destination port register for stream 0 on device 'PEER01_Peer(02:00:00:ab:cd:ef)'");
    }
    // The failed creation must leave nothing registered under index 0.
    EXPECT_EQ(device.GetStream(0), nullptr);
}

TEST_F(GEVStreamTest, ReadOnlyOpenWritesNoChannelRegister)
{
    // Stands for a port that another application has already set. A reader may listen there but
    // must not move the channel.
    m_peer.setRegister(0x0D00, 0x00001234);
    DeviceModuleGEV& device = openPeer(DEVICE_ACCESS_READONLY);
    Stream& stream = createStream(device);
    // Before the start the port is still 0. The start reads it from the register, and it becomes
    // 0x1234 below.
    EXPECT_EQ(stream.GetHostPort(), 0u);
    for (const LoggedCommand& command : m_peer.controlCommands())
        EXPECT_NE(command.command, kWriteRegCmd);
    EXPECT_EQ(commandsNaming(kReadRegCmd, 0x0D20), 0u);
    queue(stream, 1, kBlockBytes);
    // The lock is held to the end of the test, which is why the stop below does not go through
    // stop().
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    EXPECT_EQ(stream.GetHostPort(), 0x1234u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    // Checked a second time because start and stop must not write registers either.
    for (const LoggedCommand& command : m_peer.controlCommands())
        EXPECT_NE(command.command, kWriteRegCmd);
}

// Packets of the block being received that come from another address must not reach the buffer.
TEST_F(GEVStreamTest, DatagramsFromAnotherAddressChangeNoByte)
{
    // The order is the point: the genuine block is held open without its trailer, the foreign
    // packets arrive, then the trailer closes it. Sent after the trailer, the foreign packets
    // would meet a finished block and prove nothing.
    Stream& stream = startStream(2);
    CGVSPSender stranger("127.0.0.9");
    GVSPBlock block;
    const std::vector<GVSPBytes> packets = gvspBlockPackets(block, rampData(kBlockBytes, 1), kPayloadStandard);
    // Built from the same block, so the ID and packet numbers match and only the source address
    // and the bytes differ. A single accepted packet would leave 0xEE in the payload.
    const std::vector<GVSPBytes> crafted =
        gvspBlockPackets(block, std::vector<uint8_t>(kBlockBytes, 0xEE), kPayloadStandard);
    for (size_t i = 0; i + 1 < packets.size(); ++i)
        m_sender.send(stream.GetHostPort(), packets[i]);
    stranger.sendAll(stream.GetHostPort(), crafted);
    m_sender.send(stream.GetHostPort(), packets.back());
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(payloadOf(*pBuffer), rampData(kBlockBytes, 1));
    EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    stop(stream);
}

TEST_F(GEVStreamTest, StopWhileStreamingReturns)
{
    Stream& stream = startStream(4);
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        // Goes 65534, 65535, 1: 65535 % 65535 + 1 is 1, so the ID 0 of test packets never appears.
        for (uint64_t id = 1; sending; id = id % 65535 + 1) {
            GVSPBlock block;
            block.blockId = id;
            m_sender.sendAll(stream.GetHostPort(),
                             gvspBlockPackets(block, rampData(kBlockBytes, id), kPayloadStandard));
        }
    });
    // Waits for a delivered block, so the stop really meets a stream in full flow.
    ASSERT_NE(next(stream), nullptr);
    EXPECT_NO_THROW(stop(stream));
    EXPECT_FALSE(stream.IsRunning());
    // The sender keeps going across the stop. The flag has to be cleared before the join, which
    // would otherwise wait for a loop without end.
    sending = false;
    sender.join();
}

// The block is delivered incomplete and says that its data did not fit.
TEST_F(GEVStreamTest, PayloadBeyondTheBufferIsReportedAsLargerThanBuffer)
{
    // One buffer of 1000 bytes for a block of 2000. The payload packets start at 0, 540, 1080 and
    // 1620: the first fits, the second is cut to 460 bytes, the others lie beyond the end.
    Stream& stream = startStream(1, 1000);
    GVSPBlock block;
    const std::vector<GVSPBytes> packets = gvspBlockPackets(block, rampData(2000, 1), kPayloadStandard);
    m_sender.sendAll(stream.GetHostPort(), packets);
    // Two of the four payload packets find room: the block stays incomplete until the stop delivers it.
    ASSERT_TRUE(waitUntil([&] { return (stream.GetBufferByIndex(0)->GetFlags() & zv::bsTrailerSeen) != 0; }));
    stop(stream);
    // The stop has already put the block in the output queue, so no waiting is needed.
    GenTLBuffer* pBuffer = next(stream, 0);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_TRUE(infoBool(*pBuffer, BUFFER_INFO_DATA_LARGER_THAN_BUFFER));
    EXPECT_TRUE(infoBool(*pBuffer, BUFFER_INFO_IS_INCOMPLETE));
    const std::vector<uint8_t> sent = rampData(2000, 1);
    // 540 + 460 = 1000: the buffer is filled to its last byte, with the part that fits.
    EXPECT_EQ(payloadOf(*pBuffer), std::vector<uint8_t>(sent.begin(), sent.begin() + 1000));
}

TEST_F(GEVStreamTest, BlockTimeoutGivesUpWithAndWithoutPackets)
{
    // The 50 ms belong to the buffer. With no packet sent it is handed out all the same, marked as
    // given up and without new data.
    Stream& stream = startStream(1, kBlockBytes, 50);
    GenTLBuffer* pEmpty = next(stream);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_NE(pEmpty->GetFlags() & zv::bsGivenUpAfterTimeout, 0u);
    EXPECT_FALSE(infoBool(*pEmpty, BUFFER_INFO_NEW_DATA));

    // The first buffer has left the pool, so a new one is queued while the stream runs. The longer
    // 300 ms leave the two packets time to arrive.
    queue(stream, 1, kBlockBytes, 300);
    GVSPBlock block;
    const std::vector<GVSPBytes> packets = gvspBlockPackets(block, rampData(kBlockBytes, 1), kPayloadStandard);
    m_sender.send(stream.GetHostPort(), packets[0]);
    m_sender.send(stream.GetHostPort(), packets[1]);
    GenTLBuffer* pPartial = next(stream);
    ASSERT_NE(pPartial, nullptr);
    // Masking with both flags and comparing with both demands that each is set. A plain test for
    // non-zero would pass with one of them.
    EXPECT_EQ(pPartial->GetFlags() & (zv::bsGivenUpAfterTimeout | zv::bsIncomplete),
              uint32_t{zv::bsGivenUpAfterTimeout | zv::bsIncomplete});
    EXPECT_TRUE(infoBool(*pPartial, BUFFER_INFO_NEW_DATA));
    // Leader and one payload packet were sent: the count covers payload packets only.
    EXPECT_EQ(pPartial->Delivery().packetsReceived, 1u);
    stop(stream);
}

// An all-in packet carries leader, payload and trailer in one datagram, so each of these blocks is
// complete with a single packet. 10 x 10 pixels at one byte give the 100 bytes.
TEST_F(GEVStreamTest, AllInPacketsDeliverEveryBlock)
{
    Stream& stream = startStream(3);
    for (uint64_t id = 1; id <= 3; ++id) {
        GVSPBlock block;
        block.blockId = id;
        block.width = 10;
        block.height = 10;
        const std::vector<uint8_t> data = rampData(100, id);
        m_sender.send(stream.GetHostPort(), gvspAllIn(block, data.data(), data.size()));
    }
    for (uint64_t id = 1; id <= 3; ++id) {
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_EQ(pBuffer->Delivery().frameID, id);
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
        EXPECT_EQ(payloadOf(*pBuffer), rampData(100, id));
    }
    stop(stream);
}

// Blocks queued at the socket together are taken in one receive call: a requested count reached within that batch
// delivers no block beyond it, and the buffers it did not need stay queued.
TEST_F(GEVStreamTest, ACountReachedWithinABatchOfDatagramsDeliversNoMore)
{
    Stream& stream = createStream(openPeer());
    queue(stream, 5, kBlockBytes);
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        // Ends after two frames. Five buffers are queued and five blocks sent, so neither a lack
        // of buffers nor of data can be what stops the delivery.
        stream.StartAcquisition(2);
    }
    std::vector<GVSPBytes> packets;
    for (uint64_t id = 1; id <= 5; ++id) {
        GVSPBlock block;
        block.blockId = id;
        block.width = 10;
        block.height = 10;
        const std::vector<uint8_t> data = rampData(100, id);
        packets.push_back(gvspAllIn(block, data.data(), data.size()));
    }
    // The packets are all built beforehand and sent in one go, so that they can wait at the socket
    // together.
    ASSERT_TRUE(m_sender.sendTogether(stream.GetHostPort(), packets));
    for (uint64_t id = 1; id <= 2; ++id) {
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_EQ(pBuffer->Delivery().frameID, id);
        EXPECT_EQ(payloadOf(*pBuffer), rampData(100, id));
    }
    // Nobody calls stop: the stream ends by itself once the count is reached.
    EXPECT_TRUE(waitUntil([&] { return !stream.IsRunning(); }));
    EXPECT_EQ(next(stream, 300), nullptr);
    EXPECT_EQ(stream.GetDeliveredFrameCount(), 2u);
    // 5 queued - 2 delivered = 3. A buffer taken for a third block would show here.
    EXPECT_EQ(stream.GetNumQueuedBuffers(), 3u);
}

TEST_F(GEVStreamTest, KillStopPutsTheBlockInProgressBackToThePool)
{
    Stream& stream = startStream(2);
    GVSPBlock block;
    const std::vector<GVSPBytes> packets = gvspBlockPackets(block, rampData(kBlockBytes, 1), kPayloadStandard);
    m_sender.send(stream.GetHostPort(), packets[0]);
    m_sender.send(stream.GetHostPort(), packets[1]);
    // Makes sure that the block has its buffer before the stop. Otherwise the stop could come
    // before the packets, and the test would pass without a block in progress.
    ASSERT_TRUE(waitUntil([&] { return stream.GetNumStarted() == 1; }));
    stop(stream, ACQ_STOP_FLAGS_KILL);
    // A kill delivers nothing, not even the block that already got data, and both buffers count as
    // queued again. The default stop in the next test hands such a block out.
    EXPECT_EQ(stream.GetOutputQueue().size(), 0u);
    EXPECT_EQ(stream.GetNumQueuedBuffers(), 2u);
}

// A stop used to hand every queued buffer out as well (no new data, incomplete), which consumers took for frames:
// only a block that got data is delivered, the pool stays for the next start, and a flush still empties it.
TEST_F(GEVStreamTest, StopDeliversOnlyTheBlockThatGotDataAndKeepsThePoolForTheNextStart)
{
    Stream& stream = startStream(8);
    GVSPBlock first;
    first.blockId = 1;
    const std::vector<GVSPBytes> packets = gvspBlockPackets(first, rampData(kBlockBytes, 1), kPayloadStandard);
    m_sender.send(stream.GetHostPort(), packets[0]);
    m_sender.send(stream.GetHostPort(), packets[1]);
    ASSERT_TRUE(waitUntil([&] { return stream.GetNumStarted() == 1; }));
    stop(stream);
    // Read before next(), which takes the buffer out of the queue.
    EXPECT_EQ(stream.GetOutputQueue().size(), 1u);
    GenTLBuffer* pPartial = next(stream, 0);
    ASSERT_NE(pPartial, nullptr);
    EXPECT_EQ(pPartial->Delivery().frameID, 1u);
    EXPECT_TRUE(infoBool(*pPartial, BUFFER_INFO_NEW_DATA));
    EXPECT_TRUE(infoBool(*pPartial, BUFFER_INFO_IS_INCOMPLETE));
    // 8 - 1 delivered = 7: the other buffers are still in the pool and serve the restart below
    // without being queued again.
    EXPECT_EQ(stream.GetNumQueuedBuffers(), 7u);

    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    }
    GVSPBlock second;
    second.blockId = 2;
    m_sender.sendAll(stream.GetHostPort(), gvspBlockPackets(second, rampData(kBlockBytes, 2), kPayloadStandard));
    GenTLBuffer* pComplete = next(stream);
    ASSERT_NE(pComplete, nullptr);
    EXPECT_EQ(pComplete->Delivery().frameID, 2u);
    EXPECT_FALSE(infoBool(*pComplete, BUFFER_INFO_IS_INCOMPLETE));
    EXPECT_EQ(payloadOf(*pComplete), rampData(kBlockBytes, 2));
    // The buffer taken for the next block got no packet: it goes back to the pool.
    stop(stream);
    EXPECT_EQ(stream.GetOutputQueue().size(), 0u);
    // 8 buffers less the partial block and the complete one. Neither was queued again.
    EXPECT_EQ(stream.GetNumQueuedBuffers(), 6u);

    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.FlushInputToOutput();
    }
    EXPECT_EQ(stream.GetNumQueuedBuffers(), 0u);
    // The flush moves all six to the output queue. They come out marked as having no new data, so
    // a consumer can tell them from frames.
    ASSERT_EQ(stream.GetOutputQueue().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        GenTLBuffer* pFlushed = next(stream, 0);
        ASSERT_NE(pFlushed, nullptr);
        EXPECT_FALSE(infoBool(*pFlushed, BUFFER_INFO_NEW_DATA));
        EXPECT_NE(pFlushed->GetFlags() & zv::bsNoNewData, 0u);
    }
}

// Without resend a block whose leader was lost left a gap in the frame IDs: it starts with one of its first
// packets and is delivered incomplete, with its ID, at its trailer; no frame counts as lost. A third block
// arriving while two are in progress delivers the oldest as it is.
TEST_F(GEVStreamTest, BlockWithoutLeaderIsDeliveredIncompleteAndTheThirdBlockPushesTheOldestOut)
{
    // Packet 0 of each list is the leader. Block 2 begins with its packets 1 and 2 while block 1
    // is still open, and its leader is never sent.
    Stream& stream = startStream(4);
    const uint16_t port = stream.GetHostPort();
    GVSPBlock first;
    first.blockId = 1;
    GVSPBlock second;
    second.blockId = 2;
    const std::vector<GVSPBytes> firstPackets = gvspBlockPackets(first, rampData(kBlockBytes, 1), kPayloadStandard);
    const std::vector<GVSPBytes> secondPackets = gvspBlockPackets(second, rampData(kBlockBytes, 2), kPayloadStandard);
    m_sender.send(port, firstPackets[0]);
    m_sender.send(port, secondPackets[1]);
    m_sender.send(port, secondPackets[2]);
    for (size_t i = 1; i < firstPackets.size(); ++i)
        m_sender.send(port, firstPackets[i]);
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->Delivery().frameID, 1u);
    EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    for (size_t i = 3; i < secondPackets.size(); ++i)
        m_sender.send(port, secondPackets[i]);
    GenTLBuffer* pLeaderless = next(stream);
    ASSERT_NE(pLeaderless, nullptr);
    EXPECT_EQ(pLeaderless->Delivery().frameID, 2u);
    EXPECT_NE(pLeaderless->GetFlags() & zv::bsIncomplete, 0u);
    // All eight payload packets of block 2 arrived, so the 4000 bytes are right although the block
    // counts as incomplete. The copy goes by the known size and not by the filled size.
    EXPECT_EQ(std::vector<uint8_t>(pLeaderless->GetPayload(), pLeaderless->GetPayload() + kBlockBytes),
              rampData(kBlockBytes, 2));
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    EXPECT_EQ(deviceLogged("No buffer available to process block"), 0u);

    // Three leaders in a row: the third delivers the oldest as it is.
    for (uint64_t id = 3; id <= 5; ++id) {
        GVSPBlock block;
        block.blockId = id;
        m_sender.send(port, gvspImageLeader(block));
    }
    GenTLBuffer* pOldest = next(stream);
    ASSERT_NE(pOldest, nullptr);
    EXPECT_EQ(pOldest->Delivery().frameID, 3u);
    EXPECT_NE(pOldest->GetFlags() & zv::bsIncomplete, 0u);
    stop(stream, ACQ_STOP_FLAGS_KILL);
}

// Without resend, completion went by the count of payload packets: one lost and one doubled made a block complete
// with stale bytes where the lost one belonged, and a block whose every packet came twice was never delivered.
TEST_F(GEVStreamTest, RepeatedPacketsNeitherCompleteNorHoldABlock)
{
    Stream& stream = startStream(4);
    const uint16_t port = stream.GetHostPort();
    GVSPBlock first;
    first.blockId = 1;
    GVSPBlock second;
    second.blockId = 2;
    const std::vector<GVSPBytes> firstPackets = gvspBlockPackets(first, rampData(kBlockBytes, 1), kPayloadStandard);
    const std::vector<GVSPBytes> secondPackets = gvspBlockPackets(second, rampData(kBlockBytes, 2), kPayloadStandard);
    // Guarantees that packets 2 and 3 are payload packets and not the trailer.
    ASSERT_GT(firstPackets.size(), 5u);
    // Packet 3 is left out and packet 2 sent twice: eight payload packets arrive, as many as a
    // full block has, but only seven different ones.
    for (size_t i = 0; i < firstPackets.size(); ++i) {
        if (i == 3)
            continue;
        m_sender.send(port, firstPackets[i]);
        if (i == 2)
            m_sender.send(port, firstPackets[i]);
    }
    for (const GVSPBytes& packet : secondPackets) {
        m_sender.send(port, packet);
        m_sender.send(port, packet);
    }
    GenTLBuffer* pFirst = next(stream);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->Delivery().frameID, 1u);
    EXPECT_NE(pFirst->GetFlags() & zv::bsIncomplete, 0u);
    // 10 packets less leader, trailer and the lost one = 7. The doubled packet is not counted.
    EXPECT_EQ(pFirst->Delivery().packetsReceived, firstPackets.size() - 3);
    GenTLBuffer* pSecond = next(stream);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->Delivery().frameID, 2u);
    EXPECT_EQ(pSecond->GetFlags() & zv::bsIncomplete, 0u);
    // 10 - 2 = 8, although 16 payload packets were sent.
    EXPECT_EQ(pSecond->Delivery().packetsReceived, secondPackets.size() - 2);
    EXPECT_EQ(std::vector<uint8_t>(pSecond->GetPayload(), pSecond->GetPayload() + pSecond->GetSizeFilled()),
              rampData(kBlockBytes, 2));
    // The second trailer of block 2 arrives after the block could be delivered. It must not open a
    // block of its own.
    EXPECT_EQ(next(stream, 200), nullptr);
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    stop(stream, ACQ_STOP_FLAGS_KILL);
}

// Without resend and with its only buffer on a block that lost its trailer, the stream took no further block and
// the request waited for ever; the next block's leader now ends the block, delivered incomplete.
TEST_F(GEVStreamTest, ALeaderWithoutABufferEndsTheIncompleteBlockInProgress)
{
    Stream& stream = startStream(1);
    const uint16_t port = stream.GetHostPort();
    GVSPBlock first;
    first.blockId = 1;
    const std::vector<GVSPBytes> packets = gvspBlockPackets(first, rampData(kBlockBytes, 1), kPayloadStandard);
    // Everything but the trailer: the data is whole, yet the block cannot be finished and keeps
    // the only buffer.
    for (size_t i = 0; i + 1 < packets.size(); ++i)
        m_sender.send(port, packets[i]);
    ASSERT_TRUE(waitUntil([&] { return stream.GetNumStarted() == 1; }));
    GVSPBlock second;
    second.blockId = 2;
    m_sender.send(port, gvspImageLeader(second));
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->Delivery().frameID, 1u);
    EXPECT_NE(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    // All eight payload packets were received, so it is the missing trailer alone that makes the
    // block incomplete.
    EXPECT_EQ(pBuffer->Delivery().packetsReceived, packets.size() - 2);
    // Block 2 is the lost one: its leader ended block 1, but no buffer was left to receive it.
    EXPECT_EQ(stream.GetLostFrameCount(), 1u);
    stop(stream, ACQ_STOP_FLAGS_KILL);
}

TEST_F(GEVStreamTest, MultiPartBlockFillsItsParts)
{
    // Version 2.1 brings the extended IDs that the block below uses.
    m_peer.setRegister(0x0000, 0x00020001);
    Stream& stream = startStream(1, 1000);
    GVSPBlock block;
    block.extended = true;
    block.blockId = 9;
    const std::vector<uint8_t> data = rampData(1000, 9);
    const uint16_t port = stream.GetHostPort();
    // Two parts of 600 and 400 bytes fill the buffer of 1000 exactly. The first is an image of 30
    // x 20 pixels at one byte each.
    m_sender.send(port, gvspMultiPartLeader(block, {GVSPPart{1, 600, 0x01080001, 30, 20}, GVSPPart{1, 400}}));
    m_sender.send(port, gvspMultiPartPayload(block, 1, 0, data.data(), 500));
    // Covers the bytes 500 to 999 and so crosses the border between the parts at 600: data is
    // placed by its offset in the block, not by part.
    m_sender.send(port, gvspMultiPartPayload(block, 2, 500, data.data() + 500, 500));
    block.payloadType = 0x000A;
    // Packet number 3, after the leader and the payload packets 1 and 2. The trailer repeats the
    // length of each part, in the order of the leader.
    GVSPBytes trailer = gvspHeader(block, 2, 3);
    appendU16(trailer, 0);
    appendU16(trailer, 0x000A);
    for (const uint32_t length : {600u, 400u}) {
        appendU16(trailer, 1);
        appendU16(trailer, 0);
        appendU32(trailer, length);
        appendU32(trailer, 20);
        appendU32(trailer, 0);
    }
    m_sender.send(port, trailer);
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    EXPECT_EQ(pBuffer->GetPayloadType(), uint32_t{PAYLOAD_TYPE_MULTI_PART});
    EXPECT_EQ(pBuffer->GetNumParts(), 2u);
    EXPECT_EQ(payloadOf(*pBuffer), data);
    ASSERT_EQ(pBuffer->PartRecords().size(), 2u);
    // The second part starts where the first ends, 600 bytes into the payload.
    EXPECT_EQ(pBuffer->PartRecords()[1].base, reinterpret_cast<uintptr_t>(pBuffer->GetPayload()) + 600);
    EXPECT_EQ(pBuffer->PartRecords()[0].width, 30u);
    stop(stream);
}

TEST_F(GEVStreamTest, PacketSizeInfoIsReadFromTheDevice)
{
    Stream& stream = createStream(openPeer());
    // Changed after the stream was created, so the answer 1500 can only come from a new read. The
    // flag bit above the size must not show up in the value.
    m_peer.setRegister(0x0D04, 0x40000000 | 1500);
    int32_t type = 0;
    uint64_t value = 0;
    size_t size = sizeof(value);
    stream.GetInfoEntry(STREAM_INFO_SCPS, &type, &value, &size);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    EXPECT_EQ(value, 1500u);
    // The size is both input and output, so it is set again before each query. Four bytes are too
    // few for a 64-bit value.
    size = 4;
    try {
        stream.GetInfoEntry(STREAM_INFO_SCPS, &type, &value, &size);
        FAIL() << "answered";
    } catch (const zv::ETLBufferTooSmall& e) {
        EXPECT_EQ(e.getErrorCode(), -1016);
        EXPECT_EQ(e.getErrorString(), "Buffer too small. Got 4 while 8 where needed");
    }
}

TEST_F(GEVStreamTest, ClosingTheStreamClearsTheHostPort)
{
    // The 5 in the upper half belongs to the device. Creating and closing the stream may change
    // the low 16 bits only, so the register ends as it began.
    m_peer.setRegister(0x0D00, 0x00050000);
    DeviceModuleGEV& device = openPeer();
    Stream& stream = createStream(device);
    EXPECT_NE(m_peer.getRegister(0x0D00) & 0xFFFF, 0u);
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    device.CloseStream(&stream);
    EXPECT_EQ(m_peer.getRegister(0x0D00), 0x00050000u);
}

TEST_F(GEVStreamTest, RefusedCombinedWriteIsFollowedByTwoSingleWrites)
{
    m_peer.setRegister(0x0934, 0x00000003);
    // Makes the peer answer every write of several registers with this error, which leaves the
    // single writes as the way through.
    m_peer.rejectConcatenatedWrites(0x8001);
    DeviceModuleGEV& device = openPeer();
    createStream(device);
    std::vector<std::vector<uint32_t>> writes;
    for (const LoggedCommand& command : m_peer.controlCommands())
        if (command.command == kWriteRegCmd && (command.addresses[0] == 0x0D18 || command.addresses[0] == 0x0D00))
            writes.push_back(command.addresses);
    // The exact sequence matters: one combined attempt, then the address, then the port. A
    // repeated attempt or a swapped order fails.
    EXPECT_EQ(writes, (std::vector<std::vector<uint32_t>>{{0x0D18, 0x0D00}, {0x0D18}, {0x0D00}}));
    EXPECT_EQ(m_peer.getRegister(0x0D18), 0x7F000001u);
    EXPECT_NE(m_peer.getRegister(0x0D00) & 0xFFFF, 0u);
}

// The GVSP configuration register before and after an open, for a given version and capability.
// logsLegacy tells whether the refused switch to 16-bit IDs must appear in the log.
struct GVSPConfigurationCase
{
    const char* name;
    uint32_t version;
    uint32_t gvspCapability;
    uint32_t configurationBefore;
    uint32_t configurationAfter;
    bool logsLegacy;
};

class GVSPConfigurationAtOpen : public GEVStreamTest, public ::testing::WithParamInterface<GVSPConfigurationCase>
{
};

TEST_P(GVSPConfigurationAtOpen, ChoosesTheBlockIdForm)
{
    m_peer.setRegister(0x0000, GetParam().version);
    m_peer.setRegister(0x092C, GetParam().gvspCapability);
    m_peer.setRegister(0x0960, GetParam().configurationBefore);
    // No stream is created: the open alone settles the form of the block ID.
    openPeer();
    EXPECT_EQ(m_peer.getRegister(0x0960), GetParam().configurationAfter);
    EXPECT_EQ(deviceLogged("Would like to switch to legacy 16-bit block ID, but this is not supported by device") != 0,
              GetParam().logsLegacy);
}

// Version 1.2 is left alone and 2.1 gets the extended bit 0x40000000. Version 2.0 goes back to
// 16-bit IDs, but only if the capability allows it; otherwise the bit stays and a line is logged.
// Capability 0x400 adds 0x400 to the configuration, unless 0x04000000 is already set: then the
// result is 0x44000000.
INSTANTIATE_TEST_SUITE_P(
    Cases, GVSPConfigurationAtOpen,
    ::testing::Values(GVSPConfigurationCase{"Version12Untouched", 0x00010002, 0, 0x40000000, 0x40000000, false},
                      GVSPConfigurationCase{"Version21Extended", 0x00020001, 0, 0, 0x40000000, false},
                      GVSPConfigurationCase{"Version20Legacy", 0x00020000, 0x40000000, 0x40000000, 0, false},
                      GVSPConfigurationCase{"Version20WithoutLegacyKeepsIt", 0x00020000, 0, 0x40000000, 0x40000000,
                                            true},
                      GVSPConfigurationCase{"Version21TCP", 0x00020001, 0x400, 0, 0x40000400, false},
                      GVSPConfigurationCase{"Version21TCPOnly", 0x00020001, 0x400, 0x04000000, 0x44000000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A TCP device without the stream server's port behind SCEBAx gets no stream.
TEST_F(GEVStreamTest, TCPDeviceWithoutStreamServerGetsNoStream)
{
    m_peer.setRegister(0x092C, 0x400);
    DeviceModuleGEV& device = openPeer();
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    EXPECT_THROW(device.CreateStream(0), zv::ETLIOError);
    EXPECT_EQ(device.GetStream(0), nullptr);
}

// A null error means that the count is returned. Otherwise it is the exact text of the exception.
// readsTable tells whether the table's memory may be touched at all.
struct FlowTableCase
{
    const char* name;
    uint32_t version;
    uint32_t size;
    uint32_t count;
    const char* error;
    bool readsTable;
};

class FlowTable : public GEVStreamTest, public ::testing::WithParamInterface<FlowTableCase>
{
};

// The table's size comes from the device: below its header or above 64 KiB nothing is read.
TEST_P(FlowTable, IsReadOnlyWhenConsistent)
{
    m_peer.setRegister(0x0000, GetParam().version);
    // A chain of addresses: 0x0D3C leads to 0x8000, where 0x8008 holds the table's address 0x9000
    // and 0x800C its size.
    m_peer.setRegister(0x0D3C, 0x8000);
    m_peer.setRegister(0x8008, 0x9000);
    m_peer.setRegister(0x800C, GetParam().size);
    // The fields in the table have the opposite byte order to the registers, so the values are
    // swapped before they are stored.
    m_peer.setRegister(0x900C, __builtin_bswap32(GetParam().count));
    m_peer.setRegister(0x9010, __builtin_bswap32(1234));
    Stream& stream = createStream(openPeer());
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    if (GetParam().error == nullptr) {
        EXPECT_EQ(stream.GetNumFlows(), GetParam().count);
    } else {
        try {
            stream.GetNumFlows();
            FAIL() << "answered";
        } catch (const zv::ETLNotImplemented& e) {
            EXPECT_EQ(e.getErrorString(), GetParam().error);
        }
    }
    // The table is fetched as a memory read, so the log shows whether a rejected size really
    // stopped the access.
    EXPECT_EQ(commandsNaming(kReadMemCmd, 0x9000) != 0, GetParam().readsTable);
}

// 32 bytes hold two entries and 24 do not, which shows only once the count has been read from the
// table. The sizes 8 and 0x20000 (128 KiB) are turned down before any read. Version 2.1 fails
// earlier, with the shorter text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowTable,
    ::testing::Values(FlowTableCase{"Consistent", 0x00020002, 32, 2, nullptr, true},
                      FlowTableCase{"MoreEntriesThanBytes", 0x00020002, 24, 2,
                                    "The number of flows currently cannot be queried(inconsistent flow table)", true},
                      FlowTableCase{"SizeBelowTheHeader", 0x00020002, 8, 0,
                                    "The number of flows currently cannot be queried(inconsistent flow table)", false},
                      FlowTableCase{"SizeAboveTheLimit", 0x00020002, 0x20000, 1,
                                    "The number of flows currently cannot be queried(inconsistent flow table)", false},
                      FlowTableCase{"Version21HasNone", 0x00020001, 32, 2,
                                    "The number of flows currently cannot be queried", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndiannessCase
{
    const char* name;
    uint32_t version;
    uint32_t endianness;
};

class PixelEndianness : public GEVStreamTest, public ::testing::WithParamInterface<EndiannessCase>
{
};

TEST_P(PixelEndianness, FollowsBit29OfThePacketSizeBeforeVersionTwo)
{
    m_peer.setRegister(0x0000, GetParam().version);
    // Bit 29 is set in every case, so only the version decides how it is taken.
    m_peer.setRegister(0x0D04, 0x20000000 | kPacketSize);
    m_peer.setRegister(0x0960, 0);
    Stream& stream = startStream(1);
    GVSPBlock block;
    // The open may have switched to extended IDs, depending on the version. Reading back the
    // peer's register keeps the test's packets in the form the stream expects: 528 bytes of
    // payload, or 540.
    block.extended = (m_peer.getRegister(0x0960) & 0x40000000) != 0;
    const size_t payload = kPacketSize - (block.extended ? 48 : 36);
    m_sender.sendAll(stream.GetHostPort(), gvspBlockPackets(block, rampData(kBlockBytes, 1), payload));
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetPixelEndianness(), GetParam().endianness);
    stop(stream);
}

// The same bit gives 2, big endian, for version 1.2. From version 2.0 on it has no such meaning,
// and the result is 1, little endian.
INSTANTIATE_TEST_SUITE_P(Cases, PixelEndianness,
                         ::testing::Values(EndiannessCase{"Version12BigEndian", 0x00010002, 2},
                                           EndiannessCase{"Version20LittleEndian", 0x00020000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinkSpeedCase
{
    const char* name;
    uint32_t linkSpeed;
    bool aggregated;
    bool logged;
};

class LinkAggregation : public GEVStreamTest, public ::testing::WithParamInterface<LinkSpeedCase>
{
};

TEST_P(LinkAggregation, FollowsTheAdapterLinkSpeed)
{
    // Replaces the 1000 Mbit/s adapter of SetUp. It has to happen before discovery, which binds
    // the device to an adapter.
    setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, GetParam().linkSpeed)});
    Stream& stream = createStream(openPeer());
    EXPECT_EQ(stream.IsLinkAggregation(), GetParam().aggregated);
    EXPECT_EQ(deviceLogged("IsLAGLinkSpeed: Weird link speed detected for stream 0: ") != 0, GetParam().logged);
}

// 2000 counts as aggregated and 1000 as a single link. 1100 is taken as aggregated too, but with a
// line in the log. The names become part of the test names, where GoogleTest takes only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LinkAggregation,
                         ::testing::Values(LinkSpeedCase{"Aggregated", 2000, true, false},
                                           LinkSpeedCase{"Weird", 1100, true, true},
                                           LinkSpeedCase{"Single", 1000, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GEVStreamTest, TestPacketsAreDropped)
{
    Stream& stream = startStream(2);
    GVSPBlock test;
    // ID 0 marks a test packet. The block is otherwise well formed and would be delivered under
    // any other ID.
    test.blockId = 0;
    m_sender.sendAll(stream.GetHostPort(), gvspBlockPackets(test, rampData(kBlockBytes, 0), kPayloadStandard));
    GVSPBlock block;
    block.blockId = 4;
    m_sender.sendAll(stream.GetHostPort(), gvspBlockPackets(block, rampData(kBlockBytes, 4), kPayloadStandard));
    GenTLBuffer* pBuffer = next(stream);
    ASSERT_NE(pBuffer, nullptr);
    // The first buffer to come out already holds block 4, so the ten test packets neither filled
    // nor used up a buffer ahead of it.
    EXPECT_EQ(pBuffer->Delivery().frameID, 4u);
    EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u);
    EXPECT_EQ(payloadOf(*pBuffer), rampData(kBlockBytes, 4));
    EXPECT_GE(deviceLogged("IsTestPacket: Got test packet! Skipped."), 1u);
    stop(stream);
}

} // namespace
} // namespace gevtest
