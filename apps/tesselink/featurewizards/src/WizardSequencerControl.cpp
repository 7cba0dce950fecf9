/*
 * Edits a device's sequencer sets in a dialog: one notebook page per set, with a property grid for
 * the features, next-set and trigger controls per path, and a display choice. The device has one
 * active group of settings, so the code keeps selecting a set, loading it, reading or writing
 * features, and saving it back. Grid edits go straight to the active settings and reach the set
 * only with a save, so the selected set must be saved before another is loaded. Next-set values,
 * the starting set and the display choice wait in the controls and members until the dialog saves
 * or is asked for them. After changes to sets, next sets or the starting set, the consistency
 * checks recolour the pages and fill the error line.
 */
#include "WizardSequencerControl.h"

#include "ConvertedString.h"
#include "GlobalDataStorage.h"
#include "PropertyObject.h"
#include "Seams.h"
#include "TesselinkFrame.h"
#include "wxBinaryDataProperty.h"
#include "wxPGCustomSpinCtrlEditor.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>

namespace va = Vexlor::acquire;

namespace {

// A feature the device does not offer leaves its component invalid, so this check comes before
// reads of optional features.
bool isSequencerFeatureAvailable(const va::Component& component)
{
    return component.isValid();
}

// The short circuit matters: isWriteable is asked only of a component that is valid.
bool isSequencerFeatureWriteable(const va::Component& component)
{
    return component.isValid() && component.isWriteable();
}

// The object API takes narrow strings. The conversion goes through the C library's current locale,
// the same for labels, combo box texts and grid values on their way to the device.
std::string sequencerLocaleText(const wxString& text)
{
    return std::string(text.mb_str(wxConvLibc));
}

wxColour sequencerErrorBackground()
{
    return wxColour(SequencerErrorColour::kRed, SequencerErrorColour::kGreen, SequencerErrorColour::kBlue);
}

// Returns a reference, so the fallback for a missing bitmap is a static that outlives the call.
const wxBitmap& sequencerBitmap(GlobalDataStorage::TBitmap id)
{
    static const wxBitmap kNone;
    const wxBitmap* const pBitmap = GlobalDataStorage::Instance()->GetBitmap(id);
    return pBitmap != nullptr ? *pBitmap : kNone;
}

void showSequencerError(const wxString& text)
{
    Seams::prompt().message(text, "Error", wxOK | wxICON_INFORMATION, nullptr);
}

// The format needs exactly two %s, the error text first and the error code second.
wxString sequencerErrorDetails(const wxString& format, const va::VexlorRiruvurException& e)
{
    return wxString::Format(format, wxString(ConvertedString(e.getErrorString())),
                            wxString(ConvertedString(e.getErrorCodeAsString())));
}

constexpr const char* kCounterDurationTooltip =
    "The number of images to be taken with each sequencer set.\nThe counter end events actually using this feature "
    "can be found in the list of valid trigger sources of each sequencer path.";
constexpr const char* kAutoAssignTooltip =
    "Automatically Creates A Display Matrix\nBig Enough To Accommodate All Sets\nAnd Assigns Each Set To A Display";
// The error line has this fixed size, so a long text may not fit; UpdateError therefore repeats it
// as the tooltip.
constexpr int kErrorTextWidthPx = 360;
constexpr int kErrorTextHeightPx = 30;

} // namespace

