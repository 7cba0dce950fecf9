/*
 * Checks the two stages that correct pixels with a stored image, dark current and flat field, each
 * cut out of a test driver's chain. A calibration is a series: Prepare hands the request's filter
 * a code that tells the image's place in the series, and Execute adds the image and, with the last
 * one, computes the correction and stores it in a device data block. Update loads such a block
 * back into the correction image. The series and the correction belong to the stage and are shared
 * by its requests, while every request has its own filter and reads its own setting.
 */
#include "driverframework/CPixelCorrectionFunc.h"

#include "TestDriver.h"
#include "defectivePixelFixture.h"
#include "detachedStageFixture.h"
#include "driverframework/DeviceDataBlock.h"
#include "driverframework/chainStages.h"
#include "driverframework/correctionImageRecord.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

namespace tc = treecalls;

// The line pitch counts bytes, so the row is found on the byte pointer before the cast, and x then
// counts values of 32 bits. The correction must already have a buffer.
uint32_t correctionAt(const CImageLayout2D& correction, uint32_t x, uint32_t y)
{
    return reinterpret_cast<const uint32_t*>(correction.GetBuffer()->GetBufferPointer() +
                                             size_t{y} * correction.GetLinePitch(0))[x];
}

// The base class depends on the template parameter, so its members must be named here before the
// code below can use them without "this->".
template <typename TStage> class PixelCorrectionStageFixture : public DetachedStageFixture<TStage>
{
protected:
    using DetachedStageFixture<TStage>::m_pDriver;
    using DetachedStageFixture<TStage>::m_pStage;
    using DetachedStageFixture<TStage>::execute;
    using DetachedStageFixture<TStage>::image;
    using DetachedStageFixture<TStage>::request;

    // The stage of a test driver's chain, cut out of it: no predecessor, no successor.
    TStage& open(int32_t key) { return this->openStage(key, {}, 2, true); }
    // Returns the feature in the setting used by request nr, which is what Prepare reads. The
    // tests use feature() instead where the visibility of the stage's own features is checked.
    HOBJ requestFeature(uint32_t index, size_t nr = 0)
    {
        return entry(tc::entryOf(request(nr).GetImageProcessingFirstEntry(), TStage::kListPosition), index);
    }
    int prepare(TImageBufferPixelFormat format = ibpfMono8, size_t nr = 0)
    {
        // With no predecessor nobody else sets the arriving format, so it is set before each
        // Prepare.
        request(nr).GetProcessingParameters().currentPixelFormat = format;
        return m_pStage->Prepare(request(nr));
    }
    int32_t code(size_t nr = 0) { return m_pStage->GetFilter(request(nr)).GetCode(); }
    // Prepares and runs a series of calibration images of the given values; the codes received.
    std::vector<int32_t> calibrate(TImageBufferPixelFormat format, const std::vector<uint32_t>& values,
                                   uint32_t width = 4, uint32_t height = 2)
    {
        std::vector<int32_t> codes;
        tc::writeInt32(requestFeature(0), 2);
        for (const uint32_t value : values) {
            EXPECT_EQ(prepare(format), 0);
            // Read between Prepare and Execute, since the next Prepare gives the same filter a new
            // code.
            codes.push_back(code());
            EXPECT_EQ(execute(image(format, width, height, value)), CProcHead::srApplied);
        }
        return codes;
    }
    // The stored block of the stage's section: its tag and record.
    uint32_t storedRecord(uint16_t section, CorrectionImageRecord& record)
    {
        // The tag given here is just a start value: after Read, GetTag returns the tag found in
        // the section, so blocks with 32 bit values are recognized too. A result of 0 means that
        // there is no block or that it cannot be parsed.
        DeviceDataBlock block(m_pDriver.get(), DeviceDataBlock::kTagCorrection16);
        uint32_t size = 0;
        const uint8_t* const pPayload = block.Read(section, size);
        if (!pPayload || !ParseCorrectionImagePayload(block.GetTag(), pPayload, size, false, 0, 0, record)) {
            return 0;
        }
        return block.GetTag();
    }
    // Writes a block past the stage, so that tests can offer Update any payload, also a damaged
    // one.
    void store(uint16_t section, uint32_t tag, const std::vector<uint8_t>& payload)
    {
        DeviceDataBlock(m_pDriver.get(), tag).Write(section, payload.data(), static_cast<uint32_t>(payload.size()));
    }
};

