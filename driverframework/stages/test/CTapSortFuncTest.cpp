/*
 * Checks a tap sorting stage in a driver's processing chain: the feature list it publishes, and
 * what its Prepare decides. Each Prepare case writes the enable property and the optimisation,
 * puts a tap geometry on request 0 and then calls Prepare, because the decision is drawn from all
 * three. The outcome is read from the stage's filter and from the request itself, whose geometry,
 * intermediate buffer count and candidate input formats Prepare may change. The last test puts a
 * failing stage in front to show that its error ends Prepare early.
 */
#include "driverframework/CTapSortFunc.h"

#include "driverFixture.h"
#include "driverframework/chainStages.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/requestTemplate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// Goes both to the fixture and into the record that configure adds, so the two have to agree.
constexpr int32_t kTapSortKey = 16;

// A TestDriver that inserts the stage behind the flat-field stage, as the virtual device driver does.
class CTapSortFuncTest : public ChainStageFixture<CTapSortFunc, kTapSortKey>
{
protected:
    void configure(TestDriverConfig& config) override
    {
        config.customFuncObjsOfDriver = [](CDriver* pDriver, std::vector<CustomFuncObjRecord>& records) {
            // The record holds the new stage, the key of the stage it follows and its own key. The
            // first test confirms the position through GetPredecessor.
            records.push_back({std::make_unique<CTapSortFunc>(pDriver), ckFlatField, kTapSortKey});
        };
    }

    // Binds request 0 to the "Base" setting; the handle of "TapSortEnable" there.
    HOBJ bindRequestToBase(CProcHead& head) const
    {
        return ChainStageFixture::bindRequestToBase(head, CTapSortFunc::kEnableIndex);
    }
    void setOptimization(int32_t value)
    {
        // Writes entry 0 of the control list, then asks the driver for the value, so a case cannot
        // run with an optimisation that did not arrive.
        writeInt(TestDriver::entryOfList(m_pDriver->GetImageProcessingControlList(), 0), value);
        ASSERT_EQ(m_pDriver->GetImageProcessingOptimization(), value);
    }
};

TEST_F(CTapSortFuncTest, PublishesItsEnableAndRunsBehindTheFlatFieldStage)
{
    const HOBJ hList = m_pStage->GetFeatureList();
    // The feature list sits at entry 5 of "ImageProcessing". The stage's result further down is
    // also at index 5, directly after the flat-field entry at 4.
    EXPECT_EQ(hList, entry(entry(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex), 5));
    EXPECT_EQ(nameOf(hList), "TapSort");
    EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidDocString),
              "Features of this filter will allow to re-arrange data from multi-tap image sources");
    const HOBJ hEnable = entry(hList, 0);
    EXPECT_EQ(nameOf(hEnable), "TapSortEnable");
    EXPECT_EQ(readInt(hEnable), 1);
    EXPECT_EQ(dictionaryOf(hEnable), (std::vector<std::pair<std::string, int32_t>>{{"Off", 0}, {"On", 1}}));
    EXPECT_EQ(CComponentAccessor(hEnable).getStringParam(pidDocString), "Enables the filter");
    EXPECT_EQ(queryParam(hEnable, pidRepresentation).value.uintRep, crBoolean);

    EXPECT_EQ(m_pStage->GetPredecessor(), m_pDriver->GetFuncObjChain().Find(ckFlatField));
    const HOBJ hResults =
        entry(entry(m_pDriver->GetRequestTemplate(), kRequestInfoIndex), kInfoImageProcessingResultsIndex);
    EXPECT_EQ(nameOf(entry(hResults, 4)), "FlatFieldFilter");
    EXPECT_EQ(nameOf(entry(hResults, 5)), "TapSort");
    EXPECT_TRUE(m_logger.messagesOfLevel('E').empty());
}

struct TapSortPrepareCase
{
    const char* pName;
    int32_t x;
    int32_t y;
    int32_t enable;
    int32_t optimization;
    bool isOn;
    bool isInPlace;
    // Number of intermediate buffers this Prepare adds to the request, not the total.
    uint32_t outputBuffers;
    // The request's geometry after Prepare.
    TapGeometry after;
    // Text expected in the single error message, or null when nothing may be logged at error
    // level.
    const char* pError;
};

class CTapSortFuncPrepare : public CTapSortFuncTest, public ::testing::WithParamInterface<TapSortPrepareCase>
{
};

