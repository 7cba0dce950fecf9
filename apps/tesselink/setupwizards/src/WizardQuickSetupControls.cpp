// The quick setup wizard's controls: the handlers, programming and enabling, the history pane, the timer refresh and
// the factory reset.
#include "WizardQuickSetup.h"

#include "GlobalDataStorage.h"
#include "OptionsDlg.h"
#include "Seams.h"
#include "TesselinkFrame.h"
#include "UserPrompt.h"
#include "WizardQuickSetupPictures.h"
#include "WizardQuickSetupRules.h"
#include "dialogHelpers.h"
#include "wxSpinCtrlDbl.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <cmath>
#include <exception>

namespace va = Vexlor::acquire;

namespace {
// Sets the flag for its lifetime, so that the handlers ignore what the program does to the controls.
class QuickSetupUpdatingScope
{
public:
    // Both members are set from the parameter before the body raises the flag, so the state on
    // entry is what gets saved. That lets scopes nest: an inner scope opened while the flag is
    // true saves true and puts true back, and the outer one then restores false.
    explicit QuickSetupUpdatingScope(bool& isUpdating) : m_isUpdating(isUpdating), m_wasUpdating(isUpdating)
    {
        m_isUpdating = true;
    }
    // Running in the destructor covers early returns and exceptions too. Without it, a throw
    // inside a scope would leave the flag set and the slider and spin handlers would ignore the
    // user from then on.
    ~QuickSetupUpdatingScope() { m_isUpdating = m_wasUpdating; }
    // A copy would write the saved value back a second time, possibly while another scope still
    // needs the flag raised.
    QuickSetupUpdatingScope(const QuickSetupUpdatingScope&) = delete;
    QuickSetupUpdatingScope& operator=(const QuickSetupUpdatingScope&) = delete;

private:
    bool& m_isUpdating;
    const bool m_wasUpdating;
};

// A failure of a handler's sequence as the wizard reports it.
wxString quickSetupHandlerFailure(const char* pFormat, const std::exception& e)
{
    // Both branches fill two placeholders, so pFormat must hold exactly two %s: first the error
    // text, then the error code.
    if (const auto* const pApiFailure = dynamic_cast<const va::VexlorRiruvurException*>(&e))
        return wxString::Format(pFormat, wxString::FromUTF8(pApiFailure->getErrorString()),
                                wxString::FromUTF8(pApiFailure->getErrorCodeAsString()));
    // Other exceptions carry no error code, so a fixed word takes the second placeholder.
    return wxString::Format(pFormat, wxString::FromUTF8(e.what()), wxString("std::exception"));
}

// The table holds addresses instead of copies because wxWidgets numbers its event types at run
// time during static initialization, and a copy made here could be taken before that. The types
// include thumb tracking, so a slider's handler runs repeatedly while the thumb is being dragged,
// not just on release.
const wxEventTypeTag<wxScrollEvent>* const kQuickSetupScrollEvents[] = {
    &wxEVT_SCROLL_TOP,        &wxEVT_SCROLL_BOTTOM,       &wxEVT_SCROLL_LINEUP,
    &wxEVT_SCROLL_LINEDOWN,   &wxEVT_SCROLL_PAGEUP,       &wxEVT_SCROLL_PAGEDOWN,
    &wxEVT_SCROLL_THUMBTRACK, &wxEVT_SCROLL_THUMBRELEASE, &wxEVT_SCROLL_CHANGED};
} // namespace