// Builds the controls in an order the later steps depend on: feature boxes, then the active sets
// and their pages, then the label of the starting set, then the values from the device. Object API
// errors of a single feature box are reported and hide that box; those raised elsewhere in the
// body and not handled by the called method leave the constructor.
WizardSequencerControl::WizardSequencerControl(TesselinkFrame* pParent, const wxString& title, va::Device* pDev,
                                               unsigned long displayCount,
                                               const std::map<long long, long>& setToDisplayTable)
    : OkAndCancelDlg(pParent, widDialog, title, wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX, "OkAndCancelDlg"),
      pParentFrame_(pParent), sequencerCtrl_(pDev, "Base"), setToDisplayTable_(setToDisplayTable),
      displayCount_(displayCount)
{
    wxPanel* const pPanel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    // Fills featureCheckBoxes_, which the loop below and UpdatePropertyGrid walk. Were the pages
    // composed first, their grids would get no rows.
    AnalyzeSequencerSetFeatures(pPanel);

    wxStaticBoxSizer* const pProperties = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Sequencer Properties");
    for (const auto& [hFeature, pCheckBox] : featureCheckBoxes_) {
        try {
            // The enable flag read next belongs to the feature the selector points at, so the
            // selector has to be written first for each box.
            if (isSequencerFeatureAvailable(sequencerCtrl_.sequencerFeatureSelector))
                sequencerCtrl_.sequencerFeatureSelector.writeS(sequencerLocaleText(pCheckBox->GetLabel()));
            pCheckBox->SetValue(sequencerCtrl_.sequencerFeatureEnable.read() == va::bTrue);
            pCheckBox->Enable(sequencerCtrl_.sequencerFeatureEnable.isWriteable());
            if (pCheckBox->GetLabel() == "CounterDuration")
                pCheckBox->SetToolTip(kCounterDurationTooltip);
            // A box's controls are its children.
            pCheckBox->Reparent(pProperties->GetStaticBox());
            pProperties->Add(pCheckBox, wxSizerFlags().Border(wxALL, 2));
        } catch (const va::VexlorRiruvurException& e) {
            // The hidden box stays in featureCheckBoxes_, so the later loops over the features
            // still meet it.
            Seams::prompt().message(sequencerErrorDetails("An exception was raised: %s(%s)", e), "Internal Problem",
                                    wxICON_EXCLAMATION, this);
            pCheckBox->Hide();
        }
    }

    pNBSequencerSets_ = new wxNotebook(pPanel, widNotebook, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    std::set<long long> activeSets;
    // Also sets startingSet_ and maxSequencerSetNr_. The grid ids in ComposeSetPanel and the
    // starting set label further down use them, so this runs before both.
    InquireCurrentlyActiveSequencerSets(activeSets);
    long long pageIndex = 0;
    // The std::set yields ascending numbers, so the pages stand in the same order as the keys of
    // setControls_. ComposeSetPanel relies on that when it works out where to insert a page. With
    // sets 0, 2 and 5 active, the pages 0, 1 and 2 show them in that order.
    for (const long long set : activeSets)
        ComposeSetPanel(displayCount_, pageIndex++, set, false);

    pErrorBitmap_ = new wxStaticBitmap(pPanel, widErrorIcon, sequencerBitmap(GlobalDataStorage::bmpEmpty));
    pErrorText_ =
        new wxStaticText(pPanel, wxID_ANY, "", wxDefaultPosition, wxSize(kErrorTextWidthPx, kErrorTextHeightPx));
    wxFont errorFont = pErrorText_->GetFont();
    errorFont.SetWeight(wxFONTWEIGHT_BOLD);
    pErrorText_->SetFont(errorFont);
    pErrorText_->SetForegroundColour(wxColour(255, 0, 0));

    pBtnOk_ = new wxButton(pPanel, widBtnOk, "&Save and Run");
    pBtnApply_ = new wxButton(pPanel, widBtnApply, "&Save");
    pBtnCancel_ = new wxButton(pPanel, widBtnCancel, "&Cancel");

    wxStaticBoxSizer* const pSetManagement = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Set Management");
    pSetManagement->Add(new wxButton(pSetManagement->GetStaticBox(), widBtnAddAnotherSet, "Add Another Set"),
                        wxSizerFlags().Expand().Border(wxALL, 2));
    pSetManagement->Add(new wxButton(pSetManagement->GetStaticBox(), widBtnRemoveSelectedSet, "Remove Selected Set"),
                        wxSizerFlags().Expand().Border(wxALL, 2));
    pSetManagement->Add(new wxButton(pSetManagement->GetStaticBox(), widBtnSetSelectedSetAsStartSet,
                                     "Set Selected Set As Starting Set"),
                        wxSizerFlags().Expand().Border(wxALL, 2));
    pStartingSetText_ = new wxStaticText(pSetManagement->GetStaticBox(), wxID_ANY,
                                         wxString::Format("Current Starting Set: %d", static_cast<int>(startingSet_)));
    pSetManagement->Add(pStartingSetText_, wxSizerFlags().Center().Border(wxALL, 2));

    wxStaticBoxSizer* const pDisplayManagement = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Display Management");
    wxButton* const pAutoAssign = new wxButton(pDisplayManagement->GetStaticBox(), widBtnAutoAssignSetsToDisplays,
                                               "Auto-Assign Displays To Sets");
    pAutoAssign->SetToolTip(kAutoAssignTooltip);
    pDisplayManagement->Add(pAutoAssign, wxSizerFlags().Expand().Border(wxALL, 2));

    wxBoxSizer* const pLeft = new wxBoxSizer(wxVERTICAL);
    pLeft->Add(pProperties, wxSizerFlags(6).Expand().Border(wxALL, 2));
    pLeft->Add(pSetManagement, wxSizerFlags(3).Expand().Border(wxALL, 2));
    pLeft->Add(pDisplayManagement, wxSizerFlags(2).Expand().Border(wxALL, 2));
    wxBoxSizer* const pMainRow = new wxBoxSizer(wxHORIZONTAL);
    pMainRow->Add(pLeft, wxSizerFlags(2).Expand());
    pMainRow->Add(pNBSequencerSets_, wxSizerFlags(5).Expand().Border(wxALL, 2));
    wxBoxSizer* const pBottomRow = new wxBoxSizer(wxHORIZONTAL);
    pBottomRow->Add(pErrorBitmap_, wxSizerFlags().Center().Border(wxALL, 2));
    pBottomRow->Add(pErrorText_, wxSizerFlags().Center().Border(wxALL, 2));
    pBottomRow->AddStretchSpacer();
    pBottomRow->Add(pBtnOk_, wxSizerFlags().Border(wxALL, kButtonBorderPx));
    pBottomRow->Add(pBtnApply_, wxSizerFlags().Border(wxALL, kButtonBorderPx));
    pBottomRow->Add(pBtnCancel_, wxSizerFlags().Border(wxALL, kButtonBorderPx));
    wxBoxSizer* const pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(pMainRow, wxSizerFlags(10).Expand());
    pTop->Add(pBottomRow, wxSizerFlags().Expand());
    FinalizeDlgCreation(pPanel, pTop);
    Centre(wxBOTH);

    // Reading the sets loads one after the other into the device, which leaves the last one
    // active. The selected page's set is therefore loaded again, and only then is its grid
    // refreshed, so that the grid and the active settings belong to the same set.
    LoadSequencerSets();
    SelectSequencerSetAndCallMethod(GetSelectedSequencerSetNr(), sequencerCtrl_.sequencerSetLoad);
    RefreshCurrentPropertyGrid();
}

// Frees only the structures that hold the pointers. The windows they point to are children of the
// dialog and are destroyed by wxWidgets.
WizardSequencerControl::~WizardSequencerControl()
{
    for (auto& [set, pControls] : setControls_)
        delete pControls;
}

// ---- Set model and device access

void WizardSequencerControl::AnalyzeSequencerSetFeatures(wxPanel* pParent)
{
    // Makes one check box per entry of the feature selector and finds the handle of the feature
    // with that name. Without a feature selector or a set load method no boxes are made, and the
    // grids stay without rows.
    va::GenICam::SequencerControl& sc = sequencerCtrl_;
    if (isSequencerFeatureAvailable(sc.sequencerFeatureSelector) && isSequencerFeatureAvailable(sc.sequencerSetLoad)) {
        std::vector<std::string> entries;
        sc.sequencerFeatureSelector.getTranslationDictStrings(entries);
        // Without a set selector its siblings are found from the feature selector's list.
        const va::Component searchRoot = isSequencerFeatureAvailable(sc.sequencerSetSelector)
                                             ? sc.sequencerSetSelector.parent().parent()
                                             : sc.sequencerFeatureSelector.parent().parent();
        const va::ComponentLocator locator(searchRoot.hObj());
        // The loop moves the selector through its entries; the value found here is put back
        // afterwards so that opening the dialog does not leave another feature selected.
        const long long previous = sc.sequencerFeatureSelector.read();
        for (const std::string& entry : entries) {
            sc.sequencerFeatureSelector.writeS(entry);
            // The handle can be -1 when the entry has no matching component. The box is made all
            // the same, and the loops that read, save or show the feature skip that handle.
            const int hFeature = locator.findComponent(entry);
            // The boxes share one id and so one handler, which tells them apart by the event's
            // object. The label is the selector's own entry and is written back to the selector as
            // it stands, so it must not be reworded for display.
            wxCheckBox* const pCheckBox = new wxCheckBox(pParent, widFeatureCheckBox, ConvertedString(entry));
            featureCheckBoxes_.emplace_back(hFeature, pCheckBox);
        }
        sc.sequencerFeatureSelector.write(previous);
    }
    // The two flags taken from the source list decide whether UpdateSequencerTriggerSource may
    // choose a source itself. A source that cannot be written leaves them as they were
    // initialised.
    if (isSequencerFeatureWriteable(sc.sequencerTriggerSource)) {
        std::vector<std::string> sources;
        sc.sequencerTriggerSource.getTranslationDictStrings(sources);
        std::tie(boCounterAndExposureEndAvailable_, boOnlyCounterAndExposureEndAvailable_) =
            sequencerTriggerSourceFlags(sources);
    }
}

void WizardSequencerControl::InquireCurrentlyActiveSequencerSets(std::set<long long>& activeSets)
{
    // Hands back the sets that get a page. Without a set selector on the device, the starting set
    // and the highest set number keep their earlier values.
    const SequencerActiveSets result = inquireActiveSequencerSets(sequencerCtrl_);
    activeSets = result.activeSets;
    if (!result.hasSetSelector)
        return;
    startingSet_ = result.startingSet;
    maxSequencerSetNr_ = result.maxSetNr;
    // With the maximum at -1 and no pages, the test in OnBtnAddAnotherSet reads -1 < 0 and refuses
    // the new set.
    if (!result.refusedFeature.empty()) {
        // No page, and no set can be added.
        maxSequencerSetNr_ = -1;
        showSequencerError(sequencerRefusedMaximumText(result.refusedFeature, result.refusedMaximum));
    }
}

void WizardSequencerControl::SelectSequencerSetAndCallMethod(long long setNr, va::Method& method)
{
    // The methods act on the set the selector names, so the number is written first. An object API
    // error is shown here and goes no further: callers cannot tell that the call failed and carry
    // on with their next step.
    try {
        sequencerCtrl_.sequencerSetSelector.write(setNr);
        method.call();
    } catch (const va::VexlorRiruvurException& e) {
        showSequencerError(sequencerErrorDetails("Internal error while switching sequencer sets: %s(%s))!", e));
    }
}

void WizardSequencerControl::LoadSequencerSets()
{
    // Refills the controls of the existing pages from the device. Only the selector is put back at
    // the end; the settings of the last set read stay active, so the caller has to load the set it
    // wants to work on.
    va::GenICam::SequencerControl& sc = sequencerCtrl_;
    if (!isSequencerFeatureAvailable(sc.sequencerSetSelector) || !isSequencerFeatureAvailable(sc.sequencerSetLoad))
        return;
    const long long previous = sc.sequencerSetSelector.read();
    for (auto it = setControls_.begin(); it != setControls_.end(); ++it)
        ReadPropertiesOfSequencerSet(it);
    sc.sequencerSetSelector.write(previous);
}

void WizardSequencerControl::LoadSequencerSet(long long setNr)
{
    // Does for one set what LoadSequencerSets does for all pages. The set must already be in
    // setControls_, otherwise nothing is read. Its settings stay active in the device afterwards.
    va::GenICam::SequencerControl& sc = sequencerCtrl_;
    if (!isSequencerFeatureAvailable(sc.sequencerSetSelector) || !isSequencerFeatureAvailable(sc.sequencerSetLoad))
        return;
    const auto it = setControls_.find(setNr);
    if (it == setControls_.end())
        return;
    const long long previous = sc.sequencerSetSelector.read();
    ReadPropertiesOfSequencerSet(it);
    sc.sequencerSetSelector.write(previous);
}

void WizardSequencerControl::ReadPropertiesOfSequencerSet(SetControlsMap::iterator it)
{
    // Loading copies the stored set into the active settings, and the feature reads below return
    // those. Without the load, the page would show the values of whichever set was active before.
    SelectSequencerSetAndCallMethod(it->first, sequencerCtrl_.sequencerSetLoad);
    SequencerSetControls* const pControls = it->second;
    for (const auto& [hFeature, pCheckBox] : featureCheckBoxes_) {
        // Features that are switched off for the sequencer are not read; their rows are hidden
        // anyway.
        if (hFeature == -1 || !pCheckBox->IsChecked())
            continue;
        try {
            const va::Component feature(hFeature);
            if (!feature.isProp())
                continue;
            // UpdatePropertyGrid names a row after its feature, which makes this lookup work. A
            // feature whose editor type got no row yields null.
            wxPGProperty* const pRow = pControls->pPropGrid->GetPropertyByName(ConvertedString(feature.name()));
            if (pRow == nullptr)
                continue;
            pRow->SetValueFromString(PropertyObject::GetCurrentValueAsString(feature, 0));
            // An editor that is open on the row would otherwise go on showing the old value.
            pControls->pPropGrid->RefreshEditor();
        } catch (const va::VexlorRiruvurException&) {
            // The row keeps what it showed.
        }
    }
    if (HasWriteablePathSelector()) {
        // The maximum is a path number, not a count, so the loop includes it: a maximum of 1 gives
        // paths 0 and 1. The path selector has to be written before the read, because next set,
        // trigger source and activation are read for the selected path.
        for (long long path = 0; path <= GetMaxPathNr(); ++path) {
            sequencerCtrl_.sequencerPathSelector.write(path);
            ReadSequencerPathDataFromDeviceToGUI(pControls, path);
        }
    } else {
        ReadSequencerPathDataFromDeviceToGUI(pControls, 0);
    }
}

void WizardSequencerControl::ReadSequencerPathDataFromDeviceToGUI(SequencerSetControls* pControls, long long path)
{
    // Expects the set and the path to be selected already. The control vectors are indexed by path
    // and may be shorter than the number of paths, since combo boxes are made only for properties
    // with entries; hence the bounds checks.
    const auto index = static_cast<size_t>(path);
    if (index < pControls->nextSetControls.size())
        pControls->nextSetControls[index]->SetValue(static_cast<int>(sequencerCtrl_.sequencerSetNext.read()));
    // ChangeValue raises no text event. With SetValue the text handlers would run and write to the
    // device while it is still being read.
    if (isSequencerFeatureAvailable(sequencerCtrl_.sequencerTriggerSource) &&
        index < pControls->triggerSourceControls.size())
        pControls->triggerSourceControls[index]->ChangeValue(
            ConvertedString(sequencerCtrl_.sequencerTriggerSource.readS()));
    if (isSequencerFeatureAvailable(sequencerCtrl_.sequencerTriggerActivation) &&
        index < pControls->triggerActivationControls.size())
        pControls->triggerActivationControls[index]->ChangeValue(
            ConvertedString(sequencerCtrl_.sequencerTriggerActivation.readS()));
}

bool WizardSequencerControl::SaveSequencerSets()
{
    // Stores the pages in the device, set by set. Returns false only when there is no set; a
    // device without the feature selector, feature enable or set save has nothing to store and
    // counts as success. Errors of direct writes leave the method, while those of a set's load or
    // save are shown by SelectSequencerSetAndCallMethod.
    if (setControls_.empty()) {
        Seams::prompt().message("At Least 1 Sequencer Set Has To Be Configured!", "Nothing To Save!",
                                wxICON_EXCLAMATION, this);
        return false;
    }
    va::GenICam::SequencerControl& sc = sequencerCtrl_;
    if (!isSequencerFeatureAvailable(sc.sequencerFeatureSelector) ||
        !isSequencerFeatureAvailable(sc.sequencerFeatureEnable) || !isSequencerFeatureAvailable(sc.sequencerSetSave))
        return true;
    const long long previous = sc.sequencerSetSelector.read();
    // The trigger source can depend on whether CounterDuration is among the checked features, so
    // this is settled once before the sets are walked.
    bool isCounterDurationEnabled = false;
    for (const auto& [hFeature, pCheckBox] : featureCheckBoxes_) {
        if (hFeature == -1 || !pCheckBox->IsChecked())
            continue;
        const va::Component feature(hFeature);
        if (feature.isProp() && feature.name() == "CounterDuration")
            isCounterDurationEnabled = true;
    }
    for (auto& [set, pControls] : setControls_) {
        // A save stores the active settings as a whole. Loading the set first brings back its own
        // feature values, so that only the path data from the controls changes. Without the load,
        // the set would take over the features of the one handled before it.
        SelectSequencerSetAndCallMethod(set, sc.sequencerSetLoad);
        if (HasWriteablePathSelector()) {
            for (long long path = 0; path <= GetMaxPathNr(); ++path) {
                sc.sequencerPathSelector.write(path);
                UpdateSequencerTriggerSource(isCounterDurationEnabled);
                WriteSequencerPathDataFromGUIToDevice(pControls, path);
            }
        } else {
            UpdateSequencerTriggerSource(isCounterDurationEnabled);
            WriteSequencerPathDataFromGUIToDevice(pControls, 0);
        }
        SelectSequencerSetAndCallMethod(set, sc.sequencerSetSave);
    }
    // The starting set chosen in the dialog is held only in startingSet_ until this write.
    if (isSequencerFeatureAvailable(sc.sequencerSetStart))
        sc.sequencerSetStart.write(startingSet_);
    sc.sequencerSetSelector.write(previous);
    return true;
}

void WizardSequencerControl::SaveSequencerSetsAndEnd(int returnCode)
{
    try {
        // Grid edits are so far only in the active settings. SaveSequencerSets begins each set
        // with a load, which would overwrite them, so the selected set is saved first.
        SelectSequencerSetAndCallMethod(GetSelectedSequencerSetNr(), sequencerCtrl_.sequencerSetSave);
        // When there was no set to save, the dialog stays open so that the user can add one. An
        // error caught below also keeps it open.
        if (SaveSequencerSets())
            EndWith(returnCode);
    } catch (const va::VexlorRiruvurException& e) {
        ReportButtonEventError(e);
    }
}

void WizardSequencerControl::UpdateSequencerTriggerSource(bool boCounterDurationEnabled)
{
    // Acts only when both flags from AnalyzeSequencerSetFeatures are set and the source can be
    // written. In other cases the source is left to WriteSequencerPathDataFromGUIToDevice, which
    // SaveSequencerSets calls straight afterwards.
    if (!boCounterAndExposureEndAvailable_ || !boOnlyCounterAndExposureEndAvailable_ ||
        !isSequencerFeatureWriteable(sequencerCtrl_.sequencerTriggerSource))
        return;
    sequencerCtrl_.sequencerTriggerSource.writeS(boCounterDurationEnabled ? "Counter1End" : "ExposureEnd");
}

void WizardSequencerControl::WriteSequencerPathDataFromGUIToDevice(SequencerSetControls* pControls, long long path)
{
    // Expects the set and path to be selected and the set to be loaded, and changes only the
    // active settings; the caller's set save makes them last. The trigger source goes before the
    // activation because the activation's entries can change with the source, which is why
    // OnTriggerSourceTextChanged reads them again after writing it.
    const auto index = static_cast<size_t>(path);
    if (index < pControls->nextSetControls.size())
        sequencerCtrl_.sequencerSetNext.write(pControls->nextSetControls[index]->GetValue());
    if (isSequencerFeatureWriteable(sequencerCtrl_.sequencerTriggerSource) &&
        index < pControls->triggerSourceControls.size())
        sequencerCtrl_.sequencerTriggerSource.writeS(
            sequencerLocaleText(pControls->triggerSourceControls[index]->GetValue()));
    if (isSequencerFeatureWriteable(sequencerCtrl_.sequencerTriggerActivation) &&
        index < pControls->triggerActivationControls.size())
        sequencerCtrl_.sequencerTriggerActivation.writeS(
            sequencerLocaleText(pControls->triggerActivationControls[index]->GetValue()));
}

const std::map<long long, long>& WizardSequencerControl::GetSetToDisplayTable()
{
    // Rebuilds the table from the combo boxes, so it follows the current choices and drops sets
    // that were removed. The returned reference is to the member, and the next call clears and
    // refills it.
    setToDisplayTable_.clear();
    for (const auto& [set, pControls] : setControls_)
        setToDisplayTable_[set] = static_cast<long>(
            sequencerNumberFromText(pControls->pDisplayComboBox->GetValue(), kSequencerDisplayStringPrefix.length()));
    return setToDisplayTable_;
}

WizardSequencerControl::SetControlsMap::const_iterator
WizardSequencerControl::GetSequencerSetControlsFromPageIndex(size_t pageIndex) const
{
    // The end iterator stands for a missing notebook, an index past the last page or a page
    // without controls; callers have to test for it.
    if (pNBSequencerSets_ == nullptr || pageIndex >= pNBSequencerSets_->GetPageCount())
        return setControls_.end();
    const wxWindow* const pPage = pNBSequencerSets_->GetPage(pageIndex);
    // Matches by panel because a page index is not a set number: with sets 0, 2 and 3, page 1
    // belongs to set 2.
    return std::find_if(setControls_.begin(), setControls_.end(),
                        [pPage](const auto& entry) { return entry.second->pPanel == pPage; });
}

long long WizardSequencerControl::GetSequencerSetNrFromPageIndex(size_t pageIndex) const
{
    // Gives -1 when the page has no set. The value is no valid set number, and callers pass it on
    // without a test of their own.
    const auto it = GetSequencerSetControlsFromPageIndex(pageIndex);
    return it != setControls_.end() ? it->first : -1;
}

long long WizardSequencerControl::GetSelectedSequencerSetNr() const
{
    // No selection is wxNOT_FOUND, which is negative and would become a huge index if cast to
    // size_t, so it is turned into -1 first.
    const int selection = pNBSequencerSets_ != nullptr ? pNBSequencerSets_->GetSelection() : wxNOT_FOUND;
    return selection == wxNOT_FOUND ? -1 : GetSequencerSetNrFromPageIndex(static_cast<size_t>(selection));
}

bool WizardSequencerControl::HasWriteablePathSelector() const
{
    return isSequencerFeatureWriteable(sequencerCtrl_.sequencerPathSelector);
}

long long WizardSequencerControl::GetMaxPathNr() const
{
    // The device's maximum is capped so that the loops over the paths stay bounded. Call this only
    // after HasWriteablePathSelector has returned true. The result is the last path, so loops run
    // up to and including it.
    return std::min(sequencerCtrl_.sequencerPathSelector.getMaxValue(), kSequencerMaxSetOrPathNumber);
}

// ---- Pages

void WizardSequencerControl::ComposeSetPanel(size_t displayCount, long long pageIndex, long long setNr, bool boInsert)
{
    // Makes the page of one set. With boInsert false the page is appended and its values come
    // later from LoadSequencerSets; with boInsert true it is placed by set number, filled from the
    // device and selected. The set selector is moved and not put back.
    va::GenICam::SequencerControl& sc = sequencerCtrl_;
    if (pageIndex == 0 && isSequencerFeatureAvailable(sc.sequencerSetStart))
        sc.sequencerSetSelector.write(sc.sequencerSetStart.read());
    else
        sc.sequencerSetSelector.write(setNr);
    // A set has at most one page; asking for an existing one changes nothing but the selector.
    if (setControls_.count(setNr) != 0)
        return;

    // Owned by hand until it is in setControls_, and from then on by the map. RemoveSetPanel and
    // the destructor free it later; the handler at the end frees it when the page could not be
    // made.
    auto* const pControls = new SequencerSetControls();
    wxWindowID gridId = wxID_NONE;
    bool isInMap = false;
    bool isPage = false;
    try {
        // The name is more than a caption: the panel carries it, and RemoveSetPanel,
        // GetPageSetNumbers and the starting set button read the set number back from behind the
        // prefix. A changed prefix or format has to suit that parsing.
        const wxString pageName = wxString::Format("%s%d", kSequencerSetStringPrefix, static_cast<int>(setNr));
        pControls->pPanel = new wxPanel(pNBSequencerSets_, static_cast<wxWindowID>(widFirstSetPanel + setNr),
                                        wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, pageName);
        const wxColour themeBackground = pNBSequencerSets_->GetThemeBackgroundColour();
        if (themeBackground.IsOk())
            pControls->pPanel->SetBackgroundColour(themeBackground);
        // RemoveSetPanel computes this id again from the panel's id and the same maximum in order
        // to unbind the handler. Both expressions must stay alike, and the maximum must not change
        // in between.
        gridId = static_cast<wxWindowID>(pControls->pPanel->GetId() + maxSequencerSetNr_);
        pControls->pPropGrid = new wxPropertyGrid(pControls->pPanel, gridId, wxDefaultPosition, wxDefaultSize,
                                                  wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER, pageName);
        // The id depends on the set number and is known only now, so the handler is bound here and
        // not in the static event table.
        Bind(wxEVT_PG_CHANGED, &WizardSequencerControl::OnPropertyChanged, this, gridId);
        UpdatePropertyGrid(pControls);

        pControls->pDisplayComboBox = new wxComboBox(pControls->pPanel, wxID_ANY, "");
        for (size_t i = 0; i < displayCount; ++i)
            pControls->pDisplayComboBox->Append(
                wxString::Format("%s%d", kSequencerDisplayStringPrefix, static_cast<int>(i)));
        // A display remembered for the set wins. Otherwise the pages are dealt out in turn: with 4
        // displays, page index 5 gets 5 % 4 = display 1. With no displays the division is skipped,
        // and the range check below leaves the box without a selection.
        const auto known = setToDisplayTable_.find(setNr);
        const long long selection =
            known != setToDisplayTable_.end()
                ? known->second
                : (displayCount == 0 ? pageIndex : pageIndex % static_cast<long long>(displayCount));
        if (selection >= 0 && static_cast<size_t>(selection) < displayCount)
            pControls->pDisplayComboBox->SetSelection(static_cast<int>(selection));
        wxBoxSizer* const pDisplayRow = new wxBoxSizer(wxHORIZONTAL);
        pDisplayRow->Add(new wxStaticText(pControls->pPanel, wxID_ANY, "Show On Display:"),
                         wxSizerFlags().Center().Border(wxALL, 2));
        pDisplayRow->Add(pControls->pDisplayComboBox, wxSizerFlags().Center().Border(wxALL, 2));

        const bool hasActivation = isSequencerFeatureAvailable(sc.sequencerTriggerActivation);
        // A row is label and next set, label and trigger source, and, where the device has it,
        // label and activation. That makes 4 or 6 columns, and columns 3 and 5 are the combo boxes
        // that take the spare width. CreateGUIElementsForPathData must add exactly as many cells
        // per path.
        wxFlexGridSizer* const pPathGrid = new wxFlexGridSizer(hasActivation ? 6 : 4);
        pPathGrid->AddGrowableCol(3);
        if (hasActivation)
            pPathGrid->AddGrowableCol(5);
        wxStaticBoxSizer* const pPathBox =
            new wxStaticBoxSizer(wxVERTICAL, pControls->pPanel, "Sequencer Path Configuration ");
        if (HasWriteablePathSelector() && isSequencerFeatureAvailable(sc.sequencerTriggerSource)) {
            for (long long path = 0; path <= GetMaxPathNr(); ++path) {
                // The creation of the controls reads next set, source and activation of the
                // selected path, so the path comes first.
                sc.sequencerPathSelector.write(path);
                CreateGUIElementsForPathData(pControls, pPathGrid, path);
            }
        } else {
            // Without a path selector or a trigger source the set gets a single row, shown as path
            // 0.
            CreateGUIElementsForPathData(pControls, pPathGrid, 0);
        }
        pPathBox->Add(pPathGrid, wxSizerFlags(1).Expand());

        wxBoxSizer* const pPageSizer = new wxBoxSizer(wxVERTICAL);
        pPageSizer->Add(pControls->pPropGrid, wxSizerFlags(12).Expand().Border(wxALL, 2));
        pPageSizer->Add(pPathBox, wxSizerFlags(4).Expand().Border(wxALL, 2));
        pPageSizer->Add(pDisplayRow, wxSizerFlags(1).Expand().Border(wxALL, 2));
        pControls->pPanel->SetSizer(pPageSizer);

        // Has to come before the position is computed and before LoadSequencerSet, since both look
        // the set up in the map.
        setControls_.emplace(setNr, pControls);
        isInMap = true;
        // The constructor composes its pages this way and then reads the sets in one go, so
        // nothing is loaded here.
        if (!boInsert) {
            pNBSequencerSets_->AddPage(pControls->pPanel, pageName, false);
            return;
        }
        // The rank of the set among the sorted keys is its page index, as the pages are kept in
        // the same order. Adding set 1 to sets 0, 2 and 3 gives position 1.
        const auto position = static_cast<size_t>(std::distance(setControls_.begin(), setControls_.find(setNr)));
        LoadSequencerSet(setNr);
        // Reading the new set has made its settings active. Inserting the page selects it, and a
        // page change saves the active settings into the set of the page being left. Loading that
        // set again first keeps the new set's values out of it.
        SelectSequencerSetAndCallMethod(GetSelectedSequencerSetNr(), sc.sequencerSetLoad);
        pNBSequencerSets_->InsertPage(position, pControls->pPanel, pageName, true);
        // From here on the notebook holds the panel, so a later error must not destroy the panel
        // or its entry.
        isPage = true;
        // Runs after the insertion because the rule works on the list of pages, which must already
        // contain the new one.
        HandleAutomaticNextSetSettingsOnInsert(static_cast<long long>(position), setNr);
    } catch (...) {
        // A page that was not made leaves nothing behind; one that was stays with its set.
        if (!isPage) {
            if (gridId != wxID_NONE)
                Unbind(wxEVT_PG_CHANGED, &WizardSequencerControl::OnPropertyChanged, this, gridId);
            if (isInMap)
                setControls_.erase(setNr);
            // Destroying the panel takes the grid and the other child controls with it; the
            // structure holds only pointers to them and is deleted on its own. The exception then
            // goes on to the caller.
            if (pControls->pPanel != nullptr)
                pControls->pPanel->Destroy();
            delete pControls;
        }
        throw;
    }
}

void WizardSequencerControl::RemoveSetPanel()
{
    // Removes the selected page, its controls and its entry, then adjusts the next sets of the
    // remaining pages. It does not stop at the last page; OnBtnRemoveSelectedSet checks that
    // before the call.
    const int selection = pNBSequencerSets_->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const auto position = static_cast<size_t>(selection);
    const long long setNr =
        sequencerNumberFromText(pNBSequencerSets_->GetPage(position)->GetName(), kSequencerSetStringPrefix.length());
    const auto it = setControls_.find(setNr);
    // The id is read from the panel, which DeletePage destroys, so the handler is unbound first.
    // Left bound, it would still be there when the set is added again under the same id.
    if (it != setControls_.end())
        Unbind(wxEVT_PG_CHANGED, &WizardSequencerControl::OnPropertyChanged, this,
               static_cast<wxWindowID>(it->second->pPanel->GetId() + maxSequencerSetNr_));
    pNBSequencerSets_->DeletePage(position);
    if (it != setControls_.end()) {
        delete it->second;
        setControls_.erase(it);
    }
    // The notebook has chosen another page by now. The position of the deleted page and the set
    // number of the new selection are what the next-set rule needs.
    const int now = pNBSequencerSets_->GetSelection();
    if (now != wxNOT_FOUND) {
        const long long current = sequencerNumberFromText(
            pNBSequencerSets_->GetPage(static_cast<size_t>(now))->GetName(), kSequencerSetStringPrefix.length());
        HandleAutomaticNextSetSettingsOnRemove(static_cast<long long>(position), current);
    }
}

void WizardSequencerControl::UpdatePropertyGrid(SequencerSetControls* pControls)
{
    // Creates the rows that are missing and shows or hides them to match the check boxes. Rows are
    // never deleted, so switching a feature off and on again only toggles its visibility, and
    // repeated calls add no duplicates.
    wxPropertyGrid* const pGrid = pControls->pPropGrid;
    for (const auto& [hFeature, pCheckBox] : featureCheckBoxes_) {
        if (hFeature == -1)
            continue;
        const va::Property property(hFeature);
        const wxString name = ConvertedString(property.name());
        wxPGProperty* pRow = pGrid->GetPropertyByName(name);
        if (pRow == nullptr) {
            const va::TComponentType type = property.type();
            switch (PropertyObject::GetEditorType(property, name)) {
            case ctrlSpin:
                // A spin editor on another type makes no row here; the null pointer then skips the
                // rest for this feature, as it does for editor types the switch does not list.
                if (type == va::ctPropInt || type == va::ctPropInt64 || type == va::ctPropFloat) {
                    pRow = new wxStringProperty(name, name, wxEmptyString);
                    pRow->SetEditor(wxPGCustomSpinCtrlEditor_HOBJ::Instance()->m_pRegisteredEditor);
                }
                break;
            case ctrlText:
                pRow = new wxLongStringProperty(name, name, wxEmptyString);
                break;
            case ctrlChoice: {
                wxPGChoices choices;
                PropertyObject::GetTransformedDict(property, choices);
                pRow = new wxEnumProperty(name, name, choices, 0);
                break;
            }
            case ctrlMultiChoice: {
                wxPGChoices choices;
                PropertyObject::GetTransformedDict(property, choices);
                pRow = new wxMultiChoiceProperty(name, name, choices, wxArrayString());
                break;
            }
            case ctrlFile:
                pRow = new wxFileProperty(name, name, wxEmptyString);
                break;
            case ctrlDirectory:
                pRow = new wxDirProperty(name, name, wxGetHomeDir());
                break;
            case ctrlBinary:
                pRow = new wxBinaryDataProperty(name, name, wxEmptyString);
                pRow->SetValidator(*wxBinaryDataProperty::GetClassValidator());
                break;
            case ctrlBool:
                pRow = new wxBoolProperty(name, name, false);
                pRow->SetAttribute(wxPG_BOOL_USE_CHECKBOX, 1);
                break;
            default:
                break;
            }
            if (pRow != nullptr) {
                pGrid->Append(pRow);
                // The feature's handle is stored in the pointer value itself and points to no
                // memory. RefreshCurrentPropertyGrid and OnPropertyChanged turn it back into an
                // int through intptr_t, so the casts must match.
                pRow->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(hFeature)));
                try {
                    pRow->SetValueFromString(PropertyObject::GetCurrentValueAsString(property, 0));
                    pGrid->RefreshEditor();
                } catch (const va::VexlorRiruvurException&) {
                    // The row keeps its default value.
                }
            }
        }
        // Runs for old and new rows alike, since a row made for a feature that is switched off
        // must start hidden.
        if (pRow != nullptr)
            pRow->Hide(!pCheckBox->IsChecked(), wxPG_RECURSE);
    }
}

