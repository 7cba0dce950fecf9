#include "driverframework/CFltFormatConvert.h"

#include "base/Exceptions.h"
#include "driverframework/CProcHead.h"
#include "formatConvertFixture.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Formats = std::vector<TImageBufferPixelFormat>;

// ---- Construction ----

TEST_F(FormatConvertTest, ConstructsEnabledTowardsRGBx888PackedWithNothingPrepared)
{
    CFltFormatConvert filter(&m_intermediates);
    EXPECT_EQ(filter.GetName(), "FormatConvert");
    EXPECT_TRUE(filter.IsActive());
    EXPECT_EQ(filter.GetDestinationFormat(), ibpfRGBx888Packed);
    EXPECT_EQ(filter.GetCurrentOutputLayout(), &filter.GetOwnOutputLayout());
    EXPECT_EQ(filter.GetPreparedInputFormat(), ibpfAuto);
    EXPECT_EQ(filter.GetRegionSize().width, 0);
    EXPECT_EQ(filter.GetRegionSize().height, 0);
    EXPECT_EQ(filter.GetNeutralChromaCapacity(), 0u);
    EXPECT_EQ(filter.GetNeutralChromaBuffer(), nullptr);
    // The registration order shows within each class of the preference list.
    const Formats expected = {ibpfMono8,
                              ibpfMono10,
                              ibpfMono12,
                              ibpfMono12Packed_V1,
                              ibpfMono12Packed_V2,
                              ibpfMono14,
                              ibpfMono16,
                              ibpfRGB888Planar,
                              ibpfRGBx888Planar,
                              ibpfYUV422Planar,
                              ibpfBGR888Packed,
                              ibpfRGB888Packed,
                              ibpfRGBx888Packed,
                              ibpfYUV411_UYYVYY_Packed,
                              ibpfYUV422Packed,
                              ibpfYUV422_UYVYPacked,
                              ibpfYUV444_UYVPacked,
                              ibpfYUV444Packed,
                              ibpfBGR101010Packed_V2,
                              ibpfYUV422_10Packed,
                              ibpfYUV422_UYVY_10Packed,
                              ibpfYUV444_UYV_10Packed,
                              ibpfYUV444_10Packed,
                              ibpfRGB101010Packed,
                              ibpfRGB121212Packed,
                              ibpfRGB141414Packed,
                              ibpfRGB161616Packed};
    EXPECT_EQ(filter.GetPreferredFormats(ibpfRaw), expected);
}

TEST_F(FormatConvertTest, UnregisteredInputFormatsFailWithoutConversion)
{
    for (const TImageBufferPixelFormat format : {ibpfRaw, ibpfYUV444Planar, ibpfMono32}) {
        SCOPED_TRACE(GetPixelFormatAsString(format));
        CImageLayout2D input(format);
        makeImage(input, format, 4, 2);
        int32_t result = -1;
        EXPECT_EQ(m_pFilter->Execute(m_pDriver.get(), m_pRequest, &input, result), &input);
        EXPECT_EQ(result, CProcHead::srFailed);
        EXPECT_EQ(input.GetPixelFormat(), format);
        EXPECT_EQ(m_pFilter->GetOwnOutputLayout().GetBuffer(), nullptr);
        input.ReleaseBuffer();
    }
}

// ---- Whether a conversion needs a buffer of its own ----

struct NeedsBufferCase
{
    const char* name;
    TImageBufferPixelFormat source;
    TImageBufferPixelFormat destination;
    bool isNeeded;
};

class NeedsOutputBuffer : public ::testing::TestWithParam<NeedsBufferCase>
{
};

