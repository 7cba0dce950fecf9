#include "gevDevicePeer.h"
#include "gevPeerDeviceTest.h"
#include "gevTestSupport.h"
#include "gvspMultiPortSender.h"
#include "gvspSender.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"
#include "gev/RSSManager_Socket.h"
#include "gev/TrafficSim.h"

#include "praxen/producerRegistries.h"

#include "base/deviceNetworkHelpers.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace gevtest {
namespace multicoreacquisition {
namespace {

using zv::GenTLBuffer;
using Stream = zv::DataStreamModuleGEV_UDP_Socket;
namespace mc = zv::multiCoreRegisters;

constexpr uint32_t kPortTableAddress = 0x02000000;
constexpr uint32_t kPacketSize = 576;
constexpr size_t kBlockBytes = 4000;

uint8_t keyByte(size_t i)
{
    return static_cast<uint8_t>(i * 37 + 1);
}

// A device of the maker's range with the RSS registers (up to 4 ports), PACKETRESEND and a stream source port,
// on an adapter whose RSS data (two cores, 0 and 1) the test injects.
class MultiCoreAcquisition : public GEVPeerDeviceTest
{
protected:
    void SetUp() override
    {
        GEVPeerDeviceTest::SetUp();
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000)});
        // The stream's lines too.
        std::string flags = "<DebugWriterList>";
        for (int i = 0; i < 400; ++i)
            for (const char* writer : {"GigEVisionDevice", "zvPelkan", "zvQuorin"})
                flags += std::string("<DebugWriter name=\"") + writer + std::to_string(i) +
                         "\" flags=\"111111\" outputmask=\"010\"/>";
        writeDebugFlags(flags + "</DebugWriterList>");
        m_peer.setDiscovery("PEER01", "Peer", zv::getVendorOUI(1) + 0x10, m_peer.address());
        m_peer.setHighRegister(0x02010000, 1);
        m_peer.setHighRegister(0x02010004, 2);
        m_peer.setHighRegister(0x02010008, 4);
        m_peer.setRegister(0x0934, 0x00000006);
        m_peer.setRegister(0x092C, 0x80000000);
        m_peer.setRegister(0x0D04, kPacketSize);
        m_peer.setRegister(0x0D1C, m_sender.basePort());
        injectTwoCores();
    }

    // The adapter "lo" hashes to cores 0 and 1 in turn.
    static void injectTwoCores()
    {
        zv::SetRSSDataSource([](const std::string& adapter, uint8_t* pKey, std::vector<uint8_t>* pTable) {
            if (adapter != "lo")
                return false;
            for (size_t i = 0; i < zv::RSSManager::kHashKeyBytes; ++i)
                pKey[i] = keyByte(i);
            pTable->resize(128);
            for (size_t i = 0; i < pTable->size(); ++i)
                (*pTable)[i] = static_cast<uint8_t>(i % 2);
            return true;
        });
    }

    void TearDown() override
    {
        zv::SetRSSDataSource({});
        GEVPeerDeviceTest::TearDown();
    }

    Stream& createStream()
    {
        m_pDevice = &discoverAndOpen(m_peer);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        const uint8_t negotiate = 0;
        m_pDevice->SetParam(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &negotiate, sizeof(negotiate));
        return dynamic_cast<Stream&>(*m_pDevice->CreateStream(0));
    }

    static void start(Stream& stream, size_t buffers)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        for (size_t i = 0; i < buffers; ++i)
            stream.QueueBufferByHandle(stream.AnnounceBuffer(nullptr, kBlockBytes, nullptr), 0);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    }

    static void stop(Stream& stream)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    }

    static uint16_t word(const Bytes& table, size_t offset)
    {
        return static_cast<uint16_t>((table.at(offset) << 8) | table.at(offset + 1));
    }

    // The core that a device source port reaches at the stream's host port.
    uint8_t coreOf(Stream& stream, uint16_t port) const
    {
        uint8_t key[zv::RSSManager::kHashKeyBytes];
        for (size_t i = 0; i < sizeof(key); ++i)
            key[i] = keyByte(i);
        const uint32_t hash = zv::calculateRSSHash("127.0.0.1", port, "127.0.0.1", stream.GetHostPort(), key);
        return stream.GetRSSManager()->GetCPUForHash(hash);
    }

    CGEVDevicePeer m_peer;
    CGVSPMultiPortSender m_sender;
    DeviceModuleGEV* m_pDevice = nullptr;
};

struct IntervalCase
{
    const char* name;
    uint32_t switchInterval;
    uint32_t maximumGap;
};