void WizardSequencerControl::RefreshCurrentPropertyGrid()
{
    // Shows the device's active settings in the selected page's grid. It loads nothing, so the set
    // of that page must be the active one; otherwise the grid would show the values of another
    // set.
    const int selection = pNBSequencerSets_->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const auto it = GetSequencerSetControlsFromPageIndex(static_cast<size_t>(selection));
    if (it == setControls_.end())
        return;
    wxPropertyGrid* const pGrid = it->second->pPropGrid;
    for (wxPropertyGridIterator row = pGrid->GetIterator(wxPG_ITERATE_ALL); !row.AtEnd(); ++row) {
        const auto handle = static_cast<int>(reinterpret_cast<intptr_t>((*row)->GetClientData()));
        try {
            const va::Component component(handle);
            if (!component.isValid() || !component.isProp())
                continue;
            // Setting the value in code raises no change event, so OnPropertyChanged can call this
            // method without being entered again.
            pGrid->SetPropertyValueString(*row, PropertyObject::GetCurrentValueAsString(component, 0));
        } catch (const va::VexlorRiruvurException&) {
            // The row is left as it is.
        }
    }
}

void WizardSequencerControl::OnPropertyChanged(wxPropertyGridEvent& event)
{
    // The edit goes to the active settings of the device. It becomes part of the set when the set
    // is saved: on a page change, when a set is added, or by the save buttons.
    wxPGProperty* const pRow = event.GetProperty();
    if (pRow != nullptr) {
        const std::string text = sequencerLocaleText(pRow->GetValueAsString());
        const auto handle = static_cast<int>(reinterpret_cast<intptr_t>(pRow->GetClientData()));
        try {
            PropertyObject::WritePropVal(text, va::Component(handle), 0, "");
        } catch (const va::VexlorRiruvurException& e) {
            showSequencerError(sequencerErrorDetails("Can't set value(Error: %s(%s))!", e));
        }
    }
    // Runs after a failed write too. The row then returns to the value the device really has, and
    // other rows follow if the write changed their features as well.
    RefreshCurrentPropertyGrid();
}

