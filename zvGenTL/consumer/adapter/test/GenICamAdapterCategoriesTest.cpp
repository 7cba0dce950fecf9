/*
 * Checks how the adapter turns the categories of a description into lists, in the classic layout
 * with one property per feature and in the unrolled layout with one sub-list per selector value.
 * Each test builds a small description, wraps it in a CategoryAdapter and lets the adapter fill
 * the root list. It then looks entries up by path and compares names, logged messages and the
 * selector registers in the port. The latter matter because unrolling writes to the selectors and
 * has to put their old values back. Further tests cover the limits that end very large or cyclic
 * descriptions.
 */
#include "fakeNodes.h"
#include "genICamAdapterFixture.h"

#include <fstream>
#include <iterator>

namespace zv::test {
namespace {

constexpr uint64_t kGainSelectorAddress = 0x80;
constexpr uint64_t kLineSelectorAddress = 0x88;

// Describes three selectors with overlapping targets. GainSelector governs GainRaw; LineSelector
// governs LineMode, Shared and TLParamsLocked; OtherSelector also governs Shared, which thus has
// two selectors. Gone depends on Zero, a constant 0, and is therefore never implemented, which
// leaves NothingThere without usable features. The parameter replaces the limits of GainSelector,
// so a test can give it a far larger range.
std::string selectorDescription(const std::string& gainSelectorLimits = "<Min>0</Min><Max>3</Max>")
{
    return CDescriptionBuilder()
        .intReg("GainSelectorReg", kGainSelectorAddress, 4)
        .integer("GainSelector", "GainSelectorReg", gainSelectorLimits + "<pSelected>GainRaw</pSelected>")
        .intReg("GainRaw", 0x84, 4)
        .intReg("LineSelectorReg", kLineSelectorAddress, 4)
        .add("<Enumeration Name=\"LineSelector\"><pSelected>LineMode</pSelected><pSelected>Shared</pSelected>"
             "<pSelected>TLParamsLocked</pSelected>"
             "<EnumEntry Name=\"Line0\"><Value>0</Value></EnumEntry><EnumEntry Name=\"Line1\"><Value>1</Value>"
             "</EnumEntry><EnumEntry Name=\"Line2\"><Value>2</Value></EnumEntry><pValue>LineSelectorReg</pValue>"
             "</Enumeration>")
        .intReg("LineMode", 0x8c, 4)
        .intReg("OtherSelectorReg", 0x90, 4)
        .integer("OtherSelector", "OtherSelectorReg", "<Min>0</Min><Max>1</Max><pSelected>Shared</pSelected>")
        .intReg("Shared", 0x94, 4)
        .intReg("TLParamsLocked", 0x98, 4)
        .intReg("StartReg", kStartAddress, 4)
        .add("<Command Name=\"AcquisitionStart\"><pValue>StartReg</pValue><CommandValue>1</CommandValue></Command>")
        .add("<Integer Name=\"Zero\"><Value>0</Value></Integer>")
        .add("<Integer Name=\"Gone\"><pIsImplemented>Zero</pIsImplemented><Value>1</Value></Integer>")
        .category("AnalogControl", "<pFeature>GainSelector</pFeature><pFeature>GainRaw</pFeature>"
                                   "<pFeature>LineSelector</pFeature><pFeature>LineMode</pFeature>"
                                   "<pFeature>OtherSelector</pFeature><pFeature>Shared</pFeature>"
                                   "<pFeature>TLParamsLocked</pFeature><pFeature>AcquisitionStart</pFeature>")
        .category("NothingThere", "<pFeature>Gone</pFeature>")
        .category("SelectedOnly", "<pFeature>GainRaw</pFeature>")
        .category("Root", "<pFeature>AnalogControl</pFeature><pFeature>NothingThere</pFeature>"
                          "<pFeature>SelectedOnly</pFeature>")
        .xml();
}

// An adapter of either kind over a description, with a root list to build into.
template <typename TAdapter> class CategoryAdapter
{
public:
    explicit CategoryAdapter(const std::string& description)
    {
        // Both selectors start at a value other than 0, the first value of a walk, so a test can
        // tell a restored register from one left at the start. They are set before the adapter
        // exists, so it cannot read older contents.
        m_port.poke(kGainSelectorAddress, 2, 4, false);
        m_port.poke(kLineSelectorAddress, 1, 4, false);
        // The two kinds differ in how they get their port: the remote device adapter takes it in
        // the constructor, while the transport layer adapter has to be connected afterwards.
        if constexpr (std::is_same_v<TAdapter, GenICamAdapterRemoteDevice>) {
            m_pAdapter = std::make_unique<TAdapter>(description, false, &log, &m_port, "statistics.categories.txt");
        } else {
            m_pAdapter = std::make_unique<TAdapter>(description, false, &log);
            m_pAdapter->GetNodeMap()._Connect(&m_port);
        }
        hRoot = m_tree.hFeaturesEntry;
    }

    TAdapter& adapter() { return *m_pAdapter; }
    // The entry named path ("A/B/C") below hRoot, or INVALID_ID.
    HOBJ find(const std::string& path) const
    {
        HOBJ hCurrent = hRoot;
        size_t start = 0;
        while (hCurrent != INVALID_ID && start <= path.size()) {
            // The last part has no slash, so find gives npos and the minimum is the path's length.
            // For "A/B" the parts are 0 to 1 and 2 to 3; start then becomes 4, which is past the
            // length 3, and the loop ends.
            const size_t end = std::min(path.find('/', start), path.size());
            HOBJ hFound = INVALID_ID;
            if (zvPropListFindComp(&hFound, hCurrent, path.substr(start, end - start).c_str(), 0, 0, 1) != 0)
                return INVALID_ID;
            hCurrent = hFound;
            start = end + 1;
        }
        return hCurrent;
    }
    // Names the direct children only, in list order. Sub-lists appear with their own name and are
    // not entered.
    std::vector<std::string> entryNames(HOBJ hListEntry) const
    {
        std::vector<std::string> names;
        HOBJ hEntry = queryParam(hListEntry, pidFirstChild).value.hObj;
        while (hEntry != INVALID_ID && (hEntry & 0xFFFF) != 0xFFFF && exists(hEntry)) {
            names.push_back(nameOf(hEntry));
            hEntry = queryParam(hEntry, pidNextSibling).value.hObj;
        }
        return names;
    }
    // Reads the port directly, so the result is what really stands in the register and not a value
    // cached by the node map.
    uint64_t peek(uint64_t address) const { return m_port.peek(static_cast<int64_t>(address), 4, false); }

    CCapturingLogger log;
    HOBJ hRoot = INVALID_ID;

private:
    // Members are destroyed in reverse order: first the tree, then the adapter, then the port and
    // the log. The adapter holds the addresses of these last two, so they have to be declared
    // before it.
    CMemoryPort m_port{kPortBytes};
    std::unique_ptr<TAdapter> m_pAdapter;
    AdapterTree m_tree;
};

using TLIAdapter = CategoryAdapter<GenICamAdapterTLI>;
using RemoteAdapter = CategoryAdapter<GenICamAdapterRemoteDevice>;

// A part of a message is enough, so the expected texts need not repeat what the logger puts around
// them.
bool hasMessage(const std::vector<std::string>& messages, const std::string& text)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(text) != std::string::npos; });
}

