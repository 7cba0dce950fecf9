#pragma once

#include "DataGridDataProvider.h"
#include "OkAndCancelDlg.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <wx/arrstr.h>
#include <wx/textctrl.h>

#include <map>
#include <vector>

class DataGridWithClipboardFeature;
class WizardLUTCanvas;
class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxNotebook;

// The modeless editor of a GenICam device's look-up tables. Every LUT is read into a cache when the wizard is built;
// editing changes only the cache, which goes to the device on Apply or Synchronize. OK, Cancel and the close box
// only hide it. Device accesses go element by element through LUTIndex and LUTValue, with the parent's property
// grid refresh stopped meanwhile. GUI thread only.
class WizardLUTControl : public OkAndCancelDlg, public DataGridDataProvider
{
public:
    struct LUTEntry
    {
        std::vector<int> data;
        // Values not written to the device since they were last read from or written to it.
        bool boModified = false;
    };

    // Window ids.
    enum TWindowId
    {
        widWizard = 100,
        widNBDisplayMethod = 101,
        widLUTCanvas = 102,
        widLUTGrid = 103,
        widCOMLUTSelection = 104,
        widBtnSynchronize = 105,
        widBtnEnableAll = 106,
        widBtnDisableAll = 107,
        widCBEnable = 108,
        widBtnInvert = 109,
        widBtnGamma = 110,
        widBtnCopyTo = 111,
        widBtnImport = 112,
        widBtnExport = 113
    };

    // names: the texts of LUTSelector, or one placeholder for a device without it. Reads every LUT; an API
    // exception of the selector and enable checks of the controls leaves the constructor.
    WizardLUTControl(wxWindow* pParent, const wxString& title, Vexlor::acquire::GenICam::LUTControl& lutControl,
                     const wxArrayString& names);

    // Stores values as the named LUT's entry, fitted to an existing entry's length and value range; modified becomes
    // the entry's mark. Raises the object API's exception of the selector and limit accesses.
    void AddLUTToCache(const wxString& name, std::vector<int>& values, bool modified);
    // Device -> values (resized to the LUT's length) -> cache; errors go to the log.
    void ReadLUTFromDevice(const wxString& name, std::vector<int>& values);
    // values, fitted in place to the LUT's length and maximum -> device -> cache; errors go to the log. Refreshes the
    // display.
    void WriteLUTToDevice(const wxString& name, std::vector<int>& values);
    void SynchronizeLUT(bool toDevice, const wxString& name, std::vector<int>& values);
    void ConfigureAllLUTs(bool enable);
    // Selects the shown LUT on the device and shows its enable state.
    void SetupLUTEnable();
    // Reads the shown LUT and its enable state again, after the device's setting was loaded.
    void UpdateDialog();
    void UpdateDisplay(bool eraseBackground);
    void WriteErrorMessage(const wxString& text);

    void OnBtnApply(wxCommandEvent& event) override;
    void OnBtnCancel(wxCommandEvent& event) override;
    void OnBtnOk(wxCommandEvent& event) override;

    wxString GetGridValue(int row, int column) const override;
    void SetGridValue(int row, int column, const wxString& value) override;
    // A format that is not safe for one int keeps the format before and is refused with an error line.
    void SetGridValueFormatString(const wxString& format) override;

    const std::map<wxString, LUTEntry>& GetLUTCache() const { return m_LUTCache; }
    const std::vector<int>& GetCurrentLUTData() const { return m_currentLUTData; }

private:
    void WriteLogMessage(const wxString& text, const wxTextAttr& style);
    void WriteInfoMessage(const wxString& text);
    void WriteInternalError(const char* pOperation, int line, const Vexlor::acquire::VexlorRiruvurException& e,
                            const wxString& task);
    void SelectLUT(const wxString& name);
    void UpdateApplyButton(bool modified);
    // Shows the working copy on the graphical page.
    void UpdateCanvas();

    void OnCBEnable(wxCommandEvent& event);
    void OnCBLUTSelectionChanged(wxCommandEvent& event);
    void OnLUTSelectionChanged();
    void OnBtnEnableAll(wxCommandEvent& event);
    void OnBtnDisableAll(wxCommandEvent& event);
    void OnBtnSynchronize(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnNBDisplayMethodPageChanged(wxBookCtrlEvent& event);

    wxTextAttr m_errorStyle;
    wxCheckBox* m_pCBEnable = nullptr;
    wxComboBox* m_pLUTSelectionCombo = nullptr;
    wxNotebook* m_pNBDisplayMethod = nullptr;
    WizardLUTCanvas* m_pLUTCanvas = nullptr;
    DataGridWithClipboardFeature* m_pLUTGrid = nullptr;
    wxButton* m_pBtnEnableAll = nullptr;
    wxButton* m_pBtnDisableAll = nullptr;
    wxButton* m_pBtnSynchronize = nullptr;
    wxButton* m_pBtnInvert = nullptr;
    wxButton* m_pBtnGamma = nullptr;
    wxButton* m_pBtnCopyTo = nullptr;
    wxButton* m_pBtnImport = nullptr;
    wxButton* m_pBtnExport = nullptr;
    wxTextCtrl* m_pLogWindow = nullptr;
    // The selected notebook page: 0 graphical, 1 numerical.
    int m_displayMethod = 1;
    Vexlor::acquire::GenICam::LUTControl m_LUTControl;
    wxArrayString m_LUTNames;
    size_t m_LUTCount;
    std::map<wxString, LUTEntry> m_LUTCache;
    std::vector<int> m_currentLUTData;
    // Selection changes before the cache was filled are the constructor's own.
    bool m_isBuilt = false;

    wxDECLARE_EVENT_TABLE();
};
