/*
 * Checks a driver stage that relabels the bytes of an image as another pixel format without moving
 * them, from its settings through to the stages behind it. Tests write the enable, mode and parity
 * settings and call prepare(), which carries them to the filter of the request; then they build an
 * image and run either that filter alone or the chain starting at the stage. Besides the
 * relabelling, they cover the cases the filter declines, the visibility of the settings, and the
 * format that later stages prepare for.
 */
#include "driverframework/CFormatReinterpreterFunc.h"

#include "driverframework/CImageFormatConvertFunc.h"
#include "formatStagesFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

// Values of the mode setting. The test of the defaults ties the first two to their names in the
// setting's dictionary.
constexpr int32_t kMono8ToMono8 = 0x10001;
constexpr int32_t kMono8ToRGB888Packed = 0x10009;
constexpr int32_t kMono12ToRGB121212Packed = 0x7000E;

// Holds the image the filter changes in place. Settings can be reached in two ways: through
// setting(), which configureReinterpreter() uses, and through the stage's own feature list, which
// belongs to the driver's setting template.
class CFormatReinterpreterFuncTest : public FormatStagesTest
{
protected:
    void TearDown() override
    {
        // The image member outlives TearDown, so its buffer, installed through the driver, is
        // released before the base class tears down.
        m_image.ReleaseBuffer();
        FormatStagesTest::TearDown();
    }

    CFormatReinterpreterFunc& reinterpreter() { return stage<CFormatReinterpreterFunc>(ckFormatReinterpreter); }
    HOBJ setting(uint32_t index) const { return feature(CFormatReinterpreterFunc::kListIndex, index); }
    HOBJ templateFeature(uint32_t index) { return entry(reinterpreter().GetFeatureList(), index); }
    // Only writes the settings; prepare() has to follow before the filter works with them. A
    // parity of -1 is the dictionary's "Undefined".
    void configureReinterpreter(int32_t enable, int32_t mode, int32_t parity = 0)
    {
        writeInt(setting(CFormatReinterpreterFunc::fiEnable), enable);
        writeInt(setting(CFormatReinterpreterFunc::fiMode), mode);
        writeInt(setting(CFormatReinterpreterFunc::fiBayerMosaicParity), parity);
    }
    // A width x 2 image of format whose byte i holds i mod 251, as the current layout of request 0.
    void makeImage(TImageBufferPixelFormat format, uint32_t width)
    {
        m_pDriver->InstallBuffer_Prologue(&m_image, format, static_cast<int32_t>(width), 2, true, 0, 0, 0, true,
                                          nullptr);
        uint8_t* const pData = m_image.GetBuffer()->GetBufferPointer();
        // Fills the whole buffer, any padding included. As 251 is prime, the pattern does not
        // repeat in step with rows whose length is a power of two, so shifted or swapped data
        // shows.
        for (uint64_t i = 0; i < m_image.GetImageSize(); ++i) {
            pData[i] = static_cast<uint8_t>(i % 251);
        }
        // Makes the image the one that the stage's own Execute() starts from; runFilter() passes
        // it directly instead.
        m_pRequest->SetCurrentLayout(&m_image);
    }
    // Runs the filter of request 0 alone; the result code.
    int32_t runFilter()
    {
        // Starts from a code that no test here expects, so a filter that leaves the result unset
        // is noticed.
        int32_t result = CProcHead::srSkipped;
        CImageLayout2D* const pOut =
            reinterpreter().GetFilter(*m_pRequest).Execute(m_pDriver.get(), m_pRequest, &m_image, result);
        // The filter returns the image it was given whether it applies, declines or is inactive.
        EXPECT_EQ(pOut, &m_image);
        return result;
    }

    CImageLayout2D m_image{ibpfMono8};
};