void WizardSequencerControl::CreateGUIElementsForPathData(SequencerSetControls* pControls, wxFlexGridSizer* pSizer,
                                                          long long path)
{
    // Adds one row of the path grid and reads the values of the path selected by the caller. Paths
    // must come in ascending order from 0, because the controls are appended to vectors that are
    // later indexed by path.
    wxWindow* const pPanel = pControls->pPanel;
    const wxSizerFlags cell = wxSizerFlags().CenterVertical().Border(wxALL, 2);
    pSizer->Add(new wxStaticText(pPanel, wxID_ANY, wxString::Format("Path %d, Next Set:", static_cast<int>(path))),
                cell);
    pSizer->Add(CreateSequencerSetNextControl(pControls), cell);
    pSizer->Add(new wxStaticText(pPanel, wxID_ANY, "Trigger Source:"), cell);
    wxComboBox* const pSource = CreateComboBoxFromProperty(pControls, pControls->triggerSourceControls,
                                                           widTriggerSource, sequencerCtrl_.sequencerTriggerSource);
    if (pSource != nullptr)
        pSizer->Add(pSource, wxSizerFlags(cell).Expand());
    else
        pSizer->AddSpacer(0);
    if (isSequencerFeatureAvailable(sequencerCtrl_.sequencerTriggerActivation)) {
        pSizer->Add(new wxStaticText(pPanel, wxID_ANY, "Trigger Activation:"), cell);
        wxComboBox* const pActivation =
            CreateComboBoxFromProperty(pControls, pControls->triggerActivationControls, widTriggerActivation,
                                       sequencerCtrl_.sequencerTriggerActivation);
        if (pActivation != nullptr)
            pSizer->Add(pActivation, wxSizerFlags(cell).Expand());
        else
            pSizer->AddSpacer(0);
    }
}

