#include "devicePelkanFixture.h"

#include "gentlcommon/GenTLExtensions.h"
#include "gentlconsumer/pelkanRegisters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zv::test {
namespace {

constexpr int32_t kCapabilityNonVolatileUserData = 4;

class DevicePelkanRefreshTest : public DevicePelkanTest
{
protected:
    std::vector<AccessRecord> registerReads() const { return m_pClient->accesses("GCReadPort"); }
};

TEST_F(DevicePelkanRefreshTest, UnavailableIPAddressReadsMinusOne)
{
    DetectedDeviceInfo info = makeInfo();
    info.ipAddress = "Unavailable";
    const DevicePelkan& device = makeDevice(info);
    const HOBJ hIP = entryOf(device, DevicePelkan::eiDeviceIPAddress);
    EXPECT_EQ(readInt(hIP), -1);
    EXPECT_EQ(readAsText(hIP), "Unavailable");
}

TEST_F(DevicePelkanRefreshTest, IPAddressHasItsFirstNumberInTheHighByte)
{
    DevicePelkan& device = makeDevice();
    DetectedDeviceInfo info = makeInfo();
    info.ipAddress = "10.0.0.7";
    device.UpdatePropsCustom(info);
    const HOBJ hIP = entryOf(device, DevicePelkan::eiDeviceIPAddress);
    EXPECT_EQ(static_cast<uint32_t>(readInt(hIP)), 0x0A000007u);
    EXPECT_EQ(dictionaryOf(hIP), (std::vector<std::pair<std::string, int32_t>>{{"10.0.0.7", 0x0A000007}}));
}

TEST_F(DevicePelkanRefreshTest, RefreshCopiesVersionsVendorAndUserDefinedName)
{
    DevicePelkan& device = makeDevice();
    DetectedDeviceInfo info = makeInfo();
    info.version = "HW3";
    info.firmwareVersion = 0x01020304;
    info.firmwareVersionText = "1.2.3.4";
    info.vendor = "Torvane GmbH";
    info.manufacturerSpecificInfo = "a=1;RC-7";
    info.userDefinedName = "Left";
    device.UpdatePropsCustom(info);
    EXPECT_EQ(readText(entryOf(device, DeviceBase::eiDeviceVersion)), "HW3");
    EXPECT_EQ(dictionaryOf(entryOf(device, DeviceBase::eiFirmwareVersion)),
              (std::vector<std::pair<std::string, int32_t>>{{"1.2.3.4", 0x01020304}}));
    EXPECT_EQ(readInt(entryOf(device, DeviceBase::eiFirmwareVersion)), 0x01020304);
    EXPECT_EQ(readText(entryOf(device, DevicePelkan::eiManufacturer)), "Torvane GmbH");
    EXPECT_EQ(readText(entryOf(device, DevicePelkan::eiManufacturerSpecificInformation)), "a=1;RC-7");
    EXPECT_EQ(readAsText(entryOf(device, DeviceBase::eiDeviceID)), "Left");
}

// The rebuild runs with the change handler suppressed; lifting the suppression runs it once, on the rebuilt
// dictionaries, which shows the selected interface's name.
TEST_F(DevicePelkanRefreshTest, InterfacesSelectTheFirstKeyInKeyOrder)
{
    useProducer("own", {kPelkanInterfaceID, kSecondInterfaceID});
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_INTERFACE, kPelkanInterfaceID,
                     INTERFACE_INFO_DISPLAYNAME, ScriptedValue::text("First adapter"));
    DevicePelkan& device = makeDevice();
    DetectedDeviceInfo info = makeInfo();
    info.interfaces.clear();
    info.interfaces[kSecondInterfaceID] = {kSecondInterfaceID, "eth1"};
    info.interfaces[kPelkanInterfaceID] = {kPelkanInterfaceID, "eth0"};
    device.UpdatePropsCustom(info);

    const HOBJ hInterfaceID = entryOf(device, DevicePelkan::eiInterfaceID);
    EXPECT_EQ(readSlot(hInterfaceID, 5).int64Val, 0x000c8d000001ll);
    EXPECT_EQ(readAsText(hInterfaceID), kPelkanInterfaceID);
    const HOBJ hGUID = entryOf(device, DevicePelkan::eiInterfaceGUID);
    EXPECT_EQ(readInt(hGUID), 0);
    EXPECT_EQ(dictionaryOf(hGUID), (std::vector<std::pair<std::string, int32_t>>{{"eth0", 0}, {"eth1", 1}}));
    EXPECT_EQ(readText(entryOf(device, DevicePelkan::eiInterfaceDisplayName)), "First adapter");
    EXPECT_EQ(queryParam(hInterfaceID, pidChangeHandlerSuppressed).value.uintRep, 0u);
}

