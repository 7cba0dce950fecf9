// The sequencer wizard's model: reachable sets (plain and read from the scripted sequencer camera), the checks and
// their texts, the automatic next sets, the display matrix and the numbers in page and display names.
#include "WizardSequencerModel.h"

#include "ScriptedGenICamCamera.h"
#include "WizardSequencerTestDevice.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;
namespace wst = wizardsequencertest;

// The map holds each set's outgoing paths as pairs of a next set and a flag that is true when the
// path is switched off. A set absent from the map counts as having no paths.
struct ReachableSetsCase
{
    const char* name;
    long long start;
    std::map<long long, std::vector<SequencerPathLink>> paths;
    std::set<long long> expected;
};

class WizardSequencerReachableSets : public ::testing::TestWithParam<ReachableSetsCase>
{
};

TEST_P(WizardSequencerReachableSets, FollowsPathsThatAreOn)
{
    // The lambda stands in for the camera: it hands out a set's links and notes which set was
    // asked for. Its second parameter, a set of numbers, is left unused, because the scripted
    // answers depend on the set number alone.
    const ReachableSetsCase& c = GetParam();
    std::vector<long long> readOrder;
    const std::set<long long> found = reachableSequencerSets(c.start, [&](long long set, const std::set<long long>&) {
        readOrder.push_back(set);
        const auto it = c.paths.find(set);
        return it != c.paths.end() ? it->second : std::vector<SequencerPathLink>{};
    });
    // The comparison after this one turns the read order into a std::set, which drops duplicates.
    // A set read twice would leave the vector longer, so the sizes would differ.
    EXPECT_EQ(found, c.expected);
    // Each set is read once, smallest first among those waiting.
    EXPECT_EQ(std::set<long long>(readOrder.begin(), readOrder.end()).size(), readOrder.size());
}

