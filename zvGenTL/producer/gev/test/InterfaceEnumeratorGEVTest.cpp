#include "gevTestSupport.h"

#include "praxen/SystemModule.h"

#include "gentlcommon/genTLTexts.h"

namespace gevtest {
namespace {

zv::NetworkInterfaceInfo eth1(const std::string& address = "192.168.7.20")
{
    return makeAdapter("eth1", kTestMAC, {address}, {"255.255.255.0"}, {"192.168.7.1"});
}

class InterfaceEnumeratorGEVTest : public GEVTest
{
protected:
    InterfaceEnumeratorGEV& enumerator() { return m_enumerator; }

    InterfaceModuleGEV& module(size_t index)
    {
        return static_cast<InterfaceModuleGEV&>(*m_enumerator.GetInterfaces().at(index));
    }

    InterfaceEnumeratorGEV m_enumerator;
};

TEST_F(InterfaceEnumeratorGEVTest, NamesItsTechnology)
{
    EXPECT_EQ(m_enumerator.GetTLType(), "GEV");
    EXPECT_EQ(m_enumerator.GetDescription(), "the GigE Vision(Filter driver and Socket) 2.1 protocol");
}

TEST_F(InterfaceEnumeratorGEVTest, MakesOneInterfacePerUsableAdapter)
{
    setAdapters(
        {eth1(), makeAdapter("eth2", 0x020000000002ull, {}, {}, {}),
         makeAdapter("eth3", 0x020000000003ull, {"0.0.0.0", "10.0.0.1"}, {"0.0.0.0", "255.0.0.0"}, {"0.0.0.0"})});
    EXPECT_TRUE(m_enumerator.UpdateInterfaceList({}));
    ASSERT_EQ(m_enumerator.GetInterfaces().size(), 1u);
    EXPECT_EQ(module(0).GetInterfaceID(), "02:00:00:ab:cd:ef_eth1");
    EXPECT_TRUE(hasMessage(m_log, "IUpdateInterfaceList: Scanning for GEV interfaces...\n"));
}

TEST_F(InterfaceEnumeratorGEVTest, SecondUpdateWithoutChangeReportsNothing)
{
    setAdapters({eth1()});
    EXPECT_TRUE(m_enumerator.UpdateInterfaceList({}));
    EXPECT_FALSE(m_enumerator.UpdateInterfaceList({}));
}

TEST_F(InterfaceEnumeratorGEVTest, NewAddressRefreshesTheSameModule)
{
    setAdapters({eth1()});
    m_enumerator.UpdateInterfaceList({});
    const InterfaceModule* pBefore = m_enumerator.GetInterfaces().at(0).get();
    setAdapters({eth1("192.168.7.99")});
    EXPECT_TRUE(m_enumerator.UpdateInterfaceList({}));
    ASSERT_EQ(m_enumerator.GetInterfaces().size(), 1u);
    EXPECT_EQ(m_enumerator.GetInterfaces()[0].get(), pBefore);
    EXPECT_EQ(readRegister(module(0), gevInterfaceRegisters::kSubnetAddress), 0xC0A80763u);
}

TEST_F(InterfaceEnumeratorGEVTest, VanishedAdapterStaysWhileLostDevicesAreKept)
{
    setAdapters({eth1()});
    m_enumerator.UpdateInterfaceList({});
    writeRegister(module(0), interfaceRegisters::kAutoDeleteLostDevicesEnable, 0);
    setAdapters({});
    EXPECT_FALSE(m_enumerator.UpdateInterfaceList({}));
    ASSERT_EQ(m_enumerator.GetInterfaces().size(), 1u);

    writeRegister(module(0), interfaceRegisters::kAutoDeleteLostDevicesEnable, 1);
    module(0).Open();
    EXPECT_NE(module(0).GetClient(), nullptr);
    EXPECT_TRUE(m_enumerator.UpdateInterfaceList({}));
    EXPECT_TRUE(m_enumerator.GetInterfaces().empty());
}

TEST_F(InterfaceEnumeratorGEVTest, NewMACIsOneInterfaceOutAndOneIn)
{
    setAdapters({eth1()});
    m_enumerator.UpdateInterfaceList({});
    zv::NetworkInterfaceInfo replaced = eth1();
    replaced.macLow = 0x00ABCDEE;
    setAdapters({replaced});
    EXPECT_TRUE(m_enumerator.UpdateInterfaceList({}));
    ASSERT_EQ(m_enumerator.GetInterfaces().size(), 1u);
    EXPECT_EQ(module(0).GetInterfaceID(), "02:00:00:ab:cd:ee_eth1");
}

struct BehaviourCase
{
    const char* name;
    zv::IgnoreTable table;
    uint32_t behaviour;
};

class DeviceListBehaviour : public InterfaceEnumeratorGEVTest, public ::testing::WithParamInterface<BehaviourCase>
{
};

TEST_P(DeviceListBehaviour, ComesFromTheIgnoreTable)
{
    setAdapters({eth1()});
    m_enumerator.UpdateInterfaceList(GetParam().table);
    EXPECT_EQ(module(0).GetDeviceUpdateListBehaviour(), GetParam().behaviour);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceListBehaviour,
    ::testing::Values(
        BehaviourCase{"IDIgnored", {{"02:00:00:ab:cd:ef_eth1", "I"}}, dulbForceIgnore},
        BehaviourCase{"IDUsed", {{"02:00:00:ab:cd:ef_eth1", "U"}}, dulbForceEnumerate},
        BehaviourCase{"MACIgnored", {{"02:00:00:ab:cd:ef", "I"}}, dulbForceIgnore},
        BehaviourCase{"IDBeforeMAC", {{"02:00:00:ab:cd:ef_eth1", "U"}, {"02:00:00:ab:cd:ef", "I"}}, dulbForceEnumerate},
        BehaviourCase{"LowerCaseFlagIsNoIgnore", {{"02:00:00:ab:cd:ef", "i"}}, dulbForceEnumerate},
        BehaviourCase{"NoEntry", {{"GEV", "I"}}, dulbNotConfigured}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterfaceEnumeratorGEVTest, UnicastValuesBecomeSortedDestinationsWithoutDuplicates)
{
    setAdapters(
        {makeAdapter("eth1", kTestMAC, {"192.168.7.20", "10.1.1.1"}, {"255.255.255.0", "255.0.0.0"}, {"192.168.7.1"})});
    m_enumerator.UpdateInterfaceList({{"02:00:00:ab:cd:ef_eth1_192.168.7.20", ";10.0.0.5@4000;10.0.0.2;10.0.0.5@4000"},
                                      {"02:00:00:ab:cd:ef_eth1_10.1.1.1", "x@y"}});
    const UnicastDestinationMap& map = module(0).GetUnicastDestinations();
    using Destinations = std::vector<zv::GigEVision::UnicastDestination>;
    EXPECT_EQ(map.at(0xC0A80714), (Destinations{{0x0A000002, 3956}, {0x0A000005, 4000}}));
    EXPECT_EQ(map.at(0x0A010101), (Destinations{{0, 0}}));
    // The selected subnet's list is in the registers.
    EXPECT_EQ(readRegister(module(0), gevInterfaceRegisters::kUnicastDiscoveryCount), 2u);
    EXPECT_EQ(readRegister(module(0), gevInterfaceRegisters::kUnicastDiscoveryAddress), 0x0A000002u);
}

class GEVSystemTest : public GEVTest
{
};

struct TechnologyIgnoreCase
{
    const char* name;
    const char* flag;
    uint32_t enable;
};

class TechnologyIgnore : public GEVSystemTest, public ::testing::WithParamInterface<TechnologyIgnoreCase>
{
};

TEST_P(TechnologyIgnore, FillsTheEnableOfTheGEVSelector)
{
    zvtest::writeFile(logPath(zv::kIgnoredInterfacesFileName), std::string("GEV=") + GetParam().flag + "\n");
    SystemModule& system = createSystem();
    EXPECT_EQ(readRegister(system, systemRegisters::kInterfaceTechnologyToIgnoreSelector), 2u);
    EXPECT_EQ(readRegister(system, systemRegisters::kInterfaceTechnologyToIgnoreEnable + 8), GetParam().enable);
}

INSTANTIATE_TEST_SUITE_P(Cases, TechnologyIgnore,
                         ::testing::Values(TechnologyIgnoreCase{"Ignored", "I", 1},
                                           TechnologyIgnoreCase{"Used", "U", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GEVSystemTest, SetUpPublishesTheGigEVisionFeaturesAndStartsTheDummyPackets)
{
    SystemModule& system = createSystem();
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kGevVersionMajor), 2u);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kGevVersionMinor), 1u);
    EXPECT_EQ(readRegister(system, systemRegisters::kGevChannelDummyPacketSendEnable), 1u);
    EXPECT_EQ(readRegister(system, systemRegisters::kGevChannelDummyPacketSendIntervalMs), 30000u);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kImplemented0) & 0x3F, 0x3Fu);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kImplemented1) & 0x2, 0x2u);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kImplemented2) & 0xC, 0xCu);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kImplemented3) & 0x4, 0x4u);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kImplemented4) & 0x3, 0x3u);
    // The USB3 Vision bits that another technology set stay.
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kImplemented2) & 0x3, 0u);

    SystemRegisters registers;
    registers.Write32(gevSystemRegisters::kImplemented2, 0x33);
    InterfaceEnumeratorGEV gev;
    gev.SetUp(registers, {});
    EXPECT_EQ(registers.Read32(gevSystemRegisters::kImplemented2), 0x3Fu);
    EXPECT_TRUE(gev.GetTrafficSim().IsEnabled());
    EXPECT_EQ(gev.GetTrafficSim().GetInterval(), 30000u);
}

