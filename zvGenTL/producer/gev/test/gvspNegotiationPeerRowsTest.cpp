/*
 * Runs the packet size search that creating a stream sets off, one table row per run, against a
 * scripted peer. A write hook plays both the device and the network path: a write to kSCPS with
 * the top bit set is recorded and, if the size fits the path, answered with a test packet to the
 * stream's port. The test then compares the sizes fired, the value left in the register and, where
 * the row names one, a log line. The hook fills m_fired while CreateStream runs, and the test
 * reads it only after that call has returned.
 */
#include "gevDevicePeer.h"
#include "gevPeerDeviceTest.h"
#include "gevTestSupport.h"
#include "gvspSender.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"
#include "gev/packetSizeNegotiation.h"

#include "praxen/producerRegistries.h"

#include "base/deviceNetworkHelpers.h"

#include <optional>
#include <string>
#include <vector>

namespace gevtest {
namespace gvspnegotiationpeerrows {
namespace {

using Stream = zv::DataStreamModuleGEV_UDP_Socket;

constexpr uint32_t kSCPS = 0x0D04;
constexpr uint32_t kSCP = 0x0D00;

struct PeerCase
{
    const char* name;
    uint32_t adapterMtu;
    // Selects the vendor part of the peer's MAC address. It changes the first size tried: at an
    // adapter MTU of 9000 the search starts at 9000 with it and at 8988 without.
    bool maker;
    // DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE.
    uint32_t mode;
    // The size in a fire is 16 bits wide, so 0xFFFF lets every size through, while 0 drops them
    // all.
    uint32_t pathMtu;
    // The byte of the test data that the path changes; none when negative.
    int corruptAt;
    // The sizes fired first (all of them when expectAll).
    std::vector<uint32_t> tried;
    bool expectAll;
    // The whole register value, not only the size: 0x400005A0 holds the size 0x5A0, which is 1440,
    // below a flag bit.
    uint32_t written;
    // An empty text skips the check of the log.
    const char* logLine;
};

// The scripted peer fires a test packet of the size written with the fire bit, from its own address to the
// stream's port, over an emulated path: larger than the path's MTU it is dropped, and one byte may be changed.
class NegotiationThroughThePeer : public GEVPeerDeviceTest, public ::testing::WithParamInterface<PeerCase>
{
protected:
    void SetUp() override
    {
        GEVPeerDeviceTest::SetUp();
        const PeerCase& param = GetParam();
        setAdapters({makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, param.adapterMtu, 1000)});
        m_peer.setRegister(kSCPS, 1400);
        m_peer.setRegister(0x0934, 0x02000002);
        m_peer.setDiscovery("SN1", "Peer", param.maker ? zv::getVendorOUI(1) + 0x500000 : 0x020000ABCDEFull,
                            m_peer.address());
        m_peer.setWriteHook([this](uint32_t address, uint32_t value, const std::function<uint32_t(uint32_t)>& read) {
            if (address != kSCPS || (value & 0x80000000) == 0)
                return;
            const uint32_t size = value & 0xFFFF;
            m_fired.push_back(size);
            // A size below 36 has no room for the headers, and the unsigned subtractions below
            // would wrap around.
            if (size > GetParam().pathMtu || size < 36)
                return;
            // The size counts the 20 bytes of IP and 8 bytes of UDP header that the socket adds
            // itself. A size of 576 thus gives a datagram of 548 bytes: 8 bytes of GVSP header and
            // 540 of pattern.
            GVSPBytes packet(size - 28, 0);
            packet[4] = 0x04;
            const std::vector<uint8_t> pattern = zv::TestPacketPattern(size - 36);
            std::copy(pattern.begin(), pattern.end(), packet.begin() + 8);
            const int corruptAt = GetParam().corruptAt;
            // The index counts within the pattern, so a packet too short to hold that byte arrives
            // intact. With corruptAt 1000, a size of 1036 carries pattern bytes 0 to 999 and
            // passes.
            if (corruptAt >= 0 && static_cast<size_t>(corruptAt) < pattern.size())
                packet[8 + static_cast<size_t>(corruptAt)] ^= 0x5A;
            // The destination port is read at the moment of the fire, since the host sets it
            // during stream creation.
            m_sender.send(static_cast<uint16_t>(read(kSCP) & 0xFFFF), packet);
        });
    }

