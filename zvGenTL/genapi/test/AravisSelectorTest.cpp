// Selectors and commands of a hand-written description, against aravis's reading of it.
#include "aravisPeer.h"

#include <genapitest/CDescriptionBuilder.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace zv::GenApi;
using zv::GenApi::test::CAravisDevicePort;
using zv::GenApi::test::CDescriptionBuilder;
using zv::GenApi::test::CFakeDevice;

namespace {

// Shared by the description and the command test, which reads these four bytes directly through
// the port.
constexpr int64_t kCommandAddress = 0x8100;

// LineModeRegister moves with the selector: its address is 0x8010 plus 4 times the value in
// LineSelectorRegister, so Line0 uses 0x8010 and Line1 uses 0x8014. LineInverter is selected by
// two features, which gives one feature several selecting ones, and GainSelector is an Integer, so
// a selector that is not an enumeration is covered too.
std::string selectorDescription()
{
    return CDescriptionBuilder()
        .intReg("LineSelectorRegister", 0x8000, 4)
        .add("<Enumeration Name=\"LineSelector\"><pSelected>LineMode</pSelected><pSelected>LineInverter</pSelected>"
             "<EnumEntry Name=\"Line0\"><Value>0</Value></EnumEntry><EnumEntry Name=\"Line1\"><Value>1</Value>"
             "</EnumEntry><pValue>LineSelectorRegister</pValue></Enumeration>")
        .intReg("LineModeRegister", 0x8010, 4, "RW", false, false, "<pIndex Offset=\"4\">LineSelectorRegister</pIndex>")
        .add("<Enumeration Name=\"LineMode\"><EnumEntry Name=\"Input\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"Output\"><Value>1</Value></EnumEntry><pValue>LineModeRegister</pValue></Enumeration>")
        .intReg("LineInverterRegister", 0x8020, 4)
        .add("<Boolean Name=\"LineInverter\"><pValue>LineInverterRegister</pValue></Boolean>")
        .add("<Integer Name=\"GainSelector\"><pSelected>Gain</pSelected><pSelected>LineInverter</pSelected>"
             "<Value>0</Value></Integer>")
        .intReg("GainRegister", 0x8030, 4)
        .integer("Gain", "GainRegister")
        .intReg("StartRegister", kCommandAddress, 4)
        .add("<Command Name=\"Start\"><pValue>StartRegister</pValue><CommandValue>5</CommandValue></Command>")
        .xml();
}

// Loads one description into aravis and into the node map, both working on the memory of one fake
// device, so what one engine writes the other can read.
class SelectorsAgainstAravis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (m_fake.device() == nullptr)
            GTEST_SKIP() << "aravis cannot create its fake device";
        const std::string xml = selectorDescription();
        m_pGc = arv_gc_new(m_fake.device(), xml.data(), xml.size());
        ASSERT_NE(m_pGc, nullptr);
        m_nodeMap._LoadXMLFromString(xml);
        m_nodeMap._Connect(&m_port);
    }
    void TearDown() override
    {
        if (m_pGc != nullptr)
            g_object_unref(m_pGc);
    }

    // Keeps the order of the list, so comparisons of the result check order as well as content.
    static std::vector<std::string> names(const FeatureList_t& features)
    {
        std::vector<std::string> result;
        for (IValue* pValue : features)
            result.push_back(pValue->GetNode()->GetName());
        return result;
    }

    // Members are initialized in declaration order, so the device must come before the port built
    // from it.
    CFakeDevice m_fake;
    CAravisDevicePort m_port{m_fake.device()};
    ArvGc* m_pGc{nullptr};
    CNodeMapRef m_nodeMap;
};

