// The per-device functions on a closed fake device: device ID, firmware update and user data.
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quandortest {
namespace {

// Calls the per-device DMR functions on a fake device that is enumerated but never opened, and
// checks the returned code, the last error text and the calls written to the plug-in's journal.
// Cases run detect() to load the plug-in and keep the first device's handle, then steer the fake's
// answers through knobs. deviceCalls() and userDataCalls() filter the journal into the two kinds
// of method, so a case can also prove that a refused request never reached the plug-in.
class PerDeviceExports : public QuandorTest
{
protected:
    // Device 0 of zvArdex, not opened, with the knobs set before.
    void detect()
    {
        // The link has to be in the plug-in folder before init(), and devices() walks the list
        // whose handle init() stores.
        installPlugin("ardex_1_4_2");
        init();
        // at() throws on an empty list, so a case fails here instead of going on without a device.
        m_hDev = devices().at(0);
    }
    // The journal lines of calls of the device's own methods and of its user data methods.
    std::vector<std::string> deviceCalls() const { return journalWith("Call " + deviceEntryName("zvArdex", 0) + "/"); }
    // No device name is part of this filter, while deviceCalls() matches the tagged entry name; a
    // user data call therefore never counts as a device call.
    std::vector<std::string> userDataCalls() const { return journalWith("Call UserData/"); }
    // The user data entry named name, and the handle of its "Name" property.
    HOBJ userDataEntry(const char* name) const
    {
        // Each step down needs a pair of calls: entryByName() finds an entry within a list, and
        // listBehind() turns that entry into a handle into its own list.
        const HOBJ hUserData = entryByName(listBehind(static_cast<HOBJ>(m_hDev)), "UserData");
        const HOBJ hEntries = entryByName(listBehind(hUserData), "Entries");
        return entryByName(listBehind(hEntries), name);
    }

    int32_t m_hDev = -1;
};

TEST_F(PerDeviceExports, SetDeviceIDReachesClosedDevice)
{
    detect();
    // Starts at 0 so that the -1 expected below must have been written by the call.
    int32_t hDrv = 0;
    ASSERT_EQ(DMR_GetDriverHandle(m_hDev, &hDrv), 0);
    ASSERT_EQ(hDrv, -1) << "closed";
    EXPECT_EQ(DMR_SetDeviceID(m_hDev, 42), 0);
    // Set between the two calls: the first returns 0 and the second the knob's -2112, so the
    // fake's result is seen to reach the caller.
    setKnob("zvArdex", "METHOD_RESULTS", "SetDeviceID@ii=-2112");
    EXPECT_EQ(DMR_SetDeviceID(m_hDev, 7), DEV_INPUT_PARAM_INVALID);
    const std::string prefix = "zvArdex Call " + deviceEntryName("zvArdex", 0) + "/";
    // Comparing the whole vector fixes the order and rules out extra calls; the failed call with 7
    // is in the journal too.
    EXPECT_EQ(deviceCalls(), (std::vector<std::string>{prefix + "SetDeviceID@ii 42", prefix + "SetDeviceID@ii 7"}));
}

TEST_F(PerDeviceExports, UpdateFirmwareResultBecomesLastError)
{
    detect();
    setKnob("zvArdex", "METHOD_RESULTS", "UpdateFirmware@i=5");
    EXPECT_EQ(DMR_UpdateFirmware(m_hDev), 5);
    EXPECT_EQ(lastErrorText(), "Calling function 'UpdateFirmware@i' returned 5");
    // A single journal line shows that a nonzero result does not lead to a second attempt.
    EXPECT_EQ(deviceCalls().size(), 1u);
}

TEST_F(PerDeviceExports, UnknownDeviceAndNoDeviceManager)
{
    // Runs before detect(), so no device manager is open and the call fails whatever the handle
    // is.
    EXPECT_EQ(DMR_SetDeviceID(0, 1), DMR_NOT_INITIALIZED);
    detect();
    // The low 16 bits of a handle are the entry's index, so adding 100 points past the devices
    // listed.
    EXPECT_EQ(DMR_UpdateFirmware(m_hDev + 100), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(lastErrorText(), "Device not found");
    EXPECT_TRUE(deviceCalls().empty());
}

// The name becomes the test's suffix, so it has to be unique and made of letters, digits or
// underscores. The std::function hides the differing signatures, which lets one test body serve
// all the exports.
struct MissingMethodCase
{
    const char* name;
    const char* omit;
    std::function<int(int32_t hDev)> call;
};

// WithParamInterface adds only GetParam(); TestWithParam would bring in a second ::testing::Test
// base beside the one from PerDeviceExports.
class PerDeviceMissingMethod : public PerDeviceExports, public ::testing::WithParamInterface<MissingMethodCase>
{
};

TEST_P(PerDeviceMissingMethod, IsNotAvailableAndCallsNothing)
{
    const MissingMethodCase& c = GetParam();
    // Must precede detect(), so that the knob is in place when the plug-in is loaded and its
    // device enumerated.
    setKnob("zvArdex", "OMIT", c.omit);
    detect();
    EXPECT_EQ(c.call(m_hDev), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorText(), "Requested function is not available");
    // Searches for a call of any kind, which covers device and user data methods alike.
    EXPECT_TRUE(journalWith("Call ").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PerDeviceMissingMethod,
    ::testing::Values(
        MissingMethodCase{"CreateWithoutUserData", "UserData",
                          [](int32_t hDev) {
                              int32_t hEntry = 0;
                              return DMR_CreateUserDataEntry(hDev, &hEntry);
                          }},
        MissingMethodCase{"DeleteWithoutUserData", "UserData",
                          [](int32_t hDev) { return DMR_DeleteUserDataEntry(hDev, 0); }},
        MissingMethodCase{"WriteWithoutUserData", "UserData",
                          [](int32_t hDev) { return DMR_WriteUserDataToHardware(hDev); }},
        MissingMethodCase{"WithoutSetDeviceID", "SetDeviceID@ii",
                          [](int32_t hDev) { return DMR_SetDeviceID(hDev, 1); }},
        MissingMethodCase{"WithoutUpdateFirmware", "UpdateFirmware@i",
                          [](int32_t hDev) { return DMR_UpdateFirmware(hDev); }}),
    [](const ::testing::TestParamInfo<MissingMethodCase>& info) { return std::string(info.param.name); });

TEST_F(PerDeviceExports, CreateUserDataEntryHandsBackTheNewHandle)
{
    detect();
    EXPECT_EQ(DMR_CreateUserDataEntry(m_hDev, nullptr), 0) << "created without an out pointer";
    setKnob("zvArdex", "CREATED_HANDLE", "0x00310002");
    int32_t hEntry = 0;
    EXPECT_EQ(DMR_CreateUserDataEntry(m_hDev, &hEntry), 0);
    EXPECT_EQ(hEntry, 0x00310002);
    setKnob("zvArdex", "METHOD_RESULTS", "WriteUserDataToHardware@i=-2122");
    EXPECT_EQ(DMR_WriteUserDataToHardware(m_hDev), DMR_INTERNAL_ERROR);
    EXPECT_EQ(lastErrorText(), "Calling function 'WriteUserDataToHardware@i' returned -2122");
    // The first two lines are equal, so the call without an out pointer reached the plug-in just
    // as the other did.
    EXPECT_EQ(userDataCalls(), (std::vector<std::string>{"zvArdex Call UserData/CreateUserDataEntry@i h-1",
                                                         "zvArdex Call UserData/CreateUserDataEntry@i h-1",
                                                         "zvArdex Call UserData/WriteUserDataToHardware@i"}));
}

TEST_F(PerDeviceExports, DeleteUserDataEntryPassesTheEntryIndex)
{
    detect();
    const HOBJ hEntry2 = userDataEntry("Entry2");
    // "Name" is entry 0 of its own list: its index part would name Entry0.
    const HOBJ hNameInEntry1 = entryByName(listBehind(userDataEntry("Entry1")), "Name");
    // These two checks guard the premise of the case: if the list layout changed, the indices
    // expected in the journal would prove nothing.
    ASSERT_EQ(hEntry2 & 0xFFFFu, 2u);
    ASSERT_EQ(hNameInEntry1 & 0xFFFFu, 0u);
    EXPECT_EQ(DMR_DeleteUserDataEntry(m_hDev, static_cast<int32_t>(hEntry2)), 0);
    // The handle's own index part is 0, yet the journal must show 1: the index of Entry1, the
    // entry that encloses the property.
    EXPECT_EQ(DMR_DeleteUserDataEntry(m_hDev, static_cast<int32_t>(hNameInEntry1)), 0);
    EXPECT_EQ(userDataCalls(), (std::vector<std::string>{"zvArdex Call UserData/DeleteUserDataEntry@ii 2",
                                                         "zvArdex Call UserData/DeleteUserDataEntry@ii 1"}));
}

TEST_F(PerDeviceExports, DeleteUserDataEntryRefusesForeignHandles)
{
    detect();
    const HOBJ hDeviceList = listBehind(static_cast<HOBJ>(m_hDev));
    // The index part of "Family" is the index of Entry2.
    const HOBJ hFamily = entryByName(hDeviceList, "Family");
    // With equal indices, a check of the index part alone would accept this handle and delete
    // Entry2.
    ASSERT_EQ(hFamily & 0xFFFFu, 2u);
    const HOBJ hForeign[] = {hFamily, static_cast<HOBJ>(m_hDev), INVALID_ID};
    for (const HOBJ h : hForeign) {
        EXPECT_EQ(DMR_DeleteUserDataEntry(m_hDev, static_cast<int32_t>(h)), DMR_INVALID_PARAMETER) << std::hex << h;
        EXPECT_NE(lastErrorText().find("does NOT reference a user data entry"), std::string::npos);
    }
    EXPECT_TRUE(userDataCalls().empty());
}

} // namespace
} // namespace quandortest
