/*
 * Tests the colour processing stage on a request of a test driver, mostly by writing features,
 * calling Prepare and looking at the filters' settings. Table-driven cases cover the choice of
 * conversion and output format, and which features the change handler hides. Two tests also run
 * Execute on small generated images, with the following stages unhooked. Others feed the stage an
 * exception from its predecessor and call its handler with bad records.
 */
#include "driverframework/CBayerConversionFunc.h"

#include "bayerTestImages.h"
#include "colourProcessingFixture.h"
#include "driverframework/CFuncObjChain.h"
#include "driverframework/SkippedBufferCounter.h"
#include "driverframework/chainStages.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/requestTemplate.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Stage = CBayerConversionFunc;
using colourprocessing::getDouble;
using colourprocessing::getInt;
using colourprocessing::setDouble;
using colourprocessing::setInt;

// The driver's colour processing stage on request 0, which uses the setting "Base".
class CBayerConversionFuncTest : public colourprocessing::ColourProcessingStageTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the driver, request and stage used below belong to
        // it.
        ColourProcessingStageTest::SetUp();
        // A fatal failure inside a helper only returns from that helper. The macro makes it stop
        // SetUp too, so no test runs on an unbound request.
        ASSERT_NO_FATAL_FAILURE(bindRequestsToBase(1));
        ASSERT_NE(m_pRequest->GetImageProcessingFirstEntry(), INVALID_ID);
    }

    // Reaches a feature in the driver's setting template, where the registered defaults are found,
    // and not in the setting the request uses.
    HOBJ templateFeature(uint32_t index) const
    {
        return entryIn(entryIn(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex), index);
    }
    void setTransfer(int formatClass) { m_pDriver->GetTestDeviceHead()->setTransferFormatClass(formatClass); }

    // Runs the stage's Prepare as if the image arrived in one format and was wanted in another.
    // Formats and candidates are written anew on each call, so a second call in the same test does
    // not start from what the first one left in the request.
    int prepare(TImageBufferPixelFormat current, TImageBufferPixelFormat destination)
    {
        ProcessingParameters& parameters = m_pRequest->GetProcessingParameters();
        parameters.currentPixelFormat = current;
        parameters.destinationPixelFormat = destination;
        parameters.candidateInputFormats = {ibpfMono8,  ibpfMono10,          ibpfMono12,       ibpfMono16,
                                            ibpfMono14, ibpfMono12Packed_V2, ibpfRGBx888Packed};
        return m_pStage->Prepare(*m_pRequest);
    }
    // The request's own filters and chosen kind, which is where the effects of Prepare show up.
    Stage::CData& data() { return m_pStage->GetRequestData(*m_pRequest); }
};

TEST_F(CBayerConversionFuncTest, RegistersItsFeaturesWithTheirDefaults)
{
    EXPECT_EQ(nameOf(templateFeature(Stage::fiColorProcessing)), "ColorProcessing");
    EXPECT_EQ(getInt(templateFeature(Stage::fiColorProcessing)), 0);
    EXPECT_EQ(getInt(templateFeature(Stage::fiBayerConversionMode)), 2);
    EXPECT_EQ(getInt(templateFeature(Stage::fiSharpenThreshold)), 10);
    EXPECT_EQ(getDouble(templateFeature(Stage::fiSharpenGain)), 10.0);
    // Index -1 reads a limit instead of the value: the gain is 10 by default and may go up to 100.
    EXPECT_EQ(getDouble(templateFeature(Stage::fiSharpenGain), -1), 100.0);
    EXPECT_EQ(nameOf(templateFeature(Stage::fiFilter)), "Filter");
    EXPECT_EQ(getInt(templateFeature(Stage::fiFilter)), 0);
    EXPECT_EQ(nameOf(templateFeature(Stage::fiSaturation)), "Saturation");
    EXPECT_TRUE(isInvisible(templateFeature(Stage::fiSaturation)));
    const HOBJ hMode = entryIn(templateFeature(Stage::fiSaturation), 0);
    EXPECT_EQ(nameOf(hMode), "Mode");
    EXPECT_EQ(nameOf(entryIn(templateFeature(Stage::fiSaturation), 2)), "UVWeighting");
    // Zeroed first, so that a call which wrote nothing could not pass by chance.
    ParamRecord visibility{};
    ASSERT_EQ(zvCompGetParam(hMode, pidVisibility, nullptr, 0, &visibility, 1, 1), 0);
    EXPECT_EQ(visibility.value.uintRep, static_cast<uint32_t>(cvExpert));
    // The stage's chain key makes it the chain's colour processing stage.
    EXPECT_EQ(m_pStage->GetName(), "ColorProcessing");
}

