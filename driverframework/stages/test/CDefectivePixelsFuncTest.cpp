/*
 * Tests the stage that finds and replaces defective pixels. Its data are two parallel lists, X and
 * Y, that exist three times: in the stage, in its feature properties and on the device.
 * ReadFromDevice and Update bring pairs into the stage, calibration adds new ones, StorePixelLists
 * publishes them, and WriteToDevice sends the published ones out. Throughout, both lists must have
 * the same length, and the number of found pixels, not the length of a property, says how many
 * pairs count. Request tests write to the setting of the request, call Prepare and then Execute.
 */
#include "driverframework/CDefectivePixelsFunc.h"

#include "defectivePixelFixture.h"
#include "detachedStageFixture.h"
#include "base/propertyTreeValues.h"
#include "driverframework/DeviceDataBlock.h"
#include "driverframework/chainStages.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/requestTemplate.h"
#include "driverframework/propertyTreeCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

namespace tc = treecalls;
using Entry = CDefectivePixelsFunc::TEntry;

// The range from 0 to -1 covers the whole array, so the tests can compare the result with complete
// lists.
std::vector<int32_t> readValues(HOBJ hProp)
{
    std::vector<int32_t> values;
    ReadIntPropertyArray(hProp, values, 0, -1);
    return values;
}

class CDefectivePixelsFuncTest : public DetachedStageFixture<CDefectivePixelsFunc>
{
protected:
    // A driver whose device holds device (unset: no defective pixel data); the stage runs without successor.
    CDefectivePixelsFunc& open(std::optional<TestDeviceHead::DefectivePixelDevice> device = {})
    {
        TestDriverConfig config;
        // The device is captured by value, since the factory runs while the driver is being built
        // and puts its own copy into the head. A test that wants to change it later must go
        // through head().
        config.makeDeviceHead = [device](CDriver* pDriver) {
            auto pHead = std::make_unique<TestDeviceHead>(pDriver);
            pHead->m_defectivePixelSupport = device;
            return pHead;
        };
        return openStage(ckDefectivePixels, config, 1, false);
    }
    TestDeviceHead& head() { return *m_pDriver->GetTestDeviceHead(); }
    // An entry of the stage's list in the setting that request 0 uses.
    HOBJ requestFeature(uint32_t index)
    {
        // The path starts at the image processing list of the setting that request 0 uses. Tests
        // that call Prepare or execute write here, because that is where the stage reads the
        // features of a request.
        return entry(tc::entryOf(request().GetImageProcessingFirstEntry(), CDefectivePixelsFunc::kListIndex), index);
    }
    // X falls from count to 1 while Y runs through 0 to 6. A count of 5 gives (5,0), (4,1), (3,2),
    // (2,3), (1,4). As no X repeats, no pair does either, and the falling order shows whether the
    // stage sorts.
    static TestDeviceHead::DefectivePixelDevice deviceWith(size_t count)
    {
        TestDeviceHead::DefectivePixelDevice device;
        for (size_t i = 0; i < count; ++i) {
            device.x.push_back(static_cast<int32_t>(count - i));
            device.y.push_back(static_cast<int32_t>(i % 7));
        }
        return device;
    }
    std::vector<std::string> messages(char level, const std::string& part) const
    {
        std::vector<std::string> found;
        for (const std::string& message : m_logger.messagesOfLevel(level)) {
            // Looks for a part of the text, because log lines carry more around it than the tests
            // want to fix.
            if (message.find(part) != std::string::npos) {
                found.push_back(message);
            }
        }
        return found;
    }
};