// A description that has only DeviceInformation gets a list called DeviceControl, with the
// features of the old category. This holds on both ways in: the walk over the root categories and
// the creation of a single list by its index.
TEST(GenICamAdapterCategories, LegacyDeviceInformationShowsAsDeviceControl)
{
    const std::string description = CDescriptionBuilder()
                                        .intReg("DeviceScanType", 0x10, 4)
                                        .category("DeviceInformation", "<pFeature>DeviceScanType</pFeature>")
                                        .category("Root", "<pFeature>DeviceInformation</pFeature>")
                                        .xml();
    TLIAdapter tree(description);
    tree.adapter().CreateFeatureListsFromRootCategories(tree.hRoot, INVALID_ID, false, {});
    EXPECT_EQ(tree.entryNames(tree.hRoot), std::vector<std::string>{"DeviceControl"});
    EXPECT_NE(tree.find("DeviceControl/DeviceScanType"), INVALID_ID);

    TLIAdapter other(description);
    // Index 13 asks for DeviceControl, which this description does not have, so the list has to be
    // filled from DeviceInformation.
    const HOBJ hList = other.adapter().CreateCategoryList(other.hRoot, 13, INVALID_ID, "", 0xFFFF, {});
    ASSERT_NE(hList, INVALID_ID);
    EXPECT_EQ(nameOf(hList), "DeviceControl");
    EXPECT_EQ(other.entryNames(hList), std::vector<std::string>{"DeviceScanType"});
}

