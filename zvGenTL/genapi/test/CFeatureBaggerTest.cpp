// The bagger over a test device with two user sets: what it stores, what unbagging restores and reports.
#include <genapi/CFeatureBagger.h>
#include <genapi/CPointer.h>

#include <genapitest/CSettingsDevice.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace zv::GenApi;
using zv::GenApi::test::CSettingsDevice;

namespace {

// Writes gains, exposure and user ID into the live state.
void setLive(CSettingsDevice& device, int64_t base, const std::string& userId)
{
    // Counts base up through the three entries, so a base of 70 gives the gains 70, 71 and 72.
    // Callers keep their bases at least three apart so that no gain repeats between states.
    CEnumerationPtr selector(device.map()->GetNode("GainSelector"));
    CIntegerPtr gain(device.map()->GetNode("Gain"));
    for (const char* entry : {"All", "Red", "Blue"}) {
        selector->FromString(entry);
        gain->SetValue(base++);
    }
    selector->FromString("All");
    // By now base has grown by three, so a start of 70 makes the exposure 7300.
    CFloatPtr(device.map()->GetNode("ExposureTime"))->SetValue(static_cast<double>(base * 100));
    CStringPtr(device.map()->GetNode("DeviceUserID"))->SetValue(userId);
}

// Saves the live state into the named set. The selector has to be written first because the
// command acts on the set it names, and it stays on that set afterwards.
void saveUserSet(CSettingsDevice& device, const char* set)
{
    CEnumerationPtr(device.map()->GetNode("UserSetSelector"))->FromString(set);
    CCommandPtr(device.map()->GetNode("UserSetSave"))->Execute();
}

// Two user sets and a live state that differ in every stored value.
void setUpUserSets(CSettingsDevice& device)
{
    // Saving copies the live state, so each state has to be written before its set is saved. The
    // third state is written last and saved nowhere, which makes it the live one.
    setLive(device, 1, "first");
    saveUserSet(device, "UserSet1");
    setLive(device, 40, "second");
    saveUserSet(device, "UserSet2");
    setLive(device, 70, "live");
    // Moves the selector away from the set saved last, so the tests can tell a restored selector
    // from one left where the work ended.
    CEnumerationPtr(device.map()->GetNode("UserSetSelector"))->FromString("UserSet1");
}

// Bags the device, checks the number of bags and returns the streamed text. The count includes the
// bag for the live state: two user sets give 3, and without user sets it is 1.
std::string baggedText(CSettingsDevice& device, bool handleUserSets, size_t expectedBags)
{
    CFeatureBagger bagger;
    EXPECT_EQ(bagger.Bag(device.map(), true, handleUserSets, false), expectedBags);
    std::ostringstream out;
    out << bagger;
    return out.str();
}

TEST(CFeatureBagger, BagsEachUserSetAndLeavesTheLiveStateAlone)
{
    CSettingsDevice device;
    setUpUserSets(device);
    // Bagging a user set means loading it over the live state, so the bytes are kept here to prove
    // that they were put back.
    const std::vector<uint8_t> live = device.port.live();
    const std::string text = baggedText(device, true, 3);
    // Searching backwards from position 0 can match nowhere but at the very start, so this checks
    // the beginning of the text. The bagger's own two header lines come first, then a line naming
    // the bag, then that bag's complete text with a header of its own.
    EXPECT_EQ(text.rfind("# {4709CB3C-7322-4460-84C3-DA11DDA09939}\n"
                         "# GenApi CFeatureBagger persistence file (version 3.5.0)\n"
                         "# Bag: UserSetSelector=UserSet1\n"
                         "# {05D8C294-F295-4dfb-9D01-096BD04049F4}\n",
                         0),
              0u)
        << text;
    const size_t set2 = text.find("# Bag: UserSetSelector=UserSet2\n");
    const size_t current = text.find("# Bag: Current\n");
    ASSERT_NE(set2, std::string::npos);
    ASSERT_NE(current, std::string::npos);
    // The live state has to come last. Sets are saved from the live state, so writing the sets
    // after it would overwrite it.
    EXPECT_LT(set2, current);
    EXPECT_NE(text.find("DeviceUserID\tfirst\n"), std::string::npos);
    // Searching from the bag's name line onward keeps a match in an earlier bag from counting.
    EXPECT_NE(text.find("DeviceUserID\tsecond\n", set2), std::string::npos);
    EXPECT_NE(text.find("DeviceUserID\tlive\n", current), std::string::npos);
    // The factory's set is never stored.
    EXPECT_EQ(text.find("=Default"), std::string::npos);
    EXPECT_EQ(device.port.live(), live);
    EXPECT_EQ(CValuePtr(device.map()->GetNode("UserSetSelector"))->ToString(), "UserSet1");
}

// Covers the way out through an exception: the caller gets the device's own error, and the live
// state and the selector are still put back.
TEST(CFeatureBagger, AFailingSetLeavesTheLiveStateAsItWas)
{
    CSettingsDevice device;
    setUpUserSets(device);
    const std::vector<uint8_t> live = device.port.live();
    // Failing the second set rather than the first means that UserSet1 has already replaced the
    // live state when the error occurs, so there is something to restore.
    device.port.failUserSetLoad(2);
    CFeatureBagger bagger;
    EXPECT_THROW(bagger.Bag(device.map(), true, true, false), zv::GenICam::AccessException);
    EXPECT_EQ(device.port.live(), live);
    EXPECT_EQ(CValuePtr(device.map()->GetNode("UserSetSelector"))->ToString(), "UserSet1");
}

// The target starts with neither the sets nor the live values, so equal memory afterwards shows
// that each bag was applied and, for the sets, saved under the right name.
TEST(CFeatureBagger, RoundTripsBothUserSetsAndTheLiveState)
{
    CSettingsDevice source;
    setUpUserSets(source);
    std::istringstream in(baggedText(source, true, 3));
    CFeatureBagger bagger;
    in >> bagger;

    CSettingsDevice target;
    gcstring_vector errors;
    EXPECT_TRUE(bagger.UnBag(target.map(), false, &errors));
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(target.port.userSet(1), source.port.userSet(1));
    EXPECT_EQ(target.port.userSet(2), source.port.userSet(2));
    EXPECT_EQ(target.port.live(), source.port.live());
    // A fixed number beside the comparisons: the live state began at 70, and Blue is the third
    // entry, hence 72. It rules out two devices that agree because both are blank.
    EXPECT_EQ(target.port.gain(2), 72);
    // The selector is back where it was before unbagging.
    EXPECT_EQ(CValuePtr(target.map()->GetNode("UserSetSelector"))->ToString(), "Default");
}

// With user set handling off, the text holds one bag, and unbagging it changes the target's live
// state but none of its sets.
TEST(CFeatureBagger, WithoutUserSetsHoldsTheLiveStateOnly)
{
    CSettingsDevice source;
    setUpUserSets(source);
    const std::string text = baggedText(source, false, 1);
    EXPECT_EQ(text.find("UserSetSelector="), std::string::npos);
    CFeatureBagger bagger;
    std::istringstream(text) >> bagger;
    CSettingsDevice target;
    gcstring_vector errors;
    EXPECT_TRUE(bagger.UnBag(target.map(), false, &errors));
    EXPECT_EQ(target.port.live(), source.port.live());
    // A newly built device supplies the untouched contents of the set for comparison.
    EXPECT_EQ(target.port.userSet(1), CSettingsDevice().port.userSet(1));
}

// Fixes how a caller can accept both formats: try the bagger, and on its exception load the same
// text as a plain bag. This works because the refusal comes before the first write to the device.
TEST(CFeatureBagger, RefusesAPlainBagThatThenLoadsAsOne)
{
    CSettingsDevice source;
    setUpUserSets(source);
    CFeatureBag plain;
    plain.StoreToBag(source.map());
    std::ostringstream out;
    out << plain;

    CFeatureBagger bagger;
    std::istringstream(out.str()) >> bagger;
    CSettingsDevice target;
    gcstring_vector errors;
    // The exception is thrown although an error list is passed. A wrong first line means another
    // format, unlike a fault inside a bagger text, which goes into the list.
    EXPECT_THROW(bagger.UnBag(target.map(), false, &errors), zv::GenICam::RuntimeException);
    EXPECT_EQ(target.port.writeCount(), 0u);
    CFeatureBag fallback;
    std::istringstream(out.str()) >> fallback;
    EXPECT_TRUE(fallback.LoadFromBag(target.map(), false, &errors));
    EXPECT_EQ(target.port.live(), source.port.live());
}

// Faults inside a bagger text: each is one error entry naming its bag, and the rest is applied.
struct UnBagCase
{
    const char* name;
    // The first occurrence of this piece is replaced. It has to be present in the bagged text, or
    // the test stops.
    const char* from;
    const char* to;
    // A part of the one error entry expected. Line numbers are left out of it, so they are not
    // pinned by the table.
    const char* errorText;
    // Whether UserSet2 and the live state still arrive.
    bool isRestApplied;
};

class CFeatureBaggerUnBag : public ::testing::TestWithParam<UnBagCase>
{
};

// Spoils one place in a good text and unbags it into a fresh device. The call returns false and
// lists one error; it does not throw, since the bagger's first line is intact.
TEST_P(CFeatureBaggerUnBag, ReportsOneErrorAndAppliesTheRest)
{
    const UnBagCase& unBagCase = GetParam();
    CSettingsDevice source;
    setUpUserSets(source);
    std::string text = baggedText(source, true, 3);
    const size_t position = text.find(unBagCase.from);
    ASSERT_NE(position, std::string::npos);
    text.replace(position, std::string(unBagCase.from).size(), unBagCase.to);

    CFeatureBagger bagger;
    std::istringstream(text) >> bagger;
    CSettingsDevice target;
    gcstring_vector errors;
    EXPECT_FALSE(bagger.UnBag(target.map(), false, &errors));
    ASSERT_EQ(errors.size(), 1u) << errors.front() << (errors.size() > 1 ? "\n" + errors[1] : "");
    EXPECT_NE(errors.front().find(unBagCase.errorText), std::string::npos) << errors.front();
    // UserSet1 is not compared, because that is the bag most cases damage. When nothing may be
    // applied, the write count proves it more strictly than comparing values, since it would also
    // reveal values written and then restored.
    if (unBagCase.isRestApplied) {
        EXPECT_EQ(target.port.userSet(2), source.port.userSet(2));
        EXPECT_EQ(target.port.live(), source.port.live());
    } else {
        EXPECT_EQ(target.port.writeCount(), 0u);
    }
}

// Most cases hit the first bag, so the two behind it show that unbagging goes on. A name may fail
// in three ways: an unknown selector, an entry the device does not have, or the factory's set,
// which is known but refused. A line between the header and the first bag belongs to no bag and is
// reported as such. The broken second header line is the one case that stops everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFeatureBaggerUnBag,
    ::testing::Values(UnBagCase{"BadValueInAUserSet", "DeviceUserID\tfirst", "ExposureTime\t-5",
                                "bag 'UserSetSelector=UserSet1': line ", true},
                      UnBagCase{"UnknownBagName", "# Bag: UserSetSelector=UserSet1", "# Bag: LUTSelector=Luminance",
                                "bag 'LUTSelector=Luminance': no bag of that name is known", true},
                      UnBagCase{"UnknownUserSet", "# Bag: UserSetSelector=UserSet1", "# Bag: UserSetSelector=UserSet9",
                                "cannot save the set", true},
                      UnBagCase{"FactorySet", "# Bag: UserSetSelector=UserSet1", "# Bag: UserSetSelector=Default",
                                "is the factory's and never saved", true},
                      UnBagCase{"BrokenInnerHeader", "# Bag: UserSetSelector=UserSet1\n# {05D8",
                                "# Bag: UserSetSelector=UserSet1\n# {15D8",
                                "bag 'UserSetSelector=UserSet1': the first line is not", true},
                      UnBagCase{"LineOutsideEveryBag", "# Bag: UserSetSelector=UserSet1",
                                "Gain\t5\n# Bag: UserSetSelector=UserSet1", "outside every bag", true},
                      UnBagCase{"BrokenVersionLine", "CFeatureBagger persistence file (version 3.5.0)",
                                "CFeatureBagger file", "feature bagger: the second line is not", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Three sequencer sets that differ, saved while the configuration mode is on; the mode is off again afterwards.
void setUpSequencerSets(CSettingsDevice& device)
{
    // The mode has to be on before the first set is saved, and it is switched off at the end so
    // that the bagger meets a device that is not prepared for it.
    CEnumerationPtr mode(device.map()->GetNode("SequencerConfigurationMode"));
    mode->FromString("On");
    for (int64_t set = 0; set < 3; ++set) {
        // Bases of 10, 20 and 30 keep the sets distinct: set 1 gets the gains 20 to 22, an
        // exposure of 2300 and the user ID step1.
        setLive(device, 10 * (set + 1), "step" + std::to_string(set));
        CIntegerPtr(device.map()->GetNode("SequencerSetSelector"))->SetValue(set);
        CCommandPtr(device.map()->GetNode("SequencerSetSave"))->Execute();
    }
    setLive(device, 90, "live");
    mode->FromString("Off");
}

TEST(CFeatureBagger, RoundTripsSequencerSetsInConfigurationMode)
{
    CSettingsDevice source;
    setUpSequencerSets(source);
    CFeatureBagger bagger;
    // Three sequencer sets and the live state make 4 bags. The source is in mode Off here, so the
    // bagger has to turn the mode on for its work and off again, on storing as well as on
    // unbagging.
    EXPECT_EQ(bagger.Bag(source.map(), true, false, true), 4u);
    EXPECT_NE(bagger.text().find("# Bag: SequencerSetSelector=2\n"), std::string::npos);
    EXPECT_EQ(CValuePtr(source.map()->GetNode("SequencerConfigurationMode"))->ToString(), "Off");
    EXPECT_NE(bagger.text().find("DeviceUserID\tstep1\n"), std::string::npos);

    CSettingsDevice target;
    gcstring_vector errors;
    EXPECT_TRUE(bagger.UnBag(target.map(), false, &errors)) << errors.front();
    // The sets are compared in the port's memory, which needs neither the selector nor the
    // configuration mode.
    for (int set = 0; set < 3; ++set)
        EXPECT_EQ(target.port.sequencerSet(set), source.port.sequencerSet(set)) << set;
    EXPECT_EQ(target.port.live(), source.port.live());
    EXPECT_EQ(CValuePtr(target.map()->GetNode("SequencerConfigurationMode"))->ToString(), "Off");
}

// Too long a text is reported through the list and the return value, not by an exception, and it
// is refused as a whole. The bags at its start are complete, yet none of them is written.
TEST(CFeatureBagger, OversizedTextIsOneErrorAndNothingApplied)
{
    CSettingsDevice source;
    CFeatureBagger bagger;
    std::istringstream(baggedText(source, true, 3) + std::string(CFeatureBag::kMaxTextBytes, '#')) >> bagger;
    CSettingsDevice target;
    gcstring_vector errors;
    EXPECT_FALSE(bagger.UnBag(target.map(), false, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("nothing was loaded"), std::string::npos);
    EXPECT_EQ(target.port.writeCount(), 0u);
}

} // namespace
