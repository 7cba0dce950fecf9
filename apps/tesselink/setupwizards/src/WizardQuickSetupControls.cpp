// The quick setup wizard's controls: programming, enabling and the handlers.
#include "WizardQuickSetup.h"

#include "WizardQuickSetupPictures.h"
#include "WizardQuickSetupRules.h"
#include "dialogHelpers.h"
#include "wxSpinCtrlDbl.h"

#include <wx/bmpbuttn.h>
#include <wx/settings.h>
#include <wx/slider.h>

namespace {
// Sets the flag for its lifetime, so that the handlers ignore what the program does to the controls.
class QuickSetupUpdatingScope
{
public:
    explicit QuickSetupUpdatingScope(bool& isUpdating) : m_isUpdating(isUpdating), m_wasUpdating(isUpdating)
    {
        m_isUpdating = true;
    }
    ~QuickSetupUpdatingScope() { m_isUpdating = m_wasUpdating; }
    QuickSetupUpdatingScope(const QuickSetupUpdatingScope&) = delete;
    QuickSetupUpdatingScope& operator=(const QuickSetupUpdatingScope&) = delete;

private:
    bool& m_isUpdating;
    const bool m_wasUpdating;
};
} // namespace

void WizardQuickSetup::SetupControls() {}

void WizardQuickSetup::RefreshControls() {}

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

int WizardQuickSetup::ExposureToSliderValue(double value) const
{
    return quickSetupExposureToSliderValue(value, pSCExposure->GetMax());
}

double WizardQuickSetup::ExposureFromSliderValue() const
{
    return quickSetupExposureFromSliderValue(pSLExposure->GetValue(), pSLExposure->GetMax());
}

void WizardQuickSetup::DoSetupExposureControls(double min, double max, double value, bool setIncrement,
                                               double increment)
{
    const QuickSetupUpdatingScope updating(updatingControls);
    pSLExposure->SetRange(static_cast<int>(min), static_cast<int>(max));
    pSCExposure->SetRange(min, max);
    if (setIncrement)
        pSCExposure->SetIncrement(increment);
    pSCExposure->SetValue(value);
    pSLExposure->SetValue(ExposureToSliderValue(value));
}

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

void WizardQuickSetup::OnLeftMouseButtonDown(wxMouseEvent&) {}
