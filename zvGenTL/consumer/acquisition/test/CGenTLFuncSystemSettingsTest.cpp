// The function object's entries of the system settings, their change handlers and the idle time copy.
#include "deviceHeadFixture.h"

#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

// Upper limit expected of each setting that has limits in the table below.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// The standard description with the root element's vendor, model and major version replaced.
std::string describeDevice(const std::string& vendor, const std::string& model, const std::string& major = "1")
{
    std::string xml = describe();
    // Replaces the first match only. The assertion needs a function that returns void, which the
    // lambda provides inside a function returning a string. A failure leaves just the lambda: the
    // test is marked as failed and the text goes on unchanged.
    const auto replace = [&xml](const std::string& from, const std::string& to) {
        const size_t at = xml.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        xml.replace(at, from.size(), to);
    };
    // The search text must match describe() exactly, including the attribute order. Vendor and
    // model go in unescaped, so they must not contain quotes or other XML markup characters.
    replace("ModelName=\"Test\" VendorName=\"Test\"", "ModelName=\"" + model + "\" VendorName=\"" + vendor + "\"");
    replace("MajorVersion=\"1\" MinorVersion", "MajorVersion=\"" + major + "\" MinorVersion");
    return xml;
}

struct SettingCase
{
    const char* name;
    // Position in the system settings list, equal to the CGenTLFunc::kSetting constant of the
    // entry.
    uint32_t index;
    const char* format;
    int32_t defaultValue;
    // An empty format is the property tree's "%d".
    // Empty: no dictionary.
    std::vector<std::pair<std::string, int32_t>> dictionary;
    // If false, minimum and step are not looked at. The maximum has no field because it is
    // expected to be kInt32Max.
    bool hasLimits;
    int32_t minimum;
    // 0 means that no step width is checked.
    int32_t step;
    uint32_t visibility;
    uint32_t representation;
    // Only the beginning of the documentation is compared, so the rest of the text can change
    // freely.
    const char* docStart;
};

class SystemSettingEntry : public DeviceHeadTest, public ::testing::WithParamInterface<SettingCase>
{
};

// Registers the settings on a fresh head and compares one entry per case, so a wrong index shows
// up as a wrong name. The values read are those before any write.
TEST_P(SystemSettingEntry, HasItsNameFlagsDefaultLimitsDictionaryVisibilityAndDoc)
{
    const SettingCase& expected = GetParam();
    buildHead("full", 1);
    head().RegisterSystemSettings();
    const HOBJ hEntry = systemSetting(expected.index);
    ASSERT_TRUE(hasComponentAt(hEntry));
    const CComponentAccessor entry(hEntry);
    EXPECT_EQ(entry.getStringParam(pidName), expected.name);
    // Compares only the low three flag bits, which must all be set. Other flags are ignored.
    EXPECT_EQ(getParam(hEntry, pidFlags).value.uintRep & 0x7u, 0x7u);
    EXPECT_EQ(entry.getStringParam(pidFormatString), expected.format);
    EXPECT_EQ(readInt32(hEntry), expected.defaultValue);
    std::vector<std::pair<std::string, int32_t>> dictionary;
    entry.getTranslationTable(dictionary);
    EXPECT_EQ(dictionary, expected.dictionary);
    if (expected.hasLimits) {
        EXPECT_EQ(readInt32(hEntry, kLimitMinimum), expected.minimum);
        EXPECT_EQ(readInt32(hEntry, kLimitMaximum), kInt32Max);
        if (expected.step != 0) {
            EXPECT_EQ(readInt32(hEntry, kLimitStepWidth), expected.step);
        }
    }
    EXPECT_EQ(getParam(hEntry, pidVisibility).value.uintRep, expected.visibility);
    EXPECT_EQ(getParam(hEntry, pidRepresentation).value.uintRep, expected.representation);
    // rfind with start position 0 can match only at the very beginning, so this tests for a
    // prefix. The full text is printed on failure.
    EXPECT_EQ(entry.getStringParam(pidDocString).rfind(expected.docStart, 0), 0u) << entry.getStringParam(pidDocString);
}

// The dictionaries are compared as vectors, so the order counts as well: On has to be registered
// before Off.
const std::vector<std::pair<std::string, int32_t>> kOnOff = {{"On", 1}, {"Off", 0}};

