// The driver information dialog's texts and its check box rules, as values.
#include "driverInformation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace driverInformationTest {
namespace {

// The state expected where there is nothing to check or uncheck, as for a producer without a file
// name or the unlisted interface value 7 in the ItemStates test.
constexpr int kNone = kItemStateNone;
constexpr int kMixed = kItemStateUndefined;
constexpr int kOn = kItemStateChecked;
constexpr int kOff = kItemStateUnchecked;

// One row for producerFileName. The name becomes the suffix of the test's name, so it must be
// unique among the rows and hold just letters, digits and underscores. An absent text and an empty
// one are different inputs, which is why both texts are optional.
struct ProducerFileNameCase
{
    const char* name;
    std::optional<std::string> tlFileName;
    std::optional<std::string> tlPath;
    std::string expected;
};
class ProducerFileName : public ::testing::TestWithParam<ProducerFileNameCase>
{
};
TEST_P(ProducerFileName, ComesFromFileNameOrPath)
{
    EXPECT_EQ(producerFileName(GetParam().tlFileName, GetParam().tlPath), GetParam().expected);
}
// The file name wins over the path, but an empty one counts as absent: "" with "C:\x\prod.cti"
// gives "prod.cti". Both kinds of slash separate. A path that ends in its separator has no last
// part to show and is kept whole, so "/usr/lib/" does not turn into an empty label.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProducerFileName,
    ::testing::Values(ProducerFileNameCase{"FileName", "own.cti", "/x/other.cti", "own.cti"},
                      ProducerFileNameCase{"EmptyFileNameBackslashPath", "", "C:\\x\\prod.cti", "prod.cti"},
                      ProducerFileNameCase{"SlashPath", std::nullopt, "/usr/lib/a.cti", "a.cti"},
                      ProducerFileNameCase{"PathEndingInSlash", std::nullopt, "/usr/lib/", "/usr/lib/"},
                      ProducerFileNameCase{"PathWithoutSeparator", std::nullopt, "b.cti", "b.cti"},
                      ProducerFileNameCase{"Neither", std::nullopt, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProducerLabel, PartsFollowTheFirstInParentheses)
{
    // The label grows in place, so the order of the calls is the order of the parts. An empty
    // later part still gets its parentheses, which gives "Display()".
    wxString label;
    appendLabelPart(label, "Display");
    appendLabelPart(label, "Vendor");
    appendLabelPart(label, "prod.cti");
    EXPECT_EQ(label, "Display(Vendor)(prod.cti)");
    wxString withoutFile;
    appendLabelPart(withoutFile, "Display");
    appendLabelPart(withoutFile, "");
    EXPECT_EQ(withoutFile, "Display()");
}

TEST(InterfaceLabel, TakesTheInterfaceDisplayNameBeforeTheModules)
{
    // The names are tried in order: the interface's own, then the module's. With neither, the
    // label is the bare first argument, without empty parentheses.
    EXPECT_EQ(interfaceLabel("eth1", "Port A", "System"), "eth1(Port A)");
    EXPECT_EQ(interfaceLabel("eth1", std::nullopt, "System"), "eth1(System)");
    EXPECT_EQ(interfaceLabel("eth1", std::nullopt, std::nullopt), "eth1");
}

// The minimum and newest versions go into driverVersionLine as they stand, and the text and hint
// must come out together. "None" as the newest version stands for nothing newer.
struct VersionCase
{
    const char* name;
    const char* minimum;
    const char* newest;
    const char* text;
    VersionHint hint;
};
class DriverVersion : public ::testing::TestWithParam<VersionCase>
{
};
// The driver's version is 2.10.0.55, shown cut before its last '.'.
TEST_P(DriverVersion, HintsAtRecommendedAndAvailableUpdates)
{
    const DriverVersionLine line = driverVersionLine("Version", "2.10.0.55", GetParam().minimum, GetParam().newest);
    EXPECT_EQ(line.text, GetParam().text);
    EXPECT_EQ(line.hint, GetParam().hint);
}
// Versions compare number by number, not as text: 2.9 lies below 2.10.0 although "2.9" sorts after
// "2.10.0" as text, so the last two rows get no recommendation. 2.11 lies above 2.10.0 and does
// get one. In the last row the newest version equals the shown 2.10.0, and the fourth number, 55,
// leads to no hint.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverVersion,
    ::testing::Values(VersionCase{"AtMinimumNothingNewer", "2.10.0", "None", "Version: 2.10.0", VersionHint::none},
                      VersionCase{"BelowMinimum", "2.11", "None",
                                  "Version: 2.10.0 (It is recommended to update to at least version 2.11!!!)",
                                  VersionHint::updateRecommended},
                      VersionCase{"NewerAvailable", "2.9", "2.10.1",
                                  "Version: 2.10.0 (Version 2.10.1 is now available!!!)", VersionHint::updateAvailable},
                      VersionCase{"NewestIsOurs", "2.9", "2.10.0", "Version: 2.10.0", VersionHint::none}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test may share the name with the parameterized ones, because those run under the
// prefixed suite name Cases/DriverVersion.
TEST(DriverVersion, AValueWithoutDotStaysWhole)
{
    // Cutting before the last '.' must not empty a version that has none. The empty minimum and
    // "None" add no hint to the text.
    EXPECT_EQ(driverVersionLine("Version", "3", "", "None").text, "Version: 3");
}

TEST(DeviceEntryLabel, NamesProductAndUse)
{
    EXPECT_EQ(deviceEntryLabel("VD000001", wxString("VirtualDevice"), false), "VD000001(VirtualDevice)");
    EXPECT_EQ(deviceEntryLabel("VD000001", wxString("VirtualDevice"), true), "VD000001(VirtualDevice) - IN USE!");
    // An absent product name is written out as a text of its own, so the entry keeps its shape of
    // an identifier with parentheses.
    EXPECT_EQ(deviceEntryLabel("XY1", std::nullopt, false), "XY1(UNBOUND POINTER!)");
}

TEST(DeviceInformationProgress, CountsInterfacesInSingularAndPlural)
{
    // The dots after the vendor belong to the message, not to the vendor's name "V". The count
    // selects between "interface" and "interfaces".
    EXPECT_EQ(deviceInformationProgressMessage(1, "a.cti", std::string("V")),
              "Obtaining device information from 1 interface\n\nGenTL Producer name: a.cti\nGenTL Producer vendor: "
              "V...\n\nThis dialog will disappear automatically once this operation completes!");
    // An empty producer name and an absent vendor both read "Could not be obtained". The two
    // checks look at parts of the text, since the rest is compared in full above.
    const wxString plural = deviceInformationProgressMessage(2, "", std::nullopt);
    EXPECT_TRUE(plural.StartsWith("Obtaining device information from 2 interfaces\n")) << plural;
    EXPECT_NE(plural.Find("name: Could not be obtained\nGenTL Producer vendor: Could not be obtained..."), wxNOT_FOUND)
        << plural;
}

TEST(Technologies, MapTypesAndLabels)
{
    // Two spellings of an interface type lead to one technology: "GEV" and "GigEVision" both give
    // the label "GigEVision" and the technology "GEV". The last check in the loop goes the other
    // way, from the label back to the technology, so a changed label has to change in both
    // lookups.
    for (const auto& [type, label, technology] :
         std::vector<std::tuple<std::string, wxString, std::string>>{{"GEV", "GigEVision", "GEV"},
                                                                     {"GigEVision", "GigEVision", "GEV"},
                                                                     {"U3V", "USB3Vision", "U3V"},
                                                                     {"USB3Vision", "USB3Vision", "U3V"},
                                                                     {"PCI", "PCI/PCIe", "PCI"}}) {
        const auto known = knownTechnologyOfInterfaceType(type);
        // Fatal, because the next lines dereference the result.
        ASSERT_TRUE(known) << type;
        EXPECT_EQ(known->label, label);
        EXPECT_EQ(known->technology, technology);
        EXPECT_EQ(technologyOfItemLabel(label), technology);
    }
    // An unknown type has no entry, and an unknown label gives an empty technology instead of a
    // failure.
    EXPECT_FALSE(knownTechnologyOfInterfaceType("CXP"));
    EXPECT_EQ(technologyOfItemLabel("CXP"), "");
}

TEST(ItemStates, FollowEntriesAndConfiguration)
{
    // The table stores what is ignored, the box shows what is enumerated, so the two are inverse:
    // "1" unchecks and "0" checks. An empty entry counts as not ignored.
    EXPECT_EQ(ignoreTableTechnologyState("1"), kOff);
    EXPECT_EQ(ignoreTableTechnologyState("0"), kOn);
    EXPECT_EQ(ignoreTableTechnologyState(""), kOn);
    // An interface that is not configured takes over the technology's state from the second
    // argument. A forced entry overrides it in either direction.
    EXPECT_EQ(ignoreTableInterfaceState("NotConfigured", kOff), kOff);
    EXPECT_EQ(ignoreTableInterfaceState("ForceIgnore", kOn), kOff);
    EXPECT_EQ(ignoreTableInterfaceState("ForceEnumerate", kOff), kOn);
    // Without a value of its own the interface follows the flag in the second argument. With one,
    // the flag no longer matters: 2 checks even with false, 1 unchecks even with true.
    EXPECT_EQ(configuredInterfaceState(std::nullopt, true), kOn);
    EXPECT_EQ(configuredInterfaceState(std::nullopt, false), kOff);
    EXPECT_EQ(configuredInterfaceState(2, false), kOn);
    EXPECT_EQ(configuredInterfaceState(1, true), kOff);
    EXPECT_EQ(configuredInterfaceState(0, false), kOff);
    EXPECT_EQ(configuredInterfaceState(7, true), kNone);
    // A false first argument or an empty file name leaves no state at all. After that an explicit
    // false in the third argument unchecks, whatever the last one says. Where the third is absent,
    // the last one decides between checked and no state.
    EXPECT_EQ(producerItemState(false, "a.cti", true, false), kNone);
    EXPECT_EQ(producerItemState(true, "", true, false), kNone);
    EXPECT_EQ(producerItemState(true, "a.cti", false, true), kOff);
    EXPECT_EQ(producerItemState(true, "a.cti", std::nullopt, false), kOn);
    EXPECT_EQ(producerItemState(true, "a.cti", std::nullopt, true), kNone);
    // States conflict when they differ, and mixed beside checked counts as different. A single
    // state has nothing to conflict with.
    EXPECT_TRUE(hasConflictingStates({kOn, kOff}));
    EXPECT_TRUE(hasConflictingStates({kMixed, kOn}));
    EXPECT_FALSE(hasConflictingStates({kOff, kOff}));
    EXPECT_FALSE(hasConflictingStates({kOn}));
}

// Two checked GigE Vision interfaces of an ignore-table producer.
class IgnoreTableClicks : public ::testing::Test
{
protected:
    // The entries agree with the check boxes below: "0" leaves the technology checked, and both
    // interfaces take that over as "NotConfigured". A change to one side needs the same change to
    // the other.
    EnumerationSettings m_settings{{"GEV", "0"}, {"eth1", "NotConfigured"}, {"eth10", "NotConfigured"}};
    int m_technologyState = kOn;
    // Clicks name an interface by its index here, and its label is the key of its entry in the
    // settings.
    std::vector<InterfaceItem> m_interfaces{{"eth1", kOn}, {"eth10", kOn}};
};

TEST_F(IgnoreTableClicks, UncheckingOneMakesTheTechnologyMixed)
{
    // The click turns eth1 off and stores that as "ForceIgnore". The technology's entry stays "0",
    // because eth10 has no forced entry and still depends on it.
    clickIgnoreTableInterface(m_settings, "GEV", m_technologyState, m_interfaces, 0);
    EXPECT_EQ(m_technologyState, kMixed);
    EXPECT_EQ(m_interfaces[0].state, kOff);
    EXPECT_EQ(m_settings, (EnumerationSettings{{"GEV", "0"}, {"eth1", "ForceIgnore"}, {"eth10", "NotConfigured"}}));
}

TEST_F(IgnoreTableClicks, UncheckingBothIgnoresTheTechnology)
{
    clickIgnoreTableInterface(m_settings, "GEV", m_technologyState, m_interfaces, 0);
    // After this click no interface is checked, so the technology itself is ignored and its entry
    // becomes "1". That covers eth10, whose entry stays "NotConfigured", while eth1 keeps the
    // "ForceIgnore" of the first click.
    clickIgnoreTableInterface(m_settings, "GEV", m_technologyState, m_interfaces, 1);
    EXPECT_EQ(m_technologyState, kOff);
    EXPECT_EQ(m_settings, (EnumerationSettings{{"GEV", "1"}, {"eth1", "ForceIgnore"}, {"eth10", "NotConfigured"}}));
}

TEST_F(IgnoreTableClicks, AClickOnTheMixedTechnologyChecksAllAndResetsTheirEntries)
{
    clickIgnoreTableInterface(m_settings, "GEV", m_technologyState, m_interfaces, 1);
    ASSERT_EQ(m_technologyState, kMixed);
    // A mixed technology goes to checked, not to unchecked. The "ForceIgnore" of eth10 has to go
    // back to "NotConfigured", or it would override the technology and leave the interface ignored
    // behind a checked box.
    clickIgnoreTableTechnology(m_settings, "GEV", m_technologyState, m_interfaces);
    EXPECT_EQ(m_technologyState, kOn);
    EXPECT_EQ(m_interfaces[0].state, kOn);
    EXPECT_EQ(m_interfaces[1].state, kOn);
    EXPECT_EQ(m_settings, (EnumerationSettings{{"GEV", "0"}, {"eth1", "NotConfigured"}, {"eth10", "NotConfigured"}}));
}

// "eth1" is a prefix of "eth10": a lookup by prefix would change eth1's entry for a click on eth10.
TEST_F(IgnoreTableClicks, EachClickChangesItsOwnEntryOnly)
{
    struct ClickCase
    {
        std::size_t clicked;
        const char* changed;
        const char* kept;
    };
    for (const ClickCase c : {ClickCase{1, "eth10", "eth1"}, ClickCase{0, "eth1", "eth10"}}) {
        SCOPED_TRACE(c.changed);
        // A fresh copy for each round, so that the first click's entry cannot satisfy or spoil the
        // second round's checks.
        EnumerationSettings settings = m_settings;
        // The technology is mixed already: only the clicked entry changes.
        int technologyState = kMixed;
        std::vector<InterfaceItem> interfaces{{"eth1", kOff}, {"eth10", kOn}};
        // With two interfaces, 1 - clicked is the index of the other one. The clicked one starts
        // checked, so the click unchecks it and stores "ForceIgnore".
        interfaces[1 - c.clicked].state = kMixed;
        interfaces[c.clicked].state = kOn;
        clickIgnoreTableInterface(settings, "GEV", technologyState, interfaces, c.clicked);
        EXPECT_EQ(settings[c.changed], "ForceIgnore");
        EXPECT_EQ(settings[c.kept], "NotConfigured");
    }
}

TEST_F(IgnoreTableClicks, AddsNoEntryForALabelWithoutOne)
{
    // Neither kind of click may create an entry for an interface the table does not have. The
    // checks use count, since reading by operator[] would itself add the key.
    m_settings.erase("eth10");
    clickIgnoreTableInterface(m_settings, "GEV", m_technologyState, m_interfaces, 1);
    EXPECT_EQ(m_settings.count("eth10"), 0u);
    clickIgnoreTableTechnology(m_settings, "GEV", m_technologyState, m_interfaces);
    EXPECT_EQ(m_settings.count("eth10"), 0u);
}

TEST(ConfiguredProducerClicks, UncheckingTheProducerUnchecksItsInterfaces)
{
    EnumerationSettings settings{{"eth1", "ForceIgnore"}};
    int producer = kOn;
    int first = kOn;
    int second = kMixed;
    // The interfaces are passed as pointers, so the click changes the caller's own states, the
    // mixed one included.
    std::vector<int*> interfaces{&first, &second};
    clickConfiguredProducer(settings, producer, interfaces);
    EXPECT_EQ(producer, kOff);
    EXPECT_EQ(first, kOff);
    EXPECT_EQ(second, kOff);
    // The stored settings are replaced as a whole: the old "ForceIgnore" of eth1 is gone and the
    // producer's switch remains.
    EXPECT_EQ(settings, (EnumerationSettings{{"EnumerationEnable", "0"}}));
}

TEST(ConfiguredProducerClicks, UncheckingOneInterfaceMakesTheProducerMixed)
{
    EnumerationSettings settings;
    int producer = kOn;
    int first = kOn;
    int second = kOn;
    std::vector<int*> interfaces{&first, &second};
    clickConfiguredInterface(settings, std::string("if1"), producer, interfaces, 0);
    EXPECT_EQ(producer, kMixed);
    EXPECT_EQ(settings, (EnumerationSettings{{"if1", "ForceIgnore"}}));
    // The second click on the same interface stores "ForceEnumerate" and does not remove the
    // entry, so the settings differ from the empty ones at the start although all boxes are
    // checked again.
    clickConfiguredInterface(settings, std::string("if1"), producer, interfaces, 0);
    EXPECT_EQ(producer, kOn);
    EXPECT_EQ(settings, (EnumerationSettings{{"if1", "ForceEnumerate"}}));
}

// An absent technology entry is passed on as a null pointer. An absent written value means that
// the function gives no behaviour for this entry.
struct WriteCase
{
    const char* name;
    const char* entry;
    std::optional<std::string> technologyEntry;
    std::optional<std::string> written;
};
class BehaviourToWrite : public ::testing::TestWithParam<WriteCase>
{
};
TEST_P(BehaviourToWrite, LeavesWhatTheTechnologyCoversToIt)
{
    // The pointer leads into the test's parameter, which outlives the call.
    const std::string* pTechnology = GetParam().technologyEntry ? &*GetParam().technologyEntry : nullptr;
    EXPECT_EQ(deviceUpdateListBehaviourToWrite(GetParam().entry, pTechnology), GetParam().written);
}
// A forced entry is written where it differs from what the technology does anyway: "ForceIgnore"
// under "0" and "ForceEnumerate" under "1". Where both agree it is written as "NotConfigured", and
// so is "ForceIgnore" without a technology entry. A value that is none of the three known ones
// gives no result.
INSTANTIATE_TEST_SUITE_P(
    Cases, BehaviourToWrite,
    ::testing::Values(WriteCase{"IgnoreInScannedTechnology", "ForceIgnore", "0", "ForceIgnore"},
                      WriteCase{"IgnoreInIgnoredTechnology", "ForceIgnore", "1", "NotConfigured"},
                      WriteCase{"IgnoreWithoutTechnology", "ForceIgnore", std::nullopt, "NotConfigured"},
                      WriteCase{"EnumerateInIgnoredTechnology", "ForceEnumerate", "1", "ForceEnumerate"},
                      WriteCase{"EnumerateInScannedTechnology", "ForceEnumerate", "0", "NotConfigured"},
                      WriteCase{"NotConfigured", "NotConfigured", "1", "NotConfigured"},
                      WriteCase{"OtherValue", "Whatever", "0", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace driverInformationTest