using CDarkCurrentFuncTest = PixelCorrectionStageFixture<CDarkCurrentFunc>;
using CFlatFieldFuncTest = PixelCorrectionStageFixture<CFlatFieldFunc>;

CorrectionImageRecord record4x2(int32_t format, std::vector<uint32_t> values)
{
    CorrectionImageRecord record;
    record.width = 4;
    record.height = 2;
    record.pixelFormat = format;
    // An attribute with a recognizable value, to see that attributes survive being stored and
    // loaded.
    record.attributes = {{ilaOffsetX, 3}};
    record.values = std::move(values);
    return record;
}

TEST_F(CDarkCurrentFuncTest, ASeriesOfFiveAveragesAndStoresSixteenBitValues)
{
    CDarkCurrentFunc& stage = open(ckDarkCurrent);
    EXPECT_EQ(CComponentAccessor(stage.GetFeatureList()).getStringParam(pidName), "DarkCurrentFilter");
    EXPECT_EQ(tc::readInt32(feature(6)), 5);
    tc::writeInt32(requestFeature(0), 2);
    std::vector<int32_t> codes;
    const uint32_t values[] = {10, 20, 30, 40, 50};
    // Five images of 10 to 50 form the series. The codes are 5 for the first, 2 for those between
    // and 4 for the last.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(prepare(), 0);
        codes.push_back(code());
        // The mode returns to Off while the last image is being prepared, before that image has
        // been executed. Requests prepared afterwards therefore do not start another series by
        // accident.
        EXPECT_EQ(tc::readInt32(requestFeature(0)), i < 4 ? 2 : 0);
        EXPECT_TRUE(request().GetProcessingParameters().keep);
        EXPECT_EQ(execute(image(ibpfMono8, 4, 2, values[i])), CProcHead::srApplied);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{5, 2, 2, 2, 4}));
    // -1 means that no series is running.
    EXPECT_EQ(stage.GetRemainingCalibrationImages(), -1);
    EXPECT_EQ(stage.GetCorrectionImage().GetPixelFormat(), ibpfMono32);
    // (10 + 20 + 30 + 40 + 50) / 5 = 30. The image in memory has 32 bits per value, while the
    // stored record of a Mono8 series has 16.
    EXPECT_EQ(correctionAt(stage.GetCorrectionImage(), 3, 1), 30u);
    CorrectionImageRecord record;
    EXPECT_EQ(storedRecord(CDarkCurrentFunc::kSection, record), DeviceDataBlock::kTagCorrection16);
    EXPECT_EQ(record.pixelFormat, ibpfMono16);
    EXPECT_EQ(record.values, std::vector<uint32_t>(8, 30));

    // Correcting with it.
    tc::writeInt32(requestFeature(0), 1);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(code(), 1);
    CImageLayout2D& bright = image(ibpfMono8, 4, 2, 100);
    EXPECT_EQ(execute(bright), CProcHead::srApplied);
    // The dark value is subtracted: 100 - 30 = 70.
    EXPECT_EQ(pixelAt(bright, 2, 1), 70u);
    CImageLayout2D& other = image(ibpfMono8, 5, 2, 100);
    // The correction is 4 pixels wide and this image 5. A geometry that does not match is reported
    // as not applicable and leaves the pixels alone.
    EXPECT_EQ(execute(other), CProcHead::srNotApplicable);
    EXPECT_EQ(pixelAt(other, 2, 1), 100u);
}

