/*
 * Checks the stage that extracts polarization data: its features, their visibility, the maximum of
 * the channel index and what Prepare passes to the filter. The window size drives the maximum of
 * the channel index, and the enable and the mode decide which features are shown. The Prepare
 * tests bind a request to the Base setting, write the features of that setting, set the arriving
 * pixel format and then compare the filter's parameters and the format that leaves the stage.
 */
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

using PolarizedStage = CImageProcFuncPolarizedDataExtraction;

class CImageProcFuncPolarizedDataExtractionTest : public ChainStageFixture<PolarizedStage, ckPolarizedDataExtraction>
{
protected:
    // Reads one value with index -1, which yields the property's maximum instead of a stored
    // value. The slot starts at zero, so a failing call reports a failure and returns 0. EXPECT is
    // needed here because ASSERT cannot be used in a function that returns a value.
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
              entry(entry(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex), PolarizedStage::kListIndex));
    EXPECT_EQ(nameOf(m_pStage->GetFeatureList()), "PolarizedDataExtraction");
    EXPECT_EQ(queryParam(m_pStage->GetFeatureList(), pidVisibility).value.uintRep, cvExpert);
    // The position in this vector is the feature's index, and the defaults below follow the same
    // order.
    const std::vector<std::string> names = {
        "PolarizedDataExtractionEnable",      "PolarizedDataExtractionMode",
        "PolarizedDataExtractionWindowWidth", "PolarizedDataExtractionWindowHeight",
        "PolarizedDataExtractionChannelIndex", "PolarizedDataExtractionInterpolationMode",
        "PolarizedDataExtractionLowerLimit",  "PolarizedDataExtractionUpperLimit"};
    const std::vector<int32_t> defaults = {0, 0, 2, 2, 0, 0, 0, 255};
    for (uint32_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(nameOf(feature(i)), names[i]);
        EXPECT_EQ(readInt(feature(i)), defaults[i]) << names[i];
        // Everything but the enable at index 0 carries the invisible flag. The expert visibility
        // checked next is a separate parameter and is the same for hidden and shown features.
        EXPECT_EQ(hasInvisibleFlag(feature(i)), i != 0) << names[i];
        EXPECT_EQ(queryParam(feature(i), pidVisibility).value.uintRep, cvExpert) << names[i];
    }
    // The comparison includes the order of the entries: 7 comes before 6 here, and On before Off
    // below.
    EXPECT_EQ(dictionaryOf(feature(PolarizedStage::fMode)),
              (std::vector<std::pair<std::string, int32_t>>{{"Vertical", 0},
                                                            {"Horizontal", 1},
                                                            {"ExtractSingle", 2},
                                                            {"MinimumValue", 3},
                                                            {"MeanValue", 4},
                                                            {"2By2", 5},
                                                            {"DegreeOfPolarization", 7},
                                                            {"AngleOfPolarization", 6}}));
    EXPECT_EQ(dictionaryOf(feature(PolarizedStage::fEnable)),
              (std::vector<std::pair<std::string, int32_t>>{{"On", 1}, {"Off", 0}}));
    // The default window of 2 x 2 has four pixels, so the index runs from 0 to 3.
    EXPECT_EQ(maximumOf(feature(PolarizedStage::fChannelIndex)), 3);
    EXPECT_EQ(maximumOf(feature(PolarizedStage::fUpperLimit)), 65535);
    EXPECT_TRUE(m_logger.messagesOfLevel('E').empty());
}

