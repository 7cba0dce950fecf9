#include "devicePelkanFixture.h"

#include "gentlcommon/GenTLExtensions.h"
#include "gentlconsumer/pelkanRegisters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

using namespace pelkanregisters;
using RegisterWrites = std::vector<std::pair<uint64_t, std::string>>;

// text zero-padded to a register of size bytes.
std::string padded(const std::string& text, size_t size)
{
    std::string bytes = text;
    bytes.resize(size, '\0');
    return bytes;
}

class DevicePelkanManufacturingTest : public DevicePelkanTest
{
protected:
    DevicePelkan& makeManufacturingDevice(uint32_t family)
    {
        addRegisterBlocks();
        DetectedDeviceInfo info = makeInfo();
        info.deviceFamily = family;
        return makeDevice(info);
    }

    RegisterWrites writes() const
    {
        RegisterWrites found;
        for (const AccessRecord& record : registerWrites())
            found.emplace_back(record.number, record.bytes);
        return found;
    }
};

struct ManufacturingCase
{
    const char* name;
    uint32_t family;
    std::function<int(DevicePelkan&)> call;
    int expected;
    RegisterWrites writes;
};

class PelkanManufacturingWrites : public DevicePelkanManufacturingTest,
                                  public ::testing::WithParamInterface<ManufacturingCase>
{
};

TEST_P(PelkanManufacturingWrites, WriteTheRegistersOfTheFamilyInOrder)
{
    DevicePelkan& device = makeManufacturingDevice(GetParam().family);
    EXPECT_EQ(GetParam().call(device), GetParam().expected);
    EXPECT_EQ(writes(), GetParam().writes);
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
}

const std::string kModelCommit = networkBytes(kModelDataCommitCode);