wxSpinCtrl* WizardSequencerControl::CreateSequencerSetNextControl(SequencerSetControls* pControls)
{
    auto* const pSpin = new wxSpinCtrl(pControls->pPanel, widNextSet, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, 0, 100, 0, "wxSpinCtrl");
    // The control is made with the range 0 to 100. The range is widened before the value is set:
    // with a maximum of 255 and a next set of 200, the old limit would not let 200 through.
    pSpin->SetRange(0, static_cast<int>(sequencerCtrl_.sequencerSetSelector.getMaxValue()));
    pSpin->SetValue(static_cast<int>(sequencerCtrl_.sequencerSetNext.read()));
    pControls->nextSetControls.push_back(pSpin);
    return pSpin;
}

wxComboBox* WizardSequencerControl::CreateComboBoxFromProperty(SequencerSetControls* pControls,
                                                               std::vector<wxComboBox*>& controls, int id,
                                                               va::EnumPropertyI64<long long> property)
{
    // Null means that the property is missing or has no entries. Nothing is added to the vector
    // then, and the caller fills the cell with a spacer.
    if (!isSequencerFeatureAvailable(property) || property.dictSize() == 0)
        return nullptr;
    auto* const pComboBox = new wxComboBox(pControls->pPanel, id, "");
    // The box is filled before it enters the vector, so other methods do not meet it empty.
    RefreshComboBoxFromProperty(pComboBox, property);
    controls.push_back(pComboBox);
    return pComboBox;
}

