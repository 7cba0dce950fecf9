#include "devicePelkanFixture.h"

#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/pelkanRegisters.h"
#include "gentlconsumer/sensorInfoTable.h"
#include "kelvane/kelvaneSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// The methods the production switches register, by entry index.
const std::map<uint32_t, const char*> kProductionMethods = {
    {DevicePelkan::eiWriteBootLoaderAndBootProgrammer, "WriteBootLoaderAndBootProgrammer@i"},
    {DevicePelkan::eiSetSerialAndType, "SetSerialAndType@iss"},
    {DevicePelkan::eiSetSensorTypeAndColor, "SetSensorTypeAndColor@iii"},
    {DevicePelkan::eiSetSensorRevisionAndCode, "SetSensorRevisionAndCode@iss"},
    {DevicePelkan::eiSetManufacturerAndMAC, "SetManufacturerAndMACFunction@iss"},
    {DevicePelkan::eiSetFirmwareStorageLocation, "SetFirmwareStorageLocation@ii"},
    {DevicePelkan::eiSetDeviceVersion, "SetDeviceVersion@is"},
    {DevicePelkan::eiSetIntData, "SetIntData@iii"},
    {DevicePelkan::eiSetStrData, "SetStrData@iis"}};

class DevicePelkanProductionTest : public DevicePelkanTest
{
protected:
    void SetUp() override
    {
        DevicePelkanTest::SetUp();
        m_featuresDirectory = m_root + "/features";
        std::filesystem::create_directories(m_featuresDirectory);
        setFeaturesDirVariable(m_featuresDirectory.c_str());
    }

    // A features file whose list sectionName holds the switches.
    void writeFeaturesFile(const std::map<std::string, int32_t>& switches, const std::string& sectionName = "trevant")
    {
        const HOBJ hRoot = CComponentAccessor(0).createList("features", 0, kReadWrite);
        const HOBJ hSection = listOf(CComponentAccessor(hRoot).createList(sectionName, 0, kReadWrite));
        uint32_t index = 0;
        for (const auto& [name, value] : switches)
            writeInt(treecalls::registerProp(hSection, name.c_str(), 1, kReadWrite, index++), value);
        // The list's own handle: the document holds "features" alone, with the section at its first level.
        EXPECT_EQ(zvPropListExport(listOf(hRoot), (m_featuresDirectory + "/features.xml").c_str(), sfFile, 0, 1), 0);
        CComponentAccessor(hRoot).deleteList();
    }

    DevicePelkan& makeDeviceOfFamily(uint32_t family)
    {
        DetectedDeviceInfo info = makeInfo();
        info.deviceFamily = family;
        return makeDevice(info);
    }

    // The production methods the device offers, by index.
    std::map<uint32_t, std::string> methods(const DevicePelkan& device) const
    {
        std::map<uint32_t, std::string> found;
        for (const auto& [index, name] : kProductionMethods) {
            if (entryOf(device, index) != INVALID_ID)
                found[index] = nameOf(entryOf(device, index));
        }
        return found;
    }

    std::string docOf(const DevicePelkan& device, uint32_t index) const
    {
        return CComponentAccessor(entryOf(device, index)).getStringParam(pidDocString);
    }

    std::string m_featuresDirectory;
};

TEST_F(DevicePelkanProductionTest, WithoutFeaturesFileNothingIsRegistered)
{
    const DevicePelkan& device = makeDeviceOfFamily(0x1000A);
    EXPECT_TRUE(methods(device).empty());
    EXPECT_EQ(entryOf(device, DevicePelkan::eiUnlockZVCustomData), INVALID_ID);
    EXPECT_EQ(readInt(entryOf(device, DevicePelkan::eiReportLowLevelErrors)), 0);
}

TEST_F(DevicePelkanProductionTest, FeaturesFileWithoutSectionRegistersNothing)
{
    writeFeaturesFile({{"RegisterSetDataFunctions", 1}, {"ReportLowLevelErrors", 1}}, "virelo");
    const DevicePelkan& device = makeDeviceOfFamily(0x1000A);
    EXPECT_TRUE(methods(device).empty());
    EXPECT_EQ(readInt(entryOf(device, DevicePelkan::eiReportLowLevelErrors)), 0);
}

struct ProductionCase
{
    const char* name;
    uint32_t family;
    std::map<std::string, int32_t> switches;
    std::map<uint32_t, std::string> expected;
};

class PelkanProductionMethods : public DevicePelkanProductionTest, public ::testing::WithParamInterface<ProductionCase>
{
};

