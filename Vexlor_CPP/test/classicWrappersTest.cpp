// The camera settings of the device-specific layout on the simulated camera, with the automatic control and HDR
// lists the tests add to its "Camera" list.
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vexlortest {
namespace {

// Checks how the camera settings objects bind their members to whatever entries the "Camera" list
// holds. SetUp looks the list up on the simulated camera, and the helpers add sublists and
// properties to it. A settings object binds while it is constructed, so entries must be in the
// list first and a test that adds more builds a new object. Absent entries leave members unbound
// instead of raising, whereas a device with the GenICam layout is refused with an error.
class ClassicWrappersTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_pDev = &camera();
        // The search base moves in two steps, from the setting "Base" to its "Camera" list. A
        // missing path segment raises EComponentNotFound, so SetUp fails here rather than handing
        // an invalid list to the tests. Building the device locator also opens a closed device.
        va::ComponentLocator locator;
        locator.bindSearchBase(va::DeviceComponentLocator(m_pDev, va::dmltSetting, "Base").searchBase(), "Camera");
        m_hCamera = static_cast<HOBJ>(locator.searchBase());
    }
    // Properties of these names in hList.
    static void addProperties(HOBJ hList, const std::vector<const char*>& names, int valueType = tc::kTypeInt32)
    {
        for (const char* name : names)
            addProperty(hList, name, valueType);
    }
    // "AutoControlParameters" with its own entries and "Aoi", and "ControllerParameter" when asked.
    HOBJ addAutoControlParameters(bool withController)
    {
        const HOBJ hParameters = addList(m_hCamera, "AutoControlParameters");
        addProperties(hParameters, {"AoiMode", "DesiredAverageGreyValue", "ControllerSpeed", "ControllerDelay_Images",
                                    "ExposeLowerLimit_us", "ExposeUpperLimit_us"});
        // The two gain limits are floating-point properties, unlike the integer entries before
        // them, so the type is passed explicitly.
        addProperties(hParameters, {"GainLowerLimit_dB", "GainUpperLimit_dB"}, tc::kTypeDouble);
        // The four area properties sit one list deeper, and the parent checks on aoiWidth depend
        // on this nesting.
        addProperties(addList(hParameters, "Aoi"), {"X", "Y", "W", "H"});
        // The controller list is optional so that tests can cover both cases: without it, only the
        // three controller members stay unbound.
        if (withController)
            addProperties(addList(hParameters, "ControllerParameter"),
                          {"ControllerGain", "IntegralTime_ms", "DerivativeTime_ms"}, tc::kTypeDouble);
        return hParameters;
    }
    // "HDRControl" with its three features and knee points of the given voltages.
    HOBJ addHDRControl(const std::vector<int32_t>& voltages)
    {
        const HOBJ hControl = addList(m_hCamera, "HDRControl");
        addProperties(hControl, {"HDREnable", "HDRMode", "HDRKneePointCount"});
        const HOBJ hKneePoints = addList(hControl, "HDRKneePoints");
        for (size_t i = 0; i < voltages.size(); ++i) {
            // Names count from 0 in the order given, so {300, 100, 200} makes "KneePoint-0" with
            // 300, "KneePoint-1" with 100 and "KneePoint-2" with 200.
            const HOBJ hKneePoint = addList(hKneePoints, "KneePoint-" + std::to_string(i));
            // The voltage is the only value written, as it identifies the knee point when a test
            // reads it back.
            tc::writeInt32(addProperty(hKneePoint, "HDRControlVoltage_mV", tc::kTypeInt32), voltages[i]);
            addProperty(hKneePoint, "HDRExposure_ppm", tc::kTypeInt32);
        }
        return hControl;
    }

    va::Device* m_pDev = nullptr;
    HOBJ m_hCamera = INVALID_ID;
};

