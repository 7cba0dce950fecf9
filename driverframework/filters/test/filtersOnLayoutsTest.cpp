// Every image filter on every format it takes, laid out on padded lines, odd line pitches, pitches that are no
// multiple of 4 and images and planes at other offsets: the rows of its result (and what it measures) equal those on
// the default layout, a filter that works in place keeps the input's layout and leaves its padding alone, and nothing
// reads or writes a sample at a misaligned address (the sanitizer build checks alignment).
#include "driverframework/CFltBayer.h"
#include "driverframework/CFltChannelSplit.h"
#include "driverframework/CFltColorTwist.h"
#include "driverframework/CFltDefectivePixel.h"
#include "driverframework/CFltFormatReinterpreter.h"
#include "driverframework/CFltGainOffsetKnee.h"
#include "driverframework/CFltLUT.h"
#include "driverframework/CFltMirror.h"
#include "driverframework/CFltPixelCorrection.h"
#include "driverframework/CFltPolarizedDataExtraction.h"
#include "driverframework/CFltSharpen.h"
#include "driverframework/CFltTapSort.h"
#include "driverframework/CVirtualBuffer.h"

#include "formatConvertFixture.h"
#include "layoutTable.h"
#include "osAbstraction/CCriticalSection.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <shared_mutex>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// What the filters of a run use besides the image: the lists, correction image, converter and layouts a stage owns.
struct FilterContext
{
    CDriver* pDriver = nullptr;
    CCriticalSection listLock;
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    int32_t maxCount = 1000;
    CImageLayout2D correction{ibpfMono32};
    std::shared_mutex correctionLock;
    uint32_t smallestFactor = 0;
    BayerMosaicConversion converter;
    CImageLayout2D work1{ibpfMono8};
    CImageLayout2D work2{ibpfMono8};
    std::vector<CImageLayout2D*> workLayouts{&work1, &work2};
    CImageLayout2D stageLayout{ibpfMono8};

    ~FilterContext()
    {
        correction.ReleaseBuffer();
        work1.ReleaseBuffer();
        work2.ReleaseBuffer();
        stageLayout.ReleaseBuffer();
    }
};

using FilterMaker = std::function<std::unique_ptr<CFltBase>(FilterContext&, const CImageLayout2D& input)>;
// Bytes of what a filter measured or stored besides its image result.
using Measurement = std::function<std::vector<uint8_t>(FilterContext&)>;

struct FilterCase
{
    std::string name;
    std::vector<TImageBufferPixelFormat> formats;
    uint32_t width;
    uint32_t height;
    // -1: the image carries no parity attribute.
    int32_t parity;
    FilterMaker make;
    Measurement measure;
};

template <typename T> std::vector<uint8_t> bytesOf(const std::vector<T>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    if (!values.empty()) {
        std::memcpy(bytes.data(), values.data(), bytes.size());
    }
    return bytes;
}

std::vector<uint8_t> listsOf(FilterContext& context)
{
    std::vector<uint8_t> bytes = bytesOf(context.xs);
    const std::vector<uint8_t> ys = bytesOf(context.ys);
    bytes.insert(bytes.end(), ys.begin(), ys.end());
    return bytes;
}

std::vector<uint8_t> correctionOf(FilterContext& context)
{
    return rowsOf(context.correction);
}

// A correction image of the input's size whose pixel i holds value(i), through the driver.
void makeCorrection(FilterContext& context, CFltPixelCorrectionBase& filter, const CImageLayout2D& input,
                    const std::function<uint32_t(uint32_t)>& value)
{
    filter.AllocateCorrectionImage(input, context.pDriver, true);
    uint8_t* const pData = context.correction.GetBuffer()->GetBufferPointer();
    const uint32_t count = input.GetWidth() * input.GetHeight();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = value(i);
        std::memcpy(pData + 4 * size_t{i}, &v, 4);
    }
}

const std::vector<TImageBufferPixelFormat> kMono = {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16};