// The events are command events, which travel up from the control to the wizard, so binding here
// by control id is enough. A new slider needs a line inside the loop, and its spin control needs a
// wxEVT_SPINCTRL line below it.
void WizardQuickSetup::BindControlEvents()
{
    Bind(wxEVT_BUTTON, &WizardQuickSetup::OnBtnPresetColorCamera, this, widBtnPresetColorCamera);
    Bind(wxEVT_BUTTON, &WizardQuickSetup::OnBtnPresetColorHost, this, widBtnPresetColorHost);
    Bind(wxEVT_BUTTON, &WizardQuickSetup::OnBtnPresetGray, this, widBtnPresetGray);
    Bind(wxEVT_BUTTON, &WizardQuickSetup::OnBtnPresetFactory, this, widBtnPresetFactory);
    Bind(wxEVT_BUTTON, &WizardQuickSetup::OnBtnClearHistory, this, widBtnClearHistory);
    Bind(wxEVT_CHECKBOX, &WizardQuickSetup::OnCBShowOnUseDevice, this, widCBShowOnUseDevice);
    Bind(wxEVT_TOGGLEBUTTON, &WizardQuickSetup::OnBtnExposureAuto, this, widTBExposureAuto);
    Bind(wxEVT_TOGGLEBUTTON, &WizardQuickSetup::OnBtnGainAuto, this, widTBGainAuto);
    Bind(wxEVT_TOGGLEBUTTON, &WizardQuickSetup::OnBtnGamma, this, widTBGamma);
    Bind(wxEVT_TOGGLEBUTTON, &WizardQuickSetup::OnBtnWhiteBalanceAuto, this, widTBWhiteBalanceAuto);
    Bind(wxEVT_TOGGLEBUTTON, &WizardQuickSetup::OnBtnCCM, this, widTBCCM);
    Bind(wxEVT_TOGGLEBUTTON, &WizardQuickSetup::OnBtnFrameRateMaximum, this, widTBFrameRateMaximum);
    Bind(wxEVT_TOGGLEBUTTON, &WizardQuickSetup::OnBtnHistory, this, widTBHistory);
    for (const wxEventTypeTag<wxScrollEvent>* pType : kQuickSetupScrollEvents) {
        const wxEventTypeTag<wxScrollEvent>& type = *pType;
        Bind(type, &WizardQuickSetup::OnSLOptimization, this, widSLOptimization);
        Bind(type, &WizardQuickSetup::OnSLExposure, this, widSLExposure);
        Bind(type, &WizardQuickSetup::OnSLGain, this, widSLGain);
        Bind(type, &WizardQuickSetup::OnSLBlackLevel, this, widSLBlackLevel);
        Bind(type, &WizardQuickSetup::OnSLWhiteBalanceR, this, widSLWhiteBalanceR);
        Bind(type, &WizardQuickSetup::OnSLWhiteBalanceB, this, widSLWhiteBalanceB);
        Bind(type, &WizardQuickSetup::OnSLSaturation, this, widSLSaturation);
        Bind(type, &WizardQuickSetup::OnSLFrameRate, this, widSLFrameRate);
    }
    // The spin handlers take no event, hence the lambdas. They capture this and are stored in the
    // same object's handler table, so they do not outlive the wizard they call.
    Bind(
        wxEVT_SPINCTRL, [this](wxCommandEvent&) { HandleExposureSpinControlChanges(); }, widSCExposure);
    Bind(
        wxEVT_SPINCTRL, [this](wxCommandEvent&) { HandleGainSpinControlChanges(); }, widSCGain);
    Bind(
        wxEVT_SPINCTRL, [this](wxCommandEvent&) { HandleBlackLevelSpinControlChanges(); }, widSCBlackLevel);
    Bind(
        wxEVT_SPINCTRL, [this](wxCommandEvent&) { HandleWhiteBalanceRSpinControlChanges(); }, widSCWhiteBalanceR);
    Bind(
        wxEVT_SPINCTRL, [this](wxCommandEvent&) { HandleWhiteBalanceBSpinControlChanges(); }, widSCWhiteBalanceB);
    Bind(
        wxEVT_SPINCTRL, [this](wxCommandEvent&) { HandleSaturationSpinControlChanges(); }, widSCSaturation);
    Bind(
        wxEVT_SPINCTRL, [this](wxCommandEvent&) { HandleFrameRateSpinControlChanges(); }, widSCFrameRate);
}

// Programs ranges and values group by group, then the enabling. The groups share one try block, so
// a device failure in one skips the groups after it: if the gain setup throws, black level, white
// balance, saturation and frame rate are not set up. Exceptions of other types leave the method.
void WizardQuickSetup::SetupControls()
{
    try {
        SetupExposureControls();
        SetupGainControls();
        SetupBlackLevelControls();
        SetupWhiteBalanceControls();
        if (isColorDevice) {
            // The value is read before any control is touched, so a failed read leaves the
            // saturation pair as it was.
            const double saturation_pc = DoReadSaturationData();
            const QuickSetupUpdatingScope updating(updatingControls);
            // The two ranges must keep the same ratio: 20000 positions over 200 units give 100
            // positions per unit, so one slider position equals the spin control's step of 0.01.
            pSLSaturation->SetRange(0, 20000);
            pSCSaturation->SetRange(0, 200);
            pSCSaturation->SetIncrement(0.01);
            pSCSaturation->SetValue(saturation_pc);
            pSLSaturation->SetValue(quickSetupSliderPosition(saturation_pc));
        }
        SetupFrameRateControls();
    } catch (const va::VexlorRiruvurException&) {
        // The controls set so far keep their values.
    }
    // Stands outside the try block so that enabling and toggle states are brought into line even
    // after a partial setup.
    RefreshControls();
}

