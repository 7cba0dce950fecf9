#pragma once

#include "AOI.h"
#include "OkAndCancelDlg.h"
#include "aoiWizard.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/gdicmn.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class ImageCanvas;
class TesselinkFrame;
class wxBitmap;
class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxColour;
class wxFlexGridSizer;
class wxNotebook;
class wxPanel;
class wxSpinCtrlDbl;
class wxStaticBitmap;
class wxStaticText;
class wxSpinEvent;
class wxWindowDestroyEvent;

// The modeless wizard in which the user places the areas of interest of one device on the live image: one notebook
// page per area (the sensor AOI, the device's auto-function areas, the host's white balance, flat-field and scaler
// areas), the selected page's area drawn on one display. The auto-function and host areas are written while they are
// edited; the subclass of the device's interface layout writes the rest on OK. Cancel and the close box bring back
// the settings the frame saved when the wizard opened. The wizard destroys itself when it ends. GUI thread only.
class WizardAOI : public OkAndCancelDlg, public AOIWizardTypes
{
public:
    // Window ids.
    enum
    {
        widDialog = 6001,
        widStatusBitmap = 6003,
        widNotebook = 6004,
        widCBEnable = 6005,
        widBtnCalibrate = 6006,
        widSCOffsetX = 6007,
        widSCOffsetY = 6008,
        widSCWidth = 6009,
        widSCHeight = 6010,
        widSCDestinationWidth = 6011,
        widSCDestinationHeight = 6012
    };
    // CloseDlg's results.
    static constexpr int kResultOk = 5100;
    static constexpr int kResultCancel = 5101;
    static constexpr int kResultClose = 5001;

    // One page; the windows belong to the window hierarchy.
    struct AOIControl
    {
        int controlType = -1;
        wxPanel* pPanel = nullptr;
        wxString pageName;
        wxString pageToolTip;
        wxFlexGridSizer* pGridSizer = nullptr;
        wxCheckBox* pCBEnable = nullptr;
        wxButton* pBtnCalibrate = nullptr;
        wxSpinCtrlDbl* pSCOffsetX = nullptr;
        wxSpinCtrlDbl* pSCOffsetY = nullptr;
        wxSpinCtrlDbl* pSCWidth = nullptr;
        wxSpinCtrlDbl* pSCHeight = nullptr;
        wxSpinCtrlDbl* pSCDestinationWidth = nullptr;
        wxSpinCtrlDbl* pSCDestinationHeight = nullptr;
    };
    typedef std::map<int64_t, AOIControl*> TAOIControls;

    ~WizardAOI() override;
    WizardAOI(const WizardAOI&) = delete;
    WizardAOI& operator=(const WizardAOI&) = delete;

    void OnBtnCancel(wxCommandEvent& event) override;
    void OnBtnOk(wxCommandEvent& event) override;
    // Ends the wizard: kResultOk keeps what was written, any other result loads the saved settings back.
    void CloseDlg(int result);
    // The user moved or resized the drawn AOI: the selected page's spin controls take its values, aligned to its
    // steps; nothing is written. Ignored until the wizard is built.
    void UpdateControlsFromAOI(const AOI* pAOI);

    // For tests and the frame.
    const TAOIControls& GetAOIControls() const { return AOIControls_; }
    const AOI* GetDrawnAOI() const { return pAOI_; }
    wxNotebook* GetNotebook() const { return pNotebook_; }
    wxStaticText* GetStatusText() const { return pStatusText_; }
    wxStaticBitmap* GetStatusBitmap() const { return pStatusBitmap_; }
    const std::vector<AOIErrorInfo>& GetErrors() const { return errors_.Entries(); }
    wxButton* GetOkButton() const { return pBtnOk_; }
    wxButton* GetCancelButton() const { return pBtnCancel_; }

protected:
    // Only the bindings construct it; their constructors then read the device and call UpdateAOIFromControl.
    WizardAOI(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev, ImageCanvas* pImageCanvas,
              bool boAcquisitionWasRunning, Vexlor::acquire::FunctionInterface* pFI);

    // What the bindings implement for their interface layout.
    virtual void ApplyAOISettings() = 0;
    virtual void ApplyAOISettingsAEC(TAOIControlType type) = 0;
    virtual void ApplyAOISettingsAGC() = 0;
    virtual void ApplyAOISettingsAWBCamera() = 0;
    virtual void PopulateControls() = 0;
    virtual void ReadCurrentAOISettings() = 0;
    virtual void ReadMaxSensorResolution() = 0;
    virtual void SetupAutoGain(bool enable) = 0;
    virtual void SetupAutoExposure(bool enable) = 0;
    virtual void SetupAutoWhiteBalanceCamera(bool enable);
    virtual void SwitchToFullAOI() = 0;
    virtual void UpdateAOIValues(TAOIControlType selected, TAOIControlType left) = 0;
    virtual void OnClose(wxCloseEvent& event);
    virtual void OnNotebookPageChanged(wxBookCtrlEvent& event);

    // The limits of an area inside the current image; x and y are the area's X and Y offset steps. The object API's
    // exceptions leave.
    void GetDeviceAOILimits(int x, int y, int& maxOffsetX, int& maxOffsetY, int& maxWidth, int& maxHeight) const;
    void ChangePageControlState(AOIControl* pControl, bool enable);
    // Draws the selected page's area and writes it when it fits into the sensor; a failed write is shown in the
    // status line.
    void UpdateAOIFromControl();

    void AddError(const AOIErrorInfo& entry);
    void RemoveError(const AOIErrorInfo& entry);
    void UpdateErrors() const;
    void UpdateError(const wxString& text, const wxBitmap& icon) const;
    bool HasCurrentConfigurationCriticalError() const;

