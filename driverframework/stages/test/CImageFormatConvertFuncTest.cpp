#include "driverframework/CImageFormatConvertFunc.h"

#include "formatStagesFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

using Formats = std::vector<TImageBufferPixelFormat>;

class CImageFormatConvertFuncTest : public FormatStagesTest
{
protected:
    CImageFormatConvertFuncWithProperties& finalConverter()
    {
        return stage<CImageFormatConvertFuncWithProperties>(ckFormatConvert);
    }
    CImageFormatConvertFuncInternal& internalConverter()
    {
        return stage<CImageFormatConvertFuncInternal>(ckFormatConvertInternal);
    }
};

TEST_F(CImageFormatConvertFuncTest, PixelFormatHoldsTheDestinationsInOrder)
{
    const HOBJ hTemplateFeature = entry(entry(m_pDriver->GetSettingTemplate(), kSettingImageDestinationIndex), 0);
    EXPECT_EQ(nameOf(hTemplateFeature), "PixelFormat");
    EXPECT_EQ(queryParam(hTemplateFeature, pidFlags).value.uintRep & 0xFF, 7U);
    EXPECT_EQ(readInt(hTemplateFeature), 0);
    EXPECT_EQ(CComponentAccessor(hTemplateFeature).readValueAsString(), "Auto");
    const std::vector<std::pair<std::string, int32_t>> expected = {{"Auto", 0},
                                                                   {"Raw", 1},
                                                                   {"Mono8", 2},
                                                                   {"Mono10", 6},
                                                                   {"Mono12", 7},
                                                                   {"Mono12Packed_V1", 28},
                                                                   {"Mono12Packed_V2", 19},
                                                                   {"Mono14", 8},
                                                                   {"Mono16", 9},
                                                                   {"BGR888Packed", 22},
                                                                   {"BGR101010Packed_V2", 23},
                                                                   {"RGB888Packed", 10},
                                                                   {"RGB101010Packed", 14},
                                                                   {"RGB121212Packed", 15},
                                                                   {"RGB141414Packed", 16},
                                                                   {"RGB161616Packed", 17},
                                                                   {"RGBx888Packed", 3},
                                                                   {"RGB888Planar", 30},
                                                                   {"RGBx888Planar", 5},
                                                                   {"YUV411_UYYVYY_Packed", 29},
                                                                   {"YUV422Packed", 4},
                                                                   {"YUV422_UYVYPacked", 18},
                                                                   {"YUV422_10Packed", 20},
                                                                   {"YUV422_UYVY_10Packed", 21},
                                                                   {"YUV444_UYVPacked", 24},
                                                                   {"YUV444_UYV_10Packed", 25},
                                                                   {"YUV444Packed", 26},
                                                                   {"YUV444_10Packed", 27},
                                                                   {"YUV422Planar", 13}};
    EXPECT_EQ(dictionaryOf(hTemplateFeature), expected);
    EXPECT_EQ(CComponentAccessor(hTemplateFeature).getStringParam(pidDocString).rfind("Defines the pixel format", 0),
              0U);
    // Every text names the buffer format its value maps to.
    for (const auto& [text, value] : expected) {
        EXPECT_EQ(text, GetPixelFormatAsString_Stripped(CFuncObj::ToBufferFormat(value))) << value;
    }
}

TEST_F(CImageFormatConvertFuncTest, CodesWithoutMappingAreRefused)
{
    for (const int32_t code : {11, 12}) {
        ZvValSlot slot{};
        slot.int64Val = code;
        ZvValBufferView view{1, 1, &slot};
        EXPECT_NE(zvPropSetVal(destinationPixelFormat(), &view, 0, 1, nullptr, 0, 1), 0) << code;
        EXPECT_EQ(readInt(destinationPixelFormat()), 0);
    }
}

struct NoDestinationCase
{
    const char* name;
    int32_t code;
    TImageBufferPixelFormat requested;
};

class CImageFormatConvertFuncNoDestination : public CImageFormatConvertFuncTest,
                                             public ::testing::WithParamInterface<NoDestinationCase>
{
};

// The device end sees what the stages behind it will take; the final converter stays off.
TEST_P(CImageFormatConvertFuncNoDestination, LeavesTheFormatAlone)
{
    writeInt(destinationPixelFormat(), GetParam().code);
    m_pDriver->head().m_deliveredFormat = ibpfRGB888Packed;
    ASSERT_EQ(prepare(), 0);
    CFltFormatConvert reference(nullptr);
    const Formats preferred = reference.GetPreferredFormats(ibpfRaw);
    EXPECT_EQ(m_pDriver->head().m_preparedDestination, GetParam().requested);
    EXPECT_EQ(m_pDriver->head().m_preparedCandidates, preferred);
    EXPECT_EQ(parameters().destinationPixelFormat, GetParam().requested);
    EXPECT_FALSE(finalConverter().GetFilter(*m_pRequest).IsActive());
    EXPECT_EQ(parameters().currentPixelFormat, ibpfRGB888Packed);
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, CImageFormatConvertFuncNoDestination,
                         ::testing::Values(NoDestinationCase{"Auto", 0, ibpfAuto},
                                           NoDestinationCase{"Raw", 1, ibpfRaw}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CImageFormatConvertFuncTest, ADestinationOfTheArrivingFormatNeedsNoConversion)
{
    writeInt(destinationPixelFormat(), 2);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(parameters().destinationPixelFormat, ibpfMono8);
    EXPECT_FALSE(finalConverter().GetFilter(*m_pRequest).IsActive());
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), 0U);
}