class MultiCoreSwitchInterval : public MultiCoreAcquisition, public ::testing::WithParamInterface<IntervalCase>
{
};

// At the start one source port per core goes to the device, each reaching its own core, and the maximum gap grows
// with the packets a port sends in a row.
TEST_P(MultiCoreSwitchInterval, ChoosesAPortPerCoreAndTheGapFromTheInterval)
{
    Stream& stream = createStream();
    ASSERT_NE(stream.GetRSSManager(), nullptr);
    writeRegister(stream, mc::kEnable, 1);
    writeRegister(stream, mc::kCoreSwitchInterval, GetParam().switchInterval);
    start(stream, 1);
    const Bytes table = m_peer.highMemory(kPortTableAddress);
    ASSERT_EQ(table.size(), 36u);
    EXPECT_EQ(word(table, 0), 1u);
    EXPECT_EQ(word(table, 2), 0u);
    EXPECT_EQ(word(table, 4), GetParam().switchInterval);
    const std::vector<uint16_t> ports = stream.GetMultiCorePorts();
    ASSERT_EQ(ports.size(), 2u);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(word(table, 6 + 2 * i), i < ports.size() ? ports[i] : 0u) << i;
    // In the order of their cores, from the device's source port on, never its GVCP port.
    EXPECT_EQ(coreOf(stream, ports[0]), 0u);
    EXPECT_EQ(coreOf(stream, ports[1]), 1u);
    for (uint16_t port : ports) {
        EXPECT_GE(port, m_sender.basePort());
        EXPECT_NE(port, m_peer.port());
    }
    EXPECT_EQ(readRegister(stream, dataStreamRegisters::kResendMaximumGapSize), GetParam().maximumGap);
    stop(stream);
}

