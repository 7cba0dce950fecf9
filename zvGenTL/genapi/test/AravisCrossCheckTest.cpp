// The node map against aravis's on the same description and the same device memory.
#include "aravisComparison.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zv::GenApi;
using namespace zv::GenApi::test;

namespace {

// Puts two engines over one fake device: aravis's node map and ours, built from the same XML. Ours
// reaches the device memory through m_port, so what one engine writes can be read back through the
// other.
class AravisFakeCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests need not check the
        // device again.
        if (m_fake.device() == nullptr)
            GTEST_SKIP() << "aravis cannot create its fake device";
        m_pGc = arv_device_get_genicam(m_fake.device());
        ASSERT_NE(m_pGc, nullptr);
        // With its register cache disabled, aravis reads the device anew and sees what our engine
        // has written without its knowledge.
        arv_gc_set_register_cache_policy(m_pGc, ARV_REGISTER_CACHE_POLICY_DISABLE);
        m_nodeMap._LoadXMLFromString(m_fake.xml());
        ASSERT_TRUE(m_nodeMap._Connect(&m_port));
    }

    // Gives nullptr both for an unknown name and for a node that is not a feature, so one check in
    // the test covers both.
    ArvGcFeatureNode* aravisNode(const std::string& name)
    {
        ArvGcNode* pNode = arv_gc_get_node(m_pGc, name.c_str());
        return pNode != nullptr && ARV_IS_GC_FEATURE_NODE(pNode) ? ARV_GC_FEATURE_NODE(pNode) : nullptr;
    }

    // m_port is initialised from m_fake, which must therefore be declared first. Destruction runs
    // the other way: the node map goes before the port it is connected to, and the port before the
    // device.
    CFakeDevice m_fake;
    ArvGc* m_pGc{nullptr};
    CAravisDevicePort m_port{m_fake.device()};
    CNodeMapRef m_nodeMap;
};

TEST_F(AravisFakeCamera, EveryFeatureBelowRootMatches)
{
    const std::vector<std::string> names = ourFeatures(m_nodeMap, "Root");
    // Comparing the vectors checks the order of the features as well as their names.
    ASSERT_EQ(names, aravisFeatures(m_pGc, "Root"));
    // Two empty lists would be equal too, and the loop below would then check nothing.
    ASSERT_GT(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        INode* pOurs = m_nodeMap._GetNode(name);
        ArvGcFeatureNode* pTheirs = aravisNode(name);
        ASSERT_NE(pOurs, nullptr);
        ASSERT_NE(pTheirs, nullptr);
        expectSameFeature(pOurs, pTheirs);
    }
}

enum class Writer
{
    Ours,
    Aravis
};

// One write of a feature by one of the engines. The value is the text handed to the writer and
// also the result expected from both engines afterwards.
struct WriteCase
{
    const char* name;
    const char* feature;
    Writer writer;
    const char* value;
};

class AravisWriteBack : public AravisFakeCamera, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(AravisWriteBack, ReadsBackThroughTheOtherEngine)
{
    const WriteCase& write = GetParam();
    CValuePtr ours(m_nodeMap._GetNode(write.feature));
    ArvGcFeatureNode* pTheirs = aravisNode(write.feature);
    ASSERT_TRUE(ours.IsValid());
    ASSERT_NE(pTheirs, nullptr);
    GError* pError = nullptr;
    if (write.writer == Writer::Ours) {
        ours->FromString(write.value);
    } else {
        arv_gc_feature_node_set_value_from_string(pTheirs, write.value, &pError);
        ASSERT_EQ(pError, nullptr) << takeError(pError);
        // aravis has changed the device without our node map noticing, so values cached there must
        // be dropped. The other branch needs no such step, as aravis does not cache registers
        // here.
        m_nodeMap._InvalidateNodes();
    }
    const std::string theirs = arv_gc_feature_node_get_value_as_string(pTheirs, &pError);
    ASSERT_EQ(pError, nullptr) << takeError(pError);
    // Floats are compared as numbers, since the engines may write the same value as different
    // text, such as 2500 and 2500.0. Other features must match to the letter.
    if (CFloatPtr oursFloat = ours.get(); oursFloat.IsValid()) {
        EXPECT_DOUBLE_EQ(oursFloat->GetValue(), std::stod(write.value));
        EXPECT_DOUBLE_EQ(std::stod(theirs), std::stod(write.value));
    } else {
        EXPECT_EQ(ours->ToString(), write.value);
        EXPECT_EQ(theirs, write.value);
    }
    // The payload size follows the geometry and pixel format in both engines.
    CIntegerPtr payloadSize(m_nodeMap._GetNode("PayloadSize"));
    EXPECT_EQ(payloadSize->GetValue(), arv_gc_integer_get_value(ARV_GC_INTEGER(aravisNode("PayloadSize")), &pError))
        << takeError(pError);
}

