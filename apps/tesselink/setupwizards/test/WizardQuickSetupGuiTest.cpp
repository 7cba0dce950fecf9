// The quick setup wizard's window, start-up, logged writes, messages and shut-down, with a test layout on the
// simulated camera VD000001 and its driver's host processing, in the real main frame.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "GtkSupport.h"
#include "OptionsDlg.h"
#include "PictureSearch.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WizardQuickSetupGuiFixture.h"
#include "WizardQuickSetupPictures.h"
#include "WizardQuickSetupTestLayout.h"
#include "dialogHelpers.h"
#include "vexlorTestEnvironment.h"
#include "wxSpinCtrlDbl.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace wizardQuickSetupGuiTest {
namespace {

namespace va = Vexlor::acquire;
using wizardQuickSetupTesting::WizardQuickSetupTest;

// ---- The window -------------------------------------------------------------------------------------------------

struct QuickSetupControlCase
{
    // Written as a number here, so that a changed window id in the wizard makes the lookup fail.
    int id;
    // Compared with IsKindOf, so a class derived from the named one passes as well.
    const wxClassInfo* pClass;
    // A null pointer means the label is not compared. It does not demand an empty label.
    const char* label;
    // Null skips the comparison, as for the label. Otherwise the whole text must match, line
    // breaks included.
    const char* toolTip;
};

// The ids run from 6002 to 6032 without a gap. A control added to the wizard needs its own row
// here and a new count in the test below.
const QuickSetupControlCase kQuickSetupControls[] = {
    {6002, wxCLASSINFO(wxBitmapButton), nullptr, nullptr},
    {6003, wxCLASSINFO(wxBitmapButton), nullptr, nullptr},
    {6004, wxCLASSINFO(wxBitmapButton), nullptr,
     "Will setup the device for gray-scale image capture.\nCurrent settings will be overwritten!"},
    {6005, wxCLASSINFO(wxStaticBitmap), nullptr,
     "Will setup the device for optimal image fidelity.\nCurrent settings will be overwritten!"},
    {6006, wxCLASSINFO(wxStaticBitmap), nullptr,
     "Will setup the device for maximum speed.\nCurrent settings will be overwritten!"},
    {6007, wxCLASSINFO(wxStaticBitmap), nullptr, nullptr},
    {6008, wxCLASSINFO(wxSlider), nullptr, nullptr},
    {6009, wxCLASSINFO(wxBitmapButton), nullptr, "Will restore the factory default settings for this device!\n"},
    {6010, wxCLASSINFO(wxSlider), nullptr, nullptr},
    {6011, wxCLASSINFO(wxSpinCtrlDbl), nullptr, nullptr},
    {6012, wxCLASSINFO(wxToggleButton), "Auto", "Toggles Auto-Exposure"},
    {6013, wxCLASSINFO(wxSlider), nullptr, nullptr},
    {6014, wxCLASSINFO(wxSpinCtrlDbl), nullptr, nullptr},
    {6015, wxCLASSINFO(wxToggleButton), "Auto", "Toggles Auto-Gain"},
    {6016, wxCLASSINFO(wxSlider), nullptr, nullptr},
    {6017, wxCLASSINFO(wxSpinCtrlDbl), nullptr, nullptr},
    {6018, wxCLASSINFO(wxToggleButton), "Gamma",
     "Will apply a gamma-correction transformation with a gamma value of 2.2"},
    {6019, wxCLASSINFO(wxSlider), nullptr, nullptr},
    {6020, wxCLASSINFO(wxSpinCtrlDbl), nullptr, nullptr},
    {6021, wxCLASSINFO(wxToggleButton), "Color+",
     "Will apply sensor-specific colorspace transformations. Only use with a monitor configured to display sRGB!"},
    {6022, wxCLASSINFO(wxSlider), nullptr, "This is in percent relative to the green gain"},
    {6023, wxCLASSINFO(wxSpinCtrlDbl), nullptr, "This is in percent relative to the green gain"},
    {6024, wxCLASSINFO(wxSlider), nullptr, "This is in percent relative to the green gain"},
    {6025, wxCLASSINFO(wxSpinCtrlDbl), nullptr, "This is in percent relative to the green gain"},
    {6026, wxCLASSINFO(wxToggleButton), "Auto", "Toggles Auto White Balance"},
    {6027, wxCLASSINFO(wxSlider), nullptr, nullptr},
    {6028, wxCLASSINFO(wxSpinCtrlDbl), nullptr, nullptr},
    {6029, wxCLASSINFO(wxToggleButton), "Maximum", "'Will toggle between maximum frame rate and fixed frame rate"},
    {6030, wxCLASSINFO(wxCheckBox), "Show Quick Setup On Device Open", nullptr},
    {6031, wxCLASSINFO(wxToggleButton), "&History >>>", "Shows/Hides the History Window"},
    {6032, wxCLASSINFO(wxButton), "Clear History", "Clears the History Window"},
};

TEST_F(WizardQuickSetupTest, ControlsOfTheWindow)
{
    // Without the start-up the controls still hold the values of the constructor. After a full
    // build the ranges and positions would depend on the simulated camera and the layout's
    // answers.
    build({}, false);
    EXPECT_EQ(m_pWizard->GetId(), 6001);
    EXPECT_EQ(m_pWizard->GetWindowStyleFlag() & wxRESIZE_BORDER, 0);
    EXPECT_EQ(m_pWizard->GetWindowStyleFlag() & wxMAXIMIZE_BOX, 0);
    // The loop checks just what the table lists, so a row removed by mistake would go unnoticed
    // without this count.
    EXPECT_EQ(std::size(kQuickSetupControls), 31u);
    for (const QuickSetupControlCase& expected : kQuickSetupControls) {
        wxWindow* const pWindow = m_pWizard->FindWindow(expected.id);
        // Stops the test here, since the checks that follow dereference the pointer.
        ASSERT_NE(pWindow, nullptr) << expected.id;
        EXPECT_TRUE(pWindow->IsKindOf(expected.pClass))
            << expected.id << " is " << pWindow->GetClassInfo()->GetClassName();
        if (expected.label != nullptr) {
            EXPECT_EQ(pWindow->GetLabel(), expected.label) << expected.id;
        }
        if (expected.toolTip != nullptr) {
            EXPECT_EQ(pWindow->GetToolTipText(), expected.toolTip) << expected.id;
        }
    }
    // These seven sliders share one placeholder range and position until the start-up programs
    // them. The minimum width of 250 is part of the layout and keeps the rows equally long.
    for (int id : {6010, 6013, 6016, 6019, 6022, 6024, 6027}) {
        const wxSlider* const pSlider = control<wxSlider>(id);
        EXPECT_EQ(pSlider->GetMin(), -10000) << id;
        EXPECT_EQ(pSlider->GetMax(), 10000) << id;
        EXPECT_EQ(pSlider->GetValue(), 1000) << id;
        EXPECT_EQ(pSlider->GetMinSize().x, 250) << id;
    }
    // Checked apart from the others because it starts at 0 and is narrower.
    const wxSlider* const pOptimization = control<wxSlider>(6008);
    EXPECT_EQ(pOptimization->GetValue(), 0);
    EXPECT_EQ(pOptimization->GetMinSize().x, 120);

    struct SpinExpectation
    {
        int id;
        double min, max, value, increment;
        const char* format;
    };
    // The fields are id, minimum, maximum, value, increment and format. For 6011 the increment of
    // 100 is larger than its whole range of -10 to 10, which shows that these limits are
    // placeholders while the step and the format are already meant for use.
    for (const SpinExpectation& expected :
         {SpinExpectation{6011, -10, 10, 1, 100, "%.0f"}, SpinExpectation{6014, -10, 10, 1, 0.001, "%.3f"},
          SpinExpectation{6017, -10, 10, 1, 0.001, "%.3f"}, SpinExpectation{6028, -10, 10, 1, 0.001, "%.3f"},
          SpinExpectation{6020, 1, 200, 100, 0.01, "%.2f"}, SpinExpectation{6023, 1, 500, 100, 0.01, "%.2f"},
          SpinExpectation{6025, 1, 500, 100, 0.01, "%.2f"}}) {
        const wxSpinCtrlDbl* const pSpin = control<wxSpinCtrlDbl>(expected.id);
        EXPECT_DOUBLE_EQ(pSpin->GetMin(), expected.min) << expected.id;
        EXPECT_DOUBLE_EQ(pSpin->GetMax(), expected.max) << expected.id;
        EXPECT_DOUBLE_EQ(pSpin->GetValue(), expected.value) << expected.id;
        EXPECT_DOUBLE_EQ(pSpin->GetIncrement(), expected.increment) << expected.id;
        EXPECT_EQ(pSpin->GetFormat(), expected.format) << expected.id;
        // At this stage no spin control is tied to a slider yet.
        EXPECT_EQ(pSpin->GetSlider(), nullptr) << expected.id;
    }
    for (int id : {6012, 6015, 6018, 6021, 6026, 6029, 6031})
        EXPECT_FALSE(control<wxToggleButton>(id)->GetValue()) << id;
    EXPECT_FALSE(control<wxButton>(6032)->IsShown());
    // Ids 1 and 2 are OK and Cancel. The shut-down tests further down send their clicks to the
    // same two ids.
    wxWindow* const pOk = m_pWizard->FindWindow(1);
    wxWindow* const pCancel = m_pWizard->FindWindow(2);
    ASSERT_NE(pOk, nullptr);
    ASSERT_NE(pCancel, nullptr);
    EXPECT_EQ(pOk->GetToolTipText(), "Applies Current Settings And Exits");
    EXPECT_EQ(pCancel->GetToolTipText(), "Discards Current Settings And Exits");
    EXPECT_EQ(m_pWizard->FindWindow(3), nullptr);
}

struct QuickSetupThemeCase
{
    const char* name;
    const char* theme;
    // What wxWidgets must report once the theme is set. The test asserts it before it compares
    // pictures.
    bool isDark;
};
// The fixture already derives from a GoogleTest test class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second test base.
class WizardQuickSetupTheme : public WizardQuickSetupTest, public ::testing::WithParamInterface<QuickSetupThemeCase>
{
};

bool isSameQuickSetupImage(const wxImage& a, const wxImage& b)
{
    // Size and alpha presence come first: the loops use a's dimensions for both images, and
    // GetAlpha may be called only on an image that has an alpha channel.
    if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y) || (a.HasAlpha() && a.GetAlpha(x, y) != b.GetAlpha(x, y)))
                return false;
    return true;
}