// One row of the conversion table: first the settings and formats that go in, then what Prepare
// should have chosen. The filter's output and the request's format afterwards are separate fields
// because they can differ: with ibpfRaw coming in, the filter is set to ibpfRGBx888Packed while
// the request stays at ibpfRaw.
struct KindCase
{
    // Also becomes the test's name suffix, so it has to be unique within the table and made of
    // letters and digits only.
    const char* name;
    int transfer;
    int32_t mode;
    int32_t algorithm;
    TImageBufferPixelFormat destination;
    TImageBufferPixelFormat current;
    bool isBayerOn;
    int32_t kind;
    TImageBufferPixelFormat output;
    TImageBufferPixelFormat currentAfter;
    // Not always the number written to the feature: setting 2 arrives in the filter as 0, while 3,
    // 4 and 5 arrive unchanged. It is compared only when the filter is on.
    int32_t filterAlgorithm;
};

class CBayerConversionFuncKind : public CBayerConversionFuncTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(CBayerConversionFuncKind, ChoosesKindAndOutputFormat)
{
    const KindCase& c = GetParam();
    // The transfer format comes before the features, so that handlers run by the writes below
    // already see it.
    setTransfer(c.transfer);
    ASSERT_EQ(setInt(feature(Stage::fiColorProcessing), c.mode), 0);
    ASSERT_EQ(setInt(feature(Stage::fiBayerConversionMode), c.algorithm), 0);
    ASSERT_EQ(prepare(c.current, c.destination), 0);
    CFltBayer& bayer = data().m_bayer;
    EXPECT_EQ(bayer.IsEnabled(), c.isBayerOn);
    EXPECT_EQ(data().m_kind, c.kind);
    EXPECT_EQ(bayer.GetDestinationFormat(), c.output);
    EXPECT_EQ(m_pRequest->GetProcessingParameters().currentPixelFormat, c.currentAfter);
    // With the filter off, the algorithm and the planes flag are not compared, and the 0 in such
    // rows only fills the field.
    if (c.isBayerOn) {
        EXPECT_EQ(bayer.GetAlgorithm(), c.filterAlgorithm);
        EXPECT_EQ(bayer.IsBayerPlanes(), c.kind == 3);
    }
}