template <typename TFilter> std::unique_ptr<CFltBase> enabled(std::unique_ptr<TFilter> pFilter)
{
    pFilter->SetEnable(true);
    return pFilter;
}

std::vector<FilterCase> filterCases()
{
    std::vector<FilterCase> cases;
    const std::vector<TImageBufferPixelFormat> tableFormats = {
        ibpfMono8,           ibpfMono10,          ibpfMono12,          ibpfMono14,
        ibpfMono16,          ibpfRGB888Packed,    ibpfBGR888Packed,    ibpfRGBx888Packed,
        ibpfRGB101010Packed, ibpfRGB121212Packed, ibpfRGB141414Packed, ibpfRGB161616Packed,
        ibpfRGB888Planar,    ibpfRGBx888Planar,   ibpfYUV422Packed,    ibpfYUV422_UYVYPacked,
        ibpfYUV444Packed};
    for (const int32_t parity : {-1, static_cast<int32_t>(bmpBG)}) {
        const std::string suffix = parity < 0 ? "" : "OnMosaic";
        cases.push_back({"LUT" + suffix, parity < 0 ? tableFormats : kMono, 8, 3, parity,
                         [](FilterContext&, const CImageLayout2D&) {
                             auto pFilter = std::make_unique<CFltLUT>();
                             pFilter->SetLUTMode(CFltLUT::lmDirect);
                             return enabled(std::move(pFilter));
                         },
                         nullptr});
        cases.push_back({"GainOffsetKnee" + suffix, parity < 0 ? tableFormats : kMono, 8, 3, parity,
                         [](FilterContext&, const CImageLayout2D&) {
                             auto pFilter = std::make_unique<CFltGainOffsetKnee>();
                             pFilter->SetGains(1.5, 0.75, 1.25, 0.9);
                             pFilter->SetOffsets(1.0, 2.0, -3.0, 4.0, 0.5);
                             return enabled(std::move(pFilter));
                         },
                         nullptr});
    }
    for (const bool isInPlace : {true, false}) {
        cases.push_back({isInPlace ? "TapSortInPlace" : "TapSortIntoANewBuffer",
                         {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16, ibpfRGB888Packed},
                         8,
                         4,
                         -1,
                         [isInPlace](FilterContext&, const CImageLayout2D&) {
                             auto pFilter = std::make_unique<CFltTapSort>();
                             pFilter->SetX(CFltTapSort::tx2XE);
                             pFilter->SetY(CFltTapSort::ty1Y2);
                             pFilter->SetInPlace(isInPlace);
                             return enabled(std::move(pFilter));
                         },
                         nullptr});
    }
    std::vector<TImageBufferPixelFormat> mirrorFormats;
    for (int value = ibpfMono8; value <= ibpfRGB888Planar; ++value) {
        const auto format = static_cast<TImageBufferPixelFormat>(value);
        if (isValidPixelFormat(format) && format != ibpfMono12Packed_V1 && format != ibpfMono12Packed_V2) {
            mirrorFormats.push_back(format);
        }
    }
    cases.push_back({"Mirror", mirrorFormats, 8, 3, -1,
                     [](FilterContext& context, const CImageLayout2D&) {
                         auto pFilter = std::make_unique<CFltMirror>(&context.stageLayout);
                         pFilter->SetChannelModes(mmTopDown | mmLeftRight, mmLeftRight, mmTopDown);
                         return enabled(std::move(pFilter));
                     },
                     nullptr});
    const auto colourTwist = [](FilterContext&, const CImageLayout2D&) {
        auto pFilter = std::make_unique<CFltColorTwist>();
        pFilter->SetMatrix({0.9, 0.1, 0.05, 2.0, 0.2, 0.7, 0.1, -3.0, 0.05, 0.15, 0.8, 5.0});
        return enabled(std::move(pFilter));
    };
    cases.push_back({"ColorTwist",
                     {ibpfRGBx888Packed, ibpfRGBx888Planar, ibpfRGB888Packed, ibpfRGB101010Packed, ibpfRGB121212Packed,
                      ibpfRGB141414Packed, ibpfRGB161616Packed, ibpfBGR888Packed, ibpfRGB888Planar, ibpfMono16},
                     9,
                     3,
                     -1,
                     colourTwist,
                     nullptr});
    // Rows long enough for the packed formats' vector steps, which read and write past a step within the row.
    cases.push_back({"ColorTwistOnLongRows",
                     {ibpfRGB888Packed, ibpfBGR888Packed, ibpfRGB121212Packed, ibpfRGB161616Packed},
                     37,
                     3,
                     -1,
                     colourTwist,
                     nullptr});
    for (const int32_t parity : {-1, static_cast<int32_t>(bmpGB)}) {
        const std::string suffix = parity < 0 ? "" : "OnMosaic";
        for (const int32_t mode : {CFltDefectivePixel::dpmReplace3x1Average, CFltDefectivePixel::dpmReplace3x3Median,
                                   CFltDefectivePixel::dpmReplace3x3FilteredAverage}) {
            cases.push_back({"DefectivePixelReplaceMode" + std::to_string(mode) + suffix, kMono, 8, 6, parity,
                             [mode](FilterContext& context, const CImageLayout2D&) {
                                 context.xs = {0, 3, 7, 4, 2, 5};
                                 context.ys = {0, 2, 5, 4, 3, 1};
                                 auto pFilter = std::make_unique<CFltDefectivePixel>(&context.listLock, &context.xs,
                                                                                     &context.ys, &context.maxCount);
                                 pFilter->SetMode(mode);
                                 return enabled(std::move(pFilter));
                             },
                             nullptr});
        }
        cases.push_back({"DefectivePixelCalibrateHotAndCold" + suffix, kMono, 8, 6, parity,
                         [](FilterContext& context, const CImageLayout2D&) {
                             auto pFilter = std::make_unique<CFltDefectivePixel>(&context.listLock, &context.xs,
                                                                                 &context.ys, &context.maxCount);
                             pFilter->SetMode(CFltDefectivePixel::dpmCalibrateHotAndCold);
                             pFilter->SetColdDeviation_pc(20);
                             return enabled(std::move(pFilter));
                         },
                         listsOf});
    }
    cases.push_back({"DarkCurrentCorrect", kMono, 8, 3, -1,
                     [](FilterContext& context, const CImageLayout2D& input) {
                         auto pFilter = std::make_unique<CFltDarkCurrent>(&context.correction, &context.correctionLock);
                         makeCorrection(context, *pFilter, input, [](uint32_t i) { return (i * 37) % 300; });
                         pFilter->SetCode(CFltPixelCorrectionBase::pccCorrect);
                         return enabled(std::move(pFilter));
                     },
                     nullptr});
    cases.push_back({"DarkCurrentAccumulate", kMono, 8, 3, -1,
                     [](FilterContext& context, const CImageLayout2D& input) {
                         auto pFilter = std::make_unique<CFltDarkCurrent>(&context.correction, &context.correctionLock);
                         makeCorrection(context, *pFilter, input, [](uint32_t i) { return i; });
                         pFilter->SetCode(CFltPixelCorrectionBase::pccAccumulate);
                         return enabled(std::move(pFilter));
                     },
                     correctionOf});
    cases.push_back({"FlatFieldCorrect", kMono, 8, 3, -1,
                     [](FilterContext& context, const CImageLayout2D& input) {
                         auto pFilter = std::make_unique<CFltFlatField>(&context.correction, &context.correctionLock,
                                                                        &context.smallestFactor);
                         makeCorrection(context, *pFilter, input, [](uint32_t i) { return 100 + (i * 53) % 400; });
                         context.smallestFactor = 100;
                         pFilter->SetCode(CFltPixelCorrectionBase::pccCorrect);
                         return enabled(std::move(pFilter));
                     },
                     nullptr});
    const int32_t algorithms[] = {bcaLinearInterpolation, bcaAdaptiveEdgeSensing, bcaPackedInterpolation,
                                  bcaLinearPacked, bcaAdaptiveEdgeSensingPlus};
    for (const int32_t algorithm : algorithms) {
        for (const TImageBufferPixelFormat output :
             {ibpfRGBx888Packed, ibpfRGB888Packed, ibpfRGB161616Packed, ibpfRGB888Planar, ibpfMono8}) {
            for (const bool isBalanced : {false, true}) {
                cases.push_back({"BayerAlgorithm" + std::to_string(algorithm) + "To" +
                                     (GetPixelFormatAsString(output) + 4) + (isBalanced ? "WithGains" : ""),
                                 kMono, 8, 6, bmpRG,
                                 [algorithm, output, isBalanced](FilterContext& context, const CImageLayout2D&) {
                                     auto pFilter =
                                         std::make_unique<CFltBayer>(&context.converter, &context.workLayouts);
                                     pFilter->SetOutputFormat(output);
                                     pFilter->SetAlgorithm(algorithm);
                                     if (isBalanced) {
                                         pFilter->SetWhiteBalanceParameters(0, 1.5, 1.0, 0.5, 1.0, 1.25);
                                     }
                                     return enabled(std::move(pFilter));
                                 },
                                 nullptr});
            }
        }
    }
    cases.push_back({"BayerPlanes", kMono, 8, 6, bmpGR,
                     [](FilterContext& context, const CImageLayout2D&) {
                         auto pFilter = std::make_unique<CFltBayer>(&context.converter, &context.workLayouts);
                         pFilter->SetBayerPlanes(true);
                         return enabled(std::move(pFilter));
                     },
                     nullptr});
    cases.push_back({"Sharpen",
                     {ibpfMono8, ibpfRGBx888Packed},
                     8,
                     3,
                     -1,
                     [](FilterContext& context, const CImageLayout2D&) {
                         auto pFilter = std::make_unique<CFltSharpen>(&context.workLayouts);
                         return enabled(std::move(pFilter));
                     },
                     nullptr});
    for (int32_t mode = CFltPolarizedDataExtraction::pmVertical;
         mode <= CFltPolarizedDataExtraction::pmDegreeOfPolarization; ++mode) {
        for (const int32_t interpolation :
             {CFltPolarizedDataExtraction::piOff, CFltPolarizedDataExtraction::piLinear}) {
            if (interpolation == CFltPolarizedDataExtraction::piLinear &&
                mode > CFltPolarizedDataExtraction::pmExtractSingle) {
                continue;
            }
            cases.push_back({"PolarizedDataExtractionMode" + std::to_string(mode) +
                                 (interpolation == CFltPolarizedDataExtraction::piLinear ? "Linear" : ""),
                             kMono, 8, 6, -1,
                             [mode, interpolation](FilterContext& context, const CImageLayout2D&) {
                                 auto pFilter = std::make_unique<CFltPolarizedDataExtraction>(context.stageLayout);
                                 CFltPolarizedDataExtraction::Parameters parameters;
                                 parameters.mode = mode;
                                 parameters.interpolation = interpolation;
                                 parameters.horizontalPosition = 1;
                                 parameters.upperLimit = 200;
                                 pFilter->SetParameters(parameters);
                                 return enabled(std::move(pFilter));
                             },
                             nullptr});
        }
    }
    for (const CFltChannelSplit::TMode mode :
         {CFltChannelSplit::csmVertical, CFltChannelSplit::csmHorizontal, CFltChannelSplit::csmExtractSingle}) {
        for (const bool isDeinterlaced : {false, true}) {
            cases.push_back(
                {"ChannelSplitMode" + std::to_string(mode) + (isDeinterlaced ? "Deinterlaced" : ""),
                 {ibpfMono8, ibpfMono12, ibpfRGB888Packed, ibpfBGR888Packed, ibpfRGBx888Packed, ibpfRGB101010Packed,
                  ibpfRGB161616Packed, ibpfRGBx888Planar, ibpfRGB888Planar, ibpfYUV444Packed, ibpfYUV444_UYVPacked},
                 8,
                 5,
                 -1,
                 [mode, isDeinterlaced](FilterContext&, const CImageLayout2D&) {
                     auto pFilter = std::make_unique<CFltChannelSplit>();
                     pFilter->SetMode(mode);
                     pFilter->SetChannelIndex(0);
                     pFilter->SetDeinterlace(isDeinterlaced);
                     return enabled(std::move(pFilter));
                 },
                 nullptr});
        }
    }
    cases.push_back({"FormatReinterpreter",
                     {ibpfMono8, ibpfMono12},
                     9,
                     3,
                     -1,
                     [](FilterContext&, const CImageLayout2D& input) {
                         auto pFilter = std::make_unique<CFltFormatReinterpreter>();
                         const TImageBufferPixelFormat format = input.GetPixelFormat();
                         const TImageBufferPixelFormat destination =
                             format == ibpfMono8 ? ibpfRGB888Packed : ibpfRGB121212Packed;
                         pFilter->SetMode(static_cast<uint32_t>(format) << 16 | static_cast<uint32_t>(destination));
                         return enabled(std::move(pFilter));
                     },
                     nullptr});
    return cases;
}