// The colour buttons start with the not-selected picture of the appearance; the shared images are the same in both.
TEST_P(WizardQuickSetupTheme, PicturesOfTheAppearance)
{
    // Must stand before build(), because the wizard picks its pictures while it is constructed.
    // The object stays in scope until the test ends, so the comparisons run under the same theme.
    const ScopedGtkTheme theme(GetParam().theme);
    // If the theme did not take effect, the expected pictures below would belong to the wrong
    // appearance, so the test stops here.
    ASSERT_EQ(wxSystemSettings::GetAppearance().IsDark(), GetParam().isDark);
    build();
    const bool isDark = GetParam().isDark;
    const wxImage host =
        isDark ? PNGToIconImage(zv::qsw_computer_disabled_inv_png, zv::qsw_computer_disabled_inv_pngSize, false)
               : PNGToIconImage(zv::qsw_computer_disabled_png, zv::qsw_computer_disabled_pngSize, false);
    // The picture of the opposite appearance. The button must differ from it, which proves that
    // the two pictures are distinguishable and that the match with the right one means something.
    const wxImage otherHost =
        isDark ? PNGToIconImage(zv::qsw_computer_disabled_png, zv::qsw_computer_disabled_pngSize, false)
               : PNGToIconImage(zv::qsw_computer_disabled_inv_png, zv::qsw_computer_disabled_inv_pngSize, false);
    const wxImage camera =
        isDark ? PNGToIconImage(zv::qsw_camera_disabled_inv_png, zv::qsw_camera_disabled_inv_pngSize, false)
               : PNGToIconImage(zv::qsw_camera_disabled_png, zv::qsw_camera_disabled_pngSize, false);
    // Catches a picture that failed to decode or came in another size before it serves as the
    // reference.
    ASSERT_EQ(host.GetSize(), wxSize(32, 32));
    EXPECT_TRUE(isSameQuickSetupImage(m_pWizard->pBtnPresetColorHost->GetBitmap().ConvertToImage(), host));
    EXPECT_FALSE(isSameQuickSetupImage(m_pWizard->pBtnPresetColorHost->GetBitmap().ConvertToImage(), otherHost));
    EXPECT_TRUE(isSameQuickSetupImage(m_pWizard->pBtnPresetColorCamera->GetBitmap().ConvertToImage(), camera));

    GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
    // Fetches a shared bitmap as an image. The expected images below do not depend on isDark, so
    // the light and the dark run compare against the same ids.
    const auto shared = [&](GlobalDataStorage::TBitmap id) { return pStorage->GetBitmap(id)->ConvertToImage(); };
    EXPECT_TRUE(isSameQuickSetupImage(m_pWizard->pBtnPresetGray->GetBitmap().ConvertToImage(),
                                      shared(GlobalDataStorage::bmpQuickSetupColor)));
    EXPECT_TRUE(isSameQuickSetupImage(m_pWizard->pBtnPresetFactory->GetBitmap().ConvertToImage(),
                                      shared(GlobalDataStorage::bmpFactoryPreset)));
    EXPECT_TRUE(
        isSameQuickSetupImage(m_pWizard->pSBSpeed->GetBitmap().ConvertToImage(), shared(GlobalDataStorage::bmpSpeed)));
    EXPECT_TRUE(isSameQuickSetupImage(m_pWizard->pSBQuality->GetBitmap().ConvertToImage(),
                                      shared(GlobalDataStorage::bmpQuality)));
    EXPECT_TRUE(isSameQuickSetupImage(m_pWizard->pSBFrameRateWarning->GetBitmap().ConvertToImage(),
                                      shared(GlobalDataStorage::bmpWarning)));
}