TEST_F(CImageFormatConvertFuncTest, AnotherDestinationSwitchesTheConverterOn)
{
    writeInt(destinationPixelFormat(), 3);
    ASSERT_EQ(prepare(), 0);
    CFltFormatConvert& filter = finalConverter().GetFilter(*m_pRequest);
    EXPECT_TRUE(filter.IsActive());
    EXPECT_EQ(filter.GetDestinationFormat(), ibpfRGBx888Packed);
    EXPECT_EQ(filter.GetPreparedInputFormat(), ibpfMono8);
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), 1U);
    // The converter leaves the format as it arrives; the application's buffer is sized for the destination.
    EXPECT_EQ(parameters().currentPixelFormat, ibpfMono8);
    CImageLayout2D layout(ibpfMono8);
    layout.Allocate(ibpfMono8, 64, 8);
    m_pRequest->SetCurrentLayout(&layout);
    EXPECT_EQ(finalConverter().PrepareBuffer(*m_pRequest), 0);
    EXPECT_EQ(layout.GetPixelFormat(), ibpfRGBx888Packed);
    EXPECT_EQ(layout.GetWidth(), 64U);
    EXPECT_EQ(layout.GetHeight(), 8U);
    EXPECT_EQ(layout.GetImageSize(), 64U * 8U * 4U);
    layout.ReleaseBuffer();
}

TEST_F(CImageFormatConvertFuncTest, PrepareBufferOfAnInactiveConverterKeepsTheLayout)
{
    ASSERT_EQ(prepare(), 0);
    CImageLayout2D layout(ibpfMono8);
    layout.Allocate(ibpfMono8, 64, 8);
    m_pRequest->SetCurrentLayout(&layout);
    EXPECT_EQ(finalConverter().PrepareBuffer(*m_pRequest), 0);
    EXPECT_EQ(layout.GetPixelFormat(), ibpfMono8);
    EXPECT_EQ(layout.GetBuffer(), nullptr);
}

TEST_F(CImageFormatConvertFuncTest, APredecessorsRefusalIsReturnedBeforeTheFilterChanges)
{
    writeInt(destinationPixelFormat(), 3);
    m_pDriver->head().m_prepareResult = -2108;
    EXPECT_EQ(prepare(), -2108);
    EXPECT_EQ(parameters().destinationPixelFormat, ibpfRGBx888Packed);
    EXPECT_TRUE(finalConverter().GetFilter(*m_pRequest).IsActive());
    EXPECT_EQ(finalConverter().GetFilter(*m_pRequest).GetDestinationFormat(), ibpfRGBx888Packed);
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), 0U);
}

TEST_F(CImageFormatConvertFuncTest, TheImageArrivesInTheRequestedFormat)
{
    writeInt(destinationPixelFormat(), 3);
    ASSERT_EQ(prepare(), 0);
    m_pRequest->GetDurations().formatConversion_s = -1.0;
    m_pRequest->GetDurations().imageProcessing_s = -1.0;
    EXPECT_EQ(deliver(), 0);
    const CImageLayout2D* const pLayout = m_pRequest->GetCurrentLayout();
    ASSERT_NE(pLayout, nullptr);
    EXPECT_EQ(pLayout->GetPixelFormat(), ibpfRGBx888Packed);
    ASSERT_EQ(pLayout->GetWidth(), 640U);
    const uint8_t* const pPixels = data(*pLayout) + 5 * pLayout->GetLinePitch(0) + 4 * 7;
    EXPECT_EQ(std::vector<uint8_t>(pPixels, pPixels + 4), std::vector<uint8_t>(4, 12));
    publishResults();
    EXPECT_EQ(stageResult(ckFormatConvert), CProcHead::srApplied);
    EXPECT_EQ(stageResult(ckFormatConvertInternal), CProcHead::srNotActive);
    EXPECT_GE(m_pRequest->GetDurations().formatConversion_s, 0.0);
    EXPECT_GE(m_pRequest->GetDurations().imageProcessing_s, 0.0);
}

TEST_F(CImageFormatConvertFuncTest, WithAutoTheImageArrivesUnchanged)
{
    ASSERT_EQ(prepare(), 0);
    m_pRequest->GetDurations().formatConversion_s = -1.0;
    EXPECT_EQ(deliver(), 0);
    const CImageLayout2D* const pLayout = m_pRequest->GetCurrentLayout();
    ASSERT_NE(pLayout, nullptr);
    EXPECT_EQ(pLayout->GetPixelFormat(), ibpfMono8);
    EXPECT_EQ(data(*pLayout)[3 * pLayout->GetLinePitch(0) + 4], 7);
    publishResults();
    EXPECT_EQ(stageResult(ckFormatConvert), CProcHead::srNotActive);
    EXPECT_GE(m_pRequest->GetDurations().formatConversion_s, 0.0);
}