// Gathers settings and device capabilities into one input, lets quickSetupControlStates decide,
// and copies the result to the controls. The rules about which control depends on which setting
// therefore belong in that function, not here. Setting a wxToggleButton from code sends no event,
// so the toggle handlers do not run again because of this method.
void WizardQuickSetup::RefreshControls()
{
    QuickSetupControlInputs in;
    in.autoExposure = settings.autoExposure;
    in.autoGain = settings.autoGain;
    in.gamma = settings.gamma;
    in.autoWhiteBalance = settings.autoWhiteBalance;
    in.colorCorrection = settings.colorCorrection;
    in.frameRateMaximum = settings.frameRateMaximum;
    in.color = settings.color;
    in.hasGain = hasGain;
    in.hasBlackLevel = hasBlackLevel;
    in.hasAEC = hasAEC;
    in.hasAGC = hasAGC;
    in.hasAWB = hasAWB;
    in.hasMaximumFrameRate = hasMaximumFrameRate;
    in.hasFrameRateEnable = hasFrameRateEnable;
    in.isColorDevice = isColorDevice;
    in.hasDriverColorTwist = hasDriverColorTwist;
    in.hasNativeColorCorrection = hasNativeColorCorrection;
    const QuickSetupControlStates out = quickSetupControlStates(in);
    pTBExposureAuto->SetValue(out.exposureAutoValue);
    pTBExposureAuto->Enable(out.exposureAutoEnabled);
    pSLExposure->Enable(out.exposureEnabled);
    pSCExposure->Enable(out.exposureEnabled);
    pTBGainAuto->SetValue(out.gainAutoValue);
    pTBGainAuto->Enable(out.gainAutoEnabled);
    pSLGain->Enable(out.gainEnabled);
    pSCGain->Enable(out.gainEnabled);
    pSLBlackLevel->Enable(out.blackLevelEnabled);
    pSCBlackLevel->Enable(out.blackLevelEnabled);
    // Gamma has a value but no enabled state here; this method leaves the button's enabling alone.
    pTBGamma->SetValue(out.gammaValue);
    pTBWhiteBalanceAuto->SetValue(out.whiteBalanceAutoValue);
    pTBWhiteBalanceAuto->Enable(out.whiteBalanceAutoEnabled);
    // The list mixes sliders and spin controls, and a braced list in a range-for needs one element
    // type, hence the casts to the common base.
    for (wxWindow* pControl : {static_cast<wxWindow*>(pSLWhiteBalanceR), static_cast<wxWindow*>(pSCWhiteBalanceR),
                               static_cast<wxWindow*>(pSLWhiteBalanceB), static_cast<wxWindow*>(pSCWhiteBalanceB)})
        pControl->Enable(out.whiteBalanceEnabled);
    pTBCCM->SetValue(out.ccmValue);
    pTBCCM->Enable(out.ccmEnabled);
    pSLSaturation->Enable(out.saturationEnabled);
    pSCSaturation->Enable(out.saturationEnabled);
    pTBFrameRateMaximum->SetValue(out.frameRateMaximumValue);
    pTBFrameRateMaximum->Enable(out.frameRateMaximumEnabled);
    pSLFrameRate->Enable(out.frameRateEnabled);
    pSCFrameRate->Enable(out.frameRateEnabled);
    pSTFrameRate->Enable(out.frameRateLabelEnabled);
    pBtnPresetColorHost->Enable(out.presetColorHostEnabled);
    pBtnPresetColorCamera->Enable(out.presetColorCameraEnabled);
}

