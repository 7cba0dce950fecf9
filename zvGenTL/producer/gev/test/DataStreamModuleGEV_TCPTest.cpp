/*
 * Runs the TCP stream receiver against a scripted GVCP peer and a stream server inside the test
 * process. The fixture first describes the device in the peer's registers, among them the server's
 * port, then opens it, and the stream connects to that server. Tests push length-prefixed packets
 * with sendBlock or sendRaw and take the filled buffers with next or expectBlock, which hands them
 * back. Calls that create, feed, start or stop the stream hold the producer's global lock, while
 * next waits without it.
 */
#include "gevDevicePeer.h"
#include "gevPeerDeviceTest.h"
#include "gevTestSupport.h"
#include "gvspTCPServer.h"

#include "gev/DataStreamModuleGEV_TCP_Socket.h"
#include "gev/DeviceModuleGEV.h"

#include "praxen/producerRegistries.h"

#include "gentlcommon/GenTLExtensions.h"

#include <functional>
#include <string>

namespace gevtest {
namespace tcpstream {
namespace {

using zv::GenTLBuffer;
using Stream = zv::DataStreamModuleGEV_TCP_Socket;

// Address the peer gives in register 0x0D3C; the stream server's port is held 0x50 bytes behind
// it, at 0x8050.
constexpr uint32_t kExtendedBootstrap = 0x8000;
// One 100 x 40 image at one byte per pixel. At 540 bytes per packet a block takes eight payload
// packets: seven full ones (3780 bytes) and a last one of 220.
constexpr size_t kBlockBytes = 4000;
constexpr size_t kPayloadPerPacket = 540;
constexpr uint64_t kWaitMs = 10000;

// The scripted peer as a GigE Vision 2.1 device that streams over TCP from the test's stream server.
class GEVTCPStreamTest : public GEVPeerDeviceTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the registers, all before a test calls openPeer. A
        // test that needs another device, as TCPStreamCreation does, overwrites them in between.
        GEVPeerDeviceTest::SetUp();
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000)});
        m_peer.setRegister(0x0000, 0x00020001);
        m_peer.setRegister(0x092C, 0x400);
        m_peer.setRegister(0x0D04, 576);
        m_peer.setRegister(0x0D3C, kExtendedBootstrap);
        m_peer.setRegister(kExtendedBootstrap + 0x50, m_server.port());
    }

    DeviceModuleGEV& openPeer() { return discoverAndOpen(m_peer); }

    // The reference cast throws std::bad_cast if the device builds another kind of stream, so a
    // test cannot go on with a UDP stream by mistake.
    Stream& createStream(DeviceModuleGEV& device)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        return dynamic_cast<Stream&>(*device.CreateStream(0));
    }

    // The stream with count buffers of size bytes queued (block timeout ms each), started, connected.
    Stream& startStream(size_t count, size_t size = kBlockBytes, uint32_t timeoutMs = 0)
    {
        // Finished before the lock below is taken, because createStream takes the same lock
        // itself.
        Stream& stream = createStream(openPeer());
        stream.SetPacketWaitMs(100, 50);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        for (size_t i = 0; i < count; ++i)
            stream.QueueBufferByHandle(stream.AnnounceBuffer(nullptr, size, nullptr), timeoutMs);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
        // EXPECT and not ASSERT, since ASSERT needs a void function. The global lock is still held
        // here, so the stream must be able to connect meanwhile.
        EXPECT_TRUE(m_server.waitForConnection(1));
        return stream;
    }

    static GenTLBuffer* next(Stream& stream, uint64_t timeoutMs = kWaitMs)
    {
        // Stays null when no buffer comes in time, which is what callers test for. A timeout of 0
        // only asks for what has been delivered already.
        GenTLBuffer* pBuffer = nullptr;
        stream.WaitForNewBuffer(timeoutMs, &pBuffer, true);
        return pBuffer;
    }

    static void requeue(Stream& stream, GenTLBuffer* pBuffer)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.QueueBufferByHandle(pBuffer, 0);
    }

    static void stop(Stream& stream)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    }

    static void start(Stream& stream)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    }

    static GVSPBlock imageBlock(uint64_t id, bool extended = false)
    {
        GVSPBlock block;
        block.blockId = id;
        block.extended = extended;
        // Width times height is kBlockBytes, so the leader announces just as much as sendBlock
        // delivers.
        block.width = 100;
        block.height = 40;
        return block;
    }

    // The ramp depends on the block ID, so data that lands in the wrong block fails in
    // expectBlock. A failing ASSERT leaves only this helper; the test itself runs on.
    void sendBlock(uint64_t id, bool extended = false)
    {
        ASSERT_TRUE(
            m_server.sendAll(gvspBlockPackets(imageBlock(id, extended), rampData(kBlockBytes, id), kPayloadPerPacket)));
    }

    // The next delivered block: its ID and whether it came whole with the ramp of its ID; requeued.
    void expectBlock(Stream& stream, uint64_t id, bool complete)
    {
        // Takes whatever comes next, so a run of calls also checks the order of delivery and that
        // no extra block came in between.
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr) << "block " << id;
        EXPECT_EQ(pBuffer->Delivery().frameID, id);
        EXPECT_EQ((pBuffer->GetFlags() & zv::bsIncomplete) == 0, complete) << "block " << id;
        if (complete) {
            // Comparing whole vectors checks the filled size too: it must be 4000 bytes.
            const std::vector<uint8_t> payload(pBuffer->GetPayload(), pBuffer->GetPayload() + pBuffer->GetSizeFilled());
            EXPECT_EQ(payload, rampData(kBlockBytes, id)) << "block " << id;
        }
        requeue(stream, pBuffer);
    }

    // Counts lines that contain the text; a line with it twice counts once.
    size_t logged(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : systemLog())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    CGVSPTCPServer m_server;
    CGEVDevicePeer m_peer;
};