TEST_F(CDefectivePixelsFuncTest, PublishesItsFeaturesInItsEntryOfImageProcessing)
{
    CDefectivePixelsFunc& stage = open();
    EXPECT_EQ(CComponentAccessor(stage.GetFeatureList()).getStringParam(pidName), "DefectivePixelsFilter");
    EXPECT_EQ(tc::readInt32(feature(Entry::eMode)), 0);
    EXPECT_EQ(tc::readInt32(feature(Entry::eLeakyPixelDeviation_ADCLimit)), 50);
    EXPECT_EQ(tc::readInt32(feature(Entry::eColdPixelDeviation_pc)), 15);
    EXPECT_EQ(tc::readInt32(feature(Entry::eMaxDetectionCount)), 1024);
    EXPECT_EQ(tc::readInt32(feature(Entry::ePixelsFound)), 0);
    // Without defective pixel data in the device head, the method that reads from the device stays
    // hidden.
    EXPECT_TRUE(tc::hasFlag(feature(Entry::eReadFromDevice), cfInvisible));
    EXPECT_EQ(CComponentAccessor(feature(Entry::eOffsetY)).getStringParam(pidName), "DefectivePixelOffsetY");
    EXPECT_EQ(stage.GetMaxCount(), 1024);
}

TEST_F(CDefectivePixelsFuncTest, TakesTheDevicesMaximumAndShowsItsMethods)
{
    TestDeviceHead::DefectivePixelDevice device;
    // The value replaces the default of 1024 and stays below the property's upper limit of 65536,
    // so the limit need not move.
    device.maxCount = 4096;
    CDefectivePixelsFunc& stage = open(device);
    EXPECT_EQ(stage.GetMaxCount(), 4096);
    EXPECT_EQ(tc::readInt32(feature(Entry::eMaxDetectionCount)), 4096);
    EXPECT_FALSE(tc::hasFlag(feature(Entry::eReadFromDevice), cfInvisible));
    EXPECT_FALSE(tc::hasFlag(feature(Entry::eWriteToDevice), cfInvisible));
}

TEST_F(CDefectivePixelsFuncTest, ADeviceMaximumAboveTheLimitRaisesIt)
{
    TestDeviceHead::DefectivePixelDevice device;
    // This is above the upper limit of 65536, so the limit has to rise along with the value. Both
    // are read back below.
    device.maxCount = 100000;
    CDefectivePixelsFunc& stage = open(device);
    EXPECT_EQ(stage.GetMaxCount(), 100000);
    EXPECT_EQ(tc::readInt32(feature(Entry::eMaxDetectionCount)), 100000);
    EXPECT_EQ(tc::readInt32(feature(Entry::eMaxDetectionCount), tc::kLimitMaximum), 100000);
}

TEST_F(CDefectivePixelsFuncTest, OffsetsKeepTheCountsInStepAndResetEmptiesEverything)
{
    CDefectivePixelsFunc& stage = open(deviceWith(5));
    // The method gets the handle of its own property as an integer. After this call the list holds
    // the five pairs of the device.
    ASSERT_EQ(stage.ReadFromDevice(static_cast<int>(feature(Entry::eReadFromDevice))), 0);
    EXPECT_EQ(stage.GetPixelListX().size(), 5u);

    // Three of the five X values are overwritten and the array is then cut to 3. The change
    // handler follows by setting the found count and the length of the Y array to 3 as well.
    WriteIntPropertyArray(feature(Entry::eOffsetX), {4, 5, 6}, 0);
    tc::setValueCount(feature(Entry::eOffsetX), 3);
    EXPECT_EQ(tc::readInt32(feature(Entry::ePixelsFound)), 3);
    EXPECT_EQ(valueCount(feature(Entry::eOffsetY)), 3u);

    // Reset is a command and not a lasting mode: the write itself empties the lists, and the mode
    // reads as off afterwards.
    tc::writeInt32(feature(Entry::eMode), CFltDefectivePixel::dpmResetCalibration);
    EXPECT_TRUE(stage.GetPixelListX().empty());
    EXPECT_TRUE(stage.GetPixelListY().empty());
    // The property keeps a single 0 after a reset. Its length therefore cannot tell an empty list
    // from a list of one, and the found count of 0 has to.
    EXPECT_EQ(readValues(feature(Entry::eOffsetX)), std::vector<int32_t>{0});
    EXPECT_EQ(readValues(feature(Entry::eOffsetY)), std::vector<int32_t>{0});
    EXPECT_EQ(tc::readInt32(feature(Entry::ePixelsFound)), 0);
    EXPECT_EQ(tc::readInt32(feature(Entry::eMode)), CFltDefectivePixel::dpmOff);

    // The single pair (0, 0) a reset leaves is no defective pixel.
    stage.Update();
    EXPECT_TRUE(stage.GetPixelListX().empty());
    EXPECT_EQ(tc::readInt32(feature(Entry::ePixelsFound)), 0);
}