TEST_P(PelkanProductionMethods, AreRegisteredForTheirSwitchAndFamilies)
{
    writeFeaturesFile(GetParam().switches);
    const DevicePelkan& device = makeDeviceOfFamily(GetParam().family);
    EXPECT_EQ(methods(device), GetParam().expected);
}

const std::map<std::string, int32_t> kAllSwitches = {{"RegisterSetSerialAndTypeFunction", 1},
                                                     {"RegisterSetSensorTypeAndColorFunction", 1},
                                                     {"RegisterSetDeviceVersionFunction", 1},
                                                     {"RegisterSetManufacturerAndMACFunction", 1},
                                                     {"RegisterSetFirmwareStorageLocationFunction", 1},
                                                     {"RegisterSetSensorRevisionAndCodeFunction", 1},
                                                     {"RegisterSetDataFunctions", 1},
                                                     {"UnlockProductionFeatures", 1}};

INSTANTIATE_TEST_SUITE_P(
    Cases, PelkanProductionMethods,
    ::testing::Values(ProductionCase{"TembarHasNone", 0x30001, {{"RegisterSetSerialAndTypeFunction", 1}}, {}},
                      ProductionCase{"SwitchOff", 0x1000B, {{"RegisterSetSerialAndTypeFunction", 0}}, {}},
                      ProductionCase{"OldestPelkan",
                                     0x10002,
                                     kAllSwitches,
                                     {{48, "SetSerialAndType@iss"}, {51, "SetManufacturerAndMACFunction@iss"}}},
                      ProductionCase{"BoardBased",
                                     0x1000B,
                                     kAllSwitches,
                                     {{48, "SetSerialAndType@iss"},
                                      {49, "SetSensorTypeAndColor@iii"},
                                      {50, "SetSensorRevisionAndCode@iss"},
                                      {51, "SetManufacturerAndMACFunction@iss"},
                                      {52, "SetFirmwareStorageLocation@ii"},
                                      {53, "SetDeviceVersion@is"},
                                      {55, "SetIntData@iii"},
                                      {56, "SetStrData@iis"}}},
                      ProductionCase{"Quorin",
                                     0x10009,
                                     kAllSwitches,
                                     {{48, "SetSerialAndType@iss"},
                                      {49, "SetSensorTypeAndColor@iii"},
                                      {52, "SetFirmwareStorageLocation@ii"},
                                      {53, "SetDeviceVersion@is"}}},
                      ProductionCase{"Ardex3",
                                     0x20000,
                                     kAllSwitches,
                                     {{47, "WriteBootLoaderAndBootProgrammer@i"},
                                      {48, "SetSerialAndType@iss"},
                                      {49, "SetSensorTypeAndColor@iii"},
                                      {50, "SetSensorRevisionAndCode@iss"},
                                      {53, "SetDeviceVersion@is"},
                                      {55, "SetIntData@iii"},
                                      {56, "SetStrData@iis"}}},
                      ProductionCase{"SorvitHasNoBootLoaderWrite", 0x50000, {{"UnlockProductionFeatures", 1}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanProductionTest, UnlockSwitchRegistersTheEntryWithItsValue)
{
    writeFeaturesFile({{"UnlockZVCustomData", 0}});
    const DevicePelkan& device = makeDeviceOfFamily(0x1000B);
    const HOBJ hUnlock = entryOf(device, DevicePelkan::eiUnlockZVCustomData);
    ASSERT_NE(hUnlock, INVALID_ID);
    EXPECT_EQ(nameOf(hUnlock), "UnlockZVCustomData");
    EXPECT_EQ(readAsText(hUnlock), "No");
    EXPECT_EQ(dictionaryOf(hUnlock), (std::vector<std::pair<std::string, int32_t>>{{"No", 0}, {"Yes", 1}}));
}

TEST_F(DevicePelkanProductionTest, UnlockedCustomDataIsUnlockedWhileOpenWithWriteAccess)
{
    writeFeaturesFile({{"UnlockZVCustomData", 1}});
    addRegisterBlocks();
    DevicePelkan& device = makeDeviceOfFamily(0x1000B);
    ASSERT_EQ(device.Open(2), 0);
    device.Close();
    EXPECT_TRUE(registerWrites().empty());
    EXPECT_FALSE(device.IsInUse());
    EXPECT_TRUE(registerWrites().empty());
    ASSERT_EQ(device.Open(3), 0);
    device.Close();
    const std::vector<AccessRecord> writes = registerWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].number, pelkanregisters::kCustomDataLockRegister);
    EXPECT_EQ(writes[0].bytes, networkBytes(pelkanregisters::kCustomDataUnlockCode));
    EXPECT_EQ(writes[1].bytes, networkBytes(pelkanregisters::kCustomDataLockCode));
}

TEST_F(DevicePelkanProductionTest, FailedCustomDataUnlockIsLoggedAndTheOpenGoesOn)
{
    writeFeaturesFile({{"UnlockZVCustomData", 1}});
    DevicePelkan& device = makeDeviceOfFamily(0x1000B);
    EXPECT_EQ(device.Open(3), 0);
    EXPECT_EQ(logLinesWith("ConfigureCustomDataSection: ERROR: Failed to unlock 'zvCustomData' section(-1015).").size(),
              1u);
}

TEST_F(DevicePelkanProductionTest, ReportLowLevelErrorsIsPresetForTheMakersLines)
{
    writeFeaturesFile({{"ReportLowLevelErrors", 7}});
    EXPECT_EQ(readInt(entryOf(makeDeviceOfFamily(0x10002), DevicePelkan::eiReportLowLevelErrors)), 1);
}

TEST_F(DevicePelkanProductionTest, ManufacturerMethodIsDocumentedOnlyForTheOffsetFamilies)
{
    writeFeaturesFile({{"RegisterSetManufacturerAndMACFunction", 1}});
    EXPECT_EQ(docOf(makeDeviceOfFamily(0x10002), DevicePelkan::eiSetManufacturerAndMAC), "");
    DetectedDeviceInfo info = makeInfo();
    info.serial = "SER2";
    info.deviceFamily = 0x1000C;
    EXPECT_EQ(docOf(makeDevice(info), DevicePelkan::eiSetManufacturerAndMAC)
                  .rfind("Setting the Manufacturer currently is not supported(must be 'ACME')!", 0),
              0u);
}

TEST_F(DevicePelkanProductionTest, BoardFamilyMayOfferTheDeviceSpecificLayout)
{
    writeFeaturesFile({{"RegisterDeviceSpecificInterfaceLayout", 1}});
    const DevicePelkan& device = makeDeviceOfFamily(0x1000A);
    const HOBJ hLayout = entryOf(device, DeviceBase::eiInterfaceLayout);
    EXPECT_EQ(dictionaryOf(hLayout),
              (std::vector<std::pair<std::string, int32_t>>{{"GenICam", 2}, {"DeviceSpecific", 1}}));
    EXPECT_EQ(readInt(hLayout), 2);
}

struct KeyTextCase
{
    const char* name;
    uint32_t family;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

class PelkanDataKeyText : public DevicePelkanProductionTest, public ::testing::WithParamInterface<KeyTextCase>
{
};

TEST_P(PelkanDataKeyText, ListsTheKeysOfTheFamily)
{
    writeFeaturesFile({{"RegisterSetDataFunctions", 1}});
    const DevicePelkan& device = makeDeviceOfFamily(GetParam().family);
    const std::string text = docOf(device, DevicePelkan::eiSetIntData);
    EXPECT_EQ(docOf(device, DevicePelkan::eiSetStrData), text);
    EXPECT_EQ(text.rfind("SetData( key, value )\n\nwhere key is in\n    0x11 -   17 - SensorType\t", 0), 0u) << text;
    for (const char* pLine : GetParam().present)
        EXPECT_NE(text.find(pLine), std::string::npos) << pLine;
    for (const char* pLine : GetParam().absent)
        EXPECT_EQ(text.find(pLine), std::string::npos) << pLine;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PelkanDataKeyText,
    ::testing::Values(KeyTextCase{"Ardex3",
                                  0x20000,
                                  {"    0x26 -   38 - DeviceOverTemperature", "    0x63 -   99 - DeviceAX3ZvSerial",
                                   "    0x81 -  129 - Version of the trevant library"},
                                  {"KRV CA-RB: "}},
                      KeyTextCase{"BoardRB",
                                  0x1000A,
                                  {"    0x24 -   36 - DevicePartNumber", "    0x81 -  129 - Version",
                                   "    0x10c -  268 - KRV CA-RB: DeviceMainBoardType - (int, int)"},
                                  {"DeviceAX3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SensorListText, AlignsNamesAndGivesTheTypeCodes)
{
    const std::map<std::string, uint64_t> table = {{"Sensor A", (0x20010001ull << 32) | 12},
                                                   {"B", (0x20010002ull << 32) | 345}};
    EXPECT_EQ(SensorListText(table), "B                    = 345\nSensor A             = 12\n");
}

} // namespace
} // namespace zv::test