// In OffPathAddsNothing, set 0 names set 1 over a path that is off, so set 1 is not reached and
// its link to set 2 has no effect. SecondPathBranches starts at 2, whose first path leads back to
// itself and whose second adds 3; the path from 3 to 0 is off, which leaves {2, 3}. The loops in
// the other cases also prove that the walk ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardSequencerReachableSets,
    ::testing::Values(ReachableSetsCase{"ZeroOneZero", 0, {{0, {{1, false}}}, {1, {{0, false}}}}, {0, 1}},
                      ReachableSetsCase{"OffPathAddsNothing", 0, {{0, {{1, true}}}, {1, {{2, false}}}}, {0}},
                      ReachableSetsCase{
                          "SecondPathBranches", 2, {{2, {{2, false}, {3, false}}}, {3, {{0, true}}}}, {2, 3}},
                      ReachableSetsCase{"SelfReference", 1, {{1, {{1, false}}}}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first flag is true where at least two sources other than "Off" exist, and false with one or
// none. The second is true in the case that also lacks "Off", so that no path could be switched
// off there.
TEST(WizardSequencerModel, TriggerSourceFlags)
{
    EXPECT_EQ(sequencerTriggerSourceFlags({"ExposureEnd", "Counter1End", "Off"}), std::make_pair(true, false));
    EXPECT_EQ(sequencerTriggerSourceFlags({"ExposureEnd", "Counter1End"}), std::make_pair(true, true));
    EXPECT_EQ(sequencerTriggerSourceFlags({"ExposureEnd", "Off"}), std::make_pair(false, false));
    EXPECT_EQ(sequencerTriggerSourceFlags({}), std::make_pair(false, false));
}

TEST(WizardSequencerModel, NumbersFromNames)
{
    // The function receives a length and not the prefix text, so it cannot compare the words
    // themselves. "Screen 1" gives 0 with its digit one place earlier than the one in "Display 3".
    // Since 0 is also the answer for "Display x" and for an empty text, a caller cannot tell a
    // missing number from a real 0.
    EXPECT_EQ(sequencerNumberFromText("Set 12", kSequencerSetStringPrefix.length()), 12);
    EXPECT_EQ(sequencerNumberFromText("Display 3", kSequencerDisplayStringPrefix.length()), 3);
    EXPECT_EQ(sequencerNumberFromText("Screen 1", kSequencerDisplayStringPrefix.length()), 0);
    EXPECT_EQ(sequencerNumberFromText("Display x", kSequencerDisplayStringPrefix.length()), 0);
    EXPECT_EQ(sequencerNumberFromText("", kSequencerDisplayStringPrefix.length()), 0);
}

TEST(WizardSequencerModel, DisplayMatrixGrowsWidthFirst)
{
    // The key is the number of displays and the pair is columns, then rows. A column is added
    // before a row: 2 displays give 2 x 1, 3 give 2 x 2, and 5 give 3 x 2 with one cell left over.
    // No displays still give 1 x 1, so the matrix has no zero dimension.
    const std::map<size_t, std::pair<unsigned int, unsigned int>> expected = {
        {0, {1, 1}}, {1, {1, 1}}, {2, {2, 1}}, {3, {2, 2}}, {4, {2, 2}},
        {5, {3, 2}}, {6, {3, 2}}, {7, {3, 3}}, {9, {3, 3}}, {10, {4, 3}}};
    // The count is streamed into the message because all sizes share one test, and a failure would
    // otherwise not tell which one broke.
    for (const auto& [count, matrix] : expected)
        EXPECT_EQ(sequencerDisplayMatrix(count), matrix) << count;
}

// Each change is a pair of a set and its new next set. For an insertion, pages already contains
// the new set at position. For a removal, pages is the list that is left, position is where the
// removed page was, and setNr is the set that took over that place, or the last remaining set if
// the final page went.
struct NextSetsCase
{
    const char* name;
    bool isInsert;
    std::vector<long long> pages;
    size_t position;
    long long setNr;
    std::vector<std::pair<long long, long long>> changes;
};

class WizardSequencerNextSets : public ::testing::TestWithParam<NextSetsCase>
{
};

TEST_P(WizardSequencerNextSets, ChangesFirstPaths)
{
    const NextSetsCase& c = GetParam();
    // The vectors are compared in order, and the order matters: when a set occurs twice, the later
    // pair has the last word. RemoveLastPage yields {1, 1} and then {1, 0}, so set 1 ends up
    // leading to set 0.
    EXPECT_EQ(c.isInsert ? sequencerNextSetsOnInsert(c.pages, c.position, c.setNr)
                         : sequencerNextSetsOnRemove(c.pages, c.position, c.setNr),
              c.changes);
}

// InsertBetween links the new set 2 to its follower 3 and then redirects its predecessor 1 to it.
// InsertAsLastPage wraps around: the new set 4 leads to the first page's set 0. At position 0
// there is no predecessor, so InsertAtPageZero changes one link and leaves the last page's link
// alone. An empty page list yields no change.
INSTANTIATE_TEST_SUITE_P(Cases, WizardSequencerNextSets,
                         ::testing::Values(NextSetsCase{"InsertBetween", true, {1, 2, 3}, 1, 2, {{2, 3}, {1, 2}}},
                                           NextSetsCase{"InsertAtPageZero", true, {0, 1, 2}, 0, 0, {{0, 1}}},
                                           NextSetsCase{"InsertAsLastPage", true, {0, 1, 4}, 2, 4, {{4, 0}, {1, 4}}},
                                           NextSetsCase{"RemoveMiddle", false, {0, 2}, 1, 2, {{0, 2}, {2, 0}}},
                                           NextSetsCase{"RemoveFirst", false, {1, 2}, 0, 1, {{1, 2}}},
                                           NextSetsCase{"RemoveLastPage", false, {0, 1}, 2, 1, {{1, 1}, {1, 0}}},
                                           NextSetsCase{"NoPages", false, {}, 0, 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each entry of sets lists the next set of every path, followed by the trigger sources of the same
// paths. The expected errors are in the order in which they are found, because the error line
// shows the last one.
struct ChecksCase
{
    const char* name;
    std::map<long long, SequencerSetPaths> sets;
    long long startingSet;
    std::vector<SequencerErrorInfo> errors;
    wxString errorLine;
    // Set whose page tooltip is checked, and its tooltip.
    long long tooltipSet;
    wxString tooltip;
};

class WizardSequencerChecks : public ::testing::TestWithParam<ChecksCase>
{
};

TEST_P(WizardSequencerChecks, FindsAndShowsTheLastFinding)
{
    const ChecksCase& c = GetParam();
    // The argument true says that the device has SequencerTriggerSource, so a path whose source is
    // "Off" does not count as a reference.
    const SequencerCheckResult result = checkSequencerSets(c.sets, true, c.startingSet);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(sequencerErrorLineText(result.errors), c.errorLine);
    // Using at() makes a missing entry an error, so even a set without findings needs a tooltip
    // entry, which is then empty.
    EXPECT_EQ(result.pageTooltips.at(c.tooltipSet), c.tooltip);
    // The expected flag is derived from the case itself: the starting set is missing exactly when
    // the map has no entry for it.
    EXPECT_EQ(result.isStartingSetMissing, c.sets.count(c.startingSet) == 0);
}

// The number in parentheses is the referencing set, here set 1, and the singular wording belongs
// to a single reference.
const wxString kOffByOne = "This set is set as 'NextSet' by another set(1) however all references have "
                           "'SequencerTriggerSource' set to 'Off'!\nPlease review your sequencer sets configuration!";
// References are listed per path and not per set, so set 2 appears twice when both of its paths
// lead to the checked set and both are off.
const wxString kOffByTwoTwice = "This set is set as 'NextSet' by other sets(2, 2) however all references have "
                                "'SequencerTriggerSource' set to 'Off'!\nPlease review your sequencer sets "
                                "configuration!";

// TwoSelfReferences has no finding: a set that names itself counts as referenced, even if the
// starting set cannot reach it. In NextSetBeyondTheSets, set 2 points to 3 but nothing points to
// 2, and set 1 points to 7, which does not exist. The unreferenced set is reported before the
// invalid link, so the error line speaks of set 1. Set 3 keeps an empty tooltip because set 2
// refers to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardSequencerChecks,
    ::testing::Values(
        ChecksCase{"SelfReference", {{0, {{0}, {"ExposureEnd"}}}}, 0, {}, "", 0, ""},
        ChecksCase{"TwoSelfReferences", {{0, {{0}, {"ExposureEnd"}}}, {1, {{1}, {"ExposureEnd"}}}}, 0, {}, "", 1, ""},
        ChecksCase{"ReferenceSwitchedOff",
                   {{0, {{1}, {"ExposureEnd"}}}, {1, {{0}, {"Off"}}}},
                   0,
                   {{0, seNotReferenced, -1}},
                   "Set 0: No Other Set Has Set 0 As 'Next Set'!",
                   0,
                   kOffByOne},
        ChecksCase{"TwoOffPathsOfOneSet",
                   {{0, {{1}, {"ExposureEnd"}}}, {1, {{2}, {"ExposureEnd"}}}, {2, {{0, 0}, {"Off", "Off"}}}},
                   0,
                   {{0, seNotReferenced, -1}},
                   "Set 0: No Other Set Has Set 0 As 'Next Set'!",
                   0,
                   kOffByTwoTwice},
        ChecksCase{"NobodyPointsHere",
                   {{0, {{0}, {}}}, {1, {{0}, {}}}},
                   0,
                   {{1, seNotReferenced, -1}},
                   "Set 1: No Other Set Has Set 1 As 'Next Set'!",
                   1,
                   kSequencerNotReferencedTooltip},
        ChecksCase{"NextSetBeyondTheSets",
                   {{0, {{1}, {}}}, {1, {{7}, {}}}, {2, {{3}, {}}}, {3, {{0}, {}}}},
                   0,
                   {{2, seNotReferenced, -1}, {1, seNextSetInvalid, 7}},
                   "Set 1: 'Next Set' Points To An Invalid Set (Set 7)!",
                   3,
                   ""},
        ChecksCase{"StartingSetRemoved",
                   {{0, {{1}, {}}}, {1, {{0}, {}}}},
                   5,
                   {{5, seStartingSetMissing, -1}},
                   "Set 5: Is Configured As Starting Set But It Is Missing!",
                   0,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WizardSequencerModel, InvalidNextSetsAreMarkedPerPath)
{
    // Set 0 has two paths, to 0 and to 9. The second one is marked although its source is "Off",
    // so switching a path off does not exempt its next set from the check.
    const SequencerCheckResult result =
        checkSequencerSets({{0, {{0, 9}, {"ExposureEnd", "Off"}}}, {1, {{0}, {}}}}, true, 0);
    EXPECT_EQ(result.isNextSetInvalid.at(0), (std::vector<bool>{false, true}));
    EXPECT_EQ(result.isNextSetInvalid.at(1), (std::vector<bool>{false}));
    // Without SequencerTriggerSource an "Off" text counts as a reference.
    EXPECT_EQ(checkSequencerSets({{0, {{1}, {}}}, {1, {{0}, {"Off"}}}}, false, 0).errors.size(), 0u);
}

TEST(WizardSequencerModel, AddErrorMovesAnEqualFindingToTheEnd)
{
    // Adding the first finding again takes it out of its old place and appends it, which keeps the
    // list free of duplicates and makes the repeated finding the one on the error line.
    std::vector<SequencerErrorInfo> errors;
    addSequencerError(errors, {1, seNotReferenced, -1});
    addSequencerError(errors, {2, seNextSetInvalid, 7});
    addSequencerError(errors, {1, seNotReferenced, -1});
    EXPECT_EQ(errors, (std::vector<SequencerErrorInfo>{{2, seNextSetInvalid, 7}, {1, seNotReferenced, -1}}));
    // Removal compares the whole finding: the same set and kind with next set 8 instead of 7
    // removes nothing.
    removeSequencerError(errors, {2, seNextSetInvalid, 8});
    EXPECT_EQ(errors.size(), 2u);
    removeSequencerError(errors, {2, seNextSetInvalid, 7});
    EXPECT_EQ(errors, (std::vector<SequencerErrorInfo>{{1, seNotReferenced, -1}}));
    // The kind 99 is unknown to the text function, which answers with an empty line.
    EXPECT_EQ(sequencerErrorLineText({{1, 99, -1}}), "");
}

// The reachable sets of the scripted sequencer camera.
class WizardSequencerDevice : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so VexlorTest::SetUp is not reached and the test body
        // does not run.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        VexlorTest::SetUp();
    }
    void TearDown() override
    {
        // The base class cleans up while the scripted camera still exists; the camera goes
        // afterwards. When no camera was made, reset() does nothing.
        VexlorTest::TearDown();
        m_camera.reset();
    }
    // Call this before open(), which looks for the scripted camera's serial number. A second call
    // destroys the first camera, and the returned reference is valid until then or until TearDown.
    ScriptedGenICamCamera& camera(const wst::SequencerDeviceOptions& options)
    {
        m_camera.emplace(wst::sequencerScript(options));
        return *m_camera;
    }
    va::Device& open()
    {
        va::Device* const pDev =
            manager().getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        // A fatal GoogleTest assertion needs a function returning void, and this one returns a
        // reference. The exception ends the test as a failure instead.
        if (pDev == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        // The GenICam layout is set before the device is opened, because the tests then build a
        // GenICam SequencerControl on it.
        pDev->interfaceLayout.write(va::dilGenICam);
        pDev->open();
        return *pDev;
    }
    // How often the register at address was read so far.
    size_t readsOf(uint64_t address)
    {
        // A read counts if it starts exactly at the address; one that starts lower and merely
        // covers it does not. The total includes reads made while the device was opened, so tests
        // compare a value from before with one from after.
        size_t count = 0;
        for (const auto& record : m_camera->client().accesses("GCReadPort"))
            count += record.number == address ? 1 : 0;
        return count;
    }

    // Empty until a test calls camera(), because each test chooses its own device options.
    std::optional<ScriptedGenICamCamera> m_camera;
};

// Sets not listed in paths are made to lead to themselves, so a case names just the links that
// matter to it.
struct DeviceSetsCase
{
    const char* name;
    bool hasPathSelector;
    // Per set: the next set and the trigger source of path 0 (0 "Off", 1 "ExposureEnd").
    std::map<long long, std::pair<uint32_t, uint32_t>> paths;
    uint32_t start;
    std::set<long long> expected;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base next to the one from WizardSequencerDevice.
class WizardSequencerDeviceSets : public WizardSequencerDevice, public ::testing::WithParamInterface<DeviceSetsCase>
{
};

TEST_P(WizardSequencerDeviceSets, ReachedFromTheStartingSet)
{
    const DeviceSetsCase& c = GetParam();
    wst::SequencerDeviceOptions options;
    options.maxPathNr = c.hasPathSelector ? 1 : -1;
    ScriptedGenICamCamera& scripted = camera(options);
    // Registers are written straight into the scripted camera before the device is opened.
    wst::setSequencerRegister(scripted, wst::kSetStartRegister, c.start);
    for (long long set = 0; set <= options.maxSetNr; ++set) {
        // Path 1 of every set leads back to its own set: nothing new.
        const auto it = c.paths.find(set);
        const std::pair<uint32_t, uint32_t> path0 =
            it != c.paths.end() ? it->second : std::make_pair(static_cast<uint32_t>(set), 1u);
        wst::setSequencerPath(scripted, set, 0, path0.first, path0.second);
        // Without a path selector this word is not addressed, because the register address then
        // depends on the set alone and stays at path 0.
        wst::setSequencerPath(scripted, set, 1, static_cast<uint32_t>(set), 1);
    }
    va::Device& dev = open();
    gc::SequencerControl control(&dev);
    const SequencerActiveSets result = inquireActiveSequencerSets(control);
    EXPECT_TRUE(result.hasSetSelector);
    EXPECT_EQ(result.activeSets, c.expected);
    EXPECT_EQ(result.startingSet, c.start);
    EXPECT_EQ(result.maxSetNr, 3);
    EXPECT_TRUE(result.refusedFeature.empty());
    // Walking the sets moves the selector, so this looks at the camera's own register and not at a
    // value held by the driver.
    EXPECT_EQ(wst::sequencerRegisterValue(scripted, SCRIPTED_SEQUENCER_SET_SELECTOR), c.start)
        << "the starting set is selected again";
}

// The two "Off" cases differ in the path selector. With it, the source of set 0 is checked and the
// link to 1 is ignored, giving {0}. Without it, the source does not matter: 0 leads to 1, 1 leads
// to 2, and 2 has no entry and leads to itself, giving {0, 1, 2}.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardSequencerDeviceSets,
    ::testing::Values(DeviceSetsCase{"ZeroOneZeroWithPaths", true, {{0, {1, 1}}, {1, {0, 1}}}, 0, {0, 1}},
                      DeviceSetsCase{"ZeroOneZeroWithoutPaths", false, {{0, {1, 1}}, {1, {0, 1}}}, 0, {0, 1}},
                      DeviceSetsCase{"OffPathAddsNothing", true, {{0, {1, 0}}, {1, {0, 1}}}, 0, {0}},
                      DeviceSetsCase{"OffIgnoredWithoutPaths", false, {{0, {1, 0}}, {1, {2, 0}}}, 0, {0, 1, 2}},
                      DeviceSetsCase{"StartingSetTwo", true, {{2, {3, 1}}, {3, {2, 1}}}, 2, {2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardSequencerDevice, WithoutPathSelectorTheTriggerSourceIsNotRead)
{
    wst::SequencerDeviceOptions options;
    options.maxPathNr = -1;
    ScriptedGenICamCamera& scripted = camera(options);
    // Both links have source 0, "Off". Finding both sets therefore already shows that the source
    // had no influence, and the read counts below show that it was not even fetched.
    wst::setSequencerPath(scripted, 0, 0, 1, 0);
    wst::setSequencerPath(scripted, 1, 0, 0, 0);
    va::Device& dev = open();
    gc::SequencerControl control(&dev);
    // The baseline is taken after opening the device and creating the control, so reads from those
    // steps do not count. The two addresses are path 0 of set 0 and of set 1.
    const size_t sourceReadsBefore =
        readsOf(wst::kTriggerSourceTable) + readsOf(wst::kTriggerSourceTable + wst::kSetStrideBytes);
    EXPECT_EQ(inquireActiveSequencerSets(control).activeSets, (std::set<long long>{0, 1}));
    EXPECT_EQ(readsOf(wst::kTriggerSourceTable) + readsOf(wst::kTriggerSourceTable + wst::kSetStrideBytes),
              sourceReadsBefore);
}

TEST_F(WizardSequencerDevice, NoSetSelectorGivesNoSet)
{
    wst::SequencerDeviceOptions options;
    options.hasSetSelector = false;
    camera(options);
    va::Device& dev = open();
    gc::SequencerControl control(&dev);
    const SequencerActiveSets result = inquireActiveSequencerSets(control);
    // The starting set is reported as 0 but is not listed as active, so callers have to look at
    // hasSetSelector before they use it.
    EXPECT_FALSE(result.hasSetSelector);
    EXPECT_TRUE(result.activeSets.empty());
    EXPECT_EQ(result.startingSet, 0);
}

// A device whose maxima would size hundreds of pages and spin controls is refused before any set is walked.
struct RefusedMaximumCase
{
    const char* name;
    long long maxSetNr;
    long long maxPathNr;
    const char* feature;
    long long maximum;
};

class WizardSequencerRefusedMaximum : public WizardSequencerDevice,
                                      public ::testing::WithParamInterface<RefusedMaximumCase>
{
};

TEST_P(WizardSequencerRefusedMaximum, NoSetIsWalked)
{
    const RefusedMaximumCase& c = GetParam();
    wst::SequencerDeviceOptions options;
    options.maxSetNr = c.maxSetNr;
    options.maxPathNr = c.maxPathNr;
    camera(options);
    va::Device& dev = open();
    gc::SequencerControl control(&dev);
    // The start register is 0 in a new camera, so a walk would begin with the next set of set 0,
    // the first word of this table. An unchanged count shows that it did not begin.
    const size_t nextReadsBefore = readsOf(wst::kSetNextTable);
    const SequencerActiveSets result = inquireActiveSequencerSets(control);
    EXPECT_EQ(result.refusedFeature, c.feature);
    EXPECT_EQ(result.refusedMaximum, c.maximum);
    EXPECT_TRUE(result.activeSets.empty());
    EXPECT_EQ(readsOf(wst::kSetNextTable), nextReadsBefore);
    EXPECT_TRUE(sequencerRefusedMaximumText(c.feature, c.maximum).Contains(wxString::Format("%lld", c.maximum)));
}

// Each case raises one maximum and leaves the other small, so it is clear which feature has to be
// named in the refusal.
INSTANTIATE_TEST_SUITE_P(Cases, WizardSequencerRefusedMaximum,
                         ::testing::Values(RefusedMaximumCase{"Sets", 300, 1, "SequencerSetSelector", 300},
                                           RefusedMaximumCase{"Paths", 3, 256, "SequencerPathSelector", 256}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