TEST_F(CFormatReinterpreterFuncTest, ANewStageIsOffWithItsDefaults)
{
    const HOBJ hList = reinterpreter().GetFeatureList();
    // The stage's list is the very object in the setting template, so writes through
    // templateFeature() change the template.
    EXPECT_EQ(hList, entry(entry(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex), 1));
    EXPECT_EQ(nameOf(hList), "FormatReinterpreter");
    // Finding the text at position 0 makes this a check of the beginning only; the rest of the
    // description is free to change.
    EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidDocString).rfind("This filter will allow pixel data", 0), 0U);
    EXPECT_EQ(nameOf(templateFeature(0)), "FormatReinterpreterEnable");
    EXPECT_EQ(readInt(templateFeature(0)), 0);
    EXPECT_EQ(queryParam(templateFeature(0), pidRepresentation).value.uintRep, static_cast<uint32_t>(crBoolean));
    EXPECT_EQ(readInt(templateFeature(1)), kMono8ToRGB888Packed);
    EXPECT_EQ(CComponentAccessor(templateFeature(1)).readValueAsString(), "Mono8_To_RGB888Packed");
    EXPECT_EQ(dictionaryOf(templateFeature(1)).size(), 11U);
    // Size, first and last entry together pin the extent and the ends of the list without spelling
    // out each mode.
    EXPECT_EQ(dictionaryOf(templateFeature(1)).front(), (std::pair<std::string, int32_t>{"Mono8_To_Mono8", 0x10001}));
    EXPECT_EQ(dictionaryOf(templateFeature(1)).back(),
              (std::pair<std::string, int32_t>{"Mono16_To_RGB161616Packed", 0x20010}));
    EXPECT_EQ(CComponentAccessor(templateFeature(2)).readValueAsString(), "Green-red");
    EXPECT_EQ(dictionaryOf(templateFeature(2)),
              (std::vector<std::pair<std::string, int32_t>>{
                  {"Undefined", -1}, {"Green-red", 0}, {"Red-green", 1}, {"Blue-green", 2}, {"Green-blue", 3}}));
}

// Walks through the states in order: off hides mode and parity, on shows the mode, and a mode from
// Mono8 to Mono8 shows the parity too.
TEST_F(CFormatReinterpreterFuncTest, TheParityIsShownOnlyForModesThatKeepTheFormat)
{
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(1)));
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(2)));
    writeInt(templateFeature(0), 1);
    EXPECT_FALSE(hasInvisibleFlag(templateFeature(1)));
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(2)));
    writeInt(templateFeature(1), kMono8ToMono8);
    EXPECT_FALSE(hasInvisibleFlag(templateFeature(2)));
    writeInt(templateFeature(1), kMono8ToRGB888Packed);
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(2)));
    writeInt(templateFeature(1), kMono8ToMono8);
    writeInt(templateFeature(0), 0);
    // The mode still keeps the format at this point, so it is the enable switch alone that hides
    // the parity again.
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(1)));
    EXPECT_TRUE(hasInvisibleFlag(templateFeature(2)));
}

TEST_F(CFormatReinterpreterFuncTest, Mono8BecomesThreeChannelsOfAThirdOfTheWidth)
{
    configureReinterpreter(1, kMono8ToRGB888Packed);
    ASSERT_EQ(prepare(), 0);
    // Three mono bytes make one RGB pixel, so a width of 1920 becomes 640 while pitch and image
    // size stay as they are.
    makeImage(ibpfMono8, 1920);
    m_image.SetAttribute(ilaBayerMosaicParity, bmpRG);
    m_image.SetAttribute(ilaOffsetX, 4);
    const uint8_t* const pBefore = m_image.GetBuffer()->GetBufferPointer();
    const uint32_t pitch = m_image.GetLinePitch(0);
    const uint64_t imageSize = m_image.GetImageSize();
    // A copy is needed because the relabelled image shares the memory behind pBefore; comparing
    // that memory with itself would prove nothing.
    const std::vector<uint8_t> bytes(pBefore, pBefore + imageSize);

    EXPECT_EQ(runFilter(), CProcHead::srApplied);
    EXPECT_EQ(m_image.GetPixelFormat(), ibpfRGB888Packed);
    EXPECT_EQ(m_image.GetChannelCount(), 3);
    EXPECT_EQ(m_image.GetWidth(), 640U);
    EXPECT_EQ(m_image.GetHeight(), 2U);
    EXPECT_EQ(m_image.GetLinePitch(0), pitch);
    EXPECT_EQ(m_image.GetImageSize(), imageSize);
    EXPECT_EQ(m_image.GetBuffer()->GetBufferPointer(), pBefore);
    EXPECT_EQ(std::vector<uint8_t>(pBefore, pBefore + imageSize), bytes);
    int32_t value = 0;
    // The Bayer parity goes, since the result is no longer a mono mosaic, whereas an unrelated
    // attribute such as the offset stays.
    EXPECT_FALSE(m_image.GetAttribute(ilaBayerMosaicParity, value));
    EXPECT_TRUE(m_image.GetAttribute(ilaOffsetX, value));
}

