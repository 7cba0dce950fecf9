/*
 * Tests how the Bayer conversion stage carries white balance features into its filter and writes a
 * measured calibration back into the settings. A test picks a preset or user set, calls prepare()
 * to pass the settings to a request's filter, and, where an image matters, fills m_input and runs
 * the stage on it. A calibration spans both steps: preparing consumes the "calibrate" feature and
 * leaves the stage pending, executing stores gains and a verdict in the user set. The pending
 * state belongs to the stage and is shared by the requests, while filters are held per request, so
 * several tests interleave two requests.
 */
#include "driverframework/CBayerConversionFunc.h"

#include "bayerTestImages.h"
#include "colourProcessingFixture.h"
#include "driverframework/CDecouplerFunc.h"
#include "driverframework/CFuncObjChain.h"
#include "driverframework/chainStages.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/requestTemplate.h"
#include "imageRequestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

using Stage = CBayerConversionFunc;
using colourprocessing::getDouble;
using colourprocessing::getInt;
using colourprocessing::setDouble;
using colourprocessing::setInt;

// The driver's colour processing stage; requests 0 and 1 use the setting "Base" of a Bayer device.
class CBayerWhiteBalanceTest : public colourprocessing::ColourProcessingStageTest
{
protected:
    void SetUp() override
    {
        ColourProcessingStageTest::SetUp();
        m_pDriver->GetTestDeviceHead()->setTransferFormatClass(2);
        // A fatal failure inside a helper returns from that helper alone; the macro makes SetUp
        // stop here too.
        ASSERT_NO_FATAL_FAILURE(bindRequestsToBase(2));
    }

    // Entry of the user set (1 to 4) in the base setting.
    HOBJ setEntry(int set, uint32_t index) const
    {
        // The four sets are consecutive features, so set 3 is found two places after the first. A
        // set number outside 1 to 4 would address an unrelated feature.
        return entryIn(feature(Stage::fiWhiteBalanceSettings1 + static_cast<uint32_t>(set) - 1), index);
    }
    // The index runs over x, y, width and height, 0 to 3.
    HOBJ aoiEntry(int set, uint32_t index) const { return entryIn(setEntry(set, Stage::wbeAoi), index); }

    CProcHead& request(size_t nr = 0) { return *m_pDriver->GetRequest(nr); }
    Stage::CData& data(size_t nr = 0) { return m_pStage->GetRequestData(request(nr)); }
    // The filter lives in the stage's data for one request, so what is prepared for request 0
    // cannot be read through bayer(1).
    CFltBayer& bayer(size_t nr = 0) { return data(nr).m_bayer; }

    // Fixes a Mono8 to RGB888Packed conversion and returns the stage's result, 0 on success. Runs
    // no image, so a calibration started here stays pending until an Execute or a later preset.
    int prepare(size_t nr = 0)
    {
        ProcessingParameters& parameters = request(nr).GetProcessingParameters();
        parameters.currentPixelFormat = ibpfMono8;
        parameters.destinationPixelFormat = ibpfRGB888Packed;
        parameters.candidateInputFormats = {ibpfMono8};
        return m_pStage->Prepare(request(nr));
    }
    // Runs the stage on a mosaic of the scene; the request's new image.
    const CImageLayout2D& execute(size_t nr = 0)
    {
        // m_input must have been filled by makeScene or flatScene before. It is not consumed, so a
        // test may execute the same image twice.
        request(nr).SetCurrentLayout(&m_input);
        m_pStage->Execute(request(nr));
        return *request(nr).GetCurrentLayout();
    }
    // Values 0 to 5 of the feature are the light source presets and the user sets follow, so set 1
    // is value 6 and set 4 is value 9.
    void selectUserSet(int set) { ASSERT_EQ(setInt(feature(Stage::fiWhiteBalance), 5 + set), 0); }
    // This alone starts nothing: the next prepare() sees the 1, resets the feature to 0 and makes
    // the calibration pending.
    void requestCalibration() { ASSERT_EQ(setInt(feature(Stage::fiWhiteBalanceCalibration), 1), 0); }
    // With one colour everywhere, each channel's mean equals that colour's component whatever area
    // is measured, so expected gains can be worked out by hand.
    void flatScene(int32_t width, int32_t height, Rgb colour)
    {
        makeScene(ibpfMono8, width, height, bmpRG, [&](int32_t, int32_t) { return colour; });
    }
    std::vector<double> filterGains(size_t nr = 0)
    {
        std::vector<double> gains(3);
        bayer(nr).GetWhiteBalanceGains(gains[0], gains[1], gains[2]);
        return gains;
    }
    // Reads the gains from the settings tree, not from the filter, and so shows what a calibration
    // has stored. The order is red, green, blue.
    std::vector<double> setGains(int set)
    {
        return {getDouble(setEntry(set, Stage::wbeRedGain)), getDouble(setEntry(set, Stage::wbeGreenGain)),
                getDouble(setEntry(set, Stage::wbeBlueGain))};
    }
};

