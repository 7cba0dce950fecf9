#pragma once

#include "OkAndCancelDlg.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <wx/bitmap.h>

#include <vector>

class TesselinkFrame;
class wxBitmapToggleButton;
class wxCloseEvent;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;

// The multi-core acquisition wizard of one device: which physical cores, counted from the base core of the network
// card's driver, receive the stream's network packets, and a diagram of the host's logical cores. Each change is
// written at once with live acquisition stopped around it. The frame makes it once, keeps it and shows it modally;
// OK, Cancel and the close box only hide it. GUI thread.
class WizardMultiCoreAcquisition : public OkAndCancelDlg
{
public:
    enum TWindowId
    {
        widDialog = 100,
        widSCFirstCoreIndex = 101,
        widSCCoreCount = 102,
        widSCCoreSwitchInterval = 103
    };
    static constexpr int kSymbolPx = 16;

    // Writes 1 to the enable feature and reads the device into the controls; the object API's exceptions leave.
    WizardMultiCoreAcquisition(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                               Vexlor::acquire::FunctionInterface* pFI);
    WizardMultiCoreAcquisition(const WizardMultiCoreAcquisition&) = delete;
    WizardMultiCoreAcquisition& operator=(const WizardMultiCoreAcquisition&) = delete;

    // Keeps the stream's values for Cancel, writes 1 to the enable feature, updates the ranges and the diagram; the
    // object API's exceptions leave.
    void RefreshControls();
    // Whether live acquisition ran before this showing; Cancel and the close box restore it.
    void SetAcquisitionStateBeforeWizard(bool isRunning) { acquisitionStateBeforeWizard = isRunning; }
    // The enable feature's value before this showing; Cancel and the close box write it back.
    void SetEnableValueBeforeWizard(int value) { enableValueBeforeWizard = value; }

    void OnBtnCancel(wxCommandEvent& event) override;
    void OnBtnOk(wxCommandEvent& event) override;

private:
    friend class WizardMultiCoreAcquisitionTestAccess;

    void CreateGUI();
    void SetupDlgControls();
    void ApplyCurrentSettings();
    void CloseDlg(int result);
    // The values Cancel writes back: the capture setting does not hold the data stream's features.
    void KeepStreamValues();
    void RestoreStreamValues();
    // Shows the error and lets acquisition run as the handler would have left it.
    void ReportError(const Vexlor::acquire::VexlorRiruvurException& e, bool acquisitionRunning);

    void OnSCChanged(wxSpinEvent& event);
    void OnClose(wxCloseEvent& event);

    Vexlor::acquire::Device* pDev;
    Vexlor::acquire::FunctionInterface* pFI;
    Vexlor::acquire::Info info;
    Vexlor::acquire::GenICam::DataStreamModule dataStream;
    TesselinkFrame* pParentFrame;
    int enableValueBeforeWizard = 0;
    bool acquisitionStateBeforeWizard = false;
    long long coreCountBeforeShowing = 0;
    long long firstCoreIndexBeforeShowing = 0;
    long long switchIntervalBeforeShowing = 0;
    wxTextCtrl* pTCBaseCore = nullptr;
    wxSpinCtrl* pSCFirstCoreIndex = nullptr;
    wxSpinCtrl* pSCCoreCount = nullptr;
    wxSpinCtrl* pSCCoreSwitchInterval = nullptr;
    std::vector<wxBitmapToggleButton*> cpuButtons;
    // In the order of TCoreSymbol.
    std::vector<wxBitmap> symbols;
};
