#include "devicePelkanFixture.h"

#include "base/Exceptions.h"
#include "gentlcommon/GenTLExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

using Dictionary = std::vector<std::pair<std::string, int32_t>>;

// The translation dictionary of a 64-bit property.
std::vector<std::pair<std::string, int64_t>> dictionaryOf64(HOBJ hProp)
{
    const uint32_t size = queryParam(hProp, pidDictSize).value.uintRep;
    std::vector<ZvValSlot> names(size);
    std::vector<ZvValSlot> values(size);
    ZvValBufferView nameView{4, size, names.data()};
    ZvValBufferView valueView{5, size, values.data()};
    EXPECT_EQ(zvPropGetTranslationTable(hProp, &nameView, &valueView, 1), 0);
    std::vector<std::pair<std::string, int64_t>> dictionary;
    for (uint32_t i = 0; i < size; ++i)
        dictionary.emplace_back(names[i].textVal, values[i].int64Val);
    return dictionary;
}

int64_t readInt64Value(HOBJ hProp)
{
    return readSlot(hProp, 5).int64Val;
}

// One entry the GenTL device adds to the device-list entry.
struct PelkanEntryCase
{
    const char* name;
    uint32_t index;
    uint32_t type;
    uint32_t flags;
    uint32_t visibility;
    uint32_t representation;
    Dictionary dictionary;
    // The value after construction (integers); -1 for other types.
    int32_t value;
};

class PelkanDeviceListEntry : public DevicePelkanTest, public ::testing::WithParamInterface<PelkanEntryCase>
{
};

// The flags are those after construction: attaching the change callback runs it once, which shows the switchover
// entries for "Control" and the custom file name for "CustomFile".
TEST_P(PelkanDeviceListEntry, HasNameTypeFlagsVisibilityDictionaryAndValue)
{
    const PelkanEntryCase& expected = GetParam();
    DetectedDeviceInfo info = makeInfo();
    info.primaryApplicationSwitchoverSupported = true;
    const DevicePelkan& device = makeDevice(info);
    const HOBJ hEntry = entryOf(device, expected.index);
    ASSERT_NE(hEntry, INVALID_ID);
    EXPECT_EQ(nameOf(hEntry), expected.name);
    EXPECT_EQ(queryParam(hEntry, pidType).value.uintRep, expected.type);
    EXPECT_EQ(flagsOf(hEntry), expected.flags);
    EXPECT_EQ(queryParam(hEntry, pidVisibility).value.uintRep, expected.visibility);
    EXPECT_EQ(queryParam(hEntry, pidRepresentation).value.uintRep, expected.representation);
    if (expected.type == ctPropInt) {
        EXPECT_EQ(dictionaryOf(hEntry), expected.dictionary);
        EXPECT_EQ(readInt(hEntry), expected.value);
    }
}

const Dictionary kYesNo = {{"Yes", 1}, {"No", 0}};
constexpr uint32_t kRF = cfReadAccess | cfFixedSize;
constexpr uint32_t kRWF = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr uint32_t kRWFI = kRWF | cfInvisible;