TEST_F(ClassicWrappersTest, BindsWhatTheCameraHasAndLeavesTheRestUnbound)
{
    const va::CameraSettingsNerraDevice settings(m_pDev);
    EXPECT_TRUE(settings.gain_dB.isValid());
    EXPECT_TRUE(settings.testMode.isValid());
    EXPECT_TRUE(settings.frameDelay_us.isValid());
    EXPECT_TRUE(settings.pixelFormat.isValid());
    // Reading a value goes further than isValid: it shows that the member is bound to the property
    // holding the image width.
    EXPECT_EQ(settings.aoiWidth.read(), 640);
    EXPECT_FALSE(settings.expose_us.isValid());
    EXPECT_FALSE(settings.autoGainControl.isValid());
}

TEST_F(ClassicWrappersTest, TriggerModeCountsOnlyAsAnEntryOfTheCameraList)
{
    // A plain locator search finds names at any depth and would accept this nested entry. The
    // member must stay unbound until the property exists directly in the "Camera" list.
    addProperty(addList(m_hCamera, "Trigger"), "TriggerMode", tc::kTypeInt32);
    EXPECT_FALSE(va::CameraSettingsNerraDevice(m_pDev).triggerMode.isValid());
    addProperty(m_hCamera, "TriggerMode", tc::kTypeInt32);
    EXPECT_TRUE(va::CameraSettingsNerraDevice(m_pDev).triggerMode.isValid());
}

TEST_F(ClassicWrappersTest, CameraWithoutAutoControlParametersHasThemUnavailable)
{
    const va::AutoControlParameters& parameters = va::CameraSettingsNerraDevice(m_pDev).autoControlParameters;
    EXPECT_FALSE(parameters.isAvailable());
    EXPECT_EQ(parameters.hObj(), -1);
    // The members have different property types, so they are collected through pointers to their
    // common base and checked in one loop. An unbound member has handle -1.
    const va::ComponentAccess* members[] = {&parameters.aoiHeight,
                                            &parameters.aoiStartX,
                                            &parameters.aoiStartY,
                                            &parameters.aoiWidth,
                                            &parameters.aoiMode,
                                            &parameters.desiredAverageGreyValue,
                                            &parameters.controllerSpeed,
                                            &parameters.controllerGain,
                                            &parameters.controllerIntegralTime_ms,
                                            &parameters.controllerDerivativeTime_ms,
                                            &parameters.controllerDelay_Images,
                                            &parameters.gainLowerLimit_dB,
                                            &parameters.gainUpperLimit_dB,
                                            &parameters.exposeLowerLimit_us,
                                            &parameters.exposeUpperLimit_us};
    for (const va::ComponentAccess* pMember : members)
        EXPECT_EQ(pMember->hObj(), -1);
}

TEST_F(ClassicWrappersTest, AutoControlParametersWithoutControllerListLeaveItsThreeMembersUnbound)
{
    addAutoControlParameters(false);
    const va::CameraSettingsNerraDevice settings(m_pDev);
    const va::AutoControlParameters& parameters = settings.autoControlParameters;
    EXPECT_TRUE(parameters.isAvailable());
    EXPECT_EQ(va::Component(parameters.hObj()).name(), "AutoControlParameters");
    EXPECT_FALSE(parameters.controllerGain.isValid());
    EXPECT_FALSE(parameters.controllerIntegralTime_ms.isValid());
    EXPECT_FALSE(parameters.controllerDerivativeTime_ms.isValid());
    EXPECT_TRUE(parameters.desiredAverageGreyValue.isValid());
    EXPECT_TRUE(parameters.gainUpperLimit_dB.isValid());
    // Walking up the parents proves that the width was found in the nested "Aoi" list of these
    // parameters, not under a similar name elsewhere on the camera.
    EXPECT_EQ(parameters.aoiWidth.parent().name(), "Aoi");
    EXPECT_EQ(parameters.aoiWidth.parent().parent().name(), "AutoControlParameters");
}