TEST_F(CImageProcFuncPolarizedDataExtractionTest, TheModeShowsTheFeaturesItUses)
{
    writeInt(feature(PolarizedStage::fEnable), 1);
    // ExtractSingle needs an index and an interpolation but no limits; MeanValue (4) below needs
    // the limits and neither of the other two.
    writeInt(feature(PolarizedStage::fMode), 2);
    EXPECT_FALSE(hasInvisibleFlag(feature(PolarizedStage::fMode)));
    EXPECT_FALSE(hasInvisibleFlag(feature(PolarizedStage::fInterpolationMode)));
    EXPECT_FALSE(hasInvisibleFlag(feature(PolarizedStage::fChannelIndex)));
    EXPECT_TRUE(hasInvisibleFlag(feature(PolarizedStage::fLowerLimit)));
    EXPECT_TRUE(hasInvisibleFlag(feature(PolarizedStage::fUpperLimit)));
    writeInt(feature(PolarizedStage::fMode), 4);
    EXPECT_TRUE(hasInvisibleFlag(feature(PolarizedStage::fInterpolationMode)));
    EXPECT_TRUE(hasInvisibleFlag(feature(PolarizedStage::fChannelIndex)));
    EXPECT_FALSE(hasInvisibleFlag(feature(PolarizedStage::fLowerLimit)));
    EXPECT_FALSE(hasInvisibleFlag(feature(PolarizedStage::fUpperLimit)));
    // The window size stays as registered.
    EXPECT_TRUE(hasInvisibleFlag(feature(PolarizedStage::fWindowWidth)));
    // Switching off hides the mode as well, whatever it is set to. The loop relies on the enable
    // being index 0 and the upper limit being the last feature.
    writeInt(feature(PolarizedStage::fEnable), 0);
    for (uint32_t i = 1; i <= PolarizedStage::fUpperLimit; ++i) {
        EXPECT_TRUE(hasInvisibleFlag(feature(i))) << i;
    }
}

TEST_F(CImageProcFuncPolarizedDataExtractionTest, TheWindowKeepsTheChannelIndexMaximum)
{
    // The height is still 2, so 3 x 2 pixels give a maximum of 5.
    writeInt(feature(PolarizedStage::fWindowWidth), 3);
    EXPECT_EQ(maximumOf(feature(PolarizedStage::fChannelIndex)), 5);
    writeInt(feature(PolarizedStage::fWindowWidth), 1);
    writeInt(feature(PolarizedStage::fWindowHeight), 1);
    // A window of 1 x 1 leaves index 0 as the sole choice. Shrinking the range must also not log
    // an error, which is checked next.
    EXPECT_EQ(maximumOf(feature(PolarizedStage::fChannelIndex)), 0);
    EXPECT_TRUE(m_logger.messagesOfLevel('E').empty());
}

struct PolarizedStageFormatCase
{
    TImageBufferPixelFormat arriving;
    TImageBufferPixelFormat leaving;
};

class CImageProcFuncPolarizedDataExtractionFormats : public CImageProcFuncPolarizedDataExtractionTest,
                                                     public ::testing::WithParamInterface<PolarizedStageFormatCase>
{
};

TEST_P(CImageProcFuncPolarizedDataExtractionFormats, PrepareLeavesASingleChannelFormat)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    const HOBJ hFirst = bindRequestToBase(head);
    // A handle keeps its list in the upper 16 bits and the entry in the lower 16. Replacing the
    // lower half therefore reaches any feature of the same list from its first entry.
    writeInt((hFirst & 0xFFFF0000u) | PolarizedStage::fEnable, 1);
    head.GetProcessingParameters().currentPixelFormat = GetParam().arriving;
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_EQ(head.GetProcessingParameters().currentPixelFormat, GetParam().leaving);
    // The filter must receive the format that arrives, although Prepare has by now replaced the
    // current format with the one that leaves.
    EXPECT_EQ(m_pStage->GetFilter(0).GetParameters().inputFormat, GetParam().arriving);
}

