/*
 * Checks the gain, offset and knee stage through the property tree a user sees and through the
 * filter object it drives. Values are written as tree properties, Prepare on a request is expected
 * to copy them into the filter, and the filter's getters show what arrived. The tests cover
 * defaults and limits, visibility as a function of the enable property, the transfer for a bound
 * request, and the two situations in which no transfer may happen: stage off, or an error from the
 * stage in front.
 */
#include "driverframework/CImageProcFuncGainOffsetKnee.h"

#include "driverFixture.h"
#include "driverframework/chainStages.h"
#include "driverframework/channelDocumentation.h"
#include "driverframework/imageProcessingLists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using GainOffsetKneeStage = CImageProcFuncGainOffsetKnee;

// Adds access to the nested channel lists and to floating point properties. The readers and
// writers call the C interface directly, so a test sees the raw result code of each access.
class CImageProcFuncGainOffsetKneeTest : public ChainStageFixture<GainOffsetKneeStage, ckGainOffsetKnee>
{
protected:
    // Resolves two levels: the channel list yields the sub-list of one channel, and index then
    // picks the gain or offset in it.
    HOBJ channel(uint32_t channelIndex, uint32_t index) const
    {
        return entry(entry(feature(GainOffsetKneeStage::fChannels), channelIndex), index);
    }
    static double readDoubleValue(HOBJ hProp)
    {
        ZvValSlot slot{};
        ZvValBufferView view{2, 1, &slot};
        EXPECT_EQ(zvPropGetVal(hProp, &view, 0, 1), 0);
        return slot.doubleVal;
    }
    // Returns the code instead of checking it, because the limit tests need refused writes as well
    // as accepted ones.
    static int writeDoubleValue(HOBJ hProp, double value)
    {
        ZvValSlot slot{};
        slot.doubleVal = value;
        const ZvValBufferView view{2, 1, &slot};
        return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1);
    }
};

TEST_F(CImageProcFuncGainOffsetKneeTest, PublishesItsFeaturesWithTheirDefaultsAndLimits)
{
    // Compares handles, not names: the stage has to publish the very list that hangs at its index
    // in the image processing list of the setting template.
    EXPECT_EQ(m_pStage->GetFeatureList(), entry(entry(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex),
                                                GainOffsetKneeStage::kListIndex));
    EXPECT_EQ(nameOf(m_pStage->GetFeatureList()), "GainOffsetKnee");
    EXPECT_EQ(nameOf(feature(GainOffsetKneeStage::fEnable)), "GainOffsetKneeEnable");
    EXPECT_EQ(readInt(feature(GainOffsetKneeStage::fEnable)), 0);
    EXPECT_EQ(dictionaryOf(feature(GainOffsetKneeStage::fEnable)),
              (std::vector<std::pair<std::string, int32_t>>{{"On", 1}, {"Off", 0}}));
    EXPECT_EQ(readDoubleValue(feature(GainOffsetKneeStage::fMasterOffset)), 0.0);
    EXPECT_EQ(nameOf(feature(GainOffsetKneeStage::fChannels)), "GainOffsetKneeChannels");
    for (uint32_t c = 0; c < GainOffsetKneeStage::kChannelListCount; ++c) {
        const HOBJ hChannel = entry(feature(GainOffsetKneeStage::fChannels), c);
        EXPECT_EQ(nameOf(hChannel), "Channel-" + std::to_string(c));
        EXPECT_EQ(CComponentAccessor(hChannel).getStringParam(pidDocString), BuildChannelDocumentation(c, true));
        EXPECT_EQ(nameOf(channel(c, GainOffsetKneeStage::cfGain)), "Gain");
        EXPECT_EQ(readDoubleValue(channel(c, GainOffsetKneeStage::cfGain)), 1.0);
        EXPECT_EQ(nameOf(channel(c, GainOffsetKneeStage::cfOffset)), "Offset_pc");
        EXPECT_EQ(readDoubleValue(channel(c, GainOffsetKneeStage::cfOffset)), 0.0);
        EXPECT_EQ(queryParam(channel(c, GainOffsetKneeStage::cfGain), pidVisibility).value.uintRep, cvExpert);
    }
    // The limits are inclusive: a gain of 10.0 is accepted and 10.5 refused, an offset of -100.0
    // is accepted and -100.5 refused.
    EXPECT_EQ(writeDoubleValue(channel(2, GainOffsetKneeStage::cfGain), 10.0), 0);
    EXPECT_NE(writeDoubleValue(channel(2, GainOffsetKneeStage::cfGain), 10.5), 0);
    EXPECT_EQ(writeDoubleValue(channel(2, GainOffsetKneeStage::cfOffset), -100.0), 0);
    EXPECT_NE(writeDoubleValue(channel(2, GainOffsetKneeStage::cfOffset), -100.5), 0);
}

