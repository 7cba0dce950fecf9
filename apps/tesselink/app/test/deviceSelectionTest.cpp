/*
 * Checks the decisions around choosing a device, all through free functions that take plain
 * values, so neither a window nor a device is needed. It covers the text of a combo box entry and
 * the way back to its serial, the entry to select, and the next device in automatic switching.
 * Further tables cover the firmware comparisons, the follow-up of the welcome dialog and the start
 * of switching at program start. The tables are parameterised tests whose rows carry their own
 * names.
 */
#include "deviceSelection.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace deviceSelectionTest {
namespace {

TEST(DeviceComboEntry, SerialProductAndID)
{
    const wxString entry = deviceComboEntryText("VD000001", "VirtualDevice", "0");
    EXPECT_EQ(entry, "VD000001 | (VirtualDevice, DeviceID: '0')");
    // Reading the serial back must match the way the entry is written, so a change of the
    // separator affects both functions.
    EXPECT_EQ(serialOfDeviceComboEntry(entry), "VD000001");
    // A text without the separator is returned whole.
    EXPECT_EQ(serialOfDeviceComboEntry("No Device"), "No Device");
    // The first separator ends the serial.
    EXPECT_EQ(serialOfDeviceComboEntry("A | (B | (C"), "A");
}

TEST(DeviceComboSelection, FindsTheRememberedEntryIgnoringCase)
{
    const std::vector<wxString> entries = {"VD000001 | (VirtualDevice, DeviceID: '0')",
                                           "VD000002 | (VirtualDevice, DeviceID: '1')"};
    // The whole entry text is compared, not just the serial, and the result is its index.
    EXPECT_EQ(deviceComboSelection(entries, "vd000002 | (virtualdevice, deviceid: '1')", "No Device"), 1);
    // An entry that is not found gives 0, the first one, and not a value for "none".
    EXPECT_EQ(deviceComboSelection(entries, "VD000003", "No Device"), 0);
    EXPECT_EQ(deviceComboSelection(entries, "No Device", "No Device"), 0);
}

struct SwitchingCase
{
    const char* name;
    // Index of the current entry; -1 when none is selected.
    int selected;
    std::set<wxString> opened;
    // Index to switch to; -1 when there is nothing to switch to.
    int next;
};
class NextSwitchingEntry : public ::testing::TestWithParam<SwitchingCase>
{
};

TEST_P(NextSwitchingEntry, CyclesThroughTheOpenedDevices)
{
    // The last entry is no device and is in none of the opened sets, so the search passes over it.
    // From index 2 with A and C opened, it skips 3, wraps around and returns 0; from index 0 it
    // skips the unopened B and returns 2.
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
    // A list with one entry gives -1 although its device is opened. In a longer list the only
    // opened device is returned again, as the row for B shows.
    EXPECT_EQ(nextSwitchingEntry({"A"}, 0, {"A"}), -1);
}

struct FirmwareCase
{
    const char* name;
    int firmware;
    // Can veto the number: if the whole text is 'unknown' in any letter case, the firmware does
    // not count as lower, even with 3 against 5. 'unknown 2' is not such a text, so there the
    // numbers decide.
    const char* text;
    bool isBelow;
};
class BelowHighestFirmware : public ::testing::TestWithParam<FirmwareCase>
{
};

TEST_P(BelowHighestFirmware, OnlyAKnownLowerFirmwareOfAListedProductCounts)
{
    // The comparison is strict: against 5, firmware 3 is below, while 5 and 6 are not.
    const std::map<std::string, int> highest = {{"VirtualDevice", 5}};
    EXPECT_EQ(isBelowHighestFirmware(highest, "VirtualDevice", GetParam().firmware, GetParam().text),
              GetParam().isBelow);
}

INSTANTIATE_TEST_SUITE_P(Cases, BelowHighestFirmware,
                         ::testing::Values(FirmwareCase{"Lower", 3, "3", true}, FirmwareCase{"Equal", 5, "5", false},
                                           FirmwareCase{"Higher", 6, "6", false},
                                           FirmwareCase{"UnknownCapitalised", 3, "Unknown", false},
                                           FirmwareCase{"UnknownUpperCase", 3, "UNKNOWN", false},
                                           FirmwareCase{"UnknownLowerCase", 3, "unknown", false},
                                           FirmwareCase{"UnknownWithinText", 3, "unknown 2", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BelowHighestFirmware, AProductNotListedNeverCounts)
{
    // Firmware 1 is below the listed 9, but that number belongs to another product and is not
    // used.
    EXPECT_FALSE(isBelowHighestFirmware({{"Other", 9}}, "VirtualDevice", 1, "1"));
}

TEST(DiffersFromLatestFirmware, ComparesAllFourNumbersUnlessEitherIsUnknown)
{
    EXPECT_FALSE(differsFromLatestFirmware("1.2.3.4", "1.2.3.4"));
    EXPECT_TRUE(differsFromLatestFirmware("1.2.3.4", "1.2.3.5"));
    // Any difference counts, whatever its direction: here the first version is the higher one.
    EXPECT_TRUE(differsFromLatestFirmware("2.2.3.4", "1.2.3.4"));
    // A missing part is a number of its own.
    EXPECT_TRUE(differsFromLatestFirmware("1.2", "1.2.0"));
    // With an unknown version on either side there is nothing to compare, so no difference is
    // reported.
    EXPECT_FALSE(differsFromLatestFirmware("Unknown", "1.2.3.4"));
    EXPECT_FALSE(differsFromLatestFirmware("1.2.3.4", "UNKNOWN"));
}

struct WelcomeOutcomeCase
{
    const char* name;
    bool isShown;
    // The id the dialog returned. It matters only if the dialog was shown: the last row passes
    // wxID_OK without showing it, and no wizard starts.
    int result;
    // Whether quick setup is still on offer after the dialog. Without it, even OK has no
    // follow-up.
    bool isStillOffered;
    WelcomeDialogOutcome expected;
};
class WelcomeOutcome : public ::testing::TestWithParam<WelcomeOutcomeCase>
{
};

TEST_P(WelcomeOutcome, EachAnswerHasItsFollowUp)
{
    const WelcomeDialogOutcome outcome =
        welcomeDialogOutcome(GetParam().isShown, GetParam().result, GetParam().isStillOffered);
    // The three flags are compared one by one, so a failure names the one that is wrong.
    EXPECT_EQ(outcome.isQuickSetupStarted, GetParam().expected.isQuickSetupStarted);
    EXPECT_EQ(outcome.isShowOnOpenCleared, GetParam().expected.isShowOnOpenCleared);
    EXPECT_EQ(outcome.isFirstRunLayoutApplied, GetParam().expected.isFirstRunLayoutApplied);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WelcomeOutcome,
    ::testing::Values(WelcomeOutcomeCase{"OkStartsTheWizard", true, wxID_OK, true, {true, false, false}},
                      WelcomeOutcomeCase{"OkWithoutTheOfferAnyMore", true, wxID_OK, false, {false, false, false}},
                      WelcomeOutcomeCase{"CancelOnlyTheFirstRunLayout", true, wxID_CANCEL, true, {false, false, true}},
                      WelcomeOutcomeCase{"NoClearsTheFlag", true, wxID_NO, true, {false, true, true}},
                      WelcomeOutcomeCase{"OtherResultNothing", true, wxID_ABORT, true, {false, false, false}},
                      WelcomeOutcomeCase{"NotShownTheFirstRunLayout", false, wxID_OK, true, {false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuickSetupAfterToggle, ModeOneOrTheWelcomeDialogStartsIt)
{
    // Either condition is enough. Mode 1 starts the wizard without the dialog, and the dialog
    // starts it in mode 0; mode 2 alone does not.
    EXPECT_TRUE(isQuickSetupWizardStartedAfterToggle(1, false));
    EXPECT_TRUE(isQuickSetupWizardStartedAfterToggle(0, true));
    EXPECT_FALSE(isQuickSetupWizardStartedAfterToggle(0, false));
    EXPECT_FALSE(isQuickSetupWizardStartedAfterToggle(2, false));
}

struct StartUpSwitchingCase
{
    const char* name;
    int period;
    // Unsigned, so a row cannot hold a negative number of devices.
    unsigned int opened;
    bool isStarted;
    // Expected only when a positive period was requested with fewer than two devices. The wording
    // follows the count: '1 device has' but '0 devices have'.
    const char* warning;
};
class StartUpSwitching : public ::testing::TestWithParam<StartUpSwitchingCase>
{
};

TEST_P(StartUpSwitching, NeedsAPeriodAndTwoOpenedDevices)
{
    // For a positive period exactly one of the two results applies: switching starts, or the
    // warning explains why not. A period of zero or less gives neither, even with three devices
    // opened. The smallest start is a period of 1 ms with two devices.
    EXPECT_EQ(isAutomaticSwitchingStartedAtStartUp(GetParam().period, GetParam().opened), GetParam().isStarted);
    EXPECT_EQ(automaticSwitchingStartUpWarning(GetParam().period, GetParam().opened), GetParam().warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpSwitching,
    ::testing::Values(StartUpSwitchingCase{"NoPeriod", 0, 0, false, ""},
                      StartUpSwitchingCase{"NegativePeriod", -5, 3, false, ""},
                      StartUpSwitchingCase{"TwoDevices", 1, 2, true, ""},
                      StartUpSwitchingCase{"OneDevice", 5000, 1, false,
                                           "WARNING: A automatic device switching period of 5000 ms was requested but "
                                           "only 1 device has been opened. Therefore automatic switching remains "
                                           "off.\n"},
                      StartUpSwitchingCase{"NoDevice", 5000, 0, false,
                                           "WARNING: A automatic device switching period of 5000 ms was requested but "
                                           "only 0 devices have been opened. Therefore automatic switching remains "
                                           "off.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace deviceSelectionTest
