/*
 * Checks how a camera device end controls gain and exposure from the images it receives, and how
 * it manages the property lists for this and for HDR. The fixture builds a property tree, a camera
 * head and a request bound to the base setting. Tests write switches and parameters, set a
 * starting factor, gain and exposure, and send an image through processImage, where
 * ConfigureAutoController fills the request's data and ApplyAutoControl performs the control step.
 * UpdateAutoControlState is called separately; it sets the visibility of the lists and exchanges
 * values with the camera's own properties.
 */
#include "driverframework/CCameraDeviceFuncObj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestCameraHead.h"
#include "base/Exceptions.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/CProcHead.h"
#include "driverframework/autoControlLists.h"
#include "driverframework/hdrControlList.h"
#include "requestTestTree.h"

namespace zv::test {
namespace {

void writeDoubleAt(HOBJ hProp, double value, int index = 0)
{
    // Index 0 is the value itself and negative indices are its limits: -2 the minimum, -1 the
    // maximum and, as used for the exposure, -3 the step width.
    ZvValSlot slot{};
    slot.doubleVal = value;
    writeSlot(hProp, 2, slot, index);
}

// A camera device end on the test driver whose setting holds a camera settings list "Camera" with a gain (0 to
// 24 dB, 6 dB) at 0 and an exposure (10 to 1000000 µs in steps of 1, 5000 µs) at 1, the auto-control lists at 5
// ("AutoControlParameters"), 2, 4 and 3, and a request bound to that setting with a 640 x 480 Mono8 image.
class CCameraHeadTest : public CRequestTreeTest
{
protected:
    static constexpr uint32_t kCameraIndex = 20;

    void SetUp() override
    {
        CRequestTreeTest::SetUp();
        m_hCamera = addList(m_hSetting, "Camera", kCameraIndex);
        m_hGain = addProp(m_hCamera, "Gain_dB", 2, 0);
        m_hExposure = addProp(m_hCamera, "Expose_us", 1, 1);
        writeDoubleAt(m_hGain, 0.0, -2);
        writeDoubleAt(m_hGain, 24.0, -1);
        writeDoubleAt(m_hGain, 6.0);
        writeInt(m_hExposure, 10, -2);
        writeInt(m_hExposure, 1000000, -1);
        writeInt(m_hExposure, 1, -3);
        writeInt(m_hExposure, 5000);

        m_pCamera = std::make_unique<TestCameraHead>(m_pDriver.get());
        m_pCamera->SetCameraSettingsList(m_hCamera);
        EXPECT_EQ(m_pCamera->CreateAutoControlParameterList(5, 2, 4, 3, m_pDriver->GetAoiTemplate()), 0);
        m_pCamera->UpdateAutoControlLimits(camera(0), m_hGain, m_hExposure);

        m_pHead = m_pDriver->CreateProcHead(m_hRequest);
        const HOBJ hControl = addList(m_hTest, "Control");
        addProp(hControl, "Mode", 1, 0);
        const HOBJ hSetting = addProp(hControl, "Setting", 1, 2);
        addProp(hControl, "RequestQueue", 1, 3);
        addProp(hControl, "ResultQueue", 1, 4);
        // The request finds its setting through this entry, so it names the base setting before
        // the binding is made.
        writeInt(hSetting, static_cast<int32_t>(m_pDriver->GetBaseSetting()));
        m_pHead->BindRequestControl(hControl);
        m_pHead->UpdateRequestControlBinding();

        m_image.AttachBuffer(std::make_unique<CPoolBuffer>(0));
        m_image.Allocate(ibpfMono8, 640, 480);
        fill(128);
        // The head is given only the address, so m_image must outlive it. TearDown releases the
        // head while the members of the fixture still exist.
        m_pHead->SetCurrentLayout(&m_image);
    }

    void TearDown() override
    {
        m_pHead.reset();
        m_pCamera.reset();
        CRequestTreeTest::TearDown();
    }