TEST_F(CDarkCurrentFuncTest, TwelveBitSeriesStoreThirtyTwoBitValuesAndSingleImagesAreStoredAtOnce)
{
    CDarkCurrentFunc& stage = open(ckDarkCurrent);
    tc::writeInt32(requestFeature(6), 2);
    EXPECT_EQ(calibrate(ibpfMono12, {1000, 1001}), (std::vector<int32_t>{5, 4}));
    CorrectionImageRecord record;
    EXPECT_EQ(storedRecord(CDarkCurrentFunc::kSection, record), DeviceDataBlock::kTagCorrection32);
    EXPECT_EQ(record.pixelFormat, ibpfMono32);
    // The mean of 1000 and 1001 is 1000.5 and is rounded up.
    EXPECT_EQ(record.values, std::vector<uint32_t>(8, 1001));

    tc::writeInt32(requestFeature(6), 1);
    tc::writeInt32(requestFeature(0), 2);
    ASSERT_EQ(prepare(), 0);
    // A series of one image is first and last at once and has a code of its own; the mode falls
    // back to Off right away.
    EXPECT_EQ(code(), 6);
    EXPECT_EQ(tc::readInt32(requestFeature(0)), 0);
    // A new series may change the geometry: the correction becomes 2 x 2, so four values are
    // stored instead of eight.
    execute(image(ibpfMono8, 2, 2, 9));
    EXPECT_EQ(storedRecord(CDarkCurrentFunc::kSection, record), DeviceDataBlock::kTagCorrection16);
    EXPECT_EQ(record.values, std::vector<uint32_t>(4, 9));
    EXPECT_EQ(stage.GetCalibrationImageCount(), 1);
}

