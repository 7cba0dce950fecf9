// The quick setup wizard's presets, switches, applies and read-backs, and its colour processing in the simulated
// camera's driver (look-up table, colour twist, white balance, image destination), read back through the object API.
#include "EventPump.h"
#include "ScopedSeam.h"
#include "WizardQuickSetupGuiFixture.h"
#include "WizardQuickSetupTestLayout.h"
#include "vexlorTestEnvironment.h"
#include "wxSpinCtrlDbl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/slider.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace wizardQuickSetupPresetsGuiTest {
namespace {

namespace va = Vexlor::acquire;
using wizardQuickSetupTesting::WizardQuickSetupTest;

// Counts non-overlapping occurrences of part, not lines, so two hits in one line count twice. The
// search resumes behind each hit; part must not be empty, or it would never advance.
size_t quickSetupLinesWith(const std::string& history, const std::string& part)
{
    size_t count = 0;
    for (size_t at = history.find(part); at != std::string::npos; at = history.find(part, at + part.size()))
        ++count;
    return count;
}

// Returns all values of a colour twist row as a plain vector, so that rows can be indexed and
// compared as a whole.
std::vector<double> twistRow(const va::EnumPropertyF<double>& row)
{
    std::vector<double> values;
    row.read(values);
    return values;
}

// ---- Saturation through the colour twist --------------------------------------------------------------------------

struct SaturationCase
{
    const char* name;
    // Saturation in percent, where 100 leaves colours unchanged and 0 gives grey. The wizard takes
    // and returns percent, while its message and the matrix use the factor percent / 100.
    double percent;
};
class WizardQuickSetupSaturation : public WizardQuickSetupTest, public ::testing::WithParamInterface<SaturationCase>
{
};

// Compares the matrix in the driver with one computed here, then checks that the wizard gets the
// percentage back from that matrix. The second write at the end shows that the enable is logged on
// a change, not on each call.
TEST_P(WizardQuickSetupSaturation, WritesTheRowsAndReadsThemBack)
{
    build();
    const va::ImageProcessing processing(m_pCamera);
    ASSERT_TRUE(processing.colorTwistEnable.isValid());
    // The twist starts switched off so that the write has to switch it on. The history is cleared
    // afterwards, which lets the test compare it with exactly one line.
    processing.colorTwistEnable.write(va::bFalse);
    m_pWizard->propertyChangeHistory.clear();

    // The expected text is built with a stream so that the factor is formatted in the short
    // default way: 150 % gives "1.5" and 100 % gives "1", without trailing zeros.
    const double k = GetParam().percent / 100.0;
    const std::string text = m_pWizard->DoWriteDriverBasedSaturationData(GetParam().percent);
    std::ostringstream expectedText;
    expectedText << "Method setSaturation() called with parameter " << k << "\n";
    EXPECT_EQ(text, expectedText.str());
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(),
              "Property ImageProcessing/ColorTwist/ColorTwistEnable set to On\n");
    // Luminance weights for red, green and blue. They add up to 1, so each expected row adds up to
    // 1 as well, and a grey pixel keeps its value at any saturation.
    const double weights[] = {0.299, 0.587, 0.114};
    const std::vector<double> rows[] = {twistRow(processing.colorTwistRow0), twistRow(processing.colorTwistRow1),
                                        twistRow(processing.colorTwistRow2)};
    for (int r = 0; r < 3; ++r) {
        // The driver's rows may carry an offset after the three factors.
        ASSERT_GE(rows[r].size(), 3u) << r;
        for (int c = 0; c < 3; ++c) {
            // On the diagonal the weight moves towards 1 with k, elsewhere it fades out. For k =
            // 1.5, row 0 is 0.299 + 0.701 * 1.5 = 1.3505, then 0.587 * -0.5 = -0.2935 and 0.114 *
            // -0.5 = -0.057, in sum 1. For k = 0 all three rows equal the weights, for k = 1 the
            // matrix is the identity.
            const double expected = r == c ? weights[r] + (1.0 - weights[r]) * k : weights[c] * (1.0 - k);
            EXPECT_NEAR(rows[r][c], expected, 1e-9) << r << "," << c;
        }
    }
    EXPECT_NEAR(m_pWizard->DoReadDriverBasedSaturationData(), GetParam().percent, 1e-9);

    // Already on: the twist is written again, the enable is not.
    m_pWizard->propertyChangeHistory.clear();
    m_pWizard->DoWriteDriverBasedSaturationData(GetParam().percent);
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(), "");
}

