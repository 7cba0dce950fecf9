// The device list: counting, re-enumeration and the per-driver "Devices" lists.
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quandortest {
namespace {

constexpr const char* kThreeDevices = "AB1,F,P,0;AB2,F,P,1;AB3,F,P,2";

class DeviceList : public QuandorTest
{
protected:
    // "Device<n>" name and value pairs of a driver's "Devices" list.
    std::vector<std::string> driverDevices(const char* baseName)
    {
        std::vector<std::string> result;
        const HOBJ hDriver = entryByName(listBehind(driversList()), baseName);
        const HOBJ hDevices = hDriver != INVALID_ID ? entryByName(listBehind(hDriver), "Devices") : INVALID_ID;
        if (hDevices == INVALID_ID)
            return result;
        for (uint32_t i = 0; i < entryCount(hDevices); ++i) {
            const std::string name = "Device" + std::to_string(i);
            result.push_back(name + "=" + stringValue(entryByName(listBehind(hDevices), name.c_str())));
        }
        return result;
    }
};

TEST_F(DeviceList, DriverDevicesListNamesSerialsInListOrderAndIsRebuiltAlike)
{
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", kThreeDevices);
    init();
    const std::vector<std::string> expected{"Device0=AB1", "Device1=AB2", "Device2=AB3"};
    EXPECT_EQ(driverDevices("zvArdex"), expected);
    uint32_t count = 0;
    ASSERT_EQ(DMR_GetDeviceCount(&count), 0);
    EXPECT_EQ(count, 3u);

    ASSERT_EQ(DMR_UpdateDeviceList(0, 0), 0) << lastErrorText();
    EXPECT_EQ(journalWith("zvArdex DriverEnum ").size(), 2u);
    EXPECT_EQ(driverDevices("zvArdex"), expected);
}

TEST_F(DeviceList, UpdateAddsDevicesFoundSince)
{
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", "AB1,F,P,0");
    init();
    setKnob("zvArdex", "DEVICES", "AB1,F,P,0;AB2,F,P,1");
    ASSERT_EQ(DMR_UpdateDeviceList(0, 0), 0);
    uint32_t count = 0;
    ASSERT_EQ(DMR_GetDeviceCount(&count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(driverDevices("zvArdex"), (std::vector<std::string>{"Device0=AB1", "Device1=AB2"}));
    int32_t hDev = -1;
    EXPECT_EQ(DMR_GetDevice(&hDev, 1, "AB2", 0, '*'), 0);
    int32_t hDrv = 0;
    EXPECT_EQ(DMR_GetDriverHandle(hDev, &hDrv), 0) << "the new device is usable";
    EXPECT_EQ(hDrv, -1);
}

TEST_F(DeviceList, PluginRefusingParameterZeroIsNotEnumeratedAgain)
{
    installPlugin("ardex_1_4_2");
    installPlugin("virelo");
    setKnob("virelo", "GET_PARAM", "0=-2120:0");
    init();
    ASSERT_EQ(DMR_UpdateDeviceList(0, 0), 0);
    EXPECT_EQ(journalWith("virelo DriverEnum ").size(), 1u);
    EXPECT_EQ(journalWith("zvArdex DriverEnum ").size(), 2u);
    uint32_t count = 0;
    ASSERT_EQ(DMR_GetDeviceCount(&count), 0);
    EXPECT_EQ(count, 3u) << "its devices stay";
}

struct ReservedCase
{
    const char* name;
    int32_t reserved;
    int32_t reserved2;
    const char* text;
};

class DeviceListReserved : public QuandorTest, public ::testing::WithParamInterface<ReservedCase>
{
};

TEST_P(DeviceListReserved, MustBeZero)
{
    installPlugin("ardex_1_4_2");
    init();
    EXPECT_EQ(DMR_UpdateDeviceList(GetParam().reserved, GetParam().reserved2), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), GetParam().text);
    EXPECT_EQ(journalWith("zvArdex DriverEnum ").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceListReserved,
                         ::testing::Values(ReservedCase{"First", 1, 0, "'reserved' must be 0"},
                                           ReservedCase{"Second", 0, 1, "'reserved2' must be 0"},
                                           ReservedCase{"Both", 1, 1, "'reserved' must be 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceList, BeforeInitCountIsZeroAndNotInitialised)
{
    uint32_t count = 7;
    EXPECT_EQ(DMR_GetDeviceCount(&count), DMR_NOT_INITIALIZED);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(DMR_UpdateDeviceList(0, 0), DMR_NOT_INITIALIZED);
    EXPECT_EQ(DMR_GetDeviceCount(nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pDevCnt'(NULL)");
}

TEST_F(DeviceList, UnreadableNewDeviceIsAnInternalError)
{
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", "AB1,F,P,0");
    init();
    setKnob("zvArdex", "DEVICES", "AB1,F,P,0;AB2,F,P,1");
    setKnob("zvArdex", "OMIT", "DriverLib");
    EXPECT_EQ(DMR_UpdateDeviceList(0, 0), DMR_INTERNAL_ERROR);
    EXPECT_EQ(lastErrorText().rfind("An internal exception was raised: ", 0), 0u) << lastErrorText();
    EXPECT_NE(newLog().find("DMR_UpdateDeviceList(1868): An internal exception was raised: "), std::string::npos);
    uint32_t count = 7;
    EXPECT_EQ(DMR_GetDeviceCount(&count), DMR_INTERNAL_ERROR);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(lastErrorText().rfind("Internal error: ", 0), 0u) << lastErrorText();
    EXPECT_NE(newLog().find("DMR_GetDeviceCount(1479): Internal error: "), std::string::npos);
}

// A device whose plug-in is not loaded stays out of the detected devices: found by a search, usable by nothing.
TEST_F(DeviceList, DeviceOfUnloadedDriverIsLoggedAndNotFound)
{
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", "AB1,F,P,0");
    setKnob("zvArdex", "DRIVER_LIB", "virelo");
    init();
    const std::string errorLine = "updateDetectedDevicesMap: ERROR!!! Can't find driver(virelo) belonging to the "
                                  "detected device(AB1).";
    EXPECT_NE(newLog().find(errorLine), std::string::npos);
    int32_t hDev = -1;
    ASSERT_EQ(DMR_GetDevice(&hDev, 1, "AB1", 0, '*'), 0);
    int32_t hDrv = 0;
    EXPECT_EQ(DMR_GetDriverHandle(hDev, &hDrv), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(lastErrorText(), "Device not found");
    EXPECT_EQ(DMR_OpenDevice(hDev, &hDrv), DMR_DEV_NOT_FOUND);
    EXPECT_NE(newLog().find(errorLine), std::string::npos) << "logged again by every device export";
    EXPECT_TRUE(journalWith("DriverInit").empty());
}

} // namespace
} // namespace quandortest