// The last argument makes the name field the end of the test name, so it must be unique in this
// list and fit for a googletest name: no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Features, AravisWriteBack,
                         ::testing::Values(WriteCase{"WidthByOurs", "Width", Writer::Ours, "512"},
                                           WriteCase{"WidthByAravis", "Width", Writer::Aravis, "320"},
                                           WriteCase{"HeightByAravis", "Height", Writer::Aravis, "240"},
                                           WriteCase{"PixelFormatByOurs", "PixelFormat", Writer::Ours, "Mono16"},
                                           WriteCase{"PixelFormatByAravis", "PixelFormat", Writer::Aravis, "RGB8"},
                                           WriteCase{"ExposureByOurs", "ExposureTimeAbs", Writer::Ours, "2500"},
                                           WriteCase{"ExposureByAravis", "ExposureTimeAbs", Writer::Aravis, "7000"},
                                           WriteCase{"GainAutoByOurs", "GainAuto", Writer::Ours, "Continuous"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AravisFakeCamera, TriggerModeFollowsTheSelectorInBothEngines)
{
    GError* pError = nullptr;
    CEnumerationPtr selector(m_nodeMap._GetNode("TriggerSelector"));
    CEnumerationPtr mode(m_nodeMap._GetNode("TriggerMode"));
    ArvGcEnumeration* pTheirSelector = ARV_GC_ENUMERATION(aravisNode("TriggerSelector"));
    ArvGcEnumeration* pTheirMode = ARV_GC_ENUMERATION(aravisNode("TriggerMode"));

    // The selector is set in both engines, so neither depends on noticing the other's choice. The
    // mode is then written by ours alone; aravis can read On only if both work out the same
    // register for this selector.
    selector->FromString("AcquisitionStart");
    arv_gc_enumeration_set_string_value(pTheirSelector, "AcquisitionStart", &pError);
    ASSERT_EQ(pError, nullptr) << takeError(pError);
    mode->FromString("On");
    EXPECT_STREQ(arv_gc_enumeration_get_string_value(pTheirMode, &pError), "On");

    // The other selector's register (pIndex 0) was not touched.
    selector->FromString("FrameStart");
    arv_gc_enumeration_set_string_value(pTheirSelector, "FrameStart", &pError);
    EXPECT_EQ(mode->ToString(), "Off");
    EXPECT_STREQ(arv_gc_enumeration_get_string_value(pTheirMode, &pError), "Off");
    EXPECT_EQ(pError, nullptr) << takeError(pError);
}

} // namespace

namespace {

// The two halves of the fake camera's StructReg are bit fields of one register: a write of either keeps the other.
TEST_F(AravisFakeCamera, StructEntriesShareTheirRegister)
{
    // Each half is read as a number of its own, although a write has to fetch the register,
    // replace 16 bits and store the whole again.
    CIntegerPtr low(m_nodeMap._GetNode("StructEntry_0_15"));
    CIntegerPtr high(m_nodeMap._GetNode("StructEntry_16_31"));
    ArvGcInteger* pTheirLow = ARV_GC_INTEGER(aravisNode("StructEntry_0_15"));
    ArvGcInteger* pTheirHigh = ARV_GC_INTEGER(aravisNode("StructEntry_16_31"));
    GError* pError = nullptr;
    // Both cached before the writes: the stale copy of one entry must not undo the other's write.
    low->GetValue();
    high->GetValue();
    low->SetValue(0x0ABC);
    // In 16 bits -2 is 0xFFFE. Reading back -2 and not 65534 shows that the sign is extended from
    // the field's own top bit.
    high->SetValue(-2);
    EXPECT_EQ(low->GetValue(), 0x0ABC);
    EXPECT_EQ(high->GetValue(), -2);
    EXPECT_EQ(arv_gc_integer_get_value(pTheirLow, &pError), 0x0ABC) << takeError(pError);
    EXPECT_EQ(arv_gc_integer_get_value(pTheirHigh, &pError), -2) << takeError(pError);

    // Now the other way round: aravis writes both halves, and our node map must forget its cached
    // values before it can see them.
    arv_gc_integer_set_value(pTheirLow, 0x4321, &pError);
    arv_gc_integer_set_value(pTheirHigh, 5, &pError);
    ASSERT_EQ(pError, nullptr) << takeError(pError);
    m_nodeMap._InvalidateNodes();
    EXPECT_EQ(low->GetValue(), 0x4321);
    EXPECT_EQ(high->GetValue(), 5);
}

} // namespace