// The indices run from 5 to 12 without a gap, and a new or moved setting shifts the rows after it.
// Both polling intervals start at 5 ms. The idle time is the one entry with a step, 150 ms, which
// is also its default.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemSettingEntry,
    ::testing::Values(
        SettingCase{"FeaturePollingEnable", 5, "%d", 1, kOnOff, false, 0, 0, cvGuru, crBoolean,
                    "When this feature is active, features that define a recommended polling interval"},
        SettingCase{"FeaturePollingInterval_ms", 6, "%d ms", 200, {}, true, 5, 0, cvGuru, crLogarithmic,
                    "This parameter defines the polling interval(in milliseconds)"},
        SettingCase{"MethodPollingInterval_ms", 7, "%d ms", 100, {}, true, 5, 0, cvGuru, crLogarithmic,
                    "When executing a command on the device, this parameter defines the polling interval"},
        SettingCase{"MethodPollingMaxRetryCount", 8, "%d", 5, {}, true, 0, 0, cvGuru, 0,
                    "When executing a command on the device, this parameter multiplied by"},
        SettingCase{"GenDCParserEnable", 9, "%d", 1, kOnOff, false, 0, 0, cvGuru, crBoolean,
                    "When this feature is active, GenDC containers captured by this library"},
        SettingCase{"StandbyHeartbeatEnable", 10, "%d", 1, kOnOff, false, 0, 0, cvInvisible, crBoolean,
                    "When this feature is active heartbeat messages will automatically exchanged"},
        SettingCase{"AcquisitionIdleTimeMax_ms", 11, "%d ms", 150, {}, true, 0, 150, cvGuru, 0,
                    "Defines the max. time in ms until the acquisition engine will stop the streaming"},
        SettingCase{"WaitForPendingRequestsOnStopEnable", 12, "%d", 0, kOnOff, false, 0, 0, cvInvisible, crBoolean,
                    "If activated before stopping, all queued requests will be processed"}),
    [](const auto& info) { return std::string(info.param.name); });

// This setting is a list, not a property. Its members are reached through firstEntryOf and then by
// position, so their order is part of what is checked: file name, method, result.
TEST_F(DeviceHeadTest, CodeGenerationListHoldsFileNameMethodAndResultAllGuru)
{
    buildHead("full", 1);
    head().RegisterSystemSettings();
    const HOBJ hList = systemSetting(CGenTLFunc::kSettingCodeGeneration);
    ASSERT_TRUE(hasComponentAt(hList));
    EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidName), "CodeGeneration");
    EXPECT_EQ(getParam(hList, pidVisibility).value.uintRep, static_cast<uint32_t>(cvGuru));
    EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidDocString).rfind("This list contains features that can be "
                                                                           "used to create C++ wrapper code",
                                                                           0),
              0u);
    const HOBJ hFirst = firstEntryOf(hList);
    const char* names[] = {"OutputFileName", "GenerateCode@i", "LastResult"};
    for (uint32_t i = 0; i < 3; ++i) {
        const HOBJ hEntry = entryOf(hFirst, i);
        ASSERT_TRUE(hasComponentAt(hEntry)) << i;
        EXPECT_EQ(CComponentAccessor(hEntry).getStringParam(pidName), names[i]);
        EXPECT_EQ(getParam(hEntry, pidVisibility).value.uintRep, static_cast<uint32_t>(cvGuru)) << names[i];
        EXPECT_FALSE(CComponentAccessor(hEntry).getStringParam(pidDocString).empty()) << names[i];
    }
    EXPECT_EQ(getParam(entryOf(hFirst, 0), pidRepresentation).value.uintRep, static_cast<uint32_t>(crFileName));
    // Among the low three flag bits the result has read access and fixed size and nothing else,
    // unlike the settings above, which have all three set.
    EXPECT_EQ(getParam(entryOf(hFirst, 2), pidFlags).value.uintRep & 0x7u, static_cast<uint32_t>(cfReadAccess | cfFixedSize));
    // Nothing has been generated yet, so there is no result to show.
    EXPECT_EQ(CComponentAccessor(entryOf(hFirst, 2)).readString(), "");
}

