#pragma once

#include "OkAndCancelDlg.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <memory>

class TesselinkFrame;
class wxBoxSizer;
class wxCheckBox;
class wxCloseEvent;
class wxComboBox;
class wxScrollEvent;
class wxSlider;
class wxSpinCtrlDbl;
class wxSpinEvent;
class wxTextCtrl;
class wxToggleButton;

// The colour correction wizard of one device: the host's input and output correction matrices and its colour twist
// as a saturation factor, and the upload of the matrix the host computes to the device's colour transformation. The
// frame makes it once, keeps it and shows it modally; OK, Cancel and the close box only hide it. GUI thread.
class WizardColorCorrection : public OkAndCancelDlg
{
public:
    enum TWindowId
    {
        widDialog = 100,
        widCBEnableInputCorrectionMatrix = 101,
        widInputCorrectionCombo = 102,
        widCBEnableOutputCorrectionMatrix = 103,
        widOutputCorrectionCombo = 104,
        widCBSaturationEnable = 105,
        widSLSaturation = 106,
        widSCSaturation = 107,
        widBtnSaturationDetails = 108,
        widBtnWriteToDevice = 109,
        widBtnWriteToDeviceAndSwitchOffHost = 110,
        widCBEnableDeviceColorCorrection = 111
    };
    static constexpr int kDialogWidthPx = 560;
    static constexpr int kDialogHeightWithDetailsPx = 800;
    static constexpr int kDialogHeightPx = 600;

    // The object API's exceptions of the construction leave. The constructor only reads the device into the
    // controls: the saturation is first written by the refresh before the first showing.
    WizardColorCorrection(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                          Vexlor::acquire::FunctionInterface* pFI);
    ~WizardColorCorrection() override;
    WizardColorCorrection(const WizardColorCorrection&) = delete;
    WizardColorCorrection& operator=(const WizardColorCorrection&) = delete;

    // Reads the device into the controls and applies the saturation of the slider. The object API's exceptions
    // leave.
    void RefreshControls();
    // Whether live acquisition ran before this showing; Cancel and the close box restore it.
    void SetAcquisitionStateBeforeWizard(bool isRunning) { acquisitionStateBeforeWizard = isRunning; }

    void OnBtnCancel(wxCommandEvent& event) override;
    void OnBtnOk(wxCommandEvent& event) override;

private:
    friend class WizardColorCorrectionTestAccess;

    void CreateGUI();
    // The controls from the device; applies the saturation when applySaturation is set.
    void ReadControls(bool applySaturation);
    void SetupDlgControls();
    // The enable box and the factor of the slider.
    void ApplySaturation();
    void ApplySaturation(bool enable, double k);
    bool WriteToDevice();
    void EnableDeviceColorCorrection(bool enable);
    void ToggleDetails(bool show);
    // Shows "Failed to modify driver properties(Error: …)".
    void ReportDriverPropertyError(const Vexlor::acquire::VexlorRiruvurException& e, const wxString& caption);
    void RestoreAfterCancel();

    void OnCBEnableInputCorrectionMatrix(wxCommandEvent& event);
    void OnInputCorrectionComboTextChanged(wxCommandEvent& event);
    void OnCBEnableOutputCorrectionMatrix(wxCommandEvent& event);
    void OnOutputCorrectionComboTextChanged(wxCommandEvent& event);
    void OnCBSaturationEnable(wxCommandEvent& event);
    void OnSLSaturation(wxScrollEvent& event);
    void OnSCSaturationChanged(wxSpinEvent& event);
    void OnBtnSaturationDetails(wxCommandEvent& event);
    void OnBtnWriteToDevice(wxCommandEvent& event);
    void OnBtnWriteToDeviceAndSwitchOffHost(wxCommandEvent& event);
    void OnCBEnableDeviceColorCorrection(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    Vexlor::acquire::Device* pDev;
    Vexlor::acquire::FunctionInterface* pFI;
    Vexlor::acquire::ImageProcessing imageProcessing;
    // Null when the device has no colour transformation to upload to.
    std::unique_ptr<Vexlor::acquire::GenICam::ColorTransformationControl> pColorTransformationControl;
    TesselinkFrame* pParentFrame;
    bool acquisitionStateBeforeWizard = false;
    wxCheckBox* pCBEnableInputCorrectionMatrix = nullptr;
    wxComboBox* pInputCorrectionCombo = nullptr;
    wxCheckBox* pCBEnableOutputCorrectionMatrix = nullptr;
    wxComboBox* pOutputCorrectionCombo = nullptr;
    wxCheckBox* pCBSaturationEnable = nullptr;
    wxSlider* pSLSaturation = nullptr;
    wxSpinCtrlDbl* pSCSaturation = nullptr;
    wxToggleButton* pBtnSaturationDetails = nullptr;
    wxTextCtrl* pTCSaturationDetails = nullptr;
    wxButton* pBtnWriteToDevice = nullptr;
    wxButton* pBtnWriteToDeviceAndSwitchOffHost = nullptr;
    wxCheckBox* pCBEnableDeviceColorCorrection = nullptr;
    wxBoxSizer* pTopDownSizer = nullptr;
    bool guiCreated = false;

    wxDECLARE_EVENT_TABLE();
};
