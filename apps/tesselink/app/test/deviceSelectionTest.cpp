#include "deviceSelection.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace deviceSelectionTest {
namespace {

TEST(DeviceComboEntry, SerialProductAndID)
{
    const wxString entry = deviceComboEntryText("VD000001", "VirtualDevice", "0");
    EXPECT_EQ(entry, "VD000001 | (VirtualDevice, DeviceID: '0')");
    EXPECT_EQ(serialOfDeviceComboEntry(entry), "VD000001");
    EXPECT_EQ(serialOfDeviceComboEntry("No Device"), "No Device");
    // The first separator ends the serial.
    EXPECT_EQ(serialOfDeviceComboEntry("A | (B | (C"), "A");
}

TEST(DeviceComboSelection, FindsTheRememberedEntryIgnoringCase)
{
    const std::vector<wxString> entries = {"VD000001 | (VirtualDevice, DeviceID: '0')",
                                           "VD000002 | (VirtualDevice, DeviceID: '1')"};
    EXPECT_EQ(deviceComboSelection(entries, "vd000002 | (virtualdevice, deviceid: '1')", "No Device"), 1);
    EXPECT_EQ(deviceComboSelection(entries, "VD000003", "No Device"), 0);
    EXPECT_EQ(deviceComboSelection(entries, "No Device", "No Device"), 0);
}

struct SwitchingCase
{
    const char* name;
    int selected;
    std::set<wxString> opened;
    int next;
};
class NextSwitchingEntry : public ::testing::TestWithParam<SwitchingCase>
{
};

TEST_P(NextSwitchingEntry, CyclesThroughTheOpenedDevices)
{
    const std::vector<wxString> entries = {"A", "B", "C", "Missing A Device? Click here..."};
    EXPECT_EQ(nextSwitchingEntry(entries, GetParam().selected, GetParam().opened), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Cases, NextSwitchingEntry,
                         ::testing::Values(SwitchingCase{"TwoOpened", 0, {"A", "C"}, 2},
                                           SwitchingCase{"WrapsAround", 2, {"A", "C"}, 0},
                                           SwitchingCase{"OneOpenedReselected", 1, {"B"}, 1},
                                           SwitchingCase{"NoneSelectedTriesEntryZeroFirst", -1, {"A", "B"}, 0},
                                           SwitchingCase{"NoneOpened", 0, {}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NextSwitchingEntry, NeedsTwoEntries)
{
    EXPECT_EQ(nextSwitchingEntry({"A"}, 0, {"A"}), -1);
}

} // namespace
} // namespace deviceSelectionTest
