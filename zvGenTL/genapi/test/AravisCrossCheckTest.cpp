// The node map against aravis's on the same description and the same device memory.
#include "aravisPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace zv::GenApi;
using zv::GenApi::test::aravisAccessText;
using zv::GenApi::test::CAravisDevicePort;
using zv::GenApi::test::CFakeDevice;
using zv::GenApi::test::takeError;

namespace {

class AravisFakeCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (m_fake.device() == nullptr)
            GTEST_SKIP() << "aravis cannot create its fake device";
        m_pGc = arv_device_get_genicam(m_fake.device());
        ASSERT_NE(m_pGc, nullptr);
        arv_gc_set_register_cache_policy(m_pGc, ARV_REGISTER_CACHE_POLICY_DISABLE);
        m_nodeMap._LoadXMLFromString(m_fake.xml());
        ASSERT_TRUE(m_nodeMap._Connect(&m_port));
    }

    ArvGcFeatureNode* aravisNode(const std::string& name)
    {
        ArvGcNode* pNode = arv_gc_get_node(m_pGc, name.c_str());
        return pNode != nullptr && ARV_IS_GC_FEATURE_NODE(pNode) ? ARV_GC_FEATURE_NODE(pNode) : nullptr;
    }

    // Names of every feature below the category, depth first, as each engine lists them.
    std::vector<std::string> ourFeatures(const std::string& category)
    {
        std::vector<std::string> names;
        std::function<void(ICategory*)> walk = [&](ICategory* pCategory) {
            FeatureList_t features;
            pCategory->GetFeatures(features);
            for (IValue* pValue : features) {
                names.push_back(pValue->GetNode()->GetName());
                if (auto* pInner = dynamic_cast<ICategory*>(pValue))
                    walk(pInner);
            }
        };
        walk(CCategoryPtr(m_nodeMap._GetNode(category)).get());
        return names;
    }
    std::vector<std::string> aravisFeatures(const std::string& category)
    {
        std::vector<std::string> names;
        std::function<void(ArvGcCategory*)> walk = [&](ArvGcCategory* pCategory) {
            for (const GSList* pItem = arv_gc_category_get_features(pCategory); pItem != nullptr; pItem = pItem->next) {
                const char* pName = static_cast<const char*>(pItem->data);
                names.emplace_back(pName);
                ArvGcNode* pNode = arv_gc_get_node(m_pGc, pName);
                if (pNode != nullptr && ARV_IS_GC_CATEGORY(pNode))
                    walk(ARV_GC_CATEGORY(pNode));
            }
        };
        walk(ARV_GC_CATEGORY(arv_gc_get_node(m_pGc, category.c_str())));
        return names;
    }

    CFakeDevice m_fake;
    ArvGc* m_pGc{nullptr};
    CAravisDevicePort m_port{m_fake.device()};
    CNodeMapRef m_nodeMap;
};

// The kind aravis gives a node, in our principal interface types.
EInterfaceType aravisKind(ArvGcFeatureNode* pNode)
{
    if (ARV_IS_GC_CATEGORY(pNode))
        return intfICategory;
    if (ARV_IS_GC_ENUMERATION(pNode))
        return intfIEnumeration;
    if (ARV_IS_GC_COMMAND(pNode))
        return intfICommand;
    if (ARV_IS_GC_BOOLEAN(pNode))
        return intfIBoolean;
    if (ARV_IS_GC_STRING(pNode))
        return intfIString;
    if (ARV_IS_GC_FLOAT(pNode))
        return intfIFloat;
    if (ARV_IS_GC_INTEGER(pNode))
        return intfIInteger;
    if (ARV_IS_GC_REGISTER(pNode))
        return intfIRegister;
    return intfIBase;
}