TEST_F(GEVTCPStreamTest, OpenAsksForTCPAndTheStreamConnectsToTheServerBehindSCEBA)
{
    DeviceModuleGEV& device = openPeer();
    // Opening must have written bit 0x400 to the peer, the same bit SetUp offers in 0x092C.
    EXPECT_EQ(m_peer.getRegister(0x0960) & 0x400, 0x400u);
    Stream& stream = createStream(device);
    EXPECT_EQ(stream.GetDriverTechnology(), "Socket API (TCP)");
    EXPECT_EQ(stream.GetTCPSourcePort(), m_server.port());
    // No UDP destination is set up for a TCP stream.
    EXPECT_EQ(m_peer.getRegister(0x0D00), 0u);
}

TEST_F(GEVTCPStreamTest, HundredFullHDFramesArriveByteForByte)
{
    // 2,073,600 bytes; at 8000 per packet that makes 259 full payload packets and one of 1600.
    constexpr size_t kFrameBytes = 1920 * 1080;
    constexpr size_t kPacketPayload = 8000;
    Stream& stream = startStream(4, kFrameBytes);
    // One frame's stream, built once: each frame gets its block ID in every header and in its first data bytes.
    GVSPBlock block = imageBlock(1);
    block.width = 1920;
    block.height = 1080;
    std::vector<uint8_t> data = rampData(kFrameBytes, 0);
    GVSPBytes bytes;
    std::vector<size_t> headers;
    for (const GVSPBytes& packet : gvspBlockPackets(block, data, kPacketPayload)) {
        // Offset of this packet's GVSP header: the bytes gathered so far plus the 4-byte length
        // prefix. It has to be taken before the insert below moves the end.
        headers.push_back(bytes.size() + 4);
        const GVSPBytes one = CGVSPTCPServer::framed(packet, static_cast<uint32_t>(packet.size()));
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    // Entry 0 is the leader and entry 1 the first payload packet, whose data follows its 8-byte
    // header.
    const size_t firstData = headers.at(1) + 8;
    for (uint64_t id = 1; id <= 100; ++id) {
        // The 16-bit block ID sits 2 bytes into each header. Leader, payload packets and trailer
        // must all carry the new one to belong to the same block.
        for (const size_t header : headers)
            zv::GigEVision::putUInt16(bytes.data() + header + 2, static_cast<uint16_t>(id));
        zv::GigEVision::putUInt32(bytes.data() + firstData, static_cast<uint32_t>(id));
        // The expected data gets the same four bytes as the stream. The rest is alike in all
        // frames, so these bytes are what exposes data left over from the frame before.
        zv::GigEVision::putUInt32(data.data(), static_cast<uint32_t>(id));
        ASSERT_TRUE(m_server.sendRaw(bytes));
        GenTLBuffer* pBuffer = next(stream);
        ASSERT_NE(pBuffer, nullptr) << "frame " << id;
        ASSERT_EQ(pBuffer->Delivery().frameID, id);
        ASSERT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u) << "frame " << id;
        ASSERT_EQ(pBuffer->GetSizeFilled(), kFrameBytes);
        ASSERT_EQ(std::memcmp(pBuffer->GetPayload(), data.data(), kFrameBytes), 0) << "frame " << id;
        requeue(stream, pBuffer);
    }
    EXPECT_EQ(m_server.connectionCount(), 1u);
}

