// Finding devices by serial, family, product and device ID.
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quandortest {
namespace {

using DeviceSearch = QuandorTest;

// Each row becomes one test: serial goes into the single device the plug-in lists, pattern is the
// search string, and isMatch selects the expected pair, result 0 with the device's handle or
// DMR_DEV_NOT_FOUND with -1.
struct WildcardCase
{
    // Becomes the test's name suffix, so it must be unique among the rows and hold only characters
    // googletest accepts in a name.
    const char* name;
    // Pasted in front of ",F,P,0", so a comma would shift the fields and a semicolon would begin
    // another device.
    const char* serial;
    const char* pattern;
    bool isMatch;
};

// WithParamInterface instead of TestWithParam, because QuandorTest is already a googletest fixture
// and a second ::testing::Test base would be ambiguous.
class DeviceSearchWildcard : public QuandorTest, public ::testing::WithParamInterface<WildcardCase>
{
};

TEST_P(DeviceSearchWildcard, MatchesSerial)
{
    const WildcardCase& c = GetParam();
    installPlugin("ardex_1_4_2");
    // Set before init(), because the plug-in reads the knob while it enumerates its devices.
    setKnob("zvArdex", "DEVICES", (std::string(c.serial) + ",F,P,0").c_str());
    init();
    // Starts at 0, so the -1 expected after a failed search must have been written by the call.
    int32_t hDev = 0;
    EXPECT_EQ(DMR_GetDevice(&hDev, 1, c.pattern, 0, '*'), c.isMatch ? 0 : DMR_DEV_NOT_FOUND);
    EXPECT_EQ(hDev, c.isMatch ? devices().at(0) : -1);
}

// "AB*6" is refused because the inner wildcard does not stretch over "12345". A surplus wildcard
// is accepted after the eight characters of "AB123456", yet "**" does not match the one-character
// serial "A".
INSTANTIATE_TEST_SUITE_P(Cases, DeviceSearchWildcard,
                         ::testing::Values(WildcardCase{"Itself", "AB123456", "AB123456", true},
                                           WildcardCase{"PrefixAndWildcard", "AB123456", "AB*", true},
                                           WildcardCase{"LastCharacterWildcard", "AB123456", "AB12345*", true},
                                           WildcardCase{"WildcardAlone", "AB123456", "*", true},
                                           WildcardCase{"TwoTrailingWildcards", "AB123456", "AB123456**", true},
                                           WildcardCase{"InnerWildcardIsOneCharacter", "AB123456", "AB*6", false},
                                           WildcardCase{"OneMoreCharacter", "AB123456", "AB123456X", false},
                                           WildcardCase{"OtherCharacter", "AB123456", "AB123457", false},
                                           WildcardCase{"Prefix", "AB123456", "AB", false},
                                           WildcardCase{"OneCharacterWildcard", "A", "*", true},
                                           WildcardCase{"OneCharacterTwoWildcards", "A", "**", false},
                                           WildcardCase{"OneCharacterThreeWildcards", "A", "***", false},
                                           WildcardCase{"EmptyPattern", "A", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The device number counts matches from 0. With three devices that all match "*", 0 to 2 give
// their handles and 3 is one past the last match.
TEST_F(DeviceSearch, DeviceNumberWalksMatchingDevicesInListOrder)
{
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", "S0,F,P,0;S1,F,P,1;S2,F,P,2");
    init();
    const std::vector<int32_t> all = devices();
    // ASSERT and not EXPECT, because the loop below indexes three elements and would read past the
    // end of a shorter list.
    ASSERT_EQ(all.size(), 3u);
    for (uint32_t devNr = 0; devNr < 3; ++devNr) {
        // A fresh variable in each round, so a handle left over from the previous round cannot
        // satisfy the comparison.
        int32_t hDev = 0;
        EXPECT_EQ(DMR_GetDevice(&hDev, 1, "*", devNr, '*'), 0);
        EXPECT_EQ(hDev, all[devNr]);
    }
    int32_t hDev = 0;
    EXPECT_EQ(DMR_GetDevice(&hDev, 1, "*", 3, '*'), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(hDev, -1);
}

// A family search accepts "Family" as well as the preferred family name, and a product search
// accepts "Product" as well as the preferred model name. Consecutive expected handles differ, so a
// stale hDev would be noticed.
TEST_F(DeviceSearch, FamilyAndProductHaveSecondChances)
{
    installPlugin("ardex_1_4_2");
    // Device 0 has neither preferred name, device 1 both, device 2 only the family name.
    setKnob("zvArdex", "DEVICES", "S0,Plain,P0,0;S1,Old,P1,1,NewFamily,NewModel;S2,Old2,P2,2,NewFamily");
    init();
    const std::vector<int32_t> all = devices();
    int32_t hDev = 0;
    // Number 0 is device 1 here, because device 0 does not match and is not counted.
    EXPECT_EQ(DMR_GetDevice(&hDev, 2, "NewFamily", 0, '*'), 0);
    EXPECT_EQ(hDev, all[1]);
    EXPECT_EQ(DMR_GetDevice(&hDev, 2, "NewFamily", 1, '*'), 0);
    EXPECT_EQ(hDev, all[2]);
    EXPECT_EQ(DMR_GetDevice(&hDev, 2, "Old", 0, '*'), 0) << "the first chance still counts";
    EXPECT_EQ(hDev, all[1]);
    EXPECT_EQ(DMR_GetDevice(&hDev, 2, "Plain", 0, '*'), 0);
    EXPECT_EQ(hDev, all[0]);
    EXPECT_EQ(DMR_GetDevice(&hDev, 3, "NewModel", 0, '*'), 0);
    EXPECT_EQ(hDev, all[1]);
    // Device 1 alone has this model name, so there is no second match.
    EXPECT_EQ(DMR_GetDevice(&hDev, 3, "NewModel", 1, '*'), DMR_DEV_NOT_FOUND);
    // Device 2 has no model name and is found by its plain product name.
    EXPECT_EQ(DMR_GetDevice(&hDev, 3, "P2", 0, '*'), 0);
    EXPECT_EQ(hDev, all[2]);
}

// With 0x8000 in the mode the fourth argument is a device ID and no longer a match number.
TEST_F(DeviceSearch, DeviceIDFlagFindsDeviceOfThatID)
{
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", "S0,F,P,7;S1,F,P,5;S2,F,P,5");
    init();
    const std::vector<int32_t> all = devices();
    int32_t hDev = 0;
    // Two devices have ID 5 and the first in list order wins. Read as a match number, 5 would lie
    // beyond the three devices.
    EXPECT_EQ(DMR_GetDevice(&hDev, 0x8000 | 1, "*", 5, '*'), 0);
    EXPECT_EQ(hDev, all[1]);
    // Serial and ID must both fit: S0 exists, but its ID is 7.
    EXPECT_EQ(DMR_GetDevice(&hDev, 0x8000 | 1, "S0", 5, '*'), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(DMR_GetDevice(&hDev, 0x8000 | 1, "S0", 7, '*'), 0);
    EXPECT_EQ(hDev, all[0]);
}

TEST_F(DeviceSearch, StringIDIsComparedAsText)
{
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", "S0,F,P,7;S1,F,P,5");
    init();
    const std::vector<int32_t> all = devices();
    int32_t hDev = 0;
    EXPECT_EQ(DMR_GetDeviceWithStringID(&hDev, 0x8000 | 1, "*", "5", '*'), 0);
    EXPECT_EQ(hDev, all[1]);
    // "05" and "5 " would equal 5 as numbers, and "57" merely begins with it, so these show that
    // the whole text has to be equal.
    for (const char* other : {"05", "5 ", "", "57"})
        EXPECT_EQ(DMR_GetDeviceWithStringID(&hDev, 0x8000 | 1, "*", other, '*'), DMR_DEV_NOT_FOUND) << other;
    EXPECT_EQ(DMR_GetDeviceWithStringID(&hDev, 1, "*", nullptr, '*'), 0) << "without the flag: the first match";
    EXPECT_EQ(hDev, all[0]);
    // With the flag the ID is needed, so the null that was accepted without it is now an error.
    EXPECT_EQ(DMR_GetDeviceWithStringID(&hDev, 0x8000 | 1, "*", nullptr, '*'), DEV_INPUT_PARAM_INVALID);
}

TEST_F(DeviceSearch, InvalidModeByteIsRefusedWhenThereAreDevices)
{
    installPlugin("ardex_1_4_2");
    init();
    int32_t hDev = 0;
    EXPECT_EQ(DMR_GetDevice(&hDev, 4, "*", 0, '*'), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "Invalid search mode(00000004)");
    EXPECT_NE(newLog().find("getDevice(607): Invalid search mode(00000004)."), std::string::npos);
    // The flag does not hide the bad low byte, and the message prints the whole mode, flag
    // included.
    EXPECT_EQ(DMR_GetDevice(&hDev, 0x8004, "*", 0, '*'), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "Invalid search mode(00008004)");
    EXPECT_EQ(hDev, -1);
}

// The same mode 4 gives another result here: without a plug-in there is no device, and the search
// ends as not found instead of reporting the mode.
TEST_F(DeviceSearch, InvalidModeByteWithoutDevicesIsNotFound)
{
    init();
    int32_t hDev = 0;
    EXPECT_EQ(DMR_GetDevice(&hDev, 4, "*", 0, '*'), DMR_DEV_NOT_FOUND);
}

TEST_F(DeviceSearch, DeviceWithoutTheSelectedPropertyIsAnInternalError)
{
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", "S0,F,P,0");
    setKnob("zvArdex", "OMIT", "Family");
    init();
    int32_t hDev = 0;
    // Even "*" fails, since there is no family value that it could be compared with.
    EXPECT_EQ(DMR_GetDevice(&hDev, 2, "*", 0, '*'), DMR_INTERNAL_ERROR);
    EXPECT_EQ(hDev, -1);
    // rfind with position 0 tests whether the text starts with this prefix.
    EXPECT_EQ(lastErrorText().rfind("Internal error: ", 0), 0u) << lastErrorText();
    EXPECT_NE(newLog().find("getDevice(656): Internal error: "), std::string::npos);
    EXPECT_EQ(DMR_GetDevice(&hDev, 1, "S0", 0, '*'), 0) << "the serial search still works";
}

// init() is left out on purpose for the last check. The calls also fix the order of the checks:
// handle pointer, then search string, then initialization.
TEST_F(DeviceSearch, NullPointersAndMissingInit)
{
    int32_t hDev = 0;
    // Both pointers are null, and the message names the first one.
    EXPECT_EQ(DMR_GetDevice(nullptr, 1, nullptr, 0, '*'), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pHDev'(NULL)");
    EXPECT_EQ(DMR_GetDevice(&hDev, 1, nullptr, 0, '*'), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pSearchString'(NULL)");
    EXPECT_EQ(DMR_GetDevice(&hDev, 1, "*", 0, '*'), DMR_NOT_INITIALIZED);
    EXPECT_EQ(hDev, -1);
}

} // namespace
} // namespace quandortest