TEST_F(CDarkCurrentFuncTest, LeavingCalibrateKeepsTheLatchedCountAndOtherModesCountNothing)
{
    CDarkCurrentFunc& stage = open(ckDarkCurrent);
    tc::writeInt32(requestFeature(6), 3);
    // The count of 3 is taken over when the first image is prepared, which leaves 2 to go.
    EXPECT_EQ(calibrate(ibpfMono8, {10}), (std::vector<int32_t>{5}));
    for (const int32_t mode : {1, 3, 0}) {
        tc::writeInt32(requestFeature(0), mode);
        // Writing 7 during the series must have no effect, as the count was fixed with the first
        // image. Preparing in another mode must not use up an image either, so 2 remain each time.
        tc::writeInt32(requestFeature(6), 7);
        ASSERT_EQ(prepare(), 0);
        EXPECT_EQ(code(), mode);
        EXPECT_EQ(stage.GetRemainingCalibrationImages(), 2);
    }
    // The series goes on where it stopped: no code 5 for a new start, but 2 and then 4. The mean
    // includes the image from before the break: (10 + 20 + 30) / 3 = 20.
    EXPECT_EQ(calibrate(ibpfMono8, {20, 30}), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(correctionAt(stage.GetCorrectionImage(), 0, 0), 20u);
    EXPECT_EQ(stage.GetCalibrationImageCount(), 3);
}

TEST_F(CDarkCurrentFuncTest, CalibratingAnUnsupportedFormatIsRefusedWithoutCounting)
{
    CDarkCurrentFunc& stage = open(ckDarkCurrent);
    tc::writeInt32(requestFeature(0), 2);
    EXPECT_EQ(prepare(ibpfRGB888Packed), -2108);
    int32_t errorCode = 0;
    char text[512] = {};
    size_t size = sizeof(text);
    // The size goes in as the capacity of the text buffer, so it is set before the call.
    kelvaneGetLastError(&errorCode, text, &size);
    EXPECT_EQ(errorCode, -2108);
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // for a prefix.
    EXPECT_EQ(std::string(text).rfind("Pixel format 'ibpfRGB888Packed' is not supported by filter ", 0), 0u) << text;
    // The refusal comes before the series starts: no count is taken over and the mode stays at
    // calibrate, so a following request with a supported format can still begin it.
    EXPECT_EQ(stage.GetRemainingCalibrationImages(), -1);
    EXPECT_EQ(stage.GetCalibrationImageCount(), -1);
    EXPECT_EQ(tc::readInt32(requestFeature(0)), 2);
}

TEST_F(CDarkCurrentFuncTest, ModeShowsTheImageCountOnlyWhileCalibrating)
{
    open(ckDarkCurrent);
    EXPECT_TRUE(tc::hasFlag(feature(6), cfInvisible));
    tc::writeInt32(feature(0), 2);
    EXPECT_FALSE(tc::hasFlag(feature(6), cfInvisible));
    tc::writeInt32(feature(0), 1);
    EXPECT_TRUE(tc::hasFlag(feature(6), cfInvisible));
}

TEST_F(CDarkCurrentFuncTest, UpdateLoadsRecordsAndLegacyBlocks)
{
    CDarkCurrentFunc& stage = open(ckDarkCurrent);
    // Empty section: nothing happens.
    stage.Update();
    EXPECT_EQ(stage.GetCorrectionImage().GetBuffer(), nullptr);

    // The last value needs all 32 bits, which shows that it is neither cut to 16 bits nor changed
    // on loading.
    std::vector<uint32_t> values = {1, 2, 3, 4, 5, 6, 7, 0xFFFFFFF0u};
    store(CDarkCurrentFunc::kSection, DeviceDataBlock::kTagCorrection32,
          BuildCorrectionImagePayload(record4x2(ibpfMono32, values), false));
    stage.Update();
    // The reference stays in use across the later Update calls, which change the content of the
    // stage's image behind it.
    const CImageLayout2D& correction = stage.GetCorrectionImage();
    ASSERT_EQ(correction.GetWidth(), 4u);
    EXPECT_EQ(correction.GetHeight(), 2u);
    EXPECT_EQ(correction.GetPixelFormat(), ibpfMono32);
    EXPECT_EQ(correctionAt(correction, 3, 1), 0xFFFFFFF0u);
    EXPECT_EQ(correctionAt(correction, 0, 1), 5u);
    int32_t attribute = 0;
    EXPECT_TRUE(correction.GetAttribute(ilaOffsetX, attribute));
    EXPECT_EQ(attribute, 3);

    store(CDarkCurrentFunc::kSection, DeviceDataBlock::kTagCorrection16,
          BuildCorrectionImagePayload(record4x2(ibpfMono16, {9, 8, 7, 6, 5, 4, 3, 0xFFFF}), true));
    stage.Update();
    // A 16 bit record widens without sign, so 0xFFFF stays 65535. The legacy block below turns the
    // same bits into -1.
    EXPECT_EQ(correctionAt(correction, 3, 1), 0xFFFFu);
    EXPECT_EQ(correctionAt(correction, 0, 0), 9u);

    // A legacy block keeps the geometry and widens with sign.
    std::vector<uint8_t> legacy(16, 0);
    // The two bytes form the first of eight 16 bit values, enough for the 4 x 2 pixels already
    // loaded. A legacy block has no size of its own, so a correction must have been loaded before.
    legacy[0] = 0xFF;
    legacy[1] = 0xFF;
    store(CDarkCurrentFunc::kSection, DeviceDataBlock::kTagLegacy16, legacy);
    stage.Update();
    EXPECT_EQ(static_cast<int32_t>(correctionAt(correction, 0, 0)), -1);
    EXPECT_EQ(correctionAt(correction, 1, 0), 0u);
}

TEST_F(CDarkCurrentFuncTest, UpdateRefusesDamagedRecords)
{
    CDarkCurrentFunc& stage = open(ckDarkCurrent);
    // A valid correction full of 77 comes first. The damaged records derive from one full of 1, so
    // a partial load would show up as a changed value or size.
    store(CDarkCurrentFunc::kSection, DeviceDataBlock::kTagCorrection32,
          BuildCorrectionImagePayload(record4x2(ibpfMono32, std::vector<uint32_t>(8, 77)), false));
    stage.Update();
    const std::vector<uint8_t> good =
        BuildCorrectionImagePayload(record4x2(ibpfMono32, std::vector<uint32_t>(8, 1)), false);
    std::vector<std::vector<uint8_t>> damaged;
    damaged.emplace_back(good.begin(), good.begin() + 271);
    damaged.push_back(good);
    StoreLE32(damaged.back().data() + 12, 33);
    // One value short: the header still announces 4 x 2 pixels.
    damaged.emplace_back(good.begin(), good.end() - 4);
    damaged.push_back(good);
    // The width becomes 2^31 with the height still 2. That makes 2^32 values, a number that wraps
    // to 0 in 32 bits.
    StoreLE32(damaged.back().data(), 0x80000000u);
    // 2^62 values of 4 bytes: the byte count wraps to 0.
    damaged.push_back(good);
    StoreLE32(damaged.back().data(), 0x80000000u);
    StoreLE32(damaged.back().data() + 4, 0x80000000u);
    // Seven legacy values where the loaded geometry needs eight.
    damaged.push_back(std::vector<uint8_t>(14, 0));
    // The last entry is the legacy one and gets the legacy tag. The good correction is not stored
    // again in between, so it has to survive all the attempts in a row.
    for (size_t i = 0; i < damaged.size(); ++i) {
        store(CDarkCurrentFunc::kSection,
              i + 1 == damaged.size() ? DeviceDataBlock::kTagLegacy16 : DeviceDataBlock::kTagCorrection32, damaged[i]);
        stage.Update();
        const CImageLayout2D& correction = stage.GetCorrectionImage();
        ASSERT_EQ(correction.GetWidth(), 4u) << i;
        EXPECT_EQ(correction.GetHeight(), 2u) << i;
        EXPECT_EQ(correctionAt(correction, 3, 1), 77u) << i;
    }
}

TEST_F(CFlatFieldFuncTest, LegacyBlocksWidenWithoutSign)
{
    CFlatFieldFunc& stage = open(ckFlatField);
    // Gives the stage the 4 x 2 geometry that the legacy block below relies on.
    store(CFlatFieldFunc::kSection, DeviceDataBlock::kTagCorrection32,
          BuildCorrectionImagePayload(record4x2(ibpfMono32, std::vector<uint32_t>(8, 5)), false));
    stage.Update();
    std::vector<uint8_t> legacy(16, 0);
    legacy[0] = 0xFF;
    legacy[1] = 0xFF;
    store(CFlatFieldFunc::kSection, DeviceDataBlock::kTagLegacy16, legacy);
    stage.Update();
    // The same bytes become -1 in the dark current stage, where a correction value may be
    // negative; here they are read as an unsigned value.
    EXPECT_EQ(correctionAt(stage.GetCorrectionImage(), 0, 0), 65535u);
}

TEST_F(CFlatFieldFuncTest, CalibratesCorrectsAndReloadsTheSameCorrection)
{
    CFlatFieldFunc& stage = open(ckFlatField);
    EXPECT_EQ(CComponentAccessor(stage.GetFeatureList()).getStringParam(pidName), "FlatFieldFilter");
    EXPECT_EQ(tc::readInt32(feature(CFlatFieldFunc::eCorrectionModeReverseX)), 0);
    EXPECT_EQ(tc::readInt32(feature(CFlatFieldFunc::eCorrectionModeReverseY)), 0);
    EXPECT_EQ(tc::readInt32(feature(CFlatFieldFunc::eCorrectionAoiMode)), 1);
    tc::writeInt32(requestFeature(CFlatFieldFunc::eCalibrationImageCount), 1);
    tc::writeInt32(requestFeature(0), 2);
    ASSERT_EQ(prepare(), 0);
    CImageLayout2D& calibration = image(ibpfMono8, 4, 2, 100);
    // Two pixels are calibrated at 200 and the other six at 100.
    setPixel(calibration, 2, 0, 200);
    setPixel(calibration, 3, 1, 200);
    execute(calibration);
    EXPECT_EQ(stage.GetSmallestCorrectionFactor(), 100u);

    tc::writeInt32(requestFeature(0), 1);
    ASSERT_EQ(prepare(), 0);
    CImageLayout2D& first = image(ibpfMono8, 4, 2, 200);
    execute(first);
    // A pixel that was twice as bright as the darkest ones during calibration is halved, 200 to
    // 100. One that was calibrated at 100 keeps its 200.
    EXPECT_EQ(pixelAt(first, 2, 0), 100u);
    EXPECT_EQ(pixelAt(first, 3, 1), 100u);
    EXPECT_EQ(pixelAt(first, 0, 0), 200u);

    // Reloaded from the stored record the correction is the same.
    stage.Update();
    // Equality with the value from the calibration shows that the stored record holds all that is
    // needed to compute it again.
    EXPECT_EQ(stage.GetSmallestCorrectionFactor(), 100u);
    CImageLayout2D& second = image(ibpfMono8, 4, 2, 200);
    execute(second);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(pixelAt(second, x, y), pixelAt(first, x, y));
        }
    }

    // Reverse X and the correction AOI reach the filter.
    tc::writeInt32(requestFeature(CFlatFieldFunc::eCorrectionModeReverseX), 1);
    tc::writeInt32(requestFeature(CFlatFieldFunc::eCorrectionAoiMode), 2);
    // The entries of an AOI are x, y, width and height. Setting x and width to 1 selects the
    // column x = 1; y = 0 and the height of 480 keep their defaults and cover both rows.
    const HOBJ hAoi = tc::firstEntryOf(requestFeature(CFlatFieldFunc::eCorrectionAOI));
    tc::writeInt32(tc::entryOf(hAoi, 0), 1);
    tc::writeInt32(tc::entryOf(hAoi, 2), 1);
    ASSERT_EQ(prepare(), 0);
    CImageLayout2D& mirrored = image(ibpfMono8, 4, 2, 200);
    execute(mirrored);
    // Only x = 1 is corrected, with the factor of x = 2.
    EXPECT_EQ(pixelAt(mirrored, 1, 0), 100u);
    // With reverse X, position x takes the factor of 3 - x. Here (0, 1) would get the factor of
    // (3, 1) and (1, 1) that of (2, 1): the first lies outside the AOI, and the second was
    // calibrated at 100, so both stay 200.
    EXPECT_EQ(pixelAt(mirrored, 0, 1), 200u);
    EXPECT_EQ(pixelAt(mirrored, 1, 1), 200u);
    EXPECT_EQ(pixelAt(mirrored, 2, 0), 200u);
}