void WizardSequencerControl::RefreshComboBoxFromProperty(wxComboBox* pComboBox, va::EnumPropertyI64<long long> property)
{
    std::vector<std::string> entries;
    property.getTranslationDictStrings(entries);
    // The list is rebuilt only when its size or an entry differs. An unchanged list keeps its
    // selection and is not cleared under the user's hands.
    bool isSame = entries.size() == pComboBox->GetCount();
    for (size_t i = 0; isSame && i < entries.size(); ++i)
        isSame = pComboBox->GetString(static_cast<unsigned int>(i)) == ConvertedString(entries[i]);
    if (!isSame) {
        // Clearing and selecting can raise text events, and their handlers would write to the
        // device. The old flag is kept and put back instead of being set to false, so a caller
        // that already ignores events goes on ignoring them.
        const bool wasIgnoring = boIgnoreComboBoxEvents_;
        boIgnoreComboBoxEvents_ = true;
        pComboBox->Clear();
        for (const std::string& entry : entries)
            pComboBox->Append(ConvertedString(entry));
        boIgnoreComboBoxEvents_ = wasIgnoring;
    }
    const wxString current = ConvertedString(property.readS());
    for (unsigned int i = 0; i < pComboBox->GetCount(); ++i) {
        // Compared without regard to case. If no entry matches, the selection stays as it is.
        if (pComboBox->GetString(i).IsSameAs(current, false)) {
            if (pComboBox->GetSelection() != static_cast<int>(i)) {
                const bool wasIgnoring = boIgnoreComboBoxEvents_;
                boIgnoreComboBoxEvents_ = true;
                pComboBox->SetSelection(static_cast<int>(i));
                boIgnoreComboBoxEvents_ = wasIgnoring;
            }
            break;
        }
    }
    // Whether the property can be written may change with other settings, such as the activation
    // with the trigger source, so it is looked up on each refresh.
    pComboBox->Enable(property.isWriteable());
}

std::vector<long long> WizardSequencerControl::GetPageSetNumbers() const
{
    // Gives the sets in page order, taken from the panel names, which is the order the next-set
    // rules expect.
    std::vector<long long> sets;
    for (size_t i = 0; i < pNBSequencerSets_->GetPageCount(); ++i)
        sets.push_back(
            sequencerNumberFromText(pNBSequencerSets_->GetPage(i)->GetName(), kSequencerSetStringPrefix.length()));
    return sets;
}

void WizardSequencerControl::ApplyNextSetChanges(const std::vector<std::pair<long long, long long>>& changes)
{
    for (const auto& [set, next] : changes) {
        const auto it = setControls_.find(set);
        // Only the control of the first path is changed; further paths keep the user's choice.
        // SetValue raises no spin event, so the add and remove handlers run the consistency checks
        // themselves. The device gets the value with the next SaveSequencerSets.
        if (it != setControls_.end() && !it->second->nextSetControls.empty())
            it->second->nextSetControls.front()->SetValue(static_cast<int>(next));
    }
}

void WizardSequencerControl::HandleAutomaticNextSetSettingsOnInsert(long long position, long long setNr)
{
    ApplyNextSetChanges(sequencerNextSetsOnInsert(GetPageSetNumbers(), static_cast<size_t>(position), setNr));
}