// A value below the minimum is refused with an exception and not raised to the limit: 4 throws, 5
// is accepted. For the idle time, 300 is accepted as twice the step of 150, and the write leaves
// the step as it was.
TEST_F(DeviceHeadTest, PollingIntervalsRefuseValuesBelowFiveAndTheIdleTimeKeepsItsStep)
{
    buildHead("full", 1);
    head().RegisterSystemSettings();
    for (const uint32_t index : {CGenTLFunc::kSettingFeaturePollingInterval, CGenTLFunc::kSettingMethodPollingInterval}) {
        EXPECT_THROW(writeInt32(systemSetting(index), 4), Ezv) << index;
        EXPECT_NO_THROW(writeInt32(systemSetting(index), 5)) << index;
    }
    const HOBJ hIdle = systemSetting(CGenTLFunc::kSettingAcquisitionIdleTimeMax);
    EXPECT_NO_THROW(writeInt32(hIdle, 300));
    EXPECT_EQ(readInt32(hIdle), 300);
    EXPECT_EQ(readInt32(hIdle, kLimitStepWidth), 150);
}

struct OutputDirectoryCase
{
    const char* name;
    // Looked at first. Both an empty string and a null lead on to the source directory.
    const char* sdkDir;
    const char* sourceDir;
    // Leading part of the default file name. It is empty if neither variable gives a directory,
    // and the name then begins with "/Vexlor_CPP".
    const char* expectedDir;
};

class DefaultOutputFileName : public DeviceHeadTest, public ::testing::WithParamInterface<OutputDirectoryCase>
{
};