// Chooses one picture per button from two questions: is the preset selected, and is the system
// appearance dark. The appearance is read on each call, so a switch between light and dark shows
// up the next time a preset is chosen. Passing false twice marks neither button, as for gray and
// after a factory reset.
void WizardQuickSetup::SetupPresetButtons(bool hostSelected, bool cameraSelected)
{
    const bool isDark = wxSystemSettings::GetAppearance().IsDark();
    const wxImage host =
        hostSelected
            ? (isDark ? PNGToIconImage(zv::qsw_computer_inv_png, zv::qsw_computer_inv_pngSize, false)
                      : PNGToIconImage(zv::qsw_computer_png, zv::qsw_computer_pngSize, false))
            : (isDark ? PNGToIconImage(zv::qsw_computer_disabled_inv_png, zv::qsw_computer_disabled_inv_pngSize, false)
                      : PNGToIconImage(zv::qsw_computer_disabled_png, zv::qsw_computer_disabled_pngSize, false));
    const wxImage camera =
        cameraSelected
            ? (isDark ? PNGToIconImage(zv::qsw_camera_inv_png, zv::qsw_camera_inv_pngSize, false)
                      : PNGToIconImage(zv::qsw_camera_png, zv::qsw_camera_pngSize, false))
            : (isDark ? PNGToIconImage(zv::qsw_camera_disabled_inv_png, zv::qsw_camera_disabled_inv_pngSize, false)
                      : PNGToIconImage(zv::qsw_camera_disabled_png, zv::qsw_camera_disabled_pngSize, false));
    pBtnPresetColorHost->SetBitmap(wxBitmap(host));
    pBtnPresetColorCamera->SetBitmap(wxBitmap(camera));
}

// Scales against the spin control's maximum, so that range has to be programmed before this is
// called.
int WizardQuickSetup::ExposureToSliderValue(double value) const
{
    return quickSetupExposureToSliderValue(value, pSCExposure->GetMax());
}

// The opposite direction scales against the slider's own maximum, which DoSetupExposureControls
// derives from the same max by dropping the fraction.
double WizardQuickSetup::ExposureFromSliderValue() const
{
    return quickSetupExposureFromSliderValue(pSLExposure->GetValue(), pSLExposure->GetMax());
}

// Ranges come before values because ExposureToSliderValue reads the spin control's maximum; with
// the old maximum the thumb would land in the wrong place. The slider range is in whole exposure
// units, without the finer scaling of the other sliders: a max of 9999.5 becomes 9999. Both limits
// must fit in an int.
void WizardQuickSetup::DoSetupExposureControls(double min, double max, double value, bool setIncrement,
                                               double increment)
{
    const QuickSetupUpdatingScope updating(updatingControls);
    pSLExposure->SetRange(static_cast<int>(min), static_cast<int>(max));
    pSCExposure->SetRange(min, max);
    // Without setIncrement the spin control keeps its earlier step and the increment argument is
    // ignored.
    if (setIncrement)
        pSCExposure->SetIncrement(increment);
    pSCExposure->SetValue(value);
    pSLExposure->SetValue(ExposureToSliderValue(value));
}

// Shared setup of a linear slider and spin pair. The spin control holds the real value and the
// slider the scaled integer from quickSetupSliderPosition, so limits and value must go through the
// same conversion. Ranges are set first so that the new value is judged against the new limits.
void WizardQuickSetup::DoSetupPair(wxSlider* pSlider, wxSpinCtrlDbl* pSpin, double min, double max, double value)
{
    const QuickSetupUpdatingScope updating(updatingControls);
    pSlider->SetRange(quickSetupSliderPosition(min), quickSetupSliderPosition(max));
    pSpin->SetRange(min, max);
    pSpin->SetIncrement(0.01);
    pSpin->SetValue(value);
    pSlider->SetValue(quickSetupSliderPosition(value));
}

void WizardQuickSetup::DoSetupGainControls(double min, double max, double value)
{
    DoSetupPair(pSLGain, pSCGain, min, max, value);
}

void WizardQuickSetup::DoSetupBlackLevelControls(double min, double max, double value)
{
    DoSetupPair(pSLBlackLevel, pSCBlackLevel, min, max, value);
}

// Red and blue have separate limits, so each gets its own pair setup.
void WizardQuickSetup::DoSetupWhiteBalanceControls(double minRed, double maxRed, double valueRed, double minBlue,
                                                   double maxBlue, double valueBlue)
{
    DoSetupPair(pSLWhiteBalanceR, pSCWhiteBalanceR, minRed, maxRed, valueRed);
    DoSetupPair(pSLWhiteBalanceB, pSCWhiteBalanceB, minBlue, maxBlue, valueBlue);
}

void WizardQuickSetup::DoSetupFrameRateControls(double min, double max, double value)
{
    DoSetupPair(pSLFrameRate, pSCFrameRate, min, max, value);
}

// ---- Handlers -------------------------------------------------------------------------------------------------------