TEST_F(CFlatFieldFuncTest, FeaturesShowWithModeAndAoiModes)
{
    open(ckFlatField);
    using E = CFlatFieldFunc::TEntry;
    const auto visible = [&](uint32_t index) { return !tc::hasFlag(feature(index), cfInvisible); };
    const E all[] = {E::eCorrectionMode,         E::eCorrectionAoiMode,      E::eCorrectionAOI,
                     E::eCorrectionModeReverseX, E::eCorrectionModeReverseY, E::eCalibrationImageCount,
                     E::eCalibrationAoiMode,     E::eCalibrationAOI};
    // With the mode at Off nothing but the mode itself is shown.
    for (const E index : all) {
        EXPECT_FALSE(visible(index)) << index;
    }
    tc::writeInt32(feature(0), 1);
    for (const E index :
         {E::eCorrectionMode, E::eCorrectionAoiMode, E::eCorrectionModeReverseX, E::eCorrectionModeReverseY}) {
        EXPECT_TRUE(visible(index)) << index;
    }
    // An AOI needs two conditions, the matching mode and its AOI mode at 2. The default AOI mode
    // is 1, so it is still hidden here.
    EXPECT_FALSE(visible(E::eCorrectionAOI));
    EXPECT_FALSE(visible(E::eCalibrationImageCount));
    tc::writeInt32(feature(E::eCorrectionAoiMode), 2);
    EXPECT_TRUE(visible(E::eCorrectionAOI));

    tc::writeInt32(feature(0), 2);
    EXPECT_TRUE(visible(E::eCalibrationImageCount));
    EXPECT_TRUE(visible(E::eCalibrationAoiMode));
    EXPECT_FALSE(visible(E::eCalibrationAOI));
    // Hidden although its AOI mode is still 2 from above: the correction features disappear
    // together while calibrating.
    EXPECT_FALSE(visible(E::eCorrectionAOI));
    EXPECT_FALSE(visible(E::eCorrectionMode));
    tc::writeInt32(feature(E::eCalibrationAoiMode), 2);
    EXPECT_TRUE(visible(E::eCalibrationAOI));
    // Both AOI modes are still 2 at this point, and still neither AOI may be shown.
    tc::writeInt32(feature(0), 0);
    for (const E index : all) {
        EXPECT_FALSE(visible(index)) << index;
    }
}

