/*
 * Loads small GenApi descriptions into real node maps and checks which of the nine chunk features
 * a ChunkFeatureSet binds, whether it reports chunk control as supported, and which selector
 * entries it collects. Descriptions start from allNine, are altered by without and replaced, and
 * are completed by chunkDescription with the registers they refer to. One test puts a fake
 * selector between the set and a real node map, to deliver entry lists the XML does not produce.
 * The last two tests check lifetimes: a node map destroyed, reloaded or outlived while a set
 * refers to it.
 */
#include "gentlconsumer/ChunkFeatureSet.h"

#include "fakeNodes.h"

#include <genapi/GenApi.h>
#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zv::test::chunkFeatures {
namespace {

using GenApi::test::CDescriptionBuilder;
using GenApi::test::CMemoryPort;

// The feature strings refer to ModeReg, EnableReg, SelectorReg and Zero by name only, so they load
// only inside a description from chunkDescription, which defines these nodes.
const char* const kChunkModeActive = "<Boolean Name=\"ChunkModeActive\"><pValue>ModeReg</pValue></Boolean>";
const char* const kChunkEnable = "<Boolean Name=\"ChunkEnable\"><pValue>EnableReg</pValue></Boolean>";
// Hidden takes its availability from Zero, a constant 0, so this entry exists in the node map but
// is at no time available.
const char* const kChunkSelector =
    "<Enumeration Name=\"ChunkSelector\"><EnumEntry Name=\"Image\"><Value>0</Value></EnumEntry>"
    "<EnumEntry Name=\"Width\"><Value>1</Value></EnumEntry><EnumEntry Name=\"Hidden\"><pIsAvailable>Zero"
    "</pIsAvailable><Value>2</Value></EnumEntry><pValue>SelectorReg</pValue></Enumeration>";

// The value is a constant in the XML with no register behind it, so reading such a feature does
// not depend on the port's memory.
std::string integerFeature(const std::string& name, int value)
{
    return "<Integer Name=\"" + name + "\"><Value>" + std::to_string(value) + "</Value></Integer>";
}

// The registers behind the chunk controls, then the given features.
std::string chunkDescription(const std::vector<std::string>& features)
{
    // Zero and the four registers are added whatever the features are, so a case that leaves out a
    // feature still gives a description without open references. The registers take 4 bytes each
    // from 0x0 to 0xF, which fits the 0x100 bytes of the tests' port.
    CDescriptionBuilder builder;
    builder.add("<Integer Name=\"Zero\"><Value>0</Value></Integer>")
        .intReg("ModeReg", 0x0, 4)
        .intReg("EnableReg", 0x4, 4)
        .intReg("SelectorReg", 0x8, 4)
        .intReg("FormatReg", 0xC, 4);
    for (const std::string& feature : features)
        builder.add(feature);
    return builder.xml();
}

// The full set that the cases start from. Its names must agree with the keys in presence, since a
// case's missing names are looked up by those keys.
std::vector<std::string> allNine()
{
    return {kChunkModeActive,
            kChunkSelector,
            kChunkEnable,
            integerFeature("ChunkWidth", 640),
            integerFeature("ChunkHeight", 480),
            integerFeature("ChunkOffsetX", 8),
            integerFeature("ChunkOffsetY", 4),
            "<Enumeration Name=\"ChunkPixelFormat\"><EnumEntry Name=\"Mono8\"><Value>17301505</Value></EnumEntry>"
            "<pValue>FormatReg</pValue></Enumeration>",
            integerFeature("ChunkVideoChannel", 1)};
}

// Which pointers a bound set holds, by feature name.
std::map<std::string, bool> presence(const ChunkFeatureSet& set)
{
    // IsValid tells whether the pointer holds an interface of its own type. A node of the right
    // name but the wrong type therefore shows as false here, just like a node that does not exist.
    return {{"ChunkModeActive", set.ChunkModeActive().IsValid()},
            {"ChunkSelector", set.ChunkSelector().IsValid()},
            {"ChunkEnable", set.ChunkEnable().IsValid()},
            {"ChunkWidth", set.ChunkWidth().IsValid()},
            {"ChunkHeight", set.ChunkHeight().IsValid()},
            {"ChunkOffsetX", set.ChunkOffsetX().IsValid()},
            {"ChunkOffsetY", set.ChunkOffsetY().IsValid()},
            {"ChunkPixelFormat", set.ChunkPixelFormat().IsValid()},
            {"ChunkVideoChannel", set.ChunkVideoChannel().IsValid()}};
}

// Gathers names and not pointers, so two entries with the same symbolic would fall together here.
// Tests that care about this also compare the number of entries or the pointers.
std::set<std::string> entryNames(const ChunkFeatureSet& set)
{
    std::set<std::string> names;
    for (GenApi::IEnumEntry* pEntry : set.GetSelectorEntries())
        names.insert(pEntry->GetSymbolic());
    return names;
}

struct BindCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::vector<std::string> features;
    bool isSupported;
    // Features whose pointer must be invalid after Bind, whether left out of the description or
    // given with another interface type. All others of the nine must be valid.
    std::set<std::string> missing;
    // Expected selector entries. They are empty wherever isSupported is false, even in
    // NoChunkEnable, where the selector itself is bound.
    std::set<std::string> entries;
};

