// Settings and request controls on the driver core's test driver: creation, deletion, save and load.
#include "testDriverPluginFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace quandortest {
namespace {

constexpr int32_t kFileStore = 0x1000;

class SettingsOnDriver : public TestDriverPluginTest
{
protected:
    // The list kind type entry at path (for example "Base/RequestInfo"), -1 when it is not found.
    int32_t findList(const char* path, int32_t type = dltSetting)
    {
        int32_t hList = -1;
        return DMR_FindList(m_hDrv, path, type, 0, &hList) == 0 ? hList : -1;
    }
    // "FrameID" of a setting's request information: writable, with the dictionary Off/On.
    int32_t frameID(const char* setting)
    {
        const int32_t hInfo = findList((std::string(setting) + "/RequestInfo").c_str());
        int32_t hProp = -1;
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
    EXPECT_EQ(findList("MySetting"), hSetting);
    int32_t hCtrl = -1;
    ASSERT_EQ(DMR_CreateRequestControl(m_hDrv, "MyCtrl", "Base", &hCtrl), 0) << lastErrorText();
    EXPECT_EQ(findList("MyCtrl", dltRequestCtrl), hCtrl);

    // The base setting, a list the driver holds handles to below it, and the request objects stay.
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "Base", dltSetting), DMR_INVALID_PARAMETER);
    EXPECT_EQ(DMR_DeleteList(m_hDrv, nullptr, dltSetting), DMR_INVALID_PARAMETER);
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "Base/RequestInfo", dltSetting), DMR_INVALID_PARAMETER);
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "MySetting", dltRequest), DMR_INVALID_PARAMETER);
    EXPECT_NE(findList("Base/RequestInfo"), -1);
    EXPECT_NE(findList("MySetting"), -1);

    EXPECT_EQ(DMR_DeleteList(m_hDrv, "MySetting", dltSetting), 0) << lastErrorText();
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "MyCtrl", dltRequestCtrl), 0) << lastErrorText();
    EXPECT_EQ(findList("MySetting"), -1);
    EXPECT_EQ(findList("MyCtrl", dltRequestCtrl), -1);
    EXPECT_NE(findList("Base"), -1);
}

struct StoreCase
{
    const char* name;
    int32_t storageFlags;
};

class SettingsRoundTrip : public SettingsOnDriver, public ::testing::WithParamInterface<StoreCase>
{
protected:
    void TearDown() override
    {
        DMR_DeleteSetting(kSettingName, GetParam().storageFlags, sUser);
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
    const int32_t hFrameID = frameID("Base");
    int32_t saved = -1;
    ASSERT_EQ(OBJ_GetI(hFrameID, &saved, 0), 0);
    ASSERT_EQ(OBJ_SetI(hFrameID, 1 - saved, 0), 0) << lastErrorText();
    ASSERT_EQ(DMR_SaveSetting(m_hDrv, kSettingName, c.storageFlags, sUser), 0) << lastErrorText();
    EXPECT_EQ(DMR_IsSettingAvailable(kSettingName, c.storageFlags, sUser), 0) << lastErrorText();
    ASSERT_EQ(OBJ_SetI(hFrameID, saved, 0), 0);
    ASSERT_EQ(DMR_LoadSetting(m_hDrv, kSettingName, c.storageFlags, sUser), 0) << lastErrorText();
    int32_t loaded = -1;
    ASSERT_EQ(OBJ_GetI(hFrameID, &loaded, 0), 0);
    EXPECT_EQ(loaded, 1 - saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRoundTrip,
                         ::testing::Values(StoreCase{"File", kFileStore}, StoreCase{"RAM", kRAMStore}),
                         [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsOnDriver, MissingSettingGivesTheDriversCode)
{
    ASSERT_NE(open(), -1);
    EXPECT_NE(DMR_LoadSetting(m_hDrv, "NoSuchSetting", kRAMStore, sUser), 0);
    EXPECT_FALSE(lastErrorText().empty());
    EXPECT_EQ(DMR_LoadSetting(m_hDrv + 1, "NoSuchSetting", kRAMStore, sUser), DMR_DEV_NOT_FOUND);
}

} // namespace
} // namespace quandortest