TEST_P(CTapSortFuncPrepare, DecidesFromTheGeometryAndTheOptimisation)
{
    const TapSortPrepareCase& c = GetParam();
    CProcHead& head = *m_pDriver->GetRequest(0);
    writeInt(bindRequestToBase(head), c.enable);
    setOptimization(c.optimization);
    head.SetTapGeometry({c.x, c.y});
    head.GetProcessingParameters().currentPixelFormat = ibpfMono12;
    // The unsupported RGBx888Packed stands first, so an active filter has to remove it and keep
    // the order of the other two. An inactive one leaves all three.
    head.GetProcessingParameters().candidateInputFormats = {ibpfRGBx888Packed, ibpfMono12, ibpfRGB888Packed};
    const uint32_t buffersBefore = head.GetIntermediateBufferCount();
    // Drops messages from the set-up, since the error count below must cover Prepare alone.
    m_logger.clear();

    // Prepare answers 0 in every case, even for the invalid geometry, which is only logged and
    // leaves the filter off.
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    const CFltTapSort& filter = m_pStage->GetFilter(0);
    EXPECT_EQ(filter.IsEnabled(), c.isOn);
    EXPECT_EQ(head.GetIntermediateBufferCount() - buffersBefore, c.outputBuffers);
    EXPECT_EQ(head.GetTapGeometry().x, c.after.x);
    EXPECT_EQ(head.GetTapGeometry().y, c.after.y);
    EXPECT_EQ(filter.GetDestinationFormat(), ibpfMono12);
    if (c.isOn) {
        EXPECT_EQ(filter.IsInPlace(), c.isInPlace);
        EXPECT_EQ(filter.GetX(), c.x);
        EXPECT_EQ(filter.GetY(), c.y);
        EXPECT_EQ(head.GetProcessingParameters().candidateInputFormats,
                  (std::vector<TImageBufferPixelFormat>{ibpfMono12, ibpfRGB888Packed}));
    } else {
        EXPECT_EQ(head.GetProcessingParameters().candidateInputFormats.size(), 3u);
    }
    const auto errors = m_logger.messagesOfLevel('E');
    if (c.pError) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.pError), std::string::npos) << errors[0];
    } else {
        EXPECT_TRUE(errors.empty());
    }
}

// A geometry is reset to 0_0 only when the filter takes it on. With two taps and no second value,
// optimisation 1 sorts in place and 0 costs one buffer; 2_2 and 1_1 need the buffer even with 1.
// Geometry 7_1 is logged as an error, while 7_0 merely leaves the filter off.
INSTANTIATE_TEST_SUITE_P(
    Cases, CTapSortFuncPrepare,
    ::testing::Values(
        TapSortPrepareCase{"Plain", 0, 0, 1, 0, false, false, 0, {0, 0}, nullptr},
        TapSortPrepareCase{"TwoTapsMinimizeMemory", 2, 0, 1, 1, true, true, 0, {0, 0}, nullptr},
        TapSortPrepareCase{"TwoTapsMaximizeSpeed", 2, 0, 1, 0, true, false, 1, {0, 0}, nullptr},
        TapSortPrepareCase{"TwoTapsTwoLinesMinimizeMemory", 2, 2, 1, 1, true, false, 1, {0, 0}, nullptr},
        TapSortPrepareCase{"LinesOnly", 1, 1, 1, 1, true, false, 1, {0, 0}, nullptr},
        TapSortPrepareCase{
            "InvalidGeometry", 7, 1, 1, 0, false, false, 0, {7, 1}, "Prepare: Invalid tap geometry: 7_1.\n"},
        TapSortPrepareCase{"OneRegionOnly", 7, 0, 1, 0, false, false, 0, {7, 0}, nullptr},
        TapSortPrepareCase{"OffKeepsTheGeometry", 2, 2, 0, 0, false, false, 0, {2, 2}, nullptr}),
    [](const auto& info) { return std::string(info.param.pName); });

TEST_F(CTapSortFuncTest, APredecessorsErrorIsReturnedBeforeTheFilterIsTouched)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    bindRequestToBase(head);
    head.SetTapGeometry({2, 0});
    EXPECT_EQ(prepareBehindRefusingStage(head, -2124), -2124);
    EXPECT_FALSE(m_pStage->GetFilter(0).IsEnabled());
    // Geometry 2_0 would have been reset to 0 by a completed Prepare, so the remaining 2 shows
    // that the stage stopped before using it.
    EXPECT_EQ(head.GetTapGeometry().x, 2);
}

} // namespace
} // namespace zv::test