TEST_F(ClassicWrappersTest, AutoControlParametersWithControllerListBindEveryMember)
{
    addAutoControlParameters(true);
    // This takes a copy, and the settings object it came from ends with the statement. The checks
    // below therefore also require the bindings to hold in the copy.
    const va::AutoControlParameters parameters = va::CameraSettingsNerraDevice(m_pDev).autoControlParameters;
    EXPECT_TRUE(parameters.controllerGain.isValid());
    EXPECT_TRUE(parameters.controllerDerivativeTime_ms.isValid());
    EXPECT_TRUE(parameters.exposeLowerLimit_us.isValid());
}

TEST_F(ClassicWrappersTest, CameraWithoutHDRControlKeepsItsRootOnTheCameraList)
{
    const va::CameraSettingsArdex settings(m_pDev);
    const va::HDRControl& hdr = settings.hdrControl;
    EXPECT_FALSE(hdr.isAvailable());
    // Unlike the automatic control parameters, which report -1 when absent, a missing HDR control
    // keeps the handle of the "Camera" list. A valid handle therefore doesn't mean HDR is present;
    // isAvailable() tells that.
    EXPECT_EQ(hdr.hObj(), static_cast<int>(m_hCamera));
    EXPECT_EQ(hdr.getHDRKneePointCount(), 0u);
    EXPECT_FALSE(hdr.hdrEnable.isValid());
    EXPECT_FALSE(hdr.hdrKneePointCount.isValid());
    EXPECT_FALSE(settings.offsetAutoCalibration.isValid());
}

TEST_F(ClassicWrappersTest, KneePointsInListOrder)
{
    // The voltages are deliberately out of numeric order: sorting by value would give 100, 200,
    // 300 and fail the reads below.
    addHDRControl({300, 100, 200});
    const va::CameraSettingsArdex settings(m_pDev);
    const va::HDRControl& hdr = settings.hdrControl;
    EXPECT_TRUE(hdr.isAvailable());
    EXPECT_EQ(va::Component(hdr.hObj()).name(), "HDRControl");
    EXPECT_TRUE(hdr.hdrMode.isValid());
    // The count is a fatal check because the indexed reads that follow need all three knee points.
    ASSERT_EQ(hdr.getHDRKneePointCount(), 3u);
    EXPECT_EQ(hdr.getHDRKneePoint(0).hdrControlVoltage_mV.read(), 300);
    EXPECT_EQ(hdr.getHDRKneePoint(1).hdrControlVoltage_mV.read(), 100);
    EXPECT_EQ(hdr.getHDRKneePoint(2).hdrControlVoltage_mV.read(), 200);
    EXPECT_TRUE(hdr.getHDRKneePoint(2).hdrExposure_ppm.isValid());
    // Valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_THROW(hdr.getHDRKneePoint(3), std::out_of_range);
}

TEST_F(ClassicWrappersTest, EmptyKneePointListGivesNoneAndTheControlIsAvailable)
{
    addHDRControl({});
    const va::HDRControl hdr = va::CameraSettingsArdex(m_pDev).hdrControl;
    // Availability follows from the "HDRControl" list itself, not from the number of knee points
    // in it.
    EXPECT_TRUE(hdr.isAvailable());
    EXPECT_EQ(hdr.getHDRKneePointCount(), 0u);
}

TEST_F(ClassicWrappersTest, GenICamDeviceRaisesTheLayoutError)
{
    va::Device& dev = testDevice();
    const HOBJ hLayout = static_cast<HOBJ>(dev.interfaceLayout.hObj());
    tc::addTranslation(hLayout, "GenICam", va::dilGenICam);
    tc::writeInt32(hLayout, va::dilGenICam);
    // The device gets a "Camera" list, so the error expected below can't come from a missing list,
    // which would raise EComponentNotFound instead.
    addProperty(
        addList(static_cast<HOBJ>(va::DeviceComponentLocator(&dev, va::dmltSetting, "Base").searchBase()), "Camera"),
        "ImageRequestTimeout_ms", tc::kTypeInt32);
    // The braces matter: with parentheses the statement would parse as the declaration of a
    // reference named dev, not as the construction of a temporary.
    const auto e = raised<va::EDeviceManager>([&] { va::CameraSettingsNerraDevice{&dev}; });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2108);
}

} // namespace
} // namespace vexlortest
