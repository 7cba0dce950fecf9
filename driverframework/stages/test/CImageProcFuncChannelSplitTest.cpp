#include "driverframework/CImageProcFuncChannelSplit.h"

#include "formatStagesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

using Split = CImageProcFuncChannelSplit;

class CImageProcFuncChannelSplitTest : public FormatStagesTest
{
protected:
    void TearDown() override
    {
        m_image.ReleaseBuffer();
        FormatStagesTest::TearDown();
    }

    Split& channelSplit() { return stage<Split>(ckChannelSplit); }
    HOBJ templateFeature(uint32_t index) { return entry(channelSplit().GetFeatureList(), index); }
    HOBJ setting(uint32_t index) const { return feature(Split::kListIndex, index); }
    // Prepares only the stage, behind which format arrives.
    int prepareStage(TImageBufferPixelFormat arriving)
    {
        m_pDriver->head().m_deliveredFormat = arriving;
        parameters() = ProcessingParameters{};
        return channelSplit().Prepare(*m_pRequest);
    }

    CImageLayout2D m_image{ibpfMono8};
};

TEST_F(CImageProcFuncChannelSplitTest, PublishesItsFeaturesAsExpert)
{
    const HOBJ hList = channelSplit().GetFeatureList();
    EXPECT_EQ(hList, entry(entry(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex), 24));
    EXPECT_EQ(nameOf(hList), "ChannelSplit");
    EXPECT_EQ(queryParam(hList, pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
    const std::vector<std::string> names = {"ChannelSplitEnable", "ChannelSplitMode", "ChannelSplitChannelIndex",
                                            "ChannelSplitDeinterlaceEnable"};
    for (uint32_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(nameOf(templateFeature(i)), names[i]);
        EXPECT_EQ(readInt(templateFeature(i)), 0) << names[i];
        EXPECT_EQ(queryParam(templateFeature(i), pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
    }
    EXPECT_EQ(dictionaryOf(templateFeature(0)), (std::vector<std::pair<std::string, int32_t>>{{"On", 1}, {"Off", 0}}));
    EXPECT_EQ(dictionaryOf(templateFeature(1)),
              (std::vector<std::pair<std::string, int32_t>>{{"Vertical", 0}, {"Horizontal", 1}, {"ExtractSingle", 2}}));
    EXPECT_EQ(queryParam(templateFeature(3), pidRepresentation).value.uintRep, static_cast<uint32_t>(crBoolean));
}

TEST_F(CImageProcFuncChannelSplitTest, TheChannelIndexAcceptsZeroToThree)
{
    const HOBJ hIndex = setting(Split::fiChannelIndex);
    for (const int32_t value : {0, 3}) {
        writeInt(hIndex, value);
        EXPECT_EQ(readInt(hIndex), value);
    }
    for (const int32_t value : {-1, 4}) {
        ZvValSlot slot{};
        slot.int64Val = value;
        ZvValBufferView view{1, 1, &slot};
        EXPECT_NE(zvPropSetVal(hIndex, &view, 0, 1, nullptr, 0, 1), 0) << value;
        EXPECT_EQ(readInt(hIndex), 3);
    }
}

TEST_F(CImageProcFuncChannelSplitTest, EnablingShowsTheFeaturesThatMatter)
{
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(Split::fiMode)));
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(Split::fiChannelIndex)));
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(Split::fiDeinterlaceEnable)));
    writeInt(templateFeature(Split::fiEnable), 1);
    EXPECT_FALSE(hasInvisibleFlag(templateFeature(Split::fiMode)));
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(Split::fiChannelIndex)));
    EXPECT_FALSE(hasInvisibleFlag(templateFeature(Split::fiDeinterlaceEnable)));
    writeInt(templateFeature(Split::fiMode), CFltChannelSplit::csmExtractSingle);
    EXPECT_FALSE(hasInvisibleFlag(templateFeature(Split::fiChannelIndex)));
    writeInt(templateFeature(Split::fiMode), CFltChannelSplit::csmHorizontal);
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(Split::fiChannelIndex)));
    writeInt(templateFeature(Split::fiMode), CFltChannelSplit::csmExtractSingle);
    writeInt(templateFeature(Split::fiEnable), 0);
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(Split::fiMode)));
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(Split::fiChannelIndex)));
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(Split::fiDeinterlaceEnable)));
}