TEST_F(CBayerWhiteBalanceTest, TheTemplateAndItsFourCopiesHoldTheEightEntries)
{
    const HOBJ hTemplate = m_pStage->GetWhiteBalanceTemplate();
    EXPECT_EQ(nameOf(hTemplate), "WhiteBalanceParameter");
    EXPECT_EQ(visibilityOf(hTemplate), static_cast<uint32_t>(cvExpert));
    // Value 6 is user set 1, so a device starts on a user set with no calibration requested.
    EXPECT_EQ(getInt(feature(Stage::fiWhiteBalance)), 6);
    EXPECT_EQ(getInt(feature(Stage::fiWhiteBalanceCalibration)), 0);
    // The position in this array is the entry's index in the list; it has to stay in step with the
    // stage's entry constants.
    const char* const names[8] = {"WBAoiMode", "WBAoi",     "TotalGain", "Offset",
                                  "RedGain",   "GreenGain", "BlueGain",  "WBResult"};
    // The template goes through the same checks as its copies, so a default that got lost in
    // copying shows up as a difference between the lists.
    std::vector<HOBJ> lists{hTemplate};
    for (uint32_t i = 0; i < 4; ++i) {
        const HOBJ hSet = feature(Stage::fiWhiteBalanceSettings1 + i);
        EXPECT_EQ(nameOf(hSet), "WhiteBalanceSettings-" + std::to_string(i + 1));
        lists.push_back(hSet);
    }
    for (const HOBJ hList : lists) {
        for (uint32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(nameOf(entryIn(hList, i)), names[i]);
        }
        EXPECT_EQ(visibilityOf(entryIn(hList, Stage::wbeAoiMode)), static_cast<uint32_t>(cvGuru));
        const HOBJ hAoi = entryIn(hList, Stage::wbeAoi);
        EXPECT_NE(flagsOf(hAoi) & cfInvisible, 0U);
        EXPECT_EQ(visibilityOf(hAoi), static_cast<uint32_t>(cvGuru));
        const int32_t aoi[4] = {295, 215, 50, 50};
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(getInt(entryIn(hAoi, i)), aoi[i]);
            // Index -2 reads the lower limit of a property and -1 the upper one; without an index
            // the current value is read.
            EXPECT_EQ(getInt(entryIn(hAoi, i), -2), 0);
            EXPECT_EQ(visibilityOf(entryIn(hAoi, i)), static_cast<uint32_t>(cvGuru));
        }
        EXPECT_EQ(getInt(entryIn(hAoi, 2), -1), 100000);
        EXPECT_EQ(getDouble(entryIn(hList, Stage::wbeTotalGain), -1), 4.0);
        EXPECT_EQ(getDouble(entryIn(hList, Stage::wbeTotalGain)), 1.0);
        EXPECT_NE(flagsOf(entryIn(hList, Stage::wbeOffset)) & cfInvisible, 0U);
        EXPECT_EQ(getDouble(entryIn(hList, Stage::wbeRedGain), -2), 0.1);
        EXPECT_EQ(getDouble(entryIn(hList, Stage::wbeBlueGain), -1), 10.0);
        const HOBJ hResult = entryIn(hList, Stage::wbeResult);
        // Both access bits are masked and only the read bit may remain: the verdict can be read by
        // the application but not written by it.
        EXPECT_EQ(flagsOf(hResult) & (cfWriteAccess | cfReadAccess), static_cast<uint32_t>(cfReadAccess));
        EXPECT_EQ(getInt(hResult), 0);
    }
}

// One light source and the gains it stands for. Red has no field because it is the reference with
// gain 1.0 in all presets.
struct PresetCase
{
    const char* name;
    int32_t whiteBalance;
    double green;
    double blue;
};

