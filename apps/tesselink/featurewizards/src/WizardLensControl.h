#pragma once

#include "OkAndCancelDlg.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <string>
#include <vector>

class wxComboBox;
class wxFlexGridSizer;
class wxPanel;
class wxSlider;
class wxSpinButton;
class wxSpinCtrlDbl;
class wxSpinEvent;
class wxStaticText;

// Drives a motorised lens of a GenICam device: timed focus, zoom and iris commands, the motor drive level and the
// video iris mode. Every action is written at once; OK, Cancel and the close box only hide the dialog. Modeless,
// made once per device by the main frame. GUI thread.
class WizardLensControl : public OkAndCancelDlg
{
public:
    enum TWindowId
    {
        widDialog = kFirstControlId,
        widFocus,
        widZoom,
        widIris,
        widIrisMode,
        widDriveLevel
    };

    // The object API's exceptions leave.
    WizardLensControl(wxWindow* pParent, const wxString& title, Vexlor::acquire::Device* pDev);

    // "zvFocus", "zvZoom" and "zvIris" of the three spin buttons; "INVALID_EVENT_ID" for any other id.
    static std::string EventID2DriveSelectorValue(int id);

    void OnBtnCancel(wxCommandEvent&) override { Show(false); }
    void OnBtnOk(wxCommandEvent&) override { Show(false); }

private:
    // One drive's row: name, spin button, the two speed labels and the duration slider.
    struct DriveRow
    {
        wxStaticText* pName = nullptr;
        wxSpinButton* pSpin = nullptr;
        wxStaticText* pSlow = nullptr;
        wxSlider* pSlider = nullptr;
        wxStaticText* pFast = nullptr;
    };

    static void CreateLensControl(wxPanel* pPanel, wxFlexGridSizer* pGrid, const wxString& name, int id,
                                  DriveRow& row);
    // Enables the row exactly when value is one of the selector's strings.
    static void SetupLensControl(const std::vector<std::string>& selectorStrings, const std::string& value,
                                 const DriveRow& row);

    void SetupDlgControls();
    // Selects the drive of id and sends the slider's duration as commands of method, at most the duration maximum
    // each; the first failure ends the click with a message.
    void ApplyMotorMovement(int id, const Vexlor::acquire::Method& method);
    void ApplyDriveLevel();
    const DriveRow* rowOf(int id) const;

    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);
    void OnIrisModeComboTextChanged(wxCommandEvent& event);
    void OnSCDriveLevelChanged(wxSpinEvent& event);
    void OnClose(wxCloseEvent& event);

    DriveRow m_focus;
    DriveRow m_zoom;
    DriveRow m_iris;
    wxStaticText* m_pIrisModeLabel = nullptr;
    wxComboBox* m_pIrisMode = nullptr;
    wxStaticText* m_pDriveLevelLabel = nullptr;
    wxSpinCtrlDbl* m_pDriveLevel = nullptr;
    wxStaticText* m_pDriveLevelUnit = nullptr;
    Vexlor::acquire::GenICam::zvLensControl m_lens;

    friend class WizardLensControlTestAccess;
    wxDECLARE_EVENT_TABLE();
};