void WizardQuickSetup::SelectPreset(bool color, bool colorOnCamera)
{
    // The choice is stored before anything is applied and stays stored if applying fails.
    // ApplyOptimizationFromSlider later reuses settings.color, so moving the slider keeps the
    // chosen color mode.
    settings.color = color;
    settings.colorOnCamera = colorOnCamera;
    // Color on the host gives (true, false), color on the camera (false, true), and gray (false,
    // false), so at most one picture is shown as selected.
    SetupPresetButtons(color && !colorOnCamera, color && colorOnCamera);
    try {
        // DisableCCM comes after the preset so that its effect stands whatever the preset did
        // before it. If ApplyPreset throws, it is skipped.
        ApplyPreset(settings.color, settings.optimizationLevel);
        if (color && !colorOnCamera)
            DisableCCM();
    } catch (const std::exception& e) {
        WriteQuickSetupWizardErrorMessage(quickSetupHandlerFailure("Failed to apply preset(Error: %s(%s))", e));
    }
}

void WizardQuickSetup::OnBtnPresetColorCamera(wxCommandEvent&)
{
    SelectPreset(true, true);
}

void WizardQuickSetup::OnBtnPresetColorHost(wxCommandEvent&)
{
    SelectPreset(true, false);
}

void WizardQuickSetup::OnBtnPresetGray(wxCommandEvent&)
{
    SelectPreset(false, false);
}

// Works in two stages with separate try blocks: first the device, then the driver's collections
// and the wizard's own state. The second stage runs even if the first failed, so that the controls
// are rebuilt from what is queried afterwards.
void WizardQuickSetup::OnBtnPresetFactory(wxCommandEvent&)
{
    // Declining ends the handler before acquisition is suspended or any setting changes.
    if (!ShowFactoryResetPopup())
        return;
    // The lock lives until the handler returns, so it covers both stages and the error prompt
    // between them.
    const SuspendAcquisitionScopeLock suspend(pParentFrame);
    try {
        // If this throws, the factory restore and the frame rate limit mode below are skipped.
        ConfigureGainAuto(false);
        RestoreFactoryDefault();
        DoSetAcquisitionFrameRateLimitMode();
    } catch (const std::exception& e) {
        const wxString text = quickSetupHandlerFailure("Failed to restore factory settings(Error: %s(%s))", e);
        Seams::prompt().message(text, "Error", wxOK | wxICON_INFORMATION, this);
        WriteQuickSetupWizardErrorMessage(text);
    }
    try {
        // The order matters: collections go back to their defaults first, then the settings are
        // queried, and the controls are programmed last from the result.
        RestoreCollectionDefault(*pImageDestination);
        RestoreCollectionDefault(*pImageProcessing);
        QueryInitialDeviceSettings();
        // A gray preset chosen earlier may have left this false. It is set after the query, so the
        // query cannot overwrite it, and before SetupControls, whose RefreshControls reads it.
        if (isColorDevice)
            settings.color = true;
        SetupDriverSettings();
        // SetupControls handles device exceptions itself, so a failed read there does not keep the
        // steps below from running.
        SetupControls();
        SetupPresetButtons(false, false);
        SelectLUTDependingOnPixelFormat();
        WriteQuickSetupWizardLogMessage(wxString::Format("Restored factory presets for device %s(%s)",
                                                         wxString::FromUTF8(deviceProduct),
                                                         wxString::FromUTF8(deviceSerial)));
    } catch (const std::exception& e) {
        WriteQuickSetupWizardErrorMessage(
            quickSetupHandlerFailure("Failed to restore the driver's factory settings(Error: %s(%s))", e));
    }
}

void WizardQuickSetup::OnBtnClearHistory(wxCommandEvent&)
{
    // Clears the text already shown. Entries still waiting in propertyChangeHistory appear at the
    // next UpdateDetailsTextControl.
    pTCHistory->Clear();
}

void WizardQuickSetup::OnCBShowOnUseDevice(wxCommandEvent&)
{
    // The choice is handed on through the options dialog's own check box; without a dialog, the
    // click has no further effect here.
    OptionsDlg* const pOptions = pParentFrame->GetOptionsDlg();
    if (pOptions != nullptr)
        pOptions->GetCBShowQuickSetupOnDeviceOpen()->SetValue(pCBShowOnUseDevice->GetValue());
}