// One fault in the byte stream and what the receiver must make of it. The bytes come from a
// function, so packets are built when the test runs and not while the table is set up.
struct FramingCase
{
    const char* name;
    // What the server sends between block 1 and block 2 (block ID 9 where one is meant).
    std::function<GVSPBytes()> bytes;
    // Whether the receiver must drop the connection and connect again.
    bool renews;
    // Whether block 9 is delivered, incomplete, before block 2.
    bool incompleteBlock;
    // Part of a log line that must appear at least once; null where none is asked for.
    const char* logLine;
};

// Each packet gets its own correct length prefix, so a fault built with this lies inside the
// packets and leaves the framing intact.
GVSPBytes concatenated(const std::vector<GVSPBytes>& packets)
{
    GVSPBytes bytes;
    for (const GVSPBytes& packet : packets) {
        const GVSPBytes one = CGVSPTCPServer::framed(packet, static_cast<uint32_t>(packet.size()));
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// The same block as imageBlock(9), as a free function because the table's lambdas stand outside
// the fixture and cannot reach its protected members.
GVSPBlock block9()
{
    GVSPBlock block;
    block.blockId = 9;
    block.width = 100;
    block.height = 40;
    return block;
}

class TCPFraming : public GEVTCPStreamTest, public ::testing::WithParamInterface<FramingCase>
{
};

// After each fault the next blocks come whole; the connection is renewed only where the framing is lost.
TEST_P(TCPFraming, RecoversForTheNextBlocks)
{
    const FramingCase& param = GetParam();
    Stream& stream = startStream(6);
    sendBlock(1);
    expectBlock(stream, 1, true);
    ASSERT_TRUE(m_server.sendRaw(param.bytes()));
    if (param.renews) {
        // Blocks 2 and 3 must go out on the new connection; sent earlier they could end up on the
        // one being dropped.
        ASSERT_TRUE(m_server.waitForConnection(2)) << "the connection was not renewed";
    }
    sendBlock(2);
    sendBlock(3);
    if (param.incompleteBlock)
        expectBlock(stream, 9, false);
    expectBlock(stream, 2, true);
    expectBlock(stream, 3, true);
    // An exact count, so a needless reconnect fails as well.
    EXPECT_EQ(m_server.connectionCount(), param.renews ? 2u : 1u);
    if (param.logLine != nullptr) {
        EXPECT_GE(logged(param.logLine), 1u) << param.logLine;
    }
}

// In the first row the prefix announces 4 bytes, less than a GVSP header of 8. The receiver has to
// consume just those 4, so that it meets block 2's prefix in the right place.
INSTANTIATE_TEST_SUITE_P(
    Cases, TCPFraming,
    ::testing::Values(
        FramingCase{"LengthFourDropsFourBytes", [] { return GVSPBytes{0, 0, 0, 4, 0xAA, 0xBB, 0xCC, 0xDD}; }, false,
                    false, "Short packet received! 4 bytes"},
        FramingCase{"GapMakesTheBlockIncomplete",
                    [] {
                        std::vector<GVSPBytes> packets =
                            gvspBlockPackets(block9(), rampData(kBlockBytes, 9), kPayloadPerPacket);
                        // Index 2 is the second payload packet, after the leader and the first
                        // one, so bytes 540 to 1079 are missing. The remaining prefixes are right
                        // and the connection stays.
                        packets.erase(packets.begin() + 2);
                        return concatenated(packets);
                    },
                    false, true, nullptr},
        FramingCase{"TestPacketIsSkipped",
                    [] {
                        GVSPBlock test = block9();
                        // Block ID 0 marks a test packet; it opens no block, so block 2 is the
                        // next delivery.
                        test.blockId = 0;
                        const std::vector<uint8_t> data(100, 0x5A);
                        return concatenated({gvspPayload(test, 1, data.data(), data.size())});
                    },
                    false, false, nullptr},
        FramingCase{"H264FormatIsSkipped",
                    [] {
                        GVSPBlock block = block9();
                        // The leader has already opened block 9, so the block is delivered, but
                        // incomplete because the data of format 5 is not taken.
                        GVSPBytes h264 = gvspHeader(block, 5, 1);
                        h264.resize(h264.size() + 300, 0x11);
                        return concatenated({gvspImageLeader(block), h264, gvspTrailer(block, 2)});
                    },
                    false, true, "Skipping block 0x9 with unknown/unsupported packet format identifier 0x05"},
        FramingCase{"ExtendedPacketShorterThanItsHeaderIsDiscarded",
                    [] {
                        GVSPBlock block = block9();
                        block.extended = true;
                        GVSPBytes header = gvspHeader(block, 3, 1);
                        // The header claims the extended form of 20 bytes, but 12 are sent. The
                        // prefix says 12 too, so the packet can be dropped without losing step.
                        header.resize(12);
                        return concatenated({header});
                    },
                    false, false, "shorter than the 20 bytes of its header"},
        FramingCase{"HugeLengthRenewsTheConnection",
                    [] {
                        // 0x7FFFFFFF is 2147483647. With such a length there is no telling where
                        // the next prefix lies, so only a new connection gets the receiver back in
                        // step.
                        GVSPBytes bytes{0x7F, 0xFF, 0xFF, 0xFF};
                        bytes.resize(1000, 0x33);
                        return bytes;
                    },
                    true, false, "Packet length 2147483647 exceeds the maximum"},
        FramingCase{"StallInsideAPacketRenewsTheConnection",
                    [] {
                        GVSPBlock block = block9();
                        GVSPBytes bytes = concatenated({gvspImageLeader(block)});
                        const std::vector<uint8_t> data(500, 0x44);
                        GVSPBytes payload =
                            CGVSPTCPServer::framed(gvspPayload(block, 1, data.data(), data.size()), 8 + 500);
                        // The prefix announces 508 bytes (header 8, data 500), but only 108 follow
                        // it. The leader before it opened block 9, so that block still comes out,
                        // incomplete.
                        payload.resize(4 + 8 + 100);
                        bytes.insert(bytes.end(), payload.begin(), payload.end());
                        return bytes;
                    },
                    true, true, "Only part of a packet of 508 bytes arrived in time"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GEVTCPStreamTest, ExtendedPayloadPacketsFillTheBlock)
{
    Stream& stream = startStream(4);
    // This ID needs more than 32 bits: cut to 32 or 16 bits it would read 1 and the frameID check
    // would fail.
    sendBlock(0x100000001ull, true);
    expectBlock(stream, 0x100000001ull, true);
}

TEST_F(GEVTCPStreamTest, TheConnectionIsKeptAcrossStopAndStart)
{
    Stream& stream = startStream(4);
    sendBlock(1);
    expectBlock(stream, 1, true);
    stop(stream);
    GenTLBuffer* pBuffer = nullptr;
    // Collects what may still have been delivered before the stop and requeues it, so that block 2
    // is the next to come out after the restart.
    while ((pBuffer = next(stream, 0)) != nullptr)
        requeue(stream, pBuffer);
    start(stream);
    sendBlock(2);
    expectBlock(stream, 2, true);
    EXPECT_EQ(m_server.connectionCount(), 1u);
}

struct CreationCase
{
    const char* name;
    uint32_t version;
    uint32_t sceba;
    // Status the peer answers for 0x0D3C; 0 leaves the register readable.
    uint16_t scebaStatus;
    bool portZero;
    bool created;
};

class TCPStreamCreation : public GEVTCPStreamTest, public ::testing::WithParamInterface<CreationCase>
{
};

// The stream server's port lies behind SCEBAx whatever the version; without it there is no TCP stream.
TEST_P(TCPStreamCreation, NeedsTheServerPortBehindSCEBA)
{
    const CreationCase& param = GetParam();
    m_peer.setRegister(0x0000, param.version);
    m_peer.setRegister(0x0D3C, param.sceba);
    if (param.scebaStatus != 0)
        m_peer.setStatus(0x0D3C, param.scebaStatus);
    if (param.portZero)
        m_peer.setRegister(kExtendedBootstrap + 0x50, 0);
    DeviceModuleGEV& device = openPeer();
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    if (!param.created) {
        // CreateStream is called directly because the exception is the expected result here.
        // Afterwards the device must not list a half-built stream.
        EXPECT_THROW(device.CreateStream(0), zv::ETLIOError);
        EXPECT_EQ(device.GetStream(0), nullptr);
        return;
    }
    auto* pStream = dynamic_cast<Stream*>(device.CreateStream(0));
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(pStream->GetTCPSourcePort(), m_server.port());
}

// Both versions give the same result. The other rows each take away one thing: the address, the
// reading of it, or the port behind it.
INSTANTIATE_TEST_SUITE_P(Cases, TCPStreamCreation,
                         ::testing::Values(CreationCase{"Version21", 0x00020001, kExtendedBootstrap, 0, false, true},
                                           CreationCase{"Version11", 0x00010001, kExtendedBootstrap, 0, false, true},
                                           CreationCase{"SCEBAZero", 0x00020001, 0, 0, false, false},
                                           CreationCase{"SCEBAUnreadable", 0x00020001, kExtendedBootstrap, 0x8003,
                                                        false, false},
                                           CreationCase{"PortZero", 0x00020001, kExtendedBootstrap, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tcpstream
} // namespace gevtest