TEST_F(CFlatFieldFuncTest, AoisDefaultToVgaAndRefuseValuesOutOfRange)
{
    open(ckFlatField);
    for (const uint32_t list : {CFlatFieldFunc::eCorrectionAOI, CFlatFieldFunc::eCalibrationAOI}) {
        const HOBJ hAoi = tc::firstEntryOf(feature(list));
        const int32_t defaults[] = {0, 0, 640, 480};
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(tc::readInt32(tc::entryOf(hAoi, i)), defaults[i]);
        }
        // One above the limit for the width and one below zero for x must both throw. The width is
        // read again afterwards to show that a refused write leaves the old value.
        EXPECT_ANY_THROW(tc::writeInt32(tc::entryOf(hAoi, 2), 100001));
        EXPECT_ANY_THROW(tc::writeInt32(tc::entryOf(hAoi, 0), -1));
        EXPECT_EQ(tc::readInt32(tc::entryOf(hAoi, 2)), 640);
    }
}

// Update replaces the correction image while the worker corrects large images with it.
TEST_F(CDarkCurrentFuncTest, UpdateLoopingWhileImagesAreCorrected)
{
    CDarkCurrentFunc& stage = open(ckDarkCurrent);
    CorrectionImageRecord record;
    record.width = 4096;
    record.height = 3000;
    record.pixelFormat = ibpfMono32;
    // More than 12 million values make loading and correcting take long enough to overlap.
    record.values.assign(size_t{4096} * 3000, 10);
    store(CDarkCurrentFunc::kSection, DeviceDataBlock::kTagCorrection32, BuildCorrectionImagePayload(record, false));
    stage.Update();
    tc::writeInt32(requestFeature(0), 1);
    ASSERT_EQ(prepare(), 0);
    std::atomic<bool> isDone{false};
    // Holds both threads until the other has arrived, so the updates begin together with the first
    // frame.
    std::barrier start(2);
    std::thread updater([&] {
        start.arrive_and_wait();
        while (!isDone.load()) {
            // Loads the same record over and over. The expected result therefore never changes,
            // and a half replaced correction would show as a wrong pixel or a frame that was not
            // applied.
            stage.Update();
        }
    });
    start.arrive_and_wait();
    int applied = 0;
    for (int i = 0; i < 4; ++i) {
        CImageLayout2D& frame = image(ibpfMono16, 4096, 3000, 100);
        applied += execute(frame) == CProcHead::srApplied ? 1 : 0;
        // 100 - 10 = 90, read at the last pixel, which is the end of the image in memory.
        EXPECT_EQ(pixelAt(frame, 4095, 2999), 90u);
        // Releases the large frame before the next one is made. The reference above is invalid
        // from here on, so the pixel has to be read first.
        m_images.clear();
    }
    // Must come before join, as the updater loops until it sees the flag.
    isDone = true;
    updater.join();
    EXPECT_EQ(applied, 4);
}

