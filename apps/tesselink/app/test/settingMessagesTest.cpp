// The texts of the frame's setting load, save and import.
#include "settingMessages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace settingMessagesTest {
namespace {

struct ComboEntryCase
{
    const char* name;
    const char* entry;
    const char* serial;
};

class SerialFromDeviceComboEntry : public ::testing::TestWithParam<ComboEntryCase>
{
};

TEST_P(SerialFromDeviceComboEntry, IsTheTextBeforeTheFirstSeparator)
{
    EXPECT_EQ(serialFromDeviceComboEntry(GetParam().entry), GetParam().serial);
}

// The separator is " | (" as a whole: "A | B" lacks the parenthesis and stays as it is, while "A |
// (B | (C)" is cut at the first match and gives "A". The lambda turns the name field into the
// test's name, for which GoogleTest wants unique names of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialFromDeviceComboEntry,
    ::testing::Values(ComboEntryCase{"Device", "VD000001 | (VirtualDevice, Virtual camera, 0)", "VD000001"},
                      ComboEntryCase{"NoSeparator", "X", "X"}, ComboEntryCase{"TwoSeparators", "A | (B | (C)", "A"},
                      ComboEntryCase{"BarWithoutParenthesis", "A | B", "A | B"}, ComboEntryCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With the same device in both, only the access differs: in the cases below level 2 can bring up
// the access reason and level 3 does not.
const SettingAccess kSettingReadOnlyAccess{2, "ReadOnly", "VD000001", "VirtualDevice"};
const SettingAccess kSettingFullAccess{3, "Control", "VD000001", "VirtualDevice"};

const char* const kSettingAccessReason =
    "You are connected with 'ReadOnly' access to device 'VD000001(VirtualDevice)'. You cannot import/export settings "
    "within this access mode!\n";
const char* const kSettingStreamingReason = "\nSome devices e.g. those operated in interface layout 'GenICam' do no "
                                            "support import/export of settings while they stream data";
// Only the beginning of the text, which is enough for a search in the message; the full wording is
// compared in IncompatibleSettingGivesBothReasonsWhole.
const char* const kSettingDeviceReason = "\nThe selected setting is not compatible with the selected device.";
const char* const kSettingVersionReason = "\nThe selected setting is not compatible with the current driver version.";

// One error code with the access the device was opened with, and the reasons the message must then
// give. No access value stands for a device without the access property.
struct ReasonCase
{
    const char* name;
    int errorCode;
    std::optional<SettingAccess> access;
    // The reasons in order, each after "\nPossible reason <n>:" with n counting from 1.
    std::vector<const char*> reasons;
};

class SettingErrorMessage : public ::testing::TestWithParam<ReasonCase>
{
};

TEST_P(SettingErrorMessage, NumbersThePossibleReasons)
{
    const ReasonCase& c = GetParam();
    const wxString message = settingErrorMessage("Saving failed.", c.errorCode, c.access);
    ASSERT_TRUE(message.StartsWith("Saving failed.\n")) << message;
    // Each search starts where the previous reason was found, so reasons in the wrong order fail.
    size_t at = 0;
    for (size_t i = 0; i < c.reasons.size(); ++i) {
        // Comparing the pointers is enough, as the cases hold the constants themselves. The access
        // reason follows the colon on the same line after a blank, whereas the others start with a
        // line break of their own.
        const bool isAccessReason = c.reasons[i] == kSettingAccessReason;
        const wxString reason = wxString::Format("\nPossible reason %d:%s%s", static_cast<int>(i + 1),
                                                 isAccessReason ? " " : "", c.reasons[i]);
        at = message.find(reason, at);
        ASSERT_NE(at, wxString::npos) << reason << " in " << message;
    }
    // The number after the last expected one must be absent, which catches surplus reasons: with
    // two expected, "Possible reason 3" may not occur, and with none, "Possible reason 1" may not.
    EXPECT_EQ(message.find(wxString::Format("Possible reason %d", static_cast<int>(c.reasons.size() + 1))),
              wxString::npos);
    EXPECT_TRUE(message.EndsWith("\n"));
    if (c.reasons.empty()) {
        EXPECT_EQ(message, "Saving failed.\n");
    }
}

// The access reason comes first where it applies and shifts the rest: for -2034 the device reason
// is number 2 with read access and number 1 without an access value. -2006 and -2127 leave it out
// even with read access, and -2100 gives no other reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingErrorMessage,
    ::testing::Values(ReasonCase{"IncompatibleComponentsNeverBlamesTheAccess",
                                 -2006,
                                 kSettingReadOnlyAccess,
                                 {kSettingDeviceReason, kSettingVersionReason}},
                      ReasonCase{"CantSerializeWithReadAccess",
                                 -2034,
                                 kSettingReadOnlyAccess,
                                 {kSettingAccessReason, kSettingDeviceReason, kSettingVersionReason}},
                      ReasonCase{"CantSerializeWithoutAccessProperty",
                                 -2034,
                                 std::nullopt,
                                 {kSettingDeviceReason, kSettingVersionReason}},
                      ReasonCase{"ExecutionProhibited", -2128, kSettingFullAccess, {kSettingStreamingReason}},
                      ReasonCase{"ExecutionProhibitedWithReadAccess",
                                 -2128,
                                 kSettingReadOnlyAccess,
                                 {kSettingAccessReason, kSettingStreamingReason}},
                      ReasonCase{"FeatureNotAvailableNeverBlamesTheAccess", -2127, kSettingReadOnlyAccess, {}},
                      ReasonCase{"OtherCodeWithReadAccess", -2100, kSettingReadOnlyAccess, {kSettingAccessReason}},
                      ReasonCase{"OtherCodeWithFullAccess", -2100, kSettingFullAccess, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingErrorMessage, IncompatibleSettingGivesBothReasonsWhole)
{
    // A full comparison also fixes what the searches above let pass: the blank line before each
    // reason, the end of each text and the single line break that closes the message.
    EXPECT_EQ(settingErrorMessage("T", -2034, std::nullopt),
              "T\n\nPossible reason 1:\nThe selected setting is not compatible with the selected device. It might "
              "have been created using a different device family or product. For devices operated in 'GenICam' "
              "interface layout a setting must have been created with a device of the same product type while in "
              "'DeviceSpecific' interface layout also the same family would be sufficient.\n\nPossible reason "
              "2:\nThe selected setting is not compatible with the current driver version. It might have been "
              "created using a newer driver version that uses a different setting format.\n");
}

TEST(SettingImportFailureText, FillsTextCodeAndName)
{
    // The code stands in parentheses after the result text, and its name in a second pair within
    // them.
    EXPECT_EQ(settingImportFailureText("/tmp/s.xml", "file not found", -2010, "KELVANE_FILE_NOT_FOUND"),
              "Importing data from /tmp/s.xml failed.\n\nResult: file not found(-2010(KELVANE_FILE_NOT_FOUND)).");
}

TEST(SettingStorageChoices, AddTheSequencerAndUserSetBits)
{
    // The entries are read by index below, so a wrong size has to end the test here.
    ASSERT_EQ(kSettingStorageChoices.size(), 4u);
    EXPECT_EQ(kSettingStorageChoices[0].flags, 0);
    EXPECT_EQ(kSettingStorageChoices[1].flags, 0x40000);
    EXPECT_EQ(kSettingStorageChoices[2].flags, 0x80000);
    // The last choice combines the two before it: 0x40000 | 0x80000 is 0xC0000.
    EXPECT_EQ(kSettingStorageChoices[3].flags, kSettingStorageChoices[1].flags | kSettingStorageChoices[2].flags);
    EXPECT_EQ(settingStorageChoiceMessage(),
              "Please select which data shall be stored in the setting.\n\n'Device Settings Only' will be backward "
              "compatible.\nAll other options can only be loaded by Vexlor Diridor versions 2.28.0 or newer.");
}

// With the runtime's dynamic adjustment off (the device enumeration switches it on for the process), a region runs
// with the runtime's thread count.
struct DeviceTextCase
{
    const char* name;
    const char* text;
    const char* setting;
};

class SettingNameFromDeviceText : public ::testing::TestWithParam<DeviceTextCase>
{
};

// A name with a separator would be taken for a path below the working directory.
TEST_P(SettingNameFromDeviceText, HasNoPathSeparator)
{
    EXPECT_EQ(settingNameFromDeviceText(wxString::FromUTF8(GetParam().text)), wxString::FromUTF8(GetParam().setting));
}

// Each separator becomes one '#', so the length stays: "../../evil" turns into "..#..#evil". The
// dots may remain, since without a separator they are just part of a file name. ':' and '*' are
// not touched.
INSTANTIATE_TEST_SUITE_P(Cases, SettingNameFromDeviceText,
                         ::testing::Values(DeviceTextCase{"SlashAndBackslash", "X/Y\\Z", "X#Y#Z"},
                                           DeviceTextCase{"ParentFolders", "../../evil", "..#..#evil"},
                                           DeviceTextCase{"OtherCharactersStay", "a:b*c", "a:b*c"},
                                           DeviceTextCase{"Serial", "VD000001", "VD000001"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A selected text with the index it stands for, or -1 where no index may come back, and the part
// of the text that was read as the number.
struct DisplaySelectionCase
{
    const char* name;
    const char* text;
    long index;
    const char* remainder;
};

class DisplayIndexFromSelection : public ::testing::TestWithParam<DisplaySelectionCase>
{
};

TEST_P(DisplayIndexFromSelection, IsADecimalBelowTheDisplayCount)
{
    wxString remainder;
    // With three displays the valid indices are 0 to 2. The remainder is filled in for rejected
    // texts as well, so it is compared before the index.
    const std::optional<unsigned long> index = displayIndexFromSelection(GetParam().text, 3, remainder);
    EXPECT_EQ(remainder, GetParam().remainder);
    if (GetParam().index < 0) {
        EXPECT_FALSE(index);
    } else {
        // Ends the test on an empty result, which must not be dereferenced in the next line.
        ASSERT_TRUE(index);
        EXPECT_EQ(*index, static_cast<unsigned long>(GetParam().index));
    }
}

// The number is what follows the last blank, or the whole text if there is none. "Display 3"
// equals the count and is refused; "+1" and "1a" are refused for a character that is no digit, and
// "0000000001" for its length although its value would be 1. A blank at the end leaves an empty
// remainder and so no index.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayIndexFromSelection,
                         ::testing::Values(DisplaySelectionCase{"Last", "Display 2", 2, "2"},
                                           DisplaySelectionCase{"AfterTheLastBlank", "My Display 1", 1, "1"},
                                           DisplaySelectionCase{"AtTheCount", "Display 3", -1, "3"},
                                           DisplaySelectionCase{"Letters", "Display 1a", -1, "1a"},
                                           DisplaySelectionCase{"Sign", "Display +1", -1, "+1"},
                                           DisplaySelectionCase{"TooLong", "Display 0000000001", -1, "0000000001"},
                                           DisplaySelectionCase{"TrailingBlank", "Display 1 ", -1, ""},
                                           DisplaySelectionCase{"NoBlank", "2", 2, "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace settingMessagesTest
