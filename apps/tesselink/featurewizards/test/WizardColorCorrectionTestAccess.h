/*
 * Gives window tests pointers to the controls of a colour correction wizard, read from its members
 * at each call. The object holds a reference and owns nothing, so it can be a temporary but must
 * not be used after the wizard is gone.
 */
#pragma once

#include "WizardSaturation.h"
#include "wxSpinCtrlDbl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

// What the colour correction wizard's window tests reach of its controls.
class WizardColorCorrectionTestAccess
{
public:
    explicit WizardColorCorrectionTestAccess(WizardColorCorrection& wizard) : m_wizard(wizard) {}
    wxCheckBox* inputEnable() { return m_wizard.pCBEnableInputCorrectionMatrix; }
    wxComboBox* inputCombo() { return m_wizard.pInputCorrectionCombo; }
    wxCheckBox* outputEnable() { return m_wizard.pCBEnableOutputCorrectionMatrix; }
    wxComboBox* outputCombo() { return m_wizard.pOutputCorrectionCombo; }
    // wxCheckBox::SetValue sends no event, so a test that ticks this box must also send
    // wxEVT_CHECKBOX to make the wizard react.
    wxCheckBox* saturationEnable() { return m_wizard.pCBSaturationEnable; }
    wxSlider* slider() { return m_wizard.pSLSaturation; }
    wxSpinCtrlDbl* spin() { return m_wizard.pSCSaturation; }
    wxToggleButton* details() { return m_wizard.pBtnSaturationDetails; }
    wxTextCtrl* formula() { return m_wizard.pTCSaturationDetails; }
    wxButton* writeToDevice() { return m_wizard.pBtnWriteToDevice; }
    wxButton* writeAndSwitchOff() { return m_wizard.pBtnWriteToDeviceAndSwitchOffHost; }
    wxCheckBox* deviceEnable() { return m_wizard.pCBEnableDeviceColorCorrection; }

private:
    WizardColorCorrection& m_wizard;
};