TEST_F(CImageProcFuncGainOffsetKneeTest, OffHidesEverythingBelowTheEnableAndOnShowsIt)
{
    // Holds the lists as well as the values in them, since hiding a parent list does not by itself
    // show that its entries carry the flag too.
    std::vector<HOBJ> dependents = {feature(GainOffsetKneeStage::fMasterOffset),
                                    feature(GainOffsetKneeStage::fChannels)};
    for (uint32_t c = 0; c < GainOffsetKneeStage::kChannelListCount; ++c) {
        dependents.push_back(entry(feature(GainOffsetKneeStage::fChannels), c));
        dependents.push_back(channel(c, GainOffsetKneeStage::cfGain));
        dependents.push_back(channel(c, GainOffsetKneeStage::cfOffset));
    }
    // The enable property starts at 0, so everything must be hidden before any write has triggered
    // a change.
    for (const HOBJ hObj : dependents) {
        EXPECT_TRUE(hasInvisibleFlag(hObj)) << nameOf(hObj);
    }
    writeInt(feature(GainOffsetKneeStage::fEnable), 1);
    for (const HOBJ hObj : dependents) {
        EXPECT_FALSE(hasInvisibleFlag(hObj)) << nameOf(hObj);
    }
    writeInt(feature(GainOffsetKneeStage::fEnable), 0);
    for (const HOBJ hObj : dependents) {
        EXPECT_TRUE(hasInvisibleFlag(hObj)) << nameOf(hObj);
    }
    // Both switches ran without the stage logging an error.
    EXPECT_TRUE(m_logger.messagesOfLevel('E').empty());
}

TEST_F(CImageProcFuncGainOffsetKneeTest, PrepareHandsTheValuesOfTheRequestsSettingOver)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    const HOBJ hFirst = bindRequestToBase(head);
    // Builds the handle of a sibling by keeping the upper 16 bits of the first handle and
    // replacing the lower 16 with the index: 0x00120003 with index 1 becomes 0x00120001.
    const auto at = [hFirst](uint32_t index) { return (hFirst & 0xFFFF0000u) | index; };
    CFltGainOffsetKnee& filter = m_pStage->GetFilter(0);

    writeInt(at(GainOffsetKneeStage::fEnable), 1);
    // Only channel 1 is changed, so the expected gains {1.0, 2.0, 1.0, 1.0} also prove that
    // channels are not swapped on the way to the filter.
    ASSERT_EQ(writeDoubleValue(entry(entry(at(GainOffsetKneeStage::fChannels), 1), GainOffsetKneeStage::cfGain), 2.0),
              0);
    ASSERT_EQ(writeDoubleValue(at(GainOffsetKneeStage::fMasterOffset), 5.0), 0);
    // Has to be set before Prepare, as the filter is expected to report this format as its
    // destination.
    head.GetProcessingParameters().currentPixelFormat = ibpfMono12;
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_TRUE(filter.IsEnabled());
    EXPECT_EQ(filter.GetGains(), (CFltGainOffsetKnee::Values{1.0, 2.0, 1.0, 1.0}));
    EXPECT_EQ(filter.GetMasterOffset(), 5.0);
    EXPECT_EQ(filter.GetOffsets(), (CFltGainOffsetKnee::Values{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(filter.GetDestinationFormat(), ibpfMono12);

    // Off: the filter is off and keeps what it had.
    ASSERT_EQ(writeDoubleValue(at(GainOffsetKneeStage::fMasterOffset), -5.0), 0);
    // The tree now holds -5.0 and the filter still 5.0, so a transfer made while the stage is off
    // would show in the master offset below.
    writeInt(at(GainOffsetKneeStage::fEnable), 0);
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_FALSE(filter.IsEnabled());
    EXPECT_EQ(filter.GetMasterOffset(), 5.0);
    EXPECT_EQ(filter.GetGains()[1], 2.0);
}

TEST_F(CImageProcFuncGainOffsetKneeTest, APredecessorsErrorIsReturnedWithoutTransfer)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    const HOBJ hFirst = bindRequestToBase(head);
    const auto at = [hFirst](uint32_t index) { return (hFirst & 0xFFFF0000u) | index; };
    // The stage is on and has a non-default offset, so a missing transfer can only come from the
    // refusal in front.
    writeInt(at(GainOffsetKneeStage::fEnable), 1);
    ASSERT_EQ(writeDoubleValue(at(GainOffsetKneeStage::fMasterOffset), 7.0), 0);
    // A stage in front that refuses the request.
    EXPECT_EQ(prepareBehindRefusingStage(head, -2124), -2124);
    // The filter still has its initial 0.0 and not 7.0: the error has to be returned before any
    // value is copied.
    EXPECT_EQ(m_pStage->GetFilter(0).GetMasterOffset(), 0.0);
}

} // namespace
} // namespace zv::test