// The button has already flipped when the event arrives, so GetValue is the state being asked for.
// RefreshControls then sets the button again from the settings, so what stays visible follows the
// stored setting rather than the click. The gain, gamma, white balance, CCM and frame rate toggles
// work the same way.
void WizardQuickSetup::OnBtnExposureAuto(wxCommandEvent&)
{
    ConfigureExposureAuto(pTBExposureAuto->GetValue());
    RefreshControls();
}

void WizardQuickSetup::OnBtnGainAuto(wxCommandEvent&)
{
    ConfigureGainAuto(pTBGainAuto->GetValue());
    RefreshControls();
}

void WizardQuickSetup::OnBtnGamma(wxCommandEvent&)
{
    ConfigureGamma(pTBGamma->GetValue());
    RefreshControls();
}

void WizardQuickSetup::OnBtnWhiteBalanceAuto(wxCommandEvent&)
{
    ConfigureWhiteBalanceAuto(pTBWhiteBalanceAuto->GetValue());
    RefreshControls();
}

void WizardQuickSetup::OnBtnCCM(wxCommandEvent&)
{
    ConfigureCCM(pTBCCM->GetValue());
    RefreshControls();
}

void WizardQuickSetup::OnBtnFrameRateMaximum(wxCommandEvent&)
{
    ConfigureFrameRateMaximum(pTBFrameRateMaximum->GetValue());
    RefreshControls();
}

// Needs no RefreshControls, since the history pane takes no part in the control states.
void WizardQuickSetup::OnBtnHistory(wxCommandEvent&)
{
    ToggleDetails(pTBHistory->GetValue());
}

void WizardQuickSetup::ApplyOptimizationFromSlider()
{
    // The cast relies on the numbers returned by quickSetupOptimizationLevel matching the
    // enumerators of TOptimizationLevel; change them together.
    const auto level = static_cast<TOptimizationLevel>(
        quickSetupOptimizationLevel(pSLOptimization->GetValue(), pSLOptimization->GetMax()));
    settings.optimizationLevel = level;
    try {
        ApplyPreset(settings.color, level);
    } catch (const std::exception& e) {
        WriteQuickSetupWizardErrorMessage(quickSetupHandlerFailure("Failed to apply preset(Error: %s(%s))", e));
    }
}

void WizardQuickSetup::OnSLOptimization(wxScrollEvent&)
{
    ApplyOptimizationFromSlider();
}

// Lets a click on one of the end pictures jump the slider: quality is its minimum, speed its
// maximum. Setting a slider from code sends no scroll event, so the level has to be applied
// explicitly. A click with another id leaves the slider alone and applies its current level.
void WizardQuickSetup::OnLeftMouseButtonDown(wxMouseEvent& event)
{
    if (event.GetId() == widSBQuality)
        pSLOptimization->SetValue(pSLOptimization->GetMin());
    else if (event.GetId() == widSBSpeed)
        pSLOptimization->SetValue(pSLOptimization->GetMax());
    ApplyOptimizationFromSlider();
}

void WizardQuickSetup::SliderToSpin(wxSlider* pSlider, wxSpinCtrlDbl* pSpin, void (WizardQuickSetup::*pApply)())
{
    // A raised flag means the program is moving the controls, so nothing may be sent on to the
    // device.
    if (updatingControls)
        return;
    {
        // The inner block ends the scope before pApply runs. The flag was false on entry, so
        // pApply starts with it false again and with both controls already in step.
        const QuickSetupUpdatingScope updating(updatingControls);
        // SLIDER_GRANULARITY_ must be a floating-point constant: GetValue returns an int, and
        // dividing by an int would drop the fraction.
        pSpin->SetValue(pSlider->GetValue() / SLIDER_GRANULARITY_);
    }
    (this->*pApply)();
}

// Mirror of SliderToSpin. Raising the flag while the slider is written keeps the pair from
// triggering each other in a circle.
void WizardQuickSetup::SpinToSlider(wxSpinCtrlDbl* pSpin, wxSlider* pSlider, void (WizardQuickSetup::*pApply)())
{
    if (updatingControls)
        return;
    {
        const QuickSetupUpdatingScope updating(updatingControls);
        // This conversion must remain the inverse of the division in SliderToSpin, or a value
        // would drift when the user alternates between the two controls.
        pSlider->SetValue(quickSetupSliderPosition(pSpin->GetValue()));
    }
    (this->*pApply)();
}

