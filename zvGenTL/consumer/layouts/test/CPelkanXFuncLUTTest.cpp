#include "pelkanXFuncFixture.h"

#include "driverframework/CComponentAccessor.h"
#include "driverframework/CProcHead.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_xlut {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kBase = 0x3600;
constexpr uint64_t kSelectorAddress = kBase;
constexpr uint64_t kEnableAddress = kBase + 0x4;
constexpr uint64_t kIndexAddress = kBase + 0x8;
constexpr uint64_t kValueAddress = kBase + 0xC;
constexpr uint64_t kValueAllAddress = 0x8000;
constexpr uint32_t kTableBytes = 16384;

std::string lutNodes(const std::vector<std::string>& selectors, int64_t maxIndex)
{
    return enumXml("LUTSelector", kSelectorAddress, selectors) + boolXml("LUTEnable", kEnableAddress) +
           rangedIntXml("LUTIndex", kIndexAddress, 0, maxIndex) + intXml("LUTValue", kValueAddress) +
           "<Register Name=\"LUTValueAll\"><Address>" + std::to_string(kValueAllAddress) + "</Address><Length>" +
           std::to_string((maxIndex + 1) * 4) + "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>";
}

class PelkanXFuncLUTTest : public PelkanXFuncTest
{
protected:
    // A request head of the driver; only its look-up-table request is used.
    CProcHead& makeHead()
    {
        if (m_hHeads == INVALID_ID) {
            m_pDriver->createSystemLists();
            m_pDriver->createRequestTemplate();
            m_hBase = m_pDriver->CreateSetting("Base", "");
            m_hHeads = CComponentAccessor(0).createList(
                std::string("xlutHeads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0,
                cfReadAccess | cfWriteAccess);
        }
        HOBJ hRequest = INVALID_ID;
        const std::string name = "Entry " + std::to_string(m_heads.size());
        EXPECT_EQ(zvPropListDerive(&hRequest, listOf(m_pDriver->GetRequestTemplate()), name.c_str(), 1), 0);
        HOBJ hEntry = static_cast<HOBJ>(m_heads.size());
        EXPECT_EQ(zvPropListRegisterList(listOf(m_hHeads), hRequest, &hEntry, 1), 0);
        m_heads.push_back(std::make_unique<CProcHead>(hEntry, *m_pDriver));
        CProcHead& head = *m_heads.back();
        head.BindRequestControl(entryOf(firstEntryOf(m_pDriver->GetRequestControlsList()), 0));
        writeInt32(head.GetRequestControlSetting(), static_cast<int32_t>(m_hBase));
        head.UpdateRequestControlBinding();
        return head;
    }

    // A hardware request with tables tables (values as given).
    CProcHead& hardwareHead(const std::vector<std::vector<int32_t>>& tables, bool enabled = true,
                            int32_t implementation = 0)
    {
        CProcHead& head = makeHead();
        CProcHead::LUTData& lut = head.GetLUTData();
        lut.isEnabled = enabled;
        lut.implementation = implementation;
        for (size_t i = 0; i < tables.size() && i < 4; ++i)
            lut.tables[i] = tables[i];
        return head;
    }

    // The "LUTOperations" properties the stage offers, in a list of the test's own at setting entry 3.
    std::pair<HOBJ, HOBJ> makeLUTStageProperties()
    {
        const HOBJ hImage = CComponentAccessor(m_pDriver->GetSettingTemplate())
                                .createList("ImageProcessing", 0, cfReadAccess | cfWriteAccess, 3);
        const HOBJ hOperations =
            CComponentAccessor(hImage).createList("LUTOperations", 0, cfReadAccess | cfWriteAccess, kFirstFreeIndex);
        const HOBJ hImplementation = registerProp(listOf(hOperations), "LUTImplementation", kTypeInt32,
                                                  cfReadAccess | cfWriteAccess | cfFixedSize, 3, "");
        addTranslation(hImplementation, "Software", 1);
        const HOBJ hMapping = registerProp(listOf(hOperations), "LUTMappingHardware", kTypeInt32,
                                           cfReadAccess | cfWriteAccess | cfFixedSize, 4, "");
        return {hImplementation, hMapping};
    }

    std::vector<std::string> valueAllWrites() const
    {
        std::vector<std::string> writes;
        for (const AccessRecord& record : registerWrites())
            if (record.number == kValueAllAddress)
                writes.push_back(record.bytes);
        return writes;
    }

    template <typename Action> std::vector<AccessRecord> writesDuring(Action action)
    {
        const size_t before = registerWrites().size();
        action();
        std::vector<AccessRecord> writes = registerWrites();
        writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
        return writes;
    }

    static std::vector<uint64_t> addressesOf(const std::vector<AccessRecord>& writes)
    {
        std::vector<uint64_t> addresses;
        for (const AccessRecord& record : writes)
            addresses.push_back(record.number);
        return addresses;
    }

    size_t warningsNaming(const std::string& text) const
    {
        const std::vector<std::string> found = messages('W');
        return static_cast<size_t>(std::count_if(found.begin(), found.end(), [&](const std::string& message) {
            return message.find(text) != std::string::npos;
        }));
    }

    HOBJ m_hHeads = INVALID_ID;
    HOBJ m_hBase = INVALID_ID;
    std::vector<std::unique_ptr<CProcHead>> m_heads;
};

std::vector<std::pair<std::string, int32_t>> dictionaryOf(HOBJ hProp)
{
    std::vector<std::pair<std::string, int32_t>> dictionary;
    CComponentAccessor(hProp).getTranslationTable(dictionary);
    return dictionary;
}

// LUTIndex maximum and what the stage is offered.
struct MappingCase
{
    int64_t maxIndex;
    std::vector<std::pair<std::string, int32_t>> implementation;
    std::vector<std::pair<std::string, int32_t>> mapping;
};

class PelkanXFuncLUTMappingTest : public PelkanXFuncLUTTest, public ::testing::WithParamInterface<MappingCase>
{
};

TEST_P(PelkanXFuncLUTMappingTest, TheTableSizeDecidesTheHardwareMapping)
{
    TestXFunc& func = buildX(lutNodes({"Luminance"}, GetParam().maxIndex));
    const auto [hImplementation, hMapping] = makeLUTStageProperties();
    func.CreateFeatureLists(INVALID_ID);
    EXPECT_EQ(dictionaryOf(hImplementation), GetParam().implementation);
    EXPECT_EQ(dictionaryOf(hMapping), GetParam().mapping);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PelkanXFuncLUTMappingTest,
    ::testing::Values(MappingCase{1023, {{"Software", 1}, {"Hardware", 0}}, {{"10To10", 0x000A000A}}},
                      MappingCase{4095, {{"Software", 1}, {"Hardware", 0}}, {{"12To10", 0x000C000A}}},
                      MappingCase{255, {{"Software", 1}}, {}}));

TEST_F(PelkanXFuncLUTTest, WithoutTheStagePropertiesTheTreeErrorPasses)
{
    TestXFunc& func = buildX(lutNodes({"Luminance"}, 1023));
    EXPECT_THROW(func.CreateFeatureLists(INVALID_ID), Ezv);
}

TEST_F(PelkanXFuncLUTTest, AMonochromeCameraWritesItsOnlyTableWithLuminance)
{
    TestXFunc& func = buildX(lutNodes({"Luminance"}, 1023));
    std::vector<int32_t> table(1024);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<int32_t>(0x00010203 + i);
    CProcHead& head = hardwareHead({table});
    CGenTLFunc::CData data;
    func.SnapshotLUT(data, head);
    ASSERT_EQ(data.m_lutActive, 1);
    EXPECT_FALSE(func.IsLUTUnchanged(data, head));
    func.m_appliedSetting.m_lutActive = 1;
    const auto writes = writesDuring([&] { func.UpdateSensorLUT(data, head); });
    EXPECT_EQ(addressesOf(writes), (std::vector<uint64_t>{kSelectorAddress, kValueAllAddress}));
    EXPECT_EQ(fromLittleEndian(writes[0].bytes.substr(0, 4)), 0u);
    // The register takes the 1024 words big-endian.
    const std::string& bytes = writes[1].bytes;
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x00\x01\x02\x03\x00\x01\x02\x04", 8));
    EXPECT_TRUE(func.IsLUTUnchanged(data, head));
}

TEST_F(PelkanXFuncLUTTest, AnOldSelectorGetsOneWarningPerWriteOfTheFirstTable)
{
    TestXFunc& func = buildX(lutNodes({"GreenRed", "Red", "GreenBlue", "Blue"}, 1023));
    func.m_appliedSetting.m_lutActive = 1;
    for (int32_t round = 1; round <= 2; ++round) {
        CProcHead& head = hardwareHead({std::vector<int32_t>(1024, round)});
        CGenTLFunc::CData data;
        func.SnapshotLUT(data, head);
        const auto writes = writesDuring([&] { func.UpdateSensorLUT(data, head); });
        EXPECT_EQ(warningsNaming("'GreenRed'"), static_cast<size_t>(round));
        EXPECT_EQ(addressesOf(writes), (std::vector<uint64_t>{kSelectorAddress, kValueAllAddress}));
    }
}

TEST_F(PelkanXFuncLUTTest, UnchangedTablesAndEnableWriteNothing)
{
    TestXFunc& func = buildX(lutNodes({"Red", "Green", "Blue"}, 1023));
    CProcHead& head = hardwareHead({std::vector<int32_t>(1024, 3), std::vector<int32_t>(1024, 4)});
    CGenTLFunc::CData data;
    func.SnapshotLUT(data, head);
    func.UpdateSensorLUT(data, head);
    EXPECT_TRUE(func.IsLUTUnchanged(data, head));
    const auto writes = writesDuring([&] { func.UpdateSensorLUT(data, head); });
    EXPECT_TRUE(writes.empty());
}

TEST_F(PelkanXFuncLUTTest, OnlyTheEnableChangedSelectsAndSwitchesWithoutATable)
{
    TestXFunc& func = buildX(lutNodes({"Luminance"}, 1023));
    CProcHead& head = hardwareHead({std::vector<int32_t>(1024, 9)});
    CGenTLFunc::CData data;
    func.SnapshotLUT(data, head);
    func.m_appliedSetting.m_lutActive = 1;
    func.UpdateSensorLUT(data, head);
    func.m_appliedSetting.m_lutActive = 0;
    EXPECT_FALSE(func.IsSettingUnchangedCustom(data, head));
    const auto writes = writesDuring([&] { func.UpdateSensorLUT(data, head); });
    EXPECT_EQ(addressesOf(writes), (std::vector<uint64_t>{kSelectorAddress, kEnableAddress}));
    EXPECT_EQ(fromLittleEndian(writes[1].bytes.substr(0, 4)), 1u);
    EXPECT_EQ(func.m_appliedSetting.m_lutActive, 1);
}

TEST_F(PelkanXFuncLUTTest, ASoftwareRequestSwitchesTheCameraTableOff)
{
    TestXFunc& func = buildX(lutNodes({"Luminance"}, 1023));
    CProcHead& head = hardwareHead({std::vector<int32_t>(1024, 9)}, true, 1);
    CGenTLFunc::CData data;
    func.SnapshotLUT(data, head);
    EXPECT_EQ(data.m_lutActive, 0);
    func.m_appliedSetting.m_lutActive = 1;
    const auto writes = writesDuring([&] { func.UpdateSensorLUT(data, head); });
    EXPECT_EQ(addressesOf(writes), (std::vector<uint64_t>{kSelectorAddress, kEnableAddress}));
    EXPECT_EQ(fromLittleEndian(writes[1].bytes.substr(0, 4)), 0u);
    EXPECT_EQ(func.m_appliedSetting.m_lutActive, 0);
}

TEST_F(PelkanXFuncLUTTest, TheRequestSnapshotCarriesTheTablesAndTheComparisonSeesThem)
{
    TestXFunc& func = buildX(lutNodes({"Luminance"}, 1023));
    CProcHead& head = hardwareHead({std::vector<int32_t>(1024, 0x1234)});
    func.SnapshotRequestSetting(head);
    auto* pData = dynamic_cast<CGenTLFunc::CData*>(func.GetData(head.GetRequestNr()));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_lutActive, 1);
    EXPECT_EQ(std::memcmp(pData->m_luts[0].data(), head.GetLUTData().tables[0].data(), 4096), 0);
    EXPECT_FALSE(func.IsSettingUnchangedCustom(*pData, head));
    func.UpdateSensorLUT(*pData, head);
    head.GetLUTData().implementation = 1;
    func.SnapshotRequestSetting(head);
    EXPECT_EQ(pData->m_lutActive, 0);
    EXPECT_FALSE(func.IsSettingUnchangedCustom(*pData, head));
}