class CBayerWhiteBalancePreset : public CBayerWhiteBalanceTest, public ::testing::WithParamInterface<PresetCase>
{
};

// Starts a calibration first, so that the test also covers leaving the pending state. The preset
// takes effect at the second prepare(), not when the feature is set.
TEST_P(CBayerWhiteBalancePreset, HandsTheLightSourceGainsToTheFilter)
{
    // A pending calibration is dropped by a preset.
    selectUserSet(1);
    requestCalibration();
    ASSERT_EQ(prepare(), 0);
    ASSERT_TRUE(m_pStage->IsCalibrationPending());
    ASSERT_EQ(setInt(feature(Stage::fiWhiteBalance), GetParam().whiteBalance), 0);
    ASSERT_EQ(prepare(), 0);
    EXPECT_FALSE(m_pStage->IsCalibrationPending());
    EXPECT_EQ(bayer().GetWhiteBalanceMode(), 0);
    EXPECT_EQ(bayer().GetWhiteBalanceGain(0), 1.0);
    EXPECT_EQ(bayer().GetWhiteBalanceGain(1), GetParam().green);
    EXPECT_EQ(bayer().GetWhiteBalanceGain(2), GetParam().blue);
    EXPECT_EQ(bayer().GetWhiteBalanceOffset(), 0.0);
    EXPECT_EQ(bayer().GetWhiteBalanceTotalGain(), 1.0);
}

