/*
 * Checks what a device module and its UDP stream do on the wire once a connection was lost and has
 * come back. A scripted peer plays the device: the tests change its registers, its answers to
 * discovery or its status codes, wait until the module has noticed, and judge the outcome by the
 * peer's registers or its log of commands. For the stream test that log is cleared before each
 * start, so a count belongs to one start alone. Stream calls run under the library's global lock.
 */
#include "gevPeerDeviceTest.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"

#include "praxen/GenTLBuffer.h"

namespace gevtest {
namespace streamreconnecttest {

constexpr uint32_t kHeartbeatRegister = 0x0938;
constexpr uint32_t kGVSPConfigurationRegister = 0x0960;
constexpr uint32_t kCCPRegister = 0x0A00;
constexpr uint32_t kSCPRegister = 0x0D00;

using Stream = zv::DataStreamModuleGEV_UDP_Socket;

// A version 2.1 peer at 127.0.0.5 with a short heartbeat, opened with control, and its first stream.
class GEVStreamReconnect : public GEVPeerDeviceTest
{
protected:
    // The registers are filled before discover and open, so the module meets these values from its
    // first contact with the peer.
    DeviceModuleGEV& openPeer()
    {
        m_peer.setRegister(0x0000, 0x00020001);
        m_peer.setRegister(0x0D04, 576);
        m_peer.setRegister(kHeartbeatRegister, 150);
        DeviceModuleGEV& found = discover(m_peer);
        found.SetHeartbeatDiscoveryTimeoutMs(50);
        EXPECT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
        return found;
    }

    // Switches the packet size negotiation off first, because CreateStream would otherwise run it.
    // One buffer of 4000 bytes is announced and queued, ready for the first start.
    Stream& createStream(DeviceModuleGEV& device)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        const uint8_t negotiate = 0;
        device.SetParam(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &negotiate, sizeof(negotiate));
        Stream& stream = dynamic_cast<Stream&>(*device.CreateStream(0));
        stream.QueueBufferByHandle(stream.AnnounceBuffer(nullptr, 4000, nullptr), 0);
        return stream;
    }

    // Stops right after the start: no image data is needed, as the register reads made by the
    // start are what counts.
    static void startAndStop(Stream& stream)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
        stream.StopAcquisition(ACQ_STOP_FLAGS_KILL);
    }

    // The peer loses the device's control until the heartbeat notices it, then grants it again.
    void loseAndRegainControl(DeviceModuleGEV& device)
    {
        m_peer.setStatus(kCCPRegister, 0x8006);
        ASSERT_TRUE(waitUntil([&] { return device.GetAccessMode() == DEVICE_ACCESS_NONE; }));
        m_peer.setStatus(kCCPRegister, 0);
        ASSERT_TRUE(waitUntil([&] { return device.GetAccessMode() == DEVICE_ACCESS_CONTROL; }));
    }

    CGEVDevicePeer m_peer{"127.0.0.5"};
};

// A device that came back with its GVSP configuration reset gets the extended block IDs again.
TEST_F(GEVStreamReconnect, ReconnectConfiguresTheStreamChannelsAgain)
{
    DeviceModuleGEV& device = openPeer();
    ASSERT_EQ(m_peer.getRegister(kGVSPConfigurationRegister), 0x40000000u);
    // With automatic deletion off, the module of a lost device stays in place, so the reference in
    // device is still valid after the update.
    writeRegister(*m_pInterface, interfaceRegisters::kAutoDeleteLostDevicesEnable, 0);
    m_peer.setAnswersDiscovery(false);
    EXPECT_TRUE(update());
    ASSERT_TRUE(device.IsLost());
    // Zeroed while the device is lost, so the value expected at the end can only come from a new
    // write on reconnection.
    m_peer.setRegister(kGVSPConfigurationRegister, 0);
    m_peer.setAnswersDiscovery(true);
    update();
    EXPECT_FALSE(device.IsLost());
    EXPECT_EQ(m_peer.getRegister(kGVSPConfigurationRegister), 0x40000000u);
}

struct StaleCase
{
    const char* name;
    bool loseControl;
    bool refreshes;
};

class StreamDataAfterAccessChange : public GEVStreamReconnect, public ::testing::WithParamInterface<StaleCase>
{
};

// The stream reads its channel registers at its first start; again at a later start only after a loss of access.
TEST_P(StreamDataAfterAccessChange, IsReadAgainOnlyAfterALoss)
{
    DeviceModuleGEV& device = openPeer();
    Stream& stream = createStream(device);
    m_peer.clearCommands();
    startAndStop(stream);
    ASSERT_GE(readsOf(m_peer, kSCPRegister), 1u);
    if (GetParam().loseControl)
        loseAndRegainControl(device);
    // Cleared after the loss and return of control, so their own register traffic does not count
    // as a read by the second start.
    m_peer.clearCommands();
    {
        // The inner block releases the lock before startAndStop takes it again itself.
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        stream.QueueBufferByHandle(stream.AnnounceBuffer(nullptr, 4000, nullptr), 0);
    }
    startAndStop(stream);
    EXPECT_EQ(readsOf(m_peer, kSCPRegister) != 0, GetParam().refreshes);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamDataAfterAccessChange,
                         ::testing::Values(StaleCase{"Kept", false, false}, StaleCase{"Lost", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace streamreconnecttest
} // namespace gevtest