void WizardSequencerControl::HandleAutomaticNextSetSettingsOnRemove(long long position, long long setNr)
{
    // The page must already be gone from the notebook, as the list is taken from the remaining
    // pages.
    ApplyNextSetChanges(sequencerNextSetsOnRemove(GetPageSetNumbers(), static_cast<size_t>(position), setNr));
}

// ---- Checks

void WizardSequencerControl::DoConsistencyChecks()
{
    // Copies the controls into plain data, lets checkSequencerSets judge it, and paints the
    // result. The controls are the source, not the device, so next sets that are not yet saved are
    // checked as well.
    std::map<long long, SequencerSetPaths> sets;
    for (const auto& [set, pControls] : setControls_) {
        SequencerSetPaths& paths = sets[set];
        for (const wxSpinCtrl* pSpin : pControls->nextSetControls)
            paths.nextSets.push_back(pSpin->GetValue());
        for (const wxComboBox* pSource : pControls->triggerSourceControls)
            paths.triggerSources.push_back(pSource->GetValue());
    }
    const SequencerCheckResult result =
        checkSequencerSets(sets, isSequencerFeatureAvailable(sequencerCtrl_.sequencerTriggerSource), startingSet_);
    const wxColour error = sequencerErrorBackground();
    for (const auto& [set, pControls] : setControls_) {
        // The lookup with at throws if the set is missing, so the result needs an entry for each
        // set, with an empty tooltip when the set has no error.
        const wxString& tooltip = result.pageTooltips.at(set);
        pControls->pPanel->SetBackgroundColour(tooltip.empty() ? *wxWHITE : error);
        if (tooltip.empty())
            pControls->pPanel->UnsetToolTip();
        else
            pControls->pPanel->SetToolTip(tooltip);
        pControls->pPanel->Refresh();
        const std::vector<bool>& invalid = result.isNextSetInvalid.at(set);
        for (size_t path = 0; path < pControls->nextSetControls.size() && path < invalid.size(); ++path) {
            wxSpinCtrl* const pSpin = pControls->nextSetControls[path];
            pSpin->SetBackgroundColour(invalid[path] ? error : *wxWHITE);
            if (invalid[path])
                pSpin->SetToolTip(kSequencerNextSetInvalidTooltip);
            else
                pSpin->UnsetToolTip();
            pSpin->Refresh();
        }
    }
    // The error text sits on the dialog's normal background, so its colour serves to clear the
    // mark again.
    pStartingSetText_->SetBackgroundColour(result.isStartingSetMissing ? error : pErrorText_->GetBackgroundColour());
    if (result.isStartingSetMissing)
        pStartingSetText_->SetToolTip(kSequencerStartingSetMissingTooltip);
    else
        pStartingSetText_->UnsetToolTip();
    pStartingSetText_->Refresh();
    errors_ = result.errors;
    UpdateErrors();
}

void WizardSequencerControl::UpdateErrors() const
{
    if (errors_.empty()) {
        UpdateError("", sequencerBitmap(GlobalDataStorage::bmpEmpty));
        return;
    }
    const wxString text = sequencerErrorLineText(errors_);
    if (!text.empty())
        UpdateError(text, sequencerBitmap(GlobalDataStorage::bmpWarning));
}

// Changes only the controls the members point to, which is why it can be const. UpdateErrors calls
// it with an empty text and bitmap to clear the line.
void WizardSequencerControl::UpdateError(const wxString& text, const wxBitmap& bitmap) const
{
    pErrorBitmap_->SetBitmap(bitmap);
    pErrorText_->SetLabel(text);
    pErrorText_->SetToolTip(text);
}

// ---- Handlers

void WizardSequencerControl::ReportButtonEventError(const va::VexlorRiruvurException& e)
{
    showSequencerError(sequencerErrorDetails("Internal error while handling button event: %s(%s)!", e));
}

void WizardSequencerControl::OnBtnOk(wxCommandEvent&)
{
    // Takes the same path as the Save button; only the return code differs, and from it the caller
    // of the dialog can tell whether to run the sequencer.
    SaveSequencerSetsAndEnd(wxID_OK);
}

void WizardSequencerControl::OnBtnApply(wxCommandEvent&)
{
    SaveSequencerSetsAndEnd(wxID_APPLY);
}

void WizardSequencerControl::OnBtnCancel(wxCommandEvent&)
{
    // Writes nothing itself. Sets that a page change or the add button saved before are already
    // stored in the device.
    EndWith(wxID_CANCEL);
}

void WizardSequencerControl::OnBtnAddAnotherSet(wxCommandEvent&)
{
    try {
        // The maximum is a number, not a count: with a maximum of 3 the sets 0 to 3 are possible,
        // and with four pages 3 < 4 refuses a fifth.
        if (maxSequencerSetNr_ < static_cast<long long>(setControls_.size())) {
            Seams::prompt().message("Maximum Number Of Supported Sequencer Sets Reached!", "Cannot Add Another Set!",
                                    wxICON_EXCLAMATION, this);
            return;
        }
        // Takes the lowest free number, so gaps left by removed sets are filled first: with sets
        // 0, 1 and 3 the new one is 2. The check above leaves at least one number free in the
        // range.
        long long setNr = 0;
        while (setNr <= maxSequencerSetNr_ && setControls_.count(setNr) != 0)
            ++setNr;
        // Composing the page loads the new set over the active settings. Saving the selected set
        // first keeps the edits made in its grid.
        SelectSequencerSetAndCallMethod(GetSelectedSequencerSetNr(), sequencerCtrl_.sequencerSetSave);
        ComposeSetPanel(displayCount_, static_cast<long long>(setControls_.size()), setNr, true);
        DoConsistencyChecks();
        Refresh();
    } catch (const va::VexlorRiruvurException& e) {
        ReportButtonEventError(e);
    }
}

void WizardSequencerControl::OnBtnRemoveSelectedSet(wxCommandEvent&)
{
    // The sequencer needs at least one set, and SaveSequencerSets refuses to save without one.
    if (setControls_.size() == 1) {
        Seams::prompt().message("The last set cannot be removed!", "Cannot Remove Set!", wxICON_EXCLAMATION, this);
        return;
    }
    try {
        RemoveSetPanel();
        DoConsistencyChecks();
        Refresh();
    } catch (const va::VexlorRiruvurException& e) {
        ReportButtonEventError(e);
    }
}

void WizardSequencerControl::OnBtnSetSelectedSetAsStartSet(wxCommandEvent&)
{
    const int selection = pNBSequencerSets_->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    startingSet_ = sequencerNumberFromText(pNBSequencerSets_->GetPage(static_cast<size_t>(selection))->GetName(),
                                           kSequencerSetStringPrefix.length());
    // Only the member and the label change; the device learns the starting set in
    // SaveSequencerSets. The check then clears or sets the mark for a starting set that does not
    // exist.
    pStartingSetText_->SetLabel(wxString::Format("Current Starting Set: %d", static_cast<int>(startingSet_)));
    DoConsistencyChecks();
    Refresh();
}

void WizardSequencerControl::OnBtnAutoAssignSetsToDisplays(wxCommandEvent&)
{
    try {
        if (pParentFrame_ == nullptr || pParentFrame_->GetDisplayCanvases().empty())
            return;
        const auto [x, y] = sequencerDisplayMatrix(setControls_.size());
        pParentFrame_->SetDisplayWindowCount(x, y);
        // Counted again after the change, because the matrix may have more displays than there are
        // sets and the boxes must list those that exist.
        const size_t displays = pParentFrame_->GetDisplayCanvases().size();
        for (const auto& [set, pControls] : setControls_) {
            wxComboBox* const pComboBox = pControls->pDisplayComboBox;
            pComboBox->Clear();
            for (size_t i = 0; i < displays; ++i)
                pComboBox->Append(wxString::Format("%s%d", kSequencerDisplayStringPrefix, static_cast<int>(i)));
            if (displays != 0)
                pComboBox->SetSelection(static_cast<int>(static_cast<size_t>(set) % displays));
        }
    } catch (const va::VexlorRiruvurException& e) {
        ReportButtonEventError(e);
    }
}