// The names become part of the test names, where googletest accepts only letters, digits and
// underscores, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Cases, CBayerWhiteBalancePreset,
                         ::testing::Values(PresetCase{"TungstenLamp", 0, 2.24, 7.5},
                                           PresetCase{"HalogenLamp", 1, 2.0, 6.8},
                                           PresetCase{"FluorescentLamp", 2, 1.185, 2.4},
                                           PresetCase{"DayLight", 3, 1.145, 1.785},
                                           PresetCase{"PhotoFlash", 4, 1.13, 1.65}, PresetCase{"BlueSky", 5, 1.1, 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses a set other than the preselected one and a different number for each gain, offset and area
// entry, so that reading the wrong set or swapping two entries fails.
TEST_F(CBayerWhiteBalanceTest, AUserSetHandsItsValuesToTheFilter)
{
    selectUserSet(3);
    ASSERT_EQ(setDouble(setEntry(3, Stage::wbeTotalGain), 1.5), 0);
    ASSERT_EQ(setDouble(setEntry(3, Stage::wbeOffset), 5.0), 0);
    ASSERT_EQ(setDouble(setEntry(3, Stage::wbeRedGain), 1.2), 0);
    ASSERT_EQ(setDouble(setEntry(3, Stage::wbeGreenGain), 1.3), 0);
    ASSERT_EQ(setDouble(setEntry(3, Stage::wbeBlueGain), 1.4), 0);
    ASSERT_EQ(setInt(setEntry(3, Stage::wbeAoiMode), 2), 0);
    for (uint32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(setInt(aoiEntry(3, i), static_cast<int32_t>(i + 1)), 0);
    }
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(bayer().GetWhiteBalanceMode(), 0);
    EXPECT_EQ(bayer().GetWhiteBalanceGain(0), 1.2);
    EXPECT_EQ(bayer().GetWhiteBalanceGain(1), 1.3);
    EXPECT_EQ(bayer().GetWhiteBalanceGain(2), 1.4);
    EXPECT_EQ(bayer().GetWhiteBalanceOffset(), 5.0);
    EXPECT_EQ(bayer().GetWhiteBalanceTotalGain(), 1.5);
    EXPECT_EQ(bayer().GetWhiteBalanceAoiMode(), 2);
    EXPECT_EQ(std::vector<int32_t>(bayer().GetWhiteBalanceAoi(), bayer().GetWhiteBalanceAoi() + 4),
              (std::vector<int32_t>{1, 2, 3, 4}));
    // The stage remembers the set in use by the handle of its first entry, not by the handle of
    // the list.
    EXPECT_EQ(data().m_wbSetInUse.hObj(), setEntry(3, 0));
}

// The colour is that of the whole image. The gains are the set's expected content in the order
// red, green, blue; after a failed measurement they are the untouched defaults.
struct CalibrationCase
{
    const char* name;
    Rgb colour;
    double totalGain;
    std::vector<double> gains;
    int32_t result;
};

class CBayerWhiteBalanceCalibration : public CBayerWhiteBalanceTest,
                                      public ::testing::WithParamInterface<CalibrationCase>
{
};

// Follows a calibration from request to result. Set 2 is used so that a verdict written to the
// preselected set 1 would be noticed.
TEST_P(CBayerWhiteBalanceCalibration, StoresTheGainsAndTheVerdictInTheSet)
{
    selectUserSet(2);
    // Mode 1 measures the whole image.
    ASSERT_EQ(setInt(setEntry(2, Stage::wbeAoiMode), 1), 0);
    ASSERT_EQ(setDouble(setEntry(2, Stage::wbeTotalGain), GetParam().totalGain), 0);
    requestCalibration();
    ASSERT_EQ(prepare(), 0);
    // The feature is back at 0 as soon as the calibration is prepared, before an image exists.
    // Otherwise the following prepare() would start another one.
    EXPECT_EQ(getInt(feature(Stage::fiWhiteBalanceCalibration)), 0);
    EXPECT_TRUE(m_pStage->IsCalibrationPending());
    // Mode 1 tells this request's filter to measure its next image; mode 0 is plain correction.
    EXPECT_EQ(bayer().GetWhiteBalanceMode(), 1);
    flatScene(64, 48, GetParam().colour);
    execute();
    EXPECT_EQ(setGains(2), GetParam().gains);
    EXPECT_EQ(getInt(setEntry(2, Stage::wbeResult)), GetParam().result);
    EXPECT_FALSE(m_pStage->IsCalibrationPending());
    EXPECT_EQ(getInt(setEntry(1, Stage::wbeResult)), 0);
    if (GetParam().result != 1) {
        // The filter is neutral again.
        EXPECT_EQ(bayer().GetWhiteBalanceMode(), 0);
        EXPECT_EQ(bayer().GetWhiteBalanceGain(0), 1.0);
        EXPECT_EQ(bayer().GetWhiteBalanceGain(2), 1.0);
        EXPECT_EQ(bayer().GetWhiteBalanceOffset(), 0.0);
        EXPECT_EQ(bayer().GetWhiteBalanceTotalGain(), 1.0);
    }
}

// A gain is the largest channel mean divided by the channel's own mean, times the total gain.
// Means of 100, 200 and 50 give 200/100 = 2, 200/200 = 1 and 200/50 = 4; equal means with a total
// gain of 2 give 2 for all three. A channel below a tenth of the largest is rejected: 19 is less
// than 200/10 = 20, so the verdict is 3 and the gains stay as they were.
INSTANTIATE_TEST_SUITE_P(
    Cases, CBayerWhiteBalanceCalibration,
    ::testing::Values(CalibrationCase{"NeutralGrey", {100, 100, 100}, 1.0, {1.0, 1.0, 1.0}, 1},
                      CalibrationCase{"TotalGainTwo", {100, 100, 100}, 2.0, {2.0, 2.0, 2.0}, 1},
                      CalibrationCase{"LargestOverOwnMean", {100, 200, 50}, 1.0, {2.0, 1.0, 4.0}, 1},
                      CalibrationCase{"BlueBelowATenthIsTooDark", {200, 200, 19}, 1.0, {1.0, 1.0, 1.0}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaves the area mode at its default, which measures a centred block of half the width and half
// the height.
TEST_F(CBayerWhiteBalanceTest, CentredMeasuresOnlyTheMiddleQuarter)
{
    selectUserSet(1);
    const auto scene = [](int32_t x, int32_t y) {
        // Grey inside the block at (160, 120) of 320 x 240 and around it; red rows above it, beyond its neighbours.
        return y < 100 || x < 40 ? Rgb{250, 100, 100} : Rgb{100, 100, 100};
    };
    requestCalibration();
    ASSERT_EQ(prepare(), 0);
    makeScene(ibpfMono8, 640, 480, bmpRG, scene);
    execute();
    EXPECT_EQ(setGains(1), (std::vector<double>{1.0, 1.0, 1.0}));
    // The same image measured whole sees the bright pixels.
    ASSERT_EQ(setInt(setEntry(1, Stage::wbeAoiMode), 1), 0);
    requestCalibration();
    ASSERT_EQ(prepare(), 0);
    execute();
    EXPECT_NE(setGains(1), (std::vector<double>{1.0, 1.0, 1.0}));
}

// The area asks for columns up to 700 and rows up to 540 in a 640 x 480 image, leaving 40 x 40
// pixels to measure.
TEST_F(CBayerWhiteBalanceTest, AnAoiReachingPastTheImageIsClamped)
{
    selectUserSet(4);
    ASSERT_EQ(setInt(setEntry(4, Stage::wbeAoiMode), 2), 0);
    const int32_t aoi[4] = {600, 440, 100, 100};
    for (uint32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(setInt(aoiEntry(4, i), aoi[i]), 0);
    }
    requestCalibration();
    ASSERT_EQ(prepare(), 0);
    // 100 : 200 : 50 inside the clamped 40 x 40 corner, grey elsewhere.
    makeScene(ibpfMono8, 640, 480, bmpRG, [](int32_t x, int32_t y) {
        // The coloured corner starts two pixels before the area at (600, 440), so that grey
        // neighbours do not mix into the colours interpolated at its edge.
        return x >= 598 && y >= 438 ? Rgb{100, 200, 50} : Rgb{100, 100, 100};
    });
    execute();
    EXPECT_EQ(setGains(4), (std::vector<double>{2.0, 1.0, 4.0}));
    EXPECT_EQ(getInt(setEntry(4, Stage::wbeResult)), 1);
}

// No image is executed here, so the calibration of request 0 stays pending throughout. Gains, mode
// and area position must not change under it; the area mode is the one setting still handed on.
TEST_F(CBayerWhiteBalanceTest, WhilePendingOnlyTheAoiModeReachesTheFilter)
{
    selectUserSet(1);
    ASSERT_EQ(setInt(setEntry(1, Stage::wbeAoiMode), 0), 0);
    requestCalibration();
    ASSERT_EQ(prepare(0), 0);
    ASSERT_TRUE(m_pStage->IsCalibrationPending());
    // Request 1 is prepared before request 0's image arrives.
    ASSERT_EQ(prepare(1), 0);
    // Recorded before the settings change, so that the comparison below shows the effect of the
    // second prepare() alone.
    const int32_t modeBefore = bayer(1).GetWhiteBalanceMode();
    const int32_t aoiXBefore = bayer(1).GetWhiteBalanceAoi()[0];
    ASSERT_EQ(setDouble(setEntry(1, Stage::wbeRedGain), 3.0), 0);
    ASSERT_EQ(setInt(setEntry(1, Stage::wbeAoiMode), 2), 0);
    ASSERT_EQ(setInt(aoiEntry(1, 0), 7), 0);
    ASSERT_EQ(prepare(1), 0);
    EXPECT_EQ(bayer(1).GetWhiteBalanceGain(0), 1.0);
    EXPECT_EQ(bayer(1).GetWhiteBalanceMode(), modeBefore);
    EXPECT_EQ(bayer(1).GetWhiteBalanceAoiMode(), 2);
    EXPECT_EQ(bayer(1).GetWhiteBalanceAoi()[0], aoiXBefore);
}

// Swaps the set in use for one lacking the gain entries, between preparing and executing. Storing
// then fails halfway, and the test fixes what is left behind: verdict 2, an exception to the
// caller and a calibration still pending.
TEST_F(CBayerWhiteBalanceTest, ATreeErrorWhileStoringIsUnknownErrorAndKeepsThePendingState)
{
    selectUserSet(2);
    requestCalibration();
    ASSERT_EQ(prepare(), 0);
    // A set in use without gains cannot take the result.
    const HOBJ hBroken = CComponentAccessor(m_hDeviceList).createList("BrokenSet", 0, cfReadAccess | cfWriteAccess);
    addProp(hBroken, "WBAoiMode", 1, Stage::wbeAoiMode);
    addProp(hBroken, "WBResult", 1, Stage::wbeResult);
    // The first entry's handle is assigned, the form in which the stage keeps its set.
    data().m_wbSetInUse.setHObj(entryIn(hBroken, 0));
    flatScene(16, 16, {100, 100, 100});
    request().SetCurrentLayout(&m_input);
    EXPECT_THROW(m_pStage->Execute(request()), Ezv);
    EXPECT_EQ(getInt(entryIn(hBroken, Stage::wbeResult)), 2);
    EXPECT_TRUE(m_pStage->IsCalibrationPending());
}

// Both requests prepare "Calibrate Next Frame" at once, again and again: one of them starts the calibration.
TEST_F(CBayerWhiteBalanceTest, TwoThreadsPreparingACalibrationStartOne)
{
    selectUserSet(1);
    for (int round = 0; round < 50; ++round) {
        // A preset clears the pending calibration of the round before.
        ASSERT_EQ(setInt(feature(Stage::fiWhiteBalance), 3), 0);
        // Both requests have to be prepared with the preset: a filter still in mode 1 from the
        // round before would be counted as a second start.
        ASSERT_EQ(prepare(0), 0);
        ASSERT_EQ(prepare(1), 0);
        selectUserSet(1);
        requestCalibration();
        // Holds both threads until the other has arrived, so that their Prepare calls overlap as
        // far as possible.
        std::barrier start(2);
        std::atomic<int> failures{0};
        // Failures are counted rather than asserted, as an ASSERT here would leave only the
        // lambda. Each thread prepares its own request; what they compete for is the stage's
        // shared state.
        auto contender = [&](size_t nr) {
            start.arrive_and_wait();
            if (prepare(nr) != 0) {
                ++failures;
            }
        };
        std::thread first(contender, 0);
        std::thread second(contender, 1);
        // Joined before any ASSERT can return from the test, because destroying a thread that is
        // still joinable terminates the program.
        first.join();
        second.join();
        ASSERT_EQ(failures.load(), 0);
        const int started =
            (bayer(0).GetWhiteBalanceMode() == 1 ? 1 : 0) + (bayer(1).GetWhiteBalanceMode() == 1 ? 1 : 0);
        // Zero would mean the request was lost, two that both threads saw the feature at 1 before
        // it was reset.
        ASSERT_EQ(started, 1) << round;
        ASSERT_TRUE(m_pStage->IsCalibrationPending());
        ASSERT_EQ(getInt(feature(Stage::fiWhiteBalanceCalibration)), 0);
    }
}

// Prepare on this thread, Execute on the decoupler's worker: every calibration is stored once, with its own image.
TEST_F(CBayerWhiteBalanceTest, BehindADecouplerEachCalibrationIsStoredOnce)
{
    CDecouplerFunc decoupler(m_pDriver.get(), nullptr);
    decoupler.SetSuccessor(m_pStage);
    selectUserSet(1);
    ASSERT_EQ(setInt(setEntry(1, Stage::wbeAoiMode), 1), 0);
    flatScene(32, 16, {100, 200, 50});
    // The control queue is not emptied in this test, so its size grows by two per round: the first
    // round waits for 2 entries, the last for 40.
    size_t postings = 0;
    for (int round = 0; round < 20; ++round) {
        const double red = 100 + round;
        requestCalibration();
        ASSERT_EQ(prepare(0), 0);
        request(0).SetCurrentLayout(&m_input);
        ASSERT_EQ(decoupler.Execute(request(0)), 0);
        // Prepared while the worker may store the calibration.
        ASSERT_EQ(prepare(1), 0);
        request(1).SetCurrentLayout(&m_input);
        ASSERT_EQ(decoupler.Execute(request(1)), 0);
        postings += 2;
        // Waiting for both postings makes it possible to read the set and, at the end of the
        // round, to overwrite m_input, which the worker reads.
        ASSERT_TRUE(waitUntil([&] { return m_pDriver->GetControlQueue().size() >= postings; }));
        // The gains land on the feature's steps of 0.005.
        const std::vector<double> gains = setGains(1);
        // Rounding to steps of 0.005 is off by half a step at most. In round 3 the red mean is
        // 103: 200/103 is about 1.9417 and is stored as 1.940. Red changes every round, so gains
        // left over from an earlier image are noticed in the early rounds, where the steps between
        // results are largest.
        EXPECT_NEAR(gains[0], 200.0 / red, 0.0025) << round;
        EXPECT_EQ(gains[1], 1.0);
        EXPECT_EQ(gains[2], 4.0);
        EXPECT_EQ(getInt(setEntry(1, Stage::wbeResult)), 1);
        EXPECT_FALSE(m_pStage->IsCalibrationPending());
        // The next round's image: a new red mean.
        flatScene(32, 16, {static_cast<int32_t>(red) + 1, 200, 50});
    }
    decoupler.ReleaseInternalBuffers();
}

} // namespace
} // namespace zv::test
