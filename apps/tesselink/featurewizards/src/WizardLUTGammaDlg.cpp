/*
 * Builds the gamma dialog and copies each change of its controls straight into the GammaData
 * passed by the caller. Every handler stores its value first and then queues an event to the
 * parent, which reads the shared parameters when the event arrives. Nothing is held back until OK,
 * so a caller that wants Cancel to undo the changes must keep its own copy. The start threshold
 * control is created after the mode box, and its pointer tells the handlers whether that part of
 * the dialog exists yet.
 */
#include "WizardLUTGammaDlg.h"

#include "WizardLUTControl.h"
#include "wxSpinCtrlDbl.h"

#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

// Both texts are shown in the mode box and compared with its value later, so display and
// comparison must use the same constants.
const wxString kGammaModeStandard = "Standard";
const wxString kGammaModeLinearStart = "Linear Start";

} // namespace

WizardLUTGammaDlg::WizardLUTGammaDlg(wxWindow* pParent, const wxString& title, int maxStartThreshold, GammaData& data)
    : OkAndCancelDlg(pParent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                     "OkAndCancelDlg"),
      m_data(data)
{
    auto* pTopSizer = new wxBoxSizer(wxVERTICAL);
    pTopSizer->AddSpacer(10);
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);

    auto* pGrid = new wxFlexGridSizer(2, 0, 0);
    pGrid->AddGrowableCol(1, 2);
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, " Gamma:"));
    m_pGamma = new wxSpinCtrlDbl();
    // Gamma runs from 0.01 to 10 in steps of 0.01; the lower limit keeps the exponent above zero.
    m_pGamma->Create(pPanel, widGamma, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0.01, 10.0,
                     m_data.gamma, 0.01, -1, "%.2f", "wxSpinCtrlDbl", false, false);
    pGrid->Add(m_pGamma, wxSizerFlags().Expand());
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, " Gamma Alpha:"));
    m_pGammaAlpha = new wxSpinCtrlDbl();
    m_pGammaAlpha->Create(pPanel, widGammaAlpha, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0.0,
                          1.0, m_data.gammaAlpha, 0.001, -1, "%.3f", "wxSpinCtrlDbl", false, false);
    pGrid->Add(m_pGammaAlpha, wxSizerFlags().Expand());
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, " Gamma Mode:"));
    wxArrayString modes;
    modes.Add(kGammaModeStandard);
    modes.Add(kGammaModeLinearStart);
    // Mode 1 shows "Linear Start" and any other number shows "Standard".
    m_pGammaMode =
        new wxComboBox(pPanel, widGammaMode, m_data.gammaMode == 1 ? kGammaModeLinearStart : kGammaModeStandard,
                       wxDefaultPosition, wxDefaultSize, modes, wxCB_DROPDOWN | wxCB_READONLY);
    pGrid->Add(m_pGammaMode, wxSizerFlags().Expand());
    m_pStartThresholdLabel = new wxStaticText(pPanel, wxID_ANY, " Gamma Start Threshold:");
    pGrid->Add(m_pStartThresholdLabel);
    // The threshold starts at 1 and ends at the caller's limit.
    m_pStartThreshold = new wxSpinCtrl(
        pPanel, widGammaStartThreshold, wxString::Format("%d", m_data.gammaStartThreshold), wxDefaultPosition,
        wxDefaultSize, wxSP_ARROW_KEYS, 1, maxStartThreshold, m_data.gammaStartThreshold, "wxSpinCtrl");
    pGrid->Add(m_pStartThreshold, wxSizerFlags().Expand());
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, " "));
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, " "));
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, " Gamma Formula:"));
    // An input of 1 stays 1 for any alpha: with alpha 0.1 the result is 1.1 * 1 - 0.1 = 1. With
    // alpha 0 the formula is the plain power inputValue^Gamma.
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, " (1 + GammaAlpha)*inputValue^(Gamma) - GammaAlpha "),
               wxSizerFlags().Expand());
    pTopSizer->Add(pGrid);

    AddButtons(pPanel, pTopSizer, false);
    FinalizeDlgCreation(pPanel, pTopSizer);
    // Runs last because it needs the mode box, the label and the threshold control; it brings the
    // enable state in line with the initial mode.
    SetupControls();
}

void WizardLUTGammaDlg::SetupControls()
{
    // The mode box reports its first text while the dialog is still being built.
    if (m_pStartThreshold == nullptr)
        return;
    const bool isLinearStart = m_pGammaMode->GetValue() == kGammaModeLinearStart;
    m_pStartThresholdLabel->Enable(isLinearStart);
    m_pStartThreshold->Enable(isLinearStart);
}

void WizardLUTGammaDlg::InformParentAboutChanges() const
{
    wxWindow* const pParent = GetParent();
    if (pParent == nullptr || pParent->GetEventHandler() == nullptr)
        return;
    // AddPendingEvent queues a copy, so the local event may go out of scope. The parent handles it
    // after the current handler has returned, and the event carries no values of its own.
    wxCommandEvent event(GammaParameterChangeEvent, pParent->GetId());
    pParent->GetEventHandler()->AddPendingEvent(event);
}

void WizardLUTGammaDlg::OnGammaChanged(wxSpinEvent&)
{
    // Stored before the parent is informed, as the parent calculates from the shared data.
    m_data.gamma = m_pGamma->GetValue();
    InformParentAboutChanges();
}

void WizardLUTGammaDlg::OnGammaAlphaChanged(wxSpinEvent&)
{
    m_data.gammaAlpha = m_pGammaAlpha->GetValue();
    InformParentAboutChanges();
}

void WizardLUTGammaDlg::OnCBGammaModeChanged(wxCommandEvent&)
{
    // The box's first text also arrives here during construction; returning early avoids
    // announcing a change the user did not make.
    if (m_pStartThreshold == nullptr)
        return;
    // The reverse of the constructor's mapping: "Standard" is stored as 0, "Linear Start" as 1.
    m_data.gammaMode = m_pGammaMode->GetValue() == kGammaModeStandard ? 0 : 1;
    SetupControls();
    InformParentAboutChanges();
}

void WizardLUTGammaDlg::OnGammaStartThresholdChanged(wxSpinEvent&)
{
    // The value is kept when the mode goes back to "Standard"; only the control is disabled then.
    m_data.gammaStartThreshold = m_pStartThreshold->GetValue();
    InformParentAboutChanges();
}

// clang-format off
wxBEGIN_EVENT_TABLE(WizardLUTGammaDlg, OkAndCancelDlg)
    EVT_SPINCTRL(WizardLUTGammaDlg::widGamma, WizardLUTGammaDlg::OnGammaChanged)
    EVT_SPINCTRL(WizardLUTGammaDlg::widGammaAlpha, WizardLUTGammaDlg::OnGammaAlphaChanged)
    EVT_TEXT(WizardLUTGammaDlg::widGammaMode, WizardLUTGammaDlg::OnCBGammaModeChanged)
    EVT_SPINCTRL(WizardLUTGammaDlg::widGammaStartThreshold, WizardLUTGammaDlg::OnGammaStartThresholdChanged)
wxEND_EVENT_TABLE()
// clang-format on