// With both categories present, renaming DeviceInformation would give two lists of the same name.
// Each keeps its own, in the order in which Root names them.
TEST(GenICamAdapterCategories, LegacyAndStandardCategoriesKeepTheirNames)
{
    const std::string description = CDescriptionBuilder()
                                        .intReg("A", 0x10, 4)
                                        .intReg("B", 0x14, 4)
                                        .category("DeviceInformation", "<pFeature>A</pFeature>")
                                        .category("DeviceControl", "<pFeature>B</pFeature>")
                                        .category("Root", "<pFeature>DeviceInformation</pFeature>"
                                                          "<pFeature>DeviceControl</pFeature>")
                                        .xml();
    TLIAdapter tree(description);
    tree.adapter().CreateFeatureListsFromRootCategories(tree.hRoot, INVALID_ID, false, {});
    EXPECT_EQ(tree.entryNames(tree.hRoot), (std::vector<std::string>{"DeviceInformation", "DeviceControl"}));
}

// Indices on either side of the table give INVALID_ID. The last call, with index 4 and otherwise
// equal arguments, gets a list, so the refusals are due to the index alone.
TEST(GenICamAdapterCategories, CategoryIndexOutsideTheTableGivesNoList)
{
    TLIAdapter tree(selectorDescription());
    EXPECT_EQ(tree.adapter().CreateCategoryList(tree.hRoot, 15, INVALID_ID, "", 0xFFFF, {}), INVALID_ID);
    EXPECT_EQ(tree.adapter().CreateCategoryList(tree.hRoot, -1, INVALID_ID, "", 0xFFFF, {}), INVALID_ID);
    EXPECT_NE(tree.adapter().CreateCategoryList(tree.hRoot, 4, INVALID_ID, "", 0xFFFF, {}), INVALID_ID);
}

TEST(GenICamAdapterCategories, AllNotImplementedCategoryGivesNoListInBothLayouts)
{
    TLIAdapter tree(selectorDescription());
    EXPECT_EQ(tree.adapter().CreateListFromCategoryRecursive(tree.hRoot, "NothingThere", INVALID_ID, "", 0xFFFF, {}),
              INVALID_ID);
    EXPECT_EQ(tree.adapter().CreateListFromCategoryUnrolled(tree.hRoot, "NothingThere", "", 0xFFFF, {}), INVALID_ID);
    // Returning INVALID_ID is not enough; no empty list may stay behind below the root either.
    EXPECT_TRUE(tree.entryNames(tree.hRoot).empty());
}

// In the unrolled layout a selected feature appears only below its selector. SelectedOnly holds
// GainRaw but not GainSelector, so nothing remains to be listed, and the adapter reports this as
// an error.
TEST(GenICamAdapterCategories, SelectedOnlyCategoryGivesNoUnrolledList)
{
    TLIAdapter tree(selectorDescription());
    EXPECT_EQ(tree.adapter().CreateListFromCategoryUnrolled(tree.hRoot, "SelectedOnly", "", 0xFFFF, {}), INVALID_ID);
    EXPECT_TRUE(hasMessage(tree.log.messagesOfLevel('E'),
                           "CreateListFromCategoryUnrolled: Category 'SelectedOnly' is supported but seems to contain "
                           "selected features only."));
}

