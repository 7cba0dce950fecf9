// Feature bags of a test device: what is stored, and what loading applies and reports.
#include <genapi/CFeatureBag.h>
#include <genapi/CPointer.h>

#include <genapitest/CSettingsDevice.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace zv::GenApi;
using zv::GenApi::test::CSettingsDevice;
using zv::GenApi::test::CSettingsDevicePort;

namespace {

// Gives the device values that exercise the text format. The user ID holds a tab and a backslash,
// which have to be escaped because a tab separates name from value on a line, and BlackLevel gets
// 7 although it is not streamable, so that its absence from the bag can be checked.
void setUp(CSettingsDevice& device)
{
    CEnumerationPtr selector(device.map()->GetNode("GainSelector"));
    CIntegerPtr gain(device.map()->GetNode("Gain"));
    // Gain is a single node whose value depends on the selector, so the entry has to be chosen
    // before the value is written. With the two calls swapped, 20 would land under All and 30
    // under Red.
    for (const auto& [entry, value] : {std::pair{"All", 10}, {"Red", 20}, {"Blue", 30}}) {
        selector->FromString(entry);
        gain->SetValue(value);
    }
    // Red is neither the first nor the last entry, so a walk that forgets to put the selector back
    // is noticed.
    selector->FromString("Red");
    CFloatPtr(device.map()->GetNode("ExposureTime"))->SetValue(1500.25);
    CStringPtr(device.map()->GetNode("DeviceUserID"))->SetValue("cam\tone\\");
    CBooleanPtr(device.map()->GetNode("ReverseX"))->SetValue(true);
    CIntegerPtr(device.map()->GetNode("BlackLevel"))->SetValue(7);
}

// Stores into a fresh bag and returns what the stream operator writes, so the comparison with the
// expected text covers the output path as well as the walk.
std::string storedText(CSettingsDevice& device)
{
    CFeatureBag bag;
    bag.StoreToBag(device.map());
    std::ostringstream out;
    out << bag;
    return out.str();
}

// The exact text for the state that setUp leaves: two header lines, then one name, tab and value
// per line. The selector steps through its entries with the gain of each behind it, and a last
// selector line returns to Red. The load cases edit this same text, so a change here has to keep
// the pieces they search for.
const char* const kExpectedText = "# {05D8C294-F295-4dfb-9D01-096BD04049F4}\n"
                                  "# GenApi persistence file (version 3.5.0)\n"
                                  "GainSelector\tAll\n"
                                  "Gain\t10\n"
                                  "GainSelector\tRed\n"
                                  "Gain\t20\n"
                                  "GainSelector\tBlue\n"
                                  "Gain\t30\n"
                                  "GainSelector\tRed\n"
                                  "ExposureTime\t1500.25\n"
                                  "DeviceUserID\tcam\\tone\\\\\n"
                                  "ReverseX\t1\n";

TEST(CFeatureBag, StoresStreamableFeaturesWithEverySelectorValue)
{
    CSettingsDevice device;
    setUp(device);
    EXPECT_EQ(storedText(device), kExpectedText);
    // The walk leaves the selector where it was.
    EXPECT_EQ(CValuePtr(device.map()->GetNode("GainSelector"))->ToString(), "Red");
}

// Goes the whole way from one device through the text to another, so a value can only arrive on
// the target by way of the bag.
TEST(CFeatureBag, RestoresEveryValueOnAFreshDevice)
{
    CSettingsDevice source;
    setUp(source);
    std::istringstream in(storedText(source));
    CFeatureBag bag;
    in >> bag;
    // Reading runs to the end of the input, and that must not leave the stream in a failed state,
    // or callers could not tell it from a real read error.
    EXPECT_FALSE(in.fail());

    CSettingsDevice target;
    gcstring_vector errors;
    EXPECT_TRUE(bag.LoadFromBag(target.map(), true, &errors));
    EXPECT_TRUE(errors.empty());
    // The gains are read from the port by index (0 for All, 1 for Red, 2 for Blue), so the check
    // neither depends on the selector nor moves it.
    EXPECT_EQ(target.port.gain(0), 10);
    EXPECT_EQ(target.port.gain(1), 20);
    EXPECT_EQ(target.port.gain(2), 30);
    EXPECT_EQ(CValuePtr(target.map()->GetNode("GainSelector"))->ToString(), "Red");
    EXPECT_DOUBLE_EQ(CFloatPtr(target.map()->GetNode("ExposureTime"))->GetValue(), 1500.25);
    EXPECT_EQ(CStringPtr(target.map()->GetNode("DeviceUserID"))->GetValue(), "cam\tone\\");
    EXPECT_TRUE(CBooleanPtr(target.map()->GetNode("ReverseX"))->GetValue());
    // Not streamable: not carried over.
    EXPECT_EQ(CIntegerPtr(target.map()->GetNode("BlackLevel"))->GetValue(), 0);
}

TEST(CFeatureBag, LimitsAndFiltersWhatIsStored)
{
    CSettingsDevice device;
    setUp(device);
    CFeatureBag bag;
    // The second argument caps the number of features stored, and the return value is the number
    // that went in.
    EXPECT_EQ(bag.StoreToBag(device.map(), 3), 3);
    const gcstring_vector filter{"GainSelector", "DeviceUserID"};
    // With -1 there is no cap, and the listed names are left out. Without GainSelector there is no
    // walk over its entries, so Gain appears once, with the 20 of the currently selected Red. The
    // text checked below holds nothing of the three features stored before: storing replaces the
    // bag's content.
    EXPECT_EQ(bag.StoreToBag(device.map(), -1, &filter), 3);
    EXPECT_EQ(bag.text(), "# {05D8C294-F295-4dfb-9D01-096BD04049F4}\n# GenApi persistence file (version 3.5.0)\n"
                          "Gain\t20\nExposureTime\t1500.25\nReverseX\t1\n");
}

// A bag text changed in one way, and what loading it must report and apply.
struct LoadCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // Receives its own copy of the expected text and returns the text to load. It is called for
    // each case, so it may not be left empty; unchanged text goes through same().
    std::function<std::string(std::string)> edit;
    // Error entries expected, and a text the first one holds.
    size_t errorCount;
    // Ignored when no error is expected.
    const char* errorText;
    // Whether the lines the edit left alone are applied.
    bool isRestApplied;
    // The gain expected under "Blue" afterwards.
    int64_t blueGain;
};

