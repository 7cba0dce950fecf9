// The wrappers of the driver lists, the image processing and the device settings, on the simulated camera and on the
// test device with what the tests add to its setting "Base".
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexlortest {
namespace {

// Checks which driver components the setting wrappers bind and what they do when some are absent.
// The simulated camera serves as the complete device, while on the test device lists are added or
// deleted first and the wrapper is built afterwards, because it looks its components up in its
// constructor. A member without a component is then expected to be unbound, and a missing base
// list or a wrong layout to raise. Further tests write the colour twist rows through setSaturation
// and read them back.
constexpr int kFullWidth = 640;

// The helpers work on raw handles of the setting "Base", so that a test can prepare the tree
// without using the wrapper it is about to check.
class SettingWrappersTest : public VexlorTest
{
protected:
    // The list below the setting "Base" of the device at path (lists only), opened when needed.
    static HOBJ settingList(va::Device& dev, const std::string& path)
    {
        va::ComponentLocator locator;
        // The search runs in two steps: the first locator finds "Base", and its search base is the
        // starting point for path. An empty path stays at "Base" itself.
        locator.bindSearchBase(va::DeviceComponentLocator(&dev, va::dmltSetting, "Base").searchBase(), path);
        return static_cast<HOBJ>(locator.searchBase());
    }
    static HOBJ inList(HOBJ hList, const char* name)
    {
        return static_cast<HOBJ>(va::ComponentLocator(static_cast<int>(hList)).findComponent(name));
    }
    // A "Camera" list of the test device's setting "Base", as a driver of the device-specific layout has it.
    HOBJ addCameraList(va::Device& dev)
    {
        const HOBJ hCamera = addList(settingList(dev, ""), "Camera");
        // One property is enough for the tests to see whether a wrapper took this list as its
        // base.
        addProperty(hCamera, "ImageRequestTimeout_ms", tc::kTypeInt32);
        return hCamera;
    }
    // The test device in the GenICam layout.
    va::Device& genICamDevice()
    {
        va::Device& dev = testDevice();
        const HOBJ hLayout = static_cast<HOBJ>(dev.interfaceLayout.hObj());
        // The value gets its name in the property's translation table before it is written.
        tc::addTranslation(hLayout, "GenICam", va::dilGenICam);
        tc::writeInt32(hLayout, va::dilGenICam);
        return dev;
    }
};

TEST_F(SettingWrappersTest, DriverListsBindOnTheCameraAndOpenIt)
{
    va::Device& dev = camera();
    EXPECT_FALSE(dev.isOpen());
    // Building the wrapper is what opens the device; no test code calls open here.
    const va::SystemSettings system(&dev);
    EXPECT_TRUE(dev.isOpen());
    EXPECT_EQ(va::Component(system.hObj()).name(), "System");
    EXPECT_EQ(system.requestCount.read(), 4);
    EXPECT_FALSE(system.genDCParserEnable.isValid());
    EXPECT_FALSE(system.featurePollingEnable.isValid());
    const va::Info info(&dev);
    EXPECT_EQ(info.captureBufferAlignment.read(), 4096);
    EXPECT_EQ(info.state.read(), va::dsPresent);
    const va::Statistics statistics(&dev);
    // The two counters have different widths, so each wrapper member has to match the type the
    // driver gave its property.
    EXPECT_EQ(statistics.retransmitCount.type(), va::ctPropInt64);
    EXPECT_EQ(statistics.frameCount.type(), va::ctPropInt);
    EXPECT_EQ(statistics.resetStatistics.name(), "ResetStatistics@i");
    EXPECT_EQ(statistics.resetStatistics.call(), 0);
}

TEST_F(SettingWrappersTest, RequestControlOfTheDefaultNameIsBaseAndAnUnknownOneRaises)
{
    va::Device& dev = camera();
    const va::ImageRequestControl byDefault(&dev);
    const va::ImageRequestControl base(&dev, "Base");
    EXPECT_EQ(byDefault.hObj(), base.hObj());
    EXPECT_EQ(base.mode.read(), va::ircmManual);
    // A control that does not exist raises while the list is being bound, and the origin must name
    // that step and not merely the constructor.
    const auto e = raised([&] { va::ImageRequestControl(&dev, "NoSuchControl"); });
    ASSERT_TRUE(e);
    EXPECT_GT(originLine(e->getErrorOrigin(), "bindSearchBaseList"), 0) << e->getErrorOrigin();
}

TEST_F(SettingWrappersTest, ImageProcessingOfTheCameraWithItsIndexedEntries)
{
    const va::ImageProcessing processing(&camera());
    ASSERT_EQ(processing.getWhiteBalanceSettingsCount(), 4u);
    // Index and name differ by one here: index 0 is "WhiteBalanceSettings-1". The lookup tables
    // below count from zero, so their index 0 is "LUT-0".
    EXPECT_EQ(va::Component(processing.getWhiteBalanceSettings(0).hObj()).name(), "WhiteBalanceSettings-1");
    EXPECT_EQ(processing.getWhiteBalanceSettings(0).aoiWidth.read(), 50);
    // With four entries the last index is 3, so 4 is the first one out of range.
    EXPECT_THROW(processing.getWhiteBalanceSettings(4), std::out_of_range);
    ASSERT_EQ(processing.getLUTParameterCount(), 4u);
    EXPECT_EQ(va::Component(processing.getLUTParameter(0).hObj()).name(), "LUT-0");
    EXPECT_EQ(processing.getLUTParameter(0).directValues.valCount(), 256u);
    EXPECT_EQ(processing.getGainOffsetKneeChannelCount(), 4u);
    EXPECT_EQ(processing.getMirrorChannelCount(), 3u);
    EXPECT_TRUE(processing.lutEnable.isValid());
    EXPECT_TRUE(processing.flatFieldFilterCorrectionAoiWidth.isValid());
    EXPECT_TRUE(processing.defectivePixelReadFromDevice.isValid());
    // The camera has no rotation stage.
    EXPECT_FALSE(processing.rotationEnable.isValid());
    EXPECT_FALSE(processing.rotationAngle.isValid());
}

TEST_F(SettingWrappersTest, WhiteBalanceSettingsCountFromOneAndEndAtTheFirstGap)
{
    va::Device& dev = testDevice();
    // The first entry goes before the wrapper is built, since the entries are collected at that
    // time.
    zv::CComponentAccessor(inList(settingList(dev, "ImageProcessing"), "WhiteBalanceSettings-1")).deleteList();
    const va::ImageProcessing processing(&dev);
    // The second entry still exists, which shows that the count of 0 comes from stopping at the
    // missing first one and not from an empty list.
    EXPECT_NE(inList(settingList(dev, "ImageProcessing"), "WhiteBalanceSettings-2"), INVALID_ID);
    EXPECT_EQ(processing.getWhiteBalanceSettingsCount(), 0u);
    EXPECT_THROW(processing.getWhiteBalanceSettings(0), std::out_of_range);
}

TEST_F(SettingWrappersTest, FlatFieldFilterWithoutCorrectionAreaBindsTheCalibrationArea)
{
    va::Device& dev = testDevice();
    zv::CComponentAccessor(inList(settingList(dev, "ImageProcessing/FlatFieldFilter"), "CorrectionAOI")).deleteList();
    const va::ImageProcessing processing(&dev);
    EXPECT_FALSE(processing.flatFieldFilterCorrectionAoiStartX.isValid());
    EXPECT_FALSE(processing.flatFieldFilterCorrectionAoiWidth.isValid());
    // The calibration area has members of its own. They stay bound without the correction area,
    // and the correction members are not pointed at them instead.
    EXPECT_EQ(processing.flatFieldFilterCalibrationAoiWidth.read(), kFullWidth);
    EXPECT_EQ(processing.flatFieldFilterCalibrationImageCount.read(), 5);
    EXPECT_TRUE(processing.calibrationAoiMode.isValid());
}

TEST_F(SettingWrappersTest, CopyOfTheImageProcessingKeepsItsEntriesAfterTheFirstEnds)
{
    auto pFirst = std::make_unique<va::ImageProcessing>(&camera());
    const va::ImageProcessing copy = *pFirst;
    // The source is destroyed before the copy is used. Entries that still belonged to the source
    // would be dangling in the reads that follow.
    pFirst.reset();
    ASSERT_EQ(copy.getWhiteBalanceSettingsCount(), 4u);
    EXPECT_EQ(copy.getWhiteBalanceSettings(3).redGain.read(), 1.0);
    EXPECT_EQ(copy.getLUTParameter(1).gamma.read(), 1.0);
}

struct SaturationCase
{
    const char* name;
    double k;
    // The expected 3 by 3 matrix, outer index row and inner index column.
    std::vector<std::vector<double>> rows;
};

class Saturation : public SettingWrappersTest, public ::testing::WithParamInterface<SaturationCase>
{
};

TEST_P(Saturation, WritesTheColourTwistRowsThatKeepTheLuminance)
{
    const va::ImageProcessing processing(&camera());
    processing.setSaturation(GetParam().k);
    // Pointers to the members let one loop compare the rows in the order of the expected matrix.
    const va::EnumPropertyF<double>* rows[] = {&processing.colorTwistRow0, &processing.colorTwistRow1,
                                               &processing.colorTwistRow2};
    for (size_t r = 0; r < 3; ++r) {
        std::vector<double> values;
        // Both indices are included, so 0 to 2 reads three values. The size is asserted next
        // because the inner loop indexes the vector.
        rows[r]->read(values, 0, 2);
        ASSERT_EQ(values.size(), 3u);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(values[c], GetParam().rows[r][c], 1e-12) << "row " << r << " column " << c;
    }
    // setSaturation only fills the matrix; the colour twist stays off until it is enabled
    // separately.
    EXPECT_EQ(processing.colorTwistEnable.read(), va::bFalse);
}

// Each row holds the luminance weights 0.299, 0.587 and 0.114 times (1 - k), with k added on the
// diagonal. For k = 0.5 the first row is 0.1495 + 0.5 = 0.6495, 0.2935 and 0.057. Every row sums
// to 1, so grey stays grey; k = 1 gives the identity and k = 0 a grey image.
INSTANTIATE_TEST_SUITE_P(
    Factors, Saturation,
    ::testing::Values(
        SaturationCase{"Half", 0.5, {{0.6495, 0.2935, 0.057}, {0.1495, 0.7935, 0.057}, {0.1495, 0.2935, 0.557}}},
        SaturationCase{"One", 1.0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        SaturationCase{"Zero", 0.0, {{0.299, 0.587, 0.114}, {0.299, 0.587, 0.114}, {0.299, 0.587, 0.114}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingWrappersTest, SaturationRowThatCannotBeWrittenStopsTheLaterOnes)
{
    const va::ImageProcessing processing(&camera());
    std::vector<double> row1;
    std::vector<double> row2;
    // The rows are saved before the call, as they are the reference for what must not change.
    processing.colorTwistRow1.read(row1);
    processing.colorTwistRow2.read(row2);
    // Only the middle row loses its write access, so the call has one row before the failure and
    // one after it.
    setFlag(static_cast<HOBJ>(processing.colorTwistRow1.hObj()), cfWriteAccess, false);
    const auto e = raised<va::ENoWriteRights>([&] { processing.setSaturation(0.5); });
    ASSERT_TRUE(e);
    EXPECT_GT(originLine(e->getErrorOrigin(), "write"), 0) << e->getErrorOrigin();
    // Row 0 was written before the error and is not rolled back: a failed call leaves the matrix
    // partly changed.
    EXPECT_NEAR(processing.colorTwistRow0.read(0), 0.6495, 1e-12);
    std::vector<double> values;
    processing.colorTwistRow1.read(values);
    EXPECT_EQ(values, row1);
    processing.colorTwistRow2.read(values);
    EXPECT_EQ(values, row2);
}

TEST_F(SettingWrappersTest, BasicSettingsAndImageDestinationCheckNoLayout)
{
    va::Device& dev = genICamDevice();
    // Without this list the area wrapper would fail earlier, on its missing base, and the layout
    // check would not be reached.
    addCameraList(dev);
    const va::BasicDeviceSettings basic(&dev);
    EXPECT_EQ(basic.basedOn.read(), "Default");
    EXPECT_TRUE(basic.imageRequestTimeout_ms.isValid());
    EXPECT_EQ(va::Component(basic.hObj()).name(), "Camera");
    const va::ImageDestination destination(&dev);
    EXPECT_TRUE(destination.pixelFormat.isValid());
    // The braces matter: with parentheses around the single argument the statement would declare a
    // reference named dev instead of creating a temporary.
    const auto e = raised<va::EDeviceManager>([&] { va::BasicDeviceSettingsWithAOI{&dev}; });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2108);
    EXPECT_GT(originLine(e->getErrorOrigin(), "validateInterfaceLayout"), 0) << e->getErrorOrigin();
}

TEST_F(SettingWrappersTest, AreaWrapperBindsItsBaseBeforeItChecksTheLayout)
{
    va::Device& dev = genICamDevice();
    // The layout is just as wrong as in the test above, but the "Camera" list is missing too. The
    // error about the missing component shows that binding comes first.
    const auto e = raised<va::EComponentNotFound>([&] { va::BasicDeviceSettingsWithAOI{&dev}; });
    ASSERT_TRUE(e);
    EXPECT_GT(originLine(e->getErrorOrigin(), "bindSearchBase"), 0) << e->getErrorOrigin();
}

TEST_F(SettingWrappersTest, CameraWithoutAreaLeavesTheFourAreaMembersUnbound)
{
    va::Device& dev = testDevice();
    addCameraList(dev);
    // A missing area is no error, unlike a missing base list: the constructor succeeds and only
    // the four members stay unbound.
    const va::BasicDeviceSettingsWithAOI settings(&dev);
    EXPECT_TRUE(settings.imageRequestTimeout_ms.isValid());
    EXPECT_FALSE(settings.aoiHeight.isValid());
    EXPECT_FALSE(settings.aoiStartX.isValid());
    EXPECT_FALSE(settings.aoiStartY.isValid());
    EXPECT_FALSE(settings.aoiWidth.isValid());
    const va::CameraSettingsBase cameraSettings(&camera());
    EXPECT_EQ(cameraSettings.aoiWidth.read(), kFullWidth);
    EXPECT_EQ(cameraSettings.pixelFormat.read(), ibpfAuto);
}

TEST_F(SettingWrappersTest, DestinationWithoutScalerAreaStillBindsTheImageSize)
{
    va::Device& dev = testDevice();
    const HOBJ hDestination = settingList(dev, "ImageDestination");
    addProperty(hDestination, "ScalerMode", tc::kTypeInt32);
    addProperty(hDestination, "ImageWidth", tc::kTypeInt32);
    addProperty(hDestination, "ImageHeight", tc::kTypeInt32);
    // This wrapper is built before the area list exists and the second one after it, so the same
    // device shows both cases.
    const va::ImageDestination without(&dev);
    EXPECT_TRUE(without.scalerMode.isValid());
    EXPECT_FALSE(without.scalerAoiWidth.isValid());
    EXPECT_TRUE(without.imageWidth.isValid());
    EXPECT_TRUE(without.imageHeight.isValid());
    const HOBJ hArea = addList(hDestination, "ScalerAoi");
    for (const char* name : {"X", "Y", "W", "H"})
        addProperty(hArea, name, tc::kTypeInt32);
    const va::ImageDestination with(&dev);
    EXPECT_TRUE(with.scalerAoiWidth.isValid());
    // The parent is checked because a valid width alone would not show that it came from the area
    // list.
    EXPECT_EQ(va::Component(with.scalerAoiWidth.parent()).name(), "ScalerAoi");
    EXPECT_TRUE(with.imageWidth.isValid());
}

} // namespace
} // namespace vexlortest
