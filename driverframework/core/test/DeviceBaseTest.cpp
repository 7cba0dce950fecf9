#include "driverframework/DeviceBase.h"

#include "DriverTestDoubles.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

constexpr int kNoWriteRights = -2004;

bool hasLimit(HOBJ hProp, int32_t key)
{
    ParamRecord in{};
    in.type = prtInt;
    in.value.intRep = key;
    ParamRecord out{};
    EXPECT_EQ(zvCompGetParam(hProp, pidLimitDefined, &in, 1, &out, 1, 1), 0);
    return out.value.uintRep != 0;
}

int writeIntAsUser(HOBJ hProp, int32_t value)
{
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{1, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kUserAccess);
}

class DeviceBaseTest : public CDeviceListTest
{
protected:
    std::unique_ptr<TestDevice> makeDevice(const TestDeviceConfig& config = TestDeviceConfig())
    {
        return std::make_unique<TestDevice>(m_hDeviceList, config);
    }
};

TEST_F(DeviceBaseTest, AppendsEntryListNamedAfterSerialToDeviceList)
{
    TestDeviceConfig second;
    second.serial = "S2";
    const auto pFirst = makeDevice();
    const auto pSecond = makeDevice(second);

    const HOBJ hDevices = listOf(m_hDeviceList);
    EXPECT_EQ(pFirst->entryList(), (hDevices & 0xFFFF0000u) | 0u);
    EXPECT_EQ(pSecond->entryList(), (hDevices & 0xFFFF0000u) | 1u);
    EXPECT_EQ(nameOf(pFirst->entryList()), "S1");
    EXPECT_EQ(nameOf(pSecond->entryList()), "S2");
    EXPECT_EQ(flagsOf(pFirst->entryList()), uint32_t{cfReadAccess | cfWriteAccess});
    EXPECT_EQ(CComponentAccessor(pFirst->entryList()).getStringParam(pidDocString),
              "This list contains device related properties, which can be accessed without the need to open the "
              "device itself");
    EXPECT_EQ(pFirst->GetSerial(), "S1");
    EXPECT_EQ(pSecond->GetSerial(), "S2");
}

TEST_F(DeviceBaseTest, LeavesIndex22FreeAndKeepsHandlesOfStateAndUpdateResult)
{
    const auto pDevice = makeDevice();
    EXPECT_EQ(queryParam(pDevice->entryList(), pidEntryCount).value.uintRep, 24u);
    EXPECT_EQ(pDevice->entry(DeviceBase::eiUserData), INVALID_ID);
    EXPECT_EQ(pDevice->stateEntry(), pDevice->entry(DeviceBase::eiState));
    EXPECT_EQ(pDevice->hwUpdateResultEntry(), pDevice->entry(DeviceBase::eiHWUpdateResult));
}

TEST_F(DeviceBaseTest, ThrowsWithoutDeviceList)
{
    EXPECT_THROW(TestDevice(INVALID_ID, TestDeviceConfig()), Ezv);
}

// One fixed entry of the device-list entry as the device manager sees it.
struct DeviceEntryCase
{
    const char* name;
    uint32_t index;
    uint32_t type;
    uint32_t flags;
    uint32_t visibility;
    uint32_t representation;
    std::vector<std::pair<std::string, int32_t>> dictionary;
};

class DeviceListEntryLayout : public DeviceBaseTest, public ::testing::WithParamInterface<DeviceEntryCase>
{
};

TEST_P(DeviceListEntryLayout, HasNameTypeFlagsVisibilityAndDictionary)
{
    const DeviceEntryCase& expected = GetParam();
    const auto pDevice = makeDevice();
    const HOBJ hEntry = pDevice->entry(expected.index);
    ASSERT_NE(hEntry, INVALID_ID);
    EXPECT_EQ(nameOf(hEntry), expected.name);
    EXPECT_EQ(queryParam(hEntry, pidType).value.uintRep, expected.type);
    EXPECT_EQ(flagsOf(hEntry), expected.flags);
    EXPECT_EQ(queryParam(hEntry, pidVisibility).value.uintRep, expected.visibility);
    EXPECT_EQ(queryParam(hEntry, pidRepresentation).value.uintRep, expected.representation);
    EXPECT_EQ(dictionaryOf(hEntry), expected.dictionary);
    EXPECT_FALSE(CComponentAccessor(hEntry).getStringParam(pidDocString).empty());
}