// Replaces the first occurrence and no other. If the searched piece is absent the text comes back
// unchanged, so a case that expects no error would then pass without testing its edit.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t position = text.find(from);
    return position == std::string::npos ? text : text.replace(position, from.size(), to);
}

class CFeatureBagLoad : public ::testing::TestWithParam<LoadCase>
{
};

// Runs one edited text against a fresh device, where gains of 0 and an empty user ID mean that
// nothing was written.
TEST_P(CFeatureBagLoad, ReportsEachBadLineAndAppliesTheRest)
{
    const LoadCase& loadCase = GetParam();
    const CFeatureBag bag(loadCase.edit(kExpectedText));
    CSettingsDevice target;
    gcstring_vector errors;
    const bool isClean = CFeatureBag(bag).LoadFromBag(target.map(), true, &errors);
    // The return value and the error list have to tell the same story: true exactly when no entry
    // was added.
    EXPECT_EQ(isClean, errors.empty());
    // Stops the test on a wrong count, so that the first entry can be read below whenever one is
    // expected.
    ASSERT_EQ(errors.size(), loadCase.errorCount) << (errors.empty() ? "" : errors.front());
    if (loadCase.errorCount != 0) {
        EXPECT_NE(errors.front().find(loadCase.errorText), std::string::npos) << errors.front();
    }
    // The gain of All and the user ID stand for the lines left alone. Cases that append a faulty
    // DeviceUserID line also show here that the earlier, good value survives it.
    EXPECT_EQ(target.port.gain(0), loadCase.isRestApplied ? 10 : 0);
    EXPECT_EQ(CStringPtr(target.map()->GetNode("DeviceUserID"))->GetValue(),
              loadCase.isRestApplied ? "cam\tone\\" : "");
    EXPECT_EQ(target.port.gain(2), loadCase.blueGain);
}

std::string same(std::string text)
{
    return text;
}