// Hyphens and spaces are dropped from vendor and model, and the parts are joined by underscores:
// "My-Cam 2", "3D-Eye" and "4" become MyCam2_3DEye_4. The same identity ends the default file
// name, after the interface layout.
TEST_P(DefaultOutputFileName, StartsWithTheSdkDirectory)
{
    // Both variables have to be in place before RegisterSystemSettings, which sets the default
    // file name. As named locals, the guards live until the end of the test.
    const zvtest::ScopedEnvironmentVariable sdk("VEXLOR_RIRUVUR_DIR", GetParam().sdkDir);
    const zvtest::ScopedEnvironmentVariable source("VEXLOR_RIRUVUR_SOURCE_DIR", GetParam().sourceDir);
    buildHead("full", 1, describeDevice("My-Cam 2", "3D-Eye", "4"));
    head().RegisterSystemSettings();
    // Read back from the device, so the expected name follows the layout that the fixture gives
    // it.
    const std::string layout =
        CComponentAccessor(m_pDevice->GetEntryHandle(DeviceBase::eiInterfaceLayout)).readValueAsString();
    EXPECT_EQ(head().GetCodeGenerationNamespace(), "MyCam2_3DEye_4");
    EXPECT_EQ(CComponentAccessor(entryOf(firstEntryOf(systemSetting(CGenTLFunc::kSettingCodeGeneration)), 0)).readString(),
              std::string(GetParam().expectedDir) + "/Vexlor_CPP/Vexlor_riruvur_" + layout + "_MyCam2_3DEye_4.h");
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultOutputFileName,
                         ::testing::Values(OutputDirectoryCase{"SdkDirectory", "/opt/sdk", "/src/sdk", "/opt/sdk"},
                                           OutputDirectoryCase{"EmptySdkDirectory", "", "/src/sdk", "/src/sdk"},
                                           OutputDirectoryCase{"SourceDirectory", nullptr, "/src/sdk", "/src/sdk"},
                                           OutputDirectoryCase{"Neither", nullptr, nullptr, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A description's vendor and model are outside input: they can name no other directory and no code.
TEST_F(DeviceHeadTest, DeviceIdentityCannotLeaveTheOutputDirectory)
{
    const zvtest::ScopedEnvironmentVariable sdk("VEXLOR_RIRUVUR_DIR", "/opt/sdk");
    buildHead("full", 1, describeDevice("../../etc", "x/../y;z", "2"));
    head().RegisterSystemSettings();
    const std::string identity = head().GetCodeGenerationNamespace();
    // Dots, slashes and the semicolon are dropped and the letters kept: "../../etc" becomes etc
    // and "x/../y;z" becomes xyz.
    EXPECT_EQ(identity, "etc_xyz_2");
    const std::string fileName =
        CComponentAccessor(entryOf(firstEntryOf(systemSetting(CGenTLFunc::kSettingCodeGeneration)), 0)).readString();
    EXPECT_EQ(fileName.rfind("/opt/sdk/Vexlor_CPP/Vexlor_riruvur_", 0), 0u) << fileName;
    EXPECT_EQ(fileName.find("..", 0), std::string::npos) << fileName;
    // The search starts behind the directory part, whose own slashes would otherwise match. What
    // follows has to be a plain file name.
    EXPECT_EQ(fileName.find('/', std::string("/opt/sdk/Vexlor_CPP/").size()), std::string::npos) << fileName;
}

// Here the write itself triggers the handler that RegisterSystemSettings attached, so no handler
// is called by hand. The switch controls both the interval's visibility and the polling thread.
TEST_F(DeviceHeadTest, PollingSwitchedOffHidesTheIntervalAndOnShowsIt)
{
    buildHead("full", 1);
    head().RegisterSystemSettings();
    const HOBJ hEnable = systemSetting(CGenTLFunc::kSettingFeaturePollingEnable);
    const HOBJ hInterval = systemSetting(CGenTLFunc::kSettingFeaturePollingInterval);
    writeInt32(hEnable, 0);
    EXPECT_TRUE(hasFlag(hInterval, cfInvisible));
    EXPECT_FALSE(head().GetGenICamAdapter()->IsPollingThreadActive());
    // Changed while polling is off. The adapter has to use the 40 ms once polling is switched on.
    writeInt32(hInterval, 40);
    writeInt32(hEnable, 1);
    EXPECT_FALSE(hasFlag(hInterval, cfInvisible));
    EXPECT_TRUE(head().GetGenICamAdapter()->IsPollingThreadActive());
    EXPECT_EQ(head().GetGenICamAdapter()->GetPollingInterval(), 40u);
    // Stops the polling thread again before the fixture is torn down.
    writeInt32(hEnable, 0);
}

// The handle has to come from the driver's active system list. The first check allows for
// INVALID_ID if the entry is missing, and the second makes sure that it exists, so the valid
// handle is what gets compared.
TEST_F(DeviceHeadTest, StopSettingHandleIsTheActiveListsEntryOrInvalid)
{
    buildHead("full", 1);
    head().RegisterSystemSettings();
    const HOBJ hActive = entryOf(firstEntryOf(m_pStreamDriver->GetSystemList()),
                                 CGenTLFunc::kSettingWaitForPendingRequestsOnStopEnable);
    EXPECT_EQ(head().GetWaitForPendingRequestsOnStopEnable(), hasComponentAt(hActive) ? hActive : INVALID_ID);
    EXPECT_TRUE(hasComponentAt(hActive));
}

// The function object keeps its own copy of the idle time, and UpdateSystemSettings fills it from
// the list it is given. 450 is a multiple of the step and differs from the default of 150, so a
// copy that was not refreshed would be noticed.
TEST_F(DeviceHeadTest, UpdateSystemSettingsCopiesTheIdleTime)
{
    buildHead("full", 1);
    head().RegisterSystemSettings();
    writeInt32(entryOf(firstEntryOf(m_pStreamDriver->GetSystemList()), CGenTLFunc::kSettingAcquisitionIdleTimeMax),
               450);
    EXPECT_EQ(head().UpdateSystemSettings(m_pStreamDriver->GetSystemList()), 0);
    EXPECT_EQ(head().GetAcquisitionIdleTimeMax_ms(), 450u);
}

// The list passed in holds a single property at index 0, so nothing is found at the idle time's
// index. The call must return a negative code and keep the earlier copy of 150.
TEST_F(DeviceHeadTest, UpdateSystemSettingsWithoutTheIdleTimeReportsTheError)
{
    buildHead("full", 1);
    const HOBJ hOther = CComponentAccessor(m_pStreamDriver->GetDriverRootList()).createList("NoIdleTime", 0, cfReadAccess);
    registerProp(listOf(hOther), "Only", kTypeInt32, cfReadAccess | cfWriteAccess, 0);
    const int result = head().UpdateSystemSettings(hOther);
    EXPECT_LT(result, 0);
    EXPECT_EQ(head().GetAcquisitionIdleTimeMax_ms(), 150u);
    EXPECT_EQ(messages('E').back().rfind("UpdateSystemSettings: ERROR: ", 0), 0u) << messages('E').back();
    // The logged code must be the returned one, in parentheses at the end of a line.
    EXPECT_NE(messages('E').back().find("(" + std::to_string(result) + ")\n"), std::string::npos);
}

} // namespace
} // namespace zv::test