void WizardSequencerControl::OnSettingsCheckBoxChecked(wxCommandEvent& event)
{
    va::GenICam::SequencerControl& sc = sequencerCtrl_;
    try {
        const auto* const pToggled = dynamic_cast<const wxCheckBox*>(event.GetEventObject());
        if (isSequencerFeatureAvailable(sc.sequencerFeatureSelector) && pToggled != nullptr) {
            // The enable flag applies to the feature the selector names, so the label of the
            // toggled box is written first.
            sc.sequencerFeatureSelector.writeS(sequencerLocaleText(pToggled->GetLabel()));
            sc.sequencerFeatureEnable.write(pToggled->IsChecked() ? va::bTrue : va::bFalse);
        }
        // Reads the flags of the features back, since the device may refuse a change or switch
        // other features along with it. The boxes then show what the device holds.
        for (const auto& [hFeature, pCheckBox] : featureCheckBoxes_) {
            sc.sequencerFeatureSelector.writeS(sequencerLocaleText(pCheckBox->GetLabel()));
            pCheckBox->SetValue(sc.sequencerFeatureEnable.read() == va::bTrue);
        }
    } catch (const va::VexlorRiruvurException& e) {
        showSequencerError(sequencerErrorDetails("Internal error while handling check box event: %s(%s)!", e));
    }
    // In a block of its own so that the grids follow the boxes even when the device access above
    // failed.
    try {
        for (auto& [set, pControls] : setControls_)
            UpdatePropertyGrid(pControls);
    } catch (const va::VexlorRiruvurException& e) {
        showSequencerError(sequencerErrorDetails("Internal error while handling check box event: %s(%s)!", e));
    }
}

void WizardSequencerControl::OnNBSequencerSetsPageChanged(wxBookCtrlEvent& event)
{
    try {
        // The active settings still belong to the page being left, with its grid edits in them.
        // They are saved before the load below replaces them; the reverse order would lose the
        // edits. The old selection is negative when no page was selected before.
        if (event.GetOldSelection() >= 0)
            SelectSequencerSetAndCallMethod(
                GetSequencerSetNrFromPageIndex(static_cast<size_t>(event.GetOldSelection())),
                sequencerCtrl_.sequencerSetSave);
        const int newSelection = event.GetSelection();
        SelectSequencerSetAndCallMethod(
            newSelection >= 0 ? GetSequencerSetNrFromPageIndex(static_cast<size_t>(newSelection)) : -1,
            sequencerCtrl_.sequencerSetLoad);
        // The grid may hold values from an earlier visit, so it is read again now that its set is
        // active.
        RefreshCurrentPropertyGrid();
    } catch (const va::VexlorRiruvurException& e) {
        showSequencerError(sequencerErrorDetails("Internal error while switching sequencer sets: %s(%s))!", e));
    }
}

void WizardSequencerControl::OnNextSetSpinControlChanged(wxSpinEvent&)
{
    DoConsistencyChecks();
}

void WizardSequencerControl::OnTriggerSourceTextChanged(wxCommandEvent&)
{
    // Set while RefreshComboBoxFromProperty changes a box in code; such events are no user input
    // and must not be written to the device.
    if (boIgnoreComboBoxEvents_)
        return;
    const long long setNr = GetSelectedSequencerSetNr();
    const auto it = setControls_.find(setNr);
    if (it == setControls_.end())
        return;
    va::GenICam::SequencerControl& sc = sequencerCtrl_;
    SequencerSetControls* const pControls = it->second;
    try {
        sc.sequencerSetSelector.write(setNr);
        const bool hasPaths = HasWriteablePathSelector();
        // Without a path selector the loop runs once for path 0 and leaves the selector alone.
        const long long lastPath = hasPaths ? GetMaxPathNr() : 0;
        for (long long path = 0; path <= lastPath; ++path) {
            const auto index = static_cast<size_t>(path);
            if (index >= pControls->triggerSourceControls.size())
                continue;
            if (hasPaths)
                sc.sequencerPathSelector.write(path);
            // The source is written before the activation box is refreshed, because the device may
            // offer other activations, or none that can be written, for the new source.
            sc.sequencerTriggerSource.writeS(sequencerLocaleText(pControls->triggerSourceControls[index]->GetValue()));
            if (isSequencerFeatureAvailable(sc.sequencerTriggerActivation) &&
                index < pControls->triggerActivationControls.size())
                RefreshComboBoxFromProperty(pControls->triggerActivationControls[index], sc.sequencerTriggerActivation);
        }
    } catch (const va::VexlorRiruvurException& e) {
        showSequencerError(wxString::Format("Internal error while handling combo box event for set %d: %s(%s)!",
                                            static_cast<int>(setNr), wxString(ConvertedString(e.getErrorString())),
                                            wxString(ConvertedString(e.getErrorCodeAsString()))));
    }
}

void WizardSequencerControl::OnTriggerActivationTextChanged(wxCommandEvent&)
{
    if (boIgnoreComboBoxEvents_)
        return;
    const long long setNr = GetSelectedSequencerSetNr();
    const auto it = setControls_.find(setNr);
    if (it == setControls_.end())
        return;
    va::GenICam::SequencerControl& sc = sequencerCtrl_;
    SequencerSetControls* const pControls = it->second;
    try {
        // Selects the set without loading it, so edits that are only in the active settings are
        // kept.
        sc.sequencerSetSelector.write(setNr);
        const bool hasPaths = HasWriteablePathSelector();
        const long long lastPath = hasPaths ? GetMaxPathNr() : 0;
        for (long long path = 0; path <= lastPath; ++path) {
            const auto index = static_cast<size_t>(path);
            // Skips a path without a box and one whose text is empty, as an empty text is no entry
            // that could be written.
            if (index >= pControls->triggerActivationControls.size() ||
                pControls->triggerActivationControls[index]->GetValue().empty())
                continue;
            if (hasPaths)
                sc.sequencerPathSelector.write(path);
            // Some trigger sources may leave the activation read-only; the write is then skipped
            // instead of raising an error.
            if (isSequencerFeatureWriteable(sc.sequencerTriggerActivation))
                sc.sequencerTriggerActivation.writeS(
                    sequencerLocaleText(pControls->triggerActivationControls[index]->GetValue()));
        }
    } catch (const va::VexlorRiruvurException& e) {
        showSequencerError(wxString::Format("Internal error while handling combo box event for set %d: %s(%s)!",
                                            static_cast<int>(setNr), wxString(ConvertedString(e.getErrorString())),
                                            wxString(ConvertedString(e.getErrorCodeAsString()))));
    }
}

// clang-format off
wxBEGIN_EVENT_TABLE(WizardSequencerControl, OkAndCancelDlg)
    EVT_BUTTON(WizardSequencerControl::widBtnAddAnotherSet, WizardSequencerControl::OnBtnAddAnotherSet)
    EVT_BUTTON(WizardSequencerControl::widBtnRemoveSelectedSet, WizardSequencerControl::OnBtnRemoveSelectedSet)
    EVT_BUTTON(WizardSequencerControl::widBtnSetSelectedSetAsStartSet,
               WizardSequencerControl::OnBtnSetSelectedSetAsStartSet)
    EVT_BUTTON(WizardSequencerControl::widBtnAutoAssignSetsToDisplays,
               WizardSequencerControl::OnBtnAutoAssignSetsToDisplays)
    EVT_CHECKBOX(WizardSequencerControl::widFeatureCheckBox, WizardSequencerControl::OnSettingsCheckBoxChecked)
    EVT_NOTEBOOK_PAGE_CHANGED(WizardSequencerControl::widNotebook, WizardSequencerControl::OnNBSequencerSetsPageChanged)
    EVT_SPINCTRL(WizardSequencerControl::widNextSet, WizardSequencerControl::OnNextSetSpinControlChanged)
    EVT_TEXT(WizardSequencerControl::widTriggerSource, WizardSequencerControl::OnTriggerSourceTextChanged)
    EVT_TEXT(WizardSequencerControl::widTriggerActivation, WizardSequencerControl::OnTriggerActivationTextChanged)
wxEND_EVENT_TABLE();
// clang-format on
