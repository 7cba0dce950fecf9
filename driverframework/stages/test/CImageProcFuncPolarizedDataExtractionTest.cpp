#include "driverframework/CImageProcFuncPolarizedDataExtraction.h"

#include "driverFixture.h"
#include "driverframework/chainStages.h"
#include "driverframework/imageProcessingLists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Stage = CImageProcFuncPolarizedDataExtraction;

class CImageProcFuncPolarizedDataExtractionTest : public ChainStageFixture<Stage, ckPolarizedDataExtraction>
{
protected:
    static int32_t maximumOf(HOBJ hProp)
    {
        ZvValSlot slot{};
        ZvValBufferView view{1, 1, &slot};
        EXPECT_EQ(zvPropGetVal(hProp, &view, -1, 1), 0);
        return slot.intVal;
    }
};

TEST_F(CImageProcFuncPolarizedDataExtractionTest, OffByDefaultWithOnlyTheEnableShown)
{
    EXPECT_EQ(m_pStage->GetFeatureList(),
              entry(entry(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex), Stage::kListIndex));
    EXPECT_EQ(nameOf(m_pStage->GetFeatureList()), "PolarizedDataExtraction");
    EXPECT_EQ(queryParam(m_pStage->GetFeatureList(), pidVisibility).value.uintRep, cvExpert);
    const std::vector<std::string> names = {
        "PolarizedDataExtractionEnable",      "PolarizedDataExtractionMode",
        "PolarizedDataExtractionWindowWidth", "PolarizedDataExtractionWindowHeight",
        "PolarizedDataExtractionChannelIndex", "PolarizedDataExtractionInterpolationMode",
        "PolarizedDataExtractionLowerLimit",  "PolarizedDataExtractionUpperLimit"};
    const std::vector<int32_t> defaults = {0, 0, 2, 2, 0, 0, 0, 255};
    for (uint32_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(nameOf(feature(i)), names[i]);
        EXPECT_EQ(readInt(feature(i)), defaults[i]) << names[i];
        EXPECT_EQ(hasInvisibleFlag(feature(i)), i != 0) << names[i];
        EXPECT_EQ(queryParam(feature(i), pidVisibility).value.uintRep, cvExpert) << names[i];
    }
    EXPECT_EQ(dictionaryOf(feature(Stage::fMode)),
              (std::vector<std::pair<std::string, int32_t>>{{"Vertical", 0},
                                                            {"Horizontal", 1},
                                                            {"ExtractSingle", 2},
                                                            {"MinimumValue", 3},
                                                            {"MeanValue", 4},
                                                            {"2By2", 5},
                                                            {"DegreeOfPolarization", 7},
                                                            {"AngleOfPolarization", 6}}));
    EXPECT_EQ(dictionaryOf(feature(Stage::fEnable)), (std::vector<std::pair<std::string, int32_t>>{{"On", 1}, {"Off", 0}}));
    EXPECT_EQ(maximumOf(feature(Stage::fChannelIndex)), 3);
    EXPECT_EQ(maximumOf(feature(Stage::fUpperLimit)), 65535);
    EXPECT_TRUE(m_logger.messagesOfLevel('E').empty());
}

TEST_F(CImageProcFuncPolarizedDataExtractionTest, TheModeShowsTheFeaturesItUses)
{
    writeInt(feature(Stage::fEnable), 1);
    writeInt(feature(Stage::fMode), 2);
    EXPECT_FALSE(hasInvisibleFlag(feature(Stage::fMode)));
    EXPECT_FALSE(hasInvisibleFlag(feature(Stage::fInterpolationMode)));
    EXPECT_FALSE(hasInvisibleFlag(feature(Stage::fChannelIndex)));
    EXPECT_TRUE(hasInvisibleFlag(feature(Stage::fLowerLimit)));
    EXPECT_TRUE(hasInvisibleFlag(feature(Stage::fUpperLimit)));
    writeInt(feature(Stage::fMode), 4);
    EXPECT_TRUE(hasInvisibleFlag(feature(Stage::fInterpolationMode)));
    EXPECT_TRUE(hasInvisibleFlag(feature(Stage::fChannelIndex)));
    EXPECT_FALSE(hasInvisibleFlag(feature(Stage::fLowerLimit)));
    EXPECT_FALSE(hasInvisibleFlag(feature(Stage::fUpperLimit)));
    // The window size stays as registered.
    EXPECT_TRUE(hasInvisibleFlag(feature(Stage::fWindowWidth)));
    writeInt(feature(Stage::fEnable), 0);
    for (uint32_t i = 1; i <= Stage::fUpperLimit; ++i) {
        EXPECT_TRUE(hasInvisibleFlag(feature(i))) << i;
    }
}

TEST_F(CImageProcFuncPolarizedDataExtractionTest, TheWindowKeepsTheChannelIndexMaximum)
{
    writeInt(feature(Stage::fWindowWidth), 3);
    EXPECT_EQ(maximumOf(feature(Stage::fChannelIndex)), 5);
    writeInt(feature(Stage::fWindowWidth), 1);
    writeInt(feature(Stage::fWindowHeight), 1);
    EXPECT_EQ(maximumOf(feature(Stage::fChannelIndex)), 0);
    EXPECT_TRUE(m_logger.messagesOfLevel('E').empty());
}

