#pragma once

#include "OkAndCancelDlg.h"
#include "wizardLUTEditing.h"

class wxComboBox;
class wxSpinCtrl;
class wxSpinCtrlDbl;
class wxSpinEvent;
class wxStaticText;

// The modal setup of a gamma curve: every change is written into the caller's parameters and announced to the parent
// with a queued GammaParameterChangeEvent, so that the parent previews the curve. GUI thread only.
class WizardLUTGammaDlg : public OkAndCancelDlg
{
public:
    enum TWindowId
    {
        widGamma = 100,
        widGammaAlpha = 101,
        widGammaMode = 102,
        widGammaStartThreshold = 103
    };

    // data must outlive the dialog; maxStartThreshold is the start threshold's upper limit.
    WizardLUTGammaDlg(wxWindow* pParent, const wxString& title, int maxStartThreshold, GammaData& data);

    // The threshold's label and control are enabled exactly in "Linear Start".
    void SetupControls();
    // Queues GammaParameterChangeEvent with the parent's id on the parent.
    void InformParentAboutChanges() const;

private:
    void OnGammaChanged(wxSpinEvent& event);
    void OnGammaAlphaChanged(wxSpinEvent& event);
    void OnCBGammaModeChanged(wxCommandEvent& event);
    void OnGammaStartThresholdChanged(wxSpinEvent& event);

    GammaData& m_data;
    wxSpinCtrlDbl* m_pGamma = nullptr;
    wxSpinCtrlDbl* m_pGammaAlpha = nullptr;
    wxComboBox* m_pGammaMode = nullptr;
    wxStaticText* m_pStartThresholdLabel = nullptr;
    wxSpinCtrl* m_pStartThreshold = nullptr;

    wxDECLARE_EVENT_TABLE();
};