// Both stages store the times; the final converter runs later and its values stay.
TEST_F(CImageFormatConvertFuncTest, TheInternalConverterStoresTheTimesToo)
{
    ASSERT_EQ(prepare(), 0);
    CImageLayout2D layout(ibpfMono8);
    m_pRequest->SetCurrentLayout(&layout);
    m_pRequest->GetDurations().formatConversion_s = -1.0;
    m_pRequest->GetDurations().imageProcessing_s = -1.0;
    CImageFormatConvertFuncInternal& internal = internalConverter();
    CFuncObj* const pSuccessor = internal.GetSuccessor();
    internal.SetSuccessor(nullptr);
    EXPECT_EQ(internal.Execute(*m_pRequest), 0);
    internal.SetSuccessor(pSuccessor);
    EXPECT_GE(m_pRequest->GetDurations().formatConversion_s, 0.0);
    EXPECT_GE(m_pRequest->GetDurations().imageProcessing_s, 0.0);
}

struct InternalCase
{
    const char* name;
    TImageBufferPixelFormat arriving;
    Formats acceptable;
    bool isActive;
    TImageBufferPixelFormat current;
};

class CImageFormatConvertFuncInternalRule : public CImageFormatConvertFuncTest,
                                            public ::testing::WithParamInterface<InternalCase>
{
};

// The internal converter alone behind the device end, with the acceptable formats the stages behind it left.
TEST_P(CImageFormatConvertFuncInternalRule, UnpacksOnlyWhatNoLaterStageTakes)
{
    const InternalCase& c = GetParam();
    m_pDriver->head().m_deliveredFormat = c.arriving;
    parameters() = ProcessingParameters{};
    parameters().candidateInputFormats = c.acceptable;
    ASSERT_EQ(internalConverter().Prepare(*m_pRequest), 0);
    CFltFormatConvert& filter = internalConverter().GetFilter(*m_pRequest);
    EXPECT_EQ(filter.IsActive(), c.isActive);
    EXPECT_EQ(parameters().currentPixelFormat, c.current);
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), c.isActive ? 1U : 0U);
    if (c.isActive) {
        EXPECT_EQ(filter.GetDestinationFormat(), c.current);
        EXPECT_EQ(filter.GetPreparedInputFormat(), c.arriving);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CImageFormatConvertFuncInternalRule,
    ::testing::Values(
        // The candidate order decides, not the order of the acceptable formats.
        InternalCase{"Mono12PackedV2ToMono12", ibpfMono12Packed_V2, {ibpfMono16, ibpfMono12}, true, ibpfMono12},
        InternalCase{"Mono12PackedV1ToMono16", ibpfMono12Packed_V1, {ibpfMono8, ibpfMono16}, true, ibpfMono16},
        InternalCase{"BGR101010ToRGB141414",
                     ibpfBGR101010Packed_V2,
                     {ibpfRGB161616Packed, ibpfRGB141414Packed},
                     true,
                     ibpfRGB141414Packed},
        InternalCase{"BGR101010WithoutRGBTarget",
                     ibpfBGR101010Packed_V2,
                     {ibpfMono16, ibpfRGB888Packed},
                     false,
                     ibpfBGR101010Packed_V2},
        InternalCase{"EmptyList", ibpfMono12Packed_V2, {}, false, ibpfMono12Packed_V2},
        InternalCase{"ArrivingFormatAccepted",
                     ibpfMono12Packed_V2,
                     {ibpfMono12, ibpfMono12Packed_V2},
                     false,
                     ibpfMono12Packed_V2},
        InternalCase{"UnpackedFormatNeverConverted", ibpfMono8, {ibpfMono16}, false, ibpfMono8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CImageFormatConvertFuncTest, ReleaseInternalBuffersEmptiesTheIntermediateLayouts)
{
    CImageFormatConvertFuncWithProperties& converter = finalConverter();
    ASSERT_EQ(converter.GetIntermediateLayouts().size(), 2U);
    for (CImageLayout2D* pLayout : converter.GetIntermediateLayouts()) {
        EXPECT_EQ(pLayout->GetPixelFormat(), ibpfMono8);
        m_pDriver->InstallBuffer_Prologue(pLayout, ibpfMono8, 8, 8, true, 0, 0, 0, true, nullptr);
        ASSERT_NE(pLayout->GetBuffer(), nullptr);
    }
    converter.ReleaseInternalBuffers();
    for (CImageLayout2D* pLayout : converter.GetIntermediateLayouts()) {
        EXPECT_EQ(pLayout->GetBuffer(), nullptr);
    }
}

} // namespace
} // namespace zv::test