// Two threads preparing calibration requests form one series.
TEST_F(CDarkCurrentFuncTest, TwoThreadsPreparingFormOneSeries)
{
    CDarkCurrentFunc& stage = open(ckDarkCurrent);
    tc::writeInt32(requestFeature(0, 0), 2);
    tc::writeInt32(requestFeature(0, 1), 2);
    std::barrier start(2);
    // One vector per thread, so collecting the codes needs no lock.
    std::vector<int32_t> codes[2];
    const auto preparer = [&](size_t nr, int count) {
        start.arrive_and_wait();
        for (int i = 0; i < count; ++i) {
            // Written before every Prepare, as the one that ends the series sets the mode back to
            // Off.
            tc::writeInt32(requestFeature(0, nr), 2);
            if (prepare(ibpfMono8, nr) == 0) {
                codes[nr].push_back(code(nr));
            }
        }
    };
    // 3 + 2 calls match the default count of 5, so together they fill exactly one series.
    std::thread a(preparer, 0, 3);
    std::thread b(preparer, 1, 2);
    a.join();
    b.join();
    std::vector<int32_t> all = codes[0];
    all.insert(all.end(), codes[1].begin(), codes[1].end());
    // Which thread gets which code depends on timing, so the codes are sorted and compared as a
    // set: one first, three between and one last. Two separate series would show a second 5.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int32_t>{2, 2, 2, 4, 5}));
    EXPECT_EQ(stage.GetRemainingCalibrationImages(), -1);
}