    HOBJ camera(uint32_t index) const { return entryAt(m_hCamera, index); }
    HOBJ parameter(uint32_t index) const { return entryAt(camera(5), index); }

    void fill(uint8_t value) { std::memset(m_image.GetBuffer()->GetBufferPointer(), value, m_image.GetImageSize()); }

    void switchOn(bool isAGCOn, bool isAECOn)
    {
        writeInt(camera(4), isAGCOn ? 1 : 0);
        writeInt(camera(3), isAECOn ? 1 : 0);
    }

    // Configuring before each image lets changed properties act on the next one. With extraDelay 1
    // and the default controller delay of 1, every second image is controlled, beginning with the
    // first, so a test with a single image sees its control step at once.
    void processImage(int32_t extraDelay = 1)
    {
        EXPECT_EQ(m_pCamera->ConfigureAutoController(*m_pHead, m_image.GetPixelFormat()), 0);
        m_pCamera->ApplyAutoControl(*m_pHead, extraDelay);
    }

    std::vector<std::string> errors() const
    {
        std::vector<std::string> lines;
        for (const std::string& message : m_logger.messages()) {
            if (message[0] == 'E') {
                lines.push_back(message.substr(1));
            }
        }
        return lines;
    }

    HOBJ m_hCamera = INVALID_ID;
    HOBJ m_hGain = INVALID_ID;
    HOBJ m_hExposure = INVALID_ID;
    std::unique_ptr<TestCameraHead> m_pCamera;
    std::unique_ptr<CProcHead> m_pHead;
    CImageLayout2D m_image;
};

TEST_F(CCameraHeadTest, StartsWithTheInitialValues)
{
    const TestCameraHead camera(m_pDriver.get());
    EXPECT_EQ(camera.GetCorrectionFactor(), 1.0);
    EXPECT_EQ(camera.GetGain(), 1.0);
    EXPECT_EQ(camera.GetExposure(), 20000);
    EXPECT_EQ(m_pCamera->m_accessUpdates, 1);
    const CCameraDeviceFuncObj::CCameraDeviceData data;
    EXPECT_EQ(data.m_autoControlMode, -1);
    EXPECT_EQ(data.m_desiredGreyValue, -1.0);
    EXPECT_EQ(data.m_integralTime, 850.0);
    EXPECT_EQ(data.m_controllerSpeed, -1);
}

struct DelayCase
{
    const char* name;
    int32_t delay;
    int32_t extraDelay;
    std::vector<int> controlled;
};

class CCameraHeadDelay : public CCameraHeadTest, public ::testing::WithParamInterface<DelayCase>
{
};

TEST_P(CCameraHeadDelay, ControlsEveryPeriodthImage)
{
    const DelayCase& param = GetParam();
    writeInt(parameter(acpControllerDelay), param.delay);
    // A capped exposure would look like an image that was not controlled, so the limit must stay
    // out of reach: doubling 100 eleven times gives 204800.
    writeInt(parameter(acpExposeUpperLimit), 1000000);
    switchOn(false, true);
    // Half the set point of 128 asks for about twice the exposure, so each control step is visible
    // as a change.
    fill(64);
    m_pCamera->SetAutoControlValues({1.0, 0.0, 100});
    std::vector<int> controlled;
    for (int image = 0; image <= 10; ++image) {
        const int32_t before = m_pCamera->GetExposure();
        processImage(param.extraDelay);
        if (m_pCamera->GetExposure() != before) {
            controlled.push_back(image);
        }
    }
    EXPECT_EQ(controlled, param.controlled);
    EXPECT_EQ(m_pCamera->GetAutoController().GetImageCounter(), 11u);
}

// The period is delay plus extraDelay, but at least 1: 1 + 4 = 5 selects images 0, 5 and 10, and 0
// + 0 selects every image.
INSTANTIATE_TEST_SUITE_P(Cases, CCameraHeadDelay,
                         ::testing::Values(DelayCase{"NoDelayFourRequests", 0, 4, {0, 4, 8}},
                                           DelayCase{"OneDelayFourRequests", 1, 4, {0, 5, 10}},
                                           // Divided by zero before.
                                           DelayCase{"NoDelayNoRequests", 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CCameraHeadTest, BlackImageTakesTheUpperExposureWithoutAGainStep)
{
    switchOn(true, true);
    fill(0);
    // The black image asks for a factor of 12800. The exposure can only rise from 1000 to its
    // limit of 5000, which uses up a factor of 5; the remaining 2560 stays in the correction
    // factor and the gain is left alone.
    m_pCamera->SetAutoControlValues({1.0, 5.0, 1000});
    processImage();
    EXPECT_EQ(m_pCamera->GetExposure(), 5000);
    EXPECT_EQ(m_pCamera->GetGain(), 5.0);
    EXPECT_NEAR(m_pCamera->GetCorrectionFactor(), 12800.0 / 5.0, 1e-6);
}

TEST_F(CCameraHeadTest, CentredAoiIsTheCentralQuarter)
{
    switchOn(false, true);
    processImage();
    // The area takes a quarter of each side, 640 / 4 = 160, and is centred by (640 - 160) / 2 =
    // 240.
    const CAutoController::Aoi aoi = m_pCamera->GetAutoController().GetAoi();
    EXPECT_EQ(aoi.startX, 240);
    EXPECT_EQ(aoi.startY, 180);
    EXPECT_EQ(aoi.width, 160);
    EXPECT_EQ(aoi.height, 120);
}

TEST_F(CCameraHeadTest, HostileUserAoiStaysInsideTheImage)
{
    writeInt(parameter(acpAoiMode), acamUser);
    const HOBJ hAoi = parameter(acpAoi);
    // The size is limited first, to 1 x 50. Then the start -5 rises to 0 and 470 drops to 480 - 50
    // = 430.
    writeInt(entryAt(hAoi, 0), -5);
    writeInt(entryAt(hAoi, 1), 470);
    writeInt(entryAt(hAoi, 2), 0);
    writeInt(entryAt(hAoi, 3), 50);
    switchOn(false, true);
    m_pCamera->SetAutoControlValues({1.0, 0.0, 1000});
    processImage();
    const CAutoController::Aoi aoi = m_pCamera->GetAutoController().GetAoi();
    EXPECT_EQ(aoi.startX, 0);
    EXPECT_EQ(aoi.startY, 430);
    EXPECT_EQ(aoi.width, 1);
    EXPECT_EQ(aoi.height, 50);
    EXPECT_EQ(m_pCamera->GetCorrectionFactor(), 1.0);
}

TEST_F(CCameraHeadTest, SteadyBrightnessShiftsGainToExposure)
{
    switchOn(true, true);
    m_pCamera->SetAutoControlValues({1.0, 9.0, 1000});
    processImage();
    // The image is at the set point, so only the split changes: 6 dB less gain is a factor of
    // 10^(6/20) = 1.995, and 1000 becomes 1995 at the same brightness.
    EXPECT_EQ(m_pCamera->GetExposure(), 1995);
    EXPECT_NEAR(m_pCamera->GetGain(), 3.0, 1e-9);
}

TEST_F(CCameraHeadTest, ThreeDecibelsAreNotShifted)
{
    switchOn(true, true);
    // 3 dB is where the shift from 9 dB ended, so a gain already there stays, although the
    // exposure still has room.
    m_pCamera->SetAutoControlValues({1.0, 3.0, 1000});
    processImage();
    EXPECT_EQ(m_pCamera->GetExposure(), 1000);
    EXPECT_NEAR(m_pCamera->GetGain(), 3.0, 1e-9);
}

// Set point 64 on a mean of 128: a factor of about 0.5.
TEST_F(CCameraHeadTest, TooBrightWithoutGainLowersOnlyTheExposure)
{
    writeInt(parameter(acpDesiredAverageGreyValue), 64);
    switchOn(true, true);
    m_pCamera->SetAutoControlValues({1.0, 0.0, 1000});
    processImage();
    // The gain is already at its lower limit, so the exposure takes the whole factor. The
    // tolerance leaves room for the small integral part.
    EXPECT_NEAR(m_pCamera->GetExposure(), 500, 1);
    EXPECT_EQ(m_pCamera->GetGain(), 0.0);
}

TEST_F(CCameraHeadTest, TooBrightWithGainLowersOnlyTheGain)
{
    writeInt(parameter(acpDesiredAverageGreyValue), 64);
    switchOn(true, true);
    m_pCamera->SetAutoControlValues({1.0, 2.0, 1000});
    processImage();
    // The gain alone reacts, even though it cannot take the whole correction: what lies below 0 dB
    // is not passed on to the exposure in this step.
    EXPECT_EQ(m_pCamera->GetExposure(), 1000);
    // About -4.02 dB before the clamp to the lower limit.
    EXPECT_EQ(m_pCamera->GetGain(), 0.0);
}

TEST_F(CCameraHeadTest, CrossedExposureLimits)
{
    switchOn(false, true);
    // The lower limit is above the upper one on purpose. Each result is held by the limit it
    // crosses: 1000 with factor 1 exceeds 800 and becomes 800, while 700 with a factor of about
    // 0.5 falls below 900 and becomes 900.
    writeInt(parameter(acpExposeLowerLimit), 900);
    writeInt(parameter(acpExposeUpperLimit), 800);
    m_pCamera->SetAutoControlValues({1.0, 0.0, 1000});
    // Without extra delay the period is 1. With the default of processImage it would be 2, and the
    // second image of this test would be skipped.
    processImage(0);
    EXPECT_EQ(m_pCamera->GetExposure(), 800);
    fill(255);
    m_pCamera->SetAutoControlValues({1.0, 0.0, 700});
    processImage(0);
    EXPECT_EQ(m_pCamera->GetExposure(), 900);
}

TEST_F(CCameraHeadTest, CameraControlledModeChangesNothing)
{
    ASSERT_EQ(zvPropRegisterTranslationEntry(camera(2), "Device", 1, 1), 0);
    writeInt(camera(2), 1);
    switchOn(true, true);
    fill(0);
    m_pCamera->SetAutoControlValues({1.0, 5.0, 1000});
    processImage();
    // From the same start values a black image raises the exposure to 5000 when the control is
    // active. The counter of 0 shows that here the controller does not even count the image.
    EXPECT_EQ(m_pCamera->GetAutoController().GetImageCounter(), 0u);
    EXPECT_EQ(m_pCamera->GetExposure(), 1000);
    EXPECT_EQ(m_pCamera->GetGain(), 5.0);
    bool isAGCOn = false;
    bool isAECOn = false;
    EXPECT_EQ(m_pCamera->UpdateAutoControlState(camera(0), m_hGain, &isAGCOn, m_hExposure, &isAECOn), 17);
    EXPECT_EQ(m_pCamera->m_deviceStateUpdates, 1);
}

// A failed measurement gave the factor 0, which drove the exposure to its minimum.
TEST_F(CCameraHeadTest, FailedMeasurementKeepsGainAndExposure)
{
    CImageLayout2D withoutMemory(ibpfMono8);
    withoutMemory.Allocate(ibpfMono8, 640, 480);
    m_pHead->SetCurrentLayout(&withoutMemory);
    switchOn(true, true);
    m_pCamera->SetAutoControlValues({1.0, 0.0, 1000});
    // The exception of the controller must not leave this call: it ends as one log line, and the
    // neutral factor 1.0 keeps exposure and gain as they were.
    processImage();
    EXPECT_EQ(m_pCamera->GetCorrectionFactor(), 1.0);
    EXPECT_EQ(m_pCamera->GetExposure(), 1000);
    EXPECT_EQ(m_pCamera->GetGain(), 0.0);
    const std::vector<std::string> lines = errors();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("GetAutoControllerValue: Failed to calculate AGC/AEC parameters: 'Calculate' raised an "
                             "internal exception (errorCode: -8",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("(-4002)\n"), std::string::npos) << lines[0];
}

TEST_F(CCameraHeadTest, ConfigureScalesTheSetPointAndCopiesTheParameters)
{
    writeInt(parameter(acpControllerSpeed), acsUser);
    writeDoubleAt(entryAt(parameter(acpControllerParameter), cpControllerGain), 2.5);
    writeInt(entryAt(parameter(acpAoi), 2), 99);
    switchOn(true, false);
    struct Scale
    {
        TImageBufferPixelFormat format;
        double desired;
    };
    // The grey value property is on an 8-bit scale and is multiplied by 2^(bits - 8): 128 * 16 =
    // 2048 and 128 * 256 = 32768. All formats use the same camera, so each set point must be
    // derived from the property, not from the previous result.
    for (const Scale& scale : {Scale{ibpfMono8, 128.0}, Scale{ibpfMono12, 2048.0}, Scale{ibpfMono16, 32768.0}}) {
        EXPECT_EQ(m_pCamera->ConfigureAutoController(*m_pHead, scale.format), 0);
        const auto* pData =
            dynamic_cast<const CCameraDeviceFuncObj::CCameraDeviceData*>(m_pCamera->GetData(kRequestNr));
        ASSERT_NE(pData, nullptr);
        EXPECT_EQ(pData->m_desiredGreyValue, scale.desired);
        EXPECT_EQ(pData->m_controllerSpeed, acsUser);
        EXPECT_EQ(pData->m_controllerGain, 2.5);
        EXPECT_EQ(pData->m_aoiWidth, 99);
        EXPECT_EQ(pData->m_autoGainControl, 1);
        EXPECT_EQ(pData->m_autoExposeControl, 0);
        EXPECT_EQ(pData->m_controllerDelay, 1);
    }
}

TEST_F(CCameraHeadTest, SwitchingExchangesGainAndExposureWithTheCamera)
{
    bool isAGCOn = false;
    bool isAECOn = false;
    switchOn(true, true);
    EXPECT_EQ(m_pCamera->UpdateAutoControlState(camera(0), m_hGain, &isAGCOn, m_hExposure, &isAECOn), 0);
    EXPECT_TRUE(isAGCOn);
    EXPECT_TRUE(isAECOn);
    // Off -> On: the controller starts from the camera's values.
    EXPECT_EQ(m_pCamera->GetGain(), 6.0);
    EXPECT_EQ(m_pCamera->GetExposure(), 5000);
    EXPECT_FALSE(isInvisible(camera(5)));

    // Differs from the camera's 6 dB and 5000, so the checks below show in which direction the
    // values were copied.
    m_pCamera->SetAutoControlValues({1.0, 10.0, 2500});
    switchOn(false, false);
    m_pCamera->UpdateAutoControlState(camera(0), m_hGain, &isAGCOn, m_hExposure, &isAECOn);
    EXPECT_FALSE(isAGCOn);
    EXPECT_FALSE(isAECOn);
    // On -> Off: the camera receives the controller's values.
    EXPECT_EQ(readDouble(m_hGain), 10.0);
    EXPECT_EQ(readInt(m_hExposure), 2500);
    EXPECT_TRUE(isInvisible(camera(5)));
}

TEST_F(CCameraHeadTest, StateShowsControllerParametersAndAoiOnlyForUser)
{
    switchOn(false, true);
    m_pCamera->UpdateAutoControlState(camera(0), m_hGain, nullptr, m_hExposure, nullptr);
    EXPECT_TRUE(isInvisible(parameter(acpControllerParameter)));
    EXPECT_TRUE(isInvisible(parameter(acpAoi)));
    writeInt(parameter(acpControllerSpeed), acsUser);
    writeInt(parameter(acpAoiMode), acamUser);
    m_pCamera->UpdateAutoControlState(camera(0), m_hGain, nullptr, m_hExposure, nullptr);
    EXPECT_FALSE(isInvisible(parameter(acpControllerParameter)));
    EXPECT_FALSE(isInvisible(parameter(acpAoi)));
}

int g_featureChanges = 0;

int countFeatureChange(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    ++g_featureChanges;
    return 0;
}

TEST_F(CCameraHeadTest, FeatureChangedCallbackFiresForTheFiveProperties)
{
    HOBJ hMethod = 0xFFFF;
    ASSERT_EQ(zvPropListRegisterMethod(param(m_hTest, pidListHandle).value.hObj, "Changed@ii", countFeatureChange,
                                       nullptr, 0, cfReadAccess, &hMethod, 1),
              0);
    m_pCamera->RegisterFeatureChangedCallback(hMethod);
    for (const HOBJ hProp : {parameter(acpAoiMode), parameter(acpControllerSpeed), camera(3), camera(4)}) {
        // Starts again from 0 so that a call caused by the previous property is not counted. The
        // check asks for at least one call, not for an exact number.
        g_featureChanges = 0;
        writeInt(hProp, 1);
        EXPECT_GT(g_featureChanges, 0) << nameOf(hProp);
    }
}

TEST_F(CCameraHeadTest, HDRListFollowsItsSwitchesThroughTheCallback)
{
    // The test calls no update afterwards, so the writes below must change the visibility by
    // themselves, through the callback.
    m_pCamera->RegisterHDRFeatures(22, 3, 2, true);
    const HOBJ hHDR = camera(22);
    ASSERT_TRUE(exists(hHDR));
    EXPECT_EQ(nameOf(hHDR), "HDRControl");
    EXPECT_EQ(m_pCamera->m_hSetupHDRControl, hHDR);
    writeInt(entryAt(hHDR, hdrEnable), 1);
    writeInt(entryAt(hHDR, hdrMode), kHDRUserMode);
    writeInt(entryAt(hHDR, hdrKneePointCount), 2);
    const HOBJ hKneePoints = entryAt(hHDR, hdrKneePoints);
    EXPECT_FALSE(isInvisible(entryAt(hHDR, hdrKneePointCount)));
    EXPECT_FALSE(isInvisible(entryAt(hKneePoints, 1)));
    // A count of 2 shows the knee points up to index 1 and hides index 2.
    EXPECT_TRUE(isInvisible(entryAt(hKneePoints, 2)));
    // Leaving the user mode hides the count, but the mode itself must stay visible, or the user
    // mode could not be selected again.
    writeInt(entryAt(hHDR, hdrMode), 1);
    EXPECT_TRUE(isInvisible(entryAt(hHDR, hdrKneePointCount)));
    EXPECT_FALSE(isInvisible(entryAt(hHDR, hdrMode)));
    EXPECT_TRUE(errors().empty());
}

TEST_F(CCameraHeadTest, HDRTreeErrorIsLoggedOnceAndLeavesNoList)
{
    // Makes the setup of the list fail. The exception must be caught inside RegisterHDRFeatures,
    // and no partly built list may remain at the index.
    m_pCamera->m_setupError = EInternalError("injected");
    EXPECT_NO_THROW(m_pCamera->RegisterHDRFeatures(22, 3, 2, true));
    EXPECT_FALSE(exists(camera(22)));
    const std::vector<std::string> lines = errors();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "RegisterHDRFeatures: Failed to setup HDR related features. Exception handled: "
                        "injected(-2124)\n");
}

TEST_F(CCameraHeadTest, HDRAtAnOccupiedIndexLeavesTheOccupant)
{
    addProp(m_hCamera, "Occupant", 1, 22);
    m_pCamera->RegisterHDRFeatures(22, 3, 2, true);
    // The cleanup after a failed registration may only remove a list that the registration itself
    // created, not a property that was there before.
    EXPECT_EQ(nameOf(camera(22)), "Occupant");
    EXPECT_EQ(errors().size(), 1u);
}

} // namespace
} // namespace zv::test
