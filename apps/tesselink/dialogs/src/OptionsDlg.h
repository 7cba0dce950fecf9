#pragma once

#include "OkAndCancelDlg.h"

#include <map>

class PropGridFrameBase;
class wxArrayString;
class wxBoxSizer;
class wxCheckBox;
class wxCheckListBox;
class wxPanel;
class wxStaticBoxSizer;

// The "Options" dialog: four check lists (appearance, warnings, property grid, miscellaneous) and the check box
// "Show Quick Setup On Device Open". The main frame owns one for its whole life, and its controls are where the
// viewer keeps these options: the frame and the quick setup wizard read and set them there. A list entry is tested
// with IsChecked(<enum value>). GUI thread.
class OptionsDlg : public OkAndCancelDlg
{
public:
    // The entries of each list; the value is the item's index. A fixed underlying type, so that a map may name an
    // index its list lacks (it is passed over).
    enum TWarnings : int
    {
        wOutdatedFirmware = 0,
        wDamagedFirmware = 1,
        wReducedDriverPerformance = 2,
        wPotentialBufferIssues = 3,
        wPotentialFirewallIssues = 4
    };
    enum TAppearance : int
    {
        aShowLeftToolBar = 0,
        aShowUpperToolBar = 1,
        aShowStatusBar = 2
    };
    enum TPropertyGrid : int
    {
        pgDisplayToolTips = 0,
        pgUseSelectorGrouping = 1,
        pgPreferDisplayNames = 2,
        pgCreateEditorsWithSlider = 3,
        pgDisplayPropertyIndicesAsHex = 4,
        pgSynchronousMethodExecution = 5
    };
    enum TMiscellaneous : int
    {
        mAllowFastSingleFrameAcquisition = 0,
        mDisplayDetailedInformationOnCallbacks = 1,
        mDisplayMethodExecutionErrors = 2,
        mDisplayFeatureChangeTimeConsumption = 3,
        mDisplayStatusBarTooltip = 4
    };

    // The maps give the initial check states; an entry whose index is not below its list's count is ignored, a
    // missing one leaves its item unchecked. The check box starts unchecked.
    OptionsDlg(PropGridFrameBase* pParent, const std::map<TWarnings, bool>& warnings,
               const std::map<TAppearance, bool>& appearance, const std::map<TPropertyGrid, bool>& propertyGrid,
               const std::map<TMiscellaneous, bool>& miscellaneous);

    // The controls; owned by the dialog's panel.
    wxCheckListBox* GetCLBWarnings() const { return pCLBWarnings_; }
    wxCheckListBox* GetCLBAppearance() const { return pCLBAppearance_; }
    wxCheckListBox* GetCLBPropertyGrid() const { return pCLBPropertyGrid_; }
    wxCheckListBox* GetCLBMiscellaneous() const { return pCLBMiscellaneous_; }
    wxCheckBox* GetCBShowQuickSetupOnDeviceOpen() const { return pCBShowQuickSetupOnDeviceOpen_; }

    // Stores every item's check state and the check box's value; RestorePreviousState puts them back (an index the
    // list no longer has is passed over). The owner backs up before ShowModal and restores after any result but
    // wxID_OK.
    void BackupCurrentState();
    void RestorePreviousState();

    void OnBtnOk(wxCommandEvent& event) override;
    void OnBtnCancel(wxCommandEvent& event) override;

protected:
    // The states BackupCurrentState stored.
    std::map<TWarnings, bool> warningsBackup_;
    std::map<TAppearance, bool> appearanceBackup_;
    std::map<TPropertyGrid, bool> propertyGridBackup_;
    std::map<TMiscellaneous, bool> miscellaneousBackup_;
    bool showQuickSetupOnDeviceOpenBackup_ = false;

private:
    // A check list with the entries in a box with the caption, appended to pTopSizer with a spacer below; the
    // states of the map are applied. The box's sizer.
    template <typename TEnum>
    wxStaticBoxSizer* CreateCheckListBox(wxPanel* pPanel, wxBoxSizer* pTopSizer, wxCheckListBox** ppCheckListBox,
                                         const wxArrayString& entries, const wxString& caption,
                                         const std::map<TEnum, bool>& states);
    template <typename TEnum>
    void StoreCheckListBoxStateToMap(wxCheckListBox* pCheckListBox, std::map<TEnum, bool>& states);
    template <typename TEnum>
    static void ApplyMapToCheckListBox(wxCheckListBox* pCheckListBox, const std::map<TEnum, bool>& states);

    wxCheckListBox* pCLBWarnings_ = nullptr;
    wxCheckListBox* pCLBAppearance_ = nullptr;
    wxCheckListBox* pCLBPropertyGrid_ = nullptr;
    wxCheckListBox* pCLBMiscellaneous_ = nullptr;
    wxCheckBox* pCBShowQuickSetupOnDeviceOpen_ = nullptr;
};