    // Host-side settings of the setting "Base", written silently where the driver offers them.
    void SetupAutoWhiteBalance();
    void EnableOrDisableHostAWB(bool enable);
    void SetupFlatFieldCorrection(bool enable);
    void CalibrateFlatFieldCorrection();
    void SetupScaler(bool enable);
    void ApplyAOISettingsAWB();
    void ApplyAOISettingsFFC();
    void ApplyAOISettingsScaler();

    // Page building (WizardAOIPages.cpp).
    void SetupAreaPanel(AOIControl* pControl, const wxString& name, const wxString& toolTip);
    void CreateCheckBoxEnableEntry(AOIControl* pControl, const wxString& label, const wxString& toolTip, bool checked);
    wxSpinCtrlDbl* CreateSpinControlEntry(AOIControl* pControl, const wxString& label, int id,
                                          const AOIWizardSpinRange& range, bool enable);
    wxSpinCtrlDbl* CreateAOISpinControl(wxWindow* pParent, int id, const AOIWizardSpinRange& range, bool enable);
    void BindSpinCtrlEventHandler(const std::vector<int>& ids);
    void CreateCalibrateButton(AOIControl* pControl, const wxString& label);
    void AddPageToAOISettingNotebook(int64_t pageIndex, AOIControl* pControl, bool insert);
    AOIControl* ComposeAreaPanelAOI(int64_t pageIndex, bool insert);
    AOIControl* ComposeAreaPanelAEC(int64_t pageIndex, bool insert);
    AOIControl* ComposeAreaPanelAGC(int64_t pageIndex, bool insert);
    AOIControl* ComposeAreaPanelAWBCamera(int64_t pageIndex, bool insert);
    AOIControl* ComposeAreaPanelAWB(int64_t pageIndex, bool insert);
    AOIControl* ComposeAreaPanelFFCCalibration(int64_t pageIndex, bool insert);
    AOIControl* ComposeAreaPanelFFC(int64_t pageIndex, bool insert);
    AOIControl* ComposeAreaPanelScaler(int64_t pageIndex, bool insert);

    // The record of the selected page; null without pages.
    AOIControl* GetSelectedControl() const;
    // The first record of the type in page-index order; null without one.
    AOIControl* FindControl(TAOIControlType type) const;
    // Whether the device reads as the GenICam layout ("InterfaceLayout" valid and not 1).
    bool IsGenICamLayout() const;

    TesselinkFrame* pParentFrame_;
    Vexlor::acquire::Device* pDev_;
    Vexlor::acquire::FunctionInterface* pFI_;
    // Null once the display is gone.
    ImageCanvas* pImageCanvas_;
    AOIWizardErrorList errors_;
    TAOIControls AOIControls_;
    bool boGUICreated_ = false;
    bool boAcquisitionWasRunning_;
    bool boHandleChangedMessages_ = true;
    // Owned; registered with the display while the wizard runs.
    AOI* pAOI_ = nullptr;
    wxRect currentAOI_;
    wxRect maxAOI_;
    int64_t incOffsetX_ = -1;
    int64_t incOffsetY_ = -1;
    int64_t incWidth_ = -1;
    int64_t incHeight_ = -1;
    int64_t minWidth_ = -1;
    int64_t minHeight_ = -1;
    wxNotebook* pNotebook_ = nullptr;
    wxStaticBitmap* pStatusBitmap_ = nullptr;
    wxStaticText* pStatusText_ = nullptr;
    std::unique_ptr<Vexlor::acquire::ImageProcessing> imageProcessing_;
    std::unique_ptr<Vexlor::acquire::ImageDestination> imageDestination_;

private:
    // The X, Y, W and H properties of a host-side area.
    struct HostArea
    {
        const Vexlor::acquire::EnumPropertyI<int>* pX = nullptr;
        const Vexlor::acquire::EnumPropertyI<int>* pY = nullptr;
        const Vexlor::acquire::EnumPropertyI<int>* pW = nullptr;
        const Vexlor::acquire::EnumPropertyI<int>* pH = nullptr;
    };

    void OnAOITextChanged(wxSpinEvent& event);
    void OnCheckBoxStateChanged(wxCommandEvent& event);
    void OnBtnCalibrate(wxCommandEvent& event);
    void OnCanvasDestroyed(wxWindowDestroyEvent& event);
    void BuildPages();
    void LayoutControls(wxPanel* pPanel, wxButton* pBtnOk, wxButton* pBtnCancel);
    // True only when the image destination has a "ScalerMode" that reads "On".
    bool IsScalerOn() const;
    void WriteSelectedPageArea(const AOIControl& control);
    void ShowStatus(const wxString& text, const wxBitmap& icon, const wxColour& colour) const;
    // The host area of a page kind (white balance, flat-field correction and calibration, scaler); false when the
    // driver has none of that kind.
    bool HostAreaOf(TAOIControlType type, HostArea& area) const;
    // Writes the first page of the type into its host area: offsets to their minima, then W, H, X, Y.
    void WriteHostArea(TAOIControlType type);
    // The rows of a host area of the type, from its properties' steps and the current image's limits.
    AOIWizardAreaRanges HostAreaRanges(TAOIControlType type) const;
    // The four value rows, enabled or not.
    void ComposeValueRows(AOIControl* pControl, int64_t pageIndex, const AOIWizardAreaRanges& ranges, bool enable);
    // The page takes its sizer, binds its spin controls and joins the notebook.
    AOIControl* FinishAreaPanel(AOIControl* pControl, int64_t pageIndex, bool insert);
    AOIControl* ComposeAutoFunctionPanel(int64_t pageIndex, bool insert, TAOIControlType type);

    // Set by CloseDlg: what follows until the deferred destruction is ignored.
    bool m_isClosing = false;
};