const std::vector<std::pair<std::string, int32_t>> kNoYes = {{"No", 0}, {"Yes", 1}};

INSTANTIATE_TEST_SUITE_P(
    Entries, DeviceListEntryLayout,
    ::testing::Values(
        DeviceEntryCase{
            "DeviceClass",
            0,
            ctPropInt,
            0x5,
            cvBeginner,
            crUndefined,
            {{"Generic", 0}, {"Camera", 1}, {"IntelligentCamera", 2}, {"3DCamera", 4}, {"FrameGrabber", 3}}},
        DeviceEntryCase{"Family", 1, ctPropString, 0x15, cvBeginner, crUndefined, {}},
        DeviceEntryCase{"DeviceFamilyName", 2, ctPropString, 0x5, cvBeginner, crUndefined, {}},
        DeviceEntryCase{"Product", 3, ctPropString, 0x15, cvBeginner, crUndefined, {}},
        DeviceEntryCase{"DeviceModelName", 4, ctPropString, 0x5, cvBeginner, crUndefined, {}},
        DeviceEntryCase{"Capabilities",
                        5,
                        ctPropInt,
                        0x25,
                        cvExpert,
                        crUndefined,
                        {{"None", 0},
                         {"Hotplugable", 1},
                         {"SelectableVideoInputs", 2},
                         {"NonVolatileUserData", 4},
                         {"CameraDescriptionSupport", 8},
                         {"EventSupport", 16}}},
        DeviceEntryCase{"Serial", 6, ctPropString, 0x5, cvBeginner, crUndefined, {}},
        DeviceEntryCase{"State",
                        7,
                        ctPropInt,
                        0x5,
                        cvBeginner,
                        crUndefined,
                        {{"Absent", 0}, {"Present", 1}, {"Initializing", 2}, {"Unreachable", 3}, {"PowerDown", 4}}},
        DeviceEntryCase{"DeviceID", 8, ctPropInt, 0x5, cvBeginner, crUndefined, {}},
        DeviceEntryCase{"DeviceVersion", 9, ctPropString, 0x5, cvBeginner, crUndefined, {}},
        DeviceEntryCase{"FirmwareVersion", 10, ctPropInt, 0x5, cvBeginner, crUndefined, {{"1.2.3", 66051}}},
        DeviceEntryCase{"LoadSettings", 11, ctPropInt, 0x7, cvGuru, crUndefined, {{"Auto", 0}, {"NoLoad", 1}}},
        DeviceEntryCase{"AutoLoadSettingOrder", 12, ctPropString, 0x45, cvExpert, crUndefined, {}},
        DeviceEntryCase{"InterfaceLayout", 13, ctPropInt, 0x7, cvBeginner, crUndefined, {{"DeviceSpecific", 1}}},
        DeviceEntryCase{"CustomDataDirectory", 14, ctPropString, 0x7, cvGuru, crUndefined, {}},
        DeviceEntryCase{"DriverLib", 15, ctPropString, 0x15, cvInvisible, crFileName, {}},
        DeviceEntryCase{"DefaultRequestCount", 16, ctPropInt, 0x7, cvGuru, crLogarithmic, {}},
        DeviceEntryCase{"StreamChannelCount", 17, ctPropInt, 0x5, cvGuru, crUndefined, {}},
        DeviceEntryCase{"ResultQueueCount", 18, ctPropInt, 0x7, cvGuru, crUndefined, {}},
        DeviceEntryCase{"AllowUnrecommendedFeatures", 19, ctPropInt, 0x17, cvGuru, crBoolean, kNoYes},
        DeviceEntryCase{"AcquisitionStartStopBehaviour", 20, ctPropInt, 0x17, cvGuru, crUndefined, {{"Default", 0}}},
        DeviceEntryCase{"UserControlledImageProcessingEnable", 21, ctPropInt, 0x7, cvGuru, crBoolean, kNoYes},
        DeviceEntryCase{"HWUpdateResult",
                        23,
                        ctPropInt,
                        0x15,
                        cvGuru,
                        crUndefined,
                        {{"No update has been performed so far", 0},
                         {"Updating firmware...", 1},
                         {"Error during firmware update.", 2},
                         {"Successfully performed firmware update", 4},
                         {"Error during firmware verify.", 13},
                         {"Successfully performed firmware verify", 14},
                         {"Device already in use. Unable to perform update.", 3},
                         {"Setting device ID...", 5},
                         {"Error setting device ID.", 6},
                         {"Successfully set new device ID.", 8},
                         {"Error user data too long.", 9},
                         {"Write error in set user data.", 10},
                         {"Successfully set user data.", 11},
                         {"Failed to read user data.", 12}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceBaseTest, EntriesHoldTheDeviceValues)
{
    const auto pDevice = makeDevice();
    const auto text = [&](uint32_t index, int valueIndex = 0) {
        return CComponentAccessor(pDevice->entry(index)).readString(valueIndex);
    };
    const auto number = [&](uint32_t index) { return readInt(pDevice->entry(index), 0); };

    EXPECT_EQ(number(DeviceBase::eiDeviceClass), 1);
    EXPECT_EQ(text(DeviceBase::eiFamily), "F3");
    EXPECT_EQ(text(DeviceBase::eiDeviceFamilyName), "FN5");
    EXPECT_EQ(text(DeviceBase::eiProduct), "P2");
    EXPECT_EQ(text(DeviceBase::eiDeviceModelName), "M4");
    EXPECT_EQ(number(DeviceBase::eiCapabilities), 0);
    EXPECT_EQ(text(DeviceBase::eiSerial), "S1");
    EXPECT_EQ(number(DeviceBase::eiState), 1);
    EXPECT_EQ(number(DeviceBase::eiDeviceID), 7);
    EXPECT_EQ(text(DeviceBase::eiDeviceVersion), "HW1");
    EXPECT_EQ(number(DeviceBase::eiLoadSettings), 0);
    EXPECT_EQ(number(DeviceBase::eiInterfaceLayout), 1);
    EXPECT_EQ(text(DeviceBase::eiCustomDataDirectory), "");
    EXPECT_EQ(text(DeviceBase::eiDriverLib), "testdriverlib");
    EXPECT_EQ(number(DeviceBase::eiDefaultRequestCount), 4);
    EXPECT_EQ(number(DeviceBase::eiStreamChannelCount), 1);
    EXPECT_EQ(number(DeviceBase::eiResultQueueCount), 1);
    EXPECT_EQ(number(DeviceBase::eiAllowUnrecommendedFeatures), 0);
    EXPECT_EQ(number(DeviceBase::eiAcquisitionStartStopBehaviour), 0);
    EXPECT_EQ(number(DeviceBase::eiUserControlledImageProcessingEnable), 0);
    EXPECT_EQ(number(DeviceBase::eiHWUpdateResult), 0);

    const HOBJ hOrder = pDevice->entry(DeviceBase::eiAutoLoadSettingOrder);
    ASSERT_EQ(queryParam(hOrder, pidValueCount).value.uintRep, 4u);
    EXPECT_EQ(text(DeviceBase::eiAutoLoadSettingOrder, 0), "S1");
    EXPECT_EQ(text(DeviceBase::eiAutoLoadSettingOrder, 1), "P2");
    EXPECT_EQ(text(DeviceBase::eiAutoLoadSettingOrder, 2), "F3");
    EXPECT_EQ(text(DeviceBase::eiAutoLoadSettingOrder, 3), "Default");
}

TEST_F(DeviceBaseTest, EmptyDeviceVersionReadsUnknown)
{
    TestDeviceConfig config;
    config.deviceVersion.clear();
    const auto pDevice = makeDevice(config);
    EXPECT_EQ(CComponentAccessor(pDevice->entry(DeviceBase::eiDeviceVersion)).readString(), "Unknown");
}

TEST_F(DeviceBaseTest, FirmwareVersionReadsItsTextWhenGivenOne)
{
    logInformationToSystemLog("F3-007");
    const auto pDevice = makeDevice();
    const CComponentAccessor firmware(pDevice->entry(DeviceBase::eiFirmwareVersion));
    EXPECT_EQ(readInt(firmware.hObj(), 0), 66051);
    EXPECT_EQ(firmware.readValueAsString(), "1.2.3");
    EXPECT_EQ(systemLogLinesWith("FirmwareVersion: 1.2.3,").size(), 1u);
}

TEST_F(DeviceBaseTest, FirmwareVersionWithoutTextReadsNumber)
{
    logInformationToSystemLog("F3-007");
    TestDeviceConfig config;
    config.firmwareVersionText.clear();
    const auto pDevice = makeDevice(config);
    const CComponentAccessor firmware(pDevice->entry(DeviceBase::eiFirmwareVersion));
    EXPECT_EQ(readInt(firmware.hObj(), 0), 66051);
    EXPECT_EQ(firmware.readValueAsString(), "66051");
    EXPECT_TRUE(dictionaryOf(firmware.hObj()).empty());
    EXPECT_EQ(systemLogLinesWith("FirmwareVersion: 66051,").size(), 1u);
}

TEST_F(DeviceBaseTest, QueueCountsHaveTheirLimits)
{
    const auto pDevice = makeDevice();
    const HOBJ hRequests = pDevice->entry(DeviceBase::eiDefaultRequestCount);
    EXPECT_EQ(readInt(hRequests, -2), 1);
    // The largest signed 16-bit value, not 65535.
    EXPECT_EQ(readInt(hRequests, -1), 32767);
    const HOBJ hResultQueues = pDevice->entry(DeviceBase::eiResultQueueCount);
    EXPECT_EQ(readInt(hResultQueues, -2), 1);
    EXPECT_EQ(readInt(hResultQueues, -1), 32);
    const HOBJ hStreamChannels = pDevice->entry(DeviceBase::eiStreamChannelCount);
    EXPECT_TRUE(hasLimit(hStreamChannels, -2));
    EXPECT_EQ(readInt(hStreamChannels, -2), 0);
    EXPECT_FALSE(hasLimit(hStreamChannels, -1));
}

TEST_F(DeviceBaseTest, DefaultRequestCountIsSignExtended)
{
    TestDeviceConfig config;
    config.defaultRequestCount = INT16_MAX;
    const auto pDevice = makeDevice(config);
    EXPECT_EQ(readInt(pDevice->entry(DeviceBase::eiDefaultRequestCount), 0), 32767);
}

TEST_F(DeviceBaseTest, ConstructionLogLineNamesDeviceAndMissingLogFile)
{
    logInformationToSystemLog("F3-007");
    const auto pDevice = makeDevice();
    const std::vector<std::string> lines = systemLogLinesWith("DeviceBase: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("}: DeviceBase: Device S1(Product: P2, FirmwareVersion: 1.2.3, DeviceID: 7) has not been "
                            "assigned a log file.\n"),
              std::string::npos)
        << lines[0];
}

TEST_F(DeviceBaseTest, ConstructionLogLineNamesAssignedLogFile)
{
    writeDebugFlags("<DebugWriterList><DebugWriter name=\"F3-007\" flags=\"100000\" outputmask=\"110\" "
                    "outputfile=\"STDLOGDIR/device\" fileFormat=\"text\"/></DebugWriterList>");
    const auto pDevice = makeDevice();
    const std::string outputFile = pDevice->GetLogWriter().getOutputFileName();
    ASSERT_FALSE(outputFile.empty());
    EXPECT_EQ(systemLogLinesWith("DeviceID: 7) is using log file '" + outputFile + "'.\n").size(), 1u);
}

// Serials and products come from devices: a conversion in them must show as text, never be interpreted.
TEST_F(DeviceBaseTest, DeviceTextsAreNeverFormats)
{
    logInformationToSystemLog("F3-007");
    TestDeviceConfig config;
    config.serial = "%n%s";
    config.product = "%s%x";
    const auto pDevice = makeDevice(config);
    EXPECT_EQ(nameOf(pDevice->entryList()), "%n%s");
    EXPECT_EQ(pDevice->GetSerial(), "%n%s");
    EXPECT_EQ(systemLogLinesWith("DeviceBase: Device %n%s(Product: %s%x, FirmwareVersion: 1.2.3, DeviceID: 7)").size(),
              1u);
}

// How the device's log writer is named.
struct WriterNameCase
{
    const char* name;
    std::string logWriterName;
    int32_t deviceID;
    std::string configuredWriter;
    std::string expected;
};

class DeviceLogWriterName : public DeviceBaseTest, public ::testing::WithParamInterface<WriterNameCase>
{
};

TEST_P(DeviceLogWriterName, FollowsDebugFlagsFile)
{
    const WriterNameCase& testCase = GetParam();
    logInformationToSystemLog(testCase.configuredWriter);
    TestDeviceConfig config;
    config.family = "ABC";
    config.deviceID = testCase.deviceID;
    config.logWriterName = testCase.logWriterName;
    const auto pDevice = makeDevice(config);
    EXPECT_EQ(pDevice->GetLogWriter().getName(), testCase.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceLogWriterName,
                         ::testing::Values(WriterNameCase{"ConfiguredPaddedName", "", 7, "ABC-007", "ABC-007"},
                                           WriterNameCase{"UnconfiguredPlainName", "", 7, "other", "ABC7"},
                                           WriterNameCase{"ConfiguredPlainNameIsNotAsked", "", 7, "ABC7", "ABC7"},
                                           WriterNameCase{"ThreeDigitsAreAMinimum", "", 1234, "ABC-1234", "ABC-1234"},
                                           WriterNameCase{"UnconfiguredFourDigits", "", 1234, "other", "ABC1234"},
                                           WriterNameCase{"GivenNameIsKept", "MyWriter", 7, "ABC-007", "MyWriter"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceBaseTest, UpdateEntryFlagsSwitchesWriteAccessOfPreOpenSettings)
{
    const auto pDevice = makeDevice();
    const std::vector<uint32_t> preOpen = {11, 13, 14, 16, 18, 19, 20, 21};
    const std::vector<uint32_t> neverWritable = {12, 15, 17};
    const auto expectNeverWritable = [&] {
        for (const uint32_t index : neverWritable) {
            EXPECT_EQ(flagsOf(pDevice->entry(index)) & cfWriteAccess, 0u) << "entry " << index;
        }
    };

    // A value each entry's dictionary allows.
    const auto writeAsUser = [&](uint32_t index) {
        const HOBJ hEntry = pDevice->entry(index);
        if (index == DeviceBase::eiCustomDataDirectory) {
            return writeTextAsUser(hEntry, "/data");
        }
        return writeIntAsUser(hEntry, index == DeviceBase::eiAcquisitionStartStopBehaviour ? 0 : 1);
    };

    ASSERT_EQ(pDevice->UpdateEntryFlags(1), 0);
    for (const uint32_t index : preOpen) {
        EXPECT_EQ(flagsOf(pDevice->entry(index)) & cfWriteAccess, 0u) << "entry " << index;
        EXPECT_EQ(writeAsUser(index), kNoWriteRights) << "entry " << index;
    }
    expectNeverWritable();

    ASSERT_EQ(pDevice->UpdateEntryFlags(0), 0);
    for (const uint32_t index : preOpen) {
        EXPECT_NE(flagsOf(pDevice->entry(index)) & cfWriteAccess, 0u) << "entry " << index;
        EXPECT_EQ(writeAsUser(index), 0) << "entry " << index;
    }
    expectNeverWritable();
}

TEST_F(DeviceBaseTest, UpdateEntryFlagsThrowsWhenAnEntryIsGone)
{
    const auto pDevice = makeDevice();
    ASSERT_EQ(zvPropListRemoveComp(pDevice->entry(DeviceBase::eiDefaultRequestCount), 1), 0);
    EXPECT_THROW(pDevice->UpdateEntryFlags(1), Ezv);
    // The entries before the missing one keep their new flags.
    EXPECT_EQ(flagsOf(pDevice->entry(DeviceBase::eiCustomDataDirectory)) & cfWriteAccess, 0u);
    EXPECT_NE(flagsOf(pDevice->entry(DeviceBase::eiResultQueueCount)) & cfWriteAccess, 0u);
}

TEST_F(DeviceBaseTest, UserControlledImageProcessingFollowsItsEntry)
{
    const auto pDevice = makeDevice();
    EXPECT_FALSE(pDevice->IsUserControlledImageProcessingEnabled());
    writeInt(pDevice->entry(DeviceBase::eiUserControlledImageProcessingEnable), 1);
    EXPECT_TRUE(pDevice->IsUserControlledImageProcessingEnabled());
}

TEST_F(DeviceBaseTest, ReadersThrowWhenTheirEntryIsGone)
{
    const auto pDevice = makeDevice();
    ASSERT_EQ(zvPropListRemoveComp(pDevice->entry(DeviceBase::eiSerial), 1), 0);
    ASSERT_EQ(zvPropListRemoveComp(pDevice->entry(DeviceBase::eiCustomDataDirectory), 1), 0);
    EXPECT_THROW(pDevice->GetSerial(), Ezv);
    EXPECT_THROW(pDevice->HasCustomFeaturesFile(), Ezv);
    EXPECT_THROW(pDevice->GetCameraFilesDirectory(), Ezv);
}

struct CameraFilesCase
{
    const char* name;
    std::string customDataDirectory;
    std::string expected; // "<data>" stands for the data directory
};

class DeviceCameraFilesDirectory : public DeviceBaseTest, public ::testing::WithParamInterface<CameraFilesCase>
{
};

TEST_P(DeviceCameraFilesDirectory, AppendsCameraFilesOnce)
{
    const auto pDevice = makeDevice();
    writeText(pDevice->entry(DeviceBase::eiCustomDataDirectory), GetParam().customDataDirectory);
    std::string expected = GetParam().expected;
    ReplaceAll(expected, "<data>", dataDirectory());
    EXPECT_EQ(pDevice->GetCameraFilesDirectory(), expected);
}

INSTANTIATE_TEST_SUITE_P(Directories, DeviceCameraFilesDirectory,
                         ::testing::Values(CameraFilesCase{"WithoutSeparator", "/data/cam", "/data/cam/camerafiles"},
                                           CameraFilesCase{"WithSlash", "/data/cam/", "/data/cam/camerafiles"},
                                           CameraFilesCase{"WithBackslash", "C:\\cam\\", "C:\\cam\\camerafiles"},
                                           CameraFilesCase{"Empty", "", "<data>/camerafiles"}),
                         [](const auto& info) { return std::string(info.param.name); });

class DeviceCustomFeaturesFile : public DeviceBaseTest
{
protected:
    // A directory below the test root; with a readable "features.xml" when withFile is set.
    std::string makeDirectory(const std::string& name, bool withFile)
    {
        const std::string directory = m_root + "/" + name;
        std::filesystem::create_directories(directory);
        if (withFile) {
            zvtest::writeFile(directory + "/features.xml", "<PropList/>");
        }
        return directory;
    }
};

TEST_F(DeviceCustomFeaturesFile, FoundInCustomDataDirectoryUnlessTheVariableNamesAnother)
{
    const std::string withFile = makeDirectory("withFile", true);
    const std::string withoutFile = makeDirectory("withoutFile", false);
    const auto pDevice = makeDevice();
    const HOBJ hDirectory = pDevice->entry(DeviceBase::eiCustomDataDirectory);

    EXPECT_FALSE(pDevice->HasCustomFeaturesFile());
    writeText(hDirectory, withFile);
    EXPECT_TRUE(pDevice->HasCustomFeaturesFile());
    writeText(hDirectory, withoutFile);
    EXPECT_FALSE(pDevice->HasCustomFeaturesFile());

    setFeaturesDirVariable(withFile.c_str());
    EXPECT_TRUE(pDevice->HasCustomFeaturesFile());
    setFeaturesDirVariable(withoutFile.c_str());
    writeText(hDirectory, withFile);
    EXPECT_FALSE(pDevice->HasCustomFeaturesFile());
}

// fopen opens directories for reading on Linux; a directory is no features file.
TEST_F(DeviceCustomFeaturesFile, DirectoryIsNoFeaturesFile)
{
    const std::string featuresIsDirectory = makeDirectory("dirFeatures", false);
    std::filesystem::create_directory(featuresIsDirectory + "/features.xml");
    // With its separator the path fills 244 bytes, so the directory itself is the path.
    const std::string longDirectory = makeDirectory(std::string(243 - m_root.size() - 1, 'd'), true);
    ASSERT_EQ(longDirectory.size(), 243u);
    const auto pDevice = makeDevice();
    const HOBJ hDirectory = pDevice->entry(DeviceBase::eiCustomDataDirectory);

    writeText(hDirectory, featuresIsDirectory);
    EXPECT_FALSE(pDevice->HasCustomFeaturesFile());
    writeText(hDirectory, longDirectory);
    EXPECT_EQ(GetCustomFeaturesFilePath(longDirectory), longDirectory + "/");
    EXPECT_FALSE(pDevice->HasCustomFeaturesFile());
}

class DeviceUserData : public DeviceBaseTest
{
protected:
    // A user data list whose entry 0 is the list "Entries" holding one list per name, each with "Name" at index 0.
    // Returns the handle of the user data list's first entry.
    HOBJ makeUserData(const std::vector<std::string>& names)
    {
        const HOBJ hUserData = CComponentAccessor(m_hDeviceList).createList("UserData", 0, kReadWrite);
        m_hEntries = CComponentAccessor(hUserData).createList("Entries", 0, kReadWrite);
        for (size_t i = 0; i < names.size(); ++i) {
            const HOBJ hEntry = CComponentAccessor(m_hEntries).createList("Entry" + std::to_string(i), 0, kReadWrite);
            writeText(addProp(hEntry, "Name", 4), names[i]);
            m_entries.push_back(hEntry);
        }
        return m_hEntries;
    }

    HOBJ m_hEntries = INVALID_ID;
    std::vector<HOBJ> m_entries;
};

TEST_F(DeviceUserData, FindUserDataEntryWithoutUserDataGivesNone)
{
    const auto pDevice = makeDevice();
    EXPECT_EQ(pDevice->FindUserDataEntry("Name"), INVALID_ID);
    EXPECT_EQ(pDevice->FindUserDataEntry(""), INVALID_ID);
}

TEST_F(DeviceUserData, FindUserDataEntryGivesFirstExactMatch)
{
    const auto pDevice = makeDevice();
    pDevice->setUserDataEntries(makeUserData({"calibration", "Offset", "offset", "Offset"}));
    EXPECT_EQ(pDevice->FindUserDataEntry("Offset"), m_entries[1]);
    EXPECT_EQ(pDevice->FindUserDataEntry("offset"), m_entries[2]);
    EXPECT_EQ(pDevice->FindUserDataEntry("calibration"), m_entries[0]);
    EXPECT_EQ(pDevice->FindUserDataEntry("calib"), INVALID_ID);
    EXPECT_EQ(pDevice->FindUserDataEntry("calibration2"), INVALID_ID);
}

TEST_F(DeviceUserData, FindUserDataEntryGivesNoneOnceUserDataIsGone)
{
    const auto pDevice = makeDevice();
    const HOBJ hEntries = makeUserData({"a"});
    pDevice->setUserDataEntries(hEntries);
    ASSERT_EQ(pDevice->FindUserDataEntry("a"), m_entries[0]);
    CComponentAccessor(hEntries).unregister();
    EXPECT_EQ(pDevice->FindUserDataEntry("a"), INVALID_ID);
}

TEST_F(DeviceBaseTest, DestructorDeletesValidationCallbackAndLeavesEntryList)
{
    uint64_t hCallback = 0;
    const ZvMethodFunction noOp = [](HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t) { return 0; };
    ASSERT_EQ(zvCompCreateCallback(2, noOp, nullptr, 0, &hCallback, 1), 0);
    auto pDevice = makeDevice();
    pDevice->adoptUserDataValidationCallback(hCallback);
    const HOBJ hEntryList = pDevice->entryList();
    pDevice.reset();
    EXPECT_NE(zvCompDeleteCallback(hCallback, 1), 0);
    ASSERT_TRUE(exists(hEntryList));
    EXPECT_EQ(nameOf(hEntryList), "S1");
    EXPECT_EQ(queryParam(hEntryList, pidEntryCount).value.uintRep, 24u);
}

} // namespace
} // namespace zv::test