TEST_F(SelectorsAgainstAravis, SelectedAndSelectingListsMatch)
{
    // The order matters: theirSelecting is filled in this order, so LineSelector has to precede
    // GainSelector to match the list expected for LineInverter.
    const std::vector<std::string> all = {"LineSelector", "LineMode", "LineInverter", "GainSelector", "Gain", "Start"};
    // aravis lists only what a node selects; what selects a node is the inverse of those lists.
    std::map<std::string, std::vector<std::string>> theirSelecting;
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        CSelectorPtr ours(m_nodeMap._GetNode(name));
        ASSERT_TRUE(ours.IsValid());
        ArvGcNode* pTheirs = arv_gc_get_node(m_pGc, name.c_str());
        ASSERT_NE(pTheirs, nullptr);
        std::vector<std::string> theirSelected;
        // A node without aravis's selector interface must not be a selector in the node map
        // either; theirSelected then stays empty and is still compared below.
        if (ARV_IS_GC_SELECTOR(pTheirs)) {
            EXPECT_EQ(ours->IsSelector(), arv_gc_selector_is_selector(ARV_GC_SELECTOR(pTheirs)) != 0);
            for (const GSList* pItem = arv_gc_selector_get_selected_features(ARV_GC_SELECTOR(pTheirs));
                 pItem != nullptr; pItem = pItem->next) {
                const std::string selected = arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(pItem->data));
                theirSelected.push_back(selected);
                theirSelecting[selected].push_back(name);
            }
        } else {
            EXPECT_FALSE(ours->IsSelector());
        }
        FeatureList_t selected;
        ours->GetSelectedFeatures(selected);
        EXPECT_EQ(names(selected), theirSelected);
    }
    // Needs a second pass, because a selecting feature can come after the one it selects:
    // GainSelector adds itself to LineInverter's list one step after LineInverter was visited.
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        FeatureList_t selecting;
        CSelectorPtr(m_nodeMap._GetNode(name))->GetSelectingFeatures(selecting);
        // For a feature that nothing selects, such as Start, operator[] creates an empty list,
        // which is the expected answer.
        EXPECT_EQ(names(selecting), theirSelecting[name]);
    }
    // Pins one result to fixed names, so the test cannot pass merely because both engines return
    // equally empty lists.
    EXPECT_EQ(theirSelecting["LineInverter"], (std::vector<std::string>{"LineSelector", "GainSelector"}));
}

TEST_F(SelectorsAgainstAravis, SelectorMovesTheSelectedRegisterInBothEngines)
{
    // Line1 puts 1 into 0x8000, so Output is written as 1 to 0x8010 + 4 * 1 = 0x8014. Aravis works
    // out that address itself and finds the value only if both agree.
    CEnumerationPtr(m_nodeMap._GetNode("LineSelector"))->FromString("Line1");
    CEnumerationPtr(m_nodeMap._GetNode("LineMode"))->FromString("Output");
    GError* pError = nullptr;
    EXPECT_STREQ(arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(arv_gc_get_node(m_pGc, "LineMode")), &pError),
                 "Output");
    EXPECT_EQ(pError, nullptr);
    arv_gc_enumeration_set_string_value(ARV_GC_ENUMERATION(arv_gc_get_node(m_pGc, "LineSelector")), "Line0", &pError);
    // Aravis changed the selector without the node map knowing, so values the node map may have
    // kept must be dropped before it reads again. LineMode then comes from 0x8010, which this test
    // never wrote and expects to hold 0, Input.
    m_nodeMap._InvalidateNodes();
    EXPECT_EQ(CEnumerationPtr(m_nodeMap._GetNode("LineMode"))->ToString(), "Input");
    g_clear_error(&pError);
}

TEST_F(SelectorsAgainstAravis, CommandIsDoneOnceTheDeviceClearsIt)
{
    CCommandPtr start(m_nodeMap._GetNode("Start"));
    start->Execute();
    uint32_t value = 0;
    m_port.Read(&value, kCommandAddress, 4);
    EXPECT_EQ(value, 5u);
    // The register still holds the command value 5, so the command counts as running.
    EXPECT_FALSE(start->IsDone());
    // The device clears the register, here through aravis's own command node's register.
    GError* pError = nullptr;
    arv_gc_integer_set_value(ARV_GC_INTEGER(arv_gc_get_node(m_pGc, "StartRegister")), 0, &pError);
    EXPECT_EQ(pError, nullptr);
    g_clear_error(&pError);
    // No nodes are invalidated in between, so IsDone has to notice the cleared register by itself.
    EXPECT_TRUE(start->IsDone());
}

} // namespace