TEST_F(CDefectivePixelsFuncTest, CalibrationRunsForThePreparedRequestAndPublishesItsFinds)
{
    CDefectivePixelsFunc& stage = open();
    tc::writeInt32(requestFeature(Entry::eMode), CFltDefectivePixel::dpmCalibrateHot);
    ASSERT_EQ(stage.Prepare(request()), 0);
    // Prepare uses up the calibration request: the filter of this request calibrates, while the
    // property already moves on to replacing. Without that step every later request would
    // calibrate again.
    EXPECT_EQ(tc::readInt32(requestFeature(Entry::eMode)), CFltDefectivePixel::dpmReplace3x3Median);
    EXPECT_EQ(stage.GetFilter(request()).GetMode(), CFltDefectivePixel::dpmCalibrateHot);

    CImageLayout2D& frame = image(ibpfMono8, 8, 4, 100);
    setPixel(frame, 6, 1, 250);
    setPixel(frame, 2, 3, 250);
    EXPECT_EQ(execute(frame), CProcHead::srApplied);
    // The finds are listed row by row, so (6,1) comes before (2,3) although its X is larger.
    EXPECT_EQ(readValues(requestFeature(Entry::eOffsetX)), (std::vector<int32_t>{6, 2}));
    EXPECT_EQ(readValues(requestFeature(Entry::eOffsetY)), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(tc::readInt32(requestFeature(Entry::ePixelsFound)), 2);

    // The next request replaces them by the median of their neighbours.
    ASSERT_EQ(stage.Prepare(request()), 0);
    EXPECT_EQ(execute(frame), CProcHead::srApplied);
    EXPECT_EQ(pixelAt(frame, 6, 1), 100u);
    EXPECT_EQ(pixelAt(frame, 2, 3), 100u);
}

TEST_F(CDefectivePixelsFuncTest, AReplaceModeWithAnEmptyListIsNotActive)
{
    CDefectivePixelsFunc& stage = open();
    tc::writeInt32(requestFeature(Entry::eMode), CFltDefectivePixel::dpmReplace3x3Median);
    ASSERT_EQ(stage.Prepare(request()), 0);
    // With no pixel to replace the stage reports that it was not active, which differs from having
    // been applied without effect.
    EXPECT_EQ(execute(image(ibpfMono8, 8, 4, 100)), CProcHead::srNotActive);
}

TEST_F(CDefectivePixelsFuncTest, ExecuteReloadsChangedCoordinatesOfTheRequestsSetting)
{
    CDefectivePixelsFunc& stage = open();
    tc::writeInt32(requestFeature(Entry::eMode), CFltDefectivePixel::dpmReplace3x1Average);
    // Y gets two values and X then three, so the handler has to lengthen Y. It fills up with 0,
    // which makes the pairs (1,0), (3,1) and (5,0).
    WriteIntPropertyArray(requestFeature(Entry::eOffsetY), {0, 1}, 0);
    WriteIntPropertyArray(requestFeature(Entry::eOffsetX), {1, 3, 5}, 0);
    // The handler keeps the counts in step.
    EXPECT_EQ(tc::readInt32(requestFeature(Entry::ePixelsFound)), 3);
    EXPECT_EQ(valueCount(requestFeature(Entry::eOffsetY)), 3u);
    ASSERT_EQ(stage.Prepare(request()), 0);
    CImageLayout2D& frame = image(ibpfMono8, 8, 2, 10);
    // The pixel at (1,0) is the first of the pairs. Its left and right neighbours are both 10, so
    // the average that replaces 99 is 10.
    setPixel(frame, 1, 0, 99);
    EXPECT_EQ(execute(frame), CProcHead::srApplied);
    // The lists are checked after execute, since it is Execute that loads the changed coordinates
    // into the stage.
    EXPECT_EQ(stage.GetPixelListX(), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(stage.GetPixelListY(), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(pixelAt(frame, 1, 0), 10u);

    // Found 0 empties the lists on the next change.
    WriteIntPropertyArray(requestFeature(Entry::eOffsetX), {2}, 0);
    // The 0 is written last, because a write to the X offsets makes the handler set the found
    // count anew.
    tc::writeInt32(requestFeature(Entry::ePixelsFound), 0);
    EXPECT_EQ(execute(frame), CProcHead::srNotActive);
    EXPECT_TRUE(stage.GetPixelListX().empty());
}

TEST_F(CDefectivePixelsFuncTest, ALowerMaximumCutsBothLists)
{
    CDefectivePixelsFunc& stage = open(deviceWith(300));
    ASSERT_EQ(stage.ReadFromDevice(static_cast<int>(feature(Entry::eReadFromDevice))), 0);
    ASSERT_EQ(stage.GetPixelListX().size(), 300u);
    // Lowering the maximum works at once on what is already there: 300 pairs become 256 in the
    // stage and in both properties, still in step.
    tc::writeInt32(feature(Entry::eMaxDetectionCount), 256);
    EXPECT_EQ(stage.GetMaxCount(), 256);
    EXPECT_EQ(stage.GetPixelListX().size(), 256u);
    EXPECT_EQ(stage.GetPixelListY().size(), 256u);
    EXPECT_EQ(valueCount(feature(Entry::eOffsetX)), 256u);
    EXPECT_EQ(valueCount(feature(Entry::eOffsetY)), 256u);
}

TEST_F(CDefectivePixelsFuncTest, ALargerDeviceListRaisesTheMaximumAndItsLimit)
{
    CDefectivePixelsFunc& stage = open(deviceWith(2000));
    // The 2000 pairs exceed the current maximum of 1024 but not the upper limit of 65536. Only the
    // value is raised, hence one message about the value and none about the limit.
    ASSERT_EQ(stage.ReadFromDevice(static_cast<int>(feature(Entry::eReadFromDevice))), 0);
    EXPECT_EQ(tc::readInt32(feature(Entry::eMaxDetectionCount)), 2000);
    EXPECT_EQ(stage.GetMaxCount(), 2000);
    EXPECT_EQ(tc::readInt32(feature(Entry::ePixelsFound)), 2000);
    const std::vector<int32_t> xs = stage.GetPixelListX();
    // The device delivers X in falling order, so a rising list shows that the stage has sorted it.
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_EQ(messages('I', "increase the value of 'DefectivePixelsMaxDetectionCount' from 1024 to 2000").size(), 1u);
    EXPECT_TRUE(messages('I', "increase the maximum value").empty());

    // The new device list goes straight into the head of the open driver, and the next read sees
    // it. With 70000 pairs the upper limit must rise too.
    head().m_defectivePixelSupport = deviceWith(70000);
    ASSERT_EQ(stage.ReadFromDevice(static_cast<int>(feature(Entry::eReadFromDevice))), 0);
    EXPECT_EQ(tc::readInt32(feature(Entry::eMaxDetectionCount)), 70000);
    EXPECT_EQ(tc::readInt32(feature(Entry::eMaxDetectionCount), tc::kLimitMaximum), 70000);
    EXPECT_EQ(messages('I', "maximum value of 'DefectivePixelsMaxDetectionCount' from 65536 to 70000").size(), 1u);
    // The device's pairs are merged without duplicates: 2000 of them were known already.
    EXPECT_EQ(stage.GetPixelListX().size(), 70000u);
}

TEST_F(CDefectivePixelsFuncTest, DeviceListsOfUnequalLengthAreRefused)
{
    TestDeviceHead::DefectivePixelDevice device;
    device.x = {1, 2, 3};
    device.y = {1, 2};
    CDefectivePixelsFunc& stage = open(device);
    // Three X values and two Y values cannot be paired. The call fails as a whole and takes over
    // none of them, not even the two that would match.
    EXPECT_EQ(stage.ReadFromDevice(static_cast<int>(feature(Entry::eReadFromDevice))), -2122);
    EXPECT_EQ(messages('E', "ReadFromDevice: ERROR while reading pixel correction data from device. There are 3 "
                            "X-coordinates and 2 Y-coordinates")
                  .size(),
              1u);
    EXPECT_TRUE(stage.GetPixelListX().empty());
    EXPECT_EQ(tc::readInt32(feature(Entry::ePixelsFound)), 0);
}

TEST_F(CDefectivePixelsFuncTest, WritingWithNothingFoundClearsTheDevicesList)
{
    CDefectivePixelsFunc& stage = open(TestDeviceHead::DefectivePixelDevice{});
    WriteIntPropertyArray(feature(Entry::eOffsetX), {4, 5}, 0);
    WriteIntPropertyArray(feature(Entry::eOffsetY), {6, 7}, 0);
    // The writes to the offsets have set the found count to 2. Setting it back to 0 leaves two
    // pairs in the properties that no longer count.
    tc::writeInt32(feature(Entry::ePixelsFound), 0);
    EXPECT_EQ(stage.WriteToDevice(static_cast<int>(feature(Entry::eWriteToDevice))), 0);
    // One write with empty lists has reached the device. Had the stage skipped the call because
    // nothing was found, the device would keep its old list.
    ASSERT_EQ(head().m_defectivePixelsWritten.size(), 1u);
    EXPECT_TRUE(head().m_defectivePixelsWritten[0].x.empty());
    EXPECT_TRUE(head().m_defectivePixelsWritten[0].y.empty());

    // Raising the count makes the same pairs count again, which shows that the earlier write did
    // not remove them from the properties.
    tc::writeInt32(feature(Entry::ePixelsFound), 2);
    EXPECT_EQ(stage.WriteToDevice(static_cast<int>(feature(Entry::eWriteToDevice))), 0);
    EXPECT_EQ(head().m_defectivePixelsWritten[1].x, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(head().m_defectivePixelsWritten[1].y, (std::vector<int32_t>{6, 7}));
}

TEST_F(CDefectivePixelsFuncTest, WithoutDeviceSupportTheMethodsGiveTheDefaults)
{
    CDefectivePixelsFunc& stage = open();
    // Both methods can be called even though they are hidden, and then return an error code and
    // leave the lists as they are.
    EXPECT_EQ(stage.WriteToDevice(static_cast<int>(feature(Entry::eWriteToDevice))), -2127);
    EXPECT_EQ(stage.ReadFromDevice(static_cast<int>(feature(Entry::eReadFromDevice))), -2127);
    EXPECT_TRUE(stage.GetPixelListX().empty());
}

TEST_F(CDefectivePixelsFuncTest, UpdateRestoresTheStoredListAndTheDevicesList)
{
    TestDeviceHead::DefectivePixelDevice device = deviceWith(300);
    // The count of 300 is what makes Update read the device. The next test shows that 256 is not
    // enough.
    device.deviceSpecificCount = 300;
    CDefectivePixelsFunc& stage = open(device);
    // The stored block has a header of 16 bytes that begins with the number of pairs, followed by
    // 8 bytes for each pair: X, then Y, as little-endian 32-bit values. Two pairs give 16 + 2 * 8
    // = 32 bytes, here (1000,1) and (1001,2).
    std::vector<uint8_t> stored(16 + 16, 0);
    StoreLE32(stored.data(), 2);
    StoreLE32(stored.data() + 16, 1000);
    StoreLE32(stored.data() + 20, 1);
    StoreLE32(stored.data() + 24, 1001);
    StoreLE32(stored.data() + 28, 2);
    DeviceDataBlock(m_pDriver.get(), DeviceDataBlock::kTagCorrection16)
        .Write(fpsDefectivePixels, stored.data(), static_cast<uint32_t>(stored.size()));
    // This pair stands in the properties alone. Update has to keep it while it merges the other
    // two sources.
    WriteIntPropertyArray(feature(Entry::eOffsetX), {2000}, 0);
    WriteIntPropertyArray(feature(Entry::eOffsetY), {3}, 0);

    stage.Update();
    EXPECT_EQ(head().m_defectivePixelReadCount, 1);
    // The total is 300 pairs from the device, 2 from the stored block and 1 from the properties. X
    // of the device ends at 300, so none of them coincide.
    EXPECT_EQ(stage.GetPixelListX().size(), 303u);
    EXPECT_EQ(tc::readInt32(feature(Entry::ePixelsFound)), 303);
    EXPECT_TRUE(CFltDefectivePixel::ContainsPixel(1001, 2, stage.GetPixelListX(), stage.GetPixelListY()));
    EXPECT_TRUE(CFltDefectivePixel::ContainsPixel(2000, 3, stage.GetPixelListX(), stage.GetPixelListY()));
}

TEST_F(CDefectivePixelsFuncTest, UpdateLeavesSmallDeviceListsAndUnwritableDevicesAlone)
{
    TestDeviceHead::DefectivePixelDevice device = deviceWith(300);
    device.deviceSpecificCount = 256;
    CDefectivePixelsFunc& stage = open(device);
    // The first Update fails the size condition, with 256 pairs. The second has enough pairs but a
    // device that cannot be written. Neither may read the list, so the read count stays 0.
    stage.Update();
    head().m_defectivePixelSupport->deviceSpecificCount = 300;
    head().m_defectivePixelSupport->isWritable = false;
    stage.Update();
    EXPECT_EQ(head().m_defectivePixelReadCount, 0);
    EXPECT_TRUE(stage.GetPixelListX().empty());
    EXPECT_EQ(tc::readInt32(feature(Entry::eMode)), CFltDefectivePixel::dpmOff);
}

// A worker's filter appends to the lists while another thread publishes them: publishing copies them under the lock.
TEST_F(CDefectivePixelsFuncTest, PublishingWhileAFilterAppendsSeesWholeLists)
{
    CDefectivePixelsFunc& stage = open();
    CImageLayout2D& frame = image(ibpfMono8, 64, 64, 10);
    // Spreads 600 bright pixels over the frame in steps of 7 pixels, wrapping at 64 * 64 = 4096.
    // As 7 and 4096 have no common factor, no position repeats. There are more of them than the
    // highest maximum of 455, so the maximum decides how many are found.
    for (uint32_t i = 0; i < 600; ++i) {
        setPixel(frame, (i * 7) % 64, ((i * 7) % 4096) / 64, 250);
    }
    CFltDefectivePixel& filter = stage.GetFilter(*m_pDriver->GetRequest(1));
    filter.SetMode(CFltDefectivePixel::dpmCalibrateHot);
    filter.SetEnable(true);
    constexpr int kRounds = 200;
    constexpr int32_t kFirstMaximum = 256;
    // Both threads meet here, so that neither finishes its rounds before the other has begun.
    std::barrier start(2);
    std::atomic<int> applied{0};
    std::thread calibrating([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            // Each round lets the filter append one pair more.
            tc::writeInt32(feature(Entry::eMaxDetectionCount), kFirstMaximum + i);
            int32_t result = CProcHead::srSkipped;
            filter.Execute(nullptr, nullptr, &frame, result);
            applied += result == CProcHead::srApplied ? 1 : 0;
        }
    });
    start.arrive_and_wait();
    for (int i = 0; i < kRounds; ++i) {
        stage.StorePixelLists(feature(0));
        const int32_t found = tc::readInt32(feature(Entry::ePixelsFound));
        // The count is 0 until the first calibration is done and then between 256 and 455.
        // Anything from 1 to 255 would mean that a list was published while it was being filled.
        EXPECT_TRUE(found == 0 || (found >= kFirstMaximum && found < kFirstMaximum + kRounds)) << found;
    }
    // The lists are compared after the join, when no other thread can change them any more.
    calibrating.join();
    EXPECT_EQ(applied.load(), kRounds);
    // The last round sets the maximum to 256 + 199 = 455, and the list has grown to exactly that.
    EXPECT_EQ(stage.GetPixelListX().size(), static_cast<size_t>(kFirstMaximum + kRounds - 1));
    EXPECT_EQ(stage.GetPixelListY().size(), stage.GetPixelListX().size());
    // One more publishing without a competing thread brings the properties to the final state of
    // the lists.
    stage.StorePixelLists(feature(0));
    EXPECT_EQ(readValues(feature(Entry::eOffsetX)), stage.GetPixelListX());
    EXPECT_EQ(readValues(feature(Entry::eOffsetY)), stage.GetPixelListY());
}

} // namespace
} // namespace zv::test
