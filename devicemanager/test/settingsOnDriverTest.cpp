// Settings and request controls on the driver core's test driver: creation, deletion, save and load.
#include "testDriverPluginFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace quandortest {
namespace {

// Drives named settings and request controls through the C interface: lists are created, found by
// path, deleted, and stored to a file or to RAM and loaded again. The inherited open() has to run
// first because it fills m_hDrv, which the path lookups and most calls here take. findList() turns
// a path into a list handle, and frameID() builds on it to reach one property. The two
// parameterised suites remove what they stored in their own TearDown and then hand over to the
// inherited one, which closes the device.
constexpr int32_t kFileStore = 0x1000;
constexpr int32_t kRAMStore = 0x4000;

class SettingsOnDriver : public TestDriverPluginTest
{
protected:
    // The list kind type entry at path (for example "Base/RequestInfo"), -1 when it is not found.
    int32_t findList(const char* path, int32_t type = dltSetting)
    {
        int32_t hList = -1;
        // The result code decides, so whatever a failed search leaves in hList is not passed on,
        // and callers need to compare with -1 alone.
        return DMR_FindList(m_hDrv, path, type, 0, &hList) == 0 ? hList : -1;
    }
    // "FrameID" of a setting's request information: writable, with the dictionary Off/On.
    int32_t frameID(const char* setting)
    {
        const int32_t hInfo = findList((std::string(setting) + "/RequestInfo").c_str());
        int32_t hProp = -1;
        // EXPECT and not ASSERT: a fatal assertion of GoogleTest needs a function that returns
        // void.
        EXPECT_EQ(OBJ_GetHandleEx(hInfo, "FrameID", &hProp, 0, 0), 0) << lastErrorText();
        return hProp;
    }
};

TEST_F(SettingsOnDriver, CreatedSettingAndRequestControlCanBeDeleted)
{
    ASSERT_NE(open(), -1);
    int32_t hSetting = -1;
    ASSERT_EQ(DMR_CreateSetting(m_hDrv, "MySetting", "Base", &hSetting), 0) << lastErrorText();
    EXPECT_NE(hSetting, -1);
    // The path lookup has to give the very handle that the creation returned.
    EXPECT_EQ(findList("MySetting"), hSetting);
    int32_t hCtrl = -1;
    ASSERT_EQ(DMR_CreateRequestControl(m_hDrv, "MyCtrl", "Base", &hCtrl), 0) << lastErrorText();
    // Request controls are a list kind of their own, so the kind must be passed; the default of
    // findList() searches the settings.
    EXPECT_EQ(findList("MyCtrl", dltRequestCtrl), hCtrl);

    // The base setting, a list the driver holds handles to below it, and the request objects stay.
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "Base", dltSetting), DMR_INVALID_PARAMETER);
    EXPECT_EQ(DMR_DeleteList(m_hDrv, nullptr, dltSetting), DMR_INVALID_PARAMETER);
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "Base/RequestInfo", dltSetting), DMR_INVALID_PARAMETER);
    // "MySetting" exists at this point, so the refusal is about the list kind and not about the
    // name.
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "MySetting", dltRequest), DMR_INVALID_PARAMETER);
    EXPECT_NE(findList("Base/RequestInfo"), -1);
    EXPECT_NE(findList("MySetting"), -1);

    EXPECT_EQ(DMR_DeleteList(m_hDrv, "MySetting", dltSetting), 0) << lastErrorText();
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "MyCtrl", dltRequestCtrl), 0) << lastErrorText();
    EXPECT_EQ(findList("MySetting"), -1);
    EXPECT_EQ(findList("MyCtrl", dltRequestCtrl), -1);
    // Both deleted lists were derived from a "Base", and deleting a derived setting must not take
    // its base along.
    EXPECT_NE(findList("Base"), -1);
}

struct StoreCase
{
    // Becomes the end of the test's name, so it has to be unique in the suite and made of letters,
    // digits or underscores.
    const char* name;
    int32_t storageFlags;
};

class SettingsRoundTrip : public SettingsOnDriver, public ::testing::WithParamInterface<StoreCase>
{
protected:
    // Runs after a failed test too, possibly before anything was saved, so the result of the
    // deletion is not checked.
    void TearDown() override
    {
        DMR_DeleteSetting(kSettingName, GetParam().storageFlags, sUser);
        // With an error code argument remove() does not throw, for example when the RAM case has
        // left no file.
        std::error_code ignored;
        std::filesystem::remove(std::string(kSettingName) + ".xml", ignored);
        SettingsOnDriver::TearDown();
    }

    static constexpr const char* kSettingName = "RoundTripSetting";
};