// Faults in a single line cost that line and are reported once, while a broken header, an empty
// text or an oversized one keeps everything from being applied. A blueGain of 0 with the rest
// applied means the line for Blue was refused or skipped: after the unknown entry Green, the gain
// that follows is dropped without an error of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFeatureBagLoad,
    ::testing::Values(
        LoadCase{"Unchanged", same, 0, "", true, 30},
        LoadCase{"WindowsLineEnds",
                 [](std::string text) { return replaced(replaced(text, "\n", "\r\n"), "Gain\t10\n", "Gain\t10\r\n"); },
                 0, "", true, 30},
        LoadCase{"CommentsAndEmptyLines",
                 [](std::string text) { return replaced(text, "ReverseX", "# a comment\n\nReverseX"); }, 0, "", true,
                 30},
        LoadCase{"UnknownFeature", [](std::string text) { return text + "NoSuchFeature\t1\n"; }, 1,
                 "has no feature 'NoSuchFeature'", true, 30},
        LoadCase{"OutOfRangeEntry", [](std::string text) { return replaced(text, "Gain\t30", "Gain\t999"); }, 1,
                 "'Gain' cannot take '999'", true, 0},
        LoadCase{"ReadOnlyFeature", [](std::string text) { return text + "SensorWidth\t5\n"; }, 1,
                 "'SensorWidth' is not writable (access mode RO)", true, 30},
        // Setting files must not run commands on the device.
        LoadCase{"CommandInTheText", [](std::string text) { return text + "UserSetSave\t1\n"; }, 1,
                 "'UserSetSave' is no value feature a bag may set", true, 30},
        // A selector value the device lacks must not let its gain land under another entry.
        LoadCase{"UnknownSelectorEntry",
                 [](std::string text) { return replaced(text, "GainSelector\tBlue", "GainSelector\tGreen"); }, 1,
                 "'GainSelector' cannot take 'Green'", true, 0},
        LoadCase{"NoTab", [](std::string text) { return replaced(text, "ReverseX\t1", "ReverseX 1"); }, 1,
                 "no feature name and tab", true, 30},
        LoadCase{"BadEscape", [](std::string text) { return text + "DeviceUserID\tab\\q\n"; }, 1, "bad escape", true,
                 30},
        LoadCase{"OverlongLine",
                 [](std::string text) {
                     // The name and the tab add 13 bytes to a value that already fills the limit,
                     // so the line is over it.
                     return text + "DeviceUserID\t" + std::string(CFeatureBag::kMaxLineBytes, 'x') + "\n";
                 },
                 1, "longer than 1048576 bytes", true, 30},
        LoadCase{"BrokenHeader", [](std::string text) { return replaced(text, "05D8C294", "05D8C295"); }, 1,
                 "the first line is not", false, 0},
        LoadCase{"BrokenVersion", [](std::string text) { return replaced(text, "(version 3.5.0)", "(version x)"); }, 1,
                 "the second line is not", false, 0},
        LoadCase{"Empty", [](std::string) { return std::string(); }, 1, "the first line is not", false, 0},
        LoadCase{"OversizedText", [](std::string text) { return text + std::string(CFeatureBag::kMaxTextBytes, '#'); },
                 1, "exceeds 16777216 bytes; nothing was loaded", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With no list to collect errors, the fault surfaces as an exception, but what was applied is not
// rolled back: the 30 for Blue stays on the device.
TEST(CFeatureBag, WithoutAnErrorListThrowsAfterApplyingTheRest)
{
    const CFeatureBag bag(std::string(kExpectedText) + "NoSuchFeature\t1\n");
    CSettingsDevice target;
    EXPECT_THROW(CFeatureBag(bag).LoadFromBag(target.map()), zv::GenICam::RuntimeException);
    EXPECT_EQ(target.port.gain(2), 30);
}

// Descriptions come from devices: selectors that select each other must neither lose their features nor be
// walked below themselves.
TEST(CFeatureBag, SelectorsSelectingEachOtherAreWalkedOnce)
{
    const std::string streamable = "<Streamable>Yes</Streamable>";
    const std::string entries = "<EnumEntry Name=\"E0\"><Value>0</Value></EnumEntry>"
                                "<EnumEntry Name=\"E1\"><Value>1</Value></EnumEntry>";
    // A selects the value's address: the register lies at 0x10 plus 4 times A, which gives 0x10
    // for E0 and 0x14 for E1. B selects the value by declaration but does not change where it is
    // read.
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(
        zv::GenApi::test::CDescriptionBuilder()
            .intReg("RegisterA", 0x0, 4)
            .intReg("RegisterB", 0x4, 4)
            .intReg("RegisterValue", 0x10, 4, "RW", false, false, "<pIndex Offset=\"4\">RegisterA</pIndex>")
            .add("<Enumeration Name=\"A\">" + streamable + "<pSelected>B</pSelected><pSelected>Value</pSelected>" +
                 entries + "<pValue>RegisterA</pValue></Enumeration>")
            .add("<Enumeration Name=\"B\">" + streamable + "<pSelected>A</pSelected><pSelected>Value</pSelected>" +
                 entries + "<pValue>RegisterB</pValue></Enumeration>")
            .integer("Value", "RegisterValue", streamable)
            .xml());
    zv::GenApi::test::CMemoryPort port(0x100);
    // Different contents at the two addresses make the text show which entry of A was active at
    // each read.
    port.poke(0x10, 5, 4, false);
    port.poke(0x14, 6, 4, false);
    nodeMap._Connect(&port);
    CFeatureBag bag;
    bag.StoreToBag(nodeMap._GetNodeMap());
    // Below each entry of A the walk steps through B and writes the value, 5 under E0 and 6 under
    // E1. B selects A as well, but A is not entered again there. Each selector is set back to E0
    // once its own entries are done.
    EXPECT_EQ(bag.text(), "# {05D8C294-F295-4dfb-9D01-096BD04049F4}\n# GenApi persistence file (version 3.5.0)\n"
                          "A\tE0\nB\tE0\nValue\t5\nB\tE1\nValue\t5\nB\tE0\n"
                          "A\tE1\nB\tE0\nValue\t6\nB\tE1\nValue\t6\nB\tE0\nA\tE0\n");
}

// The input exceeds the cap by the length of the expected text. The bag keeps exactly the
// permitted bytes and remembers that there was more, which is what lets loading refuse the text
// later instead of applying a cut one.
TEST(CFeatureBag, StreamReadStopsAtTheCap)
{
    std::istringstream in(std::string(kExpectedText) + std::string(CFeatureBag::kMaxTextBytes, '#'));
    CFeatureBag bag;
    in >> bag;
    EXPECT_TRUE(bag.isOversized());
    EXPECT_EQ(bag.text().size(), CFeatureBag::kMaxTextBytes);
}

} // namespace