TEST_F(PelkanXFuncLUTTest, SixSelectorEntriesAndLongVectorsStayInFourTables)
{
    TestXFunc& func = buildX(lutNodes({"Luminance", "Red", "Green", "Blue", "GreenRed", "GreenBlue"}, 4095));
    std::vector<std::vector<int32_t>> tables;
    for (int32_t t = 0; t < 4; ++t) {
        std::vector<int32_t> table(5000);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<int32_t>(t * 100000 + static_cast<int32_t>(i));
        tables.push_back(table);
    }
    CProcHead& head = hardwareHead(tables);
    CGenTLFunc::CData data;
    func.SnapshotLUT(data, head);
    for (size_t t = 0; t < 4; ++t) {
        EXPECT_EQ(std::memcmp(data.m_luts[t].data(), tables[t].data(), kTableBytes), 0) << t;
    }
    func.m_appliedSetting.m_lutActive = 1;
    EXPECT_FALSE(func.IsLUTUnchanged(data, head));
    const std::vector<std::string> before = valueAllWrites();
    func.UpdateSensorLUT(data, head);
    std::vector<std::string> writes = valueAllWrites();
    writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before.size()));
    ASSERT_EQ(writes.size(), 4u);
    for (const std::string& bytes : writes)
        EXPECT_EQ(bytes.size(), kTableBytes);
    EXPECT_TRUE(func.IsLUTUnchanged(data, head));
}

} // namespace
} // namespace layout_xlut
} // namespace zv::test
