#include "gevTestSupport.h"

#include "gentlcommon/GenTLExtensions.h"

#include <cstring>

namespace gevtest {
namespace {

using namespace gevInterfaceRegisters;
using zv::GigEVision::UnicastDestination;
using Destinations = std::vector<UnicastDestination>;

const char kKey[] = "02:00:00:ab:cd:ef_eth1_192.168.7.20";

zv::NetworkInterfaceInfo twoSubnets()
{
    return makeAdapter("eth1", kTestMAC, {"192.168.7.20", "10.1.1.1"}, {"255.255.255.0", "255.0.0.0"}, {"192.168.7.1"});
}

class InterfaceModuleGEVTest : public GEVTest
{
protected:
    InterfaceModuleGEV m_module{twoSubnets(), nullptr, {}};
};

TEST_F(InterfaceModuleGEVTest, RegistersDescribeTheAdapter)
{
    EXPECT_EQ(readRegister(m_module, kActionDestinationAddress), 0xC0A807FFu);
    EXPECT_EQ(readRegister(m_module, kSubnetSelectorMaximum), 1u);
    EXPECT_EQ(readRegister(m_module, kGatewaySelectorMaximum), 0u);
    EXPECT_EQ(readRegister(m_module, interfaceRegisters::kInterfaceType), 2u);
    EXPECT_EQ(readRegister(m_module, interfaceRegisters::kInterfaceTLVersionMajor), 2u);
    EXPECT_EQ(readRegister(m_module, interfaceRegisters::kInterfaceTLVersionMinor), 1u);
    EXPECT_EQ(readRegister(m_module, kCommandChannelTimeoutMs), 200u);
    EXPECT_EQ(readRegister(m_module, kCommandChannelRetryCount), 3u);
    EXPECT_EQ(readRegister(m_module, kActionCommand), 0xFFFFFFFFu);
    EXPECT_EQ(readRegister(m_module, kForceIP), 0xFFFFFFFFu);
    EXPECT_EQ(readRegister(m_module, kActionDestinationPort), 3956u);
    EXPECT_EQ(readRegister64(m_module, kMACAddress), kTestMAC);
    EXPECT_EQ(readRegister(m_module, interfaceRegisters::kDeviceType), 2u);
    EXPECT_EQ(readRegister(m_module, kImplemented1) & 0x4, 0u) << "the USB3 Vision GUID is not implemented";
    EXPECT_EQ(m_module.GetInfoString(INTERFACE_INFO_DISPLAYNAME), "eth1 display");
}

// Linux gives adapters no display name: the loopback interface's INTERFACE_INFO_DISPLAYNAME was empty.
TEST_F(InterfaceModuleGEVTest, AdapterWithoutDisplayNameShowsItsSystemName)
{
    zv::NetworkInterfaceInfo loopback = makeAdapter("lo", 0, {"127.0.0.1"}, {"255.0.0.0"}, {});
    loopback.displayName.clear();
    InterfaceModuleGEV module{loopback, nullptr, {}};
    EXPECT_EQ(module.GetInfoString(INTERFACE_INFO_DISPLAYNAME), "lo");
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    module.Open();
    char text[interfaceRegisters::kInterfaceDisplayNameBytes] = {};
    size_t size = sizeof(text);
    module.Read(interfaceRegisters::kInterfaceDisplayName, text, &size);
    EXPECT_STREQ(text, "lo");
    module.Close();
}

TEST_F(InterfaceModuleGEVTest, SubnetSelectorPicksAddressAndMask)
{
    writeRegister(m_module, kSubnetSelector, 1);
    EXPECT_EQ(readRegister(m_module, kSubnetAddress), 0x0A010101u);
    EXPECT_EQ(readRegister(m_module, kSubnetMask), 0xFF000000u);
    EXPECT_EQ(readRegister(m_module, kGateway), 0xC0A80701u);
}

TEST_F(InterfaceModuleGEVTest, UpdateAdapterResetsASelectorBeyondTheNewMaximum)
{
    writeRegister(m_module, kSubnetSelector, 1);
    EXPECT_FALSE(m_module.UpdateAdapter(twoSubnets()));
    EXPECT_TRUE(m_module.UpdateAdapter(
        makeAdapter("eth1", kTestMAC, {"192.168.8.20"}, {"255.255.255.0"}, {"192.168.8.1"}, 9000)));
    EXPECT_EQ(readRegister(m_module, kSubnetSelector), 0u);
    EXPECT_EQ(readRegister(m_module, kSubnetSelectorMaximum), 0u);
    EXPECT_EQ(readRegister(m_module, kSubnetAddress), 0xC0A80814u);
    EXPECT_EQ(readRegister(m_module, kMTU), 9000u);
}

// The size and bytes of an information answer.
struct Answer
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    std::string bytes;
};

Answer query(const InterfaceModule& module, INTERFACE_INFO_CMD command)
{
    Answer answer;
    module.GetInfo(command, &answer.type, nullptr, &answer.size);
    std::vector<char> buffer(answer.size);
    module.GetInfo(command, &answer.type, buffer.data(), &answer.size);
    answer.bytes.assign(buffer.data(), answer.size);
    return answer;
}

TEST_F(InterfaceModuleGEVTest, InformationCommandsAnswerTheAdapter)
{
    const Answer mac = query(m_module, INTERFACE_INFO_MAC);
    EXPECT_EQ(mac.type, INFO_DATATYPE_UINT64);
    ASSERT_EQ(mac.size, 8u);
    uint64_t macValue = 0;
    std::memcpy(&macValue, mac.bytes.data(), 8);
    EXPECT_EQ(macValue, kTestMAC);
    EXPECT_EQ(query(m_module, INTERFACE_INFO_MAC_STRING).bytes, std::string("02:00:00:ab:cd:ef\0", 18));
    const Answer addresses = query(m_module, INTERFACE_INFO_IP_STRINGLIST);
    EXPECT_EQ(addresses.type, INFO_DATATYPE_STRINGLIST);
    EXPECT_EQ(addresses.bytes, std::string("192.168.7.20\0"
                                           "10.1.1.1\0\0",
                                           23));
    EXPECT_EQ(query(m_module, INTERFACE_INFO_NETMASK_STRINGLIST).bytes, std::string("255.255.255.0\0"
                                                                                    "255.0.0.0\0\0",
                                                                                    25));
    EXPECT_EQ(query(m_module, INTERFACE_INFO_NAME).bytes, std::string("eth1\0", 5));
    const Answer ip = query(m_module, INTERFACE_INFO_IP);
    EXPECT_EQ(ip.type, INFO_DATATYPE_UINT32);
    EXPECT_EQ(ip.bytes, std::string("\x14\x07\xa8\xc0", 4));
    EXPECT_EQ(query(m_module, INTERFACE_INFO_MTU).bytes, std::string("\xdc\x05\0\0", 4));
}

TEST_F(InterfaceModuleGEVTest, ShortBufferIsRefused)
{
    uint32_t small = 0;
    size_t size = 4;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    try {
        m_module.GetInfo(INTERFACE_INFO_MAC, &type, &small, &size);
        FAIL();
    } catch (const zv::ETLBufferTooSmall& e) {
        EXPECT_EQ(e.getErrorString(), "Buffer too small. Got 4 while 8 where needed");
    }
    EXPECT_EQ(size, 4u);
}

TEST_F(InterfaceModuleGEVTest, GatewayIsZeroWithoutGateway)
{
    InterfaceModuleGEV module(makeAdapter("eth2", kTestMAC, {"10.0.0.1"}, {"255.0.0.0"}, {}), nullptr, {});
    EXPECT_EQ(query(module, INTERFACE_INFO_GATEWAY).bytes, std::string(4, '\0'));
    EXPECT_EQ(readRegister(module, kGateway), 0u);
}

TEST_F(InterfaceModuleGEVTest, UnusedAddressSizeQueryNeedsNoProbe)
{
    bool probed = false;
    SetAddressFreeProbe([&](const std::string&, const std::string&) { return probed = true; });
    char buffer[4] = {};
    size_t size = 0;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    m_module.GetInfo(INTERFACE_INFO_UNUSED_IP_STRINGLIST, &type, buffer, &size);
    EXPECT_EQ(size, 34u);
    EXPECT_FALSE(probed);

    char list[64] = {};
    size = sizeof(list);
    m_module.GetInfo(INTERFACE_INFO_UNUSED_IP_STRINGLIST, &type, list, &size);
    EXPECT_TRUE(probed);
    EXPECT_EQ(std::string(list, 8), "169.254.");
}

TEST_F(InterfaceModuleGEVTest, UnknownCommandsFailInTheirSection)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 4;
    try {
        m_module.GetInfo(INTERFACE_INFO_CMD(1012), &type, nullptr, &size);
        FAIL();
    } catch (const zv::ETLInvalidParameter& e) {
        EXPECT_EQ(e.getErrorString().find("in type section"), e.getErrorString().size() - 15) << e.getErrorString();
    }
    uint32_t value = 1;
    EXPECT_THROW(m_module.SetInfo(INTERFACE_INFO_NETMASK, nullptr, &value, &size), zv::ETLInvalidParameter);
}