TEST_F(AravisFakeCamera, EveryFeatureBelowRootMatches)
{
    const std::vector<std::string> names = ourFeatures("Root");
    ASSERT_EQ(names, aravisFeatures("Root"));
    ASSERT_GT(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        INode* pOurs = m_nodeMap._GetNode(name);
        ArvGcFeatureNode* pTheirs = aravisNode(name);
        ASSERT_NE(pOurs, nullptr);
        ASSERT_NE(pTheirs, nullptr);
        const EInterfaceType kind = pOurs->GetPrincipalInterfaceType();
        EXPECT_EQ(kind, aravisKind(pTheirs));
        EXPECT_EQ(AccessModeName(pOurs->GetAccessMode()), aravisAccessText(pTheirs));
        if (!IsReadable(pOurs->GetAccessMode()))
            continue;
        GError* pError = nullptr;
        switch (kind) {
        case intfIInteger: {
            CIntegerPtr ours(pOurs);
            ArvGcInteger* pInteger = ARV_GC_INTEGER(pTheirs);
            EXPECT_EQ(ours->GetValue(), arv_gc_integer_get_value(pInteger, &pError)) << takeError(pError);
            // aravis gives no limits for some kinds (IntSwissKnife); those are compared where it has them.
            const std::pair<int64_t, gint64 (*)(ArvGcInteger*, GError**)> limits[] = {
                {ours->GetMin(), arv_gc_integer_get_min},
                {ours->GetMax(), arv_gc_integer_get_max},
                {ours->GetInc(), arv_gc_integer_get_inc}};
            for (const auto& [value, get] : limits) {
                const gint64 theirs = get(pInteger, &pError);
                if (pError == nullptr) {
                    EXPECT_EQ(value, theirs);
                }
                g_clear_error(&pError);
            }
            break;
        }
        case intfIFloat: {
            CFloatPtr ours(pOurs);
            EXPECT_DOUBLE_EQ(ours->GetValue(), arv_gc_float_get_value(ARV_GC_FLOAT(pTheirs), &pError))
                << takeError(pError);
            EXPECT_DOUBLE_EQ(ours->GetMin(), arv_gc_float_get_min(ARV_GC_FLOAT(pTheirs), &pError)) << takeError(pError);
            EXPECT_DOUBLE_EQ(ours->GetMax(), arv_gc_float_get_max(ARV_GC_FLOAT(pTheirs), &pError)) << takeError(pError);
            break;
        }
        case intfIString:
            EXPECT_EQ(CStringPtr(pOurs)->GetValue(), arv_gc_string_get_value(ARV_GC_STRING(pTheirs), &pError))
                << takeError(pError);
            break;
        case intfIBoolean:
            EXPECT_EQ(CBooleanPtr(pOurs)->GetValue(), arv_gc_boolean_get_value(ARV_GC_BOOLEAN(pTheirs), &pError) != 0)
                << takeError(pError);
            break;
        case intfIEnumeration: {
            CEnumerationPtr ours(pOurs);
            ArvGcEnumeration* pEnumeration = ARV_GC_ENUMERATION(pTheirs);
            EXPECT_EQ(ours->GetIntValue(), arv_gc_enumeration_get_int_value(pEnumeration, &pError))
                << takeError(pError);
            EXPECT_EQ(ours->ToString(), arv_gc_enumeration_get_string_value(pEnumeration, &pError))
                << takeError(pError);
            guint count = 0;
            const char** pSymbolics = arv_gc_enumeration_dup_available_string_values(pEnumeration, &count, &pError);
            const gcstring_vector theirs(pSymbolics, pSymbolics + count);
            g_free(pSymbolics);
            gcstring_vector symbolics;
            ours->GetSymbolics(symbolics);
            EXPECT_EQ(symbolics, theirs) << takeError(pError);
            break;
        }
        default:
            break;
        }
    }
}

enum class Writer
{
    Ours,
    Aravis
};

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
        m_nodeMap._InvalidateNodes();
    }
    const std::string theirs = arv_gc_feature_node_get_value_as_string(pTheirs, &pError);
    ASSERT_EQ(pError, nullptr) << takeError(pError);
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
