/*
 * Checks how UpdateComponentFromNode carries a node's access mode, limits, valid values and
 * entries over to an existing property. Some tests mirror nodes of the fixture's description and
 * change the memory port behind them; others attach a fake node whose fields they set directly.
 * The usual course is to create the property, change the node, refresh and read the property back.
 * Changes made through the port need InvalidateNodes before the refresh, because the node map
 * caches what it has read.
 */
#include "fakeNodes.h"
#include "genICamAdapterFixture.h"

#include <bit>

namespace zv::test {
namespace {

class AttributeRefresh : public AdapterFixture
{
protected:
    // A property of valueType for pValue, carrying it as its node, without callbacks.
    HOBJ propertyFor(GenApi::IValue* pValue, int valueType, const std::string& name)
    {
        const HOBJ hProp =
            treecalls::registerProp(m_tree->hFeatures, name.c_str(), valueType,
                                    cfReadAccess | cfWriteAccess | cfFixedSize | cfAlwaysForceClone, kAppend);
        // Only the address of pValue is stored, so the fake node has to exist for as long as an
        // update can reach it through the property.
        ParamRecord userData{};
        userData.type = prtPointer;
        userData.value.ptrRep = pValue;
        EXPECT_EQ(zvCompSetParam(hProp, pidSharedUserData, &userData, 1, 1), 0);
        return hProp;
    }
    // Gives the dictionary's texts in table order, and an empty vector when there is no dictionary
    // or the table cannot be read. The values are fetched as 64-bit integers, whatever type the
    // property has, and are not used.
    std::vector<std::string> dictionaryTexts(HOBJ hProp)
    {
        const uint32_t size = queryParam(hProp, pidDictSize).value.uintRep;
        std::vector<ZvValSlot> names(size);
        std::vector<ZvValSlot> values(size);
        ZvValBufferView nameView{treecalls::kTypeString, size, names.data()};
        ZvValBufferView valueView{treecalls::kTypeInt64, size, values.data()};
        std::vector<std::string> texts;
        if (size == 0 || zvPropGetTranslationTable(hProp, &nameView, &valueView, 1) != 0)
            return texts;
        for (const ZvValSlot& name : names)
            texts.emplace_back(name.textVal);
        return texts;
    }
    // The smart pointer is a temporary, but the value behind it belongs to the node map and
    // outlives this call.
    GenApi::IValue* valueOf(const std::string& name) { return GenApi::CValuePtr(node(name)); }
};

TEST_F(AttributeRefresh, NodeTurningReadOnlyClearsOnlyTheWriteBit)
{
    const HOBJ hWidth = mirror("Width", false);
    const uint32_t before = flagsOf(hWidth);
    m_port.setAccessMode(GenApi::RO);
    m_pAdapter->InvalidateNodes();
    m_pAdapter->UpdateComponentFromNode(hWidth, valueOf("Width"), false);
    // Comparing the whole flag word, not just the write bit, also shows that the refresh left the
    // other flags alone.
    EXPECT_EQ(flagsOf(hWidth), before & ~static_cast<uint32_t>(cfWriteAccess));
}

// Uses one not implemented node twice. By default it only loses read and write access and becomes
// invisible; cfNotImplemented appears once m_boTrackNotImplemented is set.
TEST_F(AttributeRefresh, NotImplementedIsTrackedOnlyWhenAsked)
{
    CFakeIntegerNode fake("Fading");
    const HOBJ hProp = propertyFor(&fake, treecalls::kTypeInt64, "Fading");
    fake.accessMode = GenApi::NI;
    m_pAdapter->UpdateComponentFromNode(hProp, &fake, false);
    EXPECT_EQ(flagsOf(hProp) & (cfNotImplemented | cfReadAccess | cfWriteAccess | cfInvisible),
              static_cast<uint32_t>(cfInvisible));
    m_pAdapter->m_boTrackNotImplemented = true;
    m_pAdapter->UpdateComponentFromNode(hProp, &fake, false);
    EXPECT_NE(flagsOf(hProp) & cfNotImplemented, 0u);
}

// The first refresh turns the valid values 8, 10 and 12 into entries and keeps the value 10. The
// second finds nothing new and must leave both change counters as they are, since a raised counter
// tells observers of a change that did not happen.
TEST_F(AttributeRefresh, IntegerValidValuesRebuildTheDictionaryOnce)
{
    CFakeIntegerNode fake("Binning");
    fake.value = 10;
    const HOBJ hProp = propertyFor(&fake, treecalls::kTypeInt64, "Binning");
    fake.validValues = {8, 10, 12};
    m_pAdapter->UpdateComponentFromNode(hProp, &fake, false);
    EXPECT_EQ(dictionaryTexts(hProp), (std::vector<std::string>{"8", "10", "12"}));
    EXPECT_EQ(treecalls::readInt64(hProp), 10);
    const uint32_t counter = attributeChangeCounter(hProp);
    const uint32_t valueCounter = queryParam(hProp, pidChangeCounter).value.uintRep;
    m_pAdapter->UpdateComponentFromNode(hProp, &fake, false);
    EXPECT_EQ(dictionaryTexts(hProp), (std::vector<std::string>{"8", "10", "12"}));
    EXPECT_EQ(attributeChangeCounter(hProp), counter) << "the second refresh rewrote the dictionary";
    EXPECT_EQ(queryParam(hProp, pidChangeCounter).value.uintRep, valueCounter);
}

// The texts have the form of printf's %g: 1e6 needs seven digits and becomes "1e+06", and 1e-5 is
// small enough to become "1e-05", while 0.5 and 2.25 stay as they are.
TEST_F(AttributeRefresh, FloatValidValuesGetSixDigitTexts)
{
    CFakeFloatNode fake("Rates");
    fake.value = 2.25;
    const HOBJ hProp = propertyFor(&fake, treecalls::kTypeDouble, "Rates");
    fake.validValues = {0.5, 2.25, 1e6, 1e-5};
    m_pAdapter->UpdateComponentFromNode(hProp, &fake, false);
    EXPECT_EQ(dictionaryTexts(hProp), (std::vector<std::string>{"0.5", "2.25", "1e+06", "1e-05"}));
    EXPECT_EQ(treecalls::readDouble(hProp), 2.25);
    // No increment: the step width stays undefined.
    ZvValSlot slot{};
    ZvValBufferView view{treecalls::kTypeDouble, 1, &slot};
    // Index -3 is the step width; a failing read is how an undefined one shows.
    EXPECT_NE(zvPropGetVal(hProp, &view, -3, 1), 0);
}

// Extra is implemented only while ExtraReg is not 0. The register starts at 0, so the first
// dictionary is Off, On. After the poke, Extra stands between them, as in the description,
// although its value 5 is the largest.
TEST_F(AttributeRefresh, EnumerationGainingAnEntryIsRebuiltInSymbolicOrder)
{
    CDescriptionBuilder builder;
    builder.intReg("ModeReg", kModeAddress, 4)
        .intReg("ExtraReg", 0x38, 4)
        .add("<Enumeration Name=\"Mode\"><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"Extra\"><pIsImplemented>ExtraReg</pIsImplemented><Value>5</Value></EnumEntry>"
             "<EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>")
        .category("Root", "<pFeature>Mode</pFeature>");
    m_port.poke(kModeAddress, 1, 4, false);
    TestAdapterTLI adapter(builder.xml(), false, &m_log);
    // This adapter is built without a port, so its node map has to be connected before any
    // register can be read.
    adapter.m_nodeMap._Connect(&m_port);
    HOBJ hMode = INVALID_ID;
    ASSERT_TRUE(adapter.CreateElement(m_tree->hFeatures, adapter.m_nodeMap._GetNode("Mode"), INVALID_ID, kAppend, "",
                                      true, &hMode, false));
    EXPECT_EQ(dictionaryTexts(hMode), (std::vector<std::string>{"Off", "On"}));
    m_port.poke(0x38, 1, 4, false);
    // The poke goes past the node map, which would otherwise keep answering with its cached state
    // of ExtraReg.
    adapter.InvalidateNodes();
    adapter.UpdateComponentFromNode(hMode, GenApi::CValuePtr(adapter.m_nodeMap._GetNode("Mode")), false);
    EXPECT_EQ(dictionaryTexts(hMode), (std::vector<std::string>{"Off", "Extra", "On"}));
    EXPECT_EQ(treecalls::readInt64(hMode), 1);
    // The property sits in the fixture's tree, but its node belongs to the local adapter. It is
    // removed here because that adapter is destroyed before the fixture is.
    CComponentAccessor(hMode).unregister();
}

// The node's maximum of 2^40 does not fit a 32-bit property and is shown as 2147483647 instead of
// its low 32 bits, which would be 0. The increment of 0 is shown as 1.
TEST_F(AttributeRefresh, WideRangeOnA32BitPropertyIsClamped)
{
    CFakeIntegerNode fake("Wide");
    fake.maximum = int64_t{1} << 40;
    fake.increment = 0;
    const HOBJ hProp = propertyFor(&fake, treecalls::kTypeInt32, "Wide");
    m_pAdapter->UpdateComponentFromNode(hProp, &fake, false);
    EXPECT_EQ(treecalls::readInt32(hProp, -1), 2147483647);
    EXPECT_EQ(treecalls::readInt32(hProp, -3), 1);
}

// Index -4 is the default. It takes the value 7 of the first refresh and keeps it when the node
// moves on to 9, while the maximum at index -1 follows the node to 50.
TEST_F(AttributeRefresh, DefaultKeepsTheFirstRefreshValue)
{
    CFakeIntegerNode fake("Offset");
    fake.value = 7;
    const HOBJ hProp = propertyFor(&fake, treecalls::kTypeInt64, "Offset");
    m_pAdapter->UpdateComponentFromNode(hProp, &fake, false);
    fake.value = 9;
    fake.maximum = 50;
    m_pAdapter->UpdateComponentFromNode(hProp, &fake, false);
    EXPECT_EQ(treecalls::readInt64(hProp, -4), 7);
    EXPECT_EQ(treecalls::readInt64(hProp, -1), 50);
}

TEST_F(AttributeRefresh, RegisterSetsItsMaximumBinarySize)
{
    const HOBJ hBlob = mirror("Blob", false);
    ParamRecord size{};
    size.type = prtUInt;
    // The property starts with a limit of 2, so the 8 found below must have been written by the
    // refresh.
    size.value.uintRep = 2;
    ASSERT_EQ(zvCompSetParam(hBlob, pidMaxBinaryDataSize, &size, 1, 1), 0);
    m_pAdapter->UpdateComponentFromNode(hBlob, valueOf("Blob"), false);
    EXPECT_EQ(queryParam(hBlob, pidMaxBinaryDataSize).value.uintRep, 8u);
}

// No update is called here. The component is only marked as invalid, and the refresh is triggered
// by the next read.
TEST_F(AttributeRefresh, InvalidatedComponentIsRefreshedOnItsNextAccess)
{
    const HOBJ hWidth = mirror("Width");
    m_port.setAccessMode(GenApi::RO);
    m_pAdapter->InvalidateNodes();
    ASSERT_EQ(zvCompSetParam(hWidth, pidInvalidate, nullptr, 0, 1), 0);
    // The value itself does not matter; the read is what brings the flags up to date.
    treecalls::readInt64(hWidth);
    EXPECT_EQ(flagsOf(hWidth) & cfWriteAccess, 0u);
}

} // namespace
} // namespace zv::test
