// Feature bags against aravis: values that aravis writes under each selector entry are stored, and a bag loaded
// into the same device memory reads back through aravis entry by entry.
#include "aravisPeer.h"

#include <genapitest/CSettingsDevice.h>

#include <gtest/gtest.h>

#include <iterator>

using namespace zv::GenApi;
using zv::GenApi::test::CAravisDevicePort;
using zv::GenApi::test::CFakeDevice;

namespace {

// The two arrays run in parallel: kGains[i] is the gain stored under kEntries[i], and the loops
// are bounded by kEntries alone, so both must keep the same length. The gains are distinct and
// nonzero, so a value that lands under the wrong entry, or stays at the 0 written before loading,
// is noticed.
constexpr int64_t kGains[] = {11, 22, 33};
constexpr const char* kEntries[] = {"All", "Red", "Blue"};

class FeatureBagAgainstAravis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves m_pGc null, and googletest still calls TearDown, which therefore
        // checks the pointer.
        if (m_fake.device() == nullptr)
            GTEST_SKIP() << "aravis cannot create its fake device";
        const std::string xml = zv::GenApi::test::settingsDeviceDescription();
        m_pGc = arv_gc_new(m_fake.device(), xml.data(), xml.size());
        ASSERT_NE(m_pGc, nullptr);
        // The node map changes the same memory through its own port, so aravis must read the
        // device each time and not answer from registers it kept.
        arv_gc_set_register_cache_policy(m_pGc, ARV_REGISTER_CACHE_POLICY_DISABLE);
        m_nodeMap._LoadXMLFromString(xml);
        ASSERT_TRUE(m_nodeMap._Connect(&m_port));
    }
    void TearDown() override
    {
        if (m_pGc != nullptr)
            g_object_unref(m_pGc);
    }

    ArvGcNode* node(const char* pName) const { return arv_gc_get_node(m_pGc, pName); }
    // Returns void because ASSERT_EQ requires it; aravisGain returns a value and so uses
    // EXPECT_EQ.
    void selectWithAravis(const char* pEntry)
    {
        GError* pError = nullptr;
        arv_gc_enumeration_set_string_value(ARV_GC_ENUMERATION(node("GainSelector")), pEntry, &pError);
        ASSERT_EQ(pError, nullptr) << zv::GenApi::test::takeError(pError);
    }
    int64_t aravisGain()
    {
        GError* pError = nullptr;
        const int64_t gain = arv_gc_integer_get_value(ARV_GC_INTEGER(node("Gain")), &pError);
        EXPECT_EQ(pError, nullptr) << zv::GenApi::test::takeError(pError);
        return gain;
    }

    // Must stay declared ahead of m_port, whose initializer calls m_fake.device().
    CFakeDevice m_fake;
    ArvGc* m_pGc{nullptr};
    CAravisDevicePort m_port{m_fake.device()};
    CNodeMapRef m_nodeMap;
};

TEST_F(FeatureBagAgainstAravis, StoresAndRestoresEachGainWhereAravisFindsIt)
{
    for (size_t index = 0; index < std::size(kEntries); ++index) {
        selectWithAravis(kEntries[index]);
        GError* pError = nullptr;
        arv_gc_integer_set_value(ARV_GC_INTEGER(node("Gain")), kGains[index], &pError);
        ASSERT_EQ(pError, nullptr) << zv::GenApi::test::takeError(pError);
    }
    // The loop ended on Blue. Selecting Red shows that storing, which steps through the entries,
    // also records the selection found at the start: the expected text closes with a second Red
    // line.
    selectWithAravis("Red");
    // The fake camera's memory holds no valid exposure time.
    CFloatPtr(m_nodeMap._GetNode("ExposureTime"))->SetValue(500.0);
    CFeatureBag bag;
    bag.StoreToBag(m_nodeMap._GetNodeMap());
    EXPECT_NE(bag.text().find("GainSelector\tAll\nGain\t11\nGainSelector\tRed\nGain\t22\nGainSelector\tBlue\nGain\t33\n"
                              "GainSelector\tRed\n"),
              std::string::npos)
        << bag.text();

    // Zeroes the gains under all three entries, so the values read at the end can only come from
    // the load.
    for (size_t index = 0; index < std::size(kEntries); ++index) {
        selectWithAravis(kEntries[index]);
        GError* pError = nullptr;
        arv_gc_integer_set_value(ARV_GC_INTEGER(node("Gain")), 0, &pError);
        ASSERT_EQ(pError, nullptr) << zv::GenApi::test::takeError(pError);
    }
    gcstring_vector errors;
    EXPECT_TRUE(bag.LoadFromBag(m_nodeMap._GetNodeMap(), true, &errors)) << (errors.empty() ? "" : errors.front());
    for (size_t index = 0; index < std::size(kEntries); ++index) {
        SCOPED_TRACE(kEntries[index]);
        selectWithAravis(kEntries[index]);
        EXPECT_EQ(aravisGain(), kGains[index]);
    }
}

} // namespace