class ChunkFeatureSetBind : public ::testing::TestWithParam<BindCase>
{
};

// Loads and connects the case's description, binds a fresh set to it and compares support,
// pointers and entries with the case.
TEST_P(ChunkFeatureSetBind, BindsTheFeaturesOfTheirInterface)
{
    GenApi::CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(chunkDescription(GetParam().features));
    CMemoryPort port(0x100);
    nodeMap._Connect(&port);

    // Declared after the node map, so it is destroyed first and ends its binding while the nodes
    // still exist.
    ChunkFeatureSet set;
    set.Bind(nodeMap);
    EXPECT_EQ(set.IsChunkControlSupported(), GetParam().isSupported);
    // Checks both directions: a feature named in missing must have no pointer, and one not named
    // there must have one. The feature name is streamed out because the loop alone would not show
    // which one failed.
    for (const auto& [feature, isPresent] : presence(set))
        EXPECT_EQ(isPresent, GetParam().missing.count(feature) == 0) << feature;
    EXPECT_EQ(entryNames(set), GetParam().entries);
    // The name set above would hide a second entry with an equal name; the plain count does not.
    EXPECT_EQ(set.GetSelectorEntries().size(), GetParam().entries.size());
}

// Works on its own copy and drops each feature whose text contains the name in quotes. The quotes
// stop a name from matching a longer one, but the whole text is searched: "Width" would remove
// ChunkSelector, because that has an entry of this name, while "ChunkWidth" removes just the
// integer.
std::vector<std::string> without(std::vector<std::string> features, const std::string& name)
{
    std::erase_if(features, [&name](const std::string& f) { return f.find("\"" + name + "\"") != std::string::npos; });
    return features;
}

// The replacement goes to the end and not to the old place. If nothing matches the name, it is
// simply added, and its own name is not compared with the one removed.
std::vector<std::string> replaced(std::vector<std::string> features, const std::string& name, const std::string& by)
{
    features = without(std::move(features), name);
    features.push_back(by);
    return features;
}