TEST_P(NeedsOutputBuffer, AnswersPerPair)
{
    CFltFormatConvert filter(nullptr);
    filter.SetOutputFormat(GetParam().destination);
    EXPECT_EQ(filter.NeedsOutputBuffer(GetParam().source), GetParam().isNeeded);
    filter.SetPreparedInputFormat(GetParam().source);
    EXPECT_EQ(filter.RequiresOutputBuffer(), GetParam().isNeeded);
    EXPECT_EQ(filter.SetEnable(true), GetParam().isNeeded ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NeedsOutputBuffer,
    ::testing::Values(NeedsBufferCase{"YUV422PackedToUYVY", ibpfYUV422Packed, ibpfYUV422_UYVYPacked, false},
                      NeedsBufferCase{"UYVYToYUV422Packed", ibpfYUV422_UYVYPacked, ibpfYUV422Packed, false},
                      NeedsBufferCase{"YUV422_10ToUYVY_10", ibpfYUV422_10Packed, ibpfYUV422_UYVY_10Packed, false},
                      NeedsBufferCase{"UYVY_10ToYUV422_10", ibpfYUV422_UYVY_10Packed, ibpfYUV422_10Packed, false},
                      NeedsBufferCase{"UYVToYUV444", ibpfYUV444_UYVPacked, ibpfYUV444Packed, false},
                      NeedsBufferCase{"YUV444ToUYV", ibpfYUV444Packed, ibpfYUV444_UYVPacked, false},
                      NeedsBufferCase{"RGBx888PlanarToRGB888Planar", ibpfRGBx888Planar, ibpfRGB888Planar, false},
                      NeedsBufferCase{"RGB888PlanarToRGBx888Planar", ibpfRGB888Planar, ibpfRGBx888Planar, true},
                      NeedsBufferCase{"RGB888ToBGR888", ibpfRGB888Packed, ibpfBGR888Packed, false},
                      NeedsBufferCase{"BGR888ToRGB888", ibpfBGR888Packed, ibpfRGB888Packed, false},
                      NeedsBufferCase{"YUV422PlanarToMono8", ibpfYUV422Planar, ibpfMono8, false},
                      NeedsBufferCase{"Mono12ToMono16", ibpfMono12, ibpfMono16, false},
                      NeedsBufferCase{"RGB121212ToRGB161616", ibpfRGB121212Packed, ibpfRGB161616Packed, false},
                      NeedsBufferCase{"UYV_10ToYUV444_10", ibpfYUV444_UYV_10Packed, ibpfYUV444_10Packed, true},
                      NeedsBufferCase{"BGR101010ToRGB101010", ibpfBGR101010Packed_V2, ibpfRGB101010Packed, true},
                      NeedsBufferCase{"RGB101010ToBGR101010", ibpfRGB101010Packed, ibpfBGR101010Packed_V2, true},
                      NeedsBufferCase{"Mono12Packed_V2ToMono12", ibpfMono12Packed_V2, ibpfMono12, true},
                      NeedsBufferCase{"Mono8ToRGBx888Packed", ibpfMono8, ibpfRGBx888Packed, true},
                      NeedsBufferCase{"SameFormat", ibpfMono8, ibpfMono8, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NeedsOutputBufferInactive, IsFalseForEveryPair)
{
    CFltFormatConvert filter(nullptr);
    filter.SetPreparedInputFormat(ibpfMono8);
    EXPECT_EQ(filter.SetEnable(false), 0);
    EXPECT_FALSE(filter.NeedsOutputBuffer(ibpfMono8));
    EXPECT_FALSE(filter.NeedsOutputBuffer(ibpfBGR101010Packed_V2));
}

// ---- DoExecute ----

TEST_F(FormatConvertTest, InputInDestinationFormatOrRawComesBackUnchanged)
{
    m_pFilter->SetRegionSize(7, 3);
    for (const TImageBufferPixelFormat format : {ibpfRaw, ibpfRGBx888Packed}) {
        SCOPED_TRACE(GetPixelFormatAsString(format));
        CImageLayout2D input(format);
        makeImage(input, format, 4, 2, 0x11);
        CBuffer* const pBuffer = input.GetBuffer();
        EXPECT_EQ(convert(ibpfRGBx888Packed, input), &input);
        EXPECT_EQ(m_pFilter->GetCurrentOutputLayout(), &input);
        EXPECT_EQ(input.GetPixelFormat(), format);
        EXPECT_EQ(input.GetBuffer(), pBuffer);
        EXPECT_EQ(rowBytes(input, 0, 4), std::vector<uint8_t>(4, 0x11));
        EXPECT_EQ(m_pFilter->GetRegionSize().width, 7);
        EXPECT_EQ(m_pFilter->GetRegionSize().height, 3);
        input.ReleaseBuffer();
    }
}

TEST_F(FormatConvertTest, RGB888PackedToBGR888PackedRelabelsTheInputInPlace)
{
    makeImage(m_input, ibpfRGB888Packed, 2, 2);
    const std::vector<uint8_t> pixels = {10, 20, 30, 40, 50, 60};
    std::memcpy(data(m_input), pixels.data(), pixels.size());
    CImageLayout2D* const pOutput = convert(ibpfBGR888Packed, m_input);
    EXPECT_EQ(pOutput, &m_input);
    EXPECT_EQ(m_pFilter->GetCurrentOutputLayout(), &m_input);
    EXPECT_EQ(m_input.GetPixelFormat(), ibpfBGR888Packed);
    EXPECT_EQ(rowBytes(m_input, 0, 6), (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));
    EXPECT_EQ(m_pFilter->GetOwnOutputLayout().GetBuffer(), nullptr);
    EXPECT_EQ(m_intermediate1.GetBuffer(), nullptr);
    EXPECT_EQ(m_pFilter->GetRegionSize().width, 2);
    EXPECT_EQ(m_pFilter->GetRegionSize().height, 2);
}

TEST_F(FormatConvertTest, RGBx888PlanarToRGB888PlanarRelabelsWithDefaultChannelLayout)
{
    makeImage(m_input, ibpfRGBx888Planar, 3, 2, 7);
    CImageLayout2D* const pOutput = convert(ibpfRGB888Planar, m_input);
    EXPECT_EQ(pOutput, &m_input);
    EXPECT_EQ(m_input.GetPixelFormat(), ibpfRGB888Planar);
    EXPECT_EQ(m_input.GetChannelEntryCount(), 3);
    EXPECT_EQ(m_input.GetChannelOffset(2), 12u);
    EXPECT_EQ(m_input.GetLinePitch(0), 3u);
    EXPECT_NE(m_input.GetBuffer(), nullptr);
    EXPECT_EQ(m_pFilter->GetOwnOutputLayout().GetBuffer(), nullptr);
}

struct OptimizationCase
{
    const char* name;
    int32_t optimization;
};

class FormatConvertSeparate : public FormatConvertTest, public ::testing::WithParamInterface<OptimizationCase>
{
};

TEST_P(FormatConvertSeparate, InstallsOnceCopiesAttributesAndReleasesTheInput)
{
    const HOBJ hOptimization = TestDriver::entryOfList(m_pDriver->GetImageProcessingControlList(), 0);
    ZvValSlot slot{};
    slot.intVal = GetParam().optimization;
    ZvValBufferView view{1, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hOptimization, &view, 0, 1, nullptr, 0, 1), 0);
    ASSERT_EQ(m_pDriver->GetImageProcessingOptimization(), GetParam().optimization);

    makeGreyInput({1, 2, 3});
    m_input.SetAttribute(ilaOffsetX, 16);
    const int createdBefore = CBuffer::GetCreatedInstanceCount();
    CImageLayout2D* const pOutput = convert(ibpfRGB888Packed, m_input);
    EXPECT_EQ(CBuffer::GetCreatedInstanceCount() - createdBefore, 1);
    ASSERT_EQ(pOutput, &m_pFilter->GetOwnOutputLayout());
    ASSERT_NE(pOutput->GetBuffer(), nullptr);
    EXPECT_EQ(pOutput->GetBuffer()->IsAutoDelete(), GetParam().optimization == 1);
    EXPECT_EQ(pOutput->GetBuffer()->GetLockCount(), 1);
    EXPECT_EQ(pOutput->GetPixelFormat(), ibpfRGB888Packed);
    EXPECT_EQ(pOutput->GetAttributes(), (std::map<int32_t, int32_t>{{ilaOffsetX, 16}}));
    EXPECT_EQ(rowBytes(*pOutput, 1, 9), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
    // The input was auto-deleting: released means gone.
    EXPECT_EQ(m_input.GetBuffer(), nullptr);
    EXPECT_EQ(m_input.GetPixelFormat(), ibpfMono8);
    pOutput->ReleaseBuffer();
}

INSTANTIATE_TEST_SUITE_P(Optimization, FormatConvertSeparate,
                         ::testing::Values(OptimizationCase{"MaximizeSpeed", 0},
                                           OptimizationCase{"MinimizeMemoryUsage", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvertTest, BayerParityGoesForColourOutputAndStaysForMono)
{
    for (const TImageBufferPixelFormat destination : {ibpfRGBx888Packed, ibpfMono16}) {
        SCOPED_TRACE(GetPixelFormatAsString(destination));
        makeGreyInput({5, 6});
        m_input.SetAttribute(ilaBayerMosaicParity, bmpRG);
        CImageLayout2D* const pOutput = convert(destination, m_input);
        int32_t parity = -1;
        EXPECT_EQ(pOutput->GetAttribute(ilaBayerMosaicParity, parity), destination == ibpfMono16);
        pOutput->ReleaseBuffer();
        m_input.RemoveAttribute(ilaBayerMosaicParity);
    }
}

TEST_F(FormatConvertTest, SeparateConversionAfterAnInPlaceOneDoesNotWriteIntoItsInput)
{
    makeImage(m_input, ibpfRGB888Packed, 2, 1);
    convert(ibpfBGR888Packed, m_input);
    ASSERT_EQ(m_pFilter->GetCurrentOutputLayout(), &m_input);
    // The previous stage delivers into the same layout again, now grey; the destination stays.
    m_input.ReleaseBuffer();
    makeGreyInput({40, 50}, 1);
    CImageLayout2D* const pOutput = m_pFilter->DoExecute(m_pDriver.get(), m_pRequest, &m_input);
    ASSERT_NE(pOutput, &m_input);
    EXPECT_EQ(pOutput->GetPixelFormat(), ibpfBGR888Packed);
    EXPECT_EQ(rowBytes(*pOutput, 0, 6), (std::vector<uint8_t>{40, 40, 40, 50, 50, 50}));
    pOutput->ReleaseBuffer();
}

// ---- Refusals ----

struct RefusalCase
{
    const char* name;
    TImageBufferPixelFormat source;
    TImageBufferPixelFormat destination;
    int line;
};

class FormatConvertRefusal : public FormatConvertTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(FormatConvertRefusal, ThrowsLogsAndReleasesTheOutput)
{
    const RefusalCase& c = GetParam();
    makeImage(m_input, c.source, 4, 2);
    m_pFilter->SetOutputFormat(c.destination);
    const std::string text =
        std::string("'DoExecute' raised an internal exception (additional information: Cannot convert '") +
        GetPixelFormatAsString(c.source) + "' to '" + GetPixelFormatAsString(c.destination) + "' in line " +
        std::to_string(c.line) + ")";
    try {
        m_pFilter->DoExecute(m_pDriver.get(), m_pRequest, &m_input);
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorCode(), -4002);
        EXPECT_EQ(e.getErrorString(), text);
    }
    EXPECT_EQ(m_logger.messagesOfLevel('E'),
              std::vector<std::string>{"DoExecute: ERROR!!! internal error: -4002(" + text + ").\n"});
    // Auto-deleting under "MinimizeMemoryUsage": released means gone.
    EXPECT_EQ(m_pFilter->GetCurrentOutputLayout()->GetBuffer(), nullptr);
    EXPECT_NE(m_input.GetBuffer(), nullptr);
    EXPECT_EQ(m_input.GetPixelFormat(), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, FormatConvertRefusal,
    ::testing::Values(RefusalCase{"Mono8ToYUV444Planar", ibpfMono8, ibpfYUV444Planar, 393},
                      RefusalCase{"Mono8ToMono32", ibpfMono8, ibpfMono32, 310},
                      RefusalCase{"RGBx888PackedToYUV444Planar", ibpfRGBx888Packed, ibpfYUV444Planar, 567},
                      RefusalCase{"RGBx888PackedToMono32", ibpfRGBx888Packed, ibpfMono32, 439},
                      RefusalCase{"RGB888PackedToYUV444Planar", ibpfRGB888Packed, ibpfYUV444Planar, 691},
                      RefusalCase{"RGB888PackedToMono32", ibpfRGB888Packed, ibpfMono32, 602},
                      RefusalCase{"BGR888PackedToYUV444Planar", ibpfBGR888Packed, ibpfYUV444Planar, 813},
                      RefusalCase{"BGR888PackedToMono32", ibpfBGR888Packed, ibpfMono32, 726},
                      RefusalCase{"RGB888PlanarToYUV444Planar", ibpfRGB888Planar, ibpfYUV444Planar, 994},
                      RefusalCase{"RGBx888PlanarToMono32", ibpfRGBx888Planar, ibpfMono32, 859},
                      RefusalCase{"YUV422PlanarToYUV444Planar", ibpfYUV422Planar, ibpfYUV444Planar, 1143},
                      RefusalCase{"YUV422PlanarToMono32", ibpfYUV422Planar, ibpfMono32, 1058},
                      RefusalCase{"FromYUV444Planar", ibpfYUV444Planar, ibpfMono8, 1150},
                      RefusalCase{"FromMono32", ibpfMono32, ibpfMono8, 412},
                      // Formerly returned the installed output unwritten as a converted image.
                      RefusalCase{"DestinationRaw", ibpfMono8, ibpfRaw, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvertTest, RefusalThroughExecuteFailsAndTheInputKeepsItsBuffer)
{
    makeGreyInput({1, 2});
    CBuffer* const pBuffer = m_input.GetBuffer();
    m_pFilter->SetOutputFormat(ibpfMono32);
    int32_t result = -1;
    EXPECT_EQ(m_pFilter->Execute(m_pDriver.get(), m_pRequest, &m_input, result), &m_input);
    EXPECT_EQ(result, CProcHead::srFailed);
    EXPECT_EQ(m_input.GetBuffer(), pBuffer);
    const std::vector<std::string> errors = m_logger.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("in line 310"), std::string::npos) << errors[0];
}

// ---- Intermediate layouts ----

TEST_F(FormatConvertTest, Mono8ToRGB161616GoesThroughIntermediateOneAndUnlocksIt)
{
    makeGreyInput({3, 200});
    CImageLayout2D* const pOutput = convert(ibpfRGB161616Packed, m_input);
    EXPECT_EQ(rowSamples(*pOutput, 1, 6), (std::vector<uint16_t>{768, 768, 768, 51200, 51200, 51200}));
    ASSERT_NE(m_intermediate1.GetBuffer(), nullptr);
    EXPECT_EQ(m_intermediate1.GetBuffer()->GetLockCount(), 0);
    EXPECT_EQ(m_intermediate1.GetPixelFormat(), ibpfRGB888Packed);
    EXPECT_EQ(m_intermediate2.GetBuffer(), nullptr);
    pOutput->ReleaseBuffer();
}

TEST_F(FormatConvertTest, IntermediateIsUnlockedWhenALaterStepThrows)
{
    // A grey input without buffer: the step after the installation of I1 fails.
    m_input.Allocate(ibpfMono8, 4, 2);
    EXPECT_THROW(convert(ibpfRGB121212Packed, m_input), EImageProcessing);
    ASSERT_NE(m_intermediate1.GetBuffer(), nullptr);
    EXPECT_EQ(m_intermediate1.GetBuffer()->GetLockCount(), 0);
}

TEST_F(FormatConvertTest, MultiStepConversionWithoutIntermediateLayoutsFails)
{
    CTestFormatConvert filter(nullptr);
    makeGreyInput({1, 2});
    filter.SetOutputFormat(ibpfRGB101010Packed);
    EXPECT_THROW(filter.DoExecute(m_pDriver.get(), m_pRequest, &m_input), EImageProcessing);
    EXPECT_NE(m_input.GetBuffer(), nullptr);
}

// ---- Routines on layouts without buffer ----

using Routine = std::function<void(CFltFormatConvert&, const CImageLayout2D&, CImageLayout2D&)>;

struct MissingBufferCase
{
    const char* name;
    Routine routine;
    TImageBufferPixelFormat source;
    TImageBufferPixelFormat destination;
    // The additional information of the exception.
    const char* information;
};

class RoutineWithoutSourceBuffer : public FormatConvertTest, public ::testing::WithParamInterface<MissingBufferCase>
{
};

TEST_P(RoutineWithoutSourceBuffer, NamesRoutineAndPrimitive)
{
    const MissingBufferCase& c = GetParam();
    CImageLayout2D source(c.source);
    source.Allocate(c.source, 4, 2);
    CImageLayout2D destination(c.destination);
    makeImage(destination, c.destination, 4, 2);
    m_pFilter->SetRegionSize(4, 2);
    const std::string information = c.information;
    const std::string expected = information[0] == '(' ? "'" + std::string(c.name) +
                                                             "' raised an internal exception (errorCode: -8, "
                                                             "additional information: " +
                                                             information + ")"
                                                       : "'" + std::string(c.name) +
                                                             "' raised an internal exception (additional "
                                                             "information: " +
                                                             information + ")";
    try {
        c.routine(*m_pFilter, source, destination);
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorString(), expected);
    }
    destination.ReleaseBuffer();
}

const char* const kNullPointers = "Either source or destination pointer is null";

INSTANTIATE_TEST_SUITE_P(
    Routines, RoutineWithoutSourceBuffer,
    ::testing::Values(
        MissingBufferCase{"RGBx888PackedToRGB888Packed", &CFltFormatConvert::RGBx888PackedToRGB888Packed,
                          ibpfRGBx888Packed, ibpfRGB888Packed, "(ippiCopy_8u_AC4C3R)"},
        MissingBufferCase{"RGB888PackedToRGBx888Packed", &CFltFormatConvert::RGB888PackedToRGBx888Packed,
                          ibpfRGB888Packed, ibpfRGBx888Packed, "(ippiCopy_8u_C3AC4R)"},
        MissingBufferCase{"BGR888PackedToRGBx888Planar", &CFltFormatConvert::BGR888PackedToRGBx888Planar,
                          ibpfBGR888Packed, ibpfRGBx888Planar, "(ippiCopy_8u_C3P3R)"},
        MissingBufferCase{"RGB888PackedToRGBx888Planar", &CFltFormatConvert::RGB888PackedToRGBx888Planar,
                          ibpfRGB888Packed, ibpfRGBx888Planar, "(ippiCopy_8u_C3P3R)"},
        MissingBufferCase{"RGBx888PackedToRGBx888Planar", &CFltFormatConvert::RGBx888PackedToRGBx888Planar,
                          ibpfRGBx888Packed, ibpfRGBx888Planar, "(ippiCopy_8u_C4P4R)"},
        MissingBufferCase{"RGBx888PlanarToRGB888Packed", &CFltFormatConvert::RGBx888PlanarToRGB888Packed,
                          ibpfRGBx888Planar, ibpfRGB888Packed, "(ippiCopy_8u_P3C3R)"},
        MissingBufferCase{"RGBx888PlanarToBGR888Packed", &CFltFormatConvert::RGBx888PlanarToBGR888Packed,
                          ibpfRGBx888Planar, ibpfBGR888Packed, "(ippiCopy_8u_P3C3R)"},
        MissingBufferCase{"RGBx888PlanarToRGBx888Packed", &CFltFormatConvert::RGBx888PlanarToRGBx888Packed,
                          ibpfRGBx888Planar, ibpfRGBx888Packed, "(ippiCopy_8u_P4C4R)"},
        MissingBufferCase{"RGB888PackedToBGR888Packed",
                          [](CFltFormatConvert& filter, const CImageLayout2D& source, CImageLayout2D&) {
                              filter.RGB888PackedToBGR888Packed(const_cast<CImageLayout2D&>(source));
                          },
                          ibpfRGB888Packed, ibpfRGB888Packed, "(ippiSwapChannels_8u_C3IR)"},
        MissingBufferCase{"CopyPlanes", &CFltFormatConvert::CopyPlanes, ibpfRGB888Planar, ibpfRGBx888Planar,
                          kNullPointers},
        MissingBufferCase{"Mono8ToMono16",
                          [](CFltFormatConvert& filter, const CImageLayout2D& source, CImageLayout2D& destination) {
                              filter.Mono8ToMono16(source, destination, 4);
                          },
                          ibpfMono8, ibpfMono12, "(ippiConvert_8u16u_C1R)"},
        MissingBufferCase{"Mono8ToRGBx888Packed", &CFltFormatConvert::Mono8ToRGBx888Packed, ibpfMono8,
                          ibpfRGBx888Packed, "(ippiCopy_8u_P4C4R)"},
        MissingBufferCase{"Mono8ToRGB888Packed", &CFltFormatConvert::Mono8ToRGB888Packed, ibpfMono8, ibpfRGB888Packed,
                          "(ippiCopy_8u_P3C3R)"},
        MissingBufferCase{"Mono8ToRGBx888Planar", &CFltFormatConvert::Mono8ToRGBx888Planar, ibpfMono8,
                          ibpfRGBx888Planar, "(ippiCopy_8u_C1R)"},
        MissingBufferCase{"Mono8ToYUV422Packed", &CFltFormatConvert::Mono8ToYUV422Packed, ibpfMono8, ibpfYUV422Packed,
                          "(ippiYCbCr422_8u_P3C2R)"},
        MissingBufferCase{"Mono8ToYUV422Planar", &CFltFormatConvert::Mono8ToYUV422Planar, ibpfMono8, ibpfYUV422Planar,
                          "(ippiCopy_8u_C1R)"},
        MissingBufferCase{"Mono8ToYUV444Packed",
                          [](CFltFormatConvert& filter, const CImageLayout2D& source, CImageLayout2D& destination) {
                              const int order[3] = {0, 1, 2};
                              filter.Mono8ToYUV444Packed(source, destination, order, 4, 2);
                          },
                          ibpfMono8, ibpfYUV444Packed, "(ippiCopy_8u_C1C3R)"},
        MissingBufferCase{"Mono8ToYUV411_UYYVYY_Packed", &CFltFormatConvert::Mono8ToYUV411_UYYVYY_Packed, ibpfMono8,
                          ibpfYUV411_UYYVYY_Packed, kNullPointers}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Thread count ----

struct PairCase
{
    const char* name;
    TImageBufferPixelFormat source;
    TImageBufferPixelFormat destination;
};

class FormatConvertThreads : public FormatConvertTest, public ::testing::WithParamInterface<PairCase>
{
protected:
    // The output bytes of converting the same noise image with threadCount threads.
    std::vector<uint8_t> convertWith(int threadCount)
    {
        // Above 32768 pixels and the parallel threshold of the striped widening: several stripes per thread.
        constexpr uint32_t kWidth = 640;
        constexpr uint32_t kHeight = 480;
        CImageLayout2D input(GetParam().source);
        makeImage(input, GetParam().source, kWidth, kHeight);
        std::mt19937 random(7);
        for (uint64_t i = 0; i < input.GetImageSize(); ++i) {
            data(input)[i] = static_cast<uint8_t>(random());
        }
        const int previous = omp_get_max_threads();
        omp_set_num_threads(threadCount);
        CImageLayout2D* const pOutput = convert(GetParam().destination, input);
        omp_set_num_threads(previous);
        std::vector<uint8_t> bytes(data(*pOutput), data(*pOutput) + pOutput->GetImageSize());
        // The fourth bytes of RGBx888Packed made from 3-byte pixels are what the installed buffer held.
        if (GetParam().destination == ibpfRGBx888Packed && GetParam().source != ibpfRGBx888Packed) {
            for (size_t i = 3; i < bytes.size(); i += 4) {
                bytes[i] = 0;
            }
        }
        if (pOutput != &input) {
            pOutput->ReleaseBuffer();
        }
        input.ReleaseBuffer();
        return bytes;
    }
};

TEST_P(FormatConvertThreads, OneThreadGivesWhatAllThreadsGive)
{
    const std::vector<uint8_t> single = convertWith(1);
    EXPECT_EQ(convertWith(omp_get_num_procs()), single);
}

INSTANTIATE_TEST_SUITE_P(Pairs, FormatConvertThreads,
                         ::testing::Values(PairCase{"RGB888PackedToBGR888Packed", ibpfRGB888Packed, ibpfBGR888Packed},
                                           PairCase{"BGR888PackedToRGBx888Packed", ibpfBGR888Packed, ibpfRGBx888Packed},
                                           PairCase{"RGBx888PackedToBGR888Packed", ibpfRGBx888Packed, ibpfBGR888Packed},
                                           PairCase{"RGB888PlanarToRGBx888Planar", ibpfRGB888Planar, ibpfRGBx888Planar},
                                           PairCase{"Mono8ToYUV411", ibpfMono8, ibpfYUV411_UYYVYY_Packed},
                                           PairCase{"Mono8ToRGB141414Packed", ibpfMono8, ibpfRGB141414Packed},
                                           PairCase{"Mono8ToMono12", ibpfMono8, ibpfMono12},
                                           PairCase{"Mono8ToYUV422Packed", ibpfMono8, ibpfYUV422Packed}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