TEST_F(GEVSystemTest, DummyPacketFeaturesSwitchTheSender)
{
    SystemModule& system = createSystem();
    writeRegister(system, systemRegisters::kGevChannelDummyPacketSendIntervalMs, 1000);
    writeRegister(system, systemRegisters::kGevChannelDummyPacketSendEnable, 0);
    SystemRegisters registers;
    InterfaceEnumeratorGEV gev;
    gev.SetUp(registers, {});
    registers.Write32(systemRegisters::kGevChannelDummyPacketSendEnable, 0);
    registers.Write32(systemRegisters::kGevChannelDummyPacketSendIntervalMs, 1000);
    gev.OnSystemModuleWrite(registers);
    EXPECT_FALSE(gev.GetTrafficSim().IsEnabled());
    EXPECT_EQ(gev.GetTrafficSim().GetInterval(), 1000u);
    gev.CleanUp(registers);
}

TEST_F(GEVSystemTest, SelectedInterfaceFillsTheSystemInterfaceRegisters)
{
    setAdapters({makeAdapter("eth1", kTestMAC, {"192.168.7.20"}, {"255.255.255.0"}, {"192.168.7.1"}, 9000, 10000)});
    SystemModule& system = createSystem();
    EXPECT_EQ(readRegister64(system, gevSystemRegisters::kInterfaceMACAddress), kTestMAC);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kInterfaceDefaultIPAddress), 0xC0A80714u);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kInterfaceDefaultSubnetMask), 0xFFFFFF00u);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kInterfaceDefaultGateway), 0xC0A80701u);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kInterfaceMTU), 9000u);
    EXPECT_EQ(readRegister(system, gevSystemRegisters::kInterfaceLinkSpeed), 10000u);
}

TEST_F(GEVSystemTest, LoopbackIsTheOnlyAdapterOfThePrivateNetwork)
{
    // The real adapter list: only inside the program's own network namespace.
    ASSERT_TRUE(zvtest::isInPrivateNetwork()) << "the test program could not enter a network namespace of its own";
    SetNetworkInterfaceProvider({});
    SystemModule& system = createSystem();
    ASSERT_EQ(system.GetInterfaces().size(), 1u);
    EXPECT_EQ(interfaceAt(0).GetInterfaceID(), "00:00:00:00:00:00_lo");
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint32_t mtu = 0;
    size_t size = sizeof(mtu);
    interfaceAt(0).GetInfo(INTERFACE_INFO_MTU, &type, &mtu, &size);
    EXPECT_EQ(mtu, 65536u);
}

} // namespace
} // namespace gevtest
