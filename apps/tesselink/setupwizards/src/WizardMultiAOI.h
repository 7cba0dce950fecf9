#pragma once

#include "AOI.h"
#include "OkAndCancelDlg.h"
#include "multiAOILayout.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ImageCanvas;
class TesselinkFrame;
class wxBitmap;
class wxCheckBox;
class wxFlexGridSizer;
class wxNotebook;
class wxPanel;
class wxSpinCtrlDbl;
class wxSpinEvent;
class wxStaticBitmap;
class wxStaticText;
class wxWindowDestroyEvent;

// The modeless wizard of a device's multi-area mode: one notebook page per area of "zvAreaSelector", every area
// drawn green on the display with the regions the device merges from them red and dotted. While it is open the
// device streams the full sensor with the multi-area mode off; OK writes the areas and switches the combined mode
// on, Cancel and the close box bring back the settings the frame saved. It destroys itself when it ends. GUI thread
// only.
class WizardMultiAOI : public OkAndCancelDlg
{
public:
    enum
    {
        widDialog = 6001,
        widBtnAddAnotherAOI = 6002,
        widBtnRemoveSelectedAOI = 6003,
        widCBShowAOILabels = 6004,
        widStatusBitmap = 6005,
        widFirstAreaPage = 6006
    };
    typedef MultiAOIErrorInfo AOIErrorInfo;
    // One area's page; the windows belong to the window hierarchy.
    struct AOIControls
    {
        wxPanel* pPanel = nullptr;
        wxFlexGridSizer* pGridSizer = nullptr;
        wxSpinCtrlDbl* pSCOffsetX = nullptr;
        wxSpinCtrlDbl* pSCOffsetY = nullptr;
        wxSpinCtrlDbl* pSCWidth = nullptr;
        wxSpinCtrlDbl* pSCHeight = nullptr;
        // The area the page stands for.
        int64_t areaIndex = -1;
    };
    static const wxString s_AreaStringPrefix_;

    WizardMultiAOI(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                   ImageCanvas* pImageCanvas, bool boAcquisitionWasRunning, Vexlor::acquire::FunctionInterface* pFI);
    ~WizardMultiAOI() override;
    WizardMultiAOI(const WizardMultiAOI&) = delete;
    WizardMultiAOI& operator=(const WizardMultiAOI&) = delete;

    void OnBtnCancel(wxCommandEvent& event) override;
    void OnBtnOk(wxCommandEvent& event) override;
    // The user moved or resized an area's AOI: its spin controls follow, aligned to the steps; a merged region or
    // an AOI that is not the wizard's changes nothing.
    void UpdateControlsFromAOI(const AOI* pAOI);
    void ShowImageTimeoutPopup();
    void CloseDlg(int result);

    // For tests and the frame.
    const std::map<int64_t, AOIControls*>& GetAreas() const { return m_areas; }
    const std::vector<AOI*>& GetAOIs() const { return m_aois; }
    const std::vector<MultiAOIErrorInfo>& GetErrors() const { return m_errors.Entries(); }
    wxNotebook* GetNotebook() const { return m_pNotebook; }
    wxStaticText* GetStatusText() const { return m_pStatusText; }
    wxStaticBitmap* GetStatusBitmap() const { return m_pStatusBitmap; }
    wxCheckBox* GetShowAOILabels() const { return m_pCBShowAOILabels; }
    wxButton* GetOkButton() const { return pBtnOk_; }
    wxButton* GetCancelButton() const { return pBtnCancel_; }

protected:
    virtual void OnClose(wxCloseEvent& event);

private:
    void OnBtnAddAnotherAOI(wxCommandEvent& event);
    void OnBtnRemoveSelectedAOI(wxCommandEvent& event);
    void OnCBShowAOILabels(wxCommandEvent& event);
    void OnAOIChanged(wxSpinEvent& event);
    void OnCanvasDestroyed(wxWindowDestroyEvent& event);

    void AddAnotherAOI();
    void ComposeAreaPanel(int64_t areaIndex, bool select);
    wxSpinCtrlDbl* CreateAOISpinControl(wxWindow* pParent, int id, int64_t min, int64_t max, int64_t value,
                                        int64_t increment);
    void RemoveAreaPanel();
    void ValidateAOIData();
    void AddError(const AOIErrorInfo& entry);
    void RemoveError(const AOIErrorInfo& entry);
    void UpdateErrors() const;
    void UpdateError(const wxString& text, const wxBitmap& icon) const;
    bool HasCurrentConfigurationCriticalError() const;
    void ReadAreaDictionary();
    // The lowest area index of the dictionary not in use; -1 when every one is.
    int64_t LowestUnusedAreaIndex() const;
    void LayoutControls(wxPanel* pPanel);

    TesselinkFrame* m_pParentFrame;
    Vexlor::acquire::Device* m_pDev;
    Vexlor::acquire::FunctionInterface* m_pFI;
    // Null once the display is gone.
    ImageCanvas* m_pImageCanvas;
    Vexlor::acquire::GenICam::ImageFormatControl m_imageFormatControl;
    MultiAOIErrorList m_errors;
    // Owned records, by area index.
    std::map<int64_t, AOIControls*> m_areas;
    // The area each area AOI stands for (merged regions are not listed).
    std::map<const AOI*, AOIControls*> m_aoiOwners;
    std::vector<std::pair<std::string, int64_t>> m_areaDictionary;
    const std::string m_combinedModeName = "zvMultiAreasCombined";
    bool m_isInitialised = false;
    bool m_isFollowingControls = true;
    bool m_boAcquisitionWasRunning;
    bool m_isClosing = false;
    // Owned; the n × n AOIs registered with the display.
    std::vector<AOI*> m_aois;
    AOIWizardRect m_savedAOI;
    AOIWizardRect m_sensor;
    int64_t m_incOffsetX = -1;
    int64_t m_incOffsetY = -1;
    int64_t m_incWidth = -1;
    int64_t m_incHeight = -1;
    int64_t m_minWidth = -1;
    int64_t m_minHeight = -1;
    wxNotebook* m_pNotebook = nullptr;
    wxCheckBox* m_pCBShowAOILabels = nullptr;
    wxStaticBitmap* m_pStatusBitmap = nullptr;
    wxStaticText* m_pStatusText = nullptr;
};