INSTANTIATE_TEST_SUITE_P(
    Cases, PelkanManufacturingWrites,
    ::testing::Values(
        ManufacturingCase{"Ardex3SerialWithOwnSerial",
                          0x20000,
                          [](DevicePelkan& d) { return d.SetSerialAndType("WHATEVER_FF001234", "TYPE"); },
                          0,
                          {{kArdex3KeyedStringData, padded("FF001234", 32)},
                           {kArdex3DataKey, networkBytes(0x63)},
                           {kSerialNumber, padded("WHATEVER", 16)},
                           {kModelName, padded("TYPE", 32)},
                           {kCommit, kModelCommit}}},
        ManufacturingCase{"Ardex3SerialEndingInUnderscoreClearsOwnSerial",
                          0x20000,
                          [](DevicePelkan& d) { return d.SetSerialAndType("WHATEVER_", "T"); },
                          0,
                          {{kArdex3KeyedStringData, padded("", 32)},
                           {kArdex3DataKey, networkBytes(0x63)},
                           {kSerialNumber, padded("WHATEVER", 16)},
                           {kModelName, padded("T", 32)},
                           {kCommit, kModelCommit}}},
        ManufacturingCase{"Ardex3SerialOfThreePartsWritesNothing",
                          0x20000,
                          [](DevicePelkan& d) { return d.SetSerialAndType("A_B_C", "T"); },
                          -2113,
                          {}},
        ManufacturingCase{"SerialTooLongWritesNothing",
                          0x1000B,
                          [](DevicePelkan& d) { return d.SetSerialAndType(std::string(17, 's'), "T"); },
                          -2108,
                          {}},
        ManufacturingCase{"SerialAndTypeOfTheNewerBlock",
                          0x10005,
                          [](DevicePelkan& d) { return d.SetSerialAndType("S1", "T1"); },
                          0,
                          {{kSerialNumber, padded("S1", 16)}, {kModelName, padded("T1", 32)}, {kCommit, kModelCommit}}},
        ManufacturingCase{"OldestSerialInManufacturerMode",
                          0x10002,
                          [](DevicePelkan& d) { return d.SetSerialAndType("S1", "T1"); },
                          0,
                          {{kOldestManufacturerModeNetwork, networkBytes(kOldestManufacturerModeEnterCode)},
                           {kOldestSerialNumber, padded("S1", 16)},
                           {kOldestModelName, padded("T1", 32)},
                           {kOldestCommitNetwork, networkBytes(kOldestFlashCommitCode)},
                           {kOldestManufacturerModeNetwork, networkBytes(kOldestManufacturerModeLeaveCode)}}},
        ManufacturingCase{"RevisionAndCode",
                          0x1000B,
                          [](DevicePelkan& d) { return d.SetSensorRevisionAndCode("1.2", "7"); },
                          0,
                          {{kKeyedIntData, networkBytes(1)},
                           {kDataKey, networkBytes(0x13)},
                           {kKeyedIntData, networkBytes(2)},
                           {kDataKey, networkBytes(0x14)},
                           {kKeyedIntData, networkBytes(7)},
                           {kDataKey, networkBytes(0x15)}}},
        ManufacturingCase{"RevisionWithoutDotWritesNothing",
                          0x1000B,
                          [](DevicePelkan& d) { return d.SetSensorRevisionAndCode("12", "7"); },
                          -2113,
                          {}},
        ManufacturingCase{"RevisionWithTwoDotsWritesNothing",
                          0x1000B,
                          [](DevicePelkan& d) { return d.SetSensorRevisionAndCode("1.2.3", "7"); },
                          -2113,
                          {}},
        ManufacturingCase{"ManufacturerInLowerCaseIsRefused",
                          0x10003,
                          [](DevicePelkan& d) { return d.SetManufacturerAndMAC("acme", "00:11:22:33:44:55"); },
                          -2122,
                          {}},
        ManufacturingCase{"MACOffset",
                          0x10003,
                          [](DevicePelkan& d) { return d.SetManufacturerAndMAC("ACME", "00:11:22:33:44:55"); },
                          0,
                          {{kMACOffsetHighNetwork, networkBytes(0x0011)},
                           {kMACOffsetLowNetwork, networkBytes(0x22334455)},
                           {kCommit, kModelCommit}}},
        ManufacturingCase{"OldestManufacturerZvIsTheFullName",
                          0x10002,
                          [](DevicePelkan& d) { return d.SetManufacturerAndMAC("zv", "00:0c:8d:01:02:03"); },
                          0,
                          {{kOldestManufacturerModeNetwork, networkBytes(kOldestManufacturerModeEnterCode)},
                           {kOldestManufacturerName, padded("Torvane GmbH", 32)},
                           {kOldestMACHighNetwork, networkBytes(0x000c)},
                           {kOldestMACLowNetwork, networkBytes(0x8d010203)},
                           {kOldestCommitNetwork, networkBytes(kOldestFlashCommitCode)},
                           {kOldestManufacturerModeNetwork, networkBytes(kOldestManufacturerModeLeaveCode)}}},
        ManufacturingCase{"ShortMACWritesNothing",
                          0x10002,
                          [](DevicePelkan& d) { return d.SetManufacturerAndMAC("zv", "00:11:22"); },
                          -2113,
                          {}},
        ManufacturingCase{"MACWithLongFieldWritesNothing",
                          0x1000C,
                          [](DevicePelkan& d) { return d.SetManufacturerAndMAC("ACME", "00:11:22:33:44:555"); },
                          -2113,
                          {}},
        ManufacturingCase{
            "IntDataNotOnTheOldest", 0x10002, [](DevicePelkan& d) { return d.SetIntData(0x11, 1); }, -2126, {}},
        ManufacturingCase{"Ardex3IntData",
                          0x20000,
                          [](DevicePelkan& d) { return d.SetIntData(0x61, 3); },
                          0,
                          {{kArdex3KeyedIntData, networkBytes(3)}, {kArdex3DataKey, networkBytes(0x61)}}},
        ManufacturingCase{"StringTooLongForTheArdex3",
                          0x20000,
                          [](DevicePelkan& d) { return d.SetStrData(0x22, std::string(33, 'x')); },
                          -2108,
                          {}},
        ManufacturingCase{"SensorTypeAndColor",
                          0x10009,
                          [](DevicePelkan& d) { return d.SetSensorTypeAndColor(17, 2); },
                          0,
                          {{kSensorType, networkBytes(17)},
                           {kSensorColorOption, networkBytes(2)},
                           {kCommit, networkBytes(kSensorDataCommitCode)}}},
        ManufacturingCase{"FirmwareStorageLocation",
                          0x1000D,
                          [](DevicePelkan& d) { return d.SetFirmwareStorageLocation(2); },
                          0,
                          {{kFirmwareStorageLocationNetwork, networkBytes(2)}}},
        ManufacturingCase{"VersionOfTheNewerBlockIsOneText",
                          0x1000B,
                          [](DevicePelkan& d) { return d.SetDeviceVersionAndPartNumber("V1_P2"); },
                          0,
                          {{kDeviceVersion, padded("V1_P2", 32)}, {kCommit, kModelCommit}}},
        ManufacturingCase{"Ardex3VersionAndPartNumber",
                          0x20000,
                          [](DevicePelkan& d) { return d.SetDeviceVersionAndPartNumber("V1_P2"); },
                          0,
                          {{kArdex3KeyedStringData, padded("V1", 32)},
                           {kArdex3DataKey, networkBytes(0x23)},
                           {kArdex3KeyedStringData, padded("P2", 32)},
                           {kArdex3DataKey, networkBytes(0x24)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanManufacturingTest, TooLongStringIsRefusedBeforeTheDeviceIsOpened)
{
    DevicePelkan& device = makeManufacturingDevice(0x20000);
    EXPECT_EQ(device.SetStrData(0x22, std::string(33, 'x')), -2108);
    EXPECT_TRUE(m_pClient->accesses("IFOpenDevice").empty());
    EXPECT_EQ(device.SetIntData(0x61, 1), 0);
    EXPECT_EQ(m_pClient->accesses("IFOpenDevice").size(), 1u);
}

// Writing the key makes the device store what the data register holds: after a failed data write that is old data.
TEST_F(DevicePelkanManufacturingTest, FailedDataWriteWritesNoKey)
{
    DevicePelkan& device = makeManufacturingDevice(0x1000B);
    client().injectError("GCWritePort", 1, GC_ERR_IO);
    EXPECT_EQ(device.SetStrData(0x25, "Torvane"), -2122);
    const RegisterWrites attempted = writes();
    ASSERT_EQ(attempted.size(), 1u);
    EXPECT_EQ(attempted[0].first, kKeyedStringData);
}

TEST_F(DevicePelkanManufacturingTest, FailedWriteInManufacturerModeStillLeavesIt)
{
    DevicePelkan& device = makeManufacturingDevice(0x10002);
    client().injectError("GCWritePort", 2, GC_ERR_IO);
    EXPECT_EQ(device.SetSerialAndType("S1", "T1"), -2122);
    const RegisterWrites attempted = writes();
    ASSERT_EQ(attempted.size(), 3u);
    EXPECT_EQ(attempted[1].first, kOldestSerialNumber);
    EXPECT_EQ(attempted[2], (std::pair<uint64_t, std::string>{kOldestManufacturerModeNetwork,
                                                              networkBytes(kOldestManufacturerModeLeaveCode)}));
}

TEST_F(DevicePelkanManufacturingTest, RefusedManufacturerModeSetsTheUpdateResult)
{
    DevicePelkan& device = makeManufacturingDevice(0x10002);
    client().injectError("GCWritePort", 0, GC_ERR_IO);
    EXPECT_EQ(device.SetManufacturerAndMAC("zv", "00:11:22:33:44:55"), -2122);
    EXPECT_EQ(writes().size(), 1u);
    EXPECT_EQ(readInt(entryOf(device, DeviceBase::eiHWUpdateResult)), 2);
    EXPECT_EQ(logLinesWith("SetManufacturerAndMAC: ERROR: Failed to switch to manufacturer mode(-1010).").size(), 1u);
}

TEST_F(DevicePelkanManufacturingTest, DeviceHeldByTheDriverStaysOpen)
{
    DevicePelkan& device = makeManufacturingDevice(0x1000B);
    ASSERT_EQ(device.Open(3), 0);
    const DEV_HANDLE hDevice = device.GetDeviceHandle();
    EXPECT_EQ(device.SetSensorRevisionAndCode("1.0", "0"), 0);
    EXPECT_EQ(device.GetDeviceHandle(), hDevice);
    EXPECT_TRUE(m_pClient->accesses("DevClose").empty());
    EXPECT_EQ(m_pClient->accesses("IFOpenDevice").size(), 1u);
}

TEST_F(DevicePelkanManufacturingTest, WritesNeedControlAccess)
{
    DevicePelkan& device = makeManufacturingDevice(0x1000B);
    client().injectError("IFOpenDevice", 0, GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(device.SetSensorTypeAndColor(1, 1), -2140);
    EXPECT_TRUE(writes().empty());
}

TEST_F(DevicePelkanManufacturingTest, HalvetSerialIsNotImplementedAfterOpening)
{
    DevicePelkan& device = makeManufacturingDevice(0x30004);
    EXPECT_EQ(device.SetSerialAndType("S", "T"), -2126);
    EXPECT_EQ(logLinesWith("Implementation missing! This device is NOT based on zvEmbedded.").size(), 1u);
    EXPECT_TRUE(writes().empty());
}

TEST_F(DevicePelkanManufacturingTest, OpenWritesTheLibraryVersionWhileTheTrialOpenWritesNothing)
{
    addRegisterBlocks();
    DetectedDeviceInfo info = makeInfo();
    info.firmwareVersion = 0x02269130;
    DevicePelkan& device = makeDevice(info);
    const size_t writesAfterConstruction = writes().size();
    EXPECT_FALSE(device.IsInUse());
    EXPECT_EQ(writes().size(), writesAfterConstruction);
    ASSERT_EQ(device.Open(3), 0);
    const RegisterWrites all = writes();
    ASSERT_EQ(all.size(), writesAfterConstruction + 2);
    EXPECT_EQ(all[writesAfterConstruction],
              (std::pair<uint64_t, std::string>{kKeyedIntData, networkBytes(0x03000701)}));
    EXPECT_EQ(all[writesAfterConstruction + 1], (std::pair<uint64_t, std::string>{kDataKey, networkBytes(0x81)}));
}

TEST_F(DevicePelkanManufacturingTest, OlderFirmwareGetsNoLibraryVersion)
{
    addRegisterBlocks();
    DetectedDeviceInfo info = makeInfo();
    info.firmwareVersion = 0x0226912F;
    DevicePelkan& device = makeDevice(info);
    const size_t writesAfterConstruction = writes().size();
    ASSERT_EQ(device.Open(3), 0);
    EXPECT_EQ(writes().size(), writesAfterConstruction);
}

TEST_F(DevicePelkanManufacturingTest, MethodEntriesCheckTheirRecords)
{
    DevicePelkan& device = makeManufacturingDevice(0x1000B);
    ParamRecord self{};
    self.type = prtPointer;
    self.value.ptrRep = &device;
    ParamRecord params[2]{};
    params[0].type = prtInt;
    params[0].value.intRep = 0x11;
    params[1].type = prtInt;
    params[1].value.intRep = 4;
    EXPECT_EQ(DevicePelkan::SetIntDataStub(INVALID_ID, INVALID_ID, nullptr, 0, params, 2), -2111);
    EXPECT_EQ(DevicePelkan::SetIntDataStub(INVALID_ID, INVALID_ID, &self, 1, params, 1), -2113);
    EXPECT_EQ(logLinesWith("SetIntDataStub: ERROR!!! Too few parameters(got 1, need 2).").size(), 1u);
    EXPECT_EQ(DevicePelkan::SetIntDataStub(INVALID_ID, INVALID_ID, &self, 1, nullptr, 2), -2112);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(DevicePelkan::SetIntDataStub(INVALID_ID, INVALID_ID, &self, 1, params, 2), 0);
    EXPECT_EQ(writes(), (RegisterWrites{{kKeyedIntData, networkBytes(4)}, {kDataKey, networkBytes(0x11)}}));
}

} // namespace
} // namespace zv::test
