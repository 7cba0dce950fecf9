#pragma once

#include "OkAndCancelDlg.h"
#include "WizardSequencerModel.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class TesselinkFrame;
class wxCheckBox;
class wxComboBox;
class wxFlexGridSizer;
class wxBookCtrlEvent;
class wxNotebook;
class wxPanel;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticBitmap;
class wxStaticText;
class wxBitmap;

// The modal wizard that sets up the sequencer of a GenICam camera: which features the sets hold, the sets (one
// notebook page each) with their paths, the starting set and the display of each set. While it is open the device's
// current feature values belong to the set of the selected page. The caller stops acquisition around it. GUI thread.
class WizardSequencerControl : public OkAndCancelDlg
{
public:
    enum TWindowId
    {
        widDialog = 6001,
        widNextSet = 6003,
        widTriggerSource = 6004,
        widTriggerActivation = 6005,
        widNotebook = 6006,
        widFeatureCheckBox = 6007,
        widBtnAddAnotherSet = 6008,
        widBtnRemoveSelectedSet = 6009,
        widBtnSetSelectedSetAsStartSet = 6010,
        widBtnAutoAssignSetsToDisplays = 6011,
        widErrorIcon = 6012,
        // Page of set s: widFirstSetPanel + s.
        widFirstSetPanel = 6013
    };

    // The controls of one set's page; the vectors hold one element per path.
    struct SequencerSetControls
    {
        wxPanel* pPanel = nullptr;
        wxPropertyGrid* pPropGrid = nullptr;
        std::vector<wxSpinCtrl*> nextSetControls;
        std::vector<wxComboBox*> triggerSourceControls;
        std::vector<wxComboBox*> triggerActivationControls;
        wxComboBox* pDisplayComboBox = nullptr;
    };
    using SetControlsMap = std::map<long long, SequencerSetControls*>;

    // displayCount: the frame's display windows; setToDisplayTable: the frame's table, copied. The object API's
    // exceptions of the construction leave.
    WizardSequencerControl(TesselinkFrame* pParent, const wxString& title, Vexlor::acquire::Device* pDev,
                           unsigned long displayCount, const std::map<long long, long>& setToDisplayTable);
    ~WizardSequencerControl() override;
    WizardSequencerControl(const WizardSequencerControl&) = delete;
    WizardSequencerControl& operator=(const WizardSequencerControl&) = delete;

    // Rebuilt from the display combo boxes: set number to display index.
    const std::map<long long, long>& GetSetToDisplayTable();

    void OnBtnApply(wxCommandEvent& event) override;
    void OnBtnCancel(wxCommandEvent& event) override;
    void OnBtnOk(wxCommandEvent& event) override;

private:
    friend class WizardSequencerControlTestAccess;

    // Set model and device access.
    void AnalyzeSequencerSetFeatures(wxPanel* pParent);
    void InquireCurrentlyActiveSequencerSets(std::set<long long>& activeSets);
    // Reports its own failures.
    void SelectSequencerSetAndCallMethod(long long setNr, Vexlor::acquire::Method& method);
    void LoadSequencerSets();
    void LoadSequencerSet(long long setNr);
    void ReadPropertiesOfSequencerSet(SetControlsMap::iterator it);
    void ReadSequencerPathDataFromDeviceToGUI(SequencerSetControls* pControls, long long path);
    bool SaveSequencerSets();
    void SaveSequencerSetsAndEnd(int returnCode);
    void WriteSequencerPathDataFromGUIToDevice(SequencerSetControls* pControls, long long path);
    void UpdateSequencerTriggerSource(bool boCounterDurationEnabled);
    SetControlsMap::const_iterator GetSequencerSetControlsFromPageIndex(size_t pageIndex) const;
    long long GetSequencerSetNrFromPageIndex(size_t pageIndex) const;
    // The set of the selected page, -1 without one.
    long long GetSelectedSequencerSetNr() const;

    // Pages.
    void ComposeSetPanel(size_t displayCount, long long pageIndex, long long setNr, bool boInsert);
    void RemoveSetPanel();
    void UpdatePropertyGrid(SequencerSetControls* pControls);
    void RefreshCurrentPropertyGrid();
    void OnPropertyChanged(wxPropertyGridEvent& event);
    void CreateGUIElementsForPathData(SequencerSetControls* pControls, wxFlexGridSizer* pSizer, long long path);
    wxSpinCtrl* CreateSequencerSetNextControl(SequencerSetControls* pControls);
    wxComboBox* CreateComboBoxFromProperty(SequencerSetControls* pControls, std::vector<wxComboBox*>& controls, int id,
                                           Vexlor::acquire::EnumPropertyI64<long long> property);
    void RefreshComboBoxFromProperty(wxComboBox* pComboBox, Vexlor::acquire::EnumPropertyI64<long long> property);
    void HandleAutomaticNextSetSettingsOnInsert(long long position, long long setNr);
    void HandleAutomaticNextSetSettingsOnRemove(long long position, long long setNr);
    void ApplyNextSetChanges(const std::vector<std::pair<long long, long long>>& changes);
    std::vector<long long> GetPageSetNumbers() const;
    // Whether the device has SequencerPathSelector, writable, and the paths it addresses (0 alone otherwise).
    bool HasWriteablePathSelector() const;
    long long GetMaxPathNr() const;

    // Checks.
    void DoConsistencyChecks();
    void UpdateErrors() const;
    void UpdateError(const wxString& text, const wxBitmap& bitmap) const;

    // Handlers.
    void OnBtnAddAnotherSet(wxCommandEvent& event);
    void OnBtnRemoveSelectedSet(wxCommandEvent& event);
    void OnBtnSetSelectedSetAsStartSet(wxCommandEvent& event);
    void OnBtnAutoAssignSetsToDisplays(wxCommandEvent& event);
    void OnSettingsCheckBoxChecked(wxCommandEvent& event);
    void OnNBSequencerSetsPageChanged(wxBookCtrlEvent& event);
    void OnNextSetSpinControlChanged(wxSpinEvent& event);
    void OnTriggerSourceTextChanged(wxCommandEvent& event);
    void OnTriggerActivationTextChanged(wxCommandEvent& event);
    // Shows the object API's failure of a button handler; the dialog stays usable.
    static void ReportButtonEventError(const Vexlor::acquire::VexlorRiruvurException& e);

    TesselinkFrame* pParentFrame_;
    Vexlor::acquire::GenICam::SequencerControl sequencerCtrl_;
    SetControlsMap setControls_;
    std::vector<std::pair<int, wxCheckBox*>> featureCheckBoxes_;
    std::map<long long, long> setToDisplayTable_;
    long long startingSet_ = 0;
    long long maxSequencerSetNr_ = 0;
    size_t displayCount_;
    bool boCounterAndExposureEndAvailable_ = false;
    bool boOnlyCounterAndExposureEndAvailable_ = false;
    wxNotebook* pNBSequencerSets_ = nullptr;
    std::vector<SequencerErrorInfo> errors_;
    wxStaticBitmap* pErrorBitmap_ = nullptr;
    wxStaticText* pErrorText_ = nullptr;
    wxStaticText* pStartingSetText_ = nullptr;
    // Set while the wizard itself changes a combo box: its text events are not the user's.
    bool boIgnoreComboBoxEvents_ = false;

    wxDECLARE_EVENT_TABLE();
};