// One combination of mode and image that the filter must refuse. The name becomes part of the test
// name, so it has to be unique and made of letters, digits or underscores.
struct ReinterpreterDeclineCase
{
    const char* name;
    int32_t mode;
    TImageBufferPixelFormat format;
    uint32_t width;
};

class CFormatReinterpreterFuncDecline : public CFormatReinterpreterFuncTest,
                                        public ::testing::WithParamInterface<ReinterpreterDeclineCase>
{
};

// Declining is reported as not applicable, not as a failure, and leaves format and width alone so
// that the image can pass on as it came.
TEST_P(CFormatReinterpreterFuncDecline, PassesTheBufferUnchanged)
{
    configureReinterpreter(1, GetParam().mode);
    ASSERT_EQ(prepare(), 0);
    makeImage(GetParam().format, GetParam().width);
    EXPECT_EQ(runFilter(), CProcHead::srNotApplicable);
    EXPECT_EQ(m_image.GetPixelFormat(), GetParam().format);
    EXPECT_EQ(m_image.GetWidth(), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFormatReinterpreterFuncDecline,
    ::testing::Values(ReinterpreterDeclineCase{"OtherSourceFormat", kMono12ToRGB121212Packed, ibpfMono8, 1920},
                      ReinterpreterDeclineCase{"WidthNoMultipleOfThree", kMono8ToRGB888Packed, ibpfMono8, 640},
                      ReinterpreterDeclineCase{"MultiChannelInput", kMono8ToRGB888Packed, ibpfRGB888Packed, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CFormatReinterpreterFuncTest, AModeThatKeepsTheFormatSetsOrRemovesTheParity)
{
    configureReinterpreter(1, kMono8ToMono8, bmpBG);
    ASSERT_EQ(prepare(), 0);
    makeImage(ibpfMono8, 64);
    EXPECT_EQ(runFilter(), CProcHead::srApplied);
    // The start value differs from the expected parity, so the check below cannot pass on a value
    // that was never written.
    int32_t parity = -1;
    EXPECT_TRUE(m_image.GetAttribute(ilaBayerMosaicParity, parity));
    EXPECT_EQ(parity, bmpBG);
    EXPECT_EQ(m_image.GetPixelFormat(), ibpfMono8);
    EXPECT_EQ(m_image.GetWidth(), 64U);

    // Runs on the same image, which still carries the parity of the first run; otherwise the
    // removal would have nothing to remove.
    configureReinterpreter(1, kMono8ToMono8, -1);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(runFilter(), CProcHead::srApplied);
    EXPECT_FALSE(m_image.GetAttribute(ilaBayerMosaicParity, parity));
}

// Mode and parity of the setting reach the filter only while the stage is on.
TEST_F(CFormatReinterpreterFuncTest, WhileOffTheFilterIsInactiveAndKeepsItsMode)
{
    configureReinterpreter(0, kMono8ToMono8, bmpGB);
    ASSERT_EQ(prepare(), 0);
    CFltFormatReinterpreter& filter = reinterpreter().GetFilter(*m_pRequest);
    EXPECT_FALSE(filter.IsActive());
    // The setting asks for Mono8 to Mono8 with parity GB, yet the filter still holds the default
    // mode and parity 0.
    EXPECT_EQ(filter.GetMode(), static_cast<uint32_t>(kMono8ToRGB888Packed));
    EXPECT_EQ(filter.GetBayerParity(), 0);
    // A stage that is off leaves the format announced to later stages unchanged.
    EXPECT_EQ(parameters().currentPixelFormat, ibpfMono8);
    // The default mode could relabel this width, so being switched off is what stops the filter,
    // not an unsuitable image.
    makeImage(ibpfMono8, 1920);
    EXPECT_EQ(runFilter(), CProcHead::srNotActive);
    EXPECT_EQ(m_image.GetPixelFormat(), ibpfMono8);
}

TEST_F(CFormatReinterpreterFuncTest, EnabledItNarrowsTheAcceptableFormatsToMono)
{
    configureReinterpreter(1, kMono8ToRGB888Packed);
    ASSERT_EQ(prepare(), 0);
    for (const TImageBufferPixelFormat format : m_pDriver->head().m_preparedCandidates) {
        EXPECT_EQ(GetChannelCount(format), 1) << format;
    }
    // An empty list would let the loop above pass without checking a single format.
    EXPECT_FALSE(m_pDriver->head().m_preparedCandidates.empty());
}

// The stages behind prepare for the relabelled format: the final converter sees RGB888Packed arrive and
// converts it into the requested Mono8 instead of staying off.
TEST_F(CFormatReinterpreterFuncTest, TheStagesBehindSeeTheReinterpretedFormat)
{
    configureReinterpreter(1, kMono8ToRGB888Packed);
    writeInt(destinationPixelFormat(), 2);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(parameters().currentPixelFormat, ibpfRGB888Packed);
    CFltFormatConvert& converter = stage<CImageFormatConvertFuncWithProperties>(ckFormatConvert).GetFilter(*m_pRequest);
    EXPECT_TRUE(converter.IsActive());
    EXPECT_EQ(converter.GetPreparedInputFormat(), ibpfRGB888Packed);
    // Confirms that the value 2 written above selects Mono8 as the destination. This half only
    // prepares the stages and runs no image.
    EXPECT_EQ(converter.GetDestinationFormat(), ibpfMono8);

    // The same through the whole chain, towards a destination whose route exists: BGR888Packed.
    writeInt(destinationPixelFormat(), 22);
    // The destination changed, so the stages must be prepared again before the image goes through.
    ASSERT_EQ(prepare(), 0);
    makeImage(ibpfMono8, 1920);
    // Saved before the run, because the expected pixels are worked out from the original bytes.
    const std::vector<uint8_t> first(data(m_image), data(m_image) + 6);
    // Called on the stage, not its filter, so control moves on to the stages behind it; the
    // current layout afterwards is already the converted image.
    EXPECT_EQ(reinterpreter().Execute(*m_pRequest), 0);
    CImageLayout2D* const pResult = m_pRequest->GetCurrentLayout();
    ASSERT_NE(pResult, nullptr);
    EXPECT_EQ(pResult->GetPixelFormat(), ibpfBGR888Packed);
    EXPECT_EQ(pResult->GetWidth(), 640U);
    const uint8_t* const pPixels = data(*pResult);
    // Red and blue change places within each pixel: the input bytes 0 1 2 3 4 5 come out as 2 1 0
    // 5 4 3.
    EXPECT_EQ(std::vector<uint8_t>(pPixels, pPixels + 6),
              (std::vector<uint8_t>{first[2], first[1], first[0], first[5], first[4], first[3]}));
    publishResults();
    EXPECT_EQ(stageResult(ckFormatReinterpreter), CProcHead::srApplied);
    EXPECT_EQ(stageResult(ckFormatConvert), CProcHead::srApplied);
}

} // namespace
} // namespace zv::test