INSTANTIATE_TEST_SUITE_P(Cases, MultiCoreSwitchInterval,
                         ::testing::Values(IntervalCase{"Interval63", 63, 128}, IntervalCase{"Interval64", 64, 256},
                                           IntervalCase{"Interval128", 128, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

// Writing zvResendUserControlledEnable recomputes the ports and writes them to the device; while that write
// waits for the device, the stream's registers stay readable (the capture thread reads them for every block).
TEST_F(MultiCoreAcquisition, RecomputingThePortsHoldsNoRegisterLockDuringTheDeviceWrite)
{
    Stream& stream = createStream();
    writeRegister(stream, mc::kEnable, 1);
    // The stream knows the device's source port from its first start on.
    start(stream, 1);
    stop(stream);
    m_peer.setAnswerDelay(kPortTableAddress, std::chrono::milliseconds(1000));
    m_peer.clearCommands();
    std::atomic<bool> isWritten{false};
    std::thread writer([&] {
        writeRegister(stream, gevStreamRegisters::kResendUserControlledEnable, 0);
        isWritten = true;
    });
    const bool isSent = waitUntil([&] {
        for (const LoggedCommand& command : m_peer.commands())
            if (command.command == kWriteMemCmd && command.addresses.at(0) == kPortTableAddress)
                return true;
        return false;
    });
    const uint32_t gap = readRegister(stream, dataStreamRegisters::kResendMaximumGapSize);
    const bool isReadFirst = !isWritten;
    writer.join();
    EXPECT_TRUE(isSent);
    EXPECT_TRUE(isReadFirst);
    EXPECT_NE(gap, 0u);
}

// Not enabled: the table holds 1, 0, 0, no port is kept and the gap is the default one.
TEST_F(MultiCoreAcquisition, NotEnabledWritesAnEmptyTableAndKeepsTheDefaultGap)
{
    Stream& stream = createStream();
    start(stream, 1);
    Bytes expected(36, 0);
    expected[1] = 1;
    EXPECT_EQ(m_peer.highMemory(kPortTableAddress), expected);
    EXPECT_TRUE(stream.GetMultiCorePorts().empty());
    EXPECT_EQ(readRegister(stream, dataStreamRegisters::kResendMaximumGapSize), 20u);
    stop(stream);
}

// A core count of 1: one port, written with a switch interval of 0.
TEST_F(MultiCoreAcquisition, OnePortWritesNoSwitchInterval)
{
    Stream& stream = createStream();
    writeRegister(stream, mc::kEnable, 1);
    writeRegister(stream, mc::kCoreCount, 1);
    writeRegister(stream, mc::kFirstCoreIndex, 1);
    start(stream, 1);
    const Bytes table = m_peer.highMemory(kPortTableAddress);
    ASSERT_EQ(table.size(), 36u);
    EXPECT_EQ(word(table, 4), 0u);
    const std::vector<uint16_t> ports = stream.GetMultiCorePorts();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(word(table, 6), ports[0]);
    EXPECT_EQ(word(table, 8), 0u);
    EXPECT_EQ(coreOf(stream, ports[0]), 1u);
    stop(stream);
}

// While the user controls the resend parameters nothing is computed or written at the start.
TEST_F(MultiCoreAcquisition, UserControlledParametersWriteNoTable)
{
    Stream& stream = createStream();
    writeRegister(stream, mc::kEnable, 1);
    writeRegister(stream, gevStreamRegisters::kResendUserControlledEnable, 1);
    start(stream, 1);
    EXPECT_TRUE(m_peer.highMemory(kPortTableAddress).empty());
    EXPECT_TRUE(stream.GetMultiCorePorts().empty());
    stop(stream);
}

// End to end: with two cores enabled the TrafficSim opens both ports towards the host, the device sends its groups
// of packets from both, and every frame arrives whole; a datagram from a port the table does not name is not the
// device's.
TEST_F(MultiCoreAcquisition, FramesArriveWholeFromBothPorts)
{
    Stream& stream = createStream();
    writeRegister(stream, mc::kEnable, 1);
    writeRegister(stream, mc::kCoreSwitchInterval, 4);
    // The first start tells the device's ports; the second, with their sockets there, finds the same ones.
    start(stream, 0);
    ASSERT_TRUE(m_sender.applyTable(m_peer.highMemory(kPortTableAddress)));
    stop(stream);
    const std::vector<uint16_t> ports = m_sender.activePorts();
    ASSERT_EQ(ports.size(), 2u);
    for (uint16_t port : ports)
        m_sender.drain(port, 50);
    start(stream, 4);
    EXPECT_EQ(ports, stream.GetMultiCorePorts());
    ASSERT_NE(m_pDevice->GetTrafficSim(), nullptr);
    EXPECT_EQ(m_pDevice->GetTrafficSim()->GetClientCount(), 1u);
    for (uint16_t port : ports) {
        const std::vector<size_t> dummies = m_sender.drain(port, 500);
        ASSERT_FALSE(dummies.empty()) << port;
        EXPECT_EQ(dummies.front(), 16u);
    }
    for (uint64_t k = 1; k <= 8; ++k) {
        GVSPBlock block;
        block.blockId = k;
        block.width = 100;
        block.height = 40;
        for (const GVSPBytes& packet : gvspBlockPackets(block, rampData(kBlockBytes, k), kPacketSize - 36))
            m_sender.send(stream.GetHostPort(), packet);
        GenTLBuffer* pBuffer = nullptr;
        stream.WaitForNewBuffer(5000, &pBuffer, true);
        ASSERT_NE(pBuffer, nullptr) << k;
        EXPECT_EQ(pBuffer->Delivery().frameID, k);
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, 0u) << k;
        EXPECT_EQ(std::vector<uint8_t>(pBuffer->GetPayload(), pBuffer->GetPayload() + pBuffer->GetSizeFilled()),
                  rampData(kBlockBytes, k))
            << k;
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.QueueBufferByHandle(pBuffer, 0);
    }
    // The last port is not in the table: its block finds no taker.
    CGVSPSender stranger;
    GVSPBlock block;
    block.blockId = 9;
    stranger.sendAll(stream.GetHostPort(), gvspBlockPackets(block, rampData(kBlockBytes, 9), kPacketSize - 36));
    GenTLBuffer* pBuffer = nullptr;
    stream.WaitForNewBuffer(300, &pBuffer, true);
    EXPECT_EQ(pBuffer, nullptr);
    stop(stream);
}

// A stream whose GVCP client lost its control socket cannot ask for the adapter: the line, and no manager.
TEST_F(MultiCoreAcquisition, UnconnectedClientSocketGivesNoManager)
{
    zv::SetRSSDataSource({});
    Stream& stream = createStream();
    ASSERT_EQ(stream.GetRSSManager(), nullptr);
    injectTwoCores();
    m_pDevice->GetGVCPClient()->Disconnect();
    const zv::NetworkInterfaceInfo adapter = makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000);
    stream.SetUpMultiCoreAcquisition(true, 4, &adapter, "127.0.0.1");
    EXPECT_EQ(stream.GetRSSManager(), nullptr);
    EXPECT_EQ(deviceLogged("Unconnected client socket detected! Can't query adapter information for Multi-Core "
                           "Acquisition. Related features will not be available for this data stream."),
              1u);
}

} // namespace
} // namespace multicoreacquisition
} // namespace gevtest