// Mono formats pass unchanged. RGB formats become the mono format with the same bits per channel:
// 8 bits give Mono8, 12 bits give Mono12.
INSTANTIATE_TEST_SUITE_P(Cases, CImageProcFuncPolarizedDataExtractionFormats,
                         ::testing::Values(PolarizedStageFormatCase{ibpfMono8, ibpfMono8},
                                           PolarizedStageFormatCase{ibpfMono14, ibpfMono14},
                                           PolarizedStageFormatCase{ibpfRGB888Packed, ibpfMono8},
                                           PolarizedStageFormatCase{ibpfRGB121212Packed, ibpfMono12}));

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

    writeInt(at(PolarizedStage::fEnable), 1);
    writeInt(at(PolarizedStage::fMode), 4);
    writeInt(at(PolarizedStage::fWindowWidth), 3);
    // The index is written after the width because 4 lies above the maximum of 3 that the default
    // 2 x 2 window allows. In the window of 3 x 2 it splits into x = 4 % 3 = 1 and y = 4 / 3 = 1.
    writeInt(at(PolarizedStage::fChannelIndex), 4);
    writeInt(at(PolarizedStage::fInterpolationMode), 1);
    // The limits are handed over as they are, also the wrong way round.
    writeInt(at(PolarizedStage::fLowerLimit), 200);
    writeInt(at(PolarizedStage::fUpperLimit), 100);
    head.GetProcessingParameters().currentPixelFormat = ibpfMono10;
    head.GetProcessingParameters().candidateInputFormats = {ibpfRGB888Packed, ibpfMono10, ibpfMono8};
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_TRUE(filter.IsEnabled());
    // Unlike a filter that works in place, this one counts one intermediate buffer for its output
    // when enabled.
    EXPECT_EQ(head.GetIntermediateBufferCount(), buffersBefore + 1);
    EXPECT_EQ(head.GetProcessingParameters().candidateInputFormats,
              (std::vector<TImageBufferPixelFormat>{ibpfMono10, ibpfMono8}));
    CFltPolarizedDataExtraction::Parameters expected;
    expected.inputFormat = ibpfMono10;
    expected.mode = 4;
    expected.interpolation = 1;
    expected.windowWidth = 3;
    // Not written by this test: the default height applies.
    expected.windowHeight = 2;
    expected.horizontalPosition = 1;
    expected.verticalPosition = 1;
    expected.lowerLimit = 200;
    expected.upperLimit = 100;
    EXPECT_EQ(filter.GetParameters(), expected);

    // A stored index beyond a window that shrank is taken as the window's last pixel.
    writeInt(at(PolarizedStage::fWindowWidth), 4);
    writeInt(at(PolarizedStage::fWindowHeight), 1);
    // The 4 x 1 window allows indices up to 3, so 3 can be stored. The width of 2 written
    // afterwards lowers the maximum to 1 and leaves the stored value beyond it.
    writeInt(at(PolarizedStage::fChannelIndex), 3);
    writeInt(at(PolarizedStage::fWindowWidth), 2);
    EXPECT_EQ(maximumOf(at(PolarizedStage::fChannelIndex)), 1);
    // Split as it was, 3 would give the position (1, 1), outside the 2 x 1 window.
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    // The index is limited to 1 before it is split: 1 % 2 = 1 and 1 / 2 = 0.
    EXPECT_EQ(filter.GetParameters().horizontalPosition, 1);
    EXPECT_EQ(filter.GetParameters().verticalPosition, 0);
}

TEST_F(CImageProcFuncPolarizedDataExtractionTest, APredecessorsErrorIsReturnedBeforeTheFilterIsSet)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    const HOBJ hFirst = bindRequestToBase(head);
    // Enabled on purpose: without the predecessor's error Prepare would enable the filter and
    // change RGB888 to Mono8. Both must stay as they were, so the predecessor has to be asked
    // before the stage changes anything.
    writeInt((hFirst & 0xFFFF0000u) | PolarizedStage::fEnable, 1);
    head.GetProcessingParameters().currentPixelFormat = ibpfRGB888Packed;
    EXPECT_EQ(prepareBehindRefusingStage(head, -2124), -2124);
    EXPECT_FALSE(m_pStage->GetFilter(0).IsEnabled());
    EXPECT_EQ(head.GetProcessingParameters().currentPixelFormat, ibpfRGB888Packed);
}

} // namespace
} // namespace zv::test