// Exposure has its own handler because its slider uses the exposure conversion functions instead
// of the fixed granularity that SliderToSpin divides by.
void WizardQuickSetup::OnSLExposure(wxScrollEvent&)
{
    if (updatingControls)
        return;
    {
        const QuickSetupUpdatingScope updating(updatingControls);
        // The fraction is dropped, so the slider yields whole values: 1234.9 becomes 1234. A
        // fractional exposure can be entered through the spin control, whose handler does not
        // truncate.
        pSCExposure->SetValue(std::trunc(ExposureFromSliderValue()));
    }
    ApplyExposure();
}

void WizardQuickSetup::OnSLGain(wxScrollEvent&)
{
    SliderToSpin(pSLGain, pSCGain, &WizardQuickSetup::ApplyGain);
}

void WizardQuickSetup::OnSLBlackLevel(wxScrollEvent&)
{
    SliderToSpin(pSLBlackLevel, pSCBlackLevel, &WizardQuickSetup::ApplyBlackLevel);
}

void WizardQuickSetup::OnSLWhiteBalanceR(wxScrollEvent&)
{
    SliderToSpin(pSLWhiteBalanceR, pSCWhiteBalanceR, &WizardQuickSetup::ApplyWhiteBalanceRed);
}

void WizardQuickSetup::OnSLWhiteBalanceB(wxScrollEvent&)
{
    SliderToSpin(pSLWhiteBalanceB, pSCWhiteBalanceB, &WizardQuickSetup::ApplyWhiteBalanceBlue);
}

void WizardQuickSetup::OnSLSaturation(wxScrollEvent&)
{
    SliderToSpin(pSLSaturation, pSCSaturation, &WizardQuickSetup::ApplySaturation);
}

void WizardQuickSetup::OnSLFrameRate(wxScrollEvent&)
{
    SliderToSpin(pSLFrameRate, pSCFrameRate, &WizardQuickSetup::ApplyFrameRate);
}

void WizardQuickSetup::HandleExposureSpinControlChanges()
{
    if (updatingControls)
        return;
    {
        const QuickSetupUpdatingScope updating(updatingControls);
        // Just the slider is adjusted here; the number typed by the user stays as entered.
        pSLExposure->SetValue(ExposureToSliderValue(pSCExposure->GetValue()));
    }
    ApplyExposure();
}

void WizardQuickSetup::HandleGainSpinControlChanges()
{
    SpinToSlider(pSCGain, pSLGain, &WizardQuickSetup::ApplyGain);
}

void WizardQuickSetup::HandleBlackLevelSpinControlChanges()
{
    SpinToSlider(pSCBlackLevel, pSLBlackLevel, &WizardQuickSetup::ApplyBlackLevel);
}

void WizardQuickSetup::HandleWhiteBalanceRSpinControlChanges()
{
    SpinToSlider(pSCWhiteBalanceR, pSLWhiteBalanceR, &WizardQuickSetup::ApplyWhiteBalanceRed);
}

void WizardQuickSetup::HandleWhiteBalanceBSpinControlChanges()
{
    SpinToSlider(pSCWhiteBalanceB, pSLWhiteBalanceB, &WizardQuickSetup::ApplyWhiteBalanceBlue);
}

void WizardQuickSetup::HandleSaturationSpinControlChanges()
{
    SpinToSlider(pSCSaturation, pSLSaturation, &WizardQuickSetup::ApplySaturation);
}

void WizardQuickSetup::HandleFrameRateSpinControlChanges()
{
    SpinToSlider(pSCFrameRate, pSLFrameRate, &WizardQuickSetup::ApplyFrameRate);
}

// ---- History, refresh, warnings -------------------------------------------------------------------------------------

void WizardQuickSetup::ToggleDetails(bool show)
{
    // The window grows or shrinks by the pane's height, so show must differ from the current
    // state. With a window of 600 and a pane of 150, showing gives 750 and hiding gives 600 again;
    // a second show in a row would add the height once more.
    pTCHistory->Show(show);
    pBtnClearHistory->Show(show);
    const wxSize size = GetSize();
    const int height = pTCHistory->GetSize().y;
    // Lifts the minimum height while keeping the minimum width; otherwise the old minimum could
    // stop the window from shrinking when the pane is hidden.
    SetMinSize(wxSize(GetMinSize().x, -1));
    SetSize(wxSize(size.x, show ? size.y + height : size.y - height));
    pTBHistory->SetLabel(show ? "&History <<<" : "&History >>>");
    // Showing or hiding a child does not rearrange a sizer by itself, so the layout is requested
    // here.
    pTopDownSizer->Layout();
}