// 100 % must give the identity and 0 % three equal rows. 150 % makes the factors outside the
// diagonal negative, so it also covers values beyond the range from 0 to 1.
INSTANTIATE_TEST_SUITE_P(Cases, WizardQuickSetupSaturation,
                         ::testing::Values(SaturationCase{"Identity", 100.0}, SaturationCase{"Grey", 0.0},
                                           SaturationCase{"Stronger", 150.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With hasDriverColorTwist off, the write still returns its message but leaves matrix and history
// alone, and the read-back gives 0 instead of a value computed from the rows.
TEST_F(WizardQuickSetupTest, SaturationWithoutColourTwistWritesNothing)
{
    build();
    const va::ImageProcessing processing(m_pCamera);
    // Puts a matrix in place that differs from the identity. A write of 100 % would change row 0,
    // so the later comparison with before can detect it.
    processing.setSaturation(0.5);
    const std::vector<double> before = twistRow(processing.colorTwistRow0);
    m_pWizard->hasDriverColorTwist = false;
    m_pWizard->propertyChangeHistory.clear();
    EXPECT_EQ(m_pWizard->DoWriteDriverBasedSaturationData(100.0), "Method setSaturation() called with parameter 1\n");
    EXPECT_EQ(twistRow(processing.colorTwistRow0), before);
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(), "");
    EXPECT_DOUBLE_EQ(m_pWizard->DoReadDriverBasedSaturationData(), 0.0);
}

// ---- Look-up table mapping -----------------------------------------------------------------------------------------

struct LUTMappingCase
{
    const char* name;
    const char* pixelFormat;
    // The mapping in the driver before the call and the one expected after it. Equal values mean
    // that no write may be logged.
    va::TLUTMapping before;
    va::TLUTMapping after;
};
class WizardQuickSetupLUTMapping : public WizardQuickSetupTest, public ::testing::WithParamInterface<LUTMappingCase>
{
};

// The bit depth is taken from the text of the format name. The test sets only the wizard's
// recorded format, so the result depends on that record and on the mapping already in the driver.
TEST_P(WizardQuickSetupLUTMapping, FollowsTheBitDepthOfThePixelFormat)
{
    build();
    const va::ImageProcessing processing(m_pCamera);
    processing.lutMappingSoftware.write(GetParam().before);
    m_pWizard->propertyChangeHistory.clear();
    m_pWizard->settings.pixelFormat = GetParam().pixelFormat;
    m_pWizard->SelectLUTDependingOnPixelFormat();
    EXPECT_EQ(processing.lutMappingSoftware.read(), GetParam().after);
    // A mapping that is already right must not add a history line, and a changed one must add
    // exactly one.
    EXPECT_EQ(quickSetupLinesWith(m_pWizard->GetPropertyChangeHistory(), "LUTMappingSoftware"),
              GetParam().before == GetParam().after ? 0u : 1u);
}

// "YUV422Packed" matches no depth, so its 10-bit mapping stays. "Mono8Packed12" contains both 8
// and 12: with the 8-bit mapping already set, the match on 8 changes nothing, the search goes on,
// and 12 leads to the 12-bit mapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardQuickSetupLUTMapping,
    ::testing::Values(LUTMappingCase{"Mono12", "Mono12", va::LUTmap8To8, va::LUTmap12To12},
                      LUTMappingCase{"Mono12Already", "Mono12", va::LUTmap12To12, va::LUTmap12To12},
                      LUTMappingCase{"RGB888Packed", "RGB888Packed", va::LUTmap12To12, va::LUTmap8To8},
                      LUTMappingCase{"YUV422Packed", "YUV422Packed", va::LUTmap10To10, va::LUTmap10To10},
                      LUTMappingCase{"FirstEqualTriesTheNext", "Mono8Packed12", va::LUTmap8To8, va::LUTmap12To12}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Driver settings at start-up -----------------------------------------------------------------------------------

TEST_F(WizardQuickSetupTest, DriverSettingsPrepareTheGammaTableOff)
{
    // No wizard method is called after this: the values checked below are the result of the
    // start-up that build() runs.
    build();
    const va::ImageProcessing processing(m_pCamera);
    // Without this check, a driver with no LUT parameter sets would skip the loop below and the
    // gamma checks would pass without testing anything.
    ASSERT_GT(processing.getLUTParameterCount(), 0u);
    EXPECT_EQ(processing.lutMode.read(), va::LUTmGamma);
    for (unsigned int i = 0; i < processing.getLUTParameterCount(); ++i) {
        EXPECT_DOUBLE_EQ(processing.getLUTParameter(i).gamma.read(), 2.2) << i;
        EXPECT_EQ(processing.getLUTParameter(i).gammaMode.read(), va::LUTgmLinearStart) << i;
    }
    // The history must hold one gamma line per parameter set, so the number of expected lines
    // comes from the driver and not from a fixed count.
    const std::string& history = m_pWizard->GetPropertyChangeHistory();
    EXPECT_EQ(quickSetupLinesWith(history, "/Gamma set to 2.2"), processing.getLUTParameterCount());
    // Prepared off, then the preset switches gamma on.
    ASSERT_GE(m_pRecord->gammaStates.size(), 2u);
    EXPECT_FALSE(m_pRecord->gammaStates.front());
    EXPECT_TRUE(m_pRecord->gammaStates.back());
    // A grey device: no matrix modes, the destination format written.
    EXPECT_EQ(quickSetupLinesWith(history, "CorrectionMatrixMode"), 0u);
    EXPECT_NE(history.find("Property ImageDestination/PixelFormat set to "), std::string::npos);
}

// When the layout reports its own gamma, start-up must leave the driver's table mode as it was and
// log neither a mode nor a gamma write.
TEST_F(WizardQuickSetupTest, NativeGammaLeavesTheDriverTableAlone)
{
    const va::ImageProcessing processing(m_pCamera);
    // Written before build(), because start-up is what would change it. Interpolated is not the
    // mode that start-up otherwise sets, so an unwanted write would show in the value too.
    processing.lutMode.write(va::LUTmInterpolated);
    QuickSetupLayoutAnswers answers;
    answers.hasNativeGamma = true;
    build(answers);
    EXPECT_EQ(processing.lutMode.read(), va::LUTmInterpolated);
    EXPECT_EQ(quickSetupLinesWith(m_pWizard->GetPropertyChangeHistory(), "LUTMode"), 0u);
    EXPECT_EQ(quickSetupLinesWith(m_pWizard->GetPropertyChangeHistory(), "/Gamma set"), 0u);
}

// A colour device whose driver has writable correction matrices starts with the host colour preset.
TEST_F(WizardQuickSetupTest, ColourDeviceStartsWithTheHostColourPreset)
{
    QuickSetupLayoutAnswers answers;
    answers.hasColorFormat = true;
    build(answers);
    const va::ImageProcessing processing(m_pCamera);
    EXPECT_EQ(processing.colorTwistInputCorrectionMatrixMode.read(), va::cticmmDeviceSpecific);
    EXPECT_EQ(processing.colorTwistOutputCorrectionMatrixMode.read(), va::ctocmmXYZTosRGB_D50);
    const std::string& history = m_pWizard->GetPropertyChangeHistory();
    // The positions in the history stand for the order of the writes: the input matrix mode has to
    // be logged before the output matrix mode.
    const size_t inMode = history.find("ColorTwistInputCorrectionMatrixMode set to DeviceSpecific");
    const size_t outMode = history.find("ColorTwistOutputCorrectionMatrixMode set to XYZTosRGB_D50");
    // A missing line gives npos, the largest value, which could make the order check pass or fail
    // for the wrong reason. Both lines must therefore exist before they are compared.
    ASSERT_NE(inMode, std::string::npos);
    ASSERT_NE(outMode, std::string::npos);
    EXPECT_LT(inMode, outMode);
    EXPECT_TRUE(m_pWizard->GetSettings().color);
    EXPECT_FALSE(m_pWizard->GetSettings().colorOnCamera);
    EXPECT_NE(
        log().find("Quick Setup Wizard: Using quality-optimized color presets for device VirtualDevice(VD000001)"),
        wxString::npos);
    // Colour presets use destination format value 0 at each optimization level, as the preset
    // table further down also expects. The grey presets use a different value per level.
    EXPECT_EQ(va::ImageDestination(m_pCamera).pixelFormat.read(), static_cast<va::TImageDestinationPixelFormat>(0));
    EXPECT_TRUE(m_pWizard->GetSettings().colorCorrection);
}

struct DriverCCMCase
{
    const char* name;
    va::TBoolean input;
    va::TBoolean twist;
    va::TBoolean output;
    bool isOn;
};
class WizardQuickSetupDriverCCM : public WizardQuickSetupTest, public ::testing::WithParamInterface<DriverCCMCase>
{
};

// The wizard reports colour correction as on only if input matrix, twist and output matrix are all
// enabled. The enables are written straight to the driver, so the state must be read from there
// and not from the wizard's record.
TEST_P(WizardQuickSetupDriverCCM, OnOnlyWithAllThreeEnables)
{
    build();
    const va::ImageProcessing processing(m_pCamera);
    processing.colorTwistInputCorrectionMatrixEnable.write(GetParam().input);
    processing.colorTwistEnable.write(GetParam().twist);
    processing.colorTwistOutputCorrectionMatrixEnable.write(GetParam().output);
    EXPECT_EQ(m_pWizard->GetDriverCCMState(), GetParam().isOn);
}

// Each row after the first switches off one enable and keeps the other two on, so leaving any of
// the three out of the check would fail exactly one case.
INSTANTIATE_TEST_SUITE_P(Cases, WizardQuickSetupDriverCCM,
                         ::testing::Values(DriverCCMCase{"AllOn", va::bTrue, va::bTrue, va::bTrue, true},
                                           DriverCCMCase{"InputOff", va::bFalse, va::bTrue, va::bTrue, false},
                                           DriverCCMCase{"TwistOff", va::bTrue, va::bFalse, va::bTrue, false},
                                           DriverCCMCase{"OutputOff", va::bTrue, va::bTrue, va::bFalse, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- White balance --------------------------------------------------------------------------------------------------

TEST_F(WizardQuickSetupTest, WhiteBalanceSwitchesAFixedIlluminationToUser1First)
{
    QuickSetupLayoutAnswers answers;
    answers.hasColorFormat = true;
    build(answers);
    const va::ImageProcessing processing(m_pCamera);
    processing.whiteBalance.writeS("DayLight");
    m_pWizard->propertyChangeHistory.clear();
    m_pWizard->SetWhiteBalance(WizardQuickSetup::wbcRed, 1.5);
    // The expected gain text is read back from the driver, so the test doesn't depend on how the
    // driver formats 1.5. Index 0 in the API is the set named "WhiteBalanceSettings-1" in the
    // path.
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(), "Property ImageProcessing/WhiteBalance set to User1\n"
                                                     "Property ImageProcessing/WhiteBalanceSettings-1/RedGain set to " +
                                                         processing.getWhiteBalanceSettings(0).redGain.readS() + "\n");
    EXPECT_DOUBLE_EQ(processing.getWhiteBalanceSettings(0).redGain.read(), 1.5);
    EXPECT_DOUBLE_EQ(m_pWizard->GetWhiteBalance(WizardQuickSetup::wbcRed), 1.5);
    m_pWizard->propertyChangeHistory.clear();
    m_pWizard->SetWhiteBalance(WizardQuickSetup::wbcBlue, 0.75);
    // User1 is already selected by the red write, so the blue write may not log the selection a
    // second time.
    EXPECT_EQ(quickSetupLinesWith(m_pWizard->GetPropertyChangeHistory(), "WhiteBalance set to"), 0u);
    EXPECT_DOUBLE_EQ(processing.getWhiteBalanceSettings(0).blueGain.read(), 0.75);
}

// Initialisation selects User1 with the full image as its area and requests a calibration on the
// next frame. It also clears the recorded automatic mode, which is set to true first so that the
// change is visible.
TEST_F(WizardQuickSetupTest, WhiteBalanceInitialisationCalibratesTheNextFrame)
{
    build();
    const va::ImageProcessing processing(m_pCamera);
    m_pWizard->settings.autoWhiteBalance = true;
    m_pWizard->InitializeWhiteBalanceParametersDriver();
    EXPECT_EQ(processing.getWhiteBalanceSettings(0).wbAoiMode.readS(), "Full");
    EXPECT_EQ(processing.whiteBalance.read(), va::wbpUser1);
    EXPECT_EQ(processing.whiteBalanceCalibration.read(), va::wbcmNextFrame);
    EXPECT_FALSE(m_pWizard->GetSettings().autoWhiteBalance);
}

// Gains are factors in the driver, percent in the spin controls and hundredths of a percent in the
// sliders: 1.25 becomes 125.0 and 12500. A grey device ignores the stored gains and shows 100 %.
TEST_F(WizardQuickSetupTest, WhiteBalanceControlsByColour)
{
    build();
    const va::ImageProcessing processing(m_pCamera);
    processing.getWhiteBalanceSettings(0).redGain.write(1.25);
    processing.getWhiteBalanceSettings(0).blueGain.write(2.0);
    m_pWizard->SetupWhiteBalanceControlsDriver();
    EXPECT_DOUBLE_EQ(m_pWizard->pSCWhiteBalanceR->GetMin(), 1.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCWhiteBalanceR->GetMax(), 500.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCWhiteBalanceR->GetValue(), 100.0);
    // The same gains are still in the driver. Only the colour flag changes before the second call,
    // so the new minimum and values come from that flag alone.
    m_pWizard->isColorDevice = true;
    m_pWizard->SetupWhiteBalanceControlsDriver();
    EXPECT_DOUBLE_EQ(m_pWizard->pSCWhiteBalanceR->GetMin(), 10.0);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCWhiteBalanceR->GetValue(), 125.0);
    EXPECT_EQ(m_pWizard->pSLWhiteBalanceR->GetValue(), 12500);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCWhiteBalanceB->GetValue(), 200.0);
    // The slider limit uses the same scale as its value: 500 % times 100 is 50000.
    EXPECT_EQ(m_pWizard->pSLWhiteBalanceB->GetMax(), 50000);
}

// A driver without a white balance set: the operations report like any driver failure, the record stays.
TEST_F(WizardQuickSetupTest, WithoutAWhiteBalanceSetFailuresAreReported)
{
    const va::DeviceComponentLocator processingList(m_pCamera, va::dmltSetting, "Base/ImageProcessing");
    const int hSet = processingList.findComponent("WhiteBalanceSettings-1");
    ASSERT_NE(hSet, -1);
    // Removed before build(), so start-up too has to cope with a driver that lacks the set.
    vexlortest::removeComponent(static_cast<HOBJ>(hSet));
    QuickSetupLayoutAnswers answers;
    answers.hasColorFormat = true;
    build(answers);
    // A copy of the settings from before the failing calls, used at the end to show that a failed
    // operation doesn't change the recorded gain.
    const WizardQuickSetup::DeviceSettings before = m_pWizard->GetSettings();
    m_pWizard->SetWhiteBalance(WizardQuickSetup::wbcRed, 1.5);
    EXPECT_NE(log().find("Quick Setup Wizard: Failed to write white balance values:\n"
                         "The driver offers no white balance parameter set("),
              wxString::npos)
        << log();
    // The two directions differ: SetWhiteBalance logs the failure and returns, while
    // GetWhiteBalance passes the exception on, so its callers have to handle it.
    EXPECT_THROW(m_pWizard->GetWhiteBalance(WizardQuickSetup::wbcBlue), va::VexlorRiruvurException);
    m_pWizard->hasAWB = true;
    // The record says on and the call below asks for off. As the driver part fails, the record
    // must still say on afterwards, so it may change only after the driver has been written.
    m_pWizard->settings.autoWhiteBalance = true;
    m_pWizard->ConfigureWhiteBalanceAuto(false);
    EXPECT_NE(log().find("Quick Setup Wizard: Failed to modify driver properties(Error: The driver offers no white "
                         "balance parameter set("),
              wxString::npos);
    EXPECT_TRUE(m_pWizard->GetSettings().autoWhiteBalance);
    EXPECT_DOUBLE_EQ(m_pWizard->GetSettings().whiteBalanceRed_pc, before.whiteBalanceRed_pc);
}

// ---- Presets --------------------------------------------------------------------------------------------------------

struct PresetCase
{
    const char* name;
    bool color;
    WizardQuickSetup::TOptimizationLevel level;
    // Expected numeric value of the driver's destination format. It is compared as an int.
    int destinationFormat;
    // The word expected in the log line. Only the best quality level is logged as "quality";
    // balanced and highest speed both read "speed".
    const char* word;
};
class WizardQuickSetupPreset : public WizardQuickSetupTest, public ::testing::WithParamInterface<PresetCase>
{
};

TEST_P(WizardQuickSetupPreset, SetsWhatThePresetFixes)
{
    build();
    // Start-up has already applied a preset and filled the record. It is emptied here so that the
    // checks below see the calls of this one preset alone.
    m_pRecord->calls.clear();
    m_pRecord->gammaStates.clear();
    m_pRecord->saturations.clear();
    m_pRecord->colorCorrectionStates.clear();
    m_pWizard->ApplyPreset(GetParam().color, GetParam().level);
    EXPECT_EQ(static_cast<int>(va::ImageDestination(m_pCamera).pixelFormat.read()), GetParam().destinationFormat);
    // Comparing whole vectors checks the number of calls as well as the value: gamma is switched
    // on once, saturation is set to 100 once, and colour correction is set once, on for colour and
    // off for grey.
    EXPECT_EQ(m_pRecord->gammaStates, std::vector<bool>{true});
    EXPECT_EQ(m_pRecord->saturations, std::vector<double>{100.0});
    EXPECT_EQ(m_pRecord->colorCorrectionStates, std::vector<bool>{GetParam().color});
    EXPECT_EQ(m_pWizard->GetSettings().colorCorrection, GetParam().color);
    EXPECT_EQ(m_pRecord->countOf(GetParam().color ? "SetOptimalPixelFormatColor" : "SetOptimalPixelFormatGray"), 1);
    const std::string line = std::string("Quick Setup Wizard: Using ") + GetParam().word + "-optimized " +
                             (GetParam().color ? "color" : "grayscale") +
                             " presets for device VirtualDevice(VD000001)\n";
    EXPECT_NE(log().find(line), wxString::npos) << log();
    // The saturation text of the layout joins the history.
    EXPECT_NE(m_pWizard->GetPropertyChangeHistory().find("saturation 100"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardQuickSetupPreset,
    ::testing::Values(PresetCase{"GreyBestQuality", false, WizardQuickSetup::olBestQuality, 7, "quality"},
                      PresetCase{"GreyBalanced", false, WizardQuickSetup::olBalanced, 6, "speed"},
                      PresetCase{"GreyHighestSpeed", false, WizardQuickSetup::olHighestSpeed, 2, "speed"},
                      PresetCase{"ColourBestQuality", true, WizardQuickSetup::olBestQuality, 0, "quality"},
                      PresetCase{"ColourBalanced", true, WizardQuickSetup::olBalanced, 0, "speed"},
                      PresetCase{"ColourHighestSpeed", true, WizardQuickSetup::olHighestSpeed, 0, "speed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a maximum mode, the highest speed preset asks for a rate of 10000 Hz and leaves the
// enable and the limit mode alone. The best quality preset writes the recorded high quality rate
// and switches the enable once.
TEST_F(WizardQuickSetupTest, HighestSpeedWithoutMaximumModeSetsTenKilohertzWithoutEnable)
{
    build();
    m_pRecord->calls.clear();
    m_pRecord->frameRates.clear();
    m_pWizard->ApplyPreset(false, WizardQuickSetup::olHighestSpeed);
    EXPECT_EQ(m_pRecord->frameRates, std::vector<double>{10000.0});
    EXPECT_EQ(m_pRecord->countOf("SetFrameRateEnable"), 0);
    EXPECT_EQ(m_pRecord->countOf("DoSetAcquisitionFrameRateLimitMode"), 0);
    EXPECT_FALSE(m_pWizard->GetSettings().frameRateMaximum);

    m_pRecord->frameRates.clear();
    m_pWizard->ApplyPreset(false, WizardQuickSetup::olBestQuality);
    EXPECT_EQ(m_pRecord->frameRates, std::vector<double>{m_pWizard->GetSettings().hqFrameRate_Hz});
    // The calls were not cleared between the two presets. As the count was 0 after the first, this
    // one call comes from the second.
    EXPECT_EQ(m_pRecord->countOf("SetFrameRateEnable"), 1);
}

// The counterpart with a maximum mode: the preset switches the limit mode instead of writing a
// rate, and the record notes that the maximum is in use.
TEST_F(WizardQuickSetupTest, HighestSpeedWithMaximumModeUsesTheLimitMode)
{
    QuickSetupLayoutAnswers answers;
    answers.hasMaximumFrameRate = true;
    build(answers);
    m_pRecord->calls.clear();
    m_pRecord->frameRates.clear();
    m_pWizard->ApplyPreset(false, WizardQuickSetup::olHighestSpeed);
    EXPECT_EQ(m_pRecord->countOf("DoSetAcquisitionFrameRateLimitMode"), 1);
    EXPECT_TRUE(m_pRecord->frameRates.empty());
    EXPECT_TRUE(m_pWizard->GetSettings().frameRateMaximum);
}

// A layout operation the preset calls directly ends it without its log line; the handlers report it.
TEST_F(WizardQuickSetupTest, RaisingLayoutOperationEndsThePresetAndHandlersReportIt)
{
    build();
    // Start-up has already logged a preset line, so the test keeps the count from here and later
    // checks that no further line was added.
    const size_t presetLines = quickSetupLinesWith(log().ToStdString(), "presets for device");
    // The refusal stays armed for the rest of the test, so the direct call and the three handlers
    // all run into the same exception.
    m_pWizard->raisingOperation = "SetOptimalPixelFormatGray";
    EXPECT_THROW(m_pWizard->ApplyPreset(false, WizardQuickSetup::olBalanced), va::VexlorRiruvurException);
    EXPECT_EQ(quickSetupLinesWith(log().ToStdString(), "presets for device"), presetLines);
    m_pWizard->HandlePresetChanges();
    EXPECT_NE(log().find("Quick Setup Wizard: Failed to apply preset(Error: SetOptimalPixelFormatGray refused("),
              wxString::npos)
        << log();
    m_pWizard->SetupOptimization();
    m_pWizard->SetupCCMGUIControls(false);
    // HandlePresetChanges, SetupOptimization and SetupCCMGUIControls each catch the exception and
    // log it once, which makes three. The direct ApplyPreset call threw and logged nothing.
    EXPECT_EQ(quickSetupLinesWith(log().ToStdString(), "Failed to apply preset(Error: SetOptimalPixelFormatGray"), 3u);
    EXPECT_EQ(quickSetupLinesWith(log().ToStdString(), "presets for device"), presetLines);
}

// ---- Switches, applies and read-backs -------------------------------------------------------------------------------

TEST_F(WizardQuickSetupTest, NothingIsWrittenWhileTheControlsAreProgrammed)
{
    QuickSetupLayoutAnswers answers;
    answers.hasColorFormat = true;
    answers.hasAWB = true;
    answers.hasMaximumFrameRate = true;
    build(answers);
    m_pRecord->calls.clear();
    // Kept as a copy, so that lines added during the calls below would show up as a difference.
    const std::string history = m_pWizard->GetPropertyChangeHistory();
    m_pWizard->updatingControls = true;
    m_pWizard->ConfigureExposureAuto(false);
    m_pWizard->ConfigureGainAuto(false);
    m_pWizard->ConfigureGamma(false);
    m_pWizard->ConfigureWhiteBalanceAuto(false);
    m_pWizard->ConfigureCCM(false);
    m_pWizard->ConfigureFrameRateMaximum(false);
    m_pWizard->ApplyGain();
    m_pWizard->ApplyBlackLevel();
    m_pWizard->ApplyWhiteBalance(WizardQuickSetup::wbcRed);
    m_pWizard->ApplySaturation();
    m_pWizard->ApplyFrameRate();
    // At maximum frame rate, ApplyExposure leaves the frame rate controls alone. Without this it
    // would set them up again, as the exposure test below shows, and that call could land in the
    // record.
    m_pWizard->settings.frameRateMaximum = true;
    m_pWizard->ApplyExposure();
    m_pWizard->updatingControls = false;
    EXPECT_EQ(m_pRecord->calls, std::vector<std::string>{});
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(), history);
}

// Switching automatic gain on sets the unified gain to 0 but keeps the manual value of 6.5 in the
// record. Switching it off reads the gain back into spin control, slider and record.
TEST_F(WizardQuickSetupTest, AutoGainOnWritesZeroAndOffReadsTheGainBack)
{
    build();
    m_pWizard->DoSetupGainControls(0.0, 24.0, 6.5);
    m_pRecord->unifiedGainWrites.clear();
    m_pWizard->ConfigureGainAuto(true);
    EXPECT_EQ(m_pRecord->unifiedGainWrites, std::vector<double>{0.0});
    EXPECT_DOUBLE_EQ(m_pWizard->GetSettings().gain_dB, 6.5);
    EXPECT_TRUE(m_pWizard->GetSettings().autoGain);

    // Stands for a gain that the camera reached by itself. It differs from 6.5, so the checks can
    // tell a real read-back from the old recorded value.
    m_pWizard->unifiedGain_dB = 12.345;
    m_pWizard->ConfigureGainAuto(false);
    EXPECT_DOUBLE_EQ(m_pWizard->pSCGain->GetValue(), 12.345);
    // The slider counts hundredths of a dB in whole steps: 12.345 * 100 = 1234.5 becomes 1234. The
    // spin control and the record keep the full value.
    EXPECT_EQ(m_pWizard->pSLGain->GetValue(), 1234);
    EXPECT_DOUBLE_EQ(m_pWizard->GetSettings().gain_dB, 12.345);
    EXPECT_FALSE(m_pWizard->GetSettings().autoGain);
}

// A new exposure time can change the possible frame rates, so the frame rate controls are set up
// again after each apply, even after a refused one. At maximum frame rate this step is left out.
// The counts add up over the test: 1, 2 and still 2.
TEST_F(WizardQuickSetupTest, ExposureApplyReprogramsTheFrameRateUnlessAtMaximum)
{
    build();
    m_pRecord->calls.clear();
    m_pWizard->settings.frameRateMaximum = false;
    m_pWizard->ApplyExposure();
    EXPECT_EQ(m_pRecord->countOf("SetExposureTime"), 1);
    EXPECT_EQ(m_pRecord->countOf("SetupFrameRateControls"), 1);
    // Also after a refused write.
    m_pWizard->raisingOperation = "SetExposureTime";
    m_pWizard->ApplyExposure();
    EXPECT_EQ(m_pRecord->countOf("SetupFrameRateControls"), 2);
    EXPECT_NE(log().find("Quick Setup Wizard: Failed to apply exposure time(Error: SetExposureTime refused("),
              wxString::npos);
    m_pWizard->raisingOperation.clear();
    m_pWizard->settings.frameRateMaximum = true;
    m_pWizard->ApplyExposure();
    EXPECT_EQ(m_pRecord->countOf("SetupFrameRateControls"), 2);
}

// The record follows the control and not the camera: 42.5 is noted although the write was refused,
// and the refusal appears in the log.
TEST_F(WizardQuickSetupTest, FrameRateApplyRecordsTheSpinValueAlsoWhenRefused)
{
    build();
    m_pWizard->DoSetupFrameRateControls(1.0, 200.0, 42.5);
    m_pWizard->raisingOperation = "SetFrameRate";
    m_pWizard->ApplyFrameRate();
    EXPECT_DOUBLE_EQ(m_pWizard->GetSettings().frameRate_Hz, 42.5);
    EXPECT_NE(log().find("Quick Setup Wizard: Failed to apply frame rate limit(Error: SetFrameRate refused("),
              wxString::npos);
}

// Each update reads both gains and then swaps the order for the next one. Two updates starting
// with red therefore give red, blue, blue, red.
TEST_F(WizardQuickSetupTest, WhiteBalanceReadBacksAlternateTheirOrder)
{
    QuickSetupLayoutAnswers answers;
    answers.hasColorFormat = true;
    build(answers);
    const va::ImageProcessing processing(m_pCamera);
    processing.getWhiteBalanceSettings(0).redGain.write(1.2);
    processing.getWhiteBalanceSettings(0).blueGain.write(0.8);
    // Start-up may already have run updates and left the flag either way, so it is set here to
    // make the expected order certain.
    m_pWizard->readBlueFirst = false;
    m_pRecord->calls.clear();
    m_pWizard->UpdateWhiteBalanceControlsFromCamera();
    m_pWizard->UpdateWhiteBalanceControlsFromCamera();
    EXPECT_EQ(m_pRecord->calls, (std::vector<std::string>{"GetWhiteBalance(red)", "GetWhiteBalance(blue)",
                                                          "GetWhiteBalance(blue)", "GetWhiteBalance(red)"}));
    // The factors arrive in the controls as percent and in the sliders as hundredths of a percent:
    // 1.2 gives 120.0, and 0.8 gives 80.0 and 8000.
    EXPECT_DOUBLE_EQ(m_pWizard->pSCWhiteBalanceR->GetValue(), 120.0);
    EXPECT_EQ(m_pWizard->pSLWhiteBalanceB->GetValue(), 8000);
    EXPECT_DOUBLE_EQ(m_pWizard->GetSettings().whiteBalanceBlue_pc, 80.0);
}

struct UnifiedWrapperCase
{
    const char* name;
    // Name of the layout operation that is made to refuse. It also selects the wrapper to call,
    // and it is expected again in the log text.
    const char* raising;
    const char* text;
};
class WizardQuickSetupUnifiedWrappers : public WizardQuickSetupTest,
                                        public ::testing::WithParamInterface<UnifiedWrapperCase>
{
};

// The wrappers don't let the exception out: they log their own text followed by the error on a new
// line, and the reading ones return 0.
TEST_P(WizardQuickSetupUnifiedWrappers, ReportTheirTextAndReadZero)
{
    build();
    // A stored gain other than 0 makes sure that the 0 returned below is the fallback of the
    // failed read and not the layout's value.
    m_pWizard->unifiedGain_dB = 5.0;
    m_pWizard->raisingOperation = GetParam().raising;
    const std::string raising = GetParam().raising;
    if (raising == "DoReadUnifiedGain")
        EXPECT_DOUBLE_EQ(m_pWizard->ReadUnifiedGainData(), 0.0);
    else if (raising == "DoWriteUnifiedGain")
        m_pWizard->WriteUnifiedGainData(3.0);
    else if (raising == "DoReadUnifiedBlackLevel")
        EXPECT_DOUBLE_EQ(m_pWizard->ReadUnifiedBlackLevelData(), 0.0);
    else
        m_pWizard->WriteUnifiedBlackLevelData(3.0);
    EXPECT_NE(log().find(wxString("Quick Setup Wizard: ") + GetParam().text + "\n" + GetParam().raising + " refused("),
              wxString::npos)
        << log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardQuickSetupUnifiedWrappers,
    ::testing::Values(UnifiedWrapperCase{"ReadGain", "DoReadUnifiedGain",
                                         "Failed to read combined analog and digital gain values:"},
                      UnifiedWrapperCase{"WriteGain", "DoWriteUnifiedGain",
                                         "Failed to write combined analog and digital gain values:"},
                      UnifiedWrapperCase{"ReadBlackLevel", "DoReadUnifiedBlackLevel",
                                         "Failed to read combined analog and digital blackLevel values:"},
                      UnifiedWrapperCase{"WriteBlackLevel", "DoWriteUnifiedBlackLevelData",
                                         "Failed to write combined analog and digital blackLevel values:"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Factory popup --------------------------------------------------------------------------------------------------

// Records the question's style as well, which the scripted prompt does not keep.
class QuickSetupFactoryPrompt : public ScriptedUserPrompt
{
public:
    int message(const wxString& text, const wxString& caption, long style, wxWindow* pParent) override
    {
        m_text = text;
        m_caption = caption;
        m_style = style;
        return ScriptedUserPrompt::message(text, caption, style, pParent);
    }
    wxString m_text;
    wxString m_caption;
    long m_style = 0;
};

TEST_F(WizardQuickSetupTest, FactoryPopupAsksYesOrNoWithNoTheDefault)
{
    build();
    QuickSetupFactoryPrompt prompt;
    // Declared after the prompt it refers to, so it is destroyed first and the prompt outlives it.
    const ScopedPrompt scoped(prompt);
    // The answers are used in the order they are queued: yes makes the first popup return true, no
    // makes the second return false.
    prompt.expectMessage(wxYES);
    prompt.expectMessage(wxNO);
    EXPECT_TRUE(m_pWizard->ShowFactoryResetPopup());
    EXPECT_EQ(prompt.m_text, "Are you sure you want to load the factory settings? All current settings will be "
                             "overwritten!\n\nThis cannot be undone by pressing 'Cancel'.");
    EXPECT_EQ(prompt.m_caption, "About to load factory settings");
    // With wxNO_DEFAULT the No button is preselected, so pressing Enter by mistake doesn't
    // overwrite the settings.
    EXPECT_EQ(prompt.m_style, wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
    EXPECT_FALSE(m_pWizard->ShowFactoryResetPopup());
}

// The button handlers catch what the layout raises: reported, the rest of the sequence still done.
TEST_F(WizardQuickSetupTest, ButtonHandlersReportWhatTheLayoutRaises)
{
    build();
    // Sends a button event straight to the button's handler. ProcessEvent works synchronously, so
    // log, record and prompts can be checked right after the click.
    const auto click = [&](int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_pWizard->FindWindow(id));
        m_pWizard->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
    };
    m_pWizard->raisingOperation = "SetOptimalPixelFormatGray";
    click(WizardQuickSetup::widBtnPresetGray);
    EXPECT_NE(log().find("Quick Setup Wizard: Failed to apply preset(Error: SetOptimalPixelFormatGray refused("),
              wxString::npos);

    m_pWizard->raisingOperation = "RestoreFactoryDefault";
    // Two questions are expected in this order: the confirmation, which has to be answered with
    // yes for the restore to start, and then the error message about the refused restore.
    prompt().expectMessage(wxYES, "Are you sure you want to load the factory settings?");
    prompt().expectMessage(wxOK, "Failed to restore factory settings(Error: RestoreFactoryDefault refused(");
    m_pRecord->calls.clear();
    click(WizardQuickSetup::widBtnPresetFactory);
    // Has to hold before back() is used, as that needs a list that isn't empty.
    ASSERT_EQ(prompt().asked().size(), 2u);
    EXPECT_EQ(prompt().asked().back().caption, "Error");
    EXPECT_NE(
        log().find("Quick Setup Wizard: Failed to restore factory settings(Error: RestoreFactoryDefault refused("),
        wxString::npos);
    // The driver side is still reset and everything read and programmed again.
    EXPECT_EQ(m_pRecord->countOf("QueryInterfaceLayoutSpecificSettings"), 1);
    EXPECT_EQ(m_pRecord->countOf("SetupExposureControls"), 1);
    EXPECT_NE(log().find("Quick Setup Wizard: Restored factory presets for device VirtualDevice(VD000001)"),
              wxString::npos);
}

// ---- The whole path -------------------------------------------------------------------------------------------------

// The host colour preset, then saturation 0 %: the driver delivers the camera's colour pattern as grey.
TEST_F(WizardQuickSetupTest, ZeroSaturationTurnsTheColourPatternGrey)
{
    // The test pattern, a frame delay of 0 and a small image of 64 x 48 pixels are set before
    // build(), so the wizard starts with them in place.
    const va::DeviceComponentLocator base(m_pCamera, va::dmltSetting, "Base");
    va::Property(base.findComponent("Camera/FrameDelay_us")).writeS("0");
    va::Property(base.findComponent("Camera/TestMode")).writeS("MovingRGB888PackedImage");
    va::CameraSettingsBase camera(m_pCamera);
    camera.aoiWidth.write(64);
    camera.aoiHeight.write(48);
    QuickSetupLayoutAnswers answers;
    answers.hasColorFormat = true;
    build(answers);
    ASSERT_TRUE(m_pWizard->GetSettings().color);
    ASSERT_FALSE(m_pWizard->GetSettings().colorOnCamera);
    // Written after build(), because the colour preset sets the destination format itself. The
    // pixel checks below rely on three bytes per pixel.
    va::ImageDestination(m_pCamera).pixelFormat.writeS("RGB888Packed");
    m_pWizard->DoWriteDriverBasedSaturationData(0.0);
    ASSERT_EQ(va::ImageProcessing(m_pCamera).colorTwistEnable.read(), va::bTrue);

    // Requests one image, waits for it and hands the pixels to check while the request is still
    // locked; the data must not be used after the unlock. A failing ASSERT leaves only this
    // lambda, not the test, so the callers check afterwards that pixels were really examined.
    const auto capture = [&](const std::function<void(const uint8_t*, int, int, int)>& check) {
        ASSERT_EQ(m_pFunctions->imageRequestSingle(), 0);
        const int requestNr = m_pFunctions->imageRequestWaitFor(vexlortest::kWaitTimeoutMs);
        ASSERT_GE(requestNr, 0);
        const va::Request* const pRequest = m_pFunctions->getRequest(requestNr);
        ASSERT_EQ(pRequest->result.read(), va::rrOK);
        ASSERT_EQ(pRequest->pixelFormat.read(), ibpfRGB888Packed);
        check(static_cast<const uint8_t*>(pRequest->data.read()), pRequest->width.read(), pRequest->height.read(),
              pRequest->linePitch.read());
        m_pFunctions->imageRequestUnlock(requestNr);
    };
    int sampled = 0;
    capture([&](const uint8_t* pData, int width, int height, int pitch) {
        ASSERT_NE(pData, nullptr);
        ASSERT_EQ(width, 64);
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 5) {
                // Rows are addressed by the line pitch, as a row may be longer than width * 3
                // bytes. Only the largest and smallest channel matter, so the order of the colours
                // has no influence.
                const uint8_t* const pPixel = pData + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 3;
                const int low = std::min({pPixel[0], pPixel[1], pPixel[2]});
                const int high = std::max({pPixel[0], pPixel[1], pPixel[2]});
                // At 0 % the three matrix rows are equal, so the channels should be too. A
                // difference of 1 is left for rounding.
                EXPECT_LE(high - low, 1) << x << "," << y;
                ++sampled;
            }
    });
    // Steps of 7 and 5 over 48 rows and 64 columns give 7 * 13 = 91 samples. If the capture ended
    // early, sampled would still be 0 and this check would fail.
    EXPECT_GT(sampled, 50);

    // The pattern is coloured: at 100 % the channels differ somewhere.
    m_pWizard->DoWriteDriverBasedSaturationData(100.0);
    bool hasColour = false;
    capture([&](const uint8_t* pData, int width, int height, int pitch) {
        for (int y = 0; y < height && !hasColour; ++y)
            for (int x = 0; x < width && !hasColour; ++x) {
                const uint8_t* const pPixel = pData + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 3;
                // The limit of 8 lies well above the difference of 1 accepted as grey, so rounding
                // can't pass for colour. One such pixel is enough and ends both loops.
                hasColour =
                    std::max({pPixel[0], pPixel[1], pPixel[2]}) - std::min({pPixel[0], pPixel[1], pPixel[2]}) > 8;
            }
    });
    EXPECT_TRUE(hasColour);
}

} // namespace
} // namespace wizardQuickSetupPresetsGuiTest