INSTANTIATE_TEST_SUITE_P(
    Entries, PelkanDeviceListEntry,
    ::testing::Values(
        PelkanEntryCase{"Manufacturer", 24, ctPropString, kRF, cvBeginner, crUndefined, {}, -1},
        PelkanEntryCase{"ManufacturerSpecificInformation", 25, ctPropString, kRF, cvBeginner, crUndefined, {}, -1},
        PelkanEntryCase{"DeviceIPAddress",
                        26,
                        ctPropInt,
                        kRF,
                        cvExpert,
                        crIPv4Address,
                        {{"192.168.1.2", -1062731518}},
                        -1062731518},
        PelkanEntryCase{"DeviceMACAddress", 27, ctPropInt64, kRF, cvExpert, crMACAddress, {}, -1},
        PelkanEntryCase{"DesiredAccess",
                        28,
                        ctPropInt,
                        kRWF,
                        cvBeginner,
                        crUndefined,
                        {{"Read", 2}, {"Control", 3}, {"Exclusive", 4}},
                        3},
        PelkanEntryCase{
            "PrimaryApplicationSwitchoverEnable", 29, ctPropInt, kRWF, cvGuru, crBoolean, {{"On", 1}, {"Off", 0}}, 0},
        PelkanEntryCase{"PrimaryApplicationSwitchoverKey", 30, ctPropInt64, kRWF, cvGuru, crUndefined, {}, -1},
        PelkanEntryCase{"GrantedAccess",
                        31,
                        ctPropInt,
                        kRF,
                        cvBeginner,
                        crUndefined,
                        {{"Unknown", 0}, {"None", 1}, {"Read", 2}, {"Control", 3}, {"Exclusive", 4}},
                        0},
        PelkanEntryCase{"AutoNegotiatePacketSize", 32, ctPropInt, kRWF, cvExpert, crBoolean, kYesNo, 1},
        PelkanEntryCase{"AutoNegotiatePacketSizeMode",
                        33,
                        ctPropInt,
                        kRWF,
                        cvGuru,
                        crUndefined,
                        {{"HighToLow", 0}, {"LowToHigh", 1}},
                        0},
        PelkanEntryCase{"RegisterErrorEvent", 34, ctPropInt, kRWF, cvGuru, crBoolean, kYesNo, 1},
        PelkanEntryCase{"ReportLowLevelErrors", 35, ctPropInt, kRWFI, cvGuru, crBoolean, kYesNo, 0},
        PelkanEntryCase{"InterfaceID", 36, ctPropInt64, kRWF, cvBeginner, crUndefined, {}, -1},
        PelkanEntryCase{"InterfaceGUID", 37, ctPropInt, kRF, cvExpert, crUndefined, {{"eth0", 0}}, 0},
        PelkanEntryCase{"InterfaceDisplayName", 38, ctPropString, kRF, cvBeginner, crUndefined, {}, -1},
        PelkanEntryCase{"DescriptionToUse", 39, ctPropInt, kRWF, cvExpert, crUndefined, {{"CustomFile", 0}}, 0},
        PelkanEntryCase{"CustomDescriptionFileName", 40, ctPropString, kRWF, cvExpert, crFileName, {}, -1},
        PelkanEntryCase{
            "DescriptionFileLocations", 41, ctList, cfReadAccess | cfWriteAccess, cvBeginner, crUndefined, {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanTest, WithoutSwitchoverSupportLeavesIndexes29And30Empty)
{
    const DevicePelkan& device = makeDevice();
    EXPECT_EQ(entryOf(device, DevicePelkan::eiPrimaryApplicationSwitchoverEnable), INVALID_ID);
    EXPECT_EQ(entryOf(device, DevicePelkan::eiPrimaryApplicationSwitchoverKey), INVALID_ID);
    EXPECT_NE(entryOf(device, DevicePelkan::eiGrantedAccess), INVALID_ID);
}

TEST_F(DevicePelkanTest, SwitchoverKeyIsLimitedToSixteenBits)
{
    DetectedDeviceInfo info = makeInfo();
    info.primaryApplicationSwitchoverSupported = true;
    const DevicePelkan& device = makeDevice(info);
    const HOBJ hKey = entryOf(device, DevicePelkan::eiPrimaryApplicationSwitchoverKey);
    EXPECT_EQ(readSlot(hKey, 5, -1).int64Val, 0xFFFF);
    EXPECT_EQ(readSlot(hKey, 5, -2).int64Val, 0);
    EXPECT_EQ(readInt64Value(hKey), 0);
}

TEST_F(DevicePelkanTest, MACAddressIsItsValueWithItsOneColonText)
{
    const DevicePelkan& device = makeDevice();
    const HOBJ hMAC = entryOf(device, DevicePelkan::eiDeviceMACAddress);
    EXPECT_EQ(readInt64Value(hMAC), 0x020000abcdefll);
    const std::vector<std::pair<std::string, int64_t>> expected = {{"02:00:00:ab:cd:ef", 0x020000abcdefll}};
    EXPECT_EQ(dictionaryOf64(hMAC), expected);
}

struct StartStopCase
{
    const char* name;
    const char* flavour;
    uint32_t family;
    Dictionary dictionary;
    int32_t value;
};

class PelkanStartStopBehaviour : public DevicePelkanTest, public ::testing::WithParamInterface<StartStopCase>
{
};

TEST_P(PelkanStartStopBehaviour, OffersUserAloneForOtherProducersAndSomeLines)
{
    useProducer(GetParam().flavour);
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = GetParam().family;
    const DevicePelkan& device = makeDevice(info);
    const HOBJ hBehaviour = entryOf(device, DeviceBase::eiAcquisitionStartStopBehaviour);
    EXPECT_EQ(dictionaryOf(hBehaviour), GetParam().dictionary);
    EXPECT_EQ(readInt(hBehaviour), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, PelkanStartStopBehaviour,
                         ::testing::Values(StartStopCase{"OtherMaker", "full", 0x10002, {{"User", 1}}, 1},
                                           StartStopCase{"OwnPelkan", "own", 0x10002, {{"Default", 0}, {"User", 1}}, 0},
                                           StartStopCase{"OwnTembar", "own", 0x30002, {{"User", 1}}, 1},
                                           StartStopCase{"OwnDravil", "own", 0x40000, {{"User", 1}}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase
{
    const char* name;
    const char* flavour;
    uint32_t family;
    Dictionary dictionary;
    int32_t value;
};

class PelkanInterfaceLayout : public DevicePelkanTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(PelkanInterfaceLayout, OffersDeviceSpecificOnlyToTheClassicLines)
{
    useProducer(GetParam().flavour);
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = GetParam().family;
    const DevicePelkan& device = makeDevice(info);
    const HOBJ hLayout = entryOf(device, DeviceBase::eiInterfaceLayout);
    EXPECT_EQ(dictionaryOf(hLayout), GetParam().dictionary);
    EXPECT_EQ(readInt(hLayout), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PelkanInterfaceLayout,
    ::testing::Values(LayoutCase{"BoardBased", "own", 0x1000B, {{"GenICam", 2}}, 2},
                      LayoutCase{"OtherMaker", "full", 0x77, {{"GenICam", 2}}, 2},
                      LayoutCase{"Classic", "own", 0x10002, {{"GenICam", 2}, {"DeviceSpecific", 1}}, 1},
                      LayoutCase{"Quorin", "own", 0x10009, {{"GenICam", 2}, {"DeviceSpecific", 1}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct BootProgrammerCase
{
    const char* name;
    const char* flavour;
    uint32_t family;
    // The one-byte answer to DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED; -1 leaves it unscripted.
    int outdated;
    bool isRegistered;
};

class PelkanBootProgrammerMethod : public DevicePelkanTest, public ::testing::WithParamInterface<BootProgrammerCase>
{
};

TEST_P(PelkanBootProgrammerMethod, IsRegisteredOnlyWhenTheOwnProducerCallsTheProgrammerOutdated)
{
    useProducer(GetParam().flavour);
    if (GetParam().outdated >= 0)
        client().setInfo(
            SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID,
            DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED,
            ScriptedValue::raw(INFO_DATATYPE_BOOL8, std::string(1, static_cast<char>(GetParam().outdated))));
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = GetParam().family;
    const DevicePelkan& device = makeDevice(info);
    const HOBJ hMethod = entryOf(device, DevicePelkan::eiUpdateBootProgrammer);
    EXPECT_EQ(hMethod != INVALID_ID, GetParam().isRegistered);
    if (hMethod != INVALID_ID) {
        EXPECT_EQ(nameOf(hMethod), "UpdateBootProgrammer@i");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PelkanBootProgrammerMethod,
                         ::testing::Values(BootProgrammerCase{"Outdated", "own", 0x20000, 1, true},
                                           BootProgrammerCase{"Current", "own", 0x20000, 0, false},
                                           BootProgrammerCase{"QueryFails", "own", 0x20000, -1, false},
                                           BootProgrammerCase{"OtherLine", "own", 0x1000B, 1, false},
                                           BootProgrammerCase{"OtherProducer", "full", 0x20000, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanTest, SorvitDeviceOffersTheProducersFirmware)
{
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID,
                     DEVICE_INFO_FIRMWARE_VERSION_LATEST, ScriptedValue::text("2.5.0.17"));
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = 0x50000;
    const DevicePelkan& device = makeDevice(info);
    const HOBJ hLatest = entryOf(device, DevicePelkan::eiFirmwareVersionLatest);
    ASSERT_NE(hLatest, INVALID_ID);
    EXPECT_EQ(nameOf(hLatest), "FirmwareVersionLatest");
    EXPECT_EQ(readText(hLatest), "2.5.0.17");
    EXPECT_EQ(queryParam(hLatest, pidVisibility).value.uintRep, uint32_t{cvInvisible});
    const HOBJ hUpdate = entryOf(device, DevicePelkan::eiUpdateFirmware);
    ASSERT_NE(hUpdate, INVALID_ID);
    EXPECT_EQ(nameOf(hUpdate), "UpdateFirmware@i");
    EXPECT_EQ(queryParam(hUpdate, pidVisibility).value.uintRep, uint32_t{cvGuru});
}

TEST_F(DevicePelkanTest, OtherLinesHaveNoFirmwareEntries)
{
    const DevicePelkan& device = makeDevice();
    EXPECT_EQ(entryOf(device, DevicePelkan::eiFirmwareVersionLatest), INVALID_ID);
    EXPECT_EQ(entryOf(device, DevicePelkan::eiUpdateFirmware), INVALID_ID);
}

TEST_F(DevicePelkanTest, RegistersItsChangeCallbackNamedAfterSerialAndAddress)
{
    // Two device lists, as two plug-ins would have them, hold devices of one serial.
    const HOBJ hOtherList = CComponentAccessor(0).createList("OtherDevices", 0, kReadWrite);
    const DevicePelkan& first = makeDevice();
    m_devices.push_back(std::make_unique<DevicePelkan>(hOtherList, makeInfo(), 1, m_enumerator));
    const DevicePelkan& second = *m_devices.back();
    char address[64];
    std::snprintf(address, sizeof(address), "SER1_0x%" PRIxPTR "_PropChangedStub@ii",
                  reinterpret_cast<uintptr_t>(&first));
    const std::vector<std::string> names = callbackNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(address)), 1);
    std::snprintf(address, sizeof(address), "SER1_0x%" PRIxPTR "_PropChangedStub@ii",
                  reinterpret_cast<uintptr_t>(&second));
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(address)), 1);
    m_devices.clear();
    CComponentAccessor(hOtherList).deleteList();
}

TEST_F(DevicePelkanTest, DestructionRemovesTheChangeCallback)
{
    makeDevice();
    const size_t withDevice = callbackNames().size();
    m_devices.clear();
    EXPECT_EQ(callbackNames().size(), withDevice - 1);
}

TEST_F(DevicePelkanTest, WithoutCallbacksListConstructionFails)
{
    CComponentAccessor(m_enumerator.hCallbacks).deleteList();
    m_enumerator.hCallbacks = INVALID_ID;
    EXPECT_THROW(makeDevice(), Ezv);
}

struct FirmwareDocCase
{
    const char* name;
    uint32_t family;
    const char* docStart;
};

class PelkanFirmwareVersionDoc : public DevicePelkanTest, public ::testing::WithParamInterface<FirmwareDocCase>
{
};

TEST_P(PelkanFirmwareVersionDoc, DescribesTheFamilysVersionFormat)
{
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = GetParam().family;
    const DevicePelkan& device = makeDevice(info);
    const std::string doc =
        CComponentAccessor(entryOf(device, DeviceBase::eiFirmwareVersion)).getStringParam(pidDocString);
    EXPECT_EQ(doc.rfind(GetParam().docStart, 0), 0u) << doc;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PelkanFirmwareVersionDoc,
    ::testing::Values(
        FirmwareDocCase{"BytesAndBits", 0x1000E,
                        "The integer representation of the firmware version uses one byte per major and minor "
                        "number, 12 bit"},
        FirmwareDocCase{"OneBytePerNumber", 0x10002,
                        "The integer representation of the firmware version uses one byte per version number"},
        FirmwareDocCase{"Base", 0x77, "The version of the firmware in the device"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