TEST_F(DevicePelkanRefreshTest, OldFirmwareOfTheOldestLineLosesNegotiationForGood)
{
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = 0x10002;
    info.firmwareVersion = 0x10014;
    DevicePelkan& device = makeDevice(info);
    const HOBJ hNegotiate = entryOf(device, DevicePelkan::eiAutoNegotiatePacketSize);
    const HOBJ hMode = entryOf(device, DevicePelkan::eiAutoNegotiatePacketSizeMode);
    ASSERT_EQ(readInt(hNegotiate), 1);

    info.firmwareVersion = 0x10013;
    device.UpdatePropsCustom(info);
    device.UpdateEntryFlags(0);
    EXPECT_EQ(readInt(hNegotiate), 0);
    for (const HOBJ hEntry : {hNegotiate, hMode}) {
        EXPECT_EQ(flagsOf(hEntry) & cfWriteAccess, 0u) << nameOf(hEntry);
        EXPECT_TRUE(isInvisible(hEntry)) << nameOf(hEntry);
    }
    // A later firmware does not bring it back.
    info.firmwareVersion = 0x10020;
    device.UpdatePropsCustom(info);
    device.UpdateEntryFlags(0);
    EXPECT_EQ(flagsOf(hNegotiate) & cfWriteAccess, 0u);
}

TEST_F(DevicePelkanRefreshTest, OtherTransportLayersHaveNoNegotiation)
{
    DetectedDeviceInfo info = makeInfo();
    info.tlType = "U3V";
    DevicePelkan& device = makeDevice(info);
    device.UpdateEntryFlags(0);
    EXPECT_TRUE(isInvisible(entryOf(device, DevicePelkan::eiAutoNegotiatePacketSize)));
}

struct FlagsCase
{
    const char* name;
    const char* tlType;
    uint32_t family;
    bool isAddressHidden;
    int64_t pixelFormatNamespace;
};

class PelkanEntryFlags : public DevicePelkanTest, public ::testing::WithParamInterface<FlagsCase>
{
};

TEST_P(PelkanEntryFlags, HideAddressesOffEthernetAndPickThePixelFormatNamespace)
{
    DetectedDeviceInfo info = makeInfo();
    info.tlType = GetParam().tlType;
    info.deviceFamily = GetParam().family;
    DevicePelkan& device = makeDevice(info);
    EXPECT_EQ(device.GetPixelFormatNamespace(), 1);
    device.UpdateEntryFlags(0);
    EXPECT_EQ(isInvisible(entryOf(device, DevicePelkan::eiDeviceIPAddress)), GetParam().isAddressHidden);
    EXPECT_EQ(isInvisible(entryOf(device, DevicePelkan::eiDeviceMACAddress)), GetParam().isAddressHidden);
    EXPECT_EQ(device.GetPixelFormatNamespace(), GetParam().pixelFormatNamespace);
}

