#include "gevDevicePeer.h"
#include "gevPeerDeviceTest.h"
#include "gevTestSupport.h"

#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"
#include "gev/RSSManager_Socket.h"

#include "praxen/producerRegistries.h"

#include "base/deviceNetworkHelpers.h"

#include <string>
#include <thread>

namespace gevtest {
namespace multicore {
namespace {

using Stream = zv::DataStreamModuleGEV_UDP_Socket;
namespace mc = zv::multiCoreRegisters;

constexpr uint32_t kRSSCapability = 0x02010000;
constexpr uint32_t kRSSInterfaceVersion = 0x02010004;
constexpr uint32_t kRSSMaxPorts = 0x02010008;
constexpr uint32_t kImplementedFlagsB = 0x80000004;

struct SetUpCase
{
    const char* name;
    bool makerMAC;
    // 0: no readout; otherwise the indirection table's length (cores 4-7 in turn).
    size_t tableLength;
    uint32_t interfaceVersion;
    uint32_t maxPorts;
    const char* displayName;
    const char* logLine;
    // Expected when the features are implemented.
    bool implemented;
    uint32_t coreCount;
    bool symmetric;
};

class MultiCoreSetUp : public GEVPeerDeviceTest, public ::testing::WithParamInterface<SetUpCase>
{
protected:
    void SetUp() override
    {
        GEVPeerDeviceTest::SetUp();
        zv::NetworkInterfaceInfo adapter = makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {}, 65536, 1000);
        adapter.displayName = GetParam().displayName;
        setAdapters({adapter});
        std::string flags = "<DebugWriterList>";
        for (int i = 0; i < 400; ++i)
            for (const char* writer : {"GigEVisionDevice", "zvPelkan", "zvQuorin"})
                flags += std::string("<DebugWriter name=\"") + writer + std::to_string(i) +
                         "\" flags=\"111111\" outputmask=\"010\"/>";
        writeDebugFlags(flags + "</DebugWriterList>");
        m_peer.setRegister(0x0D04, 576);
    }

    void TearDown() override
    {
        zv::SetRSSDataSource({});
        GEVPeerDeviceTest::TearDown();
    }

    Stream& createStream()
    {
        DeviceModuleGEV& device = discoverAndOpen(m_peer);
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        return dynamic_cast<Stream&>(*device.CreateStream(0));
    }

    size_t logged(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : systemLog())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    CGEVDevicePeer m_peer;
};

// The adapter's RSS data (injected) and the device's RSS registers decide whether the multi-core features exist.
TEST_P(MultiCoreSetUp, PublishesTheFeaturesOnlyWithDeviceAndAdapterSupport)
{
    const SetUpCase& param = GetParam();
    const uint64_t mac = param.makerMAC ? zv::getVendorOUI(1) + 0x10 : 0x020000ABCDEFull;
    m_peer.setDiscovery("PEER01", "Peer", mac, m_peer.address());
    m_peer.setHighRegister(kRSSCapability, 1);
    m_peer.setHighRegister(kRSSInterfaceVersion, param.interfaceVersion);
    m_peer.setHighRegister(kRSSMaxPorts, param.maxPorts);
    if (param.tableLength != 0)
        zv::SetRSSDataSource(
            [length = param.tableLength](const std::string& adapter, uint8_t* pKey, std::vector<uint8_t>* pTable) {
                if (adapter != "lo")
                    return false;
                for (size_t i = 0; i < zv::RSSManager::kHashKeyBytes; ++i)
                    pKey[i] = static_cast<uint8_t>(i * 37 + 1);
                pTable->resize(length);
                for (size_t i = 0; i < length; ++i)
                    (*pTable)[i] = static_cast<uint8_t>(4 + i % 4);
                return true;
            });
    Stream& stream = createStream();
    EXPECT_GE(logged(param.logLine), 1u) << param.logLine;
    const uint32_t implemented = readRegister(stream, kImplementedFlagsB) & mc::kImplementedBits;
    if (!param.implemented) {
        EXPECT_EQ(implemented, 0u);
        EXPECT_EQ(stream.GetRSSManager(), nullptr);
        return;
    }
    EXPECT_EQ(implemented, mc::kImplementedBits);
    ASSERT_NE(stream.GetRSSManager(), nullptr);
    EXPECT_EQ(stream.GetRSSManager()->GetQueueCount(), 4u);
    EXPECT_EQ(readRegister(stream, mc::kEnable), 0u);
    EXPECT_EQ(readRegister(stream, mc::kCoreCount), param.coreCount);
    EXPECT_EQ(readRegister(stream, mc::kFirstCoreIndex), 0u);
    EXPECT_EQ(readRegister(stream, mc::kCoreSwitchInterval), 64u);
    EXPECT_EQ(readRegister(stream, mc::kBaseCore), 4u);
    EXPECT_EQ(readRegister(stream, mc::kBaseCoreMaximum), std::thread::hardware_concurrency());
    EXPECT_EQ(readRegister(stream, mc::kCoreCountLimit), param.coreCount);
    EXPECT_EQ(readRegister(stream, mc::kFirstCoreIndexLimit), 3u);
    EXPECT_EQ(stream.IsSymmetricRSS(), param.symmetric);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiCoreSetUp,
    ::testing::Values(SetUpCase{"NotAMakerMAC", false, 128, 2, 2, "lo display",
                                "This device does not offer Multi-Core Acquisition support.", false, 0, false},
                      SetUpCase{"NoReadout", true, 0, 2, 2, "lo display",
                                "Could not query data needed for Multi-Core Acquisition support", false, 0, false},
                      SetUpCase{"UnevenTable", true, 100, 2, 2, "lo display",
                                "Could not query data needed for Multi-Core Acquisition support", false, 0, false},
                      SetUpCase{"MaxPortsFromVersion2", true, 128, 2, 2, "lo display", "Trying to create stream", true,
                                2, false},
                      SetUpCase{"Version0CountsAsVersion1", true, 128, 0, 2, "Mellanox ConnectX-4 Lx",
                                "Unsupported RSS interface version detected: 0", true, 4, true},
                      SetUpCase{"ConnectX3IsNotSymmetric", true, 128, 1, 2, "Mellanox ConnectX-3",
                                "Trying to create stream", true, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace multicore
} // namespace gevtest