TEST_P(SettingsRoundTrip, LoadBringsTheSavedValueBack)
{
    const StoreCase& c = GetParam();
    ASSERT_NE(open(), -1);
    // The handle is fetched once and read again after the load, so the load has to bring the value
    // back into the list that exists already.
    const int32_t hFrameID = frameID("Base");
    int32_t saved = -1;
    ASSERT_EQ(OBJ_GetI(hFrameID, &saved, 0), 0);
    // Flips the value between 0 and 1, so the stored value differs from the one the device started
    // with.
    ASSERT_EQ(OBJ_SetI(hFrameID, 1 - saved, 0), 0) << lastErrorText();
    ASSERT_EQ(DMR_SaveSetting(m_hDrv, kSettingName, c.storageFlags, sUser), 0) << lastErrorText();
    EXPECT_EQ(DMR_IsSettingAvailable(kSettingName, c.storageFlags, sUser), 0) << lastErrorText();
    // Puts the old value back, or a load that did nothing would pass. With 0 at the start: 1 is
    // set and saved, 0 is set again, and the load must give 1.
    ASSERT_EQ(OBJ_SetI(hFrameID, saved, 0), 0);
    ASSERT_EQ(DMR_LoadSetting(m_hDrv, kSettingName, c.storageFlags, sUser), 0) << lastErrorText();
    int32_t loaded = -1;
    ASSERT_EQ(OBJ_GetI(hFrameID, &loaded, 0), 0);
    EXPECT_EQ(loaded, 1 - saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRoundTrip,
                         ::testing::Values(StoreCase{"File", kFileStore}, StoreCase{"RAM", kRAMStore}),
                         [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// A name that no path reaches: the list could be made but never found or deleted, and a setting stored without a name
// never loaded.
TEST_F(SettingsOnDriver, NamesThatNoPathReachesAreRefused)
{
    ASSERT_NE(open(), -1);
    for (const char* name : {"a/b", "", "/", "Base/Inner"}) {
        // Starts at a value that is neither a result nor -1, which shows that the refused call
        // itself wrote the -1.
        int32_t hList = 77;
        EXPECT_EQ(DMR_CreateSetting(m_hDrv, name, "Base", &hList), DEV_INPUT_PARAM_INVALID) << "'" << name << "'";
        EXPECT_EQ(hList, -1);
        EXPECT_EQ(DMR_CreateRequestControl(m_hDrv, name, "Base", &hList), DEV_INPUT_PARAM_INVALID) << name;
    }
    // The refused "a/b" must not leave a list for its first part either.
    EXPECT_EQ(findList("a"), -1);
    EXPECT_EQ(DMR_SaveSetting(m_hDrv, "", kRAMStore, sUser), DEV_INPUT_PARAM_INVALID);
}

// A deleted setting's name stayed in the request controls' "Setting" selector, and a control that selected it made
// every later request fail.
TEST_F(SettingsOnDriver, DeletedSettingLeavesTheSelectorAndItsControlSelectsBase)
{
    ASSERT_NE(open(), -1);
    int32_t hGone = -1;
    ASSERT_EQ(DMR_CreateSetting(m_hDrv, "Gone", "Base", &hGone), 0) << lastErrorText();
    int32_t hGoneToo = -1;
    // Derived from "Gone" and not from "Base", which makes a chain of two for the deletion below.
    ASSERT_EQ(DMR_CreateSetting(m_hDrv, "GoneToo", "Gone", &hGoneToo), 0) << lastErrorText();
    int32_t hSelector = -1;
    ASSERT_EQ(OBJ_GetHandleEx(findList("Base", dltRequestCtrl), "Setting", &hSelector, 0, 0), 0) << lastErrorText();
    int32_t dictSize = 0;
    ASSERT_EQ(OBJ_GetDictSize(hSelector, &dictSize), 0);
    // The entries are Base, Gone and GoneToo.
    EXPECT_EQ(dictSize, 3);
    // The selector's values are the handles of the setting lists, so a handle is what gets written
    // here and compared after the deletion.
    ASSERT_EQ(OBJ_SetI(hSelector, hGoneToo, 0), 0) << lastErrorText();

    // GoneToo goes with the setting it was derived from.
    ASSERT_EQ(DMR_DeleteList(m_hDrv, "Gone", dltSetting), 0) << lastErrorText();
    EXPECT_EQ(findList("GoneToo"), -1);
    ASSERT_EQ(OBJ_GetDictSize(hSelector, &dictSize), 0);
    EXPECT_EQ(dictSize, 1);
    int32_t selected = -1;
    ASSERT_EQ(OBJ_GetI(hSelector, &selected, 0), 0);
    EXPECT_EQ(selected, findList("Base"));
    int requestNr = -1;
    // A real capture shows that the control works with the setting it fell back to; reading the
    // selector alone would not.
    ASSERT_EQ(DMR_ImageRequestSingle(m_hDrv, 0, nullptr), 0) << lastErrorText();
    ASSERT_EQ(DMR_ImageRequestWaitFor(m_hDrv, kRequestWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
    RequestResult result{};
    ASSERT_EQ(DMR_GetImageRequestResult(m_hDrv, requestNr, &result), 0) << lastErrorText();
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(DMR_ImageRequestUnlock(m_hDrv, requestNr), 0);
}

struct SettingNameCase
{
    // The test's name comes from here because the setting names hold characters that GoogleTest
    // does not accept in a test name.
    const char* label;
    const char* name;
};

class StoredSettingNames : public SettingsOnDriver, public ::testing::WithParamInterface<SettingNameCase>
{
protected:
    // "../outside" lands above the working folder, so that file and its ".xml" form are removed by
    // their full paths.
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(sandbox() + "/work/sub", ignored);
        std::filesystem::remove(sandbox() + "/outside", ignored);
        std::filesystem::remove(sandbox() + "/outside.xml", ignored);
        SettingsOnDriver::TearDown();
    }
};

// The deletion removes the file that the save wrote (the name with ".xml" unless it has an inner dot) and nothing
// else: it removed a file of exactly the name before, so the setting stayed and a file of another owner went.
TEST_P(StoredSettingNames, DeleteRemovesTheSavedFileAndNothingElse)
{
    ASSERT_NE(open(), -1);
    const std::string name = GetParam().name;
    std::filesystem::create_directories(sandbox() + "/work/sub");
    ASSERT_EQ(DMR_SaveSetting(m_hDrv, name.c_str(), kFileStore, sUser), 0) << lastErrorText();
    ASSERT_EQ(DMR_IsSettingAvailable(name.c_str(), kFileStore, sUser), 0) << lastErrorText();
    // The search for a dot starts two characters behind the last slash, which skips a leading dot.
    // Without a slash, npos + 2 wraps around to index 1. So "dot.inside" keeps its name, while
    // ".leading" has no dot from index 1 on, "trailing." ends with its dot, and "../outside" is
    // searched from index 4; these three get ".xml".
    const bool isSavedUnderItsName =
        name.find('.', name.find_last_of('/') + 2) != std::string::npos && name.back() != '.';
    // Places a bystander of exactly the given name. It is left out when the setting itself has
    // that name, since the stream would overwrite the saved file. The temporary stream closes at
    // the end of the statement, so the file is complete before the deletion.
    if (!isSavedUnderItsName)
        std::ofstream(name) << "another file";
    EXPECT_EQ(DMR_DeleteSetting(name.c_str(), kFileStore, sUser), 0) << lastErrorText();
    EXPECT_NE(DMR_IsSettingAvailable(name.c_str(), kFileStore, sUser), 0);
    if (!isSavedUnderItsName) {
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    }
}

// Some of these names change their meaning when they are processed instead of taken literally:
// "percent%s%n" as a printf format, "star*?" as a file pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredSettingNames,
    ::testing::Values(SettingNameCase{"Plain", "plain"}, SettingNameCase{"Space", "with space"},
                      SettingNameCase{"TrailingDot", "trailing."}, SettingNameCase{"LeadingDot", ".leading"},
                      SettingNameCase{"InFolder", "sub/inner"}, SettingNameCase{"InParentFolder", "../outside"},
                      SettingNameCase{"Backslash", "back\\slash"}, SettingNameCase{"Percent", "percent%s%n"},
                      SettingNameCase{"Utf8", "umlaut\xc3\xbc"}, SettingNameCase{"Semicolon", "semi;colon"},
                      SettingNameCase{"Quotes", "quote'\""}, SettingNameCase{"Wildcards", "star*?"},
                      SettingNameCase{"InnerDot", "dot.inside"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsOnDriver, MissingSettingGivesTheDriversCode)
{
    ASSERT_NE(open(), -1);
    EXPECT_NE(DMR_LoadSetting(m_hDrv, "NoSuchSetting", kRAMStore, sUser), 0);
    EXPECT_FALSE(lastErrorText().empty());
    // A handle that is not the opened driver's has a code of its own, apart from the one for a
    // missing setting.
    EXPECT_EQ(DMR_LoadSetting(m_hDrv + 1, "NoSuchSetting", kRAMStore, sUser), DMR_DEV_NOT_FOUND);
}

} // namespace
} // namespace quandortest