struct FormatCase
{
    TImageBufferPixelFormat arriving;
    TImageBufferPixelFormat leaving;
};

class CImageProcFuncPolarizedDataExtractionFormats : public CImageProcFuncPolarizedDataExtractionTest,
                                                     public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(CImageProcFuncPolarizedDataExtractionFormats, PrepareLeavesASingleChannelFormat)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    const HOBJ hFirst = bindRequestToBase(head);
    writeInt((hFirst & 0xFFFF0000u) | Stage::fEnable, 1);
    head.GetProcessingParameters().currentPixelFormat = GetParam().arriving;
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_EQ(head.GetProcessingParameters().currentPixelFormat, GetParam().leaving);
    EXPECT_EQ(m_pStage->GetFilter(0).GetParameters().inputFormat, GetParam().arriving);
}

INSTANTIATE_TEST_SUITE_P(Cases, CImageProcFuncPolarizedDataExtractionFormats,
                         ::testing::Values(FormatCase{ibpfMono8, ibpfMono8}, FormatCase{ibpfMono14, ibpfMono14},
                                           FormatCase{ibpfRGB888Packed, ibpfMono8},
                                           FormatCase{ibpfRGB121212Packed, ibpfMono12}));

TEST_F(CImageProcFuncPolarizedDataExtractionTest, PrepareHandsTheParametersAndSplitsTheIndex)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    const HOBJ hFirst = bindRequestToBase(head);
    const auto at = [hFirst](uint32_t index) { return (hFirst & 0xFFFF0000u) | index; };
    CFltPolarizedDataExtraction& filter = m_pStage->GetFilter(0);
    head.GetProcessingParameters().currentPixelFormat = ibpfMono8;

    // Off: nothing counted, the format untouched.
    const uint32_t buffersBefore = head.GetIntermediateBufferCount();
    head.GetProcessingParameters().currentPixelFormat = ibpfRGB888Packed;
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_FALSE(filter.IsEnabled());
    EXPECT_EQ(head.GetIntermediateBufferCount(), buffersBefore);
    EXPECT_EQ(head.GetProcessingParameters().currentPixelFormat, ibpfRGB888Packed);

    writeInt(at(Stage::fEnable), 1);
    writeInt(at(Stage::fMode), 4);
    writeInt(at(Stage::fWindowWidth), 3);
    writeInt(at(Stage::fChannelIndex), 4);
    writeInt(at(Stage::fInterpolationMode), 1);
    // The limits are handed over as they are, also the wrong way round.
    writeInt(at(Stage::fLowerLimit), 200);
    writeInt(at(Stage::fUpperLimit), 100);
    head.GetProcessingParameters().currentPixelFormat = ibpfMono10;
    head.GetProcessingParameters().candidateInputFormats = {ibpfRGB888Packed, ibpfMono10, ibpfMono8};
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_TRUE(filter.IsEnabled());
    EXPECT_EQ(head.GetIntermediateBufferCount(), buffersBefore + 1);
    EXPECT_EQ(head.GetProcessingParameters().candidateInputFormats,
              (std::vector<TImageBufferPixelFormat>{ibpfMono10, ibpfMono8}));
    CFltPolarizedDataExtraction::Parameters expected;
    expected.inputFormat = ibpfMono10;
    expected.mode = 4;
    expected.interpolation = 1;
    expected.windowWidth = 3;
    expected.windowHeight = 2;
    expected.horizontalPosition = 1;
    expected.verticalPosition = 1;
    expected.lowerLimit = 200;
    expected.upperLimit = 100;
    EXPECT_EQ(filter.GetParameters(), expected);

    // A stored index beyond a window that shrank is taken as the window's last pixel.
    writeInt(at(Stage::fWindowWidth), 4);
    writeInt(at(Stage::fWindowHeight), 1);
    writeInt(at(Stage::fChannelIndex), 3);
    writeInt(at(Stage::fWindowWidth), 2);
    EXPECT_EQ(maximumOf(at(Stage::fChannelIndex)), 1);
    // Split as it was, 3 would give the position (1, 1), outside the 2 x 1 window.
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_EQ(filter.GetParameters().horizontalPosition, 1);
    EXPECT_EQ(filter.GetParameters().verticalPosition, 0);
}

TEST_F(CImageProcFuncPolarizedDataExtractionTest, APredecessorsErrorIsReturnedBeforeTheFilterIsSet)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    const HOBJ hFirst = bindRequestToBase(head);
    writeInt((hFirst & 0xFFFF0000u) | Stage::fEnable, 1);
    head.GetProcessingParameters().currentPixelFormat = ibpfRGB888Packed;
    EXPECT_EQ(prepareBehindRefusingStage(head, -2124), -2124);
    EXPECT_FALSE(m_pStage->GetFilter(0).IsEnabled());
    EXPECT_EQ(head.GetProcessingParameters().currentPixelFormat, ibpfRGB888Packed);
}

} // namespace
} // namespace zv::test