void PrintTo(const FilterCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

struct FilterOutcome
{
    int32_t result = -1;
    bool isInPlace = false;
    TImageBufferPixelFormat format = ibpfRaw;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> measured;
    size_t changedPaddingBytes = 0;
};

class FiltersOnLayouts : public FormatConvertTest, public ::testing::WithParamInterface<FilterCase>
{
protected:
    void SetUp() override
    {
        FormatConvertTest::SetUp();
        m_threads = omp_get_max_threads();
        omp_set_num_threads(1);
        // Tables of the LUT filter, one per channel and one for the greens of a mosaic: every 16-bit value has one.
        for (int n = 0; n < 4; ++n) {
            std::vector<int32_t> table(65536);
            for (size_t v = 0; v < table.size(); ++v) {
                table[v] = static_cast<int32_t>((v * static_cast<size_t>(n + 3) + 11) % 65536);
            }
            m_pRequest->GetLUTData().tables[n] = table;
        }
    }
    void TearDown() override
    {
        omp_set_num_threads(m_threads);
        FormatConvertTest::TearDown();
    }

    FilterOutcome run(TImageBufferPixelFormat format, TLayoutKind kind)
    {
        const FilterCase& c = GetParam();
        fillInstalledBuffers(true, 0x3C);
        FilterContext context;
        context.pDriver = m_pDriver.get();
        CImageLayout2D input(format);
        installImage(input, format, c.width, c.height);
        layOut(input, kind, kPaddingFill);
        writeRows(input, randomRows(input, c.width * 131 + static_cast<uint32_t>(format)));
        if (c.parity >= 0) {
            input.SetAttribute(ilaBayerMosaicParity, c.parity);
        }
        const std::vector<uint64_t> padding = paddingOffsetsOf(input);
        std::vector<uint32_t> pitches;
        for (int e = 0; e < input.GetChannelEntryCount(); ++e) {
            pitches.push_back(input.GetLinePitch(e));
        }
        std::unique_ptr<CFltBase> pFilter = c.make(context, input);
        FilterOutcome outcome;
        CImageLayout2D* const pOutput = pFilter->Execute(m_pDriver.get(), m_pRequest, &input, outcome.result);
        outcome.isInPlace = pOutput == &input;
        if (outcome.result == CProcHead::srApplied && pOutput != nullptr) {
            outcome.format = pOutput->GetPixelFormat();
            outcome.rows = rowsOf(*pOutput);
            if (outcome.isInPlace) {
                const uint8_t* const pData = data(input);
                for (const uint64_t at : padding) {
                    outcome.changedPaddingBytes += pData[at] != kPaddingFill ? 1 : 0;
                }
                std::vector<uint32_t> kept;
                for (int e = 0; e < pOutput->GetChannelEntryCount() && e < static_cast<int>(pitches.size()); ++e) {
                    kept.push_back(pOutput->GetLinePitch(e));
                }
                pitches.resize(kept.size());
                EXPECT_EQ(kept, pitches) << c.name;
            }
        }
        if (c.measure) {
            outcome.measured = c.measure(context);
        }
        if (pOutput != &input && pOutput != nullptr) {
            pOutput->ReleaseBuffer();
        }
        input.ReleaseBuffer();
        pFilter.reset();
        return outcome;
    }

    int m_threads = 1;
};

TEST_P(FiltersOnLayouts, GiveTheResultOfTheDefaultLayout)
{
    const FilterCase& c = GetParam();
    for (const TImageBufferPixelFormat format : c.formats) {
        const FilterOutcome expected = run(format, TLayoutKind::Default);
        EXPECT_EQ(expected.result, CProcHead::srApplied) << GetPixelFormatAsString(format);
        for (const LayoutKindCase& kind : layoutKinds()) {
            if (!changesLayout(kind.kind, format)) {
                continue;
            }
            const std::string what = std::string(GetPixelFormatAsString(format)) + " on " + kind.name;
            const FilterOutcome outcome = run(format, kind.kind);
            ASSERT_EQ(outcome.result, expected.result) << what;
            EXPECT_EQ(outcome.isInPlace, expected.isInPlace) << what;
            EXPECT_EQ(outcome.format, expected.format) << what;
            EXPECT_EQ(outcome.changedPaddingBytes, 0u) << what;
            EXPECT_EQ(outcome.measured, expected.measured) << what;
            ASSERT_EQ(outcome.rows.size(), expected.rows.size()) << what;
            size_t wrong = 0;
            for (size_t i = 0; i < outcome.rows.size(); ++i) {
                wrong += outcome.rows[i] != expected.rows[i] ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0u) << what << ": of " << outcome.rows.size() << " bytes";
        }
    }
}

// A buffer that holds no memory still computes a data address from its data offset: every filter refuses the image
// with the same error instead of touching that address.
TEST_P(FiltersOnLayouts, RefuseABufferThatHoldsNoMemory)
{
    const FilterCase& c = GetParam();
    if (c.name == "FormatReinterpreter") {
        GTEST_SKIP() << "relabels the layout only, reading no pixel";
    }
    const TImageBufferPixelFormat format = c.formats.front();
    FilterContext context;
    context.pDriver = m_pDriver.get();
    CImageLayout2D input(format);
    input.AttachBuffer(std::make_unique<CVirtualBuffer>(0));
    input.GetBuffer()->SetDataOffset(4096);
    input.Allocate(format, c.width, c.height);
    ASSERT_EQ(input.GetBuffer()->GetRawPointer(), nullptr);
    ASSERT_NE(input.GetBuffer()->GetBufferPointer(), nullptr);
    if (c.parity >= 0) {
        input.SetAttribute(ilaBayerMosaicParity, c.parity);
    }
    std::unique_ptr<CFltBase> pFilter = c.make(context, input);
    m_logger.clear();
    int32_t result = -1;
    EXPECT_EQ(pFilter->Execute(m_pDriver.get(), m_pRequest, &input, result), &input);
    EXPECT_EQ(result, CProcHead::srFailed);
    const std::vector<std::string> errors = m_logger.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Either source or destination pointer is null"), std::string::npos) << errors[0];
    pFilter.reset();
}

INSTANTIATE_TEST_SUITE_P(Filters, FiltersOnLayouts, ::testing::ValuesIn(filterCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace zv::test
