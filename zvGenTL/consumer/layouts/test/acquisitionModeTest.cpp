/*
 * Checks how an acquisition mode enumeration of the device turns into a property whose translation
 * table maps texts to integer values. Two tests go through the layout's
 * RegisterAcquisitionModeProperty, with the feature present and absent; the third calls
 * RegisterTranslationEntriesFromEnumeration directly on a small node map of its own. The
 * properties are registered in a list that the fixture creates on first use and deletes in
 * TearDown.
 */
#include "genTLFuncFixture.h"

#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"

#include <genapitest/CMemoryPort.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

using ModeTable = std::vector<std::pair<std::string, int32_t>>;

// Returns the pairs in the order the table holds them, so the comparisons below check the order of
// the entries too.
ModeTable translationsOf(HOBJ hProp)
{
    ModeTable table;
    CComponentAccessor(hProp).getTranslationTable(table);
    return table;
}

// A node map of its own over a memory block.
class ModeNodeMap
{
public:
    explicit ModeNodeMap(const std::string& xml) : m_port(0x100)
    {
        m_nodeMap._LoadXMLFromString(xml);
        m_nodeMap._Connect(&m_port);
    }
    GenApi::INode* node(const std::string& name) const { return m_nodeMap._GetNode(name); }

private:
    // Declared before the node map and therefore destroyed after it, since the map stays connected
    // to this port.
    GenApi::test::CMemoryPort m_port;
    GenApi::CNodeMapRef m_nodeMap;
};

class AcquisitionModePropertyTest : public GenTLFuncTest
{
protected:
    void TearDown() override
    {
        if (m_hList != INVALID_ID)
            CComponentAccessor(m_hList).deleteList();
        GenTLFuncTest::TearDown();
    }
    HOBJ list()
    {
        // Created on the first call and named after the running test, so each test gets a list of
        // its own; later calls return the same handle.
        if (m_hList == INVALID_ID)
            m_hList = CComponentAccessor(0).createList(
                std::string("acqmode_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0,
                cfReadAccess | cfWriteAccess);
        return m_hList;
    }
    HOBJ m_hList = INVALID_ID;
};

TEST_F(AcquisitionModePropertyTest, HoldsContinuousWithOneTranslationPerEntry)
{
    script(describe());
    TestGenTLFunc& func = build();
    // The device is in MultiFrame; the property still starts at Continuous.
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kAcquisitionModeAddress, littleEndian(2));
    const HOBJ hProp = func.RegisterAcquisitionModeProperty(list(), 3);
    ASSERT_NE(hProp, INVALID_ID);
    // The low 16 bits of the handle hold the position in the list, here the 3 passed in.
    EXPECT_EQ(hProp & 0xFFFFu, 3u);
    EXPECT_EQ(CComponentAccessor(hProp).getStringParam(pidName), "AcquisitionMode");
    EXPECT_EQ(translationsOf(hProp), (ModeTable{{"Continuous", 0}, {"SingleFrame", 1}, {"MultiFrame", 2}}));
    // 0 is Continuous, although the device register was set to 2.
    EXPECT_EQ(treecalls::readInt32(hProp), 0);
    EXPECT_TRUE(treecalls::hasFlag(hProp, cfFixedSize));
    EXPECT_TRUE(treecalls::hasFlag(hProp, cfWriteAccess));
}

TEST_F(AcquisitionModePropertyTest, WithoutTheFeatureTheWarningAndNoProperty)
{
    script(describe());
    TestGenTLFunc& func = build();
    // The feature is removed only after the build, and the log is cleared next, so the single
    // warning counted below comes from the registration itself.
    func.GetMandatoryFeatures().m_pAcquisitionMode = nullptr;
    m_log.clear();
    EXPECT_EQ(func.RegisterAcquisitionModeProperty(list(), 0), INVALID_ID);
    ASSERT_EQ(messages('W').size(), 1u);
    EXPECT_NE(messages('W')[0].find("RegisterAcquisitionModeProperty: WARNING: The 'AcquisitionMode' feature is "
                                    "currently unsupported by this device. A firmware update will fix this."),
              std::string::npos);
    EXPECT_EQ(CComponentAccessor(list()).findComponent("AcquisitionMode", 0, 1), INVALID_ID);
}

TEST_F(AcquisitionModePropertyTest, NumericTextsAndAnUnimplementedEnumeration)
{
    script(describe());
    build();
    const HOBJ hNumeric = treecalls::registerProp(treecalls::listOf(list()), "Numeric", treecalls::kTypeInt32, cfReadAccess, 0);
    const HOBJ hNone = treecalls::registerProp(treecalls::listOf(list()), "None", treecalls::kTypeInt32, cfReadAccess, 1);
    // Mode has a negative value and isn't in ascending order, so sorting or an unsigned conversion
    // would show. Hidden counts as unimplemented because its pIsImplemented refers to a node with
    // the value 0.
    ModeNodeMap map(
        "<RegisterDescription ModelName=\"M\" VendorName=\"V\"><Category Name=\"Root\"><pFeature>Mode</pFeature>"
        "<pFeature>Hidden</pFeature></Category>"
        "<Enumeration Name=\"Mode\"><EnumEntry Name=\"A\"><Value>2</Value></EnumEntry>"
        "<EnumEntry Name=\"B\"><Value>-7</Value></EnumEntry><Value>2</Value></Enumeration>"
        "<Integer Name=\"Zero\"><Value>0</Value></Integer>"
        "<Enumeration Name=\"Hidden\"><pIsImplemented>Zero</pIsImplemented><EnumEntry Name=\"C\"><Value>1</Value>"
        "</EnumEntry><Value>1</Value></Enumeration><Port Name=\"Device\"/></RegisterDescription>");
    GenApi::CEnumerationPtr pMode;
    pMode = map.node("Mode");
    GenApi::CEnumerationPtr pHidden;
    pHidden = map.node("Hidden");
    ASSERT_TRUE(pMode.IsValid());
    ASSERT_TRUE(pHidden.IsValid());
    // With true the texts are made from the values, "2" and "-7", instead of the entry names A and
    // B.
    EXPECT_EQ(RegisterTranslationEntriesFromEnumeration(hNumeric, pMode, true), hNumeric);
    EXPECT_EQ(translationsOf(hNumeric), (ModeTable{{"2", 2}, {"-7", -7}}));
    // The unimplemented enumeration adds no entry, yet the property handle still comes back.
    EXPECT_EQ(RegisterTranslationEntriesFromEnumeration(hNone, pHidden, false), hNone);
    EXPECT_TRUE(translationsOf(hNone).empty());
}

} // namespace
} // namespace zv::test