    void TearDown() override
    {
        // The hook uses this fixture's members, so it is removed before the base class tears down.
        m_peer.setWriteHook({});
        GEVPeerDeviceTest::TearDown();
    }

    // Folds only neighbouring repeats, such as a second attempt at one size. A size that comes
    // back later in the search is listed again.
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
    std::vector<uint32_t> m_fired;
};

TEST_P(NegotiationThroughThePeer, WritesTheLargestIntactSize)
{
    const PeerCase& param = GetParam();
    DeviceModuleGEV& device = discoverAndOpen(m_peer);
    {
        // The mode has to be set before CreateStream, which runs the whole search before it
        // returns.
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        device.SetParam(DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE, &param.mode, sizeof(param.mode));
        ASSERT_NE(dynamic_cast<Stream*>(device.CreateStream(0)), nullptr);
    }
    const std::vector<uint32_t> tried = triedSizes();
    if (param.expectAll) {
        EXPECT_EQ(tried, param.tried);
    } else {
        // Stops the test here if too few sizes were fired, because the range below would otherwise
        // run past the end of tried.
        ASSERT_GE(tried.size(), param.tried.size());
        EXPECT_EQ(std::vector<uint32_t>(tried.begin(), tried.begin() + static_cast<std::ptrdiff_t>(param.tried.size())),
                  param.tried);
    }
    EXPECT_EQ(m_peer.getRegister(kSCPS), param.written);
    if (param.logLine[0] != '\0') {
        EXPECT_EQ(deviceLogged(param.logLine), 1u) << param.logLine;
    }
}

// DoublingFrom576 on a path of 1500: 576 and 1152 pass and 2304 is dropped, so the search halves
// the gap. 1728 fails, 1440 passes, 1584 and 1512 fail, and 1440 is kept. In NoTestPacketArrives
// each size after 9000 lies about midway between the last failure and 576: 4788, 2680, 1628 and so
// on.
INSTANTIATE_TEST_SUITE_P(
    Cases, NegotiationThroughThePeer,
    ::testing::Values(PeerCase{"DoublingFrom576",
                               9000,
                               true,
                               1,
                               1500,
                               -1,
                               {576, 1152, 2304, 1728, 1440, 1584, 1512},
                               true,
                               0x400005A0,
                               ""},
                      PeerCase{"AllPass", 9000, true, 0, 0xFFFF, -1, {9000}, true, 0x40002328, ""},
                      PeerCase{"AllPassOtherMaker", 9000, false, 0, 0xFFFF, -1, {8988}, true, 0x4000231C, ""},
                      PeerCase{"CorruptedByte1000",
                               9000,
                               true,
                               0,
                               0xFFFF,
                               1000,
                               {9000, 1036},
                               false,
                               0x4000040C,
                               "Test packet validation failed: Byte 1000 of the actual payload"},
                      PeerCase{"MtuZeroIs8000",
                               0,
                               true,
                               0,
                               0xFFFF,
                               -1,
                               {8000},
                               true,
                               0x40001F40,
                               "AutoNegotiateOptimalSCPSValue: Interface lo display reported a MTU size of 0 bytes."},
                      PeerCase{"Mtu500Is576", 500, true, 0, 0xFFFF, -1, {576}, true, 0x40000240, ""},
                      // A path that drops every test packet: the device's own value stays.
                      PeerCase{"NoTestPacketArrives",
                               9000,
                               true,
                               0,
                               0,
                               -1,
                               {9000, 4788, 2680, 1628, 1100, 836},
                               false,
                               1400,
                               "Keeping the device's packet size of 1400 bytes."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gvspnegotiationpeerrows
} // namespace gevtest