namespace {

// An exposure per sensor region under a selector: constants for regions 0 and 1, a register for region 2, a
// default for the rest.
std::string indexedDescription()
{
    // RegionExposure takes its index from the selector's register, not from the enumeration node,
    // and mixes three sources: constants, another register and a default.
    return CDescriptionBuilder()
        .intReg("RegionSelectorRegister", 0x8000, 4)
        .add("<Enumeration Name=\"RegionSelector\"><pSelected>RegionExposure</pSelected>"
             "<EnumEntry Name=\"Region0\"><Value>0</Value></EnumEntry><EnumEntry Name=\"Region1\"><Value>1</Value>"
             "</EnumEntry><EnumEntry Name=\"Region2\"><Value>2</Value></EnumEntry><EnumEntry Name=\"Region3\">"
             "<Value>3</Value></EnumEntry><pValue>RegionSelectorRegister</pValue></Enumeration>")
        .intReg("Region2ExposureRegister", 0x8010, 4)
        .add("<Integer Name=\"RegionExposure\"><pIndex>RegionSelectorRegister</pIndex>"
             "<ValueIndexed Index=\"0\">100</ValueIndexed><ValueIndexed Index=\"1\">250</ValueIndexed>"
             "<pValueIndexed Index=\"2\">Region2ExposureRegister</pValueIndexed><ValueDefault>1000</ValueDefault>"
             "<Min>0</Min><Max>100000</Max></Integer>")
        .xml();
}

TEST(IndexedValuesAgainstAravis, SelectTheValueOfTheIndex)
{
    CFakeDevice fake;
    if (fake.device() == nullptr)
        GTEST_SKIP() << "aravis cannot create its fake device";
    CAravisDevicePort port(fake.device());
    // The bytes are the little-endian form of 0x539, or 1337, the value expected for Region2.
    const uint8_t exposure[4] = {0x39, 0x05, 0, 0};
    port.Write(exposure, 0x8010, 4);
    const std::string xml = indexedDescription();
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(xml);
    nodeMap._Connect(&port);
    ArvGc* pGc = arv_gc_new(fake.device(), xml.data(), xml.size());
    ASSERT_NE(pGc, nullptr);
    ArvGcInteger* pTheirs = ARV_GC_INTEGER(arv_gc_get_node(pGc, "RegionExposure"));
    CEnumerationPtr selector(nodeMap._GetNode("RegionSelector"));
    CIntegerPtr ours(nodeMap._GetNode("RegionExposure"));
    // Region3 is a valid entry of the selector but has no indexed value, so it falls through to
    // the default of 1000.
    const std::pair<const char*, int64_t> expected[] = {
        {"Region0", 100}, {"Region1", 250}, {"Region2", 0x539}, {"Region3", 1000}};
    GError* pError = nullptr;
    for (const auto& [region, value] : expected) {
        SCOPED_TRACE(region);
        // Only the node map moves the selector; aravis follows because it reads the index from the
        // same register at 0x8000.
        selector->FromString(region);
        EXPECT_EQ(ours->GetValue(), value);
        EXPECT_EQ(arv_gc_integer_get_value(pTheirs, &pError), value) << takeError(pError);
    }
    // A write goes to the value of the index now: the register of region 2, a constant of region 1.
    selector->FromString("Region2");
    // Aravis sees 4000 because it went to the device register at 0x8010.
    ours->SetValue(4000);
    EXPECT_EQ(arv_gc_integer_get_value(pTheirs, &pError), 4000) << takeError(pError);
    selector->FromString("Region1");
    // A constant has no register behind it, so the new value lives in the node map alone and
    // aravis is not asked. Region0 still giving 100 shows that just the selected constant changed.
    ours->SetValue(300);
    EXPECT_EQ(ours->GetValue(), 300);
    selector->FromString("Region0");
    EXPECT_EQ(ours->GetValue(), 100);
    g_object_unref(pGc);
}

// Needs no device, port or aravis, since the description holds constants only.
TEST(IndexedValues, WithoutADefaultAnUnlistedIndexIsNotAvailable)
{
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(CDescriptionBuilder()
                                   .add("<Integer Name=\"Index\"><Value>7</Value></Integer>")
                                   .add("<Float Name=\"Gain\"><pIndex>Index</pIndex><ValueIndexed Index=\"0\">1.5"
                                        "</ValueIndexed><ValueIndexed Index=\"7\">2.5</ValueIndexed></Float>")
                                   .xml());
    CFloatPtr gain(nodeMap._GetNode("Gain"));
    // Entries are matched by their Index attribute and not by position: Index is 7, so the second
    // entry, 2.5, is chosen.
    EXPECT_DOUBLE_EQ(gain->GetValue(), 2.5);
    // No entry has index 3 and there is no ValueDefault, so Gain must become unavailable as soon
    // as Index changes.
    CIntegerPtr(nodeMap._GetNode("Index"))->SetValue(3);
    EXPECT_EQ(gain->GetAccessMode(), NA);
    try {
        gain->GetValue();
        FAIL() << "no exception";
    } catch (const zv::GenICam::AccessException& exception) {
        // The message has to name the feature, so that a caller can tell which one could not be
        // read.
        EXPECT_NE(std::string(exception.GetDescription()).find("'Gain'"), std::string::npos)
            << exception.GetDescription();
    }
}

} // namespace