// The rows are best read in pairs. With a planar destination, algorithms 3 and 4 give kind 4 and
// keep the planar output, while algorithm 0 falls back to kind 0 and ibpfRGBx888Packed. In mode 0
// the transfer format decides: Bayer data switches the filter on, mono data leaves it off and the
// format unchanged. Packed 12-bit mono comes out as unpacked ibpfMono12.
INSTANTIATE_TEST_SUITE_P(
    Cases, CBayerConversionFuncKind,
    ::testing::Values(
        KindCase{"AutoBayerMono8", 2, 0, 2, ibpfAuto, ibpfMono8, true, 0, ibpfRGBx888Packed, ibpfRGBx888Packed, 0},
        KindCase{"AutoBayerMono12", 2, 0, 2, ibpfAuto, ibpfMono12, true, 0, ibpfRGB121212Packed, ibpfRGB121212Packed,
                 0},
        KindCase{"AutoMonoTransferIsOff", 1, 0, 2, ibpfAuto, ibpfMono8, false, 0, ibpfMono8, ibpfMono8, 0},
        KindCase{"DestinationRGB888Packed", 2, 2, 2, ibpfRGB888Packed, ibpfMono8, true, 0, ibpfRGB888Packed,
                 ibpfRGB888Packed, 0},
        KindCase{"PlanarPackedInterpolation", 2, 2, 3, ibpfRGBx888Planar, ibpfMono8, true, 4, ibpfRGBx888Planar,
                 ibpfRGBx888Planar, 3},
        KindCase{"PlanarLinearPacked", 2, 2, 4, ibpfRGBx888Planar, ibpfMono8, true, 4, ibpfRGBx888Planar,
                 ibpfRGBx888Planar, 4},
        KindCase{"PlanarLinearInterpolation", 2, 2, 0, ibpfRGBx888Planar, ibpfMono8, true, 0, ibpfRGBx888Packed,
                 ibpfRGBx888Packed, 0},
        KindCase{"MonoDestinationMono10", 1, 2, 2, ibpfMono8, ibpfMono10, true, 2, ibpfMono10, ibpfMono10, 0},
        KindCase{"MonoDestinationMono12Packed", 1, 2, 2, ibpfMono8, ibpfMono12Packed_V2, true, 2, ibpfMono12,
                 ibpfMono12, 0},
        KindCase{"ColorBayerToMono16", 1, 3, 1, ibpfAuto, ibpfMono16, true, 2, ibpfMono16, ibpfMono16, 1},
        KindCase{"RawToPlanesMono8", 1, 4, 5, ibpfAuto, ibpfMono8, true, 3, ibpfMono8, ibpfMono8, 5},
        KindCase{"DestinationRawLeavesTheFilterOff", 2, 2, 2, ibpfRaw, ibpfMono8, false, 0, ibpfMono8, ibpfMono8, 0},
        KindCase{"RawMode", 2, 1, 2, ibpfAuto, ibpfMono8, false, 0, ibpfMono8, ibpfMono8, 0},
        KindCase{"RawCurrentFormatStaysRaw", 2, 2, 2, ibpfAuto, ibpfRaw, true, 0, ibpfRGBx888Packed, ibpfRaw, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CBayerConversionFuncTest, SharpenFollowsFilterUnlessTheModeIsRaw)
{
    setTransfer(2);
    ASSERT_EQ(setInt(feature(Stage::fiFilter), 1), 0);
    // Taken before Prepare, because the request's buffer count is compared as a difference and
    // need not start at zero.
    const uint32_t before = m_pRequest->GetIntermediateBufferCount();
    ASSERT_EQ(prepare(ibpfMono8, ibpfAuto), 0);
    EXPECT_TRUE(data().m_sharpen.IsEnabled());
    EXPECT_EQ(data().m_sharpen.GetMode(), 0);
    // Here sharpening is a filter of its own behind the Bayer filter, not a part of the
    // conversion.
    EXPECT_FALSE(data().m_bayer.IsSharpenInside());
    // The Bayer filter writes a buffer of its own, the sharpen filter works in place.
    EXPECT_EQ(m_pRequest->GetIntermediateBufferCount(), before + 1);

    // The Filter feature is still 1, so the sharpen filter can only go off because of the raw
    // mode.
    ASSERT_EQ(setInt(feature(Stage::fiColorProcessing), Stage::cpmRaw), 0);
    ASSERT_EQ(prepare(ibpfMono8, ibpfAuto), 0);
    EXPECT_FALSE(data().m_sharpen.IsEnabled());
    EXPECT_FALSE(data().m_bayer.IsEnabled());
}

TEST_F(CBayerConversionFuncTest, SharpenParametersReachTheFilterOnlyWhenTheyChange)
{
    setTransfer(2);
    // The first Prepare brings the default threshold and gain into the filter, so that the second
    // one has nothing new to report.
    ASSERT_EQ(prepare(ibpfMono8, ibpfAuto), 0);
    // Cleared by hand, since the filter is not executed here. If the flag is still false after the
    // next Prepare, equal values did not set it again.
    data().m_bayer.SetSharpenParametersChanged(false);
    ASSERT_EQ(prepare(ibpfMono8, ibpfAuto), 0);
    EXPECT_FALSE(data().m_bayer.IsSharpenParametersChanged());
    ASSERT_EQ(setInt(feature(Stage::fiSharpenThreshold), 25), 0);
    ASSERT_EQ(setDouble(feature(Stage::fiSharpenGain), 12.5), 0);
    ASSERT_EQ(prepare(ibpfMono8, ibpfAuto), 0);
    EXPECT_TRUE(data().m_bayer.IsSharpenParametersChanged());
    EXPECT_EQ(data().m_bayer.GetSharpenThreshold(), 25);
    EXPECT_EQ(data().m_bayer.GetSharpenGain(), 12.5);
}

TEST_F(CBayerConversionFuncTest, SaturationLimitsAndFactors)
{
    const HOBJ hSaturation = feature(Stage::fiSaturation);
    // Values beyond the limits are refused by the write itself, before any Prepare: 401 for the
    // saturation and 2.5 for the weighting.
    EXPECT_NE(setInt(entryIn(hSaturation, 1), 401), 0);
    EXPECT_NE(setDouble(entryIn(hSaturation, 2), 2.5), 0);
    // Entry 0 is the saturation's own mode and switches it on; the two factors are entries 1 and
    // 2.
    ASSERT_EQ(setInt(entryIn(hSaturation, 0), 1), 0);
    ASSERT_EQ(setInt(entryIn(hSaturation, 1), 150), 0);
    ASSERT_EQ(setDouble(entryIn(hSaturation, 2), 1.4), 0);
    setTransfer(2);
    ASSERT_EQ(prepare(ibpfMono8, ibpfAuto), 0);
    // The saturation is given in percent, so 150 becomes 1.5. The UV value multiplies it by the
    // weighting: 1.5 * 1.4 = 2.1, compared with a tolerance because the product is rounded.
    EXPECT_DOUBLE_EQ(data().m_bayer.GetSaturation(), 1.5);
    EXPECT_DOUBLE_EQ(data().m_bayer.GetUVSaturation(), 2.1);
    // The converter has no YUV output: the kind stays RGB.
    EXPECT_EQ(data().m_kind, 0);
}

// Stands in front of the stage and throws from Prepare.
class CThrowingStage : public CFuncObj
{
public:
    CThrowingStage() : CFuncObj(nullptr, "Thrower") {}
    int Prepare(CProcHead&) override { throw EInvalidListID("no such list"); }
    int Execute(CProcHead&) override { return 0; }
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
};

TEST_F(CBayerConversionFuncTest, AnExceptionInPrepareBecomesAnInternalError)
{
    CThrowingStage thrower;
    // The real predecessor is put back right after the call and before the first check. A failing
    // ASSERT returns at once and would otherwise leave the chain pointing to a local object that
    // is gone.
    CFuncObj* const pPredecessor = m_pStage->GetPredecessor();
    m_pStage->SetPredecessor(&thrower);
    setTransfer(2);
    const int result = prepare(ibpfMono8, ibpfAuto);
    m_pStage->SetPredecessor(pPredecessor);
    // The stage answers with its own code; the code of the exception, -2020, survives only in the
    // text.
    EXPECT_EQ(result, -2122);
    int32_t code = 0;
    char text[512] = {};
    // Passes the capacity of the text buffer in.
    size_t size = sizeof(text);
    ASSERT_EQ(kelvaneGetLastError(&code, text, &size), 0);
    EXPECT_EQ(code, -2122);
    EXPECT_EQ(std::string(text), "ERROR!!! no such list(-2020).");
    bool isLogged = false;
    // The log is searched for a part of the message, so other errors or text around it do not
    // matter.
    for (const std::string& message : m_logger.messagesOfLevel('E')) {
        isLogged = isLogged || message.find("Prepare(1794): ERROR!!! no such list(-2020).") != std::string::npos;
    }
    EXPECT_TRUE(isLogged);
}

TEST_F(CBayerConversionFuncTest, ExecuteDemosaicsTheCurrentImageAndRecordsTheResult)
{
    setTransfer(2);
    // Chooses the slot for the stage's result, which is read back from entry 9 below.
    m_pStage->SetChainIndex(9);
    ASSERT_EQ(prepare(ibpfMono8, ibpfAuto), 0);
    // A scene of one colour makes the expected result exact: wherever a pixel lies in the mosaic,
    // its missing channels are interpolated from equal neighbours, so even the corner pixel (7, 5)
    // of the 8 x 6 image has to be 200, 100, 50.
    makeScene(ibpfMono8, 8, 6, bmpBG, [](int32_t, int32_t) { return Rgb{200, 100, 50}; });
    m_pRequest->SetCurrentLayout(&m_input);
    // The stages behind, not prepared here, stay out: the image is looked at as this stage leaves it.
    CFuncObj* const pSuccessor = m_pStage->GetSuccessor();
    m_pStage->SetSuccessor(nullptr);
    m_pStage->Execute(*m_pRequest);
    m_pStage->SetSuccessor(pSuccessor);
    const CImageLayout2D* pOutput = m_pRequest->GetCurrentLayout();
    // A new layout shows that the conversion did not write over the input.
    ASSERT_NE(pOutput, &m_input);
    EXPECT_EQ(pOutput->GetPixelFormat(), ibpfRGBx888Packed);
    EXPECT_EQ(rgbAt(*pOutput, 7, 5), (Rgb{200, 100, 50}));
    int32_t parity = -1;
    // The output is no mosaic any more, so the parity must be gone; a later stage could otherwise
    // demosaic it again.
    EXPECT_FALSE(pOutput->GetAttribute(ilaBayerMosaicParity, parity));
    // The results are looked up in the request's info list only after this flush.
    m_pRequest->FlushRequestInfo();
    const HOBJ hResults =
        entryIn(entryIn(m_pRequest->GetRequestList(), kRequestInfoIndex), kInfoImageProcessingResultsIndex);
    EXPECT_EQ(readInt(entryIn(hResults, 9)), CProcHead::srApplied);
}

// "ColorBayer" on a mono device: the filter is on, but a buffer without parity passes and is counted.
TEST_F(CBayerConversionFuncTest, AMonoBufferWithoutParityPassesUnconverted)
{
    setTransfer(1);
    ASSERT_EQ(setInt(feature(Stage::fiColorProcessing), Stage::cpmColorBayer), 0);
    ASSERT_EQ(prepare(ibpfMono8, ibpfAuto), 0);
    // The filter is on after Prepare, so it is the missing parity of the buffer, and not the
    // settings, that stops the conversion in Execute.
    EXPECT_TRUE(data().m_bayer.IsEnabled());
    // The -1 stands for no parity; the same 8 x 6 size as above is used with a simple ramp in x.
    makeMosaic(ibpfMono8, 8, 6, -1, [](int32_t x, int32_t) { return x; });
    m_pRequest->SetCurrentLayout(&m_input);
    CFuncObj* const pSuccessor = m_pStage->GetSuccessor();
    m_pStage->SetSuccessor(nullptr);
    m_pStage->Execute(*m_pRequest);
    m_pStage->SetSuccessor(pSuccessor);
    // The very same layout object comes out, so the image was neither converted nor copied.
    EXPECT_EQ(m_pRequest->GetCurrentLayout(), &m_input);
    EXPECT_EQ(m_pStage->GetSkippedBufferCounter().GetCount(), 1);
}

struct VisibilityCase
{
    const char* name;
    int transfer;
    int32_t mode;
    int32_t algorithm;
    int32_t whiteBalance;
    int32_t aoiMode;
    // Expected hidden: WhiteBalance, BayerConversionMode, WhiteBalanceCalibration, Filter, the sharpen pair,
    // the selected set (index whiteBalance + 10) and its WBAoi.
    bool whiteBalanceHidden;
    bool algorithmHidden;
    bool calibrationHidden;
    bool filterHidden;
    bool sharpenHidden;
    bool setHidden;
    bool aoiHidden;
};

class CBayerConversionFuncVisibility : public CBayerConversionFuncTest,
                                       public ::testing::WithParamInterface<VisibilityCase>
{
};

TEST_P(CBayerConversionFuncVisibility, TheHandlerShowsWhatMatters)
{
    const VisibilityCase& c = GetParam();
    setTransfer(c.transfer);
    // User sets start at white balance 6 and lie 10 further on in the feature list: 7 selects
    // feature 17. A preset such as 3 has no set, so the first one, feature 16, is taken instead
    // and expected to be hidden.
    const HOBJ hSet = feature(static_cast<uint32_t>(std::max(c.whiteBalance, 6)) + 10);
    // Written before the mode, so the handler's last run finds the whole combination in place.
    ASSERT_EQ(setInt(entryIn(hSet, Stage::wbeAoiMode), c.aoiMode), 0);
    ASSERT_EQ(setInt(feature(Stage::fiBayerConversionMode), c.algorithm), 0);
    ASSERT_EQ(setInt(feature(Stage::fiWhiteBalance), c.whiteBalance), 0);
    // The mode last: its change runs the handler with the transfer format now in place.
    ASSERT_EQ(setInt(feature(Stage::fiColorProcessing), c.mode == 0 ? 1 : 0), 0);
    ASSERT_EQ(setInt(feature(Stage::fiColorProcessing), c.mode), 0);
    EXPECT_EQ(isInvisible(feature(Stage::fiWhiteBalance)), c.whiteBalanceHidden);
    EXPECT_EQ(isInvisible(feature(Stage::fiBayerConversionMode)), c.algorithmHidden);
    EXPECT_EQ(isInvisible(feature(Stage::fiWhiteBalanceCalibration)), c.calibrationHidden);
    EXPECT_EQ(isInvisible(feature(Stage::fiFilter)), c.filterHidden);
    EXPECT_EQ(isInvisible(feature(Stage::fiSharpenThreshold)), c.sharpenHidden);
    EXPECT_EQ(isInvisible(feature(Stage::fiSharpenGain)), c.sharpenHidden);
    EXPECT_EQ(isInvisible(hSet), c.setHidden);
    EXPECT_EQ(isInvisible(entryIn(hSet, Stage::wbeAoi)), c.aoiHidden);
    // Of the four user sets only the selected one may show. With a preset selected, none is left
    // out of the loop and all four have to be hidden.
    for (int32_t other = 6; other <= 9; ++other) {
        if (other != c.whiteBalance) {
            EXPECT_TRUE(isInvisible(feature(static_cast<uint32_t>(other) + 10))) << other;
        }
    }
}

// Each row differs from the others in what hides a feature. The sharpen pair shows in the two rows
// with algorithm 5, even where the algorithm itself is hidden. A set's AOI needs both a visible
// set and AOI mode 2: the row with white balance 8 has both, while the preset row has mode 2 but
// no visible set.
INSTANTIATE_TEST_SUITE_P(
    Cases, CBayerConversionFuncVisibility,
    ::testing::Values(
        VisibilityCase{"AutoOnMonoHidesAll", 1, 0, 2, 6, 2, true, true, true, true, true, true, true},
        VisibilityCase{"AutoOnBayerShowsUserSet", 2, 0, 2, 7, 0, false, false, false, false, true, false, true},
        VisibilityCase{"UseAoiShowsTheSetsAoi", 2, 2, 0, 8, 2, false, false, false, false, true, false, false},
        VisibilityCase{"PresetHidesCalibration", 2, 2, 2, 3, 2, false, false, true, false, true, true, true},
        VisibilityCase{"EdgeSensingPlusShowsSharpen", 2, 2, 5, 6, 1, false, false, false, false, false, false, true},
        VisibilityCase{"ToMonoHidesTheAlgorithm", 1, 3, 5, 9, 0, false, true, false, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A change inside the selected set reaches the handler through the set's own callback.
TEST_F(CBayerConversionFuncTest, ChangingTheSetsAoiModeShowsOrHidesItsAoi)
{
    setTransfer(2);
    ASSERT_EQ(setInt(feature(Stage::fiColorProcessing), Stage::cpmColorBayer), 0);
    ASSERT_EQ(setInt(feature(Stage::fiWhiteBalance), 6), 0);
    const HOBJ hSet = feature(Stage::fiWhiteBalanceSettings1);
    // The starting point has to be hidden, or the change below would prove nothing.
    ASSERT_TRUE(isInvisible(entryIn(hSet, Stage::wbeAoi)));
    ASSERT_EQ(setInt(entryIn(hSet, Stage::wbeAoiMode), 2), 0);
    EXPECT_FALSE(isInvisible(entryIn(hSet, Stage::wbeAoi)));
    // Back to another mode, to show that the handler hides the AOI as well as showing it.
    ASSERT_EQ(setInt(entryIn(hSet, Stage::wbeAoiMode), 1), 0);
    EXPECT_TRUE(isInvisible(entryIn(hSet, Stage::wbeAoi)));
}

// Breaks one input of the handler at a time: a null stage pointer, a record that is not a pointer,
// and no caller record. Each gives -2108.
TEST_F(CBayerConversionFuncTest, TheHandlerWithoutABoundStageIsAnInvalidParameter)
{
    ParamRecord caller{};
    caller.type = prtInt;
    caller.value.intRep = static_cast<int32_t>(feature(Stage::fiColorProcessing));
    ParamRecord noStage{};
    noStage.type = prtPointer;
    noStage.value.ptrRep = nullptr;
    EXPECT_EQ(Stage::BayerConversionPropChangedStub(0, 0, &noStage, 1, &caller, 1), -2108);
    ParamRecord notPointer{};
    notPointer.type = prtInt;
    EXPECT_EQ(Stage::BayerConversionPropChangedStub(0, 0, &notPointer, 1, &caller, 1), -2108);
    ParamRecord stage{};
    stage.type = prtPointer;
    stage.value.ptrRep = m_pStage;
    EXPECT_EQ(Stage::BayerConversionPropChangedStub(0, 0, &stage, 1, nullptr, 0), -2108);
    // The counter-check: the same stage and caller records together are accepted, so the failures
    // above come from the one input that was changed.
    EXPECT_EQ(Stage::BayerConversionPropChangedStub(0, 0, &stage, 1, &caller, 1), 0);
}

} // namespace
} // namespace zv::test