// "Adwaita:dark" is GTK's notation for the dark variant of the same theme, so the two rows differ
// in the variant alone.
INSTANTIATE_TEST_SUITE_P(Cases, WizardQuickSetupTheme,
                         ::testing::Values(QuickSetupThemeCase{"Light", "Adwaita", false},
                                           QuickSetupThemeCase{"Dark", "Adwaita:dark", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuickSetupShowCase
{
    const char* name;
    // Whether the frame is started with "qsw=1" on its command line.
    bool isQswGiven;
    bool optionsValue;
};
class WizardQuickSetupShowOnUseDevice : public WizardQuickSetupTest,
                                        public ::testing::WithParamInterface<QuickSetupShowCase>
{
};

// The box shows the options dialog's value; with "qsw" it says why it cannot be changed.
TEST_P(WizardQuickSetupShowOnUseDevice, TakesTheOptionsValue)
{
    // Setting m_pFrame first makes build() use this frame. Otherwise it would take the suite's
    // frame, which was not started with these arguments.
    m_pFrame = createFrame(GetParam().isQswGiven ? std::vector<wxString>{"Tesselink", "qsw=1"}
                                                 : std::vector<wxString>{"Tesselink"});
    // A reference to the frame's own pointer, so a dialog created below belongs to the frame and
    // is the one GetOptionsDlg() returns.
    std::unique_ptr<OptionsDlg>& pOptions = TesselinkFrameTestAccess(*m_pFrame).optionsDlg();
    // The frame may not have created its options dialog yet. Empty maps are enough, because the
    // one value that matters is set right after.
    if (!pOptions)
        pOptions = std::make_unique<OptionsDlg>(
            m_pFrame, std::map<OptionsDlg::TWarnings, bool>{}, std::map<OptionsDlg::TAppearance, bool>{},
            std::map<OptionsDlg::TPropertyGrid, bool>{}, std::map<OptionsDlg::TMiscellaneous, bool>{});
    // Has to happen before build(), since the wizard takes the value over during its construction.
    m_pFrame->GetOptionsDlg()->GetCBShowQuickSetupOnDeviceOpen()->SetValue(GetParam().optionsValue);
    build();
    const wxCheckBox* const pBox = m_pWizard->pCBShowOnUseDevice;
    EXPECT_EQ(pBox->GetValue(), GetParam().optionsValue);
    // The parameter locks the box but does not change its state: in the row "QswOff" it is
    // disabled and still shows the option's false.
    EXPECT_EQ(pBox->IsEnabled(), !GetParam().isQswGiven);
    EXPECT_EQ(pBox->GetLabel(), GetParam().isQswGiven ? "Show Quick Setup On Device Open ( Not available when the "
                                                        "'qsw' parameter is used! )"
                                                      : "Show Quick Setup On Device Open");
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardQuickSetupShowOnUseDevice,
                         ::testing::Values(QuickSetupShowCase{"PlainOn", false, true},
                                           QuickSetupShowCase{"PlainOff", false, false},
                                           QuickSetupShowCase{"QswOn", true, true},
                                           QuickSetupShowCase{"QswOff", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// At its first size every group and the button row lie inside the window, nothing clipped, the rows aligned.
TEST_F(WizardQuickSetupTest, FirstSizeShowsEveryRowUnclipped)
{
    build({}, false);
    // The window needs a size and a finished paint before the screenshot and the rectangles below
    // mean anything.
    showAndPaint(m_pWizard);
    const wxImage shot = takeScreenshot(m_pWizard, "WizardQuickSetupFirstSize");
    EXPECT_EQ(clippedWindows(m_pWizard), std::vector<std::string>{});
    const wxRect client(wxPoint(0, 0), m_pWizard->GetClientSize());
    int boxes = 0;
    // The wizard's first child is the parent of the group boxes, so the loop goes through that
    // child's children and picks out the static boxes.
    for (wxWindow* pChild : m_pWizard->GetChildren().front()->GetChildren()) {
        if (auto* const pBox = dynamic_cast<wxStaticBox*>(pChild)) {
            ++boxes;
            EXPECT_TRUE(client.Contains(rectIn(pBox, m_pWizard))) << pBox->GetLabel();
        }
    }
    // Without the count the loop would also pass if it found no box at all.
    EXPECT_EQ(boxes, 3);
    EXPECT_TRUE(client.Contains(rectIn(m_pWizard->FindWindow(1), m_pWizard)));
    EXPECT_TRUE(client.Contains(rectIn(m_pWizard->FindWindow(2), m_pWizard)));
    // rectIn gives positions relative to the wizard, so controls can be compared across different
    // parents. Equal x values mean that the columns line up.
    const int gainX = rectIn(m_pWizard->pSCGain, m_pWizard).x;
    EXPECT_EQ(rectIn(m_pWizard->pSCBlackLevel, m_pWizard).x, gainX);
    EXPECT_EQ(rectIn(m_pWizard->pSCSaturation, m_pWizard).x, gainX);
    // The spin controls' text fields are wide enough to read a value.
    EXPECT_GE(m_pWizard->pSCGain->GetTextCtrl()->GetSize().x, 80);
    // The not-selected host picture and the shared grayscale image are on the screen inside their buttons.
    const bool isDark = wxSystemSettings::GetAppearance().IsDark();
    const wxImage host =
        isDark ? PNGToIconImage(zv::qsw_computer_disabled_inv_png, zv::qsw_computer_disabled_inv_pngSize, false)
               : PNGToIconImage(zv::qsw_computer_disabled_png, zv::qsw_computer_disabled_pngSize, false);
    // The search is limited to the button's rectangle, so the same picture elsewhere in the window
    // cannot satisfy it.
    EXPECT_TRUE(findOpaquePicture(shot, rectIn(m_pWizard->pBtnPresetColorHost, m_pWizard), host).has_value());
    wxImage gray = GlobalDataStorage::Instance()->GetBitmap(GlobalDataStorage::bmpQuickSetupColor)->ConvertToImage();
    // InitAlpha turns the mask into an alpha channel. The masked pixels become transparent and no
    // longer stand for a colour that the screen would have to show.
    if (gray.HasMask())
        gray.InitAlpha();
    EXPECT_TRUE(findOpaquePicture(shot, rectIn(m_pWizard->pBtnPresetGray, m_pWizard), gray).has_value());
}

// ---- Start-up -----------------------------------------------------------------------------------------------------

TEST_F(WizardQuickSetupTest, StartUpFillsTheRecordAndTheFlags)
{
    // The answers the test layout gives in place of a real device family. The values set here come
    // back in the checks below, and the remaining ones are the defaults of the answers.
    QuickSetupLayoutAnswers answers;
    answers.hasAWB = true;
    answers.hasNativeGamma = true;
    answers.frameRate_Hz = 30.0;
    answers.pixelFormat = "Mono12";
    build(answers);
    EXPECT_EQ(m_pWizard->GetTitle(), "Quick Setup [VirtualDevice - VD000001] (DeviceSpecific)");
    EXPECT_EQ(m_pWizard->deviceSerial, "VD000001");
    EXPECT_EQ(m_pWizard->deviceProduct, "VirtualDevice");
    // When the layout was asked for its own settings, the pixel format still held its placeholder.
    // A layout therefore cannot rely on the format in that call, because GetPixelFormat comes
    // later in the start-up.
    EXPECT_EQ(m_pRecord->pixelFormatWhenQueried, "NotInitialised");
    const WizardQuickSetup::DeviceSettings& settings = m_pWizard->GetSettings();
    EXPECT_EQ(settings.pixelFormat, "Mono12");
    EXPECT_EQ(settings.destinationPixelFormat, 0);
    EXPECT_DOUBLE_EQ(settings.frameRate_Hz, 30.0);
    EXPECT_DOUBLE_EQ(settings.maxFrameRate_Hz, 100.0);
    EXPECT_DOUBLE_EQ(settings.hqFrameRate_Hz, 50.0);
    EXPECT_DOUBLE_EQ(settings.autoExposureUpperLimit_us, 100000.0);
    EXPECT_EQ(settings.pixelClock, "40000");
    EXPECT_DOUBLE_EQ(settings.unifiedLimits.analogGainMax, 24.0);
    EXPECT_DOUBLE_EQ(settings.unifiedLimits.blackLevelMin, -24.0);
    EXPECT_EQ(settings.optimizationLevel, WizardQuickSetup::olBestQuality);
    // No colour format was announced in the answers, so both this setting and isColorDevice
    // further down are false.
    EXPECT_FALSE(settings.color);
    EXPECT_TRUE(m_pWizard->hasGain);
    EXPECT_TRUE(m_pWizard->hasBlackLevel);
    EXPECT_TRUE(m_pWizard->hasAEC);
    EXPECT_TRUE(m_pWizard->hasAGC);
    EXPECT_TRUE(m_pWizard->hasAWB);
    EXPECT_FALSE(m_pWizard->hasMaximumFrameRate);
    EXPECT_FALSE(m_pWizard->hasUnifiedGain);
    EXPECT_FALSE(m_pWizard->isColorDevice);
    EXPECT_TRUE(m_pWizard->hasNativeGamma);
    EXPECT_FALSE(m_pWizard->hasNativeColorCorrection);
    // The simulated camera's driver has a colour twist.
    EXPECT_TRUE(m_pWizard->hasDriverColorTwist);
    ASSERT_NE(m_pWizard->pImageDestination, nullptr);

    // The order of the start-up: the layout's objects, the limits, the reading, then the capabilities.
    const std::vector<std::string> order = {"CreateInterfaceLayoutSpecificControls",
                                            "SetupUnifiedGainData",
                                            "SetupUnifiedBlackLevelData",
                                            "QueryInterfaceLayoutSpecificSettings",
                                            "GetCCMState",
                                            "TryToReadFrameRate",
                                            "IsGammaActive",
                                            "GetPixelFormat",
                                            "GetAutoExposureUpperLimit",
                                            "GetPixelClock",
                                            "GetExposureOverlapped",
                                            "DetermineMaxFrameRateAtCurrentAOI",
                                            "DetermineOptimalHQFrameRateAtCurrentAOI",
                                            "InitializeGammaParameters",
                                            "HasFactoryDefault",
                                            "HasBlackLevel",
                                            "HasGain",
                                            "HasAEC",
                                            "HasNativeGamma",
                                            "Supports12BitPixelFormats",
                                            "DisableCCM"};
    // Looks for the list as a subsequence: next moves on only when the awaited call appears, and
    // other calls in between are ignored. If HasGain came before HasBlackLevel and not again, next
    // would stay at 16 and the message would name HasGain.
    size_t next = 0;
    for (const std::string& call : m_pRecord->calls)
        if (next < order.size() && call == order[next])
            ++next;
    EXPECT_EQ(next, order.size()) << "stopped before " << (next < order.size() ? order[next] : "");
    // The subsequence check does not notice repeated calls, so the single call is verified by its
    // count.
    EXPECT_EQ(m_pRecord->countOf("DisableCCM"), 1);
}

TEST_F(WizardQuickSetupTest, ColourDeviceAndFrameRateEnableSetTheRecord)
{
    QuickSetupLayoutAnswers answers;
    answers.hasColorFormat = true;
    answers.hasUnifiedGain = true;
    // Differs from a plain default, so finding 7.5 in gain_dB shows that the unified gain was read
    // and stored there.
    answers.unifiedGain_dB = 7.5;
    answers.hasFrameRateEnable = true;
    // The device offers the switch and has it off, so no fixed rate is in force. The record turns
    // this round: frameRateEnable false becomes frameRateMaximum true.
    answers.frameRateEnable = false;
    build(answers);
    // The record as read, before a preset changes it.
    m_pWizard->QueryInitialDeviceSettings();
    const WizardQuickSetup::DeviceSettings& settings = m_pWizard->GetSettings();
    EXPECT_TRUE(m_pWizard->isColorDevice);
    EXPECT_TRUE(settings.color);
    EXPECT_DOUBLE_EQ(settings.gain_dB, 7.5);
    EXPECT_TRUE(settings.frameRateMaximum);
}

struct QuickSetupAnalysisCase
{
    const char* name;
    bool hasFactoryDefault;
    bool supports12Bit;
};
class WizardQuickSetupAnalysis : public WizardQuickSetupTest,
                                 public ::testing::WithParamInterface<QuickSetupAnalysisCase>
{
};

TEST_P(WizardQuickSetupAnalysis, FactoryButtonAndOptimizationLevels)
{
    QuickSetupLayoutAnswers answers;
    answers.hasFactoryDefault = GetParam().hasFactoryDefault;
    answers.supports12Bit = GetParam().supports12Bit;
    build(answers);
    // The factory button is enabled only if the layout reports factory defaults, since there would
    // be nothing to restore otherwise.
    EXPECT_EQ(m_pWizard->pBtnPresetFactory->IsEnabled(), GetParam().hasFactoryDefault);
    const wxSlider* const pSlider = m_pWizard->pSLOptimization;
    EXPECT_EQ(pSlider->GetMin(), 0);
    // With 12 bit the slider has three positions, 0 to 2. Without it the maximum is 1, which
    // leaves two positions, and the tool tip no longer mentions a centre.
    if (GetParam().supports12Bit) {
        EXPECT_EQ(pSlider->GetMax(), 2);
        EXPECT_EQ(pSlider->GetToolTipText(), "Configures the pixel format of the device.\n'Best Quality' will set 12 "
                                             "Bit.\nThe center position will set 10 Bit.\n'Highest Speed' will set 8 "
                                             "Bit.");
    } else {
        EXPECT_EQ(pSlider->GetMax(), 1);
        EXPECT_EQ(pSlider->GetToolTipText(), "Configures the pixel format of the device.\n'Best Quality' will set 12 "
                                             "Bit.\n'Highest Speed' will set 8 Bit.");
    }
}

// The second and third rows each change one answer of the first, so a failure points to either the
// factory button or the slider.
INSTANTIATE_TEST_SUITE_P(Cases, WizardQuickSetupAnalysis,
                         ::testing::Values(QuickSetupAnalysisCase{"FactoryAnd12Bit", true, true},
                                           QuickSetupAnalysisCase{"NoFactoryAnd12Bit", false, true},
                                           QuickSetupAnalysisCase{"FactoryWithout12Bit", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A layout that raises while the capabilities are gathered: reported, the rest skipped, the colour correction still
// switched off once, and the wizard still usable.
TEST_F(WizardQuickSetupTest, AnalysisFailureIsReportedAndColourCorrectionStillDisabled)
{
    QuickSetupLayoutAnswers answers;
    // Names the layout call that is to throw. HasGain lies in the middle of the capability
    // queries, so some queries have run before it and others are still to come.
    answers.raisingOperation = "HasGain";
    build(answers);
    // The line joins the exception's message with the library's text for the code. The text is
    // fetched from the library here as well, so its wording is not repeated in the test.
    const wxString expected = "Quick Setup Wizard: Failed to analyze device (Error: HasGain refused(" +
                              ConvertedString(va::VexlorRiruvurException::getErrorCodeAsString(-2020)) + "))\n";
    EXPECT_NE(log().find(expected), wxString::npos) << log();
    EXPECT_EQ(logColourOf("Quick Setup Wizard: Failed to analyze"),
              TesselinkFrameTestAccess(*m_pFrame).errorStyle().GetTextColour());
    // In a normal start-up this call comes after HasGain. Finding it once shows that the failure
    // skips the remaining queries but not this step, and that it is not run a second time.
    EXPECT_EQ(m_pRecord->countOf("DisableCCM"), 1);
    // HasAEC follows HasGain in the start-up order and Supports12BitPixelFormats comes later
    // still, so two zeros show that the queries ended at the failure.
    EXPECT_EQ(m_pRecord->countOf("HasAEC"), 0);
    EXPECT_EQ(m_pRecord->countOf("Supports12BitPixelFormats"), 0);
    EXPECT_EQ(m_pWizard->GetTitle(), "Quick Setup [VirtualDevice - VD000001] (DeviceSpecific)");
}

// A failure outside the reported steps leaves the constructor: no wizard stays behind.
TEST_F(WizardQuickSetupTest, FailureOutsideTheReportedStepsLeavesTheConstructor)
{
    m_pFrame = createFrame();
    QuickSetupLayoutAnswers answers;
    // The first layout call of the start-up, made before the capability queries whose failures are
    // caught and logged.
    answers.raisingOperation = "CreateInterfaceLayoutSpecificControls";
    // The constructor is called directly and not through build(). When it throws, the new
    // expression frees the memory and no pointer is left, so m_pWizard remains null for the
    // teardown.
    EXPECT_THROW(new WizardQuickSetupTestLayout(m_pFrame, m_pCamera, m_pFunctions.get(), answers, m_pRecord),
                 va::VexlorRiruvurException);
    // Handles events still queued from the abandoned window, so that the scan below sees the final
    // list.
    pumpPending();
    // wxTopLevelWindows is the toolkit's global list. A half-built wizard left in it would still
    // receive events and be closed along with the others.
    for (wxWindow* pWindow : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<WizardQuickSetup*>(pWindow), nullptr);
    EXPECT_EQ(m_pFrame->GetQuickSetupWizard(), nullptr);
}

// ---- Logged writes ------------------------------------------------------------------------------------------------

TEST_F(WizardQuickSetupTest, LoggedWritesRecordThePathAndTheValueReadBack)
{
    build();
    // Removes whatever the start-up has entered, so the history can be compared as a whole and not
    // just searched.
    m_pWizard->propertyChangeHistory.clear();
    va::ImageProcessing processing(m_pCamera);
    // A driver may not offer the property, and writing to an invalid one would fail for a reason
    // that has nothing to do with logging.
    ASSERT_TRUE(processing.lutEnable.isValid());
    m_pWizard->LoggedWriteProperty(processing.lutEnable, va::bTrue);
    // The path names the lists from ImageProcessing down to the property. The value is the text
    // form of the property, so bTrue appears as On.
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(), "Property ImageProcessing/LUTOperations/LUTEnable set to On\n");
    EXPECT_EQ(processing.lutEnable.read(), va::bTrue);

    // A property directly below "ImageProcessing": its name once.
    ASSERT_TRUE(processing.colorProcessing.isValid());
    const std::string before = m_pWizard->GetPropertyChangeHistory();
    // Writes the value the property already has. The line is expected all the same, so the history
    // records writes and not just changes. It is appended behind the earlier text.
    const std::string entry = processing.colorProcessing.readS();
    m_pWizard->LoggedWriteProperty(processing.colorProcessing, entry);
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(),
              before + "Property ImageProcessing/ColorProcessing set to " + entry + "\n");
}

// The driver rounds to its step: the line shows what it kept. A refused write leaves no line and reaches the caller.
TEST_F(WizardQuickSetupTest, LoggedWritesShowTheDriversValueAndPassRefusals)
{
    build();
    m_pWizard->propertyChangeHistory.clear();
    // Creates a list of its own below the "Base" setting, so the limits can be chosen freely and
    // no real camera property is touched.
    const HOBJ hList = vexlortest::addList(
        static_cast<HOBJ>(va::DeviceComponentLocator(m_pCamera, va::dmltSetting, "Base").searchBase()),
        "QuickSetupFixture");
    const HOBJ hStepped = vexlortest::addProperty(hList, "Stepped", vexlortest::tc::kTypeInt32);
    // Minimum 0, maximum 100 and step 10 are set up before the first write, because the two cases
    // below depend on the driver enforcing them.
    vexlortest::tc::writeInt32(hStepped, 0, vexlortest::tc::kLimitMinimum);
    vexlortest::tc::writeInt32(hStepped, 100, vexlortest::tc::kLimitMaximum);
    vexlortest::tc::writeInt32(hStepped, 10, vexlortest::tc::kLimitStepWidth);
    const va::EnumPropertyI<int> stepped(static_cast<int>(hStepped));
    // 42 is within the limits but not on a step, so the driver keeps 40. The expected line is
    // built from the value read back; a history that logged the argument would show 42 and fail.
    m_pWizard->LoggedWriteProperty(stepped, 42);
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(),
              "Property QuickSetupFixture/Stepped set to " + stepped.readS() + "\n");
    EXPECT_EQ(stepped.read(), 40);

    const std::string before = m_pWizard->GetPropertyChangeHistory();
    // 1000 is above the maximum of 100, so the driver refuses it and the exception passes through
    // the logging function. The history is extended only after a successful write, and the
    // property keeps its 40.
    EXPECT_THROW(m_pWizard->LoggedWriteProperty(stepped, 1000), va::VexlorRiruvurException);
    EXPECT_EQ(m_pWizard->GetPropertyChangeHistory(), before);
    EXPECT_EQ(stepped.read(), 40);
}

// ---- Messages -----------------------------------------------------------------------------------------------------

TEST_F(WizardQuickSetupTest, MessagesGoToTheLogWithThePrefix)
{
    build();
    m_pWizard->WriteQuickSetupWizardLogMessage("plain line");
    m_pWizard->WriteQuickSetupWizardErrorMessage("broken line");
    EXPECT_NE(log().find("Quick Setup Wizard: plain line\n"), wxString::npos);
    EXPECT_NE(log().find("Quick Setup Wizard: broken line\n"), wxString::npos);
    // logColourOf reads the style at the first place where the text occurs, so the two messages
    // need different wording. Plain lines take the system's button text colour, errors the frame's
    // error style.
    EXPECT_EQ(logColourOf("Quick Setup Wizard: plain line"), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    EXPECT_EQ(logColourOf("Quick Setup Wizard: broken line"),
              TesselinkFrameTestAccess(*m_pFrame).errorStyle().GetTextColour());
}

// ---- Shut-down ----------------------------------------------------------------------------------------------------

struct QuickSetupEndCase
{
    const char* name;
    // 0: the close box.
    int buttonId;
};
// Combines the camera fixture with the parameter. Both tests below run for OK, Cancel and the
// close box, which makes six cases.
class WizardQuickSetupEnd : public WizardQuickSetupTest, public ::testing::WithParamInterface<QuickSetupEndCase>
{
};

// Every way out clears the frame's pointer, releases the layout's objects once and destroys the window.
TEST_P(WizardQuickSetupEnd, ReleasesEverythingAndDestroysTheWindow)
{
    build();
    // The frame would normally hold this pointer. Without setting it, the check for null after
    // closing would pass even if the wizard did not clear it.
    m_pFrame->SetQuickSetupWizard(m_pWizard);
    showAndPaint(m_pWizard);
    if (GetParam().buttonId == 0) {
        m_pWizard->Close();
    } else {
        // A click made by hand. ProcessEvent runs the handlers before it returns, so the pointer
        // and the released objects can be checked right after it.
        wxCommandEvent click(wxEVT_BUTTON, GetParam().buttonId);
        click.SetEventObject(m_pWizard->FindWindow(GetParam().buttonId));
        m_pWizard->FindWindow(GetParam().buttonId)->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(m_pFrame->GetQuickSetupWizard(), nullptr);
    EXPECT_EQ(m_pRecord->countOf("DeleteInterfaceLayoutSpecificControls"), 1);
    // wxWidgets postpones the deletion of a top-level window until pending events have been
    // handled. The test therefore runs the event loop until no wizard is left in the list.
    ASSERT_TRUE(pumpUntil([] {
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (dynamic_cast<WizardQuickSetup*>(pWindow) != nullptr)
                return false;
        return true;
    }));
    // The window is gone, so the fixture's pointer would dangle.
    m_pWizard = nullptr;
    // Counted again after the destructor has run, because a second release there would not have
    // shown in the first count.
    EXPECT_EQ(m_pRecord->countOf("DeleteInterfaceLayoutSpecificControls"), 1);
}

// As the frame opens the wizard: the setting pushed first. Cancel and the close box load it back, OK keeps what the
// wizard wrote; the stack is empty afterwards either way.
TEST_P(WizardQuickSetupEnd, PutsTheSavedSettingBackOrKeepsTheWizards)
{
    // A separate frame for this case. As m_pFrame is already set, build() neither replaces it nor
    // clears its log.
    m_pFrame = createFrame();
    const va::ImageProcessing processing(m_pCamera);
    // Deliberately different from the gamma mode that the start-up writes, so the final value
    // tells which setting is in force.
    processing.lutMode.write(va::LUTmInterpolated);
    // Has to come after the write above and before build(). Pushed earlier it would lack the
    // interpolated mode, and pushed later it would already contain the wizard's changes.
    m_pFrame->SaveCaptureSettingOnStack(m_pCamera, m_pFunctions.get());
    ASSERT_EQ(m_pFunctions->getSettingStack().size(), 1u);
    build();
    m_pFrame->SetQuickSetupWizard(m_pWizard);
    // Proves that the wizard has changed the setting. If it had not, the Cancel case would find
    // the interpolated mode without anything having been loaded back.
    ASSERT_EQ(processing.lutMode.read(), va::LUTmGamma) << "the start-up prepares the gamma table";
    showAndPaint(m_pWizard);
    if (GetParam().buttonId == 0) {
        m_pWizard->Close();
    } else {
        wxCommandEvent click(wxEVT_BUTTON, GetParam().buttonId);
        click.SetEventObject(m_pWizard->FindWindow(GetParam().buttonId));
        m_pWizard->FindWindow(GetParam().buttonId)->GetEventHandler()->ProcessEvent(click);
    }
    // Closing has begun and the window may be deleted at any later event, so the pointer is given
    // up here.
    m_pWizard = nullptr;
    // Id 1 keeps the gamma mode the wizard wrote, while 2 and the close box bring back the
    // interpolated mode saved before.
    EXPECT_EQ(processing.lutMode.read(), GetParam().buttonId == 1 ? va::LUTmGamma : va::LUTmInterpolated);
    // Holds for OK too: the saved setting is taken off the stack without being loaded, so the next
    // wizard starts with an empty stack.
    EXPECT_TRUE(m_pFunctions->getSettingStack().empty());
    EXPECT_EQ(m_pFrame->GetQuickSetupWizard(), nullptr);
    // A failed load or removal would be reported in the log and might leave the values above
    // unchanged, so the log is searched as well.
    EXPECT_EQ(log().find("Failed to"), wxString::npos) << log();
}

// The names become the suffixes of both tests. The value 0 belongs to no button and selects the
// branch that calls Close().
INSTANTIATE_TEST_SUITE_P(Cases, WizardQuickSetupEnd,
                         ::testing::Values(QuickSetupEndCase{"Ok", 1}, QuickSetupEndCase{"Cancel", 2},
                                           QuickSetupEndCase{"CloseBox", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wizardQuickSetupGuiTest
