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

constexpr int64_t kCommandAddress = 0x8100;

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

    static std::vector<std::string> names(const FeatureList_t& features)
    {
        std::vector<std::string> result;
        for (IValue* pValue : features)
            result.push_back(pValue->GetNode()->GetName());
        return result;
    }

    CFakeDevice m_fake;
    CAravisDevicePort m_port{m_fake.device()};
    ArvGc* m_pGc{nullptr};
    CNodeMapRef m_nodeMap;
};

TEST_F(SelectorsAgainstAravis, SelectedAndSelectingListsMatch)
{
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
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        FeatureList_t selecting;
        CSelectorPtr(m_nodeMap._GetNode(name))->GetSelectingFeatures(selecting);
        EXPECT_EQ(names(selecting), theirSelecting[name]);
    }
    EXPECT_EQ(theirSelecting["LineInverter"], (std::vector<std::string>{"LineSelector", "GainSelector"}));
}

TEST_F(SelectorsAgainstAravis, SelectorMovesTheSelectedRegisterInBothEngines)
{
    CEnumerationPtr(m_nodeMap._GetNode("LineSelector"))->FromString("Line1");
    CEnumerationPtr(m_nodeMap._GetNode("LineMode"))->FromString("Output");
    GError* pError = nullptr;
    EXPECT_STREQ(arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(arv_gc_get_node(m_pGc, "LineMode")), &pError),
                 "Output");
    EXPECT_EQ(pError, nullptr);
    arv_gc_enumeration_set_string_value(ARV_GC_ENUMERATION(arv_gc_get_node(m_pGc, "LineSelector")), "Line0", &pError);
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
    EXPECT_FALSE(start->IsDone());
    // The device clears the register, here through aravis's own command node's register.
    GError* pError = nullptr;
    arv_gc_integer_set_value(ARV_GC_INTEGER(arv_gc_get_node(m_pGc, "StartRegister")), 0, &pError);
    EXPECT_EQ(pError, nullptr);
    g_clear_error(&pError);
    EXPECT_TRUE(start->IsDone());
}

} // namespace