// ChunkModeActive, ChunkSelector and ChunkEnable decide support: with one of them absent or of the
// wrong type, support is false and no entries are kept. A ChunkWidth of the wrong type costs only
// its own pointer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkFeatureSetBind,
    ::testing::Values(
        // The unavailable entry counts: the entries are taken whatever their availability.
        BindCase{"AllNinePresent", allNine(), true, {}, {"Image", "Width", "Hidden"}},
        BindCase{"NoSelector", without(allNine(), "ChunkSelector"), false, {"ChunkSelector"}, {}},
        BindCase{"NoChunkEnable", without(allNine(), "ChunkEnable"), false, {"ChunkEnable"}, {}},
        BindCase{"WidthAsEnumeration",
                 replaced(allNine(), "ChunkWidth",
                          "<Enumeration Name=\"ChunkWidth\"><EnumEntry Name=\"W640\"><Value>640</Value></EnumEntry>"
                          "<pValue>FormatReg</pValue></Enumeration>"),
                 true,
                 {"ChunkWidth"},
                 {"Image", "Width", "Hidden"}},
        BindCase{"ModeActiveAsInteger",
                 replaced(allNine(), "ChunkModeActive", integerFeature("ChunkModeActive", 1)),
                 false,
                 {"ChunkModeActive"},
                 {}},
        BindCase{"NoChunkFeatures",
                 {},
                 false,
                 {"ChunkModeActive", "ChunkSelector", "ChunkEnable", "ChunkWidth", "ChunkHeight", "ChunkOffsetX",
                  "ChunkOffsetY", "ChunkPixelFormat", "ChunkVideoChannel"},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A selector whose entry list holds what a node map of another make may hand out: null, a node that is no entry,
// and an entry twice. Only its entry list is used.
class CFakeSelector : public CFakeNodeBase, public GenApi::IEnumeration
{
public:
    // Keeps a list of node pointers without owning the nodes; they belong to the node map they
    // came from, which must outlive this selector.
    explicit CFakeSelector(GenApi::NodeList_t entries) : CFakeNodeBase("ChunkSelector"), m_entries(std::move(entries))
    {
    }
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    GenApi::EInterfaceType GetPrincipalInterfaceType() const override { return GenApi::intfIEnumeration; }
    GenApi::INode* GetNode() override { return this; }
    GenApi::gcstring ToString(bool, bool) override { return {}; }
    void FromString(const GenApi::gcstring&, bool) override {}
    bool IsValueCacheValid() const override { return true; }
    void GetSymbolics(GenApi::gcstring_vector& symbolics) override { symbolics.clear(); }
    // Hands the list on exactly as given, null and duplicates included, so the filtering under
    // test is left to the set.
    void GetEntries(GenApi::NodeList_t& entries) override { entries = m_entries; }
    void SetIntValue(int64_t, bool) override {}
    int64_t GetIntValue(bool, bool) override { return 0; }
    GenApi::IEnumEntry* GetEntryByName(const GenApi::gcstring&) override { return nullptr; }
    GenApi::IEnumEntry* GetEntry(int64_t) override { return nullptr; }
    GenApi::IEnumEntry* GetCurrentEntry(bool, bool) override { return nullptr; }

private:
    GenApi::NodeList_t m_entries;
};

// Answers "ChunkSelector" with a stand-in and every other name from a real node map.
class CSubstitutingNodeMap : public GenApi::INodeMap
{
public:
    // Owns neither the real node map nor the selector, so both must outlive this object.
    CSubstitutingNodeMap(GenApi::INodeMap& real, GenApi::INode* pSelector) : m_real(real), m_pSelector(pSelector) {}
    void GetNodes(GenApi::NodeList_t& nodes) const override { m_real.GetNodes(nodes); }
    GenApi::INode* GetNode(const GenApi::gcstring& name) const override
    {
        // The selector goes out as a plain INode. The set can still reach its IEnumeration
        // interface, because CFakeSelector derives from both and GenApi pointers convert by
        // dynamic cast.
        return name == "ChunkSelector" ? m_pSelector : m_real.GetNode(name);
    }
    void InvalidateNodes() const override { m_real.InvalidateNodes(); }
    bool Connect(GenApi::IPort* pPort, const GenApi::gcstring& portName) const override
    {
        return m_real.Connect(pPort, portName);
    }
    bool Connect(GenApi::IPort* pPort) const override { return m_real.Connect(pPort); }
    GenApi::gcstring GetDeviceName() override { return m_real.GetDeviceName(); }
    void Poll(int64_t elapsedTime) override { m_real.Poll(elapsedTime); }
    uint64_t GetNumNodes() const override { return m_real.GetNumNodes(); }

private:
    GenApi::INodeMap& m_real;
    GenApi::INode* m_pSelector;
};

TEST(ChunkFeatureSet, TakesEachEnumerationEntryOnceAndSkipsOtherNodes)
{
    GenApi::CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(chunkDescription(allNine()));
    CMemoryPort port(0x100);
    nodeMap._Connect(&port);
    // GenApi names the node of an enumeration entry EnumEntry_, the enumeration, an underscore and
    // the entry.
    GenApi::INode* const pImage = nodeMap._GetNode("EnumEntry_ChunkSelector_Image");
    GenApi::INode* const pWidth = nodeMap._GetNode("EnumEntry_ChunkSelector_Width");
    // With a null here the expected set further down would hold a null pointer and the list would
    // lack a real entry, so the test stops at once.
    ASSERT_NE(pImage, nullptr);
    ASSERT_NE(pWidth, nullptr);
    // Of these five items two must remain: null is no node, ModeReg is a real node but no entry,
    // and the second pImage repeats the first.
    CFakeSelector selector({pImage, nullptr, nodeMap._GetNode("ModeReg"), pWidth, pImage});
    CSubstitutingNodeMap substituting(*nodeMap._GetNodeMap(), &selector);

    ChunkFeatureSet set;
    set.Bind(&substituting);
    // Without support the entry list is empty, as the cases above show, so a failure here would
    // make the comparison below meaningless. ChunkModeActive and ChunkEnable come from the real
    // node map.
    ASSERT_TRUE(set.IsChunkControlSupported());
    // Compares addresses and not names. CEnumEntryPtr turns each INode into its IEnumEntry
    // interface, which is the pointer type the set holds.
    EXPECT_EQ(set.GetSelectorEntries(),
              (std::set<GenApi::IEnumEntry*>{GenApi::CEnumEntryPtr(pImage), GenApi::CEnumEntryPtr(pWidth)}));
}

// The set is bound to a node map that its owner then replaces: the old pointers are never handed out again (the
// sanitizer build sees any use of the destroyed nodes), and binding again takes the new node map's nodes.
TEST(ChunkFeatureSet, ReplacedNodeMapDropsTheOldPointersUntilBoundAgain)
{
    // Declared before the node map, so the port is still there when the node map is destroyed,
    // both in the middle of the test and at its end.
    CMemoryPort port(0x100);
    GenApi::CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(chunkDescription(allNine()));
    nodeMap._Connect(&port);
    ChunkFeatureSet set;
    set.Bind(nodeMap);
    ASSERT_TRUE(set.IsBound());
    EXPECT_EQ(set.ChunkWidth()->GetValue(), 640);

    // Nothing is called on the set here: it has to notice the end of the node map by itself, and
    // each getter below must then answer as for an unbound set.
    nodeMap._Destroy();
    EXPECT_FALSE(set.IsBound());
    EXPECT_FALSE(set.IsChunkControlSupported());
    EXPECT_TRUE(set.GetSelectorEntries().empty());
    for (const auto& [feature, isPresent] : presence(set))
        EXPECT_FALSE(isPresent) << feature;

    // The new node map may reuse the old addresses: the set still waits for Bind.
    nodeMap._LoadXMLFromString(chunkDescription(replaced(allNine(), "ChunkWidth", integerFeature("ChunkWidth", 1280))));
    nodeMap._Connect(&port);
    EXPECT_FALSE(set.ChunkWidth().IsValid());
    set.Bind(nodeMap);
    ASSERT_TRUE(set.IsBound());
    // 1280 and not 640 shows that the pointer leads to a node of the new description.
    EXPECT_EQ(set.ChunkWidth()->GetValue(), 1280);
    EXPECT_EQ(entryNames(set), (std::set<std::string>{"Image", "Width", "Hidden"}));

    // Bound again to the same node map, then cleared: the node map's callbacks keep working without the set's.
    set.Bind(nodeMap);
    // The set has been bound twice to this node map by now, so Clear has to undo both bindings and
    // not just the latest.
    set.Clear();
    EXPECT_FALSE(set.ChunkModeActive().IsValid());
    // Fetched from the node map, since the set no longer holds it. Writing the value goes through
    // ModeReg to the port and fires the node's callbacks, so a callback left behind by the set
    // would run here.
    GenApi::CBooleanPtr(nodeMap._GetNode("ChunkModeActive"))->SetValue(true);
    EXPECT_TRUE(GenApi::CBooleanPtr(nodeMap._GetNode("ChunkModeActive"))->GetValue());
}

TEST(ChunkFeatureSet, OutlivesOrPrecedesItsNodeMap)
{
    CMemoryPort port(0x100);
    auto pNodeMap = std::make_unique<GenApi::CNodeMapRef>();
    pNodeMap->_LoadXMLFromString(chunkDescription(allNine()));
    pNodeMap->_Connect(&port);
    {
        // Destroyed at the end of this block while the node map lives on. When the node map is
        // destroyed later, nothing in it may still refer to this set.
        ChunkFeatureSet first;
        first.Bind(*pNodeMap);
    }
    auto pSecond = std::make_unique<ChunkFeatureSet>();
    pSecond->Bind(*pNodeMap);
    // The opposite order: the node map goes first, and the set must be unbound before its own
    // destructor runs.
    pNodeMap.reset();
    EXPECT_FALSE(pSecond->IsBound());
    pSecond.reset();

    ChunkFeatureSet unbound;
    // A reference that has loaded no description. Bind has to accept it and leave the set unbound.
    unbound.Bind(GenApi::CNodeMapRef());
    EXPECT_FALSE(unbound.IsBound());
    EXPECT_FALSE(unbound.ChunkSelector().IsValid());
}

} // namespace
} // namespace zv::test::chunkFeatures