TEST(GenICamAdapterCategories, UnrolledSelectorsGetOneSubListPerValueAndReturnToTheirValue)
{
    TLIAdapter tree(selectorDescription());
    tree.adapter().CreateFeatureListsFromRootCategories(tree.hRoot, INVALID_ID, true, {});
    // The entries of an integer selector are named after its numbers, those of an enumeration
    // after its symbolic names.
    EXPECT_EQ(tree.entryNames(tree.find("AnalogControl/GainSelector")), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_NE(tree.find("AnalogControl/GainSelector/3/GainRaw"), INVALID_ID);
    EXPECT_EQ(tree.entryNames(tree.find("AnalogControl/LineSelector")),
              (std::vector<std::string>{"Line0", "Line1", "Line2"}));
    EXPECT_NE(tree.find("AnalogControl/LineSelector/Line2/LineMode"), INVALID_ID);
    // Building the sub-lists moved GainSelector through 0 to 3 and LineSelector through its three
    // lines. Both registers have to be back at their starting values, or building the tree would
    // change the device's settings.
    EXPECT_EQ(tree.peek(kGainSelectorAddress), 2u);
    EXPECT_EQ(tree.peek(kLineSelectorAddress), 1u);
    // No property for a selector, no methods, and the feature of two selectors nowhere.
    EXPECT_EQ(tree.entryNames(tree.find("AnalogControl")),
              (std::vector<std::string>{"GainSelector", "LineSelector", "OtherSelector"}));
    // OtherSelector still gets its value lists, but they are empty, because its only target is
    // Shared.
    EXPECT_EQ(tree.entryNames(tree.find("AnalogControl/OtherSelector/0")), std::vector<std::string>{});
    EXPECT_EQ(tree.entryNames(tree.find("AnalogControl/LineSelector/Line0")),
              (std::vector<std::string>{"LineMode", "TLParamsLocked"}));
}

TEST(GenICamAdapterCategories, ClassicLayoutShowsEachFeatureOnceWithMethodsAndSelectorLinks)
{
    TLIAdapter tree(selectorDescription());
    // The third argument chooses the layout: false gives the classic one, true the unrolled one.
    tree.adapter().CreateFeatureListsFromRootCategories(tree.hRoot, INVALID_ID, false, {});
    EXPECT_EQ(tree.entryNames(tree.find("AnalogControl")),
              (std::vector<std::string>{"GainSelector", "GainRaw", "LineSelector", "LineMode", "OtherSelector",
                                        "Shared", "TLParamsLocked", "AcquisitionStart@i"}));
    // The selector links are read through a fixed array. On the way in, count is the room in the
    // array, and on return the number of links, which is why it is set to 4 again before the
    // second query.
    HOBJ selected[4] = {};
    size_t count = 4;
    ASSERT_EQ(zvCompGetSelectedFeatures(tree.find("AnalogControl/GainSelector"), 0, selected, &count, 1), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(nameOf(selected[0]), "GainRaw");
    count = 4;
    ASSERT_EQ(zvCompGetSelectingFeatures(tree.find("AnalogControl/Shared"), 0, selected, &count, 1), 0);
    // Shared is linked to both LineSelector and OtherSelector, the case that the unrolled layout
    // leaves out.
    EXPECT_EQ(count, 2u);
}

// The remote device adapter creates no component for TLParamsLocked, although LineSelector selects
// it. This expected gap must not appear among the messages of level I.
TEST(GenICamAdapterCategories, SelectedTLParamsLockedWithoutComponentLogsNothing)
{
    RemoteAdapter tree(selectorDescription());
    tree.adapter().CreateFeatureListsFromRootCategories(tree.hRoot, INVALID_ID, false, {});
    EXPECT_EQ(tree.find("AnalogControl/TLParamsLocked"), INVALID_ID);
    EXPECT_FALSE(hasMessage(tree.log.messagesOfLevel('I'), "TLParamsLocked"));

    // On the transport layer the same feature is created; an excluded one is reported.
    TLIAdapter other(selectorDescription());
    // The last argument names the features to exclude. LineMode is left out here but still
    // selected by LineSelector, and that does get a message.
    other.adapter().CreateFeatureListsFromRootCategories(other.hRoot, INVALID_ID, false, {"LineMode"});
    EXPECT_TRUE(
        hasMessage(other.log.messagesOfLevel('I'),
                   "ProcessSelectorData: Feature LineMode is selected by LineSelector but has not been created"));
}

// The range of 2^31 values cannot be unrolled in full. The walk ends after kMaxSelectorValueCount
// sub-lists, 4096 as the message says, and logs an error. The list built so far is still returned,
// and the selector goes back to 2 even though the walk was cut short.
TEST(GenICamAdapterCategories, IntegerSelectorWalkEndsAfterTheValueLimit)
{
    TLIAdapter tree(selectorDescription("<Min>0</Min><Max>2147483647</Max>"));
    const HOBJ hList = tree.adapter().CreateListFromCategoryUnrolled(tree.hRoot, "AnalogControl", "", 0xFFFF, {});
    ASSERT_NE(hList, INVALID_ID);
    EXPECT_EQ(tree.entryNames(tree.find("AnalogControl/GainSelector")).size(),
              static_cast<size_t>(GenICamAdapter::kMaxSelectorValueCount));
    EXPECT_TRUE(hasMessage(tree.log.messagesOfLevel('E'), "Selector GainSelector has more than 4096 values"));
    EXPECT_EQ(tree.peek(kGainSelectorAddress), 2u);
}

// A holds B, and B holds A again, so a walk that did not notice the repetition would never end.
// Both layouts have to report it.
TEST(GenICamAdapterCategories, CategoriesThatContainEachOtherAreSkipped)
{
    const std::string description = CDescriptionBuilder()
                                        .intReg("R", 0x10, 4)
                                        .category("A", "<pFeature>B</pFeature><pFeature>R</pFeature>")
                                        .category("B", "<pFeature>A</pFeature><pFeature>R</pFeature>")
                                        .category("Root", "<pFeature>A</pFeature>")
                                        .xml();
    CDropAllLogWriter log;
    std::unique_ptr<GenICamAdapterTLI> pProbe;
    // The first adapter only tries out whether the node map accepts such a description. If it
    // throws, the adapter's own check cannot be reached and the test is skipped.
    try {
        pProbe = std::make_unique<GenICamAdapterTLI>(description, false, &log);
    } catch (const GenICam::GenericException&) {
        GTEST_SKIP() << "the node map refuses cyclic categories itself";
    }
    pProbe.reset();
    // Each layout gets a new tree and log, so a message from the first run cannot satisfy the
    // second.
    for (const bool unrolled : {false, true}) {
        TLIAdapter tree(description);
        tree.adapter().CreateFeatureListsFromRootCategories(tree.hRoot, INVALID_ID, unrolled, {});
        EXPECT_TRUE(hasMessage(tree.log.messagesOfLevel('E'), "Category A contains itself")) << unrolled;
    }
}

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

// When one selector lies below another, the numbers of their values multiply, and the limit per
// selector no longer keeps the tree small. A second limit therefore counts the lists of a whole
// category and ends the walk with an error at 8192.
TEST(GenICamAdapterCategories, NestedSelectorsEndAtTheListBudget)
{
    std::ifstream in(std::string(ZV_CATEGORY_LISTS_CORPUS_DIR) + "/nestedSelectors.xml");
    const std::string description((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TLIAdapter tree(description);
    tree.adapter().CreateFeatureListsFromRootCategories(tree.hRoot, INVALID_ID, true, {});
    EXPECT_TRUE(hasMessage(tree.log.messagesOfLevel('E'), "More than 8192 lists for one category"));
    // The first value of SelA still has its full set of SelB entries, so the budget was not used
    // up there but ended the walk later.
    EXPECT_EQ(tree.entryNames(tree.find("Nested/SelA/0/SelB")).size(),
              static_cast<size_t>(GenICamAdapter::kMaxSelectorValueCount));
}

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

// The node map refuses such increments itself; a node of another implementation may answer 0.
class CFakeIntegerSelector : public CFakeIntegerNode, public GenApi::ISelector
{
public:
    // The selected feature is kept as a plain pointer, so it has to outlive the selector.
    CFakeIntegerSelector(std::string name, GenApi::IValue* pSelected)
        : CFakeIntegerNode(std::move(name)), m_pSelected(pSelected)
    {
    }
    // Both bases ask for an access mode; this one answer, the field of the fake node, serves the
    // integer and the selector alike.
    GenApi::EAccessMode GetAccessMode() const override { return accessMode; }
    bool IsSelector() const override { return true; }
    void GetSelectedFeatures(GenApi::FeatureList_t& features) const override { features = {m_pSelected}; }
    // Nothing selects this node, which makes it a selector of the outermost level.
    void GetSelectingFeatures(GenApi::FeatureList_t& features) const override { features.clear(); }

private:
    GenApi::IValue* m_pSelected;
};

// With an increment of 0 taken literally, the walk would stay on its first value. Counted as 1, it
// visits 0, 1, 2 and 3, creates Target below each and sets the selector back to 2.
TEST(GenICamAdapterCategories, IntegerSelectorIncrementBelowOneCountsAsOne)
{
    TLIAdapter tree(selectorDescription());
    CFakeIntegerNode target("Target");
    CFakeIntegerSelector selector("Sel", &target);
    selector.maximum = 3;
    selector.increment = 0;
    selector.value = 2;
    // The fakes are no part of the description, so they are handed over directly: first the
    // features to unroll, then all features of the category, and no exclusions.
    tree.adapter().CreateFeaturesUnrolled(tree.hRoot, {&selector}, {&selector, &target}, {});
    EXPECT_EQ(tree.entryNames(tree.find("Sel")), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_NE(tree.find("Sel/3/Target"), INVALID_ID);
    EXPECT_EQ(selector.value, 2);
}

} // namespace
} // namespace zv::test