TEST_F(CFlatFieldFuncTest, TwoSettingsHandEachFilterItsOwnValues)
{
    open(ckFlatField);
    // Derived from "Base" and assigned to request 1 below, while request 0 keeps its setting.
    const HOBJ hOther = m_pDriver->CreateSetting("Other", "Base");
    const HOBJ hControl = entry(m_pDriver->GetRequestControlsList(), 0);
    tc::writeInt32(entry(hControl, CDriver::kRequestCtrlSetting), static_cast<int32_t>(hOther));
    request(1).UpdateRequestControlBinding();
    // If both requests still read the same setting, the comparisons below would mean nothing, so
    // the test stops here.
    ASSERT_NE(requestFeature(0, 0), requestFeature(0, 1));
    tc::writeInt32(requestFeature(CFlatFieldFunc::eCorrectionModeReverseY, 1), 1);
    tc::writeInt32(requestFeature(CFlatFieldFunc::eCalibrationAoiMode, 1), 2);
    tc::writeInt32(tc::entryOf(tc::firstEntryOf(requestFeature(CFlatFieldFunc::eCalibrationAOI, 1)), 3), 7);
    tc::writeInt32(tc::entryOf(tc::firstEntryOf(requestFeature(CFlatFieldFunc::eCorrectionAOI, 1)), 0), 5);
    ASSERT_EQ(prepare(ibpfMono8, 0), 0);
    // Both requests are prepared before either filter is examined. If the stage kept these values
    // in one shared place, the first filter would now show those of the second.
    ASSERT_EQ(prepare(ibpfMono8, 1), 0);
    const CFltFlatField& first = m_pStage->GetFilter(request(0));
    const CFltFlatField& second = m_pStage->GetFilter(request(1));
    EXPECT_FALSE(first.IsReverseY());
    EXPECT_TRUE(second.IsReverseY());
    EXPECT_EQ(first.GetCalibrationAoiMode(), CFltFlatField::amFull);
    EXPECT_EQ(second.GetCalibrationAoiMode(), CFltFlatField::amUseAoi);
    // 480 is the default height, as nothing was written to the setting of request 0.
    EXPECT_EQ(first.GetCalibrationAoi().h, 480);
    EXPECT_EQ(second.GetCalibrationAoi().h, 7);
    EXPECT_EQ(first.GetCorrectionAoi().x, 0);
    EXPECT_EQ(second.GetCorrectionAoi().x, 5);
}

} // namespace
} // namespace zv::test