void WizardQuickSetup::UpdateDetailsTextControl()
{
    // The timer gets here on each tick. Returning early when nothing is new leaves the scroll
    // position alone while the user reads older entries.
    if (propertyChangeHistory.empty())
        return;
    wxFont font(8, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    font.SetNumericWeight(wxFONTWEIGHT_BOLD);
    // The null colours leave text and background colours unspecified, so just the font is changed.
    const wxTextAttr bold(wxNullColour, wxNullColour, font);
    // Taken before appending, so that the style covers the new text alone: with 120 characters
    // present and 30 added, it applies from 120 to 150.
    const long start = pTCHistory->GetLastPosition();
    pTCHistory->AppendText(wxString::FromUTF8(propertyChangeHistory));
    pTCHistory->SetStyle(start, pTCHistory->GetLastPosition(), bold);
    pTCHistory->ScrollLines(1);
    pTCHistory->ShowPosition(pTCHistory->GetLastPosition());
    // Emptied after the text has been appended, so an entry is not shown again on the next tick.
    propertyChangeHistory.clear();
    pTCHistory->ScrollLines(1);
}

void WizardQuickSetup::UpdateControlsData()
{
    // Called by a timer: a failed read must not leave into the event loop; the next tick tries again.
    try {
        // A throw skips the remaining reads of this tick: if the exposure read fails, gain, white
        // balance and frame rate wait too. The history and the enabling below are still updated.
        RefreshAutomaticValues();
    } catch (const va::VexlorRiruvurException&) {
    }
    UpdateDetailsTextControl();
    RefreshControls();
}

// Brings values chosen by the device's automatic functions into the controls and settings.
// Exposure and gain are read just while their automatic mode is on, so a manual value the user is
// editing is not overwritten by the timer.
void WizardQuickSetup::RefreshAutomaticValues()
{
    if (hasAEC && settings.autoExposure) {
        // Reading comes first, so a failed read leaves the controls and the stored exposure in
        // agreement. The gain block follows the same order.
        const double exposure_us = GetExposureTime();
        pSCExposure->SetValue(exposure_us);
        pSLExposure->SetValue(ExposureToSliderValue(exposure_us));
        settings.exposureTime_us = exposure_us;
    }
    if (hasAGC && settings.autoGain) {
        const double gain_dB = ReadUnifiedGainData();
        pSCGain->SetValue(gain_dB);
        pSLGain->SetValue(quickSetupSliderPosition(gain_dB));
        settings.gain_dB = gain_dB;
    }
    // Devices of the zvArdex family are updated even with automatic white balance off. isValid is
    // tested first, and the short circuit keeps readS from running on an invalid property.
    if ((hasAWB && settings.autoWhiteBalance && settings.color) ||
        (pDev->family.isValid() && pDev->family.readS() == "zvArdex"))
        UpdateWhiteBalanceControlsFromCamera();
    if (hasMaximumFrameRate) {
        // Must come first: the spin control's upper limit is read back on the next line as the
        // stored frame rate.
        SetupFrameRateControls();
        settings.frameRate_Hz = pSCFrameRate->GetMax();
    }
}

// Also takes the warning away: with warn false, the empty picture and empty tooltip replace the
// earlier ones.
void WizardQuickSetup::UpdateFrameRateWarningBitmap(bool warn)
{
    const wxBitmap* const pBitmap =
        GlobalDataStorage::Instance()->GetBitmap(warn ? GlobalDataStorage::bmpWarning : GlobalDataStorage::bmpEmpty);
    // Without a bitmap the old picture stays, while the tooltip below still changes.
    if (pBitmap != nullptr)
        pSBFrameRateWarning->SetBitmap(*pBitmap);
    pSBFrameRateWarning->SetToolTip(
        warn ? "Auto-exposure too long (scene is too dark)!\nFPS may be slower than anticipated!" : "");
}

// Informs the user and changes no settings. The text sends the user to the button handled by
// OnBtnPresetFactory, so its wording must follow that button's label.
void WizardQuickSetup::ShowImageTimeoutPopup()
{
    Seams::prompt().message(
        "Image request timeout\n\nThe last Image Request returned with an Image Timeout. This means that the camera "
        "cannot stream data and indicates a problem with the current configuration.\n\nPlease press the 'Factory' "
        "button to load the Factory Settings and then continue with the setup.",
        "Image Timeout!", wxOK | wxICON_INFORMATION, this);
}