TEST_F(CImageProcFuncChannelSplitTest, OffItPassesTheImageAndTheFormat)
{
    ASSERT_EQ(prepareStage(ibpfRGB888Packed), 0);
    EXPECT_EQ(parameters().currentPixelFormat, ibpfRGB888Packed);
    EXPECT_FALSE(channelSplit().GetFilter(*m_pRequest).IsActive());
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), 0U);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(deliver(), 0);
    publishResults();
    EXPECT_EQ(stageResult(ckChannelSplit), CProcHead::srNotActive);
    ASSERT_NE(m_pRequest->GetCurrentLayout(), nullptr);
    EXPECT_EQ(m_pRequest->GetCurrentLayout()->GetWidth(), 640U);
}

struct ChannelSplitFormatCase
{
    const char* name;
    TImageBufferPixelFormat arriving;
    TImageBufferPixelFormat behind;
};

class CImageProcFuncChannelSplitFormat : public CImageProcFuncChannelSplitTest,
                                         public ::testing::WithParamInterface<ChannelSplitFormatCase>
{
};

TEST_P(CImageProcFuncChannelSplitFormat, TheStagesBehindSeeOneChannel)
{
    writeInt(setting(Split::fiEnable), 1);
    writeInt(setting(Split::fiMode), CFltChannelSplit::csmExtractSingle);
    writeInt(setting(Split::fiChannelIndex), 2);
    writeInt(setting(Split::fiDeinterlaceEnable), 1);
    ASSERT_EQ(prepareStage(GetParam().arriving), 0);
    EXPECT_EQ(parameters().currentPixelFormat, GetParam().behind);
    CFltChannelSplit& filter = channelSplit().GetFilter(*m_pRequest);
    EXPECT_TRUE(filter.IsActive());
    EXPECT_EQ(filter.GetInputFormat(), GetParam().arriving);
    EXPECT_EQ(filter.GetMode(), CFltChannelSplit::csmExtractSingle);
    EXPECT_EQ(filter.GetChannelIndex(), 2);
    EXPECT_TRUE(filter.IsDeinterlaced());
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Cases, CImageProcFuncChannelSplitFormat,
                         ::testing::Values(ChannelSplitFormatCase{"RGB888Packed", ibpfRGB888Packed, ibpfMono8},
                                           ChannelSplitFormatCase{"RGB121212Packed", ibpfRGB121212Packed, ibpfMono12},
                                           ChannelSplitFormatCase{"Mono14", ibpfMono14, ibpfMono14}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CImageProcFuncChannelSplitTest, EnabledItNarrowsTheAcceptableFormats)
{
    writeInt(setting(Split::fiEnable), 1);
    ASSERT_EQ(prepare(), 0);
    const std::vector<TImageBufferPixelFormat>& candidates = m_pDriver->head().m_preparedCandidates;
    EXPECT_FALSE(candidates.empty());
    for (const TImageBufferPixelFormat format : candidates) {
        EXPECT_TRUE(channelSplit().GetFilter(*m_pRequest).GetSupportedInputFormats().count(format)) << format;
    }
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), ibpfYUV422Packed), 0);
}

// The ramp of the device end, split into its only channel and deinterlaced: line 1 follows the even lines.
TEST_F(CImageProcFuncChannelSplitTest, TheImageIsSplitOnItsWay)
{
    writeInt(setting(Split::fiEnable), 1);
    writeInt(setting(Split::fiDeinterlaceEnable), 1);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(deliver(), 0);
    publishResults();
    EXPECT_EQ(stageResult(ckChannelSplit), CProcHead::srApplied);
    const CImageLayout2D* const pLayout = m_pRequest->GetCurrentLayout();
    ASSERT_NE(pLayout, nullptr);
    EXPECT_EQ(pLayout->GetPixelFormat(), ibpfMono8);
    EXPECT_EQ(pLayout->GetWidth(), 640U);
    EXPECT_EQ(pLayout->GetHeight(), 480U);
    // Row 240 holds source line 1: (x + 1) mod 256.
    EXPECT_EQ(data(*pLayout)[240 * pLayout->GetLinePitch(0) + 9], 10);
    EXPECT_EQ(data(*pLayout)[1 * pLayout->GetLinePitch(0) + 9], 11);
}

TEST_F(CImageProcFuncChannelSplitTest, AnIndexBeyondTheChannelsIsNotApplicable)
{
    writeInt(setting(Split::fiEnable), 1);
    writeInt(setting(Split::fiMode), CFltChannelSplit::csmExtractSingle);
    writeInt(setting(Split::fiChannelIndex), 1);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(deliver(), 0);
    publishResults();
    EXPECT_EQ(stageResult(ckChannelSplit), CProcHead::srNotApplicable);
}

} // namespace
} // namespace zv::test