struct SetParamCase
{
    const char* name;
    bool buffer;
    size_t size;
    const char* error;
};

class AdvancedDiscoveryMode : public InterfaceModuleGEVTest, public ::testing::WithParamInterface<SetParamCase>
{
};

TEST_P(AdvancedDiscoveryMode, RefusesAShortBufferAndStoresNothing)
{
    uint32_t value = 1;
    size_t size = GetParam().size;
    try {
        m_module.SetParam(INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE, GetParam().buffer ? &value : nullptr, &size);
        FAIL();
    } catch (const zv::ETLInvalidParameter& e) {
        EXPECT_EQ(e.getErrorString(), GetParam().error);
    }
    EXPECT_EQ(readRegister(m_module, kAdvancedDeviceDiscoveryEnable), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdvancedDiscoveryMode,
    ::testing::Values(SetParamCase{"NullBuffer", false, 4, "Invalid buffer size. Needed 4 bytes, got 0"},
                      SetParamCase{"ThreeBytes", true, 3, "Invalid buffer size. Needed 4 bytes, got 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterfaceModuleGEVTest, AdvancedDiscoveryModeIsStored)
{
    uint32_t value = 1;
    size_t size = sizeof(value);
    m_module.SetParam(INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE, &value, &size);
    EXPECT_EQ(readRegister(m_module, kAdvancedDeviceDiscoveryEnable), 1u);
    EXPECT_EQ(query(m_module, INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE).bytes, std::string("\1\0\0\0", 4));
}

class UnicastRegistersTest : public GEVTest
{
protected:
    void SetUp() override
    {
        GEVTest::SetUp();
        setAdapters({twoSubnets()});
    }
};

TEST_F(UnicastRegistersTest, CountOnAnEmptyListMakesDefaultEntriesAndErasesTheKey)
{
    zvtest::writeFile(logPath(zv::kIgnoredInterfacesFileName), std::string(kKey) + "=;10.9.9.9@3956\n");
    createSystem();
    InterfaceModuleGEV& module = interfaceAt(0);
    EXPECT_EQ(module.GetUnicastDestinations().at(0xC0A80714).size(), 1u);
    writeRegister(module, kUnicastDiscoveryCount, 0);
    writeRegister(module, kUnicastDiscoveryCount, 3);
    EXPECT_EQ(module.GetUnicastDestinations().at(0xC0A80714), (Destinations(3, UnicastDestination{0, 3956})));
    EXPECT_EQ(readRegister(module, kUnicastDiscoverySelector), 2u);
    EXPECT_EQ(readRegister(module, kUnicastDiscoveryPort), 3956u);
    EXPECT_EQ(SystemModule::GetInstance()->GetIgnoreTable().count(kKey), 0u);
    EXPECT_EQ(ignoreFile().find(kKey), std::string::npos);
}

TEST_F(UnicastRegistersTest, AddressWriteIsSavedAndReadBackByANewProducer)
{
    createSystem();
    writeRegister(interfaceAt(0), kUnicastDiscoveryCount, 1);
    writeRegister(interfaceAt(0), kUnicastDiscoverySelector, 0);
    writeRegister(interfaceAt(0), kUnicastDiscoveryAddress, 0x0A010203);
    EXPECT_EQ(SystemModule::GetInstance()->GetIgnoreTable().at(kKey), ";10.1.2.3@3956");
    EXPECT_NE(ignoreFile().find(std::string(kKey) + "=;10.1.2.3@3956"), std::string::npos);

    destroySystem();
    createSystem();
    EXPECT_EQ(interfaceAt(0).GetUnicastDestinations().at(0xC0A80714), (Destinations{{0x0A010203, 3956}}));
    EXPECT_EQ(readRegister(interfaceAt(0), kUnicastDiscoveryAddress), 0x0A010203u);
}

TEST_F(UnicastRegistersTest, WritesBeyondTheSelectedListStoreNothing)
{
    createSystem();
    InterfaceModuleGEV& module = interfaceAt(0);
    writeRegister(module, kUnicastDiscoveryCount, 1);
    writeRegister(module, kUnicastDiscoveryAddress, 0x0A010203);
    // The count of the first subnet's list stays when the second subnet, whose list is empty, is selected.
    writeRegister(module, kSubnetSelector, 1);
    writeRegister(module, kUnicastDiscoverySelector, 0);
    EXPECT_EQ(readRegister(module, kUnicastDiscoveryAddress), 0u);
    writeRegister(module, kUnicastDiscoveryAddress, 0x0A090909);
    writeRegister(module, kUnicastDiscoveryPort, 4000);
    EXPECT_TRUE(module.GetUnicastDestinations().at(0x0A010101).empty());
    EXPECT_EQ(readRegister(module, kUnicastDiscoveryAddress), 0u);
    EXPECT_EQ(readRegister(module, kUnicastDiscoveryPort), 3956u);
    EXPECT_EQ(module.GetUnicastDestinations().at(0xC0A80714), (Destinations{{0x0A010203, 3956}}));
}

TEST_F(UnicastRegistersTest, CountAboveTheLimitIsCut)
{
    createSystem();
    writeRegister(interfaceAt(0), kUnicastDiscoveryCount, 0x7FFFFFFF);
    EXPECT_EQ(interfaceAt(0).GetUnicastDestinations().at(0xC0A80714).size(), 32u);
    EXPECT_EQ(readRegister(interfaceAt(0), kUnicastDiscoveryCount), 32u);
}

} // namespace
} // namespace gevtest
