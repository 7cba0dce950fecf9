#include "gevDevicePeer.h"
#include "gevPeerDeviceTest.h"
#include "gevTestSupport.h"
#include "gvspSender.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"
#include "gev/packetSizeNegotiation.h"

#include "praxen/producerRegistries.h"

#include "base/deviceNetworkHelpers.h"

#include <atomic>
#include <thread>

namespace gevtest {
namespace gvspnegotiationpeertest {

using Stream = zv::DataStreamModuleGEV_UDP_Socket;

constexpr uint32_t kSCPS = 0x0D04;
constexpr uint32_t kSCP = 0x0D00;
constexpr uint32_t kTestRegister = 0x0B80;

// The scripted peer with test data and a MAC of the system maker on an adapter of MTU 9000: a fire of SCPS sends
// one test packet of the size from 127.0.0.1 to the stream's port, dropped when it exceeds the emulated path MTU.
class GVSPNegotiationPeer : public GEVPeerDeviceTest
{
protected:
    void SetUp() override
    {
        GEVPeerDeviceTest::SetUp();
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 9000, 1000)});
        m_peer.setRegister(kSCPS, 1400);
        m_peer.setRegister(0x0934, 0x02000002);
        m_peer.setDiscovery("SN1", "Peer", zv::getVendorOUI(1) + 0x500000, m_peer.address());
        m_peer.setWriteHook([this](uint32_t address, uint32_t value, const std::function<uint32_t(uint32_t)>& read) {
            if (address != kSCPS || (value & 0x80000000) == 0)
                return;
            const uint32_t size = value & 0xFFFF;
            m_fired.push_back(size);
            if (size > m_pathMtu || size < 36)
                return;
            GVSPBytes packet(size - 28, 0);
            packet[4] = 0x04;
            const std::vector<uint8_t> pattern = zv::TestPacketPattern(size - 36);
            std::copy(pattern.begin(), pattern.end(), packet.begin() + 8);
            m_sender.send(static_cast<uint16_t>(read(kSCP) & 0xFFFF), packet);
        });
    }

    void TearDown() override
    {
        m_peer.setWriteHook({});
        GEVPeerDeviceTest::TearDown();
    }

    DeviceModuleGEV& openPeer() { return discoverAndOpen(m_peer); }

    Stream& createStream(DeviceModuleGEV& device)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        return dynamic_cast<Stream&>(*device.CreateStream(0));
    }

    // The sizes fired, a second attempt at the same size left out; peer thread only writes while a stream is made.
    std::vector<uint32_t> triedSizes() const
    {
        std::vector<uint32_t> sizes;
        for (uint32_t size : m_fired)
            if (sizes.empty() || sizes.back() != size)
                sizes.push_back(size);
        return sizes;
    }

    CGEVDevicePeer m_peer;
    CGVSPSender m_sender;
    uint32_t m_pathMtu = 1500;
    std::vector<uint32_t> m_fired;
};

TEST_F(GVSPNegotiationPeer, CreationFindsTheLargestSizeThePathCarries)
{
    DeviceModuleGEV& device = openPeer();
    Stream& stream = createStream(device);
    EXPECT_EQ(triedSizes(), (std::vector<uint32_t>{9000, 4788, 2680, 1628, 1100, 2200, 1648, 1372, 1508, 1440}));
    EXPECT_EQ(m_peer.getRegister(kSCPS), 0x400005A0u);
    EXPECT_EQ(stream.GetPayloadPerPacket(), 1440u - 28u);
}

TEST_F(GVSPNegotiationPeer, OffWhenTheDeviceSaysSo)
{
    DeviceModuleGEV& device = openPeer();
    const uint8_t negotiate = 0;
    device.SetParam(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &negotiate, sizeof(negotiate));
    createStream(device);
    EXPECT_TRUE(m_fired.empty());
    EXPECT_EQ(m_peer.getRegister(kSCPS), 1400u);
}

// A register read of another thread started during the search comes after its last SCPS write.
TEST_F(GVSPNegotiationPeer, OtherTransactionsWaitForTheEnd)
{
    DeviceModuleGEV& device = openPeer();
    m_peer.clearCommands();
    std::atomic<bool> started{false};
    std::thread reader;
    m_peer.setWriteHook([&](uint32_t address, uint32_t value, const std::function<uint32_t(uint32_t)>&) {
        if (address == kSCPS && (value & 0x80000000) != 0 && !started.exchange(true))
            reader = std::thread([&] {
                uint32_t raw = 0;
                size_t size = sizeof(raw);
                device.GetRemotePort()->Read(kTestRegister, &raw, &size);
            });
    });
    m_pathMtu = 0;
    createStream(device);
    ASSERT_TRUE(started);
    reader.join();
    m_peer.setWriteHook({});
    const std::vector<LoggedCommand> commands = m_peer.commands();
    size_t lastSCPSWrite = 0;
    size_t otherRead = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].command == kWriteRegCmd && commands[i].addresses.at(0) == kSCPS)
            lastSCPSWrite = i;
        if (commands[i].command == kReadRegCmd && commands[i].addresses.at(0) == kTestRegister)
            otherRead = i;
    }
    EXPECT_GT(otherRead, lastSCPSWrite);
    // Not one test packet came: the last write put the device's own value back.
    EXPECT_EQ(m_peer.getRegister(kSCPS), 1400u);
}

} // namespace gvspnegotiationpeertest
} // namespace gevtest