INSTANTIATE_TEST_SUITE_P(Cases, PelkanEntryFlags,
                         ::testing::Values(FlagsCase{"GigEVision", "GEV", 0x1000B, false, 1},
                                           FlagsCase{"Ethernet", "Ethernet", 0x1000B, false, 1},
                                           FlagsCase{"USB3Vision", "U3V", 0x20000, true, 4},
                                           FlagsCase{"DravilOnUSB3Vision", "U3V", 0x40000, false, 4},
                                           FlagsCase{"PCI", "PCI", 0x50000, true, 4},
                                           FlagsCase{"Custom", "Custom", 0x77, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanRefreshTest, OpenDeviceMakesThePreOpenEntriesReadOnly)
{
    DetectedDeviceInfo info = makeInfo();
    info.primaryApplicationSwitchoverSupported = true;
    DevicePelkan& device = makeDevice(info);
    device.UpdateEntryFlags(1);
    for (const uint32_t index :
         {DevicePelkan::eiInterfaceID, DevicePelkan::eiCustomDescriptionFileName, DevicePelkan::eiDescriptionToUse,
          DevicePelkan::eiDesiredAccess, DevicePelkan::eiPrimaryApplicationSwitchoverEnable,
          DevicePelkan::eiPrimaryApplicationSwitchoverKey, DevicePelkan::eiAutoNegotiatePacketSize,
          DevicePelkan::eiAutoNegotiatePacketSizeMode, DevicePelkan::eiRegisterErrorEvent,
          DevicePelkan::eiReportLowLevelErrors}) {
        EXPECT_EQ(flagsOf(entryOf(device, index)) & cfWriteAccess, 0u) << nameOf(entryOf(device, index));
    }
    device.UpdateEntryFlags(0);
    EXPECT_NE(flagsOf(entryOf(device, DevicePelkan::eiDesiredAccess)) & cfWriteAccess, 0u);
    EXPECT_NE(flagsOf(entryOf(device, DevicePelkan::eiAutoNegotiatePacketSize)) & cfWriteAccess, 0u);
}

struct UserDataCase
{
    const char* name;
    uint32_t family;
    uint32_t firmwareVersion;
    int expectedSize;
    // The address read, 0 for none.
    uint64_t readAddress;
};

class PelkanUserDataRead : public DevicePelkanRefreshTest, public ::testing::WithParamInterface<UserDataCase>
{
};

TEST_P(PelkanUserDataRead, ReadsTheFamilysBlockFromNewEnoughFirmware)
{
    addRegisterBlocks();
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = GetParam().family;
    info.firmwareVersion = GetParam().firmwareVersion;
    DevicePelkan& device = makeDevice(info);
    EXPECT_EQ(device.GetUserDataMemorySize(), GetParam().expectedSize);
    const std::vector<AccessRecord> reads = registerReads();
    const int32_t capabilities = readInt(entryOf(device, DeviceBase::eiCapabilities));
    if (GetParam().readAddress == 0) {
        EXPECT_TRUE(reads.empty());
        EXPECT_EQ(capabilities & kCapabilityNonVolatileUserData, 0);
        return;
    }
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].number, GetParam().readAddress);
    EXPECT_EQ(reads[0].size, 512u);
    EXPECT_EQ(capabilities & kCapabilityNonVolatileUserData, kCapabilityNonVolatileUserData);
    EXPECT_NE(entryOf(device, DeviceBase::eiUserData), INVALID_ID);
    // The user data list registers its handler in the library-wide "Callbacks" list.
    const std::vector<std::string> callbacks = callbackNames();
    EXPECT_EQ(std::count_if(callbacks.begin(), callbacks.end(),
                            [](const std::string& name) { return name.ends_with("_UpdateUserData@i"); }),
              1);
    // The short open is closed again.
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
    EXPECT_EQ(m_pClient->accesses("DevClose").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PelkanUserDataRead,
                         ::testing::Values(UserDataCase{"FirmwareTooOld", 0x1000B, 0x010003BF, 0, 0},
                                           UserDataCase{"FirstFirmware", 0x1000B, 0x010003C0, 512, 0x10800F0},
                                           UserDataCase{"Ardex3", 0x20000, 0x02000000, 512, 0x1080064},
                                           UserDataCase{"Sorvit", 0x50000, 0x02000000, 512, 0x10800F0},
                                           UserDataCase{"BoardWithoutUserData", 0x1000A, 0x02000000, 0, 0},
                                           UserDataCase{"OtherMaker", 0x77, 0x02000000, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanRefreshTest, HalvetReportsTheMissingReadAndRefusesWrites)
{
    addRegisterBlocks();
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = 0x30004;
    info.firmwareVersion = 0x02000000;
    DevicePelkan& device = makeDevice(info);
    EXPECT_EQ(device.GetUserDataMemorySize(), 512);
    EXPECT_TRUE(registerReads().empty());
    EXPECT_EQ(logLinesWith("IMPLEMENTATION MISSING!").size(), 1u);
    const std::string block(512, 'u');
    EXPECT_EQ(device.WriteToHardware(block.data(), block.size()), -2126);
    EXPECT_TRUE(registerWrites().empty());
}

TEST_F(DevicePelkanRefreshTest, ReadReportingMoreThanAskedBuildsTheListFromTheAskedBytes)
{
    addRegisterBlocks();
    client().setReadReport(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, 1 << 20);
    DetectedDeviceInfo info = makeInfo();
    info.firmwareVersion = 0x02000000;
    const DevicePelkan& device = makeDevice(info);
    EXPECT_NE(entryOf(device, DeviceBase::eiUserData), INVALID_ID);
}

TEST_F(DevicePelkanRefreshTest, UnreadableBlockKeepsCapabilities)
{
    DetectedDeviceInfo info = makeInfo();
    info.firmwareVersion = 0x02000000;
    const DevicePelkan& device = makeDevice(info);
    EXPECT_EQ(readInt(entryOf(device, DeviceBase::eiCapabilities)) & kCapabilityNonVolatileUserData, 0);
    EXPECT_EQ(logLinesWith("Failed to read 512 bytes of user data").size(), 1u);
}

TEST_F(DevicePelkanRefreshTest, RefreshOfAnOpenDeviceUsesAndKeepsTheOpen)
{
    addRegisterBlocks();
    DetectedDeviceInfo info = makeInfo();
    info.firmwareVersion = 0x02000000;
    DevicePelkan& device = makeDevice(info);
    ASSERT_EQ(device.Open(3), 0);
    const size_t opensBefore = m_pClient->accesses("IFOpenDevice").size();
    device.UpdatePropsCustom(info);
    device.UpdateEntryFlags(1);
    EXPECT_EQ(m_pClient->accesses("IFOpenDevice").size(), opensBefore);
    EXPECT_NE(device.GetDeviceHandle(), nullptr);
    EXPECT_EQ(flagsOf(entryOf(device, DevicePelkan::eiAutoNegotiatePacketSize)) & cfWriteAccess, 0u);
    EXPECT_EQ(registerReads().size(), 2u);
}

struct UserDataWriteCase
{
    const char* name;
    uint32_t family;
    // Injected into IFOpenDevice or GCWritePort; 0 for none.
    const char* failingFunction;
    GC_ERROR failure;
    int expected;
    // The address written, 0 for none.
    uint64_t writeAddress;
};

class PelkanUserDataWrite : public DevicePelkanRefreshTest, public ::testing::WithParamInterface<UserDataWriteCase>
{
};

TEST_P(PelkanUserDataWrite, WritesTheBlockThroughAShortOpen)
{
    useProducer("full");
    addRegisterBlocks();
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = GetParam().family;
    DevicePelkan& device = makeDevice(info);
    if (GetParam().failingFunction != nullptr)
        client().injectError(GetParam().failingFunction, 0, GetParam().failure);
    const std::string block(512, 'u');
    EXPECT_EQ(device.WriteToHardware(block.data(), block.size()), GetParam().expected);
    const std::vector<AccessRecord> writes = registerWrites();
    if (GetParam().writeAddress == 0) {
        EXPECT_TRUE(writes.empty());
    } else {
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].number, GetParam().writeAddress);
        EXPECT_EQ(writes[0].bytes, block);
    }
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PelkanUserDataWrite,
    ::testing::Values(UserDataWriteCase{"Board", 0x1000B, nullptr, GC_ERR_SUCCESS, 0, 0x10800F0},
                      UserDataWriteCase{"BoardWithoutUserDataAccepts", 0x1000A, nullptr, GC_ERR_SUCCESS, 0, 0x10800F0},
                      UserDataWriteCase{"Ardex3", 0x20000, nullptr, GC_ERR_SUCCESS, 0, 0x1080064},
                      UserDataWriteCase{"Tembar", 0x30001, nullptr, GC_ERR_SUCCESS, -2126, 0},
                      UserDataWriteCase{"HeldExclusivelyElsewhere", 0x1000B, "IFOpenDevice", GC_ERR_ACCESS_DENIED,
                                        -2140, 0},
                      UserDataWriteCase{"PortWriteFails", 0x1000B, "GCWritePort", GC_ERR_IO, -2122, 0x10800F0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanRefreshTest, OwnProducerWritesInsideTheFlashTimeout)
{
    addRegisterBlocks();
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID,
                     DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, ScriptedValue::int32(300));
    DevicePelkan& device = makeDevice();
    const std::string block(512, 'u');
    ASSERT_EQ(device.WriteToHardware(block.data(), block.size()), 0);
    std::vector<std::string> sequence;
    for (const AccessRecord& record : m_pClient->accessLog()) {
        if (record.function == "TLIZV_DevSetParam" && record.number == DEVICE_INFO_GVCP_MESSAGE_TIMEOUT)
            sequence.push_back("timeout " + std::to_string(*reinterpret_cast<const uint32_t*>(record.bytes.data())));
        else if (record.function == "GCWritePort")
            sequence.push_back("write");
    }
    EXPECT_EQ(sequence, (std::vector<std::string>{"timeout 5000", "write", "timeout 300"}));
}

TEST_F(DevicePelkanRefreshTest, UnreadableTimeoutIsRestoredAs200)
{
    addRegisterBlocks();
    DevicePelkan& device = makeDevice();
    const std::string block(512, 'u');
    ASSERT_EQ(device.WriteToHardware(block.data(), block.size()), 0);
    const std::vector<AccessRecord> sets = m_pClient->accesses("TLIZV_DevSetParam");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(sets[1].bytes.data()), 200u);
}

TEST_F(DevicePelkanRefreshTest, OtherProducerCannotRaiseTheTimeout)
{
    useProducer("full");
    addRegisterBlocks();
    DevicePelkan& device = makeDevice();
    const std::string block(512, 'u');
    ASSERT_EQ(device.WriteToHardware(block.data(), block.size()), 0);
    EXPECT_EQ(logLinesWith("does not allow to configure the GVCP message timeout").size(), 1u);
}

} // namespace
} // namespace zv::test
