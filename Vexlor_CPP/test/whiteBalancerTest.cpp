// The one-shot white balance at the deepest pixel format on the simulated camera's Bayer white balance test image.
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_helper.h"
#include "cCallLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexlortest {
namespace {

// Checks how the one-shot white balance picks a pixel format, then runs the whole measurement on
// the simulated camera. The format choice is tested on lists of names alone, without a device. For
// the measurement the fixture puts the camera into a known state, and the tests compare the gains
// and the other settings with that state after the call. A recording of the driver calls shows the
// steps in between, which the restore has undone by the end.
struct FormatCase
{
    const char* name;
    // The order counts: the first Bayer name decides which pattern is considered.
    std::vector<std::string> formats;
    // Empty when the list offers neither a usable Mono nor a Bayer format.
    std::string deepest;
};

class DeepestPixelFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(DeepestPixelFormat, IsANameOfTheDictionary)
{
    EXPECT_EQ(va::detail::deepestPixelFormatName(GetParam().formats), GetParam().deepest);
}

// "BayerGR8" wins over the deeper "BayerRG16" because the pattern is settled by the first Bayer
// name. "Mono10" wins over "Mono12Packed_V1" because a packed format is left out despite its 12
// bits.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, DeepestPixelFormat,
    ::testing::Values(FormatCase{"Bayer", {"Mono8", "BayerRG8", "BayerRG12"}, "BayerRG12"},
                      FormatCase{"Mono", {"Mono8", "Mono12", "Mono16"}, "Mono16"},
                      // Every digit of every key made one number: 4228.
                      FormatCase{"DigitsOfAnotherFormat", {"YUV422_8", "Mono8"}, "Mono8"},
                      FormatCase{"PackedFormatsAreNoDepth", {"Mono12Packed_V1", "Mono10"}, "Mono10"},
                      FormatCase{"PatternOfTheFirstBayerName", {"BayerGR8", "BayerRG16"}, "BayerGR8"},
                      FormatCase{"TheSimulatedCamera",
                                 {"Auto", "Raw", "Mono8", "Mono10", "Mono12", "Mono12Packed_V1", "Mono14", "Mono16",
                                  "RGB888Packed", "YUV422Packed"},
                                 "Mono16"},
                      FormatCase{"None", {}, ""}, FormatCase{"NoMonoNorBayer", {"RGB888Packed"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class WhiteBalancerTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_pDev = &camera();
        m_pProcessing = std::make_unique<va::ImageProcessing>(m_pDev);
        m_pSettings = std::make_unique<va::CameraSettingsNerraDevice>(m_pDev);
        m_pSettings->testMode.writeS("BayerWhiteBalanceTestImage");
        m_pSettings->frameDelay_us.write(0);
        m_pProcessing->whiteBalance.write(va::wbpDayLight);
        // At its deepest format the camera delivers a mosaic whose lower right quarter is not grey.
        const va::WhiteBalanceSettings& userSet = m_pProcessing->getWhiteBalanceSettings(0);
        // The area starts at 320, 240 and is 320 by 240 large, so it reaches to 640, 480.
        userSet.wbAoiMode.write(va::amUseAoi);
        userSet.aoiStartX.write(320);
        userSet.aoiStartY.write(240);
        userSet.aoiWidth.write(320);
        userSet.aoiHeight.write(240);
    }
    std::vector<double> gains() const
    {
        // Entry 0 is the set whose area SetUp changes, and the measured gains are expected in it
        // too.
        const va::WhiteBalanceSettings& userSet = m_pProcessing->getWhiteBalanceSettings(0);
        return {userSet.redGain.read(), userSet.greenGain.read(), userSet.blueGain.read()};
    }
    void expectSettingAsBefore() const
    {
        // These values repeat what SetUp wrote or left at its default, so a change there has to be
        // made here as well.
        EXPECT_EQ(m_pSettings->pixelFormat.read(), ibpfAuto);
        EXPECT_EQ(m_pSettings->testMode.readS(), "BayerWhiteBalanceTestImage");
        EXPECT_EQ(m_pProcessing->getWhiteBalanceSettings(0).aoiStartX.read(), 320);
        EXPECT_EQ(m_pProcessing->whiteBalance.read(), va::wbpDayLight);
        EXPECT_EQ(m_pProcessing->whiteBalanceCalibration.read(), va::wbcmOff);
    }

    va::Device* m_pDev = nullptr;
    std::unique_ptr<va::ImageProcessing> m_pProcessing;
    std::unique_ptr<va::CameraSettingsNerraDevice> m_pSettings;
};

TEST_F(WhiteBalancerTest, MeasuresTheGainsAtTheDeepestFormatAndRestoresTheSetting)
{
    ASSERT_EQ(gains(), (std::vector<double>{1.0, 1.0, 1.0}));
    // The recording has to exist before the call under test so that it holds all of its driver
    // calls.
    const CCallRecording recording;
    va::WhiteBalancer::highQualityWhiteBalance(m_pDev);
    const std::vector<double> measured = gains();
    EXPECT_NE(measured, (std::vector<double>{1.0, 1.0, 1.0}));
    for (const double gain : measured)
        EXPECT_GT(gain, 0.0);
    expectSettingAsBefore();
    bool isDeepestWritten = false;
    // The format is back at automatic by now, so only the log can show that "Mono16" was written
    // in between. One matching write among all string writes is enough.
    for (const CCall& call : recording.callsOf("OBJ_SetS"))
        isDeepestWritten =
            isDeepestWritten || (call.handle == m_pSettings->pixelFormat.hObj() && call.text == "Mono16");
    EXPECT_TRUE(isDeepestWritten);
    const std::vector<CCall> saves = recording.callsOf("DMR_SaveSetting");
    ASSERT_EQ(saves.size(), 1u);
    // The log holds storage and scope in one number, the storage shifted up by eight bits.
    EXPECT_EQ(saves[0].value, int64_t{va::sfRAM} << 8 | va::sUser);
    const std::vector<CCall> loads = recording.callsOf("DMR_LoadSetting");
    ASSERT_EQ(loads.size(), 1u);
    // The setting loaded must be the one saved, so both calls have to carry the same name.
    EXPECT_EQ(loads[0].text, saves[0].text);
    EXPECT_EQ(recording.callsOf("DMR_DeleteSetting").size(), 1u);
    // The temporary setting is gone after the delete, so the query is expected to return a nonzero
    // code.
    EXPECT_NE(DMR_IsSettingAvailable(saves[0].text.c_str(), va::sfRAM, va::sUser), 0);
}

TEST_F(WhiteBalancerTest, RequestTimingOutInTheDriverRaisesAfterTheRestoreAndWritesNoGain)
{
    m_pSettings->imageRequestTimeout_ms.write(20);
    // A frame takes 200000 microseconds, which is 200 ms, against a timeout of 20 ms, so the
    // request runs out of time reliably.
    m_pSettings->frameDelay_us.write(200000);
    const auto e = raised<va::EDeviceManager>([&] { va::WhiteBalancer::highQualityWhiteBalance(m_pDev); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), DMR_EXECUTION_FAILED);
    EXPECT_GT(originLine(e->getErrorOrigin(), "highQualityWhiteBalance"), 0) << e->getErrorOrigin();
    EXPECT_EQ(gains(), (std::vector<double>{1.0, 1.0, 1.0}));
    expectSettingAsBefore();
    // The short timeout is part of the user's setting and has to survive the restore as well.
    EXPECT_EQ(m_pSettings->imageRequestTimeout_ms.read(), 20);
}

} // namespace
} // namespace vexlortest
